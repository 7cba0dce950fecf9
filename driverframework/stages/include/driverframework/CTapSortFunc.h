#pragma once

#include "driverframework/CFltTapSort.h"
#include "driverframework/CImageProcFunc.h"

#include <cstdint>
#include <memory>

namespace zv {

// The "TapSort" stage, which drivers of multi-tap devices insert behind the flat-field stage: sorts the image of a
// request back into pixel order as its tap geometry says and then gives the request the plain geometry.
class CTapSortFunc : public CImageProcFunc
{
public:
    // Entry of the stage's list in "ImageProcessing" and of its one feature.
    static constexpr uint32_t kListIndex = 5;
    static constexpr uint32_t kEnableIndex = 0;

    // pDriver: the owning driver; without one (chain tests) the stage has no features and stays inactive.
    // Property-tree failures throw; a list whose registration fails is deleted.
    explicit CTapSortFunc(CDriver* pDriver);

    // 0 or the predecessor's non-zero result. An X code with Y sorting that cannot be sorted ("1X3", "1X4", "1X8")
    // is logged and leaves the filter off.
    int Prepare(CProcHead& head) override;
    int Execute(CProcHead& head) override;
    std::unique_ptr<CFuncObjData> CreateData() override;

    // The entry of the stage's list in the driver's "ImageProcessing".
    HOBJ GetFeatureList() const { return m_hList; }
    CFltTapSort& GetFilter(int32_t requestNr);

private:
    HOBJ m_hList = INVALID_ID;
};

} // namespace zv

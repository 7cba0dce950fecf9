#pragma once

#include "driverframework/CFltPolarizedDataExtraction.h"
#include "driverframework/CImageProcFunc.h"

#include <cstdint>
#include <memory>

namespace zv {

// The "PolarizedDataExtraction" stage: re-arranges or extracts the pixels of windows of multi-channel images and of
// polarisation sensors into one channel. Its filters share the stage's output layout.
class CImageProcFuncPolarizedDataExtraction : public CImageProcFunc
{
public:
    // Entry of the stage's list in "ImageProcessing".
    static constexpr uint32_t kListIndex = 7;
    // Entries of the feature list.
    enum TFeature : uint32_t
    {
        fEnable = 0,
        fMode = 1,
        fWindowWidth = 2,
        fWindowHeight = 3,
        fChannelIndex = 4,
        fInterpolationMode = 5,
        fLowerLimit = 6,
        fUpperLimit = 7
    };

    // pDriver: the owning driver; without one (chain tests) the stage has no features and stays inactive.
    // Property-tree failures throw; a list whose registration fails is deleted.
    explicit CImageProcFuncPolarizedDataExtraction(CDriver* pDriver);
    ~CImageProcFuncPolarizedDataExtraction() override;

    // 0 or the predecessor's non-zero result. A channel index beyond the window is taken as its last pixel.
    int Prepare(CProcHead& head) override;
    int Execute(CProcHead& head) override;
    std::unique_ptr<CFuncObjData> CreateData() override;

    // Change handler of the enable, the mode and the interpolation mode, for the list that holds hFeature: shows
    // the features the mode uses. Always 0; property-tree failures are logged.
    int PropertyChanged(int hFeature);
    // Change handler of the window size: keeps the channel index maximum at width * height - 1. Always 0;
    // property-tree failures are logged.
    int WindowChanged(int hFeature);

    // The entry of the stage's list in the driver's "ImageProcessing".
    HOBJ GetFeatureList() const { return m_hList; }
    CFltPolarizedDataExtraction& GetFilter(int32_t requestNr);

private:
    // The output of every request's filter.
    CImageLayout2D m_layout{ibpfMono8};
    HOBJ m_hList = INVALID_ID;
};

} // namespace zv

#pragma once

#include "driverframework/CFltChannelSplit.h"
#include "driverframework/CImageProcFunc.h"
#include "proptree/kelvaneTypes.h"

#include <cstdint>
#include <memory>

namespace zv {

// The stage "ChannelSplit": makes one single-channel image of the channels of a multi-channel one (feature list
// "ChannelSplit" at entry 24 of "ImageProcessing", every entry of visibility Expert).
class CImageProcFuncChannelSplit : public CImageProcFunc
{
public:
    using CData = CImageProcFunc::CData<CFltChannelSplit>;

    // Entries of the feature list.
    enum TFeatureIndex : uint32_t
    {
        fiEnable = 0,
        fiMode = 1,
        fiChannelIndex = 2,
        fiDeinterlaceEnable = 3
    };
    static constexpr uint32_t kListIndex = 24;

    // Creates the feature list and attaches the change handler (neither without a driver); property-tree errors
    // throw.
    explicit CImageProcFuncChannelSplit(CDriver* pDriver);
    ~CImageProcFuncChannelSplit() override;

    // While enabled narrows the acceptable input formats, configures the filter from the request's setting and
    // makes the single-channel format of the arriving one the current format. 0 or the predecessor's non-zero
    // result.
    int Prepare(CProcHead& head) override;
    int Execute(CProcHead& head) override;
    std::unique_ptr<CFuncObjData> CreateData() override;

    CFltChannelSplit& GetFilter(const CProcHead& head);
    // Shows mode and deinterlacing while enabled, the channel index while enabled in "ExtractSingle". Logs a tree
    // error and returns 0 all the same.
    int PropertyChanged(int hChangedFeature);
    HOBJ GetFeatureList() const { return m_hList; }

private:
    HOBJ m_hList = INVALID_ID;
};

} // namespace zv

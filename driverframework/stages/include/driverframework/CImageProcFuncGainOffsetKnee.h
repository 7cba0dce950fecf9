#pragma once

#include "driverframework/CFltGainOffsetKnee.h"
#include "driverframework/CImageProcFunc.h"

#include <cstdint>
#include <memory>

namespace zv {

// The "GainOffsetKnee" stage: per-channel gains and offsets and a master offset, handed from the request's setting
// to the request's filter at Prepare.
class CImageProcFuncGainOffsetKnee : public CImageProcFunc
{
public:
    // Entry of the stage's list in "ImageProcessing".
    static constexpr uint32_t kListIndex = 6;
    // Entries of the feature list and of each channel list.
    enum TFeature : uint32_t
    {
        fEnable = 0,
        fMasterOffset = 1,
        fChannels = 2
    };
    enum TChannelFeature : uint32_t
    {
        cfGain = 0,
        cfOffset = 1
    };
    static constexpr uint32_t kChannelListCount = 4;

    // pDriver: the owning driver; without one (chain tests) the stage has no features and stays inactive.
    // Property-tree failures throw; a list whose registration fails is deleted.
    explicit CImageProcFuncGainOffsetKnee(CDriver* pDriver);

    int Prepare(CProcHead& head) override;
    int Execute(CProcHead& head) override;
    std::unique_ptr<CFuncObjData> CreateData() override;

    // The change handler of "GainOffsetKneeEnable", for the list that holds hFeature: shows the other features
    // while the filter is on. Always 0; property-tree failures are logged.
    int PropertyChanged(int hFeature);

    // The entry of the stage's list in the driver's "ImageProcessing".
    HOBJ GetFeatureList() const { return m_hList; }
    CFltGainOffsetKnee& GetFilter(int32_t requestNr);

private:
    HOBJ m_hList = INVALID_ID;
};

} // namespace zv

/*
 * Applies a gain and an offset per channel, plus a master offset, to an image without changing its
 * pixel format. The constructor publishes the settings as a nested tree: the filter's list holds a
 * channel list, which holds one list per channel. The change handler hides or shows that whole
 * tree along with the enable switch. Prepare walks the same tree for each request and copies the
 * values into the filter kept in the request's data, which Execute then runs.
 */
#include "driverframework/CImageProcFuncGainOffsetKnee.h"

#include <string>

#include "base/LogMsgWriter.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/channelDocumentation.h"
#include "driverframework/propertyTreeCalls.h"
#include "stageSettingFlags.h"

namespace zv {

using namespace treecalls;

namespace {

// Number of features per channel list, Gain and Offset_pc. It has to grow with every feature added
// in the constructor's channel loop.
constexpr uint32_t kChannelEntryCount = 2;

// The maximum comes before the minimum in the parameter list, and all of these are doubles, so
// swapped arguments compile without a warning. The value is written last, when its limits are
// already in place.
void setLimits(HOBJ hProp, double maximum, double minimum, double stepWidth, double value)
{
    writeDouble(hProp, maximum, kLimitMaximum);
    writeDouble(hProp, minimum, kLimitMinimum);
    writeDouble(hProp, stepWidth, kLimitStepWidth);
    writeDouble(hProp, value);
}

// A list of entryCount entries registered at index of the list hParent (its own handle); the entry handle. A failed
// registration deletes the new list.
HOBJ createSubList(HOBJ hParent, const std::string& name, uint32_t entryCount, uint32_t index)
{
    HOBJ hNewList = INVALID_ID;
    const CComponentAccessor context(hParent);
    check(context, zvPropListCreate(&hNewList, name.c_str(), entryCount, kSettingFlags, kCallerFlag));
    return CComponentAccessor::registerSubList(context, hParent, hNewList, name, index);
}

} // namespace

CImageProcFuncGainOffsetKnee::CImageProcFuncGainOffsetKnee(CDriver* pDriver) : CImageProcFunc(pDriver, "GainOffsetKnee")
{
    // Without a driver no features are created and m_hList keeps its initial value.
    if (!pDriver) {
        return;
    }
    m_hList = CreateFeatureList(kListIndex, "Features of this filter will allow to apply different gains, offsets "
                                            "and knee points to all channels of an image");
    setVisibility(m_hList, cvExpert);
    const HOBJ hList = listOf(m_hList);

    const HOBJ hEnable = registerProp(hList, "GainOffsetKneeEnable", kTypeInt32, kSettingFlags, fEnable, "");
    addTranslation(hEnable, "On", 1);
    addTranslation(hEnable, "Off", 0);
    writeInt32(hEnable, 0);
    setVisibility(hEnable, cvExpert);
    setDocString(hEnable, "Enables the filter");
    setUIntParam(hEnable, pidRepresentation, prtRepresentation, crBoolean);

    const HOBJ hMaster =
        registerProp(hList, "GainOffsetKneeMasterOffset_pc", kTypeDouble, kSettingFlags, fMasterOffset, "%.2f %%");
    setLimits(hMaster, 100.0, -100.0, 0.05, 0.0);
    setVisibility(hMaster, cvExpert);
    setDocString(hMaster, "Defines the master offset(in percent) of this filter");

    const HOBJ hChannels = createSubList(hList, "GainOffsetKneeChannels", kChannelListCount, fChannels);
    setVisibility(hChannels, cvExpert);
    setDocString(hChannels,
                 "Defines the channel to which the different gains, offsets and knee points should be applied to");
    const HOBJ hChannelsList = listOf(hChannels);
    for (uint32_t channel = 0; channel < kChannelListCount; ++channel) {
        // The loop counter is both the slot and the number in the name, so 'Channel-2' sits at
        // index 2. Prepare depends on this order when it fills its arrays by position.
        const HOBJ hChannel =
            createSubList(hChannelsList, "Channel-" + std::to_string(channel), kChannelEntryCount, channel);
        setVisibility(hChannel, cvExpert);
        const std::string documentation = BuildChannelDocumentation(channel, true);
        setDocString(hChannel, documentation.c_str());
        setTextParam(hChannel, pidContentDescriptor, documentation.c_str());
        const HOBJ hChannelList = listOf(hChannel);
        const HOBJ hGain = registerProp(hChannelList, "Gain", kTypeDouble, kSettingFlags, cfGain, "%.4f");
        // The default of 1.0 leaves the pixel values unscaled. The step is 1/16, so the next
        // larger gain is 1.0625.
        setLimits(hGain, 10.0, 0.0, 0.0625, 1.0);
        setVisibility(hGain, cvExpert);
        const HOBJ hOffset = registerProp(hChannelList, "Offset_pc", kTypeDouble, kSettingFlags, cfOffset, "%.2f %%");
        // Percent values with the same range and step as the master offset; 0.0 is neutral.
        setLimits(hOffset, 100.0, -100.0, 0.05, 0.0);
        setVisibility(hOffset, cvExpert);
    }
    // Visibility depends on the enable switch alone, so no other feature needs the handler.
    RegisterChangeHandler("GainOffsetKneePropHandler@ii",
                          &ChangeHandlerTrampoline<&CImageProcFuncGainOffsetKnee::PropertyChanged>, {hEnable});
}

int CImageProcFuncGainOffsetKnee::PropertyChanged(int hFeature)
{
    try {
        const auto hChanged = static_cast<HOBJ>(hFeature);
        const bool isHidden = readInt32(entryOf(hChanged, fEnable)) == 0;
        setFlag(entryOf(hChanged, fMasterOffset), cfInvisible, isHidden);
        const HOBJ hChannels = entryOf(hChanged, fChannels);
        setFlag(hChannels, cfInvisible, isHidden);
        // Walks the channels, and the entries inside each one, by following the next sibling until
        // a handle no longer exists. The flag is set on every level because each feature carries
        // its own cfInvisible.
        for (HOBJ hChannel = firstEntryOf(hChannels); existsAt(hChannel);
             hChannel = getHandleParam(hChannel, pidNextSibling)) {
            setFlag(hChannel, cfInvisible, isHidden);
            for (HOBJ hEntry = firstEntryOf(hChannel); existsAt(hEntry);
                 hEntry = getHandleParam(hEntry, pidNextSibling)) {
                setFlag(hEntry, cfInvisible, isHidden);
            }
        }
    } catch (const Ezv& error) {
        LogHandlerFailure("PropertyChanged", error);
    }
    return 0;
}

CFltGainOffsetKnee& CImageProcFuncGainOffsetKnee::GetFilter(int32_t requestNr)
{
    // Valid because CreateData puts a CFltGainOffsetKnee into each request's data.
    return static_cast<CData<CFltGainOffsetKnee>*>(GetData(requestNr))->GetFilter();
}

int CImageProcFuncGainOffsetKnee::Prepare(CProcHead& head)
{
    CFltGainOffsetKnee& filter = GetFilter(head.GetRequestNr());
    const HOBJ hFirst = FindFeatureList(head, kListIndex);
    // A missing feature list switches the filter off. The check comes first, so entryOf is not
    // called with INVALID_ID.
    const bool isOn = hFirst != INVALID_ID && readInt32(entryOf(hFirst, fEnable)) != 0;
    // Runs before the predecessor and also when the filter is off, so the filter's state is
    // updated for each request.
    PrepareFilter(head, filter, isOn);
    const int result = GetPredecessor() ? GetPredecessor()->Prepare(head) : 0;
    // The values are read only if the filter will be used and the predecessor succeeded. A stage
    // without a predecessor counts as success.
    if (!isOn || result != 0) {
        return result;
    }
    CFltGainOffsetKnee::Values gains{};
    CFltGainOffsetKnee::Values offsets{};
    HOBJ hChannel = firstEntryOf(entryOf(hFirst, fChannels));
    // Position in the sibling chain decides the array slot. The loop stops at the array limit or
    // at the end of the chain, whichever comes first; slots not reached keep 0.0.
    for (uint32_t channel = 0; channel < kChannelListCount && existsAt(hChannel); ++channel) {
        const HOBJ hChannelFirst = firstEntryOf(hChannel);
        gains[channel] = readDouble(entryOf(hChannelFirst, cfGain));
        offsets[channel] = readDouble(entryOf(hChannelFirst, cfOffset));
        hChannel = getHandleParam(hChannel, pidNextSibling);
    }
    filter.SetGains(gains[0], gains[1], gains[2], gains[3]);
    // The master offset is handed over separately and is not added to the channel offsets here.
    filter.SetOffsets(readDouble(entryOf(hFirst, fMasterOffset)), offsets[0], offsets[1], offsets[2], offsets[3]);
    // Must follow the predecessor's Prepare, which may still change the current format. The output
    // format equals the input format, so the processing parameters stay untouched.
    filter.SetOutputFormat(head.GetProcessingParameters().currentPixelFormat);
    return 0;
}

int CImageProcFuncGainOffsetKnee::Execute(CProcHead& head)
{
    return ExecuteFilter(head, GetFilter(head.GetRequestNr()));
}

std::unique_ptr<CFuncObj::CFuncObjData> CImageProcFuncGainOffsetKnee::CreateData()
{
    return MakeData(std::make_unique<CFltGainOffsetKnee>());
}

} // namespace zv

/*
 * Sets up the features for flipping an image and turns them into the settings of a CFltMirror for
 * each request. The constructor builds a global mode, a mode per channel and an older hidden mode,
 * and MirrorOperationModeChanged shows whichever group the operation mode selects. Prepare reads
 * those features, falls back to the older one if the newer ones are off, and configures the filter
 * after the preceding stage has been prepared. Execute then runs the filter of the same request,
 * so Prepare has to come first.
 */
#include "driverframework/CImageProcFuncMirror.h"

#include <string>

#include "base/LogMsgWriter.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/accessorHelpers.h"
#include "driverframework/channelDocumentation.h"
#include "driverframework/propertyTreeCalls.h"
#include "stageSettingFlags.h"

namespace zv {

using namespace treecalls;

namespace {

// Value combinations are allowed so that TopDown and LeftRight can be set together, which flips
// both ways without a translation entry of its own.
constexpr uint32_t kModeFlags = kSettingFlags | cfAllowValueCombinations;

// A mirror mode feature at index of the list behind hListComponent; the handle.
HOBJ registerModeFeature(HOBJ hListComponent, uint32_t index, const char* pName)
{
    const HOBJ hMode = registerProp(listOf(hListComponent), pName, kTypeInt32, kModeFlags, index, "");
    addTranslation(hMode, "Off", mmOff);
    addTranslation(hMode, "TopDown", mmTopDown);
    addTranslation(hMode, "LeftRight", mmLeftRight);
    writeInt32(hMode, mmOff);
    return hMode;
}

// Works in two steps: the list is created on its own, then attached to the parent at index. The
// handle returned is the one from the registration, which callers pass on as a component, for
// instance as the parent of further lists.
HOBJ createSubList(HOBJ hParentComponent, const std::string& name, uint32_t entryCount, uint32_t flags, uint32_t index)
{
    const HOBJ hParent = listOf(hParentComponent);
    HOBJ hNewList = INVALID_ID;
    const CComponentAccessor context(hParent);
    check(context, zvPropListCreate(&hNewList, name.c_str(), entryCount, flags, kCallerFlag));
    return CComponentAccessor::registerSubList(context, hParent, hNewList, name, index);
}

void setInvisibleBelow(HOBJ hObj, bool isInvisible)
{
    setFlag(hObj, cfInvisible, isInvisible);
    // Comparing with ctList itself demands all of its bits, where a plain non-zero test would
    // accept a type that shares just one of them. Objects that are not lists have no entries to
    // visit.
    if ((getParam(hObj, pidType).value.uintRep & ctList) == ctList) {
        ForEachComponent(firstEntryOf(hObj), [isInvisible](HOBJ hEntry) { setFlag(hEntry, cfInvisible, isInvisible); });
    }
}

} // namespace

CImageProcFuncMirror::CImageProcFuncMirror(CDriver* pDriver) : CImageProcFunc(pDriver, "Mirror")
{
    // Without a driver there is no tree to register in, so the object stays without features and
    // without a change handler.
    if (!pDriver) {
        return;
    }
    const HOBJ hImageProcessing = GetImageProcessingList();
    if (hImageProcessing == INVALID_ID) {
        throw EInvalidListID();
    }
    // The old feature sits directly in the image processing list, outside the 'Mirror' list. It is
    // hidden but must stay registered, because Prepare still honours a value stored there.
    m_hDeprecatedMode = registerModeFeature(hImageProcessing, kDeprecatedModeIndex, "MirrorMode");
    setFlag(m_hDeprecatedMode, cfInvisible, true);
    setDocString(m_hDeprecatedMode,
                 "This feature has been declared deprecated. Use the features grouped under the list 'Mirror' instead");

    m_hList = CreateFeatureList(kListIndex, "Features of this filter will allow to flip channels of an image "
                                            "vertically and/or horizontally");
    const HOBJ hList = listOf(m_hList);
    const HOBJ hOperationMode =
        registerProp(hList, "MirrorOperationMode", kTypeInt32, kSettingFlags, fOperationMode, "");
    addTranslation(hOperationMode, "Global", 0);
    addTranslation(hOperationMode, "ChannelBased", 1);
    writeInt32(hOperationMode, 0);
    setDocString(hOperationMode, "When set to global, 'MirrorModeGlobal' will be applied to ALL channels of the image, "
                                 "when set to 'ChannelBased' each channel of the image get have a different mirror "
                                 "mode.");
    setDocString(registerModeFeature(m_hList, fModeGlobal, "MirrorModeGlobal"),
                 "Defines the global mirror mode to be applied to all channels of the image");
    const HOBJ hChannels = createSubList(m_hList, "MirrorChannels", kChannelListCount, kSettingFlags, fChannels);
    setDocString(hChannels, "Contains features that can be configured per channel of the input image");
    for (uint32_t channel = 0; channel < kChannelListCount; ++channel) {
        // Each channel list has a single entry, the mode at index 0. Prepare relies on this when
        // it takes the first entry of a channel as its mode.
        const HOBJ hChannel = createSubList(hChannels, "Channel-" + std::to_string(channel), 1, kSettingFlags, channel);
        const std::string documentation = BuildChannelDocumentation(channel, false);
        setDocString(hChannel, documentation.c_str());
        setTextParam(hChannel, pidContentDescriptor, documentation.c_str());
        setDocString(registerModeFeature(hChannel, 0, "MirrorMode"),
                     "Defines the mirror mode to be applied to this channel of the image");
    }
    // Registered after all features exist, because the handler addresses the neighbours of the
    // operation mode by index. The initial write of 0 above therefore happens before the handler
    // is in place.
    RegisterChangeHandler("MirrorOperationModeHandler@ii",
                          &ChangeHandlerTrampoline<&CImageProcFuncMirror::MirrorOperationModeChanged>,
                          {hOperationMode});
}

// Runs when the operation mode changes; hFeature is the handle of that feature, from which its
// neighbours are reached. A tree error is logged and 0 is still returned, so a failed visibility
// update does not reach the caller as an error.
int CImageProcFuncMirror::MirrorOperationModeChanged(int hFeature)
{
    try {
        const auto hChanged = static_cast<HOBJ>(hFeature);
        const bool isChannelBased = readInt32(hChanged) == 1;
        setInvisibleBelow(entryOf(hChanged, fChannels), !isChannelBased);
        // Uses the opposite condition of the line above, so that either the channel list or the
        // global mode is visible, not both.
        setFlag(entryOf(hChanged, fModeGlobal), cfInvisible, isChannelBased);
    } catch (const Ezv& error) {
        LogHandlerFailure("MirrorOperationModeChanged", error);
    }
    return 0;
}

// The unchecked cast is valid because CreateData wraps a CFltMirror; a change of the filter type
// there has to be repeated here.
CFltMirror& CImageProcFuncMirror::GetFilter(int32_t requestNr)
{
    return static_cast<CData<CFltMirror>*>(GetData(requestNr))->GetFilter();
}

// Derives three channel modes, prepares the predecessor, then sets up the filter. An error from
// the predecessor is returned at once and leaves the filter's settings and enable state untouched.
int CImageProcFuncMirror::Prepare(CProcHead& head)
{
    CFltMirror& filter = GetFilter(head.GetRequestNr());
    const HOBJ hFirst = FindFeatureList(head, kListIndex);
    std::array<int32_t, 3> modes{};
    bool isEnabled = false;
    if (hFirst != INVALID_ID) {
        bool useFallback = false;
        if (readInt32(entryOf(hFirst, fOperationMode)) == 0) {
            const HOBJ hGlobal = entryOf(hFirst, fModeGlobal);
            const int32_t global = readInt32(hGlobal);
            if (global != 0) {
                modes = {global, global, global};
                isEnabled = true;
            } else {
                // Off in global mode gives way to the old feature only while the property reports
                // its default state; otherwise the Off counts and mirroring stays disabled.
                useFallback = getParam(hGlobal, pidIsDefault).value.uintRep != 0;
            }
        } else {
            HOBJ hChannel = firstEntryOf(entryOf(hFirst, fChannels));
            // Stops after three channels or at the end of the sibling chain, whichever comes
            // first; channels not reached keep mode 0. Stored modes 0, 1, 0 give {0, 1, 0} and
            // enable the filter, since one non-zero mode is enough.
            for (size_t channel = 0; channel < modes.size() && existsAt(hChannel); ++channel) {
                modes[channel] = readInt32(firstEntryOf(hChannel));
                isEnabled = isEnabled || modes[channel] != 0;
                hChannel = getHandleParam(hChannel, pidNextSibling);
            }
            // Here the fallback needs no default test: it applies as soon as all the channel modes
            // read are 0.
            useFallback = !isEnabled;
        }
        if (useFallback) {
            const HOBJ hDeprecated = entryOf(head.GetImageProcessingFirstEntry(), kDeprecatedModeIndex);
            // Settings without the old feature count as Off.
            const int32_t deprecated = existsAt(hDeprecated) ? readInt32(hDeprecated) : 0;
            if (deprecated != 0) {
                modes = {deprecated, deprecated, deprecated};
                isEnabled = true;
            }
        }
    }
    if (isEnabled) {
        std::vector<TImageBufferPixelFormat> scratch;
        // Must precede the predecessor's Prepare, so that the earlier stages can take the formats
        // accepted here into account.
        SetSupportedInputFormats(head, filter.GetSupportedInputFormats(), scratch);
    }
    const int result = GetPredecessor() ? GetPredecessor()->Prepare(head) : 0;
    if (result != 0) {
        return result;
    }
    if (isEnabled) {
        // Read only now because preceding stages may change the current format during their own
        // Prepare.
        filter.SetOutputFormat(head.GetProcessingParameters().currentPixelFormat);
        filter.SetChannelModes(modes[0], modes[1], modes[2]);
    }
    // Called in both cases, so a filter left enabled by an earlier use is switched off again. The
    // value it returns is added to the request's intermediate buffers.
    head.AddIntermediateBuffers(static_cast<uint32_t>(filter.SetEnable(isEnabled)));
    return 0;
}

int CImageProcFuncMirror::Execute(CProcHead& head)
{
    return ExecuteFilter(head, GetFilter(head.GetRequestNr()));
}

std::unique_ptr<CFuncObj::CFuncObjData> CImageProcFuncMirror::CreateData()
{
    return MakeData(std::make_unique<CFltMirror>(&m_layout));
}

} // namespace zv

/*
 * Splits a multi-channel image into a single-channel buffer, driven by settings published in the
 * driver's property tree. The constructor builds the feature list, and its change handler steers
 * which features are visible. For each request, Prepare reads the settings and configures the
 * filter object stored in that request's data, and Execute then runs the same object, so Prepare
 * has to come first. Within Prepare the supported input formats are announced before the base
 * class call, while the pixel format is read after it.
 */
#include "driverframework/CImageProcFuncChannelSplit.h"

#include "base/LogMsgWriter.h"
#include "driverframework/CProcHead.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/accessorHelpers.h"
#include "driverframework/propertyTreeCalls.h"
#include "stageSettingFlags.h"

namespace zv {

using namespace treecalls;

namespace {

// Highest selectable channel index. Counting starts at 0, so the range 0 to 3 covers four
// channels.
constexpr int32_t kMaxChannelIndex = 3;

constexpr const char* kChannelSplitDocumentation = "Features of this filter will allow to re-arrange pixel data of various "
                                           "multi-channel formats into a single channel buffer";

// The index is the fixed slot in the list that entryOf later uses to find the feature again, so it
// must match the enum value used by Prepare and PropertyChanged. The feature starts as Off.
HOBJ registerOnOff(HOBJ hList, const char* pName, uint32_t index, const char* pDocumentation)
{
    const HOBJ hProp = registerProp(hList, pName, kTypeInt32, kSettingFlags, index, "");
    addTranslation(hProp, "On", 1);
    addTranslation(hProp, "Off", 0);
    writeInt32(hProp, 0);
    setDocString(hProp, pDocumentation);
    setUIntParam(hProp, pidRepresentation, prtRepresentation, crBoolean);
    return hProp;
}

} // namespace

CImageProcFuncChannelSplit::CImageProcFuncChannelSplit(CDriver* pDriver) : CImageProcFunc(pDriver, "ChannelSplit")
{
    // Without a driver (chain tests) there is no setting to publish the features in.
    if (!pDriver) {
        return;
    }
    m_hList = CreateFeatureList(kListIndex, kChannelSplitDocumentation);
    const HOBJ hList = listOf(m_hList);

    const HOBJ hEnable = registerOnOff(hList, "ChannelSplitEnable", fiEnable, "Enables the filter");

    // Starts hidden because the filter starts as Off; PropertyChanged reveals it once the filter
    // is enabled.
    const HOBJ hMode = registerProp(hList, "ChannelSplitMode", kTypeInt32, kSettingFlags | cfInvisible, fiMode, "");
    addTranslation(hMode, "Vertical", CFltChannelSplit::csmVertical);
    addTranslation(hMode, "Horizontal", CFltChannelSplit::csmHorizontal);
    addTranslation(hMode, "ExtractSingle", CFltChannelSplit::csmExtractSingle);
    writeInt32(hMode, CFltChannelSplit::csmVertical);
    setDocString(hMode,
                 "Defines the way the data will be processed. In 'Vertical' mode the channels will be re-arranged one "
                 "after the other thus the resulting image will have the same width but 'channel count' times more "
                 "lines then the input image. In 'Horizontal' mode, the resulting image will have the same height but "
                 "'channel count' times more pixels per line. In 'ExtractSingle' only one selectable channel will be "
                 "extracted and forwarded.");

    const HOBJ hIndex =
        registerProp(hList, "ChannelSplitChannelIndex", kTypeInt32, kSettingFlags | cfInvisible, fiChannelIndex, "");
    writeInt32(hIndex, 0, kLimitMinimum);
    writeInt32(hIndex, kMaxChannelIndex, kLimitMaximum);
    writeInt32(hIndex, 0);
    setDocString(hIndex, "If 'ChannelSplitMode' is set to 'ExtractSingle' this property will define which channel "
                         "shall be extracted.");

    registerOnOff(hList, "ChannelSplitDeinterlaceEnable", fiDeinterlaceEnable,
                  "Enables deinterlacing within this filter. If Active odd and even lines within the image will also "
                  "be split(for Bayer data every 2 lines will be considered to belong to one frame)");

    setVisibility(m_hList, cvExpert);
    ForEachComponent(firstEntryOf(m_hList), [](HOBJ hComponent) { setVisibility(hComponent, cvExpert); });

    // Enable and mode are the two values PropertyChanged bases its decisions on, so the handler is
    // attached to these two alone. A further feature that influences visibility has to be added
    // here as well.
    RegisterChangeHandler("ChannelSplitPropertyChangedHandler@ii",
                          &ChangeHandlerTrampoline<&CImageProcFuncChannelSplit::PropertyChanged>, {hEnable, hMode});
}

CImageProcFuncChannelSplit::~CImageProcFuncChannelSplit() = default;

// The cast relies on CreateData, which wraps a CFltChannelSplit for each request's data.
CFltChannelSplit& CImageProcFuncChannelSplit::GetFilter(const CProcHead& head)
{
    return static_cast<CData*>(GetData(head.GetRequestNr()))->GetFilter();
}

int CImageProcFuncChannelSplit::Prepare(CProcHead& head)
{
    CFltChannelSplit& filter = GetFilter(head);
    const HOBJ hFirst = FindFeatureList(head, kListIndex);
    // Anything other than 1 counts as disabled. A missing list is passed on as INVALID_ID instead
    // of being used as a base for entryOf.
    const bool isEnabled = readInt32(hFirst == INVALID_ID ? INVALID_ID : entryOf(hFirst, fiEnable)) == 1;
    if (isEnabled) {
        // The accepted formats have to be in place before the base class call below, because the
        // format this stage receives is settled during that call. A disabled filter sets no
        // restriction.
        std::vector<TImageBufferPixelFormat> scratch;
        SetSupportedInputFormats(head, filter.GetSupportedInputFormats(), scratch);
    }
    const int predecessorResult = CFuncObj::Prepare(head);
    if (predecessorResult != 0) {
        return predecessorResult;
    }
    // SetEnable also runs for a disabled filter, so a setting left from an earlier use of this
    // request's data is overwritten. Its return value is added to the request's intermediate
    // buffers.
    head.AddIntermediateBuffers(static_cast<uint32_t>(filter.SetEnable(isEnabled)));
    if (!isEnabled) {
        return 0;
    }
    ProcessingParameters& parameters = head.GetProcessingParameters();
    // The current format is valid as input only at this point, after the base class call and
    // before it is replaced below.
    filter.SetInputFormat(parameters.currentPixelFormat);
    filter.SetMode(static_cast<CFltChannelSplit::TMode>(readInt32(entryOf(hFirst, fiMode))));
    filter.SetChannelIndex(readInt32(entryOf(hFirst, fiChannelIndex)));
    filter.SetDeinterlace(readInt32(entryOf(hFirst, fiDeinterlaceEnable)) == 1);
    const TImageBufferPixelFormat output =
        CFltPixelProcessingBase::GetSingleChannelFormat(parameters.currentPixelFormat);
    filter.SetOutputFormat(output);
    // Publishes the single-channel format, so that whatever reads the current format next sees
    // this stage's output and not its input.
    parameters.currentPixelFormat = output;
    return 0;
}

int CImageProcFuncChannelSplit::Execute(CProcHead& head)
{
    return ExecuteFilter(head, GetFilter(head));
}

std::unique_ptr<CFuncObj::CFuncObjData> CImageProcFuncChannelSplit::CreateData()
{
    return MakeData(std::make_unique<CFltChannelSplit>());
}

int CImageProcFuncChannelSplit::PropertyChanged(int hChangedFeature)
{
    try {
        const auto hChanged = static_cast<HOBJ>(hChangedFeature);
        // The changed feature serves as the base for reaching its siblings, so the handler works
        // on the list the change happened in, which need not be m_hList.
        const bool isEnabled = readInt32(entryOf(hChanged, fiEnable)) != 0;
        const int32_t mode = readInt32(entryOf(hChanged, fiMode));
        setFlag(entryOf(hChanged, fiMode), cfInvisible, !isEnabled);
        // The index matters for one mode only: with the filter on, 'Vertical' keeps it hidden and
        // 'ExtractSingle' shows it.
        setFlag(entryOf(hChanged, fiChannelIndex), cfInvisible,
                !isEnabled || mode != CFltChannelSplit::csmExtractSingle);
        setFlag(entryOf(hChanged, fiDeinterlaceEnable), cfInvisible, !isEnabled);
    } catch (const Ezv& error) {
        // Errors from the property tree end here and are logged; the caller gets 0 either way.
        LogHandlerFailure("PropertyChanged", error);
    }
    return 0;
}

} // namespace zv

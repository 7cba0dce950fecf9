/*
 * Lets a setting relabel a buffer's pixel format, with one filter per request doing the work. The
 * constructor registers the enable, mode and parity features; Prepare reads them, lets the
 * preceding stages prepare, and then announces the format that later stages will receive. Execute
 * hands the image to the filter of the same request, so it depends on the configuration Prepare
 * left there. A change handler shows or hides the mode and parity features according to the
 * current enable and mode values.
 */
#include "driverframework/CFormatReinterpreterFunc.h"

#include <array>

#include "base/LogMsgWriter.h"
#include "driverframework/CProcHead.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/propertyTreeCalls.h"
#include "stageSettingFlags.h"

namespace zv {

using namespace treecalls;

namespace {

// Must be one of the values in kModes, because it is written to a feature whose translations come
// from that table; this one is Mono8_To_RGB888Packed.
constexpr uint32_t kDefaultMode = 0x10009;
constexpr int32_t kDefaultParity = 0;

struct ModeEntry
{
    const char* pName;
    int32_t value;
};

// Each value packs two formats: the upper 16 bits follow the source and the lower 16 bits the
// destination. Both Mono16 entries start with 0x2, and Mono16_To_Mono16 is 0x20002. The array size
// has to match the number of rows, since a missing row would be filled with a null name that the
// constructor then passes on as a translation.
constexpr std::array<ModeEntry, 11> kModes = {{{"Mono8_To_Mono8", 0x10001},
                                               {"Mono8_To_RGB888Packed", 0x10009},
                                               {"Mono8_To_BGR888Packed", 0x10016},
                                               {"Mono10_To_Mono10", 0x60006},
                                               {"Mono10_To_RGB101010Packed", 0x6000D},
                                               {"Mono12_To_Mono12", 0x70007},
                                               {"Mono12_To_RGB121212Packed", 0x7000E},
                                               {"Mono14_To_Mono14", 0x80008},
                                               {"Mono14_To_RGB141414Packed", 0x8000F},
                                               {"Mono16_To_Mono16", 0x20002},
                                               {"Mono16_To_RGB161616Packed", 0x20010}}};

constexpr std::array<ModeEntry, 5> kParities = {
    {{"Undefined", -1}, {"Green-red", 0}, {"Red-green", 1}, {"Blue-green", 2}, {"Green-blue", 3}}};

constexpr const char* kListDocumentation =
    "This filter will allow pixel data to be treated as a different format. This will NOT modify the actual pixel "
    "data, but will only adjust the buffers describing structure. E.g. when treating Mono8 data as RGB888Packed, the "
    "channel count will change from 1 to 3 and the line pitch will be modified by 3 while the width will be devided "
    "by 3.";

// True for modes that keep the format, such as 0x10001, and false for 0x10009, where the halves
// are 1 and 9.
bool hasEqualHalves(uint32_t mode)
{
    return CFltFormatReinterpreter::SourceOf(mode) == CFltFormatReinterpreter::DestinationOf(mode);
}

} // namespace

CFormatReinterpreterFunc::CFormatReinterpreterFunc(CDriver* pDriver) : CImageProcFunc(pDriver, "FormatReinterpreter")
{
    // Without a driver (chain tests) there is no setting to publish the features in.
    if (!pDriver) {
        return;
    }
    // CreateFeatureList returns the entry in the parent list, so listOf is needed to get the list
    // the features are registered in.
    m_hList = CreateFeatureList(kListIndex, kListDocumentation);
    const HOBJ hList = listOf(m_hList);

    const HOBJ hEnable = registerProp(hList, "FormatReinterpreterEnable", kTypeInt32, kSettingFlags, fiEnable, "");
    addTranslation(hEnable, "Off", 0);
    addTranslation(hEnable, "On", 1);
    writeInt32(hEnable, 0);
    setDocString(hEnable, "When this feature is enabled the buffer format will be treated as a format described by "
                          "'FormatReinterpreterMode'");
    setUIntParam(hEnable, pidRepresentation, prtRepresentation, crBoolean);

    const HOBJ hMode = registerProp(hList, "FormatReinterpreterMode", kTypeInt32, kSettingFlags, fiMode, "0x%08x");
    for (const ModeEntry& mode : kModes) {
        addTranslation(hMode, mode.pName, mode.value);
    }
    writeInt32(hMode, static_cast<int32_t>(kDefaultMode));
    setDocString(hMode, "Defines the way the pixel data shall be reinterpreted. If the input format does not match "
                        "the one selected here this filter does nothing");

    // Starts invisible, which agrees with what PropertyChanged computes for the defaults: the
    // filter is off and the default mode has unequal halves.
    const HOBJ hParity = registerProp(hList, "FormatReinterpreterBayerMosaicParity", kTypeInt32,
                                      kSettingFlags | cfInvisible, fiBayerMosaicParity, "");
    for (const ModeEntry& parity : kParities) {
        addTranslation(hParity, parity.pName, parity.value);
    }
    writeInt32(hParity, kDefaultParity);
    setDocString(hParity, "Defines the new Bayer parity to attach to the buffer. 'Undefined' will unset the buffers "
                          "Bayer attribute thus will result in a grey(mono) buffer being returned");

    // Registered after all three features exist, because the handler reaches its siblings by
    // index, parity included. The default values written above therefore do not trigger it. Parity
    // itself is not watched, as no visibility depends on it.
    RegisterChangeHandler("FormatReinterpreterPropertyChangedHandler@ii",
                          &ChangeHandlerTrampoline<&CFormatReinterpreterFunc::PropertyChanged>, {hEnable, hMode});
}

CFormatReinterpreterFunc::~CFormatReinterpreterFunc() = default;

// The cast relies on CreateData having wrapped a CFltFormatReinterpreter through MakeData;
// changing the filter type there means changing it here too.
CFltFormatReinterpreter& CFormatReinterpreterFunc::GetFilter(const CProcHead& head)
{
    return static_cast<CData*>(GetData(head.GetRequestNr()))->GetFilter();
}

// Works in two halves around CFuncObj::Prepare: what the preceding stages must know is set before
// the call, and what depends on their outcome is set after it.
int CFormatReinterpreterFunc::Prepare(CProcHead& head)
{
    CFltFormatReinterpreter& filter = GetFilter(head);
    const HOBJ hFirst = FindFeatureList(head, kListIndex);
    // A missing list is passed on as INVALID_ID so that entryOf is never applied to an invalid
    // handle.
    const bool isEnabled = readInt32(hFirst == INVALID_ID ? INVALID_ID : entryOf(hFirst, fiEnable)) == 1;
    // Has to come before CFuncObj::Prepare, so that the filter's supported input formats are known
    // when the preceding stages choose what they deliver.
    PrepareFilter(head, filter, isEnabled);
    const int predecessorResult = CFuncObj::Prepare(head);
    if (predecessorResult != 0) {
        return predecessorResult;
    }
    ProcessingParameters& parameters = head.GetProcessingParameters();
    // Only now does currentPixelFormat describe what reaches this stage; reading it before the
    // call above would miss changes made by preceding stages.
    filter.SetOutputFormat(parameters.currentPixelFormat);
    if (isEnabled) {
        const auto mode = static_cast<uint32_t>(readInt32(entryOf(hFirst, fiMode)));
        filter.SetMode(mode);
        filter.SetBayerParity(readInt32(entryOf(hFirst, fiBayerMosaicParity)));
        // The stages behind prepare for what the filter will deliver.
        const TImageBufferPixelFormat destination = CFltFormatReinterpreter::DestinationOf(mode);
        // With Mono8_To_RGB888Packed, an arriving Mono8 is announced as RGB888Packed, while an
        // arriving Mono10 stays Mono10 because the source does not match. A destination that is no
        // valid pixel format also leaves the announced format alone.
        if (parameters.currentPixelFormat == CFltFormatReinterpreter::SourceOf(mode) &&
            isValidPixelFormat(destination)) {
            parameters.currentPixelFormat = destination;
        }
    }
    return 0;
}

int CFormatReinterpreterFunc::Execute(CProcHead& head)
{
    return ExecuteFilter(head, GetFilter(head));
}

std::unique_ptr<CFuncObj::CFuncObjData> CFormatReinterpreterFunc::CreateData()
{
    return MakeData(std::make_unique<CFltFormatReinterpreter>());
}

// Serves both watched features: entryOf turns the handle of whichever one changed into the handles
// of its siblings, so it need not know which it was.
int CFormatReinterpreterFunc::PropertyChanged(int hChangedFeature)
{
    try {
        const auto hChanged = static_cast<HOBJ>(hChangedFeature);
        const bool isEnabled = readInt32(entryOf(hChanged, fiEnable)) != 0;
        const auto mode = static_cast<uint32_t>(readInt32(entryOf(hChanged, fiMode)));
        setFlag(entryOf(hChanged, fiMode), cfInvisible, !isEnabled);
        // Parity is shown only if the filter is on and the mode keeps the format: 0x10001 shows
        // it, 0x10009 hides it.
        setFlag(entryOf(hChanged, fiBayerMosaicParity), cfInvisible, !isEnabled || !hasEqualHalves(mode));
    } catch (const Ezv& error) {
        // The exception ends here as a log entry, and the caller still receives 0.
        LogHandlerFailure("PropertyChanged", error);
    }
    return 0;
}

} // namespace zv

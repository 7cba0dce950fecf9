/*
 * Publishes the lookup table settings, keeps calculated tables up to date and hands them to each
 * request. Change handlers adjust visibility, limits and array sizes, and mark tables as outdated
 * without calculating anything. Prepare clears the request's LUT data and, if enabled, refills it:
 * direct values are copied from the settings, while gamma tables come from m_tables and are
 * recalculated when their pending flag is set. The flags are atomic and m_tableMutex guards the
 * tables, which all requests share. In software mode Execute applies the tables through the
 * request's CFltLUT; otherwise they are just left in the request's LUT data with that filter
 * switched off.
 */
#include "driverframework/CImageProcFuncLUT.h"

#include <string>
#include <utility>

#include "base/LogMsgWriter.h"
#include "base/propertyTreeValues.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/lutTables.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

constexpr uint32_t kFlagsSetting = cfReadAccess | cfWriteAccess | cfFixedSize;
constexpr uint32_t kFlagsCloned = cfReadAccess | cfWriteAccess | cfAlwaysForceClone;
constexpr uint32_t kFlagsFixedCloned = kFlagsSetting | cfAlwaysForceClone;
// Used for the features that hold several values and are resized at runtime: the input, output and
// direct values.
constexpr uint32_t kFlagsArray = kFlagsFixedCloned | cfShouldBeDisplayedAsList;
constexpr int kLimitConstant = -4;
// The filter's modes as int32_t, so they can be written to and compared with property values
// directly.
constexpr int32_t kModeInterpolated = CFltLUT::lmInterpolated;
constexpr int32_t kModeGamma = CFltLUT::lmGamma;
constexpr int32_t kModeDirect = CFltLUT::lmDirect;

// The position is the LUT index. createLUTList picks the text by it, so reordering the entries
// would describe the wrong channel.
const char* const kLUTDocumentation[CImageProcFuncLUT::kLUTCount] = {
    "This LUT will be applied to the GREY channel for MONO images or the GREEN channel of the RED-GREEN lines for "
    "Bayer images",
    "This LUT will be applied to the RED channel for RGB or Bayer images or the Y channel for YUV images",
    "This LUT will be applied to the GREEN channel for RGB images, the U channel for YUV images or the GREEN channel "
    "of the BLUE-GREEN lines for Bayer images",
    "This LUT will be applied to the BLUE channel for RGB or Bayer images or the V channel for YUV images"};
// GammaAlpha leaves the upper end in place: for an input of 1 and an alpha of 0.1 the result is
// 1.1 * 1 - 0.1 = 1. With alpha 0 and Gamma 2, an input of 0.25 becomes 0.5.
constexpr const char* kGammaDocumentation =
    "The following formula is used for the gamma LUT calculation: (1 + GammaAlpha)*inputValue^(1/Gamma) - GammaAlpha";

// Adapts the tree's method signature to FileImport. Only the call handle and the user records are
// passed on; the remaining arguments are ignored.
int importTrampoline(HOBJ hCall, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*, size_t)
{
    return ObjectHandlerCall(&CImageProcFuncLUT::FileImport, static_cast<int>(hCall), pUserRecords,
                             userRecordCount);
}

HOBJ registerInt(HOBJ hList, const char* pName, uint32_t valueCount, uint32_t flags, uint32_t index)
{
    // The variable works in both directions: it goes in as the slot index and comes back as the
    // handle of the new feature.
    HOBJ cell = index;
    check(hList, zvPropListRegisterProp(hList, pName, kTypeInt32, valueCount, flags, "", &cell, kCallerFlag));
    return cell;
}

// Writes all elements with a single call. The feature must have been registered with at least as
// many values as the list contains.
void writeInts(HOBJ hProp, std::initializer_list<int32_t> values)
{
    std::vector<ZvValSlot> slots(values.size());
    size_t i = 0;
    for (const int32_t value : values) {
        slots[i++].intVal = value;
    }
    writeSlots(hProp, kTypeInt32, slots.data(), slots.size(), 0);
}

void describe(HOBJ hObj, const char* pDocumentation, TComponentVisibility visibility)
{
    setDocString(hObj, pDocumentation);
    setVisibility(hObj, visibility);
}

void setBoolean(HOBJ hProp)
{
    setUIntParam(hProp, pidRepresentation, prtRepresentation, crBoolean);
}

void addOnOff(HOBJ hProp)
{
    addTranslation(hProp, "On", 1);
    addTranslation(hProp, "Off", 0);
}

// Limits are shared by the copies of a feature in derived settings and belong to the setting template's feature
// (hTemplateLUT: the first entry of the template's LUT list): they are written there, and into the copy's origin
// when that holds limits of its own.
void writeMaximum(HOBJ hTemplateLUT, uint32_t entry, HOBJ hLUT, int32_t maximum)
{
    // The same slot index addresses the feature in the template and in the copy, as both lists
    // share one layout.
    const HOBJ hTemplate = entryOf(hTemplateLUT, entry);
    writeInt32(hTemplate, maximum, kLimitMaximum);
    const HOBJ hOrigin = getHandleParam(entryOf(hLUT, entry), pidOrigin);
    // If the origin is the template's own feature, the limit has just been written and a second
    // write would be redundant.
    if (hOrigin != hTemplate) {
        try {
            writeInt32(hOrigin, maximum, kLimitMaximum);
        } catch (const ENoWriteRights&) {
            // Shares the template's limits.
        }
    }
}

} // namespace

CImageProcFuncLUT::CImageProcFuncLUT(CDriver* pDriver) : CImageProcFunc(pDriver, "LUTOperations")
{
    // No table has been calculated yet, so each one starts as outdated and gets calculated the
    // first time a request needs it.
    for (std::atomic<bool>& flag : m_isRecalculationPending) {
        flag.store(true);
    }
    createFeatures();
}

CImageProcFuncLUT::~CImageProcFuncLUT() = default;

void CImageProcFuncLUT::createFeatures()
{
    CDriver* const pDriver = GetDriver();
    // Unlike a stage that can live without settings, this one cannot be constructed without a
    // driver: the exception leaves the constructor.
    if (!pDriver) {
        throw EInvalidListID();
    }
    // The handlers are registered as methods in the driver's callback list first, and are attached
    // to individual features further down. Each registration carries this object's pointer, so the
    // handlers act on this instance.
    const HOBJ hCallbacks = listOf(pDriver->GetCallbacksList());
    const auto registerHandler = [&](const char* pName, ZvMethodFunction pTrampoline) {
        return registerMethod(hCallbacks, pName, pTrampoline, this, cfReadAccess, kAppendIndex);
    };
    const HOBJ hGammaValueHandler =
        registerHandler("LUTGammaValueHandler@ii", &ChangeHandlerTrampoline<&CImageProcFuncLUT::GammaValueChanged>);
    const HOBJ hGammaModeHandler =
        registerHandler("LUTGammaModeHandler@ii", &ChangeHandlerTrampoline<&CImageProcFuncLUT::GammaModeChanged>);
    const HOBJ hInterpolationModeHandler = registerHandler(
        "LUTInterpolationModeHandler@ii", &ChangeHandlerTrampoline<&CImageProcFuncLUT::InterpolationModeChanged>);
    const HOBJ hValuesHandler = registerHandler(
        "LUTInterpolationValuesHandler@ii", &ChangeHandlerTrampoline<&CImageProcFuncLUT::InterpolationValuesChanged>);
    const HOBJ hValueCountHandler =
        registerHandler("LUTInterpolationValueCountHandler@ii",
                        &ChangeHandlerTrampoline<&CImageProcFuncLUT::InterpolationValueCountChanged>);
    const HOBJ hPropHandler =
        registerHandler("LUTOperationsPropHandler@ii", &ChangeHandlerTrampoline<&CImageProcFuncLUT::PropertyChanged>);
    // Attaching happens after the features have their defaults. The handlers reach for sibling
    // features by index, so they must not run while the list is still being filled.
    const auto attach = [](HOBJ hFeature, HOBJ hHandler) {
        check(hFeature, zvCompRegisterCallback(hFeature, hHandler, ctChanged, kCallerFlag));
    };

    m_hList = CreateFeatureList(kListIndex,
                                "Features of this filter will allow to apply various LUT operations to an image");
    setVisibility(m_hList, cvExpert);
    const HOBJ hList = listOf(m_hList);

    const HOBJ hEnable = registerInt(hList, "LUTEnable", 1, kFlagsSetting, oeEnable);
    addOnOff(hEnable);
    writeInt32(hEnable, 0);
    describe(hEnable, "Enables the filter", cvExpert);
    setBoolean(hEnable);

    const HOBJ hMode = registerInt(hList, "LUTMode", 1, kFlagsSetting, oeMode);
    addTranslation(hMode, "Interpolated", kModeInterpolated);
    addTranslation(hMode, "Gamma", kModeGamma);
    addTranslation(hMode, "Direct", kModeDirect);
    // Gamma is the default mode, matching the fallback Prepare uses when there is no feature list.
    writeInt32(hMode, kModeGamma);
    describe(hMode, "Selects the mode the LUT filter is operated in", cvExpert);

    const HOBJ hInterpolationMode = registerInt(hList, "LUTInterpolationMode", 1, kFlagsSetting, oeInterpolationMode);
    addTranslation(hInterpolationMode, "Threshold", CFltLUT::kInterpolationThreshold);
    writeInt32(hInterpolationMode, CFltLUT::kInterpolationThreshold);
    describe(hInterpolationMode,
             "When 'LUTMode' is set to 'Interpolated' this will allow the selection of an interpolation mode", cvGuru);

    const HOBJ hImplementation = registerInt(hList, "LUTImplementation", 1, kFlagsSetting, oeImplementation);
    // Software is the only choice added here. The handlers and Prepare nevertheless distinguish
    // liHardware, so that value has to keep working if it is offered.
    addTranslation(hImplementation, "Software", liSoftware);
    writeInt32(hImplementation, liSoftware);
    describe(hImplementation,
             "Defines where the LUT operation shall take place. When set to 'Hardware' the LUT operation will NOT "
             "introduce additional CPU load",
             cvGuru);

    const HOBJ hMappingHardware = registerInt(hList, "LUTMappingHardware", 1, kFlagsSetting, oeMappingHardware);
    writeInt32(hMappingHardware, 0);
    describe(hMappingHardware, "Selects the LUT mapping for hardware based implementations", cvGuru);

    const HOBJ hMappingSoftware = registerInt(hList, "LUTMappingSoftware", 1, kFlagsSetting, oeMappingSoftware);
    // The value packs two bit depths into its upper and lower 16 bits: 0xA000A holds 10 in both
    // halves, and 0x100010 holds 16 in both. LUTMapping::FromValue turns it back into a mapping.
    addTranslation(hMappingSoftware, "8To8", 0x80008);
    addTranslation(hMappingSoftware, "10To10", 0xA000A);
    addTranslation(hMappingSoftware, "12To12", 0xC000C);
    addTranslation(hMappingSoftware, "14To14", 0xE000E);
    addTranslation(hMappingSoftware, "16To16", 0x100010);
    writeInt32(hMappingSoftware, 0x80008);
    describe(hMappingSoftware, "Selects the LUT mapping for software based implementations", cvGuru);

    HOBJ hNewList = INVALID_ID;
    const CComponentAccessor context(m_hList);
    // The list gets exactly kLUTCount slots, which the loop below fills with one sublist each.
    check(context, zvPropListCreate(&hNewList, "LUTs", kLUTCount, kFlagsSetting, kCallerFlag));
    const HOBJ hLUTs = CComponentAccessor::registerSubList(context, hList, hNewList, "LUTs", oeLUTs);
    describe(hLUTs, "Contains features that can be configured per LUT", cvExpert);

    for (int n = 0; n < kLUTCount; ++n) {
        m_isRecalculationPending[n].store(true);
        createLUTList(hLUTs, n);
        // The first feature of LUT n, used as the base from which entryOf reaches the other
        // features of the same LUT.
        const HOBJ hLUT = firstEntryOf(entryOf(firstEntryOf(hLUTs), static_cast<uint32_t>(n)));
        // Everything that enters the gamma calculation marks the table as outdated. The mode has
        // its own handler because it also changes which features are shown.
        attach(entryOf(hLUT, leGamma), hGammaValueHandler);
        attach(entryOf(hLUT, leGammaAlpha), hGammaValueHandler);
        attach(entryOf(hLUT, leGammaMode), hGammaModeHandler);
        attach(entryOf(hLUT, leGammaStartThreshold), hGammaValueHandler);
        attach(entryOf(hLUT, leGammaInverter), hGammaValueHandler);
        attach(entryOf(hLUT, leValueCount), hValueCountHandler);
        attach(entryOf(hLUT, leInputValues), hValuesHandler);
        attach(entryOf(hLUT, leOutputValues), hValuesHandler);
    }
    // These features influence visibility, limits or table sizes of all LUTs, so they share the
    // handler that goes through the whole list.
    for (const HOBJ hFeature : {hEnable, hMode, hImplementation, hMappingHardware, hMappingSoftware}) {
        attach(hFeature, hPropHandler);
    }
    // Kept apart from the features above, since the interpolation mode changes neither sizes nor
    // visibility.
    attach(hInterpolationMode, hInterpolationModeHandler);
}

// Builds the sublist of one LUT. Its slot is n, and lutIndexOf later derives n from exactly that
// position, so the order of creation must not be changed independently.
void CImageProcFuncLUT::createLUTList(HOBJ hLUTs, int n)
{
    const std::string name = "LUT-" + std::to_string(n);
    HOBJ hNewList = INVALID_ID;
    const CComponentAccessor context(hLUTs);
    // 11 is the number of entries registered below: ten properties and the Import method. A new
    // entry needs a larger count.
    check(context, zvPropListCreate(&hNewList, name.c_str(), 11, kFlagsSetting, kCallerFlag));
    const HOBJ hEntry =
        CComponentAccessor::registerSubList(context, listOf(hLUTs), hNewList, name, static_cast<uint32_t>(n));
    setVisibility(hEntry, cvExpert);
    setDocString(hEntry, kLUTDocumentation[n]);
    setTextParam(hEntry, pidContentDescriptor, kLUTDocumentation[n]);
    const HOBJ hList = listOf(hEntry);

    // Serves as slot index on the way in and as the feature's handle afterwards, so it is reset
    // before each registration that uses it.
    HOBJ cell = leGamma;
    check(hList, zvPropListRegisterProp(hList, "Gamma", kTypeDouble, 1, kFlagsSetting, "", &cell, kCallerFlag));
    writeDouble(cell, 0.01, kLimitMinimum);
    // Gamma starts at 0.01 and not at 0 because the formula divides by it.
    writeDouble(cell, 10.0, kLimitMaximum);
    writeDouble(cell, 0.01, kLimitStepWidth);
    writeDouble(cell, 1.0);
    describe(cell, kGammaDocumentation, cvExpert);

    cell = leGammaAlpha;
    check(hList, zvPropListRegisterProp(hList, "GammaAlpha", kTypeDouble, 1, kFlagsSetting, "", &cell, kCallerFlag));
    writeDouble(cell, 0.0, kLimitMinimum);
    writeDouble(cell, 1.0, kLimitMaximum);
    writeDouble(cell, 0.001, kLimitStepWidth);
    writeDouble(cell, 0.0);
    describe(cell, kGammaDocumentation, cvGuru);

    const HOBJ hGammaMode = registerInt(hList, "GammaMode", 1, kFlagsSetting, leGammaMode);
    addTranslation(hGammaMode, "Standard", lgmStandard);
    addTranslation(hGammaMode, "LinearStart", lgmLinearStart);
    writeInt32(hGammaMode, lgmStandard);
    describe(hGammaMode, "When 'LUTMode' is set to 'Gamma' this allows the selection of the gamma mode", cvGuru);

    const HOBJ hThreshold = registerInt(hList, "GammaStartThreshold", 1, kFlagsFixedCloned, leGammaStartThreshold);
    // The upper limit is missing here because it depends on the mapping; PropertyChanged sets it
    // to the largest output value.
    writeInt32(hThreshold, 1, kLimitMinimum);
    writeInt32(hThreshold, 12);
    describe(hThreshold,
             "This property defines the first input value, that shall be transformed to the corresponding output "
             "using gamma correction in GammaMode = LinearStart. Values below that threshold will be transformed "
             "using linear interpolation.",
             cvGuru);

    const HOBJ hInverter = registerInt(hList, "GammaInverter", 1, kFlagsSetting, leGammaInverter);
    addOnOff(hInverter);
    writeInt32(hInverter, 1);
    describe(hInverter,
             "Inverts the gamma response function. The default is 'On' since this is the original behaviour of the "
             "filter while 'Off' would result in the same response as implemented in GenICam compliant devices",
             cvExpert);
    setBoolean(hInverter);

    const HOBJ hValueCount = registerInt(hList, "ValueCount", 1, kFlagsCloned, leValueCount);
    writeInt32(hValueCount, 2);
    // At least two pairs are needed to have something to interpolate between. The maximum of 256
    // is an initial value that PropertyChanged replaces with the table size of the active mapping.
    writeInt32(hValueCount, 2, kLimitMinimum);
    writeInt32(hValueCount, 256, kLimitMaximum);
    writeInt32(hValueCount, 2, kLimitConstant);
    describe(hValueCount,
             "This property defines the number of input to output value pairs used for interpolated LUT modes.",
             cvExpert);

    // The two elements match the default ValueCount. InterpolationValueCountChanged resizes this
    // array and OutputValues together.
    const HOBJ hInputs = registerInt(hList, "InputValues", 2, kFlagsArray, leInputValues);
    writeInts(hInputs, {0, 255});
    writeInt32(hInputs, 0, kLimitMinimum);
    describe(hInputs,
             "This property contains the input values that shall be transformed to the corresponding output values "
             "specified in the OutputValues property. Values between two value pairs will be interpolated with the "
             "selected interpolation method.",
             cvExpert);

    const HOBJ hOutputs = registerInt(hList, "OutputValues", 2, kFlagsArray, leOutputValues);
    // Together with the inputs {0, 255} this forms the pairs 0 to 255 and 255 to 0, so the default
    // inverts an 8 bit image.
    writeInts(hOutputs, {255, 0});
    writeInt32(hOutputs, 0, kLimitMinimum);
    describe(hOutputs,
             "This property contains the output values for the corresponding input values specified in the "
             "InputValues property. Values between two value pairs will be interpolated with the selected "
             "interpolation method.",
             cvExpert);

    // Starts with one element; PropertyChanged enlarges it to one value per table entry of the
    // active mapping.
    const HOBJ hDirect = registerInt(hList, "DirectValues", 1, kFlagsArray, leDirectValues);
    writeInt32(hDirect, 0);
    writeInt32(hDirect, 0, kLimitMinimum);
    describe(hDirect, "When 'LUTMode' is set to 'Direct' this allows a 1:1 access to the LUT values", cvExpert);

    cell = leFileName;
    check(hList, zvPropListRegisterProp(hList, "FileName", kTypeString, 1, kFlagsSetting, "", &cell, kCallerFlag));
    writeString(cell, "");
    describe(cell, "Selects the file name for import/export operations", cvExpert);
    setUIntParam(cell, pidRepresentation, prtRepresentation, crFileName);

    const HOBJ hImport = registerMethod(hList, "Import@i", &importTrampoline, this, cfReadAccess | cfWriteAccess,
                                        leImport);
    describe(hImport,
             "Currently this operation will support *.csv-files with ',' or ';' as separators only. For 'LUTMode = "
             "Direct' use one output value per line, for 'LUTMode = Interpolated' use one pair of <inputValue><',' or "
             "';'><outputValue>(e.g. 2;3) per line",
             cvExpert);
}

std::unique_ptr<CFuncObj::CFuncObjData> CImageProcFuncLUT::CreateData()
{
    return MakeData(std::make_unique<CFltLUT>());
}

CFltLUT& CImageProcFuncLUT::GetFilter(const CProcHead& head)
{
    return static_cast<CData<CFltLUT>*>(GetData(head.GetRequestNr()))->GetFilter();
}

// Returns a copy made under the lock, so the caller keeps a consistent table even if it is
// recalculated right afterwards.
std::vector<int32_t> CImageProcFuncLUT::GetTable(int n) const
{
    std::scoped_lock lock(m_tableMutex);
    return m_tables[n];
}

// The LUT's number is the position of the feature's parent list within 'LUTs', taken from the
// index bits of the parent's handle. The feature therefore has to be a direct entry of a 'LUT-n'
// list, in the template or in a derived setting. An index of kLUTCount or more throws.
int CImageProcFuncLUT::lutIndexOf(HOBJ hLUTFeature)
{
    const HOBJ hLUTEntry = getHandleParam(hLUTFeature, pidParentList);
    const uint32_t n = hLUTEntry & kIndexMask;
    if (n >= static_cast<uint32_t>(kLUTCount)) {
        throw EInternalError(sprintf("lutIndexOf: 0x%08x is no feature of a LUT list", hLUTFeature));
    }
    return static_cast<int>(n);
}

int CImageProcFuncLUT::GammaValueChanged(int hFeature)
{
    try {
        // Only marks the table. The calculation is left to the next request that needs it, so
        // several changes in a row cost one calculation.
        m_isRecalculationPending[lutIndexOf(static_cast<HOBJ>(hFeature))].store(true);
    } catch (const Ezv& error) {
        LogHandlerFailure("GammaValueChanged", error);
    }
    return 0;
}

int CImageProcFuncLUT::InterpolationValuesChanged(int hFeature)
{
    try {
        // The flag is shared with the gamma features: there is one table per LUT, and the mode
        // decides how it is filled.
        m_isRecalculationPending[lutIndexOf(static_cast<HOBJ>(hFeature))].store(true);
    } catch (const Ezv& error) {
        LogHandlerFailure("InterpolationValuesChanged", error);
    }
    return 0;
}

int CImageProcFuncLUT::GammaModeChanged(int hFeature)
{
    try {
        const HOBJ h = static_cast<HOBJ>(hFeature);
        const bool isLinearStart = readInt32(entryOf(h, leGammaMode)) == lgmLinearStart;
        // The threshold has a meaning only in LinearStart, so it is hidden in the standard gamma
        // mode.
        setFlag(entryOf(h, leGammaStartThreshold), cfInvisible, !isLinearStart);
        m_isRecalculationPending[lutIndexOf(h)].store(true);
    } catch (const Ezv& error) {
        LogHandlerFailure("GammaModeChanged", error);
    }
    return 0;
}

int CImageProcFuncLUT::InterpolationValueCountChanged(int hFeature)
{
    try {
        const HOBJ h = static_cast<HOBJ>(hFeature);
        const int32_t count = readInt32(entryOf(h, leValueCount));
        // A negative count would turn into a huge number when converted to unsigned, so it is
        // treated as 0.
        const uint32_t n = count > 0 ? static_cast<uint32_t>(count) : 0;
        // Both arrays always get the same length, because element i of one belongs to element i of
        // the other.
        for (const uint32_t index : {static_cast<uint32_t>(leOutputValues), static_cast<uint32_t>(leInputValues)}) {
            const HOBJ hValues = entryOf(h, index);
            // The maximum is adapted before the count: growing from 2 to 5 pairs would otherwise
            // ask for more elements than the array allows at that moment.
            setUIntParam(hValues, pidMaxValueCount, prtUInt, n);
            setValueCount(hValues, n);
            setUIntParam(hValues, pidDefaultValueCount, prtUInt, n);
        }
        m_isRecalculationPending[lutIndexOf(h)].store(true);
    } catch (const Ezv& error) {
        LogHandlerFailure("InterpolationValueCountChanged", error);
    }
    return 0;
}

int CImageProcFuncLUT::InterpolationModeChanged(int hFeature)
{
    try {
        const HOBJ h = static_cast<HOBJ>(hFeature);
        // Only in this combination do calculated tables depend on the interpolation mode. In
        // software the filter gets the mode and the raw value pairs in Prepare, so there is no
        // table to invalidate.
        if (readInt32(entryOf(h, oeEnable)) == 1 && readInt32(entryOf(h, oeMode)) == kModeInterpolated &&
            readInt32(entryOf(h, oeImplementation)) == liHardware) {
            for (std::atomic<bool>& flag : m_isRecalculationPending) {
                flag.store(true);
            }
        }
    } catch (const Ezv& error) {
        LogHandlerFailure("InterpolationModeChanged", error);
    }
    return 0;
}

int CImageProcFuncLUT::PropertyChanged(int hFeature)
{
    try {
        const HOBJ h = static_cast<HOBJ>(hFeature);
        const bool isEnabled = readInt32(entryOf(h, oeEnable)) != 0;
        const bool isHardware = readInt32(entryOf(h, oeImplementation)) == liHardware;
        // Each implementation has its own mapping feature; the one that belongs to the selected
        // implementation determines all sizes and limits below.
        const LUTMapping mapping =
            LUTMapping::FromValue(readInt32(entryOf(h, isHardware ? oeMappingHardware : oeMappingSoftware)));
        const int32_t mode = readInt32(entryOf(h, oeMode));
        setFlag(entryOf(h, oeMode), cfInvisible, !isEnabled);
        setFlag(entryOf(h, oeImplementation), cfInvisible, !isEnabled);
        setFlag(entryOf(h, oeLUTs), cfInvisible, !isEnabled);
        setFlag(entryOf(h, oeInterpolationMode), cfInvisible, !isEnabled || mode != kModeInterpolated);
        setFlag(entryOf(h, oeMappingHardware), cfInvisible, !isEnabled || !isHardware);
        setFlag(entryOf(h, oeMappingSoftware), cfInvisible, !isEnabled || isHardware);

        // First entry of the template's LUT list. The changed feature may belong to a derived
        // setting, while writeMaximum needs the template's features to write the limits.
        const HOBJ hTemplateLUTs = firstEntryOf(entryOf(firstEntryOf(m_hList), oeLUTs));
        const uint32_t size = mapping.GetTableSize();
        const int32_t maxOutput = static_cast<int32_t>(mapping.GetMaxOutput());
        HOBJ hLUTEntry = firstEntryOf(entryOf(h, oeLUTs));
        while (hLUTEntry != INVALID_ID && existsAt(hLUTEntry)) {
            setFlag(hLUTEntry, cfInvisible, !isEnabled);
            const HOBJ hLUT = firstEntryOf(hLUTEntry);
            // The index bits of the entry's handle select the LUT with the same number in the
            // template.
            const HOBJ hTemplateLUT = firstEntryOf(entryOf(hTemplateLUTs, hLUTEntry & kIndexMask));
            writeMaximum(hTemplateLUT, leGammaStartThreshold, hLUT, maxOutput);
            const HOBJ hDirect = entryOf(hLUT, leDirectValues);
            // The array is resized in the order maximum, count, default count, so the new count
            // fits when it is set.
            setUIntParam(hDirect, pidMaxValueCount, prtUInt, size);
            setValueCount(hDirect, size);
            writeMaximum(hTemplateLUT, leDirectValues, hLUT, maxOutput);
            setUIntParam(hDirect, pidDefaultValueCount, prtUInt, size);
            // There cannot be more value pairs than the table has entries.
            writeMaximum(hTemplateLUT, leValueCount, hLUT, static_cast<int32_t>(size));
            writeMaximum(hTemplateLUT, leOutputValues, hLUT, maxOutput);
            // Input values are limited by the input side of the mapping, while the output values,
            // direct values and the threshold use the output side.
            writeMaximum(hTemplateLUT, leInputValues, hLUT, static_cast<int32_t>(mapping.GetMaxInput()));

            const bool isGamma = mode == kModeGamma;
            const bool isInterpolated = mode == kModeInterpolated;
            const bool isDirect = mode == kModeDirect;
            setFlag(entryOf(hLUT, leGamma), cfInvisible, !isGamma);
            setFlag(entryOf(hLUT, leGammaAlpha), cfInvisible, !isGamma);
            setFlag(entryOf(hLUT, leGammaMode), cfInvisible, !isGamma);
            // Two conditions have to hold here. Checking the LUT mode alone would bring the
            // threshold back for a LUT whose gamma mode is Standard.
            const bool showsThreshold = isGamma && readInt32(entryOf(hLUT, leGammaMode)) == lgmLinearStart;
            setFlag(entryOf(hLUT, leGammaStartThreshold), cfInvisible, !showsThreshold);
            setFlag(entryOf(hLUT, leGammaInverter), cfInvisible, !isGamma);
            setFlag(entryOf(hLUT, leValueCount), cfInvisible, !isInterpolated);
            setFlag(entryOf(hLUT, leOutputValues), cfInvisible, !isInterpolated);
            setFlag(entryOf(hLUT, leInputValues), cfInvisible, !isInterpolated);
            setFlag(entryOf(hLUT, leDirectValues), cfInvisible, !isDirect);
            // Import and file name serve the modes whose values are supplied by the user. A gamma
            // table is computed from its parameters, so there is nothing to import.
            setFlag(entryOf(hLUT, leImport), cfInvisible, isGamma);
            setFlag(entryOf(hLUT, leFileName), cfInvisible, isGamma);
            const uint32_t n = hLUTEntry & kIndexMask;
            // A changed mode or mapping makes calculated tables outdated. Direct mode is left out
            // because prepareTables reads those values straight from the setting.
            if ((isInterpolated || isGamma) && n < static_cast<uint32_t>(kLUTCount)) {
                m_isRecalculationPending[n].store(true);
            }
            hLUTEntry = getHandleParam(hLUTEntry, pidNextSibling);
        }
    } catch (const Ezv& error) {
        LogHandlerFailure("PropertyChanged", error);
    }
    return 0;
}

// Recalculates the shared table of the LUT the feature belongs to. prepareTables calls this while
// already holding m_tableMutex, so the mutex has to allow locking again by the same thread.
void CImageProcFuncLUT::CalculateGammaLUT(HOBJ hLUTFeature, int32_t mapping, bool isInverted)
{
    const int n = lutIndexOf(hLUTFeature);
    GammaParameters parameters;
    parameters.mode = readInt32(entryOf(hLUTFeature, leGammaMode));
    parameters.gamma = readDouble(entryOf(hLUTFeature, leGamma));
    parameters.alpha = readDouble(entryOf(hLUTFeature, leGammaAlpha));
    // In the other mode the threshold keeps the default from GammaParameters.
    if (parameters.mode == lgmLinearStart) {
        parameters.startThreshold = readInt32(entryOf(hLUTFeature, leGammaStartThreshold));
    }
    parameters.isInverted = isInverted;
    const LUTMapping lutMapping = LUTMapping::FromValue(mapping);
    std::scoped_lock lock(m_tableMutex);
    CalculateGammaTable(m_tables[n], lutMapping, parameters);
}

// The interpolation mode is accepted but not evaluated: a threshold table is calculated in any
// case, Threshold being the mode offered. As in CalculateGammaLUT, m_tableMutex may already be
// held by the calling thread.
void CImageProcFuncLUT::CalculateInterpolatedLUT(HOBJ hLUTFeature, int32_t /*interpolationMode*/, int32_t mapping)
{
    const int n = lutIndexOf(hLUTFeature);
    const int32_t count = readInt32(entryOf(hLUTFeature, leValueCount));
    std::vector<int32_t> inputs;
    std::vector<int32_t> outputs;
    ReadIntPropertyArray(entryOf(hLUTFeature, leInputValues), inputs, 0, -1);
    ReadIntPropertyArray(entryOf(hLUTFeature, leOutputValues), outputs, 0, -1);
    const LUTMapping lutMapping = LUTMapping::FromValue(mapping);
    std::scoped_lock lock(m_tableMutex);
    CalculateThresholdTable(m_tables[n], lutMapping, count, inputs, outputs);
}

// Fills the request's LUT data according to mode and implementation. Direct mode copies the
// setting, gamma mode and hardware interpolation use the shared calculated tables, and software
// interpolation passes on the value pairs. With any other mode value the tables stay empty, as
// Prepare left them.
void CImageProcFuncLUT::prepareTables(CProcHead& head, HOBJ hFirst, bool isSoftware)
{
    CProcHead::LUTData& lut = head.GetLUTData();
    const int32_t mappingValue = readInt32(entryOf(hFirst, isSoftware ? oeMappingSoftware : oeMappingHardware));
    const LUTMapping mapping = LUTMapping::FromValue(mappingValue);
    const HOBJ hLUTs = firstEntryOf(entryOf(hFirst, oeLUTs));
    const int32_t mode = readInt32(entryOf(hFirst, oeMode));
    // One more than the largest value that fits the output depth: 8 output bits give 256, while
    // the largest output is 255.
    const int32_t extra = static_cast<int32_t>(1u << mapping.outputBits);
    for (int n = 0; n < kLUTCount; ++n) {
        const HOBJ hLUT = firstEntryOf(entryOf(hLUTs, static_cast<uint32_t>(n)));
        if (isSoftware) {
            // These are the input halves of the value pairs; the matching output values go into
            // the tables in the last branch below.
            ReadIntPropertyArray(entryOf(hLUT, leInputValues), lut.samplingPoints[n], 0, -1);
        }
        if (mode == kModeDirect) {
            ReadIntPropertyArray(entryOf(hLUT, leDirectValues), lut.tables[n], 0, -1);
            // The request's table ends up one element longer than the DirectValues feature: 256
            // values become 257, the last being 256 for an 8 bit output.
            lut.tables[n].push_back(extra);
        } else if (mode == kModeGamma || (mode == kModeInterpolated && !isSoftware)) {
            // The lock spans the check, the calculation and the copy. Otherwise a second request
            // could find the flag already cleared and copy a table that is still being calculated.
            std::scoped_lock lock(m_tableMutex);
            // The flag is cleared before the settings are read. A change that arrives during the
            // calculation sets it again and leads to another run; clearing it afterwards would
            // lose that change.
            if (m_isRecalculationPending[n].exchange(false)) {
                try {
                    if (mode == kModeGamma) {
                        CalculateGammaLUT(hLUT, mappingValue, readInt32(entryOf(hLUT, leGammaInverter)) != 0);
                    } else {
                        CalculateInterpolatedLUT(hLUT, readInt32(entryOf(hFirst, oeInterpolationMode)),
                                                 mappingValue);
                    }
                } catch (...) {
                    // The table was not completed, so it is marked as outdated again and the next
                    // request makes a new attempt. The exception still reaches the caller of
                    // Prepare.
                    m_isRecalculationPending[n].store(true);
                    throw;
                }
            }
            // The request gets its own copy and is not affected by a later recalculation of the
            // shared table.
            lut.tables[n] = m_tables[n];
        } else if (mode == kModeInterpolated) {
            // Software interpolation gets the raw outputs instead of a finished table. With
            // samplingPoints they form the pairs, so an input of 0 belongs to the output at index
            // 0.
            ReadIntPropertyArray(entryOf(hLUT, leOutputValues), lut.tables[n], 0, -1);
        }
    }
}

int CImageProcFuncLUT::Prepare(CProcHead& head)
{
    CFuncObjData* const pData = GetData(head.GetRequestNr());
    const HOBJ hFirst = FindFeatureList(head, kListIndex);
    CProcHead::LUTData& lut = head.GetLUTData();
    // Clearing comes first and happens for a disabled filter too, so no values from an earlier use
    // of the request's data remain.
    for (int n = 0; n < kLUTCount; ++n) {
        lut.tables[n].clear();
        lut.samplingPoints[n].clear();
    }
    bool isEnabled = false;
    // These defaults apply when the request has no feature list; the filter is then disabled as
    // well.
    int32_t implementation = liSoftware;
    int32_t mode = kModeGamma;
    if (hFirst != INVALID_ID) {
        isEnabled = readInt32(entryOf(hFirst, oeEnable)) == 1;
        implementation = readInt32(entryOf(hFirst, oeImplementation));
        mode = readInt32(entryOf(hFirst, oeMode));
    }
    const bool isSoftware = implementation == liSoftware;
    if (isEnabled) {
        prepareTables(head, hFirst, isSoftware);
    }
    CFltLUT* const pFilter = pData ? &static_cast<CData<CFltLUT>*>(pData)->GetFilter() : nullptr;
    if (pFilter) {
        // The software filter is switched on only if it does the work. With hardware selected, the
        // tables stay available in the request while this stage leaves the pixels alone.
        PrepareFilter(head, *pFilter, isEnabled && isSoftware);
    }
    // Written before the predecessor's Prepare, so stages reached by that call already find the
    // LUT data complete.
    lut.isEnabled = isEnabled;
    lut.implementation = implementation;
    const int result = GetPredecessor() ? GetPredecessor()->Prepare(head) : 0;
    // The filter is given its modes only if it exists and the predecessor succeeded. An enabled
    // filter implies a valid hFirst, so reading from it is possible here.
    if (isEnabled && result == 0 && pFilter) {
        pFilter->SetLUTMode(mode);
        pFilter->SetInterpolationMode(readInt32(entryOf(hFirst, oeInterpolationMode)));
    }
    return result;
}

int CImageProcFuncLUT::Execute(CProcHead& head)
{
    CFuncObjData* const pData = GetData(head.GetRequestNr());
    // Without data there is no filter to run, so the request goes directly to the next stage; at
    // the end of the chain the result is 0.
    if (!pData) {
        return GetSuccessor() ? GetSuccessor()->Execute(head) : 0;
    }
    return ExecuteFilter(head, static_cast<CData<CFltLUT>*>(pData)->GetFilter());
}

} // namespace zv

/*
 * Publishes the features for demosaicing, white balance and sharpening in the driver's
 * "ImageProcessing" list and turns their values into the work of two filters per request. Prepare
 * picks the conversion before it asks the predecessors, because they need the narrowed input
 * formats, and fixes the output format after them, once the arriving format is known. Execute runs
 * the Bayer filter, then the sharpen filter on its result. All requests share one converter, two
 * work layouts and an atomic flag that lets a single white balance calibration run at a time. A
 * calibration claimed in Prepare is finished in Execute, which writes the measured gains back into
 * the user set they were requested for.
 */
#include "driverframework/CBayerConversionFunc.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvane.h"

namespace zv {

using namespace treecalls;

namespace {

constexpr uint32_t kFlags07 = cfReadAccess | cfWriteAccess | cfFixedSize;
// For features that exist but start hidden: the deprecated saturation entries and the white
// balance "Offset".
constexpr uint32_t kFlags17 = kFlags07 | cfInvisible;
constexpr uint32_t kListReadWrite = cfReadAccess | cfWriteAccess;
// Printed in parentheses behind "Prepare" in the log line of a failed Prepare; a fixed number that
// does not follow edits of the source.
constexpr int kPrepareLine = 1794;
// Bit of a component's type that tells a list from a property; the recursion over the sub-lists
// depends on it.
constexpr uint32_t kComponentTypeList = 0x20000;
// Values of "WBResult".
constexpr int32_t kWBResultOK = 1;
// These numbers have to match the translations that createWhiteBalanceFeatures registers for
// "WBResult", since StoreCalibrationResult writes them as plain integers.
constexpr int32_t kWBResultUnknownError = 2;
constexpr int32_t kWBResultTooDark = 3;
constexpr int32_t kWBResultTooBright = 4;

using Translations = std::initializer_list<std::pair<const char*, int64_t>>;

// An int32 feature with its translations, value and documentation (null: none).
HOBJ registerInt(HOBJ hList, uint32_t index, const char* pName, uint32_t flags, Translations translations,
                 std::optional<int32_t> value, const char* pDoc)
{
    const HOBJ hProp = registerProp(hList, pName, kTypeInt32, flags, index);
    for (const auto& [pText, number] : translations) {
        addTranslation(hProp, pText, number);
    }
    // "WBResult" passes no value: nothing is written until a calibration has finished.
    if (value) {
        writeInt32(hProp, *value);
    }
    if (pDoc) {
        setDocString(hProp, pDoc);
    }
    return hProp;
}

// Filled by position as minimum, maximum, step: {0.0, 100.0, 0.25} allows 0 to 100 in quarter
// steps.
struct DoubleLimits
{
    double minimum;
    double maximum;
    double step;
};

// Writes the limits before the value, so the initial value meets the final range. Unlike in
// registerInt the documentation is not optional.
HOBJ registerDouble(HOBJ hList, uint32_t index, const char* pName, uint32_t flags, const char* pFormat,
                    const DoubleLimits& limits, double value, const char* pDoc)
{
    const HOBJ hProp = registerProp(hList, pName, kTypeDouble, flags, index, pFormat);
    writeDouble(hProp, limits.maximum, kLimitMaximum);
    writeDouble(hProp, limits.minimum, kLimitMinimum);
    writeDouble(hProp, limits.step, kLimitStepWidth);
    writeDouble(hProp, value);
    setDocString(hProp, pDoc);
    return hProp;
}

// A missing bound leaves the limit of the property as it is, which matters for cloned properties
// that bring limits along.
void setIntLimits(HOBJ hProp, std::optional<int32_t> minimum, std::optional<int32_t> maximum)
{
    if (maximum) {
        writeInt32(hProp, *maximum, kLimitMaximum);
    }
    if (minimum) {
        writeInt32(hProp, *minimum, kLimitMinimum);
    }
}

// From hFirst on, every sibling (descending into lists first) gets visibility Expert.
void setListVisibilityToExpertRecursively(HOBJ hFirst)
{
    HOBJ hObj = hFirst;
    // The siblings can end in INVALID_ID, in a handle whose index part is all ones (the form of a
    // list handle, not of an entry) or at an index without a component. All three are tested
    // before the type is read.
    while (hObj != INVALID_ID && (hObj & kIndexMask) != kIndexMask && hasComponentAt(hObj)) {
        if ((getParam(hObj, pidType).value.uintRep & kComponentTypeList) != 0) {
            // The list's own visibility is set afterwards like that of a plain property, so nested
            // entries and their list both end up as Expert.
            setListVisibilityToExpertRecursively(firstEntryOf(hObj));
        }
        setVisibility(hObj, cvExpert);
        hObj = getHandleParam(hObj, pidNextSibling);
    }
}

void setInvisible(HOBJ hObj, bool isInvisible)
{
    setFlag(hObj, cfInvisible, isInvisible);
}

} // namespace

// Registers the features first and attaches the change handler last. defaultMode becomes the
// initial value of "ColorProcessing". A property-tree error leaves the constructor after the work
// layouts are freed.
CBayerConversionFunc::CBayerConversionFunc(CDriver* pDriver, int32_t defaultMode)
    : CImageProcFunc(pDriver, "ColorProcessing"), m_pConverter(std::make_unique<BayerMosaicConversion>())
{
    for (int i = 0; i < 2; ++i) {
        // Owned through raw pointers, because the filters take the vector itself; the destructor
        // and the catch block below both have to delete them.
        m_workLayouts.push_back(new CImageLayout2D(ibpfMono8));
    }
    if (pDriver == nullptr) {
        // A chain assembled without a driver (tests of the chain's shape) has no feature lists.
        return;
    }
    try {
        const HOBJ hImageProcessing = GetImageProcessingList();
        if (hImageProcessing == INVALID_ID) {
            throw EInvalidListID();
        }
        const HOBJ hList = listOf(hImageProcessing);
        registerInt(
            hList, fiColorProcessing, "ColorProcessing", kFlags07,
            {{"Auto", cpmAuto},
             {"Raw", cpmRaw},
             {"ColorBayer", cpmColorBayer},
             {"ColorBayerToMono", cpmColorBayerToMono},
             {"RawToPlanes", cpmRawToPlanes}},
            defaultMode,
            "Defines the Bayer data processing mode of the driver. Whenever the driver encounters a Bayer data image "
            "it "
            "can be converted by this filter if this is desired.\nAuto: A driver specific default mode\nRaw: The Bayer "
            "data will NOT be converted\nColorBayer: The Bayer data will be converted into a color image\n"
            "ColorBayerToMono: The Bayer data will be converted into a 'real' mono image\nRawToPlanes: The Bayer data "
            "will be converted into an image containing the 4 Bayer components as individual planes");
        // "Auto" is resolved per request in prepare: PackedInterpolation for transfer format 3,
        // otherwise LinearInterpolation.
        registerInt(hList, fiBayerConversionMode, "BayerConversionMode", kFlags07,
                    {{"Auto", kBayerConversionModeAuto},
                     {"LinearInterpolation", bcaLinearInterpolation},
                     {"AdaptiveEdgeSensing", bcaAdaptiveEdgeSensing},
                     {"AdaptiveEdgeSensingPlus", bcaAdaptiveEdgeSensingPlus},
                     {"PackedInterpolation", bcaPackedInterpolation},
                     {"LinearPacked", bcaLinearPacked}},
                    kBayerConversionModeAuto, "Defines the algorithm to use to convert Bayer data into a color image");
        const HOBJ hThreshold =
            registerProp(hList, "AdaptiveEdgeSensingPlusSharpenThreshold", kTypeInt32, kFlags07, fiSharpenThreshold);
        setIntLimits(hThreshold, 0, 65535);
        writeInt32(hThreshold, 10);
        setDocString(hThreshold, "Differences in brightness levels under this threshold will be ignored by the "
                                 "sharpen filter (this prevents noise amplification)");
        registerDouble(hList, fiSharpenGain, "AdaptiveEdgeSensingPlusSharpenGain", kFlags07, "%.3f", {0.0, 100.0, 0.25},
                       10.0, "Determines the amount of sharpening applied (in percent)");
        // Has to come before the handler is attached, as the handler reads "WhiteBalance" and the
        // four settings lists.
        createWhiteBalanceFeatures(hImageProcessing);
        const HOBJ hFilter =
            registerInt(hList, fiFilter, "Filter", kFlags07, {{"Off", 0}, {"Sharpen", 1}}, 0,
                        "Defines additional filters that can be applied to the image during color conversion");
        setVisibility(hFilter, cvExpert);

        // "Saturation": deprecated, kept only for settings that carry it.
        HOBJ hNewList = INVALID_ID;
        // The list is created on its own first and becomes an entry of "ColorProcessing"'s list
        // with the registration that follows.
        check(hImageProcessing,
              zvPropListCreate(&hNewList, "Saturation", 0, kListReadWrite | cfInvisible, kCallerFlag));
        const HOBJ hSaturation = CComponentAccessor::registerSubList(CComponentAccessor(hImageProcessing), hList,
                                                                     hNewList, "Saturation", fiSaturation);
        setDocString(hSaturation,
                     "Saturation property can be used only with PixelFormat YUV422Packed during Bayer conversion(These "
                     "features have been declared deprecated. Use 'ColorTwist' filter instead)");
        const HOBJ hSaturationList = listOf(hSaturation);
        // prepare reads this list by position: 0 the mode, 1 the percentage, 2 the UV weighting.
        // Moving an entry here means changing the indices there.
        const HOBJ hMode = registerInt(hSaturationList, 0, "Mode", kFlags17, {{"Off", 0}, {"On", 1}}, 0,
                                       "Enables the filter(This feature has been declared deprecated. Use "
                                       "'ColorTwist' filter instead)");
        setUIntParam(hMode, pidRepresentation, prtRepresentation, crBoolean);
        const HOBJ hPercent = registerProp(hSaturationList, "Saturation_pc", kTypeInt32, kFlags17, 1);
        setIntLimits(hPercent, 0, 400);
        writeInt32(hPercent, 1, kLimitStepWidth);
        // 100 percent is neutral: prepare divides by 100 and gets a factor of 1.0.
        writeInt32(hPercent, 100);
        setDocString(hPercent, "Defines the saturation in percent(This feature has been declared deprecated. Use "
                               "'ColorTwist' filter instead)");
        registerDouble(hSaturationList, 2, "UVWeighting", kFlags17, "%.3f", {0.0, 2.0, 0.025}, 1.4,
                       "Weighting factor between the color differences U and V(This feature has been declared "
                       "deprecated. Use 'ColorTwist' filter instead)");
        // Starts at the first entry and so leaves out the list itself, which gets its visibility
        // in the next call.
        setListVisibilityToExpertRecursively(firstEntryOf(hSaturation));
        setVisibility(hSaturation, cvExpert);

        // Attaching calls the handler once per feature, so every entry it reads or hides must
        // exist by now. The settings lists are attached as entries of this same list; that way the
        // parent of the changed feature is the right list whichever feature triggers the call.
        const HOBJ hMethod = RegisterChangeHandler(
            "BayerConversionPropChangedStub@ii", &CBayerConversionFunc::BayerConversionPropChangedStub,
            {entryOf(hList, fiColorProcessing), entryOf(hList, fiBayerConversionMode), entryOf(hList, fiWhiteBalance),
             entryOf(hList, fiWhiteBalanceCalibration), entryOf(hList, fiWhiteBalanceSettings1),
             entryOf(hList, fiWhiteBalanceSettings1 + 1), entryOf(hList, fiWhiteBalanceSettings1 + 2),
             entryOf(hList, fiWhiteBalanceSettings1 + 3)});
        static_cast<void>(hMethod);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the layouts would
        // leak without this loop.
        for (CImageLayout2D* pLayout : m_workLayouts) {
            delete pLayout;
        }
        throw;
    }
}

CBayerConversionFunc::~CBayerConversionFunc()
{
    for (CImageLayout2D* pLayout : m_workLayouts) {
        delete pLayout;
    }
}

// Builds one complete white balance list in the driver's hidden list and clones it into the four
// user sets. The driver must already have its "Aoi" list there.
void CBayerConversionFunc::createWhiteBalanceFeatures(HOBJ hImageProcessing)
{
    const HOBJ hList = listOf(hImageProcessing);
    // 0 to 5 select fixed gains in ApplyWhiteBalanceSettings, 6 to 9 the user sets. The handler
    // and ApplyWhiteBalanceSettings add 10 to a user value to find its list, so the numbers are
    // tied to the entry positions.
    const HOBJ hWhiteBalance = registerInt(
        hList, fiWhiteBalance, "WhiteBalance", kFlags07,
        {{"TungstenLamp", 0},
         {"HalogenLamp", 1},
         {"FluorescentLamp", 2},
         {"DayLight", 3},
         {"PhotoFlash", 4},
         {"BlueSky", 5},
         {"User1", 6},
         {"User2", 7},
         {"User3", 8},
         {"User4", 9}},
        kFirstUserSet, "Defines the gain factors to apply to the image during the Bayer to color conversion");
    setVisibility(hWhiteBalance, cvExpert);
    const HOBJ hCalibration =
        registerInt(hList, fiWhiteBalanceCalibration, "WhiteBalanceCalibration", kFlags07,
                    {{"Off", 0}, {"Calibrate Next Frame", 1}}, 0, "Defines the automatic white balance mode");
    setVisibility(hCalibration, cvExpert);

    CDriver* const pDriver = GetDriver();
    // Lives in the hidden list as the pattern for the clones; requests read the clones, not this
    // list.
    const HOBJ hTemplate = CComponentAccessor(pDriver->GetHiddenList())
                               .createList("WhiteBalanceParameter", 0, kListReadWrite, kAppendIndex);
    m_wbTemplate.setHObj(hTemplate);
    setVisibility(hTemplate, cvExpert);
    setDocString(hTemplate, "A list containing features to manually control automatic white balance correction of "
                            "Bayer data");
    const HOBJ hTemplateList = listOf(hTemplate);
    const HOBJ hAoiMode =
        registerInt(hTemplateList, wbeAoiMode, "WBAoiMode", kFlags07, {{"Centered", 0}, {"Full", 1}, {"UseAoi", 2}}, 0,
                    "Defines the AOI mode to use for white balancing the Bayer to color image conversion");
    setVisibility(hAoiMode, cvGuru);
    // The AOI entries are cloned from the driver's own list, so they take over its properties.
    // Without that list the stage cannot be built and construction ends with an exception.
    const HOBJ hAoiSource = CComponentAccessor(pDriver->GetHiddenList()).findComponent("Aoi", 0, 1);
    if (hAoiSource == INVALID_ID) {
        throw EComponentNotFound("The driver has no list \"Aoi\"");
    }
    const HOBJ hAoi = CComponentAccessor::cloneListInto(hTemplateList, listOf(hAoiSource), "WBAoi", wbeAoi);
    setVisibility(hAoi, cvGuru);
    struct AoiEntry
    {
        int32_t value;
        std::optional<int32_t> maximum;
        const char* pDoc;
    };
    const AoiEntry aoiEntries[4] = {{295, {}, "The X-offset of the AOI used for white balancing"},
                                    {215, {}, "The Y-offset of the AOI used for white balancing"},
                                    {50, 100000, "The width of the AOI used for white balancing"},
                                    {50, 100000, "The height of the AOI used for white balancing"}};
    const HOBJ hAoiFirst = firstEntryOf(hAoi);
    // Relies on the cloned list holding X, Y, width and height in this order, the same order in
    // which ApplyWhiteBalanceSettings reads them.
    for (uint32_t i = 0; i < 4; ++i) {
        const HOBJ hEntry = entryOf(hAoiFirst, i);
        setVisibility(hEntry, cvGuru);
        // The offsets have no maximum of their own here and keep the cloned one; width and height
        // get 100000. The limits come before the value, so the value is written under the new
        // range.
        setIntLimits(hEntry, 0, aoiEntries[i].maximum);
        writeInt32(hEntry, aoiEntries[i].value);
        setDocString(hEntry, aoiEntries[i].pDoc);
    }
    // Fits the initial "WBAoiMode" of Centered; OnPropertyChanged shows the AOI for mode 2
    // (UseAoi).
    setInvisible(hAoi, true);
    // More than an input range for the user: StoreCalibrationResult validates measured gains
    // against these limits, so changing them also changes which calibrations count as successful.
    const DoubleLimits gainLimits{0.1, 10.0, 0.005};
    setVisibility(registerDouble(hTemplateList, wbeTotalGain, "TotalGain", kFlags07, "%.3f", {0.1, 4.0, 0.005}, 1.0,
                                 "The overall gain to apply during Bayer to color conversion"),
                  cvExpert);
    setVisibility(registerDouble(hTemplateList, wbeOffset, "Offset", kFlags17, "%.1f", {-100.0, 100.0, 0.1}, 0.0,
                                 "The overall offset to apply during Bayer to color conversion"),
                  cvExpert);
    setVisibility(registerDouble(hTemplateList, wbeRedGain, "RedGain", kFlags07, "%.3f", gainLimits, 1.0,
                                 "The red gain to apply during Bayer to color conversion"),
                  cvExpert);
    setVisibility(registerDouble(hTemplateList, wbeGreenGain, "GreenGain", kFlags07, "%.3f", gainLimits, 1.0,
                                 "The green gain to apply during Bayer to color conversion"),
                  cvExpert);
    setVisibility(registerDouble(hTemplateList, wbeBlueGain, "BlueGain", kFlags07, "%.3f", gainLimits, 1.0,
                                 "The blue gain to apply during Bayer to color conversion"),
                  cvExpert);
    // Has no write access flag and no initial value; StoreCalibrationResult supplies the value
    // after a calibration.
    const HOBJ hResult =
        registerInt(hTemplateList, wbeResult, "WBResult", cfReadAccess | cfFixedSize,
                    {{"Unknown", 0}, {"OK", 1}, {"Unknown error", 2}, {"Image too dark", 3}, {"Image too bright", 4}},
                    std::nullopt, "The result of the last white balance calibration");
    setVisibility(hResult, cvExpert);

    // Done last, so that limits, documentation, visibility and the hidden AOI set above are in the
    // template when it is cloned. The sets become "WhiteBalanceSettings-1" to
    // "WhiteBalanceSettings-4" at consecutive entries.
    for (uint32_t i = 0; i < 4; ++i) {
        CComponentAccessor::cloneListInto(hList, listOf(hTemplate), "WhiteBalanceSettings-" + std::to_string(i + 1),
                                          fiWhiteBalanceSettings1 + i);
    }
}

// Looks up the filters of a request by its number. A request without data is an error, not a
// reason to pass the image through. The cast relies on CreateData being what made the data.
CBayerConversionFunc::CData& CBayerConversionFunc::GetRequestData(const CProcHead& head)
{
    CFuncObjData* const pData = GetData(head.GetRequestNr());
    if (pData == nullptr) {
        throw EInternalError(sprintf("GetRequestData: no data for request %d", head.GetRequestNr()));
    }
    return *static_cast<CData*>(pData);
}

std::unique_ptr<CFuncObj::CFuncObjData> CBayerConversionFunc::CreateData()
{
    // Filter state is per request, but the converter and the two layouts are the same objects for
    // all of them. MakeData of the base serves one filter, so the skipped-buffer counter is set by
    // hand for both.
    auto pData = std::make_unique<CData>(m_pConverter.get(), &m_workLayouts);
    pData->m_bayer.SetSkippedBufferCounter(&GetSkippedBufferCounter());
    pData->m_sharpen.SetSkippedBufferCounter(&GetSkippedBufferCounter());
    return pData;
}

int CBayerConversionFunc::BayerConversionPropChangedStub(HOBJ /*hMethod*/, HOBJ /*hCaller*/, ParamRecord* pUserRecords,
                                                         size_t userRecordCount, ParamRecord* pCallerRecords,
                                                         size_t callerRecordCount)
{
    // The first user record has to carry the stage as a pointer and the caller has to pass the
    // handle of the changed feature. Anything else is refused before a record is used.
    if (!pCallerRecords || callerRecordCount == 0 || !pUserRecords || userRecordCount == 0 ||
        pUserRecords[0].type != prtPointer || pUserRecords[0].value.ptrRep == nullptr) {
        return kDmrInvalidParameter;
    }
    return ObjectHandlerCall(&CBayerConversionFunc::OnPropertyChanged, callerInt(pCallerRecords, callerRecordCount),
                             pUserRecords, userRecordCount);
}

// Adjusts which features are visible, without changing values. It works on the list that holds the
// changed feature, so it serves a derived setting as well as the template.
int CBayerConversionFunc::OnPropertyChanged(int hFeature)
{
    const HOBJ hObj = static_cast<HOBJ>(hFeature);
    const HOBJ hParent = getHandleParam(hObj, pidParentList);
    const HOBJ hFirst = firstEntryOf(hParent);
    auto at = [&](uint32_t index) { return entryOf(hFirst, index); };
    const int32_t mode = readInt32(at(fiColorProcessing));
    bool isNoColour = mode == cpmRaw;
    if (mode == cpmAuto) {
        // "Auto" gives colour for transfer formats 2 and 3, the same test as in prepare. Without a
        // driver the format counts as 0, which hides the colour features.
        const int transfer = GetDriver() ? GetDriver()->GetDeviceTransferFormat(hParent) : 0;
        isNoColour = transfer != 2 && transfer != 3;
    }
    const int32_t algorithm = readInt32(at(fiBayerConversionMode));
    const int32_t whiteBalance = readInt32(at(fiWhiteBalance));
    setInvisible(at(fiWhiteBalance), isNoColour);
    // All sets are hidden before the chosen one is shown; otherwise going from User1 to User2
    // would leave both visible.
    for (uint32_t i = 0; i < 4; ++i) {
        setInvisible(at(fiWhiteBalanceSettings1 + i), true);
    }
    if (!isNoColour && whiteBalance >= kFirstUserSet && whiteBalance <= kFirstUserSet + 3) {
        // User1 (6) leads to entry 16, User4 (9) to entry 19.
        const HOBJ hSet = at(static_cast<uint32_t>(whiteBalance) + 10);
        setInvisible(hSet, false);
        const HOBJ hSetFirst = firstEntryOf(hSet);
        setInvisible(entryOf(hSetFirst, wbeAoi), readInt32(entryOf(hSetFirst, wbeAoiMode)) != 2);
    }
    // ColorBayerToMono and RawToPlanes hide the algorithm too, although they process Bayer data.
    setInvisible(at(fiBayerConversionMode), isNoColour || (mode != cpmAuto && mode != cpmColorBayer));
    // A preset has fixed gains, so there is no user set that a calibration could fill.
    setInvisible(at(fiWhiteBalanceCalibration), isNoColour || whiteBalance < kFirstUserSet);
    setInvisible(at(fiFilter), isNoColour);
    // Depends on the algorithm alone, not on the colour mode.
    const bool isSharpenHidden = algorithm != bcaAdaptiveEdgeSensingPlus;
    setInvisible(at(fiSharpenThreshold), isSharpenHidden);
    setInvisible(at(fiSharpenGain), isSharpenHidden);
    return 0;
}

// Keeps property-tree errors from leaving the chain as exceptions: an Ezv from this stage or from
// a predecessor's Prepare is logged, stored as the last error and returned as kDmrInternalError.
// Exceptions of other types pass through.
int CBayerConversionFunc::Prepare(CProcHead& head)
{
    try {
        return prepare(head);
    } catch (const Ezv& e) {
        const std::string message = sprintf("ERROR!!! %s(%d).", e.getErrorString().c_str(), e.getErrorCode());
        GetLogWriter().writeError("%s(%d): %s.\n", "Prepare", kPrepareLine, message.c_str());
        kelvaneSetLastError(kDmrInternalError, message.c_str());
        return kDmrInternalError;
    }
}

// Runs in two halves around the predecessors' Prepare. The first reads the setting, chooses the
// kind of conversion and narrows the input formats. The second knows the arriving format and sets
// white balance, algorithm and output format. A non-zero predecessor result ends it in between.
int CBayerConversionFunc::prepare(CProcHead& head)
{
    CData& data = GetRequestData(head);
    CFltBayer& bayer = data.m_bayer;
    CFltSharpen& sharpen = data.m_sharpen;
    const HOBJ hFirst = head.GetImageProcessingFirstEntry();
    if (hFirst == INVALID_ID) {
        // A request without a setting has nothing to demosaic by.
        head.AddIntermediateBuffers(static_cast<uint32_t>(bayer.SetEnable(false)));
        // Both filters are switched off explicitly, as the data of a request number may still hold
        // the state of an earlier request.
        head.AddIntermediateBuffers(static_cast<uint32_t>(sharpen.SetEnable(false)));
        return GetPredecessor() ? GetPredecessor()->Prepare(head) : 0;
    }
    auto at = [&](uint32_t index) { return entryOf(hFirst, index); };
    // A reference, so the current format read further down is the one the predecessors have set by
    // then.
    ProcessingParameters& parameters = head.GetProcessingParameters();
    const int32_t mode = readInt32(at(fiColorProcessing));
    // The device end reads the setting through its list handle, not through the handle of its first entry.
    const HOBJ hSetting = head.GetSettingFirstEntry() | kIndexMask;
    const int transfer = GetDriver() ? GetDriver()->GetDeviceTransferFormat(hSetting) : 0;
    const bool isBayerTransfer = transfer == 2 || transfer == 3;
    const int32_t algorithm = readInt32(at(fiBayerConversionMode));
    // "Auto" becomes ColorBayer for a Bayer transfer and otherwise stays "Auto", which leaves both
    // filters off like "Raw".
    const int32_t effective = (mode == cpmAuto && isBayerTransfer) ? cpmColorBayer : mode;

    bool isBayerOn = false;
    bool isSharpenOn = false;
    if (effective != cpmAuto && effective != cpmRaw) {
        const HOBJ hSaturationFirst = firstEntryOf(at(fiSaturation));
        const bool isSaturationOn = readInt32(entryOf(hSaturationFirst, 0)) == 1;
        // Asked while the candidate formats still describe what the stages behind this one accept.
        // After SetSupportedInputFormats below they are narrowed to the input of the Bayer filter
        // and the answer would mean something else.
        const bool isYUVPossible = m_pConverter->HasOptionFlags(1) && IsInputFormatSupported(head, ibpfYUV422Packed);
        const TImageBufferPixelFormat destination = parameters.destinationPixelFormat;
        isBayerOn = true;
        // The kind decides the output format in the second half: 0 packed RGB in the depth of the
        // source, 1 YUV422Packed, 2 mono, 3 the same formats as 2 but with Bayer planes, 4 a
        // planar destination or RGBx888Packed.
        if (effective == cpmColorBayerToMono) {
            data.m_kind = 2;
        } else if (effective == cpmRawToPlanes) {
            data.m_kind = 3;
        } else {
            const bool isPackedAlgorithm = algorithm == bcaPackedInterpolation || algorithm == bcaLinearPacked;
            // Saturation switched on draws RGB destinations to YUV422Packed as well, provided YUV
            // is possible; -1 stands for no such preference.
            const int32_t saturatedKind = (isSaturationOn && isYUVPossible) ? 1 : -1;
            switch (destination) {
            case ibpfRaw:
            case ibpfMono32:
                // These destinations override the colour mode: the arriving format is passed on
                // unchanged.
                isBayerOn = false;
                break;
            case ibpfMono8:
                data.m_kind = 2;
                break;
            case ibpfYUV422Packed:
            case ibpfRGBx888Planar:
            case ibpfRGB888Planar:
                // A YUV destination that is not possible is handled like a planar one. With
                // transfer format 3 that gives kind 4, and since the destination is not planar,
                // RGBx888Packed comes out.
                if (destination == ibpfYUV422Packed && isYUVPossible) {
                    data.m_kind = 1;
                } else if (saturatedKind == 1) {
                    data.m_kind = 1;
                } else {
                    data.m_kind = (transfer == 3 || isPackedAlgorithm) ? 4 : 0;
                }
                break;
            default:
                data.m_kind = saturatedKind == 1 ? 1 : 0;
                break;
            }
        }
        double saturation = 1.0;
        double uvSaturation = 1.0;
        if (isSaturationOn) {
            // 150 percent with a UV weighting of 1.4 gives 1.5 and 1.5 * 1.4 = 2.1. Both factors
            // stay 1.0 while the mode is off.
            saturation = readInt32(entryOf(hSaturationFirst, 1)) / 100.0;
            uvSaturation = saturation * readDouble(entryOf(hSaturationFirst, 2));
        }
        bayer.SetSaturationFactors(saturation, uvSaturation);
        const double sharpenGain = readDouble(at(fiSharpenGain));
        // The filter is told of a change only when the value differs from the one it holds. The
        // flag is set here but not cleared, so an unchanged threshold does not undo the notice of
        // a changed gain.
        if (sharpenGain != bayer.GetSharpenGain()) {
            bayer.SetSharpenGain(sharpenGain);
            bayer.SetSharpenParametersChanged(true);
        }
        const int32_t sharpenThreshold = readInt32(at(fiSharpenThreshold));
        if (sharpenThreshold != bayer.GetSharpenThreshold()) {
            bayer.SetSharpenThreshold(sharpenThreshold);
            bayer.SetSharpenParametersChanged(true);
        }
        if (readInt32(at(fiFilter)) == 1) {
            sharpen.SetMode(0);
            // Sharpening happens in one place: inside the Bayer filter for YUV output, in the
            // separate sharpen filter for the other kinds. Needs m_kind from above.
            const bool isInside = data.m_kind == 1;
            bayer.SetSharpenInside(isInside);
            isSharpenOn = !isInside;
        } else {
            bayer.SetSharpenInside(false);
        }
        std::vector<TImageBufferPixelFormat> scratch;
        // Has to precede the predecessors' Prepare, since they choose their output from the
        // candidates left here.
        SetSupportedInputFormats(head, bayer.GetSupportedInputFormats(), scratch);
    }
    // What SetEnable returns is added to the number of intermediate buffers of the request, for
    // both filters.
    head.AddIntermediateBuffers(static_cast<uint32_t>(bayer.SetEnable(isBayerOn)));
    head.AddIntermediateBuffers(static_cast<uint32_t>(sharpen.SetEnable(isSharpenOn)));

    if (GetPredecessor()) {
        const int result = GetPredecessor()->Prepare(head);
        if (result != 0) {
            return result;
        }
    }
    const TImageBufferPixelFormat current = parameters.currentPixelFormat;
    // With the filter off, input and output format are the same and the current format of the
    // request stays untouched. The white balance is not evaluated either, so a calibration request
    // remains set.
    if (!isBayerOn) {
        bayer.SetOutputFormat(current);
        return 0;
    }
    // Placed behind the predecessors because it can use up a calibration request: a predecessor
    // that fails has returned by now and the request is still there for the next image.
    ApplyWhiteBalanceSettings(data, head);
    // The one setting that separates kind 3 from kind 2; their output formats are chosen together
    // below.
    bayer.SetBayerPlanes(data.m_kind == 3);
    int32_t effectiveAlgorithm = algorithm;
    if (algorithm == kBayerConversionModeAuto) {
        effectiveAlgorithm = transfer == 3 ? bcaPackedInterpolation : bcaLinearInterpolation;
    }
    bayer.SetAlgorithm(effectiveAlgorithm);

    const TImageBufferPixelFormat destination = parameters.destinationPixelFormat;
    TImageBufferPixelFormat output = current;
    // Turns false when the arriving format is ibpfRaw in kinds 0, 2 and 3: the filter still gets a
    // concrete output format, but the request keeps ibpfRaw as its current one.
    bool isCurrentReplaced = true;
    switch (data.m_kind) {
    case 0:
        // Keeps the bit depth: Mono10 becomes RGB101010Packed, and the packed and unpacked 12-bit
        // formats all become RGB121212Packed.
        switch (current) {
        case ibpfMono16:
            output = ibpfRGB161616Packed;
            break;
        case ibpfMono10:
            output = ibpfRGB101010Packed;
            break;
        case ibpfMono12:
        case ibpfMono12Packed_V2:
        case ibpfMono12Packed_V1:
            output = ibpfRGB121212Packed;
            break;
        case ibpfMono14:
            output = ibpfRGB141414Packed;
            break;
        default:
            // Remaining formats give 8 bits per channel, without the fourth byte only if the
            // destination asks for exactly RGB888Packed.
            output = destination == ibpfRGB888Packed ? ibpfRGB888Packed : ibpfRGBx888Packed;
            isCurrentReplaced = current != ibpfRaw;
            break;
        }
        break;
    case 1:
        output = ibpfYUV422Packed;
        break;
    case 2:
    case 3:
        // Unpacked formats above 8 bits pass as they are, packed 12-bit ones come out as Mono12
        // and the rest as Mono8.
        switch (current) {
        case ibpfMono16:
        case ibpfMono10:
        case ibpfMono12:
        case ibpfMono14:
            output = current;
            break;
        case ibpfMono12Packed_V2:
        case ibpfMono12Packed_V1:
            output = ibpfMono12;
            break;
        default:
            output = ibpfMono8;
            isCurrentReplaced = current != ibpfRaw;
            break;
        }
        break;
    default:
        // Reached by kind 4. A planar destination is delivered directly, anything else as
        // RGBx888Packed, and the current format is replaced even for ibpfRaw.
        output =
            (destination == ibpfRGBx888Planar || destination == ibpfRGB888Planar) ? destination : ibpfRGBx888Packed;
        break;
    }
    bayer.SetOutputFormat(output);
    if (isCurrentReplaced) {
        // Stages behind this one read the value once their call of this Prepare has returned, so
        // it must name what the filter will deliver.
        parameters.currentPixelFormat = output;
    }
    return 0;
}

// Each filter's output becomes the current layout before the next step reads it. The order
// matters: the sharpen filter works on the demosaiced image.
int CBayerConversionFunc::Execute(CProcHead& head)
{
    CData& data = GetRequestData(head);
    // Stays Skipped unless the filter sets another result.
    int32_t result = CProcHead::srSkipped;
    head.SetCurrentLayout(data.m_bayer.Execute(GetDriver(), &head, head.GetCurrentLayout(), result));
    head.SetStageResult(GetChainIndex(), static_cast<uint32_t>(result));
    if (data.m_bayer.IsEnabled()) {
        // Runs before the sharpen filter and the successors; an exception from it ends Execute
        // here.
        StoreCalibrationResult(data);
    }
    // Needed for the call but not recorded: the stage result is that of the Bayer filter alone.
    int32_t sharpenResult = CProcHead::srSkipped;
    head.SetCurrentLayout(data.m_sharpen.Execute(GetDriver(), &head, head.GetCurrentLayout(), sharpenResult));
    return GetSuccessor() ? GetSuccessor()->Execute(head) : 0;
}

// Sizes the current layout for the Bayer filter's destination format at unchanged width and
// height, then lets the base class continue. A disabled filter, a missing layout or a missing
// driver skips the sizing. Prepare has to come first, as it enables the filter.
int CBayerConversionFunc::PrepareBuffer(CProcHead& head)
{
    CData& data = GetRequestData(head);
    CImageLayout2D* const pLayout = head.GetCurrentLayout();
    if (data.m_bayer.IsEnabled() && pLayout != nullptr && GetDriver() != nullptr) {
        GetDriver()->InstallBuffer_Prologue(pLayout, data.m_bayer.GetDestinationFormat(),
                                            static_cast<int32_t>(pLayout->GetWidth()),
                                            static_cast<int32_t>(pLayout->GetHeight()), false, 0, 0, 0, false, nullptr);
    }
    return CFuncObj::PrepareBuffer(head);
}

// Frees the pixel memory but keeps the layout objects, because the filters of all requests still
// refer to them.
void CBayerConversionFunc::ReleaseInternalBuffers()
{
    for (CImageLayout2D* pLayout : m_workLayouts) {
        pLayout->ReleaseBuffer();
    }
}

// Hands gains, offset and AOI to the request's filter. A preset uses fixed gains, a user set its
// list in the setting, and a calibration request also claims the single calibration slot of the
// stage. Other values throw.
void CBayerConversionFunc::ApplyWhiteBalanceSettings(CData& data, CProcHead& head)
{
    // Gains relative to red, which stays at 1.0.
    struct Preset
    {
        double green;
        double blue;
    };
    // Indexed by the value of "WhiteBalance", so the order must follow its translations: DayLight
    // (3) gets green 1.145 and blue 1.785.
    static constexpr Preset kPresets[kFirstUserSet] = {{2.24, 7.5},    {2.0, 6.8},   {1.185, 2.4},
                                                       {1.145, 1.785}, {1.13, 1.65}, {1.1, 1.5}};
    CFltBayer& bayer = data.m_bayer;
    const HOBJ hFirst = head.GetImageProcessingFirstEntry();
    const int32_t whiteBalance = readInt32(entryOf(hFirst, fiWhiteBalance));
    const int32_t calibration = readInt32(entryOf(hFirst, fiWhiteBalanceCalibration));
    if (whiteBalance >= 0 && whiteBalance < kFirstUserSet) {
        // Choosing a preset gives up an unfinished calibration, which opens the slot for later
        // requests.
        m_isCalibrationPending.store(false);
        const Preset& preset = kPresets[whiteBalance];
        bayer.SetWhiteBalanceParameters(calibration, 1.0, preset.green, preset.blue, 0.0, 1.0);
        return;
    }
    if (whiteBalance < kFirstUserSet || whiteBalance > kFirstUserSet + 3) {
        throw EInvalidValue(sprintf("ApplyWhiteBalanceSettings: no white balance %d", whiteBalance));
    }
    const bool isCalibrationRequested = calibration == 1;
    // A calibration request is taken from, and cleared in, the setting that holds the value.
    const HOBJ hCalibration = isCalibrationRequested
                                  ? getHandleParam(entryOf(hFirst, fiWhiteBalanceCalibration), pidOrigin)
                                  : entryOf(hFirst, fiWhiteBalanceCalibration);
    // entryOf exchanges the index within the list of hCalibration. For a calibration the set
    // therefore lies in the originating setting, and the measured gains outlast this request.
    const HOBJ hSetFirst = firstEntryOf(entryOf(hCalibration, static_cast<uint32_t>(whiteBalance) + 10));
    // Execute has no other record of the set: StoreCalibrationResult writes gains and result
    // through this handle.
    data.m_wbSetInUse.setHObj(hSetFirst);
    auto setEntry = [&](uint32_t index) { return entryOf(hSetFirst, index); };
    // While a calibration is pending, the filter keeps the gains and the AOI it already has; just
    // the AOI mode below is updated.
    if (!m_isCalibrationPending.load()) {
        const double totalGain = readDouble(setEntry(wbeTotalGain));
        const double red = readDouble(setEntry(wbeRedGain));
        const double green = readDouble(setEntry(wbeGreenGain));
        const double blue = readDouble(setEntry(wbeBlueGain));
        const double offset = readDouble(setEntry(wbeOffset));
        // Requests without a calibration have nothing to claim and take over their values
        // directly.
        bool isClaimed = true;
        if (isCalibrationRequested) {
            // Of several threads preparing a calibration at once exactly one starts it; the others see it pending.
            bool isPending = false;
            isClaimed = m_isCalibrationPending.compare_exchange_strong(isPending, true);
            if (isClaimed) {
                // Makes the calibration a one-time action: a setting queued again for the next
                // image reads 0. Written by the claiming thread alone.
                writeInt32(hCalibration, 0);
            }
        }
        if (isClaimed) {
            bayer.SetWhiteBalanceParameters(calibration, red, green, blue, offset, totalGain);
            const HOBJ hAoiFirst = firstEntryOf(setEntry(wbeAoi));
            bayer.SetWhiteBalanceAoi(readInt32(entryOf(hAoiFirst, 0)), readInt32(entryOf(hAoiFirst, 1)),
                                     readInt32(entryOf(hAoiFirst, 2)), readInt32(entryOf(hAoiFirst, 3)));
        }
    }
    bayer.SetWhiteBalanceAoiMode(readInt32(setEntry(wbeAoiMode)));
}

// Transfers the outcome of a calibration into the user set remembered by Prepare. The gains are
// accepted or rejected as a group, so a set does not mix measured and old values.
void CBayerConversionFunc::StoreCalibrationResult(CData& data)
{
    CFltBayer& bayer = data.m_bayer;
    // The usual case for an image without a calibration; the setting is then left alone.
    if (!bayer.ConsumeCalibrationResult()) {
        return;
    }
    const HOBJ hSetFirst = data.m_wbSetInUse.hObj();
    const HOBJ hResult = entryOf(hSetFirst, wbeResult);
    try {
        double gains[3] = {};
        bayer.GetWhiteBalanceGains(gains[0], gains[1], gains[2]);
        // Same order as the gains above: red, green, blue.
        const uint32_t entries[3] = {wbeRedGain, wbeGreenGain, wbeBlueGain};
        bool isValid = true;
        for (int c = 0; c < 3; ++c) {
            ZvValSlot slot{};
            slot.doubleVal = gains[c];
            const ZvValBufferView view{kTypeDouble, 1, &slot};
            const HOBJ hGain = entryOf(hSetFirst, entries[c]);
            // Checks a gain against the limits of its property without writing it; the writing
            // waits until all three have passed.
            const int code = zvPropValidateVal(hGain, &view, 0, 1, nullptr, 0, kCallerFlag);
            // A non-zero code normally means a gain outside its limits, which is a valid outcome.
            // If the property itself does not exist it is a tree error and is thrown.
            if (code != 0 && !hasComponentAt(hGain)) {
                throwPropertyTreeError(hGain, code);
            }
            isValid = isValid && code == 0;
        }
        if (isValid) {
            for (int c = 0; c < 3; ++c) {
                writeDouble(entryOf(hSetFirst, entries[c]), gains[c]);
            }
            writeInt32(hResult, kWBResultOK);
        } else {
            bool isAtMinimum = false;
            for (int c = 0; c < 3; ++c) {
                // With limits of 0.1 and 10.0 a gain of 0.05 reports "Image too bright", a gain of
                // 12.0 "Image too dark". If both occur, too bright wins.
                isAtMinimum = isAtMinimum || gains[c] <= readDouble(entryOf(hSetFirst, entries[c]), kLimitMinimum);
            }
            writeInt32(hResult, isAtMinimum ? kWBResultTooBright : kWBResultTooDark);
            for (int c = 0; c < 3; ++c) {
                writeDouble(entryOf(hSetFirst, entries[c]), 1.0);
            }
            // Brings the filter in line with the neutral gains just stored and switches its
            // calibration off.
            bayer.SetWhiteBalanceParameters(0, 1.0, 1.0, 1.0, 0.0, 1.0);
        }
    } catch (const Ezv&) {
        // The calibration stays pending: later user-set requests leave the filter alone until a preset is chosen.
        writeInt32(hResult, kWBResultUnknownError);
        throw;
    }
    // Cleared after the last write: Prepare reads the gains of a user set only while nothing is
    // pending, so it does not see a half-updated set.
    m_isCalibrationPending.store(false);
}

} // namespace zv

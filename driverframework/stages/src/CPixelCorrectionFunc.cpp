/*
 * Corrects images pixel by pixel in two chain stages, dark current and flat field, which share one
 * template for calibration, storage and loading of the correction image. Prepare turns the stage's
 * mode into a code for the request's filter, and Execute runs that filter and stores correction
 * data on the images that open or close a calibration. Update replaces the correction image with
 * one read from the device data. The filters of all requests work on the same image, tables and
 * lock, which the stage owns. A calibration is a countdown over consecutive Prepare calls, so
 * their order decides which image is first and last.
 */
#include "driverframework/CPixelCorrectionFunc.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <type_traits>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/propertyTreeValues.h"
#include "base/textHelpers.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/DeviceDataBlock.h"
#include "driverframework/correctionImageRecord.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvane.h"
#include "stageSettingFlags.h"

namespace zv {

using namespace treecalls;

namespace {

// Upper limit for offsets, widths and heights alike. It bounds each AOI entry by itself, not the
// sum of an offset and a size.
constexpr int32_t kAoiMaximum = 100000;

// Registers a single int32 property at a fixed index of the list and returns its handle. An empty
// limit is not written at all: "Mode" gets none, while "CalibrationImageCount" gets 1 to 255 and
// the value 5.
HOBJ registerIntFeature(HOBJ hList, uint32_t index, const char* pName, std::optional<int32_t> minimum,
                        std::optional<int32_t> maximum, int32_t value, const char* pDocString)
{
    // Goes in as the wanted index and comes back as the handle of the new property.
    HOBJ hProp = index;
    check(hList, zvPropListRegisterProp(hList, pName, kTypeInt32, 1, kSettingFlags, nullptr, &hProp, kCallerFlag));
    // The limits are written ahead of the value, so the value passed in has to lie within them.
    if (minimum) {
        writeInt32(hProp, *minimum, kLimitMinimum);
    }
    if (maximum) {
        writeInt32(hProp, *maximum, kLimitMaximum);
    }
    writeInt32(hProp, value);
    setVisibility(hProp, cvExpert);
    setDocString(hProp, pDocString);
    return hProp;
}

// Sets or clears cfInvisible only when it changes.
void showFeature(HOBJ hFeature, bool isVisible)
{
    // Equality means the flag is in the wrong state: a hidden feature that should be visible gives
    // true == true and loses the flag, while a hidden one that should stay hidden gives true ==
    // false and is left alone.
    if (hasFlag(hFeature, cfInvisible) == isVisible) {
        setFlag(hFeature, cfInvisible, !isVisible);
    }
}

// Address of the first channel's first pixel, or null if the layout has no buffer or the buffer
// has no memory. Callers have to test for null before they copy.
uint8_t* dataOf(const CImageLayout2D& layout)
{
    const CBuffer* const pBuffer = layout.GetBuffer();
    return pBuffer != nullptr && pBuffer->GetRawPointer() != nullptr
               ? pBuffer->GetBufferPointer() + layout.GetChannelOffset(0)
               : nullptr;
}

} // namespace

// ---- template ----

template <typename TFilter, typename TStoredPixel, typename TCorrectionPixel>
CPixelCorrectionFunc<TFilter, TStoredPixel, TCorrectionPixel>::CPixelCorrectionFunc(CDriver* pDriver,
                                                                                    const std::string& listName,
                                                                                    uint16_t section,
                                                                                    uint16_t listPosition)
    : CImageProcFunc(pDriver, listName), m_section(section), m_listPosition(listPosition)
{
    // The callback list, and in the flat field stage the AOI template too, come from the driver,
    // so construction fails here before anything is registered.
    if (!pDriver) {
        throw EInternalError("CPixelCorrectionFunc: the stage needs a driver");
    }
    // The stage itself travels with the method as an untyped pointer. It is converted to
    // CImageProcFunc* first, because PropHandlerTrampoline casts back through exactly that type;
    // changing one side alone would yield a wrong address or undefined behaviour. The derived
    // constructors attach m_hHandler to their features.
    m_hHandler = registerMethod(listOf(pDriver->GetCallbacksList()), listName + "PropHandler@ii",
                                &PropHandlerTrampoline, static_cast<CImageProcFunc*>(this), cfReadAccess, kAppendIndex);
    m_hList = CreateFeatureList(listPosition, "Features of this filter will allow to compensate various image sensor "
                                              "related errors. Supported pixel input formats: Mono8, Mono10, Mono12, "
                                              "Mono14 and Mono16(Bayer and Mono)");
    setVisibility(m_hList, cvExpert);
    const HOBJ hList = listOf(m_hList);
    const HOBJ hMode = registerIntFeature(hList, kModeEntry, "Mode", {}, {}, pcmOff,
                                          "Controls the operation mode this filter is currently operating in");
    addTranslation(hMode, "Off", pcmOff);
    addTranslation(hMode, "On", pcmOn);
    addTranslation(hMode, "Calibrate", pcmCalibrate);
    addTranslation(hMode, "TransmitCorrectionData", pcmTransmitCorrectionData);
    // The minimum of 1 means a calibration always has an image that closes it.
    registerIntFeature(hList, kCalibrationImageCountEntry, "CalibrationImageCount", 1, 255, 5,
                       "The number of consecutive images to use for the calculation of the correction data");
}

template <typename TFilter, typename TStoredPixel, typename TCorrectionPixel>
CPixelCorrectionFunc<TFilter, TStoredPixel, TCorrectionPixel>::~CPixelCorrectionFunc() = default;

// Static entry point for the property tree: finds the stage in the first user record and the
// handle of the changed property in the first caller record, then calls the derived class's
// PropertyChanged. Missing records, a record of another type or a null stage pointer end in
// kMissingCallParameters before anything is dereferenced.
template <typename TFilter, typename TStoredPixel, typename TCorrectionPixel>
int CPixelCorrectionFunc<TFilter, TStoredPixel, TCorrectionPixel>::PropHandlerTrampoline(
    HOBJ /*hCall*/, HOBJ /*hOwner*/, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord* pCallerRecords,
    size_t callerRecordCount)
{
    if (!pCallerRecords || callerRecordCount == 0 || !pUserRecords || userRecordCount == 0 ||
        pUserRecords[0].type != prtPointer || !pUserRecords[0].value.ptrRep) {
        return kMissingCallParameters;
    }
    // Undoes the constructor's conversions in reverse order: void pointer to CImageProcFunc*, then
    // down to this class.
    auto* const pStage = static_cast<CPixelCorrectionFunc*>(static_cast<CImageProcFunc*>(pUserRecords[0].value.ptrRep));
    return pStage->PropertyChanged(pCallerRecords[0].value.intRep);
}

// Builds the data that belongs to one request, with a filter of its own. Settings such as code and
// AOIs are thus kept per request, while MakeFilter hands each filter pointers to the stage's
// shared correction image and lock.
template <typename TFilter, typename TStoredPixel, typename TCorrectionPixel>
std::unique_ptr<CFuncObj::CFuncObjData> CPixelCorrectionFunc<TFilter, TStoredPixel, TCorrectionPixel>::CreateData()
{
    std::unique_ptr<TFilter> pFilter = MakeFilter();
    pFilter->SetParameterSection(m_section);
    return MakeData(std::move(pFilter));
}

template <typename TFilter, typename TStoredPixel, typename TCorrectionPixel>
TFilter& CPixelCorrectionFunc<TFilter, TStoredPixel, TCorrectionPixel>::GetFilter(const CProcHead& head)
{
    // The unchecked cast relies on CreateData, which wraps a TFilter for this stage and nothing
    // else.
    return static_cast<CData<TFilter>*>(GetData(head.GetRequestNr()))->GetFilter();
}

// Images still to come in the running calibration, or -1 when no multi-image run is open. Takes
// the shared lock, so it must not be called while m_lock is held exclusively by the same thread.
template <typename TFilter, typename TStoredPixel, typename TCorrectionPixel>
int32_t CPixelCorrectionFunc<TFilter, TStoredPixel, TCorrectionPixel>::GetRemainingCalibrationImages() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_remaining;
}

template <typename TFilter, typename TStoredPixel, typename TCorrectionPixel>
int32_t CPixelCorrectionFunc<TFilter, TStoredPixel, TCorrectionPixel>::GetCalibrationImageCount() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_count;
}

// Reads the mode from the request's features, prepares the filter and the base class, and then
// works out the filter's code. For a calibration it also advances the stage's countdown, so each
// call that gets that far uses up one image of the run. A nonzero result from the base class or an
// unsupported pixel format returns before the countdown moves.
template <typename TFilter, typename TStoredPixel, typename TCorrectionPixel>
int CPixelCorrectionFunc<TFilter, TStoredPixel, TCorrectionPixel>::Prepare(CProcHead& head)
{
    TFilter& filter = GetFilter(head);
    const HOBJ hFirst = FindFeatureList(head, m_listPosition);
    // A request without this feature list is handled as if the mode were Off.
    const int32_t mode = hFirst != INVALID_ID ? readInt32(entryOf(hFirst, kModeEntry)) : pcmOff;
    PrepareFilter(head, filter, mode != pcmOff);
    const int result = CFuncObj::Prepare(head);
    if (result != 0) {
        return result;
    }
    ProcessingParameters& parameters = head.GetProcessingParameters();
    // Outside a calibration the number of the mode is itself the filter's code, so the values of
    // the mode enumeration and of the filter's codes have to agree.
    int32_t code = mode;
    if (mode == pcmCalibrate) {
        // Checked only now because the current pixel format is taken after the base class's
        // Prepare; the stages before this one can change it.
        if (!filter.IsFormatSupported(parameters.currentPixelFormat)) {
            const std::string message =
                sprintf("Pixel format '%s' is not supported by filter '%s'. Processing of this buffer has been skipped "
                        "by this particular filter and will be forwarded to the next filter in line!",
                        GetPixelFormatAsString(parameters.currentPixelFormat), filter.GetName().c_str());
            GetLogWriter().writeError("%s(%d): %s.\n", "Prepare", __LINE__, message.c_str());
            kelvaneSetLastError(kDmrInvalidParameter, message.c_str());
            return kDmrInvalidParameter;
        }
        parameters.keep = true;
        const int32_t requested = readInt32(entryOf(hFirst, kCalibrationImageCountEntry));
        bool isLast = false;
        {
            // The countdown belongs to the stage and not to the request, so choosing the code and
            // moving the counter have to happen under one exclusive lock. Otherwise two requests
            // could both become the first image.
            std::unique_lock<std::shared_mutex> lock(m_lock);
            // With 5 requested images the first call stores 4 and gives the first-image code, the
            // next three accumulate and count 4 to 3, 3 to 2 and 2 to 1, and the fifth finds 1,
            // gives the last-image code and returns to -1.
            if (m_remaining == -1) {
                // The count is fixed when the run starts. A later change of the property affects
                // the next run, and Execute averages with the number kept here.
                m_count = requested;
                if (requested > 1) {
                    m_remaining = requested - 1;
                    code = CFltPixelCorrectionBase::pccFirstCalibrationImage;
                } else {
                    // A run of one image never leaves -1, so the next calibration starts afresh
                    // without a reset.
                    code = CFltPixelCorrectionBase::pccSingleCalibrationImage;
                    isLast = true;
                }
            } else if (m_remaining == 1) {
                m_remaining = -1;
                code = CFltPixelCorrectionBase::pccLastCalibrationImage;
                isLast = true;
            } else {
                --m_remaining;
                code = CFltPixelCorrectionBase::pccAccumulate;
            }
        }
        // The last image switches the stage off, so a calibration does not restart by itself. The
        // write comes after the lock is released because it changes a property that has a change
        // handler.
        if (isLast) {
            writeInt32(entryOf(hFirst, kModeEntry), pcmOff);
        }
    }
    // Taken after the base class's Prepare, like the format check above, so that the filter sees
    // the format this stage really receives.
    filter.SetOutputFormat(parameters.currentPixelFormat);
    filter.SetCode(code);
    filter.SetEnable(code != CFltPixelCorrectionBase::pccOff);
    // Hook for settings only one derived class has; the flat field stage passes its AOIs and
    // reversal flags here.
    ConfigureFilter(head);
    return 0;
}

// Runs the filter with the code chosen in Prepare, makes its output the request's current image
// and records the result under the stage's chain index. Calibration images then update the shared
// correction data before the next stage runs.
template <typename TFilter, typename TStoredPixel, typename TCorrectionPixel>
int CPixelCorrectionFunc<TFilter, TStoredPixel, TCorrectionPixel>::Execute(CProcHead& head)
{
    TFilter& filter = GetFilter(head);
    // Starts as skipped, so that is what gets recorded unless the filter reports something else.
    int32_t result = CProcHead::srSkipped;
    head.SetCurrentLayout(filter.Execute(GetDriver(), &head, head.GetCurrentLayout(), result));
    head.SetStageResult(GetChainIndex(), static_cast<uint32_t>(result));
    const int32_t code = filter.GetCode();
    CImageLayout2D* const pLayout = head.GetCurrentLayout();
    try {
        // The image that opens a run, or is the whole run, is the one whose layout sets up the
        // correction image.
        if ((code == CFltPixelCorrectionBase::pccFirstCalibrationImage ||
             code == CFltPixelCorrectionBase::pccSingleCalibrationImage) &&
            pLayout) {
            filter.AllocateCorrectionImage(*pLayout, GetDriver(), true);
        } else if (code == CFltPixelCorrectionBase::pccLastCalibrationImage && pLayout &&
                   result == CProcHead::srApplied) {
            // A declined last image would store a partial sum.
            filter.AverageCorrectionLayout(GetDriver(), *pLayout, GetCalibrationImageCount());
        }
    } catch (const Ezv& error) {
        // A failure to store the correction data is logged and goes no further: the image still
        // moves on to the next stage.
        GetLogWriter().writeError(
            "%s of %s: ERROR! An exception was raised while storing the correction data(%s/%d).\n", "Execute",
            GetName().c_str(), error.getErrorString().c_str(), error.getErrorCode());
    }
    return GetSuccessor() ? GetSuccessor()->Execute(head) : 0;
}

// Replaces the correction image with the one stored in this stage's section of the device data.
// The payload is read and parsed first and the exclusive lock is taken only for the swap. An
// absent, empty or unparsable payload returns early and leaves the present image and tables as
// they are.
template <typename TFilter, typename TStoredPixel, typename TCorrectionPixel>
void CPixelCorrectionFunc<TFilter, TStoredPixel, TCorrectionPixel>::Update()
{
    DeviceDataBlock block(GetDriver(), DeviceDataBlock::kTagCorrection16);
    uint32_t size = 0;
    const uint8_t* const pPayload = block.Read(m_section, size);
    if (!pPayload || size == 0) {
        return;
    }
    uint32_t keptWidth = 0;
    uint32_t keptHeight = 0;
    {
        // Only the present size is copied out under a shared lock, so that running filters are not
        // held up while the payload is parsed.
        std::shared_lock<std::shared_mutex> lock(m_lock);
        keptWidth = m_correctionImage.GetWidth();
        keptHeight = m_correctionImage.GetHeight();
    }
    CorrectionImageRecord record;
    // The signedness of the stored pixel type goes to the parser: true for dark current with
    // int16_t, false for flat field with uint16_t.
    if (!ParseCorrectionImagePayload(block.GetTag(), pPayload, size, std::is_signed_v<TStoredPixel>, keptWidth,
                                     keptHeight, record)) {
        return;
    }
    // The buffer is installed with int32_t sizes, so a larger width or height would turn negative
    // in the casts below.
    if (record.width > static_cast<uint32_t>(INT32_MAX) || record.height > static_cast<uint32_t>(INT32_MAX)) {
        return;
    }
    // Held from here to the end, so that no filter taking the same lock sees a released or
    // half-filled image.
    std::unique_lock<std::shared_mutex> lock(m_lock);
    // The tables go with the old image and have to be dropped whenever it is replaced or released.
    m_tables.Invalidate();
    try {
        m_correctionImage.ReleaseBuffer();
        GetDriver()->InstallBuffer_Prologue(&m_correctionImage, ibpfMono32, static_cast<int32_t>(record.width),
                                            static_cast<int32_t>(record.height), true, 0, 0, 0, true, nullptr);
        std::map<int32_t, int32_t> attributes;
        for (const auto& [key, value] : record.attributes) {
            attributes[key] = value;
        }
        m_correctionImage.SetAttributes(attributes);
        uint8_t* const pData = dataOf(m_correctionImage);
        // The copy needs the installed buffer to have exactly the record's size and the record to
        // hold one value per pixel. The product is formed in size_t so that it is not cut to 32
        // bits on a 64-bit platform.
        if (pData && m_correctionImage.GetWidth() == record.width && m_correctionImage.GetHeight() == record.height &&
            record.values.size() == size_t{record.width} * record.height) {
            const size_t pitch = m_correctionImage.GetLinePitch(0);
            // Lines are copied one by one because the buffer's pitch may exceed the packed line:
            // 640 values take 2560 bytes in the record, but the next line starts one pitch further
            // on in the buffer.
            for (uint32_t y = 0; y < record.height; ++y) {
                std::memcpy(pData + y * pitch, record.values.data() + size_t{y} * record.width,
                            size_t{record.width} * sizeof(uint32_t));
            }
        }
        // Runs with m_lock held exclusively, so an override must not lock it again;
        // std::shared_mutex is not recursive.
        CorrectionImageLoaded();
    } catch (const Ezv& error) {
        GetLogWriter().writeError("%s of %s: ERROR! An exception was raised during buffer allocation(%s/%d).\n",
                                  "Update", GetName().c_str(), error.getErrorString().c_str(), error.getErrorCode());
    }
}

template <typename TFilter, typename TStoredPixel, typename TCorrectionPixel>
void CPixelCorrectionFunc<TFilter, TStoredPixel, TCorrectionPixel>::ReleaseInternalBuffers()
{
    // Waits until the filters holding the shared lock are done before the memory goes away.
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_tables.Invalidate();
    m_correctionImage.ReleaseBuffer();
}

// The member definitions live in this source file, so just these two combinations can be linked
// elsewhere. A further correction stage needs its own line here.
template class CPixelCorrectionFunc<CFltDarkCurrent, int16_t, int32_t>;
template class CPixelCorrectionFunc<CFltFlatField, uint16_t, uint32_t>;

// ---- dark current ----

CDarkCurrentFunc::CDarkCurrentFunc(CDriver* pDriver, const std::string& listName, uint16_t section,
                                   uint16_t listPosition)
    : CPixelCorrectionFunc(pDriver, listName, section, listPosition)
{
    const HOBJ hMode = entryOf(listOf(m_hList), kModeEntry);
    // Attached after the base constructor has registered the features, since the handler reads
    // Mode and CalibrationImageCount by index.
    check(hMode, zvCompRegisterCallback(hMode, m_hHandler, ctChanged, kCallerFlag));
}

// The filter gets plain pointers into the stage, so the stage has to outlive the filters it makes.
std::unique_ptr<CFltDarkCurrent> CDarkCurrentFunc::MakeFilter()
{
    auto pFilter = std::make_unique<CFltDarkCurrent>(&m_correctionImage, &m_lock);
    pFilter->SetCorrectionTables(&m_tables);
    return pFilter;
}

// Shows the image count only while the mode is Calibrate. The handle of the changed property
// serves as the way into its list: entryOf reaches the siblings from it. Errors are logged and 0
// is returned, so no Ezv leaves through the callback.
int CDarkCurrentFunc::PropertyChanged(int hChangedValue)
{
    try {
        const HOBJ hChanged = static_cast<HOBJ>(hChangedValue);
        const bool isCalibrating = readInt32(entryOf(hChanged, kModeEntry)) == pcmCalibrate;
        showFeature(entryOf(hChanged, kCalibrationImageCountEntry), isCalibrating);
    } catch (const Ezv& error) {
        LogHandlerFailure("PropertyChanged", error);
    }
    return 0;
}

// ---- flat field ----

CFlatFieldFunc::CFlatFieldFunc(CDriver* pDriver, const std::string& listName, uint16_t section, uint16_t listPosition)
    : CPixelCorrectionFunc(pDriver, listName, section, listPosition)
{
    const HOBJ hList = listOf(m_hList);
    const HOBJ hCorrectionMode = registerIntFeature(hList, eCorrectionMode, "CorrectionMode", {}, {}, 0,
                                                    "Selects the flat field correction Mode.");
    addTranslation(hCorrectionMode, "Default", 0);
    const HOBJ hCorrectionAoiMode =
        registerIntFeature(hList, eCorrectionAoiMode, "CorrectionAoiMode", {}, {}, CFltFlatField::amFull,
                           "Selects the correction AOI Mode. Only in the selected AOI the image will be corrected. The "
                           "area outside of the AOI will not be changed.");
    addTranslation(hCorrectionAoiMode, "Full", CFltFlatField::amFull);
    addTranslation(hCorrectionAoiMode, "UseAoi", CFltFlatField::amUseAoi);
    const HOBJ hReverseX = registerIntFeature(
        hList, eCorrectionModeReverseX, "CorrectionModeReverseX", {}, {}, 0,
        "When active the calibration image will be applied reversed X direction thus the last correction factor of "
        "each line of the correction image will be applied to the first pixel of the image etc.. This can be useful "
        "e.g. if the calibration has been done and the device shall transmit the image flipped on a vertical axis in "
        "some configurations.");
    const HOBJ hReverseY = registerIntFeature(
        hList, eCorrectionModeReverseY, "CorrectionModeReverseY", {}, {}, 0,
        "When active the calibration image will be applied reversed Y direction thus the last line of correction "
        "factors of the correction image will be applied to the first line of the image etc.. This can be useful e.g. "
        "if the calibration has been done and the device shall transmit the image flipped on a horizontal axis in "
        "some configurations.");
    // Both flags are plain int32 properties shown as booleans. ConfigureFilter compares them with
    // 1, so the values given to "On" and "Off" have to stay 1 and 0.
    for (const HOBJ hFlag : {hReverseX, hReverseY}) {
        addTranslation(hFlag, "On", 1);
        addTranslation(hFlag, "Off", 0);
        setUIntParam(hFlag, pidRepresentation, prtRepresentation, crBoolean);
        writeInt32(hFlag, 0);
    }

    // Clones the driver's AOI template into this list and sets up its four entries. Their order is
    // fixed as x, y, width and height: the defaults, the doc strings and the reading in
    // ConfigureFilter all rely on it.
    const auto cloneAoi = [&](uint32_t index, const char* pName, const char* const(&docs)[4]) {
        const HOBJ hAoi = CComponentAccessor::cloneListInto(hList, listOf(pDriver->GetAoiTemplate()), pName, index);
        setVisibility(hAoi, cvGuru);
        const int32_t defaults[] = {0, 0, 640, 480};
        const HOBJ hAoiList = listOf(hAoi);
        for (uint32_t i = 0; i < 4; ++i) {
            const HOBJ hEntry = entryOf(hAoiList, i);
            // The clone brings its own limits, so they are replaced before the default is written.
            // All four defaults lie within 0 to 100000.
            writeInt32(hEntry, kAoiMaximum, kLimitMaximum);
            writeInt32(hEntry, 0, kLimitMinimum);
            writeInt32(hEntry, defaults[i]);
            setVisibility(hEntry, cvGuru);
            setDocString(hEntry, docs[i]);
        }
    };
    const char* const correctionDocs[4] = {
        "The X-offset of the AOI used for the correction", "The Y-offset of the AOI used for the correction",
        "The width of the AOI used for the correction", "The height of the AOI used for the correction"};
    cloneAoi(eCorrectionAOI, "CorrectionAOI", correctionDocs);
    const HOBJ hCalibrationAoiMode =
        registerIntFeature(hList, eCalibrationAoiMode, "CalibrationAoiMode", {}, {}, CFltFlatField::amFull,
                           "Selects the flat field calibration AOI Mode. This AOI is used to calculate the correction "
                           "values for the image. Regions outside this AOI are not taken into account.");
    addTranslation(hCalibrationAoiMode, "Full", CFltFlatField::amFull);
    addTranslation(hCalibrationAoiMode, "UseAoi", CFltFlatField::amUseAoi);
    const char* const calibrationDocs[4] = {
        "The X-offset of the AOI used for calibration", "The Y-offset of the AOI used for calibration",
        "The width of the AOI used for calibration", "The height of the AOI used for calibration"};
    cloneAoi(eCalibrationAOI, "CalibrationAOI", calibrationDocs);

    // Attached last, because the handler looks up every feature registered above. The two AOI
    // modes need it as well as the mode, since each decides whether its AOI is shown.
    for (const HOBJ hFeature : {hCalibrationAoiMode, hCorrectionAoiMode, entryOf(hList, eMode)}) {
        check(hFeature, zvCompRegisterCallback(hFeature, m_hHandler, ctChanged, kCallerFlag));
    }
}

// Besides the shared image, lock and tables, the flat field filter also gets the address of the
// stage's smallest factor, the same value that CorrectionImageLoaded computes after a load.
std::unique_ptr<CFltFlatField> CFlatFieldFunc::MakeFilter()
{
    auto pFilter = std::make_unique<CFltFlatField>(&m_correctionImage, &m_lock, &m_smallestFactor);
    pFilter->SetCorrectionTables(&m_tables);
    return pFilter;
}

uint32_t CFlatFieldFunc::GetSmallestCorrectionFactor() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_smallestFactor;
}

// Shows the calibration features only in mode Calibrate and the correction features only in mode
// On; in the other modes both groups are hidden. An AOI needs two conditions: with mode On and
// CorrectionAoiMode "Full", the AOI mode is visible and CorrectionAOI is not.
int CFlatFieldFunc::PropertyChanged(int hChangedValue)
{
    try {
        const HOBJ hChanged = static_cast<HOBJ>(hChangedValue);
        const int32_t mode = readInt32(entryOf(hChanged, eMode));
        const bool isCalibrating = mode == pcmCalibrate;
        const bool isCorrecting = mode == pcmOn;
        showFeature(entryOf(hChanged, eCalibrationImageCount), isCalibrating);
        showFeature(entryOf(hChanged, eCalibrationAoiMode), isCalibrating);
        showFeature(entryOf(hChanged, eCalibrationAOI),
                    isCalibrating && readInt32(entryOf(hChanged, eCalibrationAoiMode)) == CFltFlatField::amUseAoi);
        showFeature(entryOf(hChanged, eCorrectionAoiMode), isCorrecting);
        showFeature(entryOf(hChanged, eCorrectionAOI),
                    isCorrecting && readInt32(entryOf(hChanged, eCorrectionAoiMode)) == CFltFlatField::amUseAoi);
        showFeature(entryOf(hChanged, eCorrectionMode), isCorrecting);
        showFeature(entryOf(hChanged, eCorrectionModeReverseX), isCorrecting);
        showFeature(entryOf(hChanged, eCorrectionModeReverseY), isCorrecting);
    } catch (const Ezv& error) {
        LogHandlerFailure("PropertyChanged", error);
    }
    return 0;
}

// Copies the request's flat field settings into its filter at the end of Prepare. Without a
// feature list the filter keeps what it had; Prepare has then treated the mode as Off.
void CFlatFieldFunc::ConfigureFilter(CProcHead& head)
{
    const HOBJ hFirst = FindFeatureList(head, GetListPosition());
    if (hFirst == INVALID_ID) {
        return;
    }
    CFltFlatField& filter = GetFilter(head);
    // An AOI is a list inside the feature list, hence the extra step to its first entry before x,
    // y, width and height are read by index. Both AOIs are read in either AOI mode and handed over
    // together with it.
    const auto readAoi = [&](uint32_t index) {
        const HOBJ hAoi = firstEntryOf(entryOf(hFirst, index));
        return CFltFlatField::Aoi{readInt32(entryOf(hAoi, 0)), readInt32(entryOf(hAoi, 1)), readInt32(entryOf(hAoi, 2)),
                                  readInt32(entryOf(hAoi, 3))};
    };
    filter.SetCorrectionMode(readInt32(entryOf(hFirst, eCorrectionMode)));
    filter.SetReverseX(readInt32(entryOf(hFirst, eCorrectionModeReverseX)) == 1);
    filter.SetReverseY(readInt32(entryOf(hFirst, eCorrectionModeReverseY)) == 1);
    filter.SetCorrectionAoi(readInt32(entryOf(hFirst, eCorrectionAoiMode)), readAoi(eCorrectionAOI));
    filter.SetCalibrationAoi(readInt32(entryOf(hFirst, eCalibrationAoiMode)), readAoi(eCalibrationAOI));
}

// Recomputes the smallest factor over the whole image after a load. Update calls it with the
// exclusive lock held, so m_smallestFactor is written here without locking.
void CFlatFieldFunc::CorrectionImageLoaded()
{
    m_smallestFactor =
        CFltFlatField::SmallestFactor(m_correctionImage, 0, 0, static_cast<int32_t>(m_correctionImage.GetWidth()),
                                      static_cast<int32_t>(m_correctionImage.GetHeight()));
}

} // namespace zv

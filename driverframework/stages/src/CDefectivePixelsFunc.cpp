/*
 * Keeps a list of defective sensor pixels and runs a filter that replaces these pixels or detects
 * new ones in calibration runs. The list exists twice: as the vectors m_x and m_y, which the
 * filters of all requests share under m_pixelListLock, and as two coordinate arrays in the
 * property tree. Execute reloads the vectors when the change counters of the arrays show a foreign
 * change, and StorePixelLists writes them back after calibration, reset or a read from the device.
 * Writing to the tree can run PropertyChanged again, nested in the write, so the order of writes
 * matters in much of this code. The lock guards just the vectors, the counters and the maximum,
 * and is released before the tree is accessed.
 */
#include "driverframework/CDefectivePixelsFunc.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/propertyTreeValues.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/DeviceDataBlock.h"
#include "driverframework/NotificationSuppressionScope.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/imageProcessingLists.h"
#include "driverframework/propertyTreeCalls.h"
#include "stageSettingFlags.h"

namespace zv {

using namespace treecalls;

namespace {

constexpr uint32_t kResultFlags = cfReadAccess | cfFixedSize;
// cfFixedSize is missing here, unlike in the result flags above, because the length of the
// coordinate arrays follows the number of pixels.
constexpr uint32_t kCoordinateFlags = cfReadAccess | cfWriteAccess | cfShouldBeDisplayedAsList;
constexpr uint32_t kMethodFlags = cfReadAccess | cfWriteAccess;
// The largest int32_t. Counts that arrive as unsigned or size_t are clamped to it before they are
// stored in a signed property.
constexpr int32_t kCoordinateMaximum = 2147483647;
constexpr int32_t kMaxDetectionCountMinimum = 256;
constexpr int32_t kMaxDetectionCountMaximum = 65536;
// A device list of at least this many pixels is read while settings are restored.
constexpr uint32_t kDeviceListReadMinCount = 257;

// Describes one integer property. An empty optional means that the limit or value is not written
// at all, which differs from writing 0.
struct IntFeature
{
    uint32_t index;
    const char* pName;
    uint32_t flags;
    const char* pFormat;
    std::optional<int32_t> minimum;
    std::optional<int32_t> maximum;
    std::optional<int32_t> value;
    const char* pDocString;
};

HOBJ registerIntFeature(HOBJ hList, const IntFeature& feature, uint32_t valueCount = 1)
{
    // Passes the wanted list position in and receives the handle of the new property.
    HOBJ hProp = feature.index;
    check(hList, zvPropListRegisterProp(hList, feature.pName, kTypeInt32, valueCount, feature.flags, feature.pFormat,
                                        &hProp, kCallerFlag));
    // Limits are written before the value, so the initial value meets the range it has to fit.
    if (feature.minimum) {
        writeInt32(hProp, *feature.minimum, kLimitMinimum);
    }
    if (feature.maximum) {
        writeInt32(hProp, *feature.maximum, kLimitMaximum);
    }
    if (feature.value) {
        writeInt32(hProp, *feature.value);
    }

    setVisibility(hProp, cvExpert);
    setDocString(hProp, feature.pDocString);
    return hProp;
}

uint32_t valueCountOf(HOBJ hProp)
{
    return getParam(hProp, pidValueCount).value.uintRep;
}

// The code compares this counter with a remembered one to find out whether an array has changed,
// without reading its values.
uint32_t changeCounterOf(HOBJ hProp)
{
    return getParam(hProp, pidChangeCounter).value.uintRep;
}

// Cuts both lists to the shorter length, as a coordinate without its counterpart is no pixel. Five
// x values and three y values leave three pairs.
void pairUp(std::vector<int32_t>& xs, std::vector<int32_t>& ys)
{
    const size_t count = std::min(xs.size(), ys.size());
    xs.resize(count);
    ys.resize(count);
}

} // namespace

// A driver is mandatory: later methods such as ReadFromDevice and Update use it without another
// check.
CDefectivePixelsFunc::CDefectivePixelsFunc(CDriver* pDriver) : CImageProcFunc(pDriver, "DefectivePixelsFilter")
{
    if (!pDriver) {
        throw EInternalError("CDefectivePixelsFunc: the stage needs a driver");
    }
    const bool isDeviceDataSupported = pDriver->IsDefectivePixelDataSupported(nullptr);
    if (isDeviceDataSupported) {
        // The default is preset and applies if the driver call leaves the count untouched. The
        // clamp keeps the unsigned count within the range of the signed member.
        uint32_t count = kDefaultMaxCount;
        pDriver->GetDefectivePixelMaxCount(count);
        m_maxCount = static_cast<int32_t>(std::min<uint32_t>(count, static_cast<uint32_t>(kCoordinateMaximum)));
    }
    m_hList = CreateFeatureList(kListIndex,
                                "Features of this filter will allow to compensate defective pixels on the image sensor. "
                                "Supported pixel input formats: Mono8, Mono10, Mono12, Mono14 and Mono16(Bayer and "
                                "Mono)");
    RegisterFeatures(isDeviceDataSupported);
}

CDefectivePixelsFunc::~CDefectivePixelsFunc() = default;

void CDefectivePixelsFunc::RegisterFeatures(bool isDeviceDataSupported)
{
    const HOBJ hList = listOf(m_hList);
    const HOBJ hMode = registerIntFeature(
        hList, {eMode, "Mode", kSettingFlags, nullptr, {}, {}, 0,
                "Controls the operation mode this filter is currently operating in"});
    const std::pair<const char*, int32_t> kModes[] = {
        {"Off", CFltDefectivePixel::dpmOff},
        {"Replace 3x1 average", CFltDefectivePixel::dpmReplace3x1Average},
        {"Replace 3x3 median", CFltDefectivePixel::dpmReplace3x3Median},
        {"Replace 3x3 Filtered Data Averaged", CFltDefectivePixel::dpmReplace3x3FilteredAverage},
        {"Reset Calibration Data", CFltDefectivePixel::dpmResetCalibration},
        {"Calibrate leaky pixel", CFltDefectivePixel::dpmCalibrateLeaky},
        {"Calibrate cold pixel", CFltDefectivePixel::dpmCalibrateCold},
        {"Calibrate Hot Pixel", CFltDefectivePixel::dpmCalibrateHot},
        {"Calibrate Hot And Cold Pixel", CFltDefectivePixel::dpmCalibrateHotAndCold},
    };
    for (const auto& [pText, value] : kModes) {
        addTranslation(hMode, pText, value);
    }
    registerIntFeature(hList, {eLeakyPixelDeviation_ADCLimit, "LeakyPixelDeviation_ADCLimit", kSettingFlags, nullptr,
                               0, 255, 50,
                               "A pixel brighter than the image average plus this value is considered as leaky. The "
                               "range 0-255 is kept for historical reasons; during calibration the value is scaled to "
                               "the pixel format (128 means 512 for 10-bit and 2048 for 12-bit formats)"});
    registerIntFeature(hList, {eColdPixelDeviation_pc, "ColdPixelDeviation_pc", kSettingFlags, "%d %%", 0, 100, 15,
                               "A pixel darker than the image average minus this percentage is considered as cold"});
    // A device maximum of 100000 raises both the limit and the initial value to 100000. One of 100
    // gives the initial value 256, the lower limit, with the upper limit staying at 65536.
    const HOBJ hMaxCount = registerIntFeature(
        hList, {eMaxDetectionCount, "DefectivePixelsMaxDetectionCount", kSettingFlags, "%d", kMaxDetectionCountMinimum,
                // A device with a larger maximum raises the limit, as a larger list read from it does.
                std::max(kMaxDetectionCountMaximum, m_maxCount), std::max(kMaxDetectionCountMinimum, m_maxCount),
                "At most this many pixels are detected during calibration runs; further pixels are ignored"});
    registerIntFeature(hList, {ePixelsFound, "DefectivePixelsFound", kResultFlags, "%d", 0, kCoordinateMaximum, 0,
                               "The number of defective pixels detected during previous calibration runs"});
    const HOBJ hOffsetX = registerIntFeature(
        hList, {eOffsetX, "DefectivePixelOffsetX", kCoordinateFlags, "%d", 0, kCoordinateMaximum, {},
                "The x offsets of the defective pixels detected during the last calibration run"},
        0);
    // Both coordinate arrays are registered with a value count of 0, since no pixels are known
    // yet.
    const HOBJ hOffsetY = registerIntFeature(
        hList, {eOffsetY, "DefectivePixelOffsetY", kCoordinateFlags, "%d", 0, kCoordinateMaximum, {},
                "The y offsets of the defective pixels detected during the last calibration run"},
        0);
    const HOBJ hRead = registerMethod(hList, "DefectivePixelReadFromDevice@i", &ReadFromDeviceTrampoline, this,
                                      kMethodFlags, eReadFromDevice);
    setVisibility(hRead, cvExpert);
    setDocString(hRead, "Reads defective pixel data from the device, if found there in a compatible format, and "
                        "merges it with the data already collected");
    const HOBJ hWrite = registerMethod(hList, "DefectivePixelWriteToDevice@i", &WriteToDeviceTrampoline, this,
                                       kMethodFlags, eWriteToDevice);
    setVisibility(hWrite, cvExpert);
    // The two methods are registered even without device support and merely hidden, so the list
    // has the same entries and positions for each device.
    if (!isDeviceDataSupported) {
        setFlag(hRead, cfInvisible, true);
        setFlag(hWrite, cfInvisible, true);
    }
    setDocString(hWrite, "Writes the current defective pixel data to the device if a compatible interface can be "
                         "found there");
    // Changes to the mode, the maximum and either coordinate array arrive in PropertyChanged. The
    // number of pixels found is not attached; the handler writes it itself.
    RegisterChangeHandler("DefectivePixelsPropHandler@ii", &PropHandlerTrampoline,
                          {hMode, hMaxCount, hOffsetX, hOffsetY});
    // A property keeps at least one value: attaching the handler counted the coordinate arrays' placeholder.
    writeInt32(entryOf(hMode, ePixelsFound), 0);
}

std::unique_ptr<CFuncObj::CFuncObjData> CDefectivePixelsFunc::CreateData()
{
    // Each filter gets pointers to the same lock, lists and maximum, so pixels found while one
    // request calibrates are known to the others. The pointers refer to members of this stage,
    // which must therefore outlive its filters.
    return MakeData(std::make_unique<CFltDefectivePixel>(&m_pixelListLock, &m_x, &m_y, &m_maxCount));
}

CFltDefectivePixel& CDefectivePixelsFunc::GetFilter(const CProcHead& head)
{
    return static_cast<CData<CFltDefectivePixel>*>(GetData(head.GetRequestNr()))->GetFilter();
}

// Returns a copy made under the lock. The x and y lists are fetched by separate calls, so a change
// in between can make the two copies differ in length.
std::vector<int32_t> CDefectivePixelsFunc::GetPixelListX() const
{
    std::lock_guard<CCriticalSection> lock(m_pixelListLock);
    return m_x;
}

std::vector<int32_t> CDefectivePixelsFunc::GetPixelListY() const
{
    std::lock_guard<CCriticalSection> lock(m_pixelListLock);
    return m_y;
}

int32_t CDefectivePixelsFunc::GetMaxCount() const
{
    std::lock_guard<CCriticalSection> lock(m_pixelListLock);
    return m_maxCount;
}

// Copies the settings into the filter of this request. A missing feature list counts as Off, and
// with Off or a failed CFuncObj::Prepare the remaining settings are not read.
int CDefectivePixelsFunc::Prepare(CProcHead& head)
{
    CFltDefectivePixel& filter = GetFilter(head);
    const HOBJ hFirst = FindFeatureList(head, kListIndex);
    const int32_t mode = hFirst != INVALID_ID ? readInt32(entryOf(hFirst, eMode)) : CFltDefectivePixel::dpmOff;
    PrepareFilter(head, filter, mode != CFltDefectivePixel::dpmOff);
    const int result = CFuncObj::Prepare(head);
    if (mode == CFltDefectivePixel::dpmOff || result != 0) {
        return result;
    }
    // Comes after CFuncObj::Prepare because the pixel format is taken from what that call leaves
    // in the processing parameters.
    filter.SetOutputFormat(head.GetProcessingParameters().currentPixelFormat);
    filter.SetMode(mode);
    filter.SetEnable(true);
    // The narrowing is lossless as long as the property keeps its registered limits of 0 and 255.
    filter.SetLeakyADCLimit(static_cast<uint8_t>(readInt32(entryOf(hFirst, eLeakyPixelDeviation_ADCLimit))));
    filter.SetColdDeviation_pc(readInt32(entryOf(hFirst, eColdPixelDeviation_pc)));
    // The comparison needs the calibration modes to be consecutive values from dpmCalibrateLeaky
    // to dpmCalibrateHotAndCold. This request still calibrates, since its filter has already been
    // given the mode.
    if (mode >= CFltDefectivePixel::dpmCalibrateLeaky && mode <= CFltDefectivePixel::dpmCalibrateHotAndCold) {
        // The calibration runs for the requests prepared so far; the setting falls back to replacing.
        writeInt32(entryOf(hFirst, eMode), CFltDefectivePixel::dpmReplace3x3Median);
    }
    return 0;
}

// Works in three steps: bring the shared lists in line with the tree, run the filter, and store
// the lists if this run could have changed them.
int CDefectivePixelsFunc::Execute(CProcHead& head)
{
    CFltDefectivePixel& filter = GetFilter(head);
    head.GetImageProcessingStopWatch().restart();
    // Taken from the filter and not from the tree, where Prepare may already have replaced a
    // calibration mode by the 3x3 median.
    const int32_t mode = filter.GetMode();
    const HOBJ hFirst = FindFeatureList(head, kListIndex);
    if (hFirst != INVALID_ID) {
        const HOBJ hX = entryOf(hFirst, eOffsetX);
        const HOBJ hY = entryOf(hFirst, eOffsetY);
        // The counters are read before the values. If an array changes in between, the newer
        // values are kept with an older counter and get loaded once more next time; the other way
        // round, the change would go unnoticed.
        const uint32_t xCounter = changeCounterOf(hX);
        const uint32_t yCounter = changeCounterOf(hY);
        const int32_t found = readInt32(entryOf(hFirst, ePixelsFound));
        // Counters of different feature lists say nothing about each other, so a change of list
        // reloads both arrays whatever the numbers are.
        const bool isOtherList = hFirst != m_hCachedList;
        std::vector<int32_t> xs;
        std::vector<int32_t> ys;
        bool isXLoaded = false;
        bool isYLoaded = false;
        {
            std::lock_guard<CCriticalSection> lock(m_pixelListLock);
            isXLoaded = isOtherList || xCounter != m_xChangeCount;
            isYLoaded = isOtherList || yCounter != m_yChangeCount;
        }
        // The tree is read outside the lock; the lists are replaced under it.
        if (isXLoaded && found >= 1) {
            ReadIntPropertyArray(hX, xs, 0, -1);
        }
        if (isYLoaded && found >= 1) {
            ReadIntPropertyArray(hY, ys, 0, -1);
        }
        {
            std::lock_guard<CCriticalSection> lock(m_pixelListLock);
            if (isXLoaded) {
                m_x = std::move(xs);
                m_xChangeCount = xCounter;
            }
            if (isYLoaded) {
                m_y = std::move(ys);
                m_yChangeCount = yCounter;
            }
            // Needed because one list may have been reloaded while the other was not, or the
            // arrays may have changed length between the two reads.
            pairUp(m_x, m_y);
            m_hCachedList = hFirst;
        }
    }
    int32_t result = CProcHead::srSkipped;
    // The filter returns the layout to go on with and reports its outcome through result, which
    // starts as skipped.
    head.SetCurrentLayout(filter.Execute(GetDriver(), &head, head.GetCurrentLayout(), result));
    head.SetStageResult(GetChainIndex(), static_cast<uint32_t>(result));
    // Reset and calibration modes can change the shared lists, so they go back into the tree.
    // Replacing modes need no write, which also leaves the change counters alone.
    if (hFirst != INVALID_ID && mode >= CFltDefectivePixel::dpmResetCalibration &&
        mode <= CFltDefectivePixel::dpmCalibrateHotAndCold) {
        StorePixelLists(hFirst);
    }
    return GetSuccessor() ? GetSuccessor()->Execute(head) : 0;
}

// Publishes the shared lists in the tree. It works on copies, so the lock is not held while the
// writes below run the change handler.
void CDefectivePixelsFunc::StorePixelLists(HOBJ hEntry)
{
    std::vector<int32_t> xs;
    std::vector<int32_t> ys;
    {
        std::lock_guard<CCriticalSection> lock(m_pixelListLock);
        xs = m_x;
        ys = m_y;
    }
    const HOBJ hX = entryOf(hEntry, eOffsetX);
    const HOBJ hY = entryOf(hEntry, eOffsetY);
    // A new length runs PropertyChanged, which gives the y array the same length and updates the
    // number found. The length check for y below therefore often has nothing left to do.
    setValueCount(hX, static_cast<uint32_t>(xs.size()));
    WriteIntPropertyArray(hX, xs, 0);
    // Read after the values are written, so that Execute recognizes these changes as its own and
    // does not load the arrays again.
    const uint32_t xCounter = changeCounterOf(hX);
    if (valueCountOf(hY) != ys.size()) {
        setValueCount(hY, static_cast<uint32_t>(ys.size()));
    }
    WriteIntPropertyArray(hY, ys, 0);
    const uint32_t yCounter = changeCounterOf(hY);
    {
        std::lock_guard<CCriticalSection> lock(m_pixelListLock);
        m_xChangeCount = xCounter;
        m_yChangeCount = yCounter;
    }
    // Has to come last. The handler runs above write the array length as the number found, and for
    // an empty list that length is still 1 because of the placeholder; this write sets it to 0.
    writeInt32(entryOf(hEntry, ePixelsFound), static_cast<int32_t>(xs.size()));
}

// Handles a pending reset first, whichever property has changed, and then the changed property
// itself. Writes made here can call the method again before they return.
int CDefectivePixelsFunc::PropertyChanged(int hChangedValue)
{
    const HOBJ hChanged = static_cast<HOBJ>(hChangedValue);
    const HOBJ hMode = entryOf(hChanged, eMode);
    if (readInt32(hMode) == CFltDefectivePixel::dpmResetCalibration) {
        {
            std::lock_guard<CCriticalSection> lock(m_pixelListLock);
            m_x.clear();
            m_y.clear();
        }
        // The mode must leave the reset value before anything else is written. The writes that
        // follow run this handler again, and it would otherwise enter the reset branch each time.
        writeInt32(hMode, CFltDefectivePixel::dpmOff);
        StorePixelLists(hChanged);
        const HOBJ hX = entryOf(hChanged, eOffsetX);
        const HOBJ hY = entryOf(hChanged, eOffsetY);
        // Overwrites the one value that remains in each emptied array, leaving the pair (0, 0),
        // which Update recognizes as a reset and not as a pixel.
        writeInt32(hX, 0);
        writeInt32(hY, 0);
        // The two writes above moved the counters on after StorePixelLists had recorded them, so
        // they are recorded again. The handler also counted the remaining value as a pixel, which
        // the last write of this block corrects.
        const uint32_t xCounter = changeCounterOf(hX);
        const uint32_t yCounter = changeCounterOf(hY);
        {
            std::lock_guard<CCriticalSection> lock(m_pixelListLock);
            m_xChangeCount = xCounter;
            m_yChangeCount = yCounter;
        }
        writeInt32(entryOf(hChanged, ePixelsFound), 0);
    }
    switch (hChanged & kIndexMask) {
    case eMaxDetectionCount: {
        const int32_t maxCount = readInt32(hChanged);
        bool isCut = false;
        {
            std::lock_guard<CCriticalSection> lock(m_pixelListLock);
            m_maxCount = maxCount;
            // Lowering the maximum drops pixels from the end of the lists: with 300 pixels and a
            // new maximum of 256, the last 44 go. A negative value is treated as 0 for this size.
            const size_t count = static_cast<size_t>(std::max(0, maxCount));
            if (m_x.size() > count || m_y.size() > count) {
                m_x.resize(count, 0);
                m_y.resize(count, 0);
                isCut = true;
            }
        }
        // The arrays are shortened after the lock is released, since each change of length runs
        // this handler again.
        if (isCut) {
            setValueCount(entryOf(hChanged, eOffsetX), static_cast<uint32_t>(maxCount));
            setValueCount(entryOf(hChanged, eOffsetY), static_cast<uint32_t>(maxCount));
        }
        break;
    }
    case eOffsetX:
    case eOffsetY: {
        // Keeps the two arrays equally long. If x grows to 5 values, y is set to 5 as well; the
        // nested call for y then finds x at 5 already and stops. Without the comparison the two
        // would keep triggering each other.
        const HOBJ hOther = entryOf(hChanged, (hChanged & kIndexMask) == eOffsetX ? eOffsetY : eOffsetX);
        const uint32_t count = valueCountOf(hChanged);
        writeInt32(entryOf(hChanged, ePixelsFound), static_cast<int32_t>(count));
        if (valueCountOf(hOther) != count) {
            setValueCount(hOther, count);
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

// Merges the device's list into the pixels already known instead of replacing them. The driver's
// result code is returned at the end but does not stop the merge; lists of unequal length do,
// because their pairs could not be matched.
int CDefectivePixelsFunc::ReadFromDevice(int hMethodValue)
{
    const HOBJ hMethod = static_cast<HOBJ>(hMethodValue);
    try {
        std::vector<int32_t> xs;
        std::vector<int32_t> ys;
        const int result = GetDriver()->ReadDefectivePixelDataFromDevice(xs, ys);
        if (xs.size() != ys.size()) {
            GetLogWriter().writeError(
                "%s: ERROR while reading pixel correction data from device. There are %u X-coordinates and %u "
                "Y-coordinates\n",
                "ReadFromDevice", static_cast<unsigned>(xs.size()), static_cast<unsigned>(ys.size()));
            return kDmrInternalError;
        }
        int32_t previousMax = 0;
        {
            std::lock_guard<CCriticalSection> lock(m_pixelListLock);
            // Merging and sorting share one lock, so no filter sees the lists between the two
            // steps.
            CFltDefectivePixel::MergePixelLists(m_x, m_y, xs, ys);
            CFltDefectivePixel::SortPixelList(m_x, m_y);
            previousMax = m_maxCount;
        }
        const uint32_t deviceCount = static_cast<uint32_t>(std::min<size_t>(xs.size(), kCoordinateMaximum));
        // The maximum follows the device's own count. For 70000 pixels and a maximum of 65536,
        // first m_maxCount, then the upper limit of the property and finally its value become
        // 70000.
        if (deviceCount > static_cast<uint32_t>(std::max(0, previousMax))) {
            GetLogWriter().writeInformation(
                "%s: Will automatically increase the value of 'DefectivePixelsMaxDetectionCount' from %u to %u as the "
                "device did come with a larger list of defective pixels.\n",
                "ReadFromDevice", static_cast<unsigned>(previousMax), deviceCount);
            {
                // Set directly, because the notifications of the property are suppressed below and
                // PropertyChanged is not there to carry the value over.
                std::lock_guard<CCriticalSection> lock(m_pixelListLock);
                m_maxCount = static_cast<int32_t>(deviceCount);
            }
            const HOBJ hMaxCount = entryOf(hMethod, eMaxDetectionCount);
            const NotificationSuppressionScope suppressed(hMaxCount);
            const int32_t maximum = readInt32(hMaxCount, kLimitMaximum);
            // The limit is raised before the value, which would otherwise lie outside the
            // permitted range.
            if (static_cast<uint32_t>(std::max(0, maximum)) < deviceCount) {
                GetLogWriter().writeInformation(
                    "%s: Will automatically increase the maximum value of 'DefectivePixelsMaxDetectionCount' from %u "
                    "to %u as the device did come with a larger list of defective pixels.\n",
                    "ReadFromDevice", static_cast<unsigned>(maximum), deviceCount);
                writeInt32(hMaxCount, static_cast<int32_t>(deviceCount), kLimitMaximum);
            }
            writeInt32(hMaxCount, static_cast<int32_t>(deviceCount));
        }
        // Runs after the suppression scope has ended and after the maximum has grown, so the
        // arrays are published under the new maximum.
        StorePixelLists(hMethod);
        return result;
    } catch (const Ezv& error) {
        GetLogWriter().writeError("%s: ERROR while reading pixel correction data from device(exception: %s(%d))\n",
                                  "ReadFromDevice", error.getErrorString().c_str(), error.getErrorCode());
        return error.getErrorCode();
    }
}

// Sends the coordinates from the tree, not the shared vectors. With no pixels found the arrays are
// not read, as they would yield the placeholder pair; the driver then gets two empty lists.
int CDefectivePixelsFunc::WriteToDevice(int hMethodValue)
{
    const HOBJ hMethod = static_cast<HOBJ>(hMethodValue);
    try {
        std::vector<int32_t> xs;
        std::vector<int32_t> ys;
        if (readInt32(entryOf(hMethod, ePixelsFound)) >= 1) {
            ReadCoordinates(entryOf(hMethod, 0), xs, ys);
        }
        return GetDriver()->WriteDefectivePixelDataToDevice(xs, ys);
    } catch (const Ezv& error) {
        GetLogWriter().writeError("%s: ERROR while writing pixel correction data to device(exception: %s(%d))\n",
                                  "WriteToDevice", error.getErrorString().c_str(), error.getErrorCode());
        return error.getErrorCode();
    }
}

// Reads both arrays completely, the end index -1 standing for the last value, and returns lists of
// equal length. hFirst may be any entry of the feature list.
void CDefectivePixelsFunc::ReadCoordinates(HOBJ hFirst, std::vector<int32_t>& xs, std::vector<int32_t>& ys)
{
    ReadIntPropertyArray(entryOf(hFirst, eOffsetX), xs, 0, -1);
    ReadIntPropertyArray(entryOf(hFirst, eOffsetY), ys, 0, -1);
    pairUp(xs, ys);
}

// Collects pixels from up to three sources in turn: the coordinates in the settings, a data block
// on the device and the device's own pixel list. Each is added to what is already there. It
// returns without effect if the image processing list or this stage's entry in it does not exist.
void CDefectivePixelsFunc::Update()
{
    const HOBJ hImageProcessing = GetImageProcessingList();
    if (hImageProcessing == INVALID_ID) {
        return;
    }
    const HOBJ hListEntry = entryOf(firstEntryOf(hImageProcessing), kListIndex);
    if (!existsAt(hListEntry)) {
        return;
    }
    const HOBJ hFirst = firstEntryOf(hListEntry);
    // A temporary filter that belongs to no request. It works on the shared lists through the same
    // pointers, so what it loads stays in this stage after it is gone.
    CFltDefectivePixel loader(&m_pixelListLock, &m_x, &m_y, &m_maxCount);
    DeviceDataBlock block(GetDriver(), DeviceDataBlock::kTagCorrection16);
    uint32_t size = 0;
    const uint8_t* const pPayload = block.Read(fpsDefectivePixels, size);

    std::vector<int32_t> xs;
    std::vector<int32_t> ys;
    ReadCoordinates(hFirst, xs, ys);
    // A reset leaves the single pair (0, 0) behind.
    const bool isResetPair = xs.size() == 1 && xs[0] == 0 && ys[0] == 0;
    if (!xs.empty() && !isResetPair) {
        std::lock_guard<CCriticalSection> lock(m_pixelListLock);
        CFltDefectivePixel::MergePixelLists(m_x, m_y, xs, ys);
    }
    // Without a payload the size is passed as 0, whatever the read left in the variable.
    loader.LoadPixelListFromData(pPayload, pPayload ? size : 0);
    // Stored before the device list is read, so the tree already shows the pixels from the first
    // two sources even if no device read follows.
    StorePixelLists(hFirst);

    size_t countBefore = 0;
    {
        std::lock_guard<CCriticalSection> lock(m_pixelListLock);
        // Taken after the settings and the data block are merged, so the comparison below reacts
        // just to pixels that the device list adds.
        countBefore = m_x.size();
    }
    CDriver* const pDriver = GetDriver();
    bool isWritable = false;
    if (pDriver->IsDefectivePixelDataSupported(&isWritable)) {
        uint32_t deviceCount = 0;
        pDriver->GetDeviceSpecificDefectivePixelCount(deviceCount);
        if (isWritable && deviceCount >= kDeviceListReadMinCount && pDriver->IsDefectivePixelDataWritable()) {
            // ReadFromDevice uses the handle merely to reach its siblings in the list; the return
            // value is not needed, as the count taken afterwards shows whether pixels were added.
            ReadFromDevice(static_cast<int>(entryOf(hFirst, eReadFromDevice)));
        }
    }
    size_t countAfter = 0;
    {
        std::lock_guard<CCriticalSection> lock(m_pixelListLock);
        countAfter = m_x.size();
    }
    const HOBJ hMode = entryOf(hFirst, eMode);
    // The order of the conditions counts: the command is sent to the device when pixels were
    // added, even if the mode is then left alone. Replacement is switched on just when the command
    // returned 0 and the mode still has its default, so a mode chosen by the user is kept.
    if (countAfter > countBefore && pDriver->ExecuteDefectivePixelDataCommand() == 0 &&
        getParam(hMode, pidIsDefault).value.uintRep != 0) {
        writeInt32(hMode, CFltDefectivePixel::dpmReplace3x3Median);
    }
}

// Connects the C-style callback with the object: the first user record carries the stage pointer
// given at registration, the first caller record the handle of the changed property. Both are
// checked before use, and an Ezv error becomes the return code instead of leaving the callback.
int CDefectivePixelsFunc::PropHandlerTrampoline(HOBJ /*hCall*/, HOBJ /*hOwner*/, ParamRecord* pUserRecords,
                                                size_t userRecordCount, ParamRecord* pCallerRecords,
                                                size_t callerRecordCount)
{
    if (!pCallerRecords || callerRecordCount == 0 || !pUserRecords || userRecordCount == 0 ||
        pUserRecords[0].type != prtPointer || !pUserRecords[0].value.ptrRep) {
        return kMissingCallParameters;
    }
    try {
        static_cast<CDefectivePixelsFunc*>(pUserRecords[0].value.ptrRep)
            ->PropertyChanged(pCallerRecords[0].value.intRep);
        return 0;
    } catch (const Ezv& error) {
        return error.getErrorCode();
    }
}

// Passes on the handle of the called method itself, since ReadFromDevice finds the other features
// of the list from there. WriteToDeviceTrampoline works in the same way.
int CDefectivePixelsFunc::ReadFromDeviceTrampoline(HOBJ hCall, HOBJ /*hOwner*/, ParamRecord* pUserRecords,
                                                   size_t userRecordCount, ParamRecord* /*pCallerRecords*/,
                                                   size_t /*callerRecordCount*/)
{
    return ObjectHandlerCall(&CDefectivePixelsFunc::ReadFromDevice, static_cast<int>(hCall), pUserRecords,
                             userRecordCount);
}

int CDefectivePixelsFunc::WriteToDeviceTrampoline(HOBJ hCall, HOBJ /*hOwner*/, ParamRecord* pUserRecords,
                                                  size_t userRecordCount, ParamRecord* /*pCallerRecords*/,
                                                  size_t /*callerRecordCount*/)
{
    return ObjectHandlerCall(&CDefectivePixelsFunc::WriteToDevice, static_cast<int>(hCall), pUserRecords,
                             userRecordCount);
}

} // namespace zv

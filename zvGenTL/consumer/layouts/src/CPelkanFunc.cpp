// The classic layout of the maker's GigE cameras: construction, file access methods and the applied setting.
#include "gentlconsumer/CPelkanFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/pelkanListIndices.h"
#include "kelvane/kelvane.h"
#include "osAbstraction/CStopWatch.h"
#include "osAbstraction/networkInterfaces.h"
#include "osAbstraction/timeHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zv {
namespace {

using namespace treecalls;

// Ties the classic layout to the camera's feature tree. The constructor binds the features, clears
// the copy of the applied setting and starts the dispatch thread, which the destructor stops
// again. ReadSettingFromDevice carries camera values into the properties of a setting and, for
// gain, exposure, pixel clock and test mode, into that copy as well. The file and firmware methods
// are reached through static-style call functions that forward to handlers, which here answer with
// a fixed result code. A separate function repeats network discovery until a given serial number
// answers or time runs out.
constexpr const char* kPelkanFuncClassName = "CPelkanFunc";
constexpr uint32_t kDefaultStackSize = 0;
// Entries of a setting, of its "Camera" list and of "Aoi".
constexpr uint32_t kAoiXIndex = 0;
constexpr uint32_t kAoiYIndex = 1;
constexpr uint32_t kAoiWIndex = 2;
constexpr uint32_t kAoiHIndex = 3;

// One selectable mode: its name, its property value and the smallest maximum binning the camera
// must reach in both directions. A minimum of 0 makes no demand on that direction.
struct BinningEntry
{
    const char* pName;
    int32_t value;
    int64_t minimumH;
    int64_t minimumV;
};

// Combined modes hold the sum of their single ones: 1 + 2 = 3 for BinningHV and 16 + 32 = 48 for
// Binning3H3V. "Off" demands nothing, so it is offered for maxima of 0 and above.
constexpr BinningEntry kBinningEntries[] = {
    {"Off", 0, 0, 0},        {"BinningH", 1, 2, 0},   {"BinningV", 2, 0, 2},     {"BinningHV", 3, 2, 2},
    {"Binning3H", 16, 4, 0}, {"Binning3V", 32, 0, 4}, {"Binning3H3V", 48, 4, 4},
};

// A failed query counts as "not defined", so clampToLimits then leaves that side open.
bool isDefinedLimit(HOBJ hProp, int limitIndex)
{
    ParamRecord in{};
    in.type = prtInt;
    in.value.intRep = limitIndex;
    ParamRecord out{};
    return zvCompGetParam(hProp, pidLimitDefined, &in, 1, &out, 1, kCallerFlag) == 0 && out.value.uintRep != 0;
}

// value limited to the defined minimum and maximum of the int32 property hProp.
int64_t clampToLimits(HOBJ hProp, int64_t value)
{
    // The maximum is applied before the minimum, so the minimum wins should the two contradict
    // each other.
    if (isDefinedLimit(hProp, kLimitMaximum))
        value = std::min<int64_t>(value, readInt32(hProp, kLimitMaximum));
    if (isDefinedLimit(hProp, kLimitMinimum))
        value = std::max<int64_t>(value, readInt32(hProp, kLimitMinimum));
    // Covers properties without limits: 5000000000 becomes 2147483647, and the later narrowing to
    // int32 loses nothing.
    return std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

// Writes value to the int32 property when it holds another one.
void writeInt32IfChanged(HOBJ hProp, int64_t value, int index = 0)
{
    // Relies on the caller having brought the value into the int32 range, by clampToLimits or
    // fitsInt32.
    const auto narrowed = static_cast<int32_t>(value);
    if (readInt32(hProp, index) != narrowed)
        writeInt32(hProp, narrowed, index);
}

// A camera value as an int32 property value; false (and a warning) when it does not fit.
bool fitsInt32(const ILogMsgWriter& log, const char* pFeature, int64_t value)
{
    // Unlike clampToLimits this rejects instead of limiting. Callers then leave both the property
    // and the applied setting as they were.
    if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
        return true;
    log.writeWarning("%s: WARNING: %s value %lld does not fit the property; not copied.\n", "ReadSettingFromDevice",
                     pFeature, static_cast<long long>(value));
    return false;
}

// An invalid first entry gives an invalid result, so lookups can be chained from setting to
// "Camera" to "Aoi" and be tested once at the end.
HOBJ existingEntryFrom(HOBJ hFirstEntry, uint32_t index)
{
    if (hFirstEntry == INVALID_ID)
        return INVALID_ID;
    const HOBJ hEntry = entryOf(hFirstEntry, index);
    return hasComponentAt(hEntry) ? hEntry : INVALID_ID;
}

// The serial field of an acknowledge, which need not be terminated within its 16 bytes.
std::string serialOf(const GigEVision::GVCPDiscoveryAck& ack)
{
    return std::string(ack.serialNumber, strnlen(ack.serialNumber, sizeof(ack.serialNumber)));
}

} // namespace

bool IsPelkanRequestInfoPropertySupported(int code, const CDeviceFuncObj* pDeviceFunc)
{
    switch (code) {
    case 3:
    case 5:
    case 6:
    case 8:
        return true;
    case 7:
        // This code depends on the layout in use; a null pointer also gives false, since the cast
        // of null is null.
        return dynamic_cast<const CPelkanFunc*>(pDeviceFunc) != nullptr;
    default:
        return false;
    }
}

// Returns 0 as soon as one acknowledge carries the serial number, and kDmrTimeout when a finished
// pass ends beyond the time limit. The interfaces are listed anew in each pass, so an adapter that
// gets its address during the wait is still used.
int WaitForDeviceOnNetwork(const std::string& serial, const ILogMsgWriter* pLogWriter,
                           const DeviceOnNetworkWaitOptions& options)
{
    const CStopWatch stopWatch;
    GigEVision::GigEVisionClient client(pLogWriter);
    if (options.destinationHook)
        client.SetBroadcastDestinationHook(options.destinationHook);
    for (;;) {
        const double passStart_s = stopWatch.elapsed();
        std::vector<NetworkInterfaceInfo> interfaces;
        if (options.listInterfaces)
            options.listInterfaces(interfaces);
        else
            getNetworkInterfaces(interfaces);
        for (const NetworkInterfaceInfo& adapter : interfaces) {
            // The first address and mask are taken below, and front() must not be called on an
            // empty list.
            if (adapter.addresses.empty() || adapter.netMasks.empty())
                continue;
            std::vector<GigEVision::GVCPDiscoveryAck> acks;
            try {
                client.BroadcastDiscovery(acks, options.acknowledgeTimeout_ms, adapter.addresses.front(),
                                          adapter.netMasks.front(), false);
            } catch (const Ezv& e) {
                // A failure on one adapter is only logged, if there is a writer, and the search
                // goes on with the next adapter.
                if (pLogWriter)
                    pLogWriter->writeWarning("%s: discovery on %s failed: %s(%d)\n", "WaitForDeviceOnNetwork",
                                             adapter.addresses.front().c_str(), e.getErrorString().c_str(),
                                             e.getErrorCode());
                continue;
            }
            for (const GigEVision::GVCPDiscoveryAck& ack : acks)
                if (serialOf(ack) == serial)
                    return 0;
        }
        // Tested after a whole pass, so at least one discovery takes place even with a limit of 0,
        // and the wait can exceed the limit by the length of a pass.
        if (stopWatch.elapsed() > options.timeLimit_s)
            return kDmrTimeout;
        // Fast passes are stretched to the minimum interval so that broadcasts do not follow one
        // another without a pause. With a minimum of 500 ms and a pass of 120.4 ms, 379.6 ms
        // remain, which are rounded up to a sleep of 380 ms.
        const double passLength_ms = (stopWatch.elapsed() - passStart_s) * 1000.0;
        if (passLength_ms < options.minimumPassInterval_ms)
            sleepMs(static_cast<uint32_t>(std::ceil(options.minimumPassInterval_ms - passLength_ms)));
    }
}

CPelkanFunc::CPelkanFunc(CDriver* pDriver) : CGenTLFunc(pDriver)
{
    // Marks the entries as not created before anything can look them up.
    m_tlParamIndex.fill(kTLParamNotCreated);
    const GenApi::CNodeMapRef& nodeMap = GetGenICamAdapter()->GetNodeMap();
    m_features.Bind(nodeMap);
    m_ioFeatures.Bind(nodeMap);
    m_appliedSetting.ResetCameraParameters();
    try {
        if (GetMandatoryFeatures().m_pAcquisitionMode)
            m_pAcquisitionModeSingleFrame = GetMandatoryFeatures().m_pAcquisitionMode->GetEntryByName("SingleFrame");
        // Covers both a missing AcquisitionMode feature and a mode list without a "SingleFrame"
        // entry.
        if (!m_pAcquisitionModeSingleFrame)
            throw EInternalError("Failed to obtain pointer to AcquisitionMode SingleFrame. This mode is needed by the "
                                 "selected interface");
        InvalidateAppliedSetting();
    } catch (const GenICam::GenericException& e) {
        // A GenICam exception is only logged here, and the construction goes on to start the
        // thread.
        LogGenICamException(e, kPelkanFuncClassName, __LINE__, GetLogWriter());
    }
    // A stop request wakes the next take even when the thread is not waiting at that moment.
    m_requestQueue.setWakeUpAfterWaitOnly(false);
    m_dispatchThread.setPriority(kDispatchThreadPriority);
    // Started last, because the thread gets this object and needs the queue option and the members
    // above in place.
    m_dispatchThread.begin(&CPelkanFunc::DispatchThreadEntry, kDefaultStackSize, this, kPelkanFuncClassName, "C_DS");
}

CPelkanFunc::~CPelkanFunc()
{
    // The thread uses the members below; ReleaseInternalBuffers normally stopped it already.
    StopDispatchThread();
    // The post-processing thread calls into this layout: it ends before the layout's members go.
    StopAllAcquisitionActivity();
}

void CPelkanFunc::InvalidateAppliedSetting()
{
    m_appliedSetting.ResetCameraParameters();
    // Written after the reset, so that -1 stands in both fields whatever the reset puts there.
    m_appliedSetting.m_exposeMode = -1;
    m_appliedSetting.m_expose_us = -1;
}

HOBJ CPelkanFunc::FindComponentByName(const std::string& name, HOBJ hList)
{
    return CComponentAccessor(hList).findComponent(name, 0, -1);
}

// The alternative is tried only when the first name is not found and an alternative is given. The
// result may still be INVALID_ID.
HOBJ CPelkanFunc::FindComponentByName(HOBJ hList, const std::string& name, const std::string& alternative)
{
    const HOBJ hFound = FindComponentByName(name, hList);
    if (hFound != INVALID_ID || alternative.empty())
        return hFound;
    return FindComponentByName(alternative, hList);
}

// Can be called again for the same index: an existing property is kept and only its list of modes
// is rebuilt for the new maxima. The flags matter on the first call alone.
HOBJ CPelkanFunc::RegisterBinningModeProperty(HOBJ hList, uint32_t flags, uint32_t index, int64_t maxBinningH,
                                              int64_t maxBinningV)
{
    const HOBJ hOwnList = listOf(hList);
    HOBJ hProp = entryOf(hOwnList, index);
    int32_t previous = 0;
    if (hasComponentAt(hProp)) {
        // The selected mode is kept aside while the table is removed and refilled. A new property
        // starts from 0, which is "Off".
        previous = readInt32(hProp);
        check(hProp, zvPropRemoveTranslationTable(hProp, kCallerFlag));
    } else {
        hProp = registerProp(hOwnList, "BinningMode", kTypeInt32, flags | cfReadAccess | cfFixedSize, index, "");
        setDocString(hProp, "");
        setVisibility(hProp, cvExpert);
    }
    bool isOffered = false;
    for (const BinningEntry& entry : kBinningEntries) {
        // With maxima of 2 horizontally and 1 vertically only "Off" and "BinningH" are offered. A
        // previous "BinningHV" (3) is then not found among them, and the property returns to 0.
        if (maxBinningH >= entry.minimumH && maxBinningV >= entry.minimumV) {
            addTranslation(hProp, entry.pName, entry.value);
            isOffered = isOffered || entry.value == previous;
        }
    }
    // A mode the camera no longer offers must not stay selected.
    writeInt32(hProp, isOffered ? previous : 0);
    return hProp;
}

// Needs the exposure mode, the complete trigger features and an entry named exactly
// "TriggerWidth"; if one is absent the answer is false.
bool CPelkanFunc::SupportsTriggerWidthExposure(const CameraFeatures& features)
{
    if (!features.ExposureMode || !features.TriggerFeaturesComplete)
        return false;
    GenApi::gcstring_vector symbolics;
    features.ExposureMode->GetSymbolics(symbolics);
    return std::find(symbolics.begin(), symbolics.end(), "TriggerWidth") != symbolics.end();
}

int CPelkanFunc::WaitForDeviceOnNetwork()
{
    // The qualification selects the free function. Without it the name would resolve to this
    // member, which takes no arguments.
    return zv::WaitForDeviceOnNetwork(GetDevicePelkan()->GetSerial(), &GetLogWriter(), m_networkWait);
}

void CPelkanFunc::OnDigitalOutputsWrite(HOBJ hSetting)
{
    // The result code is dropped, so a failed readout does not reach the caller through a return
    // value.
    ReadSettingFromDevice(hSetting);
}

// Copies what both sides offer: a property that does not exist or a feature that cannot be read is
// skipped without an error. The return value comes from the automatic gain step at the end alone.
int CPelkanFunc::ReadSettingFromDevice(HOBJ hSetting)
{
    const HOBJ hCamera = existingEntryFrom(firstEntryOf(hSetting), kSettingCameraIndex);
    const HOBJ hCameraFirst = hCamera != INVALID_ID ? firstEntryOf(hCamera) : INVALID_ID;
    const HOBJ hAoi = existingEntryFrom(hCameraFirst, kCameraAoiIndex);
    const HOBJ hAoiFirst = hAoi != INVALID_ID ? firstEntryOf(hAoi) : INVALID_ID;
    const ILogMsgWriter& log = GetLogWriter();

    const auto copyInteger = [&](GenApi::IInteger* pFeature, HOBJ hFirst, uint32_t index) {
        const HOBJ hProp = existingEntryFrom(hFirst, index);
        if (hProp == INVALID_ID || !IsNodeReadable(pFeature))
            return;
        // Camera values are limited to the property's own range before they are written, so the
        // property can differ from the camera.
        writeInt32IfChanged(hProp, clampToLimits(hProp, pFeature->GetValue()));
    };
    copyInteger(GetMandatoryFeatures().m_pWidth, hAoiFirst, kAoiWIndex);
    copyInteger(GetMandatoryFeatures().m_pHeight, hAoiFirst, kAoiHIndex);
    copyInteger(m_features.OffsetX, hAoiFirst, kAoiXIndex);
    copyInteger(m_features.OffsetY, hAoiFirst, kAoiYIndex);

    const HOBJ hGain = existingEntryFrom(hCameraFirst, kCameraGainIndex);
    if (hGain != INVALID_ID && IsNodeReadable(m_features.Gain)) {
        const auto copyGain = [&](size_t i) {
            const double gain = m_features.Gain->GetValue();
            if (readDouble(hGain, static_cast<int>(i)) != gain)
                writeDouble(hGain, gain, static_cast<int>(i));
            // The shadow holds the first gains only.
            if (i < CData::kGainCount)
                m_appliedSetting.m_gain_dB[i] = gain;
        };
        // Without a selector the camera has a single gain, stored at index 0.
        if (!m_features.GainSelector) {
            copyGain(0);
        } else {
            for (size_t i = 0; i < m_gainSelectorValues.size(); ++i) {
                // The gain feature refers to the selected channel, so the selector must be set
                // before the value is read. After the loop it stays on the last of the values.
                m_features.GainSelector->SetIntValue(m_gainSelectorValues[i], true);
                copyGain(i);
            }
        }
    }

    const HOBJ hExpose = existingEntryFrom(hCameraFirst, kCameraExposeIndex);
    if (hExpose != INVALID_ID && IsNodeReadable(m_features.ExposureTime)) {
        const double exposure_us = m_features.ExposureTime->GetValue();
        // Truncated towards zero inside the int32 range: a value outside it has no defined conversion.
        const double bounded =
            std::isnan(exposure_us)
                ? 0.0
                : std::clamp(exposure_us, static_cast<double>(std::numeric_limits<int32_t>::min()),
                             static_cast<double>(std::numeric_limits<int32_t>::max()));
        // The fraction is dropped and the property's limits are applied: 20000.7 becomes 20000, or
        // 10000 if that is the property's maximum.
        writeInt32IfChanged(hExpose, clampToLimits(hExpose, static_cast<int64_t>(std::trunc(bounded))));
        // Read back from the property, so the copy holds the limited value and not the camera's
        // raw one.
        m_appliedSetting.m_expose_us = readInt32(hExpose);
    }

    const HOBJ hPixelClock = existingEntryFrom(hCameraFirst, kCameraPixelClockIndex);
    if (hPixelClock != INVALID_ID && IsNodeReadable(m_features.DeviceClockFrequency)) {
        const int64_t clock = m_features.DeviceClockFrequency->GetIntValue();
        // The applied value changes only together with the property. A clock outside the int32
        // range leaves both untouched.
        if (fitsInt32(log, "DeviceClockFrequency", clock)) {
            writeInt32IfChanged(hPixelClock, clock);
            m_appliedSetting.m_pixelClock = static_cast<int32_t>(clock);
        }
    }
    const HOBJ hTestMode = existingEntryFrom(hCameraFirst, kCameraTestModeIndex);
    if (hTestMode != INVALID_ID && IsNodeReadable(m_features.TestImageSelector)) {
        const int64_t mode = m_features.TestImageSelector->GetIntValue();
        if (fitsInt32(log, "TestImageSelector", mode)) {
            writeInt32IfChanged(hTestMode, mode);
            m_appliedSetting.m_testMode = static_cast<int32_t>(mode);
        }
    }
    // Runs after the gains have been copied, and its result becomes the result of the whole
    // readout.
    return SyncAutoGainControlFromDevice(hSetting);
}

// A result of 0 stands for an unreadable payload feature as well as for a size that is not
// positive.
uint64_t CPelkanFunc::GetStreamPayloadSize(uint32_t /*streamIndex*/)
{
    const GenApi::CIntegerPtr& pPayloadSize = GetMandatoryFeatures().m_pPayloadSize;
    if (!IsNodeReadable(pPayloadSize))
        return 0;
    const int64_t size = pPayloadSize->GetValue(false, false);
    // Without this test a negative size would turn into a huge unsigned number in the cast.
    return size > 0 ? static_cast<uint64_t>(size) : 0;
}

int CPelkanFunc::UpdateFirmware()
{
    // Answers "function not implemented", whereas the file handlers below answer "feature not
    // available"; callers can tell the two apart.
    return kDmrFunctionNotImplemented;
}

int CPelkanFunc::VerifyFirmwareChecksum()
{
    return kDmrFunctionNotImplemented;
}

int CPelkanFunc::OnDoFileDownload(int /*hMethod*/)
{
    // The method handle is not used, so the answer is the same for whichever method was called.
    return kDmrFeatureNotAvailable;
}

int CPelkanFunc::OnDoFileUpload(int /*hMethod*/)
{
    return kDmrFeatureNotAvailable;
}

int CPelkanFunc::OnDoInstallFile(int /*hMethod*/)
{
    return kDmrFeatureNotAvailable;
}

int CPelkanFunc::OnDoExecuteFile(int /*hMethod*/)
{
    return kDmrFeatureNotAvailable;
}

int CPelkanFunc::OnDoFirmwareUpdate(int /*hMethod*/)
{
    return kDmrFeatureNotAvailable;
}

// Entry point for the upload method. ObjectHandlerCall finds the object from the user records and
// runs the handler on it, with the called method's handle as argument. The download, install,
// execute and firmware entry points work the same way.
int CPelkanFunc::DoFileUploadCall(HOBJ hCall, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                  size_t)
{
    return ObjectHandlerCall(&CPelkanFunc::OnDoFileUpload, static_cast<int>(hCall), pUserRecords, userRecordCount);
}

int CPelkanFunc::DoFileDownloadCall(HOBJ hCall, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                    ParamRecord*, size_t)
{
    return ObjectHandlerCall(&CPelkanFunc::OnDoFileDownload, static_cast<int>(hCall), pUserRecords, userRecordCount);
}

int CPelkanFunc::DoInstallFileCall(HOBJ hCall, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                   size_t)
{
    return ObjectHandlerCall(&CPelkanFunc::OnDoInstallFile, static_cast<int>(hCall), pUserRecords, userRecordCount);
}

int CPelkanFunc::DoExecuteFileCall(HOBJ hCall, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                   size_t)
{
    return ObjectHandlerCall(&CPelkanFunc::OnDoExecuteFile, static_cast<int>(hCall), pUserRecords, userRecordCount);
}

int CPelkanFunc::DoFirmwareUpdateCall(HOBJ hCall, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                      ParamRecord*, size_t)
{
    return ObjectHandlerCall(&CPelkanFunc::OnDoFirmwareUpdate, static_cast<int>(hCall), pUserRecords,
                             userRecordCount);
}

int CPelkanFunc::TriggerSoftwareCall(HOBJ, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                     ParamRecord*, size_t)
{
    // Passes the owner's handle to the handler, not the handle of the called method as the file
    // entry points do.
    return ObjectHandlerCall(&CPelkanFunc::OnTriggerSoftware, static_cast<int>(hOwner), pUserRecords,
                             userRecordCount);
}

} // namespace zv

/*
 * Connects entries of the property tree with the driver's device end and with the application's
 * firmware progress listener. Start and stop calls arrive at static entry points, which find the
 * driver again from the user records and call the member that does the work. Most of that work
 * goes through deviceFuncObj(), which throws as long as no device end is set. AcquisitionStart and
 * AcquisitionStop turn such Ezv exceptions into result codes, the defective pixel calls let them
 * pass to their caller, and two queries answer with a default instead.
 */
#include "driverframework/CDriver.h"

#include "driverConstants.h"

#include <string>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CDeviceFuncObj.h"
#include "driverframework/FirmwareUpdateInfo.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvane.h"

namespace zv {

using namespace treecalls;

namespace {

// Positions in the methods list. Each registered method needs one of its own.
constexpr uint32_t kMethodsAcquisitionStart = 0;
constexpr uint32_t kMethodsAcquisitionStop = 1;
constexpr uint32_t kAcquisitionMethodFlags = cfReadAccess;

// Values of a request control's "Mode".
constexpr int32_t kModeLive = 1;
constexpr int32_t kModeCounting = 2;

// Entries of the "FirmwareUpdate" list, which is entry 4 of the "System" list.
constexpr uint32_t kSystemFirmwareUpdate = 4;
constexpr uint32_t kFirmwareProgressListener = 3;
constexpr uint32_t kFirmwareProgressUserData = 4;
constexpr uint32_t kFirmwareStatusMessage = 10;
// The listener's answer that lets the update go on.
constexpr int kFirmwareUpdateContinue = 0;

} // namespace

// Registers both methods with "this" as user data. The entry points get that pointer back through
// ObjectFromUserRecords, so the driver has to outlive the registration.
void CDriver::RegisterAcquisitionMethods()
{
    const HOBJ hMethods = listOf(m_hMethods);
    registerMethod(hMethods, "AcquisitionStart@i", &DriverAcquisitionStart, this, kAcquisitionMethodFlags,
                   kMethodsAcquisitionStart);
    registerMethod(hMethods, "AcquisitionStop@i", &DriverAcquisitionStop, this, kAcquisitionMethodFlags,
                   kMethodsAcquisitionStop);
}

int CDriver::DriverAcquisitionStart(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*, size_t)
{
    auto* pDriver = static_cast<CDriver*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
    // A call whose user records yield no driver ends here with a code; there is no object through
    // which the error could be reported.
    return pDriver ? pDriver->AcquisitionStart() : kDevHandleInvalid;
}

int CDriver::DriverAcquisitionStop(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*, size_t)
{
    auto* pDriver = static_cast<CDriver*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
    return pDriver ? pDriver->AcquisitionStop() : kDevHandleInvalid;
}

// Returns the device end's own result unchanged. Exceptions must not leave this method, because
// its caller hands a plain int back to the property tree; the error's code becomes the result
// after it has been reported.
int CDriver::AcquisitionStart()
{
    try {
        return deviceFuncObj().StartAcquisition();
    } catch (const Ezv& error) {
        ReportError("AcquisitionStart", __LINE__, error.getErrorCode(),
                    sprintf("Failed to start the acquisition engine. Message: %s(%d)", error.getErrorString().c_str(),
                            error.getErrorCode()));
        return error.getErrorCode();
    }
}

int CDriver::AcquisitionStop()
{
    try {
        return deviceFuncObj().StopAcquisition();
    } catch (const Ezv& error) {
        ReportError("AcquisitionStop", __LINE__, error.getErrorCode(),
                    sprintf("Failed to stop the acquisition engine. Message: %s(%d)", error.getErrorString().c_str(),
                            error.getErrorCode()));
        return error.getErrorCode();
    }
}

// Takes the handle of the changed entry from the caller records as an int, the form in which
// ObjectHandlerCall passes an argument to a member function.
int CDriver::DriverRequestControlPropChangedStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                                 ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    return ObjectHandlerCall(&CDriver::DriverRequestControlPropChanged, callerInt(pCallerRecords, callerRecordCount),
                             pUserRecords, userRecordCount);
}

// Shows or hides the entries of a request control to match its mode. The handle of the changed
// entry is enough to reach the others, since they are looked up relative to it.
int CDriver::DriverRequestControlPropChanged(int hChanged)
{
    try {
        const HOBJ hMode = entryOf(static_cast<HOBJ>(hChanged), kRequestCtrlMode);
        const int32_t mode = readInt32(hMode);
        // A mode outside the known range leaves the flags as they are and counts as success: -1
        // returns 0 before any entry is touched.
        if (mode < 0 || mode > kModeUpdateBufferLayout) {
            return 0;
        }
        const bool isSettingHidden = mode == kModeLive || mode == kModeCounting;
        // The buffer layout mode keeps the setting visible but hides the result queue and the
        // request selection: ImageRequestSingle returns in that mode before it reserves or queues
        // a request, so neither would have an effect.
        const bool areQueuesHidden = isSettingHidden || mode == kModeUpdateBufferLayout;
        SetComponentFlag(entryOf(hMode, kRequestCtrlSetting), isSettingHidden ? 1 : 0, cfInvisible);
        SetComponentFlag(entryOf(hMode, kRequestCtrlResultQueue), areQueuesHidden ? 1 : 0, cfInvisible);
        SetComponentFlag(entryOf(hMode, kRequestCtrlRequestToUse), areQueuesHidden ? 1 : 0, cfInvisible);
        return 0;
    } catch (const Ezv& error) {
        ReportWarning("DriverRequestControlPropChanged", __LINE__, error.getErrorCode(), error.getErrorString());
        return error.getErrorCode();
    }
}

void CDriver::SetComponentFlag(HOBJ hObj, int state, uint32_t flag)
{
    setFlag(hObj, flag, state != 0);
}

// Passes one progress step to the application's listener and returns its answer. The answer 0 lets
// the update go on, as does a missing listener. With another answer, say 5, the text goes to the
// status entry, the log and the last error, and 5 itself is returned.
int CDriver::DoFirmwareUpdateInfoCallback(uint32_t firstValue, uint32_t secondValue, double elapsed_s)
{
    // Listener and user data are read from the tree at each step, so a change made during an
    // update applies from the next step on.
    const HOBJ hFirmwareUpdate = listOf(entryOf(listOf(m_hSystem), kSystemFirmwareUpdate));
    const auto pListener =
        reinterpret_cast<FirmwareUpdateCallback>(readPointer(entryOf(hFirmwareUpdate, kFirmwareProgressListener)));
    if (!pListener) {
        return kFirmwareUpdateContinue;
    }
    // Lives on this stack frame, so the listener must not keep the pointer beyond its return.
    FirmwareUpdateInfo info{};
    info.size = sizeof(FirmwareUpdateInfo);
    info.firstValue = firstValue;
    info.secondValue = secondValue;
    info.elapsed_s = elapsed_s;
    void* const pUserData = readPointer(entryOf(hFirmwareUpdate, kFirmwareProgressUserData));
    const int answer = pListener(pUserData, &info, sizeof(FirmwareUpdateInfo));
    if (answer == kFirmwareUpdateContinue) {
        return kFirmwareUpdateContinue;
    }
    const std::string message =
        sprintf("The user application did return %d, which is different from 'fuaContinue'(%d). Terminating the "
                "update procedure now! To make sure the device is usable, you have to perform a complete update.",
                answer, kFirmwareUpdateContinue);
    writeString(entryOf(hFirmwareUpdate, kFirmwareStatusMessage), message);
    const std::string logText = sprintf("%s: %s\n", "DoFirmwareUpdateInfoCallback", message.c_str());
    m_pLogWriter->writeError("%s(%d): %s.\n", "DoFirmwareUpdateInfoCallback", __LINE__, logText.c_str());
    // The last error holds kDmrExecutionFailed, while the caller receives the listener's own
    // answer.
    kelvaneSetLastError(kDmrExecutionFailed, message.c_str());
    return answer;
}

// For progress that consists of a single value: both value fields of the info carry it.
int CDriver::FirmwareUpdateProgressCallback(uint32_t value, double elapsed_s)
{
    return DoFirmwareUpdateInfoCallback(value, value, elapsed_s);
}

// The checked way to the device end. The pointer does not own the object; the chain of processing
// stages does, and CreateImageProcessingLists sets it.
CDeviceFuncObj& CDriver::deviceFuncObj() const
{
    if (!m_pDeviceFuncObj) {
        throw EInternalError("deviceFuncObj: the driver has no device end");
    }
    return *m_pDeviceFuncObj;
}

// Like the other defective pixel calls below, this catches nothing: without a device end the
// EInternalError reaches the caller.
int CDriver::GetDefectivePixelMaxCount(uint32_t& count)
{
    return deviceFuncObj().GetDefectivePixelMaxCount(count);
}

int CDriver::GetDeviceSpecificDefectivePixelCount(uint32_t& count)
{
    return deviceFuncObj().GetDeviceSpecificDefectivePixelCount(count);
}

bool CDriver::IsDefectivePixelDataSupported(bool* pIsWritable)
{
    return deviceFuncObj().IsDefectivePixelDataSupported(pIsWritable);
}

int CDriver::ExecuteDefectivePixelDataCommand()
{
    return deviceFuncObj().ExecuteDefectivePixelDataCommand();
}

bool CDriver::IsDefectivePixelDataWritable()
{
    return deviceFuncObj().IsDefectivePixelDataWritable();
}

int CDriver::ReadDefectivePixelDataFromDevice(std::vector<int32_t>& x, std::vector<int32_t>& y)
{
    return deviceFuncObj().ReadDefectivePixelDataFromDevice(x, y);
}

int CDriver::WriteDefectivePixelDataToDevice(const std::vector<int32_t>& x, const std::vector<int32_t>& y)
{
    return deviceFuncObj().WriteDefectivePixelDataToDevice(x, y);
}

// Answers without a device end too, with kUnidentifiedSensor, so it can be asked before the chain
// is built.
uint32_t CDriver::GetDeviceCapabilityFlags() const
{
    return m_pDeviceFuncObj ? m_pDeviceFuncObj->GetSensorCode() : CDeviceFuncObj::kUnidentifiedSensor;
}

// Gives 0 when there is no device end, where deviceFuncObj() would throw.
int CDriver::GetDeviceTransferFormat(HOBJ hSetting)
{
    return m_pDeviceFuncObj ? m_pDeviceFuncObj->GetTransferFormat(hSetting) : 0;
}

} // namespace zv

/*
 * Gives a driver's device end its fallback behaviour and the property-tree pieces tied to it.
 * Operations that need real hardware answer with a "not available" or "not implemented" code,
 * while settings, the timeout property and the transfer formats are handled here in full. When the
 * tree runs a firmware method, control goes from the free entry function through
 * firmwareMethodCall and ObjectHandlerCall to the member function, with the object's address
 * travelling in the user records. Exceptions become result codes on that way. Callback handles,
 * once created, are shared by later requests for the same slot and released by the destructor.
 */
#include "driverframework/CDeviceFuncObj.h"

#include "driverConstants.h"

#include <exception>
#include <limits>
#include <string>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CDriver.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

constexpr int kDefaultDefectivePixelMaxCount = 1024;
// Loading a setting into a device end's list adds this to the caller's storage flags.
constexpr unsigned int kLoadStorageFlags = 0x8000;
constexpr int32_t kCallbackTypeRead = 1;

// One boolean entry of "FirmwareUpdate".
struct FirmwareSwitch
{
    const char* pName;
    // Fixed position in the "FirmwareUpdate" list. It does not depend on which other switches are
    // registered.
    uint32_t index;
    // Initial state, matching the translations set in registerFirmwareSwitch: 0 shows as "No", 1
    // as "Yes".
    int32_t value;
    const char* pDocString;
};

constexpr uint32_t kFirmwareListFlags = cfReadAccess | cfWriteAccess | cfDisallowSerialize;
// Used twice and must agree in both places: CreateFirmwareUpdateList creates the list at this
// index in the system template, and writeFirmwareStatus looks for it at the same index in the
// driver's system list.
constexpr uint32_t kSystemFirmwareUpdateIndex = 4;
// writeFirmwareStatus finds the status property by this index and not by its name, so moving the
// property means changing only this constant.
constexpr uint32_t kFirmwareStatusMessageIndex = 10;
constexpr uint32_t kMethodFlags = cfReadAccess;
constexpr uint32_t kReadFixed = cfReadAccess | cfFixedSize;
constexpr uint32_t kReadWriteFixedInvisible = kReadWriteFixed | cfInvisible;

constexpr FirmwareSwitch kForceOverrideSameVersion = {
    "ForceOverrideSameVersion", 8, 1,
    "A boolean property allowing to define whether overriding the current firmware with the same version shall be "
    "allowed or not"};
constexpr FirmwareSwitch kForceDowngrade = {
    "ForceDowngrade", 9, 0,
    "A boolean property allowing to define whether downgrading to a previous firmware version should be possible. If "
    "set to 'bFalse' the firmware update will fall if the passed archive contains a smaller firmware version than the "
    "one currently running on the device to update"};
constexpr FirmwareSwitch kForceBreakingChange = {
    "ForceBreakingChange", 7, 0,
    "A boolean property allowing to define whether a firmware update that would result in an incompatible change of "
    "the device behaviour should be allowed. Otherwise the firmware update will fail when a breaking change is "
    "detected by the update algorithm"};

// The property is an int32 with two translations and a boolean representation, so readers get 0 or
// 1 and not a bool type.
void registerFirmwareSwitch(HOBJ hList, const FirmwareSwitch& entry)
{
    const HOBJ hProp = registerProp(hList, entry.pName, kTypeInt32, kReadWriteFixed, entry.index);
    addTranslation(hProp, "No", 0);
    addTranslation(hProp, "Yes", 1);
    writeInt32(hProp, entry.value);
    setUIntParam(hProp, pidRepresentation, prtRepresentation, crBoolean);
    setVisibility(hProp, cvGuru);
    setDocString(hProp, entry.pDocString);
}

// Holds an address the application stores; starts null.
void registerListenerAddress(HOBJ hList, const char* pName, uint32_t index, const char* pDocString)
{
    const HOBJ hProp = registerProp(hList, pName, kTypePointer, kReadWriteFixedInvisible, index);
    writePointer(hProp, nullptr);
    setVisibility(hProp, cvInvisible);
    setDocString(hProp, pDocString);
}

// Lives as long as the program, because GetLogWriter hands out a reference to it when there is no
// driver.
const CDropAllLogWriter kNoLogWriter;

// The member function is a template argument, so each operation gets its own plain function. The 0
// takes the place of the caller's integer, which these operations have no parameter for.
template <int (CDeviceFuncObj::*pOperation)()> int deviceMethodCall(ParamRecord* pUserRecords, size_t userRecordCount)
{
    return ObjectHandlerCall(pOperation, 0, pUserRecords, userRecordCount);
}

} // namespace

CDeviceFuncObj::CDeviceFuncObj(CDriver* pDriver) : CFuncObj(pDriver, "Device") {}

CDeviceFuncObj::~CDeviceFuncObj()
{
    // Only slots that CreateCallback filled hold a value. The callbacks carry this object's
    // address as user data, so they must not outlive it.
    for (std::optional<uint64_t>& callback : m_callbacks) {
        if (callback) {
            // The result is dropped: a destructor has no one to return it to, and the remaining
            // slots still have to be released.
            zvCompDeleteCallback(*callback, kCallerFlag);
            callback.reset();
        }
    }
}

int CDeviceFuncObj::PrepareBuffer(CProcHead& /*head*/)
{
    return kDmrFeatureNotAvailable;
}

int CDeviceFuncObj::DeviceControl(int32_t /*code*/, const int64_t* /*pArguments*/, int32_t /*argumentCount*/)
{
    return 0;
}

int CDeviceFuncObj::SaveSettings(HOBJ hList, const std::string& name, unsigned int storageFlags, int scope)
{
    CComponentAccessor(hList).exportToFile(name, storageFlags, scope);
    return 0;
}

int CDeviceFuncObj::LoadSettings(HOBJ hList, const std::string& name, unsigned int storageFlags, int scope)
{
    // The extra flag is combined by OR, so the caller's own bits stay as they are: 0x1 becomes
    // 0x8001, and a value that already holds 0x8000 does not change.
    CComponentAccessor(hList).updateFromFile(name, storageFlags | kLoadStorageFlags, scope);
    return 0;
}

int CDeviceFuncObj::StartAcquisition()
{
    return kDmrFeatureNotAvailable;
}

int CDeviceFuncObj::StopAcquisition()
{
    return kDmrFeatureNotAvailable;
}

bool CDeviceFuncObj::IsDefectivePixelDataSupported(bool* pIsWritable)
{
    // Callers that only want the yes/no answer may pass null.
    if (pIsWritable) {
        *pIsWritable = false;
    }
    return false;
}

int CDeviceFuncObj::ReadDefectivePixelDataFromDevice(std::vector<int32_t>& /*x*/, std::vector<int32_t>& /*y*/)
{
    return kDmrFeatureNotAvailable;
}

int CDeviceFuncObj::WriteDefectivePixelDataToDevice(const std::vector<int32_t>& /*x*/,
                                                    const std::vector<int32_t>& /*y*/)
{
    return kDmrFeatureNotAvailable;
}

// Reports success with a default limit, unlike the read and write calls for the same data, which
// answer that the feature is not available.
int CDeviceFuncObj::GetDefectivePixelMaxCount(uint32_t& count)
{
    count = kDefaultDefectivePixelMaxCount;
    return 0;
}

int CDeviceFuncObj::GetDeviceSpecificDefectivePixelCount(uint32_t& count)
{
    count = 0;
    return 0;
}

int CDeviceFuncObj::UpdateFirmware()
{
    return kDmrFunctionNotImplemented;
}

int CDeviceFuncObj::VerifyFirmwareChecksum()
{
    return kDmrFunctionNotImplemented;
}

HOBJ CDeviceFuncObj::RegisterImageRequestTimeoutProperty(HOBJ hList, uint32_t index)
{
    const HOBJ hProp =
        registerProp(listOf(hList), "ImageRequestTimeout_ms", kTypeInt32, kReadWriteFixed, index, "%d ms");
    // The limits and the step width are in place before the value is written. The starting value 0
    // is the lower limit and means that a request never times out.
    writeInt32(hProp, 0, kLimitMinimum);
    writeInt32(hProp, std::numeric_limits<int32_t>::max(), kLimitMaximum);
    writeInt32(hProp, 1, kLimitStepWidth);
    writeInt32(hProp, 0);
    setVisibility(hProp, cvExpert);
    setUIntParam(hProp, pidRepresentation, prtRepresentation, crLogarithmic);
    setDocString(hProp,
                 "Defines the timeout for the request in ms. Once the timeout has elapsed the request object is "
                 "returned to the user even if no data has been captured into it. The timespan taken into account for "
                 "the measurement starts when the driver begins to capture data into this particular buffer! So when "
                 "queuing 4 buffers with a timeout of 3000 ms each and no data being transmitted by the device will "
                 "cause the last buffer to time out 3000*4 = 12000 ms AFTER the buffer has been queued and the "
                 "acquisition has been started. A timeout of 0 never elapses.");
    return hProp;
}

// Registers the property once per object. While the remembered handle still refers to an existing
// component, later calls return it and ignore both hList and index.
HOBJ CDeviceFuncObj::RegisterTransferPixelFormatProperty(HOBJ hList, uint32_t index)
{
    if (existsAt(m_hTransferFormat)) {
        return m_hTransferFormat;
    }
    const HOBJ hProp = registerProp(listOf(hList), "PixelFormat", kTypeInt32, kReadWriteFixed, index, "");
    addTranslation(hProp, "Auto", kTransferFormatAuto);
    writeInt32(hProp, kTransferFormatAuto);
    setDocString(hProp, "Defines the transfer pixel format from the capture device into the host systems memory. This "
                        "can differ from the pixel format delivered to the user application if needed.");
    // Stored only after each registration step has succeeded, so an exception on the way leaves
    // the member as it was.
    m_hTransferFormat = hProp;
    return hProp;
}

void CDeviceFuncObj::AddTransferPixelFormat(TImageBufferPixelFormat format)
{
    // A format already known returns here, which keeps the property's dictionary free of duplicate
    // entries.
    if (m_transferFormats.count(format) != 0) {
        return;
    }
    if (existsAt(m_hTransferFormat)) {
        addTranslation(m_hTransferFormat, GetPixelFormatAsString_Stripped(format), format);
    }
    // Recorded after the translation was added: if addTranslation throws, the format stays unknown
    // and a later call can try again.
    m_transferFormats.insert(format);
}

// Each slot holds at most one callback. A second request for the same slot returns the first
// handle, and its pFunction is not used. A slot outside the array makes at() throw
// std::out_of_range.
uint64_t CDeviceFuncObj::CreateCallback(TCallbackSlot slot, ZvMethodFunction pFunction)
{
    std::optional<uint64_t>& callback = m_callbacks.at(static_cast<size_t>(slot));
    if (!callback) {
        // The callback function gets this address back through its user records, as
        // DeviceDigitalInputsReadCall does with ObjectFromUserRecords.
        const ParamRecord self = pointerRecord(this);
        uint64_t hCallback = 0;
        check(CComponentAccessor(INVALID_ID),
              zvCompCreateCallback(kCallbackTypeRead, pFunction, &self, 1, &hCallback, kCallerFlag));
        // Reached only if check let the result pass, so a failed creation leaves the slot empty
        // and the destructor has nothing to delete for it.
        callback = hCallback;
    }
    return *callback;
}

// Builds the list in the system template, from which CDriver::CreateImagingSubsystemLists
// registers the driver's own "System" list. The three flags choose which optional switches appear.
// A switch left out leaves a gap in the indices, for example none at 9 without withDowngrade, and
// the other entries keep their positions.
void CDeviceFuncObj::CreateFirmwareUpdateList(bool withOverrideSameVersion, bool withDowngrade, bool withBreakingChange)
{
    const CDriver* pDriver = GetDriver();
    // The template belongs to the driver, so nothing can be registered without one. This throws
    // instead of returning a code.
    if (!pDriver) {
        throw EInternalError("CreateFirmwareUpdateList: the device end has no driver");
    }
    const HOBJ hEntry = CComponentAccessor(pDriver->GetSystemTemplate())
                            .createList("FirmwareUpdate", 0, kFirmwareListFlags, kSystemFirmwareUpdateIndex);
    setDocString(hEntry, "This list contains firmware update features");
    const HOBJ hList = listOf(hEntry);
    setDocString(registerMethod(hList, "UpdateDeviceFirmware@i", &DeviceUpdateFirmwareCall, this, kMethodFlags, 0),
                 "This method will start the firmware update");
    setDocString(registerMethod(hList, "VerifyDeviceFirmwareChecksum@i", &DeviceVerifyFirmwareChecksumCall, this,
                                kMethodFlags, 1),
                 "This method will start the firmware update");
    if (withOverrideSameVersion) {
        registerFirmwareSwitch(hList, kForceOverrideSameVersion);
    }
    if (withDowngrade) {
        registerFirmwareSwitch(hList, kForceDowngrade);
    }
    if (withBreakingChange) {
        registerFirmwareSwitch(hList, kForceBreakingChange);
    }
    const HOBJ hStatus =
        registerProp(hList, "UpdateStatusMessage", kTypeString, kReadFixed, kFirmwareStatusMessageIndex);
    // Gives the status a readable text before any update has run. writeFirmwareStatus replaces it
    // when an operation ends in an exception.
    writeString(hStatus, "Idle");
    setVisibility(hStatus, cvGuru);
    setDocString(hStatus, "A string property containing information about the current status of the update "
                          "process. This value can e.g. be read whenever a user attached callback gets called");
    registerListenerAddress(hList, "ProgressListenerAddress", 3,
                            "The address of the progress listener function of type 'CBP_FIRMWARE_UPDATE' to call "
                            "while the update is running. This value can be 0 if callbacks while the update is "
                            "running are not desired");
    registerListenerAddress(hList, "ProgressListenerUserDataAddress", 4,
                            "The user data to pass to the progress listener function to call while the update is "
                            "running");
}

const ILogMsgWriter& CDeviceFuncObj::GetLogWriter() const
{
    // Callers get a usable writer in either case and need no null check, even in error handlers.
    const CDriver* pDriver = GetDriver();
    return pDriver ? pDriver->GetLogWriter() : kNoLogWriter;
}

namespace {

// Writes text into "UpdateStatusMessage" of the driver's "FirmwareUpdate" list when both exist; never throws.
void writeFirmwareStatus(const CDeviceFuncObj& deviceEnd, const std::string& text) noexcept
{
    try {
        const CDriver* pDriver = deviceEnd.GetDriver();
        if (!pDriver) {
            return;
        }
        // Looks in the driver's own system list, not in the template. A device end that never
        // called CreateFirmwareUpdateList has no such entry, and the function then returns without
        // writing.
        const HOBJ hFirmwareUpdate = boundEntry(listOf(pDriver->GetSystemList()), kSystemFirmwareUpdateIndex);
        if (hFirmwareUpdate == INVALID_ID) {
            return;
        }
        const HOBJ hStatus = boundEntry(listOf(hFirmwareUpdate), kFirmwareStatusMessageIndex);
        if (hStatus != INVALID_ID) {
            writeString(hStatus, text);
        }
    } catch (const Ezv&) {
        // The code and text are reported through the result and the last error all the same.
    }
}

// The firmware methods run archive readers and device flows: any other exception that leaves them (std::bad_alloc
// among them) ends the operation as a failed execution (-2136) with its text in the status, the log and the last
// error, instead of reaching the property tree's frame.
template <int (CDeviceFuncObj::*pOperation)()> int firmwareMethodCall(ParamRecord* pUserRecords, size_t userRecordCount)
{
    try {
        return deviceMethodCall<pOperation>(pUserRecords, userRecordCount);
    } catch (const std::exception& error) {
        // deviceMethodCall throws only from the operation, so the records hold the device end.
        const auto* pDeviceEnd =
            static_cast<const CDeviceFuncObj*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
        // Wraps the foreign exception so that status, log and last error all work from one error
        // object with one code.
        const Ezv failure(error.what(), kDmrExecutionFailed);
        // Must not throw, as it runs inside a catch handler whose purpose is to keep exceptions
        // from the tree.
        writeFirmwareStatus(*pDeviceEnd, failure.getErrorString());
        return ReportObjectHandlerError(pDeviceEnd->GetLogWriter(), __LINE__, failure);
    }
}

} // namespace

int DeviceUpdateFirmwareCall(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*, size_t)
{
    return firmwareMethodCall<&CDeviceFuncObj::UpdateFirmware>(pUserRecords, userRecordCount);
}

int DeviceVerifyFirmwareChecksumCall(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                     size_t)
{
    return firmwareMethodCall<&CDeviceFuncObj::VerifyFirmwareChecksum>(pUserRecords, userRecordCount);
}

// Has its own handler instead of using deviceMethodCall because the operation needs hCall, the
// component being read. Only Ezv is turned into a result code here.
int DeviceDigitalInputsReadCall(HOBJ hCall, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                size_t)
{
    auto* pDeviceEnd = static_cast<CDeviceFuncObj*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
    // Without a device end there is no log writer to report to either, so only the code is
    // returned.
    if (!pDeviceEnd) {
        return kDevHandleInvalid;
    }
    try {
        return pDeviceEnd->OnDigitalInputsRead(hCall);
    } catch (const Ezv& error) {
        return ReportObjectHandlerError(pDeviceEnd->GetLogWriter(), __LINE__, error);
    }
}

} // namespace zv

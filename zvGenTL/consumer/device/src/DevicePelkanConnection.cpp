// Opening and closing a GenTL device under its device lock, and the waits for its driver.
#include "gentlconsumer/DevicePelkan.h"

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/deviceControl.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/PelkanDriverView.h"
#include "gentlconsumer/PelkanEnumeratorView.h"
#include "gentlconsumer/genTLInfoQueries.h"
#include "gentlconsumer/pelkanListIndices.h"
#include "gentlconsumer/pelkanRegisters.h"
#include "osAbstraction/CEvent.h"
#include "osAbstraction/timeHelpers.h"

#include <memory>
#include <mutex>
#include <optional>

namespace zv {

namespace {

using namespace treecalls;

constexpr int32_t kHWUpdateResultNone = 0;
// The library version written under its data key once the firmware knows the key.
constexpr int32_t kFirstFirmwareWithLibraryVersionKey = 0x02269130;
constexpr int32_t kLibraryVersion =
    (ZV_TREVANT_VERSION_MAJOR << 24) | (ZV_TREVANT_VERSION_MINOR << 8) | ZV_TREVANT_VERSION_PATCH;

bool isWriteAccess(int32_t access)
{
    return access == DEVICE_ACCESS_CONTROL || access == DEVICE_ACCESS_EXCLUSIVE;
}

} // namespace

DevicePelkan::DeviceLock::DeviceLock(CMutex& mutex)
    : m_mutex(mutex), m_boLocked(mutex.lock(kInfiniteTimeoutMs) == kWaitSignalled)
{
}

DevicePelkan::DeviceLock::~DeviceLock()
{
    if (m_boLocked)
        m_mutex.unlock();
}

DevicePelkan::OpenScope::OpenScope(DevicePelkan& device, int access)
    : m_lock(device.m_deviceMutex), m_device(device), m_result(device.Open(access))
{
}

DevicePelkan::OpenScope::~OpenScope()
{
    if (m_result == GC_ERR_SUCCESS)
        m_device.Close();
}

int DevicePelkan::Open(int access)
{
    return OpenDevice(access, false);
}

void DevicePelkan::Close()
{
    CloseDevice(false);
}

int DevicePelkan::OpenDevice(int access, bool isTrial)
{
    const DeviceLock lock(m_deviceMutex);
    if (m_hDev.load() != nullptr)
        return GC_ERR_RESOURCE_IN_USE;

    if (IsOwnProducer() && m_pProducer->pTLIZV_IFSetDeviceInfo_ != nullptr) {
        if (HasEntry(eiPrimaryApplicationSwitchoverEnable)) {
            INFO_DATATYPE dataType = INFO_DATATYPE_UNKNOWN;
            uint8_t primaryApplicationSwitchoverEnable =
                access == DEVICE_ACCESS_CONTROL && ReadEntryInt(eiPrimaryApplicationSwitchoverEnable) != 0 ? 1 : 0;
            size_t bufSize = sizeof(primaryApplicationSwitchoverEnable);
            const GC_ERROR result = m_pProducer->pTLIZV_IFSetDeviceInfo_(
                GetInterfaceHandle(), m_deviceID.c_str(), DEVICE_INFO_PRIMARY_APP_SWITCHOVER_ENABLE, &dataType,
                &primaryApplicationSwitchoverEnable, &bufSize);
            if (result != GC_ERR_SUCCESS)
                m_pProducer->LogCallFailure(GetLogWriter(), "Open", "pTLIZV_IFSetDeviceInfo_",
                                            "( GetInterfaceHandle(), m_deviceID.c_str(), "
                                            "GenTL::DEVICE_INFO_PRIMARY_APP_SWITCHOVER_ENABLE, &dataType, "
                                            "&primaryApplicationSwitchoverEnable, &bufSize )",
                                            result);
        }
        if (HasEntry(eiPrimaryApplicationSwitchoverKey)) {
            INFO_DATATYPE dataType = INFO_DATATYPE_UNKNOWN;
            uint32_t primaryApplicationSwitchoverKey =
                isWriteAccess(access) ? static_cast<uint32_t>(readInt64(GetEntry(eiPrimaryApplicationSwitchoverKey)))
                                      : 0;
            size_t bufSize = sizeof(primaryApplicationSwitchoverKey);
            const GC_ERROR result = m_pProducer->pTLIZV_IFSetDeviceInfo_(
                GetInterfaceHandle(), m_deviceID.c_str(), DEVICE_INFO_PRIMARY_APP_SWITCHOVER_KEY, &dataType,
                &primaryApplicationSwitchoverKey, &bufSize);
            if (result != GC_ERR_SUCCESS)
                m_pProducer->LogCallFailure(GetLogWriter(), "Open", "pTLIZV_IFSetDeviceInfo_",
                                            "( GetInterfaceHandle(), m_deviceID.c_str(), "
                                            "GenTL::DEVICE_INFO_PRIMARY_APP_SWITCHOVER_KEY, &dataType, "
                                            "&primaryApplicationSwitchoverKey, &bufSize )",
                                            result);
        }
    }

    DEV_HANDLE hDev = nullptr;
    GC_ERROR result = m_pProducer->pIFOpenDevice_(GetInterfaceHandle(), m_deviceID.c_str(), access, &hDev);
    if (result != GC_ERR_SUCCESS) {
        hDev = nullptr;
        m_pProducer->LogCallFailure(GetLogWriter(), "Open", "pIFOpenDevice_",
                                    "( GetInterfaceHandle(), m_deviceID.c_str(), access, &m_hDev )", result);
        if (access == DEVICE_ACCESS_READONLY && result == GC_ERR_NOT_IMPLEMENTED) {
            GetLogWriter().writeInformation("%s: As read-only access to this device doesn't seem to be implemented we "
                                            "will now try to establish control access instead.\n",
                                            "Open");
            result =
                m_pProducer->pIFOpenDevice_(GetInterfaceHandle(), m_deviceID.c_str(), DEVICE_ACCESS_CONTROL, &hDev);
            if (result == GC_ERR_SUCCESS) {
                access = DEVICE_ACCESS_CONTROL;
            } else {
                hDev = nullptr;
                m_pProducer->LogCallFailure(GetLogWriter(), "Open", "pIFOpenDevice_",
                                            "( GetInterfaceHandle(), m_deviceID.c_str(), access, &m_hDev )", result);
            }
        }
        if (result != GC_ERR_SUCCESS) {
            SetGrantedAccess(result == GC_ERR_ACCESS_DENIED ? DEVICE_ACCESS_NONE : DEVICE_ACCESS_UNKNOWN);
            return result;
        }
    }
    m_hDev.store(hDev);
    SetGrantedAccess(access);

    result = m_pProducer->pDevGetPort_(hDev, &m_hPort);
    if (result != GC_ERR_SUCCESS) {
        m_hPort = nullptr;
        m_pProducer->LogCallFailure(GetLogWriter(), "Open", "pDevGetPort_", "( m_hDev, &m_hPort )", result);
    }
    if (!isTrial) {
        ConfigureCustomDataSection(false, pelkanregisters::kCustomDataUnlockCode);
        if (ReadEntryInt(eiFirmwareVersion) >= kFirstFirmwareWithLibraryVersionKey && HasWriteAccess())
            SetIntData(pelkanregisters::kKeyLibraryVersion, kLibraryVersion);
    }

    if (access == DEVICE_ACCESS_READONLY || isWriteAccess(access)) {
        uint32_t streamChannelCount = 0;
        bool isCounted = false;
        if (IsOwnProducer()) {
            INFO_DATATYPE dataType = INFO_DATATYPE_UINT32;
            size_t bufSize = sizeof(streamChannelCount);
            isCounted = m_pProducer->pDevGetInfo_(hDev, DEVICE_INFO_STREAM_CHANNEL_COUNT, &dataType,
                                                  &streamChannelCount, &bufSize) == GC_ERR_SUCCESS;
        }
        if (!isCounted) {
            streamChannelCount = 0;
            result = m_pProducer->pDevGetNumDataStreams_(hDev, &streamChannelCount);
            if (result != GC_ERR_SUCCESS) {
                streamChannelCount = 0;
                m_pProducer->LogCallFailure(GetLogWriter(), "Open", "pDevGetNumDataStreams_",
                                            "( m_hDev, &streamChannelCount )", result);
            }
        }
        WriteEntryInt(eiStreamChannelCount, static_cast<int32_t>(std::min<uint32_t>(streamChannelCount, INT32_MAX)));
    }
    return GC_ERR_SUCCESS;
}

void DevicePelkan::CloseDevice(bool isTrial)
{
    const DeviceLock lock(m_deviceMutex);
    const DEV_HANDLE hDev = m_hDev.load();
    if (hDev != nullptr) {
        if (!isTrial)
            ConfigureCustomDataSection(true, pelkanregisters::kCustomDataLockCode);
        const GC_ERROR result = m_pProducer->pDevClose_(hDev);
        if (result != GC_ERR_SUCCESS)
            m_pProducer->LogCallFailure(GetLogWriter(), "Close", "pDevClose_", "( m_hDev )", result);
    }
    SetGrantedAccess(DEVICE_ACCESS_UNKNOWN);
    m_hDev.store(nullptr);
    m_hPort = nullptr;
}

bool DevicePelkan::HasWriteAccess() const
{
    return isWriteAccess(ReadEntryInt(eiGrantedAccess));
}

int DevicePelkan::GetDesiredAccess() const
{
    return ReadEntryInt(eiDesiredAccess);
}

bool DevicePelkan::IsInUse()
{
    if (m_hDev.load() != nullptr)
        return true;
    const DeviceLock lock(m_deviceMutex);
    // The trial runs the open and close sequences without their device writes: a query never changes the device.
    const int result = OpenDevice(DEVICE_ACCESS_EXCLUSIVE, true);
    const bool isInUse = m_hDev.load() == nullptr && result != GC_ERR_IO;
    if (result == GC_ERR_SUCCESS)
        CloseDevice(true);
    return isInUse;
}

int DevicePelkan::PostAndWait(int32_t code, const char* pFunction, const char* pMessageName)
{
    PelkanDriverView* pDriver = m_pDriver.load();
    auto pEvent = std::make_unique<CEvent>();
    if (pDriver == nullptr || !pDriver->PostDeviceControl(code, 0, pEvent.get())) {
        GetLogWriter().writeError("%s: Failed to send device %s message to event queue. Driver might be shutting "
                                  "down.\n",
                                  pFunction, pMessageName);
        return 0;
    }
    if (pEvent->waitFor(m_timings.driverAnswerTimeout_ms) == kWaitSignalled)
        return 1;
    GetLogWriter().writeError("%s: The driver did not handle the device %s message within %llu ms.\n", pFunction,
                              pMessageName, static_cast<unsigned long long>(m_timings.driverAnswerTimeout_ms));
    // The worker still holds the event and sets it once it gets to the message.
    const std::scoped_lock lock(m_unansweredEventsLock);
    m_unansweredEvents.push_back(std::move(pEvent));
    return -1;
}

void DevicePelkan::Disconnect(bool postRemovalMessage)
{
    if (ReadEntryInt(eiState) == kStateAbsent)
        return;
    PelkanDriverView* pDriver = m_pDriver.load();
    if (pDriver != nullptr && postRemovalMessage) {
        PostAndWait(dcRemoval, "Disconnect", "removal");
        pDriver->SetDriverState(kStateAbsent);
    }
    SetState(kStateAbsent);
}

void DevicePelkan::OnDeviceRemoved()
{
    PelkanDriverView* pDriver = m_pDriver.load();
    const bool postRemovalMessage =
        pDriver != nullptr && pDriver->IsWorkerRunning() && !pDriver->IsErrorListenerRunning();
    Disconnect(postRemovalMessage);
}

bool DevicePelkan::ValidateConnection(const std::string& ipAddress)
{
    const DeviceLock lock(m_deviceMutex);
    if (ReadEntryInt(eiState) == kStatePresent)
        return true;
    WriteEntryInt(eiHWUpdateResult, kHWUpdateResultNone);
    if (!ipAddress.empty())
        writeString(GetEntry(eiDeviceIPAddress), ipAddress);
    PelkanDriverView* pDriver = m_pDriver.load();
    if (pDriver == nullptr) {
        SetState(kStatePresent);
        return true;
    }

    writeString(GetEntry(eiDeviceVersion), GetDeviceStringInfo(&GetLogWriter(), m_pProducer, GetInterfaceHandle(),
                                                               m_deviceID, DEVICE_INFO_VERSION));
    writeString(GetEntry(eiManufacturerSpecificInformation),
                GetDeviceStringInfo(&GetLogWriter(), m_pProducer, GetInterfaceHandle(), m_deviceID,
                                    DEVICE_INFO_MANUFACTURER_SPECIFIC_INFO));
    bool isValid = true;
    if (m_hDev.load() != nullptr) {
        const int answer = PostAndWait(dcAbort, "ValidateConnection", "abort");
        if (answer < 0)
            return false; // The driver may still use the device: it stays open.
        isValid = answer == 1;
        Close();
    }
    if (Open(GetDesiredAccess()) != GC_ERR_SUCCESS)
        return false;
    const int answer = PostAndWait(dcArrival, "ValidateConnection", "arrival");
    if (answer != 1)
        return false;
    pDriver->SetDriverState(kStatePresent);
    SetState(kStatePresent);
    return isValid;
}

void DevicePelkan::ConfigureCustomDataSection(bool lock, uint32_t code)
{
    if (!hasComponentAt(m_hUnlockCustomData) || readInt32(m_hUnlockCustomData) != 1 || !HasWriteAccess())
        return;
    uint32_t value = ToDeviceByteOrder(code);
    size_t size = sizeof(value);
    const GC_ERROR result =
        m_pProducer->pGCWritePort_(m_hPort, pelkanregisters::kCustomDataLockRegister, &value, &size);
    if (result != GC_ERR_SUCCESS)
        GetLogWriter().writeError("%s: ERROR: Failed to %slock 'zvCustomData' section(%d).\n",
                                  "ConfigureCustomDataSection", lock ? "" : "un", result);
    sleepMs(m_timings.customDataSectionPause_ms);
}

IF_HANDLE DevicePelkan::GetInterfaceHandle() const
{
    const std::string interfaceID = CComponentAccessor(GetEntry(eiInterfaceID)).readValueAsString();
    return m_enumerator.GetInterfaceHandle(m_pProducer, interfaceID);
}

void DevicePelkan::SetDriver(PelkanDriverView* pDriver)
{
    m_pDriver.store(pDriver);
}

int DevicePelkan::PropChanged()
{
    setFlag(GetEntry(eiCustomDescriptionFileName), cfInvisible,
            ReadEntryInt(eiDescriptionToUse) != kCustomDescriptionFile);
    setFlag(GetEntry(eiAcquisitionStartStopBehaviour), cfInvisible, ReadEntryInt(eiInterfaceLayout) == 1);
    const int32_t desiredAccess = ReadEntryInt(eiDesiredAccess);
    if (HasEntry(eiPrimaryApplicationSwitchoverEnable))
        setFlag(GetEntry(eiPrimaryApplicationSwitchoverEnable), cfInvisible, desiredAccess != DEVICE_ACCESS_CONTROL);
    if (HasEntry(eiPrimaryApplicationSwitchoverKey))
        setFlag(GetEntry(eiPrimaryApplicationSwitchoverKey), cfInvisible, !isWriteAccess(desiredAccess));
    setFlag(GetEntry(eiAutoNegotiatePacketSizeMode), cfInvisible, ReadEntryInt(eiAutoNegotiatePacketSize) == 0);

    const std::string interfaceID = CComponentAccessor(GetEntry(eiInterfaceID)).readValueAsString();
    std::optional<std::string> guid;
    {
        const std::scoped_lock lock(m_interfacesLock);
        if (const auto it = m_interfaces.find(interfaceID); it != m_interfaces.end())
            guid = it->second.second;
    }
    if (guid) {
        writeString(
            GetEntry(eiInterfaceDisplayName),
            GetInterfaceStringInfo(&GetLogWriter(), m_pProducer, GetInterfaceHandle(), INTERFACE_INFO_DISPLAYNAME));
        writeString(GetEntry(eiInterfaceGUID), *guid);
    }
    return 0;
}

} // namespace zv

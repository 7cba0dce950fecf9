#include "praxen/DeviceModule.h"

#include "praxen/DataStreamModule.h"
#include "praxen/DevicePort.h"
#include "praxen/ErrorHandler.h"
#include "praxen/InterfaceModule.h"
#include "praxen/gentlFrame.h"
#include "praxen/producerRegistries.h"
#include "praxen/userBufferHelpers.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <vector>

using namespace deviceRegisters;

namespace {

[[noreturn]] void throwUnsupportedInValueSection(DEVICE_INFO_CMD iInfoCmd)
{
    throw zv::ETLInvalidParameter(zv::sprintf("Unsupported value for iInfoCmd(%d(%s)) in value section", iInfoCmd,
                                              zv::DeviceInfoCmdToString(iInfoCmd)));
}

} // namespace

DeviceModule::DeviceModule(InterfaceModule* pParent)
    : TransportLayerLibInternalPort(mtDevice, pParent), m_pParentInterface(pParent),
      m_registers({{0x1000000, 512088, true}, {0x2000000, 1056, false}, {0x80000000, 16, false}}),
      m_accessMode(DEVICE_ACCESS_NONE)
{
}

DeviceModule::~DeviceModule()
{
    if (m_errorEventSlot)
        zv::producerRegistries().errorEvents.unregisterObject(*m_errorEventSlot);
    if (m_pErrorHandler) {
        // A waiter in EventGetData holds the reader side; it leaves once its wait has ended.
        m_pErrorHandler->EndWaits();
        m_pErrorHandler->GetAccessLock().lockWrite();
    }
}

std::string DeviceModule::GetPortID() const
{
    return WithRegisters([](const RegisterBlock& registers) {
        return registers.ReadText(kDeviceVendorName, kDeviceVendorNameBytes) + "_" +
               registers.ReadText(kDeviceID, kDeviceIDBytes) + "_Port";
    });
}

uint8_t* DeviceModule::GetRegisterMemory(uint64_t address, uint32_t* pWritable, size_t* pSectionSize, size_t* pOffset)
{
    return m_registers.Map(address, pWritable, pSectionSize, pOffset);
}

void DeviceModule::OnWrite(uint64_t, size_t)
{
    RefreshInfoRegisters();
}

std::string DeviceModule::GetInfoString(DEVICE_INFO_CMD iInfoCmd)
{
    switch (iInfoCmd) {
    case DEVICE_INFO_ID:
        return GetDeviceID();
    case DEVICE_INFO_VENDOR:
        return WithRegisters([](const RegisterBlock& registers) {
            return registers.ReadText(kDeviceVendorName, kDeviceVendorNameBytes);
        });
    case DEVICE_INFO_MODEL:
        return WithRegisters(
            [](const RegisterBlock& registers) { return registers.ReadText(kDeviceModelName, kDeviceModelNameBytes); });
    case DEVICE_INFO_TLTYPE:
        return GetTLType();
    case DEVICE_INFO_DISPLAYNAME:
        return GetInfoString(DEVICE_INFO_VENDOR) + " " + GetDeviceID();
    case kDeviceInfoLogWriterName:
        return m_pLogWriter ? m_pLogWriter->getName() : std::string();
    default:
        throwUnsupportedInValueSection(iInfoCmd);
    }
}

void DeviceModule::GetInfoValue(DEVICE_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize)
{
    switch (iInfoCmd) {
    case DEVICE_INFO_ID:
    case DEVICE_INFO_VENDOR:
    case DEVICE_INFO_MODEL:
    case DEVICE_INFO_TLTYPE:
    case DEVICE_INFO_DISPLAYNAME:
    case kDeviceInfoLogWriterName:
        zv::CopyStringToUserBuffer(GetInfoString(iInfoCmd), static_cast<char*>(pBuffer), piSize);
        return;
    case DEVICE_INFO_ACCESS_STATUS:
        zv::CopyValueToUserBuffer<int32_t>(GetCurrentAccessStatus(), pBuffer, piSize);
        return;
    case DEVICE_INFO_TIMESTAMP_FREQUENCY:
        zv::CopyValueToUserBuffer<uint64_t>(GetTimestampFrequency(), pBuffer, piSize);
        return;
    case kDeviceInfoInterfaceCount:
        zv::CopyValueToUserBuffer<uint32_t>(m_networkInterfaceCount, pBuffer, piSize);
        return;
    case kDeviceInfoStreamChannelCount:
        zv::CopyValueToUserBuffer<uint32_t>(GetNumDataStreams(), pBuffer, piSize);
        return;
    default:
        throwUnsupportedInValueSection(iInfoCmd);
    }
}

INFO_DATATYPE DeviceModule::GetInfoDataType(DEVICE_INFO_CMD iInfoCmd)
{
    switch (iInfoCmd) {
    case DEVICE_INFO_ID:
    case DEVICE_INFO_VENDOR:
    case DEVICE_INFO_MODEL:
    case DEVICE_INFO_TLTYPE:
    case DEVICE_INFO_DISPLAYNAME:
    case DEVICE_INFO_USER_DEFINED_NAME:
    case DEVICE_INFO_SERIAL_NUMBER:
    case DEVICE_INFO_VERSION:
    case kDeviceInfoLogWriterName:
        return INFO_DATATYPE_STRING;
    case DEVICE_INFO_ACCESS_STATUS:
        return INFO_DATATYPE_INT32;
    case DEVICE_INFO_TIMESTAMP_FREQUENCY:
        return INFO_DATATYPE_UINT64;
    case kDeviceInfoInterfaceCount:
    case kDeviceInfoStreamChannelCount:
        return INFO_DATATYPE_UINT32;
    case kDeviceInfoPrimaryAppSwitchoverSupported:
        return INFO_DATATYPE_BOOL8;
    default:
        throw zv::ETLInvalidParameter(zv::sprintf("Unsupported value for iInfoCmd(%d(%s)) in type section", iInfoCmd,
                                                  zv::DeviceInfoCmdToString(iInfoCmd)));
    }
}

void DeviceModule::SetParam(DEVICE_INFO_CMD iInfoCmd, const void*, size_t)
{
    throwUnsupportedInValueSection(iInfoCmd);
}

void DeviceModule::SetInterfaceParam(uint32_t, DEVICE_INFO_CMD iInfoCmd, const void*, size_t)
{
    throw zv::ETLInvalidParameter(
        zv::sprintf("Unsupported value for iInfoCmd(%d(%s))", iInfoCmd, zv::DeviceInfoCmdToString(iInfoCmd)));
}

void DeviceModule::GetInterfaceParam(uint32_t, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE*, void*, size_t*)
{
    throwUnsupportedInValueSection(iInfoCmd);
}

void DeviceModule::RefreshInfoRegisters()
{
    const int32_t accessStatus = GetCurrentAccessStatus();
    std::scoped_lock lock(GetRegisterLock());
    m_registers.Write32(kDeviceAccessStatus, static_cast<uint32_t>(accessStatus));
    const bool hasStreams = (m_registers.Read32(kStreamEnumerationImplemented) & 0x1) != 0;
    m_registers.WriteText(deviceRegisters::kStreamID, deviceRegisters::kStreamIDBytes,
                          hasStreams ? GetStreamID(m_registers.Read32(kStreamSelector)) : std::string());
}

void DeviceModule::GetInfo(DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    zv::CheckInfoQueryPointers(piType, piSize);
    *piType = GetInfoDataType(iInfoCmd);
    GetInfoValue(iInfoCmd, pBuffer, piSize);
}

std::string DeviceModule::GetInfoText(DEVICE_INFO_CMD iInfoCmd)
{
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = 0;
    GetInfo(iInfoCmd, &type, nullptr, &size);
    std::string text(size, '\0');
    GetInfo(iInfoCmd, &type, text.data(), &size);
    return text.substr(0, text.find('\0'));
}

std::string DeviceModule::GetDeviceID() const
{
    return WithRegisters([](const RegisterBlock& registers) { return registers.ReadText(kDeviceID, kDeviceIDBytes); });
}

uint64_t DeviceModule::GetTimestampFrequency() const
{
    return WithRegisters([](const RegisterBlock& registers) { return registers.Read64(kDeviceTimestampFrequency); });
}

bool DeviceModule::IsLegacyEndianessMechanism() const
{
    return WithRegisters([](const RegisterBlock& registers) { return registers.Read32(kDeviceEndianessMechanism); }) ==
           0;
}

void DeviceModule::CreateLogWriter(const std::string& baseName, size_t index)
{
    if (m_pLogWriter)
        return;
    std::string name = zv::sprintf("%s-%03zu", baseName.c_str(), index);
    if (!zv::isDebugWriterConfigured(name.c_str(), LogMsgWriter::kDebugFlagsFileName))
        name = zv::sprintf("%s%zu", baseName.c_str(), index);
    m_pLogWriter = std::make_unique<LogMsgWriter>(name.c_str(), LogMsgWriter::kDebugFlagsFileName);
}

ILogMsgWriter* DeviceModule::GetLogWriter() const
{
    return m_pLogWriter ? m_pLogWriter.get() : zv::producerLogWriter();
}

void DeviceModule::SetStreamChannelCount(uint32_t count)
{
    std::scoped_lock lock(GetRegisterLock());
    m_registers.Write32(kStreamSelector, 0);
    m_registers.Write32(kStreamSelectorMaximum, count == 0 ? 0 : count - 1);
    if (count != 0)
        m_registers.Write32(kStreamEnumerationImplemented, m_registers.Read32(kStreamEnumerationImplemented) | 0x3);
}

uint32_t DeviceModule::GetNumDataStreams() const
{
    std::scoped_lock lock(GetRegisterLock());
    if ((m_registers.Read32(kStreamEnumerationImplemented) & 0x1) == 0)
        return 0;
    // A technology may write the maximum itself: 0xFFFFFFFF saturates instead of wrapping to 0.
    const uint32_t maximum = m_registers.Read32(kStreamSelectorMaximum);
    return maximum == 0xFFFFFFFF ? maximum : maximum + 1;
}

void DeviceModule::ValidateStreamIndex(uint32_t index) const
{
    const uint32_t count = GetNumDataStreams();
    if (index < count)
        return;
    throw zv::ETLInvalidIndex(zv::sprintf("Stream channel ID for channel %u of device '%s' could not be queried as the "
                                          "device only supports %u stream channel%s",
                                          index, GetDeviceID().c_str(), count, count > 1 ? "s" : ""));
}

std::string DeviceModule::GetStreamID(uint32_t index) const
{
    ValidateStreamIndex(index);
    return zv::sprintf("%s_Stream_%u", GetDeviceID().c_str(), index);
}

uint32_t DeviceModule::StreamIndexFromID(const std::string& id) const
{
    const uint32_t index = ParseStreamIndex(id);
    ValidateStreamIndex(index);
    return index;
}

void DeviceModule::ValidateStreamChannelIndex(uint32_t index) const
{
    if (index >= GetNumDataStreams())
        throw zv::ETLInvalidIndex(zv::sprintf("Invalid index(%u) for stream channel creation", index));
    if (!IsOpen())
        throw zv::ETLInvalidParameter("Device is not open");
    std::scoped_lock lock(m_deviceLock);
    if (const auto it = m_streams.find(index); it != m_streams.end())
        throw zv::ETLResourceAlreadyInUse(
            zv::sprintf("Stream channel %u for device '%s' has been created already(handle is 0x%p)", index,
                        GetDeviceID().c_str(), static_cast<void*>(it->second.get())));
}

zv::DataStreamModule* DeviceModule::AddStream(uint32_t index, std::unique_ptr<zv::DataStreamModule> pStream)
{
    std::scoped_lock lock(m_deviceLock);
    if (const auto it = m_streams.find(index); it != m_streams.end())
        throw zv::ETLResourceAlreadyInUse(
            zv::sprintf("Stream channel %u for device '%s' has been created already(handle is 0x%p)", index,
                        GetDeviceID().c_str(), static_cast<void*>(it->second.get())));
    zv::DataStreamModule* pAdded = pStream.get();
    m_streams.emplace(index, std::move(pStream));
    zv::producerRegistries().dataStreams.Enter(pAdded, this);
    return pAdded;
}

void DeviceModule::CloseStream(zv::DataStreamModule* pStream)
{
    std::scoped_lock lock(m_deviceLock);
    const auto it = std::find_if(m_streams.begin(), m_streams.end(),
                                 [&](const auto& entry) { return entry.second.get() == pStream; });
    if (it == m_streams.end())
        throw zv::ETLInvalidParameter("Invalid stream handle(not registered)");
    zv::LiveDataStreamRegistry& registry = zv::producerRegistries().dataStreams;
    registry.Remove(pStream);
    registry.ReleaseNewBufferEvent(pStream);
    // A camera that does not answer still loses the stream: its failure is thrown once the stream is gone.
    std::exception_ptr failure;
    try {
        OnStreamClosing(it->first, pStream);
    } catch (...) {
        failure = std::current_exception();
    }
    pStream->Shutdown();
    // Held until the stream is gone: a port transfer or a wait for a new buffer inside it ends first.
    pStream->GetAccessLock().lockWrite();
    m_streams.erase(it);
    if (failure)
        std::rethrow_exception(failure);
}

void DeviceModule::CloseAllStreams()
{
    std::scoped_lock lock(m_deviceLock);
    while (!m_streams.empty()) {
        try {
            CloseStream(m_streams.begin()->second.get());
        } catch (const zv::Ezv&) {
            // The stream is gone; the camera's failure is dropped.
        }
    }
}

zv::DataStreamModule* DeviceModule::GetStream(uint32_t index) const
{
    std::scoped_lock lock(m_deviceLock);
    const auto it = m_streams.find(index);
    return it == m_streams.end() ? nullptr : it->second.get();
}

void DeviceModule::ThrowIfOpen() const
{
    if (IsOpen())
        throw zv::ETLResourceAlreadyInUse(zv::sprintf("Device '%s' is open already", GetDeviceID().c_str()));
}

void DeviceModule::ThrowIfNotOpen() const
{
    if (!IsOpen())
        throw zv::ETLInvalidParameter(zv::sprintf("Device '%s' is not open", GetDeviceID().c_str()));
}

void DeviceModule::ValidateNetworkInterfaceIndex(uint32_t index) const
{
    if (index < m_networkInterfaceCount)
        return;
    throw zv::ETLInvalidIndex(
        zv::sprintf("Interface index %u is too large for device '%s' as it has reported %u interface%s only.", index,
                    GetDeviceID().c_str(), m_networkInterfaceCount, m_networkInterfaceCount >= 2 ? "s" : ""));
}

uint32_t DeviceModule::RegisterErrorEvent()
{
    if (!SupportsErrorEvents())
        throw zv::ETLNotImplemented(zv::sprintf("Device '%s' does not support error events", GetDeviceID().c_str()));
    std::scoped_lock deviceLock(m_deviceLock);
    if (GetErrorHandler() != nullptr)
        throw zv::ETLResourceAlreadyInUse(
            zv::sprintf("An error event has already been registered for device '%s'", GetDeviceID().c_str()));
    auto pHandler = std::make_unique<ErrorHandler>();
    const uint16_t slot = zv::producerRegistries().errorEvents.registerObject(this);
    m_errorEventSlot = slot;
    std::scoped_lock lock(m_errorHandlerLock);
    m_pErrorHandler = std::move(pHandler);
    return kErrorEventHandleBase + slot;
}

void DeviceModule::UnregisterErrorEvent()
{
    std::scoped_lock deviceLock(m_deviceLock);
    ErrorHandler* pHandler = GetErrorHandler();
    if (pHandler == nullptr)
        throw zv::ETLModuleNotInitialised(
            zv::sprintf("No error event has been registered for device %s at the moment", GetDeviceID().c_str()));
    // A waiter in EventGetData holds the reader side, and EventKill cannot reach it while this call holds the
    // global lock: its wait is ended first. The writer side is held until the handler is gone.
    pHandler->EndWaits();
    pHandler->GetAccessLock().lockWrite();
    if (m_errorEventSlot)
        zv::producerRegistries().errorEvents.unregisterObject(*m_errorEventSlot);
    m_errorEventSlot.reset();
    std::unique_ptr<ErrorHandler> pGone;
    {
        std::scoped_lock lock(m_errorHandlerLock);
        pGone = std::move(m_pErrorHandler);
    }
}

ErrorHandler* DeviceModule::GetErrorHandler() const
{
    std::scoped_lock lock(m_errorHandlerLock);
    return m_pErrorHandler.get();
}

bool DeviceModule::HasErrorHandler() const
{
    std::scoped_lock lock(m_errorHandlerLock);
    return m_pErrorHandler != nullptr;
}

void DeviceModule::PostErrorEvent(GC_ERROR code, const std::string& text)
{
    std::scoped_lock lock(m_errorHandlerLock);
    if (m_pErrorHandler)
        m_pErrorHandler->Post(code, text);
}

void DeviceModule::RemoveDeviceFromListOfOpenDevices(const ILogMsgWriter& log, DeviceModule* pDevice)
{
    if (zv::producerRegistries().openDevices.erase(pDevice) == 0)
        log.writeError("%s: This device was open but was not registered in the list of open devices.\n",
                       "RemoveDeviceFromListOfOpenDevices");
}

void DeviceModule::Shutdown()
{
    std::scoped_lock deviceLock(m_deviceLock);
    CloseAllStreams();
    if (IsOpen()) {
        RemoveDeviceFromListOfOpenDevices(*GetLogWriter(), this);
        Close();
    } else {
        // A device whose camera closed under it stays listed until DevClose; its handle must not outlive it.
        zv::producerRegistries().openDevices.erase(this);
    }
    if (m_pRemotePort) {
        // Held until the port is gone: a transfer that still runs on it ends first.
        m_pRemotePort->GetAccessLock().lockWrite();
        m_pRemotePort.reset();
    }
}

void DeviceModule::SetRemotePort(std::unique_ptr<DevicePort> pPort)
{
    m_pRemotePort = std::move(pPort);
}

uint32_t ParseStreamIndex(const std::string& id)
{
    std::vector<std::string> tokens;
    if (zv::splitString(id, "_", tokens) == 0)
        throw zv::ETLInvalidParameter(
            zv::sprintf("'%s' is not a valid stream identifier(not enough tokens)", id.c_str()));
    const std::string& last = tokens.back();
    if (!std::isdigit(static_cast<unsigned char>(last[0])))
        throw zv::ETLInvalidParameter(
            zv::sprintf("'%s' is not a valid stream identifier(last token must start with a digit)", id.c_str()));
    uint64_t index = 0;
    for (size_t i = 0; i < last.size() && std::isdigit(static_cast<unsigned char>(last[i])); ++i) {
        index = index * 10 + static_cast<uint64_t>(last[i] - '0');
        if (index >= 0xFFFFFFFF)
            return 0xFFFFFFFF;
    }
    return static_cast<uint32_t>(index);
}

zv::VersionInfo ExtractFirmwareVersion(const std::string& text)
{
    constexpr size_t kVersionFieldCount = 4;
    zv::VersionInfo result;
    std::vector<std::string> entries;
    zv::splitString(text, ";", entries);
    for (const std::string& entry : entries) {
        std::vector<std::string> parts;
        if (zv::splitString(entry, "=", parts) != 2 || parts[0] != "FV")
            continue;
        if (result.fromString(parts[1], ".") != kVersionFieldCount)
            result = zv::VersionInfo();
    }
    return result;
}

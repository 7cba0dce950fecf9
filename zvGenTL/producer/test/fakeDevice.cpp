#include "fakeDevice.h"

#include "fakeDataStream.h"

#include "praxen/DevicePort.h"
#include "praxen/InterfaceModule.h"
#include "praxen/eventHandles.h"
#include "praxen/gentlFrame.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace zv::test {

FakeDeviceModule::FakeDeviceModule(InterfaceModule* pParent, const FakeDevice& entry)
    : DeviceModule(pParent), m_initialEntry(entry), m_remoteMemory(kRemoteMemoryBytes, 0)
{
    CreateLogWriter(entry.logWriterBase, entry.logWriterIndex);
    SetRemotePort(std::make_unique<DevicePort>(this, entry.bigEndian));
    SetNetworkInterfaceCount(entry.networkInterfaces);
    for (const auto& [address, value] : entry.remoteRegisters) {
        if (address <= kRemoteMemoryBytes - sizeof(value))
            std::memcpy(m_remoteMemory.data() + address, &value, sizeof(value));
    }
    const uint32_t deviceType = TLTypeFromString(GetTLType());
    WithRegisters([&](RegisterBlock& registers) {
        registers.WriteText(deviceRegisters::kDeviceID, deviceRegisters::kDeviceIDBytes, entry.id);
        registers.WriteText(deviceRegisters::kDeviceVendorName, deviceRegisters::kDeviceVendorNameBytes, entry.vendor);
        registers.WriteText(deviceRegisters::kDeviceModelName, deviceRegisters::kDeviceModelNameBytes, entry.model);
        registers.WriteText(deviceRegisters::kDeviceSerialNumber, deviceRegisters::kDeviceSerialNumberBytes,
                            entry.serial);
        registers.Write32(deviceRegisters::kDeviceType, deviceType);
        registers.Write64(deviceRegisters::kDeviceTimestampFrequency, kTimestampFrequencyHz);
    });
    m_event.SetLogWriter(GetLogWriter());
    if (entry.gvcpClient)
        m_pClient = std::make_unique<GigEVision::GigEVisionClient>(GetLogWriter());
}

FakeDeviceModule::~FakeDeviceModule()
{
    AttachEventSource(nullptr);
    m_event.ClearLogWriter();
    ReleaseRemoteDeviceEventSlot(&m_event);
    Shutdown();
    recordFakeEvent(m_initialEntry.id, "deleted");
}

std::string FakeDeviceModule::GetTLType() const
{
    return GetParentInterface() ? GetParentInterface()->GetTLType() : "Custom";
}

void FakeDeviceModule::OnStreamClosing(uint32_t index, zv::DataStreamModule*)
{
    recordFakeEvent(m_initialEntry.id, "OnStreamClosing(" + std::to_string(index) + ")");
    bool fails = false;
    changeFakeDevice(m_initialEntry.id, [&](FakeDevice& entry) {
        fails = entry.streamClosingFailures > 0;
        if (fails)
            --entry.streamClosingFailures;
    });
    if (fails)
        throw ETLIOError("Device " + m_initialEntry.id + " does not answer");
}

std::string FakeDeviceModule::GetInfoString(DEVICE_INFO_CMD iInfoCmd)
{
    switch (iInfoCmd) {
    case DEVICE_INFO_SERIAL_NUMBER:
        return Entry().serial;
    case DEVICE_INFO_USER_DEFINED_NAME:
        return "";
    case DEVICE_INFO_VERSION:
        return "1.0";
    default:
        return DeviceModule::GetInfoString(iInfoCmd);
    }
}

void FakeDeviceModule::GetInfoValue(DEVICE_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize)
{
    switch (iInfoCmd) {
    case DEVICE_INFO_SERIAL_NUMBER:
    case DEVICE_INFO_USER_DEFINED_NAME:
    case DEVICE_INFO_VERSION:
        CopyStringToUserBuffer(GetInfoString(iInfoCmd), static_cast<char*>(pBuffer), piSize);
        return;
    default:
        DeviceModule::GetInfoValue(iInfoCmd, pBuffer, piSize);
    }
}

bool FakeDeviceModule::Close()
{
    recordFakeEvent(m_initialEntry.id, "Close");
    ThrowIfNotOpen();
    CloseAllStreams();
    SetAccessMode(DEVICE_ACCESS_NONE);
    m_open = false;
    return !Entry().closeFails;
}

zv::DataStreamModule* FakeDeviceModule::CreateStream(uint32_t index)
{
    std::scoped_lock lock(GetDeviceLock());
    ValidateStreamChannelIndex(index);
    const std::string streamID = GetStreamID(index);
    auto pStream = std::make_unique<FakeDataStream>(static_cast<uint16_t>(index), producerLogWriter(), GetTLType(),
                                                    Entry().stream);
    pStream->SetParent(this);
    pStream->Init(streamID);
    return AddStream(index, std::move(pStream));
}

int32_t FakeDeviceModule::GetCurrentAccessStatus()
{
    switch (GetAccessMode()) {
    case DEVICE_ACCESS_READONLY:
        return DEVICE_ACCESS_STATUS_OPEN_READONLY;
    case DEVICE_ACCESS_CONTROL:
    case DEVICE_ACCESS_EXCLUSIVE:
        return DEVICE_ACCESS_STATUS_OPEN_READWRITE;
    default:
        return Entry().accessStatus;
    }
}

uint64_t FakeDeviceModule::GetLinkSpeed()
{
    return Entry().linkSpeed;
}

std::string FakeDeviceModule::GetModelName()
{
    return Entry().model;
}

GC_ERROR FakeDeviceModule::Open(uint32_t accessFlags)
{
    recordFakeEvent(m_initialEntry.id, "Open(" + std::to_string(accessFlags) + ")");
    ThrowIfOpen();
    const FakeDevice entry = Entry();
    if (entry.openRefusal != GC_ERR_SUCCESS)
        return entry.openRefusal;
    if (accessFlags < DEVICE_ACCESS_READONLY || accessFlags > DEVICE_ACCESS_EXCLUSIVE) {
        GetLogWriter()->writeError("%s: Unsupported access mode: 0x%x.\n", "Open", accessFlags);
        return GC_ERR_ACCESS_DENIED;
    }
    SetAccessMode(accessFlags);
    SetStreamChannelCount(entry.streamChannels);
    m_open = true;
    return GC_ERR_SUCCESS;
}

bool FakeDeviceModule::SupportsErrorEvents() const
{
    return Entry().errorEvents;
}

std::string FakeDeviceModule::GetParentInterfaceIPAddress() const
{
    return Entry().parentInterfaceAddress;
}

bool FakeDeviceModule::SupportsMessageChannel() const
{
    return Entry().messageChannel;
}

void FakeDeviceModule::AttachEventSource(Observable<GenTLDeviceEvent::Message>* pSource)
{
    if (m_pEventSource != nullptr)
        m_pEventSource->Detach(&m_event);
    m_pEventSource = pSource;
    if (m_pEventSource != nullptr)
        m_pEventSource->Attach(&m_event);
}

std::string FakeDeviceModule::GetRemotePortID() const
{
    return m_initialEntry.id + "_RemotePort";
}

void FakeDeviceModule::DeviceGetURLs(std::vector<zv::PortURLInfo>& urls)
{
    recordFakeEvent(m_initialEntry.id, "DeviceGetURLs");
    urls.clear();
    for (const FakeManifestEntry& entry : Entry().manifest) {
        zv::PortURLInfo info;
        info.url = entry.url;
        info.schemaVersionPresent = true;
        info.schemaVersionMajor = entry.schemaMajor;
        info.schemaVersionMinor = entry.schemaMinor;
        urls.push_back(info);
    }
}

size_t FakeDeviceModule::RemoteOffset(uint64_t address, size_t size) const
{
    if (address > kRemoteMemoryBytes || size > kRemoteMemoryBytes - address)
        throw ETLInvalidAddress(
            zv::sprintf("Invalid address(0x%lx) or size(%zu) of device %s", address, size, m_initialEntry.id.c_str()));
    return static_cast<size_t>(address);
}

void FakeDeviceModule::ReadRemote(uint64_t address, void* pBuffer, size_t* piSize)
{
    recordFakeEvent(m_initialEntry.id, "ReadRemote");
    if (!GetRemotePort()->HasReadAccess())
        throw ETLAccessDenied(zv::sprintf("No read access to device %s(current access %s)", GetDeviceID().c_str(),
                                          DeviceAccessStatusToString(GetCurrentAccessStatus())));
    std::scoped_lock lock(m_memoryLock);
    const size_t offset = RemoteOffset(address, *piSize);
    std::memcpy(pBuffer, m_remoteMemory.data() + offset, *piSize);
}

void FakeDeviceModule::WriteRemote(uint64_t address, const void* pBuffer, size_t* piSize)
{
    recordFakeEvent(m_initialEntry.id, "WriteRemote");
    std::scoped_lock lock(m_memoryLock);
    const size_t offset = RemoteOffset(address, *piSize);
    std::memcpy(m_remoteMemory.data() + offset, pBuffer, *piSize);
}

std::vector<uint8_t> FakeDeviceModule::RemoteMemory() const
{
    std::scoped_lock lock(m_memoryLock);
    return m_remoteMemory;
}

FakeDevice FakeDeviceModule::Entry() const
{
    FakeDevice entry;
    return findFakeDevice(m_initialEntry.id, entry) ? entry : m_initialEntry;
}

} // namespace zv::test

#pragma once

#include "fakeDeviceEvent.h"
#include "fakeTechnology.h"

#include "praxen/DeviceModule.h"

#include "gentlcommon/GigEVisionClient.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zv::test {

// The device module of a fake camera: opens in the access modes 2 to 4, reports the access status and manifest of
// its FakeDevice entry, keeps the camera's registers in 4 KiB of memory and records what it is asked in the fake
// events.
class FakeDeviceModule : public DeviceModule
{
public:
    static constexpr size_t kRemoteMemoryBytes = 4096;
    static constexpr uint64_t kTimestampFrequencyHz = 1000000000;

    FakeDeviceModule(InterfaceModule* pParent, const FakeDevice& entry);
    ~FakeDeviceModule() override;

    std::string GetTLType() const override;
    void OnStreamClosing(uint32_t index, zv::DataStreamModule* pStream) override;
    // The serial number, user-defined name and version of the entry; the rest from the base.
    std::string GetInfoString(DEVICE_INFO_CMD iInfoCmd) override;
    void GetInfoValue(DEVICE_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize) override;
    bool Close() override;
    zv::DataStreamModule* CreateStream(uint32_t index) override;
    int32_t GetCurrentAccessStatus() override;
    uint64_t GetLinkSpeed() override;
    std::string GetModelName() override;
    bool IsOpen() const override { return m_open.load(); }
    GC_ERROR Open(uint32_t accessFlags) override;
    bool SupportsErrorEvents() const override;
    bool SupportsMessageChannel() const override;
    GenTLDeviceEvent* GetRemoteDeviceEvent() override { return &m_event; }
    // The client of a camera scripted with gvcpClient, never connected by the fake itself.
    GigEVision::GigEVisionClient* GetGVCPClient() const override { return m_pClient.get(); }
    std::string GetParentInterfaceIPAddress() const override;
    std::string GetRemotePortID() const override;
    void DeviceGetURLs(std::vector<zv::PortURLInfo>& urls) override;
    // ETLAccessDenied "No read access to device <ID>(current access <status>)" without read access; a range
    // outside the memory throws ETLInvalidAddress.
    void ReadRemote(uint64_t address, void* pBuffer, size_t* piSize) override;
    void WriteRemote(uint64_t address, const void* pBuffer, size_t* piSize) override;

    // A copy of the camera's memory.
    std::vector<uint8_t> RemoteMemory() const;
    // The transport whose messages feed the event object (borrowed; null detaches); the destructor detaches it.
    void AttachEventSource(Observable<GenTLDeviceEvent::Message>* pSource);

private:
    // The entry as tests left it; the constructor's copy once the entry is gone.
    FakeDevice Entry() const;
    // The offset of size bytes at address inside the memory; ETLInvalidAddress otherwise.
    size_t RemoteOffset(uint64_t address, size_t size) const;

    const FakeDevice m_initialEntry;
    std::atomic<bool> m_open{false};
    // Guards m_remoteMemory.
    mutable std::mutex m_memoryLock;
    std::vector<uint8_t> m_remoteMemory;
    FakeDeviceEvent m_event;
    std::unique_ptr<GigEVision::GigEVisionClient> m_pClient;
    Observable<GenTLDeviceEvent::Message>* m_pEventSource = nullptr;
};

} // namespace zv::test

#pragma once

#include "base/CHandleManager.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

class DeviceModule;
class GenTLDeviceEvent;

namespace zv {

class DataStreamModule;

// The live data streams with the device that opened each (their addresses are the valid data stream handles) and
// the new-buffer event table. Devices change both under their own device lock, which the global producer lock does
// not cover, so a leaf lock of its own serialises every call; nothing else is locked while it is held. Streams
// leave it only under the global producer lock, so a stream found under that lock stays alive while it is held.
class LiveDataStreamRegistry
{
public:
    // Enters pStream with its device unless it is live already.
    void Enter(DataStreamModule* pStream, DeviceModule* pDevice);
    // Removes pStream; true when it was live.
    bool Remove(const DataStreamModule* pStream);
    // The live stream at pHandle and its device; null and null for any other address.
    DataStreamModule* FindStream(const void* pHandle, DeviceModule** ppDevice = nullptr) const;
    size_t Count() const;

    // A slot of the new-buffer event table for pStream; EContainerFull when all 65535 are taken.
    uint16_t RegisterNewBufferEvent(DataStreamModule* pStream);
    // The stream of slot (bits 0-15 of handle); null for a free slot.
    DataStreamModule* FindNewBufferEvent(uint64_t handle) const;
    // Releases the slot of pStream; a stream without one changes nothing.
    void ReleaseNewBufferEvent(const DataStreamModule* pStream);

private:
    // Guards m_streams and m_newBufferEvents.
    mutable std::mutex m_lock;
    std::map<const void*, std::pair<DataStreamModule*, DeviceModule*>> m_streams;
    CHandleManager<DataStreamModule> m_newBufferEvents;
};

// The process-wide registries of the producer's modules; they point to modules they do not own. Created when the
// library is loaded, before any module, and destroyed after the last.
struct ProducerRegistries
{
    // Devices with a registered error event; changed under the global producer lock.
    CHandleManager<DeviceModule> errorEvents;
    LiveDataStreamRegistry dataStreams;
    // The open devices, the device handles of the device, port and event functions; under the global producer lock.
    std::set<DeviceModule*> openDevices;
    // Every device module that an interface lists; under the global producer lock.
    CHandleManager<DeviceModule> deviceModules;
    // Registered remote-device event objects; under the global producer lock.
    CHandleManager<GenTLDeviceEvent> remoteDeviceEvents;
};

ProducerRegistries& producerRegistries();

} // namespace zv

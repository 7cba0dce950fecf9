/*
 * Keeps the live data streams in a table keyed by address, each with the device it was entered
 * with, so that a raw handle can be checked by lookup without being dereferenced. A second table
 * in the same object gives streams numeric slots for their new-buffer events. Each method takes
 * m_lock for its whole body, and the process-wide instance is reached through
 * producerRegistries().
 */
#include "praxen/producerRegistries.h"

namespace zv {

void LiveDataStreamRegistry::Enter(DataStreamModule* pStream, DeviceModule* pDevice)
{
    std::scoped_lock lock(m_lock);
    m_streams.emplace(pStream, std::make_pair(pStream, pDevice));
}

bool LiveDataStreamRegistry::Remove(const DataStreamModule* pStream)
{
    std::scoped_lock lock(m_lock);
    return m_streams.erase(pStream) != 0;
}

DataStreamModule* LiveDataStreamRegistry::FindStream(const void* pHandle, DeviceModule** ppDevice) const
{
    std::scoped_lock lock(m_lock);
    const auto it = m_streams.find(pHandle);
    // ppDevice is optional; on a miss it is set to null as well, so no old value survives.
    if (ppDevice != nullptr)
        *ppDevice = it == m_streams.end() ? nullptr : it->second.second;
    return it == m_streams.end() ? nullptr : it->second.first;
}

size_t LiveDataStreamRegistry::Count() const
{
    std::scoped_lock lock(m_lock);
    return m_streams.size();
}

uint16_t LiveDataStreamRegistry::RegisterNewBufferEvent(DataStreamModule* pStream)
{
    std::scoped_lock lock(m_lock);
    return m_newBufferEvents.registerObject(pStream);
}

DataStreamModule* LiveDataStreamRegistry::FindNewBufferEvent(uint64_t handle) const
{
    std::scoped_lock lock(m_lock);
    return m_newBufferEvents.find(handle);
}

void LiveDataStreamRegistry::ReleaseNewBufferEvent(const DataStreamModule* pStream)
{
    std::scoped_lock lock(m_lock);
    try {
        m_newBufferEvents.unregisterObject(m_newBufferEvents.getHandle(pStream));
    } catch (const EInvalidInputData&) {
        // The stream holds no slot.
    }
}

ProducerRegistries& producerRegistries()
{
    // Constructed on the first call, which C++ makes thread-safe.
    static ProducerRegistries s_registries;
    return s_registries;
}

} // namespace zv

/*
 * Answers port queries for a remote device by forwarding identity, register access and open state
 * to the DeviceModule it points to. The URL list is fetched from that module when first needed and
 * kept under m_cacheLock; ClearURLInfoCache drops it, and the next query fetches it again. Access
 * rights are asked of the module on each call and not stored here.
 */
#include "praxen/DevicePort.h"

#include "praxen/DeviceModule.h"
#include "praxen/stringListHelpers.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/genTLTexts.h"

DevicePort::DevicePort(DeviceModule* pDevice, bool bigEndian) : m_pDevice(pDevice), m_bigEndian(bigEndian) {}

bool DevicePort::HasReadAccess() const
{
    const uint32_t mode = m_pDevice->GetAccessMode();
    return mode == DEVICE_ACCESS_READONLY || mode == DEVICE_ACCESS_CONTROL || mode == DEVICE_ACCESS_EXCLUSIVE;
}

bool DevicePort::HasWriteAccess() const
{
    const uint32_t mode = m_pDevice->GetAccessMode();
    return mode == DEVICE_ACCESS_CONTROL || mode == DEVICE_ACCESS_EXCLUSIVE;
}

std::string DevicePort::GetPortID() const
{
    return m_pDevice->GetRemotePortID();
}

std::string DevicePort::GetTLType() const
{
    return m_pDevice->GetTLType();
}

// Must be called with m_cacheLock held, since it may fill the vector and returns a reference to
// it.
const std::vector<zv::PortURLInfo>& DevicePort::FilledCache()
{
    // A manifest without entries leaves the cache empty, so the next query asks again.
    if (m_urlInfoCache.empty())
        m_pDevice->DeviceGetURLs(m_urlInfoCache);
    return m_urlInfoCache;
}

void DevicePort::GetPortURL(char* pBuffer, size_t* piSize)
{
    std::vector<std::string> urls;
    {
        std::scoped_lock lock(m_cacheLock);
        // A record with schema version 1.1 gets "?SchemaVersion=1.1.0" appended to its url.
        for (const zv::PortURLInfo& info : FilledCache())
            urls.push_back(info.url +
                           zv::sprintf("?SchemaVersion=%u.%u.0", info.schemaVersionMajor, info.schemaVersionMinor));
    }
    if (!urls.empty())
        zv::CopyStringListToUserBuffer(pBuffer, piSize, urls);
}

uint32_t DevicePort::GetNumPortURLs()
{
    std::scoped_lock lock(m_cacheLock);
    return static_cast<uint32_t>(FilledCache().size());
}

const zv::PortURLInfo& DevicePort::GetPortURLInfo(uint32_t index)
{
    std::scoped_lock lock(m_cacheLock);
    // The copy lets the returned reference outlive a cleared cache; the next call overwrites it.
    // An index past the end makes at() throw std::out_of_range.
    m_lastRecord = FilledCache().at(index);
    return m_lastRecord;
}

void DevicePort::Read(uint64_t address, void* pBuffer, size_t* piSize)
{
    m_pDevice->ReadRemote(address, pBuffer, piSize);
}

void DevicePort::Write(uint64_t address, const void* pBuffer, size_t* piSize)
{
    if (!HasWriteAccess())
        throw zv::ETLAccessDenied(zv::sprintf("No write access to device %s(current access %s)",
                                              m_pDevice->GetDeviceID().c_str(),
                                              zv::DeviceAccessStatusToString(m_pDevice->GetCurrentAccessStatus())));
    m_pDevice->WriteRemote(address, pBuffer, piSize);
}

void DevicePort::ClearURLInfoCache()
{
    std::scoped_lock lock(m_cacheLock);
    m_urlInfoCache.clear();
}

bool DevicePort::IsDeviceOpen() const
{
    return m_pDevice->IsOpen();
}

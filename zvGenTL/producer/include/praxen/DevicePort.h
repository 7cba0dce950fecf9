#pragma once

#include "praxen/TransportLayerBasePort.h"

#include "gentlcommon/GenICamURLParser.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class DeviceModule;

// The port of the remote device behind a device module: every transfer goes to the device's technology, writes
// only with write access; the camera's description URLs are read from its manifest once and cached.
class DevicePort : public TransportLayerBasePort
{
public:
    // pDevice: the owner, not owned; bigEndian: the byte order of the camera's registers.
    DevicePort(DeviceModule* pDevice, bool bigEndian);

    // Read: the access mode is DEVICE_ACCESS_READONLY, _CONTROL or _EXCLUSIVE; write: _CONTROL or _EXCLUSIVE.
    bool HasReadAccess() const override;
    bool HasWriteAccess() const override;
    std::string GetModuleName() const override { return "Device"; }
    std::string GetPortID() const override;
    std::string GetPortName() const override { return "Device"; }
    std::string GetTLType() const override;
    // Each cached URL followed by "?SchemaVersion=<major>.<minor>.0", as a GenTL string list; an empty cache
    // leaves buffer and size untouched.
    void GetPortURL(char* pBuffer, size_t* piSize) override;
    uint32_t GetNumPortURLs() override;
    // A copy of the record that stays until the next call, so that a ClearURLInfoCache on a technology thread
    // cannot free it under the caller; callers hold the global producer lock. An index beyond the cache throws
    // std::out_of_range.
    const zv::PortURLInfo& GetPortURLInfo(uint32_t index) override;
    bool IsBigEndian() const override { return m_bigEndian; }
    bool IsAccessAvailable() const override { return true; }
    bool IsAccessImplemented() const override { return true; }
    // The device's ReadRemote; its technology checks the access.
    void Read(uint64_t address, void* pBuffer, size_t* piSize) override;
    // ETLAccessDenied "No write access to device <ID>(current access <status>)" without write access, nothing
    // sent; otherwise the device's WriteRemote.
    void Write(uint64_t address, const void* pBuffer, size_t* piSize) override;

    // The next URL query reads the manifest again.
    void ClearURLInfoCache();
    bool IsDeviceOpen() const;

private:
    // The cached records; reads the manifest first while the cache is empty. With m_cacheLock held.
    const std::vector<zv::PortURLInfo>& FilledCache();

    DeviceModule* const m_pDevice;
    const bool m_bigEndian;
    // Guards m_urlInfoCache and m_lastRecord. A leaf lock: the cache is filled both with the global producer lock
    // held and without it, so it cannot be guarded by that lock without inverting the order against the module's
    // access lock.
    std::mutex m_cacheLock;
    std::vector<zv::PortURLInfo> m_urlInfoCache;
    zv::PortURLInfo m_lastRecord;
};

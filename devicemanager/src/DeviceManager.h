#pragma once

#include "Device.h"
#include "DriverLibAccess.h"
#include "osAbstraction/CSingleWriteMultipleReadAccess.h"
#include "proptree/kelvaneTypes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace zv {

// One open device; owned by the open-device map under its driver handle.
struct ActiveDeviceData
{
    HOBJ hDev = INVALID_ID;
};

// The process-wide state of the device manager. Lock order: m_lock, then m_detectedDevicesLock, then one
// Device's m_lock.
struct DeviceManager
{
    // Guards every member below but the detected-device map; writers: init, close and device-list updates.
    CSingleWriteMultipleReadAccess m_lock;
    HOBJ m_hDrivers = 0;
    HOBJ m_hDevices = 0;
    int32_t m_initCount = 0;
    // Guards m_detectedDevices; taken after m_lock.
    CSingleWriteMultipleReadAccess m_detectedDevicesLock;
    std::map<HOBJ, std::shared_ptr<Device>> m_detectedDevices;
    std::map<int32_t, std::unique_ptr<ActiveDeviceData>> m_openDevices;
    // Ordered by library base name.
    std::map<std::string, std::shared_ptr<DriverLibAccess>> m_drivers;
    // libkelvane's version as found by the first successful DMR_Init: written once, then published through
    // m_isPropertyLibraryVersionKnown, so that DMR_GetVersion reads it without the lock.
    std::string m_propertyLibraryVersion;
    std::atomic<bool> m_isPropertyLibraryVersionKnown{false};

    // "" until the first DMR_Init has found the version; callable from any thread.
    const char* propertyLibraryVersion() const;
    void publishPropertyLibraryVersion(const std::string& version);

    bool isInitialised() const;
    // The DMR_Init sequence after the second-call test; returns the Devices list handle. Rolls back completely
    // before it rethrows.
    HOBJ initialise();
    // The last DMR_Close.
    void tearDown();
    void registerDrivers();
    void registerDriver(const DriverTableEntry& row);
    void updateDetectedDevicesMap();
    void rebuildDriverDeviceLists();
    void deleteDeviceManagerLists();
    // DriverEnumClose of every loaded plug-in in name order, then unload them.
    void closeDrivers();
};

DeviceManager& deviceManager();

// Holds a CSingleWriteMultipleReadAccess as reader or writer for its scope.
class CAccessLockScope
{
public:
    CAccessLockScope(CSingleWriteMultipleReadAccess& lock, bool isWriter) : m_lock(lock)
    {
        if (isWriter)
            m_lock.lockWrite();
        else
            m_lock.lockRead();
    }
    ~CAccessLockScope() { m_lock.unlock(); }
    CAccessLockScope(const CAccessLockScope&) = delete;
    CAccessLockScope& operator=(const CAccessLockScope&) = delete;

private:
    CSingleWriteMultipleReadAccess& m_lock;
};

} // namespace zv

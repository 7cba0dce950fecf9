#pragma once

#include "ActiveDeviceData.h"
#include "Device.h"
#include "DriverLibAccess.h"
#include "osAbstraction/CSingleWriteMultipleReadAccess.h"
#include "proptree/kelvaneTypes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zv {

// The process-wide state of the device manager. Lock order: m_lock, then m_detectedDevicesLock, then one
// Device's m_lock, then m_openDevicesMutex.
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
    // Guards m_openDevices, which exports change and read without m_lock; nothing is called while it is held.
    std::mutex m_openDevicesMutex;
    // Open devices by driver handle.
    std::map<uint32_t, std::shared_ptr<ActiveDeviceData>> m_openDevices;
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
    // The last DMR_Close; every open device closes as closeOpenDevice closes it. Not from within a call into a device.
    void tearDown();
    void registerDrivers();
    void registerDriver(const DriverTableEntry& row);
    void updateDetectedDevicesMap();
    // The detected device of hDev, null when there is none. Callable by readers of m_lock.
    std::shared_ptr<Device> findDevice(HOBJ hDev);
    // The loaded plug-in named by the device's "DriverLib", null when it is not loaded.
    std::shared_ptr<DriverLibAccess> driverOf(const Device& device) const;

    // DMR_OpenDevice and DMR_CloseDevice under the device's m_lock; results as the exports'. The close refuses new
    // calls into the device and waits for those in progress before DriverClose; from within such a call it gives
    // -2128 (DMR_EXECUTION_PROHIBITED).
    int openDevice(Device& device, int32_t* pHDrv);
    int closeOpenDevice(Device& device, int32_t hDrv);
    // DriverClose of the device's plug-in and the reset of its driver handle; logs a plug-in that is not loaded.
    void closeDevice(Device& device, int32_t hDrv);
    // The open device of hDrv, null when none is open under it. The caller keeps the reference while it works.
    std::shared_ptr<ActiveDeviceData> findOpenDevice(int32_t hDrv);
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

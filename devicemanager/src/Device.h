#pragma once

#include "osAbstraction/CCriticalSection.h"
#include "proptree/kelvaneTypes.h"

#include <cstdint>
#include <string>

namespace zv {

// The device manager's view of one detected device, keyed by its handle in "Devices". Lives from its detection to
// the last DMR_Close.
class Device
{
public:
    // Binds the device list behind hDev and the methods of later per-device exports; throws on property-tree errors.
    explicit Device(HOBJ hDev);
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    HOBJ handle() const { return m_hDev; }
    HOBJ deviceList() const { return m_hDeviceList; }
    // The name of the device's entry in "Devices"; names its "_Mutex".
    const std::string& entryName() const { return m_entryName; }
    std::string mutexName() const { return m_entryName + "_Mutex"; }
    // A string property of the device list, read as text; throws when the list has no such entry.
    std::string readText(const char* name) const;

    // The driver handle: -1 while the device is closed. Read and written under m_lock.
    int32_t driverHandle() const { return m_hDrv; }
    void setDriverHandle(int32_t hDrv) { m_hDrv = hDrv; }

    HOBJ setDeviceIDMethod() const { return m_hSetDeviceID; }
    HOBJ updateFirmwareMethod() const { return m_hUpdateFirmware; }
    HOBJ createUserDataMethod() const { return m_hCreateUserData; }
    HOBJ deleteUserDataMethod() const { return m_hDeleteUserData; }
    HOBJ writeUserDataMethod() const { return m_hWriteUserData; }

    // Serialises the per-device exports; taken after the detected-device map's lock.
    CCriticalSection m_lock;

private:
    HOBJ m_hDev;
    HOBJ m_hDeviceList;
    std::string m_entryName;
    int32_t m_hDrv = -1;
    HOBJ m_hSetDeviceID = INVALID_ID;
    HOBJ m_hUpdateFirmware = INVALID_ID;
    HOBJ m_hCreateUserData = INVALID_ID;
    HOBJ m_hDeleteUserData = INVALID_ID;
    HOBJ m_hWriteUserData = INVALID_ID;
};

} // namespace zv

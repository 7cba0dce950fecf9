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

    // The plug-in's per-device methods, called under m_lock. Each returns the method's result, -2127 "Requested
    // function is not available" (nothing called) when the plug-in does not publish it; property-tree errors throw.
    int setDeviceID(int32_t newID) const;
    // A non-zero result is stored as last error "Calling function '<name>' returned <result>".
    int updateFirmware() const;
    int writeUserDataToHardware() const;
    // *phEntry (when not null) receives the handle the plug-in wrote into the in/out record, -1 when none.
    int createUserDataEntry(int32_t* phEntry) const;
    // hEntry must be an entry of the user data's "Entries" list or a component directly inside one; the plug-in
    // gets that entry's index. Any other handle gives -2108 and nothing is called.
    int deleteUserDataEntry(HOBJ hEntry) const;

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
    // The list entry "Entries" of "UserData" that holds the user data entries.
    HOBJ m_hUserDataEntries = INVALID_ID;
};

} // namespace zv

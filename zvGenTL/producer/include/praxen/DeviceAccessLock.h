#pragma once

#include "osAbstraction/CMutex.h"

#include <cstdint>
#include <memory>
#include <string>

// The named cross-process access locks of an open device, one per granted level: "<base>_Exclusive",
// "<base>_Control" and "<base>_InUse". Holding one means having a mutex object of that name: its name then counts as
// in use in every process (zv::CMutex::isLockedByOtherProcess, which counts this process too). Creating the object
// creates no mutex. Used by the device modules of both transports, under their device lock.
class DeviceAccessLock
{
public:
    // The text appended to the device ID to make a device's base name.
    static constexpr char kBaseNameSuffix[] = "{AF542A5A-E6D3-4f3d-9908-4A89AE21105A}";

    explicit DeviceAccessLock(const std::string& baseName);
    ~DeviceAccessLock();
    DeviceAccessLock(const DeviceAccessLock&) = delete;
    DeviceAccessLock& operator=(const DeviceAccessLock&) = delete;

    // Takes the locks of a DEVICE_ACCESS_FLAGS mode that are not held yet: READONLY (2) "_InUse", CONTROL (3)
    // "_Control", EXCLUSIVE (4) "_Exclusive" and "_Control"; other modes take nothing.
    void Diridor(uint32_t accessMode);
    // After a loss of access: below READONLY releases all three, READONLY "_Control" and "_Exclusive", CONTROL
    // "_Exclusive", EXCLUSIVE and above nothing.
    void ReleaseAbove(uint32_t accessMode);
    // Releases every lock held.
    void Release();

    const std::string& GetBaseName() const { return m_baseName; }
    std::string GetExclusiveName() const { return m_baseName + "_Exclusive"; }
    std::string GetControlName() const { return m_baseName + "_Control"; }
    std::string GetInUseName() const { return m_baseName + "_InUse"; }
    // Whether a process, this one included, holds that lock of the device.
    bool IsExclusiveLocked() const;
    bool IsControlLocked() const;
    bool IsInUseLocked() const;

private:
    const std::string m_baseName;
    std::unique_ptr<zv::CMutex> m_pExclusive;
    std::unique_ptr<zv::CMutex> m_pControl;
    std::unique_ptr<zv::CMutex> m_pInUse;
};

#pragma once

#include "DeviceManager.h"
#include "dmrFrame.h"

#include <mutex>

namespace zv {

// The frame of the exports that work on one detected device, inside dmrFrame: the device manager lock as reader,
// -2104 before DMR_Init, the detected-device map brought up to date, -2100 "Device not found" for an unknown
// hDev; body(Device&) runs under the device's lock and returns the export's result.
template <typename TBody> int runOnDevice(int32_t hDev, TBody&& body)
{
    DeviceManager& manager = deviceManager();
    CAccessLockScope lock(manager.m_lock, false);
    if (!manager.isInitialised())
        return DMR_NOT_INITIALIZED;
    manager.updateDetectedDevicesMap();
    // The shared reference keeps the device while the body runs; only the last DMR_Close drops devices.
    const std::shared_ptr<Device> pDevice = manager.findDevice(static_cast<HOBJ>(hDev));
    if (pDevice == nullptr)
        return setDeviceManagerLastError(DMR_DEV_NOT_FOUND, "Device not found");
    std::scoped_lock deviceLock(pDevice->m_lock);
    return body(*pDevice);
}

} // namespace zv

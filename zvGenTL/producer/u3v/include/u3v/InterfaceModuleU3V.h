#pragma once

#include "praxen/InterfaceModule.h"
#include "u3v/osAbstractionUSB.h"

#include <cstdint>
#include <memory>
#include <string>

class DeviceModuleU3V;

// The GenTL interface of one USB host controller: lists the USB3 Vision devices below it. Each device-list update
// first brings cameras in boot-loader mode up, then matches the scanned devices with the modules it has: found again
// (fresh record, URL cache cleared, lost mark cleared), new (a module with the device's process-wide index) or gone
// (deleted, or marked lost while open when lost devices are kept). USB comes from the subclass. Device-list updates
// run under the global producer lock.
class InterfaceModuleU3V : public InterfaceModule
{
public:
    // The pause after a boot-loader upload before the rescan.
    static constexpr uint32_t kBootLoaderPause_ms = 5000;

    explicit InterfaceModuleU3V(const zv::USBHostControllerRecord& controller);

    std::string GetTLType() const override { return "U3V"; }
    std::string GetDisplayName() const override { return m_controller.displayName; }
    // INTERFACE_INFO_NAME: the controller's provider class.
    std::string GetInfoString(INTERFACE_INFO_CMD iInfoCmd) const override;
    void GetInfoValue(INTERFACE_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize) const override;
    INFO_DATATYPE GetInfoDataType(INTERFACE_INFO_CMD iInfoCmd) const override;
    bool UpdateDeviceList(uint64_t timeoutMs) override;
    // The base's selected-device registers, then DeviceType U3V and the selected device's GenCP and USB3 Vision
    // versions, TL version and GUID.
    void UpdateSelectedDeviceInfo() override;

    // The process-wide index of a device GUID: the number of GUIDs seen before it, kept for the process's life.
    static uint64_t DeviceIndexOfGUID(const std::string& guid);
    // Test seam: the pause after a boot-loader upload.
    void SetBootLoaderPauseForTesting(uint32_t pause_ms) { m_bootLoaderPause_ms = pause_ms; }

protected:
    // A new device module for a scanned record; the caller appends it.
    virtual std::unique_ptr<DeviceModuleU3V> CreateDeviceModule(const zv::USBDeviceRecord& record,
                                                                const std::string& serial, uint32_t deviceIndex) = 0;
    // Rebuilds the back end's list of USB devices.
    virtual void UpdateUSBDeviceList(const ILogMsgWriter& log) = 0;
    // Uploads the boot programmer into cameras in boot-loader mode below the controller; how many took it.
    virtual uint32_t UpdateDevicesInBootloaderMode();

private:
    zv::USBHostControllerRecord m_controller;
    uint32_t m_bootLoaderPause_ms = kBootLoaderPause_ms;
};

// "VID%04X_PID%04X_%s" of a scanned record with its serial (string key 11, else key 2).
std::string deviceIDOfRecord(const zv::USBDeviceRecord& record);

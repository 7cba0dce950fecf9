#pragma once

#include "u3v/osAbstractionUSB.h"

#include <cstdint>
#include <string>
#include <vector>

class U3VImpl;

// Brings the own cameras that sit in boot-loader mode below one host controller up: uploads the embedded boot
// programmer into their RAM over vendor control requests, reads every chunk back and starts it. Lives for one
// device-list update of an interface module, on that update's thread; the process-wide libusb adapter must be
// attached.
class Ardex3BootloaderUpdateHandler
{
public:
    // Bytes of one vendor control request.
    static constexpr size_t kChunkSize_bytes = 4096;

    Ardex3BootloaderUpdateHandler() = default;
    virtual ~Ardex3BootloaderUpdateHandler() = default;
    Ardex3BootloaderUpdateHandler(const Ardex3BootloaderUpdateHandler&) = delete;
    Ardex3BootloaderUpdateHandler& operator=(const Ardex3BootloaderUpdateHandler&) = delete;

    // The family's boot loaders, and with production features unlocked the Cypress ROM boot loaders, below the
    // interface; true when every device counted was reachable and updated... as far as the counts go.
    bool UpdateDevicesInBootloaderMode(const std::string& interfaceID, bool areProductionFeaturesUnlocked);
    // false when no device with these IDs is below the interface.
    bool UpdateAllDevices(const std::string& interfaceID, uint32_t vendorID, uint32_t productID, const char* name);
    // Updates every device with these IDs in libusb's list; whether that list had as many as records.
    bool DoUpdateAllDevices(const std::vector<zv::USBDeviceRecord>& records, uint32_t vendorID, uint32_t productID,
                            const char* name);
    // The RAM upload to one device (deviceInfo_ set); true when every chunk was verified and the program started.
    bool UpdateDevice(U3VImpl& device);
    // Devices whose upload succeeded since construction.
    uint32_t GetUpdatedDeviceCount() const { return m_updatedDevices; }

private:
    uint32_t m_updatedDevices = 0;
};

#pragma once

#include "driverframework/DeviceEnumerator.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zv {

class DeviceVirtual;

// The enumerator of the simulated cameras: creates VD000001, VD000002, ... once, as many as "DeviceCount" of the list
// "virelo" in the driver features file asks (2 without it). Construction loads the FreeImage adapter, which decides
// whether image directories may hold PNG, JPEG and TIFF files; destruction releases it.
class VirtualDeviceEnumerator : public DeviceEnumerator
{
public:
    static constexpr int32_t kDefaultDeviceCount = 2;
    static constexpr int32_t kMaxDeviceCount = 999999;
    // Entries of one list of the property tree: indexes 0 to 0xFFFE.
    static constexpr size_t kMaxListEntryCount = 0xFFFF;

    // hDeviceList: the device manager's device list. pLogWriter: the plug-in's writer, not null, not owned; it
    // outlives the enumerator. A FreeImage library that cannot be loaded is written to it as information.
    VirtualDeviceEnumerator(HOBJ hDeviceList, const ILogMsgWriter* pLogWriter);
    // Releases the FreeImage adapter (unloading the library), then deletes the device objects.
    ~VirtualDeviceEnumerator() override;

    // Creates the devices on the first call; every call returns the number of devices held. A device that cannot be
    // created is logged and ends the creation; the devices made before it stay.
    int Enumerate() override;
    // The device whose entry list is named serial; null for none.
    DeviceVirtual* FindDevice(const std::string& serial) const;

    // The number of devices to create for the configured count: at least 1, at most kMaxDeviceCount and at most
    // freeEntryCount, the entries the device list can still take (the list also holds other drivers' devices).
    static int32_t ClampDeviceCount(int32_t configuredCount, size_t freeEntryCount);

private:
    // "DeviceCount" of the features file, kDefaultDeviceCount when the file, the list or the entry is missing or
    // cannot be read.
    int32_t ReadConfiguredDeviceCount() const;
};

} // namespace zv

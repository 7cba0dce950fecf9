#pragma once

#include "driverframework/DeviceBase.h"

#include <cstdint>
#include <string>

namespace zv {

// A simulated camera's entry in the device manager's device list. Everything but the library name is the base's.
class DeviceVirtual : public DeviceBase
{
public:
    // The plug-in's name: driver library, family and family name of every simulated camera.
    static constexpr const char* kDriverLibName = "virelo";
    static constexpr const char* kProduct = "VirtualDevice";
    static constexpr const char* kDeviceVersion = "1982";
    static constexpr int32_t kFirmwareVersion = 666;
    static constexpr int16_t kDefaultRequestCount = 4;

    // The entry of the device at position index (0-based): model name product, family "virelo", state "Present",
    // class "Generic". Throws when the entry cannot be built.
    DeviceVirtual(HOBJ hDeviceList, const std::string& product, const std::string& serial,
                  const std::string& deviceVersion, int32_t firmwareVersion, int32_t index);
    ~DeviceVirtual() override;

    std::string GetDriverLibraryName() const override;
};

} // namespace zv

/*
 * Passes a simulated device's identity on to DeviceBase and adds nothing of its own but the name
 * of the driver library.
 */
#include "virelo/DeviceVirtual.h"

namespace zv {

namespace {

constexpr int32_t kStatePresent = 1;
constexpr int32_t kDeviceClassGeneric = 0;

} // namespace

// The product string fills two base arguments and kDriverLibName three, so a change to either
// shows in several places.
DeviceVirtual::DeviceVirtual(HOBJ hDeviceList, const std::string& product, const std::string& serial,
                             const std::string& deviceVersion, int32_t firmwareVersion, int32_t index)
    : DeviceBase(hDeviceList, product, product, kDriverLibName, kDriverLibName, serial, kDriverLibName, deviceVersion,
                 firmwareVersion, index, kStatePresent, kDeviceClassGeneric, std::string(), std::string(),
                 kDefaultRequestCount)
{
}

DeviceVirtual::~DeviceVirtual() = default;

std::string DeviceVirtual::GetDriverLibraryName() const
{
    return kDriverLibName;
}

} // namespace zv

#pragma once

#include <cstdint>

// What the firmware update and the readers of a firmware archive share.
namespace zv {

// The archive's description of its files.
constexpr const char* kPackageDescriptionName = "packageDescription.xml";
// The device feature with the firmware version, and the hardware revision of a device that reports none.
constexpr const char* kDeviceVersionName = "DeviceVersion";
constexpr const char* kDefaultHardwareRevision = "1.0";
// The progress reported when the operation failed.
constexpr uint32_t kProgressFailed = static_cast<uint32_t>(-1);

} // namespace zv

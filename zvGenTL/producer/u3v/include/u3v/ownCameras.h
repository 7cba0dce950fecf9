#pragma once

#include <cstdint>

// USB IDs of the producer's own USB3 cameras (the zvArdex3 family): configuration values of the producer.
namespace ownCameras {

constexpr uint16_t kFirstUSBVendorID = 0x1AB2;
constexpr uint16_t kSecondUSBVendorID = 0x1AB3;
constexpr uint16_t kArdex3USB3CameraProductID = 0x0301;
// A camera of the family in boot-loader mode (with the first vendor ID).
constexpr uint16_t kArdex3BootLoaderProductID = 0x0300;
// The Cypress ROM boot loader of a camera without a boot loader of its own.
constexpr uint16_t kCypressVendorID = 0x04B4;
constexpr uint16_t kCypressBootLoaderProductID = 0x00F3;

// A USB3 camera of the family: either vendor ID with the family's camera product ID.
constexpr bool isArdex3Camera(uint32_t vendorID, uint32_t productID)
{
    return (vendorID == kFirstUSBVendorID || vendorID == kSecondUSBVendorID) && productID == kArdex3USB3CameraProductID;
}

} // namespace ownCameras

#pragma once

#include "u3v/usbDescriptors.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The USB host controllers of the machine and the USB devices below one of them, each list from a libusb binding
// and context of its own (independent of libusbx::LibraryAdapter): every call loads libusb, creates and exits its
// context and unloads the library again. No shared state; any thread may call. Without a loadable libusb, a
// required libusb function or a libusb context both lists stay empty, without a message.
namespace zv {

// One host controller: a USB bus of libusb's device list.
struct USBHostControllerRecord
{
    // The controller's kernel driver (sysfs), "usb" when unknown.
    std::string name;
    std::string displayName;
    // "%s@%08x" of name and locationID.
    std::string identifier;
    // The controller's subsystem (sysfs), "not found" when unknown.
    std::string providerClass;
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
    // The bus number in the top byte.
    uint32_t locationID = 0;
    // bcdDevice of the bus's root hub, 0 when libusb does not show it.
    uint32_t revision = 0;
};

// The speed index of a device whose speed libusb does not know (or cannot tell).
constexpr uint32_t kUnknownSpeedIndex = 6;

// One USB device below a host controller.
struct USBDeviceRecord
{
    uint32_t vendorID = 0;
    uint32_t productID = 0;
    // libusb speed - 1 (low 0, full 1, high 2, super 3, super plus 4); kUnknownSpeedIndex when unknown.
    uint32_t speedIndex = 0;
    // The form of a locationID in lower-case hexadecimal: "%02x" of the bus, "%x" of each port from the root,
    // padded with '0' on the right to 8 characters.
    std::string location;
    // A key is present only when its string could be read (USBStringKey).
    USBStringMap strings;
    // For devices of class 0xEF/0x02/0x01: the first interface association of the configuration.
    std::vector<USBInterfaceAssociation> interfaceAssociations;
    // Some alternate setting of the active configuration has interface class 0xEF, subclass 0x05.
    bool hasU3VInterface = false;
};

// Clears records and appends one record per USB bus, in the order libusb lists the buses. sysfsRoot is where sysfs
// is mounted (tests give a tree of their own).
size_t getUSBHostControllers(std::vector<USBHostControllerRecord>& records, const std::string& sysfsRoot = "/sys");

// Clears records and appends every device that can be opened, is not a hub, sits on the bus whose "%02x000000"
// equals the last 8 characters of interfaceID and passes both filters (0xFFFFFFFF accepts any ID). A device whose
// active configuration is not 1 is switched to configuration 1. Returns the number of records.
size_t getUSBDevices(const std::string& interfaceID, std::vector<USBDeviceRecord>& records, uint32_t vendorID,
                     uint32_t productID);

// The first candidate of getLibUSBSearchPaths that loads unchanged.
bool findLibUSBPath(std::string& path);

} // namespace zv

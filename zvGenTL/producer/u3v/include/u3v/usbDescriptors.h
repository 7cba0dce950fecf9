#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The walk over the descriptors that libusb leaves unparsed in the extra bytes of a configuration, interface or
// endpoint, and the USB3 Vision descriptors found there. Nothing here reads outside the extra bytes given.
namespace zv {

constexpr uint8_t kUSBDescriptorTypeInterfaceAssociation = 0x0B;
constexpr uint8_t kUSBDescriptorTypeClassSpecific = 0x24;
// Bytes of an interface association descriptor.
constexpr size_t kUSBInterfaceAssociationSize = 8;
// Bytes of the USB3 Vision device information descriptor up to its last string index.
constexpr size_t kU3VDeviceInfoMinimumSize = 19;

// Keys of USBDeviceRecord::strings.
enum USBStringKey : uint32_t
{
    usManufacturer = 0,
    usProduct = 1,
    usSerialNumber = 2,
    usGenCPVersion = 3,
    usU3VVersion = 4,
    usDeviceGUID = 5,
    usVendorName = 6,
    usModelName = 7,
    usFamilyName = 8,
    usDeviceVersion = 9,
    usManufacturerInfo = 10,
    usU3VSerialNumber = 11,
    usUserDefinedName = 12
};

using USBStringMap = std::map<uint32_t, std::string>;

// An interface association descriptor: its eight bytes and the text of its function string.
struct USBInterfaceAssociation
{
    uint8_t bLength = 0;
    uint8_t bDescriptorType = 0;
    uint8_t bFirstInterface = 0;
    uint8_t bInterfaceCount = 0;
    uint8_t bFunctionClass = 0;
    uint8_t bFunctionSubClass = 0;
    uint8_t bFunctionProtocol = 0;
    uint8_t iFunction = 0;
    std::string functionText;
};

// The descriptors of extraLength bytes at extra, each by its bLength, in order. A bLength below 2 or beyond the
// remaining bytes ends the walk; a null extra or a length below 1 holds none.
std::vector<std::span<const unsigned char>> splitDescriptors(const unsigned char* extra, int extraLength);

// The first interface association descriptor (type 0x0B, at least 8 bytes) of the extra bytes; functionText empty.
std::optional<USBInterfaceAssociation> findInterfaceAssociation(const unsigned char* extra, int extraLength);

// Reads the text of a string descriptor index into text; false when it cannot be read.
using USBStringReader = std::function<bool(uint8_t index, std::string& text)>;

// Adds keys 3 to 12 of every USB3 Vision device information descriptor (type 0x24, at least 19 bytes) of the extra
// bytes: keys 3 and 4 the decimal texts of the little-endian 32-bit versions at offsets 3 and 7, keys 5 to 12 the
// strings of the indices at offsets 11 to 18 that readString reads. A key already present is kept.
void addDeviceInformationKeys(const unsigned char* extra, int extraLength, const USBStringReader& readString,
                              USBStringMap& strings);

} // namespace zv

#include "u3v/usbDescriptors.h"

#include "base/textHelpers.h"

namespace zv {

namespace {

// Every descriptor begins with its length and its type.
constexpr size_t kDescriptorHeaderSize = 2;
constexpr size_t kGenCPVersionOffset = 3;
constexpr size_t kU3VVersionOffset = 7;
constexpr size_t kFirstStringIndexOffset = 11;

uint32_t readLittleEndian32(std::span<const unsigned char> bytes, size_t offset)
{
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

} // namespace

std::vector<std::span<const unsigned char>> splitDescriptors(const unsigned char* extra, int extraLength)
{
    std::vector<std::span<const unsigned char>> descriptors;
    if (extra == nullptr || extraLength < 1) {
        return descriptors;
    }
    const std::span<const unsigned char> bytes(extra, static_cast<size_t>(extraLength));
    size_t offset = 0;
    while (bytes.size() - offset >= kDescriptorHeaderSize) {
        const size_t length = bytes[offset];
        if (length < kDescriptorHeaderSize || length > bytes.size() - offset) {
            break;
        }
        descriptors.push_back(bytes.subspan(offset, length));
        offset += length;
    }
    return descriptors;
}

std::optional<USBInterfaceAssociation> findInterfaceAssociation(const unsigned char* extra, int extraLength)
{
    for (const std::span<const unsigned char> descriptor : splitDescriptors(extra, extraLength)) {
        if (descriptor[1] != kUSBDescriptorTypeInterfaceAssociation ||
            descriptor.size() < kUSBInterfaceAssociationSize) {
            continue;
        }
        USBInterfaceAssociation association;
        association.bLength = descriptor[0];
        association.bDescriptorType = descriptor[1];
        association.bFirstInterface = descriptor[2];
        association.bInterfaceCount = descriptor[3];
        association.bFunctionClass = descriptor[4];
        association.bFunctionSubClass = descriptor[5];
        association.bFunctionProtocol = descriptor[6];
        association.iFunction = descriptor[7];
        return association;
    }
    return std::nullopt;
}

void addDeviceInformationKeys(const unsigned char* extra, int extraLength, const USBStringReader& readString,
                              USBStringMap& strings)
{
    for (const std::span<const unsigned char> descriptor : splitDescriptors(extra, extraLength)) {
        if (descriptor[1] != kUSBDescriptorTypeClassSpecific || descriptor.size() < kU3VDeviceInfoMinimumSize) {
            continue;
        }
        strings.try_emplace(usGenCPVersion, zv::sprintf("%u", readLittleEndian32(descriptor, kGenCPVersionOffset)));
        strings.try_emplace(usU3VVersion, zv::sprintf("%u", readLittleEndian32(descriptor, kU3VVersionOffset)));
        for (uint32_t key = usDeviceGUID; key <= usUserDefinedName; ++key) {
            if (strings.count(key) != 0) {
                continue;
            }
            std::string text;
            if (readString(descriptor[kFirstStringIndexOffset + key - usDeviceGUID], text)) {
                strings.emplace(key, std::move(text));
            }
        }
    }
}

} // namespace zv

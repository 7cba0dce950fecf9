#include "u3v/usbDescriptors.h"

#include <cstdlib>
#include <cstring>
#include <memory>

// Input: a 16-bit little-endian extra length (negative ones included; one beyond the bytes that follow is cut to
// them, as libusb never hands out more than it holds), then the extra bytes, copied into an allocation of exactly
// their size so that ASan sees every read outside them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size);

namespace {
volatile size_t g_characterSink = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    constexpr size_t kMaxInputSize = 4096;
    if (size < 2 || size > kMaxInputSize) {
        return 0;
    }
    const size_t byteCount = size - 2;
    int length = static_cast<int16_t>(static_cast<uint16_t>(pData[0] | pData[1] << 8));
    if (length > static_cast<int>(byteCount)) {
        length = static_cast<int>(byteCount);
    }
    std::unique_ptr<unsigned char[]> pExtra;
    if (byteCount != 0) {
        pExtra = std::make_unique<unsigned char[]>(byteCount);
        std::memcpy(pExtra.get(), pData + 2, byteCount);
    }

    size_t walked = 0;
    for (const auto descriptor : zv::splitDescriptors(pExtra.get(), length)) {
        if (descriptor.size() < 2 || descriptor[0] != descriptor.size() || descriptor.data() < pExtra.get() ||
            descriptor.data() + descriptor.size() > pExtra.get() + length) {
            std::abort();
        }
        walked += descriptor.size();
    }
    if (walked > static_cast<size_t>(length < 0 ? 0 : length)) {
        std::abort();
    }

    const auto association = zv::findInterfaceAssociation(pExtra.get(), length);
    if (association && (association->bDescriptorType != zv::kUSBDescriptorTypeInterfaceAssociation ||
                        association->bLength < zv::kUSBInterfaceAssociationSize)) {
        std::abort();
    }

    zv::USBStringMap strings;
    const zv::USBStringReader reader = [](uint8_t index, std::string& text) {
        text = "string " + std::to_string(index);
        return index % 3 != 0;
    };
    zv::addDeviceInformationKeys(pExtra.get(), length, reader, strings);
    size_t characters = 0;
    for (const auto& [key, text] : strings) {
        if (key < zv::usGenCPVersion || key > zv::usUserDefinedName) {
            std::abort();
        }
        for (const char c : text) {
            characters += c != '\0' ? 1 : 0;
        }
    }
    // Keys 3 and 4 come together, from a descriptor that also gave every readable string a chance.
    if (strings.count(zv::usGenCPVersion) != strings.count(zv::usU3VVersion) ||
        (strings.count(zv::usGenCPVersion) == 0 && !strings.empty())) {
        std::abort();
    }
    g_characterSink = characters;
    return 0;
}

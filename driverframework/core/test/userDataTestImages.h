#pragma once

#include "driverframework/userDataImage.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Builders of user data images as devices hold them.
namespace zv::test {

using Bytes = std::vector<uint8_t>;

inline void putLE32(Bytes& image, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        image[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Byte by byte: GCC 12 at -O3 reports a false -Warray-bounds for a range insert into a one-byte vector.
inline void appendText(Bytes& area, const std::string& text)
{
    for (const char c : text) {
        area.push_back(static_cast<uint8_t>(c));
    }
}

// A version 2 record; password only with the password bit.
inline Bytes v2Record(const std::string& name, const std::string& data, uint8_t access,
                      const std::string& password = "")
{
    Bytes record{static_cast<uint8_t>(name.size())};
    appendText(record, name);
    record.push_back(static_cast<uint8_t>(data.size()));
    record.push_back(static_cast<uint8_t>(data.size() >> 8));
    appendText(record, data);
    record.push_back(access);
    if ((access & kUserDataAccessPassword) != 0) {
        record.push_back(static_cast<uint8_t>(password.size()));
        appendText(record, password);
    }
    return record;
}

// A sealed version 2 image of sizeBytes bytes whose area starts with area; areaBytes overrides L.
inline Bytes v2Image(const Bytes& area, size_t sizeBytes = 512, int64_t areaBytes = -1)
{
    Bytes image(sizeBytes, 0);
    std::copy(area.begin(), area.end(), image.begin() + 12);
    const uint32_t length = areaBytes < 0 ? static_cast<uint32_t>(sizeBytes - 12) : static_cast<uint32_t>(areaBytes);
    putLE32(image, 0, kUserDataFormatVersion2);
    putLE32(image, 4, length);
    const size_t crcBytes = std::min<size_t>(length, sizeBytes - 12);
    putLE32(image, 8, static_cast<uint32_t>(crc32(0, image.data() + 12, static_cast<uInt>(crcBytes))));
    return image;
}

inline Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

} // namespace zv::test

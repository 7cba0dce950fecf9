#pragma once

#include <array>
#include <cstdint>

namespace zv {

// The standard CRC-32 (reflected polynomial 0xEDB88320, as zip, zlib and Ethernet use it).
class CCRC32
{
public:
    CCRC32();

    // Each call is a complete computation. Returns 0 with *crc set; 1 when data or crc is null (*crc, when
    // given, is then 0xFFFFFFFF). A length of 0 gives *crc = 0.
    int calculate(const uint8_t* data, uint32_t length, uint32_t* crc) const;

private:
    std::array<uint32_t, 256> m_table;
};

} // namespace zv

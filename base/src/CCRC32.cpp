#include "base/CCRC32.h"

#include <bit>
#include <cstring>

namespace zv {

namespace {

constexpr uint32_t kReflectedPolynomial = 0xEDB88320u;
constexpr uint32_t kInitialRegister = 0xFFFFFFFFu;
constexpr size_t kSliceCount = 8;
static_assert(std::endian::native == std::endian::little, "the sliced CRC loop reads words little-endian");

using SliceTables = std::array<std::array<uint32_t, 256>, kSliceCount>;

// Table 0 is the classic byte table; table k advances a byte that lies k positions further back, so eight bytes
// are folded in one step (slicing-by-8). The result is the same as one table step per byte.
constexpr SliceTables makeSliceTables()
{
    SliceTables tables{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t value = n;
        for (int round = 0; round < 8; ++round)
            value = (value & 1u) ? (value >> 1) ^ kReflectedPolynomial : value >> 1;
        tables[0][n] = value;
    }
    for (uint32_t n = 0; n < 256; ++n)
        for (size_t k = 1; k < kSliceCount; ++k)
            tables[k][n] = (tables[k - 1][n] >> 8) ^ tables[0][tables[k - 1][n] & 0xFFu];
    return tables;
}

constexpr SliceTables kSliceTables = makeSliceTables();

} // namespace

CCRC32::CCRC32() : m_table(kSliceTables[0]) {}

int CCRC32::calculate(const uint8_t* data, uint32_t length, uint32_t* crc) const
{
    if (crc == nullptr)
        return 1;
    *crc = kInitialRegister;
    if (data == nullptr)
        return 1;
    const auto& t = kSliceTables;
    uint32_t reg = kInitialRegister;
    uint32_t i = 0;
    for (; i + kSliceCount <= length; i += kSliceCount) {
        uint32_t low;
        uint32_t high;
        std::memcpy(&low, data + i, sizeof(low));
        std::memcpy(&high, data + i + 4, sizeof(high));
        low ^= reg; // little-endian: the first byte is in the low bits
        reg = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^ t[4][low >> 24] ^
              t[3][high & 0xFFu] ^ t[2][(high >> 8) & 0xFFu] ^ t[1][(high >> 16) & 0xFFu] ^ t[0][high >> 24];
    }
    for (; i < length; ++i)
        reg = m_table[(reg ^ data[i]) & 0xFFu] ^ (reg >> 8);
    *crc = ~reg;
    return 0;
}

} // namespace zv

#pragma once

#include <cstdint>

namespace zv {

// Readers of the two 12-bit packed mono formats: two pixels in three bytes, pixel i starting at byte i + i/2 of
// the row that pRow points to. pixelIndex must be >= 0 and its bytes inside the row.

// ibpfMono12Packed_V1: even pixel b[o] | (b[o+1] & 0x0F) << 8, odd pixel (b[o] >> 4) | b[o+1] << 4.
inline uint16_t ReadMono12Packed_V1Pixel(const uint8_t* pRow, int32_t pixelIndex)
{
    const uint8_t* p = pRow + pixelIndex + pixelIndex / 2;
    if ((pixelIndex & 1) == 0) {
        return static_cast<uint16_t>(p[0] | (p[1] & 0x0F) << 8);
    }
    return static_cast<uint16_t>(p[0] >> 4 | p[1] << 4);
}

// ibpfMono12Packed_V2: even pixel b[o] << 4 | (b[o+1] & 0x0F), odd pixel (b[o] >> 4) | b[o+1] << 4.
inline uint16_t ReadMono12Packed_V2Pixel(const uint8_t* pRow, int32_t pixelIndex)
{
    const uint8_t* p = pRow + pixelIndex + pixelIndex / 2;
    if ((pixelIndex & 1) == 0) {
        return static_cast<uint16_t>(p[0] << 4 | (p[1] & 0x0F));
    }
    return static_cast<uint16_t>(p[0] >> 4 | p[1] << 4);
}

} // namespace zv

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

// Writers of one sample into a 12-bit packed mono stream that pStream points to: bits 0..11 of value go to the bytes
// of pixel i (byte i + i/2 and the next one); bits 12..15 are ignored. The other nibble of a byte that two pixels
// share keeps its value. pixelIndex must be >= 0 and its bytes inside the stream.

// ibpfMono12Packed_V1: even pixel bits 0..7 into b[o], bits 8..11 into the low nibble of b[o+1]; odd pixel bits
// 0..3 into the high nibble of b[o], bits 4..11 into b[o+1].
inline void SetMono12PackedV1Sample(uint8_t* pStream, int64_t pixelIndex, uint16_t value)
{
    uint8_t* p = pStream + pixelIndex + pixelIndex / 2;
    if ((pixelIndex & 1) == 0) {
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>((p[1] & 0xF0) | (value >> 8 & 0x0F));
        return;
    }
    p[0] = static_cast<uint8_t>((p[0] & 0x0F) | (value & 0x0F) << 4);
    p[1] = static_cast<uint8_t>(value >> 4);
}

// ibpfMono12Packed_V2: even pixel bits 4..11 into b[o], bits 0..3 into the low nibble of b[o+1]; odd pixel as V1.
inline void SetMono12PackedV2Sample(uint8_t* pStream, int64_t pixelIndex, uint16_t value)
{
    uint8_t* p = pStream + pixelIndex + pixelIndex / 2;
    if ((pixelIndex & 1) == 0) {
        p[0] = static_cast<uint8_t>(value >> 4);
        p[1] = static_cast<uint8_t>((p[1] & 0xF0) | (value & 0x0F));
        return;
    }
    p[0] = static_cast<uint8_t>((p[0] & 0x0F) | (value & 0x0F) << 4);
    p[1] = static_cast<uint8_t>(value >> 4);
}

// One of the two writers above.
using Mono12PackedSampleWriter = void (*)(uint8_t* pStream, int64_t pixelIndex, uint16_t value);

} // namespace zv

#pragma once

// What a display makes of an image buffer: 8-bit red, green and blue for every pixel of every pixel format the viewer
// shows, the shift that picks which 8 bits of deeper samples are shown, and the layout check that keeps every read
// inside the buffer's pixel data.

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <cstddef>
#include <cstdint>

// Display rows: 3 bytes per pixel, red, green, blue, as wxImage and the GTK bitmaps store them.
struct RgbRows
{
    unsigned char* pFirstRow;
    // Bytes from the start of one row to the next.
    std::ptrdiff_t rowStride;
};

// The largest image a display converts: its bitmap takes 3 bytes per pixel.
constexpr std::int64_t kMaxDisplayPixelCount = std::int64_t{1} << 28;

// The shift value selects how many bit positions less than needed to show the 8 most significant bits are shifted
// out; the menu and the keys keep it within these bounds.
constexpr int kMinShiftValue = 0;
constexpr int kMaxShiftValue = 8;

// Whether the format has a display conversion (Raw, YUV444Planar and undefined values have none).
bool isDisplayablePixelFormat(int pixelFormat);

// Whether every byte the conversion of the buffer reads lies within its iSize bytes from vpData: each row fits in
// its line pitch (pairs of 4:2:2 and groups of 4:1:1 formats rounded up), the last row ends inside the buffer, the
// planes of planar formats (three channel records needed) likewise from their offsets; no negative pitch, size or
// offset. False also for a format without conversion, a buffer without pixel data or a dimension below 1, and an image
// above kMaxDisplayPixelCount pixels.
bool hasDisplayableLayout(const ImageBuffer& buffer);

// The right shift the conversion of the format applies at the shift value: max(N - shiftValue, 0), with N the bits
// above the 8 most significant ones (Mono12: 4, Mono32: 24); 0 for formats without shift.
int appliedShiftFor(int pixelFormat, int shiftValue);

// Converts the buffer into rows (width x height pixels, allocated by the caller), rows shared among the OpenMP
// threads. The applied shift (appliedShiftFor); -1 when the buffer is refused (hasDisplayableLayout), rows untouched.
int convertToRgbRows(const ImageBuffer& buffer, int shiftValue, const RgbRows& rows);

// Bits per channel of the format: Raw 0; the 10-, 12-, 14-, 16- and 32-bit formats their depth; every other value 8.
int channelBitDepth(int pixelFormat);

// The 12-bit value of pixel index of a Mono12Packed_V1 run of gap-free pixels at pData: two pixels in three bytes,
// the even one's low 8 bits first, then its high nibble in the middle byte's low nibble; the odd one's low nibble in
// the middle byte's high nibble, its high 8 bits last.
inline unsigned short mono12PackedV1Pixel(const unsigned char* pData, std::ptrdiff_t index)
{
    const unsigned char* const p = pData + index + index / 2;
    if ((index & 1) == 0)
        return static_cast<unsigned short>(p[0] | ((p[1] & 0x0F) << 8));
    return static_cast<unsigned short>((p[0] >> 4) | (p[1] << 4));
}

// The same for Mono12Packed_V2: the even pixel's high 8 bits first and its low nibble in the middle byte's low nibble;
// the odd pixel's low nibble in the middle byte's high nibble, its high 8 bits last.
inline unsigned short mono12PackedV2Pixel(const unsigned char* pData, std::ptrdiff_t index)
{
    const unsigned char* const p = pData + (3 * index) / 2;
    if ((index & 1) == 0)
        return static_cast<unsigned short>((p[0] << 4) | (p[1] & 0x0F));
    return static_cast<unsigned short>((p[1] << 4) | (p[0] >> 4));
}

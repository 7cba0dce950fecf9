#pragma once

#include "quandor/quandor.h"

#include <cstddef>
#include <cstdint>
#include <string>

// What the media functions (image files, video streams, the legacy image type) read of a caller's ImageBuffer, and
// the check that keeps them inside it. Line y of a packed format starts at vpData + y * channel 0's iLinePitch; line
// y of plane c of a planar format at vpData + channel c's iChannelOffset + y * its iLinePitch; the 12-bit packed
// mono formats are one stream of width * height pixels from vpData.
namespace zv {

// The C interface's name of a TImageBufferPixelFormat value ("ibpfMono8", ...); "" for 19 and for values outside -1
// to 30. Constant text.
const char* getImageBufferPixelFormatName(int value);

// Bytes one pixel of a packed format occupies, rounded up to whole bytes (2 for the 4:2:2 and 4:1:1 formats); 0 for
// the planar, the 12-bit packed and the unknown formats.
int32_t packedBytesPerPixel(TImageBufferPixelFormat format);

// Positions, in samples from the start of a line, of the Y, U and V of pixel x of a packed YUV format (4:2:2 in
// both orders, 4:4:4 in both orders, 4:1:1 U Y0 Y1 V Y2 Y3), 8-bit or 10-bit.
struct YUVPositions
{
    size_t y;
    size_t u;
    size_t v;
};
YUVPositions packedYUVPositions(TImageBufferPixelFormat format, size_t x);

// Throws EDeviceManagerError (-2112, DEV_INPUT_PARAM_INVALID) "Invalid image size (<w> x <h>)" for a width or
// height of 0 or less.
void requirePositiveImageSize(const ImageBuffer& buffer);
// Why the media conversions may not read the buffer, "" when they may: every line of every channel they read of
// the buffer's format must lie inside its iSize bytes at vpData, with width and height above 0, vpData set, a
// channel record for each channel read, and for packed formats a line pitch of at least the bytes of a line.
// Formats the media functions do not know pass; each function refuses them itself.
std::string findImageBufferLayoutFault(const ImageBuffer& buffer);
// Throws EDeviceManagerError (-2112, DEV_INPUT_PARAM_INVALID) with the fault's text when there is one.
void checkImageBufferLayout(const ImageBuffer& buffer);

} // namespace zv

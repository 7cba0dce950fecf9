#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Inputs above this size are ignored: large enough for every header and a few hundred lines of raster.
constexpr size_t kMaxImageFileFuzzInputBytes = 65536;
// Bytes at the start of an input that choose the window instead of becoming file content.
constexpr size_t kImageFileFuzzControlBytes = 5;

// Byte 0 bit 0 selects AOI mode "User", bytes 1 and 2 are the offsets x and y (signed), bytes 3 and 4 the AOI
// width and height of mode "User" (0..255). The rest is written as a ".pgm" and as a ".bmp" file, each read into a
// layout with a buffer of exactly the image's size, and asked for its bits per pixel. False when a read that
// reported success left a layout whose image does not fit its buffer.
bool fuzzImageFile(const uint8_t* pData, size_t size);

} // namespace zv

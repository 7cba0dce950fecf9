#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// One input of the image buffer fuzz target: an ImageBuffer record (format, size, pitches, offsets, iSize) over
// exactly iSize bytes, checked and, where the check admits it, saved to a bitmap, stored into a video stream and
// built into a buffer of the legacy imaging library's stand-in at legacyLibraryPath. False when a conversion fails
// on a record the check admitted.
bool fuzzImageBuffer(const uint8_t* pData, size_t size, const char* legacyLibraryPath);

} // namespace zv

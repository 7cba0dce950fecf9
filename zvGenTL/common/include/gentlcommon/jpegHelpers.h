#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Finds the first start-of-frame marker (FF C0 baseline or FF C2 progressive) of JPEG data and reads the
// big-endian 16-bit height 5 and width 7 bytes after the marker's first byte. 1 with both written when a marker
// is found whose values lie inside the data, else 0 with both untouched; a null pData gives 0. Never reads outside
// pData[0] .. pData[length - 1].
int GetJPEGDimensions(const uint8_t* pData, size_t length, uint32_t& width, uint32_t& height);

} // namespace zv

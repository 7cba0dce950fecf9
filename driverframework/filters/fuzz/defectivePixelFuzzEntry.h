#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Inputs above this size are ignored: the images are small, the lists need no more.
constexpr size_t kMaxDefectivePixelFuzzInputBytes = 4096;

// The input as section bytes: parsed as a calibration data block (the payload must lie inside), loaded as a stored
// pixel list. Then as lists and a filter run: byte 0 selects the mode, byte 1 the format and mosaic, byte 2 how
// many of the following little-endian int32 values are x offsets (the rest are y offsets). The lists are merged
// into the loaded ones and sorted, and the filter runs on a 7 x 5 image. False when an invariant breaks.
bool fuzzDefectivePixelData(const uint8_t* pData, size_t size);

} // namespace zv

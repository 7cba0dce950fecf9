#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Inputs above this size are ignored: device memories are far smaller.
constexpr size_t kMaxUserDataFuzzInputBytes = 1025;

// Byte 0 selects how the rest becomes a user data image: bit 0 writes a format word at offset 0 (bit 1: the
// older layout instead of version 2), bit 2 then also stores the checksum of the claimed record area when that
// lies inside the image. The image is read; what was read is packed into an image of the same size when it
// fits, and read back, which must give the same records. False on a mismatch or a failed seal.
bool fuzzUserDataImage(const uint8_t* pData, size_t size);

} // namespace zv

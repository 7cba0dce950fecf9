#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// The fixed JPEG picture of buffer part 2 (data/bufferPartPicture.jpg, embedded at build time).
extern const uint8_t kBufferPartPicture[];
extern const size_t kBufferPartPictureSize;

} // namespace zv

#pragma once

#include "driverframework/pixelFormats.h"

#include <cstdint>

// The pixel formats of the simulated camera's test modes, shared by request preparation and GenerateImage.
namespace zv {

// Bit depths at which the YUV test modes deliver their 10-bit formats.
bool IsHighTestBitDepth(int32_t bitDepth);
// Mono10, Mono12, Mono14, Mono16 or Mono32 by bitDepth; Mono8 for any other depth.
TImageBufferPixelFormat GetMonoFormatForBitDepth(int32_t bitDepth);
// The modes that draw the built-in picture.
bool IsMovingPictureMode(int32_t testMode);
// The format GenerateImage installs for testMode at bitDepth (the mono format of the depth for the mono and Bayer
// modes, the image directory's fallback and values outside the modes).
TImageBufferPixelFormat GetTestModeFormat(int32_t testMode, int32_t bitDepth);

} // namespace zv

#pragma once

#include "driverframework/pixelFormats.h"

#include <cstdint>
#include <string>

// The GenICam pixel format naming convention (PFNC 2.x codes, with the older GigE Vision names) against the image
// buffer formats of the system. A PFNC code is 32 bits; bits 16 to 23 give the bits a pixel occupies. Only the
// pixel format namespaces GEV (1) and PFNC 32-bit (4) are known; the functions answer every other namespace with
// their "nothing" result. Classes, support and mappings hold for named codes only; a code that no name has is in
// no class. Pure; callable from any thread.
namespace zv {

// The result of PixelFormatFromString for an unknown name or namespace.
constexpr uint32_t kUnknownPixelFormat = 0xFFFFFFFFu;

// The code of a PFNC name or, failing that, of a legacy GigE Vision name; exact, case-sensitive.
uint32_t PixelFormatFromString(int32_t pixelFormatNamespace, const std::string& name);

bool IsBayerPixelFormat(int32_t pixelFormatNamespace, uint64_t code);
// Mono, single colour (R, G, B), single Coord3D coordinate (up to 32 bits) and confidence formats.
bool IsMonoPixelFormat(int32_t pixelFormatNamespace, uint64_t code);
// RGB and BGR in every form, Coord3D_ABC and BiColor formats.
bool IsRGBPixelFormat(int32_t pixelFormatNamespace, uint64_t code);
bool IsYUVPixelFormat(int32_t pixelFormatNamespace, uint64_t code);
// Whether the driver acquires (converts) the format.
bool IsPixelFormatSupported(int32_t pixelFormatNamespace, uint64_t code);

// The Bayer mosaic parity (TBayerMosaicParity) of a Bayer code, -1 for any other code.
int32_t GetBayerParity(int32_t pixelFormatNamespace, uint64_t code);
// "BayerGR" 0, "BayerRG" 1, "BayerBG" 2, "BayerGB" 3, any other text -1.
int32_t BayerParityFromString(const std::string& name);

// The image buffer format of a code. A code without a name gets one by its bits per pixel: for a colour code
// (bits 24 to 31 being 0x02) 24, 32 and 48 give RGB888Packed, RGBx888Packed and RGB161616Packed, for any other
// code 8, 10, 12, 14, 16 and 32 give the Mono format of that depth; anything else is ibpfRaw.
TImageBufferPixelFormat PixelFormatToImageBufferFormat(int32_t pixelFormatNamespace, uint64_t code);
// The code of an image buffer format; the Mono formats with a Bayer variant take parity (0 to 3) to choose it and
// give the Mono code for any other parity. 0 for ibpfAuto, 19 and values above 30.
uint32_t ImageBufferFormatToPixelFormat(int32_t pixelFormatNamespace, TImageBufferPixelFormat format, int32_t parity);

} // namespace zv

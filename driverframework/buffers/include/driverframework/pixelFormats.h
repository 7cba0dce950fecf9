#pragma once

#include <cstdint>
#include <span>
#include <string>

// The image-buffer pixel formats and what each format says about the memory of an image. Every function
// is pure and may be called from any thread. Widths and heights are in pixels, pitches and offsets in
// bytes, all in 32-bit unsigned arithmetic. A value that names no format (anything outside 0..30, and 19)
// throws EImageLayout (-4070) "An unhandled format was encountered in '<function>': <value>"; the two name
// functions accept ibpfAuto as well.
namespace zv {

enum TImageBufferPixelFormat : int32_t
{
    ibpfAuto = -1,
    ibpfRaw = 0,
    ibpfMono8 = 1,
    ibpfMono16 = 2,
    ibpfRGBx888Packed = 3,
    ibpfYUV422Packed = 4,
    ibpfRGBx888Planar = 5,
    ibpfMono10 = 6,
    ibpfMono12 = 7,
    ibpfMono14 = 8,
    ibpfRGB888Packed = 9,
    ibpfYUV444Planar = 10,
    ibpfMono32 = 11,
    ibpfYUV422Planar = 12,
    ibpfRGB101010Packed = 13,
    ibpfRGB121212Packed = 14,
    ibpfRGB141414Packed = 15,
    ibpfRGB161616Packed = 16,
    ibpfYUV422_UYVYPacked = 17,
    ibpfMono12Packed_V2 = 18,
    ibpfYUV422_10Packed = 20,
    ibpfYUV422_UYVY_10Packed = 21,
    ibpfBGR888Packed = 22,
    ibpfBGR101010Packed_V2 = 23,
    ibpfYUV444_UYVPacked = 24,
    ibpfYUV444_UYV_10Packed = 25,
    ibpfYUV444Packed = 26,
    ibpfYUV444_10Packed = 27,
    ibpfMono12Packed_V1 = 28,
    ibpfYUV411_UYYVYY_Packed = 29,
    ibpfRGB888Planar = 30
};

// True for 0..30 but 19.
bool isValidPixelFormat(TImageBufferPixelFormat format);
// The formats an image buffer's "PixelFormat" offers, in the order user interfaces list them.
std::span<const TImageBufferPixelFormat> GetPublishedPixelFormats();

int GetChannelCount(TImageBufferPixelFormat format);
// Whole bytes that hold one pixel (2 for the formats of 1.5 bytes per pixel, 0 for Raw).
int GetBytesPerPixel(TImageBufferPixelFormat format);
// The exact average bytes per pixel.
double GetBytesPerPixelAccurate(TImageBufferPixelFormat format);
// Bit depth of every channel; all channels of a format share it, so channel is not used.
int GetChannelBitDepth(TImageBufferPixelFormat format, int channel = 0);
bool IsRGBFormat(TImageBufferPixelFormat format);
// Single-channel formats count as planar, the 12-bit packed Mono formats do not.
bool IsPlanarFormat(TImageBufferPixelFormat format);
bool IsYUVFormat(TImageBufferPixelFormat format);

// The stripped name for single-channel formats (any channel), "R", "Y", ... for channels 0 to 2 of
// three-channel formats; another channel of those throws EImageLayout
// "Invalid channel(<channel>) encountered in 'GetChannelDesc' for format '<name>'".
std::string GetChannelDesc(TImageBufferPixelFormat format, int channel);
// "ibpfMono8", ...; constant text.
const char* GetPixelFormatAsString(TImageBufferPixelFormat format);
// The name without "ibpf": "Mono8", "Auto", ...; constant text.
const char* GetPixelFormatAsString_Stripped(TImageBufferPixelFormat format);

// Default bytes per line of a channel; 0xFFFFFFFF for a channel YUV422Planar does not have.
uint32_t GetDefaultLinePitch(TImageBufferPixelFormat format, uint32_t width, int channel);
// Bytes from one pixel of the channel to the next.
uint32_t GetPixelPitch(TImageBufferPixelFormat format, int channel);
// Byte offset of a channel from the start of the image, for a layout of channelEntries entries: 0 for
// packed and single-channel formats; for planar formats the plane offset, or 0xFFFFFFFF when the channel
// is negative or not below channelEntries.
uint32_t GetDefaultChannelOffset(TImageBufferPixelFormat format, uint32_t width, uint32_t height, int channelEntries,
                                 int channel);

// width * height * accurate bytes per pixel, halves rounded up, computed without wrapping (a product
// beyond 64 bits gives UINT64_MAX). 0 for Raw.
uint64_t GetRequiredBufferSize(TImageBufferPixelFormat format, uint32_t width, uint32_t height);
// 2^depth - 1; Mono32 gives 0x7FFFFFFF, Raw 0.
uint32_t GetMaxChannelValue(TImageBufferPixelFormat format);
// One channel in 2 whole bytes: Mono10, Mono12, Mono14, Mono16 and the two Mono12 packed formats.
bool IsSingleChannel16BitFormat(TImageBufferPixelFormat format);
// RGB formats of 9 to 16 bits per channel.
bool IsHighBitDepthRGBFormat(TImageBufferPixelFormat format);

} // namespace zv

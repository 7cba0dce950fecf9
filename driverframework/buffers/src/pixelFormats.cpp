/*
 * Answers questions about pixel formats: names, channels, bit depths, pitches, channel offsets and
 * buffer sizes. Plain properties come from one constant table indexed by the format value, family
 * membership from bit masks, and layout rules that depend on width or channel from switches. The
 * lookups go through checkedInfo, which throws EImageLayout for a value without a table row. There
 * is no mutable state, so calls need no order. A new format has to be added to the table, the
 * masks and the switches together.
 */
#include "driverframework/pixelFormats.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"

#include <array>

namespace zv {

namespace {

constexpr int kFormatCount = 31;
// Returned as a pitch or offset when the channel has none in the given format; callers must test
// for it before calculating with the result.
constexpr uint32_t kNoValue = 0xFFFFFFFFu;

struct FormatInfo
{
    const char* name;
    int channels;
    // Whole bytes, so the 12-bit packed mono formats have 2 here and 1.5 in the next field.
    int bytes;
    double accurate;
    // Bits of one channel sample, not of a pixel: ibpfRGB888Packed has 8 here but takes 3 bytes.
    int bits;
    // Channel descriptions 0..2 of three-channel formats; null for single-channel formats.
    const char* desc[3];
};

// Indexed by the format value; entry 19 is not assigned.
constexpr std::array<FormatInfo, kFormatCount> kFormats = {{
    {"ibpfRaw", 1, 0, 0.0, 0, {}},
    {"ibpfMono8", 1, 1, 1.0, 8, {}},
    {"ibpfMono16", 1, 2, 2.0, 16, {}},
    {"ibpfRGBx888Packed", 3, 4, 4.0, 8, {"R", "G", "B"}},
    {"ibpfYUV422Packed", 3, 2, 2.0, 8, {"Y", "U", "V"}},
    {"ibpfRGBx888Planar", 3, 3, 3.0, 8, {"R", "G", "B"}},
    {"ibpfMono10", 1, 2, 2.0, 10, {}},
    {"ibpfMono12", 1, 2, 2.0, 12, {}},
    {"ibpfMono14", 1, 2, 2.0, 14, {}},
    {"ibpfRGB888Packed", 3, 3, 3.0, 8, {"R", "G", "B"}},
    {"ibpfYUV444Planar", 3, 3, 3.0, 8, {"Y", "U", "V"}},
    {"ibpfMono32", 1, 4, 4.0, 32, {}},
    {"ibpfYUV422Planar", 3, 2, 2.0, 8, {"Y", "U", "V"}},
    {"ibpfRGB101010Packed", 3, 6, 6.0, 10, {"R", "G", "B"}},
    {"ibpfRGB121212Packed", 3, 6, 6.0, 12, {"R", "G", "B"}},
    {"ibpfRGB141414Packed", 3, 6, 6.0, 14, {"R", "G", "B"}},
    {"ibpfRGB161616Packed", 3, 6, 6.0, 16, {"R", "G", "B"}},
    {"ibpfYUV422_UYVYPacked", 3, 2, 2.0, 8, {"U", "Y", "V"}},
    {"ibpfMono12Packed_V2", 1, 2, 1.5, 12, {}},
    {nullptr, 0, 0, 0.0, 0, {}},
    {"ibpfYUV422_10Packed", 3, 4, 4.0, 10, {"Y", "U", "V"}},
    {"ibpfYUV422_UYVY_10Packed", 3, 4, 4.0, 10, {"U", "Y", "V"}},
    {"ibpfBGR888Packed", 3, 3, 3.0, 8, {"B", "G", "R"}},
    {"ibpfBGR101010Packed_V2", 3, 4, 4.0, 10, {"B", "G", "R"}},
    {"ibpfYUV444_UYVPacked", 3, 3, 3.0, 8, {"U", "Y", "V"}},
    {"ibpfYUV444_UYV_10Packed", 3, 6, 6.0, 10, {"U", "Y", "V"}},
    {"ibpfYUV444Packed", 3, 3, 3.0, 8, {"Y", "U", "V"}},
    {"ibpfYUV444_10Packed", 3, 6, 6.0, 10, {"Y", "U", "V"}},
    {"ibpfMono12Packed_V1", 1, 2, 1.5, 12, {}},
    {"ibpfYUV411_UYYVYY_Packed", 3, 2, 1.5, 8, {"U", "Y", "V"}},
    {"ibpfRGB888Planar", 3, 3, 3.0, 8, {"R", "G", "B"}},
}};

// Turns a format into its mask bit. The highest format value is 30, so the formats fit into 32
// bits; a value from outside must be checked before it is used as a shift count.
constexpr uint32_t bit(TImageBufferPixelFormat format)
{
    return 1u << static_cast<int>(format);
}

constexpr uint32_t kRGBFormats = bit(ibpfRGBx888Packed) | bit(ibpfRGBx888Planar) | bit(ibpfRGB888Packed) |
                                 bit(ibpfRGB101010Packed) | bit(ibpfRGB121212Packed) | bit(ibpfRGB141414Packed) |
                                 bit(ibpfRGB161616Packed) | bit(ibpfBGR888Packed) | bit(ibpfBGR101010Packed_V2) |
                                 bit(ibpfRGB888Planar);
// Single-channel formats count as planar too, except the two packed 12-bit mono formats.
constexpr uint32_t kPlanarFormats = bit(ibpfRaw) | bit(ibpfMono8) | bit(ibpfMono16) | bit(ibpfRGBx888Planar) |
                                    bit(ibpfMono10) | bit(ibpfMono12) | bit(ibpfMono14) | bit(ibpfYUV444Planar) |
                                    bit(ibpfMono32) | bit(ibpfYUV422Planar) | bit(ibpfRGB888Planar);
constexpr uint32_t kYUVFormats = bit(ibpfYUV422Packed) | bit(ibpfYUV444Planar) | bit(ibpfYUV422Planar) |
                                 bit(ibpfYUV422_UYVYPacked) | bit(ibpfYUV422_10Packed) | bit(ibpfYUV422_UYVY_10Packed) |
                                 bit(ibpfYUV444_UYVPacked) | bit(ibpfYUV444_UYV_10Packed) | bit(ibpfYUV444Packed) |
                                 bit(ibpfYUV444_10Packed) | bit(ibpfYUV411_UYYVYY_Packed);

// The halving of the layout rules works on the value taken as signed and drops the fraction toward zero.
uint32_t halve(uint32_t value)
{
    return static_cast<uint32_t>(static_cast<int32_t>(value) / 2);
}

[[noreturn]] void throwUnhandledFormat(const char* function, TImageBufferPixelFormat format)
{
    throw EImageLayout(
        zv::sprintf("An unhandled format was encountered in '%s': %d", function, static_cast<int>(format)));
}

// Guards the table access: an invalid value throws before it can be used as an index. The function
// argument is the public function's name, which ends up in the error text.
const FormatInfo& checkedInfo(const char* function, TImageBufferPixelFormat format)
{
    if (!isValidPixelFormat(format))
        throwUnhandledFormat(function, format);
    return kFormats[static_cast<size_t>(format)];
}

// The check comes first because it keeps the shift in bit() within range; an invalid format
// therefore throws instead of returning false.
bool isInSet(const char* function, TImageBufferPixelFormat format, uint32_t set)
{
    checkedInfo(function, format);
    return (set & bit(format)) != 0;
}

} // namespace

// Value 19 lies inside the range but is a hole in the table, with a null name, so it has to be
// excluded separately.
bool isValidPixelFormat(TImageBufferPixelFormat format)
{
    return format >= ibpfRaw && format <= ibpfRGB888Planar && static_cast<int>(format) != 19;
}

int GetChannelCount(TImageBufferPixelFormat format)
{
    return checkedInfo("GetChannelCount", format).channels;
}

int GetBytesPerPixel(TImageBufferPixelFormat format)
{
    return checkedInfo("GetBytesPerPixel", format).bytes;
}

double GetBytesPerPixelAccurate(TImageBufferPixelFormat format)
{
    return checkedInfo("GetBytesPerPixelAccurate", format).accurate;
}

// The channel is ignored, since the table holds one depth for all channels of a format.
int GetChannelBitDepth(TImageBufferPixelFormat format, int /*channel*/)
{
    return checkedInfo("GetChannelBitDepth", format).bits;
}

bool IsRGBFormat(TImageBufferPixelFormat format)
{
    return isInSet("IsRGBFormat", format, kRGBFormats);
}

bool IsPlanarFormat(TImageBufferPixelFormat format)
{
    return isInSet("IsPlanarFormat", format, kPlanarFormats);
}

bool IsYUVFormat(TImageBufferPixelFormat format)
{
    return isInSet("IsYUVFormat", format, kYUVFormats);
}

std::string GetChannelDesc(TImageBufferPixelFormat format, int channel)
{
    const FormatInfo& info = checkedInfo("GetChannelDesc", format);
    // Single-channel formats ignore the channel and return the name without its four-character
    // prefix: "ibpfMono8" gives "Mono8".
    if (info.channels == 1)
        return info.name + 4;
    if (channel < 0 || channel > 2)
        throw EImageLayout(zv::sprintf("Invalid channel(%d) encountered in '%s' for format '%s'", channel,
                                       "GetChannelDesc", info.name));
    // The index follows the order in the format's name: channel 1 is "U" for ibpfYUV422Packed but
    // "Y" for ibpfYUV422_UYVYPacked.
    return info.desc[channel];
}

const char* GetPixelFormatAsString(TImageBufferPixelFormat format)
{
    // The table has no row for ibpfAuto, so it is answered before checkedInfo is asked.
    if (format == ibpfAuto)
        return "ibpfAuto";
    return checkedInfo("GetPixelFormatAsString", format).name;
}

const char* GetPixelFormatAsString_Stripped(TImageBufferPixelFormat format)
{
    if (format == ibpfAuto)
        return "Auto";
    // The result points into the table's string literal, so it stays valid and must not be freed.
    return checkedInfo("GetPixelFormatAsString_Stripped", format).name + 4;
}

// Bytes from one line to the next without padding. Only ibpfYUV422Planar depends on the channel.
uint32_t GetDefaultLinePitch(TImageBufferPixelFormat format, uint32_t width, int channel)
{
    checkedInfo("GetDefaultLinePitch", format);
    switch (format) {
    case ibpfRaw:
        return 0;
    case ibpfMono8:
    case ibpfRGBx888Planar:
    case ibpfYUV444Planar:
    case ibpfRGB888Planar:
        return width;
    case ibpfMono16:
    case ibpfYUV422Packed:
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfYUV422_UYVYPacked:
        return 2 * width;
    case ibpfRGB888Packed:
    case ibpfBGR888Packed:
    case ibpfYUV444_UYVPacked:
    case ibpfYUV444Packed:
        return 3 * width;
    case ibpfRGBx888Packed:
    case ibpfMono32:
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
    case ibpfBGR101010Packed_V2:
        return 4 * width;
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
    case ibpfYUV444_UYV_10Packed:
    case ibpfYUV444_10Packed:
        return 6 * width;
    case ibpfMono12Packed_V2:
    case ibpfMono12Packed_V1:
    case ibpfYUV411_UYYVYY_Packed:
        // Equals 1.5 bytes per pixel, rounded down: a width of 5 gives 15 / 2 = 7.
        return halve(3 * width);
    case ibpfYUV422Planar:
        // The chrominance planes have half the horizontal resolution: a width of 640 gives 640,
        // 320 and 320.
        if (channel == 0)
            return width;
        if (channel == 1 || channel == 2)
            return halve(width);
        return kNoValue;
    case ibpfAuto:
        break;
    }
    throwUnhandledFormat("GetDefaultLinePitch", format);
}

// Bytes from one sample of a channel to the next sample of the same channel. The channel matters
// only for the interleaved YUV 4:2:2 and 4:1:1 formats.
uint32_t GetPixelPitch(TImageBufferPixelFormat format, int channel)
{
    checkedInfo("GetPixelPitch", format);
    switch (format) {
    case ibpfRaw:
        return 0;
    case ibpfMono8:
    case ibpfRGBx888Planar:
    case ibpfYUV444Planar:
    case ibpfYUV422Planar:
    case ibpfRGB888Planar:
        return 1;
    case ibpfMono16:
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfMono12Packed_V2:
    case ibpfMono12Packed_V1:
        return 2;
    case ibpfRGB888Packed:
    case ibpfBGR888Packed:
    case ibpfYUV444_UYVPacked:
    case ibpfYUV444Packed:
        return 3;
    case ibpfRGBx888Packed:
    case ibpfMono32:
    case ibpfBGR101010Packed_V2:
        return 4;
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
    case ibpfYUV444_UYV_10Packed:
    case ibpfYUV444_10Packed:
        return 6;
    // Interleaved YUV 4:2:2: luminance steps one sample, chrominance one sample pair.
    case ibpfYUV422Packed:
        return channel == 0 ? 2 : 4;
    case ibpfYUV422_UYVYPacked:
        // Luminance is channel 1 here, because the channels are numbered U, Y, V.
        return channel == 1 ? 2 : 4;
    case ibpfYUV422_10Packed:
        // Samples take two bytes in this format, so both steps are twice those of the 8-bit
        // variant.
        return channel == 0 ? 4 : 8;
    case ibpfYUV422_UYVY_10Packed:
        return channel == 1 ? 4 : 8;
    case ibpfYUV411_UYYVYY_Packed:
        // Six bytes cover four pixels (4 * 1.5), so channels 0 and 2 recur once in each group of
        // six.
        return channel == 1 ? 1 : 6;
    case ibpfAuto:
        break;
    }
    throwUnhandledFormat("GetPixelPitch", format);
}

// Distance of a channel's first byte from the start of the image, assuming planes follow each
// other without padding. channelEntries is the number of channels the caller has room for; only
// planar colour formats look at it.
uint32_t GetDefaultChannelOffset(TImageBufferPixelFormat format, uint32_t width, uint32_t height, int channelEntries,
                                 int channel)
{
    checkedInfo("GetDefaultChannelOffset", format);
    const bool isEntry = channel >= 0 && channel < channelEntries;
    switch (format) {
    case ibpfRGBx888Planar:
    case ibpfYUV444Planar:
    case ibpfRGB888Planar:
        // Full-size planes: at 640 x 480, channel 2 starts at 640 * 480 * 2 = 614400.
        return isEntry ? width * height * static_cast<uint32_t>(channel) : kNoValue;
    case ibpfYUV422Planar:
        if (!isEntry)
            return kNoValue;
        switch (channel) {
        case 0:
            return 0;
        case 1:
            return width * height;
        case 2:
            // One full plane plus a half-size one: at 640 x 480, channel 1 starts at 307200 and
            // channel 2 at 921600 / 2 = 460800.
            return halve(3 * width * height);
        default:
            return kNoValue;
        }
    // Interleaved and single-channel formats give 0 for whatever channel is asked.
    default:
        return 0;
    }
}

uint64_t GetRequiredBufferSize(TImageBufferPixelFormat format, uint32_t width, uint32_t height)
{
    // 64-bit pixel count: sizes reported by devices are checked against this, so it must not wrap.
    const uint64_t pixels = static_cast<uint64_t>(width) * height;
    // Adding 0.5 before the cut rounds half a byte up: 5 x 1 pixels at 1.5 bytes give 7.5 + 0.5 =
    // 8. ibpfRaw has 0 bytes per pixel and so gives 0.
    const double bytes = static_cast<double>(pixels) * GetBytesPerPixelAccurate(format) + 0.5;
    constexpr double kTwoTo64 = 18446744073709551616.0;
    // Converting a double of 2^64 or more to uint64_t is undefined, and the largest width and
    // height can exceed that at several bytes per pixel, so the result is capped.
    if (bytes >= kTwoTo64)
        return UINT64_MAX;
    return static_cast<uint64_t>(bytes);
}

uint32_t GetMaxChannelValue(TImageBufferPixelFormat format)
{
    const int bits = GetChannelBitDepth(format);
    // A shift by 32 would be undefined for a 32-bit value, so 32-bit samples get the largest
    // signed value. Below that, 10 bits give 1024 - 1 = 1023, and ibpfRaw with 0 bits gives 0.
    if (bits >= 32)
        return 0x7FFFFFFFu;
    return (1u << bits) - 1u;
}

// Goes by the bytes per pixel, not the bit depth, so ibpfMono10 qualifies as well as ibpfMono16.
bool IsSingleChannel16BitFormat(TImageBufferPixelFormat format)
{
    return GetChannelCount(format) == 1 && GetBytesPerPixel(format) == 2;
}

bool IsHighBitDepthRGBFormat(TImageBufferPixelFormat format)
{
    if (!IsRGBFormat(format))
        return false;
    const int bits = GetChannelBitDepth(format);
    // Leaves out the 8-bit formats; the BGR format with 10 bits counts, as it belongs to the RGB
    // set.
    return bits >= 9 && bits <= 16;
}

std::span<const TImageBufferPixelFormat> GetPublishedPixelFormats()
{
    // Static storage keeps the returned span valid after the call. The order goes by format
    // family, so a position in this list is not the format's value.
    static constexpr TImageBufferPixelFormat kPublished[] = {
        ibpfRaw,
        ibpfMono8,
        ibpfMono10,
        ibpfMono12,
        ibpfMono12Packed_V1,
        ibpfMono12Packed_V2,
        ibpfMono14,
        ibpfMono16,
        ibpfMono32,
        ibpfBGR888Packed,
        ibpfBGR101010Packed_V2,
        ibpfRGB888Packed,
        ibpfRGB101010Packed,
        ibpfRGB121212Packed,
        ibpfRGB141414Packed,
        ibpfRGB161616Packed,
        ibpfRGBx888Packed,
        ibpfRGB888Planar,
        ibpfRGBx888Planar,
        ibpfYUV411_UYYVYY_Packed,
        ibpfYUV422Packed,
        ibpfYUV422_UYVYPacked,
        ibpfYUV422_10Packed,
        ibpfYUV422_UYVY_10Packed,
        ibpfYUV444_UYVPacked,
        ibpfYUV444_UYV_10Packed,
        ibpfYUV444Packed,
        ibpfYUV444_10Packed,
        ibpfYUV422Planar,
    };
    return kPublished;
}

} // namespace zv

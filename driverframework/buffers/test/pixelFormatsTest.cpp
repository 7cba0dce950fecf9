/*
 * Checks the pixel format functions, and the layouts built on them, against a table of expected
 * values with one row per format. The parameterised test runs a row through the property
 * functions, then allocates layouts to compare sizes, offsets and pitches. Other tests cover what
 * a row does not express: the set of valid values, missing channels, sizes beyond 32 bits and the
 * exceptions for invalid formats. The size columns run in step with kGeometries, while pitches and
 * offsets hold for one geometry, so changing the geometries means changing the size constants as
 * well.
 */
#include "driverframework/pixelFormats.h"

#include "base/Exceptions.h"
#include "driverframework/CImageLayout2D.h"

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace zv;

// Expected as the pitch or offset of a channel that does not exist; 0 could not serve, being the
// valid offset of the first channel.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Geometries of the size columns: odd, even, a single pixel.
struct Geometry
{
    uint32_t width;
    uint32_t height;
};
// Their order fixes the order of the numbers in Sizes: 641 x 3 is 1923 pixels, 640 x 480 is
// 307200.
constexpr std::array<Geometry, 3> kGeometries = {{{641, 3}, {640, 480}, {1, 1}}};
using Sizes = std::array<uint64_t, 3>;
constexpr Sizes kSize1 = {1923, 307200, 1};
constexpr Sizes kSize2 = {3846, 614400, 2};
constexpr Sizes kSize3 = {5769, 921600, 3};
constexpr Sizes kSize4 = {7692, 1228800, 4};
constexpr Sizes kSize6 = {11538, 1843200, 6};
// Three bytes per two pixels: Allocate rounds the pixel count up to pairs, the required size rounds half up.
constexpr Sizes kAllocated1_5 = {2886, 460800, 3};
// 1923 pixels make 962 pairs, so 2886 bytes are allocated, but the required size is 2884.5 rounded
// to 2885. A single pixel gives 3 and 2.
constexpr Sizes kRequired1_5 = {2885, 460800, 2};
// Raw reports zero bytes per pixel, so its required size is 0, although allocating it is expected
// to give one byte per pixel.
constexpr Sizes kNoBytes = {0, 0, 0};

// Pitches are for width 641, offsets for 641 x 3 with the layout's channel entries.
struct PixelFormatCase
{
    // Without the ibpf prefix. It also becomes the test name, so it must be unique and hold only
    // letters, digits and underscores.
    const char* name;
    TImageBufferPixelFormat format;
    int channels;
    // Whole bytes per pixel: 1.5 counts as 2 here and stays exact in accurate.
    int bytes;
    double accurate;
    int bits;
    // The value with all bits of a channel set, such as 1023 for 10 bits; but Mono32 stops at
    // 2147483647, the largest signed 32-bit value, and Raw has 0.
    uint32_t maxValue;
    bool rgb;
    // Also true for the one-channel formats, except the 12-bit packed ones.
    bool planar;
    bool yuv;
    // Goes by the bit depth, 10 to 16 bits, and so includes the packed 12-bit formats but not
    // Mono8 or Mono32.
    bool singleChannel16Bit;
    bool highBitDepthRGB;
    // The channel index follows the format's own order, so index 0 is B in the BGR formats and U
    // in the UYVY ones. One-channel formats repeat the format name.
    std::array<const char*, 3> desc;
    // Bytes per line with fractions dropped: 641 pixels at 1.5 bytes give 961, and a chroma line
    // of YUV422Planar has 320.
    std::array<uint32_t, 3> linePitch;
    // Bytes from one sample of a channel to the next: in YUV422Packed, Y recurs after 2 bytes, but
    // U and V after 4, since two pixels share them.
    std::array<uint32_t, 3> pixelPitch;
    // Four numbers because RGBx888Planar has a fourth plane. YUV422Planar shows the rounding: the
    // U plane takes 1923 / 2 = 961 bytes, not 3 x 320 = 960, so V starts at 2884.
    std::array<uint32_t, 4> offset;
    Sizes allocated;
    // Can be less than allocated: RGBx888Planar requires 5769 bytes for three colour planes but is
    // allocated 7692 for four.
    Sizes required;
};

// clang-format off
const PixelFormatCase kFormatCases[] = {
    {"Raw", ibpfRaw, 1, 0, 0.0, 0, 0, false, true, false, false, false,
     {"Raw", "Raw", "Raw"}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 0}, kSize1, kNoBytes},
    {"Mono8", ibpfMono8, 1, 1, 1.0, 8, 255, false, true, false, false, false,
     {"Mono8", "Mono8", "Mono8"}, {641, 641, 641}, {1, 1, 1}, {0, 0, 0, 0}, kSize1, kSize1},
    {"Mono16", ibpfMono16, 1, 2, 2.0, 16, 65535, false, true, false, true, false,
     {"Mono16", "Mono16", "Mono16"}, {1282, 1282, 1282}, {2, 2, 2}, {0, 0, 0, 0}, kSize2, kSize2},
    {"RGBx888Packed", ibpfRGBx888Packed, 3, 4, 4.0, 8, 255, true, false, false, false, false,
     {"R", "G", "B"}, {2564, 2564, 2564}, {4, 4, 4}, {0, 0, 0, 0}, kSize4, kSize4},
    {"YUV422Packed", ibpfYUV422Packed, 3, 2, 2.0, 8, 255, false, false, true, false, false,
     {"Y", "U", "V"}, {1282, 1282, 1282}, {2, 4, 4}, {0, 0, 0, 0}, kSize2, kSize2},
    {"RGBx888Planar", ibpfRGBx888Planar, 3, 3, 3.0, 8, 255, true, true, false, false, false,
     {"R", "G", "B"}, {641, 641, 641}, {1, 1, 1}, {0, 1923, 3846, 5769}, kSize4, kSize3},
    {"Mono10", ibpfMono10, 1, 2, 2.0, 10, 1023, false, true, false, true, false,
     {"Mono10", "Mono10", "Mono10"}, {1282, 1282, 1282}, {2, 2, 2}, {0, 0, 0, 0}, kSize2, kSize2},
    {"Mono12", ibpfMono12, 1, 2, 2.0, 12, 4095, false, true, false, true, false,
     {"Mono12", "Mono12", "Mono12"}, {1282, 1282, 1282}, {2, 2, 2}, {0, 0, 0, 0}, kSize2, kSize2},
    {"Mono14", ibpfMono14, 1, 2, 2.0, 14, 16383, false, true, false, true, false,
     {"Mono14", "Mono14", "Mono14"}, {1282, 1282, 1282}, {2, 2, 2}, {0, 0, 0, 0}, kSize2, kSize2},
    {"RGB888Packed", ibpfRGB888Packed, 3, 3, 3.0, 8, 255, true, false, false, false, false,
     {"R", "G", "B"}, {1923, 1923, 1923}, {3, 3, 3}, {0, 0, 0, 0}, kSize3, kSize3},
    {"YUV444Planar", ibpfYUV444Planar, 3, 3, 3.0, 8, 255, false, true, true, false, false,
     {"Y", "U", "V"}, {641, 641, 641}, {1, 1, 1}, {0, 1923, 3846, kNone}, kSize3, kSize3},
    {"Mono32", ibpfMono32, 1, 4, 4.0, 32, 2147483647u, false, true, false, false, false,
     {"Mono32", "Mono32", "Mono32"}, {2564, 2564, 2564}, {4, 4, 4}, {0, 0, 0, 0}, kSize4, kSize4},
    {"YUV422Planar", ibpfYUV422Planar, 3, 2, 2.0, 8, 255, false, true, true, false, false,
     {"Y", "U", "V"}, {641, 320, 320}, {1, 1, 1}, {0, 1923, 2884, kNone}, kSize2, kSize2},
    {"RGB101010Packed", ibpfRGB101010Packed, 3, 6, 6.0, 10, 1023, true, false, false, false, true,
     {"R", "G", "B"}, {3846, 3846, 3846}, {6, 6, 6}, {0, 0, 0, 0}, kSize6, kSize6},
    {"RGB121212Packed", ibpfRGB121212Packed, 3, 6, 6.0, 12, 4095, true, false, false, false, true,
     {"R", "G", "B"}, {3846, 3846, 3846}, {6, 6, 6}, {0, 0, 0, 0}, kSize6, kSize6},
    {"RGB141414Packed", ibpfRGB141414Packed, 3, 6, 6.0, 14, 16383, true, false, false, false, true,
     {"R", "G", "B"}, {3846, 3846, 3846}, {6, 6, 6}, {0, 0, 0, 0}, kSize6, kSize6},
    {"RGB161616Packed", ibpfRGB161616Packed, 3, 6, 6.0, 16, 65535, true, false, false, false, true,
     {"R", "G", "B"}, {3846, 3846, 3846}, {6, 6, 6}, {0, 0, 0, 0}, kSize6, kSize6},
    {"YUV422_UYVYPacked", ibpfYUV422_UYVYPacked, 3, 2, 2.0, 8, 255, false, false, true, false, false,
     {"U", "Y", "V"}, {1282, 1282, 1282}, {4, 2, 4}, {0, 0, 0, 0}, kSize2, kSize2},
    {"Mono12Packed_V2", ibpfMono12Packed_V2, 1, 2, 1.5, 12, 4095, false, false, false, true, false,
     {"Mono12Packed_V2", "Mono12Packed_V2", "Mono12Packed_V2"}, {961, 961, 961}, {2, 2, 2}, {0, 0, 0, 0},
     kAllocated1_5, kRequired1_5},
    {"YUV422_10Packed", ibpfYUV422_10Packed, 3, 4, 4.0, 10, 1023, false, false, true, false, false,
     {"Y", "U", "V"}, {2564, 2564, 2564}, {4, 8, 8}, {0, 0, 0, 0}, kSize4, kSize4},
    {"YUV422_UYVY_10Packed", ibpfYUV422_UYVY_10Packed, 3, 4, 4.0, 10, 1023, false, false, true, false, false,
     {"U", "Y", "V"}, {2564, 2564, 2564}, {8, 4, 8}, {0, 0, 0, 0}, kSize4, kSize4},
    {"BGR888Packed", ibpfBGR888Packed, 3, 3, 3.0, 8, 255, true, false, false, false, false,
     {"B", "G", "R"}, {1923, 1923, 1923}, {3, 3, 3}, {0, 0, 0, 0}, kSize3, kSize3},
    {"BGR101010Packed_V2", ibpfBGR101010Packed_V2, 3, 4, 4.0, 10, 1023, true, false, false, false, true,
     {"B", "G", "R"}, {2564, 2564, 2564}, {4, 4, 4}, {0, 0, 0, 0}, kSize4, kSize4},
    {"YUV444_UYVPacked", ibpfYUV444_UYVPacked, 3, 3, 3.0, 8, 255, false, false, true, false, false,
     {"U", "Y", "V"}, {1923, 1923, 1923}, {3, 3, 3}, {0, 0, 0, 0}, kSize3, kSize3},
    {"YUV444_UYV_10Packed", ibpfYUV444_UYV_10Packed, 3, 6, 6.0, 10, 1023, false, false, true, false, false,
     {"U", "Y", "V"}, {3846, 3846, 3846}, {6, 6, 6}, {0, 0, 0, 0}, kSize6, kSize6},
    {"YUV444Packed", ibpfYUV444Packed, 3, 3, 3.0, 8, 255, false, false, true, false, false,
     {"Y", "U", "V"}, {1923, 1923, 1923}, {3, 3, 3}, {0, 0, 0, 0}, kSize3, kSize3},
    {"YUV444_10Packed", ibpfYUV444_10Packed, 3, 6, 6.0, 10, 1023, false, false, true, false, false,
     {"Y", "U", "V"}, {3846, 3846, 3846}, {6, 6, 6}, {0, 0, 0, 0}, kSize6, kSize6},
    {"Mono12Packed_V1", ibpfMono12Packed_V1, 1, 2, 1.5, 12, 4095, false, false, false, true, false,
     {"Mono12Packed_V1", "Mono12Packed_V1", "Mono12Packed_V1"}, {961, 961, 961}, {2, 2, 2}, {0, 0, 0, 0},
     kAllocated1_5, kRequired1_5},
    {"YUV411_UYYVYY_Packed", ibpfYUV411_UYYVYY_Packed, 3, 2, 1.5, 8, 255, false, false, true, false, false,
     {"U", "Y", "V"}, {961, 961, 961}, {6, 1, 6}, {0, 0, 0, 0}, kAllocated1_5, kRequired1_5},
    {"RGB888Planar", ibpfRGB888Planar, 3, 3, 3.0, 8, 255, true, true, false, false, false,
     {"R", "G", "B"}, {641, 641, 641}, {1, 1, 1}, {0, 1923, 3846, kNone}, kSize3, kSize3},
};
// clang-format on

class PixelFormatTable : public ::testing::TestWithParam<PixelFormatCase>
{
};

TEST_P(PixelFormatTable, HasTheSpecifiedProperties)
{
    const PixelFormatCase& c = GetParam();
    const TImageBufferPixelFormat f = c.format;
    EXPECT_EQ(GetPixelFormatAsString(f), "ibpf" + std::string(c.name));
    EXPECT_STREQ(GetPixelFormatAsString_Stripped(f), c.name);
    EXPECT_EQ(GetChannelCount(f), c.channels);
    EXPECT_EQ(GetBytesPerPixel(f), c.bytes);
    // Comparing doubles exactly works because the expected values, such as 1.5, have exact binary
    // forms.
    EXPECT_EQ(GetBytesPerPixelAccurate(f), c.accurate);
    EXPECT_EQ(GetChannelBitDepth(f), c.bits);
    EXPECT_EQ(GetMaxChannelValue(f), c.maxValue);
    EXPECT_EQ(IsRGBFormat(f), c.rgb);
    EXPECT_EQ(IsPlanarFormat(f), c.planar);
    EXPECT_EQ(IsYUVFormat(f), c.yuv);
    EXPECT_EQ(IsSingleChannel16BitFormat(f), c.singleChannel16Bit);
    EXPECT_EQ(IsHighBitDepthRGBFormat(f), c.highBitDepthRGB);
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(GetChannelDesc(f, ch), c.desc[static_cast<size_t>(ch)]) << ch;
        EXPECT_EQ(GetDefaultLinePitch(f, 641, ch), c.linePitch[static_cast<size_t>(ch)]) << ch;
        EXPECT_EQ(GetPixelPitch(f, ch), c.pixelPitch[static_cast<size_t>(ch)]) << ch;
    }
    // One-channel formats ignore the channel index, even one far out of range.
    if (c.channels == 1) {
        EXPECT_EQ(GetChannelDesc(f, 7), c.name);
    }

    // The fourth plane of this format counts as a layout entry but not as a channel.
    const int entries = f == ibpfRGBx888Planar ? 4 : c.channels;
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(GetDefaultChannelOffset(f, 641, 3, entries, ch), c.offset[static_cast<size_t>(ch)]) << ch;

    CImageLayout2D layout(f);
    EXPECT_EQ(layout.GetChannelEntryCount(), entries);
    for (size_t g = 0; g < kGeometries.size(); ++g) {
        const Geometry& geometry = kGeometries[g];
        EXPECT_EQ(GetRequiredBufferSize(f, geometry.width, geometry.height), c.required[g]) << geometry.width;
        // One layout is reused, growing and then shrinking to 1 x 1, so a size left over from an
        // earlier allocation would show.
        layout.Allocate(f, geometry.width, geometry.height);
        EXPECT_EQ(layout.GetImageSize(), c.allocated[g]) << geometry.width;
    }
    // Back to 641 x 3, the geometry of the pitch and offset columns, since the loop ended at 1 x
    // 1.
    layout.Allocate(f, 641, 3);
    for (int ch = 0; ch < entries; ++ch) {
        EXPECT_EQ(layout.GetChannelOffset(ch), c.offset[static_cast<size_t>(ch)]) << ch;
        // linePitch has three numbers, so the pitch of a fourth entry is not compared.
        if (ch < 3) {
            EXPECT_EQ(layout.GetLinePitch(ch), c.linePitch[static_cast<size_t>(ch)]) << ch;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, PixelFormatTable, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PixelFormat, TableCoversEveryValidValue)
{
    std::set<int> covered;
    for (const PixelFormatCase& c : kFormatCases)
        covered.insert(static_cast<int>(c.format));
    // A format listed twice would make the set smaller than the table.
    EXPECT_EQ(covered.size(), 30u);
    // Values without a row, negative ones included, must be reported as invalid.
    for (int value = -3; value < 40; ++value)
        EXPECT_EQ(isValidPixelFormat(static_cast<TImageBufferPixelFormat>(value)), covered.count(value) == 1) << value;
}

TEST(PixelFormat, AutoHasANameOnly)
{
    EXPECT_STREQ(GetPixelFormatAsString(ibpfAuto), "ibpfAuto");
    EXPECT_STREQ(GetPixelFormatAsString_Stripped(ibpfAuto), "Auto");
}

TEST(PixelFormat, YUV422PlanarHasNoFourthChannel)
{
    EXPECT_EQ(GetDefaultLinePitch(ibpfYUV422Planar, 641, 3), kNone);
    EXPECT_EQ(GetDefaultLinePitch(ibpfYUV422Planar, 641, -1), kNone);
    // Passing an entry count of 4 does not create a fourth offset here, unlike for RGBx888Planar.
    EXPECT_EQ(GetDefaultChannelOffset(ibpfYUV422Planar, 641, 3, 4, 3), kNone);
}

TEST(PixelFormat, PlanarOffsetsEndAtTheEntryCount)
{
    // The entry count passed in is the limit: with two entries, channel 2 has no offset, though
    // the format has three channels.
    EXPECT_EQ(GetDefaultChannelOffset(ibpfRGB888Planar, 10, 10, 2, 2), kNone);
    EXPECT_EQ(GetDefaultChannelOffset(ibpfRGB888Planar, 10, 10, 3, -1), kNone);
    // A one-channel format gives 0 even for an index past its entries.
    EXPECT_EQ(GetDefaultChannelOffset(ibpfMono8, 10, 10, 1, 5), 0u);
}

TEST(PixelFormat, InvalidChannelOfAThreeChannelFormatThrows)
{
    for (const int channel : {3, -1}) {
        try {
            GetChannelDesc(ibpfRGB888Packed, channel);
            // FAIL records the failure and returns without throwing this exception type, so the
            // test ends at the first channel that is accepted.
            FAIL() << "no exception for " << channel;
        } catch (const EImageLayout& e) {
            EXPECT_EQ(e.getErrorCode(), -4070);
            EXPECT_EQ(e.getErrorString(), "Invalid channel(" + std::to_string(channel) +
                                              ") encountered in 'GetChannelDesc' for format 'ibpfRGB888Packed'");
        }
    }
}

// The pixel count must not wrap in 32 bits: sizes reported by devices are checked against this.
TEST(PixelFormat, RequiredBufferSizeDoesNotWrap)
{
    // 2^32 pixels would become 0 in 32 bits.
    EXPECT_EQ(GetRequiredBufferSize(ibpfMono8, 65536, 65536), 4294967296u);
    EXPECT_EQ(GetRequiredBufferSize(ibpfRGB161616Packed, 65536, 65536), 6u * 4294967296u);
    // Three pixels take 4.5 bytes, rounded up to 5.
    EXPECT_EQ(GetRequiredBufferSize(ibpfMono12Packed_V1, 3, 1), 5u);
    EXPECT_EQ(GetRequiredBufferSize(ibpfMono12Packed_V1, 4, 1), 6u);
    // Six times (2^32 - 1)^2 does not fit in 64 bits; the result is expected to stop at the
    // maximum.
    EXPECT_EQ(GetRequiredBufferSize(ibpfRGB161616Packed, 0xFFFFFFFFu, 0xFFFFFFFFu), UINT64_MAX);
}

struct InvalidCall
{
    const char* name;
    // True for the functions that have a name for ibpfAuto; -1 is then left out of the values to
    // be rejected.
    bool acceptsAuto;
    std::function<void(TImageBufferPixelFormat)> call;
};

// The other arguments are plain valid ones, so that the format is what causes the exception. The
// names must match the functions, because the expected error text quotes them: GetPixelPitch
// called with 19 must end in 'GetPixelPitch': 19.
const InvalidCall kInvalidCalls[] = {
    {"GetChannelCount", false, [](auto f) { GetChannelCount(f); }},
    {"GetBytesPerPixel", false, [](auto f) { GetBytesPerPixel(f); }},
    {"GetBytesPerPixelAccurate", false, [](auto f) { GetBytesPerPixelAccurate(f); }},
    {"GetChannelBitDepth", false, [](auto f) { GetChannelBitDepth(f); }},
    {"GetChannelDesc", false, [](auto f) { GetChannelDesc(f, 0); }},
    {"GetDefaultLinePitch", false, [](auto f) { GetDefaultLinePitch(f, 10, 0); }},
    {"GetDefaultChannelOffset", false, [](auto f) { GetDefaultChannelOffset(f, 10, 10, 1, 0); }},
    {"GetPixelPitch", false, [](auto f) { GetPixelPitch(f, 0); }},
    {"IsRGBFormat", false, [](auto f) { IsRGBFormat(f); }},
    {"IsPlanarFormat", false, [](auto f) { IsPlanarFormat(f); }},
    {"IsYUVFormat", false, [](auto f) { IsYUVFormat(f); }},
    {"GetPixelFormatAsString", true, [](auto f) { GetPixelFormatAsString(f); }},
    {"GetPixelFormatAsString_Stripped", true, [](auto f) { GetPixelFormatAsString_Stripped(f); }},
};

class PixelFormatInvalid : public ::testing::TestWithParam<InvalidCall>
{
};

TEST_P(PixelFormatInvalid, ThrowsNamingTheFunction)
{
    const InvalidCall& c = GetParam();
    std::vector<int> values = {19, 31, -2, 1000};
    if (!c.acceptsAuto)
        values.push_back(-1);
    for (const int value : values) {
        try {
            c.call(static_cast<TImageBufferPixelFormat>(value));
            FAIL() << "no exception for " << value;
        } catch (const EImageLayout& e) {
            EXPECT_EQ(e.getErrorCode(), -4070);
            EXPECT_EQ(e.getErrorString(),
                      "An unhandled format was encountered in '" + std::string(c.name) + "': " + std::to_string(value));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Functions, PixelFormatInvalid, ::testing::ValuesIn(kInvalidCalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PixelFormat, CompositeFunctionsRejectInvalidFormats)
{
    // For these functions only the exception type is checked, not which function its text names.
    const auto f = static_cast<TImageBufferPixelFormat>(19);
    EXPECT_THROW(GetRequiredBufferSize(f, 1, 1), EImageLayout);
    EXPECT_THROW(GetMaxChannelValue(f), EImageLayout);
    EXPECT_THROW(IsSingleChannel16BitFormat(f), EImageLayout);
    EXPECT_THROW(IsHighBitDepthRGBFormat(f), EImageLayout);
    EXPECT_THROW(GetChannelCount(ibpfAuto), EImageLayout);
}

} // namespace

// Column and row means of an AOI for every pixel format, on images the tests build.
#include "lineProfile.h"
#include "imageSamples.h"
#include "testImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace lineProfileTest {
namespace {

using Profiles = std::vector<std::vector<int>>;
constexpr ProfileDirection kHorizontal = ProfileDirection::horizontal;
constexpr ProfileDirection kVertical = ProfileDirection::vertical;

// The profiles of the AOI, or {} when they could not be computed.
Profiles profilesOf(const TestImage& image, const AnalysisAOI& aoi, int parity, ProfileDirection direction)
{
    const bool isSplit = isBayerMosaicParity(parity) && hasBayerSplit(image.buffer().pixelFormat);
    const int channels = isSplit ? 4 : analysedChannelCount(image.buffer().pixelFormat);
    Profiles profiles(static_cast<size_t>(std::max(channels, 1)),
                      std::vector<int>(static_cast<size_t>(profileDataCount(aoi, direction, isSplit)), -1));
    if (!computeLineProfiles(image.buffer(), aoi, parity, direction, profiles))
        return {};
    return profiles;
}

// The channel records of a packed three-channel image: all at offset 0 with the row's pitch.
std::vector<TestPlane> packedChannels(int pitch)
{
    return {{0, pitch}, {0, pitch}};
}

TEST(LineProfiles, AverageTheColumnsAndRowsOfMono8)
{
    const TestImage image(ibpfMono8, 4, 2, {10, 20, 30, 40, 30, 40, 50, 60}, 4);
    EXPECT_EQ(profilesOf(image, {0, 0, 4, 2}, -1, kHorizontal), (Profiles{{20, 30, 40, 50}}));
    EXPECT_EQ(profilesOf(image, {0, 0, 4, 2}, -1, kVertical), (Profiles{{25, 45}}));
    // An AOI inside a padded image: columns 1 and 2 of row 1.
    const TestImage padded(ibpfMono8, 3, 2, {1, 2, 3, 99, 4, 5, 6, 99}, 4);
    EXPECT_EQ(profilesOf(padded, {1, 1, 2, 1}, -1, kHorizontal), (Profiles{{5, 6}}));
    EXPECT_EQ(profilesOf(padded, {0, 0, 3, 2}, -1, kVertical), (Profiles{{2, 5}}));
}

TEST(LineProfiles, LimitDeeperSamplesToTheirValueRange)
{
    const TestImage mono10(ibpfMono10, 2, 1, samples16({5000, 100}), 4);
    EXPECT_EQ(profilesOf(mono10, {0, 0, 2, 1}, -1, kHorizontal), (Profiles{{1023, 100}}));
    EXPECT_EQ(profilesOf(mono10, {0, 0, 2, 1}, -1, kVertical), (Profiles{{561}}));
    const TestImage rgb12(ibpfRGB121212Packed, 1, 1, samples16({1, 5000, 3}), 6, packedChannels(6));
    EXPECT_EQ(profilesOf(rgb12, {0, 0, 1, 1}, -1, kHorizontal), (Profiles{{3}, {4095}, {1}}));
}

// 40000 rows of 65535 summed to 2.6 x 10^9, beyond the 32-bit sums of old.
TEST(LineProfiles, SumInSixtyFourBits)
{
    const TestImage tall(ibpfMono16, 1, 40000, std::vector<unsigned char>(80000, 0xFF), 2);
    EXPECT_EQ(profilesOf(tall, {0, 0, 1, 40000}, -1, kHorizontal), (Profiles{{65535}}));
    // The same through the per-pixel path of the Bayer split: 20000 rows in each channel of column 0.
    EXPECT_EQ(profilesOf(tall, {0, 0, 1, 40000}, 1, kHorizontal), (Profiles{{65535}, {0}, {65535}, {0}}));
}

TEST(LineProfiles, SplitAMosaicByAbsolutePosition)
{
    // AOI from x 1: column 0 of the AOI is an odd image column (channel 1), column 1 an even one (channel 0).
    const TestImage row(ibpfMono8, 4, 1, {0, 10, 20, 30}, 4);
    EXPECT_EQ(profilesOf(row, {1, 0, 2, 1}, 1, kHorizontal), (Profiles{{20}, {10}, {0}, {0}}));
    // Three rows: every channel is divided by (3 + 1) / 2 = 2, also the one that got a single row.
    const TestImage odd(ibpfMono8, 2, 3, {10, 10, 10, 10, 10, 10}, 2);
    EXPECT_EQ(profilesOf(odd, {0, 0, 2, 3}, 0, kHorizontal), (Profiles{{10}, {10}, {5}, {5}}));
    // Vertically: rows 0 and 1 at position 0, row 2 at position 1, divided by (2 + 1) / 2 = 1.
    EXPECT_EQ(profilesOf(odd, {0, 0, 2, 3}, 0, kVertical), (Profiles{{10, 10}, {10, 10}, {10, 0}, {10, 0}}));
    // A format without the split ignores the parity.
    const TestImage rgb(ibpfRGB888Packed, 1, 1, {3, 2, 1}, 3, packedChannels(3));
    EXPECT_EQ(profilesOf(rgb, {0, 0, 1, 1}, 2, kHorizontal), (Profiles{{1}, {2}, {3}}));
}

struct FormatCase
{
    const char* name;
    int format;
    int width;
    int height;
    std::vector<unsigned char> bytes;
    int pitch;
    std::vector<TestPlane> planes;
    AnalysisAOI aoi;
    Profiles horizontal;
};

class LineProfileFormats : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(LineProfileFormats, TakeEachChannelFromItsSamples)
{
    const FormatCase& c = GetParam();
    const TestImage image(c.format, c.width, c.height, c.bytes, c.pitch, c.planes);
    EXPECT_EQ(profilesOf(image, c.aoi, -1, kHorizontal), c.horizontal);
}

std::vector<unsigned char> concat(std::vector<unsigned char> a, const std::vector<unsigned char>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, LineProfileFormats,
    ::testing::Values(
        FormatCase{"RGB888Packed",
                   ibpfRGB888Packed,
                   2,
                   1,
                   {1, 2, 3, 4, 5, 6},
                   6,
                   packedChannels(6),
                   {0, 0, 2, 1},
                   {{3, 6}, {2, 5}, {1, 4}}},
        FormatCase{"RGBx888Packed",
                   ibpfRGBx888Packed,
                   2,
                   1,
                   {1, 2, 3, 0, 4, 5, 6, 0},
                   8,
                   packedChannels(8),
                   {1, 0, 1, 1},
                   {{6}, {5}, {4}}},
        FormatCase{"BGR888Packed",
                   ibpfBGR888Packed,
                   1,
                   2,
                   {1, 2, 3, 5, 6, 7},
                   3,
                   packedChannels(3),
                   {0, 0, 1, 2},
                   {{3}, {4}, {5}}},
        FormatCase{"RGB161616Packed",
                   ibpfRGB161616Packed,
                   1,
                   1,
                   samples16({100, 200, 60000}),
                   6,
                   packedChannels(6),
                   {0, 0, 1, 1},
                   {{60000}, {200}, {100}}},
        FormatCase{"BGR101010Packed_V2",
                   ibpfBGR101010Packed_V2,
                   1,
                   1,
                   words32({(3u << 20) | (2u << 10) | 1u}),
                   4,
                   packedChannels(4),
                   {0, 0, 1, 1},
                   {{1}, {2}, {3}}},
        // Planes 2 x 2 at 0, 4 and 8; channel p is plane p.
        FormatCase{"RGB888Planar",
                   ibpfRGB888Planar,
                   2,
                   2,
                   {1, 3, 5, 7, 10, 30, 50, 70, 100, 0, 200, 0},
                   2,
                   {{4, 2}, {8, 2}},
                   {0, 0, 2, 2},
                   {{3, 5}, {30, 50}, {150, 0}}},
        // Width 8: chroma planes of 4 columns; AOI columns 5 and 6 read chroma columns 2 and 3.
        FormatCase{"YUV422PlanarChromaOfThePair",
                   ibpfYUV422Planar,
                   8,
                   1,
                   {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 20, 21, 22, 23},
                   8,
                   {{8, 4}, {12, 4}},
                   {5, 0, 2, 1},
                   {{5, 6}, {12, 13}, {22, 23}}},
        // Y0 U Y1 V: pixels 0 and 1 share U 50 and V 60; pixel 2 starts the next pair.
        FormatCase{"YUV422Packed",
                   ibpfYUV422Packed,
                   4,
                   1,
                   {10, 50, 20, 60, 30, 70, 40, 80},
                   8,
                   packedChannels(8),
                   {1, 0, 2, 1},
                   {{20, 30}, {50, 70}, {60, 80}}},
        FormatCase{"YUV422_UYVYPacked",
                   ibpfYUV422_UYVYPacked,
                   2,
                   1,
                   {50, 10, 60, 20},
                   4,
                   packedChannels(4),
                   {0, 0, 2, 1},
                   {{50, 50}, {10, 20}, {60, 60}}},
        FormatCase{"YUV422_10Packed",
                   ibpfYUV422_10Packed,
                   2,
                   1,
                   samples16({1000, 500, 900, 600}),
                   8,
                   packedChannels(8),
                   {1, 0, 1, 1},
                   {{900}, {500}, {600}}},
        FormatCase{"YUV422_UYVY_10Packed",
                   ibpfYUV422_UYVY_10Packed,
                   2,
                   1,
                   samples16({500, 1000, 600, 900}),
                   8,
                   packedChannels(8),
                   {1, 0, 1, 1},
                   {{500}, {900}, {600}}},
        FormatCase{"YUV444_UYVPacked",
                   ibpfYUV444_UYVPacked,
                   1,
                   1,
                   {1, 2, 3},
                   3,
                   packedChannels(3),
                   {0, 0, 1, 1},
                   {{1}, {2}, {3}}},
        FormatCase{"YUV444_10PackedNotLimited",
                   ibpfYUV444_10Packed,
                   1,
                   1,
                   samples16({1, 2000, 3}),
                   6,
                   packedChannels(6),
                   {0, 0, 1, 1},
                   {{1}, {2000}, {3}}},
        // U Y0 Y1 V Y2 Y3: pixels 2 and 3 take the group's U 5 and V 6.
        FormatCase{"YUV411_UYYVYY_Packed",
                   ibpfYUV411_UYYVYY_Packed,
                   4,
                   1,
                   {5, 10, 20, 6, 30, 40},
                   6,
                   packedChannels(6),
                   {2, 0, 2, 1},
                   {{5, 5}, {30, 40}, {6, 6}}},
        // Pixels 0 and 1: 0x123 and 0x456 in both packings.
        FormatCase{
            "Mono12Packed_V1", ibpfMono12Packed_V1, 2, 1, {0x23, 0x61, 0x45}, 3, {}, {0, 0, 2, 1}, {{0x123, 0x456}}},
        FormatCase{
            "Mono12Packed_V2", ibpfMono12Packed_V2, 2, 1, {0x12, 0x63, 0x45}, 3, {}, {0, 0, 2, 1}, {{0x123, 0x456}}},
        FormatCase{"Mono12PackedRowsAreContiguous",
                   ibpfMono12Packed_V2,
                   2,
                   2,
                   concat({0x12, 0x63, 0x45}, {0x01, 0x02, 0x03}),
                   99,
                   {},
                   {0, 1, 2, 1},
                   {{0x012, 0x030}}},
        FormatCase{"YUV422PackedOnePixelWide",
                   ibpfYUV422Packed,
                   1,
                   2,
                   {10, 50, 0, 0, 20, 60, 0, 0},
                   4,
                   packedChannels(4),
                   {0, 0, 1, 2},
                   {{0}, {0}, {0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineProfiles, RefuseFormatsAndLayoutsTheyCannotRead)
{
    const TestImage mono32(ibpfMono32, 1, 1, words32({7}), 4);
    EXPECT_EQ(profilesOf(mono32, {0, 0, 1, 1}, -1, kHorizontal), Profiles{});
    const TestImage raw(ibpfRaw, 1, 1, {7}, 1);
    EXPECT_EQ(profilesOf(raw, {0, 0, 1, 1}, -1, kHorizontal), Profiles{});
    const TestImage yuv444Planar(ibpfYUV444Planar, 1, 1, {1, 2, 3}, 1, {{1, 1}, {2, 1}});
    EXPECT_EQ(profilesOf(yuv444Planar, {0, 0, 1, 1}, -1, kHorizontal), Profiles{});
    // A pitch the rows do not fit in, a size one byte short, a colour image with a single channel record.
    const TestImage shortPitch(ibpfMono16, 4, 2, std::vector<unsigned char>(16), 4);
    EXPECT_EQ(profilesOf(shortPitch, {0, 0, 4, 2}, -1, kHorizontal), Profiles{});
    const TestImage shortSize(ibpfMono8, 4, 2, std::vector<unsigned char>(8), 4, {}, 7);
    EXPECT_EQ(profilesOf(shortSize, {0, 0, 4, 2}, -1, kVertical), Profiles{});
    const TestImage oneChannel(ibpfRGB888Packed, 1, 1, {1, 2, 3}, 3);
    EXPECT_EQ(profilesOf(oneChannel, {0, 0, 1, 1}, -1, kHorizontal), Profiles{});
    // An AOI beyond the image.
    const TestImage mono8(ibpfMono8, 4, 2, std::vector<unsigned char>(8, 1), 4);
    EXPECT_EQ(profilesOf(mono8, {2, 0, 3, 2}, -1, kHorizontal), Profiles{});
}

TEST(LineProfiles, LeaveEveryEntryAtZeroWhenRefused)
{
    const TestImage mono32(ibpfMono32, 2, 1, words32({7, 8}), 8);
    Profiles profiles{{5, 5}};
    EXPECT_FALSE(computeLineProfiles(mono32.buffer(), {0, 0, 2, 1}, -1, kHorizontal, profiles));
    EXPECT_EQ(profiles, (Profiles{{0, 0}}));
    // Too few entries for the data count.
    const TestImage mono8(ibpfMono8, 2, 1, {1, 2}, 2);
    Profiles tooShort{{9}};
    EXPECT_FALSE(computeLineProfiles(mono8.buffer(), {0, 0, 2, 1}, -1, kHorizontal, tooShort));
}

TEST(ProfileDataCount, HalvesAndRoundsUpWithASplit)
{
    EXPECT_EQ(profileDataCount({0, 0, 5, 3}, kHorizontal, false), 5);
    EXPECT_EQ(profileDataCount({0, 0, 5, 3}, kHorizontal, true), 3);
    EXPECT_EQ(profileDataCount({0, 0, 5, 3}, kVertical, true), 2);
}

} // namespace
} // namespace lineProfileTest

// What every analysis plot computes before the pixels: the AOI, the drawing window, value ranges, channel colours.
#include "imageAnalysis.h"

#include <gtest/gtest.h>

#include <string>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace imageAnalysisTest {
namespace {

// One request against the stored AOI of an 800 x 600 image. A negative x or y, and a width or
// height of zero or less, keep the stored value.
struct AOICase
{
    const char* name;
    AnalysisAOI stored;
    AnalysisAOI requested;
    bool isFullMode;
    AnalysisAOI expected;
    // Relative to the stored AOI, not to the request: a request that was cut back to what is
    // stored counts as unchanged.
    bool isChanged;
};

class AnalysisAOIValidation : public ::testing::TestWithParam<AOICase>
{
};

TEST_P(AnalysisAOIValidation, KeepsTheAOIInsideThe800x600Image)
{
    const AOICase& c = GetParam();
    const AOIValidation result = validateAnalysisAOI(c.stored, c.requested, 800, 600, c.isFullMode);
    EXPECT_EQ(result.aoi, c.expected);
    EXPECT_EQ(result.isChanged, c.isChanged);
}

constexpr AnalysisAOI kDefault{0, 0, 640, 480};

// The origin is settled before the size. An origin at or past the edge, such as 800, falls back to
// 0; after that the size is cut at the edge, so x = 700 with width 200 leaves 100. Stored values
// pass the same checks, which matters when the image has become smaller: 100 + 750 exceeds 800 and
// leaves 700. Full mode ignores the request altogether.
INSTANTIATE_TEST_SUITE_P(
    Requests, AnalysisAOIValidation,
    ::testing::Values(
        AOICase{"DefaultFits", kDefault, kDefault, false, kDefault, false},
        AOICase{"KeptByNegativeAndZero", kDefault, {-1, -1, 0, 0}, false, kDefault, false},
        AOICase{"WidthEndsAtTheEdge", kDefault, {700, -1, 200, 0}, false, {700, 0, 100, 480}, true},
        AOICase{"OutsideStartsAtZero", kDefault, {800, 600, 10, 10}, false, {0, 0, 10, 10}, true},
        AOICase{"StoredOutsideOfASmallerImage", {900, 700, 10, 10}, {-1, -1, 0, 0}, false, {0, 0, 10, 10}, true},
        AOICase{"StoredTooWide", {100, 0, 750, 100}, {-1, -1, 0, 0}, false, {100, 0, 700, 100}, true},
        AOICase{"HeightEndsAtTheEdge", kDefault, {-1, 500, -1, 480}, false, {0, 500, 640, 100}, true},
        AOICase{"FullMode", kDefault, {10, 10, 20, 20}, true, {0, 0, 800, 600}, true},
        AOICase{"FullModeUnchanged", {0, 0, 800, 600}, {10, 10, 20, 20}, true, {0, 0, 800, 600}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Offset and width are percentages of the value range, and both ends of the result are inclusive.
// Offset 50 with width 25 gives 128 to 191, which is 64 values, a quarter of 256.
TEST(DrawRange, SpansTheWindowOfTheValueRange)
{
    EXPECT_EQ(drawRange(256, 0, 100), (DrawRange{0, 255}));
    // 90 + 50 exceeds 100 percent, so the window stops at the last value.
    EXPECT_EQ(drawRange(256, 90, 50), (DrawRange{230, 255}));
    EXPECT_EQ(drawRange(256, 50, 25), (DrawRange{128, 191}));
    EXPECT_EQ(drawRange(4096, 99, 1), (DrawRange{4055, 4095}));
    EXPECT_EQ(drawRange(65536, 0, 1), (DrawRange{0, 655}));
    EXPECT_EQ(drawRange(1, 0, 100), (DrawRange{0, 0}));
    // An empty value range still yields a valid window of one value instead of an end below the
    // start.
    EXPECT_EQ(drawRange(0, 0, 100), (DrawRange{0, 0}));
    // Only 10 of the requested 50 percent are left above offset 90.
    EXPECT_DOUBLE_EQ(drawWindowFraction(90, 50), 0.1);
    EXPECT_DOUBLE_EQ(drawWindowFraction(0, 100), 1.0);
}

TEST(AnalysisValueRange, CountsTheValuesOfTheFormatsSamples)
{
    for (const int format : {ibpfMono16, ibpfRGB161616Packed})
        EXPECT_EQ(analysisValueRange(format), 65536u) << format;
    for (const int format : {ibpfMono14, ibpfRGB141414Packed})
        EXPECT_EQ(analysisValueRange(format), 16384u) << format;
    for (const int format : {ibpfMono12, ibpfRGB121212Packed, ibpfMono12Packed_V1, ibpfMono12Packed_V2})
        EXPECT_EQ(analysisValueRange(format), 4096u) << format;
    for (const int format : {ibpfMono10, ibpfRGB101010Packed, ibpfYUV422_10Packed, ibpfYUV422_UYVY_10Packed,
                             ibpfBGR101010Packed_V2, ibpfYUV444_UYV_10Packed, ibpfYUV444_10Packed})
        EXPECT_EQ(analysisValueRange(format), 1024u) << format;
    // Formats without a wider range fall back to 256, as do numbers that name no format. The list
    // needs its type spelled out because it mixes enumerators with plain integers.
    for (const int format :
         std::initializer_list<int>{ibpfMono8, ibpfMono32, ibpfRaw, ibpfRGB888Packed, ibpfYUV422Packed, 19, 99})
        EXPECT_EQ(analysisValueRange(format), 256u) << format;
    // The shift that brings a sample down to 8 bits: 16 - 8 = 8 here and 10 - 8 = 2 below.
    EXPECT_EQ(analysisSampleShift(ibpfMono16), 8);
    EXPECT_EQ(analysisSampleShift(ibpfYUV444_10Packed), 2);
    EXPECT_EQ(analysisSampleShift(ibpfMono8), 0);
}

TEST(DefaultChannelColours, FollowTheFormatsFamily)
{
    EXPECT_EQ(defaultChannelColours(ibpfMono8),
              (ChannelColours{pcBlack, pcGreen, pcBlue, pcLightGrey, pcCyan, pcRed, pcDarkGreen, pcMagenta}));
    // Raw data is coloured like the mono formats, packed ones included.
    EXPECT_EQ(defaultChannelColours(ibpfRaw), defaultChannelColours(ibpfMono12Packed_V1));
    EXPECT_EQ(
        defaultChannelColours(ibpfYUV422Packed),
        (ChannelColours{pcBlack, pcCyan, pcMagenta, pcLightGrey, pcLightCyan, pcLightMagenta, pcDarkGreen, pcGreen}));
    EXPECT_EQ(defaultChannelColours(ibpfYUV444Planar), defaultChannelColours(ibpfYUV444_10Packed));
    // U comes first in this layout, so cyan and black change places against ibpfYUV422Packed, as
    // do their light counterparts.
    EXPECT_EQ(
        defaultChannelColours(ibpfYUV422_UYVYPacked),
        (ChannelColours{pcCyan, pcBlack, pcMagenta, pcLightCyan, pcLightGrey, pcLightMagenta, pcDarkGreen, pcGreen}));
    EXPECT_EQ(defaultChannelColours(ibpfYUV411_UYYVYY_Packed), defaultChannelColours(ibpfYUV444_UYV_10Packed));
    EXPECT_EQ(defaultChannelColours(ibpfRGB888Packed),
              (ChannelColours{pcRed, pcGreen, pcBlue, pcLightGrey, pcCyan, pcBlack, pcDarkGreen, pcMagenta}));
    EXPECT_EQ(defaultChannelColours(ibpfAuto), defaultChannelColours(ibpfRGB888Planar));
}

TEST(BayerChannels, NameTheMosaicPositionsOfEachParity)
{
    // Joins the four descriptions in cell order, top row first, so that one string shows the whole
    // mosaic. Green is named after the colour it shares a row with.
    const auto names = [](int parity) {
        std::string text;
        for (const BayerChannel& channel : bayerChannels(parity))
            text += std::string(channel.pDescription) + " ";
        return text;
    };
    EXPECT_EQ(names(0), "G(red) R B G(blue) ");
    EXPECT_EQ(names(1), "R G(red) G(blue) B ");
    EXPECT_EQ(names(2), "B G(blue) G(red) R ");
    EXPECT_EQ(names(3), "G(blue) B R G(red) ");
    const auto colours = bayerChannels(1);
    EXPECT_EQ(colours[0].colour, pcRed);
    // The two greens have different colours so that their curves can be told apart: dark green in
    // the red row, green in the blue row.
    EXPECT_EQ(colours[1].colour, pcDarkGreen);
    EXPECT_EQ(colours[2].colour, pcGreen);
    EXPECT_EQ(colours[3].colour, pcBlue);
    EXPECT_TRUE(isBayerMosaicParity(3));
    EXPECT_FALSE(isBayerMosaicParity(-1));
    EXPECT_FALSE(isBayerMosaicParity(4));
    // The index is twice the row's parity plus the column's parity: column 5, row 7 gives 2 + 1 =
    // 3.
    EXPECT_EQ(bayerChannelOf(1, 0), 1);
    EXPECT_EQ(bayerChannelOf(2, 3), 2);
    EXPECT_EQ(bayerChannelOf(5, 7), 3);
}

TEST(ChannelDescriptionSource, ReversesTheBgrFormats)
{
    // With three channels, BGR channel k takes the description of channel 2 - k; the middle one
    // stays in place.
    EXPECT_EQ(channelDescriptionSource(ibpfBGR888Packed, 0, 3), 2);
    EXPECT_EQ(channelDescriptionSource(ibpfBGR101010Packed_V2, 2, 3), 0);
    EXPECT_EQ(channelDescriptionSource(ibpfRGB888Packed, 0, 3), 0);
    // A split needs a mono format whose samples can be counted, so ibpfMono32 is excluded along
    // with the colour formats.
    EXPECT_TRUE(hasBayerSplit(ibpfMono12Packed_V2));
    EXPECT_FALSE(hasBayerSplit(ibpfMono32));
    EXPECT_FALSE(hasBayerSplit(ibpfRGB888Packed));
}

} // namespace
} // namespace imageAnalysisTest

/*
 * Compares the drawing routines sample by sample with expectations computed here. unitGainLevel
 * gives the ramp level of a position, colourAt the colour that a Bayer position carries, and
 * packed 12-bit pixels are read back through the reader of their format. Buffers are often
 * prefilled with 0xEE or 0xFF so that samples left out or bytes written by mistake show up. The
 * mono ramps take the phase by reference and advance it, so a test that draws again either carries
 * it on or resets it. The last group checks how horizontal padding changes pitches, plane offsets
 * and sizes of a layout, and that a refused padding changes nothing.
 */
#include "virelo/testPatterns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "driverframework/CPoolBuffer.h"
#include "patternTestImage.h"

namespace zv::test {
namespace {

// Amplitude decibels: 0 gives 1, 6 gives about 1.995 and 400 gives 1e20.
double gainOf(double gainDb)
{
    return std::pow(10.0, gainDb / 20.0);
}

// The level at gain 1: (((p / bar) * bar) << depth) / length, limited to 0 .. 2^depth - 1.
uint32_t unitGainLevel(int32_t p, int32_t barWidth, int32_t bitDepth, int32_t length)
{
    // Rounds the position down to the start of its bar; width 0 is caught before the division and
    // gives black. The division truncates towards zero, and a bar width of -1 acts like 1.
    const int64_t q = barWidth == 0 ? 0 : p / barWidth * barWidth;
    // Example: position 70, bar 32, 8 bits, length 100 gives q = 64 and 64 * 256 / 100 = 163.
    const int64_t raw = (q << bitDepth) / length;
    const int64_t maxValue = (int64_t{1} << bitDepth) - 1;
    // Negative positions end at 0, positions beyond the length at the maximum: position 12 of 10
    // with bar 1 and 12 bits gives 4915, limited to 4095.
    return static_cast<uint32_t>(raw < 0 ? 0 : raw > maxValue ? maxValue : raw);
}

// ---------------------------------------------------------------------------------------------------------------
// Mono ramps

// Level by column band of the first line: from column `from` on, until the next band.
struct LevelBand
{
    int32_t from;
    uint8_t level;
};

// The bands must start at column 0 and ascend, since the test walks through them once per line.
struct RampLevelCase
{
    const char* name;
    int32_t barWidth;
    double gainDb;
    std::vector<LevelBand> bands;
};

class DrawHorizontalMonoRampLevels : public ::testing::TestWithParam<RampLevelCase>
{
};

TEST_P(DrawHorizontalMonoRampLevels, StepsByBarWidthOnEveryLine)
{
    const RampLevelCase& c = GetParam();
    PatternImage image(100, 3, 103, 0xEE);
    int32_t phase = 0;
    DrawHorizontalMonoRamp<uint8_t>(image.data(), 100, 3, 103, 8, c.barWidth, phase, false, gainOf(c.gainDb));
    for (int32_t y = 0; y < 3; ++y) {
        size_t band = 0;
        for (int32_t x = 0; x < 100; ++x) {
            // Moves on by at most one band per column, which is enough because no two bands start
            // at the same column.
            if (band + 1 < c.bands.size() && x >= c.bands[band + 1].from)
                ++band;
            ASSERT_EQ(image.at<uint8_t>(x, y), c.bands[band].level) << "x " << x << " y " << y;
        }
    }
}

// Without gain, column 32 has 32 * 256 / 100 = 81. The gain applies to this truncated level: 81 *
// 1.995 gives 161, whereas scaling before the truncation would give 163. At 400 dB the product is
// far beyond any integer and has to saturate, while 0 stays 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawHorizontalMonoRampLevels,
    ::testing::Values(RampLevelCase{"UnitGain", 32, 0.0, {{0, 0}, {32, 81}, {64, 163}, {96, 245}}},
                      RampLevelCase{"SixDecibelsSaturate", 32, 6.0, {{0, 0}, {32, 161}, {64, 255}}},
                      RampLevelCase{"BarWidthZeroIsBlack", 0, 0.0, {{0, 0}}},
                      RampLevelCase{"HugeGainSaturatesEverythingButBlack", 32, 400.0, {{0, 0}, {32, 255}}}),
    [](const auto& info) { return std::string(info.param.name); });

class DrawHorizontalMonoRampPositions : public ::testing::TestWithParam<std::tuple<int32_t, int32_t>>
{
};

// Levels are reused along a bar: every start phase (also beyond the width or negative) and bar width (also -1 and
// wider than the line) must give the level of each position: phase, then +1 modulo the width.
TEST_P(DrawHorizontalMonoRampPositions, EveryPixelHasTheLevelOfItsPosition)
{
    const auto [phase, barWidth] = GetParam();
    constexpr int32_t kWidth = 10;
    PatternImage image(kWidth, 1, 2 * kWidth);
    // A copy, because drawing advances it and the expectation below needs the start value.
    int32_t drawnPhase = phase;
    DrawHorizontalMonoRamp<uint16_t>(image.data(), kWidth, 1, 2 * kWidth, 12, barWidth, drawnPhase, false, 1.0);
    int32_t p = phase;
    for (int32_t x = 0; x < kWidth; ++x) {
        EXPECT_EQ(image.at<uint16_t>(x, 0), unitGainLevel(p, barWidth, 12, kWidth)) << "x " << x << " position " << p;
        // The remainder keeps the sign, so phase -5 runs through -4 to -1, all black, and reaches
        // 0 at column 5. Phase 25 applies only to the first pixel, which is limited to 4095; the
        // next one is at 26 % 10 = 6.
        p = (p + 1) % kWidth;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawHorizontalMonoRampPositions,
                         ::testing::Combine(::testing::Values(-5, 0, 3, 9, 12, 25),
                                            ::testing::Values(-1, 1, 3, 4, 7, 20)),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // minus sign is spelled out: phase -5 with bar 20 becomes
                             // phaseminus5_bar20.
                             const auto name = [](int32_t v) {
                                 return v < 0 ? "minus" + std::to_string(-v) : std::to_string(v);
                             };
                             return "phase" + name(std::get<0>(info.param)) + "_bar" + name(std::get<1>(info.param));
                         });

// Odd line pitch: the 16-bit lines 1 and 3 start at odd addresses.
TEST(DrawHorizontalMonoRamp, BorderInvertsFirstAndLastLineAndTheEndsOfInnerLines)
{
    constexpr int32_t kWidth = 100;
    constexpr int32_t kHeight = 4;
    constexpr int32_t kPitch = 2 * kWidth + 3;
    PatternImage image(kWidth, kHeight, kPitch);
    int32_t phase = 0;
    DrawHorizontalMonoRamp<uint16_t>(image.data(), kWidth, kHeight, kPitch, 12, 32, phase, true, 1.0);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t level = unitGainLevel(x, 32, 12, kWidth);
            // A corner belongs to a border line and a border column but is inverted just once;
            // only inner lines have their ends inverted separately.
            const bool isInverted = y == 0 || y == kHeight - 1 || x == 0 || x == kWidth - 1;
            // 4095 is the 12-bit maximum, not that of the 16-bit sample.
            ASSERT_EQ(image.at<uint16_t>(x, y), isInverted ? 4095 - level : level) << "x " << x << " y " << y;
        }
    }
}

// A 1-line image is both first and last line, the sample of an inner line of a 1-column image both first and last
// sample: both are inverted twice.
TEST(DrawHorizontalMonoRamp, BorderInvertsSingleLinesAndColumnsTwice)
{
    // Two inversions cancel out, so the line shows the plain ramp although the border is on.
    PatternImage line(8, 1, 8);
    int32_t phase = 0;
    DrawHorizontalMonoRamp<uint8_t>(line.data(), 8, 1, 8, 8, 1, phase, true, 1.0);
    for (int32_t x = 0; x < 8; ++x)
        EXPECT_EQ(line.at<uint8_t>(x, 0), unitGainLevel(x, 1, 8, 8)) << "x " << x;

    PatternImage column(1, 3, 1);
    // The first drawing has advanced the phase.
    phase = 0;
    DrawHorizontalMonoRamp<uint8_t>(column.data(), 1, 3, 1, 8, 1, phase, true, 1.0);
    // With width 1 the only position is 0 and its level 0. The outer lines are inverted once and
    // give 255, the inner one twice and gives 0 again.
    EXPECT_EQ(column.at<uint8_t>(0, 0), 255);
    EXPECT_EQ(column.at<uint8_t>(0, 1), 0);
    EXPECT_EQ(column.at<uint8_t>(0, 2), 255);
}

TEST(DrawHorizontalMonoRamp, MovingRampStartsAtThePhaseAndAdvancesItByTwo)
{
    PatternImage image(10, 2, 10);
    int32_t phase = 0;
    // The phase wraps at the width: 8 + 2 gives 0. The sixth call shows that the round starts
    // over.
    for (const int32_t expected : {2, 4, 6, 8, 0, 2}) {
        // Kept before the call, since the image shows the phase from before the advance.
        const int32_t start = phase;
        DrawHorizontalMonoRamp<uint8_t>(image.data(), 10, 2, 10, 8, 1, phase, true, 1.0);
        EXPECT_EQ(phase, expected);
        // Line 1 is the last line: inverted, not moved.
        for (int32_t x = 0; x < 10; ++x)
            ASSERT_EQ(image.at<uint8_t>(x, 1), 255 - unitGainLevel((start + x) % 10, 1, 8, 10)) << "x " << x;
    }
}

TEST(DrawHorizontalMonoRamp, PhaseAdvancesWithoutBufferButNotWithoutWidth)
{
    // The advance must not depend on a buffer being there: (8 + 2) % 10 = 0.
    int32_t phase = 8;
    DrawHorizontalMonoRamp<uint16_t>(nullptr, 10, 4, 20, 12, 32, phase, true, 1.0);
    EXPECT_EQ(phase, 0);
    // Without width or height the call leaves the phase as it is; had the call with width 10 and
    // no lines advanced it, it would be 2 now.
    DrawHorizontalMonoRamp<uint16_t>(nullptr, 0, 4, 20, 12, 32, phase, true, 1.0);
    DrawHorizontalMonoRamp<uint16_t>(nullptr, 10, 0, 20, 12, 32, phase, true, 1.0);
    EXPECT_EQ(phase, 0);
}

// 64-bit arithmetic: (q << 32) / width does not wrap, and the maximum is all 32 bits.
TEST(DrawHorizontalMonoRamp, ThirtyTwoBitInstanceComputesInSixtyFourBits)
{
    PatternImage image(4, 2, 16);
    int32_t phase = 0;
    DrawHorizontalMonoRamp<uint32_t>(image.data(), 4, 2, 16, 32, 1, phase, true, 1.0);
    EXPECT_EQ(image.at<uint32_t>(1, 0), 0xFFFFFFFFu - 0x40000000u);
    EXPECT_EQ(image.at<uint32_t>(3, 0), 0xFFFFFFFFu - 0xC0000000u);
}

TEST(DrawVerticalMonoRamp, EveryLineHoldsTheLevelOfItsPhaseModuloTheHeight)
{
    constexpr int32_t kWidth = 3;
    constexpr int32_t kHeight = 5;
    constexpr int32_t kPitch = 2 * kWidth + 1;
    PatternImage image(kWidth, kHeight, kPitch);
    int32_t phase = 0;
    // Five steps of two modulo the height 5 pass every start phase and return to 0.
    for (const int32_t expected : {2, 4, 1, 3, 0}) {
        const int32_t start = phase;
        // The 10-bit levels lie in 16-bit samples, and the pitch of 7 bytes puts every second line
        // at an odd address.
        DrawVerticalMonoRamp<uint16_t>(image.data(), kWidth, kHeight, kPitch, 10, 1, phase, false, 1.0);
        EXPECT_EQ(phase, expected);
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x)
                ASSERT_EQ(image.at<uint16_t>(x, y), unitGainLevel((start + y) % kHeight, 1, 10, kHeight))
                    << "x " << x << " y " << y;
        }
    }
}

TEST(DrawVerticalMonoRamp, BorderInvertsLikeTheHorizontalRamp)
{
    PatternImage image(4, 5, 4);
    int32_t phase = 0;
    DrawVerticalMonoRamp<uint8_t>(image.data(), 4, 5, 4, 8, 1, phase, true, 1.0);
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const uint32_t level = unitGainLevel(y, 1, 8, 5);
            const bool isInverted = y == 0 || y == 4 || x == 0 || x == 3;
            ASSERT_EQ(image.at<uint8_t>(x, y), isInverted ? 255 - level : level) << "x " << x << " y " << y;
        }
    }

    // In a single column the inner line is inverted twice and keeps its level 1 * 256 / 3 = 85;
    // the last line has 170 and is inverted to 85 too.
    PatternImage column(1, 3, 1);
    phase = 0;
    DrawVerticalMonoRamp<uint8_t>(column.data(), 1, 3, 1, 8, 1, phase, true, 1.0);
    EXPECT_EQ(column.at<uint8_t>(0, 0), 255 - unitGainLevel(0, 1, 8, 3));
    EXPECT_EQ(column.at<uint8_t>(0, 1), unitGainLevel(1, 1, 8, 3));
    EXPECT_EQ(column.at<uint8_t>(0, 2), 255 - unitGainLevel(2, 1, 8, 3));
}

// ---------------------------------------------------------------------------------------------------------------
// Bayer patterns

// The colours of the positions (even line, even x), (even line, odd x), (odd line, even x), (odd line, odd x).
struct ParityColours
{
    const char* name;
    int32_t parity;
    const char* colours;
};

// Tests pick entries 0 and 1 by index, so the order must follow the parity values.
const ParityColours kParityColours[] = {
    {"GreenRed", 0, "GRBG"}, {"RedGreen", 1, "RGGB"}, {"BlueGreen", 2, "BGGR"}, {"GreenBlue", 3, "GBRG"}};

char colourAt(const ParityColours& parity, int32_t x, int32_t y)
{
    // The low bits of line and column pick the letter: x 3, y 2 gives index 1, which is G in RGGB.
    return parity.colours[2 * (y & 1) + (x & 1)];
}

// W switches all three colours on; another letter outside R, G and B would leave them all off. The
// remaining members keep their defaults.
RampBandSpec bandOfColour(char colour)
{
    RampBandSpec band;
    band.red = colour == 'R' || colour == 'W';
    band.green = colour == 'G' || colour == 'W';
    band.blue = colour == 'B' || colour == 'W';
    return band;
}

class DrawBayerRampBandColours : public ::testing::TestWithParam<std::tuple<ParityColours, char>>
{
};

// Five lines: lines 2 and 3 copy the pair, line 4 a single line.
TEST_P(DrawBayerRampBandColours, OnlyTheSwitchedColourCarriesTheRamp)
{
    const auto& [parity, colour] = GetParam();
    constexpr int32_t kWidth = 6;
    constexpr int32_t kPitch = 2 * kWidth + 1;
    // An unwritten sample would read 0xEEEE, so it cannot pass for the 0 of a colour that is
    // switched off.
    PatternImage image(kWidth, 5, kPitch, 0xEE);
    DrawBayerRampBand<uint16_t>(image.data(), kWidth, 5, kPitch, 8, parity.parity, 1, bandOfColour(colour), 1.0, 0);
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            // The level follows the image column, not a count of samples of that colour: column 5
            // of 6 has 5 * 256 / 6 = 213 in whichever colour lies there.
            const uint32_t expected = colourAt(parity, x, y) == colour ? unitGainLevel(x, 1, 8, kWidth) : 0;
            ASSERT_EQ(image.at<uint16_t>(x, y), expected) << "x " << x << " y " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawBayerRampBandColours,
                         ::testing::Combine(::testing::ValuesIn(kParityColours), ::testing::Values('R', 'G', 'B')),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

// Only red is switched on, yet every sample must carry the ramp: for an unknown parity the colour
// switches do not count. With phase 3 and bar 2, column 0 has position 2 and level 64.
TEST(DrawBayerRampBand, ParityOutsideTheTableGivesEverySampleTheLevel)
{
    PatternImage image(8, 3, 8);
    DrawBayerRampBand<uint8_t>(image.data(), 8, 3, 8, 8, 5, 2, bandOfColour('R'), 1.0, 3);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(image.at<uint8_t>(x, y), unitGainLevel((3 + x) % 8, 2, 8, 8)) << "x " << x << " y " << y;
    }
}

// The string needs one letter for each line, because the test indexes it by line number.
struct BayerBandsCase
{
    const char* name;
    int32_t height;
    // Colour of the band of every line.
    const char* bands;
};

class DrawBayerFourBandsSplit : public ::testing::TestWithParam<BayerBandsCase>
{
};

// Parity 1 (red-green): (0, even line) is red, (1, even line) green, (1, odd line) blue.
TEST_P(DrawBayerFourBandsSplit, BandsOfTwoEighthsAndTheRestWhite)
{
    const BayerBandsCase& c = GetParam();
    constexpr int32_t kWidth = 4;
    PatternImage image(kWidth, c.height, kWidth, 0xEE);
    DrawBayerFourBands<uint8_t>(image.data(), kWidth, c.height, kWidth, 8, 1, 1, 1.0, 0);
    for (int32_t y = 0; y < c.height; ++y) {
        const char band = c.bands[y];
        for (int32_t x = 0; x < kWidth; ++x) {
            // The colour comes from the absolute line number. That fits within each band because
            // the coloured bands have an even height and so every band starts on an even line.
            const char colour = colourAt(kParityColours[1], x, y);
            const bool isOn = band == 'W' || band == colour;
            ASSERT_EQ(image.at<uint8_t>(x, y), isOn ? unitGainLevel(x, 1, 8, kWidth) : 0)
                << "x " << x << " y " << y << " band " << band;
        }
    }
}

// Each colour gets 2 * (height / 8) lines, rounded down: 20 / 8 = 2 gives 4 lines each and leaves
// 8 white ones. 17 also gives 4 and leaves 5. Below 8 the quotient is 0 and the whole image is
// white.
INSTANTIATE_TEST_SUITE_P(Cases, DrawBayerFourBandsSplit,
                         ::testing::Values(BayerBandsCase{"Twenty", 20, "RRRRGGGGBBBBWWWWWWWW"},
                                           BayerBandsCase{"Seventeen", 17, "RRRRGGGGBBBBWWWWW"},
                                           BayerBandsCase{"Eight", 8, "RRGGBBWW"},
                                           BayerBandsCase{"BelowEightAllWhite", 7, "WWWWWWW"}),
                         [](const auto& info) { return std::string(info.param.name); });

class DrawBayerWhiteBalanceImagePlacement : public ::testing::TestWithParam<ParityColours>
{
};

// Wide lines at aligned and at odd addresses (odd line pitch), and odd widths.
TEST_P(DrawBayerWhiteBalanceImagePlacement, PlacesTheValuesByParity)
{
    const ParityColours& parity = GetParam();
    // The three values differ in both images, so swapped colours are noticed.
    const auto expectedAt = [&](int32_t x, int32_t y, int red, int green, int blue) {
        const char colour = colourAt(parity, x, y);
        return colour == 'R' ? red : colour == 'G' ? green : blue;
    };
    PatternImage narrow(5, 5, 5);
    DrawBayerWhiteBalanceImage<uint8_t>(narrow.data(), 5, 5, 5, 128, 100, 64, parity.parity);
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 5; ++x)
            ASSERT_EQ(narrow.at<uint8_t>(x, y), expectedAt(x, y, 128, 100, 64)) << "x " << x << " y " << y;
    }
    constexpr int32_t kWidth = 41;
    constexpr int32_t kPitch = 2 * kWidth + 1;
    PatternImage wide(kWidth, 4, kPitch, 0xEE);
    DrawBayerWhiteBalanceImage<uint16_t>(wide.data(), kWidth, 4, kPitch, 2048, 2047, 1024, parity.parity);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < kWidth; ++x)
            ASSERT_EQ(wide.at<uint16_t>(x, y), expectedAt(x, y, 2048, 2047, 1024)) << "x " << x << " y " << y;
        // The samples take bytes 0 to 81 of a line; byte 82 is padding and must keep the filler.
        // Routines that write several samples at once would spill over here first.
        EXPECT_EQ(wide.bytes[static_cast<size_t>(y * kPitch + 2 * kWidth)], 0xEE) << "padding of line " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawBayerWhiteBalanceImagePlacement, ::testing::ValuesIn(kParityColours),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawBayerWhiteBalanceImage, ParityOutsideTheTableGivesGreenEverywhere)
{
    constexpr int32_t kPitch = 2 * 3 + 1;
    PatternImage image(3, 3, kPitch);
    // Green is 2055 and differs from the other two values, so the check can tell which one was
    // used.
    DrawBayerWhiteBalanceImage<uint16_t>(image.data(), 3, 3, kPitch, 2048, 2048 + 7, 1024, -1);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 3; ++x)
            ASSERT_EQ(image.at<uint16_t>(x, y), 2048 + 7) << "x " << x << " y " << y;
    }
}

// Unlike the ramp bands, which do draw a single line, this routine leaves an image of one line
// untouched.
TEST(DrawBayerWhiteBalanceImage, SingleLineImageIsLeftAlone)
{
    PatternImage image(6, 1, 6, 0xEE);
    DrawBayerWhiteBalanceImage<uint8_t>(image.data(), 6, 1, 6, 128, 128, 64, 0);
    EXPECT_EQ(image.bytes, std::vector<uint8_t>(6, 0xEE));
}

// Without the attribute the result is 0, which is the same as a stored parity 0; the caller cannot
// tell the two apart.
TEST(GetBayerParityAttribute, ReadsAttributeZeroOrGivesZero)
{
    CImageLayout2D layout(ibpfMono8);
    EXPECT_EQ(GetBayerParityAttribute(layout), 0);
    layout.SetAttribute(ilaBayerMosaicParity, 3);
    EXPECT_EQ(GetBayerParityAttribute(layout), 3);
}

// ---------------------------------------------------------------------------------------------------------------
// 12-bit packed patterns

using TReader = uint16_t (*)(const uint8_t*, int32_t);

// The reader undoes the writer of the same packing, so the tests compare pixel values and need not
// know the order of the nibbles.
struct PackedFormat
{
    const char* name;
    Mono12PackedSampleWriter write;
    TReader read;
};

const PackedFormat kPackedFormats[] = {{"V1", SetMono12PackedV1Sample, ReadMono12Packed_V1Pixel},
                                       {"V2", SetMono12PackedV2Sample, ReadMono12Packed_V2Pixel}};

// Two pixels share 3 bytes, and lines are not aligned to bytes. An odd total is rounded up to a
// full group: 3 x 3 has 9 pixels, 5 groups and 15 bytes.
size_t packedBytes(int32_t width, int32_t height)
{
    return 3 * ((static_cast<size_t>(width) * static_cast<size_t>(height) + 1) / 2);
}

class DrawMono12PackedRampLayout : public ::testing::TestWithParam<PackedFormat>
{
};

TEST_P(DrawMono12PackedRampLayout, FourByThreeIsOneBlockAndHalfOfIt)
{
    const PackedFormat& format = GetParam();
    // Four bytes more than the image needs, to show that nothing is written behind it.
    std::vector<uint8_t> stream(packedBytes(4, 3) + 4, 0xEE);
    int32_t phase = 0;
    DrawMono12PackedRamp(stream.data(), 4, 3, 12, 1, phase, format.write, 1.0);
    ASSERT_EQ(packedBytes(4, 3), 18u);
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(format.read(stream.data(), i), unitGainLevel(i % 4, 1, 12, 4)) << "pixel " << i;
    // Two lines form a block of 12 bytes. The third line is a copy of its first half, so bytes 12
    // to 17 equal bytes 0 to 5.
    EXPECT_TRUE(std::equal(stream.begin() + 12, stream.begin() + 18, stream.begin()));
    EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 18, stream.end()), std::vector<uint8_t>(4, 0xEE));
    EXPECT_EQ(phase, 2);
}

// 3 x 3: a block of 9 bytes, 5 bytes of it appended, the low nibble of the last byte cleared.
TEST_P(DrawMono12PackedRampLayout, OddWidthAndHeightClearTheNibbleBehindTheHalfBlock)
{
    const PackedFormat& format = GetParam();
    // Filled with ones, because a cleared nibble could not be seen in a buffer of zeros.
    std::vector<uint8_t> stream(packedBytes(3, 3), 0xFF);
    int32_t phase = 1;
    DrawMono12PackedRamp(stream.data(), 3, 3, 12, 1, phase, format.write, 1.0);
    // Line ends need no special care: the width is 3, so (1 + i) % 3 gives the same position as
    // the column would.
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(format.read(stream.data(), i), unitGainLevel((1 + i) % 3, 1, 12, 3)) << "pixel " << i;
    EXPECT_TRUE(std::equal(stream.begin() + 9, stream.begin() + 14, stream.begin()));
    // The ninth pixel ends in byte 13. Byte 14 belongs to the missing tenth pixel: its low nibble
    // is cleared and its high nibble keeps the filler.
    EXPECT_EQ(stream[14], 0xF0);
    EXPECT_EQ(phase, 0);
}

TEST_P(DrawMono12PackedRampLayout, SingleLineWritesWidthSamplesOnly)
{
    const PackedFormat& format = GetParam();
    std::vector<uint8_t> stream(8, 0xEE);
    int32_t phase = 0;
    DrawMono12PackedRamp(stream.data(), 3, 1, 12, 1, phase, format.write, 1.0);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(format.read(stream.data(), i), unitGainLevel(i, 1, 12, 3)) << "pixel " << i;
    // Three pixels take 4.5 bytes. The low nibble of byte 4 belongs to the third pixel, the high
    // one to a fourth that does not exist.
    EXPECT_EQ(stream[4] >> 4, 0xE) << "the pixel behind the line is not written";
    EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 5, stream.end()), std::vector<uint8_t>(3, 0xEE));
}

// Four lines: the block copied once.
TEST_P(DrawMono12PackedRampLayout, EvenHeightRepeatsTheBlock)
{
    const PackedFormat& format = GetParam();
    std::vector<uint8_t> stream(packedBytes(5, 4));
    int32_t phase = 0;
    DrawMono12PackedRamp(stream.data(), 5, 4, 8, 2, phase, format.write, 1.0);
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(format.read(stream.data(), i), unitGainLevel(i % 5, 2, 8, 5)) << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(Formats, DrawMono12PackedRampLayout, ::testing::ValuesIn(kPackedFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// As with the unpacked bands, one letter for each line.
struct PackedBandsCase
{
    const char* name;
    int32_t width;
    int32_t height;
    const char* bands;
};

class DrawBayer12PackedFourBandsSplit : public ::testing::TestWithParam<std::tuple<PackedFormat, PackedBandsCase>>
{
};

// Parity 0 (green-red); every pixel read back through the format's reader.
TEST_P(DrawBayer12PackedFourBandsSplit, EveryPixelByItsBandAndColour)
{
    const auto& [format, c] = GetParam();
    std::vector<uint8_t> stream(packedBytes(c.width, c.height), 0xEE);
    DrawBayer12PackedFourBands(stream.data(), c.width, c.height, 12, 0, 1, 1.0, 0, format.write);
    for (int32_t y = 0; y < c.height; ++y) {
        const char band = c.bands[y];
        for (int32_t x = 0; x < c.width; ++x) {
            const char colour = colourAt(kParityColours[0], x, y);
            const uint32_t expected = band == 'W' || band == colour ? unitGainLevel(x, 1, 12, c.width) : 0;
            ASSERT_EQ(format.read(stream.data(), y * c.width + x), expected)
                << "x " << x << " y " << y << " band " << band;
        }
    }
}

// Each size runs in both packings. Width 5 with height 17 has 85 pixels, so lines start within a
// group and the last group is half used; heights 5 and 1 are below 8 and therefore all white.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawBayer12PackedFourBandsSplit,
    ::testing::Combine(::testing::ValuesIn(kPackedFormats),
                       ::testing::Values(PackedBandsCase{"Sixteen", 6, 16, "RRRRGGGGBBBBWWWW"},
                                         PackedBandsCase{"OddHeightOddWidth", 5, 17, "RRRRGGGGBBBBWWWWW"},
                                         PackedBandsCase{"SmallAllWhite", 3, 5, "WWWWW"},
                                         PackedBandsCase{"SingleLine", 3, 1, "W"})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

// The only line of a one-line band is written; the stream may end behind it.
TEST(DrawBayer12PackedRampBand, OneLineBandWritesOneLine)
{
    std::vector<uint8_t> stream(packedBytes(4, 3), 0xEE);
    DrawBayer12PackedRampBand(stream.data(), 2, 4, 1, 12, 5, 1, bandOfColour('W'), 1.0, 0, SetMono12PackedV1Sample);
    EXPECT_EQ(std::vector<uint8_t>(stream.begin(), stream.begin() + 12), std::vector<uint8_t>(12, 0xEE));
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(ReadMono12Packed_V1Pixel(stream.data(), 8 + x), unitGainLevel(x, 1, 12, 4)) << "x " << x;
}

// ---------------------------------------------------------------------------------------------------------------
// Horizontal padding

TEST(ApplyHorizontalPadding, PackedFormatWidensLinesAndKeepsOffsets)
{
    CImageLayout2D layout;
    layout.Allocate(ibpfRGB888Packed, 10, 4);
    const uint64_t size = layout.GetImageSize();
    ApplyHorizontalPadding(layout, 8);
    // 10 pixels of 3 bytes plus 8. The image grows by 8 bytes for each of its 4 lines.
    EXPECT_EQ(layout.GetLinePitch(0), 38u);
    EXPECT_EQ(layout.GetImageSize(), size + 32);
    // All channels lie in the same plane, so widening the lines moves none of them.
    for (int c = 0; c < layout.GetChannelEntryCount(); ++c)
        EXPECT_EQ(layout.GetChannelOffset(c), 0u) << "channel " << c;
}

TEST(ApplyHorizontalPadding, PlanarFormatMovesEveryPlaneBehindTheWidenedOne)
{
    CImageLayout2D layout;
    layout.Allocate(ibpfYUV422Planar, 10, 4);
    ApplyHorizontalPadding(layout, 8);
    EXPECT_EQ(layout.GetLinePitch(0), 18u);
    // The padding is added in full to the chroma lines, not halved with their width: 5 + 8 = 13.
    EXPECT_EQ(layout.GetLinePitch(1), 13u);
    EXPECT_EQ(layout.GetLinePitch(2), 13u);
    EXPECT_EQ(layout.GetChannelOffset(0), 0u);
    EXPECT_EQ(layout.GetChannelOffset(1), 18u * 4);
    EXPECT_EQ(layout.GetChannelOffset(2), 18u * 4 + 13u * 4);
    // 80 bytes unpadded plus 8 for each of 4 lines in 3 planes gives 176, the same as 72 + 52 +
    // 52.
    EXPECT_EQ(layout.GetImageSize(), 80u + 8 * 4 * 3);
}

// Its x plane is the fourth plane: it must stay inside the image too.
TEST(ApplyHorizontalPadding, EveryPlaneOfRGBx888PlanarFitsTheImage)
{
    CImageLayout2D layout;
    layout.Allocate(ibpfRGBx888Planar, 10, 4);
    ApplyHorizontalPadding(layout, 5);
    ASSERT_EQ(layout.GetChannelEntryCount(), 4);
    // Each plane takes 15 * 4 = 60 bytes, so the fourth starts at 180 and the image ends at 240.
    EXPECT_EQ(layout.GetChannelOffset(3), 3u * 15 * 4);
    EXPECT_EQ(layout.GetImageSize(), layout.GetChannelOffset(3) + 15u * 4);
}

TEST(ApplyHorizontalPadding, SizesTheAttachedBuffer)
{
    CImageLayout2D layout;
    // Attached before the allocation and empty, so the layout has to enlarge it; the padding then
    // needs 504 bytes on top of 256.
    layout.AttachBuffer(std::make_unique<CPoolBuffer>(0));
    layout.Allocate(ibpfMono16, 16, 8);
    ApplyHorizontalPadding(layout, 63);
    EXPECT_EQ(layout.GetImageSize(), 16u * 2 * 8 + 63 * 8);
    // At least, not exactly: the buffer may hold more than was asked for.
    EXPECT_GE(layout.GetBuffer()->GetAllocatedSize(), layout.GetImageSize());
}

TEST(ApplyHorizontalPadding, ZeroChangesNothing)
{
    CImageLayout2D layout;
    layout.Allocate(ibpfMono8, 10, 4);
    ApplyHorizontalPadding(layout, 0);
    EXPECT_EQ(layout.GetLinePitch(0), 10u);
    EXPECT_EQ(layout.GetImageSize(), 40u);
}

struct BadPaddingCase
{
    const char* name;
    TImageBufferPixelFormat format;
    uint32_t width;
    uint32_t height;
    int32_t padding;
};

class ApplyHorizontalPaddingRefusal : public ::testing::TestWithParam<BadPaddingCase>
{
};

TEST_P(ApplyHorizontalPaddingRefusal, ThrowsAndLeavesTheLayout)
{
    const BadPaddingCase& c = GetParam();
    CImageLayout2D layout;
    layout.Allocate(c.format, c.width, c.height);
    // Taken before the call, so that a change made before the exception would show.
    const uint32_t pitch = layout.GetLinePitch(0);
    const uint32_t offset = layout.GetChannelOffset(1);
    const uint64_t size = layout.GetImageSize();
    EXPECT_THROW(ApplyHorizontalPadding(layout, c.padding), EImageLayout);
    EXPECT_EQ(layout.GetLinePitch(0), pitch);
    EXPECT_EQ(layout.GetChannelOffset(1), offset);
    EXPECT_EQ(layout.GetImageSize(), size);
}

// 0xFFFFFFF0 + 63 exceeds 32 bits already in the pitch. In the planar case the pitch fits, and the
// unpadded image of 3 * 0x10000 * 0x5555 = 0xFFFF0000 bytes does too, with 65536 to spare; the
// padding adds 63 * 0x5555 * 3 = 4128705 bytes and goes beyond.
INSTANTIATE_TEST_SUITE_P(Cases, ApplyHorizontalPaddingRefusal,
                         ::testing::Values(BadPaddingCase{"Negative", ibpfMono8, 10, 4, -1},
                                           BadPaddingCase{"LinePitchBeyond32Bits", ibpfMono8, 0xFFFFFFF0u, 1, 63},
                                           BadPaddingCase{"ImageBeyond32Bits", ibpfRGB888Planar, 0x10000u, 0x5555u,
                                                          63}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test

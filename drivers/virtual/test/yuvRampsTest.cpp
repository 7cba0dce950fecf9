/*
 * Checks the RGB to YUV converters against fixed values and the ramp drawing built on them, from
 * single bands to four-band images. The converter tests come first, because later ones take their
 * expected values from the converters through whiteLuma. The drawing tests then build on each
 * other in the same way: four packed bands are compared with single bands, and planar bands with
 * packed ones. Buffers are often filled with 0xEE beforehand, so that a byte the code left alone
 * can be told from a written one.
 */
#include "virelo/yuvRamps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "patternTestImage.h"

namespace zv::test {
namespace {

// One colour and its expected result. The fields are 16 bits wide so that one table serves both
// sample types; the 8-bit cases are narrowed in the test.
struct ConversionCase
{
    // Becomes the test's name suffix through the lambda at INSTANTIATE_TEST_SUITE_P, so it must be
    // unique in its table and hold only letters, digits and underscores.
    const char* name;
    int bitDepth;
    uint16_t r;
    uint16_t g;
    uint16_t b;
    uint16_t y;
    uint16_t u;
    uint16_t v;
};

class RGBToYUVReference : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P(RGBToYUVReference, GivesTheReferenceValues)
{
    const ConversionCase& c = GetParam();
    uint16_t y = 0;
    uint16_t u = 0;
    uint16_t v = 0;
    // The depth picks the sample type: up to 8 bits the uint8_t converter runs, above that the
    // uint16_t one.
    if (c.bitDepth <= 8) {
        uint8_t y8 = 0;
        uint8_t u8 = 0;
        uint8_t v8 = 0;
        RGBToYUV<uint8_t>(static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b), &y8, &u8,
                          &v8, c.bitDepth);
        y = y8;
        u = u8;
        v = v8;
    } else {
        RGBToYUV<uint16_t>(c.r, c.g, c.b, &y, &u, &v, c.bitDepth);
    }
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(u, c.u);
    EXPECT_EQ(v, c.v);
}

// Luma is cut off, not rounded: red gives 0.299 x 255 = 76.2 and so 76, and grey 128 comes out as
// 127. That missing step shows up in V, which becomes 129 instead of 128. Chroma is centred on
// half the range, 128 or 512, and limited to it, as V 255 for red and V 0 for green show.
INSTANTIATE_TEST_SUITE_P(Cases, RGBToYUVReference,
                         ::testing::Values(ConversionCase{"White", 8, 255, 255, 255, 255, 128, 128},
                                           ConversionCase{"Black", 8, 0, 0, 0, 0, 128, 128},
                                           ConversionCase{"Red", 8, 255, 0, 0, 76, 91, 255},
                                           ConversionCase{"Green", 8, 0, 255, 0, 149, 55, 0},
                                           ConversionCase{"Blue", 8, 0, 0, 255, 29, 239, 103},
                                           ConversionCase{"DarkRed", 8, 243, 0, 0, 72, 93, 255},
                                           ConversionCase{"GreyLumaTruncatesBelowGrey", 8, 128, 128, 128, 127, 128,
                                                          129},
                                           ConversionCase{"WhiteAtTenBits", 10, 1023, 1023, 1023, 1022, 512, 513},
                                           ConversionCase{"RedAtSixteenBits", 16, 65535, 0, 0, 19594, 23128, 65535}),
                         [](const auto& info) { return std::string(info.param.name); });

// Red and black: the shared chroma averages the colour differences of the pixels.
TEST(RGBPairToYUV422, SharesUAndVOfBothPixels)
{
    uint8_t y0 = 0;
    uint8_t y1 = 0;
    uint8_t u = 0;
    uint8_t v = 0;
    // Red alone has U 91, 37 below the centre; shared with black, about half of that is left,
    // giving 109. V is averaged before it is limited: the mean of the finished values 255 and 128
    // would be 191, not 206.
    RGBPairToYUV422<uint8_t>(255, 0, 0, 0, 0, 0, &y0, &u, &y1, &v, 8);
    EXPECT_EQ(y0, 76);
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(u, 109);
    EXPECT_EQ(v, 206);
}

TEST(RGBQuadToYUV411, SharesUAndVOfFourPixels)
{
    uint8_t y[4] = {};
    uint8_t u = 0;
    uint8_t v = 0;
    // The outputs come in the order Y0, Y1, U, Y2, Y3, V. One red pixel in four leaves a quarter
    // of its colour difference, so U is 9 below the centre, where the red and black pair above has
    // 19.
    RGBQuadToYUV411<uint8_t>(0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, &y[0], &y[1], &u, &y[2], &y[3], &v, 8);
    EXPECT_EQ(y[0], 0);
    EXPECT_EQ(y[1], 76);
    EXPECT_EQ(y[2], 0);
    EXPECT_EQ(y[3], 0);
    EXPECT_EQ(u, 119);
    EXPECT_EQ(v, 167);
}

// A depth that the sample type cannot take: 0 and 9 are refused for 8-bit samples, -1 and 17 for
// 16-bit ones.
struct BadDepthCase
{
    const char* name;
    bool isEightBit;
    int bitDepth;
};

class ConverterBitDepth : public ::testing::TestWithParam<BadDepthCase>
{
};

TEST_P(ConverterBitDepth, OutsideTheSampleWidthThrowsBeforeWriting)
{
    const BadDepthCase& c = GetParam();
    // FAIL returns from the function it stands in, here the lambda, so the remaining converters
    // are still tried. An exception of another type is not caught here and fails the test.
    const auto expectRefused = [&](auto convert) {
        try {
            convert();
            FAIL() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "shift value too large for this data type");
        }
    };
    if (c.isEightBit) {
        // The 7s are markers: if they are all still there at the end, none of the three converters
        // stored a sample before throwing.
        uint8_t out[6] = {7, 7, 7, 7, 7, 7};
        expectRefused([&] { RGBToYUV<uint8_t>(1, 2, 3, &out[0], &out[1], &out[2], c.bitDepth); });
        expectRefused(
            [&] { RGBPairToYUV422<uint8_t>(1, 2, 3, 4, 5, 6, &out[0], &out[1], &out[2], &out[3], c.bitDepth); });
        expectRefused([&] {
            RGBQuadToYUV411<uint8_t>(1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, &out[0], &out[1], &out[2], &out[3], &out[4],
                                     &out[5], c.bitDepth);
        });
        EXPECT_EQ(std::vector<uint8_t>(out, out + 6), std::vector<uint8_t>(6, 7));
    } else {
        uint16_t out[3] = {7, 7, 7};
        expectRefused([&] { RGBToYUV<uint16_t>(1, 2, 3, &out[0], &out[1], &out[2], c.bitDepth); });
        EXPECT_EQ(std::vector<uint16_t>(out, out + 3), std::vector<uint16_t>(3, 7));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConverterBitDepth,
                         ::testing::Values(BadDepthCase{"NineOnEightBit", true, 9},
                                           BadDepthCase{"ZeroOnEightBit", true, 0},
                                           BadDepthCase{"SeventeenOnSixteenBit", false, 17},
                                           BadDepthCase{"NegativeOnSixteenBit", false, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The colour values act as switches here: 1 lets the ramp into that channel and 0 keeps it dark,
// so (1, 0, 0) is a red ramp and (1, 1, 1) a grey one. The offsets have room for the six samples
// of a 4:1:1 group.
RampBandSpec bandOf(uint8_t red, uint8_t green, uint8_t blue, std::array<int32_t, 6> offsets)
{
    RampBandSpec band;
    band.red = red;
    band.green = green;
    band.blue = blue;
    band.sampleOffsets = offsets;
    return band;
}

// The ramp value shows in the luma of a white pixel: Y of (s, s, s).
uint8_t whiteLuma(uint8_t s)
{
    uint8_t y = 0;
    uint8_t u = 0;
    uint8_t v = 0;
    // Going through the converter matters because luma can lie one below the grey value, as with
    // 128, which gives 127.
    RGBToYUV<uint8_t>(s, s, s, &y, &u, &v, 8);
    return y;
}

TEST(WriteYUV422RampBand, RampStepsByBarWidthAcrossTheLine)
{
    PatternImage image(640, 1, 1280);
    WriteYUV422RampBand<uint8_t>(image.data(), 640, 1, 1280, 8, 32, bandOf(1, 1, 1, kYUYV), 0, 1.0);
    // Bars of 32 pixels on a width of 640 make 20 steps of 256 / 20 = 12.8, cut off to whole
    // numbers: bar 1 has 12, bar 2 has 25, bar 10 has 128 and bar 19 has 243 up to the last pixel.
    const std::pair<int32_t, uint8_t> ramp[] = {{0, 0}, {32, 12}, {64, 25}, {320, 128}, {608, 243}, {639, 243}};
    // A pixel takes two bytes here with its luma first, so the luma of pixel 32 is byte 64.
    for (const auto& [phase, value] : ramp)
        EXPECT_EQ(image.bytes[static_cast<size_t>(2 * phase)], whiteLuma(value)) << "phase " << phase;
}

TEST(WriteYUV422RampBand, ThePhaseShiftsTheRampLeft)
{
    PatternImage image(640, 1, 1280);
    // With phase 608, pixel 0 shows what stood at pixel 608, the last bar. Pixel 32 would be
    // position 640, which is the width and so counts as 0 again.
    WriteYUV422RampBand<uint8_t>(image.data(), 640, 1, 1280, 8, 32, bandOf(1, 1, 1, kYUYV), 608, 1.0);
    EXPECT_EQ(image.bytes[0], whiteLuma(243));
    EXPECT_EQ(image.bytes[2 * 32], whiteLuma(0)) << "wrapped around at the width";
}

TEST(WriteYUV422RampBand, SinglePixelWritesOnlyY0AndU)
{
    std::vector<uint8_t> line(4, 0xEE);
    WriteYUV422RampBand<uint8_t>(line.data(), 1, 1, 4, 8, 32, bandOf(1, 1, 1, kYUYV), 0, 1.0);
    // Y0 is 0 and U the centre 128; the places of Y1 and V keep their filling, since there is no
    // second pixel.
    EXPECT_EQ(line, (std::vector<uint8_t>{0, 128, 0xEE, 0xEE}));
}

struct PartialGroupCase
{
    const char* name;
    int32_t width;
    // Bytes of the partial group (behind the full groups) that are written.
    std::vector<int> written;
};

// Covers widths that are no multiple of 4, where the last 4:1:1 group has fewer pixels than its
// six bytes can describe.
class WriteYUV411RampBandTail : public ::testing::TestWithParam<PartialGroupCase>
{
};

TEST_P(WriteYUV411RampBandTail, StoresOnlyTheSamplesOfTheRemainingPixels)
{
    const PartialGroupCase& c = GetParam();
    // Four pixels share six bytes, so at width 7 one full group fills bytes 0 to 5 and the partial
    // group starts at byte 6.
    const size_t groupStart = 6 * static_cast<size_t>(c.width / 4);
    std::vector<uint8_t> line(groupStart + 6, 0xEE);
    // The check needs samples that differ from 0xEE, which is 238. That holds for these widths:
    // the highest ramp value, at width 8, is 7 x 256 / 8 = 224, and grey chroma stays near 128.
    WriteYUV411RampBand<uint8_t>(line.data(), c.width, 1, static_cast<int32_t>(line.size()), 8, 1,
                                 bandOf(1, 1, 1, kUYYVYY), 0, 1.0);
    for (size_t i = 0; i < groupStart; ++i)
        EXPECT_NE(line[i], 0xEE) << "byte " << i;
    for (int i = 0; i < 6; ++i) {
        const bool isWritten = std::find(c.written.begin(), c.written.end(), i) != c.written.end();
        EXPECT_EQ(line[groupStart + static_cast<size_t>(i)] != 0xEE, isWritten) << "group byte " << i;
    }
}

// The order in the group is U Y Y V Y Y. One pixel stores only its luma, the second adds its own
// and U in byte 0, and the third adds byte 4. V in byte 3 and the last luma in byte 5 need a full
// group.
INSTANTIATE_TEST_SUITE_P(Cases, WriteYUV411RampBandTail,
                         ::testing::Values(PartialGroupCase{"OnePixelLeft", 5, {1}},
                                           PartialGroupCase{"TwoPixelsLeft", 6, {1, 2, 0}},
                                           PartialGroupCase{"ThreePixelsLeft", 7, {1, 2, 0, 4}},
                                           PartialGroupCase{"NoneLeft", 8, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LineCountCase
{
    const char* name;
    // The line count passed to the call, while the image has 3 lines throughout.
    int32_t lines;
    // Lines of the 3-line image that get the ramp.
    int32_t written;
};

class WriteYUV422RampBandLines : public ::testing::TestWithParam<LineCountCase>
{
};

TEST_P(WriteYUV422RampBandLines, FirstLineAlwaysTheRestCopies)
{
    const LineCountCase& c = GetParam();
    constexpr int32_t kPitch = 2 * 4 * 2 + 1;
    PatternImage image(4, 3, kPitch, 0xEE);
    WriteYUV422RampBand<uint16_t>(image.data(), 4, c.lines, kPitch, 10, 1, bandOf(1, 0, 0, kYUYV), 1, 1.0);
    // The reference is the first line as drawn, spare byte included, so later lines must match it
    // over the whole pitch.
    const std::vector<uint8_t> first(image.bytes.begin(), image.bytes.begin() + kPitch);
    EXPECT_NE(first, std::vector<uint8_t>(kPitch, 0xEE));
    for (int32_t y = 1; y < 3; ++y) {
        const std::vector<uint8_t> line(image.bytes.begin() + y * kPitch, image.bytes.begin() + (y + 1) * kPitch);
        // Lines from c.written on must still hold the filling, which shows that the call stays
        // within its line count.
        EXPECT_EQ(line, y < c.written ? first : std::vector<uint8_t>(kPitch, 0xEE)) << "line " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteYUV422RampBandLines,
                         ::testing::Values(LineCountCase{"Zero", 0, 1}, LineCountCase{"One", 1, 1},
                                           LineCountCase{"Three", 3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WriteYUV422RampBand, ConverterErrorPassesOnBeforeAnythingIsWritten)
{
    std::vector<uint8_t> line(16, 0xEE);
    // Depth 9 does not fit uint8_t, so the converter throws, and its exception has to reach the
    // caller with both 8-byte lines untouched.
    EXPECT_THROW(WriteYUV422RampBand<uint8_t>(line.data(), 4, 2, 8, 9, 1, bandOf(1, 1, 1, kYUYV), 0, 1.0),
                 std::invalid_argument);
    EXPECT_EQ(line, std::vector<uint8_t>(16, 0xEE));
}

// Bar width 1 over 256 pixels at 8 bits: the ramp value of pixel x is x. Line 0 is the red band (4 lines, 1 each).
TEST(DrawYUV444FourBands, RedBandVSaturatesFromRampValue206)
{
    PatternImage image(256, 4, 3 * 256);
    DrawYUV444FourBands<uint8_t>(image.data(), 256, 4, 3 * 256, 8, 1, bandOf(0, 0, 0, kYUV), 0, 1.0);
    // Luma is 61 for 205 and for 206, so the difference between red and luma grows from 144 to 145
    // there, just enough for V to reach 255.
    for (int32_t x = 200; x < 256; ++x) {
        const uint8_t v = image.at<uint8_t>(x, 0, 3, 2);
        EXPECT_EQ(v == 255, x >= 206) << "x " << x << " V " << int{v};
    }
}

struct WhiteBandCase
{
    const char* name;
    bool isEightBit;
    int32_t bitDepth;
    // U has to match exactly, while V may be vLow or one more.
    uint16_t u;
    uint16_t vLow;
};

class DrawYUV444FourBandsWhite : public ::testing::TestWithParam<WhiteBandCase>
{
};

// The white band is line 3 of a 4-line image; the luma of a grey pixel may lie one below, so V one above the centre.
TEST_P(DrawYUV444FourBandsWhite, ChromaStaysAtTheCentre)
{
    const WhiteBandCase& c = GetParam();
    // As many pixels as there are sample values, 256 or 1024, so with a bar width of 1 each grey
    // level occurs once.
    const int32_t width = 1 << c.bitDepth;
    const int32_t sampleSize = c.isEightBit ? 1 : 2;
    const int32_t pitch = 3 * sampleSize * width + 1;
    PatternImage image(width, 4, pitch);
    if (c.isEightBit)
        DrawYUV444FourBands<uint8_t>(image.data(), width, 4, pitch, c.bitDepth, 1, bandOf(0, 0, 0, kYUV), 0, 1.0);
    else
        DrawYUV444FourBands<uint16_t>(image.data(), width, 4, pitch, c.bitDepth, 1, bandOf(0, 0, 0, kYUV), 0, 1.0);
    int vAbove = 0;
    for (int32_t x = 0; x < width; ++x) {
        // The pixel step is in bytes, 3 for 8-bit and 6 for 16-bit samples, while the last
        // argument counts samples: 1 is U and 2 is V.
        const uint16_t u = c.isEightBit ? image.at<uint8_t>(x, 3, 3, 1) : image.at<uint16_t>(x, 3, 6, 1);
        const uint16_t v = c.isEightBit ? image.at<uint8_t>(x, 3, 3, 2) : image.at<uint16_t>(x, 3, 6, 2);
        ASSERT_EQ(u, c.u) << "x " << x;
        ASSERT_TRUE(v == c.vLow || v == c.vLow + 1) << "x " << x << " V " << v;
        vAbove += v == c.vLow + 1;
    }
    // Makes sure that the case of luma one below grey really occurs, as with 128 at 8 bits;
    // otherwise the tolerance above would go untested.
    EXPECT_GT(vAbove, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawYUV444FourBandsWhite,
                         ::testing::Values(WhiteBandCase{"EightBits", true, 8, 128, 128},
                                           WhiteBandCase{"TenBits", false, 10, 512, 512}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SplitCase
{
    const char* name;
    int32_t height;
    // Colour of the band of every line.
    const char* bands;
};

class DrawYUV422FourBandsSplit : public ::testing::TestWithParam<SplitCase>
{
};

// Each line equals a line written on its own with its band's colour.
TEST_P(DrawYUV422FourBandsSplit, QuartersWithTheRestInTheWhiteBand)
{
    const SplitCase& c = GetParam();
    constexpr int32_t kWidth = 6;
    constexpr int32_t kPitch = 2 * kWidth;
    PatternImage image(kWidth, c.height, kPitch, 0xEE);
    // The colour passed in is black, yet the bands come out coloured: the function sets each
    // band's colour itself and takes the sample offsets from the argument.
    DrawYUV422FourBands<uint8_t>(image.data(), kWidth, c.height, kPitch, 8, 1, bandOf(0, 0, 0, kYUYV), 3, 1.0);
    for (int32_t y = 0; y < c.height; ++y) {
        const char colour = c.bands[y];
        // Starts at 0 while the image starts at 0xEE, so a byte that neither call writes would
        // show up as a difference.
        std::vector<uint8_t> expected(kPitch);
        WriteYUV422RampBand<uint8_t>(expected.data(), kWidth, 1, kPitch, 8, 1,
                                     bandOf(colour == 'R' || colour == 'W', colour == 'G' || colour == 'W',
                                            colour == 'B' || colour == 'W', kYUYV),
                                     3, 1.0);
        const std::vector<uint8_t> line(image.bytes.begin() + y * kPitch, image.bytes.begin() + (y + 1) * kPitch);
        EXPECT_EQ(line, expected) << "line " << y << " band " << colour;
    }
}

// Red, green and blue get height / 4 lines each and white gets the rest: 10 lines split into 2, 2,
// 2 and 4. Below 4 lines the quarter is 0, so everything is white.
INSTANTIATE_TEST_SUITE_P(Cases, DrawYUV422FourBandsSplit,
                         ::testing::Values(SplitCase{"Ten", 10, "RRGGBBWWWW"}, SplitCase{"Eight", 8, "RRGGBBWW"},
                                           SplitCase{"Five", 5, "RGBWW"}, SplitCase{"BelowFourAllWhite", 3, "WWW"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Width 5: two pairs and a last Y; chroma lines of pitch 4 show what lies behind the two chroma samples.
TEST(DrawYUV422PlanarRampBand, OddWidthGetsFiveLumaAndTwoChromaSamples)
{
    std::vector<uint8_t> y(2 * 6, 0xEE);
    std::vector<uint8_t> u(2 * 4, 0xEE);
    std::vector<uint8_t> v(2 * 4, 0xEE);
    // Here the floating-point argument comes before the phase, the other way round from the packed
    // functions. Mixing them up would still compile, as the numbers convert silently.
    DrawYUV422PlanarRampBand(y.data(), u.data(), v.data(), 5, 2, 6, 4, 4, 1, bandOf(1, 0, 0, kYUV), 1.0, 0);
    const auto firstLine = [](const std::vector<uint8_t>& plane, size_t pitch) {
        return std::vector<uint8_t>(plane.begin(), plane.begin() + static_cast<std::ptrdiff_t>(pitch));
    };
    const auto secondLine = [](const std::vector<uint8_t>& plane, size_t pitch) {
        return std::vector<uint8_t>(plane.begin() + static_cast<std::ptrdiff_t>(pitch), plane.end());
    };
    // Red ramp of 5 pixels: values 0, 51, 102, 153, 204; Y = trunc(0.299 x value).
    EXPECT_EQ(firstLine(y, 6), (std::vector<uint8_t>{0, 15, 30, 45, 60, 0xEE}));
    // Five pixels hold two full pairs, so the chroma lines end after two samples and the fifth
    // pixel adds only luma.
    EXPECT_EQ(u[2], 0xEE);
    EXPECT_EQ(u[3], 0xEE);
    EXPECT_EQ(v[2], 0xEE);
    EXPECT_NE(u[1], 0xEE);
    EXPECT_NE(v[1], 0xEE);
    // Compared over the full pitch, so the second line must leave its padding alone just as the
    // first does.
    EXPECT_EQ(secondLine(y, 6), firstLine(y, 6));
    EXPECT_EQ(secondLine(u, 4), firstLine(u, 4));
    EXPECT_EQ(secondLine(v, 4), firstLine(v, 4));
}

// The planar bands match the packed 4:2:2 ones, sample by sample.
TEST(DrawYUV422PlanarFourBands, SameSamplesAsThePackedBands)
{
    // Odd width and a height that is no multiple of 4, so the lone last pixel and the larger white
    // band, 3 lines against 2, are both covered.
    constexpr int32_t kWidth = 7;
    constexpr int32_t kHeight = 9;
    PatternImage packed(kWidth, kHeight, 2 * kWidth + 2);
    DrawYUV422FourBands<uint8_t>(packed.data(), kWidth, kHeight, packed.linePitch, 8, 2, bandOf(0, 0, 0, kYUYV), 5,
                                 2.0);
    PatternImage y(kWidth, kHeight, kWidth);
    PatternImage u(kWidth, kHeight, kWidth / 2);
    PatternImage v(kWidth, kHeight, kWidth / 2);
    // The same bar width 2, phase 5 and factor 2.0 as in the packed call, in the planar order.
    DrawYUV422PlanarFourBands(y.data(), u.data(), v.data(), kWidth, kHeight, kWidth, kWidth / 2, kWidth / 2, 2, 2.0, 5);
    for (int32_t line = 0; line < kHeight; ++line) {
        for (int32_t x = 0; x < kWidth; ++x)
            ASSERT_EQ(y.at<uint8_t>(x, line), packed.at<uint8_t>(x, line, 2)) << "Y x " << x << " line " << line;
        for (int32_t k = 0; k < kWidth / 2; ++k) {
            // A packed pair takes 4 bytes with U at 1 and V at 3. Only the three full pairs are
            // compared, since the planes have no chroma for the seventh pixel.
            ASSERT_EQ(u.at<uint8_t>(k, line), packed.at<uint8_t>(k, line, 4, 1)) << "U " << k << " line " << line;
            ASSERT_EQ(v.at<uint8_t>(k, line), packed.at<uint8_t>(k, line, 4, 3)) << "V " << k << " line " << line;
        }
    }
}

} // namespace
} // namespace zv::test

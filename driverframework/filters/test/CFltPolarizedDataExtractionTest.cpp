/*
 * Runs the polarized data extraction filter on small images with known samples and compares the
 * size, format and samples of its output with hand-worked tables. A test fills m_input through
 * makeCounting or makeFrom, calls extract with parameters built by p, and flattens the returned
 * layout with samplesOf. The filter writes into m_stageLayout when it applies, while a refusal
 * hands back m_input itself, so the tests tell the two apart by pointer as well as by result code.
 * Further tests cover polarisation values, lines of 70 pixels, and refused input.
 */
#include "driverframework/CFltPolarizedDataExtraction.h"

#include "formatConvertFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using Filter = CFltPolarizedDataExtraction;

// Names the parameters of a case in its table row (and of a test).
Filter::Parameters p(int32_t mode, int32_t interpolation = Filter::piOff, int32_t px = 0, int32_t py = 0,
                     int32_t lower = 0, int32_t upper = 255, int32_t ww = 2, int32_t wh = 2)
{
    // The defaults describe a 2 x 2 window at its top left pixel, without interpolation and with
    // limits 0 to 255. The input format is not set here; the table test fills it in for itself.
    Filter::Parameters parameters;
    parameters.mode = mode;
    parameters.interpolation = interpolation;
    parameters.horizontalPosition = px;
    parameters.verticalPosition = py;
    parameters.lowerLimit = lower;
    parameters.upperLimit = upper;
    parameters.windowWidth = ww;
    parameters.windowHeight = wh;
    return parameters;
}

// The filter on request 0 of a TestDriver, writing into a layout of the test as a stage's.
class CFltPolarizedDataExtractionTest : public FormatConvertTest
{
protected:
    void TearDown() override
    {
        // The layout is a member and would otherwise keep its buffer until the fixture is
        // destroyed, which is after the base TearDown has run.
        m_stageLayout.ReleaseBuffer();
        FormatConvertTest::TearDown();
    }
    // A width x height image whose pixel (x, y) holds scale * (1 + y * width + x).
    void makeCounting(TImageBufferPixelFormat format, uint32_t width, uint32_t height, uint32_t scale = 1)
    {
        // Counting starts at 1, so no pixel is 0 and a zero in an output cannot be mistaken for a
        // copied sample. With width 4, pixel (1, 1) holds 1 + 4 + 1 = 6.
        std::vector<uint32_t> values;
        for (uint32_t i = 0; i < width * height; ++i) {
            values.push_back(scale * (i + 1));
        }
        makeFrom(format, width, height, values);
    }
    // Takes the samples line by line without padding and needs at least width * height of them, as
    // the index is not checked. Values wider than the sample type are cut to their low bits.
    void makeFrom(TImageBufferPixelFormat format, uint32_t width, uint32_t height, const std::vector<uint32_t>& values)
    {
        makeImage(m_input, format, width, height, 0);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                // Lines are addressed through the pitch and not the width, because a layout may
                // pad its lines.
                uint8_t* const pPixel = data(m_input) + static_cast<size_t>(y) * m_input.GetLinePitch(0);
                const uint32_t value = values[y * width + x];
                // Depths above 8 bits take two bytes per sample, in the byte order of the machine.
                // memcpy avoids any demand on the alignment of the buffer.
                if (m_input.GetChannelBitDepth() > 8) {
                    const auto sample = static_cast<uint16_t>(value);
                    std::memcpy(pPixel + 2 * x, &sample, 2);
                } else {
                    pPixel[x] = static_cast<uint8_t>(value);
                }
            }
        }
    }
    CImageLayout2D* extract(const Filter::Parameters& parameters, int32_t& result)
    {
        m_filter.SetEnable(true);
        m_filter.SetParameters(parameters);
        // Preset so that a result left over from an earlier call cannot pass for the answer of
        // this one.
        result = CProcHead::srSkipped;
        return m_filter.Execute(m_pDriver.get(), m_pRequest, &m_input, result);
    }
    // Reverses makeFrom: the samples come back line by line with the padding left out, so outputs
    // of different pitch compare equal to a plain list.
    static std::vector<uint32_t> samplesOf(const CImageLayout2D& layout)
    {
        std::vector<uint32_t> samples;
        for (uint32_t y = 0; y < layout.GetHeight(); ++y) {
            const uint8_t* const pRow = data(layout) + static_cast<size_t>(y) * layout.GetLinePitch(0);
            for (uint32_t x = 0; x < layout.GetWidth(); ++x) {
                uint16_t value = 0;
                if (layout.GetChannelBitDepth() > 8) {
                    std::memcpy(&value, pRow + 2 * x, 2);
                } else {
                    value = pRow[x];
                }
                samples.push_back(value);
            }
        }
        return samples;
    }

    CImageLayout2D m_stageLayout{ibpfMono8};
    // Must stay declared after m_stageLayout, since members are initialised in the order of their
    // declaration and the filter is built with a reference to that layout.
    Filter m_filter{m_stageLayout};
};

// One table row: the parameters, the size of the counting image and the output it must give. The
// limits in the parameters are meant for scale 1; the test multiplies them along with the pixels.
struct ModeCase
{
    const char* pName;
    Filter::Parameters parameters;
    uint32_t width;
    uint32_t height;
    uint32_t outWidth;
    uint32_t outHeight;
    // The values of the output for the image 1, 2, 3, ... (scaled alike).
    std::vector<uint32_t> expected;
    // Means: twice the exact values, which are rounded half up once scaled.
    std::vector<uint32_t> doubledMeans = {};
};

// 4 x 4:   1  2  3  4 /  5  6  7  8 /  9 10 11 12 / 13 14 15 16
const std::vector<ModeCase> kModeCases = {
    {"Vertical", p(Filter::pmVertical), 4, 4, 2, 8, {1, 3, 9, 11, 2, 4, 10, 12, 5, 7, 13, 15, 6, 8, 14, 16}},
    {"Horizontal", p(Filter::pmHorizontal), 4, 4, 8, 2, {1, 3, 2, 4, 5, 7, 6, 8, 9, 11, 10, 12, 13, 15, 14, 16}},
    {"ExtractSingle", p(Filter::pmExtractSingle, 0, 1, 1), 4, 4, 2, 2, {6, 8, 14, 16}},
    {"ExtractSingleRightTop", p(Filter::pmExtractSingle, 0, 1, 0), 4, 4, 2, 2, {2, 4, 10, 12}},
    {"MinimumValue", p(Filter::pmMinimumValue), 4, 4, 2, 2, {1, 3, 9, 11}},
    {"MinimumValueWindow3x1", p(Filter::pmMinimumValue, 0, 0, 0, 0, 255, 3, 1), 4, 4, 1, 4, {1, 5, 9, 13}},
    {"MeanValueAll", p(Filter::pmMeanValue), 4, 4, 2, 2, {4, 6, 12, 14}, {7, 11, 23, 27}},
    {"MeanValueWithinLimits", p(Filter::pmMeanValue, 0, 0, 0, 5, 12), 4, 4, 2, 2, {6, 8, 10, 12}, {11, 15, 19, 23}},
    {"MeanValueNoneWithin", p(Filter::pmMeanValue, 0, 0, 0, 20, 30), 4, 4, 2, 2, {0, 0, 0, 0}},
    {"MeanValueLowerAboveUpper", p(Filter::pmMeanValue, 0, 0, 0, 12, 5), 4, 4, 2, 2, {0, 0, 0, 0}},
    {"TwoByTwo", p(Filter::pm2By2, 0, 0, 0, 0, 255, 3, 1), 4, 4, 4, 4,
     {1, 3, 2, 4, 9, 11, 10, 12, 5, 7, 6, 8, 13, 15, 14, 16}},
    {"LinearExtractSingleTopLeft", p(Filter::pmExtractSingle, 1, 0, 0), 4, 4, 4, 4,
     {1, 2, 3, 3, 5, 6, 7, 7, 9, 10, 11, 11, 9, 10, 11, 11}},
    {"LinearExtractSingleBottomRight", p(Filter::pmExtractSingle, 1, 1, 1), 4, 4, 4, 4,
     {6, 6, 7, 8, 6, 6, 7, 8, 10, 10, 11, 12, 14, 14, 15, 16}},
    // Interpolation applies to 2 x 2 windows only.
    {"LinearIgnoredForOtherWindows", p(Filter::pmExtractSingle, 1, 0, 0, 0, 255, 1, 2), 4, 4, 4, 2,
     {1, 2, 3, 4, 9, 10, 11, 12}},
    // 5 x 5:  1 .. 5 / 6 .. 10 / ...: the last column and line are dropped.
    {"FiveByFiveExtractSingle", p(Filter::pmExtractSingle), 5, 5, 2, 2, {1, 3, 11, 13}},
    {"FiveByFiveHorizontal", p(Filter::pmHorizontal), 5, 5, 8, 2,
     {1, 3, 2, 4, 6, 8, 7, 9, 11, 13, 12, 14, 16, 18, 17, 19}},
};

// The scale spreads the small table values over the wider formats. The largest sample in an
// expected output is 19, so with Mono12 it becomes 19 * 200 = 3800, which still fits below 4096.
struct FormatCase
{
    TImageBufferPixelFormat format;
    uint32_t scale;
};

// The parameter comes in through WithParamInterface because the fixture already derives from the
// googletest base class, which TestWithParam would bring in a second time.
class CFltPolarizedDataExtractionModes : public CFltPolarizedDataExtractionTest,
                                         public ::testing::WithParamInterface<std::tuple<ModeCase, FormatCase>>
{
};

TEST_P(CFltPolarizedDataExtractionModes, GeometryAndValues)
{
    const auto& [c, f] = GetParam();
    makeCounting(f.format, c.width, c.height, f.scale);
    Filter::Parameters parameters = c.parameters;
    parameters.inputFormat = f.format;
    // Limits have to grow with the pixels to select the same ones: 5 to 12 becomes 1000 to 2400 at
    // scale 200, which again admits the pixels 5 to 12 of the counting image.
    parameters.lowerLimit *= static_cast<int32_t>(f.scale);
    parameters.upperLimit *= static_cast<int32_t>(f.scale);
    int32_t result = 0;
    CImageLayout2D* const pOutput = extract(parameters, result);
    // The checks up to the output size are fatal where the later comparison would be meaningless
    // if they failed.
    ASSERT_EQ(result, CProcHead::srApplied);
    ASSERT_NE(pOutput, &m_input);
    EXPECT_EQ(pOutput->GetPixelFormat(), f.format);
    ASSERT_EQ(pOutput->GetWidth(), c.outWidth);
    ASSERT_EQ(pOutput->GetHeight(), c.outHeight);
    std::vector<uint32_t> expected = c.expected;
    for (size_t i = 0; i < expected.size(); ++i) {
        // A mean must be scaled before it is rounded. The window 1, 2, 5, 6 has the mean 3.5,
        // stored as 7: scale 1 gives (7 + 1) / 2 = 4, while scale 1000 gives 7001 / 2 = 3500 and
        // not 4 * 1000.
        expected[i] = c.doubledMeans.empty() ? expected[i] * f.scale : (c.doubledMeans[i] * f.scale + 1) / 2;
    }
    EXPECT_EQ(samplesOf(*pOutput), expected);
}

// Combine runs each table row with all three formats, so a new row needs values that hold after
// scaling by 1, 200 and 1000.
INSTANTIATE_TEST_SUITE_P(Table, CFltPolarizedDataExtractionModes,
                         ::testing::Combine(::testing::ValuesIn(kModeCases),
                                            ::testing::Values(FormatCase{ibpfMono8, 1}, FormatCase{ibpfMono16, 1000},
                                                              FormatCase{ibpfMono12, 200})),
                         [](const auto& info) {
                             // The format has to be part of the name, since a row appears once per
                             // format and googletest wants unique names within a suite.
                             return std::string(std::get<0>(info.param).pName) + "_" +
                                    GetPixelFormatAsString_Stripped(std::get<1>(info.param).format);
                         });

// With linear interpolation each of the four window positions yields an image of the full 4 x 4
// size, so stacking gives 4 x 16 or 16 x 4. In the top left image the known samples are 1, 3, 9
// and 11; the pixel between 1 and 3 becomes 2, the one amid all four becomes (1 + 3 + 9 + 11) / 4
// = 6, and the last column and line repeat their neighbours.
TEST_F(CFltPolarizedDataExtractionTest, LinearVerticalAndHorizontalStackFullSizeSubImages)
{
    makeCounting(ibpfMono8, 4, 4);
    int32_t result = 0;
    CImageLayout2D* pOutput = extract(p(Filter::pmVertical, Filter::piLinear), result);
    ASSERT_EQ(result, CProcHead::srApplied);
    ASSERT_EQ(pOutput->GetWidth(), 4u);
    ASSERT_EQ(pOutput->GetHeight(), 16u);
    std::vector<uint32_t> samples = samplesOf(*pOutput);
    // The first 16 samples are the whole top left image and the last 16 the whole bottom right
    // one, because vertical stacking keeps an image contiguous.
    EXPECT_EQ(std::vector<uint32_t>(samples.begin(), samples.begin() + 16),
              (std::vector<uint32_t>{1, 2, 3, 3, 5, 6, 7, 7, 9, 10, 11, 11, 9, 10, 11, 11}));
    EXPECT_EQ(std::vector<uint32_t>(samples.end() - 16, samples.end()),
              (std::vector<uint32_t>{6, 6, 7, 8, 6, 6, 7, 8, 10, 10, 11, 12, 14, 14, 15, 16}));
    pOutput = extract(p(Filter::pmHorizontal, Filter::piLinear), result);
    ASSERT_EQ(pOutput->GetWidth(), 16u);
    ASSERT_EQ(pOutput->GetHeight(), 4u);
    samples = samplesOf(*pOutput);
    // Side by side, an output line runs through all four images. The first four samples are
    // therefore only the first line of the top left image, and the last four the last line of the
    // bottom right one.
    EXPECT_EQ(std::vector<uint32_t>(samples.begin(), samples.begin() + 4), (std::vector<uint32_t>{1, 2, 3, 3}));
    EXPECT_EQ(std::vector<uint32_t>(samples.end() - 4, samples.end()), (std::vector<uint32_t>{14, 14, 15, 16}));
}

// With the samples in this order, S1 is the fourth minus the first (0 less 90 degrees) and S2 the
// second minus the third (45 less 135 degrees).
struct PolarisationCase
{
    const char* pName;
    // Samples at (0, 0), (1, 0), (0, 1), (1, 1): 90, 45, 135 and 0 degrees.
    std::vector<uint32_t> samples;
    TImageBufferPixelFormat format;
    // Share of polarised light, scaled to the full range of the format: 0.5 in Mono8 is 127.5,
    // rounded to 128.
    uint32_t degree;
    // Angle scaled so that 180 degrees would be the format's maximum: 45 degrees in Mono8 is 255 /
    // 4 = 63.75, rounded to 64, and 135 degrees is 191.25, rounded to 191. Where there is no
    // polarisation the expected angle is 0.
    uint32_t angle;
};

class CFltPolarizedDataExtractionPolarisation : public CFltPolarizedDataExtractionTest,
                                                public ::testing::WithParamInterface<PolarisationCase>
{
};

// Both modes reduce a 2 x 2 window to one pixel, so the 4 x 2 image gives 2 x 1. The same input
// serves both calls, which also requires the first one to leave it untouched.
TEST_P(CFltPolarizedDataExtractionPolarisation, DegreeAndAngle)
{
    const PolarisationCase& c = GetParam();
    // Two windows side by side: the case and its copy.
    makeFrom(c.format, 4, 2,
             {c.samples[0], c.samples[1], c.samples[0], c.samples[1], c.samples[2], c.samples[3], c.samples[2],
              c.samples[3]});
    int32_t result = 0;
    CImageLayout2D* pOutput = extract(p(Filter::pmDegreeOfPolarization), result);
    ASSERT_EQ(result, CProcHead::srApplied);
    ASSERT_EQ(pOutput->GetWidth(), 2u);
    ASSERT_EQ(pOutput->GetHeight(), 1u);
    EXPECT_EQ(samplesOf(*pOutput), (std::vector<uint32_t>{c.degree, c.degree}));
    pOutput = extract(p(Filter::pmAngleOfPolarization), result);
    ASSERT_EQ(result, CProcHead::srApplied);
    EXPECT_EQ(samplesOf(*pOutput), (std::vector<uint32_t>{c.angle, c.angle}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CFltPolarizedDataExtractionPolarisation,
    ::testing::Values(PolarisationCase{"FullyPolarisedAtZero", {0, 100, 100, 200}, ibpfMono8, 255, 0},
                      PolarisationCase{"FullyPolarisedAtZeroMono16", {0, 100, 100, 200}, ibpfMono16, 65535, 0},
                      PolarisationCase{"Unpolarised", {50, 50, 50, 50}, ibpfMono8, 0, 0},
                      PolarisationCase{"Dark", {0, 0, 0, 0}, ibpfMono10, 0, 0},
                      // S2 = 200, S1 = 0: 45 degrees.
                      PolarisationCase{"At45", {100, 200, 0, 100}, ibpfMono8, 255, 64},
                      // S2 = -200, S1 = 0: 135 degrees.
                      PolarisationCase{"At135", {100, 0, 200, 100}, ibpfMono8, 255, 191},
                      // S1 = -100: 90 degrees; degree 2 * 100 / 400.
                      PolarisationCase{"PartlyAt90", {150, 100, 100, 50}, ibpfMono8, 128, 128}),
    [](const auto& info) { return std::string(info.param.pName); });

TEST_F(CFltPolarizedDataExtractionTest, WideLinesGiveTheSameSamplesAndMeansAsNarrowOnes)
{
    // Lines long enough for the block loops, with a tail behind the blocks.
    constexpr uint32_t kWideWidth = 70;
    // Two lines of windows, so that the step from one pair of lines to the next is covered too.
    constexpr uint32_t kWideHeight = 4;
    for (const TImageBufferPixelFormat format : {ibpfMono8, ibpfMono16}) {
        SCOPED_TRACE(GetPixelFormatAsString(format));
        const uint32_t maximum = format == ibpfMono8 ? 255u : 65535u;
        std::vector<uint32_t> values;
        for (uint32_t i = 0; i < kWideWidth * kWideHeight; ++i) {
            // Every seventh value is the maximum, so the lower of the two limits below has
            // something to exclude. The others are scattered by a multiplication that wraps in 32
            // bits; the shift leaves 21 bits, enough to reach the whole 16-bit range.
            values.push_back(i % 7 == 0 ? maximum : (i * 2654435761u >> 11) % (maximum + 1));
        }
        makeFrom(format, kWideWidth, kWideHeight, values);
        const auto at = [&](uint32_t x, uint32_t y) { return values[y * kWideWidth + x]; };
        // All four positions of the window are tried, and the expected samples are picked straight
        // from the source values.
        for (const auto& [px, py] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
            int32_t result = 0;
            const CImageLayout2D* const pOutput = extract(p(Filter::pmExtractSingle, 0, px, py), result);
            ASSERT_EQ(result, CProcHead::srApplied);
            std::vector<uint32_t> expected;
            for (uint32_t y = 0; y < kWideHeight / 2; ++y) {
                for (uint32_t x = 0; x < kWideWidth / 2; ++x) {
                    // Window (x, y) starts at source pixel (2x, 2y): position (1, 0) in window (3,
                    // 1) reads pixel (7, 2).
                    expected.push_back(at(2 * x + static_cast<uint32_t>(px), 2 * y + static_cast<uint32_t>(py)));
                }
            }
            EXPECT_EQ(samplesOf(*pOutput), expected) << px << ", " << py;
        }
        // The first limit admits all samples; the second drops the maxima, so that windows with
        // fewer than four counted samples occur.
        for (const uint32_t upper : {maximum, maximum - 1}) {
            int32_t result = 0;
            const CImageLayout2D* const pOutput = extract(
                p(Filter::pmMeanValue, 0, 0, 0, 0, static_cast<int32_t>(upper)), result);
            ASSERT_EQ(result, CProcHead::srApplied);
            std::vector<uint32_t> expected;
            for (uint32_t y = 0; y < kWideHeight / 2; ++y) {
                for (uint32_t x = 0; x < kWideWidth / 2; ++x) {
                    uint32_t sum = 0;
                    uint32_t count = 0;
                    for (const uint32_t value : {at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1),
                                                 at(2 * x + 1, 2 * y + 1)}) {
                        if (value <= upper) {
                            sum += value;
                            ++count;
                        }
                    }
                    // Integer form of rounding half up: a sum of 14 over 4 samples gives (28 + 4)
                    // / 8 = 4 for the mean 3.5. A window without a sample inside the limits gives
                    // 0, which also avoids dividing by zero.
                    expected.push_back(count == 0 ? 0 : (2 * sum + count) / (2 * count));
                }
            }
            EXPECT_EQ(samplesOf(*pOutput), expected) << upper;
        }
    }
}

// Separates two kinds of refusal, both returning the input: an image too small for the window is
// srNotApplicable, while parameters that make no sense are srFailed.
TEST_F(CFltPolarizedDataExtractionTest, DeclinesImagesSmallerThanTheWindowAndRefusesPositionsOutsideIt)
{
    makeCounting(ibpfMono8, 3, 4);
    int32_t result = 0;
    // A window 4 pixels wide does not fit into 3 columns, even though its height of 1 would.
    EXPECT_EQ(extract(p(Filter::pmMinimumValue, 0, 0, 0, 0, 255, 4, 1), result), &m_input);
    EXPECT_EQ(result, CProcHead::srNotApplicable);
    makeCounting(ibpfMono8, 1, 1);
    // The 1 x 1 window would fit this image, but the 2 x 2 mode works on 2 x 2 blocks whatever
    // window is set.
    EXPECT_EQ(extract(p(Filter::pm2By2, 0, 0, 0, 0, 255, 1, 1), result), &m_input);
    EXPECT_EQ(result, CProcHead::srNotApplicable);

    makeCounting(ibpfMono8, 4, 4);
    // A 2 x 2 window has positions 0 and 1 in both directions, so 2 is the first value outside and
    // -1 lies below the range.
    for (const auto& [px, py] : {std::pair{2, 0}, {0, 2}, {-1, 0}}) {
        // Cleared per case so that the count below covers a single call: one refusal logs exactly
        // one error.
        m_logger.clear();
        EXPECT_EQ(extract(p(Filter::pmExtractSingle, 0, px, py), result), &m_input);
        EXPECT_EQ(result, CProcHead::srFailed) << px << ", " << py;
        EXPECT_EQ(m_logger.messagesOfLevel('E').size(), 1u);
    }
    // Positions matter only for ExtractSingle.
    extract(p(Filter::pmMinimumValue, 0, 3, 3), result);
    EXPECT_EQ(result, CProcHead::srApplied);
    // A window of width 0 is a bad parameter and not a matter of image size, hence srFailed.
    EXPECT_EQ(extract(p(Filter::pmVertical, 0, 0, 0, 0, 255, 0, 2), result), &m_input);
    EXPECT_EQ(result, CProcHead::srFailed);
}

TEST_F(CFltPolarizedDataExtractionTest, AcceptsMonoFormatsAndWritesIntoTheStagesLayout)
{
    EXPECT_EQ(m_filter.GetName(), "PolarizedDataExtraction");
    EXPECT_EQ(m_filter.GetSupportedInputFormats(),
              (std::set<TImageBufferPixelFormat>{ibpfMono8, ibpfMono10, ibpfMono12, ibpfMono14, ibpfMono16}));
    EXPECT_FALSE(m_filter.IsEnabled());
    EXPECT_EQ(m_filter.SetEnable(true), 1);
    makeCounting(ibpfMono8, 4, 4);
    int32_t result = 0;
    EXPECT_EQ(extract(p(Filter::pmVertical), result), &m_stageLayout);
    // A colour format outside the supported set fails and hands back the input, even right after a
    // successful run with the same parameters.
    makeImage(m_input, ibpfRGB888Packed, 4, 4);
    EXPECT_EQ(extract(p(Filter::pmVertical), result), &m_input);
    EXPECT_EQ(result, CProcHead::srFailed);
}

} // namespace
} // namespace zv::test

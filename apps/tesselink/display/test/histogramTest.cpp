// Pixel, spatial noise and temporal noise histograms of an AOI and their statistics, on images the tests build.
#include "histogram.h"
#include "imageSamples.h"
#include "testImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace histogramTest {
namespace {

// The non-zero bins of each curve: value -> count.
using CurveBins = std::vector<std::map<unsigned int, std::uint32_t>>;

// Reduces the counters to their occupied bins, so that an expected result can be written as a
// short list and a mismatch prints only what was counted. The outer vector keeps one map per
// curve, in curve order, and a curve without counts stays an empty map. The expected lists
// therefore need a {} for such a curve.
CurveBins nonZeroBins(const HistogramCounts& counts)
{
    // Sized before the loop, so that curve c lands at index c even when the curves before it are
    // empty.
    CurveBins curves(counts.bins.size());
    for (size_t c = 0; c < counts.bins.size(); ++c)
        for (size_t v = 0; v < counts.bins[c].size(); ++v)
            if (counts.bins[c][v] != 0)
                curves[c][static_cast<unsigned int>(v)] = counts.bins[c][v];
    return curves;
}

// Builds counters that match the image's format. The parity is -1 for no mosaic split, and the
// factor is 2 for spatial noise, which keeps a horizontal and a vertical curve for each channel.
HistogramCounts countsFor(const TestImage& image, int parity, int factor = 1)
{
    HistogramCounts counts;
    // For ibpfMono8 split by parity 0 with factor 2 this gives 2 * 4 = 8 curves of 256 bins.
    counts.reset(factor * histogramCurveCount(image.buffer().pixelFormat, parity),
                 analysisValueRange(image.buffer().pixelFormat));
    return counts;
}

// The AOI is x, y, width, height, so this one covers every pixel.
AnalysisAOI wholeOf(const TestImage& image)
{
    return {0, 0, image.buffer().iWidth, image.buffer().iHeight};
}

// Describes the second and third channel of a packed format. Both start at offset 0 with the first
// channel's pitch, because the channels share the same bytes. A planar image lists real offsets
// instead, such as {2, 2} and {4, 2}.
std::vector<TestPlane> packedChannels3(int pitch)
{
    return {{0, pitch}, {0, pitch}};
}

TEST(PixelHistogram, CountsTheValuesAndTheirMeanAndMostFrequentValue)
{
    // Four samples of 10 and four of 20, so the mean is (40 + 80) / 8 = 15 and both values tie for
    // the highest count.
    const TestImage image(ibpfMono8, 4, 2, {10, 10, 10, 20, 10, 20, 20, 20}, 4);
    HistogramCounts counts = countsFor(image, -1);
    ASSERT_TRUE(countPixelHistogram(image.buffer(), wholeOf(image), -1, counts));
    EXPECT_EQ(nonZeroBins(counts), (CurveBins{{{10, 4}, {20, 4}}}));
    HistogramStatistics statistics;
    // The window {0, 255} takes in every bin, and the sample count 8 is the divisor of the mean.
    // The last argument asks for the means to be computed from the sums.
    computeHistogramStatistics(counts, {0, 255}, histogramSampleCount(wholeOf(image), false), false, true, statistics);
    EXPECT_DOUBLE_EQ(statistics.means[0], 15.0);
    // A peak is a count followed by its value. 10 and 20 both occur 4 times, and the lower value
    // is kept.
    EXPECT_EQ(statistics.maxima[0], (HistogramPeak{4, 10}));
    EXPECT_EQ(statistics.overall, (HistogramPeak{4, 10}));
    // The mean has two decimals; count and value are each right-aligned to five characters, which
    // explains the runs of blanks.
    EXPECT_EQ(histogramLegend(true, "Mono", statistics.means[0], statistics.maxima[0], false, 0.0),
              "Mono(15.00,     4/   10): ");
}

// One row per format family: the image, its AOI and the bins of each curve.
struct PixelCase
{
    // Becomes the suffix of the generated test's name.
    const char* pName;
    int format;
    int width;
    std::vector<unsigned char> bytes;
    // Bytes per row of the first channel. The later channels bring their own pitch in the planes.
    int pitch;
    // Offset and pitch of the channels after the first; empty for the single-channel formats.
    std::vector<TestPlane> planes;
    // Listed in curve order, which is not always byte order: ibpfRGB888Packed fills curve 0 from
    // byte 2.
    CurveBins expected;
};

class PixelHistogramFormats : public ::testing::TestWithParam<PixelCase>
{
};

TEST_P(PixelHistogramFormats, CountEachSampleInItsCurve)
{
    const PixelCase& c = GetParam();
    // Each case is one row high, so the byte list is a single line and the pitch is its length in
    // the packed cases.
    const TestImage image(c.format, c.width, 1, c.bytes, c.pitch, c.planes);
    HistogramCounts counts = countsFor(image, -1);
    ASSERT_TRUE(countPixelHistogram(image.buffer(), wholeOf(image), -1, counts));
    EXPECT_EQ(nonZeroBins(counts), c.expected);
}

// The packed 12-bit bytes 0x12 0x43 0x05 hold two pixels: 0x12 with the low nibble of 0x43 gives
// 0x123, and 0x05 with its high nibble gives 0x054. In the RGB cases curve 0 takes the last
// sample, so {1, 2, 3000} puts 3000, limited to 1023, into curve 0. Chroma shared by several
// pixels counts once for each of them: twice in the 4:2:2 cases and four times in the 4:1:1 case.
INSTANTIATE_TEST_SUITE_P(
    Formats, PixelHistogramFormats,
    ::testing::Values(
        // A stray sample above the bit depth counts as the highest value.
        PixelCase{"Mono12Stray", ibpfMono12, 2, samples16({5000, 7}), 4, {}, {{{7, 1}, {4095, 1}}}},
        PixelCase{"Mono10", ibpfMono10, 2, samples16({1023, 1024}), 4, {}, {{{1023, 2}}}},
        PixelCase{"Mono12PackedV2", ibpfMono12Packed_V2, 2, {0x12, 0x43, 0x05}, 3, {}, {{{0x123, 1}, {0x054, 1}}}},
        PixelCase{
            "RGB888Packed", ibpfRGB888Packed, 1, {1, 2, 3}, 3, packedChannels3(3), {{{3, 1}}, {{2, 1}}, {{1, 1}}}},
        PixelCase{
            "BGR888Packed", ibpfBGR888Packed, 1, {1, 2, 3}, 3, packedChannels3(3), {{{1, 1}}, {{2, 1}}, {{3, 1}}}},
        PixelCase{"RGB101010Packed",
                  ibpfRGB101010Packed,
                  1,
                  samples16({1, 2, 3000}),
                  6,
                  packedChannels3(6),
                  {{{1023, 1}}, {{2, 1}}, {{1, 1}}}},
        PixelCase{"BGR101010PackedV2",
                  ibpfBGR101010Packed_V2,
                  1,
                  words32({(3u << 20) | (2u << 10) | 1u}),
                  4,
                  packedChannels3(4),
                  {{{1, 1}}, {{2, 1}}, {{3, 1}}}},
        PixelCase{"RGB888Planar",
                  ibpfRGB888Planar,
                  2,
                  {1, 2, 3, 4, 5, 6},
                  2,
                  {{2, 2}, {4, 2}},
                  {{{1, 1}, {2, 1}}, {{3, 1}, {4, 1}}, {{5, 1}, {6, 1}}}},
        // The pixel's own chroma counts twice: U at even, V at odd columns.
        PixelCase{"YUV422Packed",
                  ibpfYUV422Packed,
                  2,
                  {10, 50, 20, 60},
                  4,
                  packedChannels3(4),
                  {{{10, 1}, {20, 1}}, {{50, 2}}, {{60, 2}}}},
        PixelCase{"YUV422UYVYPacked",
                  ibpfYUV422_UYVYPacked,
                  2,
                  {50, 10, 60, 20},
                  4,
                  packedChannels3(4),
                  {{{50, 2}}, {{10, 1}, {20, 1}}, {{60, 2}}}},
        PixelCase{"YUV422Planar",
                  ibpfYUV422Planar,
                  2,
                  {10, 20, 50, 60},
                  2,
                  {{2, 1}, {3, 1}},
                  {{{10, 1}, {20, 1}}, {{50, 2}}, {{60, 2}}}},
        // A stray 10-bit sample above 1023 stays inside the counters.
        PixelCase{"YUV444_10PackedStray",
                  ibpfYUV444_10Packed,
                  1,
                  samples16({5, 6, 0xFFFF}),
                  6,
                  packedChannels3(6),
                  {{{5, 1}}, {{6, 1}}, {{1023, 1}}}},
        PixelCase{"YUV411",
                  ibpfYUV411_UYYVYY_Packed,
                  4,
                  {50, 1, 2, 60, 3, 4},
                  6,
                  packedChannels3(6),
                  {{{50, 4}}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, {{60, 4}}}}),
    [](const auto& info) { return std::string(info.param.pName); });

// The curve follows from the position inside the 2 x 2 cell: even rows feed curves 0 and 1, odd
// rows 2 and 3, with even columns first. The 4 x 2 image has two cells, so each curve receives two
// equal samples.
TEST(PixelHistogram, SplitsAMosaicIntoFourCurvesWithAQuarterOfTheArea)
{
    const TestImage image(ibpfMono8, 4, 2, {1, 2, 1, 2, 3, 4, 3, 4}, 4);
    HistogramCounts counts = countsFor(image, 1);
    ASSERT_EQ(counts.curveCount(), 4);
    ASSERT_TRUE(countPixelHistogram(image.buffer(), wholeOf(image), 1, counts));
    EXPECT_EQ(nonZeroBins(counts), (CurveBins{{{1, 2}}, {{2, 2}}, {{3, 2}}, {{4, 2}}}));
    // The divisor shrinks with the split, 8 / 4 = 2, so that a mean is taken over the samples of
    // its own curve.
    EXPECT_EQ(histogramSampleCount(wholeOf(image), true), 2);
    // A 1 x 1 AOI of a split mosaic still divides by 1.
    EXPECT_EQ(histogramSampleCount({0, 0, 1, 1}, true), 1);
    // A colour format ignores the parity.
    EXPECT_EQ(histogramCurveCount(ibpfRGB888Packed, 1), 3);
    EXPECT_EQ(histogramCurveCount(ibpfMono8, -1), 1);
}

TEST(Histograms, RefuseFormatsAndLayoutsTheyCannotRead)
{
    // Four bytes for one 32-bit pixel, so the layout fits and the format alone causes the refusal.
    const TestImage mono32(ibpfMono32, 1, 1, words32({7}), 4);
    HistogramCounts counts;
    counts.reset(1, 256);
    // A leftover count from earlier use, which the refused call below has to clear.
    counts.bins[0][3] = 9;
    EXPECT_FALSE(countPixelHistogram(mono32.buffer(), {0, 0, 1, 1}, -1, counts));
    // Counters are emptied even on failure, so a caller that goes on to draw them shows no stale
    // curve.
    EXPECT_EQ(counts.bins[0][3], 0u);
    // Zero curves is how an uncountable format is reported, for mono, planar YUV and raw alike.
    EXPECT_EQ(histogramCurveCount(ibpfMono32, -1), 0);
    EXPECT_EQ(histogramCurveCount(ibpfYUV444Planar, -1), 0);
    EXPECT_EQ(histogramCurveCount(ibpfRaw, -1), 0);
    // A pitch the rows do not fit in, a size one byte short, an AOI beyond the image, too few counters.
    const TestImage shortPitch(ibpfMono16, 4, 2, std::vector<unsigned char>(16), 4);
    // Four 16-bit pixels need 8 bytes a row but the pitch is 4. The 16 bytes would hold the whole
    // image, so only the pitch is at fault, and all three counting functions have to notice it.
    HistogramCounts mono16 = countsFor(shortPitch, -1);
    EXPECT_FALSE(countPixelHistogram(shortPitch.buffer(), wholeOf(shortPitch), -1, mono16));
    EXPECT_FALSE(countSpatialNoiseHistogram(shortPitch.buffer(), wholeOf(shortPitch), -1, mono16));
    EXPECT_FALSE(
        countTemporalNoiseHistogram(shortPitch.buffer(), shortPitch.buffer(), wholeOf(shortPitch), -1, mono16));
    // The rows need 4 * 2 = 8 bytes, while the last argument declares a size of 7.
    const TestImage shortSize(ibpfMono8, 4, 2, std::vector<unsigned char>(8), 4, {}, 7);
    HistogramCounts mono8 = countsFor(shortSize, -1);
    EXPECT_FALSE(countPixelHistogram(shortSize.buffer(), wholeOf(shortSize), -1, mono8));
    const TestImage image(ibpfMono8, 4, 2, std::vector<unsigned char>(8, 1), 4);
    // Column 2 plus width 3 ends at 5, one past the image width of 4.
    EXPECT_FALSE(countPixelHistogram(image.buffer(), {2, 0, 3, 2}, -1, mono8));
    // The samples are all 1 and would fit in 16 bins. The refusal goes by the format's value range
    // of 256, not by the values present.
    HistogramCounts tooFew;
    tooFew.reset(1, 16);
    EXPECT_FALSE(countPixelHistogram(image.buffer(), wholeOf(image), -1, tooFew));
}

// Curve 0 holds the horizontal differences and curve 1 the vertical ones. The last column has no
// right neighbour and the last row none below, so a 5 x 3 image yields 4 * 3 = 12 and 5 * 2 = 10
// pairs.
TEST(SpatialNoiseHistogram, ConstantImageCountsEveryNeighbourPairInBinZero)
{
    const TestImage image(ibpfMono16, 5, 3, samples16({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}), 10);
    HistogramCounts counts = countsFor(image, -1, 2);
    ASSERT_TRUE(countSpatialNoiseHistogram(image.buffer(), wholeOf(image), -1, counts));
    EXPECT_EQ(nonZeroBins(counts), (CurveBins{{{0, 4 * 3}}, {{0, 5 * 2}}}));
    HistogramStatistics statistics;
    // The divisor is the AOI's 15 pixels, not the 12 or 10 pairs that were counted.
    computeHistogramStatistics(counts, {0, 65535}, histogramSampleCount(wholeOf(image), false), true, true, statistics);
    EXPECT_DOUBLE_EQ(statistics.means[0], 0.0);
    EXPECT_DOUBLE_EQ(statistics.deviations[1], 0.0);
}

TEST(SpatialNoiseHistogram, TakesTheDifferencesToTheRightAndBelow)
{
    // Rows 0 3 7 / 1 3 9: horizontal 3, 4, 2, 6; vertical 1, 0, 2.
    const TestImage image(ibpfMono8, 3, 2, {0, 3, 7, 1, 3, 9}, 3);
    HistogramCounts counts = countsFor(image, -1, 2);
    ASSERT_TRUE(countSpatialNoiseHistogram(image.buffer(), wholeOf(image), -1, counts));
    EXPECT_EQ(nonZeroBins(counts), (CurveBins{{{2, 1}, {3, 1}, {4, 1}, {6, 1}}, {{0, 1}, {1, 1}, {2, 1}}}));
    // The sum of value times count for the horizontal curve, 3 + 4 + 2 + 6, which the counting
    // fills along with the bins.
    EXPECT_EQ(counts.sums[0], 15u);
    // An AOI inside: columns 1 and 2 only.
    HistogramCounts inner = countsFor(image, -1, 2);
    ASSERT_TRUE(countSpatialNoiseHistogram(image.buffer(), {1, 0, 2, 2}, -1, inner));
    // Pairs stay inside the AOI: 7 - 3 = 4 and 9 - 3 = 6 across, 0 and 9 - 7 = 2 down. The
    // differences to column 0 are gone.
    EXPECT_EQ(nonZeroBins(inner), (CurveBins{{{4, 1}, {6, 1}}, {{0, 1}, {2, 1}}}));
    // A split mosaic compares with the next pixel of the same colour, two columns and rows on: 8 curves.
    const TestImage mosaic(ibpfMono8, 4, 4, {1, 5, 2, 7, 0, 0, 0, 0, 4, 5, 1, 7, 0, 0, 0, 0}, 4);
    // Four mosaic positions times two directions. Position p uses curve 2p for horizontal and 2p +
    // 1 for vertical differences.
    HistogramCounts split = countsFor(mosaic, 0, 2);
    ASSERT_EQ(split.curveCount(), 8);
    ASSERT_TRUE(countSpatialNoiseHistogram(mosaic.buffer(), wholeOf(mosaic), 0, split));
    // Position 0 holds 1 and 2 in row 0, 4 and 1 in row 2. Across that is 1 and 3; down it is 3
    // and 1, so the next curve has the same bins.
    EXPECT_EQ(nonZeroBins(split)[0], (std::map<unsigned int, std::uint32_t>{{1, 1}, {3, 1}}));
    EXPECT_EQ(nonZeroBins(split)[1], (std::map<unsigned int, std::uint32_t>{{1, 1}, {3, 1}}));
    // Position 1 holds 5 and 7 in both rows: a difference of 2 twice across, and 0 twice down in
    // the following curve.
    EXPECT_EQ(nonZeroBins(split)[2], (std::map<unsigned int, std::uint32_t>{{2, 2}}));
    EXPECT_EQ(nonZeroBins(split)[3], (std::map<unsigned int, std::uint32_t>{{0, 2}}));
}

TEST(SpatialNoiseHistogram, NamesItsCurvesByChannelAndDirectionForColourFormats)
{
    // RGB888Packed: channel k is byte k.
    const TestImage rgb(ibpfRGB888Packed, 2, 1, {1, 2, 3, 4, 7, 3}, 6, packedChannels3(6));
    HistogramCounts counts = countsFor(rgb, -1, 2);
    ASSERT_EQ(counts.curveCount(), 6);
    ASSERT_TRUE(countSpatialNoiseHistogram(rgb.buffer(), wholeOf(rgb), -1, counts));
    // The differences are 4 - 1, 7 - 2 and 3 - 3 in byte order, unlike the pixel histogram, which
    // reverses this format. With a height of 1 there is nothing below, so every vertical curve is
    // empty.
    EXPECT_EQ(nonZeroBins(counts), (CurveBins{{{3, 1}}, {}, {{5, 1}}, {}, {{0, 1}}, {}}));
    // YUV422Packed in pairs: 6 pixels wide, (6 - 3) / 2 = 1 pair compared with the next.
    const TestImage yuv(ibpfYUV422Packed, 6, 1, {10, 50, 13, 60, 17, 52, 20, 65, 0, 0, 0, 0}, 12, packedChannels3(12));
    HistogramCounts pairs = countsFor(yuv, -1, 2);
    ASSERT_TRUE(countSpatialNoiseHistogram(yuv.buffer(), wholeOf(yuv), -1, pairs));
    // Luma compares neighbouring pixels, 13 - 10 = 3 and 17 - 13 = 4. Chroma compares with the
    // next pair, 52 - 50 = 2 and 65 - 60 = 5, and counts once for each pixel of the pair. The
    // zeros of the third pair take no part; they would show up as far larger differences.
    EXPECT_EQ(nonZeroBins(pairs), (CurveBins{{{3, 1}, {4, 1}}, {}, {{2, 2}}, {}, {{5, 2}}, {}}));
}

TEST(TemporalNoiseHistogram, ComparesWithAReferenceOfTheSameKindOnly)
{
    const TestImage first(ibpfMono8, 2, 2, {10, 20, 30, 40}, 2);
    const TestImage second(ibpfMono8, 2, 2, {12, 20, 27, 40}, 2);
    HistogramCounts counts = countsFor(second, -1);
    ASSERT_TRUE(countTemporalNoiseHistogram(second.buffer(), first.buffer(), wholeOf(second), -1, counts));
    // Differences are absolute: 10 to 12 counts in bin 2, 30 to 27 in bin 3, and the two unchanged
    // pixels in bin 0.
    EXPECT_EQ(nonZeroBins(counts), (CurveBins{{{0, 2}, {2, 1}, {3, 1}}}));
    // No reference, another size, another format: nothing counted, yet a countable image.
    const ImageBuffer empty{};
    // The same four pixels as the 2 x 2 image but laid out as 4 x 1, so an equal byte count does
    // not make a reference usable.
    const TestImage wider(ibpfMono8, 4, 1, {10, 20, 30, 40}, 4);
    const TestImage mono16(ibpfMono16, 2, 2, samples16({10, 20, 30, 40}), 4);
    for (const ImageBuffer* pReference : {&empty, &wider.buffer(), &mono16.buffer()}) {
        EXPECT_FALSE(isUsableTemporalReference(second.buffer(), *pReference));
        // The call succeeds without a usable reference, so that a first image is no error. The
        // counters are reused from the comparison above, which makes the empty result below a
        // check of their clearing too.
        ASSERT_TRUE(countTemporalNoiseHistogram(second.buffer(), *pReference, wholeOf(second), -1, counts));
        EXPECT_EQ(nonZeroBins(counts), (CurveBins{{}}));
    }
    // A reference whose pitch its rows do not fit in is not read.
    const TestImage shortPitch(ibpfMono8, 2, 2, {10, 20, 30}, 1, {}, 3);
    EXPECT_FALSE(isUsableTemporalReference(second.buffer(), shortPitch.buffer()));
    // The per-pixel path of the colour formats: RGB888Packed, curve 0 from byte 2.
    const TestImage rgbBefore(ibpfRGB888Packed, 1, 1, {1, 2, 3}, 3, packedChannels3(3));
    const TestImage rgbNow(ibpfRGB888Packed, 1, 1, {4, 2, 10}, 3, packedChannels3(3));
    HistogramCounts rgb = countsFor(rgbNow, -1);
    ASSERT_TRUE(countTemporalNoiseHistogram(rgbNow.buffer(), rgbBefore.buffer(), wholeOf(rgbNow), -1, rgb));
    // Curve 0 compares byte 2, 10 - 3 = 7; curve 1 is unchanged; curve 2 compares byte 0, 4 - 1 =
    // 3. This is the pixel histogram's order, not that of the spatial noise.
    EXPECT_EQ(nonZeroBins(rgb), (CurveBins{{{7, 1}}, {{0, 1}}, {{3, 1}}}));
    // 16-bit differences are limited to the value range.
    const TestImage deep1(ibpfMono12, 1, 1, samples16({0}), 2);
    const TestImage deep2(ibpfMono12, 1, 1, samples16({60000}), 2);
    HistogramCounts deep = countsFor(deep1, -1);
    ASSERT_TRUE(countTemporalNoiseHistogram(deep2.buffer(), deep1.buffer(), wholeOf(deep1), -1, deep));
    EXPECT_EQ(nonZeroBins(deep), (CurveBins{{{4095, 1}}}));
}

// The counters are filled by hand, so bins and sums can be set independently of each other. That
// is what lets the test tell which figures come from the bins and which from the sums.
TEST(HistogramStatistics, MaximaAndDeviationsFollowTheDrawingWindowMeansDoNot)
{
    HistogramCounts counts;
    counts.reset(2, 256);
    counts.bins[0][10] = 5;
    counts.bins[0][200] = 3;
    counts.bins[0][255] = 50;
    counts.bins[1][10] = 5;
    // The sums must match the bins for the first call: 50 + 600 + 12750 = 13400 for curve 0, and
    // 10 * 5 = 50 for curve 1.
    counts.sums = {10 * 5 + 200 * 3 + 255 * 50, 50};
    HistogramStatistics statistics;
    // 58 is the number of samples in curve 0: 5 + 3 + 50.
    computeHistogramStatistics(counts, {0, 255}, 58, true, true, statistics);
    EXPECT_EQ(statistics.maxima[0], (HistogramPeak{50, 255}));
    // The root mean square leaves out the bin last.
    EXPECT_NEAR(statistics.deviations[0], std::sqrt((100.0 * 5 + 40000.0 * 3) / 58), 1e-9);
    const double mean = statistics.means[0];
    EXPECT_NEAR(mean, (50.0 + 600 + 12750) / 58, 1e-9);
    // The window 0 ... 127: another maximum, another deviation, the same mean (even with other sums).
    counts.sums[0] = 0;
    // The fifth argument is false, so the means of the previous call stay in the statistics
    // although sums[0] is now 0. Reusing the same statistics object is therefore part of the
    // contract.
    computeHistogramStatistics(counts, {0, 127}, 58, true, false, statistics);
    EXPECT_EQ(statistics.maxima[0], (HistogramPeak{5, 10}));
    // Only bin 10 lies in the window, yet the divisor remains all 58 samples.
    EXPECT_NEAR(statistics.deviations[0], std::sqrt(100.0 * 5 / 58), 1e-9);
    EXPECT_DOUBLE_EQ(statistics.means[0], mean);
    // Ties keep the earlier curve; an empty window counts 1.
    EXPECT_EQ(statistics.overall, (HistogramPeak{5, 10}));
    computeHistogramStatistics(counts, {20, 30}, 58, false, true, statistics);
    // Curve 1 has counts at 10 only, below the window. The peak then names the window's first
    // value, 20, with a count of 1 instead of 0.
    EXPECT_EQ(statistics.maxima[1], (HistogramPeak{1, 20}));
}

TEST(HistogramLegend, ShowsMeanMaximumAndDeviation)
{
    // The first argument marks the first entry of the legend; later entries begin with a comma.
    // The deviation passed here is left out because its flag is false.
    EXPECT_EQ(histogramLegend(true, "R", 120.53, {1520, 118}, false, 0.0), "R(120.53,  1520/  118): ");
    EXPECT_EQ(histogramLegend(false, "C0Ver", 1.5, {3, 2}, true, 2.25), ", C0Ver(1.50,     3/    2, 2.25): ");
}

// The arguments are the given step, the window's offset and width in percent, and the value range.
// A given step of 0 asks for the automatic one, 4096 / 256 = 16 for the full range.
TEST(HistogramDrawStep, IsTheGivenStepOrAbout256PointsPerWindow)
{
    EXPECT_EQ(histogramDrawStep(0, 0, 100, 4096), 16);
    // From offset 50 only half the range is left, whatever the width of 100 asks for: 2048 / 256 =
    // 8.
    EXPECT_EQ(histogramDrawStep(0, 50, 100, 4096), 8);
    EXPECT_EQ(histogramDrawStep(0, 0, 100, 256), 1);
    // One percent of 65536 is about 655 values; 655 / 256 = 2.56 is cut to 2.
    EXPECT_EQ(histogramDrawStep(0, 99, 1, 65536), 2);
    EXPECT_EQ(histogramDrawStep(3, 0, 100, 4096), 3);
}

TEST(HistogramLines, JoinEveryStepthBinInsideTheWindow)
{
    std::vector<std::uint32_t> bins(8, 0);
    bins[2] = 10;
    bins[4] = 20;
    // Step 2, 10 pixels per bin, 1 pixel per count, a plot height of 100 and a margin of 25. Bin v
    // with count n lies at x = 26 + 10 v and y = 75 - n, so bin 2 with count 10 is at (46, 65).
    const std::vector<PlotLine> lines = histogramLines(bins, {0, 7}, 2, 10.0, 1.0, 100, 25);
    // Bins 0, 2, 4, 6 (8 is beyond the counters).
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].from, (PlotPoint{26, 75}));
    EXPECT_EQ(lines[0].to, (PlotPoint{46, 65}));
    EXPECT_EQ(lines[1].to, (PlotPoint{66, 55}));
    EXPECT_EQ(lines[2].to, (PlotPoint{86, 75}));
}

} // namespace
} // namespace histogramTest

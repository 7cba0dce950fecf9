/*
 * Checks a filter that takes an image apart into its channels, either laid out as one mono picture
 * or with a single channel picked out, and that can also regroup the lines. Each test fills
 * m_input with counting samples, runs the filter through split(), which keeps the status in
 * m_result, and compares the output samples with a list. Because the samples count upwards, a
 * wrong value shows which input sample was taken instead. An input the filter does not process
 * comes back as the same pointer, so the tests compare the returned pointer with &m_input.
 */
#include "driverframework/CFltChannelSplit.h"

#include "formatConvertFixture.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// The filter on request 0 of a TestDriver; its output is read back line by line.
class CFltChannelSplitTest : public FormatConvertTest
{
protected:
    void TearDown() override
    {
        // m_split is a member and outlives TearDown, so its output buffer has to be given back by
        // hand here, before the base fixture takes down its own state.
        m_split.GetOwnOutputLayout().ReleaseBuffer();
        FormatConvertTest::TearDown();
    }

    // A width x height image of format whose sample i (in memory order, 8 or 16 bits) holds first + i.
    void makeCounting(TImageBufferPixelFormat format, uint32_t width, uint32_t height, uint16_t first = 1)
    {
        // m_input is made anew on each call, so one test can go through several formats and sizes.
        makeImage(m_input, format, width, height, 0);
        const int sampleBytes = GetChannelBitDepth(format) > 8 ? 2 : 1;
        // The count comes from the image size in bytes, not from width x height, so it takes in
        // the planes of planar formats and the fourth byte of RGBx pixels. That is why the first
        // red values of an RGBx image are 3 and 7, not 3 and 6.
        const uint64_t samples = m_input.GetImageSize() / static_cast<uint64_t>(sampleBytes);
        for (uint64_t i = 0; i < samples; ++i) {
            // Values wrap instead of saturating: in an 8-bit image with first = 5, sample 251
            // would be 256 and is stored as 0. Tests on larger images therefore cannot take a
            // sample's value to be first + i.
            const auto value = static_cast<uint16_t>(first + i);
            if (sampleBytes == 2) {
                std::memcpy(data(m_input) + 2 * i, &value, 2);
            } else {
                data(m_input)[i] = static_cast<uint8_t>(value);
            }
        }
    }
    // Runs the filter once on m_input with all its settings set afresh, so nothing carries over
    // from an earlier call in the same test. The pointer returned is m_input itself when the
    // filter declines or fails, so check m_result before reading it as a result.
    CImageLayout2D* split(CFltChannelSplit::TMode mode, int32_t index = 0, bool isDeinterlaced = false)
    {
        m_split.SetEnable(true);
        m_split.SetMode(mode);
        m_split.SetChannelIndex(index);
        m_split.SetDeinterlace(isDeinterlaced);
        m_split.SetSkippedBufferCounter(nullptr);
        // A local takes the status because Execute writes it by reference; m_result then keeps it
        // for the test to assert on.
        int32_t result = CProcHead::srSkipped;
        CImageLayout2D* const pOutput = m_split.Execute(m_pDriver.get(), m_pRequest, &m_input, result);
        m_result = result;
        return pOutput;
    }
    // All samples of the output, line by line (8- or 16-bit).
    static std::vector<uint16_t> samplesOf(const CImageLayout2D& layout)
    {
        std::vector<uint16_t> samples;
        const int sampleBytes = layout.GetChannelBitDepth() > 8 ? 2 : 1;
        for (uint32_t y = 0; y < layout.GetHeight(); ++y) {
            // Each row is found through the line pitch, so padding at the end of a row never gets
            // into the list. One sample is read per pixel, which fits the mono formats the filter
            // puts out.
            const uint8_t* const pRow = data(layout) + static_cast<size_t>(y) * layout.GetLinePitch(0);
            for (uint32_t x = 0; x < layout.GetWidth(); ++x) {
                uint16_t value = 0;
                if (sampleBytes == 2) {
                    std::memcpy(&value, pRow + 2 * x, 2);
                } else {
                    value = pRow[x];
                }
                samples.push_back(value);
            }
        }
        return samples;
    }

    // The input's first samplesPerRow samples of each of its rows (8- or 16-bit), line by line.
    std::vector<uint16_t> samplesOfInput(uint32_t samplesPerRow) const
    {
        std::vector<uint16_t> samples;
        const int sampleBytes = m_input.GetChannelBitDepth() > 8 ? 2 : 1;
        for (uint32_t y = 0; y < m_input.GetHeight(); ++y) {
            const uint8_t* const pRow = data(m_input) + static_cast<size_t>(y) * m_input.GetLinePitch(0);
            for (uint32_t i = 0; i < samplesPerRow; ++i) {
                uint16_t value = 0;
                if (sampleBytes == 2) {
                    std::memcpy(&value, pRow + 2 * i, 2);
                } else {
                    value = pRow[i];
                }
                samples.push_back(value);
            }
        }
        return samples;
    }

    CFltChannelSplit m_split;
    // Status of the latest split(); -1 until the first call.
    int32_t m_result = -1;
};

// 2 x 2 RGB888Packed: bytes 1 .. 12, pixels (B, G, R) = (1, 2, 3), (4, 5, 6) / (7, 8, 9), (10, 11, 12).
struct SplitCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores, as GoogleTest requires.
    const char* name;
    TImageBufferPixelFormat format;
    CFltChannelSplit::TMode mode;
    // Channel to pick in the extract cases, counted in the order the format describes its
    // channels, not in memory order: index 0 of RGB888Packed is red, the third byte. The other
    // cases leave it at 0.
    int32_t index;
    uint32_t width;
    uint32_t height;
    TImageBufferPixelFormat expectedFormat;
    // With three channels, stacking keeps the width and triples the height (2 x 2 becomes 2 x 6),
    // side by side triples the width (6 x 2), and extraction keeps both.
    uint32_t expectedWidth;
    uint32_t expectedHeight;
    std::vector<uint16_t> expected;
};

class CFltChannelSplitLayout : public CFltChannelSplitTest, public ::testing::WithParamInterface<SplitCase>
{
};

TEST_P(CFltChannelSplitLayout, ArrangesTheChannels)
{
    const SplitCase& c = GetParam();
    makeCounting(c.format, c.width, c.height);
    const CImageLayout2D* const pOutput = split(c.mode, c.index);
    // These two are ASSERTs so that the test stops before it reads an output the filter did not
    // make. The mono case has to pass them too, so a one-channel input still yields an image of
    // its own.
    ASSERT_EQ(m_result, CProcHead::srApplied);
    ASSERT_NE(pOutput, &m_input);
    EXPECT_EQ(pOutput->GetPixelFormat(), c.expectedFormat);
    EXPECT_EQ(pOutput->GetWidth(), c.expectedWidth);
    EXPECT_EQ(pOutput->GetHeight(), c.expectedHeight);
    EXPECT_EQ(samplesOf(*pOutput), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CFltChannelSplitLayout,
    ::testing::Values(
        SplitCase{"RGB888Vertical",
                  ibpfRGB888Packed,
                  CFltChannelSplit::csmVertical,
                  0,
                  2,
                  2,
                  ibpfMono8,
                  2,
                  6,
                  {3, 6, 9, 12, 2, 5, 8, 11, 1, 4, 7, 10}},
        SplitCase{"RGB888Horizontal",
                  ibpfRGB888Packed,
                  CFltChannelSplit::csmHorizontal,
                  0,
                  2,
                  2,
                  ibpfMono8,
                  6,
                  2,
                  {3, 6, 2, 5, 1, 4, 9, 12, 8, 11, 7, 10}},
        SplitCase{"RGB888ExtractGreen",
                  ibpfRGB888Packed,
                  CFltChannelSplit::csmExtractSingle,
                  1,
                  2,
                  2,
                  ibpfMono8,
                  2,
                  2,
                  {2, 5, 8, 11}},
        // Memory R, G, B; channels B, G, R as the format describes them.
        SplitCase{"BGR888Vertical",
                  ibpfBGR888Packed,
                  CFltChannelSplit::csmVertical,
                  0,
                  2,
                  1,
                  ibpfMono8,
                  2,
                  3,
                  {3, 6, 2, 5, 1, 4}},
        // The fourth byte is dropped.
        SplitCase{"RGBx888Vertical",
                  ibpfRGBx888Packed,
                  CFltChannelSplit::csmVertical,
                  0,
                  2,
                  1,
                  ibpfMono8,
                  2,
                  3,
                  {3, 7, 2, 6, 1, 5}},
        SplitCase{"RGBx888ExtractBlue",
                  ibpfRGBx888Packed,
                  CFltChannelSplit::csmExtractSingle,
                  2,
                  2,
                  1,
                  ibpfMono8,
                  2,
                  1,
                  {1, 5}},
        SplitCase{"RGB161616Vertical",
                  ibpfRGB161616Packed,
                  CFltChannelSplit::csmVertical,
                  0,
                  2,
                  1,
                  ibpfMono16,
                  2,
                  3,
                  {3, 6, 2, 5, 1, 4}},
        SplitCase{"RGB121212ExtractRed",
                  ibpfRGB121212Packed,
                  CFltChannelSplit::csmExtractSingle,
                  0,
                  2,
                  1,
                  ibpfMono12,
                  2,
                  1,
                  {3, 6}},
        SplitCase{"RGB101010Horizontal",
                  ibpfRGB101010Packed,
                  CFltChannelSplit::csmHorizontal,
                  0,
                  2,
                  1,
                  ibpfMono10,
                  6,
                  1,
                  {3, 6, 2, 5, 1, 4}},
        // Planes R, G, B of 2 x 1 each.
        SplitCase{"RGB888PlanarVertical",
                  ibpfRGB888Planar,
                  CFltChannelSplit::csmVertical,
                  0,
                  2,
                  1,
                  ibpfMono8,
                  2,
                  3,
                  {1, 2, 3, 4, 5, 6}},
        SplitCase{"RGBx888PlanarExtractBlue",
                  ibpfRGBx888Planar,
                  CFltChannelSplit::csmExtractSingle,
                  2,
                  2,
                  1,
                  ibpfMono8,
                  2,
                  1,
                  {5, 6}},
        SplitCase{"YUV444UYVVertical",
                  ibpfYUV444_UYVPacked,
                  CFltChannelSplit::csmVertical,
                  0,
                  2,
                  1,
                  ibpfMono8,
                  2,
                  3,
                  {1, 4, 2, 5, 3, 6}},
        SplitCase{
            "Mono16Horizontal", ibpfMono16, CFltChannelSplit::csmHorizontal, 0, 2, 2, ibpfMono16, 2, 2, {1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CFltChannelSplitTest, AChannelIndexTheInputLacksDeclines)
{
    makeCounting(ibpfRGB888Packed, 2, 2);
    // Indexes start at 0, so 3 is the first one past the channels of an RGB image, and 1 the first
    // past those of a mono image below.
    EXPECT_EQ(split(CFltChannelSplit::csmExtractSingle, 3), &m_input);
    EXPECT_EQ(m_result, CProcHead::srNotApplicable);
    makeCounting(ibpfMono8, 2, 2);
    EXPECT_EQ(split(CFltChannelSplit::csmExtractSingle, 1), &m_input);
    EXPECT_EQ(m_result, CProcHead::srNotApplicable);
    // m_input is still the mono image, so this shows that the index alone made the call before it
    // decline.
    EXPECT_NE(split(CFltChannelSplit::csmExtractSingle, 0), &m_input);
    EXPECT_EQ(m_result, CProcHead::srApplied);
}

TEST_F(CFltChannelSplitTest, AnUnsupportedFormatFails)
{
    makeCounting(ibpfYUV422Packed, 2, 2);
    // An unsupported format also hands the input back, but with srFailed, whereas a missing
    // channel gives srNotApplicable; callers can tell the two apart by the status alone.
    EXPECT_EQ(split(CFltChannelSplit::csmVertical), &m_input);
    EXPECT_EQ(m_result, CProcHead::srFailed);
}

struct DeinterlaceCase
{
    const char* name;
    uint32_t height;
    // When false, the attribute is never set on the input, and the output must not have it either.
    bool hasParity;
    // Only the four parities make the image a mosaic.
    int32_t parity;
    // Plain images go line by line: 1, 2, 3, 4, 5 becomes 1, 3, 5, then 2, 4. A mosaic goes by
    // pairs of lines, which keeps each 2 x 2 colour cell whole: pairs (1, 2), (3, 4), (5) become
    // 1, 2, 5, then 3, 4.
    std::vector<uint16_t> expected;
};

class CFltChannelSplitDeinterlace : public CFltChannelSplitTest, public ::testing::WithParamInterface<DeinterlaceCase>
{
};

// A 1 x height mono image with line values 1, 2, 3, ...
TEST_P(CFltChannelSplitDeinterlace, PutsEvenLinesOverOddLines)
{
    makeCounting(ibpfMono8, 1, GetParam().height);
    if (GetParam().hasParity) {
        // Has to be set before split(), since it decides whether single lines or pairs of lines
        // are moved.
        m_input.SetAttribute(ilaBayerMosaicParity, GetParam().parity);
    }
    const CImageLayout2D* const pOutput = split(CFltChannelSplit::csmVertical, 0, true);
    ASSERT_EQ(m_result, CProcHead::srApplied);
    EXPECT_EQ(samplesOf(*pOutput), GetParam().expected);
    int32_t parity = -1;
    // GetAttribute reports whether the attribute exists, so this checks that it is carried over
    // exactly when the input had it, even for the value 4, which does not count as a mosaic.
    EXPECT_EQ(pOutput->GetAttribute(ilaBayerMosaicParity, parity), GetParam().hasParity);
}

INSTANTIATE_TEST_SUITE_P(Cases, CFltChannelSplitDeinterlace,
                         ::testing::Values(DeinterlaceCase{"Lines4", 4, false, 0, {1, 3, 2, 4}},
                                           DeinterlaceCase{"Lines5", 5, false, 0, {1, 3, 5, 2, 4}},
                                           DeinterlaceCase{"Bayer8", 8, true, bmpGB, {1, 2, 5, 6, 3, 4, 7, 8}},
                                           DeinterlaceCase{"Bayer5", 5, true, bmpGB, {1, 2, 5, 3, 4}},
                                           DeinterlaceCase{"ParityOutsideTheFourIsNoMosaic", 4, true, 4, {1, 3, 2, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every channel image of an RGB input is deinterlaced on its own.
TEST_F(CFltChannelSplitTest, DeinterlacingWorksPerChannelImage)
{
    makeCounting(ibpfBGR888Packed, 1, 4);
    // Lines hold pixels (R, G, B) = (1, 2, 3), (4, 5, 6), (7, 8, 9), (10, 11, 12); channels B, G, R.
    const CImageLayout2D* const pOutput = split(CFltChannelSplit::csmHorizontal, 0, true);
    ASSERT_EQ(m_result, CProcHead::srApplied);
    EXPECT_EQ(samplesOf(*pOutput), (std::vector<uint16_t>{3, 2, 1, 9, 8, 7, 6, 5, 4, 12, 11, 10}));
    int32_t parity = -1;
    EXPECT_FALSE(pOutput->GetAttribute(ilaBayerMosaicParity, parity));
}

// Rows long enough for the vector paths, with a tail: every channel of every pixel where the format puts it.
TEST_F(CFltChannelSplitTest, WideRowsKeepEverySample)
{
    struct Format
    {
        TImageBufferPixelFormat format;
        // Step from one pixel to the next in samples, including the unused fourth one of RGBx.
        int pixelSamples;
        // positions[channel] is the offset of that channel's sample within a pixel.
        std::vector<int> positions;
    };
    const std::vector<Format> formats = {{ibpfRGB888Packed, 3, {2, 1, 0}},
                                         {ibpfRGBx888Packed, 4, {2, 1, 0}},
                                         {ibpfRGB141414Packed, 3, {2, 1, 0}},
                                         {ibpfYUV444Packed, 3, {0, 1, 2}}};
    // An odd width is no multiple of any vector size: 101 is 6 x 16 + 5, so five pixels remain
    // after blocks of 16.
    constexpr uint32_t kWidth = 101;
    for (const Format& f : formats) {
        std::vector<uint16_t> stacked;
        for (int32_t channel = 0; channel < 3; ++channel) {
            makeCounting(f.format, kWidth, 3, 5);
            // Expected values are picked from the real input, so the wrap-around of 8-bit samples
            // needs no separate handling.
            const std::vector<uint16_t> input = samplesOfInput(f.pixelSamples * kWidth);
            const CImageLayout2D* const pOutput = split(CFltChannelSplit::csmExtractSingle, channel);
            ASSERT_EQ(m_result, CProcHead::srApplied);
            std::vector<uint16_t> expected;
            for (uint32_t y = 0; y < 3; ++y) {
                for (uint32_t x = 0; x < kWidth; ++x) {
                    // For RGBx888, channel 0, y = 1 and x = 2, the index is 1 * 4 * 101 + 2 * 4 +
                    // 2 = 414.
                    expected.push_back(input[y * f.pixelSamples * kWidth + x * f.pixelSamples + f.positions[channel]]);
                }
            }
            EXPECT_EQ(samplesOf(*pOutput), expected) << f.format << " channel " << channel;
            // The channels' expected samples, joined in index order, are just what csmVertical has
            // to give, so the check after the loop reuses them.
            stacked.insert(stacked.end(), expected.begin(), expected.end());
        }
        makeCounting(f.format, kWidth, 3, 5);
        const CImageLayout2D* const pOutput = split(CFltChannelSplit::csmVertical);
        ASSERT_EQ(m_result, CProcHead::srApplied);
        EXPECT_EQ(samplesOf(*pOutput), stacked) << f.format;
    }
}

// Images big enough to be split between threads give the bytes of one thread.
TEST_F(CFltChannelSplitTest, OneThreadAndAllThreadsGiveTheSameBytes)
{
    struct Run
    {
        TImageBufferPixelFormat format;
        CFltChannelSplit::TMode mode;
        int32_t index;
        bool isDeinterlaced;
    };
    const std::vector<Run> runs = {{ibpfRGB888Packed, CFltChannelSplit::csmVertical, 0, false},
                                   {ibpfRGB888Packed, CFltChannelSplit::csmExtractSingle, 1, true},
                                   {ibpfRGBx888Packed, CFltChannelSplit::csmHorizontal, 0, false},
                                   {ibpfRGB161616Packed, CFltChannelSplit::csmExtractSingle, 2, false},
                                   {ibpfRGB161616Packed, CFltChannelSplit::csmVertical, 0, true}};
    // Read before the first change, so the count can be put back after each run.
    const int threads = omp_get_max_threads();
    for (const Run& run : runs) {
        std::vector<uint16_t> results[2];
        for (int pass = 0; pass < 2; ++pass) {
            omp_set_num_threads(pass == 0 ? 1 : threads);
            // 301 lines is odd, so the deinterlaced runs have 151 even lines above 150 odd ones
            // and the two halves differ in size.
            makeCounting(run.format, 509, 301, 7);
            const CImageLayout2D* const pOutput = split(run.mode, run.index, run.isDeinterlaced);
            ASSERT_EQ(m_result, CProcHead::srApplied);
            // The samples are copied out because the next pass runs the same filter object again.
            results[pass] = samplesOf(*pOutput);
        }
        // The thread count is a setting of the OpenMP runtime, not of this fixture, so without
        // this it would carry over into later tests.
        omp_set_num_threads(threads);
        EXPECT_EQ(results[0], results[1]) << run.format << " mode " << run.mode;
    }
}

} // namespace
} // namespace zv::test

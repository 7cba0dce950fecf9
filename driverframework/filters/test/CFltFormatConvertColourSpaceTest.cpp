/*
 * Checks the packed colour space conversions in three ways: single pixels with hand-computed
 * results, refusal of unsuitable arguments, and comparison with the IPP primitives over all 8-bit
 * triples. The pixel tests write samples straight into a source layout, convert it and read the
 * destination row back; bytes that still hold kUntouched were not written. The last part converts
 * the same seeded images on one thread and on several and compares the bytes. It changes the
 * OpenMP thread count, so its fixture sets the count again afterwards.
 */
#include "driverframework/CFltFormatConvert.h"

#include "driverframework/imageProcessingErrors.h"
#include "falcrum/falcrum.h"
#include "formatConvertFixture.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using Samples = std::vector<uint16_t>;

struct TenBitCase
{
    const char* name;
    // Red, green, blue.
    uint16_t r, g, b;
    // Expected result on the 10-bit scale: neutral chroma is 512 and values are limited to 0 ...
    // 1023. The chroma difference is truncated toward zero before 512 is added. For red, Y is
    // 305.877 and U is 512 + trunc(-150.49) = 362, whereas truncating the whole sum 361.51 would
    // give 361.
    uint16_t y, u, v;
};

class ColourSpaceTenBit : public FormatConvertTest, public ::testing::WithParamInterface<TenBitCase>
{
};

TEST_P(ColourSpaceTenBit, GivesTruncatedAndLimitedYUVInBothOrders)
{
    const TenBitCase& c = GetParam();
    CImageLayout2D source(ibpfRGB101010Packed);
    makeImage(source, ibpfRGB101010Packed, 1, 1);
    // The packed RGB source holds blue at the lowest address, so the red-first case values are
    // reversed here.
    const uint16_t blueFirst[3] = {c.b, c.g, c.r};
    std::memcpy(data(source), blueFirst, sizeof(blueFirst));
    // Both orders convert the same source, so the second pass also relies on the first having left
    // the source samples alone.
    for (const bool isUYV : {false, true}) {
        SCOPED_TRACE(isUYV ? "UYV" : "YUV");
        const TImageBufferPixelFormat format = isUYV ? ibpfYUV444_UYV_10Packed : ibpfYUV444_10Packed;
        CImageLayout2D destination(format);
        makeImage(destination, format, 1, 1);
        m_pFilter->ColorSpaceConversionPacked(source, destination, isUYV);
        // UYV only swaps the first two samples; V stays third in both orders.
        EXPECT_EQ(rowSamples(destination, 0, 3), (isUYV ? Samples{c.u, c.y, c.v} : Samples{c.y, c.u, c.v}));
        destination.ReleaseBuffer();
    }
    source.ReleaseBuffer();
}

INSTANTIATE_TEST_SUITE_P(Pixels, ColourSpaceTenBit,
                         ::testing::Values(TenBitCase{"White", 1023, 1023, 1023, 1022, 512, 512},
                                           TenBitCase{"Black", 0, 0, 0, 0, 512, 512},
                                           // V = 512 + trunc(717.123 x 0.877) = 1140, limited.
                                           TenBitCase{"Red", 1023, 0, 0, 305, 362, 1023},
                                           // V = 512 + trunc(-717.123 x 0.877) = -116, limited.
                                           TenBitCase{"Cyan", 0, 1023, 1023, 717, 662, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// YUV444Packed Y, U, V bytes into RGBx888Packed blue, green, red: the fourth byte is no index.
class ColourSpaceEightBit : public FormatConvertTest
{
protected:
    void SetUp() override
    {
        FormatConvertTest::SetUp();
        makeImage(m_source, ibpfYUV444Packed, 2, 1);
        makeImage(m_destination, ibpfRGBx888Packed, 2, 1);
    }
    void TearDown() override
    {
        m_source.ReleaseBuffer();
        m_destination.ReleaseBuffer();
        FormatConvertTest::TearDown();
    }
    // The source is a parameter so that tests can pair an unsuitable layout with the fixture's
    // destination and then check that destination.
    void run(const CImageLayout2D& source)
    {
        // 3 and 4 are the samples per pixel of source and destination. The index arrays give the
        // place of Y, U, V and of R, G, B within a pixel, so with red at 2 and blue at 0 the step
        // of 4 passes over byte 3.
        m_pFilter->ColorSpaceConversionPacked<uint8_t>(source, m_destination, kYUV, kRedAtByte2, 3, 4,
                                                       &CFltFormatConvert::YUVToRGBPixel);
    }

    static constexpr int kYUV[3] = {0, 1, 2};
    static constexpr int kRedAtByte2[3] = {2, 1, 0};
    CImageLayout2D m_source{ibpfYUV444Packed};
    CImageLayout2D m_destination{ibpfRGBx888Packed};
};

TEST_F(ColourSpaceEightBit, ConvertsYUVToRGBAndLeavesTheFourthByte)
{
    // The first pixel has neutral chroma and must come out grey at its luma, 100. The second has U
    // at its maximum, which drives blue past 255 and lowers green, while V = 128 leaves red equal
    // to Y.
    const std::vector<uint8_t> yuv = {100, 128, 128, 255, 255, 128};
    std::memcpy(data(m_source), yuv.data(), yuv.size());
    run(m_source);
    // B limited to 255, G = trunc(255 - 0.394 x 127) = 204, R = 255.
    EXPECT_EQ(rowBytes(m_destination, 0, 8),
              (std::vector<uint8_t>{100, 100, 100, kUntouched, 255, 204, 255, kUntouched}));
}

TEST_F(ColourSpaceEightBit, TenBitSourceIsRefusedBeforeAnythingIsWritten)
{
    CImageLayout2D wide(ibpfYUV444_10Packed);
    makeImage(wide, ibpfYUV444_10Packed, 2, 1);
    // Caught by hand because the message is compared too; without the ADD_FAILURE a call that
    // returns normally would pass unnoticed.
    try {
        run(wide);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "shift value too large for this data type");
    }
    // Two pixels of four bytes: the refusal has to come before the first pixel is stored.
    EXPECT_EQ(rowBytes(m_destination, 0, 8), std::vector<uint8_t>(8, kUntouched));
    wide.ReleaseBuffer();
}

TEST_F(ColourSpaceEightBit, MissingBufferOrBadIndicesAreRefused)
{
    // Given a format but no image, so it has no buffer to read from.
    CImageLayout2D empty(ibpfYUV444Packed);
    try {
        run(empty);
        ADD_FAILURE() << "no exception";
    } catch (const EImageProcessing& e) {
        EXPECT_EQ(e.getErrorString(), "'ColorSpaceConversionPacked' raised an internal exception (additional "
                                      "information: Either source or destination pointer is null)");
    }
    // With three samples per pixel the valid indices are 0 ... 2; index 3 would read the first
    // sample of the next pixel, and past the row at the last one.
    const int outside[3] = {0, 1, 3};
    EXPECT_THROW(m_pFilter->ColorSpaceConversionPacked<uint8_t>(m_source, m_destination, outside, kRedAtByte2, 3, 4,
                                                                &CFltFormatConvert::YUVToRGBPixel),
                 EImageProcessing);
    // A destination narrower than the source.
    CImageLayout2D narrow(ibpfRGBx888Packed);
    makeImage(narrow, ibpfRGBx888Packed, 1, 1);
    EXPECT_THROW(m_pFilter->ColorSpaceConversionPacked<uint8_t>(m_source, narrow, kYUV, kRedAtByte2, 3, 4,
                                                                &CFltFormatConvert::YUVToRGBPixel),
                 EImageProcessing);
    // The one pixel that would have fitted is untouched as well, so the widths are compared before
    // converting starts.
    EXPECT_EQ(rowBytes(narrow, 0, 4), std::vector<uint8_t>(4, kUntouched));
    narrow.ReleaseBuffer();
}

// The samples are 16 bits wide but carry 10 bits, so the chroma offset must be 512, from the pixel
// format, and not 32768, from the sample type.
TEST_F(FormatConvertTest, SixteenBitYUVToRGBUsesTheSourceDepth)
{
    // 10-bit Y 500, U 512 + 100, V 512: R = 500, G = trunc(500 - 39.4) = 460, B = trunc(500 + 203.2) = 703.
    CImageLayout2D source(ibpfYUV444_10Packed);
    CImageLayout2D destination(ibpfRGB101010Packed);
    makeImage(source, ibpfYUV444_10Packed, 1, 1);
    makeImage(destination, ibpfRGB101010Packed, 1, 1);
    const uint16_t yuv[3] = {500, 612, 512};
    std::memcpy(data(source), yuv, sizeof(yuv));
    const int yuvIndices[3] = {0, 1, 2};
    const int blueFirst[3] = {2, 1, 0};
    // The steps count samples, not bytes: three uint16_t per pixel on both sides.
    m_pFilter->ColorSpaceConversionPacked<uint16_t>(source, destination, yuvIndices, blueFirst, 3, 3,
                                                    &CFltFormatConvert::YUVToRGBPixel);
    EXPECT_EQ(rowSamples(destination, 0, 3), (Samples{703, 460, 500}));
    source.ReleaseBuffer();
    destination.ReleaseBuffer();
}

// ---- every 8-bit triple against the primitives ----

// All 2^24 triples in one 4096 x 4096 image of 3-byte pixels.
std::vector<uint8_t> allTriples()
{
    constexpr int kSide = 4096;
    std::vector<uint8_t> triples(static_cast<size_t>(kSide) * kSide * 3);
#pragma omp parallel for schedule(static)
    for (int i = 0; i < kSide * kSide; ++i) {
        // The low, middle and high byte of i make up the triple, so no triple repeats: i =
        // 0x010203 gives 3, 2, 1. Each iteration writes three bytes of its own, which lets the
        // threads share the vector without locking.
        triples[3 * static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        triples[3 * static_cast<size_t>(i) + 1] = static_cast<uint8_t>(i >> 8);
        triples[3 * static_cast<size_t>(i) + 2] = static_cast<uint8_t>(i >> 16);
    }
    return triples;
}

// Triples where pixel differs from the primitive's bytes.
template <typename Pixel>
int64_t countMismatches(const std::vector<uint8_t>& input, const std::vector<uint8_t>& primitive, Pixel pixel)
{
    const auto pixels = static_cast<int64_t>(input.size() / 3);
    int64_t mismatches = 0;
#pragma omp parallel for schedule(static) reduction(+ : mismatches)
    for (int64_t i = 0; i < pixels; ++i) {
        const uint8_t* const p = &input[3 * static_cast<size_t>(i)];
        uint8_t out[3];
        // 128 is the neutral chroma and 255 the upper limit for 8-bit samples.
        pixel(p[0], p[1], p[2], &out[0], &out[1], &out[2], uint8_t{128}, uint8_t{255});
        // Counts triples, not bytes: a pixel wrong in all three channels adds one. The reduction
        // sums the counts of the threads.
        mismatches += std::memcmp(out, &primitive[3 * static_cast<size_t>(i)], 3) != 0 ? 1 : 0;
    }
    return mismatches;
}

TEST(FormatConvertColourSpaceExhaustive, YUVToRGBPixelEqualsThePrimitiveOnEveryTriple)
{
    const std::vector<uint8_t> yuv = allTriples();
    std::vector<uint8_t> rgb(yuv.size());
    // The line step is 3 * 4096 bytes with no padding, so pixel i of the image is triple i of the
    // vector. A failed call must stop the test, as rgb would still hold zeros.
    ASSERT_EQ(ippiYUVToRGB_8u_C3R(yuv.data(), 3 * 4096, rgb.data(), 3 * 4096, {4096, 4096}), ippStsNoErr);
    // The declared type selects the uint8_t version of the function; the 16-bit test above passes
    // the same name for uint16_t.
    const CFltFormatConvert::PixelFunction<uint8_t> pixel = &CFltFormatConvert::YUVToRGBPixel;
    EXPECT_EQ(countMismatches(yuv, rgb, pixel), 0);
}

TEST(FormatConvertColourSpaceExhaustive, RGBToYUVPixelEqualsThePrimitiveOnEveryTriple)
{
    const std::vector<uint8_t> rgb = allTriples();
    std::vector<uint8_t> yuv(rgb.size());
    ASSERT_EQ(ippiRGBToYUV_8u_C3R(rgb.data(), 3 * 4096, yuv.data(), 3 * 4096, {4096, 4096}), ippStsNoErr);
    const CFltFormatConvert::PixelFunction<uint8_t> pixel = &CFltFormatConvert::RGBToYUVPixel;
    EXPECT_EQ(countMismatches(rgb, yuv, pixel), 0);
}

// ---- thread count ----

class ColourThreadCount : public FormatConvertTest
{
protected:
    void TearDown() override
    {
        // omp_set_num_threads stays in force after the test, so later tests would otherwise run
        // with the count that runAll set last.
        omp_set_num_threads(omp_get_num_procs());
        FormatConvertTest::TearDown();
    }

    // The bytes of every conversion below with threads OpenMP threads.
    std::vector<std::vector<uint8_t>> runAll(int threads)
    {
        omp_set_num_threads(threads);
        std::vector<std::vector<uint8_t>> results;
        for (const TImageBufferPixelFormat source : {ibpfRGB888Packed, ibpfRGBx888Packed, ibpfRGB888Planar}) {
            for (const TImageBufferPixelFormat destination :
                 {ibpfMono8, ibpfYUV422_UYVY_10Packed, ibpfYUV422Planar, ibpfYUV444_UYV_10Packed,
                  ibpfYUV411_UYYVYY_Packed, ibpfBGR101010Packed_V2}) {
                makeImage(m_input, source, kWidth, kHeight);
                // Reseeded for each pair, so the input depends on neither the thread count nor the
                // pairs converted before it.
                std::mt19937 random(7);
                for (uint32_t i = 0; i < m_input.GetImageSize(); ++i) {
                    data(m_input)[i] = static_cast<uint8_t>(random());
                }
                const CImageLayout2D* const pOutput = convert(destination, m_input);
                // Copied at once, because the next pass refills m_input and converts again.
                results.emplace_back(data(*pOutput), data(*pOutput) + pOutput->GetImageSize());
            }
        }
        CImageLayout2D source(ibpfRGB121212Packed);
        CImageLayout2D destination(ibpfYUV444_10Packed);
        makeImage(source, ibpfRGB121212Packed, kWidth, kHeight);
        makeImage(destination, ibpfYUV444_10Packed, kWidth, kHeight);
        std::mt19937 random(9);
        for (uint32_t i = 0; i < source.GetImageSize() / 2; ++i) {
            // Masked to 12 bits so that the samples stay within the range of the source format.
            reinterpret_cast<uint16_t*>(data(source))[i] = static_cast<uint16_t>(random() & 0xFFF);
        }
        m_pFilter->ColorSpaceConversionPacked(source, destination, false);
        results.emplace_back(data(destination), data(destination) + destination.GetImageSize());
        source.ReleaseBuffer();
        destination.ReleaseBuffer();
        return results;
    }

    static constexpr uint32_t kWidth = 640;
    // An odd number of rows cannot be split evenly between 2, 4 or 8 threads, so the parts differ
    // in size.
    static constexpr uint32_t kHeight = 203;
};

TEST_F(ColourThreadCount, OneThreadAndAllThreadsGiveTheSameBytes)
{
    const std::vector<std::vector<uint8_t>> one = runAll(1);
    // At least two threads, or a machine with one processor would compare one thread with itself.
    const std::vector<std::vector<uint8_t>> all = runAll(std::max(2, omp_get_num_procs()));
    ASSERT_EQ(one.size(), all.size());
    for (size_t k = 0; k < one.size(); ++k) {
        // Compared inside EXPECT_TRUE so that a failure does not print whole images. The index is
        // 6 * source + destination, so 7 is RGBx888Packed to YUV422_UYVY_10Packed; 18 is the
        // direct 12-bit to 10-bit call.
        EXPECT_TRUE(one[k] == all[k]) << "conversion " << k;
    }
}

} // namespace
} // namespace zv::test

#include "driverframework/CFltColorTwist.h"

#include "driverFixture.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CProcHead.h"
#include "driverframework/colorCorrectionMatrices.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using Matrix = CFltColorTwist::Matrix;

constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
// Filter channel 0 (blue) takes red and channel 2 (red) takes blue.
constexpr Matrix kSwapBlueRed = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0};

// The filter on images with memory from a TestDriver.
class CFltColorTwistTest : public FilterImageFixture
{
protected:
    void SetUp() override
    {
        FilterImageFixture::SetUp();
        m_filter.SetEnable(true);
    }

    // An image of random samples below 2^bitDepth (the bytes between rows random too).
    void makeImage(TImageBufferPixelFormat format, uint32_t width, uint32_t height, uint32_t seed = 1)
    {
        ASSERT_NO_FATAL_FAILURE(installImage(format, width, height));
        std::mt19937 generator(seed);
        const int bitDepth = m_image.GetChannelBitDepth(0);
        if (bitDepth > 8) {
            auto* const pSamples = reinterpret_cast<uint16_t*>(data());
            for (uint64_t i = 0; i < m_image.GetImageSize() / 2; ++i) {
                pSamples[i] = static_cast<uint16_t>(generator() & ((1u << bitDepth) - 1));
            }
        } else {
            for (uint64_t i = 0; i < m_image.GetImageSize(); ++i) {
                data()[i] = static_cast<uint8_t>(generator());
            }
        }
    }
    int32_t run(const Matrix& matrix)
    {
        m_filter.SetMatrix(matrix);
        return execute(m_filter);
    }
    // Sample of filter channel (0 blue, 1 green, 2 red) at (x, y).
    uint32_t sample(int channel, uint32_t x, uint32_t y)
    {
        const TImageBufferPixelFormat format = m_image.GetPixelFormat();
        if (IsPlanarFormat(format)) {
            return data()[m_image.GetChannelOffset(2 - channel) + y * m_image.GetLinePitch(2 - channel) + x];
        }
        const uint8_t* const pRow = data() + y * m_image.GetLinePitch(0);
        if (m_image.GetChannelBitDepth(0) > 8) {
            uint16_t value = 0;
            std::memcpy(&value, pRow + 6 * x + 2 * channel, 2);
            return value;
        }
        const int position = format == ibpfBGR888Packed ? 2 - channel : channel;
        return pRow[static_cast<size_t>(m_image.GetBytesPerPixel()) * x + position];
    }

    // The samples of every pixel of the top-left width x height, channel 0 first, row by row.
    std::vector<uint32_t> samples(uint32_t width, uint32_t height)
    {
        std::vector<uint32_t> in;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    in.push_back(sample(c, x, y));
                }
            }
        }
        return in;
    }
    // Whether every sample of the top-left width x height is the rounded, clamped fixed-point sum of m over the
    // samples in (as from samples()).
    ::testing::AssertionResult isFixedPointSum(const Matrix& m, const std::vector<uint32_t>& in, uint32_t width,
                                               uint32_t height)
    {
        const int bitDepth = m_image.GetChannelBitDepth(0);
        const int64_t maximum = (int64_t{1} << bitDepth) - 1;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t* const pIn = &in[3 * (y * width + x)];
                for (int i = 0; i < 3; ++i) {
                    int64_t sum = std::llround(std::ldexp(m[4 * i + 3], bitDepth - 8 + 16));
                    for (int j = 0; j < 3; ++j) {
                        sum += std::llround(m[4 * i + j] * 65536.0) * static_cast<int64_t>(pIn[j]);
                    }
                    const auto expected = static_cast<uint32_t>(std::clamp<int64_t>((sum + 32768) >> 16, 0, maximum));
                    if (sample(i, x, y) != expected) {
                        return ::testing::AssertionFailure() << "at " << x << "," << y << " channel " << i << ": "
                                                             << sample(i, x, y) << " instead of " << expected;
                    }
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    CFltColorTwist m_filter;
};

TEST_F(CFltColorTwistTest, AcceptsItsFormatsAndStartsDisabledWithZeros)
{
    const CFltColorTwist fresh;
    EXPECT_FALSE(fresh.IsEnabled());
    EXPECT_EQ(fresh.GetName(), "ColorTwist");
    EXPECT_EQ(fresh.GetMatrix(), Matrix{});
    EXPECT_EQ(fresh.GetSupportedInputFormats(),
              (std::set<TImageBufferPixelFormat>{
                  ibpfMono8, ibpfMono16, ibpfRGBx888Packed, ibpfRGBx888Planar, ibpfMono10, ibpfMono12, ibpfMono14,
                  ibpfRGB888Packed, ibpfRGB101010Packed, ibpfRGB121212Packed, ibpfRGB141414Packed, ibpfRGB161616Packed,
                  ibpfMono12Packed_V2, ibpfBGR888Packed, ibpfMono12Packed_V1, ibpfRGB888Planar}));
}

struct TwistCase
{
    const char* name;
    TImageBufferPixelFormat format;
    Matrix matrix;
    int32_t result;
    // Whether the image keeps its bytes.
    bool isUnchanged;
};

class CFltColorTwistPassing : public CFltColorTwistTest, public ::testing::WithParamInterface<TwistCase>
{
};

TEST_P(CFltColorTwistPassing, KeepsTheImageWhereItShould)
{
    makeImage(GetParam().format, 37, 5);
    const std::vector<uint8_t> before = bytes();
    EXPECT_EQ(run(GetParam().matrix), GetParam().result);
    if (GetParam().isUnchanged) {
        EXPECT_EQ(bytes(), before);
    } else {
        EXPECT_NE(bytes(), before);
    }
}

constexpr Matrix kDarken = {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0};

INSTANTIATE_TEST_SUITE_P(
    Cases, CFltColorTwistPassing,
    ::testing::Values(TwistCase{"IdentityRGB888Packed", ibpfRGB888Packed, kIdentity, CProcHead::srApplied, true},
                      TwistCase{"IdentityRGB161616Packed", ibpfRGB161616Packed, kIdentity, CProcHead::srApplied, true},
                      TwistCase{"IdentityRGB888Planar", ibpfRGB888Planar, kIdentity, CProcHead::srApplied, true},
                      TwistCase{"IdentityRGBx888Packed", ibpfRGBx888Packed, kIdentity, CProcHead::srApplied, true},
                      TwistCase{"Mono16PassesUnchanged", ibpfMono16, kDarken, CProcHead::srApplied, true},
                      TwistCase{"Mono12PackedPassesUnchanged", ibpfMono12Packed_V2, kDarken, CProcHead::srApplied,
                                true},
                      TwistCase{"YUV422PackedFails", ibpfYUV422Packed, kDarken, CProcHead::srFailed, true},
                      TwistCase{"DarkenRGB888Packed", ibpfRGB888Packed, kDarken, CProcHead::srApplied, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Every sample against the defined integer arithmetic.
struct ArithmeticCase
{
    const char* name;
    TImageBufferPixelFormat format;
    Matrix matrix;
};

class CFltColorTwistArithmetic : public CFltColorTwistTest, public ::testing::WithParamInterface<ArithmeticCase>
{
};

TEST_P(CFltColorTwistArithmetic, EverySampleIsTheRoundedClampedFixedPointSum)
{
    const uint32_t width = 41;
    const uint32_t height = 7;
    makeImage(GetParam().format, width, height, 3);
    const std::vector<uint32_t> in = samples(width, height);
    const std::vector<uint8_t> before = bytes();
    ASSERT_EQ(run(GetParam().matrix), CProcHead::srApplied);
    ASSERT_TRUE(isFixedPointSum(GetParam().matrix, in, width, height));
    if (GetParam().format == ibpfRGBx888Packed) {
        for (size_t i = 3; i < before.size(); i += 4) {
            ASSERT_EQ(bytes()[i], before[i]) << "fourth byte " << i;
        }
    }
}

constexpr Matrix kMixed = {0.7, 0.2, 0.15, -4.0, -0.3, 1.2, 0.1, 2.5, 0.05, -0.4, 1.3, 0.0};
constexpr Matrix kOffset10 = {1, 0, 0, 10, 0, 1, 0, 10, 0, 0, 1, 10};
// Sums far beyond 32 bits: the exact wide arithmetic.
constexpr Matrix kLarge = {4000.0, -3999.5, 0.25, 1.0e6, -9000.0, 9000.0, 0.5, -2.0e6, 0.1, 0.2, 0.3, 0.4};

INSTANTIATE_TEST_SUITE_P(Cases, CFltColorTwistArithmetic,
                         ::testing::Values(ArithmeticCase{"SwapRGB888Packed", ibpfRGB888Packed, kSwapBlueRed},
                                           ArithmeticCase{"SwapBGR888Packed", ibpfBGR888Packed, kSwapBlueRed},
                                           ArithmeticCase{"SwapRGB888Planar", ibpfRGB888Planar, kSwapBlueRed},
                                           ArithmeticCase{"SwapRGB161616Packed", ibpfRGB161616Packed, kSwapBlueRed},
                                           ArithmeticCase{"Offset10On8Bits", ibpfRGB888Packed, kOffset10},
                                           ArithmeticCase{"Offset10On16Bits", ibpfRGB161616Packed, kOffset10},
                                           ArithmeticCase{"Offset10On10Bits", ibpfRGB101010Packed, kOffset10},
                                           ArithmeticCase{"MixedRGB888Packed", ibpfRGB888Packed, kMixed},
                                           ArithmeticCase{"MixedRGBx888Packed", ibpfRGBx888Packed, kMixed},
                                           ArithmeticCase{"MixedRGB161616Packed", ibpfRGB161616Packed, kMixed},
                                           ArithmeticCase{"MixedRGBx888Planar", ibpfRGBx888Planar, kMixed},
                                           ArithmeticCase{"MixedRGB121212Packed", ibpfRGB121212Packed, kMixed},
                                           ArithmeticCase{"LargeRGB888Packed", ibpfRGB888Packed, kLarge},
                                           ArithmeticCase{"LargeRGB161616Packed", ibpfRGB161616Packed, kLarge}),
                         [](const auto& info) { return std::string(info.param.name); });

// Random matrices, small and near the limits of the 16-bit split arithmetic, on 2-byte samples over their whole range
// (0 and 65535 among them, also in a 12-bit format, whose samples may hold more than 12 bits): every sample is the
// reference sum. The row width leaves pixels for every kernel's end.
TEST_F(CFltColorTwistTest, RandomMatricesOnTwoByteSamplesGiveTheFixedPointSum)
{
    constexpr uint32_t kWidth = 45;
    constexpr uint32_t kHeight = 3;
    std::mt19937 generator(73);
    std::uniform_real_distribution<double> small(-3.0, 3.0);
    std::uniform_real_distribution<double> offset(-300.0, 300.0);
    std::uniform_real_distribution<double> large(-11000.0, 11000.0);
    for (const TImageBufferPixelFormat format : {ibpfRGB161616Packed, ibpfRGB121212Packed}) {
        for (int round = 0; round < 60; ++round) {
            Matrix m{};
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    m[4 * i + j] = round % 3 == 2 ? large(generator) : small(generator);
                }
                m[4 * i + 3] = round % 4 == 3 ? 0.0 : offset(generator);
            }
            makeImage(format, kWidth, kHeight, static_cast<uint32_t>(round));
            auto* const pSamples = reinterpret_cast<uint16_t*>(data());
            const size_t sampleCount = m_image.GetImageSize() / 2;
            for (size_t i = 0; i < sampleCount; ++i) {
                const uint32_t kind = generator() % 4;
                pSamples[i] = kind == 0 ? 0 : (kind == 1 ? 65535 : static_cast<uint16_t>(generator()));
            }
            const std::vector<uint32_t> in = samples(kWidth, kHeight);
            ASSERT_EQ(run(m), CProcHead::srApplied);
            ASSERT_TRUE(isFixedPointSum(m, in, kWidth, kHeight))
                << GetPixelFormatAsString(format) << " round " << round;
        }
    }
}

// Matrices within 0.5 of the identity in every coefficient, exactly 0.5 away and just beyond, with offsets up to
// and past the bounds of the arithmetic that such matrices allow, on rows of every length around 16 and 8 pixels (the
// steps of the 8-bit and 2-byte formats) and samples at 0 and at the top of their range: every sample is the
// reference sum. Rows are contiguous, so bytes written past the end of a row show in the next one.
TEST_F(CFltColorTwistTest, MatricesNearTheIdentityGiveTheFixedPointSumOnEveryRowLength)
{
    constexpr uint32_t kHeight = 3;
    std::mt19937 generator(91);
    std::uniform_real_distribution<double> part(-0.49999, 0.49999);
    std::uniform_real_distribution<double> offset(-50.0, 50.0);
    // A matrix and offsets that the arithmetic of such matrices takes on every format.
    std::uniform_real_distribution<double> smallPart(-0.15, 0.15);
    std::uniform_real_distribution<double> smallOffset(-20.0, 20.0);
    // Coefficients (off the diagonal, on it) that sit on the edges of the 16-bit parts.
    const double edges[][2] = {{-0.5, 0.5}, {0.5, 1.0}, {-0.5, 1.5}, {0.25, 1.49999}};
    for (const TImageBufferPixelFormat format :
         {ibpfRGB888Packed, ibpfBGR888Packed, ibpfRGB161616Packed, ibpfRGB121212Packed}) {
        const bool isTwoByte = format == ibpfRGB161616Packed || format == ibpfRGB121212Packed;
        // Offsets about the largest the arithmetic takes, and beyond.
        const double largeOffsets[] = {isTwoByte ? 60.0 : 16383.0, isTwoByte ? -130.0 : -16385.0};
        for (const uint32_t width : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 34u, 35u, 48u, 50u, 67u}) {
            for (int round = 0; round < 8; ++round) {
                Matrix m{};
                for (int i = 0; i < 3; ++i) {
                    for (int j = 0; j < 3; ++j) {
                        const double base = i == j ? 1.0 : 0.0;
                        m[4 * i + j] = round < 4    ? edges[round][i == j ? 1 : 0]
                                       : round == 5 ? base + smallPart(generator)
                                                    : base + part(generator);
                    }
                    m[4 * i + 3] = round == 4   ? 0.0
                                   : round == 5 ? smallOffset(generator)
                                   : round >= 6 ? largeOffsets[round - 6]
                                                : offset(generator);
                }
                makeImage(format, width, kHeight, static_cast<uint32_t>(round) + width);
                if (isTwoByte) {
                    auto* const pSamples = reinterpret_cast<uint16_t*>(data());
                    for (size_t i = 0; i < m_image.GetImageSize() / 2; ++i) {
                        const uint32_t kind = generator() % 4;
                        pSamples[i] = kind == 0 ? 0 : (kind == 1 ? 65535 : static_cast<uint16_t>(generator()));
                    }
                } else {
                    for (size_t i = 0; i < m_image.GetImageSize(); ++i) {
                        const uint32_t kind = generator() % 4;
                        data()[i] = kind == 0 ? 0 : (kind == 1 ? 255 : static_cast<uint8_t>(generator()));
                    }
                }
                const std::vector<uint32_t> in = samples(width, kHeight);
                ASSERT_EQ(run(m), CProcHead::srApplied);
                ASSERT_TRUE(isFixedPointSum(m, in, width, kHeight))
                    << GetPixelFormatAsString(format) << " width " << width << " round " << round;
            }
        }
    }
}

// The built-in correction matrices, with and without offsets, and matrices whose integer parts, offsets and sums sit
// on the bounds of the kernels for coefficients of any size and just past them, on rows of lengths around the vector
// steps with line pitches that leave an odd number of bytes between rows: every sample is the reference sum, with
// clamping at both ends, and the bytes between rows stay as they were.
TEST_F(CFltColorTwistTest, CorrectionAndExtremeMatricesGiveTheFixedPointSumWithAnyPitch)
{
    constexpr uint32_t kHeight = 3;
    constexpr uint32_t kGap = 5;
    std::vector<Matrix> matrices;
    for (size_t index = 0; index < kCorrectionMatrixCount; ++index) {
        Matrix m{};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                m[4 * i + j] = kCorrectionMatrices[index].rows[i][j];
            }
            m[4 * i + 3] = index % 3 == 0 ? 0.0 : (index % 3 == 1 ? -40.0 - i : 25.5 * i);
        }
        matrices.push_back(m);
    }
    // Sums of white and black pixels that reach 32767 and -32768 before the clamp, the most that 32-bit sums of 8-bit
    // samples allow, then pass them by 1.
    for (const Matrix& m :
         std::initializer_list<Matrix>{{42, 42, 42, 637, -42, -42, -42, -638, 1.8, -0.4, -0.4, -120},
                                       {42, 42, 42, 638, -42, -42, -42, -639, 1.8, -0.4, -0.4, -120},
                                       {-0.4, 1.8, -0.4, -120, 42, 42, 42, 638, -42, -42, -42, -639},
                                       {42.5, -42, 42, 0, -42, 42.49, -42, 0, 0.5, 0.5, -0.5, 0},
                                       // Integer parts of 127, 128 and -128 beside signed bytes.
                                       {127.49, 0, 0, 0, 0, 127.5, 0, 0, 0, 0, -128, 0},
                                       {64, 0, 0, 0, 0, -64, 0, 0, 0, 0, 64.5, -1.0e4},
                                       {2.5, -1.5, 0.5, -300, -0.5, 2.5, -1.5, 300, -1.5, -0.5, 2.5, 0},
                                       {1.8, -0.5, -0.5, -200, -0.5, 1.8, -0.5, -200, 0.49, 0.49, 1.8, -200},
                                       {0, 0, 0, 255, 0, 0, 0, -1, 0, 0, 0, 0.49},
                                       // Diagonal integer parts of 127, -128 and 0 with sums at 32767 and -32768.
                                       {127, 0, 0, 382, 0, -128, 0, -128, 0.3, -0.2, 0.4, 10},
                                       // One integer term per row, none on the diagonal: -128, 127 and 2.
                                       {0, 0, -128, -128, 127, 0.3, -0.4, 0, 0.49, 2, -0.5, 0},
                                       // Integer parts of a single 1 per row, off the diagonal in every row.
                                       {0.2, 1.2, -0.1, 2, 0.7, 0.1, -0.1, -1, 1.2, 0.1, -0.1, 0},
                                       {-0.5, 0.5, 1.5, 0, 0.5, -0.5, 1.5, 0, 1.5, 0.5, -0.5, 0}}) {
        matrices.push_back(m);
    }
    for (const TImageBufferPixelFormat format : {ibpfRGB888Packed, ibpfBGR888Packed, ibpfRGB161616Packed}) {
        const uint32_t bytesPerPixel = format == ibpfRGB161616Packed ? 6 : 3;
        for (const uint32_t width : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 33u, 34u, 35u, 50u}) {
            const uint32_t pitch = bytesPerPixel * width + kGap;
            for (size_t index = 0; index < matrices.size(); ++index) {
                const Matrix& m = matrices[index];
                m_pDriver->InstallBuffer_Prologue(&m_image, format, static_cast<int32_t>(width),
                                                  static_cast<int32_t>(kHeight), true, 0, 0,
                                                  static_cast<int32_t>(kGap * kHeight), true, nullptr);
                ASSERT_NE(m_image.GetBuffer(), nullptr);
                m_image.SetLinePitch(pitch, 0);
                std::mt19937 generator(static_cast<uint32_t>(index * 64 + width));
                const size_t size = static_cast<size_t>(pitch) * kHeight;
                for (size_t i = 0; i < size; ++i) {
                    const uint32_t kind = generator() % 4;
                    data()[i] = kind == 0 ? 0 : (kind == 1 ? 255 : static_cast<uint8_t>(generator()));
                }
                // A white pixel and a black one.
                std::memset(data(), 255, bytesPerPixel);
                std::memset(data() + bytesPerPixel, 0, std::min(bytesPerPixel, pitch - bytesPerPixel));
                const std::vector<uint8_t> before(data(), data() + size);
                const std::vector<uint32_t> in = samples(width, kHeight);
                ASSERT_EQ(run(m), CProcHead::srApplied);
                ASSERT_TRUE(isFixedPointSum(m, in, width, kHeight))
                    << GetPixelFormatAsString(format) << " width " << width << " matrix " << index;
                for (uint32_t y = 0; y < kHeight; ++y) {
                    for (uint32_t i = pitch - kGap; i < pitch; ++i) {
                        ASSERT_EQ(data()[y * pitch + i], before[y * pitch + i])
                            << GetPixelFormatAsString(format) << " width " << width << " matrix " << index << " row "
                            << y << " gap byte " << i;
                    }
                }
            }
        }
    }
}

TEST_F(CFltColorTwistTest, OffsetsCountInEightBitUnitsAndResultsClamp)
{
    makeImage(ibpfRGB161616Packed, 3, 1);
    const uint16_t pixels[9] = {100, 65530, 0, 0, 0, 0, 65535, 65535, 65535};
    std::memcpy(data(), pixels, sizeof(pixels));
    ASSERT_EQ(run(kOffset10), CProcHead::srApplied);
    uint16_t out[9] = {};
    std::memcpy(out, data(), sizeof(out));
    EXPECT_EQ(std::vector<uint16_t>(out, out + 3), (std::vector<uint16_t>{100 + 2560, 65535, 2560}));
    const Matrix negative = {1, 0, 0, -100, 0, 1, 0, -100, 0, 0, 1, -100};
    std::memcpy(data(), pixels, sizeof(pixels));
    ASSERT_EQ(run(negative), CProcHead::srApplied);
    std::memcpy(out, data(), sizeof(out));
    EXPECT_EQ(std::vector<uint16_t>(out, out + 9),
              (std::vector<uint16_t>{0, 65530 - 25600, 0, 0, 0, 0, 65535 - 25600, 65535 - 25600, 65535 - 25600}));
    makeImage(ibpfRGB888Packed, 2, 1);
    const uint8_t bytesIn[6] = {250, 5, 128, 0, 255, 9};
    std::memcpy(data(), bytesIn, sizeof(bytesIn));
    ASSERT_EQ(run(kOffset10), CProcHead::srApplied);
    EXPECT_EQ(std::vector<uint8_t>(data(), data() + 6), (std::vector<uint8_t>{255, 15, 138, 10, 255, 19}));
}

TEST_F(CFltColorTwistTest, OneThreadAndAllThreadsGiveTheSameBytes)
{
    for (const TImageBufferPixelFormat format : {ibpfRGB888Packed, ibpfRGB161616Packed, ibpfRGB888Planar}) {
        makeImage(format, 640, 240, 9);
        const std::vector<uint8_t> input = bytes();
        const int threads = omp_get_max_threads();
        omp_set_num_threads(1);
        run(kMixed);
        const std::vector<uint8_t> single = bytes();
        std::memcpy(data(), input.data(), input.size());
        omp_set_num_threads(std::max(threads, 4));
        run(kMixed);
        omp_set_num_threads(threads);
        EXPECT_EQ(bytes(), single) << GetPixelFormatAsString(format);
    }
}

// A value that no fixed-point sum can hold would overflow: the filter refuses the matrix.
TEST_F(CFltColorTwistTest, RefusesValuesBeyondItsRange)
{
    makeImage(ibpfRGB888Packed, 8, 2);
    const std::vector<uint8_t> before = bytes();
    for (const double value :
         {1.0e8, -1.0e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        Matrix matrix = kIdentity;
        matrix[5] = value;
        EXPECT_EQ(run(matrix), CProcHead::srFailed) << value;
        EXPECT_EQ(bytes(), before);
    }
}

} // namespace
} // namespace zv::test

// Every 8-bit input triple through the grey, RGB-to-YUV and YUV-to-RGB conversions, against the double formulas.
// Values near an integer boundary (mid grey, chroma steps of 50) are where fast paths go wrong.
#include "primitiveTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace falcrum::test {
namespace {

// All 2^24 triples, one 4096 x 4096 image of 3-byte pixels: byte 0 = x % 256, byte 1 = x / 256 + 16 * (y % 16),
// byte 2 = y / 16.
class ExhaustiveTriples : public ::testing::Test
{
protected:
    static constexpr int kSide = 4096;

    void SetUp() override
    {
        m_src.resize(static_cast<std::size_t>(kSide) * kSide * 3);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                Ipp8u* p = &m_src[(static_cast<std::size_t>(y) * kSide + x) * 3];
                p[0] = static_cast<Ipp8u>(x % 256);
                p[1] = static_cast<Ipp8u>(x / 256 + 16 * (y % 16));
                p[2] = static_cast<Ipp8u>(y / 16);
            }
        }
    }

    std::vector<Ipp8u> m_src;
};

TEST_F(ExhaustiveTriples, RGBToGrayMatchesDoubleFormula)
{
    std::vector<Ipp8u> grey(static_cast<std::size_t>(kSide) * kSide);
    ASSERT_EQ(ippiRGBToGray_8u_C3C1R(m_src.data(), 3 * kSide, grey.data(), kSide, {kSide, kSide}), ippStsNoErr);
    int mismatches = 0;
    for (std::size_t i = 0; i < grey.size() && mismatches < 5; ++i) {
        const Ipp8u* p = &m_src[3 * i];
        const int t = static_cast<int>(refLuma(p[0], p[1], p[2]));
        const Ipp8u expected = static_cast<Ipp8u>(t > 255 ? 255 : t);
        if (grey[i] != expected) {
            ADD_FAILURE() << "rgb " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << ": got " << int(grey[i])
                          << ", expected " << int(expected);
            ++mismatches;
        }
    }
}

TEST_F(ExhaustiveTriples, RGBToYUVMatchesDoubleFormula)
{
    std::vector<Ipp8u> yuv(m_src.size());
    ASSERT_EQ(ippiRGBToYUV_8u_C3R(m_src.data(), 3 * kSide, yuv.data(), 3 * kSide, {kSide, kSide}), ippStsNoErr);
    int mismatches = 0;
    for (std::size_t i = 0; i < yuv.size() / 3 && mismatches < 5; ++i) {
        const Ipp8u* p = &m_src[3 * i];
        const double y = refLuma(p[0], p[1], p[2]);
        const Ipp8u expected[3] = {refClamp(y), refClamp(128 + std::trunc((p[2] - y) * 0.492)),
                                   refClamp(128 + std::trunc((p[0] - y) * 0.877))};
        for (int k = 0; k < 3; ++k) {
            if (yuv[3 * i + k] != expected[k]) {
                ADD_FAILURE() << "rgb " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << " channel " << k
                              << ": got " << int(yuv[3 * i + k]) << ", expected " << int(expected[k]);
                ++mismatches;
                break;
            }
        }
    }
}

TEST_F(ExhaustiveTriples, YUVToRGBMatchesDoubleFormula)
{
    std::vector<Ipp8u> rgb(m_src.size());
    ASSERT_EQ(ippiYUVToRGB_8u_C3R(m_src.data(), 3 * kSide, rgb.data(), 3 * kSide, {kSide, kSide}), ippStsNoErr);
    int mismatches = 0;
    for (std::size_t i = 0; i < rgb.size() / 3 && mismatches < 5; ++i) {
        const Ipp8u* p = &m_src[3 * i];
        Ipp8u expected[3];
        refYuvToRgb(p[0], p[1], p[2], expected);
        for (int k = 0; k < 3; ++k) {
            if (rgb[3 * i + k] != expected[k]) {
                ADD_FAILURE() << "yuv " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << " channel " << k
                              << ": got " << int(rgb[3 * i + k]) << ", expected " << int(expected[k]);
                ++mismatches;
                break;
            }
        }
    }
}

TEST_F(ExhaustiveTriples, YUV422ToRGBMatchesPerPixelConversion)
{
    // Y, U, Y, V from each pair of triples; both pixels of a pair share U and V of the first triple.
    const int pairsPerRow = kSide / 2;
    std::vector<Ipp8u> packed(static_cast<std::size_t>(kSide) * kSide * 2);
    std::vector<Ipp8u> perPixel(m_src.size());
    for (std::size_t j = 0; j < packed.size() / 4; ++j) {
        const Ipp8u* a = &m_src[6 * j];
        const Ipp8u* b = a + 3;
        Ipp8u* q = &packed[4 * j];
        q[0] = a[0];
        q[1] = a[1];
        q[2] = b[0];
        q[3] = a[2];
        refYuvToRgb(a[0], a[1], a[2], &perPixel[6 * j]);
        refYuvToRgb(b[0], a[1], a[2], &perPixel[6 * j + 3]);
    }
    std::vector<Ipp8u> rgb(m_src.size());
    ASSERT_EQ(ippiYUV422ToRGB_8u_C2C3R(packed.data(), 4 * pairsPerRow, rgb.data(), 3 * kSide, {kSide, kSide}),
              ippStsNoErr);
    EXPECT_TRUE(rgb == perPixel);
}

} // namespace
} // namespace falcrum::test

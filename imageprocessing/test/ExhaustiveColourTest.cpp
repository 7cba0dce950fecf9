// Every 8-bit input triple through the grey, RGB-to-YUV and YUV-to-RGB conversions, against the double formulas.
// Values near an integer boundary (mid grey, chroma steps of 50) are where fast paths go wrong.
#include "primitiveTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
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

// Every triple at a tie (299 c0 + 587 c1 + 114 c2 a multiple of 1000, as every neutral grey is), back to back,
// and the same with every fourth pixel off a tie: the vector kernels correct blocks that are mostly ties apart
// from those with a few, and a block of mixed pixels must keep the others as they are. Both forms, on rows of an
// odd width.
TEST(RGBToGray, MatchesDoubleFormulaOnRunsOfTies)
{
    std::vector<Ipp8u> ties;
    for (int c1 = 0; c1 < 256; ++c1) {
        for (int c2 = 0; c2 < 256; ++c2) {
            for (int c0 = 0; c0 < 256; ++c0) {
                if ((299 * c0 + 587 * c1 + 114 * c2) % 1000 == 0) {
                    ties.insert(ties.end(), {static_cast<Ipp8u>(c0), static_cast<Ipp8u>(c1), static_cast<Ipp8u>(c2)});
                }
            }
        }
    }
    constexpr int kWidth = 1021;
    for (const bool isMixed : {false, true}) {
        const std::size_t tieCount = ties.size() / 3;
        const int height = static_cast<int>((tieCount + kWidth - 1) / kWidth);
        const std::size_t pixels = static_cast<std::size_t>(kWidth) * height;
        std::vector<Ipp8u> rgb(3 * pixels);
        std::vector<Ipp8u> rgba(4 * pixels);
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::size_t k = i % tieCount;
            Ipp8u* const p = &rgb[3 * i];
            std::copy(&ties[3 * k], &ties[3 * k + 3], p);
            if (isMixed && i % 4 == 3) {
                p[0] = static_cast<Ipp8u>(p[0] + 1); // off the tie, also where it wraps to 0
            }
            std::copy(p, p + 3, &rgba[4 * i]);
            rgba[4 * i + 3] = static_cast<Ipp8u>(i);
        }
        std::vector<Ipp8u> grey(pixels);
        std::vector<Ipp8u> greyAc4(pixels);
        ASSERT_EQ(ippiRGBToGray_8u_C3C1R(rgb.data(), 3 * kWidth, grey.data(), kWidth, {kWidth, height}), ippStsNoErr);
        ASSERT_EQ(ippiRGBToGray_8u_AC4C1R(rgba.data(), 4 * kWidth, greyAc4.data(), kWidth, {kWidth, height}),
                  ippStsNoErr);
        int mismatches = 0;
        for (std::size_t i = 0; i < pixels && mismatches < 5; ++i) {
            const Ipp8u* const p = &rgb[3 * i];
            const Ipp8u expected = refClamp(refLuma(p[0], p[1], p[2]));
            if (grey[i] != expected || greyAc4[i] != expected) {
                ADD_FAILURE() << (isMixed ? "mixed" : "ties") << ", rgb " << int(p[0]) << "," << int(p[1]) << ","
                              << int(p[2]) << ": got " << int(grey[i]) << " and " << int(greyAc4[i]) << ", expected "
                              << int(expected);
                ++mismatches;
            }
        }
    }
}

// The 4-byte form on the same triples, whatever the fourth byte holds.
TEST_F(ExhaustiveTriples, RGBToGrayAC4MatchesThreeByteForm)
{
    std::vector<Ipp8u> rgba(m_src.size() / 3 * 4);
    for (std::size_t i = 0; i < m_src.size() / 3; ++i) {
        std::memcpy(&rgba[4 * i], &m_src[3 * i], 3);
        rgba[4 * i + 3] = static_cast<Ipp8u>(i * 7);
    }
    std::vector<Ipp8u> grey(static_cast<std::size_t>(kSide) * kSide);
    std::vector<Ipp8u> greyAc4(grey.size());
    ASSERT_EQ(ippiRGBToGray_8u_C3C1R(m_src.data(), 3 * kSide, grey.data(), kSide, {kSide, kSide}), ippStsNoErr);
    ASSERT_EQ(ippiRGBToGray_8u_AC4C1R(rgba.data(), 4 * kSide, greyAc4.data(), kSide, {kSide, kSide}), ippStsNoErr);
    EXPECT_TRUE(grey == greyAc4);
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

// Packed 4:2:2 of rgb (pairs of 3-byte pixels, rows of `width`) against the double formulas; the first
// mismatches are reported.
void expectYuv422MatchesDoubleFormula(const std::vector<Ipp8u>& rgb, int width, int height)
{
    std::vector<Ipp8u> packed(static_cast<std::size_t>(width) * height * 2);
    ASSERT_EQ(ippiRGBToYUV422_8u_C3C2R(rgb.data(), 3 * width, packed.data(), 2 * width, {width, height}), ippStsNoErr);
    int mismatches = 0;
    for (std::size_t j = 0; j < packed.size() / 4 && mismatches < 5; ++j) {
        const Ipp8u* p = &rgb[6 * j];
        const double y0 = refLuma(p[0], p[1], p[2]);
        const double y1 = refLuma(p[3], p[4], p[5]);
        const Ipp8u expected[4] = {refClamp(y0), refClamp(128.0 + 0.247 * (p[2] + p[5] - y0 - y1)), refClamp(y1),
                                   refClamp(128.0 + 0.4385 * (p[0] + p[3] - y0 - y1))};
        if (std::memcmp(&packed[4 * j], expected, 4) != 0) {
            ADD_FAILURE() << "pair " << j << " rgb " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << " "
                          << int(p[3]) << "," << int(p[4]) << "," << int(p[5]) << ": got " << int(packed[4 * j]) << ","
                          << int(packed[4 * j + 1]) << "," << int(packed[4 * j + 2]) << "," << int(packed[4 * j + 3])
                          << ", expected " << int(expected[0]) << "," << int(expected[1]) << "," << int(expected[2])
                          << "," << int(expected[3]);
            ++mismatches;
        }
    }
}

// Every triple beside its neighbour, every triple twice (pairs whose chroma sums vanish with one
// pixel's), and random triples beside grey ones (sums near zero from two different pixels).
TEST_F(ExhaustiveTriples, RGBToYUV422MatchesDoubleFormula)
{
    expectYuv422MatchesDoubleFormula(m_src, kSide, kSide);

    std::vector<Ipp8u> doubled(2 * m_src.size());
    for (std::size_t i = 0; i < m_src.size() / 3; ++i) {
        std::memcpy(&doubled[6 * i], &m_src[3 * i], 3);
        std::memcpy(&doubled[6 * i + 3], &m_src[3 * i], 3);
    }
    expectYuv422MatchesDoubleFormula(doubled, 2 * kSide, kSide);

    std::mt19937 random(57);
    std::vector<Ipp8u> mixed(m_src.size());
    for (std::size_t j = 0; j < mixed.size() / 6; ++j) {
        const auto grey = static_cast<Ipp8u>(random() & 0xFF);
        const std::size_t k = (random() % 2) * 3;
        for (int c = 0; c < 3; ++c) {
            mixed[6 * j + k + c] = grey;
            mixed[6 * j + 3 - k + c] = static_cast<Ipp8u>(random() & 0xFF);
        }
    }
    expectYuv422MatchesDoubleFormula(mixed, kSide, kSide);
}

// Pairs with 1000 (b0 + b1) == t0 + t1 exactly, where the double U rounds by the lumas: mostly 128, in
// rare pairs such as the first two here 127.
TEST_F(ExhaustiveTriples, RGBToYUV422MatchesDoubleFormulaWhereUSumVanishes)
{
    std::vector<Ipp8u> ties(m_src.size());
    const Ipp8u known[2][6] = {{87, 65, 77, 204, 226, 214}, {117, 65, 189, 174, 226, 102}};
    std::size_t j = 0;
    const std::size_t pairs = ties.size() / 6;
    for (int r0 = 87; r0 < 256 && j < pairs; r0 += 3) {
        for (int g0 = 0; g0 < 256 && j < pairs; g0 += 5) {
            for (int b0 = 0; b0 < 256 && j < pairs; b0 += 7) {
                const int t0 = 299 * r0 + 587 * g0 + 114 * b0;
                for (int r1 = 0; r1 < 256 && j < pairs; ++r1) {
                    for (int g1 = 0; g1 < 256 && j < pairs; ++g1) {
                        const int rest = t0 + 299 * r1 + 587 * g1 - 1000 * b0;
                        if (rest < 0 || rest % 886 != 0 || rest / 886 > 255) {
                            continue;
                        }
                        const Ipp8u pair[6] = {Ipp8u(r0), Ipp8u(g0), Ipp8u(b0), Ipp8u(r1), Ipp8u(g1), Ipp8u(rest / 886)};
                        std::memcpy(&ties[6 * j], j % 1000 < 2 ? known[j % 1000] : pair, 6);
                        ++j;
                    }
                }
            }
        }
    }
    expectYuv422MatchesDoubleFormula(ties, kSide, kSide);
}

using Pixel = std::array<Ipp8u, 3>;

// Every grey (its luma sum a multiple of 1000 that the double formula puts just below or on the integer),
// as many coloured luma ties, and the colours whose chroma limits.
std::vector<Pixel> rgbEdgePixels()
{
    std::vector<Pixel> pixels;
    for (int v = 0; v < 256; ++v) {
        pixels.push_back({Ipp8u(v), Ipp8u(v), Ipp8u(v)});
    }
    for (int r = 1; r < 256 && pixels.size() < 512; r += 2) {
        for (int g = 0; g < 256; g += 3) {
            for (int b = 0; b < 256; ++b) {
                if ((299 * r + 587 * g + 114 * b) % 1000 == 0 && !(r == g && g == b)) {
                    pixels.push_back({Ipp8u(r), Ipp8u(g), Ipp8u(b)});
                }
            }
        }
    }
    for (const Pixel& p : {Pixel{255, 0, 0}, Pixel{0, 255, 255}, Pixel{255, 255, 0}, Pixel{0, 0, 255}}) {
        pixels.push_back(p);
    }
    return pixels;
}

// The chroma pairs whose green is at a tie (394 u' + 581 v' a multiple of 1000) under several lumas, the red
// and blue exceptions of the integer kernels (v' = 50 and 100 at low luma, u' = -125 at 255), and the limits.
std::vector<Pixel> yuvEdgePixels()
{
    std::vector<Pixel> pixels;
    for (int u = 0; u < 256; ++u) {
        for (int v = 0; v < 256; ++v) {
            if ((394 * (u - 128) + 581 * (v - 128)) % 1000 == 0) {
                for (const int y : {0, 1, 7, 8, 14, 15, 100, 254, 255}) {
                    pixels.push_back({Ipp8u(y), Ipp8u(u), Ipp8u(v)});
                }
            }
        }
    }
    for (int y = 0; y < 16; ++y) {
        pixels.push_back({Ipp8u(y), 128, 178});
        pixels.push_back({Ipp8u(y), 128, 228});
    }
    for (const Pixel& p :
         {Pixel{255, 3, 128}, Pixel{255, 255, 255}, Pixel{0, 0, 0}, Pixel{255, 0, 255}, Pixel{0, 255, 0}}) {
        pixels.push_back(p);
    }
    return pixels;
}

void rgbToGreyReference(const Ipp8u* p, Ipp8u* d)
{
    d[0] = refClamp(refLuma(p[0], p[1], p[2]));
}

void rgbToYuvReference(const Ipp8u* p, Ipp8u* d)
{
    const double y = refLuma(p[0], p[1], p[2]);
    d[0] = refClamp(y);
    d[1] = refClamp(128 + std::trunc((p[2] - y) * 0.492));
    d[2] = refClamp(128 + std::trunc((p[0] - y) * 0.877));
}

void yuvToRgbReference(const Ipp8u* p, Ipp8u* d)
{
    refYuvToRgb(p[0], p[1], p[2], d);
}

struct RowEndCase
{
    const char* name;
    IppStatus (*call)(const Ipp8u*, int, Ipp8u*, int, IppiSize);
    void (*reference)(const Ipp8u* source, Ipp8u* destination);
    std::vector<Pixel> (*pixels)();
    int destinationPixelBytes = 3;
};

void PrintTo(const RowEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColourRowEnds : public ::testing::TestWithParam<RowEndCase>
{
};

// The pixels where the integer kernels leave their main path, at every place of two rows of every width up to
// 133: each lands in every lane of the 64-pixel steps and of the masked steps at the row ends. The bytes past
// each row are grey source pixels (luma ties) and a fill of the destination, which must stay: a row end that
// took padding for pixels would change it.
TEST_P(ColourRowEnds, MatchDoubleFormulaAtEveryPlace)
{
    const RowEndCase& c = GetParam();
    const std::vector<Pixel> edges = c.pixels();
    constexpr int kPadBytes = 48;
    constexpr Ipp8u kFill = 0xA5;
    for (int w = 1; w <= 133; ++w) {
        const int step = 3 * w + kPadBytes;
        std::vector<Ipp8u> src(2 * static_cast<std::size_t>(step), 128);
        std::vector<Ipp8u> dst(src.size(), kFill);
        std::vector<Ipp8u> expected(src.size(), kFill);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * step + 3 * x;
                const Pixel& p = edges[(static_cast<std::size_t>(x) + 7 * w + 13 * y) % edges.size()];
                std::copy(p.begin(), p.end(), &src[at]);
                c.reference(&src[at], &expected[static_cast<std::size_t>(y) * step + c.destinationPixelBytes * x]);
            }
        }
        ASSERT_EQ(c.call(src.data(), step, dst.data(), step, {w, 2}), ippStsNoErr);
        for (std::size_t i = 0; i < dst.size(); ++i) {
            const std::size_t pixel = std::min<std::size_t>(i % step / c.destinationPixelBytes, w - 1);
            const std::size_t at = i / step * step + 3 * pixel;
            ASSERT_EQ(int(dst[i]), int(expected[i]))
                << "width " << w << ", row " << i / step << ", byte " << i % step << " (source pixel " << int(src[at])
                << "," << int(src[at + 1]) << "," << int(src[at + 2]) << ")";
        }
    }
}

// Packed 4:2:2 with the chroma of yuvEdgePixels on both pixels of a pair and the lumas of two edge pixels, at every
// place of two rows of every width up to 133 (odd widths leave their last pixel), on rows back to back and padded:
// the pairs where the kernels leave their main path land in every lane of their steps, and on rows run as one the
// row ends fall inside steps.
TEST(YUV422ToRGB, MatchesPerPixelConversionAtEveryPlace)
{
    const std::vector<Pixel> edges = yuvEdgePixels();
    constexpr Ipp8u kFill = 0xA5;
    for (const int pad : {0, 40}) {
        for (int w = 1; w <= 133; ++w) {
            const int srcStep = 2 * w + pad;
            const int dstStep = 3 * w + pad;
            std::vector<Ipp8u> src(2 * static_cast<std::size_t>(srcStep), 128);
            std::vector<Ipp8u> dst(2 * static_cast<std::size_t>(dstStep), kFill);
            std::vector<Ipp8u> expected(dst);
            for (int y = 0; y < 2; ++y) {
                for (int j = 0; j < w / 2; ++j) {
                    const std::size_t k = static_cast<std::size_t>(j) + 7 * w + 13 * y;
                    const Pixel& first = edges[k % edges.size()];
                    const Pixel& second = edges[(5 * k + 3) % edges.size()];
                    Ipp8u* const q = &src[static_cast<std::size_t>(y) * srcStep + 4 * j];
                    q[0] = first[0];
                    q[1] = first[1];
                    q[2] = second[0];
                    q[3] = first[2];
                    Ipp8u* const e = &expected[static_cast<std::size_t>(y) * dstStep + 6 * j];
                    refYuvToRgb(q[0], q[1], q[3], e);
                    refYuvToRgb(q[2], q[1], q[3], e + 3);
                }
            }
            ASSERT_EQ(ippiYUV422ToRGB_8u_C2C3R(src.data(), srcStep, dst.data(), dstStep, {w, 2}), ippStsNoErr);
            for (std::size_t i = 0; i < dst.size(); ++i) {
                ASSERT_EQ(int(dst[i]), int(expected[i]))
                    << "width " << w << ", pad " << pad << ", row " << i / dstStep << ", byte " << i % dstStep;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColourRowEnds,
    ::testing::Values(RowEndCase{"RGBToGray", ippiRGBToGray_8u_C3C1R, rgbToGreyReference, rgbEdgePixels, 1},
                      RowEndCase{"RGBToYUV", ippiRGBToYUV_8u_C3R, rgbToYuvReference, rgbEdgePixels},
                      RowEndCase{"YUVToRGB", ippiYUVToRGB_8u_C3R, yuvToRgbReference, yuvEdgePixels}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace falcrum::test

/*
 * Checks the Bayer demosaicing filter and the sharpening filter against expectations computed in
 * the tests. Most Bayer tests fill m_input with a mosaic, configure the filter through its
 * setters, run it with demosaic() and compare the output pixel by pixel. The expected pixels come
 * either from ReferenceDemosaic, a slow model built from the same input samples, or from values
 * worked out by hand. One filter object serves a whole test and keeps its settings between runs,
 * so each loop sets what it depends on before it calls demosaic(). The sharpening tests at the end
 * use the same base fixture but work in place on m_input.
 */
#include "driverframework/CFltBayer.h"

#include "bayerTestImages.h"
#include "driverframework/CFltSharpen.h"
#include "driverframework/SkippedBufferCounter.h"
#include "falcrum/falcrum.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

// A direct, per-pixel reading of the demosaicing rules, sampling with reflection at every access.
class ReferenceDemosaic
{
public:
    // Samples are expected row by row without padding, width * height of them, as inputSamples()
    // delivers them. They should already lie within the bit depth: m_max, 255 for 8 bits, limits
    // computed colours, while a site's own sample is passed through unclamped.
    ReferenceDemosaic(std::vector<int32_t> samples, int32_t width, int32_t height, int32_t parity, int bits)
        : m_s(std::move(samples)), m_w(width), m_h(height), m_parity(parity), m_max((1 << bits) - 1)
    {
    }

    // Mirrors an index about the first or last element without repeating that element: for n = 6,
    // -1 becomes 1 and 6 becomes 4. Both mirror steps keep an index odd or even, so a reflected
    // neighbour has the colour that the pattern would have there. n must be at least 2, since with
    // n = 1 the index 1 would alternate between -1 and 1 forever.
    static int32_t reflect(int32_t i, int32_t n)
    {
        // One mirroring is not enough in tiny images: for n = 2, -2 becomes 2, which is still
        // outside, and then 0.
        while (i < 0 || i >= n) {
            i = i < 0 ? -i : 2 * (n - 1) - i;
        }
        return i;
    }
    int32_t s(int32_t x, int32_t y) const
    {
        return m_s[static_cast<size_t>(reflect(y, m_h)) * static_cast<size_t>(m_w) +
                   static_cast<size_t>(reflect(x, m_w))];
    }
    int colour(int32_t x, int32_t y) const { return bayerColourAt(m_parity, reflect(x, m_w), reflect(y, m_h)); }
    int32_t clamp(int32_t v) const { return std::clamp(v, 0, m_max); }

    // Keeps the site's own sample and fills the other two colours with rounded means of the
    // nearest sites that carry them. Colours are indexed 0 red, 1 green, 2 blue, so 2 - c turns
    // red into blue and back.
    Rgb bilinear(int32_t x, int32_t y) const
    {
        Rgb out{};
        const int c = colour(x, y);
        out[static_cast<size_t>(c)] = s(x, y);
        if (c != 1) {
            // At a red or blue site the four direct neighbours are green and the four diagonal
            // ones carry the opposite colour. Adding 2 before the shift rounds to nearest, with
            // halves going up.
            out[1] = (s(x - 1, y) + s(x + 1, y) + s(x, y - 1) + s(x, y + 1) + 2) >> 2;
            out[static_cast<size_t>(2 - c)] =
                (s(x - 1, y - 1) + s(x + 1, y - 1) + s(x - 1, y + 1) + s(x + 1, y + 1) + 2) >> 2;
        } else {
            // A green site has one of red and blue to its left and right and the other above and
            // below. Which one is horizontal depends on the row, so it is read from the right-hand
            // neighbour; reflection makes that work in the last column too.
            const int horizontal = colour(x + 1, y);
            out[static_cast<size_t>(horizontal)] = (s(x - 1, y) + s(x + 1, y) + 1) >> 1;
            out[static_cast<size_t>(2 - horizontal)] = (s(x, y - 1) + s(x, y + 1) + 1) >> 1;
        }
        return out;
    }

    // Takes red and blue from the 2 x 2 cell around the pixel, so all four pixels of a cell share
    // them. Green is the pixel's own sample at a green site and the rounded mean of the cell's two
    // greens elsewhere.
    Rgb packed(int32_t x, int32_t y) const
    {
        int32_t cx = x - (x & 1);
        int32_t cy = y - (y & 1);
        // With an odd size the last column or row has no complete cell and borrows the one before
        // it. For width 9, x = 8 starts with cx = 8, and since 9 is outside, the cell becomes
        // columns 6 and 7.
        if (cx + 1 >= m_w) {
            cx -= 2;
        }
        if (cy + 1 >= m_h) {
            cy -= 2;
        }
        Rgb out{};
        int32_t greens[2] = {};
        int greenCount = 0;
        for (int32_t dy = 0; dy < 2; ++dy) {
            for (int32_t dx = 0; dx < 2; ++dx) {
                const int c = colour(cx + dx, cy + dy);
                if (c == 1) {
                    greens[greenCount++] = s(cx + dx, cy + dy);
                } else {
                    out[static_cast<size_t>(c)] = s(cx + dx, cy + dy);
                }
            }
        }
        // Asks for the colour at x, y and not at a cell position, because a pixel in an odd last
        // column or row lies outside the cell it borrows from and still keeps its own green
        // sample.
        out[1] = colour(x, y) == 1 ? s(x, y) : (greens[0] + greens[1] + 1) >> 1;
        return out;
    }

    // Estimates green along the direction in which the image changes less, so that the mean is not
    // taken across an edge. Each gradient adds the difference of the two greens to the second
    // difference of the site's own colour two steps away.
    int32_t green(int32_t x, int32_t y) const
    {
        if (colour(x, y) == 1) {
            return s(x, y);
        }
        const int32_t c = s(x, y);
        const int32_t dH = std::abs(s(x - 1, y) - s(x + 1, y)) + std::abs(2 * c - s(x - 2, y) - s(x + 2, y));
        const int32_t dV = std::abs(s(x, y - 1) - s(x, y + 1)) + std::abs(2 * c - s(x, y - 2) - s(x, y + 2));
        // h and v are four times the estimate: twice the sum of the two greens plus a correction
        // from the curvature of the site's own colour. With greens of 100 and own-colour samples
        // of 200, h = 400 + 400 - 400 = 400, which gives 100.
        const int32_t h = 2 * (s(x - 1, y) + s(x + 1, y)) + 2 * c - s(x - 2, y) - s(x + 2, y);
        const int32_t v = 2 * (s(x, y - 1) + s(x, y + 1)) + 2 * c - s(x, y - 2) - s(x, y + 2);
        if (dH < dV) {
            // The correction can push the estimate below 0 or above the maximum next to strong
            // contrast, hence the clamp.
            return clamp((h + 2) >> 2);
        }
        if (dV < dH) {
            return clamp((v + 2) >> 2);
        }
        // Equal gradients favour neither direction, so both estimates are averaged; h + v is eight
        // times the result, which explains the 4 and the shift by 3.
        return clamp((h + v + 4) >> 3);
    }
    // s - G at a (reflected) site.
    int32_t difference(int32_t x, int32_t y) const { return s(x, y) - green(reflect(x, m_w), reflect(y, m_h)); }

    // Computes green first and then interpolates the difference between a colour and green rather
    // than the colour itself, adding the local green back at the end. It relies on green() for the
    // pixel and, through difference(), for its neighbours.
    Rgb edgeSensing(int32_t x, int32_t y) const
    {
        Rgb out{};
        const int32_t g = green(x, y);
        out[1] = g;
        const int c = colour(x, y);
        if (c != 1) {
            out[static_cast<size_t>(c)] = s(x, y);
            // Differences may be negative, and the right shift then rounds consistently downwards.
            // For red 200, green 100, blue 50, a red site sums four times -50: (-200 + 2) >> 2 =
            // -50, so blue is 100 - 50 = 50 exactly.
            const int32_t d = (difference(x - 1, y - 1) + difference(x + 1, y - 1) + difference(x - 1, y + 1) +
                               difference(x + 1, y + 1) + 2) >>
                              2;
            out[static_cast<size_t>(2 - c)] = clamp(g + d);
        } else {
            const int horizontal = colour(x + 1, y);
            out[static_cast<size_t>(horizontal)] = clamp(g + ((difference(x - 1, y) + difference(x + 1, y) + 1) >> 1));
            out[static_cast<size_t>(2 - horizontal)] =
                clamp(g + ((difference(x, y - 1) + difference(x, y + 1) + 1) >> 1));
        }
        return out;
    }

    // Sharpens the edge-sensing result by moving each colour away from its 3 x 3 mean. The mean is
    // built from unsharpened pixels, the centre included, so the result does not depend on the
    // order in which pixels are visited.
    Rgb edgeSensingPlus(int32_t x, int32_t y, int32_t threshold, double gain) const
    {
        const Rgb centre = edgeSensing(x, y);
        // The gain is truncated to quarter units and divided by 400 below, which makes it a
        // percentage. A gain of 37.5 gives k = 150, and a deviation of 20 then adds 20 * 150 / 400
        // = 7, the fraction being dropped.
        const int32_t k = static_cast<int32_t>(4.0 * gain);
        Rgb out{};
        for (size_t c = 0; c < 3; ++c) {
            int32_t sum = 0;
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    sum += edgeSensing(reflect(x + dx, m_w), reflect(y + dy, m_h))[c];
                }
            }
            const int32_t d = centre[c] - (sum + 4) / 9;
            // A deviation equal to the threshold already sharpens; smaller ones leave the pixel as
            // it was, so faint noise is not amplified.
            out[c] = std::abs(d) >= threshold ? clamp(centre[c] + d * k / 400) : centre[c];
        }
        return out;
    }

    // Picks the rule for an algorithm constant. bcaLinearInterpolation and bcaLinearPacked both
    // end in the default branch, so both are held to the same bilinear result. Threshold and gain
    // matter for bcaAdaptiveEdgeSensingPlus alone.
    Rgb at(int32_t algorithm, int32_t x, int32_t y, int32_t threshold = 10, double gain = 10.0) const
    {
        switch (algorithm) {
        case bcaAdaptiveEdgeSensing:
            return edgeSensing(x, y);
        case bcaAdaptiveEdgeSensingPlus:
            return edgeSensingPlus(x, y, threshold, gain);
        case bcaPackedInterpolation:
            return packed(x, y);
        default:
            return bilinear(x, y);
        }
    }

private:
    std::vector<int32_t> m_s;
    int32_t m_w;
    int32_t m_h;
    int32_t m_parity;
    int32_t m_max;
};

class CFltBayerTest : public BayerFilterTest
{
protected:
    // Creates the filter on first use and returns the same object until TearDown(), so repeated
    // runs also cover the reuse of one filter with changing sizes, formats and algorithms.
    CFltBayer& filter()
    {
        if (!m_pFilter) {
            m_pFilter = std::make_unique<CFltBayer>(&m_converter, &m_workLayouts);
        }
        return *m_pFilter;
    }
    void TearDown() override
    {
        // The output buffer is released while the filter still exists. The filter itself goes
        // before the base fixture is torn down, because it was built on pointers to that fixture's
        // converter and work layouts.
        if (m_pFilter) {
            m_pFilter->GetOwnOutputLayout().ReleaseBuffer();
        }
        m_pFilter.reset();
        BayerFilterTest::TearDown();
    }
    // Runs the filter and expects it to apply.
    const CImageLayout2D& demosaic()
    {
        // The result is checked with EXPECT_EQ because gtest's fatal assertions need a function
        // that returns void. A filter that did not apply is therefore reported, and the test goes
        // on with whatever output came back.
        int32_t result = -1;
        const CImageLayout2D* pOutput = run(filter(), result);
        EXPECT_EQ(result, CProcHead::srApplied);
        return *pOutput;
    }
    // Reads the input through its layout into a dense row-by-row list, so the reference model is
    // independent of the line pitch.
    std::vector<int32_t> inputSamples() const
    {
        std::vector<int32_t> samples;
        for (uint32_t y = 0; y < m_input.GetHeight(); ++y) {
            for (uint32_t x = 0; x < m_input.GetWidth(); ++x) {
                samples.push_back(sampleAt(m_input, static_cast<int32_t>(x), static_cast<int32_t>(y)));
            }
        }
        return samples;
    }

    std::unique_ptr<CFltBayer> m_pFilter;
};

const int32_t kAlgorithms[] = {bcaLinearInterpolation, bcaAdaptiveEdgeSensing, bcaPackedInterpolation, bcaLinearPacked,
                               bcaAdaptiveEdgeSensingPlus};

struct FlatCase
{
    const char* name;
    TImageBufferPixelFormat input;
    TImageBufferPixelFormat output;
    Rgb colour;
};

class CFltBayerFlat : public CFltBayerTest, public ::testing::WithParamInterface<FlatCase>
{
};

// Every pixel, borders included, in every parity, algorithm and odd or even size.
TEST_P(CFltBayerFlat, FlatColourComesBackExactly)
{
    const Rgb colour = GetParam().colour;
    for (int32_t parity = 0; parity < 4; ++parity) {
        for (const int32_t algorithm : kAlgorithms) {
            // Covers an odd size, an even size and 2 x 2, where interpolation draws on reflected
            // neighbours at every pixel. In a flat scene each colour's samples are equal, so means
            // and colour differences must return them without a rounding error.
            for (const auto& [width, height] : {std::pair{9, 7}, std::pair{6, 4}, std::pair{2, 2}}) {
                makeScene(GetParam().input, width, height, parity, [&](int32_t, int32_t) { return colour; });
                filter().SetAlgorithm(algorithm);
                filter().SetOutputFormat(GetParam().output);
                const CImageLayout2D& output = demosaic();
                ASSERT_EQ(output.GetPixelFormat(), GetParam().output);
                for (int32_t y = 0; y < height; ++y) {
                    for (int32_t x = 0; x < width; ++x) {
                        ASSERT_EQ(rgbAt(output, x, y), colour)
                            << "parity " << parity << " algorithm " << algorithm << " at " << x << "," << y << " of "
                            << width << "x" << height;
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CFltBayerFlat,
                         ::testing::Values(FlatCase{"Mono8", ibpfMono8, ibpfRGBx888Packed, {200, 100, 50}},
                                           FlatCase{"Mono16", ibpfMono16, ibpfRGB161616Packed, {40000, 20000, 10000}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReferenceCase
{
    const char* name;
    TImageBufferPixelFormat input;
    TImageBufferPixelFormat output;
};

class CFltBayerReference : public CFltBayerTest, public ::testing::WithParamInterface<ReferenceCase>
{
};

TEST_P(CFltBayerReference, EveryAlgorithmMatchesThePerPixelRules)
{
    // A fixed seed repeats the same sequence on each run, so a reported parity, algorithm and
    // position can be reproduced.
    std::mt19937 random(49);
    const int bits = GetChannelBitDepth(GetParam().input);
    std::uniform_int_distribution<int32_t> value(0, (1 << bits) - 1);
    // These sizes are small enough that the five-sample reach of the green estimate often crosses
    // a border, for widths up to 4 even at every pixel.
    for (int32_t width = 2; width <= 9; ++width) {
        for (int32_t height = 2; height <= 5; ++height) {
            for (int32_t parity = 0; parity < 4; ++parity) {
                makeMosaic(GetParam().input, width, height, parity, [&](int32_t, int32_t) { return value(random); });
                const ReferenceDemosaic reference(inputSamples(), width, height, parity, bits);
                for (const int32_t algorithm : kAlgorithms) {
                    filter().SetAlgorithm(algorithm);
                    // Threshold and gain must equal the values handed to reference.at() below, or
                    // the two sides would compute different sharpening.
                    filter().SetSharpenThreshold(3);
                    filter().SetSharpenGain(37.5);
                    filter().SetOutputFormat(GetParam().output);
                    const CImageLayout2D& output = demosaic();
                    for (int32_t y = 0; y < height; ++y) {
                        for (int32_t x = 0; x < width; ++x) {
                            ASSERT_EQ(rgbAt(output, x, y), reference.at(algorithm, x, y, 3, 37.5))
                                << "parity " << parity << " algorithm " << algorithm << " at " << x << "," << y
                                << " of " << width << "x" << height;
                        }
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CFltBayerReference,
                         ::testing::Values(ReferenceCase{"Mono8", ibpfMono8, ibpfRGB888Packed},
                                           ReferenceCase{"Mono12", ibpfMono12, ibpfRGB121212Packed},
                                           ReferenceCase{"Mono16", ibpfMono16, ibpfRGB161616Packed}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WideCase
{
    const char* name;
    TImageBufferPixelFormat input;
    TImageBufferPixelFormat output;
    // Drawn samples reach this; above the bit depth they count as its maximum.
    int32_t largestSample;
    // Only 0 and largestSample are drawn, which drives the colours past both ends of their range.
    bool isOnlyExtremes;
    // Bytes between the end of a row's samples and the next row.
    int32_t pitchPadding;
};

class CFltBayerWideRows : public CFltBayerTest, public ::testing::WithParamInterface<WideCase>
{
};

// Rows wide enough for the vector kernels, with the widths around their steps, in every parity.
TEST_P(CFltBayerWideRows, MatchThePerPixelRules)
{
    std::mt19937 random(50);
    const int bits = GetChannelBitDepth(GetParam().input);
    const int32_t maximum = (1 << bits) - 1;
    const int32_t largest = GetParam().largestSample;
    std::uniform_int_distribution<int32_t> value(0, largest);
    const auto draw = [&](int32_t, int32_t) {
        const int32_t v = value(random);
        // Splits the drawn range into two equal halves: for 255, draws of 0 to 127 become 0 and
        // 128 to 255 become 255.
        return GetParam().isOnlyExtremes ? (v <= largest / 2 ? 0 : largest) : v;
    };
    for (const int32_t width : {33, 34, 35, 36, 37, 66, 67, 68, 69, 131}) {
        // Height 2 needs reflection for every row, while height 5 has one row, the middle one,
        // whose neighbours two lines up and down both exist.
        for (const int32_t height : {2, 5}) {
            for (int32_t parity = 0; parity < 4; ++parity) {
                makeMosaic(GetParam().input, width, height, parity, draw);
                // The pitch is changed before the samples are read back, so the reference is built
                // from the same layout that the filter sees.
                if (GetParam().pitchPadding > 0) {
                    widenLinePitch(GetParam().pitchPadding);
                }
                std::vector<int32_t> samples = inputSamples();
                // Samples are limited before the demosaicing, not after it, because the order
                // changes the means. For 12 bits, 0 and 0xFFFF average to 2048 when limited first;
                // averaging first gives 32768, which would then be cut to 4095.
                for (int32_t& sample : samples) {
                    sample = std::min(sample, maximum);
                }
                const ReferenceDemosaic reference(samples, width, height, parity, bits);
                for (const int32_t algorithm : kAlgorithms) {
                    filter().SetAlgorithm(algorithm);
                    filter().SetSharpenThreshold(3);
                    filter().SetSharpenGain(37.5);
                    filter().SetOutputFormat(GetParam().output);
                    const CImageLayout2D& output = demosaic();
                    for (int32_t y = 0; y < height; ++y) {
                        for (int32_t x = 0; x < width; ++x) {
                            ASSERT_EQ(rgbAt(output, x, y), reference.at(algorithm, x, y, 3, 37.5))
                                << "parity " << parity << " algorithm " << algorithm << " at " << x << "," << y
                                << " of " << width << "x" << height;
                        }
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CFltBayerWideRows,
    ::testing::Values(WideCase{"Mono8", ibpfMono8, ibpfRGB888Packed, 255, false, 0},
                      WideCase{"Mono8RedFirst", ibpfMono8, ibpfBGR888Packed, 255, false, 0},
                      WideCase{"Mono8Extremes", ibpfMono8, ibpfRGB888Packed, 255, true, 0},
                      WideCase{"Mono8OnAnOddLinePitch", ibpfMono8, ibpfBGR888Packed, 255, false, 3},
                      WideCase{"Mono12AboveItsDepth", ibpfMono12, ibpfRGB121212Packed, 0xFFFF, false, 0},
                      WideCase{"Mono12Extremes", ibpfMono12, ibpfRGB121212Packed, 4095, true, 0},
                      WideCase{"Mono16", ibpfMono16, ibpfRGB161616Packed, 0xFFFF, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Vertical step from black to white at x = 6 of a grey scene.
TEST_F(CFltBayerTest, EdgeSensingKeepsAStepThatBilinearBlurs)
{
    const auto step = [](int32_t x, int32_t) { return x < 6 ? Rgb{0, 0, 0} : Rgb{255, 255, 255}; };
    makeScene(ibpfMono8, 12, 6, bmpRG, step);
    filter().SetOutputFormat(ibpfRGB888Packed);
    filter().SetAlgorithm(bcaAdaptiveEdgeSensing);
    for (int32_t y = 0; y < 6; ++y) {
        const CImageLayout2D& output = demosaic();
        // Columns are constant, so the vertical gradient is 0 while the horizontal one is 510 at a
        // non-green site on either side of the step. Green is therefore taken vertically and stays
        // at 0 or 255.
        EXPECT_EQ(rgbAt(output, 5, y)[1], 0) << y;
        EXPECT_EQ(rgbAt(output, 6, y)[1], 255) << y;
    }
    filter().SetAlgorithm(bcaLinearInterpolation);
    const CImageLayout2D& output = demosaic();
    for (int32_t y = 0; y < 6; ++y) {
        // Non-green sites beside the step see one neighbour across it.
        if (bayerColourAt(bmpRG, 5, y) != 1) {
            // One of four green neighbours is white: (255 + 2) >> 2 = 64. On the other side three
            // are white: (765 + 2) >> 2 = 191.
            EXPECT_EQ(rgbAt(output, 5, y)[1], 64) << y;
        }
        if (bayerColourAt(bmpRG, 6, y) != 1) {
            EXPECT_EQ(rgbAt(output, 6, y)[1], 191) << y;
        }
    }
}

// The same image at one thread and at all of them: a size that the loops split into many parts.
TEST_F(CFltBayerTest, ResultDoesNotDependOnTheThreadCount)
{
    std::mt19937 random(7);
    // Remembered because omp_set_num_threads() also affects parallel loops started later from this
    // thread; the old value is put back after each algorithm.
    const int previous = omp_get_max_threads();
    for (const auto& [input, format] :
         {std::pair{ibpfMono12, ibpfRGB121212Packed}, std::pair{ibpfMono8, ibpfRGB888Packed}}) {
        std::uniform_int_distribution<int32_t> value(0, (1 << GetChannelBitDepth(input)) - 1);
        makeMosaic(input, 611, 203, bmpGB, [&](int32_t, int32_t) { return value(random); });
        m_converter.SetGains(1.25, 0.75, 1.5, 2.0);
        for (const int32_t algorithm : kAlgorithms) {
            filter().SetAlgorithm(algorithm);
            filter().SetOutputFormat(format);
            // The bytes are copied out because demosaic() returns a reference to a layout, and the
            // second run may write to the same one.
            std::vector<std::vector<uint8_t>> images;
            // Asks for at least 4 threads, so that the second run differs from the first even
            // where the default is a single thread.
            for (const int threads : {1, std::max(previous, 4)}) {
                omp_set_num_threads(threads);
                filter().SetWhiteBalanceParameters(0, 1.25, 0.75, 1.5, 2.0, 1.0);
                const CImageLayout2D& output = demosaic();
                images.emplace_back(data(output), data(output) + output.GetImageSize());
            }
            omp_set_num_threads(previous);
            EXPECT_EQ(images[0], images[1]) << GetPixelFormatAsString(input) << " " << algorithm;
        }
    }
}

// t[v] = clamp(floor(v g + o M / 100 + 0.5), 0, M) per colour of the site.
TEST_F(CFltBayerTest, GainsAndOffsetMapEachSampleThroughItsColoursTable)
{
    makeScene(ibpfMono8, 4, 4, bmpGR, [](int32_t, int32_t) { return Rgb{100, 100, 100}; });
    filter().SetOutputFormat(ibpfRGB888Packed);
    // Packed interpolation copies red and blue and averages two equal greens, so the table values
    // show up in the output unchanged.
    filter().SetAlgorithm(bcaPackedInterpolation);
    filter().SetWhiteBalanceParameters(0, 1.5, 2.0, 3.0, 10.0, 1.0);
    const CImageLayout2D& output = demosaic();
    // 100 * 1.5 + 25.5 + 0.5 = 176; 100 * 2 + 26 -> 226; 300 + 26 -> 255.
    EXPECT_EQ(rgbAt(output, 1, 1), (Rgb{176, 226, 255}));
    double red = 0;
    double green = 0;
    double blue = 0;
    filter().GetWhiteBalanceGains(red, green, blue);
    EXPECT_EQ(red, 1.5);
    EXPECT_EQ(green, 2.0);
    EXPECT_EQ(blue, 3.0);
    // The total gain multiplies every colour's gain.
    filter().SetWhiteBalanceParameters(0, 1.0, 1.0, 0.5, 0.0, 2.0);
    // The total gain of 2 gives 100 * 1 * 2 = 200 for red and green and 100 * 0.5 * 2 = 100 for
    // blue.
    EXPECT_EQ(rgbAt(demosaic(), 2, 2), (Rgb{200, 200, 100}));
}

// Rows wide enough for the vector lookups, in every parity: each sample through its colour's table, then the
// demosaicing of the mapped mosaic.
TEST_F(CFltBayerTest, GainsMapWideRowsThroughEachSitesTable)
{
    std::mt19937 random(51);
    std::uniform_int_distribution<int32_t> value(0, 255);
    const double gains[3] = {1.37, 0.81, 2.2};
    // The offset is a percentage of full scale: -3.5 % of 255 is -8.925. A green sample of 100
    // becomes floor(81 - 8.925 + 0.5) = 72, and small samples fall below 0, so the lower clamp is
    // exercised as well.
    const double offset_pc = -3.5;
    for (const int32_t width : {63, 64, 65, 130}) {
        for (int32_t parity = 0; parity < 4; ++parity) {
            makeMosaic(ibpfMono8, width, 3, parity, [&](int32_t, int32_t) { return value(random); });
            std::vector<int32_t> samples = inputSamples();
            for (size_t i = 0; i < samples.size(); ++i) {
                // The index is split back into column and row, as the list is dense, to find which
                // colour's gain belongs to the sample.
                const int colour =
                    bayerColourAt(parity, static_cast<int32_t>(i) % width, static_cast<int32_t>(i) / width);
                const double mapped = std::floor(samples[i] * gains[colour] + offset_pc * 255 / 100.0 + 0.5);
                samples[i] = static_cast<int32_t>(std::clamp(mapped, 0.0, 255.0));
            }
            // The reference receives samples that are already mapped and clamped, which fixes the
            // order: gains first, interpolation second.
            const ReferenceDemosaic reference(samples, width, 3, parity, 8);
            filter().SetAlgorithm(bcaLinearInterpolation);
            filter().SetOutputFormat(ibpfRGB888Packed);
            filter().SetWhiteBalanceParameters(0, gains[0], gains[1], gains[2], offset_pc, 1.0);
            const CImageLayout2D& output = demosaic();
            for (int32_t y = 0; y < 3; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    ASSERT_EQ(rgbAt(output, x, y), reference.at(bcaLinearInterpolation, x, y))
                        << "parity " << parity << " at " << x << "," << y << " of " << width;
                }
            }
        }
    }
}

// A 2-byte sample may hold more than its bit depth: with and without gains it counts as the depth's maximum, also
// after a shift to 8 bits, where 1024 of a Mono10 image would otherwise wrap to 0.
TEST_F(CFltBayerTest, SamplesAboveTheBitDepthAreClampedWithAndWithoutGains)
{
    for (const int32_t algorithm : kAlgorithms) {
        for (const bool hasGains : {false, true}) {
            for (const auto& [output, maximum] :
                 {std::pair{ibpfRGBx888Packed, 255}, std::pair{ibpfRGB101010Packed, 1023}}) {
                // Even columns hold 1024, one above the 10-bit maximum, and odd columns the
                // largest value a 2-byte container can hold. Once limited, the mosaic is flat at
                // 1023, so every algorithm must return the maximum, which is 1023 >> 2 = 255 in 8
                // bits.
                makeMosaic(ibpfMono10, 6, 4, bmpRG, [](int32_t x, int32_t) { return x % 2 == 0 ? 1024 : 0xFFFF; });
                filter().SetAlgorithm(algorithm);
                filter().SetOutputFormat(output);
                // Gains of 1 with an offset of 0.5 % (5.1 of 1023) still reach the maximum.
                filter().SetWhiteBalanceParameters(0, 1.0, 1.0, 1.0, hasGains ? 0.5 : 0.0, 1.0);
                const CImageLayout2D& rgb = demosaic();
                for (int32_t y = 0; y < 4; ++y) {
                    for (int32_t x = 0; x < 6; ++x) {
                        EXPECT_EQ(rgbAt(rgb, x, y), (Rgb{maximum, maximum, maximum}))
                            << algorithm << (hasGains ? " with gains " : " ") << GetPixelFormatAsString(output)
                            << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

// The rows of a 2-byte mosaic lie pitch bytes apart, also for an odd pitch: a flat grey 4 x 4 image with pitch 9 gives
// its grey in all 48 samples.
TEST_F(CFltBayerTest, TwoByteMosaicOnAnOddLinePitchIsSteppedInBytes)
{
    makeMosaic(ibpfMono16, 4, 4, bmpGR, [](int32_t, int32_t) { return 0; });
    // Four samples take 8 bytes, so a pitch of 9 leaves one byte of padding per row. The buffer is
    // sized after pitch and image size are set, as the writes below reach byte 34 of the 36.
    m_input.SetLinePitch(9, 0);
    m_input.SetImageSize(9 * 4);
    m_input.GetBuffer()->SizeBuffer(m_input.GetSizeWithFooter());
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const uint16_t grey = 1000;
            // Rows 1 and 3 start at odd byte offsets, 9 and 27, so the samples are copied bytewise
            // instead of being written through a uint16_t pointer, which would need alignment.
            std::memcpy(data(m_input) + 9 * y + 2 * x, &grey, 2);
        }
    }
    for (const int32_t algorithm : kAlgorithms) {
        filter().SetAlgorithm(algorithm);
        filter().SetOutputFormat(ibpfRGB161616Packed);
        const CImageLayout2D& rgb = demosaic();
        // Mismatches are counted so that a failing algorithm gives one message instead of up to
        // 48.
        int wrong = 0;
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                for (int c = 0; c < 3; ++c) {
                    wrong += sampleAt(rgb, x, y, c) != 1000 ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << algorithm;
    }
}

TEST_F(CFltBayerTest, GreyIsTheGreyOfTheDemosaicedColours)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int32_t> value(0, 1023);
    makeMosaic(ibpfMono10, 7, 5, bmpBG, [&](int32_t, int32_t) { return value(random); });
    const ReferenceDemosaic reference(inputSamples(), 7, 5, bmpBG, 10);
    filter().SetAlgorithm(bcaLinearInterpolation);
    for (const TImageBufferPixelFormat output : {ibpfMono10, ibpfMono8}) {
        filter().SetOutputFormat(output);
        const CImageLayout2D& grey = demosaic();
        ASSERT_EQ(grey.GetPixelFormat(), output);
        for (int32_t y = 0; y < 5; ++y) {
            for (int32_t x = 0; x < 7; ++x) {
                const Rgb rgb = reference.at(bcaLinearInterpolation, x, y);
                const Ipp16u in[3] = {static_cast<Ipp16u>(rgb[0]), static_cast<Ipp16u>(rgb[1]),
                                      static_cast<Ipp16u>(rgb[2])};
                Ipp16u expected = 0;
                // The expected grey comes from the same IPP conversion, applied to a single pixel,
                // so its weights and rounding need not be repeated here. The steps of 6 and 2 are
                // bytes: three 16-bit colours in and one 16-bit grey out.
                ASSERT_EQ(ippiRGBToGray_16u_C3C1R(in, 6, &expected, 2, {1, 1}), ippStsNoErr);
                // For 8-bit output the grey is formed at 10 bits and shifted afterwards, so 1023
                // becomes 255. Reducing the colours first could give a different rounding.
                EXPECT_EQ(sampleAt(grey, x, y), output == ibpfMono8 ? expected >> 2 : expected) << x << "," << y;
            }
        }
    }
}

TEST_F(CFltBayerTest, PlanarOutputHoldsRedGreenBlueAndAZeroPlane)
{
    // Over six columns red stays within 10 to 15, green within 20 to 25 and blue within 30 to 35.
    // The ranges do not overlap, so exchanged planes cannot go unnoticed.
    makeScene(ibpfMono8, 6, 4, bmpGB, [](int32_t x, int32_t) { return Rgb{10 + x, 20 + x, 30 + x}; });
    filter().SetAlgorithm(bcaLinearPacked);
    filter().SetOutputFormat(ibpfRGBx888Planar);
    const CImageLayout2D& output = demosaic();
    const ReferenceDemosaic reference(inputSamples(), 6, 4, bmpGB, 8);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            const Rgb expected = reference.at(bcaLinearPacked, x, y);
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(rowOf(output, y, c)[x], expected[static_cast<size_t>(c)]) << x << "," << y << " " << c;
            }
            EXPECT_EQ(rowOf(output, y, 3)[x], 0);
        }
    }
}

TEST_F(CFltBayerTest, BayerPlanesSortTheFourComponentsIntoQuadrants)
{
    // Each site holds 1 R, 2 G of red lines, 3 G of blue lines, 4 B (times 1000 for the 16-bit container).
    for (int32_t parity = 0; parity < 4; ++parity) {
        makeMosaic(ibpfMono16, 4, 4, parity, [&](int32_t x, int32_t y) {
            const int c = bayerColourAt(parity, x, y);
            // Two adjacent columns show both colours of a row, so looking at columns 0 and 1 tells
            // whether the row contains red.
            const bool isRedLine = bayerColourAt(parity, 0, y) == 0 || bayerColourAt(parity, 1, y) == 0;
            // The position adds at most 3 + 30 = 33, so dividing by 1000 below still recovers the
            // component number.
            return 1000 * (c == 0 ? 1 : c == 2 ? 4 : isRedLine ? 2 : 3) + x + 10 * y;
        });
        filter().SetBayerPlanes(true);
        filter().SetOutputFormat(ibpfMono16);
        const CImageLayout2D& output = demosaic();
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                // Expects red top left, the green of red lines top right, the green of blue lines
                // bottom left and blue bottom right, whatever the parity. The order of samples
                // within a quadrant is not checked.
                const int quadrant = (y < 2 ? 1 : 3) + (x < 2 ? 0 : 1);
                EXPECT_EQ(sampleAt(output, x, y) / 1000, quadrant) << parity << " " << x << "," << y;
            }
        }
    }
}

struct DeclineCase
{
    const char* name;
    int32_t width;
    int32_t height;
    bool isBayerPlanes;
    int32_t parity;
    int32_t expected;
};

class CFltBayerDecline : public CFltBayerTest, public ::testing::WithParamInterface<DeclineCase>
{
};

// When the filter declines, run() must hand back the input layout itself. Unsuitable sizes count
// as not applicable and leave the skipped-buffer counter at 0, while a mosaic without a parity is
// a failure and is counted once.
TEST_P(CFltBayerDecline, LeavesTheInputAlone)
{
    makeMosaic(ibpfMono8, GetParam().width, GetParam().height, GetParam().parity, [](int32_t, int32_t) { return 7; });
    filter().SetBayerPlanes(GetParam().isBayerPlanes);
    SkippedBufferCounter counter(m_logger, "ColorProcessing");
    filter().SetSkippedBufferCounter(&counter);
    int32_t result = -1;
    EXPECT_EQ(run(filter(), result), &m_input);
    EXPECT_EQ(result, GetParam().expected);
    EXPECT_EQ(counter.GetCount(), GetParam().parity < 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CFltBayerDecline,
                         ::testing::Values(DeclineCase{"OneColumn", 1, 4, false, 0, CProcHead::srNotApplicable},
                                           DeclineCase{"OneLine", 4, 1, false, 0, CProcHead::srNotApplicable},
                                           DeclineCase{"PlanesOfOddWidth", 5, 4, true, 0, CProcHead::srNotApplicable},
                                           DeclineCase{"PlanesOfOddHeight", 4, 3, true, 0, CProcHead::srNotApplicable},
                                           DeclineCase{"NoParity", 4, 4, false, -1, CProcHead::srFailed}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Sharpen ----

class CFltSharpenTest : public BayerFilterTest
{
};

TEST_F(CFltSharpenTest, BoostsAPixelAndDarkensItsNeighbours)
{
    CFltSharpen sharpen(&m_workLayouts);
    sharpen.SetEnable(true);
    makeMosaic(ibpfMono8, 7, 5, 0, [](int32_t x, int32_t y) { return x == 3 && y == 2 ? 40 : 20; });
    int32_t result = -1;
    const CImageLayout2D* pOutput = run(sharpen, result);
    EXPECT_EQ(result, CProcHead::srApplied);
    EXPECT_EQ(pOutput, &m_input);
    // The kernel is 5 times the pixel minus its four direct neighbours: 5 * 40 - 4 * 20 = 120.
    // Each direct neighbour of the bright pixel gets 5 * 20 - 40 - 3 * 20 = 0.
    EXPECT_EQ(sampleAt(m_input, 3, 2), 120);
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{4, 2}, std::pair{3, 1}, std::pair{3, 3}}) {
        EXPECT_EQ(sampleAt(m_input, x, y), 0) << x << "," << y;
    }
    // Borders are replicated: a flat border stays flat.
    EXPECT_EQ(sampleAt(m_input, 0, 0), 20);
    EXPECT_EQ(sampleAt(m_input, 6, 4), 20);
    // A diagonal neighbour does not see the bright pixel, so it stays at 5 * 20 - 4 * 20 = 20.
    EXPECT_EQ(sampleAt(m_input, 2, 1), 20);
}

TEST_F(CFltSharpenTest, SharpensEachColourAndCopiesTheFourthByte)
{
    CFltSharpen sharpen(&m_workLayouts);
    sharpen.SetEnable(true);
    std::mt19937 random(5);
    std::uniform_int_distribution<int32_t> value(0, 255);
    const int32_t width = 9;
    const int32_t height = 4;
    makeImage(m_input, ibpfRGBx888Packed, width, height);
    // The filter overwrites m_input, so the original bytes are kept aside for computing the
    // expectation.
    std::vector<uint8_t> before(static_cast<size_t>(width * height * 4));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t i = 0; i < width * 4; ++i) {
            rowOf(m_input, y)[i] = static_cast<uint8_t>(value(random));
            before[static_cast<size_t>(y * width * 4 + i)] = rowOf(m_input, y)[i];
        }
    }
    // Clamping the coordinates repeats the border pixel, in contrast to the mirroring in
    // ReferenceDemosaic::reflect().
    auto at = [&](int32_t x, int32_t y, int c) {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return static_cast<int32_t>(before[static_cast<size_t>((y * width + x) * 4 + c)]);
    };
    int32_t result = -1;
    run(sharpen, result);
    ASSERT_EQ(result, CProcHead::srApplied);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                // The weights sum to 1, which keeps flat areas unchanged; random bytes regularly
                // leave the 0 to 255 range, so saturation at both ends is covered.
                const int32_t expected = std::clamp(
                    5 * at(x, y, c) - at(x - 1, y, c) - at(x + 1, y, c) - at(x, y - 1, c) - at(x, y + 1, c), 0, 255);
                EXPECT_EQ(rowOf(m_input, y)[4 * x + c], expected) << x << "," << y << " " << c;
            }
            // The fourth byte was filled with random values too, so a constant or a sharpened
            // value there would show up as a mismatch.
            EXPECT_EQ(rowOf(m_input, y)[4 * x + 3], at(x, y, 3));
        }
    }
}

} // namespace
} // namespace zv::test

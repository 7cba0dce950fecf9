/*
 * Checks the tap sort filter by building an image in the order a multi-tap device would deliver it
 * and expecting the filter to restore the plain order. sourcesOf works out, independently of the
 * filter, where the pixel of a sorted place arrives; the main test writes a value made from the
 * sorted place to that position, runs the filter and looks for the same value at the sorted place.
 * It covers the combinations of horizontal code, vertical code, format and in-place mode, on one
 * thread and on the maximum. Smaller tests cover refused sizes, codes and formats.
 */
#include "driverframework/CFltTapSort.h"

#include "formatConvertFixture.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace zv::test {
namespace {

// Regions, taps per region and suffix of every horizontal code, by name.
struct XCode
{
    const char* pName;
    // Regions divide the line into equal parts that are read at the same time; each delivers as
    // many neighbouring pixels per step as it has taps.
    int32_t regions;
    int32_t taps;
    // 0 reads all regions from left to right. 'E' reads the regions of the right half backward
    // from their right ends, 'M' those of the left half, so that reading starts in the middle.
    char suffix;
};
// Indexed directly by the x code of the filter, so the order must follow its numbering, and a code
// added there needs an entry here before allCases reaches it.
const std::vector<XCode> kXCodes = {
    {"1X", 1, 1, 0},  {"1X2", 1, 2, 0},    {"2X", 2, 1, 0},     {"2XE", 2, 1, 'E'}, {"2XM", 2, 1, 'M'},
    {"1X3", 1, 3, 0}, {"3X", 3, 1, 0},     {"1X4", 1, 4, 0},    {"4X", 4, 1, 0},    {"2X2", 2, 2, 0},
    {"2X2E", 2, 2, 'E'}, {"2X2M", 2, 2, 'M'}, {"4XE", 4, 1, 'E'}, {"1X8", 1, 8, 0}, {"8X", 8, 1, 0},
    {"4X2", 4, 2, 0}, {"4X2E", 4, 2, 'E'}};

// A multiple of every R * k, and enough pixels for several parts of the parallel loop.
constexpr uint32_t kTapSortWidth = 240;
// Must be even, because two of the three vertical codes work on pairs of lines.
constexpr uint32_t kTapSortHeight = 160;

// Column of the image that step s carries for region r, tap j.
int32_t columnOf(const XCode& code, int32_t width, int32_t s, int32_t r, int32_t j)
{
    // With 2XE and width 240 the regions are 120 wide: step 0 carries column 0 for region 0 and
    // column 239 for region 1, and step 1 carries 1 and 238. With 2XM step 0 carries 119 and 120.
    const int32_t regionWidth = width / code.regions;
    const bool isRight = 2 * r >= code.regions;
    const bool isBackward = (code.suffix == 'E' && isRight) || (code.suffix == 'M' && !isRight);
    const int32_t offset = s * code.taps + j;
    return isBackward ? (r + 1) * regionWidth - 1 - offset : r * regionWidth + offset;
}

// Where (line, column) of the sorted image arrives, in the order of the device: fills scrambled from image.
struct Position
{
    int32_t line;
    int32_t column;
};
// Builds the map backward, from sorted place to delivered place. Width must be a multiple of
// regions * taps, or the columns left over keep the position (0, 0); height must be even for y
// codes 1 and 2.
std::vector<std::vector<Position>> sourcesOf(const XCode& code, int32_t y, int32_t width, int32_t height)
{
    // sources[line][column] = position of the sorted pixel in the delivered image.
    std::vector<std::vector<Position>> sources(static_cast<size_t>(height),
                                               std::vector<Position>(static_cast<size_t>(width)));
    const int32_t stepPixels = code.regions * code.taps;
    const int32_t steps = width / stepPixels;
    for (int32_t line = 0; line < height; ++line) {
        for (int32_t s = 0; s < steps; ++s) {
            for (int32_t r = 0; r < code.regions; ++r) {
                for (int32_t j = 0; j < code.taps; ++j) {
                    const int32_t column = columnOf(code, width, s, r, j);
                    // Delivered order within a line: step by step, inside a step region by region,
                    // and inside a region tap by tap.
                    const int32_t index = s * stepPixels + r * code.taps + j;
                    Position in{line, index};
                    if (y == 1) {
                        const int32_t m = line / 2;
                        const int64_t t = int64_t{s} * 2 * stepPixels + (line % 2) * stepPixels + r * code.taps + j;
                        in = {2 * m + static_cast<int32_t>(t / width), static_cast<int32_t>(t % width)};
                    } else if (y == 2) {
                        in.line = line < height / 2 ? 2 * line : 2 * (height - 1 - line) + 1;
                    }
                    sources[static_cast<size_t>(line)][static_cast<size_t>(column)] = in;
                }
            }
        }
    }
    return sources;
}

using TapSortCase = std::tuple<int32_t /*x*/, int32_t /*y*/, TImageBufferPixelFormat, bool /*inPlace*/>;

class CFltTapSortTest : public FormatConvertTest
{
protected:
    void TearDown() override
    {
        // The filter owns this layout and outlives the base TearDown as a member, so its buffer
        // has to be given back first.
        m_sort.GetOwnOutputLayout().ReleaseBuffer();
        FormatConvertTest::TearDown();
    }
    CImageLayout2D* sort(int32_t x, int32_t y, bool isInPlace, int32_t& result)
    {
        m_sort.SetEnable(true);
        m_sort.SetX(x);
        m_sort.SetY(y);
        m_sort.SetInPlace(isInPlace);
        // Reset to a code the tests do not expect, so that a call that leaves it alone shows up.
        result = CProcHead::srSkipped;
        return m_sort.Execute(m_pDriver.get(), m_pRequest, &m_input, result);
    }
    // A pixel value of bytes bytes that tells the pixel's place.
    static void valueOf(int32_t line, int32_t column, int bytes, uint8_t* pOut)
    {
        // Unique over the test image, since columns stay below 1000, and at most 159240, which
        // fits into three bytes. One byte holds only the value modulo 256, yet still tells the 240
        // pixels of a line apart.
        const uint32_t value = static_cast<uint32_t>(line) * 1000u + static_cast<uint32_t>(column) + 1u;
        for (int b = 0; b < bytes; ++b) {
            pOut[b] = static_cast<uint8_t>(value >> (8 * (b % 3)));
        }
    }

    CFltTapSort m_sort;
};

class CFltTapSortSortsBack : public CFltTapSortTest, public ::testing::WithParamInterface<TapSortCase>
{
};

TEST_P(CFltTapSortSortsBack, EveryCodeOnOneAndAllThreads)
{
    const auto [x, y, format, isInPlace] = GetParam();
    const XCode& code = kXCodes[static_cast<size_t>(x)];
    const auto sources = sourcesOf(code, y, kTapSortWidth, kTapSortHeight);
    // Read before the loop changes the setting, both as the second thread count and as the value
    // to restore.
    const int maxThreads = omp_get_max_threads();
    for (const int threads : {1, maxThreads}) {
        SCOPED_TRACE(threads);
        // Filled anew for each thread count, because an in-place run has overwritten the input
        // with sorted pixels.
        makeImage(m_input, format, kTapSortWidth, kTapSortHeight, 0);
        const int bytes = m_input.GetBytesPerPixel();
        const uint32_t pitch = m_input.GetLinePitch(0);
        for (int32_t line = 0; line < static_cast<int32_t>(kTapSortHeight); ++line) {
            for (int32_t column = 0; column < static_cast<int32_t>(kTapSortWidth); ++column) {
                const Position in = sources[static_cast<size_t>(line)][static_cast<size_t>(column)];
                // The value names the sorted place but is written to the delivered one, so the
                // filter has to move it back.
                valueOf(line, column, bytes,
                        data(m_input) + static_cast<size_t>(in.line) * pitch + static_cast<size_t>(in.column) * bytes);
            }
        }
        omp_set_num_threads(threads);
        int32_t result = 0;
        CImageLayout2D* const pOutput = sort(x, y, isInPlace, result);
        // Restored before the checks: a failing ASSERT leaves the function at once and would pass
        // the changed thread count on to later tests.
        omp_set_num_threads(maxThreads);
        ASSERT_EQ(result, CProcHead::srApplied);
        ASSERT_EQ(pOutput == &m_input, isInPlace);
        ASSERT_EQ(pOutput->GetPixelFormat(), format);
        ASSERT_EQ(pOutput->GetWidth(), kTapSortWidth);
        ASSERT_EQ(pOutput->GetHeight(), kTapSortHeight);
        int mismatches = 0;
        std::vector<uint8_t> expected(static_cast<size_t>(bytes));
        for (int32_t line = 0; line < static_cast<int32_t>(kTapSortHeight); ++line) {
            for (int32_t column = 0; column < static_cast<int32_t>(kTapSortWidth); ++column) {
                valueOf(line, column, bytes, expected.data());
                const uint8_t* const pPixel = data(*pOutput) + static_cast<size_t>(line) * pOutput->GetLinePitch(0) +
                                              static_cast<size_t>(column) * bytes;
                // The counter rises only on a mismatch, and only the first three are reported, so
                // a wrong code does not flood the log. The total is still checked at the end.
                if (std::memcmp(pPixel, expected.data(), expected.size()) != 0 && ++mismatches <= 3) {
                    ADD_FAILURE() << "pixel (" << column << ", " << line << ")";
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

std::vector<TapSortCase> allCases()
{
    std::vector<TapSortCase> cases;
    for (int32_t x = 0; x < CFltTapSort::txCount; ++x) {
        for (int32_t y = 0; y < CFltTapSort::tyCount; ++y) {
            // One, two and three bytes per pixel, so that moving pixels is tried at each of these
            // sizes.
            for (const TImageBufferPixelFormat format : {ibpfMono8, ibpfMono16, ibpfRGB888Packed}) {
                for (const bool isInPlace : {false, true}) {
                    cases.emplace_back(x, y, format, isInPlace);
                }
            }
        }
    }
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<TapSortCase>& info)
{
    // Indexed by the y code, so the order must match the filter's numbering.
    static const char* const kY[] = {"1Y", "1Y2", "2YE"};
    const int32_t x = std::get<0>(info.param);
    return std::string(kXCodes[static_cast<size_t>(x)].pName) + "_" + kY[std::get<1>(info.param)] + "_" +
           GetPixelFormatAsString_Stripped(std::get<2>(info.param)) + (std::get<3>(info.param) ? "_InPlace" : "_New");
}

INSTANTIATE_TEST_SUITE_P(Codes, CFltTapSortSortsBack, ::testing::ValuesIn(allCases()), caseName);

TEST_F(CFltTapSortTest, DeclinesWidthsOffTheStepAndOddHeightsWithLineSorting)
{
    // 4X moves 4 pixels per step, and 10 leaves a remainder of 2.
    makeImage(m_input, ibpfMono8, 10, 4, 7);
    int32_t result = 0;
    EXPECT_EQ(sort(CFltTapSort::tx4X, CFltTapSort::ty1Y, false, result), &m_input);
    EXPECT_EQ(result, CProcHead::srNotApplicable);
    // An odd height is no obstacle while lines stay where they are; only the two codes that
    // rearrange lines decline it.
    makeImage(m_input, ibpfMono8, 8, 5, 7);
    EXPECT_EQ(sort(CFltTapSort::tx4X, CFltTapSort::ty1Y, false, result), m_sort.GetCurrentOutputLayout());
    EXPECT_EQ(result, CProcHead::srApplied);
    for (const int32_t y : {CFltTapSort::ty1Y2, CFltTapSort::ty2YE}) {
        EXPECT_EQ(sort(CFltTapSort::tx1X, y, false, result), &m_input);
        EXPECT_EQ(result, CProcHead::srNotApplicable) << y;
    }
    // Codes outside their tables.
    makeImage(m_input, ibpfMono8, 8, 4, 7);
    // 17 and 3 are the first values behind the tables. Unknown codes count as not applicable,
    // unlike an unsupported format, which fails.
    for (const auto& [x, y] : {std::pair{17, 0}, {-1, 0}, {0, 3}}) {
        EXPECT_EQ(sort(x, y, false, result), &m_input);
        EXPECT_EQ(result, CProcHead::srNotApplicable) << x << "_" << y;
    }
}

TEST_F(CFltTapSortTest, NeedsAnOutputBufferOnlyWhenActiveAndNotInPlace)
{
    EXPECT_EQ(m_sort.GetName(), "TapSort");
    EXPECT_EQ(m_sort.GetSupportedInputFormats(),
              (std::set<TImageBufferPixelFormat>{ibpfMono8, ibpfMono10, ibpfMono12, ibpfMono14, ibpfMono16,
                                                 ibpfRGB888Packed}));
    EXPECT_FALSE(m_sort.IsEnabled());
    EXPECT_EQ(m_sort.SetEnable(true), 1);
    m_sort.SetInPlace(true);
    // The return value follows the in-place setting at the time of the call: 1 when a separate
    // output is needed, 0 in place or when disabled.
    EXPECT_EQ(m_sort.SetEnable(true), 0);
    m_sort.SetInPlace(false);
    EXPECT_EQ(m_sort.SetEnable(false), 0);
}

TEST_F(CFltTapSortTest, KeepsTheAttributesAndRefusesOtherFormats)
{
    makeImage(m_input, ibpfMono8, 4, 2, 3);
    // Attributes live on the layout and not in the pixels, so a run into a new output has to carry
    // them over.
    m_input.SetAttribute(ilaOffsetX, 8);
    int32_t result = 0;
    CImageLayout2D* const pOutput = sort(CFltTapSort::tx2X, CFltTapSort::ty1Y, false, result);
    EXPECT_EQ(result, CProcHead::srApplied);
    int32_t offset = 0;
    EXPECT_TRUE(pOutput->GetAttribute(ilaOffsetX, offset));
    EXPECT_EQ(offset, 8);
    // Four bytes per pixel is not among the supported formats, although the three-byte RGB format
    // is.
    makeImage(m_input, ibpfRGBx888Packed, 4, 2, 3);
    EXPECT_EQ(sort(CFltTapSort::tx2X, CFltTapSort::ty1Y, false, result), &m_input);
    EXPECT_EQ(result, CProcHead::srFailed);
}

} // namespace
} // namespace zv::test

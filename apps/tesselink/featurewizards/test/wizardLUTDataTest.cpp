// What the LUT wizard computes without a device: fitting values into another LUT, expanding interpolation points,
// the curve canvas's scales and the text of a grid cell.
#include "wizardLUTData.h"

#include <gtest/gtest.h>

#include <climits>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace wizardLUTDataTest {
namespace {

// Entry i holds i * step, so every entry differs from its neighbours and a value taken from the
// wrong index shows up.
std::vector<int> lutRamp(size_t count, int step)
{
    std::vector<int> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = static_cast<int>(i) * step;
    return values;
}

TEST(ResampleLUTInto, ExpandsIntoRunsRisingTowardsTheNextValue)
{
    // 4096 / 1024 gives runs of 4 elements, and source values 8 apart rise by 8 / 4 = 2 within a
    // run: target[5] is source[1] + 2 = 10. Equal maxima leave the values themselves unscaled, and
    // the initial -1 exposes any element that was not written.
    const std::vector<int> source = lutRamp(1024, 8);
    std::vector<int> target(4096, -1);
    resampleLUTInto(target, source, 4095, 4095);
    // Stops before the last entry, which has no next value to rise towards and is checked on its
    // own below.
    for (size_t i = 0; i < 1023; ++i)
        for (size_t j = 0; j < 4; ++j)
            ASSERT_EQ(target[4 * i + j], source[i] + 2 * static_cast<int>(j)) << i << ", " << j;
    for (size_t j = 4092; j < 4096; ++j)
        EXPECT_EQ(target[j], source.back()) << "the last run is flat";
}

TEST(ResampleLUTInto, KeepsTheElementsBeyondTheLastWholeRun)
{
    // 1000 / 300 gives whole runs of 3, which fill 300 * 3 = 900 elements. The remaining 100
    // belong to no run and must keep their old -7.
    const std::vector<int> source(300, 10);
    std::vector<int> target(1000, -7);
    resampleLUTInto(target, source, 255, 255);
    EXPECT_EQ(target[0], 10);
    EXPECT_EQ(target[899], 10);
    for (size_t j = 900; j < 1000; ++j)
        ASSERT_EQ(target[j], -7) << j;
}

TEST(ResampleLUTInto, ShrinksByTakingEveryKthValue)
{
    // 1024 / 256 gives a stride of 4: target[1] is source[4] = 12, and no average of the skipped
    // values is taken.
    const std::vector<int> source = lutRamp(1024, 3);
    std::vector<int> target(256, 0);
    resampleLUTInto(target, source, 4095, 4095);
    for (size_t j = 0; j < 256; ++j)
        ASSERT_EQ(target[j], source[4 * j]) << j;
}

struct LUTRangeCase
{
    // Becomes part of the test's name, so it has to be unique in the list and may hold only
    // letters and digits.
    const char* name;
    long long sourceMax;
    long long targetMax;
    int in;
    int out;
};
class ResampleLUTRange : public ::testing::TestWithParam<LUTRangeCase>
{
};

TEST_P(ResampleLUTRange, ScalesByTheRatioOfTheRanges)
{
    const LUTRangeCase& c = GetParam();
    std::vector<int> target(3, 99);
    // Source and target both have three entries, so each run is one element long and only the
    // range scaling can change the middle value.
    resampleLUTInto(target, {0, c.in, 1}, c.sourceMax, c.targetMax);
    EXPECT_EQ(target[0], 0);
    EXPECT_EQ(target[1], c.out);
}

// The 10 and 12 bit cases fit a whole factor of 4 either way: 1023 * 4 = 4092, where the exact
// ratio would give 4095, and 4095 / 4 = 1023 after truncation. Likewise -7 / 4 = -1.75 becomes -1,
// not -2. A product too large for int ends at INT_MAX, and a source maximum of -1 leaves 77 as it
// is.
INSTANTIATE_TEST_SUITE_P(Cases, ResampleLUTRange,
                         ::testing::Values(LUTRangeCase{"TenToTwelveBits", 1023, 4095, 1023, 4092},
                                           LUTRangeCase{"TwelveToTenBits", 4095, 1023, 4095, 1023},
                                           LUTRangeCase{"NegativeTruncatesTowardZero", 4095, 1023, -7, -1},
                                           LUTRangeCase{"ProductBeyondIntIsLimited", 0, 1LL << 40, INT_MAX, INT_MAX},
                                           LUTRangeCase{"NegativeSourceRangeKeepsValues", -1, 255, 77, 77}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResampleLUTInto, EmptyEntriesAndSourcesChangeNothing)
{
    std::vector<int> empty;
    // The target's size is fixed by the caller: an empty one is not grown to the source's 16
    // entries.
    resampleLUTInto(empty, lutRamp(16, 1), 255, 255);
    EXPECT_TRUE(empty.empty());
    std::vector<int> target(4, 5);
    resampleLUTInto(target, {}, 255, 1023);
    EXPECT_EQ(target, std::vector<int>(4, 5));
}

TEST(ResampleLUTInto, TakesTheTargetItselfAsSource)
{
    // One vector is both source and target, so each value must be scaled exactly once, by 4: 100
    // gives 400 and 255 gives 1020.
    std::vector<int> values = {0, 100, 255};
    resampleLUTInto(values, values, 255, 1023);
    EXPECT_EQ(values, (std::vector<int>{0, 400, 1020}));
}

TEST(LUTElementCount, AcceptsOneToAMillionElements)
{
    EXPECT_FALSE(isValidLUTElementCount(0));
    EXPECT_TRUE(isValidLUTElementCount(1));
    // 1048576 is 2^20, the last count accepted.
    EXPECT_TRUE(isValidLUTElementCount(1048576));
    EXPECT_FALSE(isValidLUTElementCount(1048577));
    EXPECT_FALSE(isValidLUTElementCount(-1));
}

TEST(LUTProgress, UpdatesTwentyOneTimesFor1024Elements)
{
    // Only the number of updates is fixed here, not which indices cause them.
    int updates = 0;
    for (size_t i = 0; i < 1024; ++i)
        updates += isLUTProgressStep(i) ? 1 : 0;
    EXPECT_EQ(updates, 21);
}

TEST(ExpandInterpolatedLUT, SegmentsCoverTruncatedMultiplesOfTheInterval)
{
    // 8 points, LUTIndex maximum 7, input depth 10: 7 segments of 1024 / 7 values.
    const std::vector<int> points = {0, 300, 100, 1000, 1000, 0, 50, 1023};
    // The depth sits above the low 16 bits of the argument: 10 << 16 yields 10, and the curve gets
    // 2^10 = 1024 values.
    const std::vector<int> curve = expandInterpolatedLUT(points, 7, interpolatedLUTInputDepth(10 << 16));
    ASSERT_EQ(curve.size(), 1024u);
    const double interval = 1024.0 / 7.0;
    // The interval is about 146.29, so the segments begin at 0, 146, 292, 438, 585, 731 and 877.
    // Truncating each multiple, instead of adding up a truncated interval, keeps the starts from
    // drifting: 4 * 146 would be 584.
    for (int j = 0; j < 7; ++j) {
        const int begin = static_cast<int>(interval * j);
        EXPECT_EQ(curve[static_cast<size_t>(begin)], points[static_cast<size_t>(j)]) << "segment " << j;
    }
    EXPECT_EQ(curve[145], 145 * 2) << "slope 300 / 146.3 rounds to 2";
    EXPECT_EQ(curve[291], 300 - 145) << "slope -200 / 146.3 rounds to -1";
    EXPECT_EQ(curve[292], 100);
    // The last segment starts at 877 with 50 and has 146 steps left. Its slope 973 / 146.3 = 6.65
    // rounds to 7, so the curve ends at 1072; the last point, 1023, only sets the slope.
    EXPECT_EQ(curve[1023], 50 + 146 * 7) << "the last segment runs to the end";
}

TEST(ExpandInterpolatedLUT, RoundsHalfSlopesAwayFromZero)
{
    // Depth 4, 4 intervals of 4 values: differences of +-2 give slopes of +-0.5.
    const std::vector<int> curve = expandInterpolatedLUT({0, 2, 0, 0, 0}, 4, 4);
    // Rounding halves to even would make both slopes 0 and the first two segments flat. Since the
    // slope is rounded before it is applied, the second segment falls from 2 to -1, although its
    // end point is 0.
    EXPECT_EQ(curve, (std::vector<int>{0, 1, 2, 3, 2, 1, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ExpandInterpolatedLUT, FewerPointsThanIntervalsLeaveTheRestZero)
{
    // Depth 3 gives 8 values in 4 intervals of 2. The first segment has slope (8 - 4) / 2 = 2; the
    // point 8 has no successor, so no segment starts from it.
    const std::vector<int> curve = expandInterpolatedLUT({4, 8}, 4, 3);
    EXPECT_EQ(curve, (std::vector<int>{4, 6, 0, 0, 0, 0, 0, 0}));
}

TEST(ExpandInterpolatedLUT, RefusesNoIntervalAndDepthsBeyondSixteenBits)
{
    EXPECT_FALSE(isExpandableInterpolatedLUT(0, 10));
    EXPECT_FALSE(isExpandableInterpolatedLUT(7, 17));
    EXPECT_FALSE(isExpandableInterpolatedLUT(7, -1));
    EXPECT_TRUE(isExpandableInterpolatedLUT(1, 16));
    // The expansion refuses the same arguments by returning an empty curve, and does so for a
    // missing point list as well.
    EXPECT_TRUE(expandInterpolatedLUT({1, 2}, 0, 10).empty());
    EXPECT_TRUE(expandInterpolatedLUT({1, 2}, 1, 40).empty());
    EXPECT_TRUE(expandInterpolatedLUT({}, 7, 10).empty());
}

TEST(LUTCanvasScale, PixelsPerEntryAndPerStepInsideTheBorder)
{
    // The border counts on both sides: (560 - 2 * 25) / 256 horizontally and (330 - 2 * 25) / 255
    // vertically. A divisor of 0 gives a scale of 0.
    EXPECT_DOUBLE_EQ(lutCanvasScaleX(560, 25, 256), 1.9921875);
    EXPECT_DOUBLE_EQ(lutCanvasScaleY(330, 25, 255), 280.0 / 255.0);
    EXPECT_EQ(lutCanvasScaleX(560, 25, 0), 0.0);
    EXPECT_EQ(lutCanvasScaleY(330, 25, 0), 0.0);
    EXPECT_TRUE(hasLUTCurve(256, 255));
    EXPECT_FALSE(hasLUTCurve(0, 255));
    EXPECT_FALSE(hasLUTCurve(256, 0));
    EXPECT_FALSE(hasLUTCurve(256, -1));
}

struct LUTGridCellCase
{
    const char* name;
    const char* text;
    const char* format;
    // nullopt means that no number could be read, which is distinct from a cell holding 0.
    std::optional<int> value;
};
class ParseLUTGridCell : public ::testing::TestWithParam<LUTGridCellCase>
{
};

TEST_P(ParseLUTGridCell, ReadsTheNumberOfTheConversion)
{
    const LUTGridCellCase& c = GetParam();
    EXPECT_EQ(parseLUTGridCell(c.text, c.format), c.value);
}

// The conversion in the format decides the base, and text around it, such as "v=" or "0x", is
// matched or may be absent for hex. %X and %u read the 32-bit pattern of a negative int: FFFFFFFB
// and 4294967291 are both 2^32 - 5, hence -5. %i goes by the prefix, so 017 is 15. "%%" is a
// literal percent sign, which leaves "%%d" without a conversion.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseLUTGridCell,
    ::testing::Values(LUTGridCellCase{"Letters", "abc", "%d", std::nullopt}, LUTGridCellCase{"Decimal", "17", "%d", 17},
                      LUTGridCellCase{"LeadingBlanks", "  42", "%d", 42}, LUTGridCellCase{"Negative", "-5", "%d", -5},
                      LUTGridCellCase{"Empty", "", "%d", std::nullopt},
                      LUTGridCellCase{"AboveIntIsLimited", "99999999999", "%d", INT_MAX},
                      LUTGridCellCase{"BelowIntIsLimited", "-99999999999", "%d", INT_MIN},
                      LUTGridCellCase{"HexWithTheFormatsPrefix", "0x0FF", "0x%03X", 255},
                      LUTGridCellCase{"HexWithoutPrefix", "ff", "0x%03X", 255},
                      LUTGridCellCase{"HexOfANegativeValue", "FFFFFFFB", "%X", -5},
                      LUTGridCellCase{"UnsignedOfANegativeValue", "4294967291", "%u", -5},
                      LUTGridCellCase{"IntegerReadsOctal", "017", "%i", 15},
                      LUTGridCellCase{"IntegerReadsHex", "0x1f", "%i", 31}, LUTGridCellCase{"Octal", "017", "%o", 15},
                      LUTGridCellCase{"LiteralText", "v=12", "v=%d", 12},
                      LUTGridCellCase{"WidthAndFlags", "+0042", "%+05d", 42},
                      LUTGridCellCase{"NoConversion", "12", "abc", std::nullopt},
                      LUTGridCellCase{"OnlyAPercentSign", "12", "%%d", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace wizardLUTDataTest

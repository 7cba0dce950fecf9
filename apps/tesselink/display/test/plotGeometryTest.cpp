// The arithmetic of a plot's frame: marker steps, the values and labels of the X axis, the clipped polyline, legend
// places.
#include "plotGeometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace plotGeometryTest {
namespace {

struct StepCase
{
    const char* name;
    unsigned int first;
    unsigned int last;
    unsigned int step;
};

class XMarkerStepWidth : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(XMarkerStepWidth, DoublesWithEachHalvingOfTheRange)
{
    EXPECT_EQ(xMarkerStepWidth(GetParam().first, GetParam().last), GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(Ranges, XMarkerStepWidth,
                         ::testing::Values(StepCase{"Empty", 0, 0, 1}, StepCase{"Fifteen", 0, 15, 1},
                                           StepCase{"Sixteen", 0, 16, 4}, StepCase{"ThirtyTwo", 0, 32, 4},
                                           StepCase{"ThirtyThree", 0, 33, 8}, StepCase{"SixtyFive", 0, 65, 8},
                                           StepCase{"SixtySix", 0, 66, 16}, StepCase{"EightBit", 0, 255, 32},
                                           StepCase{"TenBit", 0, 1023, 128}, StepCase{"TwelveBit", 0, 4095, 512},
                                           StepCase{"OffsetRange", 1000, 1255, 32},
                                           // last < first: the unsigned difference is huge.
                                           StepCase{"Reversed", 10, 0, 1u << 29}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OverlapCase
{
    const char* name;
    int position1;
    int width1;
    int position2;
    int width2;
    bool overlap;
};

class TextsOverlap : public ::testing::TestWithParam<OverlapCase>
{
};

TEST_P(TextsOverlap, WhenTheCentresLieWithinHalfTheSummedWidths)
{
    const OverlapCase& c = GetParam();
    EXPECT_EQ(DoTextsOverlap(c.position1, c.width1, c.position2, c.width2), c.overlap);
    EXPECT_EQ(DoTextsOverlap(c.position2, c.width2, c.position1, c.width1), c.overlap);
}

INSTANTIATE_TEST_SUITE_P(Labels, TextsOverlap,
                         ::testing::Values(OverlapCase{"SamePosition", 50, 0, 50, 0, true},
                                           OverlapCase{"JustApart", 100, 10, 89, 10, false},
                                           OverlapCase{"Touching", 100, 10, 90, 10, true},
                                           // (7 + 8) / 2 truncates to 7.
                                           OverlapCase{"OddSumTruncates", 100, 7, 92, 8, false},
                                           OverlapCase{"OddSumWithin", 100, 7, 93, 8, true},
                                           OverlapCase{"WideAgainstNarrow", 100, 30, 85, 6, true},
                                           OverlapCase{"FarApart", 0, 20, 1000, 20, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XMarkerValues, VisitTheEndsAndTheMultiplesOfTheStepBetween)
{
    EXPECT_EQ(xMarkerValues(0, 255, 32), (std::vector<unsigned int>{255, 224, 192, 160, 128, 96, 64, 32, 0}));
    EXPECT_EQ(xMarkerValues(0, 256, 32), (std::vector<unsigned int>{256, 224, 192, 160, 128, 96, 64, 32, 0}));
    EXPECT_EQ(xMarkerValues(0, 10, 1), (std::vector<unsigned int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    // A first value that is no multiple: the multiple above it is the last one before it.
    EXPECT_EQ(xMarkerValues(100, 300, 32), (std::vector<unsigned int>{300, 288, 256, 224, 192, 160, 128, 100}));
    EXPECT_EQ(xMarkerValues(7, 7, 1), (std::vector<unsigned int>{7}));
    EXPECT_TRUE(xMarkerValues(8, 7, 1).empty());
    // A step of 0 would divide by 0.
    EXPECT_EQ(xMarkerValues(0, 3, 0), (std::vector<unsigned int>{3, 2, 1, 0}));
    // The top of the range is walked without wrapping.
    EXPECT_EQ(xMarkerValues(0xFFFFFFF0u, 0xFFFFFFFFu, 8),
              (std::vector<unsigned int>{0xFFFFFFFFu, 0xFFFFFFF8u, 0xFFFFFFF0u}));
}

TEST(XAxisTicks, SkipEachLabelThatOverlapsItsPredecessorButKeepItsTick)
{
    // "10" is 14 pixels wide, the other labels 7; ticks 10 pixels apart from x 25 on.
    const auto width = [](unsigned int value) { return value >= 10 ? 14 : 7; };
    const std::vector<XAxisTick> ticks = xAxisTicks(0, 10, 1, 10.0, 25, width);
    ASSERT_EQ(ticks.size(), 11u);
    std::vector<unsigned int> labelled;
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].value, 10 - i);
        EXPECT_EQ(ticks[i].x, 25 + 10 * static_cast<int>(10 - i));
        if (ticks[i].hasLabel)
            labelled.push_back(ticks[i].value);
    }
    // 9 lies 10 pixels from 10, within (7 + 14) / 2; 8 is compared with the skipped 9 only: 10 > 7.
    EXPECT_EQ(labelled, (std::vector<unsigned int>{10, 8, 7, 6, 5, 4, 3, 2, 1, 0}));

    // Five pixels apart every label after the first overlaps its predecessor.
    labelled.clear();
    for (const XAxisTick& tick : xAxisTicks(0, 10, 1, 5.0, 25, width))
        if (tick.hasLabel)
            labelled.push_back(tick.value);
    EXPECT_EQ(labelled, (std::vector<unsigned int>{10}));
}

TEST(XAxisTicks, TruncateThePositionAndLabelEveryTickOfTheSamePositionOnlyOnce)
{
    const auto width = [](unsigned int) { return 6; };
    const std::vector<XAxisTick> ticks = xAxisTicks(0, 255, 32, 0.5, 25, width);
    ASSERT_EQ(ticks.size(), 9u);
    EXPECT_EQ(ticks[0].x, 25 + 127);
    EXPECT_EQ(ticks[1].x, 25 + 112);
    EXPECT_EQ(ticks.back().x, 25);
    for (const XAxisTick& tick : ticks)
        EXPECT_TRUE(tick.hasLabel) << tick.value;

    // A zero scale puts every tick at the border: only the first is labelled.
    int labels = 0;
    for (const XAxisTick& tick : xAxisTicks(0, 64, 16, 0.0, 25, width))
        labels += tick.hasLabel ? 1 : 0;
    EXPECT_EQ(labels, 1);
}

// Band 0 ... 255 drawn 1:1 over a base line at 275 (height 300, border 25), x 10 pixels per value from 26.
constexpr ProfileLineGeometry kBand{300, 25, 26, 10.0, 1.0, 0, 255};

TEST(ProfileLines, JoinNeighboursInsideTheBand)
{
    const int values[] = {0, 100, 255};
    EXPECT_EQ(profileLines(values, 3, kBand), (std::vector<PlotLine>{{{26, 275}, {36, 175}}, {{36, 175}, {46, 20}}}));
}

TEST(ProfileLines, EndAtTheBandEdgeWhereTheCurveLeavesItAndFollowTheEdgeOutside)
{
    // 100 to 300 crosses 255 at 155 / 200 of the way; back down from 300 to 155 it enters at 45 / 145.
    const int values[] = {100, 300, 155};
    EXPECT_EQ(profileLines(values, 3, kBand),
              (std::vector<PlotLine>{
                  {{26, 175}, {33, 20}}, {{33, 20}, {36, 20}}, {{36, 20}, {39, 20}}, {{39, 20}, {46, 120}}}));

    // Below the band: lowest 50, the segment 100 to 0 crosses 50 half way.
    ProfileLineGeometry raised = kBand;
    raised.lowest = 50;
    const int falling[] = {100, 0};
    EXPECT_EQ(profileLines(falling, 2, raised),
              (std::vector<PlotLine>{{{26, 225}, {31, 275}}, {{31, 275}, {36, 275}}}));

    // From above to below: both crossings, the parts beyond them on their edges.
    const int through[] = {355, -45};
    EXPECT_EQ(profileLines(through, 2, kBand),
              (std::vector<PlotLine>{{{26, 20}, {28, 20}}, {{28, 20}, {34, 275}}, {{34, 275}, {36, 275}}}));

    // A crossing on a sample: no line of no length.
    const int onEdge[] = {255, 300};
    EXPECT_EQ(profileLines(onEdge, 2, kBand), (std::vector<PlotLine>{{{26, 20}, {36, 20}}}));
}

// Equal values outside the band used to divide by a slope of 0; unequal ones on one side put the crossing outside
// the segment. Both run along the edge between their own X positions.
TEST(ProfileLines, RunAlongTheEdgeWhileBothValuesLieOutsideOnOneSide)
{
    const int values[] = {300, 300, 400, 280};
    EXPECT_EQ(profileLines(values, 4, kBand),
              (std::vector<PlotLine>{{{26, 20}, {36, 20}}, {{36, 20}, {46, 20}}, {{46, 20}, {56, 20}}}));
    ProfileLineGeometry raised = kBand;
    raised.lowest = 50;
    const int below[] = {10, 10, 0};
    EXPECT_EQ(profileLines(below, 3, raised), (std::vector<PlotLine>{{{26, 275}, {36, 275}}, {{36, 275}, {46, 275}}}));
}

// Negative values compared as unsigned ones counted as above the band and put the crossing outside the segment.
TEST(ProfileLines, CountNegativeValuesAsBelowTheBand)
{
    const int values[] = {-100, 100};
    ProfileLineGeometry raised = kBand;
    raised.lowest = 50;
    EXPECT_EQ(profileLines(values, 2, raised), (std::vector<PlotLine>{{{26, 275}, {33, 275}}, {{33, 275}, {36, 225}}}));
}

TEST(ProfileLines, DrawNothingForFewerThanTwoValues)
{
    const int values[] = {10};
    EXPECT_TRUE(profileLines(values, 1, kBand).empty());
    EXPECT_TRUE(profileLines(values, 0, kBand).empty());
    EXPECT_TRUE(profileLines(values, -3, kBand).empty());
    EXPECT_TRUE(profileLines(nullptr, 5, kBand).empty());
}

TEST(LegendEntryPlace, PutsTheSquareAfterTheTextAndTheNextEntryTwelvePixelsOn)
{
    const LegendEntryPlace place = legendEntryPlace(1, 40, 17);
    EXPECT_EQ(place.squareX, 41);
    EXPECT_EQ(place.squareY, 4);
    EXPECT_EQ(place.nextX, 53);
    // A text lower than the square: the division truncates toward zero.
    EXPECT_EQ(legendEntryPlace(0, 0, 7).squareY, 0);
}

} // namespace
} // namespace plotGeometryTest

// The histories of the plots of values over time: trimming, extremes, the Y axis and the legend texts.
#include "valueHistory.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace valueHistoryTest {
namespace {

// One curve given the values one after the other, refreshed after each as the plots do.
ValueHistories recorded(std::initializer_list<double> values, unsigned int depth, bool isWholeOverall = false)
{
    ValueHistories h;
    h.allocate(1);
    for (const double value : values) {
        h.histories[0].push_back(value);
        refreshValueHistories(h, depth, isWholeOverall);
    }
    return h;
}

TEST(ValueHistories, KeepTheNewestValuesAndTheirExtremes)
{
    const ValueHistories h = recorded({5, 9, 1, 7}, 3);
    EXPECT_EQ(h.histories[0], (std::deque<double>{9, 1, 7}));
    EXPECT_EQ(h.maxima[0], 9);
    EXPECT_EQ(h.minima[0], 1);
    EXPECT_EQ(h.overallMaximum, 9);
    EXPECT_EQ(h.overallMinimum, 1);
    // The only maximum and the only minimum drop out: both are recomputed.
    const ValueHistories dropped = recorded({9, 1, 3, 4, 2}, 2);
    EXPECT_EQ(dropped.histories[0], (std::deque<double>{4, 2}));
    EXPECT_EQ(dropped.maxima[0], 4);
    EXPECT_EQ(dropped.minima[0], 2);
}

TEST(ValueHistories, AllNegativeCurveKeepsTheSmallestPositiveMaximum)
{
    const ValueHistories h = recorded({-5, -2}, 20);
    EXPECT_EQ(h.maxima[0], kHistoryInitialMaximum);
    EXPECT_EQ(h.minima[0], -5);
    EXPECT_GT(h.maxima[0], 0.0);
}

TEST(ValueHistories, ReportWhetherTheOverallExtremesChanged)
{
    ValueHistories h;
    h.allocate(2);
    h.histories[0].push_back(4);
    EXPECT_TRUE(refreshValueHistories(h, 10));
    EXPECT_FALSE(refreshValueHistories(h, 10));
    h.histories[1].push_back(2);
    EXPECT_TRUE(refreshValueHistories(h, 10));
    EXPECT_EQ(h.overallMinimum, 2);
    EXPECT_EQ(h.overallMaximum, 4);
    // Whole overall extremes: a fractional extreme reports a change on every refresh.
    ValueHistories whole = recorded({100.5}, 20, true);
    EXPECT_EQ(whole.overallMaximum, 100);
    EXPECT_EQ(whole.maxima[0], 100.5);
    EXPECT_TRUE(refreshValueHistories(whole, 20, true));
    // Clearing keeps the curves.
    whole.clear();
    EXPECT_EQ(whole.curveCount(), 1u);
    EXPECT_TRUE(whole.histories[0].empty());
    EXPECT_EQ(whole.minima[0], kHistoryInitialMinimum);
}

TEST(InfoPlotScale, StartsAtZeroUnlessAutoScaledOrNegative)
{
    EXPECT_EQ(infoPlotBase(3.0, false), 0.0);
    EXPECT_EQ(infoPlotBase(3.0, true), 3.0);
    EXPECT_EQ(infoPlotBase(-2.0, false), -2.0);
    EXPECT_DOUBLE_EQ(infoPlotScaleY(250, 25, 10.0, 3.0, false), 200.0 / 10);
    EXPECT_DOUBLE_EQ(infoPlotScaleY(250, 25, 10.0, -2.0, false), 200.0 / 12);
    // An empty range counts as 1.
    EXPECT_DOUBLE_EQ(infoPlotScaleY(250, 25, 3.0, 3.0, true), 200.0);
    EXPECT_EQ(historyMarkerStep(20), 4u);
    EXPECT_EQ(historyMarkerStep(4), 1u);
    EXPECT_EQ(historyMarkerStep(1), 1u);
}

TEST(InfoLegend, ShowsTheRangeOfTheCurveAndItsName)
{
    EXPECT_EQ(infoLegend(0x10001, true, 1, 5, "Setting", "Base"), "Range: 1 - 5, Setting: Base ");
    EXPECT_EQ(infoLegend(0x10005, true, -3.7, 8e9, "Setting", "b"), "Range: -3 - 8000000000, Setting: b ");
    EXPECT_EQ(infoLegend(0x10002, true, 1.5, 2, "Feature", "Gain"), "Range: 1.500 - 2.000, Feature: Gain ");
    // A curve without values shows no initial extremes, and no double beyond 64 bits is converted.
    EXPECT_EQ(infoLegend(0x10005, false, kHistoryInitialMinimum, kHistoryInitialMaximum, "Feature", "Gain"),
              "Range: 0 - 0, Feature: Gain ");
    EXPECT_EQ(infoLegend(0x10001, true, -1e300, 1e300, "Setting", "x"),
              "Range: -9223372036854775808 - 9223372036854775807, Setting: x ");
    EXPECT_EQ(saturatedInt64(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(IntensityLegend, ShowsZerosBeforeAnyImage)
{
    EXPECT_EQ(intensityLegend("Mono", kHistoryInitialMaximum, kHistoryInitialMinimum), "Mono: max: 0.00, min: 0.00 : ");
    EXPECT_EQ(intensityLegend("R", 101.25, 99.5), "R: max: 101.25, min: 99.50 : ");
}

} // namespace
} // namespace valueHistoryTest

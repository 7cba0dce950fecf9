/*
 * Pins down the arithmetic behind the viewer's start with plain numbers, without a window or a
 * clock. Three rules run over tables of named cases that include values at and beyond the limits,
 * and the sash positions have two direct tests.
 */
#include "startUpRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// The unnamed namespace keeps this type apart from the SplashCase in startUpGuiTest.cpp, which has
// other fields.
struct SplashCase
{
    const char* name;
    long elapsedMs;
    long sleepMs;
};
class SplashSleep : public ::testing::TestWithParam<SplashCase>
{
};

TEST_P(SplashSleep, KeepsTheSplashUpForThreeSeconds)
{
    EXPECT_EQ(splashSleepMs(GetParam().elapsedMs), GetParam().sleepMs);
}

// The result is 3000 less the elapsed time, held between 0 and 3000: 45000 gives 0, and -500 gives
// 3000, not 3500.
INSTANTIATE_TEST_SUITE_P(Cases, SplashSleep,
                         ::testing::Values(SplashCase{"Quick", 1200, 1800}, SplashCase{"LastMillisecond", 2999, 1},
                                           SplashCase{"Exactly", 3000, 0}, SplashCase{"Slow", 45000, 0},
                                           SplashCase{"Instant", 0, 3000},
                                           // A clock that went backwards must not make the splash stay longer.
                                           SplashCase{"Negative", -500, 3000}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CountCase
{
    const char* name;
    long stored;
    int count;
};
class DisplayCount : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(DisplayCount, StaysWithinOneToSix)
{
    EXPECT_EQ(limitDisplayCount(GetParam().stored), GetParam().count);
}

// The limits must be applied while the value is still a long. Where long is wider than int,
// converting LONG_MAX first would typically give -1 and so a count of 1 instead of 6.
INSTANTIATE_TEST_SUITE_P(Cases, DisplayCount,
                         ::testing::Values(CountCase{"Zero", 0, 1}, CountCase{"Negative", -3, 1},
                                           CountCase{"LongMin", LONG_MIN, 1}, CountCase{"One", 1, 1},
                                           CountCase{"Three", 3, 3}, CountCase{"Six", 6, 6}, CountCase{"Seven", 7, 6},
                                           CountCase{"LongMax", LONG_MAX, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

struct IntervalCase
{
    const char* name;
    long rateHz;
    int intervalMs;
};
class DisplayUpdateInterval : public ::testing::TestWithParam<IntervalCase>
{
};

TEST_P(DisplayUpdateInterval, IsNeverZero)
{
    EXPECT_EQ(displayUpdateIntervalMs(GetParam().rateHz), GetParam().intervalMs);
}

// The interval is 1000 / rate in whole numbers, so 30 Hz gives 33. Rates of zero or less give 1000
// and avoid a division by zero; 5000 Hz would truncate to 0 and is raised to 1.
INSTANTIATE_TEST_SUITE_P(Cases, DisplayUpdateInterval,
                         ::testing::Values(IntervalCase{"Default", 50, 20}, IntervalCase{"Slowest", 1, 1000},
                                           IntervalCase{"Truncates", 30, 33}, IntervalCase{"Zero", 0, 1000},
                                           IntervalCase{"Negative", -20, 1000}, IntervalCase{"Thousand", 1000, 1},
                                           IntervalCase{"AboveThousand", 5000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InitialSashPositions, TakeThreeQuartersOfTheHeightAndAThirdOfTheWidth)
{
    // -1 stands for a position that was not stored. The defaults are then 700 * 3 / 4 = 525 and
    // 1024 / 3 = 341, rounded down.
    const SashPositions sashes = initialSashPositions(1024, 700, -1, -1);
    EXPECT_EQ(sashes.horizontal, 525);
    EXPECT_EQ(sashes.vertical, 341);
}

TEST(InitialSashPositions, KeepStoredPositions)
{
    // Stored positions are taken over unchanged, the horizontal one first.
    const SashPositions sashes = initialSashPositions(1024, 700, 300, 400);
    EXPECT_EQ(sashes.horizontal, 300);
    EXPECT_EQ(sashes.vertical, 400);
}

} // namespace

/*
 * Checks a stopwatch, two sleep functions and a UTC breakdown against the standard clocks. Sleeps
 * give lower bounds for elapsed times, and clock readings taken before and after a call enclose
 * the value it returns.
 */
#include "osAbstraction/CStopWatch.h"

#include "osAbstraction/timeHelpers.h"

#include <chrono>
#include <ctime>
#include <gtest/gtest.h>

namespace {

TEST(CStopWatch, ElapsedGrowsAndRestartSetsANewStart)
{
    zv::CStopWatch watch;
    const double first = watch.elapsed();
    EXPECT_GE(first, 0.0);
    zv::sleepMs(5);
    EXPECT_GE(watch.elapsed(), 0.005);
    const auto before = std::chrono::steady_clock::now();
    const auto start = watch.restart();
    EXPECT_GE(start, before);
    EXPECT_LE(start, std::chrono::steady_clock::now());
    // The limit is the time since before plus 5 ms. Had restart kept the old start, the sleep
    // above would count too and reach that limit. Dividing by 1e9 takes the clock's ticks as
    // nanoseconds.
    EXPECT_LT(watch.elapsed(), 0.005 + (std::chrono::steady_clock::now() - before).count() / 1e9);
}

TEST(CStopWatch, CopiesShareTheStartAndSelfAssignmentKeepsIt)
{
    zv::CStopWatch watch;
    zv::sleepMs(5);
    const zv::CStopWatch copy(watch);
    EXPECT_GE(copy.elapsed(), 0.005);
    zv::CStopWatch assigned;
    assigned = watch;
    EXPECT_GE(assigned.elapsed(), 0.005);
    // The reference gives a self-assignment without writing watch = watch, which compilers may
    // warn about.
    zv::CStopWatch& self = watch;
    watch = self;
    EXPECT_GE(watch.elapsed(), 0.005);
}

TEST(CStopWatch, ElapsedAndRestartMeasuresFromTheOldStart)
{
    zv::CStopWatch watch;
    zv::sleepMs(5);
    EXPECT_GE(watch.elapsedAndRestart(), 0.005);
    const double second = watch.elapsedAndRestart();
    EXPECT_GT(second, 0.0);
    // Without the restart in the first call, this value would include the 5 ms sleep.
    EXPECT_LT(second, 0.005);
}

struct SleepCase
{
    const char* name;
    // Selects sleepUs and microseconds for amount; otherwise sleepMs and milliseconds.
    bool micro;
    uint32_t amount;
    std::chrono::microseconds atLeast;
};

class Sleep : public ::testing::TestWithParam<SleepCase>
{
};

TEST_P(Sleep, LastsAtLeastTheRequestedTime)
{
    const SleepCase& c = GetParam();
    const auto start = std::chrono::steady_clock::now();
    if (c.micro) {
        zv::sleepUs(c.amount);
    } else {
        zv::sleepMs(c.amount);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, c.atLeast);
}

INSTANTIATE_TEST_SUITE_P(Cases, Sleep,
                         ::testing::Values(SleepCase{"Ms0", false, 0, std::chrono::microseconds(0)},
                                           SleepCase{"Ms20", false, 20, std::chrono::microseconds(20000)},
                                           SleepCase{"Us0", true, 0, std::chrono::microseconds(0)},
                                           SleepCase{"Us1500", true, 1500, std::chrono::microseconds(1500)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UTCTime, BreaksDownTheCurrentTimeInUTC)
{
    const time_t before = time(nullptr);
    std::tm now{};
    zv::getCurrentUTCTime(&now);
    const time_t after = time(nullptr);
    std::tm copy = now;
    // timegm reads the fields as UTC and may normalise its argument, so it gets a copy and now
    // keeps what the function filled in.
    const time_t back = timegm(&copy);
    EXPECT_GE(back, before);
    EXPECT_LE(back, after);
    EXPECT_EQ(now.tm_isdst, 0);
    // Null must be accepted; returning without a crash is the whole check.
    zv::getCurrentUTCTime(nullptr);
}

} // namespace

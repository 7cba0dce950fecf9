#include "driverframework/DriverStatistics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

TEST(DriverStatistics, PeriodAndAverageGiveFrameRateAndBandwidth)
{
    DriverStatistics statistics;
    statistics.updateFrameRate(1000000, 1);
    statistics.updateFrameRate(1020000, 2);
    statistics.updateImageSizeAverage(1000000);
    const DriverStatistics::Snapshot state = statistics.snapshot();
    EXPECT_DOUBLE_EQ(state.period_s, 0.02);
    EXPECT_EQ(state.averageImageSize, 1000000u);
    EXPECT_DOUBLE_EQ(DriverStatistics::framesPerSecond(state.period_s), 50.0);
    EXPECT_DOUBLE_EQ(DriverStatistics::bandwidthConsumed_kBps(state.period_s, state.averageImageSize), 50000.0);
}

TEST(DriverStatistics, NoPeriodGivesNoRateAndNoBandwidth)
{
    EXPECT_EQ(DriverStatistics::framesPerSecond(0.0), 0.0);
    EXPECT_EQ(DriverStatistics::bandwidthConsumed_kBps(0.0, 1000000), 0.0);
}

struct AverageCase
{
    const char* name;
    uint64_t average;
    uint64_t size;
    uint64_t expected;
};

class DriverStatisticsImageSizeAverage : public ::testing::TestWithParam<AverageCase>
{
};

TEST_P(DriverStatisticsImageSizeAverage, WeighsOldAverageFourTimes)
{
    EXPECT_EQ(DriverStatistics::nextImageSizeAverage(GetParam().average, GetParam().size), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriverStatisticsImageSizeAverage,
    ::testing::Values(AverageCase{"FirstSizeIsTheAverage", 0, 1234, 1234}, AverageCase{"Weighted", 100, 200, 120},
                      AverageCase{"Truncates", 100, 104, 100}, AverageCase{"TruncatesDownward", 100, 99, 99},
                      // 4 * average overflowed 64 bits.
                      AverageCase{"SizesNearTheLimit", UINT64_MAX, UINT64_MAX, UINT64_MAX},
                      AverageCase{"LargeAverageSmallSize", UINT64_MAX / 2, 0, 7378697629483820645u}),
    [](const auto& info) { return std::string(info.param.name); });

struct CountCase
{
    const char* name;
    int32_t result;
    bool countAsError;
    StatisticsCounters expected;
};

class DriverStatisticsCountRequest : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(DriverStatisticsCountRequest, CountsFrameAndItsResult)
{
    DriverStatistics statistics;
    const StatisticsCounters counters = statistics.countRequest(GetParam().result, GetParam().countAsError).counters;
    const StatisticsCounters& expected = GetParam().expected;
    EXPECT_EQ(counters.frameCount, expected.frameCount);
    EXPECT_EQ(counters.errorCount, expected.errorCount);
    EXPECT_EQ(counters.timedOutCount, expected.timedOutCount);
    EXPECT_EQ(counters.abortedCount, expected.abortedCount);
    EXPECT_EQ(counters.incompleteCount, expected.incompleteCount);
}

INSTANTIATE_TEST_SUITE_P(Results, DriverStatisticsCountRequest,
                         ::testing::Values(CountCase{"OK", 0, true, {1, 0, 0, 0, 0}},
                                           CountCase{"Timeout", 1, false, {1, 0, 1, 0, 0}},
                                           CountCase{"ErrorCounted", 2, true, {1, 1, 0, 0, 0}},
                                           CountCase{"ErrorNotCounted", 2, false, {1, 0, 0, 0, 0}},
                                           CountCase{"Aborted", 3, false, {1, 0, 0, 1, 0}},
                                           CountCase{"IncompleteAsError", 4, true, {1, 1, 0, 0, 1}},
                                           CountCase{"DeviceAccessLost", 5, false, {1, 0, 0, 0, 0}},
                                           CountCase{"NegativeResult", -2147483647, true, {1, 1, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DriverStatistics, ReportsIncompleteCountBeforeTheRequest)
{
    DriverStatistics statistics;
    EXPECT_EQ(statistics.countRequest(4, false).incompleteCountBefore, 0);
    EXPECT_EQ(statistics.countRequest(0, false).incompleteCountBefore, 1);
    const DriverStatistics::Snapshot state = statistics.countRequest(4, false);
    EXPECT_EQ(state.incompleteCountBefore, 1);
    EXPECT_EQ(state.counters.incompleteCount, 2);
    EXPECT_EQ(state.counters.frameCount, 3);
}

TEST(DriverStatistics, MissingDataAverageOverIncompleteFrames)
{
    EXPECT_DOUBLE_EQ(DriverStatistics::nextMissingDataAverage(0.0, 0, 10.0), 10.0);
    EXPECT_DOUBLE_EQ(DriverStatistics::nextMissingDataAverage(10.0, 1, 20.0), 15.0);
    EXPECT_DOUBLE_EQ(DriverStatistics::nextMissingDataAverage(15.0, 2, 0.0), 10.0);
}

TEST(DriverStatistics, ResetClearsEstimatorAverageAndCounters)
{
    DriverStatistics statistics;
    statistics.updateFrameRate(1000000, 1);
    statistics.updateFrameRate(1020000, 2);
    statistics.updateImageSizeAverage(500);
    statistics.countRequest(4, true);
    statistics.reset();
    const DriverStatistics::Snapshot state = statistics.snapshot();
    EXPECT_EQ(state.period_s, 0.0);
    EXPECT_EQ(state.averageImageSize, 0u);
    EXPECT_EQ(state.counters.frameCount, 0);
    EXPECT_EQ(state.counters.errorCount, 0);
    EXPECT_EQ(state.counters.incompleteCount, 0);
    // The estimator forgot the previous frame: the next interval is only a candidate.
    statistics.updateFrameRate(40000, 3);
    EXPECT_EQ(statistics.snapshot().period_s, 0.0);
}

TEST(DriverStatistics, ResetsFrameRateOnlyWhenIdle)
{
    double now_s = 0.0;
    DriverStatistics statistics([&now_s] { return now_s; });
    EXPECT_FALSE(statistics.resetFrameRateIfIdle());
    statistics.updateFrameRate(1000000, 1);
    statistics.updateFrameRate(1100000, 2);
    now_s = 0.5;
    EXPECT_FALSE(statistics.resetFrameRateIfIdle());
    EXPECT_DOUBLE_EQ(statistics.snapshot().period_s, 0.1);
    now_s = 1.5;
    EXPECT_TRUE(statistics.resetFrameRateIfIdle());
    EXPECT_EQ(statistics.snapshot().period_s, 0.0);
    EXPECT_FALSE(statistics.resetFrameRateIfIdle());
}

// Counting threads started together lose no count, and a reset racing them leaves whole counts only.
TEST(DriverStatistics, ConcurrentCountsAndResetsStayConsistent)
{
    constexpr int kThreads = 4;
    constexpr int kCountsPerThread = 5000;
    DriverStatistics statistics;
    std::latch start(kThreads + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int i = 0; i < kCountsPerThread; ++i) {
                statistics.countRequest(1, true);
                statistics.updateImageSizeAverage(1000);
            }
        });
    }
    start.arrive_and_wait();
    for (std::thread& thread : threads) {
        thread.join();
    }
    const StatisticsCounters counters = statistics.snapshot().counters;
    EXPECT_EQ(counters.frameCount, kThreads * kCountsPerThread);
    EXPECT_EQ(counters.errorCount, kThreads * kCountsPerThread);
    EXPECT_EQ(counters.timedOutCount, kThreads * kCountsPerThread);

    std::latch again(2);
    std::thread counter([&] {
        again.arrive_and_wait();
        for (int i = 0; i < kCountsPerThread; ++i) {
            statistics.countRequest(1, true);
        }
    });
    again.arrive_and_wait();
    for (int i = 0; i < 100; ++i) {
        statistics.reset();
    }
    counter.join();
    const StatisticsCounters after = statistics.snapshot().counters;
    EXPECT_LE(after.frameCount, kCountsPerThread);
    EXPECT_EQ(after.frameCount, after.errorCount);
    EXPECT_EQ(after.frameCount, after.timedOutCount);
}

} // namespace
} // namespace zv::test

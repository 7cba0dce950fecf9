/*
 * Replays scripted updates into a FrameRateEstimator and checks the period and idle state it
 * reports. Time comes from a clock the tests advance by hand, so no test sleeps and the host-clock
 * intervals are known. The parameterised suite feeds a whole sample list and checks only the final
 * period, while the separate tests interleave updates, resets and clock steps with their checks.
 * The clock has to be moved before the call that is meant to see the new time.
 */
#include "driverframework/FrameRateEstimator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zv::test {
namespace {

constexpr uint64_t kNone = FrameRateEstimator::kNoFrameID;

// One update: the host clock moves on by advance_s first; a time stamp of 0 measures with that clock.
struct Sample
{
    double advance_s;
    uint64_t timeStamp_us;
    uint64_t frameID;
};

std::vector<Sample> hostSamples(int count, double dt_s)
{
    // The first sample counts as an interval too, measured from the clock's start at 0, so six
    // samples give six intervals.
    return std::vector<Sample>(static_cast<size_t>(count), Sample{dt_s, 0, kNone});
}

std::vector<Sample> operator+(std::vector<Sample> first, const std::vector<Sample>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A clock the test moves by hand.
class ManualClock
{
public:
    double now_s = 0.0;
    std::function<double()> function()
    {
        // The function reads now_s through this, so the clock must stay in place and outlive the
        // estimator; the tests declare it first for that reason.
        return [this] { return now_s; };
    }
};

struct EstimatorCase
{
    const char* name;
    std::vector<Sample> samples;
    // Once a period is set, a new interval enters with weight 0.3: 0.1 followed by 0.2 gives 0.7 *
    // 0.1 + 0.3 * 0.2 = 0.13.
    double expectedPeriod_s;
};

class FrameRateEstimatorPeriod : public ::testing::TestWithParam<EstimatorCase>
{
};

TEST_P(FrameRateEstimatorPeriod, FollowsTheSamples)
{
    ManualClock clock;
    FrameRateEstimator estimator(clock.function());
    for (const Sample& sample : GetParam().samples) {
        clock.now_s += sample.advance_s;
        estimator.update(sample.timeStamp_us, sample.frameID);
    }
    EXPECT_NEAR(estimator.period_s(), GetParam().expectedPeriod_s, 1e-9);
}

// Without frame IDs a candidate needs five more intervals close to it: 0.115 still counts towards
// 0.1, 0.13 starts a new count. The period set is the candidate itself, not a mean. A long gap
// resets only when it is long both absolutely and in periods: 6 s at 0.5 (12 periods) resets, 4 s
// at 0.1 (40 periods) and 6 s at 0.7 (under 9) are averaged.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameRateEstimatorPeriod,
    ::testing::Values(
        EstimatorCase{"NoIDsFiveSamplesGiveNoPeriod", hostSamples(5, 0.1), 0.0},
        EstimatorCase{"NoIDsSixthSampleSetsPeriod", hostSamples(6, 0.1), 0.1},
        EstimatorCase{"NoIDsSamplesWithinToleranceCount", hostSamples(1, 0.1) + hostSamples(5, 0.115), 0.1},
        EstimatorCase{"NoIDsSampleOffRestartsCount", hostSamples(3, 0.1) + hostSamples(5, 0.13), 0.0},
        EstimatorCase{"NoIDsRestartedCountSetsNewCandidate", hostSamples(3, 0.1) + hostSamples(6, 0.13), 0.13},
        EstimatorCase{"NoIDsLaterSamplesAverage", hostSamples(6, 0.1) + hostSamples(1, 0.2), 0.13},
        EstimatorCase{"WithIDsFirstIntervalSetsPeriod", {{0, 1000000, 1}, {0, 1020000, 2}}, 0.02},
        EstimatorCase{"WithIDsLaterIntervalsAverage", {{0, 1000000, 1}, {0, 1020000, 2}, {0, 1080000, 3}}, 0.032},
        EstimatorCase{"TimeStampsWithoutIDsNeedSixSamples",
                      {{0, 100000, kNone},
                       {0, 200000, kNone},
                       {0, 300000, kNone},
                       {0, 400000, kNone},
                       {0, 500000, kNone},
                       {0, 600000, kNone}},
                      0.1},
        // The stored time stamp moves back, so the next interval is measured from it.
        EstimatorCase{"BackwardTimeStampOnlyMovesStoredStamp",
                      {{0, 1000000, 1}, {0, 1020000, 2}, {0, 500000, 3}, {0, 530000, 4}},
                      0.023},
        EstimatorCase{"BackwardTimeStampKeepsPeriod", {{0, 1000000, 1}, {0, 1020000, 2}, {0, 500000, 3}}, 0.02},
        EstimatorCase{"NoIDsSixSecondGapAtHalfSecondResets", hostSamples(6, 0.5) + hostSamples(1, 6.0), 0.0},
        EstimatorCase{"NoIDsFourSecondGapAtTenthAverages", hostSamples(6, 0.1) + hostSamples(1, 4.0), 1.27},
        EstimatorCase{"NoIDsGapBelowTenPeriodsAverages", hostSamples(6, 0.7) + hostSamples(1, 6.0), 2.29},
        EstimatorCase{"WithIDsLongGapAverages", {{0, 1000000, 1}, {0, 1500000, 2}, {0, 7500000, 3}}, 2.15}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameRateEstimator, ResetForgetsPeriodAndPreviousFrame)
{
    ManualClock clock;
    FrameRateEstimator estimator(clock.function());
    estimator.update(1000000, 1);
    estimator.update(1020000, 2);
    ASSERT_NEAR(estimator.period_s(), 0.02, 1e-9);
    estimator.reset();
    EXPECT_EQ(estimator.period_s(), 0.0);
    // Without a previous frame ID the next interval only becomes a candidate.
    estimator.update(40000, 3);
    EXPECT_EQ(estimator.period_s(), 0.0);
    // The candidate of 0.04 is dropped, not averaged: the period becomes the plain interval, 60000
    // - 40000 us.
    estimator.update(60000, 4);
    EXPECT_NEAR(estimator.period_s(), 0.02, 1e-9);
}

TEST(FrameRateEstimator, IsIdleAfterMoreThanTenPeriods)
{
    ManualClock clock;
    FrameRateEstimator estimator(clock.function());
    EXPECT_FALSE(estimator.isIdle());
    for (int i = 0; i < 6; ++i) {
        clock.now_s += 0.1;
        estimator.update(0, kNone);
    }
    ASSERT_NEAR(estimator.period_s(), 0.1, 1e-9);
    // The last update was at 0.6 s; this makes 9 periods of silence, and the next step makes 11.
    clock.now_s += 0.9;
    EXPECT_FALSE(estimator.isIdle());
    clock.now_s += 0.2;
    EXPECT_TRUE(estimator.isIdle());
    estimator.reset();
    EXPECT_FALSE(estimator.isIdle());
}

TEST(FrameRateEstimator, WithTimeStampsIdleTimeCountsFromLastReset)
{
    ManualClock clock;
    FrameRateEstimator estimator(clock.function());
    estimator.update(1000000, 1);
    estimator.update(1020000, 2);
    // Time-stamped updates leave the host clock at 0, so 0.3 s have passed against a limit of ten
    // periods, 0.2 s.
    clock.now_s += 0.3;
    EXPECT_TRUE(estimator.isIdle());
    estimator.reset();
    estimator.update(1000000, 1);
    estimator.update(1020000, 2);
    // The clock still stands at 0.3 s, so an idle time counted from 0 would report idle here.
    EXPECT_FALSE(estimator.isIdle());
}

} // namespace
} // namespace zv::test

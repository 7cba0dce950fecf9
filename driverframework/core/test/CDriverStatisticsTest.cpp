/*
 * Checks how a driver turns request results into its "Statistics" list, and how a reset or an idle
 * device clears that list. The fixture builds a second driver beside the one of the request tree,
 * and update() passes a result code and a processing head to it under the component lock. The
 * tests then read the list back by position and, where internal state matters, compare it with
 * statistics().snapshot(). Frame times and image sizes are fed in before update(), so that the
 * rates read afterwards include them.
 */
#include "driverframework/CDriver.h"

#include "TestDeviceHead.h"
#include "TestDriver.h"
#include "base/CCompAccessLockScope.h"
#include "requestTestTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

// Positions in "Statistics".
enum StatisticsEntry : uint32_t
{
    kFramesPerSecond = 1,
    kBandwidthConsumed = 2,
    kFrameCount = 3,
    kErrorCount = 4,
    kTimedOutRequestsCount = 5,
    kAbortedRequestsCount = 6,
    kLostImagesCount = 7,
    kFramesIncompleteCount = 8,
    kMissingDataAverage = 9,
    kRetransmitCount = 10,
    // Position 11 is left out of the enum; the reset test puts a text entry of its own there.
    // Position 0 is missing too, because it holds the reset method and not a number.
    kQueueTime = 12,
    kCaptureTime = 13,
    kImageProcTime = 14,
    kFormatConvertTime = 15
};

// A head of the request fixture for the statistics of a second driver, which records its device statistics calls.
class CDriverStatisticsTest : public CRequestTreeTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first: it supplies the device list and the request that the
        // lines below use.
        CRequestTreeTest::SetUp();
        m_pStatisticsDevice = makeTestDevice(m_hDeviceList, "ST");
        TestDriverConfig config;
        config.pLogWriter = &m_logger;
        m_pStatisticsDriver = std::make_unique<TestDriverWithHead<>>(*m_pStatisticsDevice, config);
        // The head is built on the driver view of the base fixture, not on the statistics driver.
        // The latter sees the head only as an argument of UpdateStatistics.
        m_pHead = std::make_unique<CProcHead>(m_hRequest, driverView());
    }

    void TearDown() override
    {
        // Destroyed in reverse order of creation, since the driver was constructed on the device,
        // and before the base fixture takes down the tree they live in.
        m_pHead.reset();
        m_pStatisticsDriver.reset();
        m_pStatisticsDevice.reset();
        CRequestTreeTest::TearDown();
    }

    HOBJ statistic(uint32_t index) const { return m_pStatisticsDriver->GetStatisticsEntry(index); }
    // Reads a 32-bit entry. kRetransmitCount is the exception among the counters: it is accessed
    // with readInt64 and writeInt64.
    int32_t count(uint32_t index) const { return readInt(statistic(index)); }
    double number(uint32_t index) const { return readDouble(statistic(index)); }

    void update(int32_t result, bool countAsError = true)
    {
        CCompAccessLockScope lock;
        m_pStatisticsDriver->UpdateStatistics(result, *m_pHead, countAsError);
    }

    std::unique_ptr<DeviceBase> m_pStatisticsDevice;
    std::unique_ptr<TestDriverWithHead<>> m_pStatisticsDriver;
    std::unique_ptr<CProcHead> m_pHead;
};

TEST_F(CDriverStatisticsTest, RateAndBandwidthFollowPeriodAndAverageSize)
{
    // Times are in microseconds: 1020000 - 1000000 = 20000 us for one frame, which is 50 frames
    // per second. With an average image of 1000000 bytes that makes 50000000 bytes per second,
    // published divided by 1000 as 50000.
    m_pStatisticsDriver->statistics().updateFrameRate(1000000, 1);
    m_pStatisticsDriver->statistics().updateFrameRate(1020000, 2);
    m_pStatisticsDriver->UpdateImageSizeAverage(1000000);
    update(0);
    EXPECT_DOUBLE_EQ(number(kFramesPerSecond), 50.0);
    EXPECT_DOUBLE_EQ(number(kBandwidthConsumed), 50000.0);
    EXPECT_DOUBLE_EQ(m_pStatisticsDriver->GetBandwidthConsumed(), 50000.0);
    EXPECT_EQ(count(kFrameCount), 1);
}

TEST_F(CDriverStatisticsTest, DurationsOfTheRequestAreWritten)
{
    // Powers of two are exact in a double, so the checks can use plain equality. The four values
    // differ, so two swapped entries would fail.
    m_pHead->GetDurations() = RequestDurations{0.5, 0.25, 0.125, 0.0625};
    update(0);
    EXPECT_EQ(number(kQueueTime), 0.5);
    EXPECT_EQ(number(kCaptureTime), 0.25);
    EXPECT_EQ(number(kImageProcTime), 0.125);
    EXPECT_EQ(number(kFormatConvertTime), 0.0625);
}

struct ResultCase
{
    const char* name;
    int32_t result;
    // Passed on to UpdateStatistics. It governs the error count alone: "Aborted" has false here
    // and still raises its own counter.
    bool countAsError;
    // The expected counts are those after two updates with the same result, hence 2 and not 1 in
    // the table.
    int32_t errors;
    int32_t timedOut;
    int32_t aborted;
    int32_t incomplete;
};

class CDriverStatisticsResult : public CDriverStatisticsTest, public ::testing::WithParamInterface<ResultCase>
{
};

TEST_P(CDriverStatisticsResult, CountsTheFrameAndItsResult)
{
    update(GetParam().result, GetParam().countAsError);
    update(GetParam().result, GetParam().countAsError);
    EXPECT_EQ(count(kFrameCount), 2);
    EXPECT_EQ(count(kErrorCount), GetParam().errors);
    EXPECT_EQ(count(kTimedOutRequestsCount), GetParam().timedOut);
    EXPECT_EQ(count(kAbortedRequestsCount), GetParam().aborted);
    EXPECT_EQ(count(kFramesIncompleteCount), GetParam().incomplete);
    // The device hook runs once per update, whether or not the result counts as an error, and gets
    // the same head with reset 0.
    ASSERT_EQ(m_pStatisticsDriver->m_deviceStatisticsCalls.size(), 2u);
    const auto& call = m_pStatisticsDriver->m_deviceStatisticsCalls.back();
    EXPECT_EQ(call.result, GetParam().result);
    EXPECT_EQ(call.pHead, m_pHead.get());
    EXPECT_EQ(call.reset, 0);
}

// Result 5 shows that an error need not have a counter of its own among those checked: two updates
// give errors 2 and leave the other three at 0.
INSTANTIATE_TEST_SUITE_P(Results, CDriverStatisticsResult,
                         ::testing::Values(ResultCase{"OK", 0, true, 0, 0, 0, 0},
                                           ResultCase{"Timeout", 1, true, 2, 2, 0, 0},
                                           ResultCase{"ErrorNotCounted", 2, false, 0, 0, 0, 0},
                                           ResultCase{"Aborted", 3, false, 0, 0, 2, 0},
                                           ResultCase{"Incomplete", 4, true, 2, 0, 0, 2},
                                           ResultCase{"DeviceAccessLost", 5, true, 2, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDriverStatisticsTest, MissingDataAverageCountsIncompleteFramesWithAShare)
{
    m_pHead->SetMissingData_pc(10.0);
    update(4);
    m_pHead->SetMissingData_pc(20.0);
    update(4);
    // (10 + 20) / 2 = 15. Had the later -1 been averaged in, the value would drop to 29 / 3; had
    // the 90 of the good frame been, it would rise to 40.
    EXPECT_DOUBLE_EQ(number(kMissingDataAverage), 15.0);
    // A negative share counts the frame but leaves the average.
    m_pHead->SetMissingData_pc(-1.0);
    update(4);
    EXPECT_DOUBLE_EQ(number(kMissingDataAverage), 15.0);
    EXPECT_EQ(count(kFramesIncompleteCount), 3);
    // Only incomplete frames feed the average.
    m_pHead->SetMissingData_pc(90.0);
    update(0);
    EXPECT_DOUBLE_EQ(number(kMissingDataAverage), 15.0);
}

TEST_F(CDriverStatisticsTest, ResetZeroesEveryNumberAndKeepsTexts)
{
    // Gives the counters something to lose: two frames, two errors, one incomplete and one timed
    // out.
    update(4);
    update(1);
    const HOBJ hText = addProp(m_pStatisticsDriver->GetStatisticsList(), "Note", 4, 11);
    ZvValSlot slot{};
    slot.textVal = "kept";
    ZvValBufferView textView{4, 1, &slot};
    ASSERT_EQ(zvPropSetVal(hText, &textView, 0, 1, nullptr, 0, 1), 0);
    // These entries are written straight into the list, so that each holds a nonzero value before
    // the reset whatever the two updates left there.
    for (uint32_t index : {kFramesPerSecond, kBandwidthConsumed, kMissingDataAverage, kQueueTime, kCaptureTime,
                           kImageProcTime, kFormatConvertTime}) {
        ZvValSlot value{};
        value.doubleVal = 1.5;
        ZvValBufferView view{2, 1, &value};
        ASSERT_EQ(zvPropSetVal(statistic(index), &view, 0, 1, nullptr, 0, 1), 0) << index;
    }
    writeInt(statistic(kLostImagesCount), 7);
    writeInt64(statistic(kRetransmitCount), 7);

    // Starts at -1, so the 0 checked below must have been written by the call.
    int64_t result = -1;
    ASSERT_EQ(zvMethCall(statistic(0), nullptr, 0, &result, 1), 0);
    EXPECT_EQ(result, 0);

    for (uint32_t index : {kFrameCount, kErrorCount, kTimedOutRequestsCount, kAbortedRequestsCount, kLostImagesCount,
                           kFramesIncompleteCount}) {
        EXPECT_EQ(count(index), 0) << index;
    }
    EXPECT_EQ(readInt64(statistic(kRetransmitCount)), 0);
    for (uint32_t index : {kFramesPerSecond, kBandwidthConsumed, kMissingDataAverage, kQueueTime, kCaptureTime,
                           kImageProcTime, kFormatConvertTime}) {
        EXPECT_EQ(number(index), 0.0) << index;
    }
    EXPECT_EQ(CComponentAccessor(hText).readString(), "kept");
    ASSERT_FALSE(m_pStatisticsDriver->m_deviceStatisticsCalls.empty());
    const auto& call = m_pStatisticsDriver->m_deviceStatisticsCalls.back();
    EXPECT_EQ(call.result, 0);
    // The reset reaches the device hook as well, told apart from a normal update by reset 1 and by
    // the null head. An override must therefore not use the head before looking at the flag.
    EXPECT_EQ(call.pHead, nullptr);
    EXPECT_EQ(call.reset, 1);
    // The counters start again.
    update(4);
    // One and not three: the reset cleared the internal counters too. Had it zeroed just the list,
    // this update would have written the old two frames plus one.
    EXPECT_EQ(count(kFrameCount), 1);
    EXPECT_EQ(count(kFramesIncompleteCount), 1);
}

// A reset from an application thread never lands between the worker's counting and its writes: after each update
// the list shows exactly the counters.
TEST_F(CDriverStatisticsTest, ResetRacingTheWorkerKeepsListAndCountersInStep)
{
    constexpr int kUpdates = 3000;
    // Holds both threads until the other has arrived, so that the resets overlap the updates.
    std::latch start(2);
    std::atomic<int> mismatches{0};
    std::thread worker([&] {
        start.arrive_and_wait();
        for (int i = 0; i < kUpdates; ++i) {
            // The lock spans the update, the snapshot and both list reads. Without it a reset
            // could fall between them and give a mismatch although the driver had kept its own
            // state in step.
            CCompAccessLockScope lock;
            m_pStatisticsDriver->UpdateStatistics(1, *m_pHead, true);
            const StatisticsCounters counters = m_pStatisticsDriver->statistics().snapshot().counters;
            if (count(kFrameCount) != counters.frameCount || count(kErrorCount) != counters.errorCount) {
                // Collected in an atomic and checked by the main thread after the join.
                ++mismatches;
            }
        }
    });
    start.arrive_and_wait();
    int64_t result = 0;
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(zvMethCall(statistic(0), nullptr, 0, &result, 1), 0);
        ASSERT_EQ(result, 0);
    }
    worker.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(CDriverStatisticsTest, IdleDeviceLosesItsRate)
{
    // A period of one microsecond: the device idles after ten of them.
    m_pStatisticsDriver->statistics().updateFrameRate(1, 1);
    m_pStatisticsDriver->statistics().updateFrameRate(2, 2);
    m_pStatisticsDriver->UpdateImageSizeAverage(1000);
    update(0);
    // Guards the loop below, which would end at once and prove nothing if the rate had never been
    // published.
    ASSERT_GT(number(kFramesPerSecond), 0.0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls until enough real time has passed for the driver to see the device as idle. The
    // deadline turns a rate that never clears into a failure, not a hang.
    while (number(kFramesPerSecond) != 0.0 && std::chrono::steady_clock::now() < deadline) {
        m_pStatisticsDriver->ResetStatisticsOnIdle();
    }
    EXPECT_EQ(number(kFramesPerSecond), 0.0);
    EXPECT_EQ(number(kBandwidthConsumed), 0.0);
    // The stored period is cleared along with the list, so a later update cannot bring the old
    // rate back from it.
    EXPECT_EQ(m_pStatisticsDriver->statistics().snapshot().period_s, 0.0);
}

TEST_F(CDriverStatisticsTest, BusyDeviceKeepsItsRate)
{
    // A period of 1000 s.
    m_pStatisticsDriver->statistics().updateFrameRate(1000000, 1);
    m_pStatisticsDriver->statistics().updateFrameRate(1001000000, 2);
    update(0);
    // Far less than one period has passed since the last frame, so this call must leave the rate
    // of 1 / 1000 s = 0.001 alone.
    m_pStatisticsDriver->ResetStatisticsOnIdle();
    EXPECT_DOUBLE_EQ(number(kFramesPerSecond), 0.001);
}

} // namespace
} // namespace zv::test

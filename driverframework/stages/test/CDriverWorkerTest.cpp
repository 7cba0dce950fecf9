#include "driverframework/CDriver.h"

#include "imageRequestFixture.h"

#include "driverframework/deviceControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

// Positions in "Statistics".
constexpr uint32_t kStatisticsFrameCount = 3;
constexpr uint32_t kStatisticsErrorCount = 4;
constexpr uint32_t kStatisticsAbortedRequestsCount = 6;
// Entries of "Info".
constexpr uint32_t kInfoFrameNr = 0;
constexpr uint32_t kInfoTimeStamp = 1;
constexpr uint32_t kInfoSettingUsed = 2;

using CDriverWorkerTest = ImageRequestTest<DeliveringTestHead>;

TEST_F(CDriverWorkerTest, OneRequestTravelsTheWholeRoad)
{
    open();
    EXPECT_EQ(single(), 0);
    EXPECT_EQ(waitFor(1000), 0);
    EXPECT_EQ(stateOf(0), "Ready");
    EXPECT_EQ(valueText(requestEntry(0, kRequestResultIndex)), "OK");
    EXPECT_EQ(valueInt(imageEntry(0, "Width")), DeliveringTestHead::kWidth);
    EXPECT_EQ(valueInt(imageEntry(0, "Height")), DeliveringTestHead::kHeight);
    EXPECT_EQ(valueText(imageEntry(0, "PixelFormat")), "Mono8");
    // The ramp the device end wrote is what "Data" points to.
    const auto* pPixels = static_cast<const uint8_t*>(valueSlot(imageEntry(0, "Data"), 3).ptrVal);
    ASSERT_NE(pPixels, nullptr);
    const auto pitch = static_cast<size_t>(valueInt(imageEntry(0, "LinePitch")));
    EXPECT_EQ(pPixels[0], 0);
    EXPECT_EQ(pPixels[pitch * 2 + 5], 7);
    EXPECT_EQ(pPixels[pitch * 479 + 639], static_cast<uint8_t>(479 + 639));
    for (const uint32_t index : {kInfoFrameNr, kInfoTimeStamp, kInfoSettingUsed}) {
        EXPECT_FALSE(isInvisible(infoEntry(0, index))) << index;
    }
    EXPECT_EQ(valueInt64(infoEntry(0, kInfoTimeStamp)), 1000);
    EXPECT_EQ(valueInt(infoEntry(0, kInfoSettingUsed)), static_cast<int32_t>(driver().GetBaseSetting()));
    EXPECT_EQ(unlock(0), 0);
    EXPECT_EQ(stateOf(0), "Idle");
    EXPECT_EQ(driver().GetFreeRequestCount(), kRequestCount);
}

TEST_F(CDriverWorkerTest, TenRequestsThroughFourComeBackInOrder)
{
    open();
    std::vector<int64_t> queued;
    std::vector<int64_t> delivered;
    for (int i = 0; i < 4; ++i) {
        queued.push_back(single());
    }
    for (int i = 0; i < 10; ++i) {
        const int64_t requestNr = waitFor(5000);
        ASSERT_GE(requestNr, 0) << i;
        delivered.push_back(requestNr);
        EXPECT_EQ(valueInt64(infoEntry(static_cast<size_t>(requestNr), kInfoFrameNr)), i);
        ASSERT_EQ(unlock(static_cast<int>(requestNr)), 0);
        if (queued.size() < 10) {
            queued.push_back(single());
        }
    }
    EXPECT_EQ(delivered, queued);
    EXPECT_EQ(valueInt(statistic(kStatisticsFrameCount)), 10);
    EXPECT_EQ(driver().GetFreeRequestCount(), kRequestCount);
}

TEST_F(CDriverWorkerTest, TrialModeGoesToProcessRequest)
{
    open();
    writeValueInt(baseControlEntry(CDriver::kRequestCtrlMode), 3);
    ASSERT_EQ(single(), 0);
    EXPECT_EQ(waitFor(5000), 0);
    EXPECT_EQ(head().m_processRequestCount, 1);
}

struct WorkerResultCase
{
    const char* name;
    int32_t result;
    const char* pResultText;
    // Whether the frame rate estimator and the image size average see the request.
    bool isFed;
};

class CDriverWorkerResult : public CDriverWorkerTest, public ::testing::WithParamInterface<WorkerResultCase>
{
};

TEST_P(CDriverWorkerResult, EveryResultIsDeliveredAndCountedOnlyGoodOnesFeedTheEstimates)
{
    open();
    head().m_result = GetParam().result;
    ASSERT_EQ(single(), 0);
    EXPECT_EQ(waitFor(5000), 0);
    EXPECT_EQ(valueText(requestEntry(0, kRequestResultIndex)), GetParam().pResultText);
    EXPECT_EQ(valueInt(statistic(kStatisticsFrameCount)), 1);
    EXPECT_EQ(valueInt(statistic(kStatisticsErrorCount)), GetParam().result != 0 ? 1 : 0);
    EXPECT_EQ(valueInt(statistic(kStatisticsAbortedRequestsCount)), GetParam().result == 3 ? 1 : 0);
    EXPECT_EQ(driver().statistics().snapshot().averageImageSize,
              GetParam().isFed ? uint64_t{DeliveringTestHead::kWidth * DeliveringTestHead::kHeight} : 0U);
}

INSTANTIATE_TEST_SUITE_P(Results, CDriverWorkerResult,
                         ::testing::Values(WorkerResultCase{"OK", 0, "OK", true},
                                           WorkerResultCase{"Timeout", 1, "Timeout", true},
                                           WorkerResultCase{"Aborted", 3, "Request aborted", false},
                                           WorkerResultCase{"Unprocessible", INT32_MIN,
                                                            "The request couldn't be processed (internal error)",
                                                            false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDriverWorkerTest, WaitTakesTheRequestQueueFirstWhenBothHoldItems)
{
    open(false);
    CRQItem item;
    item.function = CRQItem::qfWakeUp;
    ASSERT_EQ(driver().GetControlQueue().push(item), 0);
    ASSERT_EQ(driver().GetRequestQueue().push(item), 0);
    CRQItemQueue* pSource = nullptr;
    EXPECT_EQ(driver().WaitForQueueItem(0, pSource, true), 1);
    EXPECT_EQ(pSource, &driver().GetRequestQueue());
    // Left out of the wait, the request queue is not looked at.
    EXPECT_EQ(driver().WaitForQueueItem(0, pSource, false), 1);
    EXPECT_EQ(pSource, &driver().GetControlQueue());
    ASSERT_EQ(driver().GetControlQueue().pop(0), CRQItemQueue::kPopTaken);
    EXPECT_EQ(driver().WaitForQueueItem(0, pSource, false), 2);
    EXPECT_EQ(pSource, nullptr);
}

// Request 0 Ready, as if delivered, for the unlock tests without a worker.
void makeReady(CDriver& driver)
{
    CProcHead* pRequest = nullptr;
    ASSERT_EQ(driver.ReserveRequest(0, pRequest, CProcHead::rsReady), 0);
}

// The worker waits for the control queue alone while its head is inactive or a reset is pending: an unlock then
// wakes it, so that it looks at the head again. A lost wake-up ends the wait as a time-out instead.
TEST_F(CDriverWorkerTest, UnlockWakesAWaitThatLeavesTheRequestQueueOut)
{
    open(false);
    makeReady(driver());
    auto waited = std::async(std::launch::async, [this] {
        CRQItemQueue* pSource = nullptr;
        const int result = driver().WaitForQueueItem(30000, pSource, false);
        return result == 1 && pSource == &driver().GetControlQueue();
    });
    ASSERT_TRUE(waitUntil([&] { return driver().GetQueueEvent().getImpl()->waiterCount() == 1; }));
    EXPECT_EQ(unlock(0), 0);
    EXPECT_TRUE(waited.get());
    CRQItem item;
    ASSERT_EQ(driver().GetControlQueue().pop(0, &item), CRQItemQueue::kPopTaken);
    EXPECT_EQ(item.function, CRQItem::qfWakeUp);
}

// A wait that includes the request queue is not woken by an unlock (that would only cost a switch), but the item
// stays for its next look, after the request that wakes it.
TEST_F(CDriverWorkerTest, UnlockLeavesItsItemForAWaitThatIncludesTheRequestQueue)
{
    open(false);
    makeReady(driver());
    auto waited = std::async(std::launch::async, [this] {
        CRQItemQueue* pSource = nullptr;
        const int result = driver().WaitForQueueItem(30000, pSource, true);
        return result == 1 ? pSource : nullptr;
    });
    ASSERT_TRUE(waitUntil([&] { return driver().GetQueueEvent().getImpl()->waiterCount() == 1; }));
    EXPECT_EQ(unlock(0), 0);
    EXPECT_EQ(driver().GetControlQueue().size(), 1U);
    CRQItem request;
    request.function = CRQItem::qfWakeUp;
    ASSERT_EQ(driver().GetRequestQueue().push(request), 0);
    EXPECT_EQ(waited.get(), &driver().GetRequestQueue());
    ASSERT_EQ(driver().GetRequestQueue().pop(0), CRQItemQueue::kPopTaken);
    CRQItemQueue* pSource = nullptr;
    EXPECT_EQ(driver().WaitForQueueItem(0, pSource, true), 1);
    EXPECT_EQ(pSource, &driver().GetControlQueue());
}

// Arrives at the meeting of two threads and returns once both have.
void meetTheOtherThread(std::atomic<int>& arrived)
{
    arrived.fetch_add(1);
    while (arrived.load() < 2) {
        std::this_thread::yield();
    }
}

// The wait and the unlock started together, many times over: whichever comes first, the wait ends with the item.
TEST_F(CDriverWorkerTest, UnlockStartedTogetherWithAWaitForTheControlQueueAloneIsNeverLost)
{
    open(false);
    constexpr int kRounds = 5000;
    int taken = 0;
    for (int round = 0; round < kRounds; ++round) {
        makeReady(driver());
        std::atomic<int> ready{0};
        int result = 0;
        std::thread waiter([&] {
            meetTheOtherThread(ready);
            CRQItemQueue* pSource = nullptr;
            result = driver().WaitForQueueItem(30000, pSource, false);
        });
        meetTheOtherThread(ready);
        const int64_t unlocked = unlock(0);
        waiter.join();
        ASSERT_EQ(unlocked, 0) << round;
        ASSERT_EQ(result, 1) << round;
        while (driver().GetControlQueue().pop(0) == CRQItemQueue::kPopTaken) {
            ++taken;
        }
    }
    EXPECT_EQ(taken, kRounds);
    EXPECT_EQ(driver().GetFreeRequestCount(), kRequestCount);
}

// The worker's waits here last an hour: a stop whose wake-up is lost hangs the test.
constexpr uint64_t kHourMs = 3'600'000;

TEST_F(CDriverWorkerTest, WaitAfterAStopEndsAtOnce)
{
    open(false);
    driver().ShutDownRequestWorker();
    CRQItemQueue* pSource = nullptr;
    EXPECT_EQ(driver().WaitForQueueItem(kHourMs, pSource, true), 2);
    EXPECT_EQ(pSource, nullptr);
}

// The stop and the wait started together on a new driver each round: whether the stop comes before the wait, while
// it resets its event and looks at the queues, or while it sleeps, the wait ends.
TEST_F(CDriverWorkerTest, StopStartedTogetherWithAWaitEndsIt)
{
    constexpr int kRounds = 100;
    open(false);
    for (int round = 0; round < kRounds; ++round) {
        // A stopped driver stays stopped: every round needs a new one.
        m_pDriver.reset();
        TestDriverConfig config;
        config.pLogWriter = &m_logger;
        m_pDriver = std::make_unique<RequestTestDriver<DeliveringTestHead>>(*m_pDevice, config);
        std::atomic<int> ready{0};
        int result = 0;
        std::thread waiter([&] {
            meetTheOtherThread(ready);
            CRQItemQueue* pSource = nullptr;
            result = driver().WaitForQueueItem(kHourMs, pSource, true);
        });
        meetTheOtherThread(ready);
        driver().ShutDownRequestWorker();
        waiter.join();
        ASSERT_EQ(result, 2) << round;
    }
}

TEST_F(CDriverWorkerTest, PushAfterTheWorkerLeftFails)
{
    open();
    driver().ShutDownRequestWorker();
    EXPECT_EQ(driver().QueueRequestResult(0, driver().GetRequest(0), 1), -2);
    EXPECT_EQ(driver().QueueRequestComplete(0, driver().GetRequest(0), 1), -2);
    EXPECT_EQ(driver().PostDeviceControl(dcUpdateSystemSetting, 0, nullptr), 0);
    // A second shut-down is harmless.
    driver().ShutDownRequestWorker();
    EXPECT_FALSE(driver().IsWorkerRunning());
}

TEST_F(CDriverWorkerTest, DeviceControlReachesTheDeviceEndAndSetsItsEvent)
{
    open();
    CEvent done;
    ASSERT_EQ(driver().PostDeviceControl(dcUpdateSystemSetting, 0x1234, &done), 1);
    ASSERT_EQ(done.waitFor(30000), kWaitSignalled);
    EXPECT_EQ(head().m_deviceControls, std::vector<int32_t>{dcUpdateSystemSetting});
    EXPECT_EQ(head().m_lastArguments, std::vector<int64_t>{0x1234});
}

// While the device is removed a request neither reaches the device end nor comes back at once (an application that
// queues it again would spin): it comes back with the device-lost result after a while, and from the arrival on
// requests travel again; one held at the arrival goes on to the device end.
TEST_F(CDriverWorkerTest, RequestsWhileTheDeviceIsRemovedAreHeldThenComeBackLost)
{
    open();
    const auto control = [&](int32_t code) {
        CEvent done;
        ASSERT_EQ(driver().PostDeviceControl(code, 0, &done), 1);
        ASSERT_EQ(done.waitFor(30000), kWaitSignalled);
    };
    control(dcRemoval);
    const int64_t held = single();
    ASSERT_GE(held, 0);
    EXPECT_LT(waitFor(500), 0);
    ASSERT_EQ(waitFor(5000), held);
    EXPECT_EQ(valueText(requestEntry(static_cast<size_t>(held), kRequestResultIndex)), "Device access lost");
    ASSERT_EQ(unlock(static_cast<int>(held)), 0);
    const int64_t heldAtArrival = single();
    ASSERT_GE(heldAtArrival, 0);
    control(dcArrival);
    ASSERT_EQ(waitFor(5000), heldAtArrival);
    EXPECT_EQ(valueText(requestEntry(static_cast<size_t>(heldAtArrival), kRequestResultIndex)), "OK");
    ASSERT_EQ(unlock(static_cast<int>(heldAtArrival)), 0);
    const int64_t after = single();
    ASSERT_GE(after, 0);
    ASSERT_EQ(waitFor(5000), after);
    EXPECT_EQ(valueText(requestEntry(static_cast<size_t>(after), kRequestResultIndex)), "OK");
    ASSERT_EQ(unlock(static_cast<int>(after)), 0);
    EXPECT_EQ(driver().GetFreeRequestCount(), kRequestCount);
}

TEST_F(CDriverWorkerTest, SingleAfterTheWorkerLeftGivesTheRequestBack)
{
    open();
    driver().ShutDownRequestWorker();
    EXPECT_EQ(single(), -2122);
    EXPECT_EQ(lastError().first, -2122);
    EXPECT_NE(lastError().second.find("could not be queued"), std::string::npos) << lastError().second;
    EXPECT_EQ(driver().GetRequestQueue().size(), 0U);
    EXPECT_EQ(driver().GetFreeRequestCount(), kRequestCount);
    EXPECT_EQ(stateOf(0), "Idle");
}

TEST_F(CDriverWorkerTest, ResultQueueOutsideTheQueuesGivesTheRequestBack)
{
    TestDriverConfig config;
    config.resultQueueCount = 2;
    open(true, kRequestCount, config);
    writeValueInt(baseControlEntry(CDriver::kRequestCtrlResultQueue), 1);
    driver().dropLastResultQueue();
    ASSERT_EQ(single(), 0);
    EXPECT_TRUE(waitUntil([&] { return driver().GetFreeRequestCount() == kRequestCount; }));
    EXPECT_EQ(stateOf(0), "Idle");
    EXPECT_EQ(elementCount(0), 0);
    EXPECT_EQ(messagesWith("WorkerThread: Result queue 1 of request 0 is invalid. There are 1 result queues").size(),
              1U);
}

TEST_F(CDriverWorkerTest, TreeFailureInTheWorkerIsLoggedAndTheRequestStillComesBack)
{
    open();
    ASSERT_EQ(single(), 0);
    ASSERT_EQ(waitFor(5000), 0);
    ASSERT_EQ(unlock(0), 0);
    // Request 0 keeps the handle of "Mode" it was bound to; the worker's read of it fails from now on.
    writeValueInt(baseControlEntry(CDriver::kRequestCtrlRequestToUse), 0);
    ASSERT_EQ(zvPropListRemoveComp(baseControlEntry(CDriver::kRequestCtrlMode), 1), 0);
    ASSERT_EQ(single(), 0);
    EXPECT_EQ(waitFor(5000), 0);
    EXPECT_EQ(valueText(requestEntry(0, kRequestResultIndex)), "The request couldn't be processed (internal error)");
    EXPECT_EQ(messagesWith("WorkerThread: ProcessRequest:").size(), 1U);
    // The worker goes on.
    EXPECT_EQ(unlock(0), 0);
    EXPECT_EQ(reset(), 0);
}

TEST_F(CDriverWorkerTest, CompletedRequestIsDeliveredWithoutStatisticsAndLeavesNothingInProcess)
{
    open();
    head().m_completeRequests = true;
    ASSERT_EQ(single(), 0);
    EXPECT_EQ(waitFor(5000), 0);
    EXPECT_EQ(valueInt(statistic(kStatisticsFrameCount)), 0);
    // Nothing is in process any more, so a reset completes at once.
    auto resetDone = std::async(std::launch::async, [&] { return reset(); });
    const bool isDone = resetDone.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!isDone) {
        driver().ShutDownRequestWorker();
    }
    EXPECT_TRUE(isDone);
    EXPECT_EQ(resetDone.get(), 0);
}

// ---- Resets and shut-down, with a device end that holds the requests ----

class CDriverWorkerHoldTest : public ImageRequestTest<HoldingTestHead>
{
protected:
    // After this, requests stay in the request queue: the worker has looked at the inactive head.
    void makeHeadInactive()
    {
        head().m_active = false;
        CEvent done;
        ASSERT_EQ(driver().PostDeviceControl(dcUpdateSystemSetting, 0, &done), 1);
        ASSERT_EQ(done.waitFor(30000), kWaitSignalled);
    }

    void startReset()
    {
        m_resetDone = std::async(std::launch::async, [this] { return reset(); });
    }
    bool isResetDone() { return m_resetDone.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    bool resetEnds()
    {
        return m_resetDone.wait_for(std::chrono::seconds(30)) == std::future_status::ready && m_resetDone.get() == 0;
    }

    void TearDown() override
    {
        if (m_resetDone.valid()) {
            // Releases a reset that is still waiting.
            driver().ShutDownRequestWorker();
            m_resetDone.wait();
        }
        ImageRequestTest<HoldingTestHead>::TearDown();
    }

    std::future<int64_t> m_resetDone;
};

TEST_F(CDriverWorkerHoldTest, ResetWaitsForTheRequestsInProcessAndPoolsEverything)
{
    open();
    // Requests 1 and 2 in process, 0 finished in the result queue, 3 queued.
    ASSERT_EQ(single(), 0);
    ASSERT_EQ(single(), 1);
    ASSERT_EQ(single(), 2);
    ASSERT_TRUE(head().waitForHeld(3));
    head().releaseOne();
    ASSERT_TRUE(waitUntil([&] { return elementCount(0) == 1; }));
    makeHeadInactive();
    ASSERT_EQ(single(), 3);
    EXPECT_EQ(stateOf(3), "Waiting");

    startReset();
    // The queued request and the finished one go back at once.
    EXPECT_TRUE(waitUntil([&] { return driver().GetFreeRequestCount() == 2; }));
    EXPECT_EQ(stateOf(0), "Idle");
    EXPECT_EQ(stateOf(3), "Idle");
    EXPECT_FALSE(isResetDone());
    head().releaseOne();
    EXPECT_TRUE(waitUntil([&] { return driver().GetFreeRequestCount() == 3; }));
    EXPECT_FALSE(isResetDone());
    head().releaseOne();
    EXPECT_TRUE(resetEnds());
    EXPECT_EQ(driver().GetFreeRequestCount(), kRequestCount);
    EXPECT_EQ(elementCount(0), 0);
    EXPECT_EQ(head().m_discardedCount, 1);
    EXPECT_EQ(head().m_deviceControls.back(), dcAbort);
    EXPECT_EQ(head().m_lastArguments, (std::vector<int64_t>{0, 0}));
    // Returned during the reset, neither counts as an error.
    EXPECT_EQ(valueInt(statistic(kStatisticsErrorCount)), 0);
}

TEST_F(CDriverWorkerHoldTest, ResetWithNothingInProcessEndsAWaitAsAbandoned)
{
    open();
    // The last error belongs to the waiting thread.
    auto waiter = std::async(std::launch::async, [this] {
        const int64_t requestNr = waitFor(60000);
        return std::make_pair(requestNr, lastError());
    });
    ASSERT_TRUE(waitUntil([&] { return driver().GetResultQueue(0).getEvent().getImpl()->waiterCount() > 0; }));
    EXPECT_EQ(reset(), 0);
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const auto [result, error] = waiter.get();
    EXPECT_EQ(result, -2135);
    EXPECT_EQ(error, (std::pair<int32_t, std::string>{-2135, "Wait operation has been abandoned"}));
    kelvaneSetLastError(-1, "before");
    EXPECT_EQ(waitFor(0), -2119);
    EXPECT_EQ(lastError(), (std::pair<int32_t, std::string>{-1, "before"}));
}

TEST_F(CDriverWorkerHoldTest, StoppingReleasesAPendingReset)
{
    open();
    ASSERT_EQ(single(), 0);
    ASSERT_TRUE(head().waitForHeld(1));
    startReset();
    ASSERT_TRUE(waitUntil([&] { return head().m_deviceControlCount == 1; }));
    EXPECT_FALSE(isResetDone());
    driver().ShutDownRequestWorker();
    EXPECT_TRUE(resetEnds());
    // The request still held cannot come back any more.
    head().releaseOne();
    EXPECT_EQ(stateOf(0), "Capturing");
}

TEST_F(CDriverWorkerHoldTest, ExitLogCountsTheLostRequests)
{
    open();
    for (int i = 0; i < 7; ++i) {
        const int64_t requestNr = single();
        ASSERT_GE(requestNr, 0);
        ASSERT_TRUE(head().waitForHeld(1));
        head().releaseOne();
        ASSERT_EQ(waitFor(5000), requestNr);
        ASSERT_EQ(unlock(static_cast<int>(requestNr)), 0);
    }
    // One in process at the end, two taken back by a reset.
    ASSERT_GE(single(), 0);
    ASSERT_TRUE(head().waitForHeld(1));
    makeHeadInactive();
    ASSERT_GE(single(), 0);
    ASSERT_GE(single(), 0);
    startReset();
    EXPECT_TRUE(waitUntil([&] { return driver().GetFreeRequestCount() == 3; }));
    driver().ShutDownRequestWorker();
    EXPECT_TRUE(resetEnds());
    const std::vector<std::string> lines = messagesWith("WorkerThread: Leaving thread.");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find("Leaving thread. 1 requests are lost (requests 10(2 deleted, statistics since last call "
                            "to the 'Reset' function of the statistics module: 0 request timed out, 0 aborted, 0 "
                            "incomplete(about 0.000% of missing data within these requests), 0 retransmit commands "
                            "issued), results 7(0 deleted))"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[0][0], 'S');
}

} // namespace
} // namespace zv::test

// The capture thread on the simulated camera: queueing, the hand-off to the displays, result classification,
// counters and events.
#include "captureThreadFixture.h"

#include "Clock.h"
#include "ScopedSeam.h"

#include <wx/init.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace capturetest {
namespace {

bool isErrorResult(int result)
{
    return result < 0;
}

// wxThread needs wxWidgets' base library initialised, as the application does at start.
class WxBaseEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(wxInitialize()); }
    void TearDown() override { wxUninitialize(); }
};
const ::testing::Environment* const s_pWxBase = ::testing::AddGlobalTestEnvironment(new WxBaseEnvironment);

// ---- Hand-off to the displays ----

// Every new request replaces the one waiting: one announcement in total, one skip event per query of the count.
TEST_F(CaptureThreadTest, DisplayThatNeverTakesGetsOneReadyEventAndOneSkipEventPerQuery)
{
    CaptureThread& thread = start(1);
    ASSERT_TRUE(thread.SetLiveMode(true, false));
    ASSERT_TRUE(m_handler.waitForCount(imageSkippedEvent, 1)) << eventSummary(m_handler);
    const size_t firstCount = thread.GetSkippedImageCount();
    // The query re-arms the event: the next skip posts again.
    ASSERT_TRUE(m_handler.waitForCount(imageSkippedEvent, 2)) << eventSummary(m_handler);
    thread.SetLiveMode(false, true);
    ASSERT_TRUE(settle(thread, *m_pCamera));
    const size_t secondCount = thread.GetSkippedImageCount();

    size_t delivered = 0;
    for (const RequestInfoData& info : m_handler.infos())
        delivered += info.result == va::rrOK ? 1 : 0;
    EXPECT_EQ(m_handler.count(imageReadyEvent), 1u);
    EXPECT_EQ(m_handler.count(imageSkippedEvent), 2u);
    EXPECT_GE(firstCount, 1u);
    EXPECT_EQ(firstCount + secondCount, delivered - 1);
    const std::vector<RecordedEvent> skips = m_handler.events(imageSkippedEvent);
    const int settingUsed = m_handler.infos().front().settingUsed;
    EXPECT_NE(settingUsed, -1);
    for (const RecordedEvent& skip : skips)
        EXPECT_EQ(skip.intValue, settingUsed);
    const RecordedEvent ready = m_handler.events(imageReadyEvent).front();
    EXPECT_EQ(ready.pClientData, m_pCamera);
    // The one waiting is the newest; the replaced ones went back to the driver.
    const std::vector<int> pending = CaptureThreadTestAccess(thread).pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(requestFrameNr(*m_pCamera, pending.front()), m_handler.infos().back().frameNr);
    for (int nr = 0; nr < requestCount(*m_pCamera); ++nr)
        EXPECT_EQ(requestState(*m_pCamera, nr), nr == pending.front() ? va::rsReady : va::rsIdle) << nr;
}

TEST_F(CaptureThreadTest, DeeperPendingQueueKeepsTheNewestAndGivesTheOldestFirst)
{
    constexpr unsigned int kDepth = 4;
    setRequestCount(*m_pCamera, 8);
    CaptureThread& thread = start(kDepth);
    ASSERT_TRUE(thread.SetLiveMode(true, false));
    const CaptureThreadTestAccess access(thread);
    size_t mostWaiting = 0;
    ASSERT_TRUE(m_handler.waitUntil([&] {
        mostWaiting = std::max(mostWaiting, access.pending().size());
        return m_handler.count(imageInfoEvent) >= 20;
    })) << eventSummary(m_handler);
    thread.SetLiveMode(false, true);
    ASSERT_TRUE(settle(thread, *m_pCamera));

    EXPECT_LE(mostWaiting, kDepth);
    EXPECT_EQ(m_handler.count(imageReadyEvent), kDepth);
    EXPECT_EQ(m_handler.count(imageSkippedEvent), 1u);
    std::vector<int64_t> deliveredFrames;
    for (const RequestInfoData& info : m_handler.infos())
        if (info.result == va::rrOK)
            deliveredFrames.push_back(info.frameNr);
    const std::vector<int> pending = access.pending();
    ASSERT_EQ(pending.size(), kDepth);
    std::vector<int64_t> pendingFrames;
    for (const int nr : pending)
        pendingFrames.push_back(requestFrameNr(*m_pCamera, nr));
    EXPECT_EQ(pendingFrames, std::vector<int64_t>(deliveredFrames.end() - kDepth, deliveredFrames.end()));

    RequestData shown;
    takeImage(thread, shown);
    EXPECT_EQ(shown.requestNr, pending.front());
    EXPECT_EQ(shown.requestInfo.frameNr, pendingFrames.front());
    takeImage(thread, shown);
    EXPECT_EQ(shown.requestNr, pending[1]);
    EXPECT_EQ(requestState(*m_pCamera, pending.front()), va::rsIdle);
}

// The frame changes the depth with its number of displays while images wait: none may be lost.
TEST_F(CaptureThreadTest, ShallowerPendingQueueReturnsTheOlderWaitingRequests)
{
    setRequestCount(*m_pCamera, 8);
    CaptureThread& thread = start(4);
    ASSERT_TRUE(thread.SetLiveMode(true, false));
    ASSERT_TRUE(m_handler.waitForCount(imageSkippedEvent, 1)) << eventSummary(m_handler);
    thread.SetLiveMode(false, true);
    ASSERT_TRUE(settle(thread, *m_pCamera));
    const std::vector<int> waiting = CaptureThreadTestAccess(thread).pending();
    ASSERT_EQ(waiting.size(), 4u);

    thread.SetPendingImageQueueDepth(1);
    EXPECT_EQ(CaptureThreadTestAccess(thread).pending(), std::vector<int>{waiting.back()});
    for (size_t i = 0; i + 1 < waiting.size(); ++i)
        EXPECT_EQ(requestState(*m_pCamera, waiting[i]), va::rsIdle) << waiting[i];
    RequestData shown;
    takeImage(thread, shown);
    EXPECT_EQ(shown.requestNr, waiting.back());
    // Live again, every request is available to the driver: nothing stayed locked.
    ASSERT_TRUE(thread.SetLiveMode(true, false));
    const size_t before = m_handler.count(imageInfoEvent);
    EXPECT_TRUE(m_handler.waitForCount(imageInfoEvent, before + 16)) << eventSummary(m_handler);
}

// ---- Queueing ----

struct QueueDepthCase
{
    const char* name;
    int captureQueueDepth;
    int requestCount;
    // A single request before live mode: it comes back while no request is counted in flight.
    bool isSingleFirst;
    int expectedMostInFlight;
};

class CaptureQueueDepth : public CaptureThreadTest, public ::testing::WithParamInterface<QueueDepthCase>
{
};

TEST_P(CaptureQueueDepth, KeepsAtMostTheDepthInFlight)
{
    const QueueDepthCase& c = GetParam();
    setRequestCount(*m_pCamera, c.requestCount);
    // Requests stay at the driver a while, so that the queue fills up.
    setFrameDelay(*m_pCamera, 5000);
    CaptureThread& thread = start(1);
    thread.SetCaptureQueueDepth(c.captureQueueDepth);
    if (c.isSingleFirst) {
        ASSERT_EQ(thread.RequestSingle(false), 0);
        ASSERT_TRUE(m_handler.waitForCount(imageInfoEvent, 1));
        ASSERT_TRUE(settle(thread, *m_pCamera));
    }
    RequestData shown;
    ASSERT_TRUE(thread.SetLiveMode(true, false));
    const CaptureThreadTestAccess access(thread);
    int mostAtDriver = 0;
    int mostCounted = 0;
    ASSERT_TRUE(m_handler.waitUntil([&] {
        mostAtDriver = std::max(mostAtDriver, requestsAtDriver(*m_pCamera));
        mostCounted = std::max(mostCounted, access.requestsInFlight());
        // A display that takes images, so that requests keep circulating.
        if (m_handler.count(imageReadyEvent) > 0)
            takeImage(thread, shown);
        return m_handler.count(imageInfoEvent) >= 30;
    })) << eventSummary(m_handler);
    EXPECT_TRUE(thread.GetLiveMode()) << eventSummary(m_handler);
    EXPECT_EQ(m_handler.count(liveModeAborted), 0u) << eventSummary(m_handler);
    EXPECT_LE(mostAtDriver, c.expectedMostInFlight);
    EXPECT_LE(mostCounted, c.expectedMostInFlight);
    EXPECT_GE(mostCounted, c.expectedMostInFlight - 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptureQueueDepth,
                         ::testing::Values(QueueDepthCase{"NoLimitFillsUntilTheDriverHasNoFreeRequest", 0, 6, false, 6},
                                           QueueDepthCase{"DepthThree", 3, 8, false, 3},
                                           QueueDepthCase{"DepthThreeAfterASingleRequest", 3, 8, true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptureThreadTest, MultiFrameSequenceStopsAfterItsLastRequest)
{
    setRequestCount(*m_pCamera, 8);
    CaptureThread& thread = start(1);
    thread.SetMultiFrameSequenceSize(5);
    ASSERT_TRUE(thread.SetLiveMode(true, false));
    ASSERT_TRUE(m_handler.waitForCount(sequenceReadyEvent, 1)) << eventSummary(m_handler);
    EXPECT_FALSE(thread.GetLiveMode());
    ASSERT_TRUE(settle(thread, *m_pCamera));

    EXPECT_EQ(m_handler.events(sequenceReadyEvent).front().intValue, 2);
    EXPECT_EQ(m_handler.count(sequenceReadyEvent), 1u);
    EXPECT_EQ(m_handler.count(imageInfoEvent), 5u);
    const CaptureThreadTestAccess access(thread);
    EXPECT_EQ(access.requestsQueuedTotal(), 5u);
    EXPECT_EQ(access.imagesReceived(), 5u);
}

// Requests returning to a thread that is not the active one go back at once, unreported and uncounted.
TEST_F(CaptureThreadTest, InactiveThreadReturnsItsRequestsSilently)
{
    va::Device& second = device(vexlortest::kSecondCameraSerial);
    prepare(second);
    RecordingEventTarget secondHandler;
    CaptureThread& first = start(*m_pCamera, m_handler);
    start(second, secondHandler);
    const va::Statistics statistics(m_pCamera);
    ASSERT_TRUE(first.SetLiveMode(true, false));
    ASSERT_TRUE(m_handler.waitUntil([&] { return statistics.frameCount.read() >= 12; }));
    first.SetLiveMode(false, true);
    ASSERT_TRUE(settle(first, *m_pCamera));

    EXPECT_TRUE(m_handler.all().empty()) << eventSummary(m_handler);
    EXPECT_TRUE(secondHandler.all().empty()) << eventSummary(secondHandler);
    EXPECT_EQ(CaptureThreadTestAccess(first).imagesReceived(), 0u);
    for (int nr = 0; nr < requestCount(*m_pCamera); ++nr)
        EXPECT_EQ(requestState(*m_pCamera, nr), va::rsIdle) << nr;
}

// ---- Results ----

TEST_F(CaptureThreadTest, RequestThatTimedOutIsReportedAndReturned)
{
    setFrameDelay(*m_pCamera, 300000);
    tc::writeInt32(baseSettingEntry(*m_pCamera, "ImageRequestTimeout_ms"), 50);
    CaptureThread& thread = start(1);
    ASSERT_EQ(thread.RequestSingle(false), 0);
    ASSERT_TRUE(m_handler.waitForCount(imageTimeoutEvent, 1)) << eventSummary(m_handler);
    ASSERT_TRUE(settle(thread, *m_pCamera));

    // A request the driver did not process may also report its processing skipped.
    const std::vector<RecordedEvent> events = m_handler.all();
    ASSERT_GE(events.size(), 2u) << eventSummary(m_handler);
    EXPECT_EQ(events[0].type, imageInfoEvent);
    EXPECT_EQ(events[0].pInfo->result, va::rrTimeout);
    EXPECT_EQ(events[1].type, imageTimeoutEvent);
    EXPECT_EQ(m_handler.count(imageReadyEvent), 0u);
    EXPECT_TRUE(CaptureThreadTestAccess(thread).pending().empty());
    for (int nr = 0; nr < requestCount(*m_pCamera); ++nr)
        EXPECT_EQ(requestState(*m_pCamera, nr), va::rsIdle) << nr;
}

// The setting of the only request in flight goes while the request waits for its image: the driver returns it
// with an error result.
TEST_F(CaptureThreadTest, ErrorResultWhileLiveEndsLiveModeWithTheResultText)
{
    setFrameDelay(*m_pCamera, 300000);
    int32_t hSetting = -1;
    ASSERT_EQ(DMR_CreateSetting(m_pCamera->hDrv(), "Doomed", "Base", &hSetting), 0) << quandortest::lastErrorText();
    va::ImageRequestControl(m_pCamera).setting.writeS("Doomed");
    CaptureThread& thread = start(1);
    thread.SetCaptureQueueDepth(1);
    ASSERT_TRUE(thread.SetLiveMode(true, false));
    ASSERT_EQ(zvPropListDelete(tc::getHandleParam(static_cast<HOBJ>(hSetting), pidListHandle), 1), 0);
    ASSERT_TRUE(m_handler.waitForCount(liveModeAborted, 1)) << eventSummary(m_handler);
    EXPECT_FALSE(thread.GetLiveMode());
    ASSERT_TRUE(settle(thread, *m_pCamera));

    ASSERT_EQ(m_handler.count(imageInfoEvent), 1u) << eventSummary(m_handler);
    EXPECT_TRUE(isErrorResult(m_handler.infos().front().result));
    EXPECT_EQ(m_handler.count(liveModeAborted), 1u) << eventSummary(m_handler);
    EXPECT_EQ(m_handler.events(liveModeAborted).front().text, "The request couldn't be processed (internal error)");
    EXPECT_EQ(thread.GetLastFailureText(), "The request couldn't be processed (internal error)");
    EXPECT_EQ(m_handler.count(imageReadyEvent), 0u);
    for (int nr = 0; nr < requestCount(*m_pCamera); ++nr)
        EXPECT_EQ(requestState(*m_pCamera, nr), va::rsIdle) << nr;
}

// ---- Counters ----

// Ten valid images of which the display was told of five: the smoothed share moves a tenth of the way to 50 %.
TEST_F(CaptureThreadTest, ShareOfImagesSentToTheDisplayIsSmoothed)
{
    CaptureThread& thread = start(1);
    RequestData shown;
    for (size_t i = 1; i <= 10; ++i) {
        ASSERT_EQ(thread.RequestSingle(false), 0);
        ASSERT_TRUE(m_handler.waitForCount(imageInfoEvent, i));
        ASSERT_TRUE(settle(thread, *m_pCamera));
        // Taking every second image: the next one finds the slot empty and is announced.
        if (i % 2 == 0)
            takeImage(thread, shown);
    }
    EXPECT_EQ(m_handler.count(imageReadyEvent), 5u);
    EXPECT_DOUBLE_EQ(thread.GetPercentageOfImagesSentToDisplay(), 95.0);
    // The counts start again: nothing since the last query counts as everything.
    EXPECT_DOUBLE_EQ(thread.GetPercentageOfImagesSentToDisplay(), 0.9 * 95.0 + 10.0);
}

// The clock of the viewer, moving 10 ms at each look, from any thread.
class SteppingClock : public Clock
{
public:
    int64_t nowUs() const override { return m_nowUs += 10000; }
    void sleepMs(unsigned long ms) override
    {
        std::scoped_lock lock(m_mutex);
        m_sleepsMs.push_back(ms);
    }
    std::vector<unsigned long> sleepsMs() const
    {
        std::scoped_lock lock(m_mutex);
        return m_sleepsMs;
    }

private:
    mutable std::atomic<int64_t> m_nowUs{0};
    // Guards m_sleepsMs.
    mutable std::mutex m_mutex;
    std::vector<unsigned long> m_sleepsMs;
};

TEST_F(CaptureThreadTest, BurstOfRequestsYieldsTenMillisecondsAfterSixtyOnTheClock)
{
    SteppingClock clock;
    const ScopedClock installed(clock);
    setRequestCount(*m_pCamera, 16);
    CaptureThread& thread = start(1);
    ASSERT_TRUE(thread.SetLiveMode(true, false));
    ASSERT_TRUE(m_handler.waitUntil([&] { return !clock.sleepsMs().empty(); })) << eventSummary(m_handler);
    // Before the clock goes: the loop takes the installed clock at every turn.
    stop(thread);
    for (const unsigned long sleep : clock.sleepsMs())
        EXPECT_EQ(sleep, 10u);
}

} // namespace
} // namespace capturetest

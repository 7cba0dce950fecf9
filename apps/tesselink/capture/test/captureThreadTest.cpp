// The capture thread on the simulated camera: queueing, the hand-off to the displays, result classification,
// counters and events.
#include "captureThreadFixture.h"

#include "Clock.h"
#include "JpegDecoder.h"
#include "ScopedSeam.h"
#include "ScriptedUserPrompt.h"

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
        // Under the main lock the loop queues nothing: a scan of the states counts no request twice.
        mostAtDriver = std::max(mostAtDriver, access.underMainLock([&] { return requestsAtDriver(*m_pCamera); }));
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

// The driver's start refuses: DMR_AcquisitionStart passes on what its method answers.
int refuseToStart(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return DEV_ACCESS_DENIED;
}

// The simulated camera's acquisition start, replaced in its place (the device manager keeps the handle it bound
// when the device opened) by one that refuses.
void refuseAcquisitionStart(va::Device& dev)
{
    const int hStart = va::ComponentLocator(dev.hDrv()).findComponent("AcquisitionStart@i");
    ASSERT_NE(hStart, -1);
    const HOBJ hList = static_cast<HOBJ>(va::Component(hStart).parent().hObj());
    vexlortest::removeComponent(static_cast<HOBJ>(hStart));
    ASSERT_EQ(tc::registerMethod(tc::listOf(hList), "AcquisitionStart@i", refuseToStart, nullptr, cfReadAccess,
                                 static_cast<uint32_t>(hStart) & tc::kIndexMask),
              static_cast<HOBJ>(hStart));
}

struct RefusedStartCase
{
    const char* name;
    // Whether the device reports its registers invalid (DeviceRegistersValid 0).
    bool hasInvalidRegisters;
};

class RefusedAcquisitionStart : public CaptureThreadTest, public ::testing::WithParamInterface<RefusedStartCase>
{
};

// Answers from a script and notes, for each message box, whether the capture thread could go on meanwhile.
class LockWatchingPrompt : public UserPrompt
{
public:
    LockWatchingPrompt(UserPrompt& answers, std::function<bool()> isLockFree)
        : m_answers(answers), m_isLockFree(std::move(isLockFree))
    {
    }
    int message(const wxString& text, const wxString& caption, long style, wxWindow* pParent) override
    {
        m_wasLockFree.push_back(m_isLockFree());
        return m_answers.message(text, caption, style, pParent);
    }
    long number(const wxString& message, const wxString& prompt, const wxString& caption, long value, long min,
                long max, wxWindow* pParent) override
    {
        return m_answers.number(message, prompt, caption, value, min, max, pParent);
    }
    wxString text(const wxString& message, const wxString& caption, const wxString& defaultValue,
                  wxWindow* pParent) override
    {
        return m_answers.text(message, caption, defaultValue, pParent);
    }
    int choice(const wxString& message, const wxString& caption, const wxArrayString& choices, int initialSelection,
               wxWindow* pParent) override
    {
        return m_answers.choice(message, caption, choices, initialSelection, pParent);
    }
    wxString file(const wxString& message, const wxString& defaultPath, const wxString& defaultFile,
                  const wxString& wildcard, int flags, wxWindow* pParent) override
    {
        return m_answers.file(message, defaultPath, defaultFile, wildcard, flags, pParent);
    }
    wxString directory(const wxString& message, const wxString& defaultPath, long style, wxWindow* pParent) override
    {
        return m_answers.directory(message, defaultPath, style, pParent);
    }
    long colour(const wxString& caption, long initialRgb, wxWindow* pParent) override
    {
        return m_answers.colour(caption, initialRgb, pParent);
    }
    wxString font(const wxString& caption, const wxString& initialFont, wxWindow* pParent) override
    {
        return m_answers.font(caption, initialFont, pParent);
    }

    std::vector<bool> m_wasLockFree;

private:
    UserPrompt& m_answers;
    std::function<bool()> m_isLockFree;
};

TEST_P(RefusedAcquisitionStart, IsReportedToTheUserAndLiveModeStaysOff)
{
    const HOBJ hValid = vexlortest::addProperty(fixtureList(*m_pCamera), "DeviceRegistersValid", tc::kTypeInt32);
    tc::writeInt32(hValid, 0);
    const va::EnumPropertyI<va::TBoolean> registersValid(static_cast<int>(hValid));
    refuseAcquisitionStart(*m_pCamera);
    CaptureThread& thread = start(1);
    if (GetParam().hasInvalidRegisters)
        thread.SetDeviceRegistersValid(&registersValid);
    ScriptedUserPrompt prompt;
    const CaptureThreadTestAccess access(thread);
    LockWatchingPrompt watching(prompt, [&] { return access.isMainLockTakenSoon(); });
    const ScopedPrompt installed(watching);
    prompt.expectMessage(wxOK, "calling 'AcquisitionStart' did fail for the following reason");

    EXPECT_FALSE(thread.SetLiveMode(true, true));
    EXPECT_FALSE(thread.GetLiveMode());
    // The box is modal: the loop must not wait for the user.
    EXPECT_EQ(watching.m_wasLockFree, std::vector<bool>{true});
    ASSERT_EQ(prompt.asked().size(), 1u);
    const ScriptedUserPrompt::Question& question = prompt.asked().front();
    EXPECT_EQ(question.caption, "Failed To Start Acquisition");
    const wxString hint = GetParam().hasInvalidRegisters
                              ? "Your device currently reports to be in an invalid state(the 'DeviceRegistersValid' "
                                "property is 'False'). Resolving this may fix the current problem!\n\n"
                              : "";
    EXPECT_EQ(question.message,
              "Failed To Start Acquisition\n\nContinuous acquisition not started as calling 'AcquisitionStart' did "
              "fail for the following reason:\n\nDEV_ACCESS_DENIED(Calling function 'AcquisitionStart@i' returned "
              "-2140)!\n\n" +
                  hint + "More information can be found in the *.log-file or the debug output.");
    thread.SetDeviceRegistersValid(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedAcquisitionStart,
                         ::testing::Values(RefusedStartCase{"WithTheRegisterHint", true},
                                           RefusedStartCase{"WithoutRegisterReference", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The frame's calls beside the loop ----

// Unpacks nothing: the locks around the unpacking are under test here, not the decoding.
class RefusingJpegDecoder : public JpegDecoder
{
public:
    bool decode(const void* pData, size_t size, RequestData&) const override
    {
        m_calls += pData != nullptr && size > 0 ? 1 : 0;
        return false;
    }
    mutable std::atomic<int> m_calls{0};
};

// What the frame does on the GUI thread, all at once with the loop, for a few hundred requests: afterwards every
// request is back with the driver or with its holder. (Built with -DZV_SANITIZE=thread this races for real.)
TEST_F(CaptureThreadTest, FrameCallsBesideTheLoopLoseNoRequest)
{
    tc::writeInt32(baseSettingEntry(*m_pCamera, "BufferPartCount"), 2);
    setRequestCount(*m_pCamera, 8);
    const RefusingJpegDecoder decoder;
    CaptureThread& thread = start(*m_pCamera, m_handler, 2, &decoder);
    thread.SetContinuousRecording(true);
    ASSERT_TRUE(thread.SetRecordMode(true));
    ASSERT_TRUE(thread.SetLiveMode(true, false));
    RequestData shown;
    int round = 0;
    int lostShown = 0;
    ASSERT_TRUE(m_handler.waitUntil([&] {
        ++round;
        takeImage(thread, shown, round % 3 == 0 ? idrmRecordedSequence : idrmDefault);
        // The driver must not have the request the display shows: it would write into the pixels shown.
        if (shown.requestNr >= 0 && requestState(*m_pCamera, shown.requestNr) != va::rsReady)
            ++lostShown;
        thread.SetBufferPartIndex(round % 2);
        thread.GetSkippedImageCount();
        thread.GetPercentageOfImagesSentToDisplay();
        std::vector<wxString> lines;
        thread.GetImageInfo(lines);
        thread.DisplaySequenceRequest(static_cast<size_t>(round % 5));
        thread.GetSequenceState();
        if (round % 40 == 0)
            thread.SetPendingImageQueueDepth(static_cast<unsigned int>(1 + (round / 40) % 3));
        // More requests, as the frame asks for more displays: both threads refresh the request objects.
        if (round == 60)
            setRequestCount(*m_pCamera, 12);
        return m_handler.count(imageInfoEvent) >= 300;
    })) << eventSummary(m_handler);
    thread.SetLiveMode(false, true);
    EXPECT_EQ(m_handler.count(liveModeAborted), 0u) << eventSummary(m_handler);
    EXPECT_GT(decoder.m_calls, 0);
    EXPECT_EQ(lostShown, 0);

    // The display gives its request back, as the frame does before it closes the device.
    thread.UnlockRequest(shown.requestNr, false);
    stop(thread);
    for (int nr = 0; nr < requestCount(*m_pCamera); ++nr)
        EXPECT_EQ(requestState(*m_pCamera, nr), va::rsIdle) << nr;
}

// A capture setting of the camera that is gone: requests of it cannot be queued.
void selectDeletedSetting(va::Device& dev)
{
    int32_t hSetting = -1;
    ASSERT_EQ(DMR_CreateSetting(dev.hDrv(), "Gone", "Base", &hSetting), 0) << quandortest::lastErrorText();
    va::ImageRequestControl(&dev).setting.writeS("Gone");
    ASSERT_EQ(zvPropListDelete(tc::getHandleParam(static_cast<HOBJ>(hSetting), pidListHandle), 1), 0);
}

TEST_F(CaptureThreadTest, LiveStartWhoseRequestsCannotBeQueuedIsReported)
{
    selectDeletedSetting(*m_pCamera);
    CaptureThread& thread = start(1);
    ScriptedUserPrompt prompt;
    const ScopedPrompt installed(prompt);
    prompt.expectMessage(wxOK, "Continuous acquisition not started as queuing requests did fail");
    EXPECT_FALSE(thread.SetLiveMode(true, true));
    ASSERT_EQ(prompt.asked().size(), 1u);
    EXPECT_EQ(prompt.asked().front().caption, "Failed To Start Acquisition");
    EXPECT_TRUE(prompt.asked().front().message.EndsWith(
        "!\n\nMore information can be found in the *.log-file or the debug output.\n"))
        << prompt.asked().front().message;
}

// The request in flight comes back fine; the next one cannot be queued.
TEST_F(CaptureThreadTest, RefillThatFailsWhileLiveEndsLiveMode)
{
    setFrameDelay(*m_pCamera, 300000);
    CaptureThread& thread = start(1);
    thread.SetCaptureQueueDepth(1);
    ASSERT_TRUE(thread.SetLiveMode(true, false));
    selectDeletedSetting(*m_pCamera);
    ASSERT_TRUE(m_handler.waitForCount(liveModeAborted, 1)) << eventSummary(m_handler);
    EXPECT_FALSE(thread.GetLiveMode());
    EXPECT_EQ(m_handler.infos().front().result, va::rrOK);
    EXPECT_TRUE(m_handler.events(liveModeAborted)
                    .front()
                    .text.StartsWith(
                        "Continuous acquisition terminated as queuing requests did fail for the following reason:\n\n"))
        << m_handler.events(liveModeAborted).front().text;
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

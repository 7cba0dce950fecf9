// Recording into RAM with the capture thread on the simulated camera: fixed-length recordings that hold the
// requests or copies of them, continuous recording, the restart question and the return of recorded requests.
#include "captureThreadFixture.h"

#include "ScopedSeam.h"
#include "ScriptedUserPrompt.h"

#include <set>

namespace capturetest {
namespace {

// The type is long long so that products such as 4096 * kMiB, which is 2^32, are not calculated in
// a 32-bit int and overflow.
constexpr long long kMiB = 1024 * 1024;

// Adds to the thread fixture the two steps these tests share: running one recording to its own
// end, and reading back which requests it holds. The tests then compare those numbers with the
// state the driver reports.
class CaptureRecordingTest : public CaptureThreadTest
{
protected:
    // Records until the recording ends by itself; the sequenceReadyEvent number.
    int record(CaptureThread& thread)
    {
        // Record mode goes on before live mode, so the images of this live run are recorded from
        // the first one.
        EXPECT_TRUE(thread.SetRecordMode(true));
        EXPECT_TRUE(thread.SetLiveMode(true, false));
        // The handler's count is cumulative, so this waits for the first recording of a test. A
        // test that records again has to wait for a count of 2 itself, as RecordingRestart does.
        EXPECT_TRUE(m_handler.waitForCount(sequenceReadyEvent, 1)) << eventSummary(m_handler);
        // Nothing here switched live mode off: the recording has to do that when it is finished.
        EXPECT_FALSE(thread.GetLiveMode());
        EXPECT_TRUE(settle(thread, *m_pCamera));
        const std::vector<RecordedEvent> ends = m_handler.events(sequenceReadyEvent);
        // -1 stands for no event at all. It differs from the 0 and 1 the tests expect, so a
        // timeout can't pass as a finished recording.
        return ends.empty() ? -1 : ends.back().intValue;
    }
    // The request numbers in recorded order, the oldest first. The access helper is built from a
    // non-const thread, hence the cast; the sequence is just read.
    std::vector<int> recordedRequests(const CaptureThread& thread) const
    {
        std::vector<int> numbers;
        for (const CaptureThreadTestAccess::Entry& entry :
             CaptureThreadTestAccess(const_cast<CaptureThread&>(thread)).sequence())
            numbers.push_back(entry.requestNr);
        return numbers;
    }
};

// No sequence size is set, so the recording ends when the four requests of the camera are used up.
// The entries then are the requests themselves, which stay locked and can't be filled again.
TEST_F(CaptureRecordingTest, RecordingOfTheRequestCountHoldsTheRequests)
{
    CaptureThread& thread = start(1);
    EXPECT_EQ(record(thread), 0);
    // One information event came for each of the four recorded images.
    EXPECT_EQ(m_handler.count(imageInfoEvent), 4u);
    const std::vector<CaptureThreadTestAccess::Entry> sequence = CaptureThreadTestAccess(thread).sequence();
    ASSERT_EQ(sequence.size(), 4u);
    std::set<int> numbers;
    for (const CaptureThreadTestAccess::Entry& entry : sequence) {
        EXPECT_FALSE(entry.hasCopy);
        // rsReady means that the request still holds its image; one given back to the driver would
        // be rsIdle.
        EXPECT_EQ(requestState(*m_pCamera, entry.requestNr), va::rsReady) << entry.requestNr;
        numbers.insert(entry.requestNr);
    }
    // A set drops duplicates, so four numbers prove four different requests.
    EXPECT_EQ(numbers.size(), 4u);
    const CaptureThread::SequenceState state = thread.GetSequenceState();
    EXPECT_EQ(state.size, 4u);
    EXPECT_EQ(state.position, 0u);
}

// A free-memory figure and how a recording of ten images has to end with it.
struct CopyCase
{
    const char* name;
    // What the free-memory probe tells, bytes; negative: unknown.
    long long freeBytes;
    // The number sent with sequenceReadyEvent: 0 when the wanted size was reached, 1 when low
    // memory ended the recording early.
    int sequenceEnd;
    // Expected length of the recording. Low memory still leaves one entry, not an empty recording.
    size_t entries;
};

class RecordingCopies : public CaptureRecordingTest, public ::testing::WithParamInterface<CopyCase>
{
};

TEST_P(RecordingCopies, BeyondTheRequestCountCopiesUntilDoneOrMemoryIsLow)
{
    const CopyCase& c = GetParam();
    CaptureThread& thread = start(1);
    // Ten images are more than the four requests, so the recording can't hold the requests and has
    // to copy. Size and probe are set before live mode starts.
    thread.SetRecordSequenceSize(10);
    thread.SetFreeMemoryProbe([freeBytes = c.freeBytes] { return freeBytes; });
    EXPECT_EQ(record(thread), c.sequenceEnd);

    const std::vector<CaptureThreadTestAccess::Entry> sequence = CaptureThreadTestAccess(thread).sequence();
    ASSERT_EQ(sequence.size(), c.entries);
    // The pixel addresses of the driver's own requests, collected to show below that no recorded
    // copy points into them.
    std::set<const void*> requestPixels;
    for (int nr = 0; nr < requestCount(*m_pCamera); ++nr)
        requestPixels.insert(tc::readPointer(static_cast<HOBJ>(
            va::ComponentLocator(
                static_cast<int>(driverList(*m_pCamera, dltRequest, ("Entry " + std::to_string(nr)).c_str())), "Image")
                .findComponent("Data"))));
    // Starts below every valid frame number, so a first frame with number 0 passes too. From there
    // the numbers have to rise strictly, which rules out a frame recorded twice or out of order.
    int64_t previousFrame = -1;
    for (const CaptureThreadTestAccess::Entry& entry : sequence) {
        ASSERT_TRUE(entry.hasCopy);
        const ImageBuffer* pImage = entry.image.getBuffer();
        ASSERT_NE(pImage, nullptr);
        EXPECT_EQ(pImage->iWidth, kImageWidth);
        EXPECT_EQ(pImage->iHeight, kImageHeight);
        const void* const pPixels = pImage->vpData;
        ASSERT_NE(pPixels, nullptr);
        EXPECT_EQ(requestPixels.count(pPixels), 0u) << "a copy shares a request's pixels";
        EXPECT_GT(entry.frameNr, previousFrame);
        previousFrame = entry.frameNr;
    }
}

// With 400 MiB free the recording stops after one copy, with 4096 MiB it reaches all ten. A probe
// that answers -1 must not be taken for a tiny amount of memory: it also gives ten.
INSTANTIATE_TEST_SUITE_P(Cases, RecordingCopies,
                         ::testing::Values(CopyCase{"EnoughMemory", 4096 * kMiB, 0, 10},
                                           CopyCase{"LowMemory", 400 * kMiB, 1, 1},
                                           CopyCase{"UnknownMemoryIsNeverLow", -1, 0, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// The requests themselves, as a rolling window: the newest of them stay, capture-queue-depth of them circulate.
TEST_F(CaptureRecordingTest, ContinuousRecordingKeepsTheNewestRequestsAndLeavesTheQueueItsDepth)
{
    // Images of 64 pixels keep 512 requests small and quick to fill.
    setImage(*m_pCamera, 8, 8, ibpfMono8);
    setRequestCount(*m_pCamera, 512);
    CaptureThread& thread = start(1);
    // Twelve requests are kept for the queue, which leaves 512 - 12 = 500 for the recording. The
    // size checked below follows from these two numbers.
    thread.SetCaptureQueueDepth(12);
    thread.SetContinuousRecording(true);
    ASSERT_TRUE(thread.SetRecordMode(true));
    ASSERT_TRUE(thread.SetLiveMode(true, false));
    const CaptureThreadTestAccess access(thread);
    // Sampled whenever the wait below evaluates its condition, so it is the highest value seen
    // there, not a complete record.
    int mostInFlight = 0;
    ASSERT_TRUE(m_handler.waitUntil(
        [&] {
            mostInFlight = std::max(mostInFlight, access.requestsInFlight());
            // 600 images are 100 more than the window holds, so the oldest entries must have been
            // dropped and their requests queued again by then.
            return m_handler.count(imageInfoEvent) >= 600;
        },
        4 * kWaitTimeoutMs))
        << eventSummary(m_handler);
    // A continuous recording doesn't end by itself; it has to be stopped before the sequence can
    // be compared.
    thread.SetLiveMode(false, true);
    ASSERT_TRUE(settle(thread, *m_pCamera));

    EXPECT_LE(mostInFlight, 12);
    EXPECT_EQ(m_handler.count(liveModeAborted), 0u) << eventSummary(m_handler);
    const std::vector<int> sequence = recordedRequests(thread);
    ASSERT_EQ(sequence.size(), 500u);
    std::vector<int64_t> frames;
    for (const int nr : sequence) {
        EXPECT_EQ(requestState(*m_pCamera, nr), va::rsReady) << nr;
        // The frame number is read from the request, not from the entry: a recorded request that
        // had been queued again would show a newer frame here.
        frames.push_back(requestFrameNr(*m_pCamera, nr));
    }
    // Failed requests are reported as well but are left out here, so that the comparison covers
    // good images alone.
    std::vector<int64_t> delivered;
    for (const RequestInfoData& info : m_handler.infos())
        if (info.result == va::rrOK)
            delivered.push_back(info.frameNr);
    // The window has to be exactly the last 500 good images in order of delivery, without a gap.
    EXPECT_EQ(frames, std::vector<int64_t>(delivered.end() - 500, delivered.end()));
}

// The parameter is the number handed to start(), the pending depth; the display's request has to
// survive with one image waiting and with two.
class ContinuousRecordingShown : public CaptureRecordingTest, public ::testing::WithParamInterface<unsigned int>
{
};

// A display that stays on one image while the rolling window moves past it: its request stays locked.
TEST_P(ContinuousRecordingShown, RequestOfTheDisplayStaysWithTheDisplay)
{
    // With eight requests, the 20 further images awaited below mean that requests were used more
    // than twice over on average. A shown request that wasn't held back would be filled again.
    setRequestCount(*m_pCamera, 8);
    CaptureThread& thread = start(GetParam());
    thread.SetContinuousRecording(true);
    ASSERT_TRUE(thread.SetRecordMode(true));
    ASSERT_TRUE(thread.SetLiveMode(true, false));
    ASSERT_TRUE(m_handler.waitForCount(imageReadyEvent, 1)) << eventSummary(m_handler);
    RequestData shown;
    takeImage(thread, shown);
    const size_t taken = m_handler.count(imageInfoEvent);
    ASSERT_TRUE(m_handler.waitForCount(imageInfoEvent, taken + 20)) << eventSummary(m_handler);
    thread.SetLiveMode(false, true);
    ASSERT_TRUE(settle(thread, *m_pCamera));

    // Still locked, although the window has moved on.
    EXPECT_EQ(requestState(*m_pCamera, shown.requestNr), va::rsReady);
    const std::vector<int> recorded = recordedRequests(thread);
    // The request has left the recording and belongs to the display alone. That is why the plain
    // unlock below returns it to the driver, which it would not do for a recorded request.
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), shown.requestNr), 0);
    thread.UnlockRequest(shown.requestNr, false);
    EXPECT_EQ(requestState(*m_pCamera, shown.requestNr), va::rsIdle);
}

INSTANTIATE_TEST_SUITE_P(PendingDepth, ContinuousRecordingShown, ::testing::Values(1u, 2u));

// The answer to the restart question and whether the old recording has to survive it.
struct RestartCase
{
    const char* name;
    int answer;
    bool isKept;
};

class RecordingRestart : public CaptureRecordingTest, public ::testing::WithParamInterface<RestartCase>
{
};

TEST_P(RecordingRestart, LiveStartOverRecordedImagesAsksFirst)
{
    CaptureThread& thread = start(1);
    // Three images fit into the four requests, and the 3 reappears in the text of the question.
    thread.SetRecordSequenceSize(3);
    ASSERT_EQ(record(thread), 0);
    const std::vector<int> recorded = recordedRequests(thread);
    ASSERT_EQ(recorded.size(), 3u);
    // Frame numbers are saved before the restart because request numbers are used again; they
    // alone tell an old image from a new one.
    std::vector<int64_t> recordedFrames;
    for (const int nr : recorded)
        recordedFrames.push_back(requestFrameNr(*m_pCamera, nr));

    ScriptedUserPrompt prompt;
    // Declared after the prompt, so it is destroyed first and never outlives the object it refers
    // to.
    const ScopedPrompt installed(prompt);
    prompt.expectMessage(GetParam().answer);
    // Live mode starts with either answer; the answer decides about the recording, not about the
    // start.
    ASSERT_TRUE(thread.SetLiveMode(true, true));
    ASSERT_EQ(prompt.asked().size(), 1u);
    EXPECT_EQ(prompt.asked().front().caption, "Warning");
    EXPECT_EQ(prompt.asked().front().message,
              "Restarts the image recording. All current recorded images (3) will be lost. Check 'Settings -> Silent "
              "recording' to get rid of this and other questions.");
    // After a refusal live mode runs without recording, so nothing ends it and the test has to.
    // The frames must be the same as before.
    if (GetParam().isKept) {
        thread.SetLiveMode(false, true);
        ASSERT_TRUE(settle(thread, *m_pCamera));
        std::vector<int64_t> frames;
        for (const int nr : recordedRequests(thread))
            frames.push_back(requestFrameNr(*m_pCamera, nr));
        EXPECT_EQ(frames, recordedFrames);
    } else {
        // record() already saw the first event, so the end of the second recording is number 2.
        ASSERT_TRUE(m_handler.waitForCount(sequenceReadyEvent, 2)) << eventSummary(m_handler);
        ASSERT_TRUE(settle(thread, *m_pCamera));
        const std::vector<int> again = recordedRequests(thread);
        ASSERT_EQ(again.size(), 3u);
        // Even the first image of the new recording is later than the last of the old one.
        EXPECT_GT(requestFrameNr(*m_pCamera, again.front()), recordedFrames.back());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordingRestart,
                         ::testing::Values(RestartCase{"NoKeepsTheRecording", wxNO, true},
                                           RestartCase{"YesRecordsAgain", wxYES, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptureRecordingTest, RecordedImageBeyondTheEndShowsTheLast)
{
    CaptureThread& thread = start(1);
    // With nothing recorded there is no last image to fall back to: any position becomes 0.
    EXPECT_EQ(thread.DisplaySequenceRequest(7), 0u);
    EXPECT_EQ(thread.GetSequenceState().position, 0u);
    ASSERT_EQ(record(thread), 0);
    const std::vector<int> recorded = recordedRequests(thread);

    // Four images are recorded, so 100 is cut to the last index, 3.
    EXPECT_EQ(thread.DisplaySequenceRequest(100), 3u);
    EXPECT_EQ(thread.GetSequenceState().position, 3u);
    RequestData shown;
    takeImage(thread, shown, idrmRecordedSequence);
    EXPECT_EQ(shown.requestNr, recorded.back());
    EXPECT_EQ(shown.requestInfo.frameNr, requestFrameNr(*m_pCamera, recorded.back()));
    thread.DisplaySequenceRequest(1);
    takeImage(thread, shown, idrmRecordedSequence);
    EXPECT_EQ(shown.requestNr, recorded[1]);
    // The display's previous image is recorded: it stays locked.
    EXPECT_EQ(requestState(*m_pCamera, recorded.back()), va::rsReady);
}

TEST_F(CaptureRecordingTest, RecordedRequestGoesBackOnlyWhenRemovedFromTheSequence)
{
    CaptureThread& thread = start(1);
    ASSERT_EQ(record(thread), 0);
    const int oldest = recordedRequests(thread).front();

    // Without the second argument set, unlocking a recorded request has no effect: the recording
    // keeps it and its image.
    thread.UnlockRequest(oldest, false);
    EXPECT_EQ(requestState(*m_pCamera, oldest), va::rsReady);
    EXPECT_EQ(recordedRequests(thread).size(), 4u);
    // With true the request leaves the recording and goes back to the driver, so three of the four
    // remain.
    thread.UnlockRequest(oldest, true);
    EXPECT_EQ(requestState(*m_pCamera, oldest), va::rsIdle);
    const std::vector<int> left = recordedRequests(thread);
    EXPECT_EQ(left.size(), 3u);
    EXPECT_EQ(std::count(left.begin(), left.end(), oldest), 0);
}

// Copies returned their requests; the numbers recorded with them may belong to the image waiting for display by
// now, which freeing the copies unlocked.
TEST_F(CaptureRecordingTest, FreeingCopiesLeavesTheImageWaitingForDisplay)
{
    CaptureThread& thread = start(1);
    thread.SetRecordSequenceSize(6);
    ASSERT_EQ(record(thread), 0);
    // Nobody took an image during the recording, so the newest one still waits for the display and
    // keeps its request locked.
    const std::vector<int> waiting = CaptureThreadTestAccess(thread).pending();
    ASSERT_EQ(waiting.size(), 1u);
    const std::vector<int> recorded = recordedRequests(thread);
    // Makes sure the situation under test exists: the waiting request's number also stands in the
    // recording. Without that, freeing the copies could not touch it.
    ASSERT_GE(std::count(recorded.begin(), recorded.end(), waiting.front()), 1);

    // -1 frees the whole recording.
    thread.FreeSequence(-1);
    EXPECT_EQ(thread.GetSequenceState().size, 0u);
    EXPECT_EQ(requestState(*m_pCamera, waiting.front()), va::rsReady);
    RequestData shown;
    takeImage(thread, shown);
    EXPECT_EQ(shown.requestNr, waiting.front());
    EXPECT_EQ(shown.requestInfo.frameNr, m_handler.infos().back().frameNr);
}

// Showing a recorded copy changes nothing of what waits for display: the copy's request number may belong to
// another image by now.
TEST_F(CaptureRecordingTest, ShowingACopyLeavesTheImageWaitingForDisplay)
{
    CaptureThread& thread = start(1);
    thread.SetRecordSequenceSize(6);
    ASSERT_EQ(record(thread), 0);
    const std::vector<int> waiting = CaptureThreadTestAccess(thread).pending();
    ASSERT_EQ(waiting.size(), 1u);
    const std::vector<CaptureThreadTestAccess::Entry> sequence = CaptureThreadTestAccess(thread).sequence();

    // Showing entry 0 must not clear the list of waiting images, nor unlock the request whose
    // number the copy may carry.
    EXPECT_EQ(thread.DisplaySequenceRequest(0), 0u);
    EXPECT_EQ(CaptureThreadTestAccess(thread).pending(), waiting);
    EXPECT_EQ(requestState(*m_pCamera, waiting.front()), va::rsReady);
    RequestData shown;
    thread.GetImageData(shown, idrmRecordedSequence);
    EXPECT_EQ(shown.requestInfo.frameNr, sequence.front().frameNr);
    // The same buffer address: with one image per display, a recorded copy is shown without
    // copying its pixels again.
    EXPECT_EQ(shown.image.getBuffer(), sequence.front().image.getBuffer());
}

// A recorded copy is the request's own image, not the display's tiled buffer, which the GUI reads meanwhile; it is
// tiled when it is shown.
TEST_F(CaptureRecordingTest, RecordedCopyHoldsOneImageAndIsTiledWhenShown)
{
    CaptureThread& thread = start(1);
    // Two images per display make the display buffer twice as high, which tells it apart from a
    // recorded image.
    thread.SetImagesPerDisplayCount(2);
    thread.SetRecordSequenceSize(6);
    ASSERT_EQ(record(thread), 0);
    const std::vector<CaptureThreadTestAccess::Entry> sequence = CaptureThreadTestAccess(thread).sequence();
    ASSERT_EQ(sequence.size(), 6u);
    for (const CaptureThreadTestAccess::Entry& entry : sequence)
        EXPECT_EQ(entry.image.getBuffer()->iHeight, kImageHeight);

    thread.DisplaySequenceRequest(2);
    RequestData shown;
    thread.GetImageData(shown, idrmRecordedSequence);
    const ImageBuffer* const pTiles = shown.image.getBuffer();
    ASSERT_NE(pTiles, nullptr);
    EXPECT_EQ(pTiles->iHeight, 2 * kImageHeight);
    EXPECT_EQ(shown.requestInfo.frameNr, sequence[2].frameNr);
    const size_t tileBytes = static_cast<size_t>(kImageWidth) * kImageHeight;
    // The comparison covers the upper tile, where the shown image has to land.
    EXPECT_EQ(std::memcmp(pTiles->vpData, sequence[2].image.getBuffer()->vpData, tileBytes), 0);
}

// One way to handle a single request that finds no free request left: whether the user is asked,
// what is answered, and what the call and the recording have to give.
struct SingleRestartCase
{
    const char* name;
    bool ask;
    // The answer when asked.
    int answer;
    // What RequestSingle has to return: 0 once the request is queued, or the driver's error when
    // the user refuses the restart.
    int result;
    // 1 when the restarted recording holds just the new image, 4 when the old one was kept.
    size_t recordedAfter;
};

class RecordingSingleRequest : public CaptureRecordingTest, public ::testing::WithParamInterface<SingleRestartCase>
{
};

// Single requests in record mode: when the recording holds every request, the next one restarts it.
TEST_P(RecordingSingleRequest, RequestsRunOutAndTheRecordingRestarts)
{
    const SingleRestartCase& c = GetParam();
    CaptureThread& thread = start(1);
    ASSERT_TRUE(thread.SetRecordMode(true));
    // Counts from 1 because the event count is cumulative: the i-th request is done when i events
    // have come. Settling before the next one keeps the requests strictly one after another.
    for (size_t i = 1; i <= 4; ++i) {
        ASSERT_EQ(thread.RequestSingle(false), 0);
        ASSERT_TRUE(m_handler.waitForCount(imageInfoEvent, i));
        ASSERT_TRUE(settle(thread, *m_pCamera));
    }
    ASSERT_EQ(recordedRequests(thread).size(), 4u);

    ScriptedUserPrompt prompt;
    const ScopedPrompt installed(prompt);
    if (c.ask)
        prompt.expectMessage(c.answer, "All current recorded images (4) will be lost");
    // Without asking, no message is scripted and the recording is dropped silently.
    EXPECT_EQ(thread.RequestSingle(c.ask), c.result);
    // After a refusal nothing was queued, so a fifth event would never come and must not be waited
    // for.
    if (c.result == 0) {
        ASSERT_TRUE(m_handler.waitForCount(imageInfoEvent, 5));
    }
    ASSERT_TRUE(settle(thread, *m_pCamera));
    EXPECT_EQ(recordedRequests(thread).size(), c.recordedAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordingSingleRequest,
                         ::testing::Values(SingleRestartCase{"SilentRestart", false, wxYES, 0, 1},
                                           SingleRestartCase{"AskedAndAgreed", true, wxYES, 0, 1},
                                           SingleRestartCase{"AskedAndRefused", true, wxNO,
                                                             DEV_NO_FREE_REQUEST_AVAILABLE, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// The display holds the only request, which a restart keeps: the queue fails again, and the request comes back
// instead of restarting for good.
TEST_F(CaptureRecordingTest, SingleRequestThatFailsAgainAfterTheRestartIsReported)
{
    setRequestCount(*m_pCamera, 1);
    CaptureThread& thread = start(1);
    ASSERT_EQ(thread.RequestSingle(false), 0);
    ASSERT_TRUE(m_handler.waitForCount(imageInfoEvent, 1));
    ASSERT_TRUE(settle(thread, *m_pCamera));
    RequestData shown;
    takeImage(thread, shown);
    // Switched on after the capture, so the recording is empty and a restart has nothing to free.
    ASSERT_TRUE(thread.SetRecordMode(true));
    EXPECT_EQ(thread.RequestSingle(false), DEV_NO_FREE_REQUEST_AVAILABLE);
    // The failed attempt must not have taken the image away from the display.
    EXPECT_EQ(requestState(*m_pCamera, shown.requestNr), va::rsReady);
}

} // namespace
} // namespace capturetest

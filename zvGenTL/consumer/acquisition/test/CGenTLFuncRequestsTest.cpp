// Request processing on a scripted device: Trial requests, announcing once and queueing again, stale
// announcements, producer memory and the automatic start.
#include "streamFuncFixture.h"

#include "driverframework/CUserSuppliedBuffer.h"
#include "driverframework/CVirtualBuffer.h"
#include "gentlconsumer/GenTLProducerBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

using treecalls::entryOf;
using treecalls::listOf;
using treecalls::writeInt32;

// Both codes have the top bit set and are negative as int32_t. postedResults narrows the queue
// item's value with the same cast, so the two sides compare equal.
constexpr int32_t kResultInternalError = static_cast<int32_t>(0x80000000u);
constexpr int32_t kResultNotSupported = static_cast<int32_t>(0x80000007u);

// A next stage that only counts the requests it sees.
class CountingStage : public CFuncObj
{
public:
    CountingStage() : CFuncObj(nullptr, "Counting") {}
    int Execute(CProcHead& head) override
    {
        // Keeps the pointers in call order, so a test can check both how often the stage ran and
        // with which request. It does not own the heads.
        heads.push_back(&head);
        return 0;
    }
    std::unique_ptr<CFuncObjData> CreateData() override { return nullptr; }
    std::vector<CProcHead*> heads;
};

// Drives requests through the function by hand. open() builds and opens the streams, head() makes
// a request bound to the driver's control template, dataOf() finds the data the function keeps for
// it, and setMode() picks the kind of request before Prepare and ProcessRequest. Results are then
// read from the driver's control queue and from the scripted producer's call counts.
class RequestTest : public StreamFuncTest
{
protected:
    void TearDown() override
    {
        // A replacement stage is a local of the test body and is already destroyed here, so the
        // original successor must be linked again before the base class tears the chain down.
        if (m_pStreamFunc != nullptr && m_restoreSuccessor)
            func().SetSuccessor(m_pSuccessor);
        StreamFuncTest::TearDown();
    }

    // Sets the payload size to 4096 bytes, the size the layout checks below rely on. Call logging
    // is switched on last, so that the calls made while opening the streams stay out of
    // producerCalls.
    TestGenTLFunc& open(uint32_t streams, const std::string& flavour = "full")
    {
        buildStreams(flavour, streams);
        func().CreateStreams(false);
        func().streamPayloadSize = 4096;
        client().setCallLogging(true);
        return func();
    }

    // With the default of 0 bytes the head brings no memory of its own, and a processed request
    // ends up on the capture layout of its data. Tests for user memory attach a buffer to the
    // head's layout afterwards.
    ProcHeadGenTLConsumer& head(size_t bytes = 0)
    {
        ProcHeadGenTLConsumer& head = makeHead(bytes);
        head.BindRequestControl(m_pStreamDriver->GetRequestCtrlTemplate());
        return head;
    }

    // The function keeps its data by request number, so each head gets its own data and a repeated
    // call for one head reaches the same object.
    CGenTLFunc::CGenICamDeviceData& dataOf(const CProcHead& head)
    {
        auto* pData = dynamic_cast<CGenTLFunc::CGenICamDeviceData*>(func().GetData(head.GetRequestNr()));
        EXPECT_NE(pData, nullptr);
        return *pData;
    }

    // Writes the mode into the driver's template, which the heads share, so it applies to heads
    // made earlier too. Set it right before each call that depends on it. The tests use 0 for a
    // normal capture, 3 for a Trial and 4 for a buffer-layout update.
    void setMode(int32_t mode)
    {
        writeInt32(entryOf(listOf(m_pStreamDriver->GetRequestCtrlTemplate()), CDriver::kRequestCtrlMode), mode);
    }

    // Call this at most once per test. A second call would save the first replacement as the
    // original, and TearDown would then link a destroyed stage. The separate flag lets a null
    // original successor be restored as well.
    void replaceSuccessor(CFuncObj* pStage)
    {
        m_pSuccessor = func().GetSuccessor();
        m_restoreSuccessor = true;
        func().SetSuccessor(pStage);
    }

    // The results the requests went back to the driver with, oldest first.
    std::vector<int32_t> postedResults()
    {
        std::vector<int32_t> results;
        CRQItem item;
        // Pops with a zero timeout until the queue is empty, so it does not wait for late results.
        // Reading empties the queue: items of other kinds are dropped, and a second call returns
        // only what was posted since.
        while (m_pStreamDriver->GetControlQueue().pop(0, &item) == CRQItemQueue::kPopTaken)
            if (item.function == CRQItem::qfRequestProcessed)
                results.push_back(static_cast<int32_t>(item.p1));
        return results;
    }

    // Calls that change a stream's buffers or acquisition (information queries do not count).
    size_t producerCalls(const char* /*prefix*/)
    {
        size_t count = 0;
        for (const std::string& call : client().callLog())
            if (call.rfind("DS", 0) == 0 && call.rfind("DSGetInfo", 0) != 0 &&
                call.find(" returned") == std::string::npos)
                ++count;
        return count;
    }

    CFuncObj* m_pSuccessor = nullptr;
    // Set by replaceSuccessor, so tests that leave the chain alone skip the restore.
    bool m_restoreSuccessor = false;
};

TEST_F(RequestTest, TrialPreparesTheLayoutAndRunsTheChainWithoutAnyProducerCall)
{
    open(1);
    ProcHeadGenTLConsumer& request = head();
    CGenTLFunc::CGenICamDeviceData& data = dataOf(request);
    data.m_pixelFormat = ibpfMono8;
    data.m_width = 64;
    data.m_height = 32;
    data.m_imageOffsetX = 5;
    data.m_imageOffsetY = 6;
    data.m_bayerParity = bmpRG;
    CountingStage next;
    replaceSuccessor(&next);
    setMode(3);
    func().Prepare(request);
    func().ProcessRequest(data, request);
    EXPECT_EQ(producerCalls("DS"), 0u) << ::testing::PrintToString(client().callLog());
    // The Trial uses the layout that belongs to the request's data, and that layout must also be
    // the head's current one when the next stage runs.
    ASSERT_EQ(request.GetCurrentLayout(), &data.CaptureLayout());
    EXPECT_EQ(data.CaptureLayout().GetWidth(), 64u);
    EXPECT_EQ(data.CaptureLayout().GetHeight(), 32u);
    // 64 x 32 pixels in Mono8 need 2048 bytes, but the stream's payload size is 4096 and the
    // larger size wins.
    EXPECT_EQ(data.CaptureLayout().GetImageSize(), 4096u);
    int32_t value = -1;
    // GetAttribute stands left of the && so that value is filled before it is compared.
    EXPECT_TRUE(data.CaptureLayout().GetAttribute(ilaBayerMosaicParity, value) && value == bmpRG);
    EXPECT_TRUE(data.CaptureLayout().GetAttribute(ilaOffsetX, value) && value == 5);
    EXPECT_TRUE(data.CaptureLayout().GetAttribute(ilaOffsetY, value) && value == 6);
    EXPECT_EQ(next.heads, std::vector<CProcHead*>{&request});
    EXPECT_EQ(func().GetPendingRequests().GetCount(), 0u);
    EXPECT_FALSE(func().GetAcquisitionRun().IsStarted());
}

// With no next stage a Trial has nothing to run. It must neither touch the producer nor post a
// result of its own.
TEST_F(RequestTest, TrialWithoutNextStageCallsNothing)
{
    open(1);
    ProcHeadGenTLConsumer& request = head();
    replaceSuccessor(nullptr);
    setMode(3);
    func().ProcessRequest(dataOf(request), request);
    EXPECT_EQ(producerCalls("DS"), 0u);
    EXPECT_TRUE(postedResults().empty());
}

struct ParityCase
{
    const char* name;
    int32_t parity;
    // Tells whether the attribute exists afterwards. The value is compared only when it does.
    bool present;
    int32_t value;
};

class TrialParity : public RequestTest, public ::testing::WithParamInterface<ParityCase>
{
};

TEST_P(TrialParity, SetsRemovesOrLeavesTheAttribute)
{
    open(1);
    ProcHeadGenTLConsumer& request = head();
    CGenTLFunc::CGenICamDeviceData& data = dataOf(request);
    data.m_width = 8;
    data.m_height = 8;
    // The layout starts with GB so that the three outcomes differ: BG replaces it, -1 removes it,
    // and 5, which is no valid parity, leaves GB in place.
    data.CaptureLayout().SetAttribute(ilaBayerMosaicParity, bmpGB);
    data.m_bayerParity = GetParam().parity;
    func().PrepareRequestLayout(request, data, data.CaptureLayout());
    int32_t value = -1;
    EXPECT_EQ(data.CaptureLayout().GetAttribute(ilaBayerMosaicParity, value), GetParam().present);
    if (GetParam().present) {
        EXPECT_EQ(value, GetParam().value);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TrialParity,
                         ::testing::Values(ParityCase{"Set", bmpBG, true, bmpBG}, ParityCase{"None", -1, false, 0},
                                           ParityCase{"OutOfRange", 5, true, bmpGB}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RequestTest, NoStreamsGiveNotSupportedAndTheCountBack)
{
    open(0);
    ProcHeadGenTLConsumer& request = head(256);
    // Prepare counts the request as pending. The refusal in ProcessRequest must take it out again,
    // or anything waiting for the count to reach 0 would hang.
    func().Prepare(request);
    func().ProcessRequest(dataOf(request), request);
    EXPECT_EQ(postedResults(), std::vector<int32_t>{kResultNotSupported});
    EXPECT_EQ(func().GetPendingRequests().GetCount(), 0u);
}

TEST_F(RequestTest, StreamIndexBeyondTheChannelsIsAnInternalError)
{
    open(1);
    ProcHeadGenTLConsumer& request = head();
    CGenTLFunc::CGenICamDeviceData& data = dataOf(request);
    // With one channel the sole valid index is 0, so 1 tests the upper bound exactly. The request
    // is refused before any buffer call.
    data.m_streamChannelIndex = 1;
    func().ProcessRequest(data, request);
    EXPECT_EQ(postedResults(), std::vector<int32_t>{kResultInternalError});
    EXPECT_EQ(producerCalls("DS"), 0u);
}

TEST_F(RequestTest, ThreeRequestsOnOneHeadAnnounceOnceAndQueueThreeTimes)
{
    open(1);
    ProcHeadGenTLConsumer& request = head();
    CGenTLFunc::CGenICamDeviceData& data = dataOf(request);
    for (int i = 0; i < 3; ++i) {
        func().ProcessRequest(data, request);
        // Delivering the buffer ends the round, so the same announced buffer can be queued again
        // by the next request.
        ASSERT_TRUE(client().deliverBuffer(streamID(0)));
    }
    EXPECT_EQ(client().callCount("DSAnnounceBuffer"), 1u);
    // A buffer may be queued through the standard call or the producer's extended one, so the sum
    // of both is checked. Three rounds give 3 queue calls but a single announcement.
    EXPECT_EQ(client().callCount("DSQueueBuffer") + client().callCount("TLIZV_DSQueueBufferEx"), 3u);
    EXPECT_TRUE(postedResults().empty());
    // The first queued request started the acquisition, once.
    EXPECT_TRUE(func().GetAcquisitionRun().IsStarted());
    EXPECT_EQ(client().callCount("DSStartAcquisition"), 1u);
    EXPECT_EQ(request.GetCurrentLayout(), &data.CaptureLayout());
    EXPECT_GE(data.CaptureLayout().GetImageSize(), 4096u);
}

TEST_F(RequestTest, UserBufferWhoseAddressChangedIsRevokedAndAnnouncedAgain)
{
    open(1);
    ProcHeadGenTLConsumer& request = head();
    CGenTLFunc::CGenICamDeviceData& data = dataOf(request);
    // 64 x 64 pixels match the 4096 bytes of the user buffers, so size plays no part and the
    // address is the one thing that changes.
    data.m_width = 64;
    data.m_height = 64;
    func().GetAcquisitionRun().SetUserControlled(true);
    // Both vectors live at the same time, which guarantees two different addresses.
    std::vector<uint8_t> first(4096);
    std::vector<uint8_t> second(4096);
    request.GetCaptureLayout().AttachBuffer(std::make_unique<CUserSuppliedBuffer>(first.data(), first.size()));
    func().ProcessRequest(data, request);
    ASSERT_TRUE(client().deliverBuffer(streamID(0)));
    EXPECT_EQ(request.GetCurrentLayout(), &request.GetCaptureLayout());
    EXPECT_EQ(request.m_pAnnouncedMemory, first.data());
    // Unchanged: only queued again.
    func().ProcessRequest(data, request);
    ASSERT_TRUE(client().deliverBuffer(streamID(0)));
    EXPECT_EQ(client().callCount("DSAnnounceBuffer"), 1u);
    EXPECT_EQ(client().callCount("DSRevokeBuffer"), 0u);
    // Same size, new address: the announcement still names the first vector, so the buffer has to
    // be revoked and announced anew before it is queued. That makes 1 revoke and 2 announcements
    // in total.
    request.GetCaptureLayout().AttachBuffer(std::make_unique<CUserSuppliedBuffer>(second.data(), second.size()));
    func().ProcessRequest(data, request);
    EXPECT_EQ(client().callCount("DSRevokeBuffer"), 1u);
    EXPECT_EQ(client().callCount("DSAnnounceBuffer"), 2u);
    EXPECT_EQ(request.m_pAnnouncedMemory, second.data());
    EXPECT_TRUE(postedResults().empty());
    EXPECT_EQ(client().callCount("DSStartAcquisition"), 0u);
}

TEST_F(RequestTest, ReopenedStreamDropsTheStaleHandleWithoutRevoke)
{
    open(1);
    ProcHeadGenTLConsumer& request = head();
    CGenTLFunc::CGenICamDeviceData& data = dataOf(request);
    func().GetAcquisitionRun().SetUserControlled(true);
    func().ProcessRequest(data, request);
    BUFFER_HANDLE hOld = request.m_hBuf;
    ASSERT_NE(hOld, nullptr);
    // A reconnect closes and reopens the stream; the head still names the handle of the closed opening.
    const uint32_t openCount = channel(0).GetOpenCount();
    channel(0).Destroy();
    func().CreateStreams(false);
    ASSERT_EQ(channel(0).GetOpenCount(), openCount + 1);
    // Puts the old handle back in case closing the stream cleared it, so that the request
    // certainly arrives with a stale one.
    request.m_hBuf = hOld;
    // Taken after the stream was closed, so revokes made while closing do not count. From here no
    // further revoke may happen, because the old handle means nothing to the reopened stream.
    const size_t revokes = client().callCount("DSRevokeBuffer");
    func().ProcessRequest(data, request);
    EXPECT_EQ(client().callCount("DSRevokeBuffer"), revokes);
    EXPECT_EQ(client().callCount("DSAnnounceBuffer"), 2u);
    EXPECT_EQ(request.m_announcedOpenCount, openCount + 1);
    EXPECT_NE(request.m_hBuf, nullptr);
    EXPECT_TRUE(postedResults().empty());
}

TEST_F(RequestTest, OwnProducerPreferringAllocationAnnouncesThroughTheProducerBuffer)
{
    open(1, "own");
    setStreamInfo(0, STREAM_INFO_PREFERS_ALLOC_AND_ANNOUNCE, flag(true));
    // The preference is read when the stream opens.
    channel(0).Destroy();
    func().CreateStreams(false);
    ASSERT_TRUE(channel(0).PrefersAllocAndAnnounce());
    func().GetAcquisitionRun().SetUserControlled(true);
    ProcHeadGenTLConsumer& request = head();
    CGenTLFunc::CGenICamDeviceData& data = dataOf(request);
    func().ProcessRequest(data, request);
    // The type of the attached buffer shows that the memory belongs to the producer and was not
    // allocated on the consumer side.
    EXPECT_NE(dynamic_cast<GenTLProducerBuffer*>(data.CaptureLayout().GetBuffer()), nullptr);
    EXPECT_EQ(client().callCount("DSAllocAndAnnounceBuffer"), 1u);
    EXPECT_EQ(client().callCount("DSAnnounceBuffer"), 0u);
    EXPECT_TRUE(postedResults().empty());
    // With a user buffer the same producer is asked to announce it.
    ASSERT_TRUE(client().deliverBuffer(streamID(0)));
    std::vector<uint8_t> memory(4096);
    // Memory supplied by the user cannot come from the producer's allocator, so the preference is
    // ignored for this head. DSAnnounceBuffer rises to 1 and the allocating call stays at 1.
    ProcHeadGenTLConsumer& user = head();
    user.GetCaptureLayout().AttachBuffer(std::make_unique<CUserSuppliedBuffer>(memory.data(), memory.size()));
    func().ProcessRequest(dataOf(user), user);
    EXPECT_EQ(client().callCount("DSAnnounceBuffer"), 1u);
    EXPECT_EQ(client().callCount("DSAllocAndAnnounceBuffer"), 1u);
    EXPECT_TRUE(postedResults().empty());
    // The producer's memory goes back while its head still exists.
    data.CaptureLayout().DetachBuffer().reset();
    EXPECT_EQ(client().callCount("DSRevokeBuffer"), 1u);
}

TEST_F(RequestTest, UserControlledAcquisitionNeverStartsFromAQueue)
{
    open(1);
    // Same request as in the tests with automatic start, but with the flag set before the first
    // queueing, which is when the start would happen.
    func().GetAcquisitionRun().SetUserControlled(true);
    ProcHeadGenTLConsumer& request = head();
    func().ProcessRequest(dataOf(request), request);
    EXPECT_EQ(client().callCount("DSStartAcquisition"), 0u);
    EXPECT_FALSE(func().GetAcquisitionRun().IsStarted());
}

TEST_F(RequestTest, FailedQueueReleasesTheLayoutAndKeepsTheAnnouncement)
{
    open(1);
    // Both queue calls are made to fail, since either may be the one in use.
    client().injectError("DSQueueBuffer", 0, GC_ERR_ERROR, "no queue");
    client().injectError("TLIZV_DSQueueBufferEx", 0, GC_ERR_ERROR, "no queue");
    ProcHeadGenTLConsumer& request = head();
    func().Prepare(request);
    func().ProcessRequest(dataOf(request), request);
    EXPECT_EQ(postedResults(), std::vector<int32_t>{kResultInternalError});
    // The announcement succeeded and stays valid after the failed queueing, so the handle is kept.
    // The pending count still has to drop to 0.
    EXPECT_NE(request.m_hBuf, nullptr);
    EXPECT_EQ(func().GetPendingRequests().GetCount(), 0u);
}

// Every return path counts a request out once: processed and queued, processed and refused, finished or
// discarded by the driver core. A buffer-layout update is never counted. The waiter wakes on the step to 0 only.
TEST_F(RequestTest, EveryReturnPathCountsARequestOutOnceAndTheWaiterWakesAtZero)
{
    open(1);
    ProcHeadGenTLConsumer& queued = head();
    ProcHeadGenTLConsumer& layoutOnly = head();
    ProcHeadGenTLConsumer& refused = head();
    ProcHeadGenTLConsumer& discarded = head();
    // The mode lives in the shared template, so it is written again before each step. Otherwise a
    // request would be treated in the mode of the one before it.
    auto prepare = [this](ProcHeadGenTLConsumer& request, int32_t mode) {
        setMode(mode);
        func().Prepare(request);
    };
    prepare(queued, 0);
    prepare(layoutOnly, 4);
    prepare(refused, 0);
    prepare(discarded, 0);
    // Four requests were prepared, but the buffer-layout update is not counted, which leaves 3.
    ASSERT_EQ(func().GetPendingRequests().GetCount(), 3u);

    // The call blocks until the count is 0, so it needs its own thread. launch::async rules out
    // deferred execution, where nothing would run before get().
    std::future<int> waiter = std::async(std::launch::async, [this] { return func().IsAcquisitionPending(); });
    // Waits until the other thread is registered as a waiter, reading the flag under the
    // acquisition lock. Without this the thread might first look when the count is already 0, and
    // the wake-up would go untested.
    for (bool registered = false; !registered; std::this_thread::yield()) {
        const std::lock_guard<CCriticalSection> lock(func().GetAcquisitionLock());
        registered = func().GetPendingRequests().HasWaiter();
    }
    auto process = [this](ProcHeadGenTLConsumer& request, int32_t mode) {
        setMode(mode);
        func().ProcessRequest(dataOf(request), request);
    };
    process(queued, 0);
    EXPECT_NE(queued.m_hBuf, nullptr);
    process(layoutOnly, 4);
    EXPECT_EQ(func().GetPendingRequests().GetCount(), 2u);
    // The driver core gives both back later; they were counted out (or never in) already.
    func().OnRequestFinished(queued);
    func().OnRequestFinished(layoutOnly);
    EXPECT_EQ(func().GetPendingRequests().GetCount(), 2u);

    // Injected after the first request was queued, so only the refused one runs into the errors.
    client().injectError("DSQueueBuffer", 0, GC_ERR_ERROR, "no queue");
    client().injectError("TLIZV_DSQueueBufferEx", 0, GC_ERR_ERROR, "no queue");
    process(refused, 0);
    EXPECT_EQ(postedResults(), std::vector<int32_t>{kResultInternalError});
    // The refusal already counted this request out. Finishing and discarding it afterwards must
    // not count again, so the total goes from 2 to 1 and not lower.
    func().OnRequestFinished(refused);
    func().OnRequestDiscarded(refused);
    EXPECT_EQ(func().GetPendingRequests().GetCount(), 1u);
    // A zero wait just polls: the waiter must still be blocked while one request is pending.
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

    // This request was prepared but not processed, so discarding it is its one way out. The count
    // steps from 1 to 0 and releases the waiter.
    func().OnRequestDiscarded(discarded);
    EXPECT_EQ(waiter.get(), 0);
    EXPECT_EQ(func().GetPendingRequests().GetCount(), 0u);
    EXPECT_TRUE(func().GetPendingRequests().GetCount() == 0);
    // A return after the count reached 0 leaves it there.
    func().OnRequestFinished(discarded);
    EXPECT_EQ(func().GetPendingRequests().GetCount(), 0u);
}

// The width is in pixels and the pitch is the expected line length in bytes.
struct PitchCase
{
    const char* name;
    uint32_t family;
    int32_t width;
    uint32_t pitch;
};

class PreparedPitch : public RequestTest, public ::testing::WithParamInterface<PitchCase>
{
};

TEST_P(PreparedPitch, FamiliesOfTheSensorHeadsGetMultiplesOf32)
{
    // The family must be set before open(), which builds the device the function works with.
    m_deviceFamily = GetParam().family;
    open(1);
    ProcHeadGenTLConsumer& request = head();
    CGenTLFunc::CGenICamDeviceData& data = dataOf(request);
    data.m_width = GetParam().width;
    data.m_height = 100;
    CImageLayout2D& layout = data.ChainPreparationLayout();
    // 64 bytes are far too few for 100 lines, so the required size cannot come from the attached
    // buffer. The padded case needs 128 x 100 = 12800 bytes, which is also more than the 4096 byte
    // payload.
    layout.AttachBuffer(std::make_unique<CVirtualBuffer>(64));
    func().PrepareRequestLayout(request, data, layout);
    EXPECT_EQ(layout.GetLinePitch(0), GetParam().pitch);
    // The padded lines lie inside the layout.
    EXPECT_GE(layout.GetImageSize(), uint64_t{layout.GetLinePitch(0)} * 100);
    EXPECT_EQ(request.GetCurrentLayout(), &layout);
}

// A width of 100 rounds up to 128, the next multiple of 32, while 96 is 3 x 32 and stays. The
// third family keeps its 100 bytes unpadded.
INSTANTIATE_TEST_SUITE_P(Table, PreparedPitch,
                         ::testing::Values(PitchCase{"Padded", 0x30001, 100, 128},
                                           PitchCase{"AlreadyAligned", 0x30002, 96, 96},
                                           PitchCase{"OtherFamily", 0x20001, 100, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RequestTest, HidingTheChunkListWithoutOneDoesNothing)
{
    open(1);
    ProcHeadGenTLConsumer& request = head();
    // Confirms that the request has no chunk list, so the following call runs with an invalid
    // handle and simply has to return.
    EXPECT_EQ(func().GetChunkDataListHandle(request), INVALID_ID);
    func().HideChunkDataList(request);
}

} // namespace
} // namespace zv::test

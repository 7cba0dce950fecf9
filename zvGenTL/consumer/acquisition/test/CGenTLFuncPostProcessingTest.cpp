// The post-processing of delivered buffers: results in their order, request information, geometry the producer
// could not tell, the end of counted acquisitions, buffers without a usable request, deferred stream closes, and
// the thread itself on one and on two streams, also while the object is deleted.
#include "workerThreadsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

using treecalls::readDouble;
using treecalls::readInt64;

// The literal does not fit int32_t as a positive number; the cast turns it into the most negative
// value, which is what the signed GetResult() has to be compared with.
constexpr int32_t kResultUnprocessable = static_cast<int32_t>(0x80000000u);
// These select the entry that info() returns for a head. Frame number, time stamp and frame ID are
// read back with readInt64, the missing share with readDouble, so a new selector needs the reader
// that fits its type.
constexpr uint32_t kInfoFrameNr = 0;
constexpr uint32_t kInfoTimeStamp = 1;
constexpr uint32_t kInfoFrameID = 3;
constexpr uint32_t kInfoMissingData = 8;

// ---- Results ----

struct ResultCase
{
    const char* name;
    // Runs on the message after payloadType was set and before processing. It must hold something
    // callable, hence the empty lambda where no flag is wanted: calling an empty std::function
    // throws.
    std::function<void(BufferInfoFullRecord&)> flags;
    uint64_t payloadType;
    // Expected in the head, and for a request that goes back also in its return to the driver
    // core.
    int32_t result;
    // The request went on to the chain (else back to the driver core).
    bool chain;
    // countAsError of the return to the driver core.
    uint64_t countAsError;
};

// GoogleTest finds this overload through the namespace of ResultCase. Without it a failure would
// print the case as raw bytes, since the struct has no stream operator.
void PrintTo(const ResultCase& c, std::ostream* pStream)
{
    *pStream << c.name;
}

// WithParamInterface adds GetParam() to the shared fixture, so the table-driven tests use the same
// helpers as the TEST_F ones.
class BufferResult : public WorkerThreadsTest, public ::testing::WithParamInterface<ResultCase>
{
};

TEST_P(BufferResult, TakesTheFirstFlagThatAppliesAndGoesOnOrBack)
{
    const ResultCase& c = GetParam();
    openWorker("full", 1);
    // The state belongs to the caller and is handed to every call. Since ProcessBufferMessage is
    // called directly here, its work is done when it returns and the checks need no waiting.
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    ProcHeadGenTLConsumer& head = request();
    auto pMsg = message(&head);
    pMsg->info.payloadType = c.payloadType;
    c.flags(pMsg->info);
    worker().ProcessBufferMessage(*pMsg, state);

    EXPECT_EQ(head.GetResult(), c.result);
    // Chain and return exclude each other: a request that is both passed on and given back would
    // have two users at once. The branches below check the side that must stay empty as well.
    EXPECT_EQ(m_stage.count(), c.chain ? 1u : 0u);
    EXPECT_EQ(worker().postProcessed.load(), c.chain ? 1 : 0);
    EXPECT_EQ(worker().autoControls.load(), c.chain ? 1 : 0);
    EXPECT_EQ(worker().videoChannels.load(), c.chain ? 1 : 0);
    const std::vector<Posted> returned = posted();
    if (c.chain) {
        EXPECT_TRUE(returned.empty());
        EXPECT_EQ(bufferSizeFilled(head), 64);
    } else {
        // An assertion, because the next lines index the first element.
        ASSERT_EQ(returned.size(), 1u);
        EXPECT_EQ(returned[0].result, c.result);
        EXPECT_EQ(returned[0].countAsError, c.countAsError);
        // The message carries a payload, but a request that goes back must not claim any filled
        // bytes.
        EXPECT_EQ(bufferSizeFilled(head), 0);
        EXPECT_EQ(payloadType(head), 0);
    }
    // A buffer counts as a frame whether its request goes on or back. The dropped buffers further
    // down leave this counter at 0.
    EXPECT_EQ(state.frameCounter, 1);
}

void allFlags(BufferInfoFullRecord& i)
{
    // Everything is set at once so that a case can clear the flags of higher rank and show which
    // of the remaining ones wins.
    i.frameCorrupt = i.unprocessable = i.timedOut = i.noNewData = i.isIncomplete = 1;
    // Not a flag but a count; any value above 0 serves here.
    i.packetsMissing = 1;
}

// Read from top to bottom the table gives the precedence: corrupt 7, unprocessable, timeout 1,
// aborted 3, incomplete 4, inconsistent 6. Requests with one of the first four results go back,
// those with the last two still reach the chain. A new flag needs a case that sets it together
// with its neighbours in this order.
INSTANTIATE_TEST_SUITE_P(
    WorkerThreadsTest, BufferResult,
    ::testing::Values(
        ResultCase{"Ok", [](BufferInfoFullRecord&) {}, 2, 0, true, 0},
        ResultCase{"CorruptBeforeAll", allFlags, 2, 7, false, 1},
        ResultCase{"UnprocessableBeforeTimeout",
                   [](BufferInfoFullRecord& i) {
                       allFlags(i);
                       i.frameCorrupt = 0;
                   },
                   2, kResultUnprocessable, false, 1},
        ResultCase{"TimeoutBeforeAborted",
                   [](BufferInfoFullRecord& i) {
                       allFlags(i);
                       i.frameCorrupt = i.unprocessable = 0;
                   },
                   2, 1, false, 1},
        ResultCase{"NoNewDataAbortsWithoutCountingAnError",
                   [](BufferInfoFullRecord& i) {
                       allFlags(i);
                       // noNewData now has the highest rank left, while isIncomplete and
                       // packetsMissing are still set: the result is 3 and not 4. Unlike the three
                       // cases above, the return has countAsError 0.
                       i.frameCorrupt = i.unprocessable = i.timedOut = 0;
                   },
                   2, 3, false, 0},
        ResultCase{"IncompleteGoesOn", [](BufferInfoFullRecord& i) { i.isIncomplete = 1; }, 2, 4, true, 0},
        ResultCase{"MissingPacketsAreIncomplete", [](BufferInfoFullRecord& i) { i.packetsMissing = 3; }, 2, 4, true, 0},
        ResultCase{"GenDCWithoutPartsIsInconsistent", [](BufferInfoFullRecord&) {}, 11, 6, true, 0},
        ResultCase{"IncompleteBeforeInconsistent", [](BufferInfoFullRecord& i) { i.isIncomplete = 1; }, 11, 4, true,
                   0}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

TEST_F(WorkerThreadsTest, GenDCWithoutPartsIsFineWhileTheParserIsOff)
{
    openWorker("full", 1);
    // The one difference from the GenDCWithoutPartsIsInconsistent case, which gets result 6 for
    // the same payload type. It has to be switched off before the message is processed.
    channel(0).SetGenDCParserEnabled(false);
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    ProcHeadGenTLConsumer& head = request();
    auto pMsg = message(&head);
    pMsg->info.payloadType = 11;
    worker().ProcessBufferMessage(*pMsg, state);
    EXPECT_EQ(head.GetResult(), 0);
    // Unlike the types in the table below that end as 0 or 8, 11 reaches the request unchanged.
    EXPECT_EQ(payloadType(head), 11);
}

struct PayloadCase
{
    // The payload type in the producer's message; the other field is what the request must show
    // for it.
    uint64_t delivered;
    int32_t request;
};

class RequestPayloadType : public WorkerThreadsTest, public ::testing::WithParamInterface<PayloadCase>
{
};

TEST_P(RequestPayloadType, FollowsTheTable)
{
    openWorker("full", 1);
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    ProcHeadGenTLConsumer& head = request();
    auto pMsg = message(&head);
    pMsg->info.payloadType = GetParam().delivered;
    worker().ProcessBufferMessage(*pMsg, state);
    // Asserted first because a request that went back also reads payload type 0, which would
    // satisfy the rows that expect 0 for the wrong reason.
    ASSERT_EQ(m_stage.count(), 1u);
    EXPECT_EQ(payloadType(head), GetParam().request);
}

// 4 becomes 8 and 7 stays 7, while 2, 3, 9 and 12 all end as 0.
INSTANTIATE_TEST_SUITE_P(WorkerThreadsTest, RequestPayloadType,
                         ::testing::Values(PayloadCase{2, 0}, PayloadCase{3, 0}, PayloadCase{4, 8}, PayloadCase{7, 7},
                                           PayloadCase{9, 0}, PayloadCase{12, 0}),
                         [](const ::testing::TestParamInfo<PayloadCase>& info) {
                             // The name comes from the delivered type alone, so a second row with
                             // the same type would give a duplicate test name, which GoogleTest
                             // rejects.
                             return "Payload" + std::to_string(info.param.delivered);
                         });

TEST_F(WorkerThreadsTest, DeliveredChunkPayloadSizeIsTheFilledSizeWhenGiven)
{
    openWorker("full", 1);
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    ProcHeadGenTLConsumer& head = request();
    auto pMsg = message(&head);
    pMsg->info.payloadType = 2;
    // Smaller than the 64 bytes that a request gets in BufferResult, where no chunk payload size
    // is given, so the two sources can be told apart.
    pMsg->info.deliveredChunkPayloadSize = 48;
    worker().ProcessBufferMessage(*pMsg, state);
    EXPECT_EQ(bufferSizeFilled(head), 48);
}

// ---- Request information ----

TEST_F(WorkerThreadsTest, TimeStampInNanosecondsOrTicksAndTheCountersOfTheHead)
{
    openWorker("full", 1);
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    ProcHeadGenTLConsumer& head = request();
    auto pMsg = message(&head);
    pMsg->info.payloadType = 2;
    pMsg->info.frameID = 77;
    // In nanoseconds this is 5000.999 microseconds. The request carries whole microseconds, cut
    // off and not rounded: 5000, not 5001.
    pMsg->info.timestamp = 5000999;
    pMsg->info.timestampIsNs = 1;
    pMsg->info.packetsRecovered = 3;
    pMsg->info.retransmitsIssued = 2;
    pMsg->info.dataSize = 60;
    worker().ProcessBufferMessage(*pMsg, state);
    EXPECT_EQ(readInt64(info(head, kInfoTimeStamp)), 5000);
    EXPECT_EQ(readInt64(info(head, kInfoFrameID)), 77);
    // The frame number is the consumer's own count from 0 and has nothing to do with the
    // producer's frameID of 77.
    EXPECT_EQ(readInt64(info(head, kInfoFrameNr)), 0);
    EXPECT_EQ(head.m_packetsRecovered, 3u);
    EXPECT_EQ(head.m_retransmitsIssued, 2u);
    EXPECT_EQ(head.m_deliveredDataSize, 60u);

    // From here on the time stamp is in ticks of the device clock: 1999 ticks at 125 MHz are 1999
    // * 1000000 / 125000000 = 15.992 microseconds, cut off to 15.
    setTimestampFrequency(125000000);
    pMsg->info.timestampIsNs = 0;
    pMsg->info.timestamp = 1999;
    worker().ProcessBufferMessage(*pMsg, state);
    EXPECT_EQ(readInt64(info(head, kInfoTimeStamp)), 15);
    // The second message with the same state is frame 1, although its frameID is unchanged. A
    // fresh state would start at 0 again.
    EXPECT_EQ(readInt64(info(head, kInfoFrameNr)), 1);

    // A device clock that would overflow 64 bits in microseconds stays at the largest value.
    setTimestampFrequency(1000);
    // At 1000 ticks a second each tick is 1000 microseconds, so the product does not fit 64 bits.
    // The expected limit is that of int64_t, because the request holds the time stamp as a signed
    // value; a wrapped product would show a time in the past.
    pMsg->info.timestamp = std::numeric_limits<uint64_t>::max();
    worker().ProcessBufferMessage(*pMsg, state);
    EXPECT_EQ(readInt64(info(head, kInfoTimeStamp)), std::numeric_limits<int64_t>::max());
}

struct MissingCase
{
    const char* name;
    uint64_t packetsMissing;
    // Set without missing packets in one case, to show that the flag alone does not produce a
    // share.
    uint8_t isIncomplete;
    // The divisor of the share; 0 stands for a layout without an image.
    uint64_t imageSize;
    double percent;
};

class MissingData : public WorkerThreadsTest, public ::testing::WithParamInterface<MissingCase>
{
};

TEST_P(MissingData, IsTheMissingShareOfTheImageAtMostAll)
{
    const MissingCase& c = GetParam();
    openWorker("full", 1);
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    ProcHeadGenTLConsumer& head = request();
    // The share is taken from the capture layout's image size, so it must be set before the
    // message is processed.
    head.GetCaptureLayout().SetImageSize(c.imageSize);
    auto pMsg = message(&head);
    pMsg->info.payloadType = 2;
    pMsg->info.packetsMissing = c.packetsMissing;
    pMsg->info.isIncomplete = c.isIncomplete;
    // Each missing packet counts as 16 bytes. Two of them are 32 of 64 bytes, which gives 50
    // percent.
    pMsg->info.packetPayloadSize = 16;
    worker().ProcessBufferMessage(*pMsg, state);
    EXPECT_DOUBLE_EQ(readDouble(info(head, kInfoMissingData)), c.percent);
}

// 1000 packets would be 16000 of 64 bytes and are held at 100 percent. With an image size of 0
// there is nothing to divide by, so the share must be 0 even though five packets are missing.
INSTANTIATE_TEST_SUITE_P(
    WorkerThreadsTest, MissingData,
    ::testing::Values(MissingCase{"Half", 2, 0, 64, 50.0}, MissingCase{"Capped", 1000, 0, 64, 100.0},
                      MissingCase{"IncompleteWithoutPackets", 0, 1, 64, 0.0}, MissingCase{"EmptyLayout", 5, 1, 0, 0.0}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

TEST_F(WorkerThreadsTest, GeometryTheProducerCouldNotTellIsTheDevicesCurrent)
{
    openWorker("full", 1);
    client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, kWidthAddress, littleEndian(32));
    client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, kHeightAddress, littleEndian(2));
    client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, kPixelFormatAddress, littleEndian(kMono10));
    // The registers were changed directly at the scripted client. Values the adapter may have kept
    // from opening have to be dropped, or the old geometry could be read.
    worker().GetGenICamAdapter()->InvalidateNodes();
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    ProcHeadGenTLConsumer& head = request();
    auto pMsg = message(&head);
    pMsg->info.payloadType = 2;
    // The largest value means that the producer could not tell. It is replaced in the message
    // itself, which is why the checks read pMsg->info.
    pMsg->info.width = pMsg->info.height = pMsg->info.pixelFormat = std::numeric_limits<uint64_t>::max();
    worker().ProcessBufferMessage(*pMsg, state);
    EXPECT_EQ(pMsg->info.width, 32u);
    EXPECT_EQ(pMsg->info.height, 2u);
    EXPECT_EQ(pMsg->info.pixelFormat, kMono10);

    pMsg->info.width = 8;
    // Height 0 is a value the producer did tell: it must stay 0 and not be taken from the device,
    // which still says 2. The message is used again, so all three fields are set anew.
    pMsg->info.height = 0;
    pMsg->info.pixelFormat = kMono8;
    worker().ProcessBufferMessage(*pMsg, state);
    EXPECT_EQ(pMsg->info.width, 8u);
    EXPECT_EQ(pMsg->info.height, 0u);
    EXPECT_EQ(pMsg->info.pixelFormat, kMono8);
}

// ---- The end of counted acquisitions ----

struct FrameEndCase
{
    const char* name;
    // Picks the scripted producer. With "own" the consumer must leave the stop to the producer,
    // with "full" it has to call it itself.
    const char* flavour;
    // The largest value stands for a continuous acquisition without a last frame.
    uint64_t framesToAcquire;
    bool started;
    size_t buffers;
    // DSStopAcquisition calls after the buffers.
    size_t stops;
    // The arguments of the expected layout switches in order: {false} is one call that switches it
    // off, {} is no call at all.
    std::vector<bool> layoutCalls;
    // The producer reports the stream grabbing.
    bool grabbing = false;
};

void PrintTo(const FrameEndCase& c, std::ostream* pStream)
{
    *pStream << c.name;
}

class FrameEnd : public WorkerThreadsTest, public ::testing::WithParamInterface<FrameEndCase>
{
};

TEST_P(FrameEnd, StopsAfterTheLastFrameOnlyWhereTheConsumerMust)
{
    const FrameEndCase& c = GetParam();
    openWorker(c.flavour, 1);
    // Without an active layout there would be nothing to switch off and the layout calls would
    // stay empty, as the test after the table shows.
    worker().layoutActive = true;
    // Sets the number of frames the run counts towards, so it has to come before MarkStarted and
    // before the first buffer.
    worker().GetAcquisitionRun().Begin(c.framesToAcquire);
    if (c.started)
        worker().GetAcquisitionRun().MarkStarted();
    if (c.grabbing)
        setStreamInfo(0, STREAM_INFO_IS_GRABBING, ScriptedValue::raw(INFO_DATATYPE_BOOL8, std::string(1, '\1')));
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    client().setCallLogging(true);
    // Taken after opening, so that only stops made while the buffers are processed are counted.
    const size_t stopsBefore = client().callCount("DSStopAcquisition");
    for (size_t i = 0; i < c.buffers; ++i) {
        ProcHeadGenTLConsumer& head = request();
        auto pMsg = message(&head);
        pMsg->info.payloadType = 2;
        worker().ProcessBufferMessage(*pMsg, state);
    }
    EXPECT_EQ(client().callCount("DSStopAcquisition") - stopsBefore, c.stops);
    EXPECT_EQ(worker().layoutActiveCalls, c.layoutCalls);
    // Stopping must not cost the last buffer its way: every delivered buffer still reaches the
    // chain.
    EXPECT_EQ(m_stage.count(), c.buffers);
}

// A single frame is ended although the run was not marked as started. With three frames the stop
// needs a run that is marked as started or a producer that reports grabbing; with neither, the
// third buffer changes nothing. For the own producer the stop call is left out, but the layout is
// switched off all the same.
INSTANTIATE_TEST_SUITE_P(
    WorkerThreadsTest, FrameEnd,
    ::testing::Values(FrameEndCase{"SingleFrameOtherProducer", "full", 1, false, 1, 1, {false}},
                      FrameEndCase{"SingleFrameOwnProducer", "own", 1, false, 1, 0, {false}},
                      FrameEndCase{"ThreeFramesStopAfterTheThird", "full", 3, true, 3, 1, {false}},
                      FrameEndCase{"ThreeFramesTwoDelivered", "full", 3, true, 2, 0, {}},
                      FrameEndCase{"ThreeFramesNotRunningAnyMore", "full", 3, false, 3, 0, {}},
                      FrameEndCase{"ThreeFramesStreamStillGrabbing", "full", 3, false, 3, 1, {false}, true},
                      FrameEndCase{
                          "ContinuousNeverStops", "full", std::numeric_limits<uint64_t>::max(), true, 3, 0, {}}),
    [](const ::testing::TestParamInfo<FrameEndCase>& info) { return std::string(info.param.name); });

TEST_F(WorkerThreadsTest, SingleFrameLeavesAnInactiveLayoutAlone)
{
    openWorker("full", 1);
    // Same counted run as in SingleFrameOtherProducer, but layoutActive is not set here. The end
    // of the run must then make no layout call, not even one that would change nothing.
    worker().GetAcquisitionRun().Begin(1);
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    ProcHeadGenTLConsumer& head = request();
    worker().ProcessBufferMessage(*message(&head), state);
    EXPECT_TRUE(worker().layoutActiveCalls.empty());
}

// ---- Buffers without a usable request ----

struct BrokenRequestCase
{
    const char* name;
    // Breaks the head; false: the message names no head at all.
    std::function<void(ProcHeadGenTLConsumer&)> breakHead;
    // Decides whether the message names the head. The head is created in either case, so its
    // untouched result can be checked at the end.
    bool withHead;
    // The buffer size of the request; 0 gives a request without image data.
    size_t bytes;
    const char* line;
};

void PrintTo(const BrokenRequestCase& c, std::ostream* pStream)
{
    *pStream << c.name;
}

class BrokenRequest : public WorkerThreadsTest, public ::testing::WithParamInterface<BrokenRequestCase>
{
};

TEST_P(BrokenRequest, IsReportedWithTheRequestsAndDropped)
{
    const BrokenRequestCase& c = GetParam();
    openWorker("full", 1);
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    ProcHeadGenTLConsumer& head = request(c.bytes);
    c.breakHead(head);
    auto pMsg = message(c.withHead ? &head : nullptr);
    pMsg->info.payloadType = 2;
    // Drops what opening the worker wrote, so the lines found below come from this one message.
    m_log.clear();
    worker().ProcessBufferMessage(*pMsg, state);
    EXPECT_TRUE(logged('E', c.line)) << c.line;
    EXPECT_TRUE(logged('I', "DumpToLogFile"));
    // Nothing of the buffer is used: no chain, no result, no frame counted.
    EXPECT_EQ(m_stage.count(), 0u);
    EXPECT_TRUE(posted().empty());
    // A dropped buffer takes no frame number, so the next good one gets the number this one would
    // have had.
    EXPECT_EQ(state.frameCounter, 0);
    EXPECT_EQ(head.GetResult(), 0);
}

// NoLayout has no buffer either and is expected to be reported for its layout: the layout pointer
// has to be looked at before the data pointer that is reached through it. NoBuffer sets the
// capture layout as current, which passes the first check and fails the second.
INSTANTIATE_TEST_SUITE_P(
    WorkerThreadsTest, BrokenRequest,
    ::testing::Values(BrokenRequestCase{"NullHead", [](ProcHeadGenTLConsumer&) {}, false, 64,
                                        "ThreadPostProcessBuffer: Driver BUG!!! Invalid procHead detected!."},
                      BrokenRequestCase{"NoLayout", [](ProcHeadGenTLConsumer& h) { h.SetCurrentLayout(nullptr); }, true,
                                        0, "Driver BUG!!! Invalid image layout pointer detected at procHead"},
                      BrokenRequestCase{
                          "NoBuffer", [](ProcHeadGenTLConsumer& h) { h.SetCurrentLayout(&h.GetCaptureLayout()); }, true,
                          0, "Driver BUG!!! Invalid data pointer detected at image layout pointer"}),
    [](const ::testing::TestParamInfo<BrokenRequestCase>& info) { return std::string(info.param.name); });

// A buffer the channel could not describe: nothing of it reaches the request, which comes back as an error; its
// buffer stays announced for the request's next use.
TEST_F(WorkerThreadsTest, UndescribedBufferReturnsItsRequestAsAnError)
{
    openWorker("full", 1);
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    ProcHeadGenTLConsumer& head = request();
    deliver(0, head);
    auto pMsg = message(&head);
    // The description failed, so the info is not to be relied on, even though payloadType is
    // filled in on the next line.
    pMsg->result = GC_ERR_INVALID_BUFFER;
    pMsg->info.payloadType = PAYLOAD_TYPE_IMAGE;
    worker().ProcessBufferMessage(*pMsg, state);
    EXPECT_EQ(head.GetResult(), 2);
    EXPECT_EQ(m_stage.count(), 0u);
    const std::vector<Posted> returned = posted();
    ASSERT_EQ(returned.size(), 1u);
    EXPECT_EQ(returned[0].result, 2);
    // Counted as an error, unlike an aborted request, which comes back with countAsError 0.
    EXPECT_EQ(returned[0].countAsError, 1u);
    EXPECT_EQ(bufferSizeFilled(head), 0);
    // The request was found and answered, so the buffer counts as a frame, in contrast to the
    // dropped buffers of this section.
    EXPECT_EQ(state.frameCounter, 1);
    EXPECT_NE(head.m_hBuf, nullptr);
}

// An abort took the buffer back and gave its request back before the producer delivered it after all.
TEST_F(WorkerThreadsTest, BufferOfARequestGivenBackMeanwhileIsDropped)
{
    openWorker("full", 1);
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    ProcHeadGenTLConsumer& head = request();
    deliver(0, head);
    auto pMsg = message(&head);
    // The order makes the race: the message is built while the buffer still belongs to the
    // request, and the buffer is taken back before the message is processed. The head is still a
    // valid object, so a check for null would not notice.
    ASSERT_EQ(channel(0).RevokeCaptureBuffer(&head), GC_ERR_SUCCESS);
    m_log.clear();
    worker().ProcessBufferMessage(*pMsg, state);
    EXPECT_TRUE(logged('E', "had been given back without it; the buffer is dropped"));
    EXPECT_EQ(m_stage.count(), 0u);
    // The abort has answered the request already; a second return would give the same request back
    // twice.
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(state.frameCounter, 0);
}

// The producer keeps the buffers an abort flushed: once the abort return wait is up, the post-processing thread
// takes them back and gives their requests back aborted; a buffer delivered before that goes its usual way.
TEST_F(WorkerThreadsTest, BuffersThatOutstayAnAbortReturnTheirRequestsAborted)
{
    openWorker("full", 1);
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    ProcHeadGenTLConsumer& kept = request();
    // Announced and queued but not delivered: this is the buffer the producer holds on to.
    ASSERT_EQ(channel(0).AnnounceBuffer(kept), GC_ERR_SUCCESS);
    ASSERT_EQ(channel(0).QueueBuffer(kept.m_hBuf, 0), GC_ERR_SUCCESS);
    // The test sets the clock by hand, so the wait passes without any sleeping.
    m_clock_s = 100.0;
    worker().ScheduleReturnOfAbortedBuffers();
    // Within the wait nothing is taken back.
    worker().PostProcessingStep(state);
    EXPECT_TRUE(posted().empty());
    EXPECT_NE(kept.m_hBuf, nullptr);
    // Exactly at the end of the wait, without any margin, the buffers are already due.
    m_clock_s = 100.0 + CGenTLFunc::kAbortReturnWait_ms / 1000.0;
    worker().PostProcessingStep(state);
    const std::vector<Posted> returned = posted();
    ASSERT_EQ(returned.size(), 1u);
    // The same result and the same countAsError of 0 as for a buffer that brought no new data.
    EXPECT_EQ(returned[0].result, 3);
    EXPECT_EQ(returned[0].countAsError, 0u);
    EXPECT_EQ(kept.m_hBuf, nullptr);
    // Once the handle is gone the channel must not count the buffer any more, or a later drain or
    // close would wait for it.
    EXPECT_EQ(channel(0).GetBuffersInUse(), 0);
    EXPECT_EQ(client().callCount("DSRevokeBuffer"), 1u);
}

TEST_F(WorkerThreadsTest, BufferOfAClosedStreamIsDroppedAtOnce)
{
    openWorker("full", 1);
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    ProcHeadGenTLConsumer& head = request();
    auto pMsg = message(&head);
    // Compare GC_ERR_INVALID_BUFFER above, where the request comes back as an error. With an
    // invalid handle the stream itself is gone: no return, no acquired frame and no idle check.
    pMsg->result = GC_ERR_INVALID_HANDLE;
    worker().ProcessBufferMessage(*pMsg, state);
    EXPECT_EQ(worker().GetAcquisitionRun().GetFramesAcquired(), 0u);
    EXPECT_EQ(worker().idleChecks.load(), 0);
    EXPECT_EQ(m_stage.count(), 0u);
    EXPECT_TRUE(posted().empty());
}

// ---- Deferred close ----

TEST_F(WorkerThreadsTest, AClosingChannelRevokesReturningBuffersAndIsDestroyedAtTheLast)
{
    openWorker("full", 1);
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    ProcHeadGenTLConsumer& first = request();
    ProcHeadGenTLConsumer& second = request();
    deliver(0, first);
    ASSERT_EQ(channel(0).AnnounceBuffer(second), GC_ERR_SUCCESS);
    ASSERT_EQ(channel(0).QueueBuffer(second.m_hBuf, 0), GC_ERR_SUCCESS);
    // The first buffer was delivered and no longer counts as in use; only the second is still with
    // the producer.
    ASSERT_EQ(channel(0).GetBuffersInUse(), 1);
    // From here each buffer that comes back is revoked instead of being kept for the next use.
    channel(0).SetClosePending(true);
    client().setCallLogging(true);

    worker().ProcessBufferMessage(*message(&first), state);
    EXPECT_EQ(client().callCount("DSRevokeBuffer"), 1u);
    EXPECT_EQ(first.m_hBuf, nullptr);
    // One buffer is still with the producer, so the stream has to stay open after the first one
    // returned.
    EXPECT_NE(channel(0).GetStreamHandle(), nullptr);

    ASSERT_TRUE(client().deliverBuffer(streamID(0)));
    BUFFER_HANDLE hBuf = nullptr;
    // Takes the buffer off the channel, which leaves none in use. Processing its message can
    // therefore be the step that closes the stream.
    ASSERT_EQ(channel(0).WaitForBuffer(1000, hBuf), GC_ERR_SUCCESS);
    worker().ProcessBufferMessage(*message(&second), state);
    EXPECT_EQ(second.m_hBuf, nullptr);
    EXPECT_EQ(channel(0).GetStreamHandle(), nullptr);
    // A pending close does not take the images away: both requests still went on to the chain.
    EXPECT_EQ(m_stage.count(), 2u);
}

// ---- The loop ----

TEST_F(WorkerThreadsTest, EmptyWaitsAddUpAsIdleTimeAndABufferResetsIt)
{
    openWorker("full", 1);
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    // With one stream a step waits on the stream itself, so no capture thread takes part here.
    ASSERT_TRUE(state.isSingleStream);
    worker().PostProcessingStep(state);
    worker().PostProcessingStep(state);
    // Two empty steps of 20 ms each. A time that was replaced and not added up would read 20.
    EXPECT_EQ(worker().lastIdleTime_ms.load(), 40u);
    ProcHeadGenTLConsumer& head = request();
    worker().ProcessBufferMessage(*message(&head), state);
    EXPECT_EQ(worker().lastIdleTime_ms.load(), 0u);
}

TEST_F(WorkerThreadsTest, DrainedStreamsReleaseAWaitingStop)
{
    openWorker("full", 1);
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    ProcHeadGenTLConsumer& head = request();
    ASSERT_EQ(channel(0).AnnounceBuffer(head), GC_ERR_SUCCESS);
    ASSERT_EQ(channel(0).QueueBuffer(head.m_hBuf, 0), GC_ERR_SUCCESS);
    PostProcessingHandOver& handOver = worker().GetPostProcessingHandOver();
    // The drain is asked for while the producer still holds a buffer, so the next step must leave
    // the request open.
    handOver.RequestDrainSignal();
    worker().PostProcessingStep(state);
    // A buffer is still in use: nothing is signalled yet.
    EXPECT_TRUE(handOver.IsDrainSignalRequested());
    // A wait of 0 just asks for the state and does not block the test.
    EXPECT_FALSE(handOver.WaitForDrain(0));
    ASSERT_TRUE(client().deliverBuffer(streamID(0)));
    // This step takes the delivered buffer. With the step after it, which finds nothing left in
    // use, the signal must be out.
    worker().PostProcessingStep(state);
    worker().PostProcessingStep(state);
    EXPECT_FALSE(handOver.IsDrainSignalRequested());
    EXPECT_TRUE(handOver.WaitForDrain(0));
}

// The parameter is the number of streams, which decides between waiting on the stream and taking
// from the queue.
class PostProcessingThread : public WorkerThreadsTest, public ::testing::WithParamInterface<uint32_t>
{
};

// Requests queued at the producer come back through the running thread: with one stream it waits on the stream,
// with two the capture threads post to the queue.
TEST_P(PostProcessingThread, CompletesDeliveredBuffers)
{
    const uint32_t streams = GetParam();
    buildWorker("full", streams);
    client().setCallLogging(true);
    // Read before the thread starts, since registered() waits for the count to grow by one per
    // stream from here. Read later, it could already contain some of them.
    const size_t before = registrations();
    worker().StartPostProcessingThread();
    ASSERT_TRUE(registered(before, streams));
    ASSERT_TRUE(worker().GetPostProcessingThread().isRunning());
    std::vector<ProcHeadGenTLConsumer*> heads;
    for (uint32_t s = 0; s < streams; ++s) {
        for (int i = 0; i < 3; ++i) {
            ProcHeadGenTLConsumer& head = request();
            ASSERT_EQ(channel(s).AnnounceBuffer(head), GC_ERR_SUCCESS);
            ASSERT_EQ(channel(s).QueueBuffer(head.m_hBuf, 0), GC_ERR_SUCCESS);
            // The fixture's m_heads keeps the heads; these are plain pointers for the comparison
            // below.
            heads.push_back(&head);
        }
    }
    for (uint32_t s = 0; s < streams; ++s)
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(client().deliverBuffer(streamID(s)));
    ASSERT_TRUE(eventually([&] { return m_stage.count() == heads.size(); })) << m_stage.count();
    // After this the thread has ended, so the lists and counters read below cannot change any
    // more.
    worker().StopAllAcquisitionActivity();
    EXPECT_FALSE(worker().GetPostProcessingThread().isRunning());
    std::vector<CProcHead*> seen = m_stage.heads();
    // Two streams may reach the chain in any mixture, so the test looks for each head and not for
    // an order.
    for (ProcHeadGenTLConsumer* pHead : heads)
        EXPECT_NE(std::find(seen.begin(), seen.end(), pHead), seen.end());
    // Together with the search above this shows that no request was processed twice.
    EXPECT_EQ(worker().postProcessed.load(), static_cast<int>(heads.size()));
}

// The producer's underrun count of each stream reaches the total with that stream's buffers, also where the
// capture threads take them.
TEST_P(PostProcessingThread, CountsTheUnderrunsOfEveryStream)
{
    const uint32_t streams = GetParam();
    buildWorker("full", streams);
    uint64_t expected = 0;
    for (uint32_t s = 0; s < streams; ++s) {
        // The values differ, 3 for stream 0 and 7 for stream 1, so the sum of 10 is missed if a
        // stream is left out or one is counted twice (6 or 14).
        setStreamInfo(s, STREAM_INFO_NUM_UNDERRUN, ScriptedValue::uint64(3 + 4 * s));
        expected += 3 + 4 * s;
    }
    client().setCallLogging(true);
    const size_t before = registrations();
    worker().StartPostProcessingThread();
    ASSERT_TRUE(registered(before, streams));
    for (uint32_t s = 0; s < streams; ++s) {
        ProcHeadGenTLConsumer& head = request();
        ASSERT_EQ(channel(s).AnnounceBuffer(head), GC_ERR_SUCCESS);
        ASSERT_EQ(channel(s).QueueBuffer(head.m_hBuf, 0), GC_ERR_SUCCESS);
        // The count is picked up with a stream's buffer, so each stream needs one delivery before
        // the total is complete.
        EXPECT_TRUE(client().deliverBuffer(streamID(s)));
    }
    ASSERT_TRUE(eventually([&] { return m_stage.count() == streams; })) << m_stage.count();
    worker().StopAllAcquisitionActivity();
    EXPECT_EQ(worker().GetTotalUnderrunCount(), expected);
}

// One stream and two streams take different paths through the thread, so both tests run for each.
INSTANTIATE_TEST_SUITE_P(WorkerThreadsTest, PostProcessingThread, ::testing::Values(1u, 2u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return std::to_string(info.param) + "Streams";
                         });

// The capture threads of two channels post their buffers at the same moments while the post-processing takes
// them: a message that finds others in the queue wakes nobody, so a post that the taker could miss would leave its
// buffer in the queue until the wait ends. The wait is far longer than a round, and every step must take a buffer.
TEST_F(WorkerThreadsTest, BuffersPostedTogetherByTwoChannelsAreTakenWithoutAWaitEnding)
{
    buildWorker("full", 2);
    // Read, changed and written back, so the other waits keep their values. This comes before the
    // streams are created.
    CGenTLFunc::WorkerWaits waits = worker().GetWorkerWaits();
    waits.bufferWait_ms = 10000;
    worker().SetWorkerWaits(waits);
    client().setCallLogging(true);
    const size_t before = registrations();
    // Creates the streams without the post-processing thread: the test itself takes the buffers,
    // step by step.
    worker().CreateStreams(false);
    ASSERT_TRUE(registered(before, 2));
    // The log serves to see the registrations; the many calls of the rounds below are left out of
    // it.
    client().setCallLogging(false);
    for (uint32_t s = 0; s < 2; ++s) {
        // Two buffers per stream with one delivery a round, so the producer has a buffer for the
        // next round as soon as the taken one is back.
        for (int i = 0; i < 2; ++i) {
            ProcHeadGenTLConsumer& head = request();
            ASSERT_EQ(channel(s).AnnounceBuffer(head), GC_ERR_SUCCESS);
            ASSERT_EQ(channel(s).QueueBuffer(head.m_hBuf, 0), GC_ERR_SUCCESS);
        }
    }
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    ASSERT_FALSE(state.isSingleStream);
    constexpr int kRounds = 300;
    // Each round starts the two deliverers and the taker together.
    std::barrier start(3);
    // Counted in the threads and checked after they are joined; both deliverers add to it, so it
    // must be atomic.
    std::atomic<int> refused{0};
    const auto deliverer = [&](uint32_t s) {
        for (int r = 0; r < kRounds; ++r) {
            start.arrive_and_wait();
            if (!client().deliverBuffer(streamID(s)))
                ++refused;
        }
    };
    std::thread first(deliverer, 0u);
    std::thread second(deliverer, 1u);
    int round = 0;
    for (; round < kRounds; ++round) {
        start.arrive_and_wait();
        // Two buffers arrive per round, so two steps must be enough, each with exactly one buffer.
        worker().PostProcessingStep(state);
        worker().PostProcessingStep(state);
        // A wait that ended counted its time as idle; a taken buffer set it back to 0.
        if (worker().lastIdleTime_ms.load() != 0 || m_stage.count() != 2 * static_cast<size_t>(round + 1))
            break;
        // Back to their streams before the next round; no assertion may leave the deliverers waiting.
        const std::vector<CProcHead*> seen = m_stage.heads();
        // Collected in a flag because an ASSERT would leave the function while both threads wait
        // at the barrier, and destroying a joinable std::thread ends the program.
        bool isQueued = true;
        // The last two heads are those of this round. The check above proved that at least two are
        // there, so the subtraction cannot wrap.
        for (size_t i = seen.size() - 2; i < seen.size(); ++i) {
            auto* const pHead = static_cast<ProcHeadGenTLConsumer*>(seen[i]);
            isQueued = isQueued && pHead->m_pStreamChannel != nullptr &&
                       pHead->m_pStreamChannel->QueueBuffer(pHead->m_hBuf, 0) == GC_ERR_SUCCESS;
        }
        if (!isQueued) {
            // ADD_FAILURE records the fault and goes on, so the code below still releases the
            // deliverers.
            ADD_FAILURE() << "a taken buffer could not be queued again in round " << round;
            break;
        }
    }
    // The deliverers' remaining rounds start without the taker.
    for (int r = round + 1; r < kRounds; ++r)
        start.arrive_and_wait();
    // The joins return because every barrier round got its third party. After a break in round 10
    // the taker has arrived 11 times, and the loop above adds the 289 that are left of 300; after
    // a full run it adds none.
    first.join();
    second.join();
    // The loop reaches kRounds only without a break, so this one comparison covers missed posts
    // and wrong counts.
    EXPECT_EQ(round, kRounds) << m_stage.count() << " buffers taken";
    EXPECT_EQ(worker().lastIdleTime_ms.load(), 0u);
    EXPECT_EQ(refused.load(), 0);
    worker().StopAllAcquisitionActivity();
}

// Two deliverers keep both channels' buffers coming while the post-processing takes them, several at a time, and
// the capture threads describe the next ones in the messages it gives back: no buffer may be lost, taken twice or
// overtake another of its stream, and no take may wait for a post it missed (the wait is far longer than the run).
TEST_F(WorkerThreadsTest, BuffersOfTwoBusyChannelsArriveOnceAndInTheirStreamsOrder)
{
    buildWorker("full", 2);
    CGenTLFunc::WorkerWaits waits = worker().GetWorkerWaits();
    waits.bufferWait_ms = 10000;
    worker().SetWorkerWaits(waits);
    client().setCallLogging(true);
    const size_t before = registrations();
    worker().CreateStreams(false);
    ASSERT_TRUE(registered(before, 2));
    client().setCallLogging(false);
    // Fewer buffers than deliveries by far: each one goes round 375 times for the 1500 deliveries
    // of its stream.
    constexpr int kBuffersPerStream = 4;
    // Per stream, the heads in the order the producer holds them.
    std::vector<std::vector<ProcHeadGenTLConsumer*>> queued(2);
    for (uint32_t s = 0; s < 2; ++s) {
        for (int i = 0; i < kBuffersPerStream; ++i) {
            ProcHeadGenTLConsumer& head = request();
            ASSERT_EQ(channel(s).AnnounceBuffer(head), GC_ERR_SUCCESS);
            ASSERT_EQ(channel(s).QueueBuffer(head.m_hBuf, 0), GC_ERR_SUCCESS);
            queued[s].push_back(&head);
        }
    }
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    ASSERT_FALSE(state.isSingleStream);
    constexpr int kBuffersPerDeliverer = 1500;
    std::atomic<int> delivered{0};
    // Lets the deliverers end after a fault. With nobody queueing buffers again they would
    // otherwise try for good to reach their number.
    std::atomic<bool> isStopped{false};
    std::barrier start(3);
    const auto deliverer = [&](uint32_t s) {
        start.arrive_and_wait();
        // n grows only with a delivery that succeeded. While all four buffers are on the
        // consumer's side the producer has none, and the thread yields and tries again.
        for (int n = 0; n < kBuffersPerDeliverer && !isStopped.load();) {
            if (client().deliverBuffer(streamID(s))) {
                ++n;
                // Raised after the delivery, so the count may lag behind but does not run ahead: a
                // taker that sees more delivered than seen has a buffer to wait for.
                ++delivered;
            } else {
                std::this_thread::yield();
            }
        }
    };
    std::thread first(deliverer, 0u);
    std::thread second(deliverer, 1u);
    start.arrive_and_wait();
    // Buffers taken so far per stream; modulo the ring size this is the place of the next expected
    // head.
    std::vector<size_t> next(2, 0);
    size_t seen = 0;
    std::string fault;
    while (fault.empty() && seen < 2 * static_cast<size_t>(kBuffersPerDeliverer)) {
        // Only a step that has a delivered buffer to take: one more would wait for good.
        if (static_cast<size_t>(delivered.load()) == seen) {
            std::this_thread::yield();
            continue;
        }
        worker().PostProcessingStep(state);
        const std::vector<CProcHead*> heads = m_stage.heads();
        // Even if a step takes several messages off the queue, exactly one may reach the chain;
        // the others are for the following steps. Any idle time means that a wait ran out.
        if (worker().lastIdleTime_ms.load() != 0 || heads.size() != seen + 1) {
            fault = "step " + std::to_string(seen) + " reached the chain " + std::to_string(heads.size() - seen) +
                    " times, idle " + std::to_string(worker().lastIdleTime_ms.load()) + " ms";
            break;
        }
        auto* const pHead = static_cast<ProcHeadGenTLConsumer*>(heads.back());
        const uint32_t s = pHead->m_pStreamChannel == &channel(1) ? 1 : 0;
        // The ring keeps its order because each buffer is queued again right after its turn. The
        // sixth buffer of a stream (next is 5) must be the head at place 5 % 4 = 1.
        if (pHead != queued[s][next[s] % kBuffersPerStream]) {
            fault = "buffer " + std::to_string(seen) + " of stream " + std::to_string(s) + " out of order";
            break;
        }
        ++next[s];
        ++seen;
        // Has to follow the order check: only buffers that came in turn go back in turn, which is
        // what the fixed ring relies on.
        if (channel(s).QueueBuffer(pHead->m_hBuf, 0) != GC_ERR_SUCCESS)
            fault = "buffer " + std::to_string(seen) + " not queued again";
    }
    // Must come before the joins, or a deliverer without buffers would not return.
    isStopped = true;
    first.join();
    second.join();
    EXPECT_EQ(fault, "");
    EXPECT_EQ(next[0], static_cast<size_t>(kBuffersPerDeliverer));
    EXPECT_EQ(next[1], static_cast<size_t>(kBuffersPerDeliverer));
    worker().StopAllAcquisitionActivity();
}

// Messages taken from the queue together stay pending, as they stayed in the queue when taken one by one, until
// each is begun: the device removal closes a channel at once only when none is pending.
TEST_F(WorkerThreadsTest, MessagesTakenTogetherStayPendingUntilBegun)
{
    openWorker("full", 2);
    CGenTLFunc::PostProcessingState state = worker().BeginPostProcessing();
    ASSERT_FALSE(state.isSingleStream);
    // The messages go to channels 0, 1 and 0, each with a request of its own, and are put into the
    // queue by hand so that all three are there before the first step.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(
            worker().GetPostProcessingHandOver().GetQueue().push(message(&request(), static_cast<uint32_t>(i % 2))), 0);
    EXPECT_EQ(worker().GetPostProcessingHandOver().GetPendingCount(), 3u);
    // The first step empties the queue but begins one message, so 2 are pending although the queue
    // size is 0; the next steps leave 1 and 0. The loop has no condition because a size_t counted
    // below 0 would wrap; the break ends it.
    for (size_t pending = 2;; --pending) {
        worker().PostProcessingStep(state);
        EXPECT_EQ(worker().GetPostProcessingHandOver().GetQueue().size(), 0u);
        EXPECT_EQ(worker().GetPostProcessingHandOver().GetPendingCount(), pending);
        if (pending == 0)
            break;
    }
    EXPECT_EQ(m_stage.count(), 3u);
}

// A single frame on another maker's producer is stopped on the post-processing thread itself; a stop that waits
// for the streams to drain must not wait there for the thread that reports the drain.
TEST_F(WorkerThreadsTest, StopAfterTheLastFrameDoesNotWaitForItsOwnThread)
{
    buildWorker("full", 1);
    // The entry written next is looked up in the system settings, so they are registered first.
    worker().RegisterSystemSettings();
    treecalls::writeInt32(treecalls::entryOf(treecalls::listOf(m_pStreamDriver->GetSystemTemplate()),
                                             CGenTLFunc::kSettingWaitForPendingRequestsOnStopEnable),
                          1);
    // A wait would outlast the test.
    CGenTLFunc::WorkerWaits waits = worker().GetWorkerWaits();
    // Ten minutes: a stop that waited here would make the checks below fail instead of passing
    // late.
    waits.buffersDrainWait_ms = 600000;
    worker().SetWorkerWaits(waits);
    worker().GetAcquisitionRun().Begin(1);
    client().setCallLogging(true);
    const size_t before = registrations();
    worker().StartPostProcessingThread();
    ASSERT_TRUE(registered(before, 1));
    ProcHeadGenTLConsumer& first = request();
    // Queued but not delivered, so the stream is not drained when the single frame ends. Without
    // it a waiting stop could return at once and the test would show nothing.
    ProcHeadGenTLConsumer& second = request();
    for (ProcHeadGenTLConsumer* pHead : {&first, &second}) {
        ASSERT_EQ(channel(0).AnnounceBuffer(*pHead), GC_ERR_SUCCESS);
        ASSERT_EQ(channel(0).QueueBuffer(pHead->m_hBuf, 0), GC_ERR_SUCCESS);
    }
    // The baseline after the start, so that the one stop counted below belongs to the last frame
    // and not to the set-up.
    const size_t stops = client().callCount("DSStopAcquisition");
    ASSERT_TRUE(client().deliverBuffer(streamID(0)));
    EXPECT_TRUE(eventually([&] { return m_stage.count() == 1; }));
    EXPECT_EQ(client().callCount("DSStopAcquisition") - stops, 1u);
    worker().StopAllAcquisitionActivity();
}

// The device goes away while buffers keep arriving, in the driver core's order: the shut-down of the function
// objects, then the requests, then the driver with its chain. Every thread is joined before anything it uses goes.
TEST_F(WorkerThreadsTest, ShutDownAndDeletionWhileBuffersArriveJoinEveryThread)
{
    buildWorker("full", 2);
    client().setCallLogging(true);
    const size_t before = registrations();
    worker().StartPostProcessingThread();
    ASSERT_TRUE(registered(before, 2));
    for (uint32_t s = 0; s < 2; ++s) {
        // Nothing in this test queues a buffer again, so at most 16 deliveries can succeed; after
        // that the deliverer keeps asking and gets a refusal.
        for (int i = 0; i < 8; ++i) {
            ProcHeadGenTLConsumer& head = request();
            ASSERT_EQ(channel(s).AnnounceBuffer(head), GC_ERR_SUCCESS);
            ASSERT_EQ(channel(s).QueueBuffer(head.m_hBuf, 0), GC_ERR_SUCCESS);
        }
    }
    client().setCallLogging(false);
    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0};
    std::thread deliverer([&] {
        while (!stop.load()) {
            // Serves both streams in turn, so either capture thread may be busy when the shut-down
            // begins.
            for (uint32_t s = 0; s < 2; ++s)
                if (client().deliverBuffer(streamID(s)))
                    ++delivered;
            std::this_thread::yield();
        }
    });
    // Makes sure buffers are really flowing before the shut-down. It is an EXPECT because leaving
    // the function here would destroy the running deliverer thread and end the program.
    EXPECT_TRUE(eventually([&] { return m_stage.count() >= 2; }));
    m_pStreamDriver->ReleaseFuncObjBuffers();
    EXPECT_FALSE(worker().GetPostProcessingThread().isRunning());
    // The requests go while the driver still exists. This is allowed only because the thread that
    // used them has ended, as just checked.
    m_heads.clear();
    m_pStreamDriver.reset();
    // Both are plain pointers to objects that went with the driver; cleared, they cannot be used
    // by the fixture afterwards.
    m_pStreamFunc = nullptr;
    m_pWorker = nullptr;
    // Only now, after the deletion: the deliverer calls into the client during the whole
    // tear-down, which is the situation under test.
    stop = true;
    deliverer.join();
    EXPECT_GE(delivered.load(), 2);
}

} // namespace
} // namespace zv::test

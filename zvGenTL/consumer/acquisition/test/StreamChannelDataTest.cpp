// The data stream channels, the request head and the producer buffer on a scripted device with streams.
#include "genDCContainer.h"
#include "streamFuncFixture.h"

#include "gentlcommon/GenTLExtensions.h"
#include "gentlconsumer/GenTLBufferMsg.h"
#include "gentlconsumer/GenTLProducerBuffer.h"
#include "gentlconsumer/StreamChannelData3rdParty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// Copies the record's bytes as they lie in memory, because the scripted device takes a raw answer
// as a string of bytes. The explicit length keeps zero bytes inside the record from ending the
// string early. The callers start from `record{}`, so fields they do not set still have a defined
// value.
std::string recordBytes(const BufferInfoFullRecord& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof(record));
}

// ---- Channel ----

TEST_F(StreamFuncTest, HeadIsAnnouncedOnceHoweverOftenItIsQueued)
{
    buildStreams("full", 1);
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& head = makeHead(256);
    EXPECT_EQ(deliver(0, head), head.m_hBuf);
    EXPECT_EQ(deliver(0, head), head.m_hBuf);
    EXPECT_EQ(client().callCount("DSAnnounceBuffer"), 1u);
    EXPECT_EQ(client().callCount("DSQueueBuffer"), 2u);
    EXPECT_EQ(head.m_pStreamChannel, &channel(0));
    EXPECT_TRUE(head.m_boOwnMemoryAnnounced);
    EXPECT_EQ(head.m_pAnnouncedMemory, memoryOf(head));
    // Two buffers were queued and two delivered, so nothing counts as in use any more.
    EXPECT_EQ(channel(0).GetBuffersInUse(), 0);
    EXPECT_EQ(channel(0).GetProcHeadFromGenTLBuffersUserPointer(head.m_hBuf), &head);
}

// Works on the second of two streams, so a message posted under the wrong channel shows in
// pStream.
TEST_F(StreamFuncTest, CaptureThreadPostsTheDeliveredBufferToTheQueue)
{
    buildStreams("full", 2);
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& head = makeHead(64);
    ASSERT_EQ(channel(1).AnnounceBuffer(head), GC_ERR_SUCCESS);
    ASSERT_EQ(channel(1).QueueBuffer(head.m_hBuf, 0), GC_ERR_SUCCESS);
    // Also before the capture thread registered its event.
    ASSERT_TRUE(client().deliverBuffer(streamID(1)));
    // The pop waits for the capture thread, so the test needs no sleep of its own. The limit
    // matters only if the message does not arrive.
    std::shared_ptr<GenTLBufferMsg> pMsg;
    ASSERT_EQ(func().GetPostProcessingHandOver().GetQueue().pop(10000, &pMsg),
              BlockingQueue<std::shared_ptr<GenTLBufferMsg>>::kPopTaken);
    ASSERT_TRUE(pMsg);
    EXPECT_EQ(pMsg->pStream, &channel(1));
    EXPECT_EQ(pMsg->info.userPointer, reinterpret_cast<uintptr_t>(&head));
    // The buffer has already left the count when its message is in the queue.
    EXPECT_EQ(channel(1).GetBuffersInUse(), 0);
}

// A stream whose new-buffer event the producer refuses could never tell of a buffer: its open fails and closes it.
TEST_F(StreamFuncTest, RefusedNewBufferEventFailsTheOpenAndClosesTheStream)
{
    buildStreams("full", 1);
    // The 1 means the first GCRegisterEvent call from here on fails. Later calls go through, which
    // is what lets the second CreateStreams below succeed.
    client().injectError("GCRegisterEvent", 1, GC_ERR_ERROR, "event table full");
    func().CreateStreams(false);
    EXPECT_EQ(channel(0).GetStreamHandle(), nullptr);
    // The text joins three things: the step that failed with the stream's index, the producer's
    // own error text, and the numeric error code.
    const std::string reason =
        "Failed to register the new-buffer event of data stream 0(GenTL producer reported: 'event table full'(-1001))";
    EXPECT_EQ(channel(0).GetNewBufferEventFailure(), reason);
    // The stream was already open when the registration failed, so the failed open has to give the
    // producer's handle back with one DSClose.
    EXPECT_EQ(client().callCount("DSClose"), 1u);
    // A later open that succeeds forgets the failure.
    func().CreateStreams(false);
    EXPECT_NE(channel(0).GetStreamHandle(), nullptr);
    EXPECT_TRUE(channel(0).GetNewBufferEventFailure().empty());
}

// The handle in the head tells whether the head is announced. It must stay null after a failure,
// otherwise the next AnnounceBuffer could take the head for announced and not ask the producer
// again.
TEST_F(StreamFuncTest, FailedAnnouncementLeavesNoHandleAndTheNextTriesAgain)
{
    buildStreams("full", 1);
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& head = makeHead(64);
    client().injectError("DSAnnounceBuffer", 1, GC_ERR_RESOURCE_EXHAUSTED, "no room");
    EXPECT_EQ(channel(0).AnnounceBuffer(head), GC_ERR_RESOURCE_EXHAUSTED);
    EXPECT_EQ(head.m_hBuf, nullptr);
    EXPECT_EQ(channel(0).AnnounceBuffer(head), GC_ERR_SUCCESS);
    EXPECT_NE(head.m_hBuf, nullptr);
    EXPECT_EQ(client().callCount("DSAnnounceBuffer"), 2u);
}

TEST_F(StreamFuncTest, RevokingWithoutHeadIsRefused)
{
    buildStreams("full", 1);
    func().CreateStreams(false);
    EXPECT_EQ(channel(0).RevokeCaptureBuffer(nullptr), GC_ERR_INVALID_HANDLE);
    // The null head is refused with a logged error before the producer is reached, hence no
    // DSRevokeBuffer call.
    EXPECT_EQ(messages('E').back(), "RevokeCaptureBuffer: ERROR! Invalid CProcHead pointer.\n");
    EXPECT_EQ(client().callCount("DSRevokeBuffer"), 0u);
}

// The results of the first and second DSGetInfo call HasBuffersInUse() makes, and the answer
// expected from it.
struct InUseCase
{
    const char* name;
    GC_ERROR queuedResult;
    GC_ERROR startedResult;
    bool expected;
};

class ThirdPartyBuffersInUse : public StreamFuncTest, public ::testing::WithParamInterface<InUseCase>
{
};

// The device reports 0 queued and 3 started buffers, so the answer tells which count was used. If
// the queued query succeeds, 0 gives false and the 3 is ignored; if it fails, 3 gives true; if
// both fail, the channel reports no buffers in use.
TEST_P(ThirdPartyBuffersInUse, FallsBackToTheStartedCount)
{
    buildStreams("full", 1);
    func().CreateStreams(false);
    setStreamInfo(0, STREAM_INFO_NUM_QUEUED, ScriptedValue::uint64(0));
    setStreamInfo(0, STREAM_INFO_NUM_STARTED, ScriptedValue::uint64(3));
    // The numbers count DSGetInfo calls from the injection on: the queued count is asked for
    // first, the started count second. They have to follow if HasBuffersInUse() changes the order
    // of its queries or adds one. They are injected after CreateStreams, so the queries of the
    // open are not hit.
    if (GetParam().queuedResult != GC_ERR_SUCCESS)
        client().injectError("DSGetInfo", 1, GetParam().queuedResult);
    if (GetParam().startedResult != GC_ERR_SUCCESS)
        client().injectError("DSGetInfo", 2, GetParam().startedResult);
    EXPECT_EQ(channel(0).HasBuffersInUse(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThirdPartyBuffersInUse,
                         ::testing::Values(InUseCase{"QueuedAnswers", GC_ERR_SUCCESS, GC_ERR_SUCCESS, false},
                                           InUseCase{"QueuedNotImplemented", GC_ERR_NOT_IMPLEMENTED, GC_ERR_SUCCESS,
                                                     true},
                                           InUseCase{"BothFail", GC_ERR_NOT_IMPLEMENTED, GC_ERR_ERROR, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamFuncTest, StreamWithoutDefinedPayloadSizeAsksNothing)
{
    buildStreams("full", 1);
    setStreamInfo(0, STREAM_INFO_DEFINES_PAYLOADSIZE, flag(false));
    // A size is there to be read, so the 0 expected below comes from the flag and not from a
    // missing answer.
    setStreamInfo(0, STREAM_INFO_PAYLOAD_SIZE, ScriptedValue::sizeT(1000));
    func().CreateStreams(false);
    // Taken after the open. GetPayloadSize() must add no query, so it has to know already that the
    // stream defines no size.
    const size_t queries = client().callCount("DSGetInfo");
    // Starts at 7 to show that the size is overwritten with 0 even though the call returns false.
    size_t size = 7;
    EXPECT_FALSE(channel(0).GetPayloadSize(size));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(client().callCount("DSGetInfo"), queries);
}

TEST_F(StreamFuncTest, DefinedPayloadSizeIsCachedWhileGrabbing)
{
    buildStreams("full", 1);
    setStreamInfo(0, STREAM_INFO_DEFINES_PAYLOADSIZE, flag(true));
    setStreamInfo(0, STREAM_INFO_PAYLOAD_SIZE, ScriptedValue::sizeT(1000));
    func().CreateStreams(false);
    // Caching applies while the stream is grabbing, so the acquisition has to run before the size
    // is first read.
    ASSERT_EQ(producer().pDSStartAcquisition_(channel(0).GetStreamHandle(), ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE),
              GC_ERR_SUCCESS);
    size_t size = 0;
    EXPECT_TRUE(channel(0).GetPayloadSize(size));
    EXPECT_EQ(size, 1000u);
    // The producer would now answer 2000, but the 1000 read during this acquisition has to stay
    // until the stop.
    setStreamInfo(0, STREAM_INFO_PAYLOAD_SIZE, ScriptedValue::sizeT(2000));
    EXPECT_TRUE(channel(0).GetPayloadSize(size));
    EXPECT_EQ(size, 1000u);
    // The stop forgets the cached value.
    func().StopAcquisition_Standard(false, false, false);
    EXPECT_TRUE(channel(0).GetPayloadSize(size));
    EXPECT_EQ(size, 2000u);
}

// The producer flavour and the transport layer type to build, and the number of TLIZV_DevSetParam
// calls expected when the streams are created.
struct AutoNegotiationCase
{
    const char* name;
    const char* flavour;
    const char* tlType;
    size_t setParams;
};

class AutoNegotiation : public StreamFuncTest, public ::testing::WithParamInterface<AutoNegotiationCase>
{
};

// Both conditions must hold: "own" with "GEV" gives two calls, while "own" with "U3V" and "full"
// with "GEV" give none.
TEST_P(AutoNegotiation, OnlyTheOwnProducersGigEVisionDevicesAreConfigured)
{
    buildStreams(GetParam().flavour, 1, "", GetParam().tlType);
    func().CreateStreams(false);
    const std::vector<AccessRecord> records = client().accesses("TLIZV_DevSetParam");
    ASSERT_EQ(records.size(), GetParam().setParams);
    // A producer of another make is skipped with an information message. For the own producer's
    // USB3 Vision device the test asks for no message.
    if (std::string(GetParam().flavour) != "own") {
        EXPECT_NE(messages('I').back().find("does not allow to configure auto negotiation"), std::string::npos);
    }
    if (GetParam().setParams == 2) {
        // The records are in call order: the one-byte value is set first, then its four-byte mode.
        EXPECT_EQ(records[0].number, static_cast<uint64_t>(DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE));
        EXPECT_EQ(records[0].size, 1u);
        EXPECT_EQ(records[1].number, static_cast<uint64_t>(DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE_MODE));
        EXPECT_EQ(records[1].size, 4u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoNegotiation,
                         ::testing::Values(AutoNegotiationCase{"OwnGigEVision", "own", "GEV", 2},
                                           AutoNegotiationCase{"OwnUSB3Vision", "own", "U3V", 0},
                                           AutoNegotiationCase{"OtherProducer", "full", "GEV", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two heads are in different states when the stream goes: the first was delivered, the second
// is still queued. Destroy() has to revoke both and clear their handles, which makes two
// DSRevokeBuffer calls and one DSClose.
TEST_F(StreamFuncTest, DestroyRevokesEverythingAndReopeningRegistersANewEvent)
{
    buildStreams("full", 1);
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& first = makeHead(64);
    ProcHeadGenTLConsumer& second = makeHead(64);
    deliver(0, first);
    ASSERT_EQ(channel(0).AnnounceBuffer(second), GC_ERR_SUCCESS);
    ASSERT_EQ(channel(0).QueueBuffer(second.m_hBuf, 0), GC_ERR_SUCCESS);
    // The count rises by one with the reopening, which makes it possible to tell a head announced
    // during an earlier opening from a current one.
    const uint32_t openCount = channel(0).GetOpenCount();
    channel(0).Destroy();
    EXPECT_EQ(channel(0).GetStreamHandle(), nullptr);
    EXPECT_EQ(first.m_hBuf, nullptr);
    EXPECT_EQ(second.m_hBuf, nullptr);
    EXPECT_EQ(client().callCount("DSRevokeBuffer"), 2u);
    EXPECT_EQ(client().callCount("DSClose"), 1u);
    EXPECT_EQ(channel(0).GetBuffersInUse(), 0);
    // The old event belonged to the closed stream handle, so the reopened stream needs one
    // registration of its own. Without it a delivery to the third head would go unnoticed.
    const size_t registrations = client().callCount("GCRegisterEvent");
    func().CreateStreams(true);
    EXPECT_EQ(channel(0).GetOpenCount(), openCount + 1);
    // Either outcome will do: the head is recognised as stale, or it no longer points to a
    // channel. In both cases it cannot pass for announced on the reopened stream.
    EXPECT_TRUE(first.IsAnnouncementStale() || first.m_pStreamChannel == nullptr);
    ProcHeadGenTLConsumer& third = makeHead(64);
    deliver(0, third);
    EXPECT_EQ(client().callCount("GCRegisterEvent"), registrations + 1);
}

TEST_F(StreamFuncTest, AbortBeforeTheFirstWaitEndsItAtOnceAndOnlyIt)
{
    buildStreams("full", 1);
    func().CreateStreams(false);
    // The event does not exist yet: the wait creates it and must still see the abort.
    channel(0).AbortWait();
    // The timeout is long, so an early return can only come from the abort.
    EXPECT_EQ(channel(0).WaitForNewBuffer(kOutlastingWait_ms), GC_ERR_ABORT);
    // The first wait used the abort up. With a timeout of 0 this one returns at once, and it must
    // report a timeout, not the same abort again.
    EXPECT_EQ(channel(0).WaitForNewBuffer(0), GC_ERR_TIMEOUT);
}

TEST_F(StreamFuncTest, AbortThatFoundNoWaitDoesNotEndTheDrainOfDestroy)
{
    buildStreams("full", 1);
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& head = makeHead(64);
    // Held as a request holds it; only the drain of a delivered buffer releases it.
    head.GetCaptureLayout().GetBuffer()->Lock();
    ASSERT_EQ(channel(0).AnnounceBuffer(head), GC_ERR_SUCCESS);
    ASSERT_EQ(channel(0).QueueBuffer(head.m_hBuf, 0), GC_ERR_SUCCESS);
    // Nothing has been delivered yet, so this wait times out. It is needed because the first wait
    // creates the new-buffer event, which must exist before the delivery and the abort below.
    ASSERT_EQ(channel(0).WaitForNewBuffer(0), GC_ERR_TIMEOUT);
    ASSERT_TRUE(client().deliverBuffer(streamID(0)));
    // A stop whose waiter had already left.
    channel(0).AbortWait();
    // Destroy() waits for delivered buffers itself in order to release them. If the left-over
    // abort ended that wait, the delivered buffer would keep its lock.
    channel(0).Destroy();
    // The layout may have given up its buffer altogether, so a null pointer counts as released
    // too.
    const CBuffer* pLeft = head.GetCaptureLayout().GetBuffer();
    EXPECT_TRUE(pLeft == nullptr || pLeft->GetLockCount() == 0);
    EXPECT_EQ(head.m_hBuf, nullptr);
}

// ---- Buffer information ----

TEST_F(StreamFuncTest, OwnProducerFillsTheRecordInOneCall)
{
    buildStreams("own", 1);
    BufferInfoFullRecord record{};
    record.sizeFilled = 64;
    record.dataSize = 64;
    record.frameID = 9;
    record.payloadType = PAYLOAD_TYPE_IMAGE;
    record.width = 8;
    record.height = 8;
    record.packetsRecovered = 2;
    setBufferInfo(0, BUFFER_INFO_FULL, ScriptedValue::raw(INFO_DATATYPE_BUFFER, recordBytes(record)));
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& head = makeHead(64);
    const BUFFER_HANDLE hBuf = deliver(0, head);
    // Queries made during the delivery are left out, so the difference below belongs to
    // GetBufferInfo() alone.
    const size_t before = client().callCount("DSGetBufferInfo");
    GenTLBufferMsg msg;
    EXPECT_EQ(channel(0).GetBufferInfo(hBuf, msg), GC_ERR_SUCCESS);
    // Size, frame ID, payload type and dimensions come from the single BUFFER_INFO_FULL query, not
    // from one query per item as with other producers.
    EXPECT_EQ(client().callCount("DSGetBufferInfo") - before, 1u);
    EXPECT_TRUE(msg.valid);
    EXPECT_EQ(msg.pStream, &channel(0));
    EXPECT_EQ(msg.info.frameID, 9u);
    EXPECT_EQ(msg.info.packetsRecovered, 2u);
    // The test puts no user pointer into the record, yet the message must name the head the buffer
    // was announced with.
    EXPECT_EQ(msg.info.userPointer, reinterpret_cast<uintptr_t>(&head));
}

// A description the channel cannot trust: the buffer is tied to the head announced with it, nothing else of it is
// used.
enum class DescriptionFault
{
    // The own producer's full record carries an address that belongs to no announced head.
    ForeignUserPointerInTheRecord,
    // The same foreign address, given as the answer to the separate user pointer query that other
    // producers are asked.
    ForeignUserPointerItem,
    // The query for the record fails, so there is no description to look at.
    UnreadableRecord
};

// The text in `logged` is a fragment, and exactly one error line has to contain it.
struct RefusedDescriptionCase
{
    const char* name;
    const char* flavour;
    DescriptionFault fault;
    const char* logged;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of the case type. It makes test output show the case's name instead of the struct's bytes.
void PrintTo(const RefusedDescriptionCase& c, std::ostream* pStream)
{
    *pStream << c.name;
}

class RefusedDescription : public StreamFuncTest, public ::testing::WithParamInterface<RefusedDescriptionCase>
{
};

// The channel knows which head it announced with a handle, so it can name the head even when the
// description is refused. That is why the result is GC_ERR_INVALID_BUFFER with a user pointer, and
// not the GC_ERR_INVALID_HANDLE of a buffer it does not know.
TEST_P(RefusedDescription, NamesTheAnnouncedHeadAndUsesNothingElse)
{
    const RefusedDescriptionCase& c = GetParam();
    buildStreams(c.flavour, 1);
    BufferInfoFullRecord record{};
    record.sizeFilled = 64;
    record.payloadType = PAYLOAD_TYPE_IMAGE;
    record.width = 8;
    record.height = 8;
    if (c.fault == DescriptionFault::ForeignUserPointerInTheRecord)
        record.userPointer = 0x1234;
    setBufferInfo(0, BUFFER_INFO_FULL, ScriptedValue::raw(INFO_DATATYPE_BUFFER, recordBytes(record)));
    // The width of 8 is offered both in the full record and as a single item. The 0 expected below
    // therefore shows that neither source was used for the refused buffer.
    setBufferInfo(0, BUFFER_INFO_WIDTH, ScriptedValue::sizeT(8));
    if (c.fault == DescriptionFault::ForeignUserPointerItem)
        setBufferInfo(0, BUFFER_INFO_USER_PTR, ScriptedValue::uint64(0x1234));
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& head = makeHead(64);
    const BUFFER_HANDLE hBuf = deliver(0, head);
    // Injected after the delivery, so the error meets GetBufferInfo() and does not disturb getting
    // the buffer there.
    if (c.fault == DescriptionFault::UnreadableRecord)
        client().injectError("DSGetBufferInfo", 0, GC_ERR_IO, "link lost");
    // Drops the messages of the set-up, so the count below covers GetBufferInfo() only.
    m_log.clear();
    GenTLBufferMsg msg;
    EXPECT_EQ(channel(0).GetBufferInfo(hBuf, msg), GC_ERR_INVALID_BUFFER);
    EXPECT_EQ(msg.result, GC_ERR_INVALID_BUFFER);
    EXPECT_EQ(msg.hBuffer, hBuf);
    EXPECT_EQ(msg.info.userPointer, reinterpret_cast<uintptr_t>(&head));
    EXPECT_EQ(msg.info.width, 0u);
    EXPECT_FALSE(msg.valid);
    const std::vector<std::string> errors = m_log.messagesOfLevel('E');
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [&](const std::string& line) { return line.find(c.logged) != std::string::npos; }),
              1)
        << c.logged;
}

INSTANTIATE_TEST_SUITE_P(
    StreamFuncTest, RefusedDescription,
    ::testing::Values(RefusedDescriptionCase{"ForeignUserPointerInTheOwnRecord", "own",
                                             DescriptionFault::ForeignUserPointerInTheRecord,
                                             "The producer names 0x1234 as the user pointer of buffer"},
                      RefusedDescriptionCase{"ForeignUserPointerOfAnotherMaker", "full",
                                             DescriptionFault::ForeignUserPointerItem,
                                             "The producer names 0x1234 as the user pointer of buffer"},
                      RefusedDescriptionCase{"UnreadableOwnRecord", "own", DescriptionFault::UnreadableRecord,
                                             "could not be read(GC_ERR_IO); its request fails"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamFuncTest, BufferTheChannelNeverAnnouncedIsDropped)
{
    buildStreams("full", 1);
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& head = makeHead(64);
    const BUFFER_HANDLE hBuf = deliver(0, head);
    // Revoking makes the channel forget the handle, which turns a once valid handle into one the
    // channel has no head for.
    ASSERT_EQ(channel(0).RevokeCaptureBuffer(&head), GC_ERR_SUCCESS);
    m_log.clear();
    GenTLBufferMsg msg;
    EXPECT_EQ(channel(0).GetBufferInfo(hBuf, msg), GC_ERR_INVALID_HANDLE);
    // With no head to name, the user pointer stays 0, and a reader of the message must not turn it
    // into a head.
    EXPECT_EQ(msg.info.userPointer, 0u);
    const std::vector<std::string> errors = m_log.messagesOfLevel('E');
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("which it was never given; the buffer is dropped"), std::string::npos);
}

// Buffers queued when an abort came that the producer keeps are taken back with their heads; a buffer queued
// after the abort, and one delivered since, stay.
TEST_F(StreamFuncTest, TakesBackOnlyTheBuffersStillQueuedSinceTheAbort)
{
    buildStreams("full", 1);
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& delivered = makeHead(64);
    ProcHeadGenTLConsumer& kept = makeHead(64);
    ProcHeadGenTLConsumer& later = makeHead(64);
    for (ProcHeadGenTLConsumer* pHead : {&delivered, &kept}) {
        ASSERT_EQ(channel(0).AnnounceBuffer(*pHead), GC_ERR_SUCCESS);
        ASSERT_EQ(channel(0).QueueBuffer(pHead->m_hBuf, 0), GC_ERR_SUCCESS);
    }
    // Two buffers are queued at this moment, so two are marked. The third head is announced and
    // queued afterwards and carries no mark.
    EXPECT_EQ(channel(0).MarkQueuedBuffersAborted(), 2u);
    ASSERT_EQ(channel(0).AnnounceBuffer(later), GC_ERR_SUCCESS);
    ASSERT_EQ(channel(0).QueueBuffer(later.m_hBuf, 0), GC_ERR_SUCCESS);
    ASSERT_TRUE(client().deliverBuffer(streamID(0)));
    BUFFER_HANDLE hBuf = nullptr;
    // Takes the delivered buffer out of the queued ones. It was marked too, but a marked buffer
    // that still arrives must not be taken back.
    ASSERT_EQ(channel(0).WaitForBuffer(1000, hBuf), GC_ERR_SUCCESS);
    ASSERT_EQ(hBuf, delivered.m_hBuf);
    // Saved beforehand, because taking the buffer back clears the handle in the head, and the
    // lookup below needs the old value.
    const BUFFER_HANDLE hKept = kept.m_hBuf;
    EXPECT_EQ(channel(0).TakeBackAbortedBuffers(), std::vector<ProcHeadGenTLConsumer*>{&kept});
    EXPECT_EQ(kept.m_hBuf, nullptr);
    // Three were queued, one was delivered and one taken back: 3 - 1 - 1 leaves the one queued
    // after the abort.
    EXPECT_EQ(channel(0).GetBuffersInUse(), 1);
    EXPECT_EQ(channel(0).GetProcHeadFromGenTLBuffersUserPointer(hKept), nullptr);
    EXPECT_EQ(channel(0).GetProcHeadFromGenTLBuffersUserPointer(later.m_hBuf), &later);
    // Taking back uses the marks up, and the buffer still queued has none, so a second call finds
    // nothing.
    EXPECT_TRUE(channel(0).TakeBackAbortedBuffers().empty());
}

// How the producer answers the width query, the width then expected in the message, and whether
// the message stays valid.
struct WidthCase
{
    const char* name;
    GC_ERROR result;
    uint64_t width;
    bool valid;
};

class ThirdPartyWidth : public StreamFuncTest, public ::testing::WithParamInterface<WidthCase>
{
};

// A width of 8 is passed on as it is. An item the producer does not implement leaves the field at
// 0 and the message valid. Any other error sets the width to all ones and makes the message
// invalid, so a reader can tell a failed query from a missing feature.
TEST_P(ThirdPartyWidth, FailureSetsTheDefaultAndNotImplementedLeavesTheField)
{
    buildStreams("full", 1);
    setBufferInfo(0, BUFFER_INFO_NEW_DATA, flag(true));
    setBufferInfo(0, BUFFER_INFO_SIZE_FILLED, ScriptedValue::sizeT(64));
    setBufferInfo(0, BUFFER_INFO_PAYLOADTYPE, ScriptedValue::sizeT(PAYLOAD_TYPE_IMAGE));
    for (int32_t command : {BUFFER_INFO_IS_INCOMPLETE, BUFFER_INFO_IMAGEPRESENT, BUFFER_INFO_CONTAINS_CHUNKDATA})
        setBufferInfo(0, command, flag(false));
    // The other items get answers, so that a message marked invalid points to the width.
    for (int32_t command : {BUFFER_INFO_FRAMEID, BUFFER_INFO_XOFFSET, BUFFER_INFO_YOFFSET, BUFFER_INFO_XPADDING,
                            BUFFER_INFO_YPADDING, BUFFER_INFO_PIXELFORMAT, BUFFER_INFO_PIXELFORMAT_NAMESPACE,
                            BUFFER_INFO_HEIGHT, BUFFER_INFO_IMAGEOFFSET, BUFFER_INFO_TIMESTAMP_NS})
        setBufferInfo(0, command, ScriptedValue::uint64(1));
    if (GetParam().result == GC_ERR_SUCCESS)
        setBufferInfo(0, BUFFER_INFO_WIDTH, ScriptedValue::sizeT(8));
    else if (GetParam().result != GC_ERR_NOT_IMPLEMENTED)
        setBufferInfo(0, BUFFER_INFO_WIDTH, ScriptedValue::sizeT(8));
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& head = makeHead(64);
    const BUFFER_HANDLE hBuf = deliver(0, head);
    if (GetParam().result != GC_ERR_SUCCESS && GetParam().result != GC_ERR_NOT_IMPLEMENTED) {
        // The width is the record's fourteenth query: user pointer, new data, incomplete, size, frame ID, payload
        // type, image present, the offsets and paddings, pixel format and its namespace, then the width.
        client().injectError("DSGetBufferInfo", 14, GetParam().result);
    }
    GenTLBufferMsg msg;
    channel(0).GetBufferInfo(hBuf, msg);
    EXPECT_EQ(msg.info.width, GetParam().width);
    EXPECT_EQ(msg.valid, GetParam().valid);
    // The nanosecond timestamp was answered, so the message says which unit it uses. It is not
    // among the thirteen queries ahead of the width, so in the failing case this also shows that
    // reading goes on after the failed item.
    EXPECT_EQ(msg.info.timestampIsNs, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThirdPartyWidth,
                         ::testing::Values(WidthCase{"Answered", GC_ERR_SUCCESS, 8, true},
                                           WidthCase{"NotImplemented", GC_ERR_NOT_IMPLEMENTED, 0, true},
                                           WidthCase{"Failed", GC_ERR_ERROR, ~uint64_t{0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamFuncTest, BufferWithoutNewDataReadsNothingMore)
{
    buildStreams("full", 1);
    setBufferInfo(0, BUFFER_INFO_NEW_DATA, flag(false));
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& head = makeHead(64);
    const BUFFER_HANDLE hBuf = deliver(0, head);
    const size_t before = client().callCount("DSGetBufferInfo");
    GenTLBufferMsg msg;
    EXPECT_EQ(channel(0).GetBufferInfo(hBuf, msg), GC_ERR_SUCCESS);
    // The two queries are the user pointer and the new-data flag. Once the flag says there is no
    // new data, the remaining items are not asked for, and the call still succeeds.
    EXPECT_EQ(client().callCount("DSGetBufferInfo") - before, 2u);
    EXPECT_EQ(msg.info.noNewData, 1);
    EXPECT_EQ(msg.partCount, 0u);
}

// A buffer of the own producer whose record says payloadType with sizeFilled bytes.
class OwnPayloadTest : public StreamFuncTest
{
protected:
    // Builds the stream, fills the head's memory and delivers it. The filled size the producer
    // claims and the size of the memory are separate arguments, so a test can let the claim exceed
    // what was announced.
    BUFFER_HANDLE deliverPayload(uint64_t payloadType, const std::string& data, uint64_t sizeFilled, size_t bytes)
    {
        buildStreams("own", 1);
        BufferInfoFullRecord record{};
        record.sizeFilled = sizeFilled;
        record.payloadType = payloadType;
        // Differs from the 640 x 480 of the JPEG headers used below, so a test can tell whether
        // dimensions came from the record or from the header.
        record.width = 320;
        record.height = 200;
        setBufferInfo(0, BUFFER_INFO_FULL, ScriptedValue::raw(INFO_DATATYPE_BUFFER, recordBytes(record)));
        func().CreateStreams(false);
        ProcHeadGenTLConsumer& head = makeHead(bytes);
        // The minimum keeps the copy inside the head's memory; data longer than that is cut. The
        // copy comes before the delivery, as it stands for what the device wrote.
        std::memcpy(memoryOf(head), data.data(), std::min(data.size(), bytes));
        return deliver(0, head);
    }
};

TEST_F(OwnPayloadTest, JPEGBufferTakesTheDimensionsOfItsHeader)
{
    const std::string jpeg = jpegHeader(640, 480);
    const BUFFER_HANDLE hBuf = deliverPayload(PAYLOAD_TYPE_JPEG, jpeg, jpeg.size(), 256);
    GenTLBufferMsg msg;
    channel(0).GetBufferInfo(hBuf, msg);
    ASSERT_EQ(msg.partCount, 1u);
    EXPECT_EQ(msg.parts[0].width, 640u);
    EXPECT_EQ(msg.parts[0].height, 480u);
}

TEST_F(OwnPayloadTest, JPEGHeaderIsReadOnlyInsideTheAnnouncedMemory)
{
    // The producer claims more bytes than the buffer holds; the header lies beyond the announced memory.
    const std::string jpeg = std::string(16, '\0') + jpegHeader(640, 480);
    // The memory holds just the 16 zero bytes, and the header would start at offset 16. The
    // claimed 1 << 20 bytes must not widen the search, so no header is found and the record's 320
    // x 200 stays.
    const BUFFER_HANDLE hBuf = deliverPayload(PAYLOAD_TYPE_JPEG, jpeg, 1 << 20, 16);
    GenTLBufferMsg msg;
    channel(0).GetBufferInfo(hBuf, msg);
    ASSERT_EQ(msg.partCount, 1u);
    EXPECT_EQ(msg.parts[0].width, 320u);
    EXPECT_EQ(msg.parts[0].height, 200u);
}

TEST_F(OwnPayloadTest, GenDCContainerDescribesItsValidComponents)
{
    GenDCComponent first;
    first.sourceID = 1;
    first.parts.push_back(GenDCPart{0x4200, 0x01080001, std::string(16, 'a'), 4, 4, 0});
    GenDCComponent second = first;
    second.sourceID = 2;
    second.flags = 1;
    // Copied from the first component, not the second, so it does not take over the flag. The part
    // that follows the one of source 1 is then that of source 3.
    GenDCComponent third = first;
    third.sourceID = 3;
    const std::string container = buildGenDC({first, second, third});
    const BUFFER_HANDLE hBuf = deliverPayload(PAYLOAD_TYPE_GENDC, container, container.size(), 1024);
    GenTLBufferMsg msg;
    channel(0).GetBufferInfo(hBuf, msg);
    EXPECT_TRUE(msg.valid);
    ASSERT_EQ(msg.partCount, 3u);
    EXPECT_EQ(msg.parts[0].sourceID, 1u);
    EXPECT_EQ(msg.parts[1].sourceID, 3u);
}

TEST_F(OwnPayloadTest, GenDCContainerClaimingMoreThanTheBufferIsInvalid)
{
    GenDCComponent component;
    // The part's 256 bytes are more than the 64 by which the buffer falls short below.
    component.parts.push_back(GenDCPart{0x4200, 0x01080001, std::string(256, 'a'), 16, 16, 0});
    const std::string container = buildGenDC({component});
    // The producer reports the whole container filled into a buffer too small for its data.
    const BUFFER_HANDLE hBuf = deliverPayload(PAYLOAD_TYPE_GENDC, container, container.size(), container.size() - 64);
    GenTLBufferMsg msg;
    channel(0).GetBufferInfo(hBuf, msg);
    EXPECT_FALSE(msg.valid);
    // A container that does not fit is refused as a whole; no part is described with data that is
    // partly out of reach.
    EXPECT_EQ(msg.partCount, 0u);
}

TEST_F(OwnPayloadTest, DisabledParserDescribesNoPart)
{
    const std::string container = buildGenDC({});
    const BUFFER_HANDLE hBuf = deliverPayload(PAYLOAD_TYPE_GENDC, container, container.size(), 256);
    channel(0).SetGenDCParserEnabled(false);
    GenTLBufferMsg msg;
    // Gives the message two parts beforehand, as if it had described another buffer, so the count
    // of 0 shows that old parts are cleared.
    msg.ResizePartInfo(2);
    channel(0).GetBufferInfo(hBuf, msg);
    EXPECT_EQ(msg.partCount, 0u);
    // Switching the parser off is not an error: the buffer stays valid and merely has no parts
    // described.
    EXPECT_TRUE(msg.valid);
}

TEST_F(StreamFuncTest, UnchangedChunkLayoutReusesTheChunkList)
{
    buildStreams("own", 1);
    BufferInfoFullRecord record{};
    record.sizeFilled = 64;
    record.payloadType = PAYLOAD_TYPE_CHUNK_DATA;
    record.containsChunkData = 1;
    record.chunkLayoutID = 5;
    setBufferInfo(0, BUFFER_INFO_FULL, ScriptedValue::raw(INFO_DATATYPE_BUFFER, recordBytes(record)));
    // Each entry is chunk ID, offset and length: two chunks of 32 bytes that together cover the 64
    // bytes filled.
    const SINGLE_CHUNK_DATA chunks[2] = {{1, 0, 32}, {2, 32, 32}};
    client().setInfo(
        SCRIPTED_TABLE_BUFFER_CHUNKS, SCRIPTED_MODULE_STREAM, streamID(0), 0,
        ScriptedValue::raw(INFO_DATATYPE_BUFFER, std::string(reinterpret_cast<const char*>(chunks), sizeof(chunks))));
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& head = makeHead(64);
    // The same message serves both deliveries. It carries the chunk list over from the first to
    // the second, so a fresh message would have nothing to reuse.
    GenTLBufferMsg msg;
    channel(0).GetBufferInfo(deliver(0, head), msg);
    EXPECT_TRUE(msg.chunkLayoutChanged);
    ASSERT_EQ(msg.chunkCount, 2u);
    EXPECT_EQ(msg.chunks[1].ChunkID, 2u);
    const size_t calls = client().callCount("DSGetBufferChunkData");
    // The record again says layout 5, so the two chunks are kept and the producer is not asked for
    // them. A producer that moves its chunks has to change the ID for the list to be read again.
    channel(0).GetBufferInfo(deliver(0, head), msg);
    EXPECT_FALSE(msg.chunkLayoutChanged);
    EXPECT_EQ(msg.chunkCount, 2u);
    EXPECT_EQ(client().callCount("DSGetBufferChunkData"), calls);
}

TEST_F(StreamFuncTest, ChunkCountAboveTheLimitIsRefused)
{
    buildStreams("own", 1);
    BufferInfoFullRecord record{};
    record.sizeFilled = 64;
    record.payloadType = PAYLOAD_TYPE_CHUNK_DATA;
    record.containsChunkData = 1;
    record.chunkLayoutID = 5;
    setBufferInfo(0, BUFFER_INFO_FULL, ScriptedValue::raw(INFO_DATATYPE_BUFFER, recordBytes(record)));
    // One more than the limit, the smallest count that has to be refused.
    const std::vector<SINGLE_CHUNK_DATA> chunks(kMaxBufferChunkCount + 1, SINGLE_CHUNK_DATA{1, 0, 4});
    client().setInfo(SCRIPTED_TABLE_BUFFER_CHUNKS, SCRIPTED_MODULE_STREAM, streamID(0), 0,
                     ScriptedValue::raw(INFO_DATATYPE_BUFFER, std::string(reinterpret_cast<const char*>(chunks.data()),
                                                                          chunks.size() * sizeof(chunks[0]))));
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& head = makeHead(64);
    const size_t calls = client().callCount("DSGetBufferChunkData");
    GenTLBufferMsg msg;
    channel(0).GetBufferInfo(deliver(0, head), msg);
    // The list is refused as a whole and not cut down to the limit.
    EXPECT_FALSE(msg.valid);
    EXPECT_EQ(msg.chunkCount, 0u);
    // Only the count was asked for.
    EXPECT_EQ(client().callCount("DSGetBufferChunkData") - calls, 1u);
}

TEST_F(StreamFuncTest, PartCountAboveTheLimitIsRefused)
{
    buildStreams("own", 1);
    BufferInfoFullRecord record{};
    record.sizeFilled = 64;
    record.payloadType = PAYLOAD_TYPE_MULTI_PART;
    setBufferInfo(0, BUFFER_INFO_FULL, ScriptedValue::raw(INFO_DATATYPE_BUFFER, recordBytes(record)));
    const uint32_t parts = kMaxBufferPartCount + 1;
    // The entry under -1 answers how many parts the buffer has; the records of single parts are
    // stored under a command of their own.
    client().setInfo(SCRIPTED_TABLE_BUFFER_PART_INFO, SCRIPTED_MODULE_STREAM, streamID(0), -1,
                     ScriptedValue::raw(INFO_DATATYPE_UINT32, std::string(reinterpret_cast<const char*>(&parts), 4)));
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& head = makeHead(64);
    GenTLBufferMsg msg;
    channel(0).GetBufferInfo(deliver(0, head), msg);
    EXPECT_FALSE(msg.valid);
    EXPECT_EQ(msg.partCount, 0u);
    // The count alone leads to the refusal, so no part is queried.
    EXPECT_EQ(client().callCount("DSGetBufferPartInfo"), 0u);
}

TEST_F(StreamFuncTest, MultiPartBufferTakesEveryPartRecord)
{
    buildStreams("own", 1);
    BufferInfoFullRecord record{};
    record.sizeFilled = 64;
    record.payloadType = PAYLOAD_TYPE_MULTI_PART;
    setBufferInfo(0, BUFFER_INFO_FULL, ScriptedValue::raw(INFO_DATATYPE_BUFFER, recordBytes(record)));
    const uint32_t parts = 2;
    client().setInfo(SCRIPTED_TABLE_BUFFER_PART_INFO, SCRIPTED_MODULE_STREAM, streamID(0), -1,
                     ScriptedValue::raw(INFO_DATATYPE_UINT32, std::string(reinterpret_cast<const char*>(&parts), 4)));
    for (uint32_t i = 0; i < parts; ++i) {
        BufferPartRecord part;
        // Width and source ID differ from part to part, so a swapped or repeated record would
        // show: part 1 gets 10 + 1 = 11.
        part.width = 10 + i;
        part.sourceID = i;
        // The last argument is the index of the part the record belongs to.
        client().setInfo(
            SCRIPTED_TABLE_BUFFER_PART_INFO, SCRIPTED_MODULE_STREAM, streamID(0), BUFFER_PART_INFO_FULL,
            ScriptedValue::raw(INFO_DATATYPE_BUFFER, std::string(reinterpret_cast<const char*>(&part), sizeof(part))),
            i);
    }
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& head = makeHead(64);
    GenTLBufferMsg msg;
    channel(0).GetBufferInfo(deliver(0, head), msg);
    EXPECT_TRUE(msg.valid);
    ASSERT_EQ(msg.partCount, 2u);
    EXPECT_EQ(msg.parts[1].width, 11u);
    EXPECT_EQ(msg.parts[1].sourceID, 1u);
}

// ---- Heads and producer buffers ----

class TestProducerBuffer : public GenTLProducerBuffer
{
public:
    using GenTLProducerBuffer::Allocate;
    using GenTLProducerBuffer::GenTLProducerBuffer;
};

TEST_F(StreamFuncTest, ProducerBufferOfSizeZeroMakesNoCall)
{
    buildStreams("full", 1);
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& head = makeHead(0);
    // Set by hand, because this head has not been announced and so has no channel yet.
    head.m_pStreamChannel = &channel(0);
    TestProducerBuffer buffer(0, head);
    // Starts at 1 to show that the size is written even though no memory is returned.
    uint64_t allocated = 1;
    EXPECT_EQ(buffer.Allocate(0, allocated), nullptr);
    EXPECT_EQ(allocated, 0u);
    EXPECT_EQ(client().callCount("DSAllocAndAnnounceBuffer"), 0u);
}

TEST_F(StreamFuncTest, ProducerBufferAnnouncesWhileItHoldsMemory)
{
    buildStreams("full", 1);
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& head = makeHead(0);
    head.m_pStreamChannel = &channel(0);
    BufferAllocator_GenTLProducer allocator(0, head);
    std::unique_ptr<CBuffer> pBuffer = allocator.CreateBuffer(0);
    EXPECT_TRUE(pBuffer->SizeBuffer(128));
    EXPECT_NE(pBuffer->GetRawPointer(), nullptr);
    // Allocating and announcing are one producer call, so the head has its handle as soon as the
    // buffer has memory.
    EXPECT_NE(head.m_hBuf, nullptr);
    EXPECT_FALSE(pBuffer->NeedsReallocation(128));
    // A head that lost its handle needs a fresh allocation for the same size.
    channel(0).RevokeCaptureBuffer(&head);
    EXPECT_EQ(head.m_hBuf, nullptr);
    EXPECT_TRUE(pBuffer->NeedsReallocation(128));
    EXPECT_TRUE(pBuffer->SizeBuffer(128));
    EXPECT_EQ(client().callCount("DSAllocAndAnnounceBuffer"), 2u);
    // Destroying the buffer revokes the second allocation, which makes two revocations with the
    // one made by hand above.
    pBuffer.reset();
    EXPECT_EQ(head.m_hBuf, nullptr);
    EXPECT_EQ(client().callCount("DSRevokeBuffer"), 2u);
}

TEST_F(StreamFuncTest, CloseRevokesBuffersOfOthersByHandleOnly)
{
    buildStreams("full", 1);
    func().CreateStreams(false);
    // Announced behind the channel's back, with a user pointer that names no head.
    uint8_t memory[16] = {};
    BUFFER_HANDLE hForeign = nullptr;
    // The address 0x10 cannot be read as a head. Destroy() has to find out that it belongs to none
    // before using it, and then revoke the buffer by its handle; following the pointer would
    // crash.
    ASSERT_EQ(producer().pDSAnnounceBuffer_(channel(0).GetStreamHandle(), memory, sizeof(memory),
                                            reinterpret_cast<void*>(0x10), &hForeign),
              GC_ERR_SUCCESS);
    channel(0).Destroy();
    EXPECT_EQ(client().callCount("DSRevokeBuffer"), 1u);
}

TEST_F(StreamFuncTest, DestroyedHeadRevokesItsBuffer)
{
    buildStreams("full", 1);
    func().CreateStreams(false);
    ProcHeadGenTLConsumer& head = makeHead(64);
    ASSERT_EQ(channel(0).AnnounceBuffer(head), GC_ERR_SUCCESS);
    // Destroys the head while the stream is still open. The head has to revoke its buffer itself,
    // because the producer could otherwise still write into memory that is gone.
    m_heads.clear();
    EXPECT_EQ(client().callCount("DSRevokeBuffer"), 1u);
}

} // namespace
} // namespace zv::test

/*
 * Tests the GenTL event functions on a fake camera: registering, waiting, killing, flushing,
 * querying and unregistering. The fixture opens interface, device and stream; the tests then call
 * the C functions with handles and touch the module objects mainly to feed in events or to see who
 * is waiting. New-buffer events belong to the stream, error and remote-device events to the
 * device, and the three kinds differ in how they treat kills, small buffers and unregistration.
 * Tests of blocked waits start a thread, poll until it is counted as a waiter, and then end its
 * wait from the main thread. Opening or closing a module object directly is done under the global
 * lock.
 */
#include "praxen/DataStreamModule.h"
#include "praxen/ErrorHandler.h"
#include "praxen/GenTLDeviceEvent.h"
#include "praxen/eventHandles.h"
#include "praxen/producerRegistries.h"

#include "eventDataInfoFuzzEntry.h"
#include "praxenTestHelpers.h"
#include "producerTestEnvironment.h"

#include "base/textHelpers.h"
#include "gentlcommon/GenTL.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/GigEVisionClient.h"
#include "gentlcommon/gvcpPackets.h"
#include "scriptedGVCPPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <list>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

// All 64 bits set is the infinite timeout of GenTL. A wait with it ends only through an event or
// through the action under test, so a broken wake-up shows as a hanging test.
constexpr uint64_t kEndlessWaitMs = 0xFFFFFFFFFFFFFFFF;
// An upper bound for conditions that normally come true quickly; a run spends the whole time just
// when it is about to fail.
constexpr auto kEventDeadline = std::chrono::seconds(30);
constexpr size_t kEventPayloadBytes = 64;

// Event handles are numbers, not addresses. The upper 16 bits hold the event type plus one and the
// lower 16 bits a slot: 0x20005 is type 1 (EVENT_NEW_BUFFER) in slot 5. The tests use this to
// build handles that were never given out.
EVENT_HANDLE eventHandleOf(uintptr_t value)
{
    return reinterpret_cast<EVENT_HANDLE>(value);
}

uintptr_t eventHandleBits(EVENT_HANDLE hEvent)
{
    return reinterpret_cast<uintptr_t>(hEvent);
}

// Polls predicate until it holds or kEventDeadline has passed, and returns false in the latter
// case so that the caller's ASSERT_TRUE reports it. The predicate runs at least once, and it runs
// on the calling thread. The steady clock keeps the deadline independent of changes to the system
// time.
template <typename P> bool eventHappens(P predicate)
{
    const auto deadline = std::chrono::steady_clock::now() + kEventDeadline;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Threads waiting on event right now.
uint32_t waitersOn(CEvent& event)
{
    // The number is a snapshot that may change at once, so the tests poll it through
    // eventHappens().
    return event.getImpl()->waiterCount();
}

// A GVCP event message: header (key, flags, command, length, request id) and the payload bytes 0, 1, 2, ...
std::vector<uint8_t> eventMessage(uint16_t eventID, size_t size = 24)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    // A message shorter than 12 bytes has no room for the event ID and keeps the plain counting
    // pattern, first byte 0x00 included. ADroppedShortPayloadShowsOnlyItsBytes builds on that with
    // 10 bytes.
    if (size >= 12) {
        bytes[0] = 0x42;
        // The ID is stored high byte first, as GVCP is big-endian: 0x9001 gives 0x90 in byte 10
        // and 0x01 in byte 11.
        bytes[10] = static_cast<uint8_t>(eventID >> 8);
        bytes[11] = static_cast<uint8_t>(eventID);
    }
    return bytes;
}

// An open fake camera "D" on "if0" with a message channel, its stream 0 and the transport layer counted as open.
class EventFunctionsTest : public InitialisedProducerTest
{
protected:
    void SetUp() override
    {
        // An override does not run the base version by itself, and the members used below rely on
        // what the base sets up.
        InitialisedProducerTest::SetUp();
        FakeDevice entry("D");
        // Set before entry is copied into the list on the next line; a later change to this local
        // would not reach the fake device.
        entry.messageChannel = true;
        setFakeTechnologies({{"GEV", "A", {FakeInterface("if0", "Interface 0", {entry})}}});
        m_pInterface = &openInterface("if0");
        m_pDevice = &fakeDevice(*m_pInterface, "D");
        // Held to the end of SetUp(). openStream() locks the same mutex again on this thread,
        // which requires a recursive mutex.
        std::scoped_lock lock(producerLibrary().globalLock);
        ASSERT_EQ(m_pDevice->Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
        // The device was opened on the module object and not through the C interface, so its entry
        // among the open devices and the open transport layer are set by hand.
        producerRegistries().openDevices.insert(m_pDevice);
        producerLibrary().transportLayerOpen = true;
        openStream();
        // Comes last, so that tests which compare the log do not see lines from the setup.
        m_log.clear();
    }

    // Stream 0 of the device as a consumer opens it, in the library's current mode.
    void openStream()
    {
        // A failing ASSERT leaves just this helper and not the test that called it; m_pStream then
        // keeps its former value.
        char id[64] = {};
        size_t size = sizeof(id);
        ASSERT_EQ(DevGetDataStreamID(device(), 0, id, &size), GC_ERR_SUCCESS);
        DS_HANDLE hStream = nullptr;
        ASSERT_EQ(DevOpenDataStream(device(), id, &hStream), GC_ERR_SUCCESS);
        std::scoped_lock lock(producerLibrary().globalLock);
        // The cast gives null if the handle leads to anything other than a fake stream, which the
        // check below reports. After a DSClose() this assignment must have run before stream() is
        // used again.
        m_pStream = dynamic_cast<FakeDataStream*>(ResolveDataStreamHandle(hStream));
        ASSERT_NE(m_pStream, nullptr);
    }

    void setLegacyMode(bool on)
    {
        // The value travels as a BOOL8, a single byte, and size has to match that.
        INFO_DATATYPE type = INFO_DATATYPE_BOOL8;
        const uint8_t value = on ? 1 : 0;
        size_t size = sizeof(value);
        ASSERT_EQ(TLIZV_GCSetParam(TL_INFO_LEGACY_MODE, &type, &value, &size), GC_ERR_SUCCESS);
    }

    EVENT_HANDLE registerEvent(void* hModule, EVENT_TYPE type)
    {
        EVENT_HANDLE hEvent = nullptr;
        // A failure is recorded but does not stop the test; the caller then goes on with a null
        // handle.
        EXPECT_EQ(GCRegisterEvent(hModule, type, &hEvent), GC_ERR_SUCCESS);
        return hEvent;
    }

    void* device() { return HandleOf(*m_pDevice); }
    // Computed on every call, so the handle follows m_pStream when openStream() replaces it.
    void* stream() { return HandleOf(*m_pStream); }

    // count buffers of kEventPayloadBytes over memory of the test, announced and queued.
    std::vector<GenTLBuffer*> announceAndQueue(size_t count)
    {
        std::vector<GenTLBuffer*> buffers;
        for (size_t i = 0; i < count; ++i) {
            // The list keeps its elements in place as it grows. That is required, because the
            // stream receives both the address of the bytes and, as user pointer, the address of
            // the vector itself; in a vector of vectors the latter would move.
            m_memory.emplace_back(kEventPayloadBytes);
            BUFFER_HANDLE hBuffer = nullptr;
            EXPECT_EQ(
                DSAnnounceBuffer(stream(), m_memory.back().data(), kEventPayloadBytes, &m_memory.back(), &hBuffer),
                GC_ERR_SUCCESS);
            EXPECT_EQ(DSQueueBuffer(stream(), hBuffer), GC_ERR_SUCCESS);
            // The handle is an untyped pointer to the IAbstractPort part of the buffer. It has to
            // go back to that type first; a direct cast to GenTLBuffer would be wrong wherever
            // that base does not sit at the start of the object.
            buffers.push_back(static_cast<GenTLBuffer*>(static_cast<IAbstractPort*>(hBuffer)));
        }
        return buffers;
    }

    void start(uint64_t images)
    {
        EXPECT_EQ(DSStartAcquisition(stream(), ACQ_START_FLAGS_DEFAULT, images), GC_ERR_SUCCESS);
    }

    void requeue(BUFFER_HANDLE hBuffer) { EXPECT_EQ(DSQueueBuffer(stream(), hBuffer), GC_ERR_SUCCESS); }

    // Delivered means waiting in the output queue here, so the size drops again with every buffer
    // that EventGetData() takes. GetDeliveredFrameCount() counts differently: it is still 0 while
    // a buffer waits in the queue.
    bool eventuallyDelivered(size_t count)
    {
        return eventHappens([&] { return m_pStream->GetOutputQueue().size() >= count; });
    }

    void postError(GC_ERROR code, const std::string& text) { m_pDevice->PostErrorEvent(code, text); }

    // T must have exactly the size of the answer, since the reported size is compared with
    // sizeof(T). The type starts as unknown, so the call has to write it to pass. If the query
    // fails, the zero value is returned.
    template <typename T> T eventInfo(EVENT_HANDLE hEvent, EVENT_INFO_CMD command, INFO_DATATYPE expectedType)
    {
        T value{};
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t size = sizeof(value);
        EXPECT_EQ(EventGetInfo(hEvent, command, &type, &value, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(type, expectedType);
        EXPECT_EQ(size, sizeof(T));
        return value;
    }

    uint64_t fired(EVENT_HANDLE hEvent) { return eventInfo<uint64_t>(hEvent, EVENT_NUM_FIRED, INFO_DATATYPE_UINT64); }
    size_t inQueue(EVENT_HANDLE hEvent) { return eventInfo<size_t>(hEvent, EVENT_NUM_IN_QUEUE, INFO_DATATYPE_SIZET); }

    // The device's event object fed as the transport would feed it.
    void sendMessage(const std::vector<uint8_t>& bytes)
    {
        // Update() takes a pointer to non-const bytes, hence the copy. It ends with this call,
        // while the tests fetch the message later, so the queue cannot lean on this memory.
        std::vector<uint8_t> copy = bytes;
        m_pDevice->GetRemoteDeviceEvent()->Update(
            nullptr, {reinterpret_cast<signed char*>(copy.data()), static_cast<unsigned long>(copy.size())});
    }

    InterfaceModule* m_pInterface = nullptr;
    FakeDeviceModule* m_pDevice = nullptr;
    FakeDataStream* m_pStream = nullptr;
    // Backs the announced buffers and their user pointers, so entries must stay for as long as the
    // stream can write into them.
    std::list<std::vector<uint8_t>> m_memory;
};

// --- the road of a buffer -------------------------------------------------------------------------------------

TEST_F(EventFunctionsTest, NewBufferEventsCarryEveryDeliveredBufferWithItsUserPointer)
{
    const EVENT_HANDLE hEvent = registerEvent(stream(), EVENT_NEW_BUFFER);
    // The upper half is type 1 plus one. The slot in the lower half is masked out, as its number
    // does not matter here.
    EXPECT_EQ(eventHandleBits(hEvent) & 0xFFFF0000u, 0x20000u);
    // Four buffers have to carry ten frames, so the acquisition can finish only if the loop gives
    // buffers back; without requeue() the fifth wait would run into its timeout.
    const std::vector<GenTLBuffer*> buffers = announceAndQueue(4);
    start(10);
    uint64_t lastFrameID = 0;
    for (int i = 0; i < 10; ++i) {
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof(data);
        ASSERT_EQ(EventGetData(hEvent, &data, &size, 30000), GC_ERR_SUCCESS) << "buffer " << i;
        // The record is two 64-bit pointers, the buffer handle and the user pointer.
        EXPECT_EQ(size, 16u);
        auto* pBuffer = static_cast<GenTLBuffer*>(static_cast<IAbstractPort*>(data.BufferHandle));
        ASSERT_NE(std::find(buffers.begin(), buffers.end(), pBuffer), buffers.end());
        EXPECT_EQ(data.pUserPointer, pBuffer->GetUserPointer());
        // A buffer handed to the consumer is no longer queued; the flag may come back only through
        // requeue().
        EXPECT_EQ(pBuffer->GetFlags() & bsQueued, 0u);
        // Read before the buffer is requeued, because from then on the stream may fill it with
        // another frame.
        const uint64_t frameID = pBuffer->Delivery().frameID;
        // Frame IDs have to rise but may leave gaps. The first one has no predecessor to compare
        // with.
        if (i != 0) {
            EXPECT_GT(frameID, lastFrameID);
        }
        lastFrameID = frameID;
        requeue(data.BufferHandle);
    }
    EXPECT_EQ(fired(hEvent), 10u);
    EXPECT_EQ(m_pStream->GetDeliveredFrameCount(), 10u);
    EXPECT_EQ(GCUnregisterEvent(stream(), EVENT_NEW_BUFFER), GC_ERR_SUCCESS);
}

// --- new-buffer waits -----------------------------------------------------------------------------------------

TEST_F(EventFunctionsTest, KillEndsAWaitForANewBuffer)
{
    const EVENT_HANDLE hEvent = registerEvent(stream(), EVENT_NEW_BUFFER);
    auto waiter = std::async(std::launch::async, [&] {
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof(data);
        return EventGetData(hEvent, &data, &size, kEndlessWaitMs);
    });
    // The kill must find a thread that is already blocked. If it came earlier, this would test a
    // kill with nobody waiting, which EventFunctionsStaleKill covers.
    ASSERT_TRUE(eventHappens([&] { return waitersOn(m_pStream->GetOutputQueue().getEvent()) == 1; }));
    EXPECT_EQ(EventKill(hEvent), GC_ERR_SUCCESS);
    EXPECT_EQ(waiter.get(), GC_ERR_ABORT);
    EXPECT_EQ(lastError().first, GC_ERR_SUCCESS) << "the waiter's thread keeps its own last error";
}

struct StaleKillCase
{
    const char* name;
    bool legacyMode;
    // What the wait after the kill returns: a timeout if the kill was dropped, an abort if it was
    // kept.
    GC_ERROR result;
};

class EventFunctionsStaleKill : public EventFunctionsTest, public ::testing::WithParamInterface<StaleKillCase>
{
};

// In legacy mode a kill that no wait picks up is dropped by the next wait; outside it that wait ends at once.
TEST_P(EventFunctionsStaleKill, KillWithNobodyWaitingEndsTheNextWaitOutsideLegacyMode)
{
    if (GetParam().legacyMode) {
        // The mode reaches a stream when it is opened.
        ASSERT_EQ(DSClose(stream()), GC_ERR_SUCCESS);
        setLegacyMode(true);
        openStream();
    }
    // Closing and reopening the stream may have logged something, and the log has to be empty at
    // the end.
    m_log.clear();
    const EVENT_HANDLE hEvent = registerEvent(stream(), EVENT_NEW_BUFFER);
    EXPECT_EQ(EventKill(hEvent), GC_ERR_SUCCESS);
    EVENT_NEW_BUFFER_DATA data{};
    size_t size = sizeof(data);
    // The legacy case uses up the whole 100 ms, since no buffer is queued; the standard case
    // returns without waiting.
    EXPECT_EQ(EventGetData(hEvent, &data, &size, 100), GetParam().result);
    // With new-buffer events the abort does become the last error, unlike the abort of a
    // remote-device wait, which leaves an earlier error in place.
    EXPECT_EQ(lastError(), errorOf(GetParam().result, ""));
    EXPECT_TRUE(errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, EventFunctionsStaleKill,
                         ::testing::Values(StaleKillCase{"Legacy", true, GC_ERR_TIMEOUT},
                                           StaleKillCase{"Standard", false, GC_ERR_ABORT}),
                         [](const auto& info) { return std::string(info.param.name); });

// Queued buffers win over a kill here: both waits succeed although the kill came first.
// Remote-device events behave the other way round, see KillWinsOverQueuedRemoteDeviceMessagesOnce.
TEST_F(EventFunctionsTest, KillLeavesDeliveredBuffersToTheNextWaits)
{
    const EVENT_HANDLE hEvent = registerEvent(stream(), EVENT_NEW_BUFFER);
    announceAndQueue(2);
    start(2);
    // Both buffers must be in the output queue before the kill, otherwise the first wait could
    // find the queue empty and end with the abort.
    ASSERT_TRUE(eventuallyDelivered(2));
    EXPECT_EQ(EventKill(hEvent), GC_ERR_SUCCESS);
    for (int i = 0; i < 2; ++i) {
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof(data);
        EXPECT_EQ(EventGetData(hEvent, &data, &size, 1000), GC_ERR_SUCCESS);
        EXPECT_NE(data.BufferHandle, nullptr);
    }
    EXPECT_EQ(inQueue(hEvent), 0u);
}

// Fault caught: a null buffer took a buffer out of the stream and reported nothing, so it was lost.
TEST_F(EventFunctionsTest, NewBufferEventTakesNothingIntoASmallOrMissingBuffer)
{
    const EVENT_HANDLE hEvent = registerEvent(stream(), EVENT_NEW_BUFFER);
    announceAndQueue(1);
    start(1);
    ASSERT_TRUE(eventuallyDelivered(1));
    uint8_t small[8] = {};
    size_t size = sizeof(small);
    // The needed size is written back even though the call is refused, and the buffer stays in the
    // stream.
    EXPECT_EQ(EventGetData(hEvent, small, &size, 0), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 16u);
    size = 0;
    // A null buffer is a size query. It succeeds with an incoming size of 0 and takes nothing
    // either.
    EXPECT_EQ(EventGetData(hEvent, nullptr, &size, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 16u);
    // The one buffer is still there after both calls, and it does not count as delivered.
    EXPECT_EQ(inQueue(hEvent), 1u);
    EXPECT_EQ(m_pStream->GetDeliveredFrameCount(), 0u);
}

TEST_F(EventFunctionsTest, ClosingTheStreamEndsEveryEndlessWait)
{
    const EVENT_HANDLE hEvent = registerEvent(stream(), EVENT_NEW_BUFFER);
    // Shared by both threads; the record and its size are locals, so the waits have just the
    // handle in common.
    auto wait = [&] {
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof(data);
        return EventGetData(hEvent, &data, &size, kEndlessWaitMs);
    };
    auto first = std::async(std::launch::async, wait);
    auto second = std::async(std::launch::async, wait);
    // Both threads have to be blocked, as the point is that a single close wakes more than one
    // waiter.
    ASSERT_TRUE(eventHappens([&] { return waitersOn(m_pStream->GetOutputQueue().getEvent()) == 2; }));
    {
        // The waiters are blocked at this moment, so the test also shows that a wait does not keep
        // the global lock; otherwise this line would hang.
        std::scoped_lock lock(producerLibrary().globalLock);
        m_pDevice->CloseStream(m_pStream);
    }
    EXPECT_EQ(first.get(), GC_ERR_ABORT);
    EXPECT_EQ(second.get(), GC_ERR_ABORT);
    EVENT_NEW_BUFFER_DATA data{};
    size_t size = sizeof(data);
    // The handle died with the stream. A new wait is refused as invalid, whereas the waits that
    // were already running ended with an abort.
    EXPECT_EQ(EventGetData(hEvent, &data, &size, 0), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_HANDLE, "Invalid data stream handle"));
}

// --- error events ---------------------------------------------------------------------------------------------

TEST_F(EventFunctionsTest, ErrorEventHandsOutTheWholeRecord)
{
    const EVENT_HANDLE hEvent = registerEvent(device(), EVENT_ERROR);
    // EVENT_ERROR is type 0, so the upper half of its handles is 1.
    EXPECT_EQ(eventHandleBits(hEvent) & 0xFFFF0000u, 0x10000u);
    postError(GC_ERR_ACCESS_DENIED, "Device D has been unplugged.");
    ErrorRecord record{};
    size_t size = sizeof(record);
    ASSERT_EQ(EventGetData(hEvent, &record, &size, 1000), GC_ERR_SUCCESS);
    // 516 bytes are the 4-byte code followed by the text field of 512 bytes.
    EXPECT_EQ(size, 516u);
    EXPECT_EQ(record.code, GC_ERR_ACCESS_DENIED);
    EXPECT_STREQ(record.text, "Device D has been unplugged.");
    // Reading removed the record, so a second call with no waiting time finds the queue empty.
    EXPECT_EQ(EventGetData(hEvent, &record, &size, 0), GC_ERR_TIMEOUT);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_TIMEOUT, ""));
}

TEST_F(EventFunctionsTest, ErrorRecordIntoASmallBufferIsLostAndLogged)
{
    const EVENT_HANDLE hEvent = registerEvent(device(), EVENT_ERROR);
    postError(GC_ERR_IO, "Heartbeat lost");
    uint8_t small[100] = {};
    size_t size = sizeof(small);
    // Unlike new buffers and remote-device messages, an error record is used up by a call whose
    // buffer is too small. What remains of it is the log line checked below.
    EXPECT_EQ(EventGetData(hEvent, small, &size, 1000), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 516u);
    EXPECT_EQ(inQueue(hEvent), 0u);
    const std::vector<std::string> lines = errors();
    ASSERT_EQ(lines.size(), 1u);
    // rfind() with position 0 matches only at the start of the line, so this is a prefix test.
    EXPECT_EQ(lines[0].rfind("EventGetData(", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("): EVENT_ERROR: -1010 Heartbeat lost received, but there is not enough memory to pass "
                            "the event to the user.\n"),
              std::string::npos)
        << lines[0];
    // A null buffer only asks for the size.
    postError(GC_ERR_IO, "again");
    size = 0;
    EXPECT_EQ(EventGetData(hEvent, nullptr, &size, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 516u);
    EXPECT_EQ(inQueue(hEvent), 1u);
}

// A kill of an error event goes into the same queue as the records: two errors and one kill make 3
// fired and 3 queued.
TEST_F(EventFunctionsTest, KillsOfErrorEventsCountAsFiredAndFlushDiscardsThem)
{
    const EVENT_HANDLE hEvent = registerEvent(device(), EVENT_ERROR);
    postError(GC_ERR_IO, "one");
    postError(GC_ERR_IO, "two");
    EXPECT_EQ(EventKill(hEvent), GC_ERR_SUCCESS);
    EXPECT_EQ(fired(hEvent), 3u);
    EXPECT_EQ(inQueue(hEvent), 3u);
    // The flush removes the waiting kill along with the records, which is why the next wait times
    // out instead of aborting.
    EXPECT_EQ(EventFlush(hEvent), GC_ERR_SUCCESS);
    EXPECT_EQ(inQueue(hEvent), 0u);
    ErrorRecord record{};
    size_t size = sizeof(record);
    EXPECT_EQ(EventGetData(hEvent, &record, &size, 50), GC_ERR_TIMEOUT);
    // A kill sent after the flush works as usual, so the flush has not disabled the event.
    EXPECT_EQ(EventKill(hEvent), GC_ERR_SUCCESS);
    EXPECT_EQ(EventGetData(hEvent, &record, &size, 50), GC_ERR_ABORT);
}

// Fault caught: unregistering waited for the handler's writer lock under the global lock while the waiter held
// the reader side, and no kill could reach the waiter: both hung.
TEST_F(EventFunctionsTest, UnregisteringTheErrorEventEndsAnEndlessWait)
{
    const EVENT_HANDLE hEvent = registerEvent(device(), EVENT_ERROR);
    // Fetched before the thread starts, so that the main thread can watch the handler's queue for
    // the waiter.
    ErrorHandler* pHandler = m_pDevice->GetErrorHandler();
    auto waiter = std::async(std::launch::async, [&] {
        ErrorRecord record{};
        size_t size = sizeof(record);
        return EventGetData(hEvent, &record, &size, kEndlessWaitMs);
    });
    ASSERT_TRUE(eventHappens([&] { return waitersOn(pHandler->GetQueue().getEvent()) == 1; }));
    // Called while the other thread is blocked in its wait; the call has to wake that thread and
    // still return.
    EXPECT_EQ(GCUnregisterEvent(device(), EVENT_ERROR), GC_ERR_SUCCESS);
    EXPECT_EQ(waiter.get(), GC_ERR_ABORT);
    ErrorRecord record{};
    size_t size = sizeof(record);
    // The device is still open, but the handle belongs to the registration and is refused once
    // that is gone.
    EXPECT_EQ(EventGetData(hEvent, &record, &size, 0), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_HANDLE, "Invalid device handle"));
}

TEST_F(EventFunctionsTest, DeletingTheDeviceEndsAnEndlessErrorWait)
{
    const EVENT_HANDLE hEvent = registerEvent(device(), EVENT_ERROR);
    ErrorHandler* pHandler = m_pDevice->GetErrorHandler();
    auto waiter = std::async(std::launch::async, [&] {
        ErrorRecord record{};
        size_t size = sizeof(record);
        return EventGetData(hEvent, &record, &size, kEndlessWaitMs);
    });
    ASSERT_TRUE(eventHappens([&] { return waitersOn(pHandler->GetQueue().getEvent()) == 1; }));
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        // Closing the interface takes its devices along, so neither m_pDevice nor pHandler may be
        // used after this line.
        m_pInterface->Close();
    }
    EXPECT_EQ(waiter.get(), GC_ERR_ABORT);
}

// --- the remote-device event queue ----------------------------------------------------------------------------

class GenTLDeviceEventTest : public ::testing::Test
{
protected:
    void add(const std::vector<uint8_t>& bytes)
    {
        // Goes straight into the queue, past the device and the C functions.
        m_event.AddMessage(reinterpret_cast<const signed char*>(bytes.data()), bytes.size());
    }

    // The first bytes of every queued payload, oldest first; empties the queue.
    std::vector<uint8_t> takeAll()
    {
        std::vector<uint8_t> firsts;
        // The loop relies on GetMessage() giving a null payload for an empty queue. Payloads must
        // hold at least one byte, as the first one is read unchecked.
        while (const GenTLDeviceEvent::Payload pPayload = m_event.GetMessage())
            firsts.push_back(static_cast<uint8_t>(pPayload->first[0]));
        return firsts;
    }

    // Declared before m_event and therefore destroyed after it, because the event may hold a
    // pointer to this logger.
    CCapturingLogger m_log;
    FakeDeviceEvent m_event;
};

// A message that arrives while nobody is registered is neither queued nor counted as fired.
TEST_F(GenTLDeviceEventTest, MessagesBeforeRegistrationAreDropped)
{
    add({1, 2, 3});
    EXPECT_EQ(m_event.GetNumQueued(), 0u);
    EXPECT_EQ(m_event.GetFiredCount(), 0u);
    m_event.RegisterEvent();
    add({1, 2, 3});
    EXPECT_EQ(m_event.GetNumQueued(), 1u);
    EXPECT_EQ(m_event.GetFiredCount(), 1u);
}

// With a limit of 50, sixty messages push out the ten oldest. Each drop writes one error line,
// while the fired count still covers all sixty.
TEST_F(GenTLDeviceEventTest, TheLimitKeepsTheNewestAndReportsEachDrop)
{
    m_event.SetLogWriter(&m_log);
    m_event.RegisterEvent();
    for (int i = 0; i < 60; ++i) {
        std::vector<uint8_t> message = eventMessage(static_cast<uint16_t>(0x9000 + i));
        // Replaces the key byte by the running number, so that takeAll() can tell which messages
        // survived.
        message[0] = static_cast<uint8_t>(i);
        add(message);
    }
    EXPECT_EQ(m_event.GetFiredCount(), 60u);
    const std::vector<std::string> lines = m_log.messagesOfLevel('E');
    ASSERT_EQ(lines.size(), 10u);
    // The first message dropped is number 0, hence magic 0x00 and ID 0x9000. The other fields show
    // the counting pattern, for example command 0x0203 from bytes 2 and 3.
    EXPECT_EQ(lines[0], "AddMessage: Dropped oldest remote device event as the message queues size limit(50) has been "
                        "reached. There are 50 events in the queue right now. Dropped data: magic: 0x00 flags: 0x01 "
                        "command: 0x0203 length: 0x0405 req_id: 0x0607 size: 0x0809 id: 0x9000 sc: 0x0c0d "
                        "blockId/reserved: 0x0e0f blockId/ts(high): 0x10111213 blockId/ts(low): 0x14151617\n");
    for (const std::string& line : lines)
        EXPECT_NE(line.find("limit(50) has been reached. There are 50 events"), std::string::npos) << line;
    std::vector<uint8_t> expected;
    // Numbers 0 to 9 were dropped, so 10 to 59 remain, oldest first.
    for (int i = 10; i < 60; ++i)
        expected.push_back(static_cast<uint8_t>(i));
    EXPECT_EQ(takeAll(), expected);
}

TEST_F(GenTLDeviceEventTest, LoweringTheLimitKeepsTheNewestSilently)
{
    m_event.SetLogWriter(&m_log);
    m_event.RegisterEvent();
    for (uint8_t i = 0; i < 50; ++i)
        add({i});
    // A limit of 0 is ignored: the limit stays at 50 and nothing queued is lost.
    m_event.SetMessageQueueSizeLimit(0);
    EXPECT_EQ(m_event.GetMessageQueueSizeLimit(), 50u);
    EXPECT_EQ(m_event.GetNumQueued(), 50u);
    // Going from 50 to 10 discards the forty oldest at once and without a log line, in contrast to
    // a drop caused by a new message.
    m_event.SetMessageQueueSizeLimit(10);
    EXPECT_TRUE(m_log.messages().empty());
    EXPECT_EQ(takeAll(), (std::vector<uint8_t>{40, 41, 42, 43, 44, 45, 46, 47, 48, 49}));
}

// Fault caught: the drop report read 24 bytes of a shorter payload.
TEST_F(GenTLDeviceEventTest, ADroppedShortPayloadShowsOnlyItsBytes)
{
    m_event.SetLogWriter(&m_log);
    // With room for one message, the second add() has to push out the short one.
    m_event.SetMessageQueueSizeLimit(1);
    m_event.RegisterEvent();
    add(std::vector<uint8_t>(eventMessage(0, 10)));
    add(eventMessage(0x9001));
    const std::vector<std::string> lines = m_log.messagesOfLevel('E');
    ASSERT_EQ(lines.size(), 1u);
    // Ten bytes end with the size field in bytes 8 and 9. The line break directly after that field
    // shows that no later field was printed.
    EXPECT_NE(lines[0].find("Dropped data: magic: 0x00 flags: 0x01 command: 0x0203 length: 0x0405 req_id: 0x0607 "
                            "size: 0x0809\n"),
              std::string::npos)
        << lines[0];
}

TEST_F(GenTLDeviceEventTest, UnregisteringKeepsTheQueueAndRefusesASecondTime)
{
    m_event.RegisterEvent();
    add({7});
    m_event.UnregisterEvent();
    // The second call fails with a code and a text, and the message queued before is still there
    // afterwards.
    EXPECT_FAILURE([&] { m_event.UnregisterEvent(); }, GC_ERR_NOT_INITIALIZED,
                   "Trying to remove an unregistered event from the message channel");
    EXPECT_EQ(takeAll(), std::vector<uint8_t>{7});
}

// --- remote-device events through the C interface --------------------------------------------------------------

TEST_F(EventFunctionsTest, RemoteDeviceMessagesOutliveAnUnregistration)
{
    EVENT_HANDLE hEvent = registerEvent(device(), EVENT_REMOTE_DEVICE);
    // EVENT_REMOTE_DEVICE is type 4, giving 5 in the upper half. The slot is compared as well here
    // and must be 0.
    EXPECT_EQ(eventHandleBits(hEvent), 0x50000u);
    for (uint16_t id = 1; id <= 3; ++id)
        sendMessage(eventMessage(id));
    EXPECT_EQ(GCUnregisterEvent(device(), EVENT_REMOTE_DEVICE), GC_ERR_SUCCESS);
    uint8_t data[548] = {};
    size_t size = sizeof(data);
    // The three messages are still held by the device's event object, but the old handle no longer
    // leads to them.
    EXPECT_EQ(EventGetData(hEvent, data, &size, 0), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_HANDLE, "Invalid device-Event container handle"));
    // Leaves just the line of the refused second unregistration for the comparison below.
    m_log.clear();
    EXPECT_EQ(GCUnregisterEvent(device(), EVENT_REMOTE_DEVICE), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(errors(), std::vector<std::string>{"GCUnregisterEvent: Trying to remove an unregistered event from the "
                                                 "message channel.\n"});
    // Registering again makes the messages from before the unregistration readable, oldest first.
    hEvent = registerEvent(device(), EVENT_REMOTE_DEVICE);
    for (uint16_t id = 1; id <= 3; ++id) {
        // Has to be set anew each time: the call writes back 24, and the next one would then offer
        // less than the required 548 bytes.
        size = sizeof(data);
        ASSERT_EQ(EventGetData(hEvent, data, &size, 0), GC_ERR_SUCCESS);
        EXPECT_EQ(size, 24u);
        EXPECT_EQ(data[11], id);
    }
    // The count carries on across the two registrations instead of starting again at zero.
    EXPECT_EQ(fired(hEvent), 3u);
}

TEST_F(EventFunctionsTest, RemoteDeviceWaitsEndByTimeoutOrKill)
{
    const EVENT_HANDLE hEvent = registerEvent(device(), EVENT_REMOTE_DEVICE);
    uint8_t data[548] = {};
    size_t size = sizeof(data);
    EXPECT_EQ(EventGetData(hEvent, data, &size, 0), GC_ERR_TIMEOUT);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_TIMEOUT, ""));
    // The abort of a kill leaves the last error alone.
    EXPECT_EQ(EventGetData(hEvent, data, nullptr, 0), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(EventKill(hEvent), GC_ERR_SUCCESS);
    EXPECT_EQ(EventGetData(hEvent, data, &size, 0), GC_ERR_ABORT);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid piSize parameter(NULL)"));
    // One kill ends one wait; the next one behaves normally again.
    EXPECT_EQ(EventGetData(hEvent, data, &size, 0), GC_ERR_TIMEOUT);
    // A consumed kill does not wake the next wait.
    EXPECT_EQ(EventKill(hEvent), GC_ERR_SUCCESS);
    EXPECT_EQ(EventGetData(hEvent, data, &size, 0), GC_ERR_ABORT);
    // Waits for real, unlike the calls with 0 ms, so a wake-up signal left over from the kill
    // would show.
    EXPECT_EQ(EventGetData(hEvent, data, &size, 50), GC_ERR_TIMEOUT);
}

TEST_F(EventFunctionsTest, KillWinsOverQueuedRemoteDeviceMessagesOnce)
{
    const EVENT_HANDLE hEvent = registerEvent(device(), EVENT_REMOTE_DEVICE);
    for (uint16_t id = 1; id <= 3; ++id)
        sendMessage(eventMessage(id));
    EXPECT_EQ(EventKill(hEvent), GC_ERR_SUCCESS);
    uint8_t data[548] = {};
    size_t size = sizeof(data);
    // The kill is not lined up behind the three messages but ends the next wait ahead of them, and
    // it takes no message away.
    EXPECT_EQ(EventGetData(hEvent, data, &size, 1000), GC_ERR_ABORT);
    ASSERT_EQ(EventGetData(hEvent, data, &size, 1000), GC_ERR_SUCCESS);
    EXPECT_EQ(data[11], 1);
    // Three messages were sent and one was read after the abort.
    EXPECT_EQ(inQueue(hEvent), 2u);
}

// The message has 24 bytes and would fit into 100, but the call insists on room for the largest
// possible one, 548 bytes. The refused message stays in the queue.
TEST_F(EventFunctionsTest, RemoteDeviceEventNeedsRoomForTheLargestMessage)
{
    const EVENT_HANDLE hEvent = registerEvent(device(), EVENT_REMOTE_DEVICE);
    sendMessage(eventMessage(1));
    uint8_t data[100] = {};
    size_t size = sizeof(data);
    EXPECT_EQ(EventGetData(hEvent, data, &size, 1000), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 548u);
    EXPECT_EQ(inQueue(hEvent), 1u);
}

TEST_F(EventFunctionsTest, MessageChannelPacketsArriveAsSeparateEvents)
{
    zvtest::CScriptedGVCPPeer peer;
    GigEVision::GigEVisionClient client(&m_log);
    m_pDevice->AttachEventSource(&client);
    // Returns the port that the message channel listens on; 0 stands for failure. The packet below
    // is sent to this port.
    const uint16_t port =
        client.ConfigureMessageChannel(0, zvtest::kLoopbackAddress, zvtest::kLoopbackAddress, "test", true, false);
    ASSERT_NE(port, 0);
    const EVENT_HANDLE hEvent = registerEvent(device(), EVENT_REMOTE_DEVICE);
    // An EVENT_CMD with three 16-byte items, asking for an acknowledge.
    std::vector<uint8_t> packet(56);
    // The 56 bytes are an 8-byte header and three items of 16 bytes. The length field at offset 4
    // holds 48, as it leaves out the header.
    packet[0] = 0x42;
    packet[1] = 0x01;
    GigEVision::putUInt16(packet.data() + 2, 0x00C0);
    GigEVision::putUInt16(packet.data() + 4, 48);
    GigEVision::putUInt16(packet.data() + 6, 0x0777);
    // The event ID is the second 16-bit word of an item, so for item 1 it lies at 8 + 16 + 2 = 26.
    for (uint16_t item = 0; item < 3; ++item)
        GigEVision::putUInt16(packet.data() + 8 + 16 * item + 2, static_cast<uint16_t>(0x9000 + item));
    peer.send(packet, zvtest::kLoopbackAddress, port);
    // The one datagram that reaches the peer is the answer to the acknowledge request in the
    // packet.
    ASSERT_TRUE(peer.waitForDatagrams(1));
    for (uint16_t item = 0; item < 3; ++item) {
        uint8_t data[548] = {};
        size_t size = sizeof(data);
        ASSERT_EQ(EventGetData(hEvent, data, &size, 30000), GC_ERR_SUCCESS);
        // Each item arrives as if it had been sent alone, as 8 header bytes plus its own 16.
        EXPECT_EQ(size, 24u);
        uint64_t id = 0;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t idSize = sizeof(id);
        ASSERT_EQ(EventGetDataInfo(hEvent, data, size, EVENT_DATA_NUMID, &type, &id, &idSize), GC_ERR_SUCCESS);
        EXPECT_EQ(type, INFO_DATATYPE_UINT64);
        EXPECT_EQ(id, 0x9000u + item);
    }
    // The client is a local that ends before the device does, so the channel is closed and the
    // device detached while both still exist.
    client.CloseMessageChannel();
    m_pDevice->AttachEventSource(nullptr);
}

// Fault caught: a wait held nothing of the event object, which went with the device during the wait.
TEST_F(EventFunctionsTest, ClosingTheInterfaceEndsAnEndlessRemoteDeviceWait)
{
    const EVENT_HANDLE hEvent = registerEvent(device(), EVENT_REMOTE_DEVICE);
    // The shared pointer keeps the wake-up event alive for this test, whatever becomes of the
    // event object that handed it out.
    const std::shared_ptr<CEvent> pWakeUp = m_pDevice->GetRemoteDeviceEvent()->GetWakeUpEvent();
    auto waiter = std::async(std::launch::async, [&] {
        uint8_t data[548] = {};
        size_t size = sizeof(data);
        const GC_ERROR result = EventGetData(hEvent, data, &size, kEndlessWaitMs);
        // The last error is kept per thread, so it must be read in the waiting thread; the main
        // thread would see its own.
        return std::make_pair(result, lastError());
    });
    ASSERT_TRUE(eventHappens([&] { return waitersOn(*pWakeUp) == 1; }));
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        m_pInterface->Close();
    }
    const auto [result, error] = waiter.get();
    // A remote-device wait reports the vanished object as an invalid handle, where new-buffer and
    // error waits return an abort.
    EXPECT_EQ(result, GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(error, errorOf(GC_ERR_INVALID_HANDLE, "Invalid device-Event container handle"));
}

TEST_F(EventFunctionsTest, KillAndUnregistrationEndAnEndlessRemoteDeviceWait)
{
    EVENT_HANDLE hEvent = registerEvent(device(), EVENT_REMOTE_DEVICE);
    // Used twice, first for the wait ended by a kill and then for the one ended by unregistration.
    auto endlessWait = [&] {
        uint8_t data[548] = {};
        size_t size = sizeof(data);
        return EventGetData(hEvent, data, &size, kEndlessWaitMs);
    };
    std::shared_ptr<CEvent> pWakeUp = m_pDevice->GetRemoteDeviceEvent()->GetWakeUpEvent();
    auto killed = std::async(std::launch::async, endlessWait);
    ASSERT_TRUE(eventHappens([&] { return waitersOn(*pWakeUp) == 1; }));
    EXPECT_EQ(EventKill(hEvent), GC_ERR_SUCCESS);
    // Also makes sure that the first thread has finished, so the count of 1 below can only be the
    // second thread.
    EXPECT_EQ(killed.get(), GC_ERR_ABORT);
    // Fault caught: the unregistration dropped the wake-up event without waking the waiter, which waited forever.
    auto unregistered = std::async(std::launch::async, endlessWait);
    ASSERT_TRUE(eventHappens([&] { return waitersOn(*pWakeUp) == 1; }));
    EXPECT_EQ(GCUnregisterEvent(device(), EVENT_REMOTE_DEVICE), GC_ERR_SUCCESS);
    // The same kind of wait gives two results: an abort after a kill, an invalid handle after the
    // unregistration.
    EXPECT_EQ(unregistered.get(), GC_ERR_INVALID_HANDLE);
}

// --- registration ---------------------------------------------------------------------------------------------

struct RegistrationCase
{
    const char* name;
    // Chooses the module to register on: the stream if true, the device if false.
    bool onStream;
    EVENT_TYPE type;
    GC_ERROR code;
    const char* text;
};

class EventFunctionsRegistration : public EventFunctionsTest, public ::testing::WithParamInterface<RegistrationCase>
{
};

TEST_P(EventFunctionsRegistration, RefusesWithCodeAndText)
{
    // An arbitrary value that must come back unchanged, which shows that a refused registration
    // does not write the handle.
    EVENT_HANDLE hEvent = eventHandleOf(0x1234);
    EXPECT_EQ(GCRegisterEvent(GetParam().onStream ? stream() : device(), GetParam().type, &hEvent), GetParam().code);
    EXPECT_EQ(hEvent, eventHandleOf(0x1234));
    EXPECT_EQ(lastError(), errorOf(GetParam().code, GetParam().text));
}

// A type that GenTL defines but the module does not support gives "not implemented", while type 6
// is unknown altogether and counts as an invalid parameter.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventFunctionsRegistration,
    ::testing::Values(RegistrationCase{"ModuleEvent", false, EVENT_MODULE, GC_ERR_NOT_IMPLEMENTED,
                                       "Unsupported event type(5(EVENT_MODULE))"},
                      RegistrationCase{"TypeSix", false, 6, GC_ERR_INVALID_PARAMETER, "Invalid event type(6)"},
                      RegistrationCase{
                          "NewBufferOnDevice", false, EVENT_NEW_BUFFER, GC_ERR_NOT_IMPLEMENTED,
                          "The event type(1(EVENT_NEW_BUFFER)) is only supported for the data stream module"},
                      RegistrationCase{"ErrorOnStream", true, EVENT_ERROR, GC_ERR_NOT_IMPLEMENTED,
                                       "Unsupported event type(0(EVENT_ERROR))"}),
    [](const auto& info) { return std::string(info.param.name); });

// One registration per event type and module is allowed; the second is refused with a text naming
// the stream or the device.
TEST_F(EventFunctionsTest, EachEventIsRegisteredOnceAtATime)
{
    registerEvent(stream(), EVENT_NEW_BUFFER);
    registerEvent(device(), EVENT_REMOTE_DEVICE);
    EVENT_HANDLE hEvent = nullptr;
    EXPECT_EQ(GCRegisterEvent(stream(), EVENT_NEW_BUFFER, &hEvent), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_RESOURCE_IN_USE,
                                   "A new buffer event has already been registered for data stream D_Stream_0"));
    EXPECT_EQ(GCRegisterEvent(device(), EVENT_REMOTE_DEVICE, &hEvent), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_RESOURCE_IN_USE, "A message event has already been registered for device D"));
    EXPECT_EQ(GCRegisterEvent(device(), EVENT_ERROR, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid input parameter(NULL for phEvent)"));
    int notAModule = 0;
    // The address of a local integer serves as a handle that the library never gave out; the error
    // text has to quote it.
    EXPECT_EQ(GCRegisterEvent(&notAModule, EVENT_ERROR, &hEvent), GC_ERR_INVALID_HANDLE);
    // Inside this namespace the unqualified sprintf is the zv version that returns a string, not
    // the C function.
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_HANDLE, sprintf("Invalid handle(source pointer: 0x%p, destination "
                                                                  "pointer: 0x%p)",
                                                                  static_cast<void*>(&notAModule), nullptr)));
    // The stream is a valid module but not a device. For remote-device events that makes the
    // handle invalid, whereas a new-buffer event on a device is reported as not implemented.
    EXPECT_EQ(GCRegisterEvent(stream(), EVENT_REMOTE_DEVICE, &hEvent), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastError(),
              errorOf(GC_ERR_INVALID_HANDLE, sprintf("Invalid device handle(source pointer: 0x%p)", stream())));
}

TEST_F(EventFunctionsTest, ADeviceWithoutMessageChannelRefusesRemoteDeviceEvents)
{
    // The device was opened in SetUp() with the channel present. That the refusal still comes
    // shows that support is looked up when the event is registered.
    changeFakeDevice("D", [](FakeDevice& entry) { entry.messageChannel = false; });
    EVENT_HANDLE hEvent = nullptr;
    EXPECT_EQ(GCRegisterEvent(device(), EVENT_REMOTE_DEVICE, &hEvent), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_NOT_IMPLEMENTED, "This device does not support a message channel"));
}

struct HandleTypeCase
{
    const char* name;
    // A handle built by hand from type plus one and slot. The test registers nothing, so slot 5 is
    // free for all types.
    uintptr_t handle;
    // Kept apart from the text for EventFlush(), because the two functions word the refusal of an
    // unsupported type differently.
    const char* getDataText;
    const char* flushText;
};

class EventFunctionsHandleType : public EventFunctionsTest, public ::testing::WithParamInterface<HandleTypeCase>
{
};

TEST_P(EventFunctionsHandleType, IsRefusedByWaitFlushAndKill)
{
    uint8_t data[16] = {};
    size_t size = sizeof(data);
    EXPECT_EQ(EventGetData(eventHandleOf(GetParam().handle), data, &size, 0), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_HANDLE, GetParam().getDataText));
    EXPECT_EQ(EventFlush(eventHandleOf(GetParam().handle)), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_HANDLE, GetParam().flushText));
    // Only the code is compared for the kill, as the table has no text for it.
    EXPECT_EQ(EventKill(eventHandleOf(GetParam().handle)), GC_ERR_INVALID_HANDLE);
}

// 0x30000 is type 2, which is known but unsupported, and 0x70000 is the unknown type 6. The other
// three have a supported type with an empty slot, and the text names the kind of object that was
// not found.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventFunctionsHandleType,
    ::testing::Values(HandleTypeCase{"FeatureInvalidate", 0x30000, "Unsupported event type(2)",
                                     "Unsupported event type(2(EVENT_FEATURE_INVALIDATE))."},
                      HandleTypeCase{"TypeSix", 0x70000, "Invalid event type(6)", "Invalid event type(6)"},
                      HandleTypeCase{"FreeErrorSlot", 0x10005, "Invalid device handle", "Invalid device handle"},
                      HandleTypeCase{"FreeNewBufferSlot", 0x20005, "Invalid data stream handle",
                                     "Invalid data stream handle"},
                      HandleTypeCase{"FreeRemoteDeviceSlot", 0x50005, "Invalid device-Event container handle",
                                     "Invalid device-Event container handle"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- queries --------------------------------------------------------------------------------------------------

TEST_F(EventFunctionsTest, ErrorRecordDataInfo)
{
    const EVENT_HANDLE hEvent = registerEvent(device(), EVENT_ERROR);
    ErrorRecord record{};
    record.code = GC_ERR_INVALID_HANDLE;
    std::strcpy(record.text, "Invalid handle");
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    char text[512];
    // The filler shows whether a call wrote into the text at all.
    std::memset(text, 'x', sizeof(text));
    // Ten bytes cannot hold the 512-byte text. The call still succeeds, reports 512 and leaves the
    // filler in place, so a caller has to compare the sizes.
    size_t size = 10;
    EXPECT_EQ(EventGetDataInfo(hEvent, &record, sizeof(record), EVENT_DATA_VALUE, &type, text, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    EXPECT_EQ(size, 512u);
    EXPECT_EQ(text[0], 'x');
    size = sizeof(text);
    EXPECT_EQ(EventGetDataInfo(hEvent, &record, sizeof(record), EVENT_DATA_VALUE, &type, text, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(text, "Invalid handle");
    uint64_t number = 0;
    size = sizeof(number);
    EXPECT_EQ(EventGetDataInfo(hEvent, &record, sizeof(record), EVENT_DATA_NUMID, &type, &number, &size),
              GC_ERR_SUCCESS);
    // The code is -1006. Read as an unsigned 32-bit number it is 4294967296 - 1006 = 4294966290.
    EXPECT_EQ(number, 4294966290u);
    EXPECT_EQ(type, INFO_DATATYPE_UINT64);
    size = 0;
    EXPECT_EQ(EventGetDataInfo(hEvent, &record, sizeof(record), EVENT_DATA_ID, &type, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_INT32);
    EXPECT_EQ(size, 4u);
    // One byte short of a whole record is refused, even though the ID asked for lies in the first
    // four bytes.
    EXPECT_EQ(EventGetDataInfo(hEvent, &record, 515, EVENT_DATA_ID, &type, nullptr, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(),
              errorOf(GC_ERR_INVALID_PARAMETER, "Invalid iInSize parameter(needed at least: 516, got: 515)"));
    EXPECT_EQ(EventGetDataInfo(hEvent, &record, sizeof(record), 3, &type, nullptr, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid/unsupported event data info command(3) for "
                                                             "this event type(0(EVENT_ERROR))"));
}

TEST_F(EventFunctionsTest, ErrorCodeReadsAsUnsignedNumber)
{
    ErrorRecord record{};
    record.code = -1005;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    uint64_t number = 0;
    size_t size = sizeof(number);
    // The handle is built by hand and no event is registered, so this query takes just the event
    // type from the handle.
    EXPECT_EQ(
        EventGetDataInfo(eventHandleOf(0x10000), &record, sizeof(record), EVENT_DATA_NUMID, &type, &number, &size),
        GC_ERR_SUCCESS);
    // 4294967296 - 1005. The code is widened without its sign; with sign extension the upper 32
    // bits would be set too.
    EXPECT_EQ(number, 4294966291u);
}

TEST_F(EventFunctionsTest, NewBufferDataInfo)
{
    const EVENT_HANDLE hEvent = registerEvent(stream(), EVENT_NEW_BUFFER);
    // Laid out like the new-buffer record: first the buffer handle, then the user pointer.
    // EVENT_DATA_VALUE picks the second word.
    const uint64_t record[2] = {0x1111, 0x2222};
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    uint64_t value = 0;
    size_t size = sizeof(value);
    EXPECT_EQ(EventGetDataInfo(hEvent, record, 16, EVENT_DATA_VALUE, &type, &value, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_PTR);
    EXPECT_EQ(value, 0x2222u);
    // Reset, so that the check below proves that the refused call wrote the type as well.
    type = INFO_DATATYPE_UNKNOWN;
    EXPECT_EQ(EventGetDataInfo(hEvent, record, 16, EVENT_DATA_NUMID, &type, &value, &size), GC_ERR_NOT_AVAILABLE);
    EXPECT_EQ(type, INFO_DATATYPE_UINT64);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_NOT_AVAILABLE, "2(EVENT_DATA_NUMID) not available for this event "
                                                         "type(1(EVENT_NEW_BUFFER))"));
    EXPECT_EQ(EventGetDataInfo(hEvent, record, 15, EVENT_DATA_ID, &type, &value, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid iInSize parameter(needed: 16, got: 15)"));
}

TEST_F(EventFunctionsTest, EventInfoAnswersTheLargestEventOfEachType)
{
    const EVENT_HANDLE hError = registerEvent(device(), EVENT_ERROR);
    const EVENT_HANDLE hBuffer = registerEvent(stream(), EVENT_NEW_BUFFER);
    const EVENT_HANDLE hRemote = registerEvent(device(), EVENT_REMOTE_DEVICE);
    // The sizes are those of the records handed out: 16 for two pointers, 516 for code and text,
    // 548 for the largest device message.
    EXPECT_EQ(eventInfo<size_t>(hBuffer, EVENT_SIZE_MAX, INFO_DATATYPE_SIZET), 16u);
    EXPECT_EQ(eventInfo<size_t>(hError, EVENT_SIZE_MAX, INFO_DATATYPE_SIZET), 516u);
    EXPECT_EQ(eventInfo<size_t>(hRemote, EVENT_INFO_DATA_SIZE_MAX, INFO_DATATYPE_SIZET), 548u);
    EXPECT_EQ(eventInfo<int32_t>(hRemote, EVENT_EVENT_TYPE, INFO_DATATYPE_INT32), EVENT_REMOTE_DEVICE);
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t value = 0;
    // Four bytes are too few for a size_t of 8. Here the size stays at 4 after the refusal, while
    // EventGetData() writes back the size it needs.
    size_t size = 4;
    EXPECT_EQ(EventGetInfo(hError, EVENT_SIZE_MAX, &type, &value, &size), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_BUFFER_TOO_SMALL, "Buffer too small. Got 4 while 8 where needed"));
    EXPECT_EQ(size, 4u);
    size = 8;
    EXPECT_EQ(EventGetInfo(hError, 7, &type, &value, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid/unsupported value for iInfoCmd(7(UNKNOWN OR "
                                                             "CUSTOM EVENT_INFO_CMD(7))) in value section"));
}

TEST_F(EventFunctionsTest, EventTypeOfAnUnsupportedHandleAnswersOnlyInLegacyMode)
{
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    int32_t eventType = 0;
    size_t size = sizeof(eventType);
    // Type 2 has no event object behind it, so outside legacy mode even the question for its type
    // is refused.
    EXPECT_EQ(EventGetInfo(eventHandleOf(0x30000), EVENT_EVENT_TYPE, &type, &eventType, &size), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_HANDLE, "Unsupported event type(2(EVENT_FEATURE_INVALIDATE)) for "
                                                          "this operation(0)"));
    const int8_t on = 1;
    size_t onSize = sizeof(on);
    INFO_DATATYPE boolType = INFO_DATATYPE_BOOL8;
    {
        // The mode is set on the system module itself and not through the C function, so the lock
        // has to be taken here.
        std::scoped_lock lock(producerLibrary().globalLock);
        systemModule()->SetParam(TL_INFO_LEGACY_MODE, &boolType, &on, &onSize);
    }
    EXPECT_EQ(EventGetInfo(eventHandleOf(0x30000), EVENT_EVENT_TYPE, &type, &eventType, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(eventType, 2);
    // Legacy mode opens up the type query alone; the fired count of such a handle is still
    // refused, now as an invalid parameter.
    EXPECT_EQ(EventGetInfo(eventHandleOf(0x30000), EVENT_NUM_FIRED, &type, &eventType, &size),
              GC_ERR_INVALID_PARAMETER);
}

TEST_F(EventFunctionsTest, QueriesNeedAnOpenTransportLayer)
{
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        // Takes back the flag that SetUp() set, so the library looks as it does before TLOpen.
        producerLibrary().transportLayerOpen = false;
    }
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = 8;
    // No error event is registered, so the handle is invalid as well. The code shows that the
    // transport layer is checked first.
    EXPECT_EQ(EventGetInfo(eventHandleOf(0x10000), EVENT_SIZE_MAX, &type, nullptr, &size), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(errors(), std::vector<std::string>{"EventGetInfo: 'TLOpen' must be called before calling "
                                                 "'EventGetInfo'.\n"});
}

TEST(EventDataInfoFuzzCorpus, EverySeedGivesACode)
{
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_EVENT_DATA_INFO_CORPUS_DIR)) {
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument are needed: without them the line would
        // declare a function instead of a vector.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(checkEventDataInfoInput(bytes.data(), bytes.size())) << entry.path();
        ++seeds;
    }
    // Keeps the test from passing on an empty directory, where the loop would check nothing.
    EXPECT_GE(seeds, 9u);
}

} // namespace
} // namespace zv::test

/*
 * Tests data streams against a fake camera that delivers by script: buffers are announced, queued,
 * filled on the stream's capture thread and taken from its output queue. The fixture opens device
 * "D" with stream 0, and the tests vary the script or the order of calls. Devices are opened and
 * closed, and streams closed, under the global producer lock, while creating a stream needs only
 * the device lock. Where threads are meant to block each other, the test first waits until the
 * blocked one is seen waiting, and only then takes the next step.
 */
#include "praxen/DataStreamModule.h"

#include "praxenTestHelpers.h"
#include "producerTestEnvironment.h"

#include "praxen/producerRegistries.h"

#include "base/textHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <future>
#include <latch>
#include <list>
#include <thread>

namespace zv::test {
namespace {

// Bound for steps that normally take moments; reaching it counts as a failure.
constexpr auto kStreamDeadline = std::chrono::seconds(30);
// The same 30 seconds in the milliseconds that WaitForNewBuffer takes.
constexpr uint64_t kGenerousWaitMs = 30000;
constexpr size_t kPayloadBytes = 64;
// The largest 64-bit number, given to StartAcquisition for an acquisition that runs until it is
// stopped.
constexpr uint64_t kNoLimit = 0xFFFFFFFFFFFFFFFF;

// Threads of this process named name. A joined thread leaves /proc a moment after the join returns.
size_t threadsNamed(const std::string& name)
{
    size_t count = 0;
    DIR* pTasks = opendir("/proc/self/task");
    if (pTasks == nullptr)
        return 0;
    while (const dirent* pEntry = readdir(pTasks)) {
        // The kernel keeps at most 15 characters of a thread name, so a longer name would not be
        // found here.
        std::ifstream comm(std::string("/proc/self/task/") + pEntry->d_name + "/comm");
        std::string threadName;
        // A thread that ended after readdir listed it has no comm file any more; getline then
        // fails and the entry is not counted.
        if (std::getline(comm, threadName) && threadName == name)
            ++count;
    }
    closedir(pTasks);
    return count;
}

// Polls a condition for which the test has no event to wait on. The predicate is asked before the
// clock, so a condition that already holds returns true at once; false means that it did not hold
// within kStreamDeadline.
template <typename P> bool eventually(P predicate)
{
    const auto deadline = std::chrono::steady_clock::now() + kStreamDeadline;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

void queueAll(DataStreamModule& stream, const std::vector<GenTLBuffer*>& buffers)
{
    for (GenTLBuffer* pBuffer : buffers)
        stream.QueueBufferByHandle(pBuffer);
}

class DataStreamModuleTest : public InitialisedProducerTest
{
protected:
    // Stream 0 of an open fake camera "D" that delivers by script.
    FakeDataStream& streamWith(const FakeStreamScript& script, uint32_t streamChannels = 1)
    {
        FakeDevice entry("D");
        entry.stream = script;
        entry.streamChannels = streamChannels;
        setFakeTechnologies({{"U3V", "B", {FakeInterface("if0", "Interface 0", {entry})}}});
        m_pDevice = &fakeDevice(openInterface("if0"), "D");
        {
            // Opening the device needs the global lock. The scope ends before openStream, which
            // works under the device lock alone.
            std::scoped_lock lock(producerLibrary().globalLock);
            EXPECT_EQ(m_pDevice->Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
        }
        FakeDataStream& opened = openStream(0);
        // Drops the lines logged during opening, so that errors() shows only what the test itself
        // caused.
        m_log.clear();
        return opened;
    }

    FakeDataStream& stream() { return streamWith(FakeStreamScript()); }

    FakeDataStream& openStream(uint32_t index)
    {
        std::scoped_lock lock(m_pDevice->GetDeviceLock());
        // The cast to a reference throws std::bad_cast if the device ever creates another kind of
        // stream, so a wrong type cannot go unnoticed.
        return dynamic_cast<FakeDataStream&>(*m_pDevice->CreateStream(index));
    }

    // count buffers of kPayloadBytes over memory of the test, announced.
    std::vector<GenTLBuffer*> announce(DataStreamModule& stream, size_t count)
    {
        std::vector<GenTLBuffer*> buffers;
        for (size_t i = 0; i < count; ++i) {
            m_memory.emplace_back(kPayloadBytes);
            // The private pointer is the address of the vector and the memory pointer that of its
            // bytes. They differ, so a test can tell whether RevokeBuffer hands back each in its
            // place.
            buffers.push_back(stream.AnnounceBuffer(m_memory.back().data(), kPayloadBytes, &m_memory.back()));
        }
        return buffers;
    }

    // Expects a delivered buffer, result 1. If none comes the result is null, so callers that go
    // on to use the buffer have to check it.
    static GenTLBuffer* take(DataStreamModule& stream)
    {
        GenTLBuffer* pBuffer = nullptr;
        EXPECT_EQ(stream.WaitForNewBuffer(kGenerousWaitMs, &pBuffer, true), 1);
        return pBuffer;
    }

    void closeStream(DataStreamModule& stream)
    {
        // CloseStream is called under the global lock, as DSClose does. Afterwards the tests use
        // the stream's address for lookups and comparisons, but no longer the stream itself.
        std::scoped_lock lock(producerLibrary().globalLock);
        m_pDevice->CloseStream(&stream);
    }

    // Set by streamWith, or by a test that builds its own device; the fixture does not own it.
    FakeDeviceModule* m_pDevice = nullptr;
    // A list, because its elements stay in place when more are added: the stream keeps the
    // addresses of the vectors and of their bytes while the buffers are announced.
    std::list<std::vector<uint8_t>> m_memory;
};

TEST_F(DataStreamModuleTest, InitNamesTheStreamAndStartsItsCaptureThread)
{
    FakeDataStream& fake = stream();
    EXPECT_EQ(fake.GetPortID(), "D_Stream_0");
    EXPECT_EQ(readText(fake, dataStreamRegisters::kDriverTechnology, dataStreamRegisters::kDriverTechnologyBytes),
              "Fake streaming");
    EXPECT_EQ(readRegister(fake, dataStreamRegisters::kStreamType), 8u);
    EXPECT_EQ(readRegister(fake, dataStreamRegisters::kAnnounceBufferMaximum), 0xFFFFFFFFu);
    EXPECT_EQ(readRegister(fake, dataStreamRegisters::kResendResponseTimeoutMaximum), 1000u);
    EXPECT_EQ(fake.GetModuleName(), "TLDataStream");
    EXPECT_EQ(fake.GetPortName(), "StreamPort");
    EXPECT_EQ(fake.GetParent(), m_pDevice);
    // The new stream has exactly one capture thread, although no acquisition has been started yet.
    EXPECT_EQ(threadsNamed("P_Li0"), 1u);
    // Held for ResolveDataStreamHandle; the registry lookup below has a lock of its own.
    std::scoped_lock lock(producerLibrary().globalLock);
    EXPECT_EQ(ResolveDataStreamHandle(&fake), &fake);
    DeviceModule* pDevice = nullptr;
    EXPECT_EQ(producerRegistries().dataStreams.FindStream(&fake, &pDevice), &fake);
    EXPECT_EQ(pDevice, m_pDevice);
}

TEST_F(DataStreamModuleTest, SameMemoryIsAnnouncedOnce)
{
    FakeDataStream& fake = stream();
    const std::vector<GenTLBuffer*> buffers = announce(fake, 1);
    void* pMemory = m_memory.back().data();
    // The memory address alone decides: the second call passes another private pointer and is
    // still refused, and the message names the buffer that holds the memory.
    EXPECT_FAILURE([&] { fake.AnnounceBuffer(pMemory, kPayloadBytes, nullptr); }, GC_ERR_RESOURCE_IN_USE,
                   sprintf("Memory location %p has already been announced and is currently attached to buffer %p",
                           pMemory, static_cast<void*>(buffers[0])));
    EXPECT_EQ(fake.GetNumAnnounced(), 1u);
}

TEST_F(DataStreamModuleTest, AnnounceMaximumIsKept)
{
    FakeStreamScript script;
    script.announceMaximum = 2;
    FakeDataStream& fake = streamWith(script);
    announce(fake, 2);
    // Fresh memory, so that the maximum is the only reason left to refuse the third buffer. Memory
    // already announced would fail with a different error.
    m_memory.emplace_back(kPayloadBytes);
    EXPECT_FAILURE([&] { fake.AnnounceBuffer(m_memory.back().data(), kPayloadBytes, nullptr); },
                   GC_ERR_INVALID_PARAMETER,
                   "This data stream implementation does not support more than 2 buffers being announced at a time");
    EXPECT_EQ(readRegister(fake, dataStreamRegisters::kAnnouncedBufferCount), 2u);
}

TEST_F(DataStreamModuleTest, AnnouncedMemoryMustHaveTheStreamsAlignment)
{
    FakeStreamScript script;
    script.bufferAlignment = 64;
    FakeDataStream& fake = streamWith(script);
    std::vector<uint8_t> memory(kPayloadBytes + 64);
    // Moves forward to the next 64-byte boundary: 16 bytes past one, the step is (64 - 16) % 64 =
    // 48. The outer % 64 turns the 64 of an already aligned address into 0. The extra 64 bytes of
    // the vector leave room for this step of at most 63 and for the one byte added below.
    uint8_t* pAligned = memory.data() + (64 - reinterpret_cast<uintptr_t>(memory.data()) % 64) % 64;
    EXPECT_NE(fake.AnnounceBuffer(pAligned, kPayloadBytes, nullptr), nullptr);
    EXPECT_FAILURE(
        [&] { fake.AnnounceBuffer(pAligned + 1, kPayloadBytes, nullptr); }, GC_ERR_INVALID_BUFFER,
        sprintf("Buffer memory(%p) is not aligned properly. This stream requires buffers to be aligned to 64 "
                "byte boundaries",
                static_cast<void*>(pAligned + 1)));
    // 3 is not a power of two. Such an alignment ends in std::invalid_argument and not in a GenTL
    // error, whatever the address is.
    script.bufferAlignment = 3;
    fake.SetScript(script);
    EXPECT_THROW(fake.AnnounceBuffer(pAligned + 8, kPayloadBytes, nullptr), std::invalid_argument);
    // Producer memory is the stream's own choice.
    EXPECT_NE(fake.AnnounceBuffer(nullptr, kPayloadBytes, nullptr), nullptr);
    // The first aligned buffer and the one in producer memory; the two refused calls left nothing
    // behind.
    EXPECT_EQ(fake.GetNumAnnounced(), 2u);
}

TEST_F(DataStreamModuleTest, BuffersAreIndexedByAscendingAddress)
{
    FakeDataStream& fake = stream();
    // An empty stream has a message of its own, since there is no highest index to name.
    EXPECT_FAILURE([&] { fake.GetBufferByIndex(0); }, GC_ERR_INVALID_INDEX,
                   "Buffer index(0) is invalid as there are no buffers allowed at the moment!");
    std::vector<GenTLBuffer*> buffers = announce(fake, 3);
    // Buffers need not be created at ascending addresses, so the expected order has to be sorted
    // first.
    std::sort(buffers.begin(), buffers.end());
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(fake.GetBufferByIndex(i), buffers[i]);
    EXPECT_FAILURE([&] { fake.GetBufferByIndex(3); }, GC_ERR_INVALID_INDEX,
                   "Buffer index(3) is greater than the maximum allowed(2)!");
    EXPECT_EQ(fake.FindBuffer(buffers[1]), buffers[1]);
    // The address of something that was never a buffer: FindBuffer must refuse it by looking it
    // up, without reading through it.
    int notABuffer = 0;
    EXPECT_FAILURE([&] { fake.FindBuffer(&notABuffer); }, GC_ERR_INVALID_HANDLE,
                   sprintf("Invalid buffer handle(0x%p)(not announced)", static_cast<void*>(&notABuffer)));
}

TEST_F(DataStreamModuleTest, HeldBufferIsRevokedOnlyAfterItWasTaken)
{
    FakeDataStream& fake = stream();
    std::vector<GenTLBuffer*> buffers = announce(fake, 1);
    // Null memory makes the producer supply the buffer's memory itself.
    GenTLBuffer* pProducer = fake.AnnounceBuffer(nullptr, kPayloadBytes, nullptr);
    EXPECT_EQ(readRegister(fake, dataStreamRegisters::kAnnouncedBufferCount), 2u);
    fake.QueueBufferByHandle(buffers[0]);
    // While a buffer is queued the stream may still fill it, so revoking it is refused until it
    // has been delivered and taken.
    EXPECT_FAILURE([&] { fake.RevokeBuffer(buffers[0], nullptr, nullptr); }, GC_ERR_BUSY,
                   sprintf("A queued buffer(0x%p) can't be revoked", static_cast<void*>(buffers[0])));
    fake.StartAcquisition(1);
    EXPECT_EQ(take(fake), buffers[0]);
    void* pMemory = nullptr;
    void* pPrivate = nullptr;
    fake.RevokeBuffer(buffers[0], &pMemory, &pPrivate);
    EXPECT_EQ(pMemory, m_memory.back().data());
    EXPECT_EQ(pPrivate, &m_memory.back());
    EXPECT_EQ(readRegister(fake, dataStreamRegisters::kAnnouncedBufferCount), 1u);
    // Preset to something other than null, so that the check below proves that RevokeBuffer wrote
    // the null: memory of the producer is not handed out.
    pMemory = &pMemory;
    fake.RevokeBuffer(pProducer, &pMemory, nullptr);
    EXPECT_EQ(pMemory, nullptr);
    EXPECT_EQ(readRegister(fake, dataStreamRegisters::kAnnouncedBufferCount), 0u);
    // The buffer is gone, and its old address serves only as a key that must no longer be found.
    EXPECT_FAILURE([&] { fake.RevokeBuffer(pProducer, nullptr, nullptr); }, GC_ERR_INVALID_BUFFER,
                   sprintf("Invalid buffer(0x%p)(not announced)", static_cast<void*>(pProducer)));
}

// Queuing a buffer that the stream holds used to hand its memory to the technology a second time.
TEST_F(DataStreamModuleTest, HeldBufferIsNotQueuedTwice)
{
    FakeDataStream& fake = stream();
    std::vector<GenTLBuffer*> buffers = announce(fake, 2);
    fake.QueueBufferByHandle(buffers[0]);
    EXPECT_FAILURE([&] { fake.QueueBufferByHandle(buffers[0]); }, GC_ERR_BUSY,
                   sprintf("Buffer 0x%p is already queued or waiting for delivery", static_cast<void*>(buffers[0])));
    fake.StartAcquisition(1);
    // Delivered and waiting in the output queue, without the queued flag.
    ASSERT_TRUE(eventually([&] { return fake.GetOutputQueue().size() == 1; }));
    // The queued flag is clear here, so that flag alone could not tell that the stream still holds
    // the buffer; the refusal below has to rest on more than the flag.
    EXPECT_EQ(buffers[0]->GetFlags() & bsQueued, 0u);
    EXPECT_FAILURE([&] { fake.QueueBufferByHandle(buffers[0]); }, GC_ERR_BUSY,
                   sprintf("Buffer 0x%p is already queued or waiting for delivery", static_cast<void*>(buffers[0])));
    // Passes over buffers[0], which waits for its consumer, and queues only buffers[1]. Both queue
    // counts are therefore 1.
    fake.QueueAllUnqueued();
    EXPECT_EQ(buffers[0]->GetQueueCount(), 1u);
    EXPECT_EQ(buffers[1]->GetQueueCount(), 1u);
    // The acquisition ended after its one image, so nothing takes buffers[1] out of the queue and
    // the numbers are stable.
    EXPECT_EQ(fake.GetNumQueuedBuffers(), 1u);
    EXPECT_EQ(fake.GetNumPending(), 1u);
    int notABuffer = 0;
    EXPECT_FAILURE([&] { fake.QueueBufferByHandle(&notABuffer); }, GC_ERR_INVALID_BUFFER,
                   sprintf("Invalid buffer(0x%p)(not announced)", static_cast<void*>(&notABuffer)));
}

TEST_F(DataStreamModuleTest, CaptureSideQueuingCountsUnlessTold)
{
    FakeDataStream& fake = stream();
    std::vector<GenTLBuffer*> buffers = announce(fake, 1);
    fake.QueueBuffer(buffers[0], 0);
    EXPECT_EQ(buffers[0]->GetQueueCount(), 1u);
    EXPECT_EQ(fake.GetNumPending(), 1u);
    // With 1 as the second argument the buffer is handed in again without being counted: the queue
    // count and the pending count both stay at 1.
    fake.QueueBuffer(buffers[0], 1);
    EXPECT_EQ(buffers[0]->GetQueueCount(), 1u);
    EXPECT_EQ(fake.GetNumPending(), 1u);
    EXPECT_EQ(buffers[0]->GetFlags(), uint32_t{bsQueued});
    // A null buffer must be accepted quietly.
    fake.QueueBuffer(nullptr, 0);
}

// Revoking freed a buffer that a port transfer was still reading.
TEST_F(DataStreamModuleTest, RevokeWaitsForAPortTransferOnTheBuffer)
{
    FakeDataStream& fake = stream();
    GenTLBuffer* pBuffer = announce(fake, 1)[0];
    std::promise<void> inTransfer;
    std::promise<void> proceed;
    // The reader stops in the middle of a port transfer until proceed is set, so the revoke begins
    // while the transfer is certainly under way.
    auto reader = std::async(std::launch::async, [&] {
        return gentlFrame("portAccess", [&] {
            runPortTransfer(HandleOf(*pBuffer), *pBuffer, [&] {
                inTransfer.set_value();
                proceed.get_future().wait();
                uint8_t byte = 0;
                size_t size = 1;
                // Reads the payload after the revoke has begun; the buffer must still exist at
                // this point.
                pBuffer->Read(kBufferPayloadWindowAddress, &byte, &size);
            });
        });
    });
    ASSERT_EQ(inTransfer.get_future().wait_for(kStreamDeadline), std::future_status::ready);
    auto revoker = std::async(std::launch::async, [&] {
        std::scoped_lock lock(producerLibrary().globalLock);
        fake.RevokeBuffer(pBuffer, nullptr, nullptr);
    });
    // A waiting writer shows that RevokeBuffer has reached the buffer's lock and is blocked there.
    // Without this step the transfer could end before the revoke begins, and the test would pass
    // without having tested anything.
    ASSERT_TRUE(eventually([&] { return pBuffer->GetAccessLock().waitingWriters() == 1; }));
    proceed.set_value();
    ASSERT_EQ(revoker.wait_for(kStreamDeadline), std::future_status::ready);
    EXPECT_EQ(reader.get(), GC_ERR_SUCCESS);
    // Once the reader is done, the revoke goes through and the buffer is gone.
    EXPECT_EQ(fake.GetNumAnnounced(), 0u);
}

TEST_F(DataStreamModuleTest, AcquisitionEndsItselfAfterTheRequestedImages)
{
    FakeDataStream& fake = stream();
    queueAll(fake, announce(fake, 4));
    fake.StartAcquisition(3);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(take(fake), nullptr);
    EXPECT_FALSE(fake.IsRunning());
    // Four buffers were queued and three images requested, so one buffer stays in the queue
    // untouched.
    EXPECT_EQ(fake.GetNumQueuedBuffers(), 1u);
    // An acquisition that ended by itself is refused a stop in the same way as one that was never
    // started.
    EXPECT_FAILURE([&] { fake.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT); }, GC_ERR_RESOURCE_IN_USE,
                   "The acquisition has already been terminated or it has not been started for this data stream");
}

TEST_F(DataStreamModuleTest, StartsOnceUntilStopped)
{
    FakeDataStream& fake = stream();
    fake.StartAcquisition(kNoLimit);
    EXPECT_TRUE(fake.IsRunning());
    EXPECT_FAILURE([&] { fake.StartAcquisition(kNoLimit); }, GC_ERR_RESOURCE_IN_USE,
                   "The acquisition for this data stream is already running");
    fake.StopAcquisition(ACQ_STOP_FLAGS_KILL);
    EXPECT_FALSE(fake.IsRunning());
    // A stop makes the stream ready for a new start; only a running acquisition refuses one.
    fake.StartAcquisition(kNoLimit);
    EXPECT_TRUE(fake.IsRunning());
}

TEST_F(DataStreamModuleTest, BuffersLeaveInFrameOrderAndAreCounted)
{
    FakeDataStream& fake = stream();
    queueAll(fake, announce(fake, 3));
    fake.StartAcquisition(kNoLimit);
    // Three buffers serve ten frames, so each has to go round several times. Every taken buffer is
    // queued again at the end of its turn.
    for (uint64_t frame = 1; frame <= 10; ++frame) {
        GenTLBuffer* pBuffer = take(fake);
        ASSERT_NE(pBuffer, nullptr);
        EXPECT_EQ(pBuffer->Delivery().frameID, frame);
        // The fake's pattern depends on the frame: byte 5 is 6 in frame 1 and 15 in frame 10. A
        // payload left from an earlier round would show here.
        EXPECT_EQ(pBuffer->GetPayload()[5], static_cast<uint8_t>(frame + 5));
        EXPECT_EQ(pBuffer->GetFlags() & (bsNewData | bsIncomplete), uint32_t{bsNewData});
        // Back to 0 once the buffer is taken, which is what lets the call below queue it again.
        EXPECT_EQ(pBuffer->GetQueueCount(), 0u);
        fake.QueueBufferByHandle(pBuffer);
    }
    // The acquisition still runs and may have filled further buffers, yet the number is exactly
    // 10: frames count as delivered when they are taken.
    EXPECT_EQ(readRegister<uint64_t>(fake, dataStreamRegisters::kDeliveredFrameCount), 10u);
    EXPECT_EQ(fake.GetDeliveredFrameCount(), 10u);
    EXPECT_TRUE(errors().empty());
}

TEST_F(DataStreamModuleTest, DiscardAllWhileAcquiringEmptiesTheStream)
{
    FakeDataStream& fake = stream();
    std::vector<GenTLBuffer*> buffers = announce(fake, 4);
    queueAll(fake, buffers);
    fake.StartAcquisition(kNoLimit);
    ASSERT_NE(take(fake), nullptr);
    // Read after the take, so that the comparison at the end shows that discarded frames do not
    // count as delivered.
    const uint64_t delivered = fake.GetDeliveredFrameCount();
    // Called while the capture thread may be filling or delivering the other three buffers;
    // afterwards none of them may be left in either queue.
    fake.DiscardAll();
    EXPECT_EQ(fake.GetOutputQueue().size(), 0u);
    EXPECT_EQ(fake.GetNumQueuedBuffers(), 0u);
    for (GenTLBuffer* pBuffer : buffers) {
        EXPECT_EQ(pBuffer->GetQueueCount(), 0u);
        // The taken one is the consumer's and keeps its delivery state.
        if (pBuffer->Delivery().frameID == 1)
            continue;
        EXPECT_EQ(pBuffer->GetFlags(), 0u);
    }
    EXPECT_EQ(fake.GetDeliveredFrameCount(), delivered);
    EXPECT_EQ(fake.GetNumPending(), 0u);
}

TEST_F(DataStreamModuleTest, CaptureThreadThatNeverAnswersFailsTheStartWithinTheBound)
{
    FakeStreamScript script;
    // The capture thread receives its commands but does not answer them.
    script.holdCommands = true;
    FakeDataStream& fake = streamWith(script);
    // Short, so that the test does not sit out the normal time-out; the number comes back in the
    // message.
    fake.SetCommandTimeoutMs(20);
    EXPECT_FAILURE([&] { fake.StartAcquisition(kNoLimit); }, GC_ERR_IO,
                   "The capture thread of data stream D_Stream_0 did not carry out command 0 within 20 ms");
    // The failure is logged once as well as thrown, so that it can be seen even if the caller
    // drops the error code.
    EXPECT_EQ(errors(), std::vector<std::string>{"PostCommand: The capture thread of data stream D_Stream_0 did not "
                                                 "carry out command 0 within 20 ms.\n"});
}

// One done event for all commands let the late answer of a command that timed out end the wait of the next one.
TEST_F(DataStreamModuleTest, LateAnswerCannotEndTheNextCommandsWait)
{
    FakeStreamScript script;
    script.holdCommands = true;
    FakeDataStream& fake = streamWith(script);
    fake.SetCommandTimeoutMs(20);
    EXPECT_THROW(fake.FlushInputToOutput(), ETLIOError);
    // Answers the command whose wait is already over. The count of 1 shows that the capture thread
    // had received it, so this late answer exists before the next command is posted.
    ASSERT_TRUE(eventually([&] { return fake.AnswerHeldCommands() == 1; }));
    // The thread holds this command too, so it has to run into its own time-out. If it returned
    // normally, it would have taken the answer of the first command for its own.
    EXPECT_THROW(fake.FlushInputToOutput(), ETLIOError);
    // Neither flush was performed, although one of them was answered.
    EXPECT_EQ(fake.CommandsCarriedOut(), 0u);
}

struct QueueCase
{
    const char* name;
    // Runs before the takes: on the stream, with its two announced buffers.
    std::function<void(FakeDataStream&, const std::vector<GenTLBuffer*>&)> before;
    // The abort request comes while the first take waits.
    bool abortWhileWaiting;
    // Holds for each take of the case. A long time-out with an expected 0 shows that something
    // other than the time-out ended the wait, as that would give 2.
    uint64_t timeoutMs;
    // Expected result of each take in turn, which also sets the number of takes: 1 for a buffer, 0
    // for a wait ended by an abort or by closing, 2 for a time-out.
    std::vector<int> results;
};

class DataStreamModuleOutputQueue : public DataStreamModuleTest, public ::testing::WithParamInterface<QueueCase>
{
};

TEST_P(DataStreamModuleOutputQueue, EndsTakesByAbortTimeOutAndClosing)
{
    FakeDataStream& fake = stream();
    const std::vector<GenTLBuffer*> buffers = announce(fake, 2);
    GetParam().before(fake, buffers);
    std::vector<int> results;
    for (size_t i = 0; i < GetParam().results.size(); ++i) {
        GenTLBuffer* pBuffer = nullptr;
        if (i == 0 && GetParam().abortWhileWaiting) {
            auto taker = std::async(std::launch::async,
                                    [&] { return fake.WaitForNewBuffer(GetParam().timeoutMs, &pBuffer, true); });
            // The abort is requested only once the taker is seen waiting. By default a request
            // that finds nobody waiting is dropped, and the take would then sit out its whole
            // time-out.
            ASSERT_TRUE(eventually([&] { return fake.GetOutputQueue().getEvent().getImpl()->waiterCount() == 1; }));
            fake.GetOutputQueue().requestWakeUp();
            ASSERT_EQ(taker.wait_for(kStreamDeadline), std::future_status::ready);
            results.push_back(taker.get());
            continue;
        }
        results.push_back(fake.WaitForNewBuffer(GetParam().timeoutMs, &pBuffer, true));
    }
    EXPECT_EQ(results, GetParam().results);
}

// ClosedAndEmpty takes twice to show that closing lasts: the second take ends with 0 just like the
// first.
INSTANTIATE_TEST_SUITE_P(
    Takes, DataStreamModuleOutputQueue,
    ::testing::Values(QueueCase{"AbortWhileATakeWaits",
                                [](FakeDataStream&, const std::vector<GenTLBuffer*>&) {},
                                true,
                                kGenerousWaitMs,
                                {0}},
                      QueueCase{"AbortWithNobodyWaitingIsDropped",
                                [](FakeDataStream& stream, const std::vector<GenTLBuffer*>&) {
                                    // Nobody waits yet, so the request is lost and the take runs
                                    // into its 100 ms time-out with result 2.
                                    stream.GetOutputQueue().requestWakeUp();
                                },
                                false,
                                100,
                                {2}},
                      QueueCase{"AbortWithNobodyWaitingWithoutDiscarding",
                                [](FakeDataStream& stream, const std::vector<GenTLBuffer*>&) {
                                    // With false the queue keeps a request that finds nobody
                                    // waiting, so the take that begins afterwards ends with 0.
                                    stream.GetOutputQueue().setWakeUpAfterWaitOnly(false);
                                    stream.GetOutputQueue().requestWakeUp();
                                },
                                false,
                                kGenerousWaitMs,
                                {0}},
                      QueueCase{"AbortWithTwoBuffersDelivered",
                                [](FakeDataStream& stream, const std::vector<GenTLBuffer*>& buffers) {
                                    queueAll(stream, buffers);
                                    stream.StartAcquisition(2);
                                    // Both buffers have to lie in the output queue first, because
                                    // takes with time-out 0 do not wait for them.
                                    ASSERT_TRUE(eventually([&] { return stream.GetOutputQueue().size() == 2; }));
                                    // An abort must not cost any data: both buffers still come
                                    // out, each with result 1.
                                    stream.GetOutputQueue().requestWakeUp();
                                },
                                false,
                                0,
                                {1, 1}},
                      QueueCase{"ClosedAndEmpty",
                                [](FakeDataStream& stream, const std::vector<GenTLBuffer*>&) { stream.Shutdown(); },
                                false,
                                kGenerousWaitMs,
                                {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DeliveryCase
{
    const char* name;
    std::function<void(FakeStreamScript&)> script;
    // Expected state of bsNewData and bsIncomplete; the test masks out the other flags.
    uint32_t flags;
    // The fake's own blocks are 8 x 4. Another size is expected only where it was read from a JPEG
    // header.
    uint64_t width;
    uint64_t height;
    // Empty: no error line.
    const char* line;
};

// A JPEG start of frame (baseline) for 640 x 480.
std::vector<uint8_t> jpegHeader()
{
    return {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0xE0, 0x02, 0x80, 0x03};
}

class DataStreamModuleDelivery : public DataStreamModuleTest, public ::testing::WithParamInterface<DeliveryCase>
{
};

TEST_P(DataStreamModuleDelivery, MarksCompletenessAndReadsJPEGSizes)
{
    FakeStreamScript script;
    GetParam().script(script);
    FakeDataStream& fake = streamWith(script);
    queueAll(fake, announce(fake, 1));
    fake.StartAcquisition(1);
    GenTLBuffer* pBuffer = take(fake);
    ASSERT_NE(pBuffer, nullptr);
    // Incomplete does not rule out new data: a block that lost a packet has both flags, while one
    // without any packet has bsIncomplete alone.
    EXPECT_EQ(pBuffer->GetFlags() & (bsNewData | bsIncomplete), GetParam().flags);
    EXPECT_EQ(pBuffer->Delivery().width, GetParam().width);
    EXPECT_EQ(pBuffer->Delivery().height, GetParam().height);
    const std::vector<std::string> lines = errors();
    if (*GetParam().line == '\0') {
        EXPECT_TRUE(lines.empty());
        return;
    }
    // One bad block gives one line, not a line for each packet.
    ASSERT_EQ(lines.size(), 1u);
    // Compared as a part of the line, since the cases leave out its beginning.
    EXPECT_NE(lines[0].find(GetParam().line), std::string::npos) << lines[0];
}

// TrailerMissing has all 4 packets and is incomplete all the same, so the packet count alone does
// not make a block complete. Where a line gives the resend numbers, they are part of the expected
// text.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DataStreamModuleDelivery,
    ::testing::Values(
        DeliveryCase{"Complete", [](FakeStreamScript&) {}, bsNewData, 8, 4, ""},
        DeliveryCase{"TrailerMissing", [](FakeStreamScript& script) { script.dropTrailer = true; },
                     bsNewData | bsIncomplete, 8, 4,
                     "(0): Got 4 packets of 4 expected for block 0x1 (leader is there, trailer is missing)(lost block "
                     "count: 0). 0 packets have been recovered from 0 resend commands issued.\n"},
        DeliveryCase{"PacketsLost", [](FakeStreamScript& script) { script.lostPackets = 1; }, bsNewData | bsIncomplete,
                     8, 4,
                     "(0): Got 3 packets of 4 expected for block 0x1 (lost block count: 0). 0 packets have been "
                     "recovered from 0 resend commands issued.\n"},
        DeliveryCase{"NoPacketAtAll", [](FakeStreamScript& script) { script.lostPackets = 4; }, bsIncomplete, 8, 4,
                     "Got 0 packets of 4 expected"},
        DeliveryCase{"CompleteJPEG",
                     [](FakeStreamScript& script) {
                         script.payloadType = PAYLOAD_TYPE_JPEG;
                         script.payload = jpegHeader();
                     },
                     bsNewData, 640, 480, ""},
        DeliveryCase{"IncompleteJPEG",
                     [](FakeStreamScript& script) {
                         // The payload holds a readable header, but the block is incomplete, so
                         // the size stays 8 x 4 and is not taken from data that may be damaged.
                         script.payloadType = PAYLOAD_TYPE_JPEG2000;
                         script.payload = jpegHeader();
                         script.dropTrailer = true;
                     },
                     bsNewData | bsIncomplete, 8, 4, "trailer is missing"},
        DeliveryCase{"JPEGWithoutFrameHeader",
                     [](FakeStreamScript& script) {
                         script.payloadType = PAYLOAD_TYPE_JPEG;
                         // A complete block in which no size can be found keeps 8 x 4, and this is
                         // not logged as an error.
                         script.payload = {0xFF, 0xD8};
                     },
                     bsNewData, 8, 4, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The JPEG size used to be looked for in the whole buffer, where an earlier block's header still lay.
TEST_F(DataStreamModuleTest, JPEGSizeIsReadFromTheFilledBytesOnly)
{
    FakeStreamScript script;
    script.payloadType = PAYLOAD_TYPE_JPEG;
    script.payload = jpegHeader();
    FakeDataStream& fake = streamWith(script);
    // A single buffer, so that the second block is written over the first one in the same memory.
    GenTLBuffer* pBuffer = announce(fake, 1)[0];
    fake.QueueBufferByHandle(pBuffer);
    fake.StartAcquisition(kNoLimit);
    ASSERT_EQ(take(fake), pBuffer);
    EXPECT_EQ(pBuffer->Delivery().width, 640u);
    // The only buffer is with the test at this moment, so no block is being filled and the new
    // script applies to the next one as a whole.
    script.payload = {0xFF, 0xD8};
    fake.SetScript(script);
    fake.QueueBufferByHandle(pBuffer);
    ASSERT_EQ(take(fake), pBuffer);
    EXPECT_EQ(pBuffer->GetSizeFilled(), 2u);
    // Only two bytes were filled, and byte 3 still comes from the first block. The old header is
    // therefore still in the buffer, and a search beyond the filled bytes would find 640 x 480
    // again.
    EXPECT_EQ(pBuffer->GetPayload()[3], 0xC0);
    EXPECT_EQ(pBuffer->Delivery().width, 8u);
    EXPECT_EQ(pBuffer->Delivery().height, 4u);
}

TEST_F(DataStreamModuleTest, FlushedBuffersCarryNoNewDataAndAreNotLogged)
{
    FakeStreamScript script;
    // A delivered block without its trailer would be logged as an error, so the empty log at the
    // end shows that flushed buffers are treated differently.
    script.dropTrailer = true;
    FakeDataStream& fake = streamWith(script);
    std::vector<GenTLBuffer*> buffers = announce(fake, 2);
    queueAll(fake, buffers);
    // No acquisition was started: the buffers go from the input straight to the output without
    // being filled.
    fake.FlushInputToOutput();
    EXPECT_EQ(fake.GetOutputQueue().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        GenTLBuffer* pBuffer = take(fake);
        ASSERT_NE(pBuffer, nullptr);
        // All four flags are compared: bsNoNewData and bsIncomplete must be set, bsNewData and
        // bsQueued clear.
        EXPECT_EQ(pBuffer->GetFlags() & (bsNoNewData | bsNewData | bsIncomplete | bsQueued),
                  uint32_t{bsNoNewData | bsIncomplete});
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(DataStreamModuleTest, NewBufferEventIsRegisteredOnce)
{
    FakeDataStream& fake = stream();
    fake.RegisterNewBufferEvent();
    // The second registration is refused and leaves the first in force, so the unregistering below
    // still succeeds.
    EXPECT_FAILURE([&] { fake.RegisterNewBufferEvent(); }, GC_ERR_RESOURCE_IN_USE,
                   "A new buffer event has already been registered for data stream D_Stream_0");
    fake.UnregisterNewBufferEvent();
    EXPECT_FALSE(fake.IsNewBufferEventRegistered());
    EXPECT_FAILURE([&] { fake.UnregisterNewBufferEvent(); }, GC_ERR_INVALID_HANDLE,
                   "Trying to remove an unregistered event from the stream");
}

TEST_F(DataStreamModuleTest, StreamChannelIsCreatedOnceOnAnOpenDevice)
{
    FakeDataStream& fake = streamWith(FakeStreamScript(), 2);
    std::scoped_lock lock(m_pDevice->GetDeviceLock());
    // With two channels the valid indices are 0 and 1, so 2 is the first one out of range.
    EXPECT_FAILURE([&] { m_pDevice->ValidateStreamChannelIndex(2); }, GC_ERR_INVALID_INDEX,
                   "Invalid index(2) for stream channel creation");
    // The existing stream stays as it is, and the message gives its handle.
    EXPECT_FAILURE(
        [&] { m_pDevice->CreateStream(0); }, GC_ERR_RESOURCE_IN_USE,
        sprintf("Stream channel 0 for device 'D' has been created already(handle is 0x%p)", static_cast<void*>(&fake)));
    DataStreamModule* pSecond = m_pDevice->CreateStream(1);
    EXPECT_EQ(pSecond->GetPortID(), "D_Stream_1");
    EXPECT_EQ(m_pDevice->GetStream(1), pSecond);
    {
        std::scoped_lock global(producerLibrary().globalLock);
        EXPECT_TRUE(m_pDevice->Close());
    }
    // Closing the device closes its streams with it, and the registry at the end is empty too,
    // although no test code closed either stream.
    EXPECT_EQ(m_pDevice->GetStream(0), nullptr);
    // Index 0 was valid before. Now the closed device is the reason for the refusal, and the error
    // is not that of a bad index.
    EXPECT_FAILURE([&] { m_pDevice->ValidateStreamChannelIndex(0); }, GC_ERR_INVALID_PARAMETER, "Device is not open");
    EXPECT_EQ(producerRegistries().dataStreams.Count(), 0u);
}

TEST_F(DataStreamModuleTest, ClosingAnAcquiringStreamStopsItAndEndsItsThread)
{
    FakeDataStream& fake = stream();
    const std::vector<GenTLBuffer*> buffers = announce(fake, 2);
    queueAll(fake, buffers);
    fake.RegisterNewBufferEvent();
    // A slot in the registry, in addition to the event registered at the stream itself. Closing
    // has to release it, or the slot would lead to a stream that is gone.
    const uint16_t slot = producerRegistries().dataStreams.RegisterNewBufferEvent(&fake);
    fake.StartAcquisition(kNoLimit);
    ASSERT_NE(take(fake), nullptr);
    // Leaves only the events of the closing to be compared.
    clearFakeTechnologyEvents();
    closeStream(fake);
    EXPECT_TRUE(eventually([] { return threadsNamed("P_Li0") == 0; }));
    EXPECT_EQ(fakeTechnologyEvents(), std::vector<std::string>{"D:OnStreamClosing(0)"});
    EXPECT_EQ(producerRegistries().dataStreams.FindNewBufferEvent(slot), nullptr);
    EXPECT_EQ(m_pDevice->GetStream(0), nullptr);
    std::scoped_lock lock(producerLibrary().globalLock);
    EXPECT_FAILURE([&] { ResolveDataStreamHandle(&fake); }, GC_ERR_INVALID_HANDLE,
                   sprintf("Invalid stream handle(source pointer: 0x%p)", static_cast<void*>(&fake)));
    // The address is looked up in the device's own streams, so a second close is refused without
    // touching the closed stream.
    EXPECT_FAILURE([&] { m_pDevice->CloseStream(&fake); }, GC_ERR_INVALID_PARAMETER,
                   "Invalid stream handle(not registered)");
}

TEST_F(DataStreamModuleTest, ShutDownStreamDeliversNothingMore)
{
    FakeDataStream& fake = stream();
    const std::vector<GenTLBuffer*> buffers = announce(fake, 2);
    fake.QueueBufferByHandle(buffers[0]);
    fake.StartAcquisition(kNoLimit);
    // buffers[0] was the only one queued, so after this take the stream holds no buffer and the
    // counts below start from zero.
    ASSERT_NE(take(fake), nullptr);
    fake.Shutdown();
    EXPECT_FALSE(fake.IsRunning());
    EXPECT_TRUE(eventually([] { return threadsNamed("P_Li0") == 0; }));
    fake.QueueBufferByHandle(buffers[1]);
    // The pool keeps it: no capture thread takes it any more, and the output queue is closed.
    EXPECT_EQ(fake.GetNumQueuedBuffers(), 1u);
    // Pushes past the capture thread, straight at the closed output queue: it must take nothing
    // even then.
    fake.PushToResultQueue(buffers[1], 0);
    EXPECT_EQ(fake.GetOutputQueue().size(), 0u);
}

// Closing the output queue used to wake nobody: a consumer waiting without time-out kept its reader lock, and the
// close waited for it for ever.
TEST_F(DataStreamModuleTest, WaitWithoutTimeOutEndsWhenTheStreamCloses)
{
    FakeDataStream& fake = stream();
    auto waiter = std::async(std::launch::async, [&] {
        // Held for reading across the whole wait; the close cannot finish before it is released.
        fake.GetAccessLock().lockRead();
        GenTLBuffer* pBuffer = nullptr;
        // Longer than the deadline of the close: only the close can end it in time.
        const int result = fake.WaitForNewBuffer(2 * kGenerousWaitMs, &pBuffer, true);
        fake.GetAccessLock().unlock();
        return result;
    });
    // The close starts only when the consumer is seen waiting, since the case to test is a wait
    // already in progress.
    ASSERT_TRUE(eventually([&] { return fake.GetOutputQueue().getEvent().getImpl()->waiterCount() == 1; }));
    auto closer = std::async(std::launch::async, [&] { closeStream(fake); });
    ASSERT_EQ(closer.wait_for(kStreamDeadline), std::future_status::ready);
    ASSERT_EQ(waiter.wait_for(kStreamDeadline), std::future_status::ready);
    // 0 is the result of a closed queue; a time-out would have given 2.
    EXPECT_EQ(waiter.get(), 0);
    EXPECT_EQ(m_pDevice->GetStream(0), nullptr);
}

// A camera whose closing step fails every time used to keep its stream in the map, and the loop retried it for
// ever.
TEST_F(DataStreamModuleTest, CloseAllStreamsEndsWhenTheCameraFailsEveryClosing)
{
    FakeDevice entry("D");
    entry.streamChannels = 2;
    // So many failures that retrying the failing stream would show as more than one closing step.
    entry.streamClosingFailures = 50;
    setFakeTechnologies({{"U3V", "B", {FakeInterface("if0", "Interface 0", {entry})}}});
    m_pDevice = &fakeDevice(openInterface("if0"), "D");
    std::scoped_lock lock(producerLibrary().globalLock);
    ASSERT_EQ(m_pDevice->Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    openStream(0);
    DataStreamModule& second = openStream(1);
    // The camera's error reaches the caller, but by then the stream has already left the device,
    // as the next check shows.
    EXPECT_FAILURE([&] { m_pDevice->CloseStream(&second); }, GC_ERR_IO, "Device D does not answer");
    EXPECT_EQ(m_pDevice->GetStream(1), nullptr);
    clearFakeTechnologyEvents();
    // Returns normally although the closing step of stream 0 fails as well. Exactly one such step
    // is recorded: the failing stream is not tried again.
    m_pDevice->CloseAllStreams();
    EXPECT_EQ(fakeTechnologyEvents(), std::vector<std::string>{"D:OnStreamClosing(0)"});
    EXPECT_EQ(m_pDevice->GetStream(0), nullptr);
    EXPECT_EQ(producerRegistries().dataStreams.Count(), 0u);
}

// AddStream used to take the global lock under the device lock, against the order of DSClose (global lock, then
// device lock): a stream opened while another thread held the global lock waited for ever.
TEST_F(DataStreamModuleTest, OpeningAStreamNeedsNoGlobalLock)
{
    FakeDataStream& fake = streamWith(FakeStreamScript(), 2);
    // The future and its status are declared outside the locked block on purpose. The destructor
    // of a future from std::async waits for its thread, and if opening needed the global lock,
    // that wait would never end while the lock is held.
    std::future<FakeDataStream*> opener;
    std::future_status opened = std::future_status::timeout;
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        opener = std::async(std::launch::async, [&] { return &openStream(1); });
        // Only stored here; it is checked after the lock has been released, so that a failed check
        // does not leave the test with the lock held.
        opened = opener.wait_for(kStreamDeadline);
    }
    ASSERT_EQ(opened, std::future_status::ready);
    // The stream opened on the other thread is registered and is the one that the device knows as
    // its channel 1.
    EXPECT_EQ(producerRegistries().dataStreams.FindStream(opener.get()), m_pDevice->GetStream(1));
    EXPECT_NE(producerRegistries().dataStreams.FindStream(&fake), nullptr);
}

TEST_F(DataStreamModuleTest, TwoDevicesOpenAndCloseStreamsAtOnce)
{
    setFakeTechnologies({{"U3V", "B", {FakeInterface("if0", "Interface 0", {FakeDevice("D0"), FakeDevice("D1")})}}});
    InterfaceModule& interface = openInterface("if0");
    std::vector<FakeDeviceModule*> devices = {&fakeDevice(interface, "D0"), &fakeDevice(interface, "D1")};
    // Both devices are opened before the threads start, so the rounds contain nothing but opening
    // and closing streams.
    for (FakeDeviceModule* pDevice : devices) {
        std::scoped_lock lock(producerLibrary().globalLock);
        ASSERT_EQ(pDevice->Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    }
    constexpr int kRounds = 40;
    // Lets both threads begin their rounds together, so that they overlap as much as possible.
    std::latch start(2);
    const auto openAndClose = [&](FakeDeviceModule* pDevice) {
        start.arrive_and_wait();
        int opened = 0;
        for (int i = 0; i < kRounds; ++i) {
            DataStreamModule* pStream = nullptr;
            {
                // As DevOpenDataStream: under the device lock alone.
                std::scoped_lock lock(pDevice->GetDeviceLock());
                pStream = pDevice->CreateStream(0);
            }
            // Looked up without the global or the device lock while the other thread enters and
            // removes its own streams; the registry's lock alone has to keep the table consistent.
            if (producerRegistries().dataStreams.FindStream(pStream) == pStream)
                ++opened;
            // As DSClose: the global lock, then the device lock.
            std::scoped_lock lock(producerLibrary().globalLock);
            pDevice->CloseStream(pStream);
        }
        // The number of rounds in which the stream was found goes back to the main thread, which
        // expects all 40 from each device.
        return opened;
    };
    auto first = std::async(std::launch::async, openAndClose, devices[0]);
    auto second = std::async(std::launch::async, openAndClose, devices[1]);
    ASSERT_EQ(first.wait_for(kStreamDeadline), std::future_status::ready);
    ASSERT_EQ(second.wait_for(kStreamDeadline), std::future_status::ready);
    EXPECT_EQ(first.get(), kRounds);
    EXPECT_EQ(second.get(), kRounds);
    // Each opened stream was closed again, so no entry may be left from the 80 rounds.
    EXPECT_EQ(producerRegistries().dataStreams.Count(), 0u);
}

} // namespace
} // namespace zv::test

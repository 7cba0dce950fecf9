// The scripted producer itself, where the consumer's tests lean on it: its stream calls run beside each other and
// beside the calls that change the script, failures injected for the n-th call from now, and its flushes move
// buffers as their queue types say.
#include "scriptedProducerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <latch>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

constexpr size_t kReplyBytes = 64;
constexpr STREAM_INFO_CMD kScriptedStreamInfo = STREAM_INFO_PAYLOAD_SIZE;

class CScriptedProducerTest : public ScriptedProducerTest
{
protected:
    // Opens the device and count streams, each answering kScriptedStreamInfo with kReplyBytes bytes of 0.
    void openStreams(uint32_t count)
    {
        client().setStreamCount(kDeviceID, count);
        for (uint32_t i = 0; i < count; ++i)
            scriptReply(i, 0);
        openDevice();
        for (uint32_t i = 0; i < count; ++i) {
            char id[64] = {};
            size_t size = sizeof(id);
            DS_HANDLE hStream = nullptr;
            ASSERT_EQ(adapter().pDevGetDataStreamID_(m_hDevice, i, id, &size), GC_ERR_SUCCESS);
            ASSERT_EQ(adapter().pDevOpenDataStream_(m_hDevice, id, &hStream), GC_ERR_SUCCESS);
            m_streams.push_back(hStream);
        }
    }

    void scriptReply(uint32_t stream, uint8_t value)
    {
        client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_STREAM,
                         CScriptedProducerClient::streamModuleID(kDeviceID, stream), kScriptedStreamInfo,
                         ScriptedValue::raw(INFO_DATATYPE_BUFFER, std::string(kReplyBytes, static_cast<char>(value))));
    }

    // The reply of stream: its first byte when all bytes are equal, else -1.
    int readReply(uint32_t stream)
    {
        uint8_t bytes[kReplyBytes] = {};
        size_t size = sizeof(bytes);
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        if (adapter().pDSGetInfo_(m_streams[stream], kScriptedStreamInfo, &type, bytes, &size) != GC_ERR_SUCCESS ||
            size != kReplyBytes)
            return -1;
        for (const uint8_t byte : bytes)
            if (byte != bytes[0])
                return -1;
        return bytes[0];
    }

    std::vector<DS_HANDLE> m_streams;
};

// Catches a script change that runs beside a stream call: a reply read while it is rewritten is torn, and the
// thread sanitizer reports the race.
TEST_F(CScriptedProducerTest, StreamCallsOfSeveralThreadsSeeWholeRepliesWhileTheScriptChanges)
{
    constexpr uint32_t kReaders = 4;
    constexpr int kReadsPerReader = 20000;
    openStreams(kReaders);
    ASSERT_EQ(m_streams.size(), kReaders);

    std::latch start(kReaders + 1);
    std::atomic<uint32_t> running{kReaders};
    std::vector<int> wholeReads(kReaders, 0);
    std::vector<std::thread> readers;
    for (uint32_t r = 0; r < kReaders; ++r) {
        readers.emplace_back([&, r] {
            start.arrive_and_wait();
            for (int i = 0; i < kReadsPerReader; ++i)
                if (readReply(r) >= 0)
                    ++wholeReads[r];
            running.fetch_sub(1);
        });
    }
    // Rewrites the replies for as long as any reader reads.
    std::vector<int> lastWritten(kReaders, 0);
    start.arrive_and_wait();
    for (uint32_t k = 1; running.load() != 0; ++k) {
        const uint32_t stream = k % kReaders;
        lastWritten[stream] = static_cast<uint8_t>(k);
        scriptReply(stream, static_cast<uint8_t>(k));
    }
    for (std::thread& reader : readers)
        reader.join();

    for (uint32_t r = 0; r < kReaders; ++r) {
        EXPECT_EQ(wholeReads[r], kReadsPerReader) << "reader " << r;
        EXPECT_EQ(readReply(r), lastWritten[r]) << "reader " << r;
    }
}

struct InjectionCase
{
    const char* name;
    // A call that holds the producer's tables shared (DSGetInfo) or one that holds them exclusively (DevGetInfo).
    bool isStreamCall;
    // Calls made before the failure is injected.
    int callsBefore;
    // The failing call, counted from the injection.
    uint32_t callNumber;
};

class CScriptedProducerInjection : public CScriptedProducerTest, public ::testing::WithParamInterface<InjectionCase>
{
protected:
    GC_ERROR call()
    {
        uint8_t bytes[kReplyBytes] = {};
        size_t size = sizeof(bytes);
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        if (GetParam().isStreamCall)
            return adapter().pDSGetInfo_(m_streams[0], kScriptedStreamInfo, &type, bytes, &size);
        return adapter().pDevGetInfo_(m_hDevice, DEVICE_INFO_ID, &type, bytes, &size);
    }
    const char* function() const { return GetParam().isStreamCall ? "DSGetInfo" : "DevGetInfo"; }
};

// Catches calls numbered from anywhere but the injection: the calls before it, or a count that skips calls.
TEST_P(CScriptedProducerInjection, FailsExactlyTheNamedCallsFromNowOn)
{
    openStreams(1);
    for (int i = 0; i < GetParam().callsBefore; ++i)
        ASSERT_EQ(call(), GC_ERR_SUCCESS) << "call " << i << " before the injection";
    client().injectError(function(), GetParam().callNumber, GC_ERR_IO);
    for (uint32_t i = 1; i < GetParam().callNumber; ++i)
        EXPECT_EQ(call(), GC_ERR_SUCCESS) << "call " << i;
    EXPECT_EQ(call(), GC_ERR_IO) << "call " << GetParam().callNumber;
    EXPECT_EQ(call(), GC_ERR_SUCCESS) << "the call after";
    // A second injection counts from its own time.
    client().injectError(function(), 2, GC_ERR_NOT_AVAILABLE);
    EXPECT_EQ(call(), GC_ERR_SUCCESS);
    EXPECT_EQ(call(), GC_ERR_NOT_AVAILABLE);
    EXPECT_EQ(call(), GC_ERR_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Cases, CScriptedProducerInjection,
                         ::testing::Values(InjectionCase{"StreamCallNext", true, 0, 1},
                                           InjectionCase{"StreamCallAfterEarlierCalls", true, 5, 3},
                                           InjectionCase{"ExclusiveCallNext", false, 0, 1},
                                           InjectionCase{"ExclusiveCallAfterEarlierCalls", false, 5, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Queue types ----

// Three buffers: one filled and waiting at the event, one queued, one only announced. The flush moves them as its
// queue type says; what the event then hands out and what stays queued is what a producer's flush leaves.
struct FlushCase
{
    const char* name;
    ACQ_QUEUE_TYPE type;
    // Buffers handed out by the event after the flush, oldest first (0 filled, 1 queued, 2 announced), each with
    // its new-data flag.
    std::vector<std::pair<int, bool>> output;
    // Buffers in the input pool after the flush, delivered in this order.
    std::vector<int> input;
};

void PrintTo(const FlushCase& c, std::ostream* pStream)
{
    *pStream << c.name;
}

class CScriptedProducerFlush : public CScriptedProducerTest, public ::testing::WithParamInterface<FlushCase>
{
protected:
    // The buffer of the event's next delivery: its index and new-data flag; -1 when none comes at once.
    std::pair<int, bool> next(EVENT_HANDLE hEvent)
    {
        BUFFER_HANDLE hBuf = nullptr;
        size_t size = sizeof(hBuf);
        if (adapter().pEventGetData_(hEvent, &hBuf, &size, 0) != GC_ERR_SUCCESS)
            return {-1, false};
        const auto it = std::find(m_buffers.begin(), m_buffers.end(), hBuf);
        bool8_t newData = 0;
        size_t flagSize = sizeof(newData);
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        EXPECT_EQ(adapter().pDSGetBufferInfo_(m_streams[0], hBuf, BUFFER_INFO_NEW_DATA, &type, &newData, &flagSize),
                  GC_ERR_SUCCESS);
        return {static_cast<int>(it - m_buffers.begin()), newData != 0};
    }

    std::vector<BUFFER_HANDLE> m_buffers;
    std::vector<uint8_t> m_memory = std::vector<uint8_t>(3 * 16);
};

TEST_P(CScriptedProducerFlush, MovesTheBuffersAsAProducerDoes)
{
    openStreams(1);
    const DS_HANDLE hStream = m_streams[0];
    EVENT_HANDLE hEvent = nullptr;
    ASSERT_EQ(adapter().pGCRegisterEvent_(hStream, EVENT_NEW_BUFFER, &hEvent), GC_ERR_SUCCESS);
    for (int i = 0; i < 3; ++i) {
        BUFFER_HANDLE hBuf = nullptr;
        ASSERT_EQ(adapter().pDSAnnounceBuffer_(hStream, m_memory.data() + 16 * i, 16, nullptr, &hBuf), GC_ERR_SUCCESS);
        m_buffers.push_back(hBuf);
    }
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(adapter().pDSQueueBuffer_(hStream, m_buffers[static_cast<size_t>(i)]), GC_ERR_SUCCESS);
    const std::string streamModule = CScriptedProducerClient::streamModuleID(kDeviceID, 0);
    ASSERT_TRUE(client().deliverBuffer(streamModule));

    ASSERT_EQ(adapter().pDSFlushQueue_(hStream, GetParam().type), GC_ERR_SUCCESS);
    std::vector<std::pair<int, bool>> output;
    for (std::pair<int, bool> buffer = next(hEvent); buffer.first >= 0; buffer = next(hEvent))
        output.push_back(buffer);
    EXPECT_EQ(output, GetParam().output);
    std::vector<int> input;
    while (client().deliverBuffer(streamModule))
        input.push_back(next(hEvent).first);
    EXPECT_EQ(input, GetParam().input);
}

INSTANTIATE_TEST_SUITE_P(
    Types, CScriptedProducerFlush,
    ::testing::Values(FlushCase{"InputToOutput", ACQ_QUEUE_INPUT_TO_OUTPUT, {{0, true}, {1, false}}, {}},
                      FlushCase{"OutputDiscard", ACQ_QUEUE_OUTPUT_DISCARD, {}, {1}},
                      FlushCase{"AllToInput", ACQ_QUEUE_ALL_TO_INPUT, {}, {0, 1, 2}},
                      FlushCase{"UnqueuedToInput", ACQ_QUEUE_UNQUEUED_TO_INPUT, {{0, true}}, {1, 2}},
                      FlushCase{"AllDiscard", ACQ_QUEUE_ALL_DISCARD, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

class CScriptedProducerSequencer : public ScriptedProducerTest
{
protected:
    static constexpr uint64_t kFeatures = 0x1000;
    static constexpr size_t kFeatureBytes = 8;

    void write32(uint64_t address, uint32_t value)
    {
        const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        size_t size = sizeof(bytes);
        ASSERT_EQ(adapter().pGCWritePort_(m_hRemote, address, bytes, &size), GC_ERR_SUCCESS);
    }
    std::string features()
    {
        return client().readRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, kFeatures, kFeatureBytes);
    }
    std::string storeOf(uint32_t set)
    {
        return client().readRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID,
                                      SCRIPTED_SEQUENCER_SET_STORE + set * kFeatureBytes, kFeatureBytes);
    }
};

// Catches a set copied outside the configuration mode, into the wrong store, or a command register left at 1 (the
// next write of 1 would then be no change the device sees).
TEST_F(CScriptedProducerSequencer, SetsAreSavedAndLoadedOnlyInConfigurationMode)
{
    client().setSequencerDevice(kDeviceID, kFeatures, kFeatureBytes, 2);
    openDevice();
    const std::string first("\x01\x02\x03\x04\x05\x06\x07\x08", kFeatureBytes);
    client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, kFeatures, first);
    write32(SCRIPTED_SEQUENCER_SET_SELECTOR, 1);
    write32(SCRIPTED_SEQUENCER_SET_SAVE, 1);
    EXPECT_EQ(storeOf(1), std::string(kFeatureBytes, '\0')) << "saved while the configuration mode is off";

    write32(SCRIPTED_SEQUENCER_CONFIGURATION_MODE, 1);
    write32(SCRIPTED_SEQUENCER_SET_SAVE, 1);
    EXPECT_EQ(storeOf(1), first);
    EXPECT_EQ(storeOf(0), std::string(kFeatureBytes, '\0'));
    EXPECT_EQ(client().readRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, SCRIPTED_SEQUENCER_SET_SAVE, 4),
              std::string(4, '\0'));

    write32(SCRIPTED_SEQUENCER_SET_SELECTOR, 0);
    write32(SCRIPTED_SEQUENCER_SET_LOAD, 1);
    EXPECT_EQ(features(), std::string(kFeatureBytes, '\0'));
    write32(SCRIPTED_SEQUENCER_SET_SELECTOR, 1);
    write32(SCRIPTED_SEQUENCER_SET_LOAD, 1);
    EXPECT_EQ(features(), first);

    write32(SCRIPTED_SEQUENCER_SET_SELECTOR, 2);
    write32(SCRIPTED_SEQUENCER_SET_SAVE, 1);
    EXPECT_EQ(features(), first) << "a set beyond the count";
}

} // namespace
} // namespace zv::test

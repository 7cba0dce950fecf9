// One delivered buffer through the consumer's post-processing ("C_PP": wait, describe, complete the request, hand
// it to the next stage, queue it again) against the bare EventGetData, DSGetBufferInfo(BUFFER_INFO_FULL),
// DSGetInfo(STREAM_INFO_NUM_UNDERRUN), DSQueueBuffer loop on the same scripted producer, the calls the consumer
// makes with each buffer, with one stream and with two. The producer's buffers are queued in advance. "oneByOne":
// each iteration delivers one buffer (alternating the streams) and takes it through, so with two streams every
// buffer waits for the hand-over from a channel's capture thread to the function object's queue. "prefilled": every
// queued buffer is filled at once and the iterations take them through, as while a camera streams; the hand-overs
// overlap with the work. The runs take place on a thread scheduled as "C_PP" is (PostProcessingScheduling).
//
// The time counted is that of the takes only (manual time); the deliveries, the camera's part, are reported apart
// ("deliver", ns per buffer). They run on the measuring thread in both loops, but in the consumer's they meet the
// capture threads on the producer's stream and event locks, which made them several times dearer there than in
// the bare loop's: counted, they charged that contention of the bench's own stand-in to the consumer alone.
#include "workerThreadsFixture.h"

#include "osAbstraction/CThread.h"
#include "ratioReporter.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBuffersPerStream = 8;
constexpr size_t kBufferBytes = 64;

// A next stage that only remembers the last request it got.
class LastRequestStage : public CFuncObj
{
public:
    LastRequestStage() : CFuncObj(nullptr, "LastRequest") {}
    int Execute(CProcHead& head) override
    {
        m_pLast.store(static_cast<ProcHeadGenTLConsumer*>(&head));
        ++m_count;
        return 0;
    }
    std::unique_ptr<CFuncObjData> CreateData() override { return nullptr; }
    ProcHeadGenTLConsumer* take() { return m_pLast.exchange(nullptr); }
    uint64_t count() const { return m_count.load(); }

private:
    std::atomic<ProcHeadGenTLConsumer*> m_pLast{nullptr};
    std::atomic<uint64_t> m_count{0};
};

// The calling thread scheduled as the post-processing thread "C_PP" is (SCHED_RR at its level) while this lives.
// The consumer runs do the work of "C_PP" on this thread, next to the channels' capture threads, which run
// SCHED_RR at the level above, as in the driver. A real-time thread that wakes stays on its processor when the
// thread running there has the default policy, and preempts it: the capture threads, woken by each delivered
// buffer, would run on this thread's processor, one after the other with it, where "C_PP", a real-time thread
// itself, is moved to another processor when preempted. Where the policy is refused (no privilege), the capture
// threads run without it too, and so does this thread.
class PostProcessingScheduling
{
public:
    PostProcessingScheduling()
    {
        if (pthread_getschedparam(pthread_self(), &m_policy, &m_param) != 0)
            return;
        sched_param param{};
        param.sched_priority = mapThreadPriority(CGenTLFunc::kPostProcessingThreadPriority,
                                                 sched_get_priority_min(SCHED_RR), sched_get_priority_max(SCHED_RR));
        m_isApplied = pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0;
    }
    ~PostProcessingScheduling()
    {
        if (m_isApplied)
            pthread_setschedparam(pthread_self(), m_policy, &m_param);
    }
    PostProcessingScheduling(const PostProcessingScheduling&) = delete;
    PostProcessingScheduling& operator=(const PostProcessingScheduling&) = delete;

private:
    int m_policy = SCHED_OTHER;
    sched_param m_param{};
    bool m_isApplied = false;
};

std::string recordBytes()
{
    BufferInfoFullRecord record{};
    record.sizeFilled = kBufferBytes;
    record.payloadType = 2;
    record.frameID = 1;
    record.timestamp = 1000;
    record.timestampIsNs = 1;
    return std::string(reinterpret_cast<const char*>(&record), sizeof(record));
}

class PostProcessingBench : public WorkerThreadsTest
{
protected:
    void prepare(uint32_t streams)
    {
        buildWorker("own", streams);
        worker().SetSuccessor(&m_last);
        for (uint32_t s = 0; s < streams; ++s) {
            setBufferInfo(s, BUFFER_INFO_FULL, ScriptedValue::raw(INFO_DATATYPE_BUFFER, recordBytes()));
            // A producer's answer; without one every buffer would cost an error line.
            setStreamInfo(s, STREAM_INFO_NUM_UNDERRUN, ScriptedValue::uint64(0));
        }
        client().setCallLogging(false);
        m_streams = streams;
    }

    // Delivers the buffers that the next takes find: one, or every queued buffer of every stream. Its time goes to
    // m_deliver_ns.
    void deliver(bool isPrefilled, uint32_t next, int* pLeft)
    {
        if (*pLeft > 0)
            return;
        const Clock::time_point start = Clock::now();
        deliverUntimed(isPrefilled, next, pLeft);
        m_deliver_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    }

    // deliver without its timing.
    void deliverUntimed(bool isPrefilled, uint32_t next, int* pLeft)
    {
        if (!isPrefilled) {
            client().deliverBuffer(streamID(next));
            *pLeft = 1;
            return;
        }
        for (int i = 0; i < kBuffersPerStream; ++i)
            for (uint32_t s = 0; s < m_streams; ++s)
                client().deliverBuffer(streamID(s));
        *pLeft = kBuffersPerStream * static_cast<int>(m_streams);
    }

    // The bare loop on streams opened here, before the function object opens them.
    void runBare(benchmark::State& state, bool isPrefilled)
    {
        GenTLProducerAdapter& producer = *m_pDevice->GetProducer();
        std::vector<DS_HANDLE> streams(m_streams, nullptr);
        std::vector<EVENT_HANDLE> events(m_streams, nullptr);
        std::vector<std::vector<uint8_t>> memory(m_streams * kBuffersPerStream, std::vector<uint8_t>(kBufferBytes));
        for (uint32_t s = 0; s < m_streams; ++s) {
            char id[256] = {};
            size_t idSize = sizeof(id);
            if (producer.pDevGetDataStreamID_(deviceHandle(), s, id, &idSize) != GC_ERR_SUCCESS ||
                producer.pDevOpenDataStream_(deviceHandle(), id, &streams[s]) != GC_ERR_SUCCESS) {
                state.SkipWithError("stream open");
                return;
            }
            for (int i = 0; i < kBuffersPerStream; ++i) {
                BUFFER_HANDLE hBuf = nullptr;
                uint8_t* pMemory = memory[s * kBuffersPerStream + i].data();
                producer.pDSAnnounceBuffer_(streams[s], pMemory, kBufferBytes, pMemory, &hBuf);
                producer.pDSQueueBuffer_(streams[s], hBuf);
            }
            producer.pGCRegisterEvent_(streams[s], EVENT_NEW_BUFFER, &events[s]);
        }
        uint32_t s = 0;
        int left = 0;
        const auto takeOne = [&] {
            BUFFER_HANDLE hBuf = nullptr;
            size_t size = sizeof(hBuf);
            if (producer.pEventGetData_(events[s], &hBuf, &size, 1000) != GC_ERR_SUCCESS)
                return false;
            BufferInfoFullRecord record{};
            INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
            size_t recordSize = sizeof(record);
            producer.pDSGetBufferInfo_(streams[s], hBuf, static_cast<BUFFER_INFO_CMD>(BUFFER_INFO_FULL), &type, &record,
                                       &recordSize);
            benchmark::DoNotOptimize(record);
            // As the consumer does with every buffer, to count the underruns.
            uint64_t underruns = 0;
            size_t underrunsSize = sizeof(underruns);
            producer.pDSGetInfo_(streams[s], STREAM_INFO_NUM_UNDERRUN, &type, &underruns, &underrunsSize);
            benchmark::DoNotOptimize(underruns);
            producer.pDSQueueBuffer_(streams[s], hBuf);
            s = (s + 1) % m_streams;
            --left;
            return true;
        };
        m_deliver_ns = 0;
        for (auto _ : state) {
            deliver(isPrefilled, s, &left);
            const Clock::time_point start = Clock::now();
            if (!takeOne()) {
                state.SkipWithError("no buffer");
                left = 0;
                break;
            }
            countTake(state, start);
        }
        reportDeliveries(state);
        while (left > 0 && takeOne()) {
        }
        for (uint32_t i = 0; i < m_streams; ++i) {
            producer.pGCUnregisterEvent_(streams[i], EVENT_NEW_BUFFER);
            producer.pDSFlushQueue_(streams[i], ACQ_QUEUE_ALL_DISCARD);
            for (int b = 0; b < kBuffersPerStream; ++b) {
                BUFFER_HANDLE hBuf = nullptr;
                if (producer.pDSGetBufferID_(streams[i], 0, &hBuf) == GC_ERR_SUCCESS)
                    producer.pDSRevokeBuffer_(streams[i], hBuf, nullptr, nullptr);
            }
            producer.pDSClose_(streams[i]);
        }
    }

    // The consumer's channels and requests, made once for every run of the consumer's path.
    bool setUpConsumer()
    {
        if (m_pp.pMessage)
            return true;
        client().setCallLogging(true);
        const size_t before = registrations();
        worker().CreateStreams(false);
        for (uint32_t s = 0; s < m_streams; ++s) {
            for (int i = 0; i < kBuffersPerStream; ++i) {
                ProcHeadGenTLConsumer& head = request(kBufferBytes);
                channel(s).AnnounceBuffer(head);
                channel(s).QueueBuffer(head.m_hBuf, 0);
            }
        }
        // The single stream registers its event on the first wait, the capture threads theirs: a buffer delivered
        // before would never be told.
        if (m_streams == 1)
            channel(0).WaitForNewBuffer(0);
        const bool isRegistered = registered(before, m_streams);
        client().setCallLogging(false);
        m_pp = worker().BeginPostProcessing();
        return isRegistered;
    }

    // One post-processing step per buffer on this thread: the body of "C_PP".
    void runConsumer(benchmark::State& state, bool isPrefilled)
    {
        if (!setUpConsumer()) {
            state.SkipWithError("no new-buffer events");
            return;
        }
        uint32_t s = 0;
        int left = 0;
        const auto takeOne = [&] {
            ProcHeadGenTLConsumer* pHead = nullptr;
            while ((pHead = m_last.take()) == nullptr)
                worker().PostProcessingStep(m_pp);
            channel(pHead->m_pStreamChannel != nullptr ? pHead->m_pStreamChannel->GetStreamIndex() : s)
                .QueueBuffer(pHead->m_hBuf, 0);
            s = (s + 1) % m_streams;
            --left;
        };
        m_deliver_ns = 0;
        for (auto _ : state) {
            deliver(isPrefilled, s, &left);
            const Clock::time_point start = Clock::now();
            takeOne();
            countTake(state, start);
        }
        reportDeliveries(state);
        while (left > 0)
            takeOne();
    }

    static void countTake(benchmark::State& state, Clock::time_point start)
    {
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }

    void reportDeliveries(benchmark::State& state) const
    {
        if (state.iterations() != 0)
            state.counters["deliver"] =
                benchmark::Counter(static_cast<double>(m_deliver_ns) / static_cast<double>(state.iterations()));
    }

    // The deliveries' time in the current run.
    int64_t m_deliver_ns = 0;
    CGenTLFunc::PostProcessingState m_pp;
    LastRequestStage m_last;
    uint32_t m_streams = 1;
};

class StreamsBench : public PostProcessingBench, public ::testing::WithParamInterface<uint32_t>
{
};

// One test per stream count holds its device for both runs; the runs use the command line's benchmark options.
TEST_P(StreamsBench, Runs)
{
    const uint32_t streams = GetParam();
    prepare(streams);
    // The bare runs first: they open the producer's streams themselves, which the function object keeps open once
    // it has them.
    const auto prefix = [streams](bool isPrefilled) {
        return std::string(isPrefilled ? "prefilled/" : "oneByOne/") + std::to_string(streams) + "/1/";
    };
    for (const bool isPrefilled : {false, true}) {
        const auto run = [this, isPrefilled](benchmark::State& state) { runBare(state, isPrefilled); };
        benchmark::RegisterBenchmark((prefix(isPrefilled) + "bare").c_str(), run)->UseManualTime();
    }
    for (const bool isPrefilled : {false, true}) {
        const auto run = [this, isPrefilled](benchmark::State& state) { runConsumer(state, isPrefilled); };
        benchmark::RegisterBenchmark((prefix(isPrefilled) + "consumer").c_str(), run)->UseManualTime();
    }
    CRatioReporter reporter("Post-processing of one buffer over the bare producer loop (goal <= 2); size = streams",
                            "path", "consumer", {{"bare", "consumer/bare"}});
    {
        // Both loops on the same thread and policy: the bare loop is the consumer's work without the consumer.
        const PostProcessingScheduling scheduling;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::ClearRegisteredBenchmarks();
    worker().StopAllAcquisitionActivity();
}

INSTANTIATE_TEST_SUITE_P(PostProcessingBench, StreamsBench, ::testing::Values(1u, 2u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return std::to_string(info.param) + "Streams";
                         });

} // namespace
} // namespace zv::test

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    benchmark::Shutdown();
    return result;
}

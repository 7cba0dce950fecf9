// One request whose setting equals the applied one through CPelkanFunc's dispatch thread (Execute, the shadow
// comparison, the hand-over and its bookkeeping; the measuring thread waits in ReleasePendingCommandWaiters),
// against a zv::BlockingQueue push and pop on a worker thread that compares the same bytes with memcmp and hands
// back through an event. Goal: at most 1.5.
#include "pelkanFuncFixture.h"

#include "base/BlockingQueue.h"
#include "osAbstraction/CEvent.h"
#include "ratioReporter.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

int g_argc = 0;
char** g_argv = nullptr;

// Hands requests over to nothing, and keeps no record of them.
class BenchPelkanFunc : public zv::test::TestPelkanFunc
{
public:
    using TestPelkanFunc::TestPelkanFunc;

protected:
    int HandOverRequest(zv::CProcHead&) override { return 0; }
    void FinishRequestUnprocessed(zv::CProcHead&, int32_t) override {}
};

// The bytes the dispatch compares, as one block for the baseline's memcmp.
size_t comparedBytes(const zv::CGenTLFunc::CData& data)
{
    return static_cast<size_t>(reinterpret_cast<const char*>(&data.m_lutActive) -
                               reinterpret_cast<const char*>(&data.m_leadingValue));
}

class PelkanDispatchBench : public zv::test::PelkanFuncTest
{
};

TEST_F(PelkanDispatchBench, UnchangedSettingAgainstAQueueHandOver)
{
    script(
        zv::test::describe({}, zv::test::intXml("WidthMax", 0x500, "RO") + zv::test::intXml("HeightMax", 0x504, "RO")));
    zv::DevicePelkan& device = makeDevice(makeInfo());
    device.UpdateDescriptionFileLocations();
    m_pDriver = std::make_unique<zv::test::LayoutTestDriver>(device, &m_log);
    auto pFunc = std::make_unique<BenchPelkanFunc>(m_pDriver.get());
    BenchPelkanFunc& func = *pFunc;
    m_pDriver->createRequestTemplate();
    const HOBJ hHeads = zv::CComponentAccessor(0).createList("benchHeads", 0, cfReadAccess | cfWriteAccess);
    HOBJ hRequest = INVALID_ID;
    ASSERT_EQ(zvPropListDerive(&hRequest, zv::treecalls::listOf(m_pDriver->GetRequestTemplate()), "Entry 0", 1), 0);
    HOBJ hEntry = 0;
    ASSERT_EQ(zvPropListRegisterList(zv::treecalls::listOf(hHeads), hRequest, &hEntry, 1), 0);
    zv::CProcHead head(hEntry, *m_pDriver);
    // The first request applies the setting; every later one finds it unchanged.
    func.Execute(head);
    func.ReleasePendingCommandWaiters();
    const size_t accessesBefore = client().accesses("GCReadPort").size();
    for (int i = 0; i < 100; ++i) {
        func.Execute(head);
        func.ReleasePendingCommandWaiters();
    }
    std::printf("port reads per unchanged request: %.2f\n",
                static_cast<double>(client().accesses("GCReadPort").size() - accessesBefore) / 100.0);
    // What is measured is the layout's own work, not the producer's call log.
    client().setCallLogging(false);

    benchmark::RegisterBenchmark("Request/1/1/dispatch", [&](benchmark::State& state) {
        // ReleasePendingCommandWaiters returns once the dispatch thread is through with the request.
        for (auto _ : state) {
            func.Execute(head);
            func.ReleasePendingCommandWaiters();
        }
    });
    benchmark::RegisterBenchmark("Request/1/1/queue", [&](benchmark::State& state) {
        zv::BlockingQueue<zv::CRQItem> queue;
        // Handed back through an event, as ReleasePendingCommandWaiters is.
        zv::CEvent handBack;
        zv::CGenTLFunc::CData applied;
        zv::CGenTLFunc::CData requested;
        std::atomic<bool> running{true};
        std::thread worker([&] {
            while (running.load()) {
                zv::CRQItem item;
                if (queue.pop(200, &item) != 1)
                    continue;
                const bool same =
                    std::memcmp(&requested.m_leadingValue, &applied.m_leadingValue, comparedBytes(requested)) == 0;
                benchmark::DoNotOptimize(same);
                handBack.set();
            }
        });
        for (auto _ : state) {
            zv::CRQItem item;
            item.p0 = reinterpret_cast<uint64_t>(&head);
            queue.push(item, nullptr);
            handBack.waitFor(0xFFFFFFFFu);
        }
        running = false;
        worker.join();
    });
    benchmark::Initialize(&g_argc, g_argv);
    CRatioReporter reporter("Unchanged request through the dispatch thread over a queue hand-over (goal: at most 1.5)",
                            "request", "dispatch", {{"queue", "dispatch/queue"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
    func.ReleaseInternalBuffers();
    pFunc.reset();
    zv::CComponentAccessor(hHeads).deleteList();
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    g_argc = argc;
    g_argv = argv;
    return RUN_ALL_TESTS();
}

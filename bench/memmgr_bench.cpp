#include "base/Exceptions.h"
#include "driverframework/CMemBlockBuffer.h"
#include "driverframework/CMemBlockPool.h"
#include "driverframework/CPoolBuffer.h"
#include "driverframework/CRingPool.h"

#include <benchmark/benchmark.h>

#include "allocationCounter.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

// Each pool benchmark reports "allocations" per cycle that got its block, counted per thread through operator new:
// taking and giving back blocks must not allocate. mallocFree is the time of glibc's allocator for the same block
// size.

namespace {

constexpr int kBlockSize = 4096;
constexpr int kBlockCount = 64;

std::vector<uint8_t>& sharedMemory()
{
    static std::vector<uint8_t> memory(static_cast<size_t>(kBlockSize) * kBlockCount);
    return memory;
}

// One pool for all threads of a run; enough blocks that no thread ever finds the pool empty.
zv::CMemBlockPool& sharedBlockPool()
{
    static zv::CMemBlockPool pool;
    static const int result = pool.Init(sharedMemory().data(), static_cast<int>(sharedMemory().size()), kBlockSize);
    static_cast<void>(result);
    return pool;
}

// One ring for all threads of a run, 64 blocks deep; blocks that threads return out of order come back with the
// oldest.
zv::CRingPool& sharedRingPool()
{
    static std::vector<uint8_t> memory(static_cast<size_t>(kBlockSize) * kBlockCount);
    static zv::CRingPool pool;
    static const bool isReady = (pool.Init(memory.data(), memory.size()), true);
    static_cast<void>(isReady);
    return pool;
}

// Counts one thread's cycles: the allocations of the cycles that got a block, and the cycles that found none (a
// thread held the oldest ring block while the others went once round the ring); a refusal throws, and throwing
// allocates.
class CCycleCounter
{
public:
    // Call at the start of every cycle.
    void start() { m_cycleStart = g_threadAllocations; }
    void granted()
    {
        m_allocations += g_threadAllocations - m_cycleStart;
        ++m_granted;
    }
    void refused() { ++m_refused; }

    // "allocations": per granted cycle, averaged over the threads; "refused": cycles of all threads.
    void report(benchmark::State& state) const
    {
        const double perCycle =
            m_granted == 0 ? 0.0 : static_cast<double>(m_allocations) / static_cast<double>(m_granted);
        state.counters["allocations"] = benchmark::Counter(perCycle, benchmark::Counter::kAvgThreads);
        state.counters["refused"] = benchmark::Counter(static_cast<double>(m_refused));
    }

private:
    uint64_t m_cycleStart = 0;
    uint64_t m_allocations = 0;
    uint64_t m_granted = 0;
    uint64_t m_refused = 0;
};

void getFree(benchmark::State& state, zv::CMemPool& pool)
{
    uint64_t id = 0;
    uint64_t size = 0;
    void* pAddress = nullptr;
    CCycleCounter cycles;
    for (auto _ : state) {
        cycles.start();
        try {
            pool.GetBlock(id, kBlockSize, size, pAddress);
        } catch (const zv::ENoBufferAvailable&) {
            cycles.refused();
            continue;
        }
        benchmark::DoNotOptimize(pAddress);
        pool.FreeBlock(id);
        cycles.granted();
    }
    cycles.report(state);
}

void blockPoolGetFree(benchmark::State& state)
{
    getFree(state, sharedBlockPool());
}
BENCHMARK(blockPoolGetFree)->Threads(1)->Threads(4);

void ringPoolGetFree(benchmark::State& state)
{
    getFree(state, sharedRingPool());
}
BENCHMARK(ringPoolGetFree)->Threads(1)->Threads(4);

void mallocFree(benchmark::State& state)
{
    for (auto _ : state) {
        void* pMemory = std::malloc(kBlockSize);
        benchmark::DoNotOptimize(pMemory);
        std::free(pMemory);
    }
}
BENCHMARK(mallocFree)->Threads(1)->Threads(4);

// The whole buffer cycle of a request: create, size (takes the block), destroy (gives it back).
void bufferCycle(benchmark::State& state, zv::CMemPool& pool)
{
    CCycleCounter cycles;
    for (auto _ : state) {
        cycles.start();
        {
            zv::CMemBlockBuffer buffer(&pool, 64, 0, pool.IsRingPool());
            try {
                buffer.SizeBuffer(kBlockSize - 64);
            } catch (const zv::ENoBufferAvailable&) {
                cycles.refused();
                continue;
            }
            benchmark::DoNotOptimize(buffer.GetBufferPointer());
        }
        cycles.granted();
    }
    cycles.report(state);
}

void blockBufferCycle(benchmark::State& state)
{
    bufferCycle(state, sharedBlockPool());
}
BENCHMARK(blockBufferCycle)->Threads(1)->Threads(4);

void ringBufferCycle(benchmark::State& state)
{
    bufferCycle(state, sharedRingPool());
}
BENCHMARK(ringBufferCycle)->Threads(1)->Threads(4);

// A heap buffer allocates once per cycle: the figure the pools are measured against.
void heapBufferCycle(benchmark::State& state)
{
    CCycleCounter cycles;
    for (auto _ : state) {
        cycles.start();
        {
            zv::CPoolBuffer buffer(64);
            buffer.SizeBuffer(kBlockSize - 64);
            benchmark::DoNotOptimize(buffer.GetBufferPointer());
        }
        cycles.granted();
    }
    cycles.report(state);
}
BENCHMARK(heapBufferCycle)->Threads(1)->Threads(4);

} // namespace

BENCHMARK_MAIN();

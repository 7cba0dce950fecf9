#include "driverframework/CMemBlockBuffer.h"
#include "driverframework/CMemBlockPool.h"
#include "driverframework/CPoolBuffer.h"
#include "driverframework/CRingPool.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kBlockSize = 4096;
constexpr int kBlockCount = 64;

// One pool for all threads of a run; enough blocks that no thread ever finds the pool empty.
zv::CMemBlockPool& sharedBlockPool()
{
    static std::vector<uint8_t> memory(static_cast<size_t>(kBlockSize) * kBlockCount);
    static zv::CMemBlockPool pool;
    static const int result = pool.Init(memory.data(), static_cast<int>(memory.size()), kBlockSize);
    static_cast<void>(result);
    return pool;
}

void blockPoolGetFree(benchmark::State& state)
{
    zv::CMemBlockPool& pool = sharedBlockPool();
    uint64_t id = 0;
    uint64_t size = 0;
    void* pAddress = nullptr;
    for (auto _ : state) {
        pool.GetBlock(id, kBlockSize, size, pAddress);
        benchmark::DoNotOptimize(pAddress);
        pool.FreeBlock(id);
    }
}
BENCHMARK(blockPoolGetFree)->Threads(1)->Threads(4);

// Single thread only: the ring takes blocks back oldest first, so frees of interleaved threads would be
// ignored and the ring would run full.
void ringPoolGetFree(benchmark::State& state)
{
    std::vector<uint8_t> memory(static_cast<size_t>(kBlockSize) * kBlockCount);
    zv::CRingPool pool;
    pool.Init(memory.data(), memory.size());
    uint64_t id = 0;
    uint64_t size = 0;
    void* pAddress = nullptr;
    for (auto _ : state) {
        pool.GetBlock(id, kBlockSize, size, pAddress);
        benchmark::DoNotOptimize(pAddress);
        pool.FreeBlock(id);
    }
}
BENCHMARK(ringPoolGetFree);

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
void blockBufferCycle(benchmark::State& state)
{
    zv::CMemBlockPool& pool = sharedBlockPool();
    for (auto _ : state) {
        zv::CMemBlockBuffer buffer(&pool, 64, 0, false);
        buffer.SizeBuffer(kBlockSize - 64);
        benchmark::DoNotOptimize(buffer.GetBufferPointer());
    }
}
BENCHMARK(blockBufferCycle)->Threads(1)->Threads(4);

void heapBufferCycle(benchmark::State& state)
{
    for (auto _ : state) {
        zv::CPoolBuffer buffer(64);
        buffer.SizeBuffer(kBlockSize - 64);
        benchmark::DoNotOptimize(buffer.GetBufferPointer());
    }
}
BENCHMARK(heapBufferCycle)->Threads(1)->Threads(4);

} // namespace

BENCHMARK_MAIN();

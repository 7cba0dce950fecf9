/*
 * Drives a block pool and a ring pool through their common base class with the same random load
 * from four threads. The fixture lays the pool picked by the test parameter over one 64 KiB
 * vector. The threads enter the blocks they get in a shared CLiveBlocks, which counts overlaps,
 * and take them out again before freeing them. After the join, the pool's counters and a complete
 * refill of the area show whether memory was lost.
 */
#include "driverframework/CMemPool.h"

#include "base/Exceptions.h"
#include "driverframework/CMemBlockPool.h"
#include "driverframework/CRingPool.h"
#include "liveBlocks.h"

#include <barrier>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using zv::test::CLiveBlocks;
using zv::test::Held;

constexpr uint64_t kAreaSize = 64 * 1024;
constexpr int kThreadCount = 4;
constexpr int kStepsPerThread = 50000;
// Four threads with four blocks apiece hold at most 16 blocks, and 16 * 4096 bytes is just the 64
// KiB of the area.
constexpr size_t kMaxHeldPerThread = 4;

struct PoolCase
{
    const char* name;
    bool isRing;
};

class CMemPoolStress : public ::testing::TestWithParam<PoolCase>
{
protected:
    void SetUp() override
    {
        if (GetParam().isRing) {
            auto pRing = std::make_unique<zv::CRingPool>();
            pRing->Init(m_memory.data(), m_memory.size());
            m_pPool = std::move(pRing);
        } else {
            auto pBlocks = std::make_unique<zv::CMemBlockPool>();
            ASSERT_EQ(pBlocks->Init(m_memory.data(), static_cast<int>(m_memory.size()), 4096), 0);
            m_pPool = std::move(pBlocks);
        }
    }

    // Declared before the pool, so it is destroyed after it and the pool does not outlive its
    // memory.
    std::vector<uint8_t> m_memory = std::vector<uint8_t>(kAreaSize);
    std::unique_ptr<zv::CMemPool> m_pPool;
};

// Four threads take blocks of random sizes and return them in random order, all starting together. No two blocks
// out ever overlap, and once every block is back the pool is whole again: nothing is stranded.
TEST_P(CMemPoolStress, RandomTrafficOnFourThreadsNeverStrandsOrOverlaps)
{
    CLiveBlocks live;
    std::barrier start(kThreadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreadCount; ++t) {
        threads.emplace_back([&, t] {
            // Fixed seeds make a thread's random sequence repeatable; how the threads interleave
            // still differs from run to run.
            std::mt19937 random(static_cast<uint32_t>(20260101 + t));
            std::uniform_int_distribution<uint64_t> sizes(1, 4096);
            std::vector<Held> held;
            const auto giveBack = [&](size_t index) {
                const Held block = held[index];
                held.erase(held.begin() + static_cast<std::ptrdiff_t>(index));
                // The entry has to go before the block does. Once freed, the memory may be granted
                // to another thread, whose entry would then count as an overlap with this stale
                // one.
                live.remove(block);
                m_pPool->FreeBlock(block.id);
            };
            start.arrive_and_wait();
            for (int step = 0; step < kStepsPerThread; ++step) {
                if (!held.empty() && (held.size() == kMaxHeldPerThread || random() % 2 == 0)) {
                    giveBack(random() % held.size());
                    continue;
                }
                const uint64_t size = sizes(random);
                Held block;
                uint64_t allocated = 0;
                void* pAddress = nullptr;
                try {
                    m_pPool->GetBlock(block.id, size, allocated, pAddress);
                } catch (const zv::ENoBufferAvailable&) {
                    // A refusal is normal under load, so the step just passes without a block.
                    continue;
                }
                block.begin = reinterpret_cast<uintptr_t>(pAddress);
                // The granted size is used, not the requested one, so the overlap check covers the
                // whole block.
                block.end = block.begin + allocated;
                live.add(block);
                held.push_back(block);
            }
            while (!held.empty())
                giveBack(random() % held.size());
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(live.overlaps(), 0);
    EXPECT_EQ(live.unknownRemovals(), 0);
    EXPECT_EQ(m_pPool->GetUsedBlocks(), 0);
    EXPECT_EQ(m_pPool->GetUsedBytes(), 0u);
    // The whole area can be had again.
    uint64_t id = 0;
    uint64_t allocated = 0;
    void* pAddress = nullptr;
    if (GetParam().isRing) {
        // A block as large as the area fits only into an empty ring, and only at its start.
        m_pPool->GetBlock(id, kAreaSize, allocated, pAddress);
        EXPECT_EQ(pAddress, m_memory.data());
    } else {
        // 65536 / 4096 = 16 requests must succeed and use the pool up; a lost block would make one
        // of them throw.
        for (uint64_t i = 0; i < kAreaSize / 4096; ++i)
            m_pPool->GetBlock(id, 4096, allocated, pAddress);
        EXPECT_FALSE(m_pPool->IsBufferAvailable());
    }
}

INSTANTIATE_TEST_SUITE_P(Pools, CMemPoolStress,
                         ::testing::Values(PoolCase{"BlockPool", false}, PoolCase{"RingPool", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

#include "driverframework/CMemMGR.h"

#include "base/Exceptions.h"
#include "driverframework/CImageLayout2D.h"
#include "liveBlocks.h"
#include "memMGRTestLog.h"

#include <atomic>
#include <barrier>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using zv::test::CRecordingLogWriter;

class CMemMGR : public ::testing::Test
{
protected:
    void SetUp() override { m_manager.SetMemory(m_memory.data(), 10000, 66, 1); }

    CRecordingLogWriter m_log;
    std::vector<uint8_t> m_memory = std::vector<uint8_t>(10000);
    zv::CMemMGR m_manager{m_log};
};

TEST_F(CMemMGR, HeapModeGivesHeapBuffersWithTheHeapAlignment)
{
    m_manager.SetAlignment(zv::CMemMGR::kAlignmentHeap, 64);
    const std::unique_ptr<zv::CBuffer> pBuffer = m_manager.CreateBuffer(0);
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->GetAlignment(), 64);
    EXPECT_FALSE(pBuffer->IsRingPoolBlock());
    EXPECT_EQ(pBuffer->GetRawPointer(), nullptr);
    EXPECT_TRUE(m_manager.IsBufferAvailable(0));
    EXPECT_FALSE(m_manager.IsMaxSizeExceeded(0, 1u << 30));
}

TEST_F(CMemMGR, PoolModeWithoutActivePoolGivesNoBuffer)
{
    EXPECT_EQ(m_manager.GetActivePool(), nullptr);
    EXPECT_EQ(m_manager.CreateBuffer(1), nullptr);
    EXPECT_TRUE(m_manager.IsBufferAvailable(1));
    EXPECT_FALSE(m_manager.IsMaxSizeExceeded(1, 1u << 30));
}

TEST_F(CMemMGR, InvalidModeGivesNoBuffer)
{
    EXPECT_EQ(m_manager.CreateBuffer(2), nullptr);
    EXPECT_EQ(m_manager.CreateBuffer(-1), nullptr);
}

TEST_F(CMemMGR, InvalidModeIsLoggedOnlyWithAnActivePool)
{
    EXPECT_FALSE(m_manager.IsMaxSizeExceeded(2, 10));
    EXPECT_TRUE(m_log.errors.empty());
    ASSERT_EQ(m_manager.ConfigurePool(1, 3000), 0);
    EXPECT_FALSE(m_manager.IsMaxSizeExceeded(2, 10));
    ASSERT_EQ(m_log.errors.size(), 1u);
    EXPECT_EQ(m_log.errors[0], "IsMaxSizeExceeded: Invalid memory mode: 2.\n");
}

TEST_F(CMemMGR, BlockPoolBuffersTakeBlocks)
{
    m_manager.SetAlignment(zv::CMemMGR::kAlignmentPool, 8);
    ASSERT_EQ(m_manager.ConfigurePool(1, 3000), 0);
    EXPECT_EQ(m_manager.GetActivePool(), &m_manager.GetBlockPool());
    EXPECT_EQ(m_manager.GetBlockPool().GetBlockCount(), 3u);

    std::unique_ptr<zv::CBuffer> pBuffer = m_manager.CreateBuffer(1);
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_FALSE(pBuffer->IsRingPoolBlock());
    EXPECT_EQ(pBuffer->GetAlignment(), 8);
    pBuffer->SizeBuffer(1000);
    EXPECT_EQ(pBuffer->GetRawPointer(), m_memory.data());
    EXPECT_EQ(m_manager.GetActivePool()->GetUsedBlocks(), 1);
    pBuffer.reset();
    EXPECT_EQ(m_manager.GetActivePool()->GetUsedBlocks(), 0);
}

TEST_F(CMemMGR, MaximumSizeCountsThePoolAlignment)
{
    m_manager.SetAlignment(zv::CMemMGR::kAlignmentPool, 64);
    ASSERT_EQ(m_manager.ConfigurePool(1, 3000), 0);
    EXPECT_FALSE(m_manager.IsMaxSizeExceeded(1, 2936));
    EXPECT_TRUE(m_manager.IsMaxSizeExceeded(1, 2937));
}

TEST_F(CMemMGR, PoolCannotBeSwitchedWhileABlockIsOut)
{
    ASSERT_EQ(m_manager.ConfigurePool(1, 3000), 0);
    std::unique_ptr<zv::CBuffer> pBuffer = m_manager.CreateBuffer(1);
    pBuffer->SizeBuffer(100);
    EXPECT_EQ(m_manager.ConfigurePool(1, 1000), -1);
    EXPECT_EQ(m_manager.ConfigurePool(0, 0), -1);
    EXPECT_EQ(m_manager.GetActivePool(), &m_manager.GetBlockPool());
    EXPECT_EQ(m_manager.GetBlockPool().GetBlockSize(), 3000u);

    pBuffer.reset();
    EXPECT_EQ(m_manager.ConfigurePool(1, 1000), 0);
    EXPECT_EQ(m_manager.GetBlockPool().GetBlockCount(), 10u);
}

// A buffer made for the ring before the switch to the block pool used to take its block from the ring afterwards,
// over memory that the block pool hands out as well.
TEST_F(CMemMGR, BufferMadeBeforeASwitchTakesNothingFromTheOldPool)
{
    EXPECT_EQ(m_manager.ConfigurePool(0, 0), -1);
    std::unique_ptr<zv::CBuffer> pStale = m_manager.CreateBuffer(1);
    ASSERT_EQ(m_manager.ConfigurePool(1, 3000), 0);
    EXPECT_THROW(pStale->SizeBuffer(100), zv::ENoBufferAvailable);
    EXPECT_EQ(pStale->GetRawPointer(), nullptr);
    EXPECT_FALSE(m_manager.GetRingPool().IsBufferAvailable());

    std::unique_ptr<zv::CBuffer> pFresh = m_manager.CreateBuffer(1);
    EXPECT_TRUE(pFresh->SizeBuffer(100));
    EXPECT_EQ(pFresh->GetRawPointer(), m_memory.data());
    pFresh.reset();
    // Activated again, the ring hands out memory.
    EXPECT_EQ(m_manager.ConfigurePool(0, 0), -1);
    EXPECT_TRUE(m_manager.CreateBuffer(1)->SizeBuffer(100));
}

TEST_F(CMemMGR, RingPoolBuffersAreMarkedAsRingBlocks)
{
    // Activating the ring reports -1 all the same.
    EXPECT_EQ(m_manager.ConfigurePool(0, 0), -1);
    EXPECT_EQ(m_manager.GetActivePool(), &m_manager.GetRingPool());
    EXPECT_EQ(m_manager.GetRingPool().GetTotalSize(), 10000u);
    std::unique_ptr<zv::CBuffer> pBuffer = m_manager.CreateBuffer(1);
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_TRUE(pBuffer->IsRingPoolBlock());
    EXPECT_TRUE(pBuffer->SizeBuffer(4000));
    EXPECT_EQ(m_manager.GetRingPool().GetUsedBytes(), 4000u);
}

TEST_F(CMemMGR, RefusesUnknownModesAndEmptyMemory)
{
    EXPECT_EQ(m_manager.ConfigurePool(5, 100), -1);
    EXPECT_EQ(m_manager.GetActivePool(), nullptr);
    EXPECT_EQ(m_manager.ConfigurePool(1, 0), -1);
    EXPECT_EQ(m_manager.GetActivePool(), nullptr);
    ASSERT_EQ(m_manager.ConfigurePool(1, 100), 0);
    m_manager.SetMemory(nullptr, 0, 66, 1);
    EXPECT_EQ(m_manager.ConfigurePool(1, 100), -1);
}

TEST_F(CMemMGR, ExhaustedPoolIsReported)
{
    ASSERT_EQ(m_manager.ConfigurePool(1, 5000), 0);
    std::vector<std::unique_ptr<zv::CBuffer>> buffers;
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(m_manager.IsBufferAvailable(1));
        buffers.push_back(m_manager.CreateBuffer(1));
        buffers.back()->SizeBuffer(10);
    }
    EXPECT_FALSE(m_manager.IsBufferAvailable(1));
    EXPECT_TRUE(m_manager.IsBufferAvailable(0));
}

TEST_F(CMemMGR, BlockAlignmentOffsetComesFromSeedAndBase)
{
    m_manager.SetMemory(reinterpret_cast<void*>(uintptr_t{0x12345678}), 100, 66 + 63, 1);
    EXPECT_EQ(m_manager.GetBlockAlignmentOffset(), 0x38);
    EXPECT_EQ(m_manager.GetMemorySize(), 100);
    m_manager.SetMemory(m_memory.data(), 10000, 66, 1);
    EXPECT_EQ(m_manager.GetBlockAlignmentOffset(), 0);
}

TEST_F(CMemMGR, AlignmentIndexOutsideTheThreeThrows)
{
    EXPECT_THROW(m_manager.SetAlignment(3, 8), zv::EInternalError);
    EXPECT_THROW(m_manager.GetAlignment(-1), zv::EInternalError);
    m_manager.SetAlignment(zv::CMemMGR::kAlignmentPoolExtra, 12);
    EXPECT_EQ(m_manager.GetAlignment(zv::CMemMGR::kAlignmentPoolExtra), 12);
}

TEST_F(CMemMGR, LayoutGivesItsPoolBlockBackWhenDestroyed)
{
    ASSERT_EQ(m_manager.ConfigurePool(1, 3000), 0);
    {
        zv::CImageLayout2D layout;
        layout.AttachBuffer(m_manager.CreateBuffer(1));
        EXPECT_TRUE(layout.Allocate(zv::ibpfMono8, 50, 50));
        EXPECT_EQ(m_manager.GetActivePool()->GetUsedBlocks(), 1);
        EXPECT_THROW(layout.Allocate(zv::ibpfMono16, 50, 50), zv::EMaxBufferSizeExceeded);
        EXPECT_EQ(m_manager.GetActivePool()->GetUsedBlocks(), 0);
        layout.Allocate(zv::ibpfMono8, 50, 50);
    }
    EXPECT_EQ(m_manager.GetActivePool()->GetUsedBlocks(), 0);
    EXPECT_EQ(m_manager.GetActivePool()->GetUsedBytes(), 0u);
}

// Buffers are made and sized on three threads while a fourth switches between the block pool and the ring, all
// starting together. The switch used to test for blocks out and activate the other pool with nothing holding the
// two together, and buffers made for the old pool took memory from it afterwards: blocks of both pools overlapped.
TEST(CMemMGRSwitch, SwitchingWhileBuffersAreTakenNeverOverlapsBlocks)
{
    constexpr int kWorkers = 3;
    constexpr int kRounds = 20000;
    constexpr int kSwitches = 5000;
    CRecordingLogWriter log;
    std::vector<uint8_t> memory(64 * 1024);
    zv::CMemMGR manager(log);
    manager.SetMemory(memory.data(), static_cast<int>(memory.size()), 66, 1);
    EXPECT_EQ(manager.ConfigurePool(0, 0), -1);

    zv::test::CLiveBlocks live;
    std::atomic<uint64_t> nextID{0};
    std::barrier start(kWorkers + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kWorkers; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(static_cast<uint32_t>(7 + t));
            std::uniform_int_distribution<uint64_t> sizes(1, 4096);
            std::vector<std::pair<std::unique_ptr<zv::CBuffer>, zv::test::Held>> held;
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                if (!held.empty() && (held.size() == 3 || random() % 2 == 0)) {
                    const size_t index = random() % held.size();
                    live.remove(held[index].second);
                    held.erase(held.begin() + static_cast<std::ptrdiff_t>(index));
                    continue;
                }
                std::unique_ptr<zv::CBuffer> pBuffer = manager.CreateBuffer(1);
                try {
                    pBuffer->SizeBuffer(sizes(random));
                } catch (const zv::EBuffer&) {
                    continue;
                }
                zv::test::Held block;
                block.id = nextID++;
                block.begin = reinterpret_cast<uintptr_t>(pBuffer->GetRawPointer());
                block.end = block.begin + pBuffer->GetAllocatedSize();
                live.add(block);
                held.emplace_back(std::move(pBuffer), block);
            }
            for (auto& [pBuffer, block] : held)
                live.remove(block);
        });
    }
    threads.emplace_back([&] {
        start.arrive_and_wait();
        for (int i = 0; i < kSwitches; ++i) {
            manager.ConfigurePool(1, 4096);
            manager.ConfigurePool(0, 0);
        }
    });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(live.overlaps(), 0);
    EXPECT_EQ(live.unknownRemovals(), 0);
    ASSERT_NE(manager.GetActivePool(), nullptr);
    EXPECT_EQ(manager.GetActivePool()->GetUsedBytes(), 0u);
    EXPECT_EQ(manager.GetBlockPool().GetUsedBlocks(), 0);
    EXPECT_EQ(manager.GetRingPool().GetUsedBlocks(), 0);
}

} // namespace

/*
 * Checks a pool that cuts memory supplied by the caller into equal blocks and hands them out by
 * id. The fixture sets up three blocks before each test; get takes one through GetBlock, and
 * FreeBlock returns it by its id. The tests follow the order of reuse, the used counts and the
 * refusals, both of GetBlock by exception and of Init by -1. The last one lets threads compete for
 * the blocks.
 */
#include "driverframework/CMemBlockPool.h"

#include "base/Exceptions.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Collects what GetBlock writes through its reference arguments.
struct Block
{
    uint64_t id = 0;
    uint64_t size = 0;
    void* pAddress = nullptr;
};

// The fixture shares its name with the class under test, so the pool member has to be written with
// its namespace.
class CMemBlockPool : public ::testing::Test
{
protected:
    // 10000 / 3000 gives three blocks; the remaining 1000 bytes belong to none.
    void SetUp() override { ASSERT_EQ(m_pool.Init(m_memory.data(), 10000, 3000), 0); }

    Block get(uint64_t size = 1000)
    {
        Block block;
        m_pool.GetBlock(block.id, size, block.size, block.pAddress);
        return block;
    }

    // The pool works on this memory without owning it. Declared first, the vector is destroyed
    // after the pool.
    std::vector<uint8_t> m_memory = std::vector<uint8_t>(10000);
    zv::CMemBlockPool m_pool;
};

TEST_F(CMemBlockPool, HandsOutEqualBlocksInOrder)
{
    EXPECT_EQ(m_pool.GetBlockCount(), 3u);
    for (uint64_t i = 0; i < 3; ++i) {
        const Block block = get();
        EXPECT_EQ(block.id, i);
        // The reported size is that of the whole block, not the 1000 bytes asked for.
        EXPECT_EQ(block.size, 3000u);
        EXPECT_EQ(block.pAddress, m_memory.data() + i * 3000);
    }
    EXPECT_EQ(m_pool.GetUsedBlocks(), 3);
    EXPECT_EQ(m_pool.GetUsedBytes(), 9000u);
    EXPECT_FALSE(m_pool.IsBufferAvailable());
    try {
        get();
        FAIL() << "no exception";
    } catch (const zv::ENoBufferAvailable& e) {
        EXPECT_EQ(e.getErrorCode(), -4050);
        EXPECT_EQ(e.getErrorString(), "No Buffer Available");
    }
}

TEST_F(CMemBlockPool, ReusesTheBlockReturnedLongestAgo)
{
    get();
    get();
    get();
    // Block 1 goes back before block 0 and is also handed out first, so free blocks queue by time
    // of return and not by id.
    m_pool.FreeBlock(1);
    EXPECT_TRUE(m_pool.IsBufferAvailable());
    EXPECT_EQ(m_pool.GetUsedBlocks(), 2);
    m_pool.FreeBlock(0);
    EXPECT_EQ(get().id, 1u);
    EXPECT_EQ(get().id, 0u);
}

TEST_F(CMemBlockPool, ReturningABlockTwiceChangesNothing)
{
    get();
    get();
    get();
    m_pool.FreeBlock(1);
    // Had the second return queued the block again, the last get below would hand out block 1 a
    // second time instead of throwing.
    m_pool.FreeBlock(1);
    EXPECT_EQ(m_pool.GetUsedBlocks(), 2);
    EXPECT_EQ(m_pool.GetUsedBytes(), 6000u);
    EXPECT_EQ(get().id, 1u);
    EXPECT_THROW(get(), zv::ENoBufferAvailable);
}

TEST_F(CMemBlockPool, RejectsARequestLargerThanABlock)
{
    try {
        get(3001);
        FAIL() << "no exception";
    } catch (const zv::EMaxBufferSizeExceeded& e) {
        EXPECT_EQ(e.getErrorCode(), -4052);
        EXPECT_EQ(e.getErrorString(), "Too much memory requested. Wanted: 3001, have: 3000");
    }
    EXPECT_EQ(m_pool.GetUsedBlocks(), 0);
    // The limit is inclusive: a request for exactly the block size of 3000 still fits.
    EXPECT_TRUE(m_pool.IsMaxSizeExceeded(3001));
    EXPECT_FALSE(m_pool.IsMaxSizeExceeded(3000));
}

TEST_F(CMemBlockPool, UnknownIdThrowsOutOfRange)
{
    // The ids run from 0 to 2, so 3 is the first unknown one.
    EXPECT_THROW(m_pool.FreeBlock(3), std::out_of_range);
}

TEST_F(CMemBlockPool, BlockLargerThanTheMemoryGivesNoBlocks)
{
    // Init succeeds although not a single block fits. The pool is merely empty, and a request
    // finds no buffer rather than too small a one.
    ASSERT_EQ(m_pool.Init(m_memory.data(), 10000, 10001), 0);
    EXPECT_EQ(m_pool.GetBlockCount(), 0u);
    EXPECT_FALSE(m_pool.IsBufferAvailable());
    EXPECT_THROW(get(10), zv::ENoBufferAvailable);
}

TEST_F(CMemBlockPool, InitIsRefusedWhileABlockIsOut)
{
    const Block block = get();
    // Cutting the memory anew would let new blocks overlap the one still held, so Init refuses and
    // keeps the old division until that block is back.
    EXPECT_EQ(m_pool.Init(m_memory.data(), 10000, 1000), -1);
    EXPECT_EQ(m_pool.GetBlockCount(), 3u);
    m_pool.FreeBlock(block.id);
    EXPECT_EQ(m_pool.Init(m_memory.data(), 10000, 1000), 0);
    EXPECT_EQ(m_pool.GetBlockCount(), 10u);
    EXPECT_EQ(m_pool.GetBlockSize(), 1000u);
}

TEST_F(CMemBlockPool, InitRejectsBadSizes)
{
    EXPECT_EQ(m_pool.Init(m_memory.data(), 10000, 0), -1);
    EXPECT_EQ(m_pool.Init(m_memory.data(), -1, 100), -1);
    // A refused Init leaves the three blocks from SetUp in place.
    EXPECT_EQ(m_pool.GetBlockCount(), 3u);
}

// Each thread stamps the block it holds; a block handed to two threads at once shows a foreign stamp.
TEST_F(CMemBlockPool, BlocksAreNeverSharedBetweenThreads)
{
    // Four threads share three blocks, so the pool can run dry and the exception path is exercised
    // as well.
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Starting at 1 keeps every stamp different from the zeros the memory is filled with.
            const auto stamp = static_cast<uint8_t>(t + 1);
            for (int round = 0; round < kRounds; ++round) {
                Block block;
                try {
                    m_pool.GetBlock(block.id, 64, block.size, block.pAddress);
                } catch (const zv::ENoBufferAvailable&) {
                    // A round without a block is skipped, not repeated.
                    continue;
                }
                auto* pBytes = static_cast<uint8_t*>(block.pAddress);
                std::memset(pBytes, stamp, 64);
                for (int i = 0; i < 64; ++i)
                    if (pBytes[i] != stamp)
                        ++clashes;
                // The block goes back only after the check, because from then on another thread
                // may stamp it.
                m_pool.FreeBlock(block.id);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(m_pool.GetUsedBlocks(), 0);
    EXPECT_EQ(m_pool.GetUsedBytes(), 0u);
}

} // namespace

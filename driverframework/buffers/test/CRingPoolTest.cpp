#include "driverframework/CRingPool.h"

#include "base/Exceptions.h"

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct RingPoolBlock
{
    uint64_t id = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
};

class CRingPool : public ::testing::Test
{
protected:
    void SetUp() override { m_pool.Init(m_memory.data(), m_memory.size()); }

    RingPoolBlock get(uint64_t size)
    {
        RingPoolBlock block;
        void* pAddress = nullptr;
        uint64_t allocated = 0;
        m_pool.GetBlock(block.id, size, allocated, pAddress);
        EXPECT_EQ(allocated, size);
        block.offset = static_cast<uint64_t>(static_cast<uint8_t*>(pAddress) - m_memory.data());
        block.size = size;
        return block;
    }

    std::vector<uint8_t> m_memory = std::vector<uint8_t>(1000);
    zv::CRingPool m_pool;
};

TEST_F(CRingPool, HandsOutBlocksOneAfterAnother)
{
    const RingPoolBlock first = get(400);
    const RingPoolBlock second = get(400);
    EXPECT_EQ(first.id, 0u);
    EXPECT_EQ(first.offset, 0u);
    EXPECT_EQ(second.id, 1u);
    EXPECT_EQ(second.offset, 400u);
    EXPECT_EQ(m_pool.GetUsedBytes(), 800u);
    EXPECT_EQ(m_pool.GetUsedBlocks(), 2);

    EXPECT_FALSE(m_pool.IsBufferAvailable());
    EXPECT_THROW(get(400), zv::ENoBufferAvailable);

    m_pool.FreeBlock(first.id);
    EXPECT_TRUE(m_pool.IsBufferAvailable());
    const RingPoolBlock third = get(400);
    EXPECT_EQ(third.offset, 0u);
    EXPECT_EQ(m_pool.GetUsedBlocks(), 2);
}

TEST_F(CRingPool, BlockEndingAtTheEndOfTheAreaStartsAtZero)
{
    m_pool.FreeBlock(get(600).id);
    EXPECT_EQ(get(400).offset, 0u);
}

// A block returned before an older one used to be ignored: it was never taken back, and the ring stayed short of
// its memory for good. Now its memory comes back with the oldest block.
TEST_F(CRingPool, OutOfOrderReturnComesBackWithTheOldest)
{
    const RingPoolBlock first = get(400);
    const RingPoolBlock second = get(400);
    m_pool.FreeBlock(second.id);
    EXPECT_EQ(m_pool.GetUsedBlocks(), 1);
    EXPECT_EQ(m_pool.GetUsedBytes(), 400u);
    // Its memory is not reused while the older block is out.
    EXPECT_THROW(get(400), zv::ENoBufferAvailable);
    EXPECT_EQ(m_pool.GetReadPosition(), 0u);

    m_pool.FreeBlock(first.id);
    EXPECT_EQ(m_pool.GetUsedBlocks(), 0);
    EXPECT_EQ(m_pool.GetUsedBytes(), 0u);
    EXPECT_EQ(m_pool.GetReadPosition(), 800u);
    EXPECT_EQ(get(1000).offset, 0u);
}

TEST_F(CRingPool, ReleasedBlocksComeBackUpToTheNextBlockOut)
{
    const RingPoolBlock a = get(200);
    const RingPoolBlock b = get(200);
    const RingPoolBlock c = get(200);
    const RingPoolBlock d = get(200);
    m_pool.FreeBlock(b.id);
    m_pool.FreeBlock(b.id);
    m_pool.FreeBlock(d.id);
    m_pool.FreeBlock(12345);
    EXPECT_EQ(m_pool.GetUsedBlocks(), 2);
    m_pool.FreeBlock(a.id);
    // a and b are reused; c is still out, so d waits for it.
    EXPECT_EQ(m_pool.GetReadPosition(), 400u);
    EXPECT_EQ(m_pool.GetUsedBlocks(), 1);
    EXPECT_EQ(m_pool.GetUsedBytes(), 200u);
    EXPECT_EQ(get(400).offset, 0u);
    EXPECT_THROW(get(1), zv::ENoBufferAvailable);
    m_pool.FreeBlock(c.id);
    EXPECT_EQ(m_pool.GetReadPosition(), 800u);
    EXPECT_EQ(m_pool.GetWrapCount(), 1);
    EXPECT_EQ(get(400).offset, 400u);
}

// A size near 2^64 wrapped the block's end and the usage sum around: the ring granted it from 1000 bytes and then
// placed the next block over one still out.
TEST_F(CRingPool, SizeAboveTheAreaIsRefused)
{
    const RingPoolBlock first = get(400);
    try {
        get(UINT64_MAX - 398);
        FAIL() << "no exception";
    } catch (const zv::EMaxBufferSizeExceeded& e) {
        EXPECT_EQ(e.getErrorString(), "Too much memory requested. Wanted: 18446744073709551217, have: 1000");
    }
    EXPECT_THROW(get(1001), zv::EMaxBufferSizeExceeded);
    EXPECT_EQ(m_pool.GetUsedBlocks(), 1);
    EXPECT_EQ(m_pool.GetWritePosition(), 400u);
    const RingPoolBlock second = get(400);
    EXPECT_EQ(second.offset, 400u);
    EXPECT_GE(second.offset, first.offset + first.size);
}

TEST_F(CRingPool, HoldsAtMostOneBlockPerByteOfItsArea)
{
    m_pool.Init(m_memory.data(), 8);
    for (int i = 0; i < 8; ++i)
        get(0);
    EXPECT_FALSE(m_pool.IsBufferAvailable());
    EXPECT_THROW(get(0), zv::ENoBufferAvailable);
    EXPECT_EQ(m_pool.GetUsedBlocks(), 8);
}

TEST_F(CRingPool, HoldsAtMostItsMaximumBlockCount)
{
    std::vector<uint8_t> memory(2 * zv::CRingPool::kMaxBlockCount);
    m_pool.Init(memory.data(), memory.size());
    for (size_t i = 0; i < zv::CRingPool::kMaxBlockCount; ++i) {
        uint64_t id = 0;
        uint64_t allocated = 0;
        void* pAddress = nullptr;
        m_pool.GetBlock(id, 1, allocated, pAddress);
    }
    uint64_t id = 0;
    uint64_t allocated = 0;
    void* pAddress = nullptr;
    EXPECT_THROW(m_pool.GetBlock(id, 1, allocated, pAddress), zv::ENoBufferAvailable);
    m_pool.FreeBlock(0);
    m_pool.GetBlock(id, 1, allocated, pAddress);
    EXPECT_EQ(id, zv::CRingPool::kMaxBlockCount);
}

// A refused request used to keep its wrap: the writer jumped to 0 while blocks were out, and two such
// refusals locked the ring up for good.
TEST_F(CRingPool, RefusedWrappingRequestsLeaveTheRingUsable)
{
    const RingPoolBlock first = get(400);
    const RingPoolBlock second = get(400);
    EXPECT_THROW(get(400), zv::ENoBufferAvailable);
    EXPECT_EQ(m_pool.GetWritePosition(), 800u);
    EXPECT_EQ(m_pool.GetWrapCount(), 0);

    m_pool.FreeBlock(first.id);
    EXPECT_THROW(get(700), zv::ENoBufferAvailable);
    EXPECT_THROW(get(1000), zv::ENoBufferAvailable);
    m_pool.FreeBlock(second.id);
    EXPECT_EQ(m_pool.GetWrapCount(), 0);
    EXPECT_EQ(m_pool.GetUsedBlocks(), 0);

    EXPECT_TRUE(m_pool.IsBufferAvailable());
    EXPECT_EQ(get(400).offset, 0u);
}

TEST_F(CRingPool, RefusedRequestKeepsTheWritePosition)
{
    const RingPoolBlock first = get(400);
    get(400);
    EXPECT_THROW(get(400), zv::ENoBufferAvailable);
    m_pool.FreeBlock(first.id);
    EXPECT_EQ(get(100).offset, 800u);
}

TEST_F(CRingPool, EmptyAreaReportsAnInternalError)
{
    m_pool.Init(m_memory.data(), 0);
    try {
        get(10);
        FAIL() << "no exception";
    } catch (const zv::EInternalMemBlock& e) {
        EXPECT_EQ(e.getErrorCode(), -4051);
        EXPECT_EQ(e.getErrorString(), "Internal buffer queue error. Current amount of memory used: 0, requested block "
                                      "size: 10, total memory pool size: 0");
    }
    EXPECT_EQ(m_pool.GetUsedBlocks(), 0);
}

TEST_F(CRingPool, MaximumSizeIsTheArea)
{
    EXPECT_FALSE(m_pool.IsMaxSizeExceeded(1000));
    EXPECT_TRUE(m_pool.IsMaxSizeExceeded(1001));
}

TEST_F(CRingPool, InitForgetsBlocksStillOut)
{
    const RingPoolBlock block = get(400);
    m_pool.Init(m_memory.data(), m_memory.size());
    EXPECT_EQ(m_pool.GetUsedBlocks(), 0);
    m_pool.FreeBlock(block.id);
    EXPECT_EQ(m_pool.GetUsedBytes(), 0u);
    EXPECT_EQ(get(400).offset, 0u);
}

// Random traffic, returned oldest first as the buffer stage does: granted blocks stay inside the area and
// never overlap a block still out, the availability forecast matches the next request of the same size,
// and an emptied ring grants any block that fits.
TEST_F(CRingPool, RandomTrafficKeepsBlocksApartAndForecastsRight)
{
    std::mt19937 random(20261215);
    std::uniform_int_distribution<uint64_t> sizes(1, 450);
    std::deque<RingPoolBlock> out;
    uint64_t lastSize = 0;
    for (int step = 0; step < 20000; ++step) {
        const int action = static_cast<int>(random() % 3);
        if (action == 0 && !out.empty()) {
            m_pool.FreeBlock(out.front().id);
            out.pop_front();
            if (out.empty()) {
                EXPECT_TRUE(m_pool.IsBufferAvailable()) << step;
            }
            continue;
        }
        const bool sameSize = action == 1 && lastSize != 0;
        const uint64_t size = sameSize ? lastSize : sizes(random);
        const bool forecast = m_pool.IsBufferAvailable();
        RingPoolBlock block;
        try {
            block = get(size);
        } catch (const zv::ENoBufferAvailable&) {
            EXPECT_FALSE(sameSize && forecast) << step;
            EXPECT_FALSE(out.empty()) << step;
            continue;
        }
        EXPECT_FALSE(sameSize && !forecast) << step;
        EXPECT_LE(block.offset + block.size, 1000u) << step;
        for (const RingPoolBlock& other : out)
            EXPECT_TRUE(block.offset + block.size <= other.offset || other.offset + other.size <= block.offset) << step;
        out.push_back(block);
        lastSize = size;
        EXPECT_EQ(m_pool.GetUsedBlocks(), static_cast<int>(out.size()));
    }
}

} // namespace

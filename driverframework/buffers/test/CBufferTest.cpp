/*
 * Checks how zv::CBuffer sizes, aligns, counts and releases its memory, and how the heap, user
 * memory and pool block kinds supply it. SizeBuffer adds data offset and alignment slack to the
 * wanted size, and only if the total exceeds what is held does it free the old memory and allocate
 * anew. GetBufferPointer then derives the aligned data address from the raw one. The statistics
 * are static and shared by all buffers, so tests that compare them call ResetCounters first or
 * take a value beforehand.
 */
#include "driverframework/CBuffer.h"

#include "base/Exceptions.h"
#include "driverframework/CMemBlockBuffer.h"
#include "driverframework/CMemBlockPool.h"
#include "driverframework/CPoolBuffer.h"
#include "driverframework/CUserSuppliedBuffer.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Memory at a chosen distance from a 64-byte boundary, so that the aligned address is known.
alignas(64) uint8_t g_arena[512];

// A buffer kind that hands out g_arena + rawOffset and records what it was asked for.
class CArenaBuffer : public zv::CBuffer
{
public:
    // rawOffset is the distance of the raw memory from a 64-byte boundary. pDeleted, if given,
    // must outlive the buffer, because the destructor writes to it.
    CArenaBuffer(int alignment, int alignmentOffset, size_t rawOffset, bool* pDeleted = nullptr)
        : CBuffer(alignment, alignmentOffset), m_rawOffset(rawOffset), m_pDeleted(pDeleted)
    {
    }
    ~CArenaBuffer() override
    {
        // Has to happen here: once the base class destructor runs, a virtual call no longer
        // reaches the Free of this class.
        FreeMemory();
        if (m_pDeleted != nullptr)
            *m_pDeleted = true;
    }
    bool CanAutoDelete() const override { return true; }
    bool IsRingPoolBlock() const override { return false; }

    // The size last passed to Allocate, that is, the total with data offset and alignment slack.
    uint64_t requested = 0;
    // Counts each call of Free, including the one made when no memory is held yet.
    int frees = 0;

protected:
    // Returns the same address for any size and never touches the memory, so tests can ask for
    // sizes far beyond the 512 bytes of the arena.
    void* Allocate(uint64_t size, uint64_t& allocatedSize) override
    {
        requested = size;
        allocatedSize = size;
        return g_arena + m_rawOffset;
    }
    void Free() override { ++frees; }

private:
    size_t m_rawOffset;
    bool* m_pDeleted;
};

// A heap buffer whose heap has run dry.
class CExhaustedPoolBuffer : public zv::CPoolBuffer
{
public:
    using CPoolBuffer::CPoolBuffer;
    size_t requested = 0;

protected:
    // Replaces only the step that fetches heap memory, so the error handling of CPoolBuffer around
    // it is what gets tested.
    void* allocateHeap(size_t size) override
    {
        requested = size;
        return nullptr;
    }
};

// One calculation of the data address. Raw and expected offsets both count from the start of
// g_arena, which lies on a 64-byte boundary.
struct PointerCase
{
    const char* name;
    int alignment;
    // Wanted remainder of the data address modulo the alignment: with 64 and 8 the addresses 8, 72
    // and 136 qualify.
    int alignmentOffset;
    size_t rawOffset;
    int dataOffset;
    size_t expectedOffset;
};

class CBufferPointer : public ::testing::TestWithParam<PointerCase>
{
};

// The data offset is added before rounding up. With alignment 16, raw offset 0 and data offset 20
// the result is 32. With alignment 64 and alignment offset 8, raw offset 0x10 has already passed 8
// and moves on to 72.
TEST_P(CBufferPointer, LandsOnTheNextAlignedAddress)
{
    const PointerCase& c = GetParam();
    CArenaBuffer buffer(c.alignment, c.alignmentOffset, c.rawOffset);
    buffer.SetDataOffset(c.dataOffset);
    ASSERT_TRUE(buffer.SizeBuffer(64));
    EXPECT_EQ(buffer.GetBufferPointer(), g_arena + c.expectedOffset);
}

INSTANTIATE_TEST_SUITE_P(Cases, CBufferPointer,
                         ::testing::Values(PointerCase{"NoAlignment", 0, 0, 0x10, 0, 0x10},
                                           PointerCase{"NoAlignmentWithDataOffset", 0, 0, 0x10, 5, 0x15},
                                           PointerCase{"Align64FromAddressEndingIn0x10", 64, 0, 0x10, 0, 64},
                                           PointerCase{"Align64AlreadyAligned", 64, 0, 64, 0, 64},
                                           PointerCase{"Align64WithAlignmentOffset", 64, 8, 0x10, 0, 72},
                                           PointerCase{"AlignmentOffsetAlreadyMet", 64, 8, 8, 0, 8},
                                           PointerCase{"DataOffsetMovesPastBoundary", 16, 0, 0, 20, 32},
                                           PointerCase{"Align1", 1, 0, 0x13, 0, 0x13}),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameter is an alignment that is not a positive power of two.
class CBufferInvalidAlignment : public ::testing::TestWithParam<int>
{
};

// Neither the constructor nor SizeBuffer rejects the alignment; the exception comes when the
// address is calculated. The raw pointer needs no alignment and stays available.
TEST_P(CBufferInvalidAlignment, ThrowsWhenTheDataAddressIsAskedFor)
{
    CArenaBuffer buffer(GetParam(), 0, 0);
    buffer.SizeBuffer(16);
    try {
        buffer.GetBufferPointer();
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "align: Invalid alignment");
    }
    EXPECT_EQ(buffer.GetRawPointer(), g_arena);
}

INSTANTIATE_TEST_SUITE_P(Cases, CBufferInvalidAlignment, ::testing::Values(48, 3, -64), [](const auto& info) {
    // A test name may not contain a minus sign, so -64 becomes Minus64.
    return info.param < 0 ? "Minus" + std::to_string(-info.param) : std::to_string(info.param);
});

// 1000 bytes + data offset 10 + slack 63 = 1073. A slack of alignment - 1 is enough to reach the
// next boundary from any raw address.
TEST(CBuffer, SizeBufferAddsDataOffsetAndAlignmentSlack)
{
    CArenaBuffer buffer(64, 0, 0);
    buffer.SetDataOffset(10);
    EXPECT_TRUE(buffer.SizeBuffer(1000));
    EXPECT_EQ(buffer.requested, 1073u);
    EXPECT_EQ(buffer.GetAllocatedSize(), 1073u);
}

// Sizes whose total with data offset and alignment slack passes 2^64. The unchecked sum wrapped around to a few
// bytes: the buffer took or kept far less memory than asked for.
struct OverflowCase
{
    const char* name;
    int alignment;
    int dataOffset;
    uint64_t size;
    // The largest size that still fits: UINT64_MAX - data offset - (alignment - 1). For alignment
    // 16 and data offset 1 this is UINT64_MAX - 16.
    uint64_t have;
};

class CBufferOverflow : public ::testing::TestWithParam<OverflowCase>
{
};

// The size is checked before the old memory is given up, so pointer, allocated size and
// reallocation count all stay as they were. Both buffer kinds run through the same steps, since
// the check does not depend on where the memory comes from.
TEST_P(CBufferOverflow, ThrowsNamingTheSizeAndKeepsTheMemory)
{
    const OverflowCase& c = GetParam();
    std::vector<uint8_t> memory(100);
    zv::CUserSuppliedBuffer user(memory.data(), memory.size());
    zv::CPoolBuffer heap(c.alignment);
    for (zv::CBuffer* pBuffer : {static_cast<zv::CBuffer*>(&user), static_cast<zv::CBuffer*>(&heap)}) {
        pBuffer->SetAlignment(c.alignment);
        // Gives the buffer something to lose. With the largest slack this asks for 10 + 63 = 73
        // bytes, which the 100 bytes of user memory can hold.
        ASSERT_TRUE(pBuffer->SizeBuffer(10));
        pBuffer->SetDataOffset(c.dataOffset);
        void* const pRaw = pBuffer->GetRawPointer();
        const uint64_t allocated = pBuffer->GetAllocatedSize();
        const int reallocations = zv::CBuffer::GetReallocationCount();
        try {
            pBuffer->SizeBuffer(c.size);
            ADD_FAILURE() << "no exception";
        } catch (const zv::EMaxBufferSizeExceeded& e) {
            EXPECT_EQ(e.getErrorString(), "Too much memory requested. Wanted: " + std::to_string(c.size) +
                                              ", have: " + std::to_string(c.have));
        }
        EXPECT_EQ(pBuffer->GetRawPointer(), pRaw);
        EXPECT_EQ(pBuffer->GetAllocatedSize(), allocated);
        EXPECT_EQ(zv::CBuffer::GetReallocationCount(), reallocations);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CBufferOverflow,
                         ::testing::Values(OverflowCase{"AlignmentSlack", 64, 0, UINT64_MAX - 10, UINT64_MAX - 63},
                                           OverflowCase{"SlackOfEight", 8, 0, UINT64_MAX - 5, UINT64_MAX - 7},
                                           OverflowCase{"DataOffset", 0, 10, UINT64_MAX - 5, UINT64_MAX - 10},
                                           OverflowCase{"DataOffsetAndSlack", 16, 1, UINT64_MAX - 15, UINT64_MAX - 16}),
                         [](const auto& info) { return std::string(info.param.name); });

// UINT64_MAX - 64 + data offset 1 + slack 63 is exactly UINT64_MAX, so the sum must pass the
// overflow check.
TEST(CBuffer, LargestSizeThatFitsIsStillAskedFor)
{
    CArenaBuffer buffer(64, 0, 0);
    buffer.SetDataOffset(1);
    EXPECT_TRUE(buffer.SizeBuffer(UINT64_MAX - 64));
    EXPECT_EQ(buffer.requested, UINT64_MAX);
}

// A negative offset put the data address before the memory the buffer holds.
TEST(CBuffer, NegativeDataOffsetIsRefused)
{
    CArenaBuffer buffer(0, 0, 0x10);
    buffer.SetDataOffset(4);
    try {
        buffer.SetDataOffset(-8);
        FAIL() << "no exception";
    } catch (const zv::EInternalError& e) {
        EXPECT_EQ(e.getErrorCode(), -2124);
        EXPECT_EQ(e.getErrorString(), "SetDataOffset: negative data offset(-8)");
    }
    // The refused call leaves the earlier offset in force, so the data address is 0x10 + 4 = 0x14.
    EXPECT_EQ(buffer.GetDataOffset(), 4);
    ASSERT_TRUE(buffer.SizeBuffer(16));
    EXPECT_EQ(buffer.GetBufferPointer(), g_arena + 0x14);
}

// The return value tells whether memory was newly allocated. A smaller or equal request keeps the
// memory and its allocated size.
TEST(CBuffer, SizeBufferOnlyGrows)
{
    zv::CBuffer::ResetCounters();
    CArenaBuffer buffer(0, 0, 0);
    ASSERT_TRUE(buffer.SizeBuffer(1000));
    EXPECT_FALSE(buffer.SizeBuffer(1000));
    EXPECT_FALSE(buffer.SizeBuffer(10));
    EXPECT_EQ(buffer.GetAllocatedSize(), 1000u);
    EXPECT_EQ(zv::CBuffer::GetReallocationCount(), 1);

    // The data offset counts towards the total: the same 1000 bytes now need 1001 and no longer
    // fit.
    buffer.SetDataOffset(1);
    EXPECT_TRUE(buffer.SizeBuffer(1000));
    EXPECT_EQ(buffer.GetAllocatedSize(), 1001u);
    EXPECT_EQ(zv::CBuffer::GetReallocationCount(), 2);
    // Free runs before each of the two allocations, also before the first one.
    EXPECT_EQ(buffer.frees, 2);
}

// The total holds the current bytes of all buffers: 100 + 50 = 150. Growing the first to 300
// replaces its share and gives 350, and freeing it leaves 50. The number of created instances does
// not fall when buffers are destroyed.
TEST(CBuffer, StatisticsFollowAllocationsAndInstances)
{
    zv::CBuffer::ResetCounters();
    {
        CArenaBuffer first(0, 0, 0);
        CArenaBuffer second(0, 0, 0);
        first.SizeBuffer(100);
        second.SizeBuffer(50);
        EXPECT_EQ(zv::CBuffer::GetTotalAllocatedBytes(), 150u);
        EXPECT_EQ(zv::CBuffer::GetInstanceCount(), 2);
        first.SizeBuffer(300);
        EXPECT_EQ(zv::CBuffer::GetTotalAllocatedBytes(), 350u);
        first.FreeMemory();
        EXPECT_EQ(zv::CBuffer::GetTotalAllocatedBytes(), 50u);
        EXPECT_EQ(first.GetRawPointer(), nullptr);
        EXPECT_EQ(first.GetAllocatedSize(), 0u);
    }
    EXPECT_EQ(zv::CBuffer::GetTotalAllocatedBytes(), 0u);
    EXPECT_EQ(zv::CBuffer::GetInstanceCount(), 0);
    EXPECT_EQ(zv::CBuffer::GetCreatedInstanceCount(), 2);
}

// The reset sets the total to 0 while the buffer still holds 100 bytes. Subtracting them on
// release would wrap the unsigned total around without the clamp.
TEST(CBuffer, TotalBytesClampAtZeroAfterReset)
{
    CArenaBuffer buffer(0, 0, 0);
    buffer.SizeBuffer(100);
    zv::CBuffer::ResetCounters();
    buffer.FreeMemory();
    EXPECT_EQ(zv::CBuffer::GetTotalAllocatedBytes(), 0u);
}

// Release returns true when it has deleted the buffer, and the pointer must not be used after
// that. This is why the deletion is observed through a flag outside the object.
TEST(CBuffer, ReleaseDeletesAnAutoDeleteBufferAtItsLastLock)
{
    bool deleted = false;
    auto* pBuffer = new CArenaBuffer(0, 0, 0, &deleted);
    pBuffer->SetAutoDelete(true);
    pBuffer->Lock();
    pBuffer->Lock();
    EXPECT_FALSE(pBuffer->Release());
    EXPECT_FALSE(deleted);
    EXPECT_EQ(pBuffer->GetLockCount(), 1);
    EXPECT_TRUE(pBuffer->Release());
    EXPECT_TRUE(deleted);
}

// A lock count of 0 already counts as the last lock, so a buffer that was never locked is deleted
// by its first Release.
TEST(CBuffer, ReleaseWithoutLocksDeletesAnAutoDeleteBuffer)
{
    bool deleted = false;
    auto* pBuffer = new CArenaBuffer(0, 0, 0, &deleted);
    pBuffer->SetAutoDelete(true);
    EXPECT_TRUE(pBuffer->Release());
    EXPECT_TRUE(deleted);
}

// The second Release finds no lock left, and the count stays at 0 instead of turning negative.
TEST(CBuffer, ReleaseKeepsABufferWithoutAutoDelete)
{
    CArenaBuffer buffer(0, 0, 0);
    buffer.Lock();
    EXPECT_FALSE(buffer.Release());
    EXPECT_FALSE(buffer.Release());
    EXPECT_EQ(buffer.GetLockCount(), 0);
}

// 1000 + 63 = 1063 bytes. The slack guarantees that 1000 bytes fit behind the aligned address,
// wherever the heap block begins.
TEST(CPoolBuffer, AlignedBufferAsksTheHeapForTheSlack)
{
    zv::CPoolBuffer buffer(64);
    EXPECT_TRUE(buffer.SizeBuffer(1000));
    EXPECT_EQ(buffer.GetAllocatedSize(), 1063u);
    ASSERT_NE(buffer.GetRawPointer(), nullptr);
    uint8_t* pData = buffer.GetBufferPointer();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pData) % 64, 0u);
    const auto* pRaw = static_cast<uint8_t*>(buffer.GetRawPointer());
    EXPECT_GE(pData, pRaw);
    EXPECT_LE(pData + 1000, pRaw + buffer.GetAllocatedSize());
    // The whole image is writable (ASan reports a write outside the allocation).
    for (size_t i = 0; i < 1000; ++i)
        pData[i] = static_cast<uint8_t>(i);
}

// The message names the full request of 1063 bytes, not the 1000 the caller asked for. The failed
// request must not enter the byte total.
TEST(CPoolBuffer, FailedHeapAllocationThrowsAndLeavesTheBufferEmpty)
{
    zv::CBuffer::ResetCounters();
    CExhaustedPoolBuffer buffer(64);
    try {
        buffer.SizeBuffer(1000);
        FAIL() << "no exception";
    } catch (const zv::EBuffer& e) {
        EXPECT_EQ(e.getErrorCode(), -4052);
        EXPECT_EQ(e.getErrorString(), "Too much memory requested. Wanted: 1063, have: 0");
    }
    EXPECT_EQ(buffer.requested, 1063u);
    EXPECT_EQ(buffer.GetRawPointer(), nullptr);
    EXPECT_EQ(buffer.GetAllocatedSize(), 0u);
    EXPECT_EQ(zv::CBuffer::GetTotalAllocatedBytes(), 0u);
}

// With no offset or slack the total of 0 does not exceed the 0 bytes held, so nothing is allocated
// and the pointer stays null.
TEST(CPoolBuffer, SizeZeroNeedsNoMemory)
{
    zv::CPoolBuffer buffer(0);
    EXPECT_FALSE(buffer.SizeBuffer(0));
    EXPECT_EQ(buffer.GetRawPointer(), nullptr);
}

TEST(CPoolBuffer, ReportsItsKind)
{
    zv::CPoolBuffer buffer(0);
    EXPECT_TRUE(buffer.CanAutoDelete());
    EXPECT_FALSE(buffer.IsRingPoolBlock());
    buffer.SetAutoDelete(true);
    EXPECT_TRUE(buffer.IsAutoDelete());
}

TEST(CUserSuppliedBuffer, HandsOutTheUserMemory)
{
    std::vector<uint8_t> memory(1000);
    zv::CUserSuppliedBuffer buffer(memory.data(), memory.size());
    EXPECT_TRUE(buffer.SizeBuffer(1000));
    EXPECT_EQ(buffer.GetRawPointer(), memory.data());
    EXPECT_EQ(buffer.GetBufferPointer(), memory.data());
}

// Unlike a size that overflows, this request passes the size calculation and fails in the
// allocation. The 500 bytes held before are already given up by then, so the buffer ends up empty.
TEST(CUserSuppliedBuffer, TooSmallMemoryThrowsAndLeavesTheBufferEmpty)
{
    std::vector<uint8_t> memory(1000);
    zv::CUserSuppliedBuffer buffer(memory.data(), memory.size());
    ASSERT_TRUE(buffer.SizeBuffer(500));
    try {
        buffer.SizeBuffer(1001);
        FAIL() << "no exception";
    } catch (const zv::EMaxBufferSizeExceeded& e) {
        EXPECT_EQ(e.getErrorCode(), -4052);
        EXPECT_EQ(e.getErrorString(), "Too much memory requested. Wanted: 1001, have: 1000");
    }
    EXPECT_EQ(buffer.GetRawPointer(), nullptr);
    EXPECT_EQ(buffer.GetAllocatedSize(), 0u);
}

// SetAutoDelete has no effect on a kind whose CanAutoDelete is false. The buffer here lives on the
// stack, so a delete in Release would be fatal.
TEST(CUserSuppliedBuffer, NeverDeletesItself)
{
    std::vector<uint8_t> memory(16);
    zv::CUserSuppliedBuffer buffer(memory.data(), memory.size());
    EXPECT_FALSE(buffer.CanAutoDelete());
    buffer.SetAutoDelete(true);
    EXPECT_FALSE(buffer.IsAutoDelete());
    buffer.Lock();
    EXPECT_FALSE(buffer.Release());
    EXPECT_FALSE(buffer.Release());
}

// Bears the same name as the class under test, which the tests therefore write as
// zv::CMemBlockBuffer.
class CMemBlockBuffer : public ::testing::Test
{
protected:
    // 10000 bytes in blocks of 3000 give three blocks; the remaining 1000 bytes are not used.
    void SetUp() override { ASSERT_EQ(m_pool.Init(m_memory.data(), 10000, 3000), 0); }

    // Declared before the pool so that it is destroyed after it: the pool's blocks lie in this
    // memory.
    std::vector<uint8_t> m_memory = std::vector<uint8_t>(10000);
    zv::CMemBlockPool m_pool;
};

TEST_F(CMemBlockBuffer, TakesABlockAndGivesItBack)
{
    {
        zv::CMemBlockBuffer buffer(&m_pool, 0, 0, false);
        EXPECT_FALSE(buffer.HoldsBlock());
        EXPECT_TRUE(buffer.SizeBuffer(2000));
        EXPECT_TRUE(buffer.HoldsBlock());
        EXPECT_EQ(buffer.GetRawPointer(), m_memory.data());
        // The buffer gets a whole block, so its allocated size is the block size and not the 2000
        // bytes asked for.
        EXPECT_EQ(buffer.GetAllocatedSize(), 3000u);
        EXPECT_EQ(m_pool.GetUsedBlocks(), 1);
        // A block of 3000 bytes holds the next 1000 as well.
        EXPECT_FALSE(buffer.SizeBuffer(3000));
        buffer.FreeMemory();
        EXPECT_FALSE(buffer.HoldsBlock());
        EXPECT_EQ(m_pool.GetUsedBlocks(), 0);
        // Takes a block again so that the end of the scope shows the destructor giving it back.
        buffer.SizeBuffer(100);
    }
    EXPECT_EQ(m_pool.GetUsedBlocks(), 0);
    EXPECT_EQ(m_pool.GetUsedBytes(), 0u);
}

// The block held is returned to the pool before the larger request is tried. 3001 bytes exceed the
// block size and throw, which leaves the buffer with nothing and the pool with no used block.
TEST_F(CMemBlockBuffer, PoolErrorsLeaveTheBufferWithoutBlock)
{
    zv::CMemBlockBuffer buffer(&m_pool, 0, 0, false);
    ASSERT_TRUE(buffer.SizeBuffer(3000));
    EXPECT_THROW(buffer.SizeBuffer(3001), zv::EMaxBufferSizeExceeded);
    EXPECT_FALSE(buffer.HoldsBlock());
    EXPECT_EQ(buffer.GetRawPointer(), nullptr);
    EXPECT_EQ(m_pool.GetUsedBlocks(), 0);
}

// Three buffers take all three blocks, however few bytes they ask for. Destroying one returns its
// block, and the buffer that failed before can then be sized without being created again.
TEST_F(CMemBlockBuffer, ExhaustedPoolThrowsNoBufferAvailable)
{
    std::vector<std::unique_ptr<zv::CMemBlockBuffer>> buffers;
    for (int i = 0; i < 3; ++i) {
        buffers.push_back(std::make_unique<zv::CMemBlockBuffer>(&m_pool, 0, 0, false));
        buffers.back()->SizeBuffer(10);
    }
    zv::CMemBlockBuffer extra(&m_pool, 0, 0, false);
    EXPECT_THROW(extra.SizeBuffer(10), zv::ENoBufferAvailable);
    EXPECT_FALSE(extra.HoldsBlock());
    buffers.pop_back();
    EXPECT_TRUE(extra.SizeBuffer(10));
}

TEST_F(CMemBlockBuffer, ReportsTheRingFlag)
{
    EXPECT_TRUE(zv::CMemBlockBuffer(&m_pool, 0, 0, true).IsRingPoolBlock());
    EXPECT_FALSE(zv::CMemBlockBuffer(&m_pool, 0, 0, false).IsRingPoolBlock());
    EXPECT_TRUE(zv::CMemBlockBuffer(&m_pool, 0, 0, false).CanAutoDelete());
}

} // namespace

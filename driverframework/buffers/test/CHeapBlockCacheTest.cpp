/*
 * Checks that heap memory given back is handed out again for the next request of the same size,
 * both through the buffers of a CMemMGR and directly on a CHeapBlockCache. The manager tests build
 * their buffers with installedBuffer; such a buffer deletes itself on Release, and its block then
 * shows up in the cache behind GetHeapBlocks. The direct tests call take and give themselves and
 * read the kept count and bytes afterwards. The last test runs take and give from several threads
 * at once.
 */
#include "driverframework/CHeapBlockCache.h"

#include "driverframework/CImageLayout2D.h"
#include "driverframework/CMemMGR.h"
#include "memMGRTestLog.h"

#include <barrier>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using zv::test::CRecordingLogWriter;

constexpr uint64_t kFrameBytes = 64 * 1024;

// A heap buffer of the manager, sized and locked for deletion on its last release, as an installation leaves it.
zv::CBuffer* installedBuffer(zv::CMemMGR& manager, uint64_t size)
{
    // The unique_ptr must let go here, since the buffer will delete itself; a smart pointer still
    // holding it would delete it a second time.
    zv::CBuffer* pBuffer = manager.CreateBuffer(zv::CMemMGR::kMemoryModeHeap).release();
    // This is the lock that the later Release takes back; auto delete acts when the last lock
    // goes.
    pBuffer->Lock();
    pBuffer->SizeBuffer(size);
    pBuffer->SetAutoDelete(true);
    return pBuffer;
}

TEST(CHeapBlockCache, BufferFreedAtItsLastUnlockLeavesItsMemoryForTheNextOfTheSameSize)
{
    CRecordingLogWriter log;
    zv::CMemMGR manager(log);
    manager.SetHeapBlockCapacity(4);
    zv::CBuffer* pFirst = installedBuffer(manager, kFrameBytes);
    void* const pMemory = pFirst->GetRawPointer();
    // From here on pFirst dangles, so only the address saved in pMemory may be compared.
    EXPECT_TRUE(pFirst->Release());
    // Another allocation of the size in between: the plain heap would hand it the block just freed.
    std::unique_ptr<uint8_t[]> pOther(new uint8_t[kFrameBytes]);
    zv::CBuffer* pNext = installedBuffer(manager, kFrameBytes);
    EXPECT_EQ(pNext->GetRawPointer(), pMemory);
    // Only idle blocks count as kept: the reused block left the cache when pNext took it.
    EXPECT_EQ(manager.GetHeapBlocks().getKeptCount(), 0u);
    EXPECT_TRUE(pNext->Release());
    EXPECT_EQ(manager.GetHeapBlocks().getKeptCount(), 1u);
}

TEST(CHeapBlockCache, KeepsAtMostItsCapacityAndNothingWithoutOne)
{
    for (const size_t capacity : {size_t{0}, size_t{1}, size_t{3}}) {
        SCOPED_TRACE(capacity);
        zv::CHeapBlockCache cache(capacity);
        std::vector<uint8_t*> blocks;
        // All five blocks are out at once. Giving each one back before the next take would reuse a
        // single block, and the capacity would never be reached.
        for (int i = 0; i < 5; ++i)
            blocks.push_back(cache.take(kFrameBytes));
        for (uint8_t* pBlock : blocks)
            cache.give(pBlock, kFrameBytes);
        EXPECT_EQ(cache.getKeptCount(), capacity);
        EXPECT_EQ(cache.getKeptBytes(), capacity * kFrameBytes);
    }
}

TEST(CHeapBlockCache, GivesBlocksOfASizeNoLongerAskedForBackToTheHeap)
{
    zv::CHeapBlockCache cache(2);
    cache.give(cache.take(kFrameBytes), kFrameBytes);
    ASSERT_EQ(cache.getKeptCount(), 1u);
    // The sizes change: frames of another size go round.
    for (int i = 0; i < 5; ++i)
        cache.give(cache.take(2 * kFrameBytes), 2 * kFrameBytes);
    // The capacity of 2 has room for one block of either size, so a count of 1 shows that the old
    // 65536-byte block was dropped for its size and not for lack of space.
    EXPECT_EQ(cache.getKeptCount(), 1u);
    EXPECT_EQ(cache.getKeptBytes(), 2 * kFrameBytes);
    // A block of a size never taken from the cache is not kept either.
    cache.give(new uint8_t[16], 16);
    EXPECT_EQ(cache.getKeptBytes(), 2 * kFrameBytes);
}

TEST(CHeapBlockCache, NewCapacityAndClearFreeWhatIsKept)
{
    zv::CHeapBlockCache cache(2);
    cache.give(cache.take(kFrameBytes), kFrameBytes);
    // Even a larger capacity empties the cache: the block kept under 2 is gone under 3.
    cache.setCapacity(3);
    EXPECT_EQ(cache.getKeptCount(), 0u);
    cache.give(cache.take(kFrameBytes), kFrameBytes);
    cache.clear();
    EXPECT_EQ(cache.getKeptCount(), 0u);
    EXPECT_EQ(cache.getCapacity(), 3u);
}

TEST(CHeapBlockCache, BufferOutlivingTheManagerFreesItsMemory)
{
    zv::CBuffer* pBuffer = nullptr;
    {
        CRecordingLogWriter log;
        zv::CMemMGR manager(log);
        manager.SetHeapBlockCapacity(4);
        zv::CBuffer* pKept = installedBuffer(manager, kFrameBytes);
        // The block released here is the one the next buffer takes over, so pBuffer leaves the
        // scope with recycled memory whose manager and log no longer exist.
        pKept->Release();
        pBuffer = installedBuffer(manager, kFrameBytes);
    }
    // The leak check of the sanitizer build sees the block kept or lost here.
    std::memset(pBuffer->GetRawPointer(), 0x5A, kFrameBytes);
    EXPECT_TRUE(pBuffer->Release());
}

TEST(CHeapBlockCache, ContendersNeverGetOneBlockTwice)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 2000;
    zv::CHeapBlockCache cache(4);
    std::barrier start(kThreads);
    // Each thread writes only its own element, and the main thread reads them after the joins, so
    // plain ints are enough.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            // Three threads compete for each size. A 256-byte block handed to a thread asking for
            // 512 would be overrun.
            const size_t size = t % 2 == 0 ? 256 : 512;
            for (int i = 0; i < kRounds; ++i) {
                uint8_t* pBlock = cache.take(size);
                // The thread number serves as a stamp: if a second thread held the same block, its
                // number could show up in the check below.
                std::memset(pBlock, t, size);
                for (size_t b = 0; b < size; ++b) {
                    if (pBlock[b] != t) {
                        ++failures[t];
                        break;
                    }
                }
                cache.give(pBlock, size);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    // Up to six blocks can be out together, but no more than four may stay behind.
    EXPECT_LE(cache.getKeptCount(), 4u);
}

} // namespace

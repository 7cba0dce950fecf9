#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zv {

// Heap blocks that heap buffers gave back, kept for the next buffer of the same byte count, so that a chain which
// frees and installs a buffer of one size per frame does not get fresh pages from the system every frame.
//
// At most the capacity's number of blocks are kept; a block of a size that no take has asked for during the last
// 2 * capacity takes goes back to the heap, so that blocks of sizes no longer in use do not stay. Any thread.
class CHeapBlockCache
{
public:
    explicit CHeapBlockCache(size_t capacity = 0);
    ~CHeapBlockCache();
    CHeapBlockCache(const CHeapBlockCache&) = delete;
    CHeapBlockCache& operator=(const CHeapBlockCache&) = delete;

    // A block of exactly size bytes (> 0), kept or new from the heap; null when the heap has none. The caller owns
    // it and hands it to give or frees it with delete[] as uint8_t.
    uint8_t* take(size_t size);
    // Keeps the block of size bytes that take returned, or frees it; pBlock may be null.
    void give(uint8_t* pBlock, size_t size) noexcept;
    // Frees what is kept and keeps at most capacity blocks from now on (0: none).
    void setCapacity(size_t capacity);
    // Frees what is kept.
    void clear();

    size_t getCapacity() const;
    size_t getKeptCount() const;
    uint64_t getKeptBytes() const;

private:
    struct Block
    {
        uint8_t* pMemory;
        size_t size;
    };
    struct SizeUse
    {
        size_t size;
        uint64_t lastTake;
    };

    bool isStaleLocked(size_t size) const;
    // Frees the blocks of stale sizes and forgets the sizes that are neither kept nor recent.
    void dropStaleLocked();

    // Guards every field below.
    mutable std::mutex m_lock;
    size_t m_capacity;
    // Oldest first.
    std::vector<Block> m_blocks;
    // The take count when each size was last asked for.
    std::vector<SizeUse> m_uses;
    uint64_t m_takeCount = 0;
};

} // namespace zv

#pragma once

#include "driverframework/CCircularQueue.h"
#include "driverframework/CMemPool.h"

#include <vector>

namespace zv {

// Cuts its memory area into equal blocks and hands them out first in, first out: the block returned
// longest ago goes first, at start in the order 0, 1, 2, ... Block i starts at base + i * block size.
// Only Init allocates (the bookkeeping of its blocks); handing blocks out and taking them back never do.
class CMemBlockPool : public CMemPool
{
public:
    // Prepares floor(size / blockSize) blocks over size bytes at pBase (none when blockSize > size).
    // Returns -1 and changes nothing when blockSize < 1, size < 0 or a block is still handed out; else 0.
    int Init(void* pBase, int size, int blockSize);

    // Throws EMaxBufferSizeExceeded when size exceeds the block size, ENoBufferAvailable when every block
    // is out; allocatedSize is the block size.
    void GetBlock(uint64_t& blockID, uint64_t size, uint64_t& allocatedSize, void*& pAddress) override;
    // A block already free is ignored; an id that names no block throws std::out_of_range.
    void FreeBlock(uint64_t blockID) override;
    bool IsRingPool() const override { return false; }
    bool IsMaxSizeExceeded(uint64_t size) const override;
    bool IsBufferAvailable() const override;

    uint64_t GetBlockSize() const;
    size_t GetBlockCount() const;

private:
    // Ids of the free blocks, the next one to hand out at the front; room for every block.
    CCircularQueue<uint64_t> m_freeQueue;
    // One flag per block: set while the block is free.
    std::vector<bool> m_freeFlags;
    uint64_t m_blockSize = 0;
};

} // namespace zv

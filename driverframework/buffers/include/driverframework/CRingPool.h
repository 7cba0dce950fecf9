#pragma once

#include "driverframework/CCircularQueue.h"
#include "driverframework/CMemPool.h"

#include <cstddef>

namespace zv {

// Hands out blocks of any size one after another around its memory area and reuses the memory oldest first; a
// block that would reach the end of the area starts at offset 0 instead. A block returned before an older one is
// marked released and its memory comes back together with the oldest. Only Init allocates (the bookkeeping of
// the blocks out); handing blocks out and taking them back never do.
class CRingPool : public CMemPool
{
public:
    // Blocks out at one time at most (the bookkeeping's capacity, fixed in Init); fewer in an area of fewer
    // bytes.
    static constexpr size_t kMaxBlockCount = 4096;

    // Takes over size bytes at pBase and starts empty. Blocks still out are forgotten: their later returns are
    // ignored, since block ids keep counting up.
    void Init(void* pBase, uint64_t size);

    // Throws EMaxBufferSizeExceeded for a size above the area's, ENoBufferAvailable when the block would overlap
    // memory not yet reused or kMaxBlockCount blocks are out; a refused request changes nothing. EInternalMemBlock
    // for an area of 0 bytes, and when more bytes would be out than the area holds (that request consumes a
    // block id).
    void GetBlock(uint64_t& blockID, uint64_t size, uint64_t& allocatedSize, void*& pAddress) override;
    // The oldest block out comes back at once, with every block behind it that was released before; any other
    // block out is marked released. Unknown ids and repeated returns are ignored. Used bytes and blocks count the
    // blocks not yet returned.
    void FreeBlock(uint64_t blockID) override;
    bool IsRingPool() const override { return true; }
    bool IsMaxSizeExceeded(uint64_t size) const override;
    // Whether a block of the size granted last would be granted now; changes nothing.
    bool IsBufferAvailable() const override;

    uint64_t GetWritePosition() const;
    uint64_t GetReadPosition() const;
    int GetWrapCount() const;

private:
    struct Block
    {
        uint64_t id = 0;
        uint64_t offset = 0;
        uint64_t size = 0;
        // Returned while an older block was still out.
        bool isReleased = false;
    };

    // Takes the oldest block off the ring and moves the read position behind it.
    void popOldest();

    // Offset where the next block starts.
    uint64_t m_writePosition = 0;
    // Offset just behind the block reused last.
    uint64_t m_readPosition = 0;
    // 0 while the blocks out lie in one piece from the read position on, 1 once the writer has wrapped to
    // the start of the area ahead of the reader.
    int32_t m_wrapCount = 0;
    uint64_t m_nextBlockID = 0;
    uint64_t m_lastBlockSize = 0;
    // Blocks whose memory is not reused yet, oldest first.
    CCircularQueue<Block> m_blocksInUse;
};

} // namespace zv

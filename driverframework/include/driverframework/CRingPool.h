#pragma once

#include "driverframework/CMemPool.h"

#include <deque>

namespace zv {

// Hands out blocks of any size one after another around its memory area and takes them back oldest first
// only; a block that would reach the end of the area starts at offset 0 instead.
class CRingPool : public CMemPool
{
public:
    // Takes over size bytes at pBase and starts empty. Blocks still out are forgotten: their later returns
    // are ignored, since block ids keep counting up.
    void Init(void* pBase, uint64_t size);

    // Throws ENoBufferAvailable when the block would overlap blocks still out; a refused request changes
    // nothing. EInternalMemBlock when more bytes would be out than the area holds (also for an area of 0
    // bytes); that request consumes a block id.
    void GetBlock(uint64_t& blockID, uint64_t size, uint64_t& allocatedSize, void*& pAddress) override;
    // Only the oldest block out is taken back; any other id is ignored.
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
        uint64_t id;
        uint64_t offset;
        uint64_t size;
    };

    // Offset where the next block starts.
    uint64_t m_writePosition = 0;
    // Offset just behind the block returned last.
    uint64_t m_readPosition = 0;
    // 0 while the blocks out lie in one piece from the read position on, 1 once the writer has wrapped to
    // the start of the area ahead of the reader.
    int32_t m_wrapCount = 0;
    uint64_t m_nextBlockID = 0;
    uint64_t m_lastBlockSize = 0;
    // Blocks out, oldest first.
    std::deque<Block> m_blocksInUse;
};

} // namespace zv

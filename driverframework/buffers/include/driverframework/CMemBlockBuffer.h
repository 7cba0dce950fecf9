#pragma once

#include "driverframework/CBuffer.h"

namespace zv {

class CMemPool;

// A buffer that holds one block of a pool of the image memory manager (block pool or ring pool).
class CMemBlockBuffer : public CBuffer
{
public:
    // pPool is not owned and must outlive the buffer. ringPoolBlock tells the buffer stage that the block
    // has to be copied out (ring blocks come back oldest first only).
    CMemBlockBuffer(CMemPool* pPool, int alignment, int alignmentOffset, bool ringPoolBlock);
    ~CMemBlockBuffer() override;

    bool CanAutoDelete() const override { return true; }
    bool IsRingPoolBlock() const override { return m_ringPoolBlock; }

    // Valid while the buffer holds a block.
    uint64_t GetBlockID() const { return m_blockID; }
    bool HoldsBlock() const { return m_holdsBlock; }

protected:
    // Takes a block of the pool; the errors of the pool (ENoBufferAvailable, EInternalMemBlock,
    // EMaxBufferSizeExceeded) propagate and the buffer holds no block then.
    void* Allocate(uint64_t size, uint64_t& allocatedSize) override;
    // Gives the block back, if one is held.
    void Free() override;

private:
    CMemPool* m_pPool;
    uint64_t m_blockID = 0;
    bool m_holdsBlock = false;
    bool m_ringPoolBlock;
};

} // namespace zv

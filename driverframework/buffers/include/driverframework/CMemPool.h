#pragma once

#include "osAbstraction/CCriticalSection.h"

#include <cstdint>

namespace zv {

// A pool of blocks cut from one memory area that the image memory manager hands in. The pool never owns
// the area. Every operation may be called from any thread; each pool serialises them with its own lock.
class CMemPool
{
public:
    CMemPool() = default;
    virtual ~CMemPool() = default;
    CMemPool(const CMemPool&) = delete;
    CMemPool& operator=(const CMemPool&) = delete;

    // Hands out a block of at least size bytes: its id, its byte count and its address. Throws
    // ENoBufferAvailable (no block free, or the pool is closed), EMaxBufferSizeExceeded (size larger than a
    // block) or EInternalMemBlock (bookkeeping inconsistent); the outputs are untouched then. Never allocates.
    virtual void GetBlock(uint64_t& blockID, uint64_t size, uint64_t& allocatedSize, void*& pAddress) = 0;
    // Takes a block back. Never allocates, so that buffer destructors can call it.
    virtual void FreeBlock(uint64_t blockID) = 0;
    virtual bool IsRingPool() const = 0;
    // True when no block of size bytes can ever be handed out.
    virtual bool IsMaxSizeExceeded(uint64_t size) const = 0;
    // True when a block would be handed out now.
    virtual bool IsBufferAvailable() const = 0;

    uint8_t* GetBase() const;
    uint64_t GetTotalSize() const;
    uint64_t GetUsedBytes() const;
    int GetUsedBlocks() const;

protected:
    // Guards every field of the pool, those of the kinds included. Never held together with another pool's lock.
    mutable CCriticalSection m_lock;
    uint8_t* m_pBase = nullptr;
    uint64_t m_totalSize = 0;
    uint64_t m_usedBytes = 0;
    int32_t m_usedBlocks = 0;
    // Cleared when the image memory manager makes another pool active; set again by Init. A closed pool hands
    // out nothing (ENoBufferAvailable), so a buffer made for it before the switch takes no memory from the area
    // that the other pool now cuts up.
    bool m_isOpen = true;

private:
    friend class CMemMGR;
    // Closes the pool when no byte is out, in one step under the lock; false, and nothing changes, otherwise.
    bool closeIfIdle();
    void reopen();
};

} // namespace zv

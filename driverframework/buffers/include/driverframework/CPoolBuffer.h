#pragma once

#include "driverframework/CBuffer.h"

#include <cstddef>
#include <memory>

namespace zv {

class CHeapBlockCache;

// A buffer whose memory comes from the process heap. It takes nothing from the memory manager's pools. With a
// block cache it takes its memory from the cache and gives it back there.
class CPoolBuffer : public CBuffer
{
public:
    explicit CPoolBuffer(int alignment, std::shared_ptr<CHeapBlockCache> pCache = nullptr);
    ~CPoolBuffer() override;

    bool CanAutoDelete() const override { return true; }
    bool IsRingPoolBlock() const override { return false; }

protected:
    // A size of 0 gives no memory. Throws EMaxBufferSizeExceeded (wanted = size, have = 0) when the heap
    // cannot supply the memory; the buffer is then left empty.
    void* Allocate(uint64_t size, uint64_t& allocatedSize) override;
    void Free() override;

    // The heap behind the buffer: null when the memory cannot be had. Overridden by tests only.
    virtual void* allocateHeap(size_t size);
    virtual void freeHeap(void* pMemory);

private:
    // Shared with the memory manager, which may go before its last buffer.
    std::shared_ptr<CHeapBlockCache> m_pCache;
};

} // namespace zv

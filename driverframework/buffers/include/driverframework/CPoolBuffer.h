#pragma once

#include "driverframework/CBuffer.h"

#include <cstddef>

namespace zv {

// A buffer whose memory comes from the process heap. It takes nothing from the memory manager's pools.
class CPoolBuffer : public CBuffer
{
public:
    explicit CPoolBuffer(int alignment);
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
};

} // namespace zv

#pragma once

#include "driverframework/CBuffer.h"

#include <cstdint>
#include <memory>

namespace zv {

// Where a stage gets a buffer when it must not come from the driver's memory manager (for example a transport
// layer's own buffers): the installation asks it for a new buffer and owns what it returns.
class BufferAllocator
{
public:
    BufferAllocator() = default;
    virtual ~BufferAllocator() = default;
    BufferAllocator(const BufferAllocator&) = delete;
    BufferAllocator& operator=(const BufferAllocator&) = delete;

    // A new buffer for memoryMode, handed to the caller; null when there is none.
    virtual std::unique_ptr<CBuffer> CreateBuffer(int memoryMode) = 0;
};

} // namespace zv

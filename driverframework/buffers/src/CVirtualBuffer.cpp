/*
 * Records the requested size but provides no memory: Allocate reports zero bytes and null, and
 * only a size above the recorded one needs reallocation.
 */
#include "driverframework/CVirtualBuffer.h"

namespace zv {

CVirtualBuffer::CVirtualBuffer(int alignment) : CBuffer(alignment, 0) {}

CVirtualBuffer::~CVirtualBuffer()
{
    FreeMemory();
}

bool CVirtualBuffer::NeedsReallocation(uint64_t totalSize) const
{
    return m_describedSize < totalSize;
}

void* CVirtualBuffer::Allocate(uint64_t size, uint64_t& allocatedSize)
{
    m_describedSize = size;
    allocatedSize = 0;
    return nullptr;
}

} // namespace zv

#include "driverframework/CPoolBuffer.h"

#include <limits>
#include <new>

namespace zv {

CPoolBuffer::CPoolBuffer(int alignment) : CBuffer(alignment, 0) {}

CPoolBuffer::~CPoolBuffer()
{
    FreeMemory();
}

void* CPoolBuffer::Allocate(uint64_t size, uint64_t& allocatedSize)
{
    if (GetRawPointer() != nullptr)
        Free();
    if (size == 0) {
        allocatedSize = 0;
        return nullptr;
    }
    void* pMemory = size <= std::numeric_limits<size_t>::max() ? allocateHeap(static_cast<size_t>(size)) : nullptr;
    if (pMemory == nullptr)
        throw makeMaxBufferSizeExceeded(size, 0);
    allocatedSize = size;
    return pMemory;
}

void CPoolBuffer::Free()
{
    freeHeap(GetRawPointer());
}

void* CPoolBuffer::allocateHeap(size_t size)
{
    return new (std::nothrow) uint8_t[size];
}

void CPoolBuffer::freeHeap(void* pMemory)
{
    delete[] static_cast<uint8_t*>(pMemory);
}

} // namespace zv

/*
 * Buffer whose memory comes from the heap, through a shared block cache if there is one and
 * directly from new[] otherwise.
 */
#include "driverframework/CPoolBuffer.h"

#include <limits>
#include <new>
#include <utility>

#include "driverframework/CHeapBlockCache.h"

namespace zv {

CPoolBuffer::CPoolBuffer(int alignment, std::shared_ptr<CHeapBlockCache> pCache)
    : CBuffer(alignment, 0), m_pCache(std::move(pCache))
{
}

CPoolBuffer::~CPoolBuffer()
{
    // Done here because m_pCache is still alive; it is gone when the base class destructor runs.
    FreeMemory();
}

void* CPoolBuffer::Allocate(uint64_t size, uint64_t& allocatedSize)
{
    if (GetRawPointer() != nullptr)
        Free();
    // An empty request is no error: it gives a null pointer and a size of 0.
    if (size == 0) {
        allocatedSize = 0;
        return nullptr;
    }
    void* pMemory = size <= std::numeric_limits<size_t>::max() ? allocateHeap(static_cast<size_t>(size)) : nullptr;
    // A size beyond size_t and a failed allocation both end here, reported with a limit of 0.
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
    if (m_pCache)
        return m_pCache->take(size);
    return new (std::nothrow) uint8_t[size];
}

void CPoolBuffer::freeHeap(void* pMemory)
{
    // Called while the buffer still reports the byte count of pMemory.
    if (m_pCache)
        m_pCache->give(static_cast<uint8_t*>(pMemory), static_cast<size_t>(GetAllocatedSize()));
    else
        delete[] static_cast<uint8_t*>(pMemory);
}

} // namespace zv

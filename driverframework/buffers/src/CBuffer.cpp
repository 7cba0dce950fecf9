#include "driverframework/CBuffer.h"

#include "base/textHelpers.h"

#include <bit>
#include <limits>
#include <stdexcept>

namespace zv {

std::atomic<int> CBuffer::s_instanceCount{0};
std::atomic<int> CBuffer::s_createdInstanceCount{0};
std::atomic<int> CBuffer::s_reallocationCount{0};
std::atomic<uint64_t> CBuffer::s_totalAllocatedBytes{0};

EMaxBufferSizeExceeded makeMaxBufferSizeExceeded(uint64_t wanted, uint64_t have)
{
    return EMaxBufferSizeExceeded(zv::sprintf("Too much memory requested. Wanted: %zu, have: %zu",
                                              static_cast<size_t>(wanted), static_cast<size_t>(have)));
}

uint64_t addToBufferSize(uint64_t size, uint64_t extra)
{
    uint64_t total = 0;
    if (__builtin_add_overflow(size, extra, &total))
        throw makeMaxBufferSizeExceeded(size, std::numeric_limits<uint64_t>::max() - extra);
    return total;
}

CBuffer::CBuffer(int alignment, int alignmentOffset) : m_alignment(alignment), m_alignmentOffset(alignmentOffset)
{
    ++s_instanceCount;
    ++s_createdInstanceCount;
}

CBuffer::~CBuffer()
{
    // A count made negative by ResetCounters while buffers lived stays where it is.
    int count = s_instanceCount.load();
    while (count >= 0 && !s_instanceCount.compare_exchange_weak(count, count - 1)) {
    }
}

bool CBuffer::NeedsReallocation(uint64_t totalSize) const
{
    return m_allocatedSize < totalSize;
}

void CBuffer::SetAutoDelete(bool autoDelete)
{
    m_autoDelete = autoDelete;
}

uint8_t* CBuffer::GetBufferPointer() const
{
    // Address arithmetic wraps around in 64 bits, so that a buffer without memory still yields an address.
    const uint64_t p = reinterpret_cast<uintptr_t>(m_pRaw) + static_cast<uint64_t>(static_cast<int64_t>(m_dataOffset));
    if (m_alignment == 0)
        return reinterpret_cast<uint8_t*>(p);
    const uint64_t alignment = static_cast<uint64_t>(static_cast<int64_t>(m_alignment));
    if (std::popcount(alignment) != 1)
        throw std::invalid_argument("align: Invalid alignment");
    const uint64_t offset = static_cast<uint64_t>(static_cast<int64_t>(m_alignmentOffset));
    return reinterpret_cast<uint8_t*>(((p + alignment - offset - 1) & ~(alignment - 1)) + offset);
}

void CBuffer::SetDataOffset(int dataOffset)
{
    if (dataOffset < 0)
        throw EInternalError(zv::sprintf("SetDataOffset: negative data offset(%d)", dataOffset));
    m_dataOffset = dataOffset;
}

bool CBuffer::SizeBuffer(uint64_t size)
{
    const uint64_t slack = m_alignment > 0 ? static_cast<uint64_t>(m_alignment - 1) : 0;
    // Both below 2^31: their sum cannot overflow, only the addition of size can.
    const uint64_t total = addToBufferSize(size, static_cast<uint64_t>(m_dataOffset) + slack);
    if (!NeedsReallocation(total))
        return false;
    ++s_reallocationCount;
    FreeMemory();
    uint64_t allocatedSize = 0;
    m_pRaw = Allocate(total, allocatedSize);
    m_allocatedSize = allocatedSize;
    s_totalAllocatedBytes += allocatedSize;
    return true;
}

void CBuffer::FreeMemory()
{
    subtractAllocatedBytes(m_allocatedSize);
    Free();
    m_pRaw = nullptr;
    m_allocatedSize = 0;
}

bool CBuffer::Release()
{
    if (m_lockCount >= 1)
        --m_lockCount;
    if (m_autoDelete && m_lockCount == 0) {
        delete this;
        return true;
    }
    return false;
}

void CBuffer::ResetCounters()
{
    s_instanceCount = 0;
    s_createdInstanceCount = 0;
    s_reallocationCount = 0;
    s_totalAllocatedBytes = 0;
}

void CBuffer::subtractAllocatedBytes(uint64_t bytes)
{
    uint64_t total = s_totalAllocatedBytes.load();
    while (!s_totalAllocatedBytes.compare_exchange_weak(total, total < bytes ? 0 : total - bytes)) {
    }
}

} // namespace zv

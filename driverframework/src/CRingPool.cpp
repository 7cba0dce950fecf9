#include "driverframework/CRingPool.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"

#include <mutex>

namespace zv {

void CRingPool::Init(void* pBase, uint64_t size)
{
    std::scoped_lock lock(m_lock);
    m_pBase = static_cast<uint8_t*>(pBase);
    m_totalSize = size;
    m_usedBytes = 0;
    m_usedBlocks = 0;
    m_writePosition = 0;
    m_readPosition = 0;
    m_wrapCount = 0;
    m_lastBlockSize = 0;
    m_blocksInUse.clear();
}

void CRingPool::GetBlock(uint64_t& blockID, uint64_t size, uint64_t& allocatedSize, void*& pAddress)
{
    std::scoped_lock lock(m_lock);
    // The wrap is worked out on copies and kept only when the block is handed out: a refused request
    // must neither move the writer nor count a wrap, or two refusals would lock the ring up for good.
    uint64_t start = m_writePosition;
    uint64_t end = start + size;
    uint64_t readPosition = m_readPosition;
    int32_t wrapCount = m_wrapCount;
    if (end >= m_totalSize) {
        if (start == readPosition)
            readPosition = 0;
        else
            ++wrapCount;
        start = 0;
        end = size;
    }
    if (!(wrapCount == 0 || (wrapCount == 1 && end <= readPosition)))
        throw ENoBufferAvailable();
    const uint64_t id = m_nextBlockID++;
    if (m_usedBytes + size > m_totalSize)
        throw EInternalMemBlock(
            zv::sprintf("Internal buffer queue error. Current amount of memory used: %zu, requested block size: "
                        "%zu, total memory pool size: %zu",
                        static_cast<size_t>(m_usedBytes), static_cast<size_t>(size), static_cast<size_t>(m_totalSize)));
    m_blocksInUse.push_back(Block{id, start, size});
    m_readPosition = readPosition;
    m_wrapCount = wrapCount;
    m_writePosition = end;
    m_usedBytes += size;
    m_usedBlocks = static_cast<int32_t>(m_blocksInUse.size());
    m_lastBlockSize = size;
    allocatedSize = size;
    pAddress = m_pBase + start;
    blockID = id;
}

void CRingPool::FreeBlock(uint64_t blockID)
{
    std::scoped_lock lock(m_lock);
    if (m_blocksInUse.empty() || m_blocksInUse.front().id != blockID)
        return;
    const Block block = m_blocksInUse.front();
    m_blocksInUse.pop_front();
    m_usedBytes -= block.size;
    m_readPosition = block.offset + block.size;
    if (m_readPosition <= m_writePosition)
        m_wrapCount = 0;
    m_usedBlocks = static_cast<int32_t>(m_blocksInUse.size());
}

bool CRingPool::IsMaxSizeExceeded(uint64_t size) const
{
    std::scoped_lock lock(m_lock);
    return m_totalSize < size;
}

bool CRingPool::IsBufferAvailable() const
{
    std::scoped_lock lock(m_lock);
    const uint64_t w = m_writePosition;
    const uint64_t size = m_lastBlockSize;
    if (w + size < m_totalSize)
        return m_wrapCount == 0 || (m_wrapCount == 1 && w + size <= m_readPosition);
    const int32_t wrapCount = w != m_readPosition ? m_wrapCount + 1 : m_wrapCount;
    const uint64_t readPosition = w == m_readPosition ? 0 : m_readPosition;
    return wrapCount == 0 || (wrapCount == 1 && size <= readPosition);
}

uint64_t CRingPool::GetWritePosition() const
{
    std::scoped_lock lock(m_lock);
    return m_writePosition;
}

uint64_t CRingPool::GetReadPosition() const
{
    std::scoped_lock lock(m_lock);
    return m_readPosition;
}

int CRingPool::GetWrapCount() const
{
    std::scoped_lock lock(m_lock);
    return m_wrapCount;
}

} // namespace zv

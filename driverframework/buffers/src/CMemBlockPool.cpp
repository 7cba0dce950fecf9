/*
 * Cuts one memory area supplied by the caller into equal blocks and hands them out by number.
 * Init() fills a queue with the numbers of the free blocks and keeps one free flag per block;
 * GetBlock() takes a number from the front and FreeBlock() puts it back at the end, so the blocks
 * are used in turn. Queue, flags and usage counts have to agree, which is why each method holds
 * m_lock for its whole body.
 */
#include "driverframework/CMemBlockPool.h"

#include "base/textHelpers.h"
#include "driverframework/CBuffer.h"

#include <cassert>
#include <mutex>
#include <stdexcept>

namespace zv {

int CMemBlockPool::Init(void* pBase, int size, int blockSize)
{
    std::scoped_lock lock(m_lock);
    if (blockSize < 1 || size < 0)
        return -1;
    // Fewer queued numbers than flags means that a block is still out, and its memory must not be
    // cut up again.
    if (m_freeQueue.Size() != m_freeFlags.size())
        return -1;
    m_pBase = static_cast<uint8_t*>(pBase);
    m_totalSize = static_cast<uint64_t>(size);
    m_blockSize = static_cast<uint64_t>(blockSize);
    m_usedBytes = 0;
    m_usedBlocks = 0;
    // A remainder stays unused: 1000 bytes in blocks of 300 give 3 blocks, and the last 100 bytes
    // are not handed out.
    const uint64_t blockCount = m_totalSize / m_blockSize;
    m_freeFlags.assign(blockCount, true);
    m_freeQueue.Reset(blockCount);
    for (uint64_t i = 0; i < blockCount; ++i)
        m_freeQueue.PushBack(i);
    m_isOpen = true;
    return 0;
}

void CMemBlockPool::GetBlock(uint64_t& blockID, uint64_t size, uint64_t& allocatedSize, void*& pAddress)
{
    std::scoped_lock lock(m_lock);
    if (size > m_blockSize)
        throw makeMaxBufferSizeExceeded(size, m_blockSize);
    if (!m_isOpen || m_freeQueue.IsEmpty())
        throw ENoBufferAvailable();
    const uint64_t id = m_freeQueue.Front();
    m_freeQueue.PopFront();
    if (!m_freeFlags[id])
        throw EInternalMemBlock(zv::sprintf("Internal buffer queue error. Current buffer %zu is marked as 'in use'",
                                            static_cast<size_t>(id)));
    m_freeFlags[id] = false;
    // The caller gets the whole block, however little it asked for.
    allocatedSize = m_blockSize;
    pAddress = m_pBase + id * m_blockSize;
    blockID = id;
    m_usedBytes += m_blockSize;
    ++m_usedBlocks;
}

void CMemBlockPool::FreeBlock(uint64_t blockID)
{
    std::scoped_lock lock(m_lock);
    if (blockID >= m_freeFlags.size())
        throw std::out_of_range("vector");
    // Freeing a block twice is ignored; otherwise its number would be queued twice and reach two
    // users.
    if (m_freeFlags[blockID])
        return;
    // A block out is never in the queue, so there is room for it.
    const bool isQueued = m_freeQueue.PushBack(blockID);
    assert(isQueued);
    static_cast<void>(isQueued);
    m_freeFlags[blockID] = true;
    m_usedBytes -= m_blockSize;
    --m_usedBlocks;
}

bool CMemBlockPool::IsMaxSizeExceeded(uint64_t size) const
{
    std::scoped_lock lock(m_lock);
    return m_blockSize < size;
}

bool CMemBlockPool::IsBufferAvailable() const
{
    std::scoped_lock lock(m_lock);
    return m_isOpen && !m_freeQueue.IsEmpty();
}

uint64_t CMemBlockPool::GetBlockSize() const
{
    std::scoped_lock lock(m_lock);
    return m_blockSize;
}

size_t CMemBlockPool::GetBlockCount() const
{
    std::scoped_lock lock(m_lock);
    return m_freeFlags.size();
}

} // namespace zv

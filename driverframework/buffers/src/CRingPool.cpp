/*
 * Carves blocks out of one memory area in ring order, with all state guarded by a single mutex.
 * Init sets the area and must come first. GetBlock places a block at the writer, going back to
 * offset 0 when the tail is too short, and queues it. FreeBlock takes blocks back in any order,
 * but the reader advances only past released blocks at the front of the queue. The wrap count, 0
 * or 1, tells whether the writer is a lap ahead and so must stay behind the reader.
 */
#include "driverframework/CRingPool.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "driverframework/CBuffer.h"

#include <algorithm>
#include <mutex>

namespace zv {

namespace {

[[noreturn]] void throwOverfull(uint64_t usedBytes, uint64_t size, uint64_t totalSize)
{
    throw EInternalMemBlock(
        zv::sprintf("Internal buffer queue error. Current amount of memory used: %zu, requested block size: "
                    "%zu, total memory pool size: %zu",
                    static_cast<size_t>(usedBytes), static_cast<size_t>(size), static_cast<size_t>(totalSize)));
}

} // namespace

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
    // Every block out takes at least one byte, zero-sized ones aside.
    m_blocksInUse.Reset(static_cast<size_t>(std::min<uint64_t>(size, kMaxBlockCount)));
    m_isOpen = true;
}

void CRingPool::GetBlock(uint64_t& blockID, uint64_t size, uint64_t& allocatedSize, void*& pAddress)
{
    std::scoped_lock lock(m_lock);
    if (m_totalSize == 0)
        throwOverfull(m_usedBytes, size, m_totalSize);
    // Checked first: every position below then stays within the area.
    if (size > m_totalSize)
        throw makeMaxBufferSizeExceeded(size, m_totalSize);
    if (!m_isOpen || m_blocksInUse.IsFull())
        throw ENoBufferAvailable();
    // The wrap is worked out on copies and kept only when the block is handed out: a refused request
    // must neither move the writer nor count a wrap, or two refusals would lock the ring up for good.
    uint64_t start = m_writePosition;
    uint64_t end = 0;
    uint64_t readPosition = m_readPosition;
    int32_t wrapCount = m_wrapCount;
    // An end equal to the total size wraps too. With 100 bytes, writer 80, reader 50 and a request
    // of 30, the sum is 110, so the block goes to offset 0 with wrap count 1 and is accepted
    // because 30 <= 50. The 20 bytes at the tail are skipped in that lap.
    if (__builtin_add_overflow(start, size, &end) || end >= m_totalSize) {
        // With writer and reader at the same place, the reader goes back to 0 together with the
        // writer, so no lap is counted.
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
    uint64_t usedBytes = 0;
    if (__builtin_add_overflow(m_usedBytes, size, &usedBytes) || usedBytes > m_totalSize)
        throwOverfull(m_usedBytes, size, m_totalSize);
    m_blocksInUse.PushBack(Block{id, start, size, false});
    m_readPosition = readPosition;
    m_wrapCount = wrapCount;
    m_writePosition = end;
    m_usedBytes = usedBytes;
    ++m_usedBlocks;
    m_lastBlockSize = size;
    allocatedSize = size;
    pAddress = m_pBase + start;
    blockID = id;
}

void CRingPool::FreeBlock(uint64_t blockID)
{
    std::scoped_lock lock(m_lock);
    // Blocks freed out of turn are only marked. With A, B and C queued, freeing B moves nothing;
    // freeing A then pops A and B. An unknown id changes nothing, nor does a second release of a
    // block still queued.
    for (size_t i = 0; i < m_blocksInUse.Size(); ++i) {
        Block& block = m_blocksInUse[i];
        if (block.id != blockID)
            continue;
        if (block.isReleased)
            return;
        block.isReleased = true;
        m_usedBytes -= block.size;
        --m_usedBlocks;
        break;
    }
    while (!m_blocksInUse.IsEmpty() && m_blocksInUse.Front().isReleased)
        popOldest();
}

// Expects m_lock to be held and the queue not to be empty, as FreeBlock ensures.
void CRingPool::popOldest()
{
    const Block& block = m_blocksInUse.Front();
    m_readPosition = block.offset + block.size;
    // The reader has caught up with the writer's lap. With blocks at 50..80 and 0..30 and the
    // writer at 30, the first pop gives 80 and keeps the count; the second gives 30 and clears it.
    if (m_readPosition <= m_writePosition)
        m_wrapCount = 0;
    m_blocksInUse.PopFront();
}

bool CRingPool::IsMaxSizeExceeded(uint64_t size) const
{
    std::scoped_lock lock(m_lock);
    return m_totalSize < size;
}

bool CRingPool::IsBufferAvailable() const
{
    std::scoped_lock lock(m_lock);
    if (!m_isOpen || m_blocksInUse.IsFull())
        return false;
    // Repeats the placement test of GetBlock for the size last handed out, without changing state;
    // a larger request may still be refused.
    const uint64_t w = m_writePosition;
    const uint64_t size = m_lastBlockSize;
    uint64_t end = 0;
    if (!__builtin_add_overflow(w, size, &end) && end < m_totalSize)
        return m_wrapCount == 0 || (m_wrapCount == 1 && end <= m_readPosition);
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

/*
 * Gives locked access to the fields that the memory pools have in common, and the two steps with
 * which CMemMGR takes a pool out of use and brings it back.
 */
#include "driverframework/CMemPool.h"

#include <mutex>

namespace zv {

uint8_t* CMemPool::GetBase() const
{
    std::scoped_lock lock(m_lock);
    return m_pBase;
}

uint64_t CMemPool::GetTotalSize() const
{
    std::scoped_lock lock(m_lock);
    return m_totalSize;
}

uint64_t CMemPool::GetUsedBytes() const
{
    std::scoped_lock lock(m_lock);
    return m_usedBytes;
}

int CMemPool::GetUsedBlocks() const
{
    std::scoped_lock lock(m_lock);
    return m_usedBlocks;
}

bool CMemPool::closeIfIdle()
{
    std::scoped_lock lock(m_lock);
    // With bytes in use the pool is left open and unchanged, so the caller needs no reopen().
    if (m_usedBytes != 0)
        return false;
    m_isOpen = false;
    return true;
}

void CMemPool::reopen()
{
    std::scoped_lock lock(m_lock);
    m_isOpen = true;
}

} // namespace zv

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

} // namespace zv

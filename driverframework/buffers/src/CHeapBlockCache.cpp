#include "driverframework/CHeapBlockCache.h"

#include <algorithm>
#include <new>

namespace zv {

CHeapBlockCache::CHeapBlockCache(size_t capacity) : m_capacity(capacity)
{
    m_blocks.reserve(capacity);
}

CHeapBlockCache::~CHeapBlockCache()
{
    clear();
}

uint8_t* CHeapBlockCache::take(size_t size)
{
    {
        std::scoped_lock guard(m_lock);
        ++m_takeCount;
        const auto use = std::find_if(m_uses.begin(), m_uses.end(), [size](const SizeUse& u) { return u.size == size; });
        if (use != m_uses.end())
            use->lastTake = m_takeCount;
        else if (m_capacity > 0) {
            try {
                m_uses.push_back({size, m_takeCount});
            } catch (const std::bad_alloc&) {
                // An unnoted size is stale: its block goes back to the heap when it is given.
            }
        }
        // The newest block of the size: its pages are the likeliest to be still in the cache.
        const auto block =
            std::find_if(m_blocks.rbegin(), m_blocks.rend(), [size](const Block& b) { return b.size == size; });
        if (block != m_blocks.rend()) {
            uint8_t* const pMemory = block->pMemory;
            m_blocks.erase(std::next(block).base());
            return pMemory;
        }
    }
    return new (std::nothrow) uint8_t[size];
}

void CHeapBlockCache::give(uint8_t* pBlock, size_t size) noexcept
{
    if (pBlock == nullptr)
        return;
    // Freed under the lock: the storage was reserved for the capacity, so that nothing here allocates.
    std::scoped_lock guard(m_lock);
    dropStaleLocked();
    if (m_capacity == 0 || isStaleLocked(size)) {
        delete[] pBlock;
        return;
    }
    if (m_blocks.size() >= m_capacity) {
        delete[] m_blocks.front().pMemory;
        m_blocks.erase(m_blocks.begin());
    }
    m_blocks.push_back({pBlock, size});
}

void CHeapBlockCache::setCapacity(size_t capacity)
{
    std::scoped_lock guard(m_lock);
    for (const Block& block : m_blocks)
        delete[] block.pMemory;
    m_blocks.clear();
    m_uses.clear();
    m_blocks.reserve(capacity);
    m_capacity = capacity;
}

void CHeapBlockCache::clear()
{
    std::scoped_lock guard(m_lock);
    for (const Block& block : m_blocks)
        delete[] block.pMemory;
    m_blocks.clear();
    m_uses.clear();
}

size_t CHeapBlockCache::getCapacity() const
{
    std::scoped_lock guard(m_lock);
    return m_capacity;
}

size_t CHeapBlockCache::getKeptCount() const
{
    std::scoped_lock guard(m_lock);
    return m_blocks.size();
}

uint64_t CHeapBlockCache::getKeptBytes() const
{
    std::scoped_lock guard(m_lock);
    uint64_t bytes = 0;
    for (const Block& block : m_blocks)
        bytes += block.size;
    return bytes;
}

bool CHeapBlockCache::isStaleLocked(size_t size) const
{
    const auto use = std::find_if(m_uses.begin(), m_uses.end(), [size](const SizeUse& u) { return u.size == size; });
    return use == m_uses.end() || m_takeCount - use->lastTake > 2 * static_cast<uint64_t>(m_capacity);
}

void CHeapBlockCache::dropStaleLocked()
{
    std::erase_if(m_blocks, [this](const Block& b) {
        if (!isStaleLocked(b.size))
            return false;
        delete[] b.pMemory;
        return true;
    });
    std::erase_if(m_uses, [this](const SizeUse& u) {
        return m_takeCount - u.lastTake > 2 * static_cast<uint64_t>(m_capacity) &&
               std::none_of(m_blocks.begin(), m_blocks.end(), [&u](const Block& b) { return b.size == u.size; });
    });
}

} // namespace zv

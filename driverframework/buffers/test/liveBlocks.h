#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace zv::test {

// A block a test thread holds, as an address range.
struct Held
{
    uint64_t id = 0;
    uintptr_t begin = 0;
    uintptr_t end = 0;
};

// The blocks the threads hold, as address ranges. A block is entered after GetBlock returned it and removed before
// FreeBlock gives it back, so whatever overlaps in here overlapped in the pool.
class CLiveBlocks
{
public:
    void add(const Held& block)
    {
        std::scoped_lock lock(m_mutex);
        for (const Held& other : m_blocks) {
            if (block.begin < other.end && other.begin < block.end)
                ++m_overlaps;
        }
        m_blocks.push_back(block);
    }

    void remove(const Held& block)
    {
        std::scoped_lock lock(m_mutex);
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
            if (it->id == block.id && it->begin == block.begin) {
                m_blocks.erase(it);
                return;
            }
        }
        ++m_unknownRemovals;
    }

    int overlaps() const
    {
        std::scoped_lock lock(m_mutex);
        return m_overlaps;
    }

    int unknownRemovals() const
    {
        std::scoped_lock lock(m_mutex);
        return m_unknownRemovals;
    }

private:
    // Guards every member.
    mutable std::mutex m_mutex;
    std::vector<Held> m_blocks;
    int m_overlaps = 0;
    int m_unknownRemovals = 0;
};

} // namespace zv::test

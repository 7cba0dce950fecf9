#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

namespace zv {

// First in, first out, in one array of a fixed number of slots: only Reset allocates, pushing and popping never
// do. Not synchronised; its owner locks it.
template <typename T> class CCircularQueue
{
public:
    // Empties the queue and makes room for capacity elements; the array only grows when capacity exceeds every
    // capacity before.
    void Reset(size_t capacity)
    {
        m_slots.assign(capacity, T{});
        m_front = 0;
        m_size = 0;
    }

    size_t Capacity() const { return m_slots.size(); }
    size_t Size() const { return m_size; }
    bool IsEmpty() const { return m_size == 0; }
    bool IsFull() const { return m_size == m_slots.size(); }

    // False, and nothing changes, when the queue is full.
    bool PushBack(const T& value)
    {
        if (IsFull())
            return false;
        m_slots[slotOf(m_size)] = value;
        ++m_size;
        return true;
    }

    // The element pushed longest ago; the queue must not be empty.
    T& Front() { return (*this)[0]; }
    const T& Front() const { return (*this)[0]; }
    void PopFront()
    {
        assert(!IsEmpty());
        m_front = slotOf(1);
        --m_size;
    }

    // The element at position index from the front (0 is the front); index must be below Size().
    T& operator[](size_t index)
    {
        assert(index < m_size);
        return m_slots[slotOf(index)];
    }
    const T& operator[](size_t index) const
    {
        assert(index < m_size);
        return m_slots[slotOf(index)];
    }

private:
    size_t slotOf(size_t index) const { return (m_front + index) % m_slots.size(); }

    std::vector<T> m_slots;
    size_t m_front = 0;
    size_t m_size = 0;
};

} // namespace zv

#pragma once

#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CEvent.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace zv {

template <typename T> class BlockingQueue;

// Event that one or several queues of T signal on every push; remembers the queue that pushed last.
template <typename T> class CQueueEvent : public CEvent
{
public:
    BlockingQueue<T>* getSource() const { return m_pSource.load(std::memory_order_acquire); }
    void setSource(BlockingQueue<T>* pSource) { m_pSource.store(pSource, std::memory_order_release); }

private:
    std::atomic<BlockingQueue<T>*> m_pSource{nullptr};
};

// Thread-safe first-in first-out queue of T (usually pointers or shared pointers) with an optional
// capacity, a policy for a full queue, a blocking take with a time-out in milliseconds, a closed
// state and a wake-up request that ends a waiting take. The queue does not own what pointers point
// to: elements it drops or still holds at destruction are destroyed as values only. T is default-constructible
// and copy-assignable; the storage keeps its size, so a queue that ran warm allocates nothing per element.
template <typename T> class BlockingQueue
{
public:
    // Results of push().
    static constexpr int kPushed = 0;
    static constexpr int kRejectedFull = -1;
    static constexpr int kRejectedClosed = -2;
    // Overflow modes; any other value queues beyond the capacity.
    static constexpr int kOverflowReject = 0;
    static constexpr int kOverflowDropOldest = 1;
    static constexpr uint64_t kUnlimitedCapacity = std::numeric_limits<uint64_t>::max();
    // Results of pop().
    static constexpr int kPopWokenOrFailed = 0;
    static constexpr int kPopTaken = 1;
    static constexpr int kPopTimeout = 2;

    // pAttachedEvent (not owned, may be null) is signalled by every push while notification is on;
    // giving one turns notification on.
    explicit BlockingQueue(uint64_t capacity = kUnlimitedCapacity, CQueueEvent<T>* pAttachedEvent = nullptr,
                           int overflowMode = kOverflowReject)
        : m_capacity(capacity), m_pAttachedEvent(pAttachedEvent), m_attachedFlag(pAttachedEvent ? kAttached : 0),
          m_overflowMode(overflowMode)
    {
    }
    BlockingQueue(const BlockingQueue&) = delete;
    BlockingQueue& operator=(const BlockingQueue&) = delete;

    // kPushed, kRejectedFull (full, reject mode) or kRejectedClosed. In drop-oldest mode a full queue
    // first discards its oldest elements until there is room. On kPushed *pDropped (when given)
    // receives the number of elements dropped; on a rejection it is left alone.
    //
    // The events are set after the lock is released, so that a woken taker does not block on it at once; a take that
    // found the queue empty reset its event under the lock before, so the set still reaches it. The owner keeps the
    // queue alive until every push has returned (it joins the pushing threads before destroying it).
    int push(const T& item, uint64_t* pDropped = nullptr) { return pushSignalling(item, pDropped, true); }

    // push without setting the events: for an owner that wakes the takers itself with notifyTakers() once they can
    // use the element, or whose takers look at the queue before they wait anyway. A take that waits stays asleep.
    int pushQuietly(const T& item, uint64_t* pDropped = nullptr) { return pushSignalling(item, pDropped, false); }

    // Sets the events as a push does: a waiting take looks at the queue again.
    void notifyTakers()
    {
        m_notEmpty.set();
        if ((m_attachedFlag.load(std::memory_order_acquire) & kAttached) != 0) {
            m_pAttachedEvent->setSource(this);
            m_pAttachedEvent->set();
        }
    }

    // Takes the oldest element into *pItem (discarded when pItem is null): kPopTaken. An empty queue
    // waits up to timeoutMs (kInfiniteTimeoutMs: no limit) and tries again after each wake-up, with
    // the full time-out each time: kPopTimeout when a wait times out, kPopWokenOrFailed when a
    // wake-up request is honoured, the wait fails, or the queue is closed while setClosedEmptyTakeReturns is on.
    // A time-out of 0 never blocks.
    int pop(uint64_t timeoutMs, T* pItem = nullptr)
    {
        bool waited = false;
        for (;;) {
            {
                std::lock_guard<CCriticalSection> guard(m_lock);
                if (!m_items.empty()) {
                    m_items.popFront(pItem);
                    return kPopTaken;
                }
                // Under the lock, so that a push from now on sets the event again.
                m_notEmpty.reset();
                if (m_closed && m_closedEmptyTakeReturns) {
                    return kPopWokenOrFailed;
                }
                if (m_wakeUpRequest) {
                    m_wakeUpRequest = false;
                    if (waited || !m_wakeUpAfterWaitOnly) {
                        return kPopWokenOrFailed;
                    }
                }
            }
            const unsigned result = m_notEmpty.waitFor(timeoutMs);
            waited = true;
            if (result != kWaitSignalled) {
                return static_cast<int>(result);
            }
        }
    }

    // Ends a take that is waiting now with kPopWokenOrFailed. While wake-up-after-wait-only is on
    // (the default), a request that no take is waiting for is dropped by the next take that finds
    // the queue empty, which then waits normally; while it is off that take returns at once.
    void requestWakeUp()
    {
        {
            std::lock_guard<CCriticalSection> guard(m_lock);
            m_wakeUpRequest = true;
        }
        m_notEmpty.set();
    }
    void setWakeUpAfterWaitOnly(bool afterWaitOnly)
    {
        std::lock_guard<CCriticalSection> guard(m_lock);
        m_wakeUpAfterWaitOnly = afterWaitOnly;
    }

    // A closed queue refuses pushes; what it holds can still be taken.
    void setClosed(bool closed)
    {
        bool wake = false;
        {
            std::lock_guard<CCriticalSection> guard(m_lock);
            m_closed = closed;
            wake = closed && m_closedEmptyTakeReturns;
        }
        if (wake) {
            m_notEmpty.set();
        }
    }
    // While on (off by default), a take that finds the queue closed and empty returns kPopWokenOrFailed at once,
    // and closing wakes a take that is waiting: for owners whose takers must not outwait the queue's end.
    void setClosedEmptyTakeReturns(bool returns)
    {
        std::lock_guard<CCriticalSection> guard(m_lock);
        m_closedEmptyTakeReturns = returns;
    }
    bool isClosed() const
    {
        std::lock_guard<CCriticalSection> guard(m_lock);
        return m_closed;
    }

    size_t size() const
    {
        std::lock_guard<CCriticalSection> guard(m_lock);
        return m_items.size();
    }
    void setCapacity(uint64_t capacity)
    {
        std::lock_guard<CCriticalSection> guard(m_lock);
        m_capacity = capacity;
    }
    uint64_t getCapacity() const
    {
        std::lock_guard<CCriticalSection> guard(m_lock);
        return m_capacity;
    }
    void setOverflowMode(int overflowMode)
    {
        std::lock_guard<CCriticalSection> guard(m_lock);
        m_overflowMode = overflowMode;
    }

    // Turns signalling of the attached event on or off; without an attached event it stays off.
    void setNotifyAttachedEvent(bool notify)
    {
        std::lock_guard<CCriticalSection> guard(m_lock);
        m_attachedFlag.store((notify && m_pAttachedEvent != nullptr) ? kAttached : 0, std::memory_order_release);
    }

    // The recursive lock that guards the queue, for owners that combine several steps atomically.
    CCriticalSection& getLock() const { return m_lock; }
    // The not-empty event: set by every push and by requestWakeUp, reset by a take on an empty queue.
    CEvent& getEvent() { return m_notEmpty; }

private:
    static constexpr uint8_t kAttached = 0x1;

    int pushSignalling(const T& item, uint64_t* pDropped, bool isSignalling)
    {
        uint64_t dropped = 0;
        {
            std::lock_guard<CCriticalSection> guard(m_lock);
            if (m_closed) {
                return kRejectedClosed;
            }
            if (m_items.size() >= m_capacity) {
                if (m_overflowMode == kOverflowReject) {
                    return kRejectedFull;
                }
                if (m_overflowMode == kOverflowDropOldest) {
                    // Stops at an empty queue: a capacity of 0 would otherwise never be satisfied.
                    while (!m_items.empty() && m_items.size() >= m_capacity) {
                        m_items.popFront(nullptr);
                        ++dropped;
                    }
                }
            }
            m_items.pushBack(item);
        }
        if (isSignalling) {
            notifyTakers();
        }
        if (pDropped != nullptr) {
            *pDropped = dropped;
        }
        return kPushed;
    }

    // First-in first-out storage that keeps its slots: once it has held its most elements, taking and adding
    // allocate nothing. A slot given up is reset to T{}, so that it holds nothing of the element any more.
    class CRing
    {
    public:
        bool empty() const { return m_count == 0; }
        size_t size() const { return m_count; }
        void pushBack(const T& item)
        {
            if (m_count == m_slots.size()) {
                grow();
            }
            m_slots[(m_first + m_count) % m_slots.size()] = item;
            ++m_count;
        }
        // The oldest element into *pItem, or dropped when pItem is null; the ring must not be empty.
        void popFront(T* pItem)
        {
            T& slot = m_slots[m_first];
            if (pItem != nullptr) {
                *pItem = std::move(slot);
            }
            slot = T{};
            m_first = (m_first + 1) % m_slots.size();
            --m_count;
        }

    private:
        static constexpr size_t kFirstSlotCount = 8;
        void grow()
        {
            std::vector<T> slots(m_slots.empty() ? kFirstSlotCount : 2 * m_slots.size());
            for (size_t i = 0; i < m_count; ++i) {
                slots[i] = std::move(m_slots[(m_first + i) % m_slots.size()]);
            }
            m_slots.swap(slots);
            m_first = 0;
        }

        std::vector<T> m_slots;
        size_t m_first = 0;
        size_t m_count = 0;
    };

    // Guards every field below except m_attachedFlag (atomic) and the events' own state.
    mutable CCriticalSection m_lock;
    CRing m_items;
    uint64_t m_capacity;   // a push finds the queue full at this many elements
    CEvent m_notEmpty;
    CQueueEvent<T>* m_pAttachedEvent; // not owned
    std::atomic<uint8_t> m_attachedFlag;
    bool m_closed = false;
    bool m_wakeUpRequest = false;
    bool m_wakeUpAfterWaitOnly = true;
    bool m_closedEmptyTakeReturns = false;
    int m_overflowMode;
};

} // namespace zv

#pragma once

#include "osAbstraction/CSyncObj.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <pthread.h>

namespace zv {

// Auto-reset event. A set wakes every thread waiting at that moment (each returns kWaitSignalled)
// and leaves the event cleared; a set with nobody waiting is stored until one later wait consumes
// it. The signal is a flag, not a count. A wait that may run on more than one processor watches the
// event for a short while before it sleeps, so that a set soon after costs neither side a wake-up.
class CEventImpl : public CSyncObjImpl
{
public:
    CEventImpl();
    // Wakes every waiter (they return kWaitSignalled) and waits until they and the sets still waking them have left.
    ~CEventImpl() override;

    // Waits for the event; kWaitSignalled, kWaitTimeout or kWaitError.
    unsigned lock(uint64_t timeoutMs) override;
    // Both return 1, or 0 when the event's mutex cannot be taken.
    int set();
    int reset();
    // Threads inside lock() right now.
    uint32_t waiterCount() const;

private:
    // Waits, m_mutex held on entry and on return, until a set raises m_generation past generation.
    unsigned waitForSet(uint64_t generation, uint64_t timeoutMs);

    // m_mutex guards every field below but m_wakeWord and m_broadcastsInFlight.
    mutable pthread_mutex_t m_mutex;
    // Only for the destructor's wait for the waiters to leave.
    pthread_cond_t m_condition;
    // The word waiters sleep on; raised under m_mutex with every m_generation, so that a waiter that read it under
    // the mutex and then sleeps on it does not miss a set that came in between.
    std::atomic<uint32_t> m_wakeWord{0};
    uint32_t m_waiting = 0;
    uint8_t m_signalled = 0;
    // Raised by each set that finds waiters, so that every thread waiting then sees the signal
    // although the first to wake clears the flag.
    uint64_t m_generation = 0;
    // How long waits for this event usually last (ns), smoothed; it sets how long a wait watches before it sleeps.
    // An event not yet waited on watches for 50 us.
    int64_t m_usualWaitNs = 25'000;
    bool m_destroying = false;
    // Sets that released the mutex and have not yet finished waking the waiters; written under m_mutex when raised.
    std::atomic<uint32_t> m_broadcastsInFlight{0};
    // Waiters asleep on m_wakeWord (or about to be); a set with none makes no wake-up call: the others are spinning.
    std::atomic<uint32_t> m_sleepers{0};
};

class CEvent : public CSyncObj
{
public:
    // The argument has no effect; every event resets automatically.
    explicit CEvent(bool unused = false);
    ~CEvent() override;

    CEventImpl* getImpl() const override { return m_pImpl.get(); }
    virtual unsigned waitFor(uint64_t timeoutMs);
    int set();
    int reset();

private:
    std::unique_ptr<CEventImpl> m_pImpl;
};

} // namespace zv

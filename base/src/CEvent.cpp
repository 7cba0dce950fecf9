#include "osAbstraction/CEvent.h"

#include "posixSync.h"

#include <sched.h>

namespace zv {

namespace {

// The destructor's wait for departing waiters; they leave as soon as they get the mutex.
constexpr uint64_t kDrainTimeoutMs = 10000;

} // namespace

CEventImpl::CEventImpl()
{
    pthread_mutex_init(&m_mutex, nullptr);
    initMonotonicCondition(&m_condition);
}

CEventImpl::~CEventImpl()
{
    {
        CPosixLock guard(&m_mutex);
        if (guard.isLocked()) {
            m_destroying = true;
            ++m_generation;
            m_signalled = 1;
            pthread_cond_broadcast(&m_condition);
            waitOnCondition(&m_condition, &m_mutex, kDrainTimeoutMs, [this] { return m_waiting == 0; });
        }
    }
    // A set that woke a waiter may still be broadcasting, outside the mutex; it leaves within a few instructions.
    while (m_broadcastsInFlight.load(std::memory_order_acquire) != 0) {
        sched_yield();
    }
    pthread_cond_destroy(&m_condition);
    destroyMutexUnlockingIfBusy(&m_mutex);
}

unsigned CEventImpl::lock(uint64_t timeoutMs)
{
    CPosixLock guard(&m_mutex);
    if (!guard.isLocked()) {
        return kWaitError;
    }
    if (m_signalled != 0) {
        m_signalled = 0;
        return kWaitSignalled;
    }
    const uint64_t generation = m_generation;
    ++m_waiting;
    const unsigned result =
        waitOnCondition(&m_condition, &m_mutex, timeoutMs, [&] { return m_generation != generation; });
    --m_waiting;
    m_signalled = 0;
    if (m_destroying && m_waiting == 0) {
        pthread_cond_broadcast(&m_condition);
    }
    return result;
}

int CEventImpl::set()
{
    bool isWaking = false;
    {
        CPosixLock guard(&m_mutex);
        if (!guard.isLocked()) {
            return 0;
        }
        if (m_waiting > 0) {
            ++m_generation;
            isWaking = true;
            m_broadcastsInFlight.fetch_add(1, std::memory_order_relaxed);
        }
        m_signalled = 1;
    }
    // After the unlock: a waiter woken under the mutex would only block on it again. Once the mutex is released, a
    // woken waiter may destroy the event; the destructor waits for the broadcast to end.
    if (isWaking) {
        pthread_cond_broadcast(&m_condition);
        m_broadcastsInFlight.fetch_sub(1, std::memory_order_release);
    }
    return 1;
}

int CEventImpl::reset()
{
    CPosixLock guard(&m_mutex);
    if (!guard.isLocked()) {
        return 0;
    }
    m_signalled = 0;
    return 1;
}

uint32_t CEventImpl::waiterCount() const
{
    CPosixLock guard(&m_mutex);
    return m_waiting;
}

CEvent::CEvent(bool /*unused*/) : m_pImpl(std::make_unique<CEventImpl>()) {}

CEvent::~CEvent() = default;

unsigned CEvent::waitFor(uint64_t timeoutMs)
{
    return m_pImpl->lock(timeoutMs);
}

int CEvent::set()
{
    return m_pImpl->set();
}

int CEvent::reset()
{
    return m_pImpl->reset();
}

} // namespace zv

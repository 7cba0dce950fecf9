#include "osAbstraction/CEvent.h"

#include "posixSync.h"

#include <cerrno>
#include <climits>
#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zv {

namespace {

// The destructor's wait for departing waiters; they leave as soon as they get the mutex.
constexpr uint64_t kDrainTimeoutMs = 10000;

// Sleeps on pWord while it holds expected, until pDeadline (CLOCK_MONOTONIC, null: no limit); -1 with errno set
// on a time-out (ETIMEDOUT), a changed word (EAGAIN) or a signal (EINTR).
long sleepOnWord(std::atomic<uint32_t>* pWord, uint32_t expected, const timespec* pDeadline)
{
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(pWord), FUTEX_WAIT_BITSET_PRIVATE, expected, pDeadline,
                   nullptr, FUTEX_BITSET_MATCH_ANY);
}

void wakeAllOnWord(std::atomic<uint32_t>* pWord)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(pWord), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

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
            m_wakeWord.fetch_add(1, std::memory_order_relaxed);
            wakeAllOnWord(&m_wakeWord);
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
    const unsigned result = waitForSet(generation, timeoutMs);
    --m_waiting;
    m_signalled = 0;
    if (m_destroying && m_waiting == 0) {
        pthread_cond_broadcast(&m_condition);
    }
    return result;
}

unsigned CEventImpl::waitForSet(uint64_t generation, uint64_t timeoutMs)
{
    // A sleep on the word instead of a condition variable: the mutex is taken again as an ordinary lock, so the
    // unlock after the wait needs no wake-up call of its own.
    timespec deadline{};
    const bool isTimed = timeoutMs != kInfiniteTimeoutMs;
    if (isTimed) {
        deadline = monotonicDeadlineAfterMs(timeoutMs);
    }
    while (m_generation == generation) {
        const uint32_t word = m_wakeWord.load(std::memory_order_relaxed);
        pthread_mutex_unlock(&m_mutex);
        const long slept = sleepOnWord(&m_wakeWord, word, isTimed ? &deadline : nullptr);
        const int error = errno;
        pthread_mutex_lock(&m_mutex);
        if (m_generation != generation) {
            break;
        }
        if (slept != 0 && error == ETIMEDOUT) {
            return kWaitTimeout;
        }
        if (slept != 0 && error != EAGAIN && error != EINTR) {
            return kWaitError;
        }
    }
    return kWaitSignalled;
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
            m_wakeWord.fetch_add(1, std::memory_order_relaxed);
            isWaking = true;
            m_broadcastsInFlight.fetch_add(1, std::memory_order_relaxed);
        }
        m_signalled = 1;
    }
    // After the unlock: a waiter woken under the mutex would only block on it again. Once the mutex is released, a
    // woken waiter may destroy the event; the destructor waits for the broadcast to end.
    if (isWaking) {
        wakeAllOnWord(&m_wakeWord);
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

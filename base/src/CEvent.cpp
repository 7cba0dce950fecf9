#include "osAbstraction/CEvent.h"

#include "osAbstraction/spinningLock.h"
#include "osAbstraction/systemQueries.h"
#include "posixSync.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace zv {

namespace {

// The destructor's wait for departing waiters; they leave as soon as they get the mutex.
constexpr uint64_t kEventDrainTimeoutMs = 10000;

// A wait watches the event before it sleeps when the event is usually set again soon. Waking a sleeping thread costs
// its waker a system call and the sleeper the time its processor takes to come back from idle: 10-40 us each under
// a virtual machine, paid on every hand-over of a pipeline whose threads sleep. A wait watches for twice the usual
// wait of its event, at least kShortestWatch and at most kLongestWatch; an event usually set later sleeps at once.
// The longest watch outlasts the waits of a hand-over pipeline whose threads all sleep, so that such a pipeline
// finds its quick hand-overs again.
constexpr auto kShortestWatch = std::chrono::microseconds(20);
constexpr auto kLongestWatch = std::chrono::microseconds(250);
// Usual waits are kept up to this length; longer ones all mean "sleep at once".
constexpr int64_t kLongestUsualWaitNs = 1'000'000'000;

// How long a wait watches an event whose waits usually last usualWaitNs; zero: it sleeps at once.
std::chrono::nanoseconds watchTimeFor(int64_t usualWaitNs)
{
    const std::chrono::nanoseconds usual(usualWaitNs);
    if (usual > kLongestWatch) {
        return std::chrono::nanoseconds::zero();
    }
    return std::clamp<std::chrono::nanoseconds>(2 * usual, kShortestWatch, kLongestWatch);
}

// Watches pWord from start for up to watchTime, never past pDeadline (null: no limit); true once it no longer holds
// expected.
bool watchWord(const std::atomic<uint32_t>& word, uint32_t expected, std::chrono::steady_clock::time_point start,
               std::chrono::nanoseconds watchTime, const timespec* pDeadline)
{
    auto until = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(watchTime);
    if (pDeadline != nullptr) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const auto left = std::chrono::seconds(pDeadline->tv_sec - now.tv_sec) +
                          std::chrono::nanoseconds(pDeadline->tv_nsec - now.tv_nsec);
        if (left <= std::chrono::nanoseconds::zero()) {
            return false;
        }
        until = std::min(until, start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(left));
    }
    for (;;) {
        for (int k = 0; k < 64; ++k) {
            if (word.load(std::memory_order_acquire) != expected) {
                return true;
            }
            cpuRelax();
        }
        if (std::chrono::steady_clock::now() >= until) {
            return word.load(std::memory_order_acquire) != expected;
        }
    }
}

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
            waitOnCondition(&m_condition, &m_mutex, kEventDrainTimeoutMs, [this] { return m_waiting == 0; });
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
    const auto start = std::chrono::steady_clock::now();
    const std::chrono::nanoseconds watchTime =
        timeoutMs != 0 && mayRunOnAnotherProcessor() ? watchTimeFor(m_usualWaitNs) : std::chrono::nanoseconds::zero();
    bool mayWatch = watchTime > std::chrono::nanoseconds::zero();
    unsigned result = kWaitSignalled;
    while (m_generation == generation) {
        const uint32_t word = m_wakeWord.load(std::memory_order_relaxed);
        pthread_mutex_unlock(&m_mutex);
        const bool isSeen = mayWatch && watchWord(m_wakeWord, word, start, watchTime, isTimed ? &deadline : nullptr);
        mayWatch = false;
        long slept = 0;
        int error = 0;
        if (!isSeen) {
            // A set either raised the word before this count (the sleep returns at once) or sees the count.
            m_sleepers.fetch_add(1, std::memory_order_seq_cst);
            slept = sleepOnWord(&m_wakeWord, word, isTimed ? &deadline : nullptr);
            error = errno;
            m_sleepers.fetch_sub(1, std::memory_order_relaxed);
        }
        pthread_mutex_lock(&m_mutex);
        if (m_generation != generation) {
            break;
        }
        if (slept != 0 && error == ETIMEDOUT) {
            result = kWaitTimeout;
            break;
        }
        if (slept != 0 && error != EAGAIN && error != EINTR) {
            result = kWaitError;
            break;
        }
    }
    // Halfway towards this wait's length: a pipeline's waits change with its pace, one late set passes. A poll
    // says nothing about when the event is set.
    if (timeoutMs != 0) {
        const int64_t waitedNs = std::min<int64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count(),
            kLongestUsualWaitNs);
        m_usualWaitNs = (m_usualWaitNs + waitedNs) / 2;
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
            m_wakeWord.fetch_add(1, std::memory_order_seq_cst);
            isWaking = m_sleepers.load(std::memory_order_seq_cst) > 0;
            if (isWaking) {
                m_broadcastsInFlight.fetch_add(1, std::memory_order_relaxed);
            }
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

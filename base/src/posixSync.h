#pragma once

#include "osAbstraction/CSyncObj.h"

#include <cerrno>
#include <cstdint>
#include <pthread.h>
#include <time.h>

namespace zv {

// Adapts a raw POSIX mutex to scope guards; callers check isLocked().
class CPosixLock
{
public:
    explicit CPosixLock(pthread_mutex_t* pMutex) : m_pMutex(pMutex), m_locked(pthread_mutex_lock(pMutex) == 0) {}
    ~CPosixLock()
    {
        if (m_locked) {
            pthread_mutex_unlock(m_pMutex);
        }
    }
    CPosixLock(const CPosixLock&) = delete;
    CPosixLock& operator=(const CPosixLock&) = delete;
    bool isLocked() const { return m_locked; }

private:
    pthread_mutex_t* m_pMutex;
    bool m_locked;
};

// Absolute CLOCK_MONOTONIC deadline timeoutMs from now; saturates instead of overflowing.
timespec monotonicDeadlineAfterMs(uint64_t timeoutMs);

// Initialises a condition variable whose timed waits measure against CLOCK_MONOTONIC, so that
// setting the wall clock neither shortens nor lengthens a wait. Returns the POSIX result.
int initMonotonicCondition(pthread_cond_t* pCondition);

// Destroys a mutex; a mutex still locked by the calling thread is unlocked until it can be destroyed.
void destroyMutexUnlockingIfBusy(pthread_mutex_t* pMutex);

// Waits on pCondition (whose mutex the caller holds) until pred() is true or the deadline passes.
// Returns kWaitSignalled when pred() became true, kWaitTimeout or kWaitError otherwise.
template <typename TPredicate>
unsigned waitOnCondition(pthread_cond_t* pCondition, pthread_mutex_t* pMutex, uint64_t timeoutMs, TPredicate pred)
{
    if (timeoutMs == kInfiniteTimeoutMs) {
        while (!pred()) {
            if (pthread_cond_wait(pCondition, pMutex) != 0) {
                return kWaitError;
            }
        }
        return kWaitSignalled;
    }
    const timespec deadline = monotonicDeadlineAfterMs(timeoutMs);
    while (!pred()) {
        const int result = pthread_cond_timedwait(pCondition, pMutex, &deadline);
        if (result == ETIMEDOUT) {
            return pred() ? kWaitSignalled : kWaitTimeout;
        }
        if (result != 0) {
            return kWaitError;
        }
    }
    return kWaitSignalled;
}

} // namespace zv

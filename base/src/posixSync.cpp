#include "posixSync.h"

#include <cerrno>
#include <limits>

namespace zv {

timespec monotonicDeadlineAfterMs(uint64_t timeoutMs)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    constexpr long kNsPerSecond = 1000000000L;
    constexpr time_t kMaxSeconds = std::numeric_limits<time_t>::max();
    const uint64_t addSeconds = timeoutMs / 1000;
    long nanoseconds = now.tv_nsec + static_cast<long>(timeoutMs % 1000) * 1000000L;
    time_t carry = 0;
    if (nanoseconds >= kNsPerSecond) {
        nanoseconds -= kNsPerSecond;
        carry = 1;
    }
    timespec deadline{};
    if (addSeconds > static_cast<uint64_t>(kMaxSeconds - now.tv_sec - carry)) {
        deadline.tv_sec = kMaxSeconds;
        deadline.tv_nsec = kNsPerSecond - 1;
        return deadline;
    }
    deadline.tv_sec = now.tv_sec + static_cast<time_t>(addSeconds) + carry;
    deadline.tv_nsec = nanoseconds;
    return deadline;
}

int initMonotonicCondition(pthread_cond_t* pCondition)
{
    pthread_condattr_t attr;
    int result = pthread_condattr_init(&attr);
    if (result != 0) {
        return result;
    }
    result = pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    if (result == 0) {
        result = pthread_cond_init(pCondition, &attr);
    }
    pthread_condattr_destroy(&attr);
    return result;
}

void destroyMutexUnlockingIfBusy(pthread_mutex_t* pMutex)
{
    while (pthread_mutex_destroy(pMutex) == EBUSY) {
        if (pthread_mutex_unlock(pMutex) != 0) {
            break;
        }
    }
}

} // namespace zv

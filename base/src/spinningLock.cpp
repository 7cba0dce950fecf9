#include "osAbstraction/spinningLock.h"

#include "osAbstraction/systemQueries.h"

#include <cerrno>
#include <chrono>

namespace zv {

namespace {

constexpr auto kSpinTime = std::chrono::microseconds(10);
// Pauses between two tries: a try writes the mutex's cache line.
constexpr int kPausesPerTry = 16;

// Takes the mutex as it becomes free within kSpinTime; EBUSY when it did not.
int spinForMutex(pthread_mutex_t* pMutex)
{
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    do {
        for (int k = 0; k < kPausesPerTry; ++k)
            cpuRelax();
        const int result = pthread_mutex_trylock(pMutex);
        if (result != EBUSY)
            return result;
    } while (std::chrono::steady_clock::now() < until);
    return EBUSY;
}

} // namespace

int lockSpinningFirst(pthread_mutex_t* pMutex)
{
    int result = pthread_mutex_trylock(pMutex);
    if (result == EBUSY && mayRunOnAnotherProcessor())
        result = spinForMutex(pMutex);
    if (result == EBUSY)
        result = pthread_mutex_lock(pMutex);
    return result;
}

} // namespace zv

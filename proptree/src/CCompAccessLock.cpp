#include "CCompAccessLock.h"

#include "osAbstraction/systemQueries.h"

#include <cerrno>
#include <chrono>
#include <pthread.h>

namespace zv {

namespace {

// Guards every list, component, callback attachment and the list registry of the process.
pthread_mutex_t g_compAccessMutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
// Levels of g_compAccessMutex held by this thread.
thread_local unsigned t_compAccessDepth = 0;

// Most sections under the lock are short: a thread that finds it held by another tries again for up to this long
// before it sleeps. Waking a sleeper costs the unlocking thread a system call and the sleeper its processor's way
// back from idle, several microseconds each under a virtual machine, where the image path's threads meet on the lock
// for every request.
constexpr auto kSpinTime = std::chrono::microseconds(10);
// Pauses between two tries: a try writes the lock's cache line.
constexpr int kPausesPerTry = 16;

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Takes the lock as it becomes free within kSpinTime; EBUSY when it did not.
int spinForLock()
{
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    do {
        for (int k = 0; k < kPausesPerTry; ++k)
            cpuRelax();
        const int result = pthread_mutex_trylock(&g_compAccessMutex);
        if (result != EBUSY)
            return result;
    } while (std::chrono::steady_clock::now() < until);
    return EBUSY;
}

} // namespace

int CCompAccessLock::lock()
{
    int result = pthread_mutex_trylock(&g_compAccessMutex);
    if (result == EBUSY && mayRunOnAnotherProcessor())
        result = spinForLock();
    if (result == EBUSY)
        result = pthread_mutex_lock(&g_compAccessMutex);
    if (result == 0)
        ++t_compAccessDepth;
    return result;
}

int CCompAccessLock::unlock()
{
    if (t_compAccessDepth == 0)
        return EPERM;
    const int result = pthread_mutex_unlock(&g_compAccessMutex);
    if (result == 0)
        --t_compAccessDepth;
    return result;
}

bool CCompAccessLock::tryLock()
{
    if (pthread_mutex_trylock(&g_compAccessMutex) != 0)
        return false;
    ++t_compAccessDepth;
    return true;
}

unsigned CCompAccessLock::depthOfThisThread()
{
    return t_compAccessDepth;
}

CCompAccessRelease::CCompAccessRelease() : m_released(CCompAccessLock::depthOfThisThread() > 0)
{
    if (m_released)
        CCompAccessLock::unlock();
}

CCompAccessRelease::~CCompAccessRelease()
{
    if (m_released)
        CCompAccessLock::lock();
}

} // namespace zv

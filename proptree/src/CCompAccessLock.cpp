#include "CCompAccessLock.h"

#include "osAbstraction/spinningLock.h"

#include <cerrno>
#include <pthread.h>

namespace zv {

namespace {

// Guards every list, component, callback attachment and the list registry of the process.
pthread_mutex_t g_compAccessMutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
// Levels of g_compAccessMutex held by this thread.
thread_local unsigned t_compAccessDepth = 0;

} // namespace

int CCompAccessLock::lock()
{
    // The image path's threads meet on this lock for every request.
    const int result = lockSpinningFirst(&g_compAccessMutex);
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

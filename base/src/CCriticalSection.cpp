/*
 * Wraps a recursive pthread mutex: the owning thread may lock it again and must unlock once per
 * lock. Locking spins briefly before sleeping; both operations return the POSIX result.
 */
#include "osAbstraction/CCriticalSection.h"

#include "osAbstraction/spinningLock.h"
#include "posixSync.h"

#include <pthread.h>

namespace zv {

struct CCriticalSection::Block
{
    pthread_mutexattr_t attr;
    pthread_mutex_t mutex;
};

CCriticalSection::CCriticalSection() : m_pBlock(std::make_unique<Block>())
{
    pthread_mutexattr_init(&m_pBlock->attr);
    // Must come before pthread_mutex_init, which takes the mutex type from these attributes.
    pthread_mutexattr_settype(&m_pBlock->attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_pBlock->mutex, &m_pBlock->attr);
}

CCriticalSection::~CCriticalSection()
{
    destroyMutexUnlockingIfBusy(&m_pBlock->mutex);
    pthread_mutexattr_destroy(&m_pBlock->attr);
}

int CCriticalSection::lock()
{
    return lockSpinningFirst(&m_pBlock->mutex);
}

int CCriticalSection::unlock()
{
    return pthread_mutex_unlock(&m_pBlock->mutex);
}

} // namespace zv

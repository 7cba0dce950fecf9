#include "osAbstraction/CSemaphore.h"

#include "posixSync.h"

#include <algorithm>
#include <limits>

namespace zv {

namespace {

// The destructor's wait for departing waiters; they leave as soon as they get the mutex.
constexpr uint64_t kSemaphoreDrainTimeoutMs = 10000;

bool isValidSemaphore(int64_t initialCount, int64_t maximumCount)
{
    return initialCount >= 0 && maximumCount >= 0 && (maximumCount < 1 || initialCount <= maximumCount);
}

} // namespace

CSemaphoreImpl::CSemaphoreImpl(int64_t initialCount, int64_t maximumCount)
    : m_valid(isValidSemaphore(initialCount, maximumCount)), m_count(m_valid ? initialCount : -1),
      m_maximum(m_valid ? maximumCount : -1)
{
    if (m_valid) {
        pthread_mutex_init(&m_mutex, nullptr);
        initMonotonicCondition(&m_condition);
    }
}

CSemaphoreImpl::~CSemaphoreImpl()
{
    if (!m_valid) {
        return;
    }
    {
        CPosixLock guard(&m_mutex);
        if (guard.isLocked()) {
            m_destroying = true;
            pthread_cond_broadcast(&m_condition);
            waitOnCondition(&m_condition, &m_mutex, kSemaphoreDrainTimeoutMs, [this] { return m_waiting == 0; });
        }
    }
    pthread_cond_destroy(&m_condition);
    destroyMutexUnlockingIfBusy(&m_mutex);
}

unsigned CSemaphoreImpl::lock(uint64_t timeoutMs)
{
    if (!m_valid) {
        return kWaitError;
    }
    CPosixLock guard(&m_mutex);
    if (!guard.isLocked()) {
        return kWaitError;
    }
    if (m_count == 0) {
        ++m_waiting;
        const unsigned result =
            waitOnCondition(&m_condition, &m_mutex, timeoutMs, [this] { return m_count > 0 || m_destroying; });
        --m_waiting;
        if (m_destroying) {
            if (m_waiting == 0) {
                pthread_cond_broadcast(&m_condition);
            }
            return kWaitError;
        }
        if (result != kWaitSignalled) {
            return result;
        }
    }
    --m_count;
    return kWaitSignalled;
}

int CSemaphoreImpl::incrementCount(int64_t units, int64_t* pPreviousCount)
{
    if (!m_valid || units < 0) {
        return 0;
    }
    CPosixLock guard(&m_mutex);
    if (!guard.isLocked()) {
        return 0;
    }
    if (m_waiting > 0) {
        pthread_cond_broadcast(&m_condition);
    }
    const int64_t previous = m_count;
    const int64_t raised =
        units > std::numeric_limits<int64_t>::max() - m_count ? std::numeric_limits<int64_t>::max() : m_count + units;
    // A count that the constructor placed above the maximum is kept, not lowered.
    m_count = std::max(m_count, std::min(raised, m_maximum));
    if (pPreviousCount != nullptr) {
        *pPreviousCount = previous;
    }
    return 1;
}

uint32_t CSemaphoreImpl::waiterCount() const
{
    if (!m_valid) {
        return 0;
    }
    CPosixLock guard(&m_mutex);
    return m_waiting;
}

CSemaphore::CSemaphore(int64_t initialCount, int64_t maximumCount)
    : m_pImpl(std::make_unique<CSemaphoreImpl>(initialCount, maximumCount))
{
}

CSemaphore::~CSemaphore() = default;

unsigned CSemaphore::lock(uint64_t timeoutMs)
{
    return m_pImpl->lock(timeoutMs);
}

int CSemaphore::incrementCount(int64_t units, int64_t* pPreviousCount)
{
    return m_pImpl->incrementCount(units, pPreviousCount);
}

} // namespace zv

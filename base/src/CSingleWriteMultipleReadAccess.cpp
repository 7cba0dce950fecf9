#include "osAbstraction/CSingleWriteMultipleReadAccess.h"

#include <limits>
#include <mutex>

namespace zv {

CSingleWriteMultipleReadAccess::CSingleWriteMultipleReadAccess()
    : m_readerSemaphore(0, std::numeric_limits<int64_t>::max()),
      m_writerSemaphore(0, std::numeric_limits<int64_t>::max())
{
}

CSingleWriteMultipleReadAccess::~CSingleWriteMultipleReadAccess() = default;

unsigned CSingleWriteMultipleReadAccess::lockRead()
{
    {
        std::lock_guard<CCriticalSection> guard(m_lock);
        if (m_waitingWriters == 0 && m_active >= 0) {
            ++m_active;
            return kWaitSignalled;
        }
        ++m_waitingReaders;
    }
    return m_readerSemaphore.lock(kInfiniteTimeoutMs);
}

unsigned CSingleWriteMultipleReadAccess::lockWrite()
{
    {
        std::lock_guard<CCriticalSection> guard(m_lock);
        if (m_active == 0) {
            m_active = -1;
            return kWaitSignalled;
        }
        ++m_waitingWriters;
    }
    return m_writerSemaphore.lock(kInfiniteTimeoutMs);
}

int CSingleWriteMultipleReadAccess::unlock()
{
    int result = kUnlockNotHeld;
    CSemaphore* pRelease = nullptr;
    int64_t units = 0;
    {
        std::lock_guard<CCriticalSection> guard(m_lock);
        if (m_active == 0) {
            return kUnlockNotHeld;
        }
        if (m_active > 0) {
            result = kUnlockedReader;
            if (--m_active > 0) {
                return result;
            }
        } else {
            result = kUnlockedWriter;
            m_active = 0;
        }
        if (m_waitingWriters > 0) {
            --m_waitingWriters;
            m_active = -1;
            pRelease = &m_writerSemaphore;
            units = 1;
        } else if (m_waitingReaders > 0) {
            m_active = m_waitingReaders;
            m_waitingReaders = 0;
            pRelease = &m_readerSemaphore;
            units = m_active;
        }
    }
    if (pRelease != nullptr) {
        pRelease->incrementCount(units);
    }
    return result;
}

int32_t CSingleWriteMultipleReadAccess::waitingReaders() const
{
    std::lock_guard<CCriticalSection> guard(m_lock);
    return m_waitingReaders;
}

int32_t CSingleWriteMultipleReadAccess::waitingWriters() const
{
    std::lock_guard<CCriticalSection> guard(m_lock);
    return m_waitingWriters;
}

} // namespace zv

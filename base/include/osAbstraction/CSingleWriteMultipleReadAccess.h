#pragma once

#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CSemaphore.h"

#include <cstdint>

namespace zv {

// Reader/writer lock that prefers writers: once a writer waits, new readers queue behind it, and
// the last holder to leave hands the lock to one waiting writer before any waiting reader. Not
// recursive: asking again while holding it waits whenever a writer is queued (a writer always).
class CSingleWriteMultipleReadAccess
{
public:
    // Results of unlock().
    static constexpr int kUnlockNotHeld = 0;
    static constexpr int kUnlockedReader = 1;
    static constexpr int kUnlockedWriter = 2;

    CSingleWriteMultipleReadAccess();
    virtual ~CSingleWriteMultipleReadAccess();
    CSingleWriteMultipleReadAccess(const CSingleWriteMultipleReadAccess&) = delete;
    CSingleWriteMultipleReadAccess& operator=(const CSingleWriteMultipleReadAccess&) = delete;

    // Enter; both wait without limit. The result is the semaphore wait's (kWaitSignalled) or
    // kWaitSignalled when entering at once.
    unsigned lockRead();
    unsigned lockWrite();
    // Leave: kUnlockedReader, kUnlockedWriter, or kUnlockNotHeld (nothing changes).
    int unlock();

    // Snapshots of the queues, for diagnostics.
    int32_t waitingReaders() const;
    int32_t waitingWriters() const;

private:
    // Guards m_waitingReaders, m_waitingWriters and m_active; never held while waiting.
    mutable CCriticalSection m_lock;
    CSemaphore m_readerSemaphore;
    CSemaphore m_writerSemaphore;
    int32_t m_waitingReaders = 0;
    int32_t m_waitingWriters = 0;
    // Readers inside when positive, -1 while the writer is inside, 0 when free. Admitted threads are
    // counted here before their semaphore releases them.
    int32_t m_active = 0;
};

} // namespace zv

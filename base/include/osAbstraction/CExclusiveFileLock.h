#pragma once

#include <cstdint>
#include <cstdio>

namespace zv {

// flock(fd, operation) for an operation of LOCK_SH or LOCK_EX, retried after signals. With timeoutMs 0 it waits
// without limit; otherwise it tries without blocking every millisecond until timeoutMs have passed and then fails
// with EWOULDBLOCK. Returns 0, or -1 with errno set.
int flockWithin(int fd, int operation, uint64_t timeoutMs);

// Exclusive advisory lock (flock) on a file the caller has open. The FILE or descriptor stays the caller's: the lock
// never closes it, also not at destruction, and the caller keeps it open while the lock object is used. lock() and
// unlock() make it BasicLockable, so std::scoped_lock holds it for a scope.
class CExclusiveFileLock
{
public:
    // A null pFile gives a lock whose operations fail with -1.
    explicit CExclusiveFileLock(FILE* pFile);
    // A negative fd gives a lock whose operations fail with fd.
    explicit CExclusiveFileLock(int fd) : m_fd(fd) {}
    ~CExclusiveFileLock() = default;
    CExclusiveFileLock(const CExclusiveFileLock&) = delete;
    CExclusiveFileLock& operator=(const CExclusiveFileLock&) = delete;

    // Waits for the exclusive lock. Returns the flock result (0, or -1 with errno set), or the descriptor when it is
    // negative.
    int lock();
    // The same for at most timeoutMs (above 0); -1 with EWOULDBLOCK when another holder keeps it that long.
    int lockFor(uint64_t timeoutMs);
    // Releases the lock; results as for lock().
    int unlock();

private:
    int m_fd; // borrowed from the caller
};

} // namespace zv

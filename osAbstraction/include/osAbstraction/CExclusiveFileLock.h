#pragma once

#include <cstdio>

namespace zv {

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
    // Releases the lock; results as for lock().
    int unlock();

private:
    int m_fd; // borrowed from the caller
};

} // namespace zv

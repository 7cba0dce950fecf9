#pragma once

#include "osAbstraction/CSyncObj.h"

#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <string>

namespace zv {

// Body of CMutex. Lock order within one object: the process-local mutex, then the flock on the lock file; the
// flock is held exactly while some thread of this process owns the mutex.
class CMutexImpl : public CSyncObjImpl
{
public:
    // name may be null. When the lock files cannot be used, the mutex is process-local after a line on the system
    // log. Throws EInternalError when the process-local mutex cannot be made.
    explicit CMutexImpl(const char* name);
    ~CMutexImpl() override;

    unsigned lock(uint64_t timeoutMs) override;
    bool tryLock();
    bool unlock();

    // The name of the main lock file of a mutex name, for the constructor and the presence check alike: every
    // character that no file name may hold becomes "-", as do the whole names "." and ".."; a name too long for its
    // lock file's name is shortened with its digest (fitLockFileName); a name that ends in "_l" gets a ':', so that
    // it is never the lock file of another name.
    static std::string lockFileNameOf(const char* name);

private:
    // glibc's thread handles are addresses, never 0.
    static constexpr pthread_t kNoThread = 0;

    bool isNamed() const { return m_mainFd >= 0; }
    bool isOwnedByCallingThread() const;
    // Leaves both descriptors -1 (a process-local mutex) on any problem.
    void openLockFiles(const char* name);
    void closeLockFiles();
    void removeLockFilesWhenUnused();

    // Recursive; orders the threads of this process and guards m_ownerCount.
    pthread_mutex_t m_mutex{};
    // Nested locks of the owning thread; the flock on m_lockFd is taken on 0 -> 1 and released on 1 -> 0.
    uint32_t m_ownerCount = 0;
    // pthread_self of the owning thread (no system call, unlike gettid), kNoThread when free; written only by the
    // owner.
    std::atomic<pthread_t> m_ownerThread{kNoThread};
    int m_mainFd = -1; // holds the shared flock that marks the name as in use
    std::string m_mainPath;
    std::string m_lockPath;
    int m_lockFd = -1; // exclusively flocked while the mutex is owned
};

} // namespace zv

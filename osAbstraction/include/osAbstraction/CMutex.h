#pragma once

#include "osAbstraction/CSyncObj.h"

#include <cstdint>
#include <memory>

namespace zv {

class CMutexImpl;

// Recursive mutex. With a name it also excludes every other process (of any user) that uses the same name, and
// for as long as it exists it marks the name as in use (see isLockedByOtherProcess). Two objects of one name in
// one process exclude each other like two processes. The cross-process part rests on two empty files named after
// the name in the lock directory (usableLockDirectory: the shared one, or the user's own when another user owns
// the shared one). When no directory or the files cannot be used (another user's unreadable leftover), the object
// is a process-local mutex after a line on the system log: a library never ends its process.
class CMutex : public CSyncObj
{
public:
    // lock() answers this when a time-out other than 0 and kInfiniteTimeoutMs is passed.
    static constexpr unsigned kWaitTimeoutNotSupported = 4;

    // A null or empty name gives a process-local mutex. initiallyOwned calls lock(0), which takes nothing.
    explicit CMutex(bool initiallyOwned = false, const char* name = nullptr);
    ~CMutex() override;

    // kInfiniteTimeoutMs waits until the mutex is held and returns kWaitSignalled (kWaitError on failure);
    // 0 takes nothing and returns kWaitTimeout; any other value takes nothing and returns
    // kWaitTimeoutNotSupported.
    unsigned lock(uint64_t timeoutMs);
    // Takes the mutex when that needs no waiting: no other thread of this process owns it and no other object of
    // this name, in any process, holds it. The calling thread may take it again (recursive). True when taken; then
    // unlock() releases it. A thread other than the owner may destroy the object: that releases the file lock too.
    bool tryLock();
    // False when the calling thread does not hold the mutex or releasing the file lock failed.
    bool unlock();

    // True while a mutex object of that name exists in any process, this one included. The name is mapped to its
    // file exactly as in the constructor.
    static bool isLockedByOtherProcess(const char* name);

    CSyncObjImpl* getImpl() const override;

private:
    std::unique_ptr<CMutexImpl> m_pImpl;
};

} // namespace zv

#pragma once

namespace zv {

// The process-wide recursive lock that serialises every access to the property tree (all lists, the registry,
// callbacks). Constant-initialised, so it may be used at any time of the process's life, also from static
// initialisation. Code that calls out of the tree (method functions, change handlers, callbacks) releases it
// with CCompAccessRelease for the duration of the call.
class CCompAccessLock
{
public:
    CCompAccessLock() = delete;

    // Blocks; returns the system result of the mutex operation, 0 on success.
    static int lock();
    // Returns the system result, 0 on success; EPERM when the calling thread does not hold the lock.
    static int unlock();
    // True when the lock was taken.
    static bool tryLock();
    // How many times the calling thread holds the lock (0: not at all).
    static unsigned depthOfThisThread();
};

// Holds the component access lock for its scope.
class CCompAccessGuard
{
public:
    CCompAccessGuard() { CCompAccessLock::lock(); }
    ~CCompAccessGuard() { CCompAccessLock::unlock(); }
    CCompAccessGuard(const CCompAccessGuard&) = delete;
    CCompAccessGuard& operator=(const CCompAccessGuard&) = delete;
};

// Gives up one level of the component access lock for its scope and takes it again on every path out,
// exceptions included. Does nothing when the calling thread does not hold the lock (the object model used
// directly, without the C frame). Levels taken by the caller beyond the released one stay held.
class CCompAccessRelease
{
public:
    CCompAccessRelease();
    ~CCompAccessRelease();
    CCompAccessRelease(const CCompAccessRelease&) = delete;
    CCompAccessRelease& operator=(const CCompAccessRelease&) = delete;

private:
    bool m_released;
};

} // namespace zv

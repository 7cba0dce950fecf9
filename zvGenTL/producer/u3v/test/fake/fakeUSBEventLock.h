#pragma once

#include <string>
#include <vector>

// libusb's event lock as the fake models it. libusb runs transfer and hot-plug callbacks inside event handling,
// which holds the lock; libusb_close takes it, and a synchronous transfer completes only through event handling, so
// it cannot finish while another thread's callback holds the lock. A thread that waits longer than kEventLockWait_ms
// for it is taken to be in a deadlock: the wait is recorded as a fault and the call goes on without the lock, so that
// the test ends and reports it. The lock is taken before the fake's state locks.
namespace fakeusb::eventlock {

constexpr int kEventLockWait_ms = 2000;

// Takes the lock for function; false (after recording the fault) when it could not be had in time. The thread that
// holds the lock may take it again.
bool lock(const char* function);
void unlock();
bool isHeldByThisThread();

// Holds the lock for a scope when it could be had.
class Guard
{
public:
    explicit Guard(const char* function) : m_isLocked(lock(function)) {}
    ~Guard()
    {
        if (m_isLocked) {
            unlock();
        }
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    bool m_isLocked;
};

// Marks the calling thread as running a hot-plug callback: inside one libusb allows libusb_get_device_descriptor
// (and the deregistration of callbacks) only.
class HotplugCallbackScope
{
public:
    HotplugCallbackScope();
    ~HotplugCallbackScope();
    HotplugCallbackScope(const HotplugCallbackScope&) = delete;
    HotplugCallbackScope& operator=(const HotplugCallbackScope&) = delete;
};
bool isInHotplugCallback();

// The faults recorded by the lock and the calls made where libusb forbids them; cleared by the core's reset.
std::vector<std::string> faults();
void recordFault(const std::string& fault);
void reset();

} // namespace fakeusb::eventlock

/*
 * Models libusb's event lock as an owner thread and a depth count under one mutex, so that a wait
 * can time out and become a recorded fault instead of hanging the test. The hot-plug mark is kept
 * apart, in a counter per thread that needs no mutex.
 */
#include "fakeUSBEventLock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace fakeusb::eventlock {

namespace {

// Guards g_owner, g_depth and g_faults.
std::mutex g_mutex;
std::condition_variable g_released;
std::thread::id g_owner;
int g_depth = 0;
std::vector<std::string> g_faults;
thread_local int t_hotplugCallbackDepth = 0;

} // namespace

bool lock(const char* function)
{
    std::unique_lock guard(g_mutex);
    const std::thread::id self = std::this_thread::get_id();
    // The holder must not wait for itself. Each successful lock needs its own unlock: after two,
    // the depth is 2 and only the second unlock frees it.
    if (g_depth != 0 && g_owner == self) {
        ++g_depth;
        return true;
    }
    const bool isFree =
        g_released.wait_for(guard, std::chrono::milliseconds(kEventLockWait_ms), [] { return g_depth == 0; });
    if (!isFree) {
        g_faults.push_back(std::string(function) + ": waited " + std::to_string(kEventLockWait_ms) +
                           " ms for libusb's event lock, which a callback of another thread holds (a deadlock in "
                           "libusb)");
        return false;
    }
    g_owner = self;
    g_depth = 1;
    return true;
}

void unlock()
{
    {
        std::scoped_lock guard(g_mutex);
        if (g_depth == 0 || g_owner != std::this_thread::get_id()) {
            g_faults.push_back("event lock released by a thread that does not hold it");
            return;
        }
        if (--g_depth != 0) {
            return;
        }
        g_owner = std::thread::id();
    }
    // Notified after the mutex is released, so a woken waiter does not block on it at once.
    g_released.notify_all();
}

bool isHeldByThisThread()
{
    std::scoped_lock guard(g_mutex);
    return g_depth != 0 && g_owner == std::this_thread::get_id();
}

HotplugCallbackScope::HotplugCallbackScope()
{
    // A count, not a flag: nested scopes keep the mark until the outermost ends.
    ++t_hotplugCallbackDepth;
}

HotplugCallbackScope::~HotplugCallbackScope()
{
    --t_hotplugCallbackDepth;
}

bool isInHotplugCallback()
{
    return t_hotplugCallbackDepth != 0;
}

std::vector<std::string> faults()
{
    std::scoped_lock guard(g_mutex);
    return g_faults;
}

void recordFault(const std::string& fault)
{
    std::scoped_lock guard(g_mutex);
    g_faults.push_back(fault);
}

void reset()
{
    std::scoped_lock guard(g_mutex);
    // Owner and depth stay as they are.
    g_faults.clear();
}

} // namespace fakeusb::eventlock

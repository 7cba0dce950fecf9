#include "driverframework/CDriver.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "base/NoDestructor.h"
#include "driverframework/driverResultCodes.h"

namespace zv {

namespace {

// A wake-up reaches only a wait already blocked; one that starts just after it is woken by the next round.
constexpr std::chrono::milliseconds kWakeUpRound{10};

struct LiveDriver
{
    int waitCount = 0;
    bool isClosing = false;
};

struct LiveDriverRegistry
{
    // Guards drivers.
    std::mutex mutex;
    // Signalled whenever a wait leaves its driver.
    std::condition_variable waitLeft;
    std::map<const CDriver*, LiveDriver> drivers;
};

LiveDriverRegistry& registry()
{
    // Never destroyed: a driver that a process exit leaves open may still end its waits afterwards.
    static NoDestructor<LiveDriverRegistry> s_instance;
    return *s_instance;
}

} // namespace

void CDriver::RegisterForWaits()
{
    LiveDriverRegistry& live = registry();
    std::scoped_lock lock(live.mutex);
    live.drivers[this] = LiveDriver{};
}

void CDriver::AbandonWaiters() noexcept
{
    LiveDriverRegistry& live = registry();
    std::unique_lock lock(live.mutex);
    const auto it = live.drivers.find(this);
    if (it == live.drivers.end())
        return;
    it->second.isClosing = true;
    while (it->second.waitCount > 0) {
        for (const auto& pQueue : m_resultQueues)
            pQueue->requestWakeUp();
        live.waitLeft.wait_for(lock, kWakeUpRound, [&] { return it->second.waitCount == 0; });
    }
    live.drivers.erase(it);
}

int CDriver::GetActiveWaitCount() const
{
    LiveDriverRegistry& live = registry();
    std::scoped_lock lock(live.mutex);
    const auto it = live.drivers.find(this);
    return it != live.drivers.end() ? it->second.waitCount : 0;
}

int CDriver::WaitForOnLiveDriver(CDriver* pDriver, int timeout_ms, int queueNr)
{
    LiveDriverRegistry& live = registry();
    {
        std::scoped_lock lock(live.mutex);
        const auto it = live.drivers.find(pDriver);
        if (it == live.drivers.end() || it->second.isClosing)
            return kDevHandleInvalid;
        ++it->second.waitCount;
    }
    const int result = pDriver->ImageRequestWaitFor(timeout_ms, queueNr);
    {
        // The entry stays while waitCount > 0: AbandonWaiters erases it only afterwards.
        std::scoped_lock lock(live.mutex);
        --live.drivers[pDriver].waitCount;
    }
    live.waitLeft.notify_all();
    return result;
}

} // namespace zv

#include "CCallback.h"

#include "CComponent.h"
#include "base/NoDestructor.h"
#include "kelvaneLog.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <unordered_set>

namespace zv {

namespace {

// The callback every waiting detacher waits for, so that a detach never waits in a loop of waiting threads.
// Lock order: this mutex, then a callback's m_guard.
struct DetachWaits
{
    std::mutex mutex; // guards waitingFor
    std::unordered_map<std::thread::id, const CCallback*> waitingFor;
};

DetachWaits& detachWaits()
{
    // Entries exist only during waits, so nothing is left to free at unload.
    static NoDestructor<DetachWaits> instance;
    return *instance;
}

// Gives up every level of the component access lock that the calling thread holds, and takes them again.
class CFullCompAccessRelease
{
public:
    CFullCompAccessRelease() : m_depth(CCompAccessLock::depthOfThisThread())
    {
        for (unsigned i = 0; i < m_depth; ++i)
            CCompAccessLock::unlock();
    }
    ~CFullCompAccessRelease()
    {
        for (unsigned i = 0; i < m_depth; ++i)
            CCompAccessLock::lock();
    }
    CFullCompAccessRelease(const CFullCompAccessRelease&) = delete;
    CFullCompAccessRelease& operator=(const CFullCompAccessRelease&) = delete;

private:
    unsigned m_depth;
};

} // namespace

CCallback::CCallback(uint32_t type, const ParamRecord* pUserRecords, size_t count) : m_type(type)
{
    if (pUserRecords && count > 0)
        m_userRecords.assign(pUserRecords, pUserRecords + count);
}

CCallback::~CCallback()
{
    m_isBeingDestroyed = true;
    while (!m_components.empty()) {
        auto* pComponent = const_cast<CComponent*>(*m_components.begin());
        if (pComponent->configureCallback(m_type, nullptr) == 0 || m_components.count(pComponent) != 0) {
            kelvaneLogWriter()->writeInformation(
                "%s(%d)(%p): Failed to unregister from component '%s'(%p). Most likely someone else has temporarily "
                "unregistered the callback in parallel. Removing dead reference now.\n",
                "~CCallback", __LINE__, static_cast<void*>(this), pComponent->name().c_str(),
                static_cast<void*>(pComponent));
            m_components.erase(pComponent);
        }
    }
    // A property-access run holds no reference; it must end before the object goes.
    waitForRunsOfOtherThreads();
}

void CCallback::markRunStart()
{
    std::scoped_lock lock(m_guard);
    m_runningThreads.push_back(std::this_thread::get_id());
}

void CCallback::markRunEnd()
{
    std::scoped_lock lock(m_guard);
    m_runningThreads.erase(std::find(m_runningThreads.begin(), m_runningThreads.end(), std::this_thread::get_id()));
    if (m_waitingDetachers > 0)
        m_runFinished.notify_all();
}

bool CCallback::isRunningInOtherThread() const
{
    const auto self = std::this_thread::get_id();
    return std::any_of(m_runningThreads.begin(), m_runningThreads.end(), [self](auto id) { return id != self; });
}

std::vector<std::thread::id> CCallback::runningThreads() const
{
    std::scoped_lock lock(m_guard);
    return m_runningThreads;
}

void CCallback::waitForRunsOfOtherThreads()
{
    // Runs start only under the component access lock, so once no other thread runs while this thread holds
    // it, none can start before the caller is done. Without the lock (the object model used directly) one
    // check is all there is.
    DetachWaits& waits = detachWaits();
    const auto self = std::this_thread::get_id();
    while (true) {
        {
            std::scoped_lock waitsLock(waits.mutex);
            if (!hasRunToWaitFor())
                return;
            // Entered together with the check: a thread that starts waiting later sees this wait.
            waits.waitingFor[self] = this;
        }
        {
            // The running thread takes the component access lock again after its run, and its function may
            // call the library; every level this thread holds is given up, or either would block it.
            CFullCompAccessRelease release;
            std::unique_lock lock(m_guard);
            ++m_waitingDetachers;
            // Returning while the function still runs would leave it using a detached component, so an
            // expired deadline only reports the wait and waits on.
            while (!m_runFinished.wait_for(lock, std::chrono::milliseconds(kRunWaitReportIntervalMs),
                                           [this] { return !isRunningInOtherThread(); })) {
                lock.unlock();
                kelvaneLogWriter()->writeWarning("%s: callback %p still runs in another thread after %u ms\n",
                                                 "waitForRunsOfOtherThreads", static_cast<void*>(this),
                                                 kRunWaitReportIntervalMs);
                lock.lock();
            }
            --m_waitingDetachers;
        }
        {
            std::scoped_lock waitsLock(waits.mutex);
            waits.waitingFor.erase(self);
        }
        if (CCompAccessLock::depthOfThisThread() == 0)
            return;
    }
}

bool CCallback::wouldWaitToDetach() const
{
    std::scoped_lock waitsLock(detachWaits().mutex);
    return hasRunToWaitFor();
}

bool CCallback::hasRunToWaitFor() const
{
    const auto self = std::this_thread::get_id();
    std::vector<std::thread::id> pending;
    for (const auto& id : runningThreads()) {
        if (id != self)
            pending.push_back(id);
    }
    if (pending.empty())
        return false;
    // Follows the waits of the threads this one would wait for; reaching this thread closes a loop. Every
    // callback in waitingFor is alive: its waiter holds a reference or runs its destructor.
    const auto& waitingFor = detachWaits().waitingFor;
    std::unordered_set<std::thread::id> visited;
    while (!pending.empty()) {
        const auto id = pending.back();
        pending.pop_back();
        if (id == self) {
            kelvaneLogWriter()->writeWarning("%s: callback %p runs in a thread that waits for a run of this thread; "
                                             "detached without waiting\n",
                                             "waitForRunsOfOtherThreads", static_cast<const void*>(this));
            return false;
        }
        if (!visited.insert(id).second)
            continue;
        const auto found = waitingFor.find(id);
        if (found == waitingFor.end())
            continue;
        for (const auto& running : found->second->runningThreads()) {
            if (running != id)
                pending.push_back(running);
        }
    }
    return true;
}

bool CCallback::detachWithoutWaiting(CComponent* pComponent)
{
    return m_components.erase(pComponent) != 0;
}

bool CCallback::attach(CComponent* pComponent)
{
    return m_components.insert(pComponent).second;
}

bool CCallback::detach(CComponent* pComponent)
{
    // While this thread waits, the handle may be deleted and the run end; the reference held meanwhile keeps
    // the object alive, and the last one ends it here.
    const bool holdReference = !m_isBeingDestroyed;
    if (holdReference)
        addRef();
    waitForRunsOfOtherThreads();
    const bool wasAttached = m_components.erase(pComponent) != 0;
    if (holdReference && release() == 0)
        delete this;
    return wasAttached;
}

} // namespace zv

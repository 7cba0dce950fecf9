#include "CCallback.h"

#include "CComponent.h"
#include "kelvaneLog.h"

#include <algorithm>

namespace zv {

CCallback::CCallback(uint32_t type, const ParamRecord* pUserRecords, size_t count) : m_type(type)
{
    if (pUserRecords && count > 0)
        m_userRecords.assign(pUserRecords, pUserRecords + count);
}

CCallback::~CCallback()
{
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

void CCallback::waitForRunsOfOtherThreads()
{
    {
        std::scoped_lock lock(m_guard);
        if (!isRunningInOtherThread())
            return;
    }
    // The running thread takes the component access lock again after its run; holding it here would block it.
    CCompAccessRelease release;
    std::unique_lock lock(m_guard);
    ++m_waitingDetachers;
    // No deadline: returning while the function still runs would leave it using a detached component.
    m_runFinished.wait(lock, [this] { return !isRunningInOtherThread(); });
    --m_waitingDetachers;
}

bool CCallback::attach(CComponent* pComponent)
{
    return m_components.insert(pComponent).second;
}

bool CCallback::detach(CComponent* pComponent)
{
    waitForRunsOfOtherThreads();
    return m_components.erase(pComponent) != 0;
}

} // namespace zv

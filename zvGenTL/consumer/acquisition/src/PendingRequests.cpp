// The requests the device end has prepared and not got back, and the wait for their return.
#include "gentlconsumer/PendingRequests.h"

namespace zv {

bool PendingRequests::Count(int32_t requestNr)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_requests.insert(requestNr).second;
}

bool PendingRequests::Uncount(int32_t requestNr)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_requests.erase(requestNr) == 0)
        return false;
    if (m_requests.empty() && m_hasWaiter)
        m_returnedEvent.set();
    return true;
}

size_t PendingRequests::GetCount() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_requests.size();
}

bool PendingRequests::IsCounted(int32_t requestNr) const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_requests.count(requestNr) != 0;
}

bool PendingRequests::RegisterWaiter()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_requests.empty())
        return false;
    // A set for a waiter that had already left would end this wait before its requests are back.
    m_returnedEvent.reset();
    m_hasWaiter = true;
    return true;
}

bool PendingRequests::WaitForReturn(uint64_t timeout_ms)
{
    return m_returnedEvent.waitFor(timeout_ms) == kWaitSignalled;
}

void PendingRequests::UnregisterWaiter()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_hasWaiter = false;
}

bool PendingRequests::HasWaiter() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_hasWaiter;
}

void PendingRequests::ReleaseWaiter()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_hasWaiter)
        m_returnedEvent.set();
}

} // namespace zv

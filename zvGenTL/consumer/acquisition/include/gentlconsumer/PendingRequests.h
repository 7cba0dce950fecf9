#pragma once

#include "osAbstraction/CEvent.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>

namespace zv {

// The requests the device end has prepared and the driver core has not taken back yet, by request number, and the
// one wait for all of them to come back (a stop, an acquisition start, a layout command waiting for its requests).
// Any thread. Its lock is taken inside the function object's acquisition lock where a caller holds both, never the
// other way round, and nothing is called out under it.
class PendingRequests
{
public:
    PendingRequests() = default;
    PendingRequests(const PendingRequests&) = delete;
    PendingRequests& operator=(const PendingRequests&) = delete;

    // Counts the request in; false when it is counted already.
    bool Count(int32_t requestNr);
    // Counts the request out; false when it was not counted. The step to none wakes a registered waiter.
    bool Uncount(int32_t requestNr);
    size_t GetCount() const;
    bool IsCounted(int32_t requestNr) const;

    // Registers the caller as the waiter for the step to none, with no wake-up left over from an earlier wait: true,
    // or false when no request is pending (nothing is registered then).
    bool RegisterWaiter();
    // Waits up to timeout_ms for the step to none or a release of the registered waiter: true when woken.
    bool WaitForReturn(uint64_t timeout_ms);
    void UnregisterWaiter();
    bool HasWaiter() const;
    // Wakes the registered waiter before the requests are back (a removal, an abort); nothing without a waiter.
    void ReleaseWaiter();

private:
    // Guards m_requests and m_hasWaiter; m_returnedEvent is set only under it.
    mutable std::mutex m_lock;
    std::set<int32_t> m_requests;
    bool m_hasWaiter = false;
    CEvent m_returnedEvent;
};

} // namespace zv

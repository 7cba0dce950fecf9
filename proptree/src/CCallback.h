#pragma once

#include "CCompAccessLock.h"
#include "proptree/kelvaneTypes.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace zv {

class CComponent;

// A user callback that components run when they change (ctChanged), are read or written (properties), or
// are accessed while stale (ctUpdateRequest). One object may be attached to many components; it does not own
// them. Attached, detached, fired and deleted with the component access lock held; the user function runs
// with it released. Lock order: component access lock, then m_guard.
class CCallback
{
public:
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;
    // Detaches from every component still attached; waits for runs in other threads to end first.
    virtual ~CCallback();
    // Runs the user function for the component behind handle, the component access lock released meanwhile
    // (taken again on every path). Returns the function's result (0 for changed callbacks).
    virtual int execute(HOBJ handle, const ParamRecord* pRecords, size_t recordCount) = 0;

    uint32_t type() const { return m_type; }
    // Returns true when pComponent was entered, false when it was attached already.
    bool attach(CComponent* pComponent);
    // Returns true when pComponent was attached. While the function runs in another thread, waits for the end
    // of that run with the component access lock released (every level), so that no component is left
    // pointing at a running callback; also when the calling thread is itself inside a run (of this or any other
    // callback), whose own run is never waited for. The one wait left out is one that would close a loop of
    // waiting threads (two runs detaching each other's callback): it would never end. Deletes the object when the
    // handle's reference and the last run ended during the wait.
    bool detach(CComponent* pComponent);
    // detach without any wait, for destructors: they never give up the lock while they tear down. A run in
    // another thread keeps its own reference, and the library checks after it that its component still exists.
    bool detachWithoutWaiting(CComponent* pComponent);
    // True when detach would wait for a run in another thread.
    bool wouldWaitToDetach() const;
    bool isAttachedTo(const CComponent* pComponent) const { return m_components.count(pComponent) != 0; }
    size_t attachedCount() const { return m_components.size(); }

    // Cleared while the callback runs from a change notification, so that it is not re-entered.
    bool isEnabled() const { return m_enabled.load(std::memory_order_acquire); }
    void setEnabled(bool enabled) { m_enabled.store(enabled, std::memory_order_release); }
    // Reference count: 1 held by the handle, one more for every run in progress.
    void addRef() { m_referenceCount.fetch_add(1, std::memory_order_acq_rel); }
    // Returns the remaining count; the caller deletes the object when it is 0.
    uint32_t release() { return m_referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    uint32_t referenceCount() const { return m_referenceCount.load(std::memory_order_acquire); }

    const std::vector<ParamRecord>& userRecords() const { return m_userRecords; }
    // Threads waiting in detach for a run of another thread to end.
    uint32_t waitingDetacherCount() const
    {
        std::scoped_lock lock(m_guard);
        return m_waitingDetachers;
    }

protected:
    // Copies count records from pUserRecords (may be null when count is 0).
    CCallback(uint32_t type, const ParamRecord* pUserRecords, size_t count);

    // Runs function with the component access lock released (when the calling thread holds it). The run is
    // marked before the lock is given up and unmarked before it is taken again, so that a waiting detacher
    // never holds the lock the run needs to finish.
    template <typename F> int runWithLockReleased(F&& function)
    {
        markRunStart();
        const bool held = CCompAccessLock::depthOfThisThread() > 0;
        if (held)
            CCompAccessLock::unlock();
        int result = 0;
        try {
            result = function();
        } catch (...) {
            markRunEnd();
            if (held)
                CCompAccessLock::lock();
            throw;
        }
        markRunEnd();
        if (held)
            CCompAccessLock::lock();
        return result;
    }

private:
    // A detacher waiting this long for a run of another thread logs a warning and waits on.
    static constexpr unsigned kRunWaitReportIntervalMs = 10000;

    void markRunStart();
    void markRunEnd();
    bool isRunningInOtherThread() const;
    // The threads that run the function now; taken under m_guard.
    std::vector<std::thread::id> runningThreads() const;
    // Whether a detach from this thread waits: another thread runs the function, and none of those threads
    // waits, directly or through other waiting threads, for a run of the calling thread. The caller holds the
    // lock of the waiting detachers (CCallback.cpp), not m_guard.
    bool hasRunToWaitFor() const;
    // Waits, with the component access lock released, until no other thread runs the function.
    void waitForRunsOfOtherThreads();

    uint32_t m_type;
    std::set<const CComponent*> m_components;
    std::atomic<bool> m_enabled{true};
    std::atomic<uint32_t> m_referenceCount{1};
    std::vector<ParamRecord> m_userRecords;
    // Guards m_runningThreads and m_waitingDetachers.
    mutable std::mutex m_guard;
    // Signalled under m_guard whenever a run ends.
    std::condition_variable m_runFinished;
    // One element per run in progress (a function may run in several threads at once).
    std::vector<std::thread::id> m_runningThreads;
    uint32_t m_waitingDetachers{0};
    // Set by the destructor: detaching from there takes no reference. Used under the component access lock.
    bool m_isBeingDestroyed{false};
};

} // namespace zv

#pragma once

#include <wx/msgqueue.h>
#include <wx/thread.h>

#include <atomic>

class MethodExecutionData;
class wxEvtHandler;

// Runs posted method calls one after the other, in posting order, and hands each finished one to the owner as a
// methodExecutionDone event (client data: the MethodExecutionData, the owner's to delete; id: ownerId). Joinable:
// the owner ends it with Delete(nullptr, wxTHREAD_WAIT_BLOCK) and then deletes it; a call in progress finishes
// first, calls still queued are deleted unexecuted and unreported.
class MethodExecutionThread final : public wxThread
{
public:
    MethodExecutionThread(wxEvtHandler* pOwner, int ownerId);
    ~MethodExecutionThread() override;
    MethodExecutionThread(const MethodExecutionThread&) = delete;
    MethodExecutionThread& operator=(const MethodExecutionThread&) = delete;

    // Any thread; takes ownership of pData.
    void Post(MethodExecutionData* pData);
    // True exactly while a call executes; any thread.
    bool IsBusy() const { return m_isBusy.load(); }
    // The calls deleted unexecuted at termination; valid once the thread has ended.
    int GetDiscardedCallCount() const { return m_discardedCallCount.load(); }

    static constexpr int kWaitMs = 100;

protected:
    ExitCode Entry() override;
    // In the deleting thread, before wx asks the loop to end: wakes a wait so that the loop ends without it.
    void OnDelete() override;

private:
    wxEvtHandler* m_pOwner;
    int m_ownerId;
    std::atomic<bool> m_isBusy{false};
    std::atomic<int> m_discardedCallCount{0};
    // Set by Delete before termination is requested; the loop then takes no further call.
    std::atomic<bool> m_isDeleting{false};
    wxMessageQueue<MethodExecutionData*> m_queue;
};

// The owner of a running MethodExecutionThread: requests termination, waits for it without dispatching events, and
// deletes it.
struct MethodExecutionThreadStopper
{
    void operator()(MethodExecutionThread* pThread) const;
};

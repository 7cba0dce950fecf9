/*
 * Runs a worker loop that takes calls from a queue, executes them and sends them back to the owner
 * as events. Ownership of a call moves with it: from the poster to the queue, then to the event's
 * receiver, or to the clean-up that deletes it unexecuted.
 */
#include "MethodExecutionThread.h"

#include "MethodExecutionData.h"
#include "TesselinkEvents.h"

#include <wx/event.h>

#include <pthread.h>

MethodExecutionThread::MethodExecutionThread(wxEvtHandler* pOwner, int ownerId)
    : wxThread(wxTHREAD_JOINABLE), m_pOwner(pOwner), m_ownerId(ownerId)
{
}

MethodExecutionThread::~MethodExecutionThread()
{
    // Posted after the thread ended (or before it ran): nobody will execute these.
    MethodExecutionData* pData = nullptr;
    while (m_queue.ReceiveTimeout(0, pData) == wxMSGQUEUE_NO_ERROR)
        delete pData;
}

void MethodExecutionThread::Post(MethodExecutionData* pData)
{
    // Null is dropped here because the loop reserves it as the wake-up signal.
    if (pData != nullptr)
        m_queue.Post(pData);
}

wxThread::ExitCode MethodExecutionThread::Entry()
{
    pthread_setname_np(pthread_self(), "MethodExecution");
    while (!TestDestroy()) {
        // Delete has begun: termination is requested within moments.
        if (m_isDeleting) {
            Sleep(1);
            continue;
        }
        MethodExecutionData* pData = nullptr;
        // The time-out makes an idle loop look at TestDestroy again at least every 100 ms.
        if (m_queue.ReceiveTimeout(kWaitMs, pData) != wxMSGQUEUE_NO_ERROR || pData == nullptr)
            continue;
        m_isBusy = true;
        (*pData)();
        // Cleared before the event is queued, so the owner's handler does not find the thread
        // still busy with the call being reported.
        m_isBusy = false;
        auto* const pEvent = new wxCommandEvent(methodExecutionDone, m_ownerId);
        pEvent->SetClientData(pData);
        wxQueueEvent(m_pOwner, pEvent);
    }
    MethodExecutionData* pData = nullptr;
    while (m_queue.ReceiveTimeout(0, pData) == wxMSGQUEUE_NO_ERROR) {
        // Null is the wake-up of OnDelete, not a call.
        if (pData == nullptr)
            continue;
        delete pData;
        ++m_discardedCallCount;
    }
    return nullptr;
}

void MethodExecutionThread::OnDelete()
{
    // Set before the wake-up is posted, so the loop woken by the null already sees the flag.
    m_isDeleting = true;
    m_queue.Post(nullptr);
}

void MethodExecutionThreadStopper::operator()(MethodExecutionThread* pThread) const
{
    if (pThread == nullptr)
        return;
    // Returns only after the loop has ended; a joinable thread does not delete itself, so the
    // delete must follow.
    pThread->Delete(nullptr, wxTHREAD_WAIT_BLOCK);
    delete pThread;
}

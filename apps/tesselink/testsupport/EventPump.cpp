#include "EventPump.h"

#include <wx/app.h>
#include <wx/evtloop.h>

namespace {

// The longest a single wait for the next event lasts before the condition is looked at again.
constexpr unsigned long kDispatchSliceMs = 10;

// Runs every event that is there already; whether there was any.
bool dispatchPending(wxEventLoopBase& loop)
{
    bool hasRun = false;
    while (loop.Pending()) {
        loop.Dispatch();
        hasRun = true;
    }
    if (wxTheApp->HasPendingEvents()) {
        wxTheApp->ProcessPendingEvents();
        hasRun = true;
    }
    wxTheApp->ProcessIdle();
    return hasRun;
}

} // namespace

bool pumpUntil(const std::function<bool()>& isDone, std::chrono::milliseconds timeout)
{
    wxEventLoopBase* const pLoop = wxEventLoopBase::GetActive();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        dispatchPending(*pLoop);
        if (isDone())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        pLoop->DispatchTimeout(kDispatchSliceMs);
    }
}

void pumpPending()
{
    wxEventLoopBase* const pLoop = wxEventLoopBase::GetActive();
    // A paint can queue the next event; a few rounds settle it.
    for (int round = 0; round < 10 && dispatchPending(*pLoop); ++round) {
    }
}

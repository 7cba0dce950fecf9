/*
 * Lets a test act on a dialog although ShowModal blocks its caller: the action runs from an event
 * inside the modal loop. showModalAndAct opens the dialog itself and queues the action, while
 * ScopedModalDialogAction polls the top-level windows for a dialog that other code opened. Both
 * repaint and pump events before they act, and both end an overdue dialog with
 * kModalDialogTimedOut and fail the test.
 */
#include "ModalDialog.h"

#include "EventPump.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <dlfcn.h>

int showModalAndAct(wxDialog& dialog, const std::function<void()>& act, std::chrono::milliseconds deadline)
{
    wxTimer watchdog;
    bool hasTimedOut = false;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (dialog.IsModal()) {
            hasTimedOut = true;
            dialog.EndModal(kModalDialogTimedOut);
        }
    });
    watchdog.StartOnce(static_cast<int>(deadline.count()));
    // Queued here because ShowModal has not started yet; its loop runs the call as a pending
    // event.
    dialog.CallAfter([&dialog, &act] {
        EXPECT_TRUE(pumpUntil([&dialog] { return dialog.IsShownOnScreen(); })) << "the dialog never showed";
        dialog.Refresh();
        dialog.Update();
        pumpPending();
        act();
    });
    const int result = dialog.ShowModal();
    watchdog.Stop();
    EXPECT_FALSE(hasTimedOut) << "the dialog was still open after " << deadline.count() << " ms";
    return result;
}

void clickButton(wxWindow* pButton)
{
    ASSERT_NE(pButton, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, pButton->GetId());
    click.SetEventObject(pButton);
    pButton->GetEventHandler()->ProcessEvent(click);
}

void clickWithMouse(wxWindow* pWindow)
{
    ASSERT_NE(pWindow, nullptr);
    wxUIActionSimulator simulator;
    // Half the size added to the corner gives the centre: an 80 x 30 window at (100, 200) is hit
    // at (140, 215). The move is pumped before the click, but the click's own events are left to
    // the caller's loop.
    simulator.MouseMove(pWindow->GetScreenRect().GetPosition() + pWindow->GetSize() / 2);
    pumpPending();
    simulator.MouseClick();
}

void requestClose(wxWindow* pTopLevelWindow)
{
    ASSERT_NE(pTopLevelWindow, nullptr);
    // Looked up in the running toolkit: the test program does not link GTK itself.
    using CloseFunction = void (*)(void*);
    const auto close = reinterpret_cast<CloseFunction>(dlsym(RTLD_DEFAULT, "gtk_window_close"));
    ASSERT_NE(close, nullptr) << "gtk_window_close: " << dlerror();
    close(pTopLevelWindow->GetHandle());
}

ScopedModalDialogAction::ScopedModalDialogAction(std::function<void(wxDialog&)> act, std::chrono::milliseconds deadline)
    : m_act(std::move(act)), m_deadline(std::chrono::steady_clock::now() + deadline),
      m_pTimer(std::make_unique<wxTimer>())
{
    m_pTimer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { poll(); });
    m_pTimer->Start(20);
}

ScopedModalDialogAction::~ScopedModalDialogAction()
{
    m_pTimer->Stop();
}

namespace {

// Compares addresses first, so a dialog that is gone from the list is never dereferenced.
bool isModalOnScreen(const wxDialog* pDialog)
{
    for (const wxWindow* pWindow : wxTopLevelWindows) {
        if (pWindow == pDialog)
            return pDialog->IsModal() && pDialog->IsShownOnScreen();
    }
    return false;
}

} // namespace

void ScopedModalDialogAction::poll()
{
    // pumpPending() and the action can deliver the next tick while this one is still running;
    // without the flag the action would run twice on one dialog.
    if (m_isActing)
        return;
    for (wxWindow* pWindow : wxTopLevelWindows) {
        auto* const pDialog = dynamic_cast<wxDialog*>(pWindow);
        if (pDialog == nullptr || !pDialog->IsModal() || !pDialog->IsShownOnScreen())
            continue;
        // The time counts from construction, not from when the dialog appeared.
        if (std::chrono::steady_clock::now() > m_deadline) {
            ADD_FAILURE() << "the dialog was still open at the deadline";
            pDialog->EndModal(kModalDialogTimedOut);
            return;
        }
        m_isActing = true;
        pDialog->Refresh();
        pDialog->Update();
        pumpPending();
        // The events just run may have ended the dialog (the close an earlier act requested) or destroyed it.
        if (isModalOnScreen(pDialog)) {
            // An action that leaves the dialog open is run and counted again on a later tick.
            m_act(*pDialog);
            ++m_actedCount;
        }
        m_isActing = false;
        // The window list may have changed during the action, so the loop over it must not go on.
        return;
    }
}

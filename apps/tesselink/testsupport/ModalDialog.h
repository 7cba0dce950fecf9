#pragma once

#include <chrono>
#include <functional>
#include <memory>

class wxDialog;
class wxTimer;
class wxWindow;

// The result ShowModal gets when a dialog was still open at the deadline.
constexpr int kModalDialogTimedOut = -4711;

// Shows the dialog modally, as its caller in the viewer does, and runs act inside its modal loop once the dialog is
// on the screen and painted; act ends the dialog (a click, a posted button event). ShowModal's result, or
// kModalDialogTimedOut when the dialog was still open at the deadline (the test then fails).
int showModalAndAct(wxDialog& dialog, const std::function<void()>& act,
                    std::chrono::milliseconds deadline = std::chrono::seconds(60));

// Sends the button's click as the toolkit does (wxEVT_BUTTON from the button, processed now).
void clickButton(wxWindow* pButton);
// What the close box does: GTK's close request of the top-level window (delete-event, then wxEVT_CLOSE_WINDOW).
void requestClose(wxWindow* pTopLevelWindow);
// Moves the mouse onto the window's centre and clicks it with the left button (wxUIActionSimulator).
void clickWithMouse(wxWindow* pWindow);

// For its scope, watches for a modal dialog of the viewer's own making (one the test cannot show itself, as a
// handler opens it) and, once one is on the screen and painted, runs act on it from inside its modal loop; act ends
// it. A dialog still open at the deadline is ended with kModalDialogTimedOut and fails the test.
class ScopedModalDialogAction
{
public:
    explicit ScopedModalDialogAction(std::function<void(wxDialog&)> act,
                                     std::chrono::milliseconds deadline = std::chrono::seconds(60));
    ~ScopedModalDialogAction();
    ScopedModalDialogAction(const ScopedModalDialogAction&) = delete;
    ScopedModalDialogAction& operator=(const ScopedModalDialogAction&) = delete;

    // How many dialogs act ran on.
    int actedCount() const { return m_actedCount; }

private:
    void poll();

    std::function<void(wxDialog&)> m_act;
    std::chrono::steady_clock::time_point m_deadline;
    std::unique_ptr<wxTimer> m_pTimer;
    bool m_isActing = false;
    int m_actedCount = 0;
};

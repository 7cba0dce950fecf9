#pragma once

#include <chrono>
#include <functional>

class wxDialog;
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

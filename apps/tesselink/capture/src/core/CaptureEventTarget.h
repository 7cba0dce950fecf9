#pragma once

#include <wx/event.h>
#include <wx/string.h>

// Where a capture thread's events go. The viewer's windows queue each as a wxCommandEvent with the window's id to
// the window's event handler (WindowEventTarget); the core has no window library to make one itself. Called from the
// capture thread and the GUI thread; post must not block.
class CaptureEventTarget
{
public:
    virtual ~CaptureEventTarget() = default;
    // One event of the type with its int and string payload and client data; the client data of imageInfoEvent
    // (a RequestInfoData made with new) belongs to the target from now on.
    virtual void post(wxEventType type, int intValue, const wxString& text, void* pClientData) = 0;
};

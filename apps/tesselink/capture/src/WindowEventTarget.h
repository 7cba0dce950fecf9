#pragma once

#include "CaptureEventTarget.h"

class wxWindow;

// Queues a capture thread's events as wxCommandEvents with the window's id to the window's event handler
// (QueueEvent, which takes them over); the window must outlive the capture thread.
class WindowEventTarget : public CaptureEventTarget
{
public:
    explicit WindowEventTarget(wxWindow* pWindow);
    void post(wxEventType type, int intValue, const wxString& text, void* pClientData) override;

private:
    wxEvtHandler* m_pHandler;
    int m_windowID;
};

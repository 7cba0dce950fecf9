#pragma once

#include "CaptureEventTarget.h"

class wxWindow;

// Queues a capture thread's events as wxCommandEvents with the window's id to the window's event handler
// (QueueEvent, which takes them over); the window must outlive the capture thread. An image information event owns
// its RequestInfoData until a handler takes it (clearing the client data), so one never handled frees it too.
class WindowEventTarget : public CaptureEventTarget
{
public:
    explicit WindowEventTarget(wxWindow* pWindow);
    void post(wxEventType type, int intValue, const wxString& text, void* pClientData) override;

private:
    wxEvtHandler* m_pHandler;
    int m_windowID;
};

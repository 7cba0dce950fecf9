#include "WindowEventTarget.h"

#include <wx/window.h>

WindowEventTarget::WindowEventTarget(wxWindow* pWindow)
    : m_pHandler(pWindow->GetEventHandler()), m_windowID(pWindow->GetId())
{
}

void WindowEventTarget::post(wxEventType type, int intValue, const wxString& text, void* pClientData)
{
    auto* pEvent = new wxCommandEvent(type, m_windowID);
    pEvent->SetInt(intValue);
    // A copy of its own: the string crosses to the GUI thread.
    pEvent->SetString(text.Clone());
    pEvent->SetClientData(pClientData);
    m_pHandler->QueueEvent(pEvent);
}

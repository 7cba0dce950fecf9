#include "WindowEventTarget.h"

#include "RequestInfoData.h"
#include "TesselinkEvents.h"

#include <wx/window.h>

namespace {

// An image information event owns its request information until a handler takes it (and sets the client data to
// null): an event the window never handles, deleted with its queue, frees it.
class RequestInfoEvent : public wxCommandEvent
{
public:
    RequestInfoEvent(int windowID, RequestInfoData* pInfo) : wxCommandEvent(imageInfoEvent, windowID)
    {
        SetClientData(pInfo);
    }
    RequestInfoEvent(const RequestInfoEvent& other) : wxCommandEvent(other)
    {
        const auto* pInfo = static_cast<const RequestInfoData*>(other.GetClientData());
        SetClientData(pInfo != nullptr ? new RequestInfoData(*pInfo) : nullptr);
    }
    RequestInfoEvent& operator=(const RequestInfoEvent&) = delete;
    ~RequestInfoEvent() override { delete static_cast<RequestInfoData*>(GetClientData()); }
    wxEvent* Clone() const override { return new RequestInfoEvent(*this); }
};

} // namespace

WindowEventTarget::WindowEventTarget(wxWindow* pWindow)
    : m_pHandler(pWindow->GetEventHandler()), m_windowID(pWindow->GetId())
{
}

void WindowEventTarget::post(wxEventType type, int intValue, const wxString& text, void* pClientData)
{
    wxCommandEvent* const pEvent = type == imageInfoEvent
                                       ? new RequestInfoEvent(m_windowID, static_cast<RequestInfoData*>(pClientData))
                                       : new wxCommandEvent(type, m_windowID);
    pEvent->SetInt(intValue);
    // A copy of its own: the string crosses to the GUI thread.
    pEvent->SetString(text.Clone());
    if (type != imageInfoEvent)
        pEvent->SetClientData(pClientData);
    m_pHandler->QueueEvent(pEvent);
}

#include "TesselinkCallback.h"

#include "TesselinkEvents.h"
#include "TesselinkFrame.h"
#include "featureChangeReport.h"

void TesselinkCallback::Watch(Vexlor::acquire::Component component)
{
    registerComponent(component);
    m_watched.insert(component.hObj());
}

void TesselinkCallback::Unwatch(Vexlor::acquire::Component component)
{
    m_watched.erase(component.hObj());
    unregisterComponent(component);
}

void TesselinkCallback::execute(Vexlor::acquire::Component& component, void*)
{
    TesselinkFrame* const pFrame = m_pFrame;
    if (pFrame == nullptr)
        return;
    const wxString report = featureChangeReport(component, m_isDetailedInformationShown, wxDateTime::UNow());
    auto* const pEvent = new wxCommandEvent(featureChangedCallbackReceived, pFrame->GetId());
    // A deep copy: the text crosses to the GUI thread. QueueEvent takes the event and may be called from any thread.
    pEvent->SetString(report.Clone());
    static_cast<wxEvtHandler*>(pFrame)->QueueEvent(pEvent);
}

// Reports from the property grid side: feature changes, register validity, method execution, the user
// experience level.
#include "TesselinkFrame.h"

#include "MethodExecutionData.h"

#include <memory>

void TesselinkFrame::OnPropertyGridTimer() {}

void TesselinkFrame::OnFeatureChangedCallbackReceived(wxCommandEvent&) {}

void TesselinkFrame::OnDeviceRegistersValidChanged(wxCommandEvent&)
{
    DeviceRegistersValidChanged();
}

void TesselinkFrame::OnMethodExecutionDone(wxCommandEvent& event)
{
    const std::unique_ptr<MethodExecutionData> pData(static_cast<MethodExecutionData*>(event.GetClientData()));
    if (pData)
        ProcessMethodExecutionResults(*pData);
}

void TesselinkFrame::OnUserExperienceComboTextChanged(wxCommandEvent&) {}

// Left to the property grid's owner.
wxString TesselinkFrame::BuildDateTimeString(const wxDateTime&)
{
    return wxString();
}

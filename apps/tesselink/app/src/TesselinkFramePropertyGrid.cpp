// Reports from the property grid side: feature changes, register validity, method execution, the user
// experience level.
#include "TesselinkFrame.h"

void TesselinkFrame::OnPropertyGridTimer() {}

void TesselinkFrame::OnFeatureChangedCallbackReceived(wxCommandEvent&) {}

void TesselinkFrame::OnDeviceRegistersValidChanged(wxCommandEvent&)
{
    DeviceRegistersValidChanged();
}

void TesselinkFrame::OnMethodExecutionDone(wxCommandEvent&) {}

void TesselinkFrame::OnUserExperienceComboTextChanged(wxCommandEvent&) {}

// The view toggles: property grid, its view mode, analysis tabs, synchronised AOIs.
#include "TesselinkFrame.h"

void TesselinkFrame::OnSettings_PropGrid_Show(wxCommandEvent&) {}

void TesselinkFrame::OnSettings_PropGrid_ViewModeChanged(wxCommandEvent&) {}

void TesselinkFrame::OnSettings_Analysis_ShowControls(wxCommandEvent&) {}

void TesselinkFrame::OnSettings_Analysis_SynchronizeAOIs(wxCommandEvent&) {}

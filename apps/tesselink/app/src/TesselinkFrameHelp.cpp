// The help menu.
#include "TesselinkFrame.h"

void TesselinkFrame::OnHelp_FindFeature(wxCommandEvent&) {}

void TesselinkFrame::OnHelp_CheckForUpdatesNow(wxCommandEvent&) {}

void TesselinkFrame::OnHelp_SaveLogFilesAsZip(wxCommandEvent&) {}

void TesselinkFrame::OnHelp_OpenLogFilesFolder(wxCommandEvent&) {}

void TesselinkFrame::OnHelp_OnlineDocumentation(wxCommandEvent&) {}

void TesselinkFrame::OnHelp_About(wxCommandEvent&) {}

// Device settings (save, load, export, manage, the default switches) and capture settings.
#include "TesselinkFrame.h"

#include "Seams.h"

void TesselinkFrame::OnAction_DefaultDeviceInterface_Changed(wxCommandEvent&) {}

void TesselinkFrame::OnAction_DefaultAcquisitionStartStopBehaviour_Changed(wxCommandEvent&) {}

void TesselinkFrame::OnSaveToDefault(wxCommandEvent&) {}

void TesselinkFrame::OnSaveCurrentProduct(wxCommandEvent&) {}

void TesselinkFrame::OnSaveActiveDevice(wxCommandEvent&) {}

void TesselinkFrame::OnExportActiveDevice(wxCommandEvent&) {}

void TesselinkFrame::OnLoadFromDefault(wxCommandEvent&) {}

void TesselinkFrame::OnLoadCurrentProduct(wxCommandEvent&) {}

void TesselinkFrame::OnLoadActiveDevice(wxCommandEvent&) {}

void TesselinkFrame::OnLoadActiveDeviceFromFile(wxCommandEvent&) {}

void TesselinkFrame::OnManageSettings(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_CaptureSettings_CreateCaptureSetting(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_CaptureSettings_CaptureSettingHierarchy(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_CaptureSettings_AssignToDisplays(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_CaptureSettings_UsageMode_Changed(wxCommandEvent&) {}

void TesselinkFrame::OnSetupCaptureQueueDepth(wxCommandEvent&) {}

// TODO: the numbered possible reasons by error code and access mode come with the setting commands; until then the
// message goes out as it is.
void TesselinkFrame::DisplaySettingLoadSaveDeleteErrorMessage(const wxString& message, int)
{
    WriteErrorMessage(message + "\n");
    Seams::prompt().message(message, "Failed to load/save setting", wxOK | wxICON_INFORMATION, this);
}

wxString TesselinkFrame::GetSelectedDeviceSerial() const
{
    return wxString();
}

// Launching the wizards.
#include "TesselinkFrame.h"

void TesselinkFrame::OnWizards_AOI(wxCommandEvent&) {}

void TesselinkFrame::OnWizards_ColorCorrection(wxCommandEvent&) {}

void TesselinkFrame::OnWizards_FileAccessControl_UploadFile(wxCommandEvent&) {}

void TesselinkFrame::OnWizards_FileAccessControl_DownloadFile(wxCommandEvent&) {}

void TesselinkFrame::OnWizards_LensControl(wxCommandEvent&) {}

void TesselinkFrame::OnWizards_LUTControl(wxCommandEvent&) {}

void TesselinkFrame::OnWizards_MultiAOI(wxCommandEvent&) {}

void TesselinkFrame::OnWizards_MultiCoreAcquisition(wxCommandEvent&) {}

void TesselinkFrame::OnWizards_QuickSetup(wxCommandEvent&) {}

void TesselinkFrame::OnWizards_SequencerControl(wxCommandEvent&) {}

void TesselinkFrame::OnWizard_Open(wxCommandEvent&) {}

void TesselinkFrame::SaveCaptureSettingOnStack(Vexlor::acquire::Device*, Vexlor::acquire::FunctionInterface*) {}

void TesselinkFrame::RemoveCaptureSettingFromStack(Vexlor::acquire::Device*, Vexlor::acquire::FunctionInterface*, bool)
{
}

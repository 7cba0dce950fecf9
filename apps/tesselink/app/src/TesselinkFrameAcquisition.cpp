// Acquisition commands and the events of the capture threads.
#include "TesselinkFrame.h"

void TesselinkFrame::OnBtnRiruvur(wxCommandEvent&) {}

void TesselinkFrame::OnBtnAbort(wxCommandEvent&) {}

void TesselinkFrame::OnBtnUnlock(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_DefaultImageProcessingMode_Changed(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_SetImageProcessingThreadCount(wxCommandEvent&) {}

void TesselinkFrame::OnDetailedRequestInformation(wxCommandEvent&) {}

void TesselinkFrame::OnShowIncompleteFrames(wxCommandEvent&) {}

void TesselinkFrame::OnImageReady(wxCommandEvent&) {}

void TesselinkFrame::OnImageSkipped(wxCommandEvent&) {}

void TesselinkFrame::OnLiveModeAborted(wxCommandEvent&) {}

void TesselinkFrame::OnImageTimeoutEvent(wxCommandEvent&) {}

void TesselinkFrame::OnImageInfo(wxCommandEvent&) {}

bool TesselinkFrame::EnsureAcquisitionState(bool)
{
    return false;
}

void TesselinkFrame::UpdateAcquisitionModes() {}

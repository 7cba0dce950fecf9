// Recording to RAM, to hard disk, snapshots and video streams.
#include "TesselinkFrame.h"

void TesselinkFrame::OnSaveImageSequenceToFiles(wxCommandEvent&) {}

void TesselinkFrame::OnSaveImageSequenceToStream(wxCommandEvent&) {}

void TesselinkFrame::OnBtnRecord(wxCommandEvent&) {}

void TesselinkFrame::OnIncDecRecordDisplay(wxCommandEvent&) {}

void TesselinkFrame::OnContinuousRecording(wxCommandEvent&) {}

void TesselinkFrame::OnSetupRecordSequenceSize(wxCommandEvent&) {}

void TesselinkFrame::OnSLRecordDisplay(wxScrollEvent&) {}

void TesselinkFrame::OnSequenceReady(wxCommandEvent&) {}

void TesselinkFrame::OnSetupHardDiskRecording(wxCommandEvent&) {}

void TesselinkFrame::OnSetupSnapshotRecording(wxCommandEvent&) {}

void TesselinkFrame::OnSaveSnapshot(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_VideoStreamRecording_Setup(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_VideoStreamRecording_Start(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_VideoStreamRecording_Pause(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_VideoStreamRecording_Stop(wxCommandEvent&) {}

#include "TesselinkFrame.h"

void TesselinkFrame::UpdateDeviceList(bool) {}

void TesselinkFrame::OnUpdateDeviceList(wxCommandEvent&) {}

void TesselinkFrame::OnAction_InterfaceConfigurationAndDriverInformation(wxCommandEvent&) {}

void TesselinkFrame::OnAction_DisplayConnectedDevicesOnly(wxCommandEvent&) {}

void TesselinkFrame::OnUseDevice(wxCommandEvent&) {}

void TesselinkFrame::OnDevComboTextChanged(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_AutomaticDeviceSwitching_Enable(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_AutomaticDeviceSwitching_SetSwitchingPeriod(wxCommandEvent&) {}

void TesselinkFrame::ShowInterfaceConfigurationAndDriverInformationDialogue() {}

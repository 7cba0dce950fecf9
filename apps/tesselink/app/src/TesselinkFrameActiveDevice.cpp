// Active device selection.
#include "TesselinkFrame.h"

void TesselinkFrame::ChangeActiveDevice(const wxString&) {}

void TesselinkFrame::UpdateDeviceFromComboBox() {}

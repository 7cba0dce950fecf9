#include "TesselinkFrame.h"

void TesselinkFrame::UpdateDeviceList(bool) {}

#include "TesselinkFrame.h"

void TesselinkFrame::OnTimerCustom(wxTimerEvent&) {}

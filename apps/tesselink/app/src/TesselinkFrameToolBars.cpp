#include "TesselinkFrame.h"

void TesselinkFrame::CreateUpperToolBar() {}

void TesselinkFrame::CreateLeftToolBar() {}

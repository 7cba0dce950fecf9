#include "TesselinkFrame.h"

void TesselinkFrame::CreateMenus() {}

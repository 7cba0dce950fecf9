// The active device: switching, its selectors and its display relationship.
#include "TesselinkFrame.h"

void TesselinkFrame::CollectSelectors(Vexlor::acquire::Component) {}

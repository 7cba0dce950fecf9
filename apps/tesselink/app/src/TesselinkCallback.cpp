#include "TesselinkCallback.h"

void TesselinkCallback::execute(Vexlor::acquire::Component&, void*) {}

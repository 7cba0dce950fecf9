// Health checks of the system and the active device, and the issue list.
#include "TesselinkFrame.h"

bool TesselinkFrame::DeviceRegistersValidChanged()
{
    return false;
}

#include "TesselinkFrame.h"

void TesselinkFrame::OnTimerCustom(wxTimerEvent& event)
{
    if (event.GetId() == teTimerUpdateCheck)
        CheckForUpdates();
}

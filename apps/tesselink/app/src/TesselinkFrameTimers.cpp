#include "TesselinkFrame.h"

void TesselinkFrame::OnTimerCustom(wxTimerEvent& event)
{
    if (event.GetId() == teTimerPropertyGrid) {
        // The grid items of a method that runs on the method execution thread stay as they are until it ends.
        if (!m_pMethodExecutionThread || !m_pMethodExecutionThread->IsBusy())
            OnPropertyGridTimer();
    } else if (event.GetId() == teTimerUpdateCheck) {
        CheckForUpdates();
    } else if (event.GetId() == teTimerAutomaticDeviceSwitching) {
        OnAutomaticDeviceSwitchingTick();
    }
}

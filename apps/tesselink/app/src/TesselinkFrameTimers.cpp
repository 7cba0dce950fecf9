// The frame's timer dispatcher: every timer of the frame ends here, told apart by its id.
#include "TesselinkFrame.h"

#include <wx/menuitem.h>

void TesselinkFrame::OnTimerCustom(wxTimerEvent& event)
{
    // Full screen from the command line waits for the first tick, once the frame is on the screen.
    if (m_isFullScreenRequested && m_isFirstTimerTickPending) {
        if (m_pMISettingsFullScreen != nullptr)
            m_pMISettingsFullScreen->Check(true);
        ShowFullScreen(true, wxFULLSCREEN_ALL);
        m_isFirstTimerTickPending = false;
    }
    switch (event.GetId()) {
    case teTimerPropertyGrid:
        // The grid items of a method that runs on the method execution thread stay as they are until it ends.
        if (!m_pMethodExecutionThread || !m_pMethodExecutionThread->IsBusy())
            OnPropertyGridTimer();
        break;
    case teTimerDisplayUpdate:
        if (m_isImagePending) {
            UpdateData(idrmDefault, false, true, false);
            m_isImagePending = false;
        }
        break;
    case teTimerInterfaceConfiguration:
        ShowInterfaceConfigurationAndDriverInformationDialogue();
        break;
    case teTimerStatusBarTooltip:
        ShowStatusBarDocumentation();
        break;
    case teTimerUpdateCheck:
        CheckForUpdates();
        break;
    case teTimerAutomaticDeviceSwitching:
        OnAutomaticDeviceSwitchingTick();
        break;
    default:
        break;
    }
}

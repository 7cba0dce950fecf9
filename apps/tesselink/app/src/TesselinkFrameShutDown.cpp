// Quitting and closing the frame: the background work stops first, then the destructor saves the configuration and
// lets the windows go. Also the end of a single-frame capture.
#include "TesselinkFrame.h"

#include "CaptureThread.h"
#include "ConvertedString.h"
#include "DevicePropertyHandler.h"
#include "GlobalDataStorage.h"
#include "ImageCanvas.h"
#include "MonitorDisplay.h"
#include "OptionsDlg.h"
#include "PlotCanvasFeatureVsTime.h"
#include "WizardQuickSetup.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/log.h>
#include <wx/menuitem.h>
#include <wx/toolbar.h>

namespace va = Vexlor::acquire;

TesselinkFrame::~TesselinkFrame()
{
    Deinit();
    // The values are read from the windows, which still exist.
    SaveConfiguration();
    delete GlobalDataStorage::Instance();
    m_callback.SetFrame(nullptr);
    if (m_pMonitorDisplay != nullptr)
        m_pMonitorDisplay->Destroy();
    m_pMonitorDisplay = nullptr;
    if (m_pWizardQuickSetup != nullptr)
        m_pWizardQuickSetup->Destroy();
    m_pWizardQuickSetup = nullptr;
    m_pOptionsDlg.reset();
    DestroyAdditionalDialogs();
    // Off for the rest of the process; in another thread than the GUI thread only for that thread (wx's rule).
    wxLog::EnableLogging(false);
}

void TesselinkFrame::Deinit()
{
    if (m_isDeInitialised)
        return;
    // A running call may use the devices; the thread is joined before anything else stops.
    m_pMethodExecutionThread.reset();
    m_isDeInitialised = true;
    for (wxTimer* pTimer : {&m_timerAutomaticDeviceSwitching, &m_timerDisplayUpdate, &m_timerStatusBarTooltip})
        if (pTimer->IsRunning())
            pTimer->Stop();
    if (m_pFeatureVsTimePlot != nullptr)
        m_pFeatureVsTimePlot->SetActive(false);
    if (m_propGridUpdateTimer.IsRunning())
        m_propGridUpdateTimer.Stop();
    // The displays let their requests go before the capture threads end with the devices.
    for (size_t i = 0; i < m_displays.size(); ++i) {
        m_displays[i]->SetActive(false);
        if (i < m_displayData.size())
            m_displayData[i] = RequestData();
    }
    m_pDevicePropertyHandler.reset();
    m_pWindowDisabler.reset();
}

void TesselinkFrame::ReEnableSingleCapture()
{
    if (!m_isSingleCaptureInProgress)
        return;
    m_isSingleCaptureInProgress = false;
    va::Device* pDevice = nullptr;
    CaptureThread* pCaptureThread = nullptr;
    if (m_pDevicePropertyHandler)
        pDevice = m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
    bool isEnabled = false;
    try {
        isEnabled = pDevice != nullptr && pDevice->isOpen() && pDevice->state.read() == va::dsPresent;
    } catch (const va::VexlorRiruvurException& e) {
        // Raised out of the image information handler it would skip the handler's own clean-up.
        WriteErrorMessage(wxString::Format(
            "%s(%d): Failed to read the state of the device(%s(%s))!\n", "ReEnableSingleCapture", __LINE__,
            wxString(ConvertedString(e.getErrorString())), wxString(ConvertedString(e.getErrorCodeAsString()))));
    }
    const bool isLive = pCaptureThread != nullptr && pCaptureThread->GetLiveMode();
    if (m_pMICaptureAcquire != nullptr) {
        m_pMICaptureAcquire->Enable(isEnabled);
        m_pMICaptureAcquire->Check(isLive);
    }
    if (m_pUpperToolBar != nullptr && m_pUpperToolBar->FindById(miAcquire) != nullptr) {
        m_pUpperToolBar->ToggleTool(miAcquire, isLive);
        m_pUpperToolBar->EnableTool(miAcquire, isEnabled);
    }
}

void TesselinkFrame::OnAction_Exit(wxCommandEvent&)
{
    Close(true);
}

void TesselinkFrame::OnClose(wxCloseEvent&)
{
    Deinit();
    Destroy();
}


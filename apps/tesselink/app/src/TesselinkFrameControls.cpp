// The control state update and the issue bar.
#include "TesselinkFrame.h"

#include "ConvertedString.h"
#include "DevicePropertyHandler.h"
#include "OptionsDlg.h"
#include "controlState.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

namespace va = Vexlor::acquire;

// Items that the menu bar lacks are skipped, so the same state list can be used on a bar with
// fewer entries. An empty isChecked leaves the check mark alone, while isEnabled is applied to
// each item found.
void applyToMenu(wxMenuBar* pMenuBar, const std::vector<ControlItemState>& items)
{
    if (pMenuBar == nullptr)
        return;
    for (const ControlItemState& item : items) {
        wxMenuItem* const pItem = pMenuBar->FindItem(item.id);
        if (pItem == nullptr)
            continue;
        // wxWidgets allows Check only on checkable items, hence the second test.
        if (item.isChecked && pItem->IsCheckable())
            pItem->Check(*item.isChecked);
        pItem->Enable(item.isEnabled);
    }
}

// A tool is pressed before it is enabled.
void applyToTools(wxToolBar* pToolBar, const std::vector<ControlItemState>& items)
{
    if (pToolBar == nullptr)
        return;
    for (const ControlItemState& item : items) {
        // ToggleTool and EnableTool work by id, so an id without a tool in this bar is passed over
        // first.
        if (pToolBar->FindById(item.id) == nullptr)
            continue;
        // ToggleTool sets the pressed state without sending a tool event, so no handler runs from
        // here.
        if (item.isChecked)
            pToolBar->ToggleTool(item.id, *item.isChecked);
        pToolBar->EnableTool(item.id, item.isEnabled);
    }
}

} // namespace

// Works in two phases: it collects device, thread, menu and option values in a ControlStateInputs,
// then copies the ControlState that computeControlState derives from them to the widgets. The
// first phase can also rebuild the device combo box and write the defaults into the devices. A
// VexlorRiruvurException thrown while collecting ends here and does not reach the caller.
void TesselinkFrame::SetupDlgControls()
{
    // The devices' handles change while the device list is rebuilt: the next call after it updates the controls.
    if (m_isDeviceListUpdating)
        return;
    // Every device property is read before the first widget changes: a failing read leaves all of them as they
    // are, and the next call tries again.
    ControlStateInputs in;
    try {
        CaptureThread* pCaptureThread = nullptr;
        va::Device* const pDevice = m_pDevicePropertyHandler
                                        ? m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread)
                                        : nullptr;
        if (pCaptureThread != nullptr) {
            // Not only a read: each call that finds a capture thread hands it the menu's check
            // mark. A missing menu item counts as unchecked.
            pCaptureThread->SetCaptureMode(m_pMISettingsShowIncompleteFrames != nullptr &&
                                           m_pMISettingsShowIncompleteFrames->IsChecked());
            in.isLive = pCaptureThread->GetLiveMode();
            in.isRecording = pCaptureThread->GetRecordMode();
            const CaptureThread::SequenceState sequence = pCaptureThread->GetSequenceState();
            in.count = sequence.size;
            in.position = sequence.position;
        }
        // Without an active device these inputs keep the initial values of ControlStateInputs.
        if (pDevice != nullptr) {
            in.isDeviceActive = true;
            in.isOpen = pDevice->isOpen();
            in.isPresent = pDevice->state.read() == va::dsPresent;
            if (pDevice->interfaceLayout.isValid())
                in.interfaceLayout = static_cast<int>(pDevice->interfaceLayout.read());
            // Stays empty when the device lacks the property, so hasControlAccess can tell a
            // missing value from one that was read.
            std::optional<long long> grantedAccess;
            if (pDevice->grantedAccess.isValid())
                grantedAccess = static_cast<long long>(pDevice->grantedAccess.read());
            in.hasControlAccess = hasControlAccess(in.isOpen, grantedAccess);
            in.hasAutoLoadSettingOrder = pDevice->autoLoadSettingOrder.isValid();
            for (const auto& entry : m_pDevicePropertyHandler->GetActiveDeviceSupportedWizards())
                in.supportedWizards.insert(static_cast<int>(entry.first));
            const va::Property mode = m_pDevicePropertyHandler->GetActiveDeviceAcquisitionMode();
            // A missing acquisition mode property counts as writable; an existing one decides by
            // its own access.
            in.isAcquisitionModeWritable = !mode.isValid() || mode.isWriteable();
        }
        in.isSwitching = m_pMICaptureAutomaticDeviceSwitchingEnable != nullptr &&
                         m_pMICaptureAutomaticDeviceSwitchingEnable->IsChecked();
        in.isDeviceSelected = m_pDevCombo != nullptr && m_pDevCombo->GetValue() != kNoDevice;
        in.autoSwitchingPeriod_ms = m_autoSwitchingPeriod_ms;
        in.displayCanvasCount = m_displays.size();
        in.isFastSingleFrameAllowed = m_pOptionsDlg != nullptr && m_pOptionsDlg->GetCLBMiscellaneous()->IsChecked(
                                                                      OptionsDlg::mAllowFastSingleFrameAcquisition);
        in.isSingleCapturePending = m_isSingleCaptureInProgress;
        in.quickSetupMode = m_quickSetupMode;
        in.isDisplayShown = m_pMISettingsDisplayActive != nullptr && m_pMISettingsDisplayActive->IsChecked();
        in.isVideoStreamRecordingReady =
            m_videoStreamRecordingParameters.recordingEnabled && m_videoStreamRecordingParameters.settingsApplied;
        in.isVideoStartAllowed = m_videoStreamRecordingParameters.startAllowed;
        in.isVideoPauseAllowed = m_videoStreamRecordingParameters.pauseAllowed;
        in.isVideoStopAllowed = m_videoStreamRecordingParameters.stopAllowed;
        in.currentWizard = static_cast<int>(m_currentWizard);

        va::DeviceManager& manager = GetDeviceManager();
        // The device list is the parent of every device's entry.
        const int changeCount = manager.deviceCount() > 0 && manager[0] != nullptr
                                    ? static_cast<int>(va::Component(manager[0]->hDev()).parent().changedCounter())
                                    : 0;
        // UpdateDeviceComboBox stores the new counter itself. With 7 stored and 8 read here the
        // box is rebuilt, and while the counter stays at 8 later calls skip this.
        if (changeCount != m_deviceListChangeCount)
            UpdateDeviceComboBox();
        manager.updateInfoVector();
        // Each of the three walks stores the device count it worked with. When the count goes from
        // 2 to 3 the defaults are written, and as long as it stays at 3 later calls skip the
        // walks, which would list the devices again each time.
        if (static_cast<int>(manager.deviceCount()) != m_deviceCountAtLastDefaultsWalk) {
            UpdateAcquisitionStartStopBehaviours();
            UpdateDeviceInterfaceLayouts();
            UpdateUserControlledImageProcessingEnableProperties();
        }
    } catch (const va::VexlorRiruvurException& e) {
        const wxString text = wxString::Format(
            "%s(%d): Failed to read the state of the active device: %s(%s)! The controls keep their state.\n",
            "SetupDlgControls", __LINE__, wxString(ConvertedString(e.getErrorString())),
            wxString(ConvertedString(e.getErrorCodeAsString())));
        // The set remembers the texts already reported, so a failure that repeats on every call is
        // logged once instead of filling the log.
        if (m_controlStateFailures.insert(text).second)
            WriteErrorMessage(text);
        return;
    }
    const ControlState state = computeControlState(in);

    // While the frame has no menu bar attached, the states go to the one kept in
    // m_pMenuBarDuringWizard, so its items do not fall behind.
    applyToMenu(GetMenuBar() != nullptr ? GetMenuBar() : m_pMenuBarDuringWizard.get(), state.menuItems);
    applyToTools(m_pUpperToolBar, state.upperTools);
    applyToTools(m_pLeftToolBar, state.leftTools);
    if (m_pDevCombo != nullptr)
        m_pDevCombo->Enable(state.isDeviceComboEnabled);
    if (m_pCOInfoPlotSelection != nullptr)
        m_pCOInfoPlotSelection->Enable(state.isInfoPlotComboEnabled);
    if (m_pCOAcquisitionMode != nullptr)
        m_pCOAcquisitionMode->Enable(state.isAcquisitionModeComboEnabled);
    if (m_pSLRecordDisplay != nullptr) {
        m_pSLRecordDisplay->Enable(state.isRecordSliderEnabled);
        // GTK keeps at least one step: 0 .. 0 reads back as 0 .. 1.
        if (m_pSLRecordDisplay->GetMax() != std::max(state.sliderMaximum, 1) || m_pSLRecordDisplay->GetMin() != 0)
            m_pSLRecordDisplay->SetRange(0, state.sliderMaximum);
    }
    if (m_pOptionsDlg != nullptr && m_pOptionsDlg->GetCBShowQuickSetupOnDeviceOpen() != nullptr)
        m_pOptionsDlg->GetCBShowQuickSetupOnDeviceOpen()->Enable(state.isQuickSetupOnOpenCheckBoxEnabled);
    if (m_pLeftToolBar != nullptr && m_pLeftToolBar->FindById(miWizard_Open) != nullptr) {
        const wxString& help = state.isWhiteBalanceHelpShown ? s_WhiteBalanceToolTip : s_WizardsToolTip;
        m_pLeftToolBar->SetToolShortHelp(miWizard_Open, help);
        m_pLeftToolBar->SetToolLongHelp(miWizard_Open, help);
        // An empty optional keeps the state applyToTools gave the tool. A set one overrides it,
        // which is why this step has to follow applyToTools.
        if (state.isWizardToolEnabled)
            m_pLeftToolBar->EnableTool(miWizard_Open, *state.isWizardToolEnabled);
    }
}

void TesselinkFrame::UpdateTitle()
{
    SetTitle(wxString::Format("%s(%s)\n", s_appName, TESSELINK_VERSION));
}

const ActiveIssue& TesselinkFrame::GetRequestTimeoutIssue()
{
    // Built on first use and then kept, so each call returns a reference to the same object.
    if (!m_pRequestTimeoutIssue)
        m_pRequestTimeoutIssue = std::make_unique<ActiveIssue>(
            ActiveIssue::aiRequestTimeout,
            "The last request did TIME OUT! You might want to adjust the\nvalue of the 'ImageRequestTimeout_ms' "
            "property!",
            wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT), "ImageRequestTimeout_ms");
    return *m_pRequestTimeoutIssue;
}

void TesselinkFrame::UpdateCurrentIssue()
{
    // The last issue in the list is the one displayed. Older ones stay stored and appear once the
    // newer ones are removed and this runs again.
    if (!m_issues.empty()) {
        const ActiveIssue& newest = m_issues.back();
        m_pIssueText->SetLabel(newest.message);
        m_pIssueText->SetForegroundColour(newest.colour);
        // The bitmap's visibility stands for the text's as well, as both are shown and hidden
        // together.
        if (!m_pIssueBitmap->IsShown()) {
            m_pIssueBitmap->Show();
            m_pIssueText->Show();
        }
        // An issue without a property name does not bring up the button.
        if (!m_pBtnSelectIssueProperty->IsShown() && !newest.propertyName.empty())
            m_pBtnSelectIssueProperty->Show();
        // The row gives the text what the shown controls leave.
        m_pPropGridPanel->Layout();
        return;
    }
    // With the bitmap already hidden there is nothing to take away, and no new layout is run.
    if (m_pIssueBitmap->IsShown() && m_pPropGridPanel->IsShown()) {
        m_pIssueBitmap->Hide();
        m_pIssueText->Hide();
        m_pBtnSelectIssueProperty->Hide();
        m_pPropGridPanel->Layout();
    }
}

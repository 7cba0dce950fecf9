// The device list, the device combo box, the interface configuration dialog and automatic device switching.
#include "TesselinkFrame.h"

#include "ConvertedString.h"
#include "DevicePropertyHandler.h"
#include "DriverInformationDlg.h"
#include "ImageCanvas.h"
#include "MonitorDisplay.h"
#include "OptionsDlg.h"
#include "PlotCanvasInfo.h"
#include "Seams.h"
#include "VersionNumbers.h"
#include "WelcomeToTesselinkDialog.h"
#include "deviceListUpdate.h"
#include "deviceSelection.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/menuitem.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"
#include "Vexlor_CPP/Vexlor_riruvur_helper.h"

namespace va = Vexlor::acquire;

namespace {

// Upper limit of the period prompt: 300000 ms are 300 s, or five minutes.
constexpr int kDeviceSwitchingPeriodMaximum_ms = 300000;
constexpr const char* kDeprecatedLayoutText =
    "Deprecated Interface Layout detected:\n\nThis interface layout has been declared deprecated. Please think about "
    "porting an application using it to the interface layout 'GenICam' instead. Do you wish to proceed?";
constexpr const char* kOpeningCanceledFormat = "Opening of device '%s' in '%s' interface layout canceled by user.\n";

wxTextAttr deviceLogStyle()
{
    return wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
}

} // namespace

// Created on first use, so the frame's methods share one manager for the frame's lifetime. The
// reference stays valid as long as m_pDeviceManager is not replaced.
va::DeviceManager& TesselinkFrame::GetDeviceManager()
{
    if (!m_pDeviceManager)
        m_pDeviceManager = std::make_unique<va::DeviceManager>();
    return *m_pDeviceManager;
}

// Switches on advanced discovery where the interfaces offer it, then has the drivers list their
// devices again and validates the property trees. The discovery setting comes first so that it can
// take effect in this very update. The logged time covers all of these steps.
void TesselinkFrame::UpdateDeviceList(bool showProgress)
{
    const wxBusyCursor busy;
    WriteLogMessage("Updating device list...\n", deviceLogStyle());
    const int64_t startUs = Seams::clock().nowUs();
    const long long systemCount = va::GenICam::SystemModule::getSystemModuleCount();
    for (long long i = 0; i < systemCount; ++i) {
        // One try block per system module: a failure skips the remaining interfaces of that
        // module, but the next module is still configured.
        try {
            const va::GenICam::SystemModule systemModule(i);
            const long long interfaceCount = systemModule.getInterfaceModuleCount();
            for (long long j = 0; j < interfaceCount; ++j) {
                const va::GenICam::InterfaceModule interfaceModule(systemModule, j);
                // Interfaces that lack the property or do not let it be written are left as they
                // are, without an error.
                if (interfaceModule.zvGevAdvancedDeviceDiscoveryEnable.isValid() &&
                    interfaceModule.zvGevAdvancedDeviceDiscoveryEnable.isWriteable())
                    interfaceModule.zvGevAdvancedDeviceDiscoveryEnable.write(va::bTrue);
            }
        } catch (const va::VexlorRiruvurException& e) {
            WriteErrorMessage(wxString::Format(
                "Failed to configure GEV interfaces of system module %u for 'advanced device discovery'. "
                "%s(numerical error representation: %d (%s)). The associated GenTL producer might not support a "
                "GenICam file for the System-module and therefore the required properties are not available.\n",
                static_cast<unsigned>(i), wxString(ConvertedString(e.getErrorString())), e.getErrorCode(),
                wxString(ConvertedString(e.getErrorCodeAsString()))));
        }
    }
    if (showProgress) {
        // The progress dialog lets the frame's timers run while the worker rebuilds the list.
        const SpinEventGuard updating(m_isDeviceListUpdating);
        UpdateDeviceListWithProgressMessage(this, GetDeviceManager());
    } else {
        // The frame's constructor calls this: a failing driver must not end the program.
        try {
            GetDeviceManager().updateDeviceList();
        } catch (const va::VexlorRiruvurException& e) {
            WriteDeviceCommandError(e);
        }
    }
    // The handler may not exist yet when the list is updated early, so it is tested first.
    if (m_pDevicePropertyHandler)
        m_pDevicePropertyHandler->ValidateTrees(true);
    // The clock counts microseconds; a difference of 2500000 is logged as 2500 ms.
    WriteLogMessage(wxString::Format("Updating device list took %ld ms.\n",
                                     static_cast<long>((Seams::clock().nowUs() - startUs) / 1000)),
                    deviceLogStyle());
    CheckForPotentialFirewallIssues();
}

void TesselinkFrame::OnUpdateDeviceList(wxCommandEvent&)
{
    UpdateDeviceList(true);
}

// Rebuilds the entries from the device manager, restores the former choice where
// deviceComboSelection finds one, and changes the active device only if the selection now names a
// different one. SetupDlgControls calls this when the device list's change counter has moved.
void TesselinkFrame::UpdateDeviceComboBox()
{
    if (m_pDevCombo == nullptr)
        return;
    const bool isConnectedOnly =
        m_pMIActionDisplayConnectedDevicesOnly != nullptr && m_pMIActionDisplayConnectedDevicesOnly->IsChecked();
    // The text is remembered, not the index, because the index of a device can shift when others
    // come or go.
    const int selected = m_pDevCombo->GetSelection();
    const wxString remembered = selected == wxNOT_FOUND ? wxString(kNoDevice) : m_pDevCombo->GetString(selected);
    // Clear, Append and SetSelection report texts on the way that name no choice of the user's.
    std::optional<SpinEventGuard> filling(std::in_place, m_isDevComboBeingFilled);
    m_pDevCombo->Clear();
    m_highestFirmwarePerProduct.clear();
    va::DeviceManager& manager = GetDeviceManager();
    manager.updateInfoVector();
    std::vector<wxString> entries;
    for (unsigned int i = 0; i < manager.deviceCount(); ++i) {
        va::Device* const pDev = manager[i];
        if (pDev == nullptr)
            continue;
        // The filter only affects the entries. A device that is not present still counts for the
        // firmware comparison below.
        if (!isConnectedOnly || pDev->state.read() == va::dsPresent)
            entries.push_back(deviceComboEntryText(ConvertedString(pDev->serial.readS()),
                                                   ConvertedString(pDev->product.readS()),
                                                   ConvertedString(pDev->deviceID.readS())));
        const std::string product = pDev->product.readS();
        const int firmware = pDev->firmwareVersion.read();
        // Keeps the maximum per product: versions 250, 300 and 280 of one product leave 300.
        // OpenActiveDevice compares the device it opens with this value.
        const auto found = m_highestFirmwarePerProduct.find(product);
        if (found == m_highestFirmwarePerProduct.end())
            m_highestFirmwarePerProduct.emplace(product, firmware);
        else if (firmware > found->second)
            found->second = firmware;
    }
    if (entries.empty())
        entries.emplace_back(kNoDevice);
    for (const wxString& entry : entries)
        m_pDevCombo->Append(entry);
    // The placeholder for a missing device is appended after the selection is made, so it is not
    // among the entries considered here.
    m_pDevCombo->SetSelection(deviceComboSelection(entries, remembered, kNoDevice));
    m_pDevCombo->Append(kMissingDevice);
    // Released before the active device may change, so that OnDevComboTextChanged reacts to texts
    // again from here on.
    filling.reset();
    // The device list is the parent of every device's entry; without a device it has not changed from 0.
    m_deviceListChangeCount = manager.deviceCount() > 0 && manager[0] != nullptr
                                  ? static_cast<int>(va::Component(manager[0]->hDev()).parent().changedCounter())
                                  : 0;
    if (entries.front() != kNoDevice) {
        // A rebuilt list that keeps the active device selected leaves its wizards and displays alone.
        const wxString selectedSerial = serialOfDeviceComboEntry(m_pDevCombo->GetStringSelection());
        va::Device* const pActive =
            m_pDevicePropertyHandler ? m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, nullptr) : nullptr;
        // Serials are compared because the entry's text also carries the product and the device
        // ID.
        if (pActive == nullptr || ConvertedString(pActive->serial.readS()) != selectedSerial)
            ChangeActiveDevice(selectedSerial);
    }
    UpdateAcquisitionModes();
    UpdateTitle();
    UpdateData(idrmDefault, false, false, false);
}

void TesselinkFrame::OnAction_DisplayConnectedDevicesOnly(wxCommandEvent&)
{
    UpdateDeviceComboBox();
}

void TesselinkFrame::ShowInterfaceConfigurationAndDriverInformationDialogue()
{
    try {
        DriverInformationDlg dialog(this, "Current Driver, Interface and Device Information", GetDriversIterator(),
                                    GetDeviceManager(), m_newestVXLAVersionAvailable,
                                    wxString(TESSELINK_VERSION).Left(5));
        dialog.ShowModal();
    } catch (const va::VexlorRiruvurException& e) {
        Seams::prompt().message(wxString::Format("Error while trying to build list of drivers and devices: %s(%s).",
                                                 wxString(ConvertedString(e.getErrorString())),
                                                 wxString(ConvertedString(e.getErrorCodeAsString()))),
                                "INTERNAL ERROR", wxOK | wxICON_INFORMATION, this);
    }
}

void TesselinkFrame::OnAction_InterfaceConfigurationAndDriverInformation(wxCommandEvent&)
{
    ShowInterfaceConfigurationAndDriverInformationDialogue();
}

void TesselinkFrame::OnUseDevice(wxCommandEvent&)
{
    ToggleCurrentDevice();
}

void TesselinkFrame::OnDevComboTextChanged(wxCommandEvent&)
{
    // Text changes caused by UpdateDeviceComboBox itself are ignored; otherwise filling the box
    // would switch devices.
    if (!m_isDevComboBeingFilled)
        UpdateDeviceFromComboBox();
}

// Opens the active device if it is closed and closes it if it is open. Returns true only when that
// was carried out; a missing combo box, handler or device, a declined opening and an exception all
// give false.
bool TesselinkFrame::ToggleCurrentDevice()
{
    if (m_pDevCombo == nullptr || !m_pDevicePropertyHandler)
        return false;
    const int selection = m_pDevCombo->GetSelection();
    va::Device* const pDev = m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, nullptr);
    if (pDev == nullptr)
        return false;
    const wxBusyCursor busy;
    // Taken before the device is touched, because isOpen gives the opposite answer once the toggle
    // has worked, and the final message still needs the original direction.
    const bool isOpening = !pDev->isOpen();
    wxString serial;
    bool isQuickSetupStarted = false;
    try {
        serial = ConvertedString(pDev->serial.readS());
        WriteLogMessage(
            wxString::Format("Trying to %s device %d (%s)...\n", isOpening ? "open" : "close", selection, serial),
            deviceLogStyle());
        if (isOpening) {
            if (!OpenActiveDevice(pDev, serial, isQuickSetupStarted))
                return false;
        } else {
            CloseActiveDevice(serial);
        }
        // Evaluated after opening and after closing. On closing, isQuickSetupStarted is still
        // false, as only OpenActiveDevice sets it.
        if (isQuickSetupWizardStartedAfterToggle(m_quickSetupMode, isQuickSetupStarted))
            Wizard_QuickSetup(true);
    } catch (const va::VexlorRiruvurException& e) {
        WriteDeviceCommandError(e);
        // The controls are updated after a failure too, since the device may have changed state
        // before the exception was thrown.
        FinishDeviceToggle(pDev);
        return false;
    }
    WriteLogMessage(wxString::Format("Device %d (%s) %s\n", selection, serial, isOpening ? "opened" : "closed"),
                    deviceLogStyle());
    FinishDeviceToggle(pDev);
    return true;
}

// Runs the checks that can stop the opening, opens the driver, then prepares the frame for the
// device. False means that the opening was declined or given up; a failed opening leaves as an
// exception for ToggleCurrentDevice. isQuickSetupStarted is written only on the way to returning
// true.
bool TesselinkFrame::OpenActiveDevice(va::Device* pDev, const wxString& serial, bool& isQuickSetupStarted)
{
    const bool hasLayout = pDev->interfaceLayout.isValid();
    const bool offersGenICam = hasLayout && supportsValue(pDev->interfaceLayout, va::dilGenICam);
    // Logs the refusal and returns false, so a caller can write return cancel(). The layout name
    // is read only if the device has that property.
    const auto cancel = [&] {
        WriteLogMessage(
            wxString::Format(kOpeningCanceledFormat, serial,
                             hasLayout ? wxString(ConvertedString(pDev->interfaceLayout.readS())) : wxString()),
            deviceLogStyle());
        return false;
    };
    // Asked only when the device could use GenICam but is set to another layout. Devices that do
    // not offer GenICam have no alternative and open without the question.
    if (offersGenICam && pDev->interfaceLayout.read() != va::dilGenICam &&
        Seams::prompt().message(kDeprecatedLayoutText, "Deprecated interface layout detected",
                                wxYES_NO | wxICON_EXCLAMATION, this) != wxYES)
        return cancel();

    if (IsWarningChecked(OptionsDlg::wOutdatedFirmware)) {
        const wxString firmwareText = ConvertedString(pDev->firmwareVersion.readS());
        // The dialog is shown only if the comparison finds an older firmware, and its return value
        // decides whether the opening stops. The map is filled by UpdateDeviceComboBox, so it
        // knows the devices of the last rebuild.
        if (isBelowHighestFirmware(m_highestFirmwarePerProduct, pDev->product.readS(), pDev->firmwareVersion.read(),
                                   firmwareText) &&
            ShowOutdatedFirmwareMessage(pDev, false))
            return false;
        va::Property latest;
        va::ComponentLocator(pDev->hDev()).bindComponent(latest, "FirmwareVersionLatest");
        // The property is optional: a device that does not report a latest version skips this
        // test.
        if (latest.isValid() && differsFromLatestFirmware(firmwareText, ConvertedString(latest.readS())) &&
            ShowOutdatedFirmwareMessage(pDev, true))
            return false;
        // A major version of 0 is taken as a sign of damaged firmware, but only for devices that
        // offer GenICam. This test works on the closed device; the one for the boot section
        // follows once it is open.
        if (IsWarningChecked(OptionsDlg::wDamagedFirmware) && VersionFromString(firmwareText).major == 0 &&
            offersGenICam && ShowRescueModeFirmwareMessageAndStartKorbel(pDev))
            return false;
    }

    bool isNetworkToolOffered = false;
    // wxNO closes the frame, wxCANCEL only gives up this opening, and any other answer continues
    // with it.
    switch (CheckIfDeviceIsReachable(pDev, isNetworkToolOffered)) {
    case wxNO:
        if (isNetworkToolOffered &&
            Seams::prompt().message("Do you want to run Vendrox now?", "Start Vendrox", wxYES_NO, this) == wxYES) {
            // Whether the tool exists is none of the viewer's business: a failed start is not reported.
            std::string error;
            Seams::launcher().launch({"Vendrox"}, error);
        }
        // The argument true means the close cannot be vetoed. It happens whether or not the
        // network tool was started.
        Close(true);
        return false;
    case wxCANCEL:
        return cancel();
    default:
        break;
    }

    // The first failure may come from an outdated list, so the list is rebuilt and the opening is
    // tried once more. A second failure is not caught here and reaches ToggleCurrentDevice, which
    // logs it.
    try {
        OpenDriverWithTimeMeassurement(pDev);
    } catch (const va::VexlorRiruvurException&) {
        UpdateDeviceList(true);
        OpenDriverWithTimeMeassurement(pDev);
    }
    // The opening can end without an exception and without an open device. Raising one here sends
    // that case down the same path as other failures.
    if (!pDev->isOpen())
        va::ExceptionFactory::raiseException("ToggleCurrentDevice", __LINE__, DMR_DEV_CANNOT_OPEN,
                                             "Open device failed(skipped by user request)");
    if (IsWarningChecked(OptionsDlg::wDamagedFirmware) && DetectedBootSectionOnPelkanX(pDev) &&
        ShowRescueModeFirmwareMessageAndStartKorbel(pDev))
        return false;

    // The combo box text is the key here, in CloseActiveDevice when it is erased, and in the
    // search for the next device to switch to, so all three depend on the same entry text.
    m_openedDeviceEntries.insert(m_pDevCombo->GetValue());
    UpdateInfoPlotCombo();
    SetFocus();
    ExpandPropertyTreeToDeviceSettings();
    if (m_pInfoPlot != nullptr)
        m_pInfoPlot->ClearCache();
    UpdateAcquisitionModes();
    wxMenuBar* const pMenuBar = GetMenuBar() != nullptr ? GetMenuBar() : m_pMenuBarDuringWizard.get();
    const wxMenuItem* const pManual =
        pMenuBar != nullptr ? pMenuBar->FindItem(miCapture_CaptureSettings_UsageMode_Manual) : nullptr;
    // A missing menu item counts as not checked and selects the automatic mode.
    SetupCaptureSettingsUsageMode(pManual != nullptr && pManual->IsChecked() ? csumManual : csumAutomatic);
    SetupImageProcessingMode();
    UpdateSettingTable();
    AssignDefaultSettingToDisplayRelationship();
    ConfigureRequestCount();
    isQuickSetupStarted = OfferQuickSetupOnDeviceOpen();
    return true;
}

bool TesselinkFrame::OfferQuickSetupOnDeviceOpen()
{
    // A lambda because the condition is evaluated twice: before the dialog, and again after it, as
    // settings or the device can change while the modal dialog runs its own event loop.
    const auto isOffered = [this] {
        return m_isQuickSetupShownOnDeviceOpen && m_pDevicePropertyHandler->DoesActiveDeviceSupportWizard(wiQuickSetup);
    };
    const bool isShown = m_isWelcomeDialogAllowed && isOffered();
    // Stands in as the result when the dialog is not shown.
    int result = wxID_CANCEL;
    if (isShown) {
        WelcomeToTesselinkDialog dialog(this);
        dialog.CentreOnScreen();
        result = dialog.ShowModal();
    }
    const WelcomeDialogOutcome outcome = welcomeDialogOutcome(isShown, result, isShown && isOffered());
    if (outcome.isShowOnOpenCleared) {
        // SetValue on a wxCheckBox sends no event, so the member and the check box in the options
        // dialog are set one after the other to keep them in step.
        m_isQuickSetupShownOnDeviceOpen = false;
        if (m_pOptionsDlg != nullptr)
            m_pOptionsDlg->GetCBShowQuickSetupOnDeviceOpen()->SetValue(false);
    }
    if (outcome.isFirstRunLayoutApplied)
        SetupGUIOnFirstRun();
    return outcome.isQuickSetupStarted;
}

// Detaches the displays from the request buffers, closes the driver, then resets the views that
// depended on the device. If it is entered again while a close is running, only the entry in
// m_openedDeviceEntries is removed.
void TesselinkFrame::CloseActiveDevice(const wxString& serial)
{
    if (!m_isCloseInProgress) {
        // Cleared however the close ends, so that a failed close does not block the next one.
        struct CloseInProgressScope
        {
            explicit CloseInProgressScope(bool& isSet) : m_isSet(isSet) { m_isSet = true; }
            ~CloseInProgressScope() { m_isSet = false; }
            CloseInProgressScope(const CloseInProgressScope&) = delete;
            CloseInProgressScope& operator=(const CloseInProgressScope&) = delete;
            bool& m_isSet;
        } closeInProgress(m_isCloseInProgress);
        // An image loaded from a file is not tied to a device request, so it stays on display.
        if (!m_isImageFromFile) {
            CaptureThread* pCaptureThread = nullptr;
            m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
            // Both sizes limit the loop, since the index is used in both containers.
            for (size_t i = 0; i < m_displays.size() && i < m_displayData.size(); ++i) {
                // The order matters: the number is saved before the entry is reset, the canvas
                // gets the empty image next, and only then is the request unlocked. Unlocking
                // earlier would hand back a buffer that the canvas still shows.
                const int requestNr = m_displayData[i].requestNr;
                m_displayData[i] = RequestData();
                m_displays[i]->ResetSkippedImagesCounter();
                m_displays[i]->SetImage(m_displayData[i].image,
                                        static_cast<unsigned int>(m_displayData[i].bufferPartIndex), true);
                // A number of -1 means that the display holds no request.
                if (requestNr != -1 && pCaptureThread != nullptr)
                    pCaptureThread->UnlockRequest(requestNr, false);
            }
            if (m_pMonitorDisplay != nullptr && !m_displayData.empty())
                m_pMonitorDisplay->GetDisplayCanvas()->SetImage(
                    m_displayData.front().image, static_cast<unsigned int>(m_displayData.front().bufferPartIndex),
                    true);
        }
        {
            // The lock covers just the two maps and is released at the end of this block, before
            // the dialogs are destroyed and the driver is closed.
            std::scoped_lock lock(m_displayMapMutex);
            m_settingToDisplayMap.clear();
            m_sequencerSetToDisplayMap.clear();
        }
        DestroyAdditionalDialogs();
        // Started here so that the logged time does not include detaching the displays.
        m_stopWatchStartUs = Seams::clock().nowUs();
        m_pDevicePropertyHandler->CloseDriver(GetSelectedDeviceSerial());
        // UpdateCurrentIssue hides the issue bar once the list is empty, so the two calls belong
        // together.
        m_issues.clear();
        UpdateCurrentIssue();
        WriteLogMessage(wxString::Format("Closing device '%s' took %ld ms.\n", serial,
                                         static_cast<long>((Seams::clock().nowUs() - m_stopWatchStartUs) / 1000)),
                        deviceLogStyle());
        UpdateFeatureVsTimePlotFeature();
        UpdateInfoPlotCombo();
        if (m_pInfoPlot != nullptr)
            m_pInfoPlot->ClearCache();
        UpdateData(idrmDefault, false, false, false);
        UpdateWizardStatus(GetSelectedProperty());
        // This is an input of SetupDlgControls, which FinishDeviceToggle calls next; left set, the
        // controls would still treat a single capture as pending.
        m_isSingleCaptureInProgress = false;
    }
    m_openedDeviceEntries.erase(m_pDevCombo->GetValue());
}

void TesselinkFrame::FinishDeviceToggle(va::Device* pDev)
{
    SetupDlgControls();
    // This also runs inside the exception handler of ToggleCurrentDevice, so the errors of these
    // checks are logged here instead of escaping from it.
    try {
        if (pDev->isOpen()) {
            CheckForDriverPerformanceIssues(pDev);
            CheckForPotentialBufferIssues(pDev);
        }
    } catch (const va::VexlorRiruvurException& e) {
        WriteDeviceCommandError(e);
    }
}

void TesselinkFrame::WriteDeviceCommandError(const va::VexlorRiruvurException& e)
{
    WriteErrorMessage(wxString::Format("\n%s(%s)\n", wxString(ConvertedString(e.getErrorString())),
                                       wxString(ConvertedString(e.getErrorCodeAsString()))));
    WriteErrorMessage(wxString::Format("Error origin: %s.\n", wxString(ConvertedString(e.getErrorOrigin()))));
}

void TesselinkFrame::SetupAutomaticDeviceSwitching()
{
    // Starting a wxTimer that is already running restarts it, so a new period takes effect at
    // once. A period of 0 stops the switching even while the menu item is checked.
    if (m_pMICaptureAutomaticDeviceSwitchingEnable != nullptr &&
        m_pMICaptureAutomaticDeviceSwitchingEnable->IsChecked() && m_autoSwitchingPeriod_ms > 0)
        m_timerAutomaticDeviceSwitching.Start(m_autoSwitchingPeriod_ms, wxTIMER_CONTINUOUS);
    else if (m_timerAutomaticDeviceSwitching.IsRunning())
        m_timerAutomaticDeviceSwitching.Stop();
    // The check mark and the period are both inputs of the control state, so the controls are
    // updated in either case.
    SetupDlgControls();
}

void TesselinkFrame::OnCapture_AutomaticDeviceSwitching_Enable(wxCommandEvent&)
{
    SetupAutomaticDeviceSwitching();
}

void TesselinkFrame::OnCapture_AutomaticDeviceSwitching_SetSwitchingPeriod(wxCommandEvent&)
{
    const long period =
        Seams::prompt().number("Enter the new switching period in ms to use for switching from one device to the next.",
                               "New switching period(ms)", "Set Switching Period", m_autoSwitchingPeriod_ms, 0,
                               kDeviceSwitchingPeriodMaximum_ms, this);
    // A negative result means that the prompt was canceled, and the old period is kept. 0 is a
    // valid entry and stops the timer in SetupAutomaticDeviceSwitching.
    if (period < 0) {
        WriteLogMessage("Operation canceled by the user.\n", deviceLogStyle());
        return;
    }
    m_autoSwitchingPeriod_ms = static_cast<int>(period);
    SetupAutomaticDeviceSwitching();
}

void TesselinkFrame::ApplyAutomaticDeviceSwitchingAtStartUp(unsigned int openedDeviceCount)
{
    if (!isAutomaticSwitchingStartedAtStartUp(m_autoSwitchingPeriod_ms, openedDeviceCount)) {
        const wxString warning = automaticSwitchingStartUpWarning(m_autoSwitchingPeriod_ms, openedDeviceCount);
        // An empty text means there is nothing to report, for instance nothing to warn about
        // before returning.
        if (!warning.empty())
            WriteErrorMessage(warning);
        return;
    }
    m_quickSetupMode = 2;
    // Checking the item from code sends no menu event, so the timer has to be started explicitly
    // below.
    if (m_pMICaptureAutomaticDeviceSwitchingEnable != nullptr)
        m_pMICaptureAutomaticDeviceSwitchingEnable->Check(true);
    m_timerAutomaticDeviceSwitching.Start(m_autoSwitchingPeriod_ms, wxTIMER_CONTINUOUS);
}

void TesselinkFrame::OnAutomaticDeviceSwitchingTick()
{
    if (m_pDevCombo == nullptr)
        return;
    // The texts are collected again on each tick because the box can be rebuilt between two ticks.
    std::vector<wxString> entries;
    for (unsigned int i = 0; i < m_pDevCombo->GetCount(); ++i)
        entries.push_back(m_pDevCombo->GetString(i));
    const int next = nextSwitchingEntry(entries, m_pDevCombo->GetSelection(), m_openedDeviceEntries);
    // A negative index means that there is no entry to switch to; the current device stays active
    // and the timer keeps running.
    if (next < 0)
        return;
    m_pDevCombo->SetSelection(next);
    // Makes the newly selected entry the active device before the controls are updated, so they
    // reflect the new device and not the previous one.
    UpdateDeviceFromComboBox();
    SetupDlgControls();
}

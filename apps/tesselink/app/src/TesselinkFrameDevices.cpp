// The device list, the device combo box, the interface configuration dialog and automatic device switching.
#include "TesselinkFrame.h"

#include "ConvertedString.h"
#include "DevicePropertyHandler.h"
#include "DriverInformationDlg.h"
#include "Seams.h"
#include "deviceListUpdate.h"
#include "deviceSelection.h"

#include <wx/combobox.h>
#include <wx/menuitem.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <vector>

#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"

namespace va = Vexlor::acquire;

namespace {

constexpr int kDeviceSwitchingPeriodMaximum_ms = 300000;

wxTextAttr deviceLogStyle()
{
    return wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
}

} // namespace

va::DeviceManager& TesselinkFrame::GetDeviceManager()
{
    if (!m_pDeviceManager)
        m_pDeviceManager = std::make_unique<va::DeviceManager>();
    return *m_pDeviceManager;
}

void TesselinkFrame::UpdateDeviceList(bool showProgress)
{
    const wxBusyCursor busy;
    WriteLogMessage("Updating device list...\n", deviceLogStyle());
    const int64_t startUs = Seams::clock().nowUs();
    const long long systemCount = va::GenICam::SystemModule::getSystemModuleCount();
    for (long long i = 0; i < systemCount; ++i) {
        try {
            const va::GenICam::SystemModule systemModule(i);
            const long long interfaceCount = systemModule.getInterfaceModuleCount();
            for (long long j = 0; j < interfaceCount; ++j) {
                const va::GenICam::InterfaceModule interfaceModule(systemModule, j);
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
    if (showProgress)
        UpdateDeviceListWithProgressMessage(this, GetDeviceManager());
    else
        GetDeviceManager().updateDeviceList();
    if (m_pDevicePropertyHandler)
        m_pDevicePropertyHandler->ValidateTrees(true);
    WriteLogMessage(wxString::Format("Updating device list took %ld ms.\n",
                                     static_cast<long>((Seams::clock().nowUs() - startUs) / 1000)),
                    deviceLogStyle());
    CheckForPotentialFirewallIssues();
}

void TesselinkFrame::OnUpdateDeviceList(wxCommandEvent&)
{
    UpdateDeviceList(true);
}

void TesselinkFrame::UpdateDeviceComboBox()
{
    if (m_pDevCombo == nullptr)
        return;
    const bool isConnectedOnly =
        m_pMIActionDisplayConnectedDevicesOnly != nullptr && m_pMIActionDisplayConnectedDevicesOnly->IsChecked();
    const int selected = m_pDevCombo->GetSelection();
    const wxString remembered = selected == wxNOT_FOUND ? wxString(kNoDevice) : m_pDevCombo->GetString(selected);
    m_pDevCombo->Clear();
    m_highestFirmwarePerProduct.clear();
    va::DeviceManager& manager = GetDeviceManager();
    manager.updateInfoVector();
    std::vector<wxString> entries;
    for (unsigned int i = 0; i < manager.deviceCount(); ++i) {
        va::Device* const pDev = manager[i];
        if (pDev == nullptr)
            continue;
        if (!isConnectedOnly || pDev->state.read() == va::dsPresent)
            entries.push_back(deviceComboEntryText(ConvertedString(pDev->serial.readS()),
                                                   ConvertedString(pDev->product.readS()),
                                                   ConvertedString(pDev->deviceID.readS())));
        const std::string product = pDev->product.readS();
        const int firmware = pDev->firmwareVersion.read();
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
    m_pDevCombo->SetSelection(deviceComboSelection(entries, remembered, kNoDevice));
    m_pDevCombo->Append(kMissingDevice);
    // The device list is the parent of every device's entry; without a device it has not changed from 0.
    m_deviceListChangeCount = manager.deviceCount() > 0 && manager[0] != nullptr
                                  ? static_cast<int>(va::Component(manager[0]->hDev()).parent().changedCounter())
                                  : 0;
    if (entries.front() != kNoDevice) {
        // A rebuilt list that keeps the active device selected leaves its wizards and displays alone.
        const wxString selectedSerial = serialOfDeviceComboEntry(m_pDevCombo->GetStringSelection());
        va::Device* const pActive =
            m_pDevicePropertyHandler ? m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, nullptr) : nullptr;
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

void TesselinkFrame::OnUseDevice(wxCommandEvent&) {}

void TesselinkFrame::OnDevComboTextChanged(wxCommandEvent&) {}

void TesselinkFrame::SetupAutomaticDeviceSwitching()
{
    if (m_pMICaptureAutomaticDeviceSwitchingEnable != nullptr &&
        m_pMICaptureAutomaticDeviceSwitchingEnable->IsChecked() && m_autoSwitchingPeriod_ms > 0)
        m_timerAutomaticDeviceSwitching.Start(m_autoSwitchingPeriod_ms, wxTIMER_CONTINUOUS);
    else if (m_timerAutomaticDeviceSwitching.IsRunning())
        m_timerAutomaticDeviceSwitching.Stop();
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
    if (period < 0) {
        WriteLogMessage("Operation canceled by the user.\n", deviceLogStyle());
        return;
    }
    m_autoSwitchingPeriod_ms = static_cast<int>(period);
    SetupAutomaticDeviceSwitching();
}

void TesselinkFrame::OnAutomaticDeviceSwitchingTick()
{
    if (m_pDevCombo == nullptr)
        return;
    std::vector<wxString> entries;
    for (unsigned int i = 0; i < m_pDevCombo->GetCount(); ++i)
        entries.push_back(m_pDevCombo->GetString(i));
    const int next = nextSwitchingEntry(entries, m_pDevCombo->GetSelection(), m_openedDeviceEntries);
    if (next < 0)
        return;
    m_pDevCombo->SetSelection(next);
    UpdateDeviceFromComboBox();
    SetupDlgControls();
}

// Device settings (save, load, export, manage, the default switches) and capture settings.
#include "TesselinkFrame.h"

#include "CaptureThread.h"
#include "ConvertedString.h"
#include "DevicePropertyHandler.h"
#include "PlotCanvasInfo.h"
#include "Seams.h"
#include "settingMessages.h"

#include <wx/combobox.h>
#include <wx/utils.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

namespace va = Vexlor::acquire;

constexpr int kSettingNoDeviceHandler = DMR_INTERNAL_ERROR;
constexpr int kSettingGenICamLayout = 2;

int64_t settingElapsedMs(int64_t startUs)
{
    return (Seams::clock().nowUs() - startUs) / 1000;
}

} // namespace

void TesselinkFrame::OnAction_DefaultDeviceInterface_Changed(wxCommandEvent&) {}

void TesselinkFrame::OnAction_DefaultAcquisitionStartStopBehaviour_Changed(wxCommandEvent&) {}

void TesselinkFrame::OnSaveToDefault(wxCommandEvent&) {}

void TesselinkFrame::OnSaveCurrentProduct(wxCommandEvent&) {}

void TesselinkFrame::OnSaveActiveDevice(wxCommandEvent&) {}

void TesselinkFrame::OnExportActiveDevice(wxCommandEvent&) {}

void TesselinkFrame::OnLoadFromDefault(wxCommandEvent&) {}

void TesselinkFrame::OnLoadCurrentProduct(wxCommandEvent&) {}

void TesselinkFrame::OnLoadActiveDevice(wxCommandEvent&) {}

void TesselinkFrame::OnLoadActiveDeviceFromFile(wxCommandEvent&) {}

void TesselinkFrame::OnManageSettings(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_CaptureSettings_CreateCaptureSetting(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_CaptureSettings_CaptureSettingHierarchy(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_CaptureSettings_AssignToDisplays(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_CaptureSettings_UsageMode_Changed(wxCommandEvent&) {}

void TesselinkFrame::OnSetupCaptureQueueDepth(wxCommandEvent&) {}

void TesselinkFrame::DisplaySettingLoadSaveDeleteErrorMessage(const wxString& message, int errorCode)
{
    std::optional<SettingAccess> access;
    va::Device* const pDevice =
        m_pDevicePropertyHandler ? m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, nullptr) : nullptr;
    if (pDevice != nullptr) {
        // Looked up now: a device entry may gain the property after its wrapper was bound.
        va::EnumPropertyI<va::TDeviceAccessMode> granted;
        va::ComponentLocator(pDevice->hDev()).bindComponent(granted, "GrantedAccess");
        if (granted.isValid())
            access = SettingAccess{static_cast<int>(granted.read()), ConvertedString(granted.readS()),
                                   ConvertedString(pDevice->serial.read()), ConvertedString(pDevice->product.read())};
    }
    const wxString text = settingErrorMessage(message, errorCode, access);
    WriteErrorMessage(wxString::Format("%s\n", text));
    Seams::prompt().message(text, "Failed to load/save setting", wxOK | wxICON_INFORMATION, this);
}

int TesselinkFrame::LoadDeviceSetting(va::FunctionInterface* pFunctionInterface, const std::string& name,
                                      va::TStorageFlag flags, va::TScope scope)
{
    int result = 0;
    int64_t elapsedMs = 0;
    {
        const wxBusyCursor busy;
        m_stopWatchStartUs = Seams::clock().nowUs();
        result = DMR_LoadSetting(DriverHandleOf(pFunctionInterface), name.c_str(), flags, scope);
        UpdateLUTWizardAfterLoadSetting(result);
        elapsedMs = settingElapsedMs(m_stopWatchStartUs);
    }
    LogMessage(wxString::Format("Loading a setting for device '%s' took %ld ms.\n", GetSelectedDeviceSerial(),
                                static_cast<long>(elapsedMs)));
    return result;
}

int TesselinkFrame::SaveDeviceSetting(va::FunctionInterface* pFunctionInterface, const std::string& name,
                                      va::TStorageFlag flags, va::TScope scope)
{
    if (!m_pDevicePropertyHandler)
        return kSettingNoDeviceHandler;
    int storageFlags = flags;
    va::Device* const pDevice = m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, nullptr);
    if (pDevice != nullptr && pDevice->interfaceLayout.isValid() &&
        pDevice->interfaceLayout.read() == kSettingGenICamLayout) {
        wxArrayString choices;
        for (const SettingStorageChoice& choice : kSettingStorageChoices)
            choices.Add(choice.pText);
        const int chosen =
            Seams::prompt().choice(settingStorageChoiceMessage(), kSettingStorageChoiceCaption, choices, 0, this);
        if (chosen >= 0 && static_cast<size_t>(chosen) < kSettingStorageChoices.size())
            storageFlags |= kSettingStorageChoices[static_cast<size_t>(chosen)].flags;
    }
    int result = 0;
    int64_t elapsedMs = 0;
    {
        const wxBusyCursor busy;
        m_stopWatchStartUs = Seams::clock().nowUs();
        result = DMR_SaveSetting(DriverHandleOf(pFunctionInterface), name.c_str(), storageFlags, scope);
        elapsedMs = settingElapsedMs(m_stopWatchStartUs);
    }
    LogMessage(wxString::Format("Saving a setting for device '%s' took %ld ms.\n", GetSelectedDeviceSerial(),
                                static_cast<long>(elapsedMs)));
    return result;
}

int TesselinkFrame::DriverHandleOf(va::FunctionInterface* pFunctionInterface) const
{
    if (pFunctionInterface == nullptr)
        return -1;
    if (pFunctionInterface->hDrv() == -1 && m_pDevicePropertyHandler) {
        // The handle the device caches is refreshed by asking whether it is open.
        va::FunctionInterface* pActiveFunctionInterface = nullptr;
        va::Device* const pDevice =
            m_pDevicePropertyHandler->GetActiveDevice(&pActiveFunctionInterface, nullptr, nullptr);
        if (pDevice != nullptr && pActiveFunctionInterface == pFunctionInterface)
            pDevice->isOpen();
    }
    return pFunctionInterface->hDrv();
}

void TesselinkFrame::UpdateSettingTable()
{
    if (!m_pDevicePropertyHandler)
        return;
    CaptureThread* pCaptureThread = nullptr;
    va::Device* const pDevice = m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
    if (pDevice == nullptr || pCaptureThread == nullptr)
        return;
    pCaptureThread->UpdateSettingTable();
    if (m_pInfoPlot != nullptr) {
        std::vector<std::pair<std::string, int>> settings;
        va::ImageRequestControl(pDevice).setting.getTranslationDict(settings);
        m_pInfoPlot->SetupPlotIdentifiers(settings);
    }
}

// TODO: re-read the look-up table wizard (WizardLUTControl::UpdateDialog) once the frame keeps that wizard.
void TesselinkFrame::UpdateLUTWizardAfterLoadSetting(int) {}

bool TesselinkFrame::LoadActiveDeviceFromFile(const wxString& path)
{
    va::FunctionInterface* pFunctionInterface = nullptr;
    if (m_pDevicePropertyHandler)
        m_pDevicePropertyHandler->GetActiveDevice(&pFunctionInterface, nullptr, nullptr);
    if (pFunctionInterface == nullptr) {
        Seams::prompt().message(
            "You can only load a setting if the device currently selected has been initialised before.",
            "Failed to load setting", wxOK | wxICON_INFORMATION, this);
        return false;
    }
    const wxScopedCharBuffer localPath = path.mb_str();
    const int result = LoadDeviceSetting(pFunctionInterface, std::string(localPath.data(), localPath.length()),
                                         static_cast<va::TStorageFlag>(0), static_cast<va::TScope>(0));
    if (result == 0) {
        UpdateSettingTable();
        LogMessage(wxString::Format("Successfully imported data from %s.\n", path));
        return true;
    }
    DisplaySettingLoadSaveDeleteErrorMessage(
        settingImportFailureText(path, ConvertedString(va::ExceptionFactory::getLastErrorString()), result,
                                 ConvertedString(DMR_ErrorCodeToString(result))),
        result);
    return false;
}

wxString TesselinkFrame::GetSelectedDeviceSerial() const
{
    return m_pDevCombo != nullptr ? serialFromDeviceComboEntry(m_pDevCombo->GetValue()) : wxString();
}

void TesselinkFrame::OpenDriverWithTimeMeassurement(va::Device* pDevice)
{
    if (!m_pDevicePropertyHandler || pDevice == nullptr)
        return;
    const wxString serial = GetSelectedDeviceSerial();
    m_stopWatchStartUs = Seams::clock().nowUs();
    const unsigned int displayCount = static_cast<unsigned int>(m_displayCountX * m_displayCountY);
    const wxString report = m_pDevicePropertyHandler->OpenDriver(serial, this, displayCount);
    LogMessage(wxString::Format("Opening device '%s' took %ld ms.\n%s",
                                wxString(ConvertedString(pDevice->serial.read())),
                                static_cast<long>(settingElapsedMs(m_stopWatchStartUs)), report));
}

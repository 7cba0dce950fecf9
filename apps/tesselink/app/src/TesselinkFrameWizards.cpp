// Launching the wizards, and what lets a wizard be undone: the setting stack, the selector values and the wizard
// the wizard tool opens.
#include "TesselinkFrame.h"

#include "CaptureThread.h"
#include "ConvertedString.h"
#include "DevicePropertyHandler.h"
#include "PropData.h"

#include "Vexlor_CPP/Vexlor_riruvur_helper.h"

#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>

namespace {

namespace va = Vexlor::acquire;

constexpr int kWizardsSettingScopeUser = 1;
constexpr const char* kWizardsGenICamListGridName =
    "Setting.Setting/Base.Setting/Base/Camera.Setting/Base/Camera/GenICam";

// A text of the object API or the C interface as the log shows it.
wxString wizardsText(const std::string& text)
{
    return ConvertedString(text);
}

wxString wizardsErrorName(int result)
{
    return ConvertedString(DMR_ErrorCodeToString(result));
}

} // namespace

void TesselinkFrame::OnWizards_AOI(wxCommandEvent&) {}

void TesselinkFrame::OnWizards_ColorCorrection(wxCommandEvent&) {}

void TesselinkFrame::OnWizards_FileAccessControl_UploadFile(wxCommandEvent&) {}

void TesselinkFrame::OnWizards_FileAccessControl_DownloadFile(wxCommandEvent&) {}

void TesselinkFrame::OnWizards_LensControl(wxCommandEvent&) {}

void TesselinkFrame::OnWizards_LUTControl(wxCommandEvent&) {}

void TesselinkFrame::OnWizards_MultiAOI(wxCommandEvent&) {}

void TesselinkFrame::OnWizards_MultiCoreAcquisition(wxCommandEvent&) {}

void TesselinkFrame::OnWizards_QuickSetup(wxCommandEvent&) {}

// Built with the wizard launchers.
void TesselinkFrame::Wizard_QuickSetup(bool) {}

void TesselinkFrame::OnWizards_SequencerControl(wxCommandEvent&) {}

void TesselinkFrame::OnWizard_Open(wxCommandEvent&) {}

void TesselinkFrame::SaveCaptureSettingOnStack(va::Device* pDev, va::FunctionInterface* pFunctions)
{
    if (pDev == nullptr || pFunctions == nullptr)
        return;
    const int result = pFunctions->saveCurrentSettingOnStack(va::sfRAM);
    if (result != 0)
        WriteErrorMessage(wxString::Format(
            "%s(%d): Failed to push current capture setting to stack for device '%s'. Result: %d(%s)\n",
            "SaveCaptureSettingOnStack", __LINE__, wizardsText(pDev->serial.read()), result, wizardsErrorName(result)));
}

void TesselinkFrame::RemoveCaptureSettingFromStack(va::Device* pDev, va::FunctionInterface* pFunctions, bool apply)
{
    if (pDev == nullptr || pFunctions == nullptr)
        return;
    int result = 0;
    if (!apply) {
        result = pFunctions->deleteSettingFromStack();
    } else {
        const std::vector<std::string> stack = pFunctions->getSettingStack();
        if (stack.empty()) {
            result = va::ECantAccessData::kErrorCode;
        } else {
            int32_t hDrv = pDev->hDrv();
            if (hDrv == -1)
                DMR_GetDriverHandle(pDev->hDev(), &hDrv);
            result = DMR_LoadSetting(hDrv, stack.back().c_str(), va::sfRAM, kWizardsSettingScopeUser);
            // A failed load keeps the entry: the setting can still be applied.
            if (result == 0)
                result = pFunctions->deleteSettingFromStack();
        }
    }
    if (result != 0)
        WriteErrorMessage(wxString::Format(
            "%s(%d): Failed to %sremove last capture setting from stack for device '%s'. Result: %d(%s)\n",
            "RemoveCaptureSettingFromStack", __LINE__, apply ? "apply and " : "", wizardsText(pDev->serial.read()),
            result, wizardsErrorName(result)));
}

void TesselinkFrame::SaveSelectorStateBeforeQuickSetupWizard(va::TDeviceInterfaceLayout layout)
{
    if (layout != va::dilGenICam || m_pPropGridManager == nullptr)
        return;
    wxPGProperty* const pList = m_pPropGridManager->GetGrid()->GetPropertyByName(kWizardsGenICamListGridName);
    if (pList == nullptr)
        return;
    const auto* const pItem = static_cast<const PropData*>(pList->GetClientData());
    if (pItem == nullptr)
        return;
    CollectSelectors(pItem->GetComponent().firstChild());
}

void TesselinkFrame::RestoreSelectorStateAfterQuickSetupWizard()
{
    for (const auto& [handle, value] : m_selectorValuesBeforeWizard) {
        // A selector the wizard's changes took away (a reloaded description) is skipped like a read-only one, before
        // anything reads it.
        const va::Component component(handle);
        if (!component.isValid() || (component.type() & va::ctProp) == 0 || !component.isWriteable())
            continue;
        const va::Property selector(handle);
        try {
            selector.writeS(std::string(value.utf8_str()));
        } catch (const va::VexlorRiruvurException& e) {
            WriteErrorMessage(
                wxString::Format("%s(%d): Failed to restore Selector value of '%s' back to '%s' (%s(%s))\n",
                                 "RestoreSelectorStateAfterQuickSetupWizard", __LINE__, wizardsText(selector.name()),
                                 value, wizardsText(e.getErrorString()), wizardsText(e.getErrorCodeAsString())));
        }
    }
    m_selectorValuesBeforeWizard.clear();
}

void TesselinkFrame::UpdateWizardStatus(wxPGProperty* pProperty)
{
    m_currentWizard = wiNone;
    if (pProperty == nullptr || m_pDevicePropertyHandler == nullptr)
        return;
    const auto* const pItem = static_cast<const PropData*>(pProperty->GetClientData());
    if (pItem == nullptr)
        return;
    const int handle = pItem->GetComponent().hObj();
    for (const auto& [id, handles] : m_pDevicePropertyHandler->GetActiveDeviceSupportedWizards())
        if (handles.count(handle) != 0) {
            m_currentWizard = id;
            return;
        }
}

void TesselinkFrame::Wizard_PseudoHighQualityWhiteBalance()
{
    if (m_pDevicePropertyHandler == nullptr)
        return;
    va::FunctionInterface* pFunctions = nullptr;
    CaptureThread* pCaptureThread = nullptr;
    va::Device* const pDev = m_pDevicePropertyHandler->GetActiveDevice(&pFunctions, nullptr, &pCaptureThread);
    if (pDev == nullptr || pFunctions == nullptr)
        return;
    const bool wasRunning = EnsureAcquisitionState(false);
    {
        // The calibration waits for its own image: the capture thread must not take it.
        const CaptureThread::ScopedPause pause(pCaptureThread);
        try {
            va::WhiteBalancer::highQualityWhiteBalance(pDev);
        } catch (const va::VexlorRiruvurException& e) {
            WriteErrorMessage(wxString::Format("%s(%d): Internal error: %s(%s) while trying to perform a high quality "
                                               "white calibration for device '%s'.\n",
                                               "Wizard_PseudoHighQualityWhiteBalance", __LINE__,
                                               wizardsText(e.getErrorString()), wizardsText(e.getErrorCodeAsString()),
                                               wizardsText(pDev->serial.read())));
        }
    }
    EnsureAcquisitionState(wasRunning);
}

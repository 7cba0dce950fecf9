// Launching the wizards, and what lets a wizard be undone: the setting stack, the selector values and the wizard
// the wizard tool opens.
#include "TesselinkFrame.h"

#include "CaptureThread.h"
#include "ConvertedString.h"
#include "DevicePropertyHandler.h"
#include "ImageCanvas.h"
#include "PlotCanvasImageAnalysis.h"
#include "PropData.h"
#include "Seams.h"
#include "WizardAOIDeviceSpecific.h"
#include "WizardAOIGenICam.h"
#include "WizardLUTControl.h"
#include "WizardLensControl.h"
#include "WizardMultiCoreAcquisition.h"
#include "WizardMultiAOI.h"
#include "WizardQuickSetupDeviceSpecific.h"
#include "WizardQuickSetupGenICam.h"
#include "WizardSaturation.h"
#include "WizardSequencerControl.h"
#include "deviceFileAccess.h"
#include "dialogHelpers.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"
#include "Vexlor_CPP/Vexlor_riruvur_GenICam_FileStream.h"
#include "Vexlor_CPP/Vexlor_riruvur_helper.h"

#include <wx/combobox.h>
#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/progdlg.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/settings.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>
#include <ios>
#include <new>
#include <string>
#include <vector>

namespace {

namespace va = Vexlor::acquire;

// Handed to DMR_LoadSetting when RemoveCaptureSettingFromStack applies an entry, next to the same
// sfRAM flag SaveCaptureSettingOnStack saves with.
constexpr int kWizardsSettingScopeUser = 1;
constexpr const char* kWizardsAcquisitionModeContinuous = "Continuous";
constexpr const char* kDeviceFileWildcard = "All types (*.*)|*.*";
// Display update frequency of the sequencer's displays: per display, and the most.
constexpr long kSequencerDisplayUpdatesPerDisplay_Hz = 50;
// From four displays on, this limit decides: 50 Hz times four already gives 200 Hz.
constexpr long kSequencerDisplayUpdateMax_Hz = 200;
constexpr int kWizardsMilliSecondsPerSecond = 1000;
// wxPD_CAN_ABORT is left out, so a transfer can't be cancelled from the dialog and the loops
// ignore what Update returns. wxPD_AUTO_HIDE takes the dialog away once its value reaches the
// maximum.
constexpr long kFileTransferProgressStyle =
    wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_ESTIMATED_TIME | wxPD_REMAINING_TIME;
// Has to match the name the property grid gives its GenICam list; if no property is found under
// it, no selector is saved before the quick setup.
constexpr const char* kWizardsGenICamListGridName =
    "Setting.Setting/Base.Setting/Base/Camera.Setting/Base/Camera/GenICam";

// A text of the object API or the C interface as the log shows it.
wxString wizardsText(const std::string& text)
{
    return ConvertedString(text);
}

// Ordinary lines of the log window.
wxTextAttr wizardsLogStyle()
{
    // The colour is asked for at each call, so a changed system colour scheme shows in the next
    // line written.
    return wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
}

wxString wizardsErrorName(int result)
{
    return ConvertedString(DMR_ErrorCodeToString(result));
}

// The message of a launcher's object API failure: the launcher, the line, the error and the device's serial.
wxString wizardsInternalError(const char* pLauncher, int line, const va::VexlorRiruvurException& e, const char* pWhat,
                              va::Device* pDev)
{
    // pWhat has to be a verb phrase that runs straight into the quoted serial, such as "deal with
    // LUT data on device", because the serial follows it directly.
    return wxString::Format("%s(%d): Internal error: %s(%s) while trying to %s '%s'.\n", pLauncher, line,
                            wizardsText(e.getErrorString()), wizardsText(e.getErrorCodeAsString()), pWhat,
                            wizardsText(pDev->serial.read()));
}

// SequencerMode "Off", binning and decimation 1; a feature missing, read-only or without the value is left alone.
void setNeutralGeometry(va::Device* pDev)
{
    const va::GenICam::SequencerControl sequencer(pDev, "Base");
    const va::GenICam::ImageFormatControl format(pDev, "Base");
    // The sequencer goes off first, since an active one takes the values of the features it
    // controls from its sets.
    conditionalSetEnumPropertyByString(sequencer.sequencerMode, "Off", true);
    // Width, height and offsets count pixels after binning and decimation: with a horizontal
    // binning of 2, a sensor 2000 pixels wide offers a width of 1000. With all four factors at 1,
    // AOI coordinates are sensor pixels.
    conditionalSetProperty(format.binningHorizontal, 1, true);
    conditionalSetProperty(format.binningVertical, 1, true);
    conditionalSetProperty(format.decimationHorizontal, 1, true);
    conditionalSetProperty(format.decimationVertical, 1, true);
}

// Every text of ChunkSelector enabled and ChunkModeActive on, when the device reports the sequencer set in its
// chunks.
void enableSequencerChunks(va::Device* pDev)
{
    const va::GenICam::ChunkDataControl chunks(pDev, "Base");
    if (!chunks.chunkModeActive.isValid() || !chunks.chunkSelector.isValid() || !chunks.chunkSelector.isWriteable() ||
        !chunks.chunkEnable.isValid() || !chunks.chunkEnable.isWriteable())
        return;
    // The entries come from the device's own dictionary, so a selector is only ever set to a text
    // the device knows.
    std::vector<std::string> selectors;
    chunks.chunkSelector.getTranslationDictStrings(selectors);
    // Without the active set in the chunks, an image can't tell which set it was taken with, so
    // the user's chunk settings are left as they are.
    if (std::find(selectors.begin(), selectors.end(), "SequencerSetActive") == selectors.end())
        return;
    for (const std::string& selector : selectors) {
        // ChunkEnable belongs to the chunk selected last, so its write access is asked for again
        // after each change of the selector; the check above covered just the chunk selected then.
        // After the loop the selector stays on the last entry.
        chunks.chunkSelector.writeS(selector);
        if (chunks.chunkEnable.isWriteable())
            chunks.chunkEnable.write(va::bTrue);
    }
    // The switch for all chunks comes last, when each chunk that allows it has been enabled.
    chunks.chunkModeActive.write(va::bTrue);
}

} // namespace

void TesselinkFrame::OnWizards_AOI(wxCommandEvent&)
{
    Wizard_AOI();
}

void TesselinkFrame::OnWizards_ColorCorrection(wxCommandEvent&)
{
    Wizard_ColorCorrection();
}

void TesselinkFrame::OnWizards_FileAccessControl_UploadFile(wxCommandEvent&)
{
    Wizard_FileAccessControl(true);
}

void TesselinkFrame::OnWizards_FileAccessControl_DownloadFile(wxCommandEvent&)
{
    Wizard_FileAccessControl(false);
}

void TesselinkFrame::OnWizards_LensControl(wxCommandEvent&)
{
    Wizard_LensControl();
}

void TesselinkFrame::OnWizards_LUTControl(wxCommandEvent&)
{
    Wizard_LUTControl();
}

void TesselinkFrame::OnWizards_MultiAOI(wxCommandEvent&)
{
    Wizard_MultiAOI();
}

void TesselinkFrame::OnWizards_MultiCoreAcquisition(wxCommandEvent&)
{
    Wizard_MultiCoreAcquisition();
}

// Opened by hand, the wizard starts without configuring the device by itself.
void TesselinkFrame::OnWizards_QuickSetup(wxCommandEvent&)
{
    Wizard_QuickSetup(false);
}

void TesselinkFrame::OnWizards_SequencerControl(wxCommandEvent&)
{
    Wizard_SequencerControl();
}

// Opens the wizard UpdateWizardStatus found for a grid property. The state is read at the click,
// so it must be current whenever the tool can be used.
void TesselinkFrame::OnWizard_Open(wxCommandEvent&)
{
    switch (m_currentWizard) {
    case wiAOI:
        Wizard_AOI();
        break;
    case wiColorCorrection:
        Wizard_ColorCorrection();
        break;
    case wiFileAccessControl: {
        wxArrayString choices;
        choices.Add("Upload");
        choices.Add("Download");
        // The index follows the order in which the choices were added: 0 uploads, 1 downloads. Any
        // other value, such as a negative one for a cancelled prompt, starts nothing.
        const int chosen = Seams::prompt().choice("Please select which file operation you want to execute",
                                                  "File Access Control", choices, 0, this);
        if (chosen == 0)
            Wizard_FileAccessControl(true);
        else if (chosen == 1)
            Wizard_FileAccessControl(false);
        break;
    }
    case wiLensControl:
        Wizard_LensControl();
        break;
    case wiLUTControl:
        Wizard_LUTControl();
        break;
    case wiMultiAOI:
        Wizard_MultiAOI();
        break;
    case wiMultiCoreAcquisition:
        Wizard_MultiCoreAcquisition();
        break;
    // The one entry without a dialog: the calibration runs at once.
    case wiPseudoHighQualityWhiteBalance:
        Wizard_PseudoHighQualityWhiteBalance();
        break;
    case wiSequencerControl:
        Wizard_SequencerControl();
        break;
    default:
        // None, and the quick setup wizard, which has a tool of its own.
        break;
    }
}

// Touches just the plot GetAnalysisControlIndex refers to; the other analysis plots keep their
// mode. A negative index means there is no such plot, and it has to be caught before the cast to
// size_t turns it into a huge position.
void TesselinkFrame::SwitchOffAOIFullModeForWizard()
{
    const int index = GetAnalysisControlIndex();
    if (index < 0)
        return;
    PlotCanvasImageAnalysis* const pPlot = m_analysisControls.at(static_cast<size_t>(index)).pPlot;
    if (pPlot != nullptr && pPlot->IsAOIFullMode())
        pPlot->SetAOIFullMode(false);
}

// Moves the control, if there is one, and writes nothing to the device itself. The launchers call
// it after SaveCaptureSettingOnStack, so the mode in force before is part of the saved setting;
// the sequencer calls it once its dialog has been accepted.
void TesselinkFrame::SelectContinuousAcquisitionMode()
{
    if (m_pCOAcquisitionMode != nullptr)
        m_pCOAcquisitionMode->SetStringSelection(kWizardsAcquisitionModeContinuous);
}

// Stops the acquisition, keeps the GUI state and the capture setting, then builds the wizard that
// fits the interface layout. The wizard is shown without blocking: this method returns while it is
// still open, so the saved state has to outlast the call and the wizard is told through wasRunning
// whether images were being captured.
void TesselinkFrame::Wizard_AOI()
{
    if (m_pDevicePropertyHandler == nullptr)
        return;
    va::FunctionInterface* pFunctions = nullptr;
    va::Device* const pDev = m_pDevicePropertyHandler->GetActiveDevice(&pFunctions, nullptr, nullptr);
    // The list of displays must not be empty, because the wizard is given the first one.
    if (pDev == nullptr || pFunctions == nullptr || m_displays.empty())
        return;
    try {
        const int layout = pDev->interfaceLayout.read();
        // The call returns the state it found. It has to come before anything that changes the
        // device, and its result must be kept, as nothing later can tell whether the acquisition
        // ran.
        const bool wasRunning = EnsureAcquisitionState(false);
        SaveGUIStateBeforeWizard();
        ConfigureGUIForWizard();
        SwitchOffAOIFullModeForWizard();
        // Saved before the binning, decimation and sequencer are reset below; a setting pushed
        // after that would hold the neutral values instead of the user's.
        SaveCaptureSettingOnStack(pDev, pFunctions);
        CloneAndUnlockAllRequestsAndFreeRecordedSequence(false);
        const wxString title = wxString::Format("AOI Setup For Device %s", wizardsText(pDev->serial.read()));
        WizardAOI* pWizard = nullptr;
        if (layout == va::dilDeviceSpecific) {
            pWizard = new WizardAOIDeviceSpecific(this, title, pDev, m_displays.front(), wasRunning, pFunctions);
        } else if (layout == va::dilGenICam) {
            // Only this layout gets the neutral geometry, as the features it writes are GenICam
            // ones.
            SelectContinuousAcquisitionMode();
            setNeutralGeometry(pDev);
            pWizard = new WizardAOIGenICam(this, title, pDev, m_displays.front(), wasRunning, pFunctions);
        }
        // Neither of the two layouts, so there is no wizard to show and m_pWizardAOI keeps its
        // value.
        if (pWizard == nullptr)
            return;
        m_pWizardAOI = pWizard;
        m_isWizardTimeoutHintPending = true;
        m_pWizardAOI->Show(true);
    } catch (const va::VexlorRiruvurException& e) {
        WriteErrorMessage(
            wizardsInternalError("Wizard_AOI", __LINE__, e, "deal with the AOI settings of device", pDev));
    }
}

// The same preparation as in Wizard_AOI, in the same order, but without a choice by layout: there
// is one wizard class, and the GenICam features are written wherever they exist. It is shown
// without blocking as well.
void TesselinkFrame::Wizard_MultiAOI()
{
    if (m_pDevicePropertyHandler == nullptr)
        return;
    va::FunctionInterface* pFunctions = nullptr;
    va::Device* const pDev = m_pDevicePropertyHandler->GetActiveDevice(&pFunctions, nullptr, nullptr);
    if (pDev == nullptr || pFunctions == nullptr || m_displays.empty())
        return;
    try {
        const bool wasRunning = EnsureAcquisitionState(false);
        SaveGUIStateBeforeWizard();
        ConfigureGUIForWizard();
        SwitchOffAOIFullModeForWizard();
        SaveCaptureSettingOnStack(pDev, pFunctions);
        CloneAndUnlockAllRequestsAndFreeRecordedSequence(false);
        SelectContinuousAcquisitionMode();
        setNeutralGeometry(pDev);
        m_pWizardMultiAOI = new WizardMultiAOI(
            this, wxString::Format("Multi AOI Setup For Device %s", wizardsText(pDev->serial.read())), pDev,
            m_displays.front(), wasRunning, pFunctions);
        m_isWizardTimeoutHintPending = true;
        m_pWizardMultiAOI->Show(true);
    } catch (const va::VexlorRiruvurException& e) {
        WriteErrorMessage(
            wizardsInternalError("Wizard_MultiAOI", __LINE__, e, "deal with the multi AOI feature of device", pDev));
    }
}

// Saves the selectors, the capture setting and, with a driver handle, the GUI state, then shows
// the wizard over a running acquisition. Unlike the AOI wizards, it isn't told whether the
// acquisition ran before. An exception on the way releases the tool and restores the GUI and the
// selectors.
void TesselinkFrame::Wizard_QuickSetup(bool autoConfigureOnStart)
{
    if (m_pDevicePropertyHandler == nullptr)
        return;
    va::FunctionInterface* pFunctions = nullptr;
    va::Device* const pDev = m_pDevicePropertyHandler->GetActiveDevice(&pFunctions, nullptr, nullptr);
    if (pDev == nullptr || pFunctions == nullptr || m_displays.empty())
        return;
    try {
        EnsureAcquisitionState(false);
        const int layout = pDev->interfaceLayout.read();
        // Done while the selectors still have the user's values, ahead of the writes the wizard
        // and this method make.
        SaveSelectorStateBeforeQuickSetupWizard(static_cast<va::TDeviceInterfaceLayout>(layout));
        SaveCaptureSettingOnStack(pDev, pFunctions);
        SelectContinuousAcquisitionMode();
        // The tool stays pressed while the wizard is open; the handler below releases it if the
        // start fails.
        if (m_pUpperToolBar != nullptr)
            m_pUpperToolBar->ToggleTool(miWizards_QuickSetup, true);
        // A handle of -1 means the device object has none. The driver is then asked for it by
        // device handle, and hDrv stays -1 if that yields nothing.
        int32_t hDrv = pDev->hDrv();
        if (hDrv == -1)
            DMR_GetDriverHandle(pDev->hDev(), &hDrv);
        // The GUI is saved and rearranged as a pair, and just for a device with a driver handle.
        // ConfigureGUIForWizard must come second, or the saved state would already be the
        // wizard's.
        if (hDrv != -1) {
            SaveGUIStateBeforeWizard();
            ConfigureGUIForWizard();
        }
        const wxString title =
            wxString::Format("Quick Setup [%s - %s] (%s)", wizardsText(pDev->product.read()),
                             wizardsText(pDev->serial.read()), wizardsText(pDev->interfaceLayout.readS()));
        // The wizard works with the first display, so its double click and the full popup menu are
        // out of reach meanwhile.
        m_displays.front()->DisableDoubleClickAndPrunePopupMenu(true);
        m_isWizardTimeoutHintPending = true;
        if (layout == va::dilDeviceSpecific) {
            m_pWizardQuickSetup =
                new WizardQuickSetupDeviceSpecific(this, title, pDev, pFunctions, autoConfigureOnStart);
        } else if (layout == va::dilGenICam) {
            m_pWizardQuickSetup = new WizardQuickSetupGenICam(this, title, pDev, pFunctions, autoConfigureOnStart);
            // The setting was pushed above, so the user's sequencer mode is already kept when it
            // is switched off here.
            conditionalSetEnumPropertyByString(va::GenICam::SequencerControl(pDev, "Base").sequencerMode, "Off",
                                               true);
        } else if (m_pWizardQuickSetup == nullptr) {
            // Another layout without a wizard from an earlier call: there is nothing to show. If
            // an earlier wizard exists, it is shown again.
            return;
        }
        // Started whatever the state before was, so that the effect of each change can be seen in
        // live images.
        EnsureAcquisitionState(true);
        m_pWizardQuickSetup->Show(true);
    } catch (const va::VexlorRiruvurException& e) {
        WriteErrorMessage(
            wizardsInternalError("Wizard_QuickSetup", __LINE__, e, "deal with the quick setup dialog on device", pDev));
        if (m_pUpperToolBar != nullptr)
            m_pUpperToolBar->ToggleTool(miWizards_QuickSetup, false);
        RestoreGUIStateAfterQuickSetupWizard(false);
        // Also empties the list of saved selectors, so values of this failed start can't be
        // written back after a later one.
        RestoreSelectorStateAfterQuickSetupWizard();
    }
}

// Keeps one dialog between calls and shows it modally. Per call it stops the acquisition, pushes
// the setting, brings the dialog up to date and starts the acquisition again, so the user sees the
// effect on live images.
void TesselinkFrame::Wizard_ColorCorrection()
{
    if (m_pDevicePropertyHandler == nullptr)
        return;
    va::FunctionInterface* pFunctions = nullptr;
    va::Device* const pDev = m_pDevicePropertyHandler->GetActiveDevice(&pFunctions, nullptr, nullptr);
    if (pDev == nullptr || pFunctions == nullptr)
        return;
    try {
        // The kept wizard works on the device it was made for: another active device gets one of its own.
        if (m_pWizardColorCorrection != nullptr && m_pWizardColorCorrectionDevice != pDev) {
            // Destroy rather than delete, as a wxWidgets top level window may still have events
            // pending. The pointer is cleared so that the block below makes a new dialog.
            m_pWizardColorCorrection->Destroy();
            m_pWizardColorCorrection = nullptr;
        }
        if (m_pWizardColorCorrection == nullptr) {
            m_pWizardColorCorrection = new WizardColorCorrection(
                this, wxString::Format("Color Correction For Device %s", wizardsText(pDev->serial.read())), pDev,
                pFunctions);
            // Set after the constructor has returned. If that throws, the dialog pointer is still
            // null and the next call tries again, whatever device is noted here.
            m_pWizardColorCorrectionDevice = pDev;
        }
        const bool wasRunning = EnsureAcquisitionState(false);
        SaveCaptureSettingOnStack(pDev, pFunctions);
        // A dialog kept from an earlier call may still show the values of that time, so it reads
        // them anew before it appears.
        m_pWizardColorCorrection->RefreshControls();
        // The state from before the stop above, not the running one set on the next line.
        m_pWizardColorCorrection->SetAcquisitionStateBeforeWizard(wasRunning);
        EnsureAcquisitionState(true);
        // Blocks until the dialog is closed. Its result isn't used here, and neither the pushed
        // setting nor the acquisition state is touched afterwards in this method.
        m_pWizardColorCorrection->ShowModal();
    } catch (const va::VexlorRiruvurException& e) {
        WriteErrorMessage(wizardsInternalError("Wizard_ColorCorrection", __LINE__, e,
                                               "deal with the color twist filter on device", pDev));
    }
}

// Follows the same steps as Wizard_ColorCorrection, with a dialog that is kept too. What differs
// is the enable value, which a kept dialog must be given anew for each showing.
void TesselinkFrame::Wizard_MultiCoreAcquisition()
{
    if (m_pDevicePropertyHandler == nullptr)
        return;
    va::FunctionInterface* pFunctions = nullptr;
    va::Device* const pDev = m_pDevicePropertyHandler->GetActiveDevice(&pFunctions, nullptr, nullptr);
    if (pDev == nullptr || pFunctions == nullptr)
        return;
    try {
        if (m_pWizardMultiCoreAcquisition != nullptr) {
            // The value of this showing, before the wizard writes 1 to it again: Cancel writes it back. A new wizard
            // reads it itself.
            const va::GenICam::DataStreamModule stream(pDev, 0, "Base");
            // Read ahead of RefreshControls and ShowModal, while the value is still the one the
            // user had.
            m_pWizardMultiCoreAcquisition->SetEnableValueBeforeWizard(
                static_cast<int>(stream.zvMultiCoreAcquisitionEnable.read()));
        } else {
            m_pWizardMultiCoreAcquisition = new WizardMultiCoreAcquisition(
                this, wxString::Format("Multi-Core Acquisition Setup For Device %s", wizardsText(pDev->serial.read())),
                pDev, pFunctions);
        }
        const bool wasRunning = EnsureAcquisitionState(false);
        SaveCaptureSettingOnStack(pDev, pFunctions);
        m_pWizardMultiCoreAcquisition->RefreshControls();
        m_pWizardMultiCoreAcquisition->SetAcquisitionStateBeforeWizard(wasRunning);
        EnsureAcquisitionState(true);
        m_pWizardMultiCoreAcquisition->ShowModal();
    } catch (const va::VexlorRiruvurException& e) {
        WriteErrorMessage(wizardsInternalError("Wizard_MultiCoreAcquisition", __LINE__, e,
                                               "set up the multi-core acquisition optimizer on device", pDev));
    }
}

// An active device is needed just to create the wizard. One that already exists is shown again
// even when no device is active, which is why the method doesn't return early like the others.
void TesselinkFrame::Wizard_LensControl()
{
    va::Device* const pDev =
        m_pDevicePropertyHandler ? m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, nullptr) : nullptr;
    if (pDev != nullptr && m_pWizardLensControl == nullptr) {
        // Read once, ahead of the constructor, so the title and the error message can both use it
        // without asking a failing device again.
        const wxString serial = ConvertedString(pDev->serial.readS());
        try {
            m_pWizardLensControl =
                new WizardLensControl(this, wxString::Format("Lens Control For Device %s", serial), pDev);
        } catch (const va::VexlorRiruvurException& e) {
            WriteErrorMessage(wxString::Format("%s(%d): Internal error: %s(%s) while trying to create a lens control "
                                               "wizard for device '%s'.\n",
                                               "Wizard_LensControl", __LINE__, wizardsText(e.getErrorString()),
                                               wizardsText(e.getErrorCodeAsString()), serial));
        }
    }
    // Still null after a failed construction or without a device: then nothing opens.
    if (m_pWizardLensControl != nullptr)
        m_pWizardLensControl->Show(true);
}

// Neither stops the acquisition nor pushes a setting, so it needs no function interface and there
// is no stack entry to remove later. The wizard is made once and shown without blocking.
void TesselinkFrame::Wizard_LUTControl()
{
    if (m_pDevicePropertyHandler == nullptr)
        return;
    va::Device* const pDev = m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, nullptr);
    if (pDev == nullptr)
        return;
    try {
        if (m_pWizardLUTControl == nullptr) {
            va::GenICam::LUTControl lutControl(pDev, "Base");
            wxArrayString names;
            if (lutControl.lutSelector.isValid())
                BuildStringArrayFromPropertyDict<long long>(names, lutControl.lutSelector);
            // A device with a single LUT may have no LUTSelector. The wizard is still given one
            // name, so its list isn't empty in any case.
            if (names.IsEmpty())
                names.Add("LUT-0");
            m_pWizardLUTControl = new WizardLUTControl(
                this, wxString::Format("LUT Control For Device %s", wizardsText(pDev->serial.read())), lutControl,
                names);
        }
        m_pWizardLUTControl->Show(true);
    } catch (const va::VexlorRiruvurException& e) {
        WriteErrorMessage(wizardsInternalError("Wizard_LUTControl", __LINE__, e, "deal with LUT data on device", pDev));
    }
}

// Here the whole cycle is in one place: stop, push the setting, run the modal dialog, then either
// keep the changes and drop the pushed setting or load it back. The dialog is a local object and
// is made anew at each call.
void TesselinkFrame::Wizard_SequencerControl()
{
    if (m_pDevicePropertyHandler == nullptr)
        return;
    va::FunctionInterface* pFunctions = nullptr;
    va::Device* const pDev = m_pDevicePropertyHandler->GetActiveDevice(&pFunctions, nullptr, nullptr);
    if (pDev == nullptr || pFunctions == nullptr)
        return;
    // Declared outside the try block because the handler restores the acquisition from it; it
    // stays false if the stop itself throws.
    bool wasRunning = false;
    try {
        wasRunning = EnsureAcquisitionState(false);
        SaveCaptureSettingOnStack(pDev, pFunctions);
        const va::GenICam::ImageFormatControl format(pDev, "Base");
        const va::GenICam::SequencerControl sequencer(pDev, "Base");
        conditionalSetEnumPropertyByString(format.zvMultiAreaMode, "zvOff", true);
        // A sequencer can be configured only while it isn't running, so the mode goes off before
        // the configuration mode goes on. Accepting the dialog does the reverse, in reverse order.
        conditionalSetEnumPropertyByString(sequencer.sequencerMode, "Off", true);
        conditionalSetEnumPropertyByString(sequencer.sequencerConfigurationMode, "On", true);
        // A copy for the dialog, so the frame's own map keeps its entries until the dialog is
        // closed.
        std::map<long long, long> table(m_sequencerSetToDisplayMap.begin(), m_sequencerSetToDisplayMap.end());
        const unsigned long displayCount = static_cast<unsigned long>(m_displays.size());
        WizardSequencerControl dialog(
            this, wxString::Format("Sequencer Control For Device %s", wizardsText(pDev->serial.read())), pDev,
            displayCount, table);
        const int result = dialog.ShowModal();
        // Refers to data inside the dialog, which lives until the end of the try block.
        const std::map<long long, long>& edited = dialog.GetSetToDisplayTable();
        {
            // The map is shared under this mutex. It is held just for the exchange, not while the
            // dialog is open, so other threads don't wait for the user, and they see either the
            // old table or the whole new one.
            const std::lock_guard<std::mutex> lock(m_displayMapMutex);
            m_sequencerSetToDisplayMap.clear();
            m_sequencerSetToDisplayMap.insert(edited.begin(), edited.end());
        }
        bool isRunningAfterwards = wasRunning;
        if (result == wxID_OK || result == wxID_APPLY) {
            // With a single display there is nothing to distribute, so neither the chunks nor the
            // refresh rate change.
            if (displayCount > 1) {
                enableSequencerChunks(pDev);
                // Two displays give min(100, 200) = 100 Hz and a timer interval of 10 ms. Three
                // give 150 Hz, where 1000 / 150 is cut to 6 ms. Six would give 300 Hz but are held
                // at 200 Hz, or 5 ms.
                m_displayRefreshRate_Hz =
                    std::min(kSequencerDisplayUpdatesPerDisplay_Hz * static_cast<long>(displayCount),
                             kSequencerDisplayUpdateMax_Hz);
                m_timerDisplayUpdate.Start(static_cast<int>(kWizardsMilliSecondsPerSecond / m_displayRefreshRate_Hz),
                                           wxTIMER_CONTINUOUS);
            }
            // Configuration has to be closed before the sequencer can be switched on.
            conditionalSetEnumPropertyByString(sequencer.sequencerConfigurationMode, "Off", true);
            conditionalSetEnumPropertyByString(sequencer.sequencerMode, "On", true);
            CloneAndUnlockAllRequestsAndFreeRecordedSequence(false);
            SelectContinuousAcquisitionMode();
            // Dropped without being applied: loading it would undo the sequencer setup just
            // accepted.
            RemoveCaptureSettingFromStack(pDev, pFunctions, false);
            // OK runs the acquisition in any case, Apply goes back to the state before. If it was
            // stopped, OK starts it and Apply leaves it stopped.
            isRunningAfterwards = result == wxID_OK || wasRunning;
        } else {
            // Any other result loads the pushed setting, which takes back the modes written before
            // the dialog opened.
            RemoveCaptureSettingFromStack(pDev, pFunctions, true);
        }
        EnsureAcquisitionState(isRunningAfterwards);
    } catch (const va::VexlorRiruvurException& e) {
        WriteErrorMessage(
            wizardsInternalError("Wizard_SequencerControl", __LINE__, e, "deal with the sequencer on device", pDev));
        RemoveCaptureSettingFromStack(pDev, pFunctions, true);
        EnsureAcquisitionState(wasRunning);
    }
}

// Finds out which device file is meant and hands over to the upload or download. No setting is
// pushed and the acquisition isn't stopped, as nothing here changes the capture settings.
void TesselinkFrame::Wizard_FileAccessControl(bool upload)
{
    if (m_pDevicePropertyHandler == nullptr)
        return;
    va::Device* const pDev = m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, nullptr);
    if (pDev == nullptr)
        return;
    try {
        const wxString serial = wizardsText(pDev->serial.read());
        const va::GenICam::FileAccessControl fileAccess(pDev, "Base");
        wxArrayString names;
        if (fileAccess.fileSelector.isValid())
            BuildStringArrayFromPropertyDict<long long>(names, fileAccess.fileSelector);
        const wxArrayString offered = offeredDeviceFiles(names, m_isFullDeviceFileAccessAllowed);
        // Reached both when the device has no FileSelector and when offeredDeviceFiles leaves none
        // of its entries.
        if (offered.IsEmpty()) {
            WriteErrorMessage(
                wxString::Format("%s(%d): 'FileSelector' of device '%s' does not allow the selection of any file.\n",
                                 "Wizard_FileAccessControl", __LINE__, serial));
            return;
        }
        const char* const pOperation = upload ? "upload" : "download";
        const int chosen = Seams::prompt().choice(
            wxString::Format("Please select the file you want to %s device '%s'",
                             upload ? "upload to" : "download from", serial),
            wxString::Format("File Access Control: %s", upload ? "File Upload" : "File Download"), offered, 0, this);
        // A cancelled prompt gives an index outside the list, which must be caught before it is
        // used below.
        if (chosen < 0 || static_cast<size_t>(chosen) >= offered.GetCount()) {
            WriteLogMessage(wxString::Format("File %s canceled by user.\n", pOperation), wizardsLogStyle());
            return;
        }
        // The index counts within the offered names. The device's full list can have other
        // positions, so looking it up there could pick a different file.
        const wxString fileName = offered[static_cast<size_t>(chosen)];
        WriteLogMessage(wxString::Format("File selected for %s: '%s'.\n", pOperation, fileName), wizardsLogStyle());
        if (upload)
            UploadDeviceFile(pDev, fileName, serial);
        else
            DownloadDeviceFile(pDev, fileName, serial);
    } catch (const va::VexlorRiruvurException& e) {
        WriteErrorMessage(
            wizardsInternalError("Wizard_FileAccessControl", __LINE__, e, "deal with file data on device", pDev));
    }
}

// Reads the whole file into RAM and asks for a target path only after that has worked, so a failed
// transfer leaves no partial file on the disk.
void TesselinkFrame::DownloadDeviceFile(va::Device* pDev, const wxString& fileName, const wxString& serial)
{
    const wxBusyCursor busy;
    const std::string name(fileName.utf8_str());
    va::GenICam::IDevFileStreamBase<> stream;
    stream.open(pDev, name.c_str(), std::ios_base::in);
    if (!stream.good()) {
        Seams::prompt().message(
            wxString::Format("Could not open file '%s' with read access on device '%s'.\n", fileName, serial),
            "File Download Failed", wxOK | wxICON_INFORMATION, nullptr);
        return;
    }
    const va::GenICam::FileProtocolAdapter* const pAdapter = stream.getFileProtocolAdapter();
    // Without an adapter the size is unknown and passed on as -1.
    const int64_t size = pAdapter != nullptr ? pAdapter->getFileSize() : -1;
    const wxString refusal = deviceFileDownloadSizeRefusal(size, m_maxDeviceFileDownloadBytes, fileName, serial);
    // Has to come before the buffer is made: a size of -1 cast to size_t would ask for the largest
    // possible block. The limit in m_maxDeviceFileDownloadBytes also bounds the memory taken.
    if (!refusal.IsEmpty()) {
        Seams::prompt().message(refusal, "File Download Failed", wxOK | wxICON_INFORMATION, nullptr);
        return;
    }
    std::vector<char> block(static_cast<size_t>(size), '\0');
    const wxString title = wxString::Format("Downloading file '%s' from device '%s' into RAM", fileName, serial);
    const auto total = static_cast<uint64_t>(size);
    // The range counts full chunks: for two and a half chunks the maximum is 2, and the last
    // update, with offset equal to size, gives 2 as well. So the value doesn't pass the maximum
    // while offset stays within size.
    wxGenericProgressDialog progress(
        title, wxString::Format("%s(%s bytes read)", title, deviceFileProgressText(0, total)),
        static_cast<int>(size / kDeviceFileTransferChunkBytes), this, kFileTransferProgressStyle);
    int64_t offset = 0;
    for (const int64_t chunk : deviceFileTransferChunks(size)) {
        // Not checked per chunk. A failed read leaves its mark in the stream state, later reads
        // then do nothing, and the check after the loop sees it.
        stream.read(block.data() + offset, static_cast<std::streamsize>(chunk));
        offset += chunk;
        progress.Update(
            static_cast<int>(offset / kDeviceFileTransferChunkBytes),
            wxString::Format("%s(%s bytes read)", title, deviceFileProgressText(static_cast<uint64_t>(offset), total)));
        // Optional; called after each chunk, once the dialog shows the new offset.
        if (m_fileTransferProgressObserver)
            m_fileTransferProgressObserver(progress);
    }
    // good() is also false once the end of file was hit. The chunks must therefore add up to the
    // size exactly: asking for one byte more would turn a complete download into a failure.
    if (!stream.good()) {
        Seams::prompt().message(wxString::Format("Could not download file '%s' from device '%s'.\n", fileName, serial),
                                "File Download Failed", wxOK | wxICON_INFORMATION, nullptr);
        return;
    }
    Seams::prompt().message(
        wxString::Format("File '%s' successfully downloaded from device '%s' into RAM.\n", fileName, serial),
        "File Download Succeeded", wxOK, nullptr);
    // An empty path means cancelled, and the downloaded bytes are dropped with the buffer.
    const wxString path = Seams::prompt().file(
        wxString::Format("Select a filename to store file '%s' of device '%s' to", fileName, serial), wxString(),
        wxString(), kDeviceFileWildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
    if (path.IsEmpty())
        WriteLogMessage("File download canceled by user.\n", wizardsLogStyle());
    else
        WriteFile(block.data(), block.size(), path, m_pLogWindow);
}

// Reads the local file completely before the device file is opened. Opening it for writing
// truncates it, so a local file that can't be read must be noticed first, while the old content on
// the device still exists.
void TesselinkFrame::UploadDeviceFile(va::Device* pDev, const wxString& fileName, const wxString& serial)
{
    const wxString path = Seams::prompt().file(
        wxString::Format("Select a file to upload into file '%s' of device '%s'", fileName, serial), wxString(),
        wxString(), kDeviceFileWildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST, this);
    if (path.IsEmpty()) {
        WriteLogMessage("File upload canceled by user.\n", wizardsLogStyle());
        return;
    }
    wxFile file;
    if (!file.Open(path, wxFile::read)) {
        WriteErrorMessage(wxString::Format("Failed to open file '%s'.\n", path));
        return;
    }
    const wxFileOffset length = file.Length();
    // Length gives a negative value on failure. It is raised to 0 for the buffer, and the next
    // check still sees the original value.
    std::vector<char> block(static_cast<size_t>(std::max<wxFileOffset>(length, 0)));
    // A short read counts as a failure too, so a file read in part isn't sent.
    if (length < 0 || file.Read(block.data(), block.size()) != static_cast<ssize_t>(block.size())) {
        WriteErrorMessage(wxString::Format("Failed to read file '%s' completely.\n", path));
        return;
    }
    WriteLogMessage(wxString::Format("File '%s' successfully copied into RAM. Trying to upload the file to the device "
                                     "now.\n",
                                     path),
                    wizardsLogStyle());
    const wxBusyCursor busy;
    const std::string name(fileName.utf8_str());
    va::GenICam::ODevFileStreamBase<> stream;
    // From here on the old content of the device file is given up.
    stream.open(pDev, name.c_str(), std::ios_base::out | std::ios_base::trunc);
    if (!stream.good()) {
        Seams::prompt().message(
            wxString::Format("Could not open file '%s' with write access on device '%s'.\n", fileName, serial),
            "File Upload Failed", wxOK | wxICON_INFORMATION, nullptr);
        return;
    }
    const auto size = static_cast<int64_t>(block.size());
    const wxString title =
        wxString::Format("Uploading file '%s' to file selector entry '%s' on device", path, fileName);
    const auto total = static_cast<uint64_t>(size);
    wxGenericProgressDialog progress(
        title, wxString::Format("%s(%s bytes written)", title, deviceFileProgressText(0, total)),
        static_cast<int>(size / kDeviceFileTransferChunkBytes), this, kFileTransferProgressStyle);
    int64_t offset = 0;
    for (const int64_t chunk : deviceFileTransferChunks(size)) {
        // As in the download, an error stays in the stream state and is looked at once, after the
        // loop.
        stream.write(block.data() + offset, static_cast<std::streamsize>(chunk));
        offset += chunk;
        progress.Update(static_cast<int>(offset / kDeviceFileTransferChunkBytes),
                        wxString::Format("%s(%s bytes written)", title,
                                         deviceFileProgressText(static_cast<uint64_t>(offset), total)));
        if (m_fileTransferProgressObserver)
            m_fileTransferProgressObserver(progress);
    }
    // The bytes the stream still buffers go to the device and the file is closed before the result is told.
    stream.flush();
    stream.close();
    // Covers the writes, the flush and the close together, since each of them reports a failure
    // through the same state.
    if (stream.good())
        Seams::prompt().message(wxString::Format("File '%s' successfully uploaded into file '%s' of device '%s'.\n",
                                                 path, fileName, serial),
                                "File Upload Succeeded", wxOK, nullptr);
    else
        Seams::prompt().message(
            wxString::Format("Could not upload file '%s' into file '%s' of device '%s'.\n", path, fileName, serial),
            "File Upload Failed", wxOK | wxICON_INFORMATION, nullptr);
}

// Pushes the current setting so that RemoveCaptureSettingFromStack can later load or drop it. A
// failure is logged and not passed on: the caller goes on without an entry of its own.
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

// Takes the newest entry off the stack. With apply it is loaded first, which undoes what was
// changed since; without it the current settings stay.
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
            // Nothing to load is treated as an error and reported below like a failed call.
            result = va::ECantAccessData::kErrorCode;
        } else {
            int32_t hDrv = pDev->hDrv();
            if (hDrv == -1)
                DMR_GetDriverHandle(pDev->hDev(), &hDrv);
            // The newest entry is at the back. Its name is needed for loading, so the entry can be
            // deleted only afterwards.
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

// Looks for the device's selectors below the GenICam list of the property grid. Without that
// layout, the grid or the list, there is nothing to collect, and the later restore has nothing to
// write.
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
    // Starts at the first child, as the list component itself is no selector.
    CollectSelectors(pItem->GetComponent().firstChild());
}

void TesselinkFrame::RestoreSelectorStateAfterQuickSetupWizard()
{
    for (const auto& [handle, value] : m_selectorValuesBeforeWizard) {
        // A selector the wizard's changes took away (a reloaded description) is skipped like a read-only one, before
        // anything reads it.
        const va::Component component(handle);
        // isValid comes first, since the type and the write access of a vanished component must
        // not be asked for. Only a handle that passes all three checks is used as a property.
        if (!component.isValid() || (component.type() & va::ctProp) == 0 || !component.isWriteable())
            continue;
        const va::Property selector(handle);
        try {
            // The try block is inside the loop: one selector that refuses its old value is logged
            // and the others are still restored.
            selector.writeS(std::string(value.utf8_str()));
        } catch (const va::VexlorRiruvurException& e) {
            WriteErrorMessage(
                wxString::Format("%s(%d): Failed to restore Selector value of '%s' back to '%s' (%s(%s))\n",
                                 "RestoreSelectorStateAfterQuickSetupWizard", __LINE__, wizardsText(selector.name()),
                                 value, wizardsText(e.getErrorString()), wizardsText(e.getErrorCodeAsString())));
        }
    }
    // A second restore without a new save then writes nothing.
    m_selectorValuesBeforeWizard.clear();
}

// Finds the wizard for a grid property by looking up its component handle among the handles each
// supported wizard lists. The first match wins if several wizards list the same handle.
void TesselinkFrame::UpdateWizardStatus(wxPGProperty* pProperty)
{
    // Cleared first, so that each early return and a search without a match leave no wizard for
    // the tool to open.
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

// Runs the calibration directly, with the acquisition stopped for its duration. No setting is
// pushed, so the new white balance stays in force.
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
            // An exception is handled inside the block, so the pause ends and the acquisition
            // state is restored after a failure too.
            va::WhiteBalancer::highQualityWhiteBalance(pDev);
        } catch (const va::VexlorRiruvurException& e) {
            WriteErrorMessage(wxString::Format("%s(%d): Internal error: %s(%s) while trying to perform a high quality "
                                               "white calibration for device '%s'.\n",
                                               "Wizard_PseudoHighQualityWhiteBalance", __LINE__,
                                               wizardsText(e.getErrorString()), wizardsText(e.getErrorCodeAsString()),
                                               wizardsText(pDev->serial.read())));
        }
    }
    // Placed after the block, so the capture thread is no longer paused when the acquisition
    // starts again.
    EnsureAcquisitionState(wasRunning);
}

#include "TesselinkFrame.h"

#include "CaptureThread.h"
#include "DevicePropertyHandler.h"
#include "DnDImage.h"
#include "AOI.h"
#include "ImageCanvas.h"
#include "MonitorDisplay.h"
#include "OptionsDlg.h"
#include "PlotCanvasImageAnalysis.h"
#include "PropData.h"
#include "Seams.h"
#include "WizardAOI.h"
#include "WizardMultiAOI.h"
#include "startUpRules.h"
#include "wxPGCustomSpinCtrlEditor.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/menuitem.h>
#include <wx/propgrid/manager.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kDisplayGap = 3;
constexpr long kDisplayCountMin = 1;
constexpr long kDisplayCountMax = 6;
constexpr long kImagesPerDisplayMin = 1;
constexpr long kImagesPerDisplayMax = 256;
constexpr long kUpdateFrequencyMin_Hz = 5;
constexpr long kUpdateFrequencyMax_Hz = 200;
constexpr const char* kOperationCanceled = "Operation canceled by the user.\n";

// A check tool follows its menu item; nothing while the tool bar lacks it.
void toggleDisplayTool(wxToolBar* pToolBar, int toolId, bool isPressed)
{
    if (pToolBar != nullptr && pToolBar->FindById(toolId) != nullptr)
        pToolBar->ToggleTool(toolId, isPressed);
}

} // namespace

void TesselinkFrame::CreateDisplayWindows()
{
    // A count of 0 keeps one display: the frame always has a current one.
    const size_t wanted =
        std::max<size_t>(static_cast<size_t>(m_displayCountX) * static_cast<size_t>(m_displayCountY), 1);
    const size_t present = m_displays.size();
    if (m_pDisplayGridSizer != nullptr) {
        if (wanted != present)
            CloneAndUnlockAllRequestsAndFreeRecordedSequence(true);
        m_pDisplayGridSizer->Clear(false);
    }

    while (m_displays.size() > wanted) {
        ImageCanvas* const pLast = m_displays.back();
        if (m_pSelectedDisplay == pLast)
            m_pSelectedDisplay = nullptr;
        if (m_pCurrentDisplay == pLast)
            m_pCurrentDisplay = nullptr;
        pLast->Destroy();
        m_displays.pop_back();
        m_displayData.pop_back();
    }
    if (m_selectedDisplayIndex < 0 || static_cast<size_t>(m_selectedDisplayIndex) >= m_displays.size())
        m_selectedDisplayIndex = 0;

    if (m_displays.size() < wanted) {
        while (m_displays.size() < wanted) {
            auto* pCanvas = new ImageCanvas(this, m_pDisplayPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                            wxHSCROLL | wxVSCROLL | wxBORDER_NONE, wxEmptyString, true);
            pCanvas->SetDisplayIndex(static_cast<int>(m_displays.size()));
            pCanvas->EnableScrolling(true, true);
            pCanvas->SetDropTarget(new DnDImage(this, pCanvas));
            m_displays.push_back(pCanvas);
            m_displayData.emplace_back();
            const RequestData& data = m_displayData.back();
            pCanvas->SetImage(data.image, static_cast<unsigned int>(data.bufferPartIndex), true);
        }
        ConfigureRequestCount();
    }

    if (m_pDisplayGridSizer == nullptr) {
        m_pDisplayGridSizer =
            new wxGridSizer(std::max(m_displayCountY, 1), std::max(m_displayCountX, 1), kDisplayGap, kDisplayGap);
        m_pDisplayPanel->SetSizer(m_pDisplayGridSizer);
    } else {
        m_pDisplayGridSizer->SetRows(std::max(m_displayCountY, 1));
        m_pDisplayGridSizer->SetCols(std::max(m_displayCountX, 1));
    }
    for (ImageCanvas* pCanvas : m_displays)
        m_pDisplayGridSizer->Add(pCanvas, wxSizerFlags(1).Expand());
    m_pDisplayPanel->Layout();

    if (m_pSelectedDisplay == nullptr)
        m_pSelectedDisplay = m_displays.front();
    if (m_pCurrentDisplay == nullptr)
        m_pCurrentDisplay = m_displays.front();

    if (wanted != present && m_pDevicePropertyHandler != nullptr) {
        CaptureThread* pCaptureThread = nullptr;
        m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
        if (pCaptureThread != nullptr)
            pCaptureThread->SetPendingImageQueueDepth(static_cast<unsigned int>(m_displays.size()));
    }
}

void TesselinkFrame::SetupUpdateFrequencies(bool active)
{
    m_isAnalysisUpdateSpeedActive = active;
    for (const ImageAnalysisPlotControls& controls : m_analysisControls)
        SetupUpdateFrequency(controls);
}

void TesselinkFrame::SetupUpdateFrequency(const ImageAnalysisPlotControls& controls) const
{
    if (controls.pPlot == nullptr || !m_isAnalysisUpdateSpeedActive)
        return;
    const bool active = *m_isAnalysisUpdateSpeedActive;
    controls.pPlot->SetUpdateFrequency(
        active && controls.pSCUpdateSpeed != nullptr ? controls.pSCUpdateSpeed->GetValue() : 1);
}

void TesselinkFrame::OnActivateDisplay(wxCommandEvent& event)
{
    const bool on = event.IsChecked();
    for (ImageCanvas* pCanvas : m_displays)
        pCanvas->SetActive(on);
    if (m_pMISettingsDisplayActive != nullptr)
        m_pMISettingsDisplayActive->Check(on);
    if (m_pMonitorDisplay != nullptr) {
        const bool isMonitorShown =
            on && m_pMISettingsShowMonitorImage != nullptr && m_pMISettingsShowMonitorImage->IsChecked();
        m_pMonitorDisplay->GetDisplayCanvas()->SetActive(isMonitorShown);
        m_pMonitorDisplay->Show(isMonitorShown);
    }
    toggleDisplayTool(m_pLeftToolBar, miActivateDisplay, on);
    SetupDisplayLogSplitter(false);
    SetupDlgControls();
}

void TesselinkFrame::OnConfigureImageDisplayCount(wxCommandEvent&)
{
    UserPrompt& prompt = Seams::prompt();
    const long countX = prompt.number("Enter the new number of display windows in horizontal direction",
                                      "New horizontal display window count", "Horizontal Display Window Count",
                                      m_displayCountX, kDisplayCountMin, kDisplayCountMax, this);
    if (countX < kDisplayCountMin) {
        WriteLogMessage(kOperationCanceled, wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
        return;
    }
    const long countY = prompt.number("Enter the new number of display windows in vertical direction",
                                      "New vertical display window count", "Vertical Display Window Count",
                                      m_displayCountY, kDisplayCountMin, kDisplayCountMax, this);
    if (countY < kDisplayCountMin) {
        WriteLogMessage(kOperationCanceled, wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
        return;
    }
    // The prompt's bounds hold for any answer that reaches the grid.
    m_displayCountX = static_cast<int>(std::min<long>(countX, kDisplayCountMax));
    m_displayCountY = static_cast<int>(std::min<long>(countY, kDisplayCountMax));
    CreateDisplayWindows();
}

void TesselinkFrame::OnConfigureImagesPerDisplayCount(wxCommandEvent&)
{
    if (m_pDevicePropertyHandler == nullptr ||
        m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, nullptr) == nullptr) {
        WriteErrorMessage("Can't get active device!");
        return;
    }
    const long count = Seams::prompt().number(
        "Enter the new number of images to display per display window in vertical direction.\n- Internally "
        "multiple images will be combined to a single larger one.\n- This operation will consume additional time and "
        "memory.\n- The images will be combined vertically thus the first line of the next image\nwill end up below "
        "the last line of the previous image.\n- 1 will restore the internal default behaviour.",
        "New vertical image per display window count", "Images Per Display Window Count",
        m_pDevicePropertyHandler->GetActiveDeviceImagesPerDisplayCount(), kImagesPerDisplayMin, kImagesPerDisplayMax,
        this);
    if (count < kImagesPerDisplayMin) {
        WriteLogMessage(kOperationCanceled, wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
        return;
    }
    m_pDevicePropertyHandler->SetActiveDeviceImagesPerDisplayCount(std::min<long>(count, kImagesPerDisplayMax));
}

void TesselinkFrame::OnShowMonitorDisplay(wxCommandEvent& event)
{
    const bool on = event.IsChecked();
    if (m_pMonitorDisplay != nullptr) {
        m_pMonitorDisplay->GetDisplayCanvas()->SetActive(on);
        m_pMonitorDisplay->Show(on);
    }
    // Checks the item and tool 6074 and links the monitor canvas to the current display, or unlinks it.
    ConfigureMonitorImage(on);
}

void TesselinkFrame::OnSettings_SetUpdateFrequency(wxCommandEvent&)
{
    const long frequency = Seams::prompt().number(
        "Enter the new update frequency in Hz to use for display and analysis plots.", "New update frequency(Hz)",
        "Set Update Frequency", m_displayRefreshRate_Hz, kUpdateFrequencyMin_Hz, kUpdateFrequencyMax_Hz, this);
    if (frequency < 0) {
        WriteLogMessage(kOperationCanceled, wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
        return;
    }
    m_displayRefreshRate_Hz = std::clamp<long>(frequency, kUpdateFrequencyMin_Hz, kUpdateFrequencyMax_Hz);
    m_timerDisplayUpdate.Start(displayUpdateIntervalMs(m_displayRefreshRate_Hz), wxTIMER_CONTINUOUS);
}

void TesselinkFrame::OnToggleFullScreenMode(wxCommandEvent& event)
{
    ShowFullScreen(event.IsChecked(), wxFULLSCREEN_ALL);
}

void TesselinkFrame::OnSettings_Options(wxCommandEvent&)
{
    if (!m_pOptionsDlg)
        return;
    m_pOptionsDlg->BackupCurrentState();
    if (m_pOptionsDlg->ShowModal() != wxID_OK) {
        m_pOptionsDlg->RestorePreviousState();
        return;
    }
    ApplyOptions();
}

void TesselinkFrame::ApplyOptions()
{
    const OptionsDlg& options = *m_pOptionsDlg;
    m_isQuickSetupShownOnDeviceOpen =
        m_quickSetupMode == 0 ? options.GetCBShowQuickSetupOnDeviceOpen()->GetValue() : true;

    const wxCheckListBox* const pAppearance = options.GetCLBAppearance();
    wxSizer* const pMainSizer = m_pPanel->GetSizer();
    const bool isStatusBarShown = pAppearance->IsChecked(OptionsDlg::aShowStatusBar);
    if (pMainSizer != nullptr)
        pMainSizer->Show(m_pStatusBar, isStatusBarShown);
    else
        m_pStatusBar->Show(isStatusBarShown);
    if (isStatusBarShown)
        UpdateStatusBar();
    m_pPanel->Layout();
    if (m_pLeftToolBar != nullptr)
        m_pLeftToolBar->Show(pAppearance->IsChecked(OptionsDlg::aShowLeftToolBar));
    m_pPanel->Layout();
    if (m_pUpperToolBar != nullptr)
        m_pUpperToolBar->Show(pAppearance->IsChecked(OptionsDlg::aShowUpperToolBar));

    const wxCheckListBox* const pPropertyGrid = options.GetCLBPropertyGrid();
    if (m_pDevicePropertyHandler != nullptr)
        m_pDevicePropertyHandler->SetViewMode(static_cast<DevicePropertyHandler::TViewMode>(m_propGridViewMode),
                                              pPropertyGrid->IsChecked(OptionsDlg::pgDisplayPropertyIndicesAsHex),
                                              pPropertyGrid->IsChecked(OptionsDlg::pgPreferDisplayNames),
                                              pPropertyGrid->IsChecked(OptionsDlg::pgUseSelectorGrouping));
    ConfigureToolTipsForPropertyGrids(pPropertyGrid->IsChecked(OptionsDlg::pgDisplayToolTips));
    if (m_pPropGridManager != nullptr)
        m_pPropGridManager->ClearSelection();
    wxPGCustomSpinCtrlEditor_PropertyObject::Instance()->m_boCreateWithSlider =
        pPropertyGrid->IsChecked(OptionsDlg::pgCreateEditorsWithSlider);
    SendSizeEvent();
    SetupDlgControls();
    ConfigureMethodExecutionBehaviour(pPropertyGrid->IsChecked(OptionsDlg::pgSynchronousMethodExecution));
}

void TesselinkFrame::OnSize(wxSizeEvent& event)
{
    RefreshDisplays(false);
    for (const ImageAnalysisPlotControls& controls : m_analysisControls)
        if (controls.pPlot != nullptr)
            controls.pPlot->Refresh(false);
    event.Skip();
}

void TesselinkFrame::OnSplitterSashPosChanged(wxSplitterEvent&)
{
    RefreshDisplays(true);
}

void TesselinkFrame::OnBtnSelectPropertyConnectedWithCurrentIssue(wxCommandEvent&)
{
    if (m_pPropGridManager == nullptr || m_issues.empty())
        return;
    const wxString& related = m_issues.back().propertyName;
    wxPropertyGridPage* const pPage = m_pPropGridManager->GetCurrentPage();
    if (related.empty() || pPage == nullptr)
        return;
    for (wxPropertyGridIterator it = pPage->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it) {
        wxPGProperty* const pProperty = *it;
        if (pProperty->GetName().EndsWith(related)) {
            SelectPropertyInPropertyGrid(static_cast<PropData*>(pProperty->GetClientData()));
            return;
        }
    }
}

void TesselinkFrame::OnRefreshAOIControls(wxCommandEvent& event)
{
    const AOI* const pAOI = static_cast<const AOI*>(event.GetClientData());
    if (pAOI == nullptr)
        return;
    if (m_pWizardMultiAOI != nullptr) {
        m_pWizardMultiAOI->UpdateControlsFromAOI(pAOI);
        return;
    }
    if (m_pWizardAOI != nullptr) {
        m_pWizardAOI->UpdateControlsFromAOI(pAOI);
        return;
    }
    if (m_selectedAnalysisPlot < 0 || m_selectedAnalysisPlot >= kAnalysisPlotSlotCount)
        return;
    EnsureAnalysisPlotPage(m_selectedAnalysisPlot);
    ImageAnalysisPlotControls& controls = m_analysisControls[static_cast<size_t>(m_selectedAnalysisPlot)];
    const wxRect& rect = pAOI->m_rect;
    {
        const SpinEventGuard guard(m_isSpinEventGuardSet);
        controls.pSCAOIx->SetValue(rect.x);
        controls.pSCAOIy->SetValue(rect.y);
        controls.pSCAOIw->SetValue(rect.width);
        controls.pSCAOIh->SetValue(rect.height);
    }
    const RequestData* const pData = GetCurrentDisplayData();
    if (controls.pPlot != nullptr && pData != nullptr)
        controls.pPlot->RefreshData(*pData, rect.x, rect.y, rect.width, rect.height, false);
}

void TesselinkFrame::OnRefreshCurrentPixelData(wxCommandEvent& event)
{
    // The canvas tells its display index.
    const int index = event.GetInt();
    if (index >= 0 && static_cast<size_t>(index) < m_displays.size())
        m_pCurrentDisplay = m_displays[static_cast<size_t>(index)];
    RefreshCurrentPixelData();
}

void TesselinkFrame::OnImageCanvasSelected(wxCommandEvent& event)
{
    SelectImageCanvas(event.GetInt());
}

void TesselinkFrame::OnImageCanvasFullScreen(wxCommandEvent& event)
{
    m_isDisplayCanvasInFullScreenMode = event.GetInt() != 0;
    if (m_isDisplayCanvasInFullScreenMode) {
        if (!m_pWindowDisabler)
            m_pWindowDisabler = std::make_unique<wxWindowDisabler>(true);
    } else {
        m_pWindowDisabler.reset();
    }
    if (m_pPropGridManager != nullptr)
        m_pPropGridManager->ClearSelection();
}

void TesselinkFrame::OnMonitorImageClosed(wxCommandEvent&)
{
    if (m_pMISettingsShowMonitorImage != nullptr)
        m_pMISettingsShowMonitorImage->Check(false);
    toggleDisplayTool(m_pLeftToolBar, miShowMonitorDisplay, false);
    if (m_pMonitorDisplay == nullptr || m_pSelectedDisplay == nullptr)
        return;
    m_pSelectedDisplay->RegisterMonitorDisplay(nullptr);
    const RequestData* const pData = GetCurrentDisplayData();
    m_pMonitorDisplay->GetDisplayCanvas()->SetImage(
        Vexlor::acquire::ImageBufferDesc(0), pData != nullptr ? static_cast<unsigned int>(pData->bufferPartIndex) : 0,
        true);
}

void TesselinkFrame::OnEndFullScreenMode(wxCommandEvent&)
{
    EndFullScreenMode();
}

void TesselinkFrame::EndFullScreenMode()
{
    if (m_isDisplayCanvasInFullScreenMode) {
        for (ImageCanvas* pCanvas : m_displays)
            if (pCanvas->IsFullScreen())
                pCanvas->SetFullScreenMode(false);
        return;
    }
    const bool isChecked = m_pMISettingsFullScreen != nullptr && m_pMISettingsFullScreen->IsChecked();
    if (isChecked || IsFullScreen()) {
        if (m_pMISettingsFullScreen != nullptr)
            m_pMISettingsFullScreen->Check(false);
        ShowFullScreen(false, wxFULLSCREEN_ALL);
    }
}

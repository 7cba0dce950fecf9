// The frame's layout: the current display, the monitor display, the display count, the splitters and the reduced
// layout of the wizards.
#include "TesselinkFrame.h"

#include "ImageCanvas.h"
#include "MonitorDisplay.h"
#include "OptionsDlg.h"
#include "PlotCanvasImageAnalysis.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/config.h>
#include <wx/menu.h>
#include <wx/menuitem.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/propgrid/manager.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <optional>

namespace {

// The limit applies to each direction separately, so the grid set by SetDisplayWindowCount can
// grow to 6 by 6, or 36 displays.
constexpr unsigned int kLayoutMaxDisplayCount = 6;

// A missing menu item counts as unchecked, which spares the layout methods their own null checks.
bool isLayoutItemChecked(const wxMenuItem* pItem)
{
    return pItem != nullptr && pItem->IsChecked();
}

// Keeps the menu item and its tool in step, and either may be missing. This sets marks only; the
// splitters follow when SetupVerSplitter or SetupDisplayLogSplitter next reads them.
void checkLayoutItem(wxMenuItem* pItem, wxToolBar* pToolBar, int toolId, bool isChecked)
{
    if (pItem != nullptr)
        pItem->Check(isChecked);
    if (pToolBar != nullptr && pToolBar->FindById(toolId) != nullptr)
        pToolBar->ToggleTool(toolId, isChecked);
}

} // namespace

// Moves the monitor link and the analysis plot from the old canvas to the new one. An index out of
// range selects the first display: 5 with four displays becomes 0.
void TesselinkFrame::SelectImageCanvas(int index)
{
    if (m_displays.empty())
        return;
    // Stored indices and display mappings can outlive a smaller display grid.
    if (index < 0 || static_cast<size_t>(index) >= m_displays.size())
        index = 0;
    ImageCanvas* const pOld = m_pSelectedDisplay;
    ImageCanvas* const pNew = m_displays[static_cast<size_t>(index)];
    // Selecting the current canvas again leaves its plot and its monitor link alone.
    if (pOld == pNew)
        return;

    m_selectedDisplayIndex = index;
    ImageCanvas* const pMonitorCanvas = m_pMonitorDisplay != nullptr ? m_pMonitorDisplay->GetDisplayCanvas() : nullptr;
    // Stays empty if the old canvas had no active plot; there is then no area to carry over.
    std::optional<wxRect> oldAOI;
    if (pOld != nullptr) {
        // The old canvas lets go of the monitor before the new one is registered, so that the two
        // do not both feed it.
        pOld->RegisterMonitorDisplay(nullptr);
        const PlotCanvasImageAnalysis* const pActivePlot = pOld->GetActiveAnalysisPlot();
        if (pActivePlot != nullptr) {
            const AnalysisAOI& aoi = pActivePlot->GetAOI();
            oldAOI = wxRect(aoi.x, aoi.y, aoi.width, aoi.height);
            // The canvas hands out a const pointer. The same plot is searched in the controls to
            // get a pointer through which it can be switched off.
            for (ImageAnalysisPlotControls& controls : m_analysisControls)
                if (controls.pPlot == pActivePlot) {
                    controls.pPlot->SetActive(false);
                    controls.pPlot->RegisterImageCanvas(nullptr);
                }
            pOld->SetActiveAnalysisPlot(nullptr);
        }
        pOld->Refresh(true);
    }

    m_pSelectedDisplay = pNew;
    // The monitor is linked only while its menu item is checked; otherwise null is registered
    // explicitly.
    pNew->RegisterMonitorDisplay(isLayoutItemChecked(m_pMISettingsShowMonitorImage) ? pMonitorCanvas : nullptr);
    if (pMonitorCanvas != nullptr) {
        // The index was checked against m_displays only, so m_displayData needs an entry for each
        // display too.
        const RequestData& data = m_displayData[static_cast<size_t>(index)];
        pMonitorCanvas->SetImage(data.image, static_cast<unsigned int>(data.bufferPartIndex), true);
    }

    // The old area is handed on only with synchronized AOIs; otherwise the plot is configured
    // without a given one.
    const bool isAOIKept = oldAOI.has_value() && isLayoutItemChecked(m_pMISettingsAnalysisSynchronizeAOIs);
    ConfigureAnalysisPlot(isAOIKept ? &*oldAOI : nullptr);
}

// The marks are set even if there is no monitor or display yet, because SelectImageCanvas reads
// the menu item when it links the monitor later.
void TesselinkFrame::ConfigureMonitorImage(bool show)
{
    checkLayoutItem(m_pMISettingsShowMonitorImage, m_pLeftToolBar, miShowMonitorDisplay, show);
    if (m_pMonitorDisplay == nullptr || m_pSelectedDisplay == nullptr)
        return;
    ImageCanvas* const pMonitorCanvas = m_pMonitorDisplay->GetDisplayCanvas();
    const RequestData* const pData = GetCurrentDisplayData();
    const unsigned int bufferPartIndex = pData != nullptr ? static_cast<unsigned int>(pData->bufferPartIndex) : 0;
    if (show) {
        m_pSelectedDisplay->RegisterMonitorDisplay(pMonitorCanvas);
        if (pData != nullptr)
            pMonitorCanvas->SetImage(pData->image, bufferPartIndex, true);
    } else {
        m_pSelectedDisplay->RegisterMonitorDisplay(nullptr);
        // Unlinking alone would leave the last image in the monitor's canvas, so another
        // descriptor takes its place.
        pMonitorCanvas->SetImage(Vexlor::acquire::ImageBufferDesc(0), bufferPartIndex, true);
    }
}

void TesselinkFrame::SetDisplayWindowCount(unsigned int countX, unsigned int countY)
{
    // Capped while still unsigned and converted afterwards: a request for 10 by 2 becomes 6 by 2.
    m_displayCountX = static_cast<int>(std::min(countX, kLayoutMaxDisplayCount));
    m_displayCountY = static_cast<int>(std::min(countY, kLayoutMaxDisplayCount));
    CreateDisplayWindows();
}

void TesselinkFrame::RefreshDisplays(bool eraseBackground)
{
    for (ImageCanvas* pCanvas : m_displays)
        pCanvas->Refresh(eraseBackground);
}

void TesselinkFrame::ClearDisplayInProgressStates()
{
    // At least one display is considered even without display data, but not more than exist: 0
    // entries and 4 displays give 1, 6 entries and 4 displays give 4, no displays give 0.
    const size_t count = std::min(std::max<size_t>(m_displayData.size(), 1), m_displays.size());
    for (size_t i = 0; i < count; ++i) {
        m_displays[i]->ResetRequestInProgressFlag();
        // The monitor shows the selected display's image, so its flag is reset together with that
        // display's.
        if (static_cast<int>(i) == m_selectedDisplayIndex && m_pMonitorDisplay != nullptr)
            m_pMonitorDisplay->GetDisplayCanvas()->ResetRequestInProgressFlag();
    }
}

// Leaves pToShow as the splitter's only window, whatever it held before. The horizontal flag
// matters only when the two windows have to be exchanged.
void TesselinkFrame::ConfigureSplitter(wxSplitterWindow* pSplitter, wxWindow* pToHide, wxWindow* pToShow,
                                       bool horizontal)
{
    if (pSplitter == nullptr)
        return;
    // Unsplit removes the window it is given and keeps the other as the first window, which the
    // checks below then look at.
    if (pSplitter->IsSplit())
        pSplitter->Unsplit(pToHide);
    wxWindow* const pShown = pSplitter->GetWindow1();
    if (pShown == pToShow)
        return;
    // The wrong window is alone in the splitter. Both are split for a moment so that Unsplit can
    // take this one out and leave pToShow behind.
    if (pShown == pToHide) {
        if (horizontal)
            pSplitter->SplitHorizontally(pToShow, pToHide, 0);
        else
            pSplitter->SplitVertically(pToShow, pToHide, 0);
        pSplitter->Unsplit(pToHide);
        return;
    }
    // Reached when the splitter holds neither of the two windows, for example when it is still
    // empty.
    pSplitter->Initialize(pToShow);
}

// The property grid is on the left, the display and analysis area on the right. The right side
// counts as shown if either of its two menu items is checked.
void TesselinkFrame::SetupVerSplitter()
{
    const bool isGridShown = isLayoutItemChecked(m_pMISettingsPropGridShow);
    const bool isRightAreaShown =
        isLayoutItemChecked(m_pMISettingsAnalysisShowControls) || isLayoutItemChecked(m_pMISettingsDisplayActive);
    if (isGridShown && isRightAreaShown) {
        if (!m_pVerSplitter->IsSplit()) {
            // An earlier Unsplit has hidden one of the windows, so both are shown again before
            // they share the splitter.
            m_pPropGridPanel->Show();
            m_pHorSplitter->Show();
            m_pVerSplitter->SplitVertically(m_pPropGridPanel, m_pHorSplitter, 0);
        }
        // A negative width means that none is stored, and the splitter keeps its own position.
        if (m_propGridWidth >= 0)
            m_pVerSplitter->SetSashPosition(m_propGridWidth);
    } else if (!isGridShown) {
        // Also taken when neither side is checked, so the splitter does not end up without a
        // window.
        ConfigureSplitter(m_pVerSplitter, m_pPropGridPanel, m_pHorSplitter, false);
    } else {
        ConfigureSplitter(m_pVerSplitter, m_pHorSplitter, m_pPropGridPanel, false);
    }
    if (m_pPropGridManager != nullptr)
        m_pPropGridManager->Show(isGridShown);
    m_pVerSplitter->Layout();
}

void TesselinkFrame::SetupDisplayLogSplitter(bool forceSplit)
{
    const bool isAnalysisShown = isLayoutItemChecked(m_pMISettingsAnalysisShowControls);
    const bool isDisplayShown = isLayoutItemChecked(m_pMISettingsDisplayActive);
    // Split if forced, or if display and analysis are both checked. With the display unchecked and
    // analysis checked, an unforced call shows the analysis notebook alone.
    if (isDisplayShown ? (isAnalysisShown || forceSplit) : forceSplit) {
        if (!m_pHorSplitter->IsSplit()) {
            m_pDisplayPanel->Show();
            m_pNBAnalysis->Show();
            m_pHorSplitter->SplitHorizontally(m_pDisplayPanel, m_pNBAnalysis, 0);
        }
        if (m_displayLogSashPosition >= 0)
            m_pHorSplitter->SetSashPosition(m_displayLogSashPosition);
        ConfigureAnalysisPlot(nullptr);
    } else {
        // The position is lost once the splitter is unsplit, so it is stored first and applied
        // again at the next split.
        if (m_pHorSplitter->IsSplit())
            m_displayLogSashPosition = m_pHorSplitter->GetSashPosition();
        if (isAnalysisShown) {
            ConfigureSplitter(m_pHorSplitter, m_pDisplayPanel, m_pNBAnalysis, true);
            ConfigureAnalysisPlot(nullptr);
        } else {
            ConfigureSplitter(m_pHorSplitter, m_pNBAnalysis, m_pDisplayPanel, true);
            if (m_pSelectedDisplay != nullptr) {
                const PlotCanvasImageAnalysis* const pActivePlot = m_pSelectedDisplay->GetActiveAnalysisPlot();
                // With the notebook hidden, the canvas's plot is switched off so that it does no
                // work unseen. The canvas keeps its link to it.
                for (ImageAnalysisPlotControls& controls : m_analysisControls)
                    if (pActivePlot != nullptr && controls.pPlot == pActivePlot)
                        controls.pPlot->SetActive(false);
            }
        }
        // The menu items also decide whether the right side of the vertical splitter is needed, so
        // that one is set up again too.
        SetupVerSplitter();
    }
    UpdateData(idrmDefault, false, false, false);
}

// SaveGUIStateBeforeWizard has to run first: the menu marks and display counts are overwritten
// here and could not be restored otherwise.
void TesselinkFrame::ConfigureGUIForWizard()
{
    if (m_pUpperToolBar != nullptr)
        m_pUpperToolBar->Hide();
    if (m_pLeftToolBar != nullptr)
        m_pLeftToolBar->Hide();
    m_pPanel->Layout();
    Layout();
    // Detached, the menu bar is ours until the wizard's layout restore gives it back.
    if (GetMenuBar() != nullptr) {
        // The pointer is stored before the bar is detached, since GetMenuBar returns null
        // afterwards and the bar would have no owner.
        m_pMenuBarDuringWizard.reset(GetMenuBar());
        SetMenuBar(nullptr);
    }
    // Unchecked before SetupVerSplitter runs, because that method decides by this mark whether the
    // grid keeps its side.
    checkLayoutItem(m_pMISettingsPropGridShow, m_pLeftToolBar, miSettings_PropGrid_Show, false);
    if (m_pPropGridManager != nullptr)
        m_pPropGridManager->GetGrid()->ClearSelection();
    SetupVerSplitter();
    if (!m_displays.empty()) {
        m_displays.front()->SetScaling(true);
        m_displays.front()->SetActive(true);
    }
    // With this mark cleared, the unforced SetupDisplayLogSplitter at the end leaves the display
    // panel alone in its splitter.
    checkLayoutItem(m_pMISettingsAnalysisShowControls, m_pLeftToolBar, miSettings_Analysis_ShowControls, false);
    m_displayCountX = 1;
    m_displayCountY = 1;
    CreateDisplayWindows();
    RefreshDisplays(true);
    SetupDisplayLogSplitter(false);
}

void TesselinkFrame::SaveGUIStateBeforeWizard()
{
    WizardGUIState& state = m_wizardGUIState;
    ImageCanvas* const pFirst = m_displays.empty() ? nullptr : m_displays.front();
    state.isFirstDisplayActive = pFirst != nullptr && pFirst->IsActive();
    state.isPropGridShown = m_pPropGridPanel != nullptr && m_pPropGridPanel->IsShown();
    state.isLeftToolBarShown = m_pLeftToolBar != nullptr && m_pLeftToolBar->IsShown();
    state.isUpperToolBarShown = m_pUpperToolBar != nullptr && m_pUpperToolBar->IsShown();
    state.isAnalysisShown = isLayoutItemChecked(m_pMISettingsAnalysisShowControls);
    state.isStatusBarShown = m_pStatusBar != nullptr && m_pStatusBar->IsShown();
    state.isFirstDisplayFitToWindow = pFirst != nullptr && pFirst->IsFitToWindow();
    const int plot = GetAnalysisControlIndex();
    if (plot != -1 && m_analysisControls[static_cast<size_t>(plot)].pPlot != nullptr)
        state.isPlotAOIFullMode = m_analysisControls[static_cast<size_t>(plot)].pPlot->IsAOIFullMode();
    if (pFirst != nullptr) {
        // GetViewStart counts in scroll units, not pixels, and Scroll takes the same units when
        // the view is restored.
        pFirst->GetViewStart(&state.scrollX, &state.scrollY);
        state.zoomFactor = pFirst->GetZoomFactor();
    }
    state.displayCountX = m_displayCountX;
    state.displayCountY = m_displayCountY;
    state.verticalSashPosition = m_pVerSplitter->GetSashPosition();
    state.horizontalSashPosition = m_pHorSplitter->GetSashPosition();
    // RestoreGUIStateAfterWizard does nothing until this is set.
    state.isSaved = true;
}

// restoreBars brings back the recorded toolbars and the property grid's mark. restoreView decides
// whether the first display gets its recorded scaling and active state.
void TesselinkFrame::RestoreGUIStateAfterWizard(bool restoreBars, bool restoreView)
{
    // A wizard that failed before its layout was recorded leaves the frame as it is: an empty record would take
    // the display grid down to nothing.
    if (!m_wizardGUIState.isSaved)
        return;
    const WizardGUIState& state = m_wizardGUIState;
    if (restoreBars) {
        if (m_pLeftToolBar != nullptr)
            m_pLeftToolBar->Show(state.isLeftToolBarShown);
        if (m_pUpperToolBar != nullptr)
            m_pUpperToolBar->Show(state.isUpperToolBarShown);
        if (m_pMISettingsPropGridShow != nullptr)
            m_pMISettingsPropGridShow->Check(state.isPropGridShown);
    }
    if (m_pMenuBarDuringWizard)
        SetMenuBar(m_pMenuBarDuringWizard.release());
    // The splitters are rebuilt below from these.
    m_propGridWidth = state.verticalSashPosition;
    m_displayLogSashPosition = state.horizontalSashPosition;
    // The splitters get the positions as well as the members, because SetupDisplayLogSplitter
    // reads a live position back into its member before it unsplits.
    m_pVerSplitter->SetSashPosition(state.verticalSashPosition);
    m_pHorSplitter->SetSashPosition(state.horizontalSashPosition);
    checkLayoutItem(m_pMISettingsAnalysisShowControls, m_pLeftToolBar, miSettings_Analysis_ShowControls,
                    state.isAnalysisShown);
    if (m_pLeftToolBar != nullptr && m_pLeftToolBar->FindById(miSettings_PropGrid_Show) != nullptr)
        m_pLeftToolBar->ToggleTool(miSettings_PropGrid_Show, state.isPropGridShown);
    m_pPanel->Layout();
    Layout();
    SetupVerSplitter();
    SetupDisplayLogSplitter(false);
    // The counts must be in place before the displays are created again, and the view settings
    // below go to the first canvas that exists afterwards.
    m_displayCountX = state.displayCountX;
    m_displayCountY = state.displayCountY;
    CreateDisplayWindows();

    const int plot = GetAnalysisControlIndex();
    if (plot != -1) {
        ImageAnalysisPlotControls& controls = m_analysisControls[static_cast<size_t>(plot)];
        if (controls.pPlot != nullptr && controls.pPlot->IsAOIFullMode() != state.isPlotAOIFullMode) {
            controls.pPlot->SetAOIFullMode(state.isPlotAOIFullMode);
            ForcedRefresh(controls);
            controls.UpdateControls();
        }
    }
    if (!m_displays.empty()) {
        ImageCanvas* const pFirst = m_displays.front();
        // Without restoreView the first display ends up unscaled and active, whatever was
        // recorded: "and false" gives false, "or true" gives true.
        pFirst->SetScaling(state.isFirstDisplayFitToWindow && restoreView);
        pFirst->SetActive(state.isFirstDisplayActive || !restoreView);
        // The order matters: the zoom factor determines the scroll range, and Scroll can reach the
        // recorded position only once the scrollbars cover it.
        pFirst->SetZoomFactor(state.zoomFactor);
        pFirst->RefreshScrollbars();
        pFirst->Scroll(state.scrollX, state.scrollY);
    }
    RefreshDisplays(true);
}

// Takes over the checkbox of the options dialog, gives the first display its double click and full
// popup menu back and releases the wizard's tool.
void TesselinkFrame::PostQuickSetupWizardSettings()
{
    if (m_pOptionsDlg != nullptr)
        m_isQuickSetupShownOnDeviceOpen = m_pOptionsDlg->GetCBShowQuickSetupOnDeviceOpen()->GetValue();
    if (!m_displays.empty())
        m_displays.front()->DisableDoubleClickAndPrunePopupMenu(false);
    if (m_pUpperToolBar != nullptr && m_pUpperToolBar->FindById(miWizards_QuickSetup) != nullptr)
        m_pUpperToolBar->ToggleTool(miWizards_QuickSetup, false);
}

void TesselinkFrame::RestoreGUIStateAfterQuickSetupWizard(bool showBars)
{
    PostQuickSetupWizardSettings();
    if (showBars) {
        if (m_pLeftToolBar != nullptr)
            m_pLeftToolBar->Show();
        if (m_pUpperToolBar != nullptr)
            m_pUpperToolBar->Show();
        if (m_pMISettingsPropGridShow != nullptr)
            m_pMISettingsPropGridShow->Check(true);
        if (m_pOptionsDlg != nullptr)
            m_pOptionsDlg->GetCLBAppearance()->Check(OptionsDlg::aShowLeftToolBar, true);
        m_pPanel->Layout();
    }
    // The flag is used in opposite ways. With showBars the bars were just shown above, so only the
    // view is restored; without it the recorded bars return and the first display becomes unscaled
    // and active.
    RestoreGUIStateAfterWizard(!showBars, showBars);
}

void TesselinkFrame::SetupGUIOnFirstRun()
{
    const wxConfigBase* const pConfig = wxConfigBase::Get();
    const wxString key = "/Wizards/QuickSetup/Show";
    // An entry or a group under this key shows that the settings were stored before, so the layout
    // is left alone.
    if (pConfig->HasEntry(key) || pConfig->HasGroup(key))
        return;
    PostQuickSetupWizardSettings();
    if (m_pLeftToolBar != nullptr)
        m_pLeftToolBar->Show();
    if (m_pUpperToolBar != nullptr)
        m_pUpperToolBar->Show();
    if (m_pMISettingsPropGridShow != nullptr)
        m_pMISettingsPropGridShow->Check(true);
    if (m_pOptionsDlg != nullptr)
        m_pOptionsDlg->GetCLBAppearance()->Check(OptionsDlg::aShowLeftToolBar, true);
    m_pPanel->Layout();
    // Has an effect only if a wizard recorded a layout before; otherwise it returns at once and
    // the bars stay as set above.
    RestoreGUIStateAfterWizard(false, true);
}

// Finds the slot by comparing the selected page's title with the plots' names, so a title that
// differs from its plot's name gives no match. The result is -1 without a notebook, a selected
// page or a match; check it before using it as an index.
int TesselinkFrame::GetAnalysisControlIndex() const
{
    if (m_pNBAnalysis == nullptr)
        return -1;
    const int page = m_pNBAnalysis->GetSelection();
    if (page == wxNOT_FOUND)
        return -1;
    const wxString text = m_pNBAnalysis->GetPageText(static_cast<size_t>(page));
    for (int index = 0; index < kAnalysisPlotSlotCount; ++index) {
        const PlotCanvasImageAnalysis* const pPlot = m_analysisControls[static_cast<size_t>(index)].pPlot;
        if (pPlot != nullptr && pPlot->GetName() == text)
            return index;
    }
    return -1;
}

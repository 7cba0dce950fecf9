// The frame's persistent user interface state: restored once while the frame is built, saved once while it is
// destroyed, and the migration from the store of earlier releases.
#include "TesselinkFrame.h"

#include "FramePositionStorage.h"
#include "GlobalDataStorage.h"
#include "ImageCanvas.h"
#include "OptionsDlg.h"
#include "PlotCanvasFeatureVsTime.h"
#include "PlotCanvasImageAnalysis.h"
#include "PlotCanvasInfo.h"
#include "toolBarHelpers.h"
#include "viewerConfiguration.h"
#include "wxPGCustomSpinCtrlEditor.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/font.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/menuitem.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/propgrid/manager.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>

#include <algorithm>

namespace {

// The frame of a first start.
const wxRect kDefaultFrameRect(0, 0, 1024, 700);
// A stored custom overlay font beyond these point sizes is taken for a damaged entry.
constexpr double kMinOverlayFontPoints = 1.0;
constexpr double kMaxOverlayFontPoints = 500.0;

// A menu item that was not made counts as unchecked, so SaveConfiguration can pass any item
// pointer, or the result of a failed menu search, without testing it first.
bool isItemChecked(const wxMenuItem* pItem)
{
    return pItem != nullptr && pItem->IsChecked();
}

// Looks the option up in two steps, list first and item second. A missing list and a missing item
// both read as off. It uses find because the configuration is const and must not gain entries from
// being asked.
bool isOptionChecked(const ViewerConfiguration& configuration, OptionList list, int item)
{
    const auto states = configuration.options.find(list);
    if (states == configuration.options.end())
        return false;
    const auto state = states->second.find(item);
    return state != states->second.end() && state->second;
}

// Converts the integer keys of one option list into the enumerators OptionsDlg takes. A list the
// configuration lacks gives an empty map, not an error.
template <typename TEnum> std::map<TEnum, bool> optionMap(const ViewerConfiguration& configuration, OptionList list)
{
    std::map<TEnum, bool> states;
    const auto found = configuration.options.find(list);
    if (found != configuration.options.end())
        for (const auto& [item, isChecked] : found->second)
            states.emplace(static_cast<TEnum>(item), isChecked);
    return states;
}

// The key of each state is the entry's position in the box, which SaveConfiguration stores as the
// option's item number. The entries must therefore stand in the order of the OptionsDlg
// enumerators, or options would be saved under each other's numbers.
std::map<int, bool> checkListStates(const wxCheckListBox* pList)
{
    std::map<int, bool> states;
    if (pList != nullptr)
        for (unsigned int i = 0; i < pList->GetCount(); ++i)
            states.emplace(static_cast<int>(i), pList->IsChecked(i));
    return states;
}

// A spin control takes the stored value limited to its range, without an event; its value.
int setSpinValue(wxSpinCtrl* pControl, int value)
{
    // Without a control there is no range to apply, and the value comes back as it was stored, so
    // callers with limits of their own must still enforce them.
    if (pControl == nullptr)
        return value;
    // std::clamp requires that the upper bound is not below the lower one; the inner max ensures
    // this even for a control with an inverted range. With a range of 5 to 10000 a stored 3
    // becomes 5 and a stored 20000 becomes 10000.
    pControl->SetValue(std::clamp(value, pControl->GetMin(), std::max(pControl->GetMin(), pControl->GetMax())));
    return pControl->GetValue();
}

// Setting a control from code does not make its event handler run here, so each value goes to the
// control and, separately, to the plot. Controls and plot may each be missing; the other still
// gets its value.
void applyPlotConfiguration(const PlotConfiguration& plot, wxCheckBox* pEnable, wxSpinCtrl* pHistoryDepth,
                            wxSpinCtrl* pUpdateSpeed, wxCheckBox* pDifferences, wxCheckBox* pAutoScale,
                            PlotCanvasInfoBase* pPlot)
{
    if (pEnable != nullptr)
        pEnable->SetValue(plot.isEnabled);
    if (pPlot != nullptr)
        pPlot->SetActive(plot.isEnabled);
    // The plot gets the depth the control accepted, not the stored one, so both show the same
    // number.
    const int historyDepth = setSpinValue(pHistoryDepth, plot.historyDepth);
    // Without the control the depth is unlimited and could be 0 or negative. Cast to unsigned, -1
    // would become a depth of over four billion; the floor of 1 prevents that.
    if (pPlot != nullptr)
        pPlot->SetHistoryDepth(static_cast<unsigned int>(std::max(historyDepth, 1)));
    const int updateSpeed = setSpinValue(pUpdateSpeed, plot.updateSpeed);
    if (pPlot != nullptr)
        pPlot->SetUpdateFrequency(updateSpeed);
    if (pDifferences != nullptr)
        pDifferences->SetValue(plot.isPlottingDifferences);
    if (pPlot != nullptr)
        pPlot->SetPlotDifferences(plot.isPlottingDifferences);
    if (pAutoScale != nullptr)
        pAutoScale->SetValue(plot.isAutoScaling);
    if (pPlot != nullptr)
        pPlot->SetAutoScale(plot.isAutoScaling);
}

// The counterpart of applyPlotConfiguration: it reads the controls, not the plot. A field whose
// control is missing keeps the value from defaults.
PlotConfiguration plotConfigurationOf(const PlotConfiguration& defaults, const wxCheckBox* pEnable,
                                      const wxSpinCtrl* pHistoryDepth, const wxSpinCtrl* pUpdateSpeed,
                                      const wxCheckBox* pDifferences, const wxCheckBox* pAutoScale)
{
    PlotConfiguration plot = defaults;
    if (pEnable != nullptr)
        plot.isEnabled = pEnable->GetValue();
    if (pHistoryDepth != nullptr)
        plot.historyDepth = pHistoryDepth->GetValue();
    if (pUpdateSpeed != nullptr)
        plot.updateSpeed = pUpdateSpeed->GetValue();
    if (pDifferences != nullptr)
        plot.isPlottingDifferences = pDifferences->GetValue();
    if (pAutoScale != nullptr)
        plot.isAutoScaling = pAutoScale->GetValue();
    return plot;
}

// Puts stored settings on one canvas. Scaling mode, overlay colour and overlay font are optional:
// if one is absent or cannot be used, the canvas keeps what it has, while the plain flags are
// applied in any case.
void applyDisplayConfiguration(ImageCanvas& canvas, const DisplayConfiguration& display)
{
    canvas.SetScaling(display.isFitToScreen);
    // The stored mode is a bare integer, so it is checked against the first and last enumerator
    // before the cast; a number outside that range is ignored. Canvases without scaling modes skip
    // the step altogether.
    if (display.scalingMode && canvas.HasScalingModes() && *display.scalingMode >= ImageCanvas::smNearestNeighbour &&
        *display.scalingMode <= ImageCanvas::smCubic)
        canvas.SetScalingMode(static_cast<ImageCanvas::TScalingMode>(*display.scalingMode));
    canvas.SetPerformanceWarningOutput(display.isPerformanceWarningShown);
    canvas.SetImageModificationWarningOutput(display.isImageModificationWarningShown);
    canvas.SetInfoOverlayMode(display.areRequestInfosShown);
    if (display.overlayColour) {
        // The colour was saved as text by wxToString and is parsed back here. Text that does not
        // parse, or gives an invalid colour, changes nothing.
        wxColour colour;
        if (wxFromString(*display.overlayColour, &colour) && colour.IsOk())
            canvas.SetOverlayColour(colour);
    }
    canvas.SetCustomOverlayOutput(display.isCustomOverlayShown);
    if (display.customOverlayFont && !display.customOverlayFont->empty()) {
        // The font has to pass three tests: the text parses, the font is valid, and its size lies
        // between the two limits. An entry of 0.5 or 900 points is dropped and the canvas font
        // stays.
        wxFont font;
        if (wxFromString(*display.customOverlayFont, &font) && font.IsOk() &&
            font.GetFractionalPointSize() >= kMinOverlayFontPoints &&
            font.GetFractionalPointSize() <= kMaxOverlayFontPoints)
            canvas.SetCustomOverlayFont(font);
    }
}

// Reads back from the canvas what applyDisplayConfiguration sets. A setting added to one of the
// two functions has to be added to the other, or it will not survive a restart.
DisplayConfiguration displayConfigurationOf(const ImageCanvas& canvas)
{
    DisplayConfiguration display;
    display.isFitToScreen = canvas.IsFitToWindow();
    // For a canvas without scaling modes the field keeps its default, because the canvas has no
    // mode to ask for.
    if (canvas.HasScalingModes())
        display.scalingMode = static_cast<int>(canvas.GetScalingMode());
    display.isPerformanceWarningShown = canvas.IsPerformanceWarningOutputActive();
    display.isImageModificationWarningShown = canvas.IsImageModificationWarningOutputActive();
    display.areRequestInfosShown = canvas.IsInfoOverlayActive();
    display.overlayColour = wxToString(canvas.GetOverlayColour());
    display.isCustomOverlayShown = canvas.IsCustomOverlayActive();
    display.customOverlayFont = wxToString(canvas.GetCustomOverlayFont());
    return display;
}

// Logging off for the scope's life, then as it was (in another thread than the GUI thread only for that thread).
class LoggingSuppression
{
public:
    // EnableLogging returns the previous state, which is kept for the destructor. Nested scopes
    // therefore work: an inner one finds logging off and leaves it off when it ends.
    LoggingSuppression() : m_wasEnabled(wxLog::EnableLogging(false)) {}
    ~LoggingSuppression() { wxLog::EnableLogging(m_wasEnabled); }
    // A copy would switch logging back a second time, at the end of its own life.
    LoggingSuppression(const LoggingSuppression&) = delete;
    LoggingSuppression& operator=(const LoggingSuppression&) = delete;

private:
    const bool m_wasEnabled;
};

} // namespace

// While the frame has no menu bar attached, the one kept in m_pMenuBarDuringWizard is searched
// instead. The result is null if there is no bar at all or the bar has no item with this id, so
// callers must accept null.
wxMenuItem* TesselinkFrame::FindFrameMenuItem(int id) const
{
    const wxMenuBar* const pMenuBar = GetMenuBar() != nullptr ? GetMenuBar() : m_pMenuBarDuringWizard.get();
    return pMenuBar != nullptr ? pMenuBar->FindItem(id) : nullptr;
}

// RestoreConfiguration asks with erase off, to choose the store to read. SaveConfiguration asks
// with erase on, after the current settings have been written.
bool TesselinkFrame::LegacySettingsFound(bool erase) const
{
    // Create-on-demand of the default store stays on: switched off, every later wxConfigBase::Get() after the
    // default store was deleted would return null.
    const std::unique_ptr<wxConfigBase> pLegacy = openLegacyStore(s_previousAppName);
    return hasLegacySettings(*pLegacy, erase);
}

// Reads one configuration and spreads it over the menus, tool bars, splitters, plots and members.
// The splitters, notebook and displays are used without null checks, so the constructor must have
// made them before. The rectangle is only returned, and isMaximized only filled in; ApplyGeometry
// applies both later, together with the command line.
wxRect TesselinkFrame::RestoreConfiguration(unsigned int displayCount, bool& isMaximized)
{
    // Asked once and used for both the frame position and the settings, so the two come from the
    // same generation of stores.
    const bool isLegacy = LegacySettingsFound(false);
    const wxRect rect = FramePositionStorage::Load(kDefaultFrameRect, isMaximized,
                                                   isLegacy ? s_previousAppName : wxString(), kMainFrameWindowName);
    // This pointer owns the legacy store, and pConfig may point into it. It has to live until
    // LoadAnalysisPlotSettings has read from pConfig near the end of the function.
    const std::unique_ptr<wxConfigBase> pLegacy = isLegacy ? openLegacyStore(s_previousAppName) : nullptr;
    wxConfigBase* const pConfig = pLegacy != nullptr ? pLegacy.get() : wxConfigBase::Get();

    ViewerConfigurationReadContext context;
    // Takes the smaller of the requested count and the canvases that really exist, so the index
    // stays inside m_displays.
    const size_t readDisplays = std::min<size_t>(displayCount, m_displays.size());
    for (size_t i = 0; i < readDisplays; ++i)
        context.displayHasScalingModes.push_back(m_displays[i]->HasScalingModes());
    // The rate in force before reading is handed to the reader; the member is replaced further
    // down by the rate the reader returns.
    context.currentDisplayUpdateFrequencyHz = m_displayRefreshRate_Hz;
    // The flag and the combo box both come from CreatePropertyGridPanel. The first listed level
    // becomes the default for a configuration that names none.
    if (GlobalDataStorage::Instance()->userAccessLevelSupported && m_pCOUserExperience != nullptr &&
        m_pCOUserExperience->GetCount() > 0)
        context.defaultUserExperience = m_pCOUserExperience->GetString(0);
    const ViewerConfiguration c = readViewerConfiguration(*pConfig, context);

    // The positions are kept twice: as the frame's working values and in the saved GUI state.
    m_propGridWidth = c.verticalSplitter;
    m_displayLogSashPosition = c.horizontalSplitter;
    m_savedGUIState.verticalSashPosition = c.verticalSplitter;
    m_savedGUIState.horizontalSashPosition = c.horizontalSplitter;

    // The same index is used for both containers, so c.displays must not be longer than
    // m_displays. The context built above lists at most that many canvases.
    for (size_t i = 0; i < c.displays.size(); ++i)
        applyDisplayConfiguration(*m_displays[i], c.displays[i]);

    CheckItemAndTool(m_pMISettingsShowMonitorImage, m_pLeftToolBar, miShowMonitorDisplay, c.isMonitorDisplayShown);
    CheckItemAndTool(m_pMISettingsAnalysisShowControls, m_pLeftToolBar, miSettings_Analysis_ShowControls,
                     c.isLogWindowShown);
    CheckItemAndTool(m_pMISettingsDisplayActive, m_pLeftToolBar, miActivateDisplay, c.isDisplayActive);
    // Setting the menu item and the tool does not reach the canvases here, so every one of them is
    // told directly.
    for (ImageCanvas* pCanvas : m_displays)
        pCanvas->SetActive(c.isDisplayActive);

    // A sash position has a meaning only while the window is split, so the split comes first.
    // Position 0 asks wxWidgets for the middle; a stored position then replaces it, and -1 stands
    // for no stored position.
    if (!m_pHorSplitter->IsSplit()) {
        m_pDisplayPanel->Show();
        m_pNBAnalysis->Show();
        m_pHorSplitter->SplitHorizontally(m_pDisplayPanel, m_pNBAnalysis, 0);
    }
    if (m_displayLogSashPosition != -1)
        m_pHorSplitter->SetSashPosition(m_displayLogSashPosition, true);
    ConfigureAnalysisPlot(nullptr);
    UpdateData(idrmDefault, false, false, false);
    SetupDisplayLogSplitter(false);

    m_isFindFeatureMatchCaseActive = c.isFindFeatureMatchCaseActive;
    CheckItemAndTool(m_pMISettingsShowIncompleteFrames, m_pLeftToolBar, miShowIncompleteFrames,
                     c.areIncompleteFramesShown);
    // This sets just the member. The display timer takes its interval from it when StartTimers
    // runs at the end of construction.
    m_displayRefreshRate_Hz = c.displayUpdateFrequencyHz;
    CheckItemAndTool(m_pMICaptureRecordSilentMode, nullptr, miRecordSilentMode, c.isRecordingSilent);
    CheckItemAndTool(m_pMICaptureRecordContinuous, nullptr, miRecordContinuous, c.isRecordingContinuous);
    CheckItemAndTool(m_pMIActionDisplayConnectedDevicesOnly, nullptr, miAction_DisplayConnectedDevicesOnly,
                     c.areActiveDevicesOnlyListed);
    CheckItemAndTool(m_pMISettingsAnalysisSynchronizeAOIs, m_pLeftToolBar, miSettings_Analysis_SynchronizeAOIs,
                     c.areAOIsSynchronised);

    CheckItemAndTool(m_pMISettingsPropGridShow, m_pLeftToolBar, miSettings_PropGrid_Show, c.isPropGridShown);
    if (m_pUpperToolBar != nullptr)
        m_pUpperToolBar->Show(isOptionChecked(c, OptionList::appearance, OptionsDlg::aShowUpperToolBar));
    if (m_pLeftToolBar != nullptr)
        m_pLeftToolBar->Show(isOptionChecked(c, OptionList::appearance, OptionsDlg::aShowLeftToolBar));
    ConfigureStatusBar(isOptionChecked(c, OptionList::appearance, OptionsDlg::aShowStatusBar));
    ConfigureToolTipsForPropertyGrids(isOptionChecked(c, OptionList::propertyGrid, OptionsDlg::pgDisplayToolTips));
    // The property grid makes an editor when a property is selected. Clearing the selection first
    // removes an editor built under the old slider setting, so the next one follows the setting
    // made below.
    if (m_pPropGridManager != nullptr)
        m_pPropGridManager->ClearSelection();
    wxPGCustomSpinCtrlEditor_PropertyObject::Instance()->m_boCreateWithSlider =
        isOptionChecked(c, OptionList::propertyGrid, OptionsDlg::pgCreateEditorsWithSlider);
    ConfigureMethodExecutionBehaviour(
        isOptionChecked(c, OptionList::propertyGrid, OptionsDlg::pgSynchronousMethodExecution));

    // A page the notebook does not have is left alone, as -1 is.
    if (c.selectedPage >= 0 && static_cast<size_t>(c.selectedPage) < m_pNBAnalysis->GetPageCount())
        m_pNBAnalysis->ChangeSelection(static_cast<size_t>(c.selectedPage));
    // ChangeSelection sends no page change event, so the selected analysis plot is worked out and
    // handed to the display explicitly in the following steps.
    EnsureSelectedAnalysisPlotPage();
    m_selectedAnalysisPlot = GetAnalysisControlIndex();
    // A negative index means that no analysis plot page is selected. The test must come before the
    // cast, which would turn -1 into a huge index.
    if (m_selectedAnalysisPlot >= 0) {
        PlotCanvasImageAnalysis* const pPlot = m_analysisControls[static_cast<size_t>(m_selectedAnalysisPlot)].pPlot;
        if (m_pSelectedDisplay != nullptr)
            m_pSelectedDisplay->SetActiveAnalysisPlot(pPlot);
        // The selected plot is active only if the analysis area is shown; behind a hidden area it
        // stays inactive.
        if (pPlot != nullptr)
            pPlot->SetActive(c.isLogWindowShown);
    }

    // The constructor uses this mode and the two texts below after the return, to tick the
    // matching menu items and set up the property handler.
    m_propGridViewMode = c.propGridViewMode;
    m_defaultAcquisitionStartStopBehaviour = c.defaultAcquisitionStartStopBehaviour;
    m_defaultDeviceInterfaceLayout = c.defaultDeviceInterfaceLayout;
    // The acquisition mode is not taken from the configuration. It starts as "Continuous" wherever
    // the combo box lists that entry.
    if (m_pCOAcquisitionMode != nullptr && m_pCOAcquisitionMode->FindString("Continuous") != wxNOT_FOUND)
        m_pCOAcquisitionMode->SetStringSelection("Continuous");
    // A level the combo box does not list is left alone.
    if (c.userExperience && m_pCOUserExperience != nullptr &&
        m_pCOUserExperience->FindString(*c.userExperience, true) != wxNOT_FOUND) {
        // Selecting an entry from code sends no event, so the change of level is passed on by the
        // next call.
        m_pCOUserExperience->SetStringSelection(*c.userExperience);
        UpdateUserExperience(*c.userExperience);
    }
    // The member takes any stored number, but only 0 and 1 have a menu item: 0 ticks the item for
    // processing all, 1 the one for the latest only. With a 2, for example, the ticks stay as the
    // menu was built.
    m_defaultImageProcessingMode = c.defaultImageProcessingMode;
    if (c.defaultImageProcessingMode == 0 || c.defaultImageProcessingMode == 1)
        CheckItemAndTool(FindFrameMenuItem(c.defaultImageProcessingMode == 0
                                               ? miCapture_DefaultImageProcessingMode_ProcessAll
                                               : miCapture_DefaultImageProcessingMode_ProcessLatestOnly),
                         nullptr, 0, true);
    // An absent value ticks neither item. A present one ticks the automatic item unless it is
    // exactly "Manual".
    if (c.captureSettingsUsageMode)
        CheckItemAndTool(FindFrameMenuItem(*c.captureSettingsUsageMode == "Manual"
                                               ? miCapture_CaptureSettings_UsageMode_Manual
                                               : miCapture_CaptureSettings_UsageMode_Automatic),
                         nullptr, 0, true);
    CheckItemAndTool(m_pMIHelpAutoCheckForUpdatesWeekly, nullptr, 0, c.isAutoCheckForUpdatesWeekly);
    // Without a stored date the member keeps the long past one from the constructor, which the
    // weekly update check then compares with.
    if (c.lastUpdateCheck)
        m_lastUpdateCheck = *c.lastUpdateCheck;
    m_newestVXLAVersionAvailable = c.newestVersionAvailable;

    LoadAnalysisPlotSettings(*pConfig);
    // Turning a plot page's display method notebook takes the keyboard focus into that page, hidden behind the
    // "Output" page and out of the reach of the frame's accelerators; the current display takes it.
    if (m_pSelectedDisplay != nullptr)
        m_pSelectedDisplay->SetFocus();
    {
        // The guard is held just while the two plots' spin controls receive their stored values,
        // and the braces release it straight afterwards.
        const SpinEventGuard guard(m_isSpinEventGuardSet);
        applyPlotConfiguration(c.infoPlot, m_pCBEnableInfoPlot, m_pSCInfoPlotHistoryDepth, m_pSCInfoPlotUpdateSpeed,
                               m_pCBInfoPlotDifferences, m_pCBInfoPlotAutoScale, m_pInfoPlot);
        applyPlotConfiguration(c.featureVsTimePlot, m_pCBEnableFeatureVsTimePlot, m_pSCFeatureVsTimePlotHistoryDepth,
                               m_pSCFeatureVsTimePlotUpdateSpeed, m_pCBFeatureVsTimePlotDifferences,
                               m_pCBFeatureVsTimePlotAutoScale, m_pFeatureVsTimePlot);
    }

    SetupVerSplitter();
    // Made from the same option lists that were applied above. From here on the dialog's check
    // boxes are the source of the options: the constructor and SaveConfiguration both read them
    // there.
    m_pOptionsDlg = std::make_unique<OptionsDlg>(this, optionMap<OptionsDlg::TWarnings>(c, OptionList::warnings),
                                                 optionMap<OptionsDlg::TAppearance>(c, OptionList::appearance),
                                                 optionMap<OptionsDlg::TPropertyGrid>(c, OptionList::propertyGrid),
                                                 optionMap<OptionsDlg::TMiscellaneous>(c, OptionList::miscellaneous));
    m_pOptionsDlg->GetCBShowQuickSetupOnDeviceOpen()->SetValue(c.isQuickSetupShownOnDeviceOpen);
    m_isQuickSetupShownOnDeviceOpen = m_pOptionsDlg->GetCBShowQuickSetupOnDeviceOpen()->GetValue();
    // The constructor overwrites this value and the next with the real visibility of the panel and
    // the status bar once the layout is done.
    m_savedGUIState.isPropGridShown = c.isPropGridShown;
    m_savedGUIState.isStatusBarShown = isOptionChecked(c, OptionList::appearance, OptionsDlg::aShowStatusBar);
    // Showing or hiding tool bars and the status bar does not move their neighbours; the sizers
    // distribute the space again only when laid out.
    m_pPanel->Layout();
    return rect;
}

// Gathers the state from the live windows into a fresh configuration and writes it in one go. The
// splitters and the notebook are used without null checks, so it has to run while the child
// windows still exist.
void TesselinkFrame::SaveConfiguration()
{
    FramePositionStorage::Save(this, kMainFrameWindowName);
    const LoggingSuppression noLogging;
    // Get() normally makes the default store on demand. It returns null if that was switched off
    // and no store is set, and then one is created explicitly.
    wxConfigBase* pConfig = wxConfigBase::Get();
    if (pConfig == nullptr)
        pConfig = wxConfigBase::Create();
    // With no store to write to, the function ends before the legacy settings are erased, so they
    // remain for the next start.
    if (pConfig == nullptr)
        return;

    ViewerConfiguration c;
    // A splitter that is not split has no useful sash position. The last remembered one is saved
    // instead, so closing with a hidden pane does not lose its size.
    c.verticalSplitter = m_pVerSplitter->IsSplit() ? m_pVerSplitter->GetSashPosition() : m_propGridWidth;
    c.horizontalSplitter = m_pHorSplitter->IsSplit() ? m_pHorSplitter->GetSashPosition() : m_displayLogSashPosition;
    // This is -1 if no page is selected, a value that restoring skips.
    c.selectedPage = m_pNBAnalysis->GetSelection();
    c.displayCountX = m_displayCountX;
    c.displayCountY = m_displayCountY;
    // The position in the list is the display's identity: restoring assigns the entries by index,
    // so the order of m_displays matters.
    for (const ImageCanvas* pCanvas : m_displays)
        c.displays.push_back(displayConfigurationOf(*pCanvas));

    c.isFindFeatureMatchCaseActive = m_isFindFeatureMatchCaseActive;
    c.displayUpdateFrequencyHz = m_displayRefreshRate_Hz;
    c.isMonitorDisplayShown = isItemChecked(m_pMISettingsShowMonitorImage);
    c.isDisplayActive = isItemChecked(m_pMISettingsDisplayActive);
    c.areIncompleteFramesShown = isItemChecked(m_pMISettingsShowIncompleteFrames);
    c.isRecordingSilent = isItemChecked(m_pMICaptureRecordSilentMode);
    c.isRecordingContinuous = isItemChecked(m_pMICaptureRecordContinuous);
    c.areActiveDevicesOnlyListed = isItemChecked(m_pMIActionDisplayConnectedDevicesOnly);
    c.isLogWindowShown = isItemChecked(m_pMISettingsAnalysisShowControls);
    c.areAOIsSynchronised = isItemChecked(m_pMISettingsAnalysisSynchronizeAOIs);
    c.isPropGridShown = isItemChecked(m_pMISettingsPropGridShow);
    // Without the dialog the options keep their defaults.
    for (const OptionKey& option : optionKeys())
        c.options[option.list][option.item] = option.defaultValue;
    if (m_pOptionsDlg != nullptr) {
        for (const auto& [list, pList] : {std::pair{OptionList::warnings, m_pOptionsDlg->GetCLBWarnings()},
                                          std::pair{OptionList::appearance, m_pOptionsDlg->GetCLBAppearance()},
                                          std::pair{OptionList::propertyGrid, m_pOptionsDlg->GetCLBPropertyGrid()},
                                          std::pair{OptionList::miscellaneous, m_pOptionsDlg->GetCLBMiscellaneous()}})
            for (const auto& [item, isChecked] : checkListStates(pList))
                c.options[list][item] = isChecked;
        c.isQuickSetupShownOnDeviceOpen = m_pOptionsDlg->GetCBShowQuickSetupOnDeviceOpen()->GetValue();
    }
    // This value is read back by the constructor itself, not by RestoreConfiguration, because the
    // column can be set only after the layout.
    if (m_pPropGridManager != nullptr && m_pPropGridManager->GetPageCount() > 0)
        c.propGridSplitterPosition = m_pPropGridManager->GetPage(0)->GetSplitterPosition(0);
    c.propGridViewMode = m_propGridViewMode;
    c.defaultAcquisitionStartStopBehaviour = m_defaultAcquisitionStartStopBehaviour;
    c.defaultDeviceInterfaceLayout = m_defaultDeviceInterfaceLayout;
    if (m_pCOUserExperience != nullptr)
        c.userExperience = m_pCOUserExperience->GetValue();
    c.defaultImageProcessingMode = m_defaultImageProcessingMode;
    // Cleared first so that a default cannot pass for a choice. If neither menu item is ticked,
    // the value stays absent.
    c.captureSettingsUsageMode.reset();
    if (isItemChecked(FindFrameMenuItem(miCapture_CaptureSettings_UsageMode_Manual)))
        c.captureSettingsUsageMode = "Manual";
    else if (isItemChecked(FindFrameMenuItem(miCapture_CaptureSettings_UsageMode_Automatic)))
        c.captureSettingsUsageMode = "Automatic";
    c.isAutoCheckForUpdatesWeekly = isItemChecked(m_pMIHelpAutoCheckForUpdatesWeekly);
    // Today's date is set only if an update check succeeded during this run. A failed or skipped
    // check does not count as done.
    c.lastUpdateCheck.reset();
    if (m_isUpdateCheckSucceeded)
        c.lastUpdateCheck = wxDateTime::Today();
    c.newestVersionAvailable = m_newestVXLAVersionAvailable;
    // The function's own result is also its source of defaults. That works because the values are
    // copied before the assignment.
    c.infoPlot = plotConfigurationOf(c.infoPlot, m_pCBEnableInfoPlot, m_pSCInfoPlotHistoryDepth,
                                     m_pSCInfoPlotUpdateSpeed, m_pCBInfoPlotDifferences, m_pCBInfoPlotAutoScale);
    c.featureVsTimePlot = plotConfigurationOf(c.featureVsTimePlot, m_pCBEnableFeatureVsTimePlot,
                                              m_pSCFeatureVsTimePlotHistoryDepth, m_pSCFeatureVsTimePlotUpdateSpeed,
                                              m_pCBFeatureVsTimePlotDifferences, m_pCBFeatureVsTimePlotAutoScale);

    writeViewerConfiguration(*pConfig, c);
    SaveAnalysisPlotSettings(*pConfig);
    // The erasing comes last. If the program ends before this point, the legacy settings are still
    // there; if they were left in place, the next start would prefer them to the settings just
    // written.
    LegacySettingsFound(true);
}

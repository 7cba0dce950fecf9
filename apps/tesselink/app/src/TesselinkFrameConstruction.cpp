/*
 * Builds the main window from the outside in: menus and tool bars, then two nested splitters
 * holding the property grid, the image displays and a notebook with the log and plots, and finally
 * the status bar. The order matters, because RestoreConfiguration fills windows that must already
 * exist, and the property handler, menu ticks, geometry and timers then use the values it
 * restored. Child windows are made with new and deleted by their parents, so the members pointing
 * to them do not own them. Command line values take precedence over stored ones for the display
 * counts, the frame rectangle and the width of the property grid.
 */
#include "TesselinkFrame.h"

#include "ConvertedString.h"
#include "DevicePropertyHandler.h"
#include "DnDCaptureSetting.h"
#include "GlobalDataStorage.h"
#include "ImageCanvas.h"
#include "MonitorDisplay.h"
#include "OptionsDlg.h"
#include "PlotCanvasFeatureVsTime.h"
#include "PlotCanvasImageAnalysis.h"
#include "PlotCanvasInfo.h"
#include "embeddedImages.h"
#include "startUpChecks.h"
#include "startUpRules.h"
#include "viewerConfiguration.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/menuitem.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/propgrid/manager.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/tooltip.h>

#include <algorithm>

namespace {

constexpr const char* kPropertyGridPageName = "Device And Bound Driver Properties";
constexpr const char* kUserExperienceToolTip =
    "Defines the appropriate level of visibility for the user. More experienced users may select a higher level of "
    "visibility to get access to more advanced features";
constexpr const char* kPlotDifferencesToolTip =
    "When active not the actual values but the difference between 2 consecutive values will be plotted";
constexpr const char* kScaleAutomaticallyToolTip =
    "When active the plot will be scaled from 'current min value' to 'current max value'";
// Limits of the history depth on both plot pages. Stored depths are clamped to them on restoring,
// so a saved 2 comes back as 5.
constexpr int kHistoryDepthMin = 5;
constexpr int kHistoryDepthMax = 10000;
constexpr int kHistoryDepthInitial = 20;
constexpr int kDisplayPanelGrey = 200;
constexpr int kDisplayLogMinimumPaneSize = 175;
// The share of a height change that goes to the upper pane: if the window grows by 100 pixels, the
// displays get 80 and the notebook 20.
constexpr double kDisplayLogSashGravity = 0.8;
constexpr int kPropGridMinimumPaneSize = 350;
// Two panes side by side at their minimum of 350 need 700 pixels, and two stacked ones at 175 need
// 350. Both sums stay below these frame limits, so raising a pane minimum calls for a look at
// these two as well.
constexpr int kMinimumFrameWidth = 720;
constexpr int kMinimumFrameHeight = 400;
constexpr int kToolTipAutoPopMs = 12000;
constexpr int kGridGap = 2;
constexpr int kControlsScrollRate = 10;
constexpr int kHintWidth = 400;
// Panes are made at this size before the first layout gives them theirs; GTK warns of children that find no room.
const wxSize kInitialPaneSize(400, 300);
// This delay and the next are for one-shot timers. Their events arrive through the event loop, so
// the work starts after the constructor has returned.
constexpr int kInterfaceConfigurationDelayMs = 100;
constexpr int kUpdateCheckDelayMs = 150;

bool isChecked(const wxMenuItem* pItem)
{
    return pItem != nullptr && pItem->IsChecked();
}

// Sets the tick without sending a menu event, so no handler runs. A missing item is skipped.
void check(wxMenuItem* pItem, bool isOn)
{
    if (pItem != nullptr)
        pItem->Check(isOn);
}

// A read-only text field with its label and tool tip, as one row of a two-column grid.
wxTextCtrl* addTextRow(wxWindow* pParent, wxFlexGridSizer* pGrid, const wxString& label, const wxString& toolTip,
                       const wxString& initial)
{
    auto* pLabel = new wxStaticText(pParent, wxID_ANY, label);
    auto* pText = new wxTextCtrl(pParent, wxID_ANY, initial, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    // Wide enough for the longest text the fields show, a date with milliseconds.
    pText->SetMinSize(pText->GetSizeFromTextSize(pText->GetTextExtent("01.01.1970, 00:00:00:000")));
    // The tip is set on the label and on the field, so it appears whichever of the two the mouse
    // rests on.
    pLabel->SetToolTip(toolTip);
    pText->SetToolTip(toolTip);
    pGrid->Add(pLabel, wxSizerFlags().CenterVertical());
    pGrid->Add(pText, wxSizerFlags().Expand());
    return pText;
}

// Adds two cells, the label and then the control. In the four-column grids of the plot pages, two
// such calls fill one row.
wxSpinCtrl* addSpinRow(wxWindow* pParent, wxFlexGridSizer* pGrid, const wxString& label, int id, int min, int max,
                       int initial)
{
    auto* pSpin = new wxSpinCtrl(pParent, id, wxString::Format("%d", initial), wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS, min, max, initial);
    pSpin->SetIncrement(1);
    // The order of the Add calls, not the order of creation, decides the columns: the label has to
    // go in before its control.
    pGrid->Add(new wxStaticText(pParent, wxID_ANY, label), wxSizerFlags().CenterVertical());
    pGrid->Add(pSpin, wxSizerFlags().Expand());
    return pSpin;
}

// Puts the box into the given sizer, while its window parent is passed separately. An empty tool
// tip text sets none.
wxCheckBox* addCheckBox(wxWindow* pParent, wxSizer* pSizer, int id, const wxString& label, const wxString& toolTip)
{
    auto* pBox = new wxCheckBox(pParent, id, label);
    if (!toolTip.empty())
        pBox->SetToolTip(toolTip);
    pSizer->Add(pBox, wxSizerFlags().Border(wxALL, 2));
    return pBox;
}

} // namespace

// The position and size given here are provisional: ApplyGeometry replaces them with the restored
// rectangle and the command line's values.
TesselinkFrame::TesselinkFrame(const wxString& title, const wxPoint& position, const wxSize& size, int argc,
                               wchar_t** argv)
    : PropGridFrameBase(widMainFrame, title, position, size),
      m_timerAutomaticDeviceSwitching(this, teTimerAutomaticDeviceSwitching),
      m_timerDisplayUpdate(this, teTimerDisplayUpdate), m_timerStatusBarTooltip(this, teTimerStatusBarTooltip),
      m_errorStyle(*wxRED), m_lastUpdateCheck(1, wxDateTime::Jan, 2000)
{
    // The menus come first because restoring the configuration ticks their items and the later
    // steps read those ticks.
    CreateMenus();
    SetIcon(wxIcon(kTesselinkIconXpm));

    wxConfigBase* const pConfig = wxConfigBase::Get();
    // Counts outside 1 to 6 in a configuration file would make an empty or absurd grid.
    m_displayCountX = limitDisplayCount(pConfig->ReadLong("/MainFrame/displayCountX", 1));
    m_displayCountY = limitDisplayCount(pConfig->ReadLong("/MainFrame/displayCountY", 1));
    // The saved GUI state takes the counts from the configuration, before the command line can
    // change the members.
    m_savedGUIState.displayCountX = m_displayCountX;
    m_savedGUIState.displayCountY = m_displayCountY;

    // Parsed after the stored counts have been read. The counts in the result are assigned without
    // asking whether the option was given, so without one the result has to carry the stored
    // counts. They are limited again because a command line can hold any number.
    m_commandLine = ParseCommandLine(argc, argv);
    m_displayCountX = limitDisplayCount(m_commandLine.displayCountX);
    m_displayCountY = limitDisplayCount(m_commandLine.displayCountY);
    m_isFullScreenRequested = m_commandLine.fullScreen;
    m_isFullDeviceFileAccessAllowed = m_commandLine.fullDeviceFileAccess;

    // One panel carries everything but the menus, and its wxTAB_TRAVERSAL style lets the Tab key
    // move between the controls.
    m_pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    CreateUpperToolBar();
    CreateLeftToolBar();

    // The outer splitter holds the property grid panel and the inner splitter, which in turn holds
    // the displays and the notebook. A splitter can manage only its own children, so each pane is
    // created with its splitter as parent. The splitting itself happens during restoring.
    m_pVerSplitter = new wxSplitterWindow(m_pPanel, widVerticalSplitter, wxDefaultPosition, wxDefaultSize,
                                          wxSP_3DSASH | wxSP_BORDER, "splitter");
    m_pPropGridPanel = new wxPanel(m_pVerSplitter);
    // A negative or oversized stored position counts as none.
    const int propGridColumnSplitter =
        std::max(readConfigInteger(*pConfig, "/MainFrame/Settings/propgrid_SplitterPosisiton", 0), 0);
    // Has to run before the configuration is restored: it makes the user experience combo box and
    // sets the flag that tells whether access levels are supported.
    CreatePropertyGridPanel();

    m_pHorSplitter = new wxSplitterWindow(m_pVerSplitter, widHorizontalSplitter, wxDefaultPosition, wxDefaultSize,
                                          wxSP_3D, "splitter");
    m_pDisplayPanel = new wxPanel(m_pHorSplitter);
    m_pDisplayPanel->SetBackgroundColour(wxColour(kDisplayPanelGrey, kDisplayPanelGrey, kDisplayPanelGrey));
    // Uses the display counts settled above, so it cannot move ahead of the command line.
    CreateDisplayWindows();

    m_pMonitorDisplay = new MonitorDisplay(this);
    CreateAnalysisNotebook();

    // With a minimum above zero a pane cannot be dragged shut, which would remove it from the
    // splitter.
    m_pHorSplitter->SetMinimumPaneSize(kDisplayLogMinimumPaneSize);
    m_pHorSplitter->SetSashGravity(kDisplayLogSashGravity);
    m_pVerSplitter->SetMinimumPaneSize(kPropGridMinimumPaneSize);

    m_pStatusBar =
        new wxStatusBar(m_pPanel, widStatusBar, wxSTB_SIZEGRIP | wxSTB_ELLIPSIZE_END | wxFULL_REPAINT_ON_RESIZE);
    // Mouse events do not travel up to the parent window as command events do, so the handlers are
    // bound to the status bar itself.
    m_pStatusBar->Bind(wxEVT_ENTER_WINDOW, &TesselinkFrame::OnMouseEntersStatusBar, this, widStatusBar);
    m_pStatusBar->Bind(wxEVT_LEAVE_WINDOW, &TesselinkFrame::OnMouseLeavesStatusBar, this, widStatusBar);
    m_pStatusBar->Bind(wxEVT_MOTION, &TesselinkFrame::OnMouseMovesWithinStatusBar, this, widStatusBar);

    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    // The tool bar may be missing; the row then holds the splitter alone.
    if (m_pLeftToolBar != nullptr)
        pRow->Add(m_pLeftToolBar, wxSizerFlags().Expand());
    pRow->Add(m_pVerSplitter, wxSizerFlags(1).Expand());
    auto* pMainSizer = new wxBoxSizer(wxVERTICAL);
    pMainSizer->Add(pRow, wxSizerFlags(1).Expand());
    // The status bar is an ordinary child of the panel, not the frame's own status bar, so the
    // sizer has to place it at the bottom.
    pMainSizer->Add(m_pStatusBar, wxSizerFlags().Expand());
    m_pPanel->SetSizer(pMainSizer);
    // Derives a minimum frame size from the contents. ApplyGeometry later replaces it with the
    // fixed minimum.
    pMainSizer->SetSizeHints(this);

    bool isMaximized = false;
    // The number of canvases is the product of both counts: a grid of 2 by 3 restores six
    // displays.
    const wxRect restored =
        RestoreConfiguration(static_cast<unsigned int>(m_displayCountX * m_displayCountY), isMaximized);
    DisplayCommandLineProcessingInformation();

    // Made after restoring, because the view mode set below comes from the configuration. It works
    // on page 0, which CreatePropertyGridPanel has added.
    m_pDevicePropertyHandler =
        std::make_unique<DevicePropertyHandler>(m_pPropGridManager->GetPage(0), m_commandLine.debugInfo,
                                                m_commandLine.fullTree, m_commandLine.invisibleComponents);
    // Exactly one of the two items ends up ticked: 1 means developers, and every other number
    // ticks the standard item.
    check(m_pMISettingsPropGridViewModeDevelopers, m_propGridViewMode == 1);
    check(m_pMISettingsPropGridViewModeStandard, m_propGridViewMode != 1);
    // The enumerator also serves as the position in the dialog's list box. The dialog is made by
    // RestoreConfiguration; without it each option reads as off.
    const auto isPropertyGridOptionChecked = [this](OptionsDlg::TPropertyGrid item) {
        return m_pOptionsDlg != nullptr && m_pOptionsDlg->GetCLBPropertyGrid()->IsChecked(item);
    };
    m_pDevicePropertyHandler->SetViewMode(static_cast<DevicePropertyHandler::TViewMode>(m_propGridViewMode),
                                          isPropertyGridOptionChecked(OptionsDlg::pgDisplayPropertyIndicesAsHex),
                                          isPropertyGridOptionChecked(OptionsDlg::pgPreferDisplayNames),
                                          isPropertyGridOptionChecked(OptionsDlg::pgUseSelectorGrouping));
    UpdateInfoPlotCombo();
    // Any text other than "User" ticks the default item, so an unknown entry in the configuration
    // still gives a definite choice.
    const bool isUserBehaviour = m_defaultAcquisitionStartStopBehaviour == "User";
    check(m_pMIActionDefaultAcquisitionStartStopBehaviourUser, isUserBehaviour);
    check(m_pMIActionDefaultAcquisitionStartStopBehaviourDefault, !isUserBehaviour);
    // The same rule applies to the layout: only "GenICam" ticks its item, and everything else
    // ticks the device specific one.
    const bool isGenICamLayout = m_defaultDeviceInterfaceLayout == "GenICam";
    check(m_pMIActionDefaultDeviceInterfaceLayoutGenICam, isGenICamLayout);
    check(m_pMIActionDefaultDeviceInterfaceLayoutDeviceSpecific, !isGenICamLayout);

    // Reads the ticks set during restoring, so it must come after that step.
    ConfigureMonitorDisplayAtStart();
    ApplyGeometry(restored, isMaximized);

    SetupDlgControls();
    UpdateTitle();
    // The stored column position is applied only after the frame has its size. A stored -40 was
    // raised to 0 when read, and 0 leaves the grid's own automatic centring in charge.
    if (propGridColumnSplitter != 0)
        m_pPropGridManager->GetPage(0)->SetSplitterPosition(propGridColumnSplitter);
    wxToolTip::Enable(true);
    wxToolTip::SetAutoPop(kToolTipAutoPopMs);

    // Records what is really visible now, replacing what RestoreConfiguration took from the
    // configuration.
    m_savedGUIState.isPropGridShown = m_pPropGridPanel->IsShown();
    m_savedGUIState.isStatusBarShown = m_pStatusBar->IsShown();

    OpenCommandLineDevicesOrImage();

    // The flag stays unset if the level names could not be read while the property grid panel was
    // built. The warning has to wait until here because it is written to the log window.
    if (!GlobalDataStorage::Instance()->userAccessLevelSupported)
        WriteErrorMessage(wxString::Format(
            "WARNING: This version of %s tries to make use of a user access level feature that currently doesn't "
            "seem to be supported by the underlying framework! Please update all your device drivers.\n",
            s_appName));

    // The callback learns of the frame only when all windows exist, and before the device list is
    // first filled.
    m_callback.SetFrame(this);
    UpdateDeviceList(false);
    UpdateCurrentIssue();

    // Started near the end, so the periodic updates find a complete window.
    StartTimers();

    const wxString environmentWarning = checkEnvDataDir();
    if (!environmentWarning.empty())
        WriteLogMessage(environmentWarning, wxTextAttr(*wxRED));
}

// Creates the property grid and the bar above it, then arranges them. The issue bitmap, text and
// button exist in both branches, so other code can use them whether or not the row with the user
// experience levels is shown.
void TesselinkFrame::CreatePropertyGridPanel()
{
    // Made at a size its description box fits in (GTK refuses the negative box height of a default-sized grid); the
    // sizer gives it its real size.
    m_pPropGridManager =
        new wxPropertyGridManager(m_pPropGridPanel, widPropertyGrid, wxDefaultPosition, kInitialPaneSize,
                                  wxPG_BOLD_MODIFIED | wxPG_SPLITTER_AUTO_CENTER | wxPG_TOOLTIPS | wxPG_DESCRIPTION);
    // wxWidgets may keep a size given at creation as the minimum size. Resetting it on the manager
    // and its inner grid lets the pane become smaller than 400 by 300.
    m_pPropGridManager->SetMinSize(wxDefaultSize);
    m_pPropGridManager->GetGrid()->SetMinSize(wxDefaultSize);
    // The window takes ownership of the drop target and deletes it.
    m_pPropGridManager->SetDropTarget(new DnDCaptureSetting(this));
    m_pPropGridManager->GetGrid()->SetCellDisabledTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    // This becomes page 0, the page the property handler and the column splitter are addressed
    // through.
    m_pPropGridManager->AddPage(kPropertyGridPageName);
    GlobalDataStorage* const pStorage = GlobalDataStorage::Instance();
    // The colour is taken from the live grid, so it matches the current system theme.
    pStorage->SetPropGridColour(GlobalDataStorage::pgcList, m_pPropGridManager->GetGrid()->GetCellBackgroundColour());

    const wxBitmap* const pWarning = pStorage->GetBitmap(GlobalDataStorage::bmpWarning);
    // A missing warning bitmap gives an empty picture, and the layout stays the same.
    m_pIssueBitmap = new wxStaticBitmap(m_pPropGridPanel, wxID_ANY, pWarning != nullptr ? *pWarning : wxNullBitmap);
    m_pBtnSelectIssueProperty = new wxButton(m_pPropGridPanel, widBtnSelectPropertyConnectedWithCurrentIssue, "Select");
    m_pIssueText = new wxStaticText(m_pPropGridPanel, wxID_ANY, GetRequestTimeoutIssue().message, wxDefaultPosition,
                                    wxDefaultSize, wxST_ELLIPSIZE_MIDDLE);
    // The text shortens itself (an ellipsis in the middle) where the pane is narrower than the message.
    m_pIssueText->SetMinSize(wxSize(0, m_pIssueText->GetBestSize().GetHeight()));

    wxArrayString levels;
    bool areLevelsKnown = true;
    // Reading the level names can throw. The loop may have added some of them by then, so a
    // separate flag, not the size of the array, tells whether the list is complete.
    try {
        for (const auto level : {Vexlor::acquire::cvBeginner, Vexlor::acquire::cvExpert, Vexlor::acquire::cvGuru})
            levels.Add(ConvertedString(Vexlor::acquire::Component::visibilityAsString(level)));
    } catch (const Vexlor::acquire::VexlorRiruvurException&) {
        // The combo box is then not made and its member stays null, which is why the code that
        // uses it tests for null.
        areLevelsKnown = false;
    }

    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    if (areLevelsKnown) {
        auto* pLabel = new wxStaticText(m_pPropGridPanel, wxID_ANY, " User Experience: ");
        // Read-only, so a user can pick only a listed level. The entries follow the order of the
        // loop above, and the first doubles as the default when no level is stored.
        m_pCOUserExperience = new wxComboBox(m_pPropGridPanel, widCOUserExperience, levels[0], wxDefaultPosition,
                                             wxSize(120, wxDefaultCoord), levels, wxCB_DROPDOWN | wxCB_READONLY);
        m_pCOUserExperience->SetSelection(0);
        pLabel->SetToolTip(kUserExperienceToolTip);
        m_pCOUserExperience->SetToolTip(kUserExperienceToolTip);
        auto* pRow = new wxBoxSizer(wxHORIZONTAL);
        pRow->Add(pLabel, wxSizerFlags().CenterVertical());
        pRow->Add(m_pCOUserExperience, wxSizerFlags().CenterVertical());
        pRow->AddSpacer(15);
        pRow->Add(m_pIssueBitmap, wxSizerFlags().CenterVertical());
        pRow->AddSpacer(5);
        // The text has the only stretching share in the row: it takes all spare width and pushes
        // the button to the right edge.
        pRow->Add(m_pIssueText, wxSizerFlags(1).CenterVertical());
        pRow->AddSpacer(5);
        pRow->Add(m_pBtnSelectIssueProperty, wxSizerFlags().CenterVertical());
        pSizer->AddSpacer(5);
        pSizer->Add(pRow, wxSizerFlags().Expand());
        pSizer->AddSpacer(5);
        // RestoreConfiguration reads this flag to offer a default level, and the constructor reads
        // it to decide about its warning.
        GlobalDataStorage::Instance()->userAccessLevelSupported = true;
    } else {
        // The issue bar belongs to the row; outside a sizer it would lie over the grid.
        m_pIssueBitmap->Hide();
        m_pIssueText->Hide();
        m_pBtnSelectIssueProperty->Hide();
    }
    // The grid has the stretching share of the column, so it takes the height the row above leaves
    // free.
    pSizer->Add(m_pPropGridManager, wxSizerFlags(1).Expand());
    pSizer->AddSpacer(5);
    m_pPropGridPanel->SetSizer(pSizer);
}

// The order of the pages matters beyond their looks: the selected page is saved as an index, so
// inserting or moving a page makes stored selections point to another one.
void TesselinkFrame::CreateAnalysisNotebook()
{
    m_pNBAnalysis = new wxNotebook(m_pHorSplitter, widNBAnalysis);
    // On Windows a plain text control cannot show coloured text. The rich style is needed for
    // messages such as the red warning at the end of the constructor.
    m_pLogWindow = new wxTextCtrl(m_pNBAnalysis, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH | wxBORDER_NONE);
    m_pNBAnalysis->AddPage(m_pLogWindow, "Output", true);
    AddAnalysisPlotPages();
    CreateInfoPlotPage();
    CreateFeatureVsTimePlotPage();
}

// Places a scrollable column of controls to the left of the plot. The plot is created before the
// spin controls, because their range and start value are asked from it.
void TesselinkFrame::CreateInfoPlotPage()
{
    auto* pPage = new wxPanel(m_pNBAnalysis);
    auto* pControls = new wxScrolledWindow(pPage, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    auto* pColumn = new wxBoxSizer(wxVERTICAL);
    auto* pChecks = new wxBoxSizer(wxHORIZONTAL);
    m_pCBEnableInfoPlot = addCheckBox(pControls, pChecks, widCBEnableInfoPlot, "Enable", wxEmptyString);
    m_pCBInfoPlotDifferences =
        addCheckBox(pControls, pChecks, widCBInfoPlotDifferences, "Plot Differences", kPlotDifferencesToolTip);
    m_pCBInfoPlotAutoScale =
        addCheckBox(pControls, pChecks, widCBInfoPlotAutoScale, "Scale Automatically", kScaleAutomaticallyToolTip);
    pColumn->Add(pChecks);

    m_pInfoPlot =
        new PlotCanvasInfo(pPage, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "PlotCanvasInfo", false);

    // Two label and control pairs a row: the pane below the displays is short.
    auto* pGrid = new wxFlexGridSizer(4, kGridGap, kGridGap);
    // Columns 0 and 2 hold labels and keep their width. The controls in columns 1 and 3 share the
    // extra width equally.
    pGrid->AddGrowableCol(1, 2);
    pGrid->AddGrowableCol(3, 2);
    // The first of seven label and control pairs. Their 14 cells fill three rows of four and half
    // of a fourth.
    pGrid->Add(new wxStaticText(pControls, wxID_ANY, "Feature To Plot: "), wxSizerFlags().CenterVertical());
    m_pCOInfoPlotSelection = new wxComboBox(pControls, widInfoPlotSelectionCombo, wxEmptyString, wxDefaultPosition,
                                            wxDefaultSize, 0, nullptr, wxCB_DROPDOWN | wxCB_READONLY);
    m_pCOInfoPlotSelection->SetToolTip("Contains a list of possible plots that can be displayed on this page");
    pGrid->Add(m_pCOInfoPlotSelection, wxSizerFlags().Expand());
    // The limits come from the plot itself, so a stored interval clamped to this control is one
    // the plot accepts.
    m_pSCInfoPlotUpdateSpeed =
        addSpinRow(pControls, pGrid, "Update Interval:", widSCInfoPlotUpdateSpeed, m_pInfoPlot->GetUpdateFrequencyMin(),
                   m_pInfoPlot->GetUpdateFrequencyMax(), m_pInfoPlot->GetUpdateFrequency());
    m_pSCInfoPlotHistoryDepth = addSpinRow(pControls, pGrid, "History Depth:", widSCInfoPlotHistoryDepth,
                                           kHistoryDepthMin, kHistoryDepthMax, kHistoryDepthInitial);
    // The text is a placeholder until a start time is known; the field is read-only and filled by
    // the program.
    m_pTCAcquisitionStartTime = addTextRow(
        pControls, pGrid, "Acquisition Start Time:", "The last time an acquisition has been started", "00:00:00:000");
    m_pTCAcquisitionActiveTime =
        addTextRow(pControls, pGrid, "Acquisition Active Time:",
                   "The difference since the time the last buffer has been received from the device and the time the "
                   "acquisition has been started",
                   wxEmptyString);
    m_pTCLastBufferReceived = addTextRow(
        pControls, pGrid, "Last Buffer Received:", "The local time when the last buffer was received from the device",
        "01.01.1970, 00:00:00:000");
    m_pTCLastTimestampAsTime = addTextRow(
        pControls, pGrid, "Last Timestamp As Time:",
        "This is the device timestamp converted into local time. It is only meaningful for devices whose timestamp "
        "counts the time since the start of the epoch",
        wxEmptyString);
    pColumn->Add(pGrid, wxSizerFlags().Expand().Border(wxALL, kGridGap));
    pControls->SetSizer(pColumn);
    // A horizontal rate of 0 switches sideways scrolling off, so the column only moves up and down
    // when the pane is too short.
    pControls->SetScrollRate(0, kControlsScrollRate);

    auto* pSizer = new wxBoxSizer(wxHORIZONTAL);
    pSizer->Add(pControls, wxSizerFlags().Expand());
    // The controls keep their natural width and the plot takes whatever is left.
    pSizer->Add(m_pInfoPlot, wxSizerFlags(1).Expand());
    pPage->SetSizer(pSizer);
    m_pNBAnalysis->AddPage(pPage, "Info Plot");
}

// Follows the layout of the info plot page, again with the plot made before the spin controls that
// ask it for their limits. There is no combo box for the feature; the hint tells the user to
// choose it in the property tree.
void TesselinkFrame::CreateFeatureVsTimePlotPage()
{
    auto* pPage = new wxPanel(m_pNBAnalysis);
    auto* pControls = new wxScrolledWindow(pPage, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    auto* pColumn = new wxBoxSizer(wxVERTICAL);
    auto* pChecks = new wxBoxSizer(wxHORIZONTAL);
    m_pCBEnableFeatureVsTimePlot =
        addCheckBox(pControls, pChecks, widCBEnableFeatureValueVsTimePlot, "Enable", wxEmptyString);
    m_pCBFeatureVsTimePlotDifferences = addCheckBox(pControls, pChecks, widCBFeatureValueVsTimePlotDifferences,
                                                    "Plot Differences", kPlotDifferencesToolTip);
    m_pCBFeatureVsTimePlotAutoScale = addCheckBox(pControls, pChecks, widCBFeatureValueVsTimePlotAutoScale,
                                                  "Scale Automatically", kScaleAutomaticallyToolTip);
    pColumn->Add(pChecks);

    m_pFeatureVsTimePlot = new PlotCanvasFeatureVsTime(pPage, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                                                       "PlotCanvasFeatureVsTime");

    auto* pGrid = new wxFlexGridSizer(4, kGridGap, kGridGap);
    pGrid->AddGrowableCol(1, 2);
    pGrid->AddGrowableCol(3, 2);
    // The two spin rows together fill one row of the four-column grid.
    m_pSCFeatureVsTimePlotUpdateSpeed =
        addSpinRow(pControls, pGrid, "Update Interval(ms):", widSCFeatureValueVsTimePlotUpdateSpeed,
                   m_pFeatureVsTimePlot->GetUpdateFrequencyMin(), m_pFeatureVsTimePlot->GetUpdateFrequencyMax(),
                   m_pFeatureVsTimePlot->GetUpdateFrequency());
    m_pSCFeatureVsTimePlotHistoryDepth =
        addSpinRow(pControls, pGrid, "History Depth:", widSCFeatureValueVsTimePlotHistoryDepth, kHistoryDepthMin,
                   kHistoryDepthMax, kHistoryDepthInitial);
    pColumn->Add(pGrid, wxSizerFlags().Expand().Border(wxALL, kGridGap));
    auto* pHint = new wxStaticText(pControls, wxID_ANY,
                                   "Right click on any int, int64 or double property you want to display here in the "
                                   "property tree and select 'Plot In Feature vs. Time Plot'");
    // A static text does not break its lines by itself. Unwrapped, this sentence would make the
    // whole control column as wide as the text and leave little room for the plot.
    pHint->Wrap(kHintWidth);
    pColumn->Add(pHint, wxSizerFlags().Border(wxALL, kGridGap));
    pControls->SetSizer(pColumn);
    pControls->SetScrollRate(0, kControlsScrollRate);

    auto* pSizer = new wxBoxSizer(wxHORIZONTAL);
    pSizer->Add(pControls, wxSizerFlags().Expand());
    pSizer->Add(m_pFeatureVsTimePlot, wxSizerFlags(1).Expand());
    pPage->SetSizer(pSizer);
    m_pNBAnalysis->AddPage(pPage, "Feature vs. Time Plot");
}

// Brings the monitor window in line with the restored menu tick: its canvas, its visibility and
// its link to a display.
void TesselinkFrame::ConfigureMonitorDisplayAtStart()
{
    const bool isMonitorShown = isChecked(m_pMISettingsShowMonitorImage);
    m_pMonitorDisplay->GetDisplayCanvas()->SetActive(isMonitorShown);
    // The canvas can be active while its window stays hidden, namely when the current display is
    // missing or inactive.
    if (isMonitorShown && m_pCurrentDisplay != nullptr && m_pCurrentDisplay->IsActive())
        m_pMonitorDisplay->Show();
    // Only the first display feeds the monitor. Passing null leaves it without one.
    if (!m_displays.empty())
        m_displays.front()->RegisterMonitorDisplay(isMonitorShown ? m_pMonitorDisplay->GetDisplayCanvas() : nullptr);
}

// Sets the frame's size first and the sashes second, because the sash positions are calculated
// from the size the frame really has.
void TesselinkFrame::ApplyGeometry(const wxRect& restored, bool isMaximized)
{
    SetMinSize(wxSize(kMinimumFrameWidth, kMinimumFrameHeight));
    wxRect rect = restored;
    // On the command line -1 means not given, and each value is replaced independently. A restored
    // rectangle of 0, 0, 1024, 700 with a width of 800 given becomes 0, 0, 800, 700.
    if (m_commandLine.xPos != -1)
        rect.x = m_commandLine.xPos;
    if (m_commandLine.yPos != -1)
        rect.y = m_commandLine.yPos;
    if (m_commandLine.width != -1)
        rect.width = m_commandLine.width;
    if (m_commandLine.height != -1)
        rect.height = m_commandLine.height;
    SetSize(rect, wxSIZE_AUTO);
    // Maximised after the size is set, so the normal size is known when the user later restores
    // the window.
    Maximize(isMaximized);

    // The command line's width comes first, then the stored one. If both are -1,
    // initialSashPositions has to choose a width.
    const int propGridWidth = m_commandLine.propGridWidth != -1 ? m_commandLine.propGridWidth : m_propGridWidth;
    const wxSize frameSize = GetSize();
    const SashPositions sashes =
        initialSashPositions(frameSize.GetWidth(), frameSize.GetHeight(), m_displayLogSashPosition, propGridWidth);
    m_pHorSplitter->SetSashPosition(sashes.horizontal);
    m_pVerSplitter->SetSashPosition(sashes.vertical);
    // A chosen width is remembered only if neither source gave one. A width from the command line
    // does not replace the stored one here.
    if (propGridWidth == -1)
        m_propGridWidth = sashes.vertical;
}

// Starts the two periodic timers in any case and the two one-shot timers only if they are needed.
void TesselinkFrame::StartTimers()
{
    m_propGridUpdateTimer.Start(kPropertyGridTimerIntervalMs);
    // A refresh rate read from the configuration may be 0 or negative; the interval stays 1 ms or more.
    m_timerDisplayUpdate.Start(displayUpdateIntervalMs(m_displayRefreshRate_Hz));
    if (m_commandLine.interfaceConfiguration) {
        // The owner receives the timer's events, so it has to be set before the timer starts.
        m_timerInterfaceConfiguration.SetOwner(this, teTimerInterfaceConfiguration);
        m_timerInterfaceConfiguration.Start(kInterfaceConfigurationDelayMs, wxTIMER_ONE_SHOT);
    }
    // Both conditions must hold: the user has ticked the weekly check and the last successful one
    // is at least about a week old. The tick was restored from the configuration, so this cannot
    // run earlier.
    if (isChecked(m_pMIHelpAutoCheckForUpdatesWeekly) && WeekPassedSinceLastUpdatesCheck()) {
        m_timerUpdateCheck.SetOwner(this, teTimerUpdateCheck);
        m_timerUpdateCheck.Start(kUpdateCheckDelayMs, wxTIMER_ONE_SHOT);
    }
}

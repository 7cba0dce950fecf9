/*
 * Builds the frame's two tool bars: a horizontal one attached to the frame and a vertical one
 * inside the panel. Both builders create the bar, set its common sizes, add tools and controls in
 * display order and finish with Realize(). Each tool is described by a Tool value, which ToolAdder
 * turns into a button with the icon for the current appearance and size. m_hasSmallToolBars
 * decides both the bar's bitmap size and the icon size, so it must not change while a bar is being
 * built.
 */
#include "TesselinkFrame.h"

#include "dialogHelpers.h"
#include "toolBarHelpers.h"
#include "toolIcons.h"

#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

namespace {

constexpr int kToolBarMarginPx = 5;
constexpr int kToolBitmapPx = 32;
constexpr int kSmallToolBitmapPx = 16;
constexpr int kToolSeparationPx = 10;
constexpr int kDeviceComboWidthPx = 350;
constexpr int kAcquisitionModeComboWidthPx = 100;
constexpr int kBufferPartIndexWidthPx = 50;
// The limit is inclusive: the spin control runs from 0 to 32, which makes 33 positions.
constexpr int kBufferPartIndexMax = 32;
constexpr int kRecordDisplaySliderWidthPx = 150;
constexpr int kRecordDisplaySliderMax = 1000;
constexpr const char* kSpacing = "  ";

// A tool's two PNGs: for a light appearance and for a dark one.
struct ToolIcon
{
    const uint8_t* pLight;
    // The sizes are references to the objects in zv, not copies. A ToolIcon can therefore be
    // copied when created but not assigned afterwards.
    const size_t& lightSize;
    const uint8_t* pDark;
    const size_t& darkSize;
};
// Pastes the name into four identifiers: Use gives zv::kToolUsePng, zv::kToolUsePngSize,
// zv::kToolUseInvPng and zv::kToolUseInvPngSize. A new icon needs all four, or the code does not
// compile.
#define ZV_TOOL_ICON(name)                                                                                             \
    ToolIcon                                                                                                           \
    {                                                                                                                  \
        zv::kTool##name##Png, zv::kTool##name##PngSize, zv::kTool##name##InvPng, zv::kTool##name##InvPngSize           \
    }

// The builders fill this with plain brace lists, so the order of the members is part of its use.
// label is only a pointer and needs a text that outlives the call, such as a literal.
struct Tool
{
    int id;
    const char* label;
    wxItemKind kind;
    wxString help;
    ToolIcon icon;
};

// Adds tools to one tool bar in the appearance it was asked for once.
class ToolAdder
{
public:
    // The appearance is read here and kept, so all tools of one bar match. A switch between light
    // and dark later on does not change icons already added.
    ToolAdder(wxToolBar* pToolBar, bool hasSmallIcons)
        : m_pToolBar(pToolBar), m_isDark(wxSystemSettings::GetAppearance().IsDark()), m_hasSmallIcons(hasSmallIcons)
    {
    }

    void operator()(const Tool& tool) const
    {
        const ToolIcon& icon = tool.icon;
        // Data pointer and size must come from the same pair, because the two PNGs may differ in
        // length.
        const wxImage image = m_isDark ? PNGToIconImage(icon.pDark, icon.darkSize, m_hasSmallIcons)
                                       : PNGToIconImage(icon.pLight, icon.lightSize, m_hasSmallIcons);
        AddTool(m_pToolBar, tool.id, tool.label, image, tool.kind, tool.help, wxEmptyString);
    }

private:
    wxToolBar* m_pToolBar;
    bool m_isDark;
    bool m_hasSmallIcons;
};

void addSpacing(wxToolBar* pToolBar)
{
    // The text's parent is the tool bar, which also destroys it. The blanks leave a gap without
    // the line that a separator may draw.
    pToolBar->AddControl(new wxStaticText(pToolBar, wxID_ANY, kSpacing), wxEmptyString);
}

// A read-only drop-down list without items that shows text until it is filled.
wxComboBox* createComboBox(wxToolBar* pToolBar, int id, const wxString& text, int width, const wxString& toolTip)
{
    auto* pCombo =
        new wxComboBox(pToolBar, id, text, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_DROPDOWN | wxCB_READONLY);
    // GTK's read-only box takes an initial text only from its list; its text field shows any.
    pCombo->ChangeValue(text);
    // wxDefaultCoord leaves the height as it is; only the width is set.
    pCombo->SetSize(width, wxDefaultCoord);
    pCombo->SetToolTip(toolTip);
    return pCombo;
}

} // namespace

void TesselinkFrame::SetCommonToolBarProperties(wxToolBar* pToolBar)
{
    // Both builders call this before adding the first tool, so that the bitmap size is known when
    // the icons arrive. Small tool bars use 16 by 16 pixels, others 32 by 32.
    pToolBar->SetMargins(kToolBarMarginPx, kToolBarMarginPx);
    const int bitmapPx = m_hasSmallToolBars ? kSmallToolBitmapPx : kToolBitmapPx;
    pToolBar->SetToolBitmapSize(wxSize(bitmapPx, bitmapPx));
    pToolBar->SetToolSeparation(kToolSeparationPx);
}

void TesselinkFrame::CreateUpperToolBar()
{
    // wxFrame's CreateToolBar also makes this the frame's own tool bar, so the frame places it and
    // keeps its client area clear of it.
    m_pUpperToolBar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT, wxID_ANY);
    wxToolBar* const pToolBar = m_pUpperToolBar;
    SetCommonToolBarProperties(pToolBar);

    // Until devices are listed the box shows kNoDevice, although its list has no items. Its fixed
    // id lets events be handled by id.
    m_pDevCombo = createComboBox(pToolBar, widDeviceCombo, kNoDevice, kDeviceComboWidthPx,
                                 "Selects a device to work with. If devices seem to be missing, make sure these are "
                                 "connected AND a driver for the corresponding device family has been installed");
    pToolBar->AddControl(m_pDevCombo, wxEmptyString);
    addSpacing(pToolBar);

    // Takes the same flag as SetCommonToolBarProperties above; a different value would give icons
    // that do not fit the bar's bitmap size.
    const ToolAdder add(pToolBar, m_hasSmallToolBars);
    // A wxITEM_CHECK tool flips on a click, even if the action behind it then fails, so its state
    // must be set again from code to match what happened. wxWidgets reports tool clicks as menu
    // events, so a menu item with the same id reaches the same handler.
    add({miUseDevice, "Use", wxITEM_CHECK, "Opens or closes the selected device", ZV_TOOL_ICON(Use)});
    add({miUpdateDeviceList, "Update", wxITEM_NORMAL, "Updates the device list", ZV_TOOL_ICON(Update)});
    add({miAction_InterfaceConfigurationAndDriverInformation, "Info", wxITEM_NORMAL,
         "Configures GenICam interfaces (if present) and displays information about detected drivers",
         ZV_TOOL_ICON(Info)});
    pToolBar->AddSeparator();
    add({miWizards_QuickSetup, "Quick Setup", wxITEM_CHECK, "Opens the Quick Setup Dialog", ZV_TOOL_ICON(QuickSetup)});
    pToolBar->AddSeparator();

    // Created with wxID_ANY, so unlike the device box it has no fixed id, and code has to reach it
    // through the member pointer.
    m_pCOAcquisitionMode = createComboBox(pToolBar, wxID_ANY, "Continuous", kAcquisitionModeComboWidthPx,
                                          "Selects one of the acquisition modes supported by this device/driver "
                                          "combination. Different combinations might support different sets of "
                                          "acquisition modes");
    pToolBar->AddControl(m_pCOAcquisitionMode, wxEmptyString);
    addSpacing(pToolBar);
    add({miAcquire, "Diridor", wxITEM_CHECK,
         "Starts or stops an acquisition from the selected device in the selected acquisition mode",
         ZV_TOOL_ICON(Acquire)});

    // Text and initial value both start at 0, the first buffer part. The range does not follow the
    // current request, so an index beyond its parts can be chosen, as the tooltip explains.
    m_pSCBufferPartIndex =
        new wxSpinCtrl(pToolBar, widSCBufferPartIndex, "0", wxDefaultPosition, wxSize(kBufferPartIndexWidthPx, -1),
                       wxSP_ARROW_KEYS, 0, kBufferPartIndexMax, 0);
    m_pSCBufferPartIndex->SetIncrement(1);
    m_pSCBufferPartIndex->SetToolTip("Controls the index of the buffer part that shall be displayed if possible.\nNote "
                                     "that if this value is larger than the number of buffer parts in the current "
                                     "request part 0 will be displayed instead.");
    pToolBar->AddControl(m_pSCBufferPartIndex, wxEmptyString);
    add({miAbort, "Abort", wxITEM_NORMAL,
         "Clears all driver queues for the selected device but does NOT stop a running continuous acquisition",
         ZV_TOOL_ICON(Abort)});
    add({miUnlock, "Unlock", wxITEM_NORMAL,
         "Unlocks ALL requests locked by the application and deep copies all images currently displayed to preserve "
         "the current state of displays and analysis plots",
         ZV_TOOL_ICON(Unlock)});
    pToolBar->AddSeparator();

    add({miRecordToRAM, "Rec.", wxITEM_CHECK, "Records the next 'RequestCount'(System Settings) images to RAM",
         ZV_TOOL_ICON(Record)});
    add({miRecordBackward, "Prev.", wxITEM_NORMAL, "Displays the previous recorded image from RAM",
         ZV_TOOL_ICON(Previous)});
    add({miRecordForward, "Next", wxITEM_NORMAL, "Displays the next recorded image from RAM", ZV_TOOL_ICON(Next)});
    // Its real range follows the number of recorded images.
    m_pSLRecordDisplay = new wxSlider(pToolBar, widSLRecordDisplay, 0, 0, kRecordDisplaySliderMax, wxDefaultPosition,
                                      wxSize(kRecordDisplaySliderWidthPx, -1), wxSL_HORIZONTAL | wxSL_LABELS);
    m_pSLRecordDisplay->SetToolTip("Can be used to quickly move within a recorded sequence of images");
    // The slider was created with the tool bar as its parent, as AddControl requires; the same
    // holds for the other controls here.
    pToolBar->AddControl(m_pSLRecordDisplay, wxEmptyString);
    pToolBar->AddSeparator();

    add({miCapture_VideoStreamRecording_Start, "Start", wxITEM_NORMAL, "Starts the video stream recording",
         ZV_TOOL_ICON(VideoStart)});
    // A normal button, not a check tool: it stays unpressed while paused, so the bar itself does
    // not show that state.
    add({miCapture_VideoStreamRecording_Pause, "Pause", wxITEM_NORMAL, "Pauses/Resumes the video stream recording",
         ZV_TOOL_ICON(VideoPause)});
    add({miCapture_VideoStreamRecording_Stop, "Stop", wxITEM_NORMAL, "Stops the video stream recording",
         ZV_TOOL_ICON(VideoStop)});
    // Must come after the last tool or control, as it lays out what has been added so far.
    // Anything added later needs another call.
    pToolBar->Realize();
}

void TesselinkFrame::CreateLeftToolBar()
{
    // An ordinary child of the panel and not the frame's tool bar, so the frame does not place it;
    // that is left to the panel's layout.
    m_pLeftToolBar =
        new wxToolBar(m_pPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_VERTICAL | wxTB_FLAT | wxTB_TEXT);
    wxToolBar* const pToolBar = m_pLeftToolBar;
    SetCommonToolBarProperties(pToolBar);

    const ToolAdder add(pToolBar, m_hasSmallToolBars);
    add({miCapture_CaptureSettings_CaptureSettingHierarchy, "Hierarchy", wxITEM_NORMAL,
         "Displays the current capture setting hierarchy", ZV_TOOL_ICON(Hierarchy)});
    pToolBar->AddSeparator();
    add({miSettings_PropGrid_Show, "Grid", wxITEM_CHECK, "Displays or hides the device property grid",
         ZV_TOOL_ICON(Grid)});
    pToolBar->AddSeparator();
    add({miActivateDisplay, "Display", wxITEM_CHECK, "Turns the main display on or off", ZV_TOOL_ICON(Display)});
    add({miShowIncompleteFrames, "Incomp.", wxITEM_CHECK, "If active, incomplete frames are displayed as well",
         ZV_TOOL_ICON(Incomplete)});
    // Shares its picture with the Display tool, so only label and help text tell the two apart.
    add({miShowMonitorDisplay, "Monitor", wxITEM_CHECK,
         "Displays or hides the scaled image to monitor the visible part of the main display(NOTE: This feature can "
         "only be used when the main display is active!)",
         ZV_TOOL_ICON(Display)});
    pToolBar->AddSeparator();
    add({miSettings_Analysis_ShowControls, "Analysis", wxITEM_CHECK, "Displays or hides the analysis tabs",
         ZV_TOOL_ICON(Analysis)});
    add({miSettings_Analysis_SynchronizeAOIs, "Sync. AOI", wxITEM_CHECK,
         "When active, this will automatically use the same AOI for all analysis plots(the 'Full AOI' option for "
         "individual plots will remain unaffected by this)",
         ZV_TOOL_ICON(SyncAOI)});
    pToolBar->AddSeparator();
    add({miWizard_Open, "Wizard", wxITEM_NORMAL, s_WizardsToolTip, ZV_TOOL_ICON(Wizard)});
    pToolBar->AddSeparator();
    add({miHelp_FindFeature, "Find", wxITEM_NORMAL, "Opens a dialog to locate a certain feature in the property grid",
         ZV_TOOL_ICON(Find)});
    // wxID_HELP and wxID_ABOUT are wxWidgets' stock ids, unlike the application's own ids used for
    // the other tools. Both tools use the Help picture.
    add({wxID_HELP, "Help", wxITEM_NORMAL, "Launches a browser and navigates to the online documentation",
         ZV_TOOL_ICON(Help)});
    add({wxID_ABOUT, "About", wxITEM_NORMAL, "Displays the about dialog(including some usage hints)",
         ZV_TOOL_ICON(Help)});
    pToolBar->AddSeparator();
    add({miHelp_OpenLogFilesFolder, "Logs", wxITEM_NORMAL, "Opens the folder which contains the log files",
         ZV_TOOL_ICON(Logs)});
    pToolBar->Realize();
}

#undef ZV_TOOL_ICON

/*
 * Builds the frame's menu bar in one pass. Two helpers turn a braced description into a menu item
 * or hang a sub-menu into its parent; CreateMenus fills the menus with them, attaches each
 * sub-menu once it is filled, puts the five finished menus into the bar and hands that to the
 * frame. Command ids tie the entries to their handlers. Some check and radio items are also kept
 * in members, so that other code can reach their states; these pointers are set here and must not
 * be used before CreateMenus has run.
 */
#include "TesselinkFrame.h"

#include <wx/menu.h>

namespace {

// One menu entry; the accelerator (may be null) follows the label after a tab, where wxWidgets turns it into the key
// binding.
struct MenuEntry
{
    // Arrives with the command event when the entry is chosen. With wxID_ANY wxWidgets picks the
    // id itself, so such an entry has to be reached through its item pointer.
    int id;
    // An ampersand makes the letter after it the mnemonic, so "&Quit" underlines the Q.
    const char* label;
    // From here on the members have defaults, so a description may stop early. The values are
    // positional, though: an entry with a kind but no key has to spell out nullptr here, as in
    // {id, "User", nullptr, wxITEM_RADIO}.
    const char* accelerator = nullptr;
    wxItemKind kind = wxITEM_NORMAL;
    // By default a wxFrame shows this text in its status bar while the entry is highlighted.
    const char* help = "";
};

// Returns the new item, which belongs to pMenu: a caller may keep the pointer while the menu lives
// but must not delete it.
wxMenuItem* append(wxMenu* pMenu, const MenuEntry& entry)
{
    wxString text(entry.label);
    // For the label "&Quit" and the key "CTRL+Q" the text becomes "&Quit", a tab and "CTRL+Q".
    // Without a key the label goes through unchanged, with no trailing tab.
    if (entry.accelerator != nullptr)
        text << '\t' << entry.accelerator;
    return pMenu->Append(entry.id, text, entry.help, entry.kind);
}

// Appends the filled sub-menu; its entry has no fixed id.
void appendSubMenu(wxMenu* pMenu, wxMenu* pSubMenu, const char* label)
{
    // Ownership of pSubMenu passes to pMenu, so a sub-menu can be hung into one parent and must
    // not be deleted afterwards.
    pMenu->Append(wxID_ANY, label, pSubMenu);
}

} // namespace

// Nothing is checked or disabled here: the constructor, the configuration and SetupDlgControls set the states. (The
// toolkit checks the first entry of each radio group.)
void TesselinkFrame::CreateMenus()
{
    // Plain new is enough here because ownership moves upwards: a sub-menu to its parent, a menu
    // to the bar, the bar to the frame. A menu that is created but not attached would leak.
    auto* pAction = new wxMenu;
    // The keys work in the whole frame, not just in the open menu, and no key is given twice in
    // this method. Compare with the other menus before assigning a new one.
    append(pAction, {miUpdateDeviceList, "Update Device List", "F5"});
    append(pAction, {miAction_InterfaceConfigurationAndDriverInformation,
                     "Interface Configuration And Driver Information...", "F8"});
    // Keeping the item lets other code read or set the check mark directly instead of searching
    // the menu bar for the id.
    m_pMIActionDisplayConnectedDevicesOnly = append(
        pAction, {miAction_DisplayConnectedDevicesOnly, "Display Connected &Devices Only", "ALT+CTRL+D", wxITEM_CHECK});
    auto* pLayout = new wxMenu;
    // Radio entries that directly follow each other form one group with a single checked entry.
    // Each group in this method has a sub-menu of its own, so it needs no separators; a plain
    // entry placed between the two would split the group.
    m_pMIActionDefaultDeviceInterfaceLayoutDeviceSpecific =
        append(pLayout, {miAction_DefaultDeviceInterface_DeviceSpecific, "Device Specific", "F2", wxITEM_RADIO});
    m_pMIActionDefaultDeviceInterfaceLayoutGenICam =
        append(pLayout, {miAction_DefaultDeviceInterface_GenICam, "GenICam", "F3", wxITEM_RADIO});
    appendSubMenu(pAction, pLayout, "Default Device Interface Layout");
    auto* pStartStop = new wxMenu;
    m_pMIActionDefaultAcquisitionStartStopBehaviourDefault =
        append(pStartStop, {miAction_DefaultAcquisitionStartStopBehaviour_Default, "Default", nullptr, wxITEM_RADIO});
    m_pMIActionDefaultAcquisitionStartStopBehaviourUser =
        append(pStartStop, {miAction_DefaultAcquisitionStartStopBehaviour_User, "User", nullptr, wxITEM_RADIO});
    appendSubMenu(pAction, pStartStop, "Default Acquisition Start/Stop Behaviour");
    pAction->AppendSeparator();
    // wxWidgets flips the mark of a check entry before it sends the command event. A handler
    // therefore sees the new state, and if the action fails the mark has to be set back by code.
    m_pMIActionUseDevice =
        append(pAction, {miUseDevice, "&Use Device", "CTRL+U", wxITEM_CHECK, "Opens or closes the selected device"});
    auto* pSave = new wxMenu;
    // Saving and loading offer the same four places: family, product type, serial number and file.
    // The serial number entries use CTRL+S and CTRL+O, and the file entries add ALT to the same
    // letter. Keep both lists parallel when one changes.
    append(pSave, {miSaveToDefault, "As Default Settings For All Devices Belonging To The Same Family(Per User Only)"});
    append(pSave, {miSaveCurrentProduct,
                   "As Default Settings For All Devices Belonging To The Same Family And Product Type..."});
    append(pSave, {miSaveActiveDevice, "As Default &Settings For This Device(Serial Number)...", "CTRL+S"});
    append(pSave, {miExportActiveDevice, "To A File...", "ALT+CTRL+S", wxITEM_NORMAL,
                   "Stores the current settings for this device in a platform independent XML file"});
    auto* pLoad = new wxMenu;
    append(pLoad, {miLoadFromDefault, "From The Default Settings Location For This Devices Family(Per User Only)"});
    append(pLoad,
           {miLoadCurrentProduct, "From The Default Settings Location For This Devices Family And Product Type..."});
    append(pLoad,
           {miLoadActiveDevice, "From The Default Settings Location For This Device(Serial Number)...", "CTRL+O"});
    append(pLoad, {miLoadActiveDeviceFromFile, "From A File...", "ALT+CTRL+O", wxITEM_NORMAL,
                   "Tries to load settings for this device from a platform independent XML file"});
    auto* pDeviceSettings = new wxMenu;
    // Save and Load are attached to the settings menu first, and that menu to Action afterwards,
    // so the entries end up two levels below Action.
    appendSubMenu(pDeviceSettings, pSave, "Save Active Device Settings");
    appendSubMenu(pDeviceSettings, pLoad, "Load Active Device Settings");
    append(pDeviceSettings, {miManageSettings, "Manage..."});
    appendSubMenu(pAction, pDeviceSettings, "Capture Settings");
    pAction->AppendSeparator();
    append(pAction, {miLoadImage, "Load Image..."});
    append(pAction, {miSaveImage, "Save Image..."});
    auto* pSaveRecorded = new wxMenu;
    append(pSaveRecorded, {miSaveImageSequenceToFiles, "Save Images Into Separate Files..."});
    append(pSaveRecorded, {miSaveImageSequenceToStream, "Save Images Into Stream..."});
    appendSubMenu(pAction, pSaveRecorded, "Save All Recorded Images");
    pAction->AppendSeparator();
    // A standard wxWidgets id instead of one of the frame's own. On macOS the toolkit recognises
    // the quit, preferences and about entries by such ids and moves them into the application
    // menu.
    append(pAction, {wxID_EXIT, "&Quit", "CTRL+Q"});

    auto* pCapture = new wxMenu;
    // The c is the mnemonic because Abort, in the same menu, takes the A. Mnemonics have to differ
    // within one menu, otherwise a letter no longer selects its entry directly.
    m_pMICaptureAcquire =
        append(pCapture, {miAcquire, "A&cquire", "ALT+CTRL+C", wxITEM_CHECK, "Starts or stops an acquisition"});
    append(pCapture, {miAbort, "&Abort", "CTRL+A", wxITEM_NORMAL,
                      "Clears all driver queues, but does NOT stop a running continuous acquisition"});
    // The compiler joins the pieces of a long help text without adding anything, so each piece but
    // the last needs its trailing space.
    append(pCapture,
           {miUnlock, "Un&lock", "ALT+CTRL+L", wxITEM_NORMAL,
            "Unlocks ALL requests locked by the application and deep copies all images currently displayed to "
            "preserve the current state of displays and analysis plots. Afterwards the request count can be modified "
            "even if one or more images are currently being displayed"});
    auto* pProcessingMode = new wxMenu;
    // The order decides the initial state: as first entry of the group, Process All is checked
    // until other code picks the second one. Swapping the two lines would change that default.
    append(pProcessingMode,
           {miCapture_DefaultImageProcessingMode_ProcessAll, "Default(Process All)", nullptr, wxITEM_RADIO});
    append(pProcessingMode,
           {miCapture_DefaultImageProcessingMode_ProcessLatestOnly, "Process Latest Only", nullptr, wxITEM_RADIO});
    appendSubMenu(pCapture, pProcessingMode, "Default Image Processing Mode");
    auto* pSwitching = new wxMenu;
    // The item is kept because it has a state to show, while the period entry after it is a plain
    // command that needs just its id.
    m_pMICaptureAutomaticDeviceSwitchingEnable =
        append(pSwitching, {miCapture_AutomaticDeviceSwitching_Enable, "E&nable", "CTRL+N", wxITEM_CHECK,
                            "Enables automatic device switching"});
    append(pSwitching, {miCapture_AutomaticDeviceSwitching_SetSwitchingPeriod, "Set Switching Period..."});
    appendSubMenu(pCapture, pSwitching, "Automatic Device Switching");
    append(pCapture, {miCapture_SetImageProcessingThreadCount, "Set Image Processing Thread Count..."});
    pCapture->AppendSeparator();
    m_pMICaptureRecord = append(pCapture, {miRecordToRAM, "&Record To RAM", "CTRL+R", wxITEM_CHECK,
                                           "Records the next 'RequestCount'(System Settings) images to RAM"});
    // ALT is part of both navigation keys because CTRL+F already belongs to Find Feature and
    // CTRL+B to the image display switch.
    append(pCapture,
           {miRecordForward, "&Forward", "ALT+CTRL+F", wxITEM_NORMAL, "Displays the next recorded image from RAM"});
    append(pCapture, {miRecordBackward, "&Backward", "ALT+CTRL+B", wxITEM_NORMAL,
                      "Displays the previous recorded image from RAM"});
    auto* pRecordingOptions = new wxMenu;
    // Silent Mode and Continuous are check entries and not a radio group, since they are
    // independent: both, one or neither may be on.
    m_pMICaptureRecordSilentMode = append(pRecordingOptions, {miRecordSilentMode, "Silent Mode", nullptr, wxITEM_CHECK,
                                                              "Check this to disable all recording related dialogs"});
    m_pMICaptureRecordContinuous = append(pRecordingOptions, {miRecordContinuous, "Continuous", nullptr, wxITEM_CHECK,
                                                              "Check this to enable continuous recording"});
    append(pRecordingOptions, {miSetupRecordSequenceSize, "Setup Sequence Size...", nullptr, wxITEM_NORMAL,
                               "Sets the number of buffers that will be recorded during a recording session that "
                               "stops automatically"});
    appendSubMenu(pCapture, pRecordingOptions, "RAM Recording Options");
    pCapture->AppendSeparator();
    auto* pCaptureSettings = new wxMenu;
    append(pCaptureSettings, {miCapture_CaptureSettings_CreateCaptureSetting, "Create Capture Settin&g...", "CTRL+G",
                              wxITEM_NORMAL, "Creates a new capture setting to configure for acquisition"});
    append(pCaptureSettings,
           {miCapture_CaptureSettings_CaptureSettingHierarchy, "Capture Setting &Hierarchy...", "CTRL+H", wxITEM_NORMAL,
            "Displays the current capture setting parent <-> child relationships"});
    append(pCaptureSettings,
           {miCapture_CaptureSettings_AssignToDisplays, "Assign To &Display(s)...", "CTRL+D", wxITEM_NORMAL,
            "Opens a dialog to configure the display <-> setting relationships if there is more "
            "than one display"});
    auto* pUsageMode = new wxMenu;
    // No pointers are kept for these two entries, so code that wants to show another usage mode
    // has to address them by id. Manual comes first and is therefore the one checked at the start.
    append(pUsageMode, {miCapture_CaptureSettings_UsageMode_Manual, "Manual", "F9", wxITEM_RADIO});
    append(pUsageMode, {miCapture_CaptureSettings_UsageMode_Automatic, "Automatic", "F10", wxITEM_RADIO});
    appendSubMenu(pCaptureSettings, pUsageMode, "Usage Mode");
    appendSubMenu(pCapture, pCaptureSettings, "Capture Settings");
    // CTRL+Q alone quits the application, hence the additional ALT.
    append(pCapture, {miSetupCaptureQueueDepth, "Setup Capture &Queue Depth...", "ALT+CTRL+Q", wxITEM_NORMAL,
                      "Sets the number of buffers that will be used to pre-fill the capture queue"});
    append(pCapture, {miDetailedRequestInformation, "Detailed Request Information...", nullptr, wxITEM_NORMAL,
                      "Opens a dialog that displays detailed information about each capture buffer"});
    pCapture->AppendSeparator();
    append(pCapture, {miCapture_VideoStreamRecording_Setup, "Video Stream Recording..."});
    append(pCapture, {miSetupHardDiskRecording, "Setup Hard Disk Recording (Individual Images)...", nullptr,
                      wxITEM_NORMAL, "Configures automatic hard disk recording"});
    append(pCapture, {miSetupSnapshotRecording, "Setup Snapshot To Hard Disk...", nullptr, wxITEM_NORMAL,
                      "Allows to capture the current image to hard disk whenever hitting the space bar"});

    // The wizard entries have no keys, and their items are not kept. Code that enables or disables
    // one has to find it by its id.
    auto* pWizards = new wxMenu;
    append(pWizards, {miWizards_AOI, "AOI..."});
    append(pWizards, {miWizards_ColorCorrection, "Color Correction..."});
    auto* pFileAccess = new wxMenu;
    append(pFileAccess, {miWizards_FileAccessControl_UploadFile, "Upload File..."});
    append(pFileAccess, {miWizards_FileAccessControl_DownloadFile, "Download File..."});
    appendSubMenu(pWizards, pFileAccess, "File Access Control");
    append(pWizards, {miWizards_LensControl, "Lens Control..."});
    append(pWizards, {miWizards_LUTControl, "LUT Control..."});
    append(pWizards, {miWizards_MultiAOI, "Multi AOI..."});
    append(pWizards, {miWizards_MultiCoreAcquisition, "Multi-Core Acquisition..."});
    append(pWizards, {miWizards_QuickSetup, "Quick Setup..."});
    append(pWizards, {miWizards_SequencerControl, "Sequencer Control..."});

    auto* pSettings = new wxMenu;
    auto* pPropGrid = new wxMenu;
    m_pMISettingsPropGridShow =
        append(pPropGrid, {miSettings_PropGrid_Show, "Show &Property Grid", "ALT+CTRL+P", wxITEM_CHECK});
    auto* pViewMode = new wxMenu;
    // The two views exclude each other and form a radio group, whereas showing the grid itself is
    // a separate check entry one level up. Hiding the grid thus leaves the chosen view mode as it
    // is.
    m_pMISettingsPropGridViewModeStandard =
        append(pViewMode, {miSettings_PropGrid_ViewMode_StandardView, "Standard View", "F6", wxITEM_RADIO});
    m_pMISettingsPropGridViewModeDevelopers =
        append(pViewMode, {miSettings_PropGrid_ViewMode_DevelopersView, "Developers View", "F7", wxITEM_RADIO});
    appendSubMenu(pPropGrid, pViewMode, "View Mode");
    appendSubMenu(pSettings, pPropGrid, "Property Grid");
    auto* pDisplay = new wxMenu;
    // The B in the label is both the mnemonic and the letter of the key, which is why Blit stands
    // in the text.
    m_pMISettingsDisplayActive =
        append(pDisplay, {miActivateDisplay, "Show Image Display(s)(&Blit)", "CTRL+B", wxITEM_CHECK,
                          "If not active images will be captured, but NOT displayed"});
    pDisplay->AppendSeparator();
    append(pDisplay, {miConfigureImageDisplayCount, "Configure Image Display Count...", nullptr, wxITEM_NORMAL,
                      "Specifies the number of display windows in X- and Y-direction"});
    append(pDisplay, {miConfigureImagesPerDisplayCount, "Configure Images Per Display Count...", nullptr, wxITEM_NORMAL,
                      "Specifies the number of images shown in a single display window"});
    pDisplay->AppendSeparator();
    m_pMISettingsShowIncompleteFrames =
        append(pDisplay, {miShowIncompleteFrames, "Show &Incomplete Frames", "ALT+CTRL+I", wxITEM_CHECK,
                          "If active, incomplete frames are displayed as well"});
    m_pMISettingsShowMonitorImage =
        append(pDisplay, {miShowMonitorDisplay, "Show &Monitor Image", "CTRL+M", wxITEM_CHECK});
    appendSubMenu(pSettings, pDisplay, "Image Display");
    auto* pAnalysis = new wxMenu;
    m_pMISettingsAnalysisShowControls =
        append(pAnalysis, {miSettings_Analysis_ShowControls, "Show &Analysis Tabs", "ALT+CTRL+A", wxITEM_CHECK});
    pAnalysis->AppendSeparator();
    m_pMISettingsAnalysisSynchronizeAOIs =
        append(pAnalysis, {miSettings_Analysis_SynchronizeAOIs, "Synchronise AOIs", nullptr, wxITEM_CHECK});
    appendSubMenu(pSettings, pAnalysis, "Analysis");
    pSettings->AppendSeparator();
    append(pSettings, {miSettings_SetUpdateFrequency, "Set Update Frequency..."});
    // One check entry covers both directions: each press of F11 flips the mark, and the event
    // tells the handler whether the mode is to be on or off.
    m_pMISettingsFullScreen = append(pSettings, {miToggleFullScreenMode, "Full Screen Mode", "F11", wxITEM_CHECK});
    pSettings->AppendSeparator();
    append(pSettings, {wxID_PREFERENCES, "Options..."});

    auto* pHelp = new wxMenu;
    append(pHelp, {miHelp_FindFeature, "&Find Feature...", "CTRL+F"});
    pHelp->AppendSeparator();
    append(pHelp, {miHelp_CheckForUpdatesNow, "&Check For Updates Now...", "CTRL+E"});
    // No handler: the configuration reads its check mark.
    m_pMIHelpAutoCheckForUpdatesWeekly =
        append(pHelp, {wxID_ANY, "&Auto-Check For Updates Every Week...", "ALT+CTRL+E", wxITEM_CHECK});
    pHelp->AppendSeparator();
    append(pHelp, {miHelp_SaveLogFilesAsZip, "Save Logfiles As Zip...", "ALT+CTRL+U"});
    append(pHelp, {miHelp_OpenLogFilesFolder, "Open Logfiles Folder...", "CTRL+W"});
    pHelp->AppendSeparator();
    append(pHelp, {wxID_HELP, "Online Documentation...", "F12"});
    pHelp->AppendSeparator();
    append(pHelp, {wxID_ABOUT, "About...", "F1"});

    auto* pMenuBar = new wxMenuBar;
    // The order of these calls is the order on screen and also the position by which wxMenuBar
    // addresses a menu, from 0 for Action to 4 for Help. A menu inserted after Capture would move
    // Wizards from 2 to 3.
    pMenuBar->Append(pAction, "&Action");
    pMenuBar->Append(pCapture, "&Capture");
    pMenuBar->Append(pWizards, "&Wizards");
    pMenuBar->Append(pSettings, "&Settings");
    pMenuBar->Append(pHelp, "&Help");
    // Comes last so that the frame receives a complete bar. From here on the frame owns the bar
    // and with it the menus and items, including those the members point to.
    SetMenuBar(pMenuBar);
}

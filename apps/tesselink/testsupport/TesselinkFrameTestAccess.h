/*
 * Opens the main frame's private members to window tests by forwarding to them, and holds no state
 * beyond a reference to the frame. Accessors that return a non-const reference let a test write
 * the member directly, and no code of the frame runs on such a write. Those that return a pointer
 * or a number by value give a copy from the moment of the call. A few members do more: they call
 * the frame's own methods, send it a timer event, or run the steps that close a device in their
 * needed order.
 */
#pragma once

#include "DevicePropertyHandler.h"
#include "OptionsDlg.h"
#include "TesselinkFrame.h"

#include <map>
#include <memory>
#include <set>
#include <string>

// What window tests read and set of the main frame's private state. Tests of later members add their accessors here.
class TesselinkFrameTestAccess
{
public:
    // The frame is neither owned nor kept alive, so this object must not be used once the frame is
    // destroyed.
    explicit TesselinkFrameTestAccess(TesselinkFrame& frame) : m_frame(frame) {}

    std::vector<ImageCanvas*>& displays() { return m_frame.m_displays; }
    std::vector<RequestData>& displayData() { return m_frame.m_displayData; }
    // A reference to the pointer itself, so a test can make the frame point at another canvas. The
    // index behind selectedDisplayIndex() is a separate member and does not follow such a write.
    ImageCanvas*& selectedDisplay() { return m_frame.m_pSelectedDisplay; }
    ImageCanvas*& currentDisplay() { return m_frame.m_pCurrentDisplay; }
    int& selectedDisplayIndex() { return m_frame.m_selectedDisplayIndex; }
    int& displayCountX() { return m_frame.m_displayCountX; }
    int& displayCountY() { return m_frame.m_displayCountY; }
    TesselinkFrame::GUIState& savedGUIState() { return m_frame.m_savedGUIState; }
    // The pointer is a copy: the object behind it can be changed, but the frame's member cannot be
    // replaced through it.
    MonitorDisplay* monitorDisplay() { return m_frame.m_pMonitorDisplay; }
    wxPanel* displayPanel() { return m_frame.m_pDisplayPanel; }
    wxPanel* mainPanel() { return m_frame.m_pPanel; }
    wxTextCtrl* logWindow() { return m_frame.m_pLogWindow; }
    // The controls of the slot's page, built for the test when the page was not shown yet.
    ImageAnalysisPlotControls& analysisControls(int slot)
    {
        // Slots count from 1 and the frame's pages from 0, so slot 3 works on index 2. The page is
        // ensured before the lookup because its controls need not exist earlier.
        m_frame.EnsureAnalysisPlotPage(slot - 1);
        return m_frame.m_analysisControls.at(slot - 1);
    }
    // Unlike analysisControls(), this builds nothing, so a test can look at the frame's page
    // pointer without changing what it looks at. The same shift applies: slot 1 reads index 0.
    wxPanel* analysisPlotPage(int slot) { return m_frame.m_analysisPlotPages.at(slot - 1); }
    PlotCanvasInfo* infoPlot() { return m_frame.m_pInfoPlot; }
    PlotCanvasFeatureVsTime* featureVsTimePlot() { return m_frame.m_pFeatureVsTimePlot; }
    // Read-only view of the member that verticalSashPosition() hands out for writing.
    int propGridWidth() const { return m_frame.m_propGridWidth; }
    // Maps a timer id to the frame's timer object. The result is const for looking at, such as
    // whether the timer runs and at what interval; stopTimer() and fireTimer() take the const away
    // again.
    const wxTimer& timer(int id) const
    {
        switch (id) {
        case teTimerPropertyGrid:
            return m_frame.m_propGridUpdateTimer;
        case teTimerDisplayUpdate:
            return m_frame.m_timerDisplayUpdate;
        case teTimerInterfaceConfiguration:
            return m_frame.m_timerInterfaceConfiguration;
        case teTimerStatusBarTooltip:
            return m_frame.m_timerStatusBarTooltip;
        case teTimerUpdateCheck:
            return m_frame.m_timerUpdateCheck;
        // Every id without a case of its own ends here, so an id that is mistyped yields the
        // automatic switching timer and not an error.
        default:
            return m_frame.m_timerAutomaticDeviceSwitching;
        }
    }
    // Casting the const away is allowed because m_frame refers to a frame that is not const; only
    // the return type of timer() added it.
    void stopTimer(int id) { const_cast<wxTimer&>(timer(id)).Stop(); }
    const wxTextAttr& errorStyle() const { return m_frame.m_errorStyle; }

    // The update check.
    wxString& updateCheckText() { return m_frame.m_updateCheckText; }
    wxString& newestVersionAvailable() { return m_frame.m_newestVXLAVersionAvailable; }
    bool& isUpdateCheckSucceeded() { return m_frame.m_isUpdateCheckSucceeded; }
    bool& isMaintenanceFeedSelected() { return m_frame.m_isMaintenanceFeedSelected; }
    // The callable itself is exposed, so a test can assign its own, for example one that returns
    // an empty vector, and whatever the frame calls through this member from then on is the
    // test's.
    std::function<std::vector<InstalledDriver>()>& installedDriversSource() { return m_frame.m_installedDriversSource; }
    wxMenuItem* autoCheckForUpdatesItem() { return m_frame.m_pMIHelpAutoCheckForUpdatesWeekly; }
    Vexlor::acquire::Component driversIterator() const { return m_frame.GetDriversIterator(); }

    // Recording set-up.
    RecordingParameters& hardDiskRecordingParameters() { return m_frame.m_hardDiskRecordingParameters; }
    RecordingParameters& snapshotRecordingParameters() { return m_frame.m_snapshotRecordingParameters; }
    VideoStreamRecordingParameters& videoStreamRecordingParameters()
    {
        return m_frame.m_videoStreamRecordingParameters;
    }
    // The const covers this access object only; the dialog behind the pointer can still be
    // changed. Ask again after anything that may open or close it, as a pointer kept from before
    // does not follow the member.
    SetupRecording* setupHardDiskRecording() const { return m_frame.m_pSetupHardDiskRecording; }
    SetupRecording* setupSnapshotRecording() const { return m_frame.m_pSetupSnapshotRecording; }
    SetupVideoStreamRecording* setupVideoStreamRecording() const { return m_frame.m_pSetupVideoStreamRecording; }

    // Menus and tool bars.
    void createMenus() { m_frame.CreateMenus(); }
    // The menu items the frame keeps, in the order of its members.
    std::vector<wxMenuItem*> keptMenuItems() const
    {
        // Built anew from the current members on each call, so a list taken before createMenus()
        // does not show what that call assigns. A menu item member added to the frame has to be
        // added here by hand.
        return {m_frame.m_pMIActionUseDevice,
                m_frame.m_pMIActionDisplayConnectedDevicesOnly,
                m_frame.m_pMIActionDefaultDeviceInterfaceLayoutDeviceSpecific,
                m_frame.m_pMIActionDefaultDeviceInterfaceLayoutGenICam,
                m_frame.m_pMIActionDefaultAcquisitionStartStopBehaviourDefault,
                m_frame.m_pMIActionDefaultAcquisitionStartStopBehaviourUser,
                m_frame.m_pMICaptureAcquire,
                m_frame.m_pMICaptureRecord,
                m_frame.m_pMICaptureRecordSilentMode,
                m_frame.m_pMICaptureRecordContinuous,
                m_frame.m_pMICaptureAutomaticDeviceSwitchingEnable,
                m_frame.m_pMISettingsPropGridShow,
                m_frame.m_pMISettingsPropGridViewModeStandard,
                m_frame.m_pMISettingsPropGridViewModeDevelopers,
                m_frame.m_pMISettingsDisplayActive,
                m_frame.m_pMISettingsShowIncompleteFrames,
                m_frame.m_pMISettingsShowMonitorImage,
                m_frame.m_pMISettingsAnalysisShowControls,
                m_frame.m_pMISettingsAnalysisSynchronizeAOIs,
                m_frame.m_pMISettingsFullScreen,
                m_frame.m_pMIHelpAutoCheckForUpdatesWeekly};
    }
    wxToolBar* upperToolBar() { return m_frame.m_pUpperToolBar; }
    wxToolBar* leftToolBar() { return m_frame.m_pLeftToolBar; }
    wxComboBox* deviceCombo() { return m_frame.m_pDevCombo; }
    wxComboBox* acquisitionModeCombo() { return m_frame.m_pCOAcquisitionMode; }
    wxSpinCtrl* bufferPartIndexControl() { return m_frame.m_pSCBufferPartIndex; }
    wxSlider* recordDisplaySlider() { return m_frame.m_pSLRecordDisplay; }
    wxSplitterWindow* verticalSplitter() { return m_frame.m_pVerSplitter; }
    // Writing this changes the flag alone; the tool bars are not touched by the assignment.
    bool& hasSmallToolBars() { return m_frame.m_hasSmallToolBars; }

    // Layout and status bar.
    wxSplitterWindow* horizontalSplitter() { return m_frame.m_pHorSplitter; }
    wxPanel* propGridPanel() { return m_frame.m_pPropGridPanel; }
    wxNotebook* analysisNotebook() { return m_frame.m_pNBAnalysis; }
    wxStatusBar* statusBar() { return m_frame.m_pStatusBar; }
    // The same member as propGridWidth(), here open for writing.
    int& verticalSashPosition() { return m_frame.m_propGridWidth; }
    int& horizontalSashPosition() { return m_frame.m_displayLogSashPosition; }
    bool& isImageFromFile() { return m_frame.m_isImageFromFile; }
    wxString& loadedImagePath() { return m_frame.m_loadedImagePath; }
    // This item and the four after it are also in keptMenuItems(); these accessors spare a test
    // from relying on positions in that list.
    wxMenuItem* propGridShowItem() { return m_frame.m_pMISettingsPropGridShow; }
    wxMenuItem* displayActiveItem() { return m_frame.m_pMISettingsDisplayActive; }
    wxMenuItem* analysisShowItem() { return m_frame.m_pMISettingsAnalysisShowControls; }
    wxMenuItem* synchronizeAOIsItem() { return m_frame.m_pMISettingsAnalysisSynchronizeAOIs; }
    wxMenuItem* showMonitorItem() { return m_frame.m_pMISettingsShowMonitorImage; }

    // The display update.
    void updateDataOf(Vexlor::acquire::Device* pDevice, CaptureThread* pCaptureThread,
                      Vexlor::acquire::labs::VideoStream* pVideoStream, TImageDataRetrievalMode mode,
                      bool logRequestInformation, bool newRequest, bool reread)
    {
        // The three pointers are packed into the frame's parameter in the order device, capture
        // thread, video stream, so tests need not name its type.
        m_frame.UpdateDataOf({pDevice, pCaptureThread, pVideoStream}, mode, logRequestInformation, newRequest, reread);
    }
    std::map<int, unsigned long>& settingToDisplayMap() { return m_frame.m_settingToDisplayMap; }
    std::map<int64_t, long>& sequencerSetToDisplayMap() { return m_frame.m_sequencerSetToDisplayMap; }
    int& selectedAnalysisPlot() { return m_frame.m_selectedAnalysisPlot; }
    bool& isDisplayCanvasInFullScreenMode() { return m_frame.m_isDisplayCanvasInFullScreenMode; }
    std::vector<ActiveIssue>& issues() { return m_frame.m_issues; }
    // Dereferences the frame's owning pointer, so the handler must exist. Use
    // devicePropertyHandlerOwner() to test for null or to replace the handler.
    DevicePropertyHandler& devicePropertyHandler() { return *m_frame.m_pDevicePropertyHandler; }
    // Layout around wizards and the selector values.
    std::map<int, wxString>& selectorValuesBeforeWizard() { return m_frame.m_selectorValuesBeforeWizard; }
    bool& isQuickSetupShownOnDeviceOpen() { return m_frame.m_isQuickSetupShownOnDeviceOpen; }

    // Method execution and health checks.
    std::unique_ptr<OptionsDlg>& optionsDlg() { return m_frame.m_pOptionsDlg; }
    // Health checks.
    std::unique_ptr<KernelParameterReader>& kernelParameterReader() { return m_frame.m_pKernelParameterReader; }
    void reportReceiveBufferSizes() { m_frame.ReportReceiveBufferSizes(); }
    bool startKorbel(const std::string& serial, bool isForOneDevice)
    {
        return m_frame.StartKorbel(serial, isForOneDevice);
    }
    bool removeIssue(const ActiveIssue& issue) { return m_frame.RemoveIssue(issue); }
    wxStaticText* issueText() { return m_frame.m_pIssueText; }
    wxButton* selectIssuePropertyButton() { return m_frame.m_pBtnSelectIssueProperty; }

    // Requests, live mode, acquisition modes and the active device.
    wxMenuItem* acquireItem() { return m_frame.m_pMICaptureAcquire; }
    wxMenuItem* recordToRAMItem() { return m_frame.m_pMICaptureRecord; }
    // The same slider as recordDisplaySlider().
    wxSlider* recordSlider() { return m_frame.m_pSLRecordDisplay; }
    bool& isSingleCaptureInProgress() { return m_frame.m_isSingleCaptureInProgress; }
    std::map<int, wxString>& selectorMap() { return m_frame.m_selectorMap; }
    // Settings and the device-wide defaults.
    std::unique_ptr<DevicePropertyHandler>& devicePropertyHandlerOwner() { return m_frame.m_pDevicePropertyHandler; }
    wxString& defaultAcquisitionStartStopBehaviour() { return m_frame.m_defaultAcquisitionStartStopBehaviour; }
    wxString& defaultDeviceInterfaceLayout() { return m_frame.m_defaultDeviceInterfaceLayout; }
    int& defaultImageProcessingMode() { return m_frame.m_defaultImageProcessingMode; }
    // Returned by value, so a test can keep the number from before an action and compare it with
    // the one afterwards; deviceListChangeCount() and statusBarTooltipCount() work the same way.
    int deviceCountAtLastDefaultsWalk() const { return m_frame.m_deviceCountAtLastDefaultsWalk; }
    // Devices.
    std::map<std::string, int>& highestFirmwarePerProduct() { return m_frame.m_highestFirmwarePerProduct; }
    int deviceListChangeCount() const { return m_frame.m_deviceListChangeCount; }
    std::set<wxString>& openedDeviceEntries() { return m_frame.m_openedDeviceEntries; }
    // Calls the handler directly, without a timer event; fireTimer() takes the way through the
    // event table instead.
    void automaticDeviceSwitchingTick() { m_frame.OnAutomaticDeviceSwitchingTick(); }
    int& autoSwitchingPeriod() { return m_frame.m_autoSwitchingPeriod_ms; }
    wxMenuItem* connectedDevicesOnlyItem() { return m_frame.m_pMIActionDisplayConnectedDevicesOnly; }
    wxMenuItem* automaticDeviceSwitchingItem() { return m_frame.m_pMICaptureAutomaticDeviceSwitchingEnable; }
    std::map<wxString, wxString> captureSettingHierarchy()
    {
        Vexlor::acquire::Device* pDevice = nullptr;
        // This call is given the address of pDevice to fill, so it has to come before the call
        // that passes both on. The device stays null if nothing is filled in.
        Vexlor::acquire::FunctionInterface* const pFunctionInterface = m_frame.GetActiveFunctionInterface(&pDevice);
        return m_frame.GetCaptureSettingHierarchy(pDevice, pFunctionInterface);
    }
    void assignSettingsToDisplays(const std::vector<std::pair<std::string, int>>& settings,
                                  const std::vector<wxString>& selections)
    {
        m_frame.AssignSettingsToDisplays(settings, selections);
    }

    // Opening and closing devices, automatic switching at start-up.
    bool& isWelcomeDialogAllowed() { return m_frame.m_isWelcomeDialogAllowed; }
    bool& isCloseInProgress() { return m_frame.m_isCloseInProgress; }
    // The command line and the help commands.
    int desiredDeviceIndex(const wxString& token) const { return m_frame.GetDesiredDeviceIndex(token); }
    bool& isFindFeatureMatchCase() { return m_frame.m_isFindFeatureMatchCase; }
    // Feature change reports, the grid's pop-up actions, timers, view toggles, status bar tool tip and issue bar.
    TesselinkCallback& featureCallback() { return m_frame.m_callback; }
    // The timer's event as the frame's event table receives it.
    void fireTimer(int id)
    {
        // The event is made from the frame's real timer, so a handler that asks for the timer gets
        // the right object. The timer need not be running, and its own schedule is left as it is.
        wxTimerEvent tick(const_cast<wxTimer&>(timer(id)));
        // Timers 2 and 4 get their id only when they start.
        tick.SetId(id);
        // The handlers run before this returns, so a test can check their effect on the next line.
        m_frame.GetEventHandler()->ProcessEvent(tick);
    }
    bool& isImagePending() { return m_frame.m_isImagePending; }
    bool& isFullScreenRequested() { return m_frame.m_isFullScreenRequested; }
    bool& isFirstTimerTickPending() { return m_frame.m_isFirstTimerTickPending; }
    int& propGridViewMode() { return m_frame.m_propGridViewMode; }
    const wxPoint& lastStatusBarMousePosition() const { return m_frame.m_lastStatusBarMousePosition; }
    int statusBarTooltipCount() const { return m_frame.m_statusBarTooltipCount; }
    // A reference, so it shows later texts too; copy the string first to compare the text before
    // and after an action.
    const wxString& lastStatusBarTooltipText() const { return m_frame.m_lastStatusBarTooltipText; }
    wxStaticBitmap* issueBitmap() { return m_frame.m_pIssueBitmap; }
    const ActiveIssue& deviceRegistersInvalidIssue() { return m_frame.GetDeviceRegistersInvalidIssue(); }
    // Analysis plot pages and display commands.
    bool& isAOIUpdateGuardSet() { return m_frame.m_isSpinEventGuardSet; }
    wxComboBox* infoPlotSelection() { return m_frame.m_pCOInfoPlotSelection; }
    // Null while the frame holds no disabler. The frame keeps ownership, so the pointer is good
    // only for looking at and only until the frame lets the object go.
    const wxWindowDisabler* windowDisabler() const { return m_frame.m_pWindowDisabler.get(); }
    long& displayRefreshRate() { return m_frame.m_displayRefreshRate_Hz; }
    int& quickSetupMode() { return m_frame.m_quickSetupMode; }
    wxMenuItem* fullScreenItem() { return m_frame.m_pMISettingsFullScreen; }
    // Acquisition commands, capture events and the control state update.
    bool& isDeInitialised() { return m_frame.m_isDeInitialised; }
    wxString& lastAcquisitionMode() { return m_frame.m_lastAcquisitionMode; }
    TWizardIDs& currentWizard() { return m_frame.m_currentWizard; }
    wxMenuItem* silentModeItem() { return m_frame.m_pMICaptureRecordSilentMode; }
    wxMenuItem* showIncompleteFramesItem() { return m_frame.m_pMISettingsShowIncompleteFrames; }
    wxTextCtrl* lastTimestampLabel() { return m_frame.m_pTCLastTimestampAsTime; }
    wxTextCtrl* acquisitionActiveTimeLabel() { return m_frame.m_pTCAcquisitionActiveTime; }
    // Wizard launching.
    WizardColorCorrection* wizardColorCorrection() const { return m_frame.m_pWizardColorCorrection; }
    WizardLUTControl* wizardLUTControl() const { return m_frame.m_pWizardLUTControl; }
    int64_t& maxDeviceFileDownloadBytes() { return m_frame.m_maxDeviceFileDownloadBytes; }
    std::function<void(wxGenericProgressDialog&)>& fileTransferProgressObserver()
    {
        // A callable assigned here receives the progress dialog by reference and can work on the
        // dialog itself, not on a copy.
        return m_frame.m_fileTransferProgressObserver;
    }
    bool& isFullDeviceFileAccessAllowed() { return m_frame.m_isFullDeviceFileAccessAllowed; }
    // Configuration and shut-down.
    wxDateTime& lastUpdateCheck() { return m_frame.m_lastUpdateCheck; }
    // A different member from the one isFindFeatureMatchCase() returns; writing one leaves the
    // other as it was.
    bool& isFindFeatureMatchCaseActive() { return m_frame.m_isFindFeatureMatchCaseActive; }
    // Asks the frame for the item by id, which also serves ids that have no accessor of their own
    // here.
    wxMenuItem* menuItem(int id) const { return m_frame.FindFrameMenuItem(id); }
    wxComboBox* userExperienceCombo() { return m_frame.m_pCOUserExperience; }
    // The info plot's controls, or the feature-versus-time plot's.
    wxSpinCtrl* plotHistoryDepthControl(bool isFeaturePlot)
    {
        // True picks the control of the feature-versus-time plot, false that of the info plot; the
        // next two accessors read the flag in the same way.
        return isFeaturePlot ? m_frame.m_pSCFeatureVsTimePlotHistoryDepth : m_frame.m_pSCInfoPlotHistoryDepth;
    }
    wxSpinCtrl* plotUpdateSpeedControl(bool isFeaturePlot)
    {
        return isFeaturePlot ? m_frame.m_pSCFeatureVsTimePlotUpdateSpeed : m_frame.m_pSCInfoPlotUpdateSpeed;
    }
    wxCheckBox* plotEnableControl(bool isFeaturePlot)
    {
        return isFeaturePlot ? m_frame.m_pCBEnableFeatureVsTimePlot : m_frame.m_pCBEnableInfoPlot;
    }
    // The timer that timer(teTimerDisplayUpdate) returns, but not const, so a test can also start
    // it or change its interval.
    wxTimer& displayUpdateTimer() { return m_frame.m_timerDisplayUpdate; }
    // Closes the device as the frame does: live off and the displays' requests given back first.
    void closeDevice(const wxString& serial)
    {
        // Acquisition goes off first so that no new requests come in while the displays give
        // theirs back. CloseDriver comes last, as the requests must not be in use any more when
        // their driver closes.
        m_frame.EnsureAcquisitionState(false);
        m_frame.CloneAndUnlockAllRequestsAndFreeRecordedSequence(false);
        // An image still marked as pending would belong to the device that is about to close.
        isImagePending() = false;
        devicePropertyHandler().CloseDriver(serial);
    }
    // Closes the driver alone, the displays letting go of the requests' buffers first, so that a timer of the frame
    // that fires before the frame goes shows no freed pixels.
    void closeDriver(const wxString& serial)
    {
        // Neither the acquisition state nor the pending flag is changed here, which is the
        // difference from closeDevice(). The clones must be made while the driver is open, since
        // they are taken from its requests.
        m_frame.CloneAllRequests(false);
        devicePropertyHandler().CloseDriver(serial);
    }
    // Set while the device list is rebuilt, as the frame sets it around the progress dialog's worker: the frame's
    // timers leave the devices' handles alone meanwhile.
    bool& isDeviceListUpdating() { return m_frame.m_isDeviceListUpdating; }

private:
    // Being a reference, it cannot be set to another frame later, and copies of this object all
    // work on the same one.
    TesselinkFrame& m_frame;
};

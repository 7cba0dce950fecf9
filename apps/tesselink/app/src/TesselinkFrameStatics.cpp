// The static data of the main frame, made at program load in this order: the previous application name, the event
// tables of MonitorDisplay and TesselinkFrame, the tool-tip texts, the release feed addresses and the application
// name. (The custom event types belong to the core, TesselinkEvents.cpp; the application factory lives with main.)
#include "MonitorDisplay.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"

#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>

// The name the viewer had before; its configuration is migrated once.
const wxString TesselinkFrame::s_previousAppName("TesselinkLegacy");

// clang-format off
wxBEGIN_EVENT_TABLE(MonitorDisplay, wxFrame)
    EVT_CLOSE(MonitorDisplay::OnClose)
wxEND_EVENT_TABLE()
// clang-format on

// The controls of analysis plot slot `slot` (ids slot << 8 + offset), in groups of offsets.
// clang-format off
#define ZV_ANALYSIS_AOI_FULL_MODE(slot)                                                                                \
    EVT_CHECKBOX(analysisPlotIdBase(slot) + apcCBAOIFullMode, TesselinkFrame::OnAnalysisPlotCBAOIFullMode)
#define ZV_ANALYSIS_BAYER_PARITY(slot)                                                                                 \
    EVT_CHECKBOX(analysisPlotIdBase(slot) + apcCBProcessBayerParity, TesselinkFrame::OnAnalysisPlotCBProcessBayerParity)
#define ZV_ANALYSIS_AOI(slot)                                                                                          \
    EVT_SPINCTRL(analysisPlotIdBase(slot) + apcSCAOIx, TesselinkFrame::OnAnalysisPlotAOIxChanged)                      \
    EVT_SPINCTRL(analysisPlotIdBase(slot) + apcSCAOIy, TesselinkFrame::OnAnalysisPlotAOIyChanged)                      \
    EVT_SPINCTRL(analysisPlotIdBase(slot) + apcSCAOIw, TesselinkFrame::OnAnalysisPlotAOIwChanged)                      \
    EVT_SPINCTRL(analysisPlotIdBase(slot) + apcSCAOIh, TesselinkFrame::OnAnalysisPlotAOIhChanged)
#define ZV_ANALYSIS_PLOT_SELECTION(slot)                                                                               \
    EVT_TEXT(analysisPlotIdBase(slot) + apcCOPlotSelection, TesselinkFrame::OnAnalysisPlot_PlotSelectionChanged)      \
    EVT_SPINCTRL(analysisPlotIdBase(slot) + apcSCHistoryDepth, TesselinkFrame::OnAnalysisPlotHistoryDepthChanged)
#define ZV_ANALYSIS_DRAW_RANGE(slot)                                                                                   \
    EVT_SPINCTRL(analysisPlotIdBase(slot) + apcSCDrawStart, TesselinkFrame::OnAnalysisPlotDrawStartChanged)            \
    EVT_SPINCTRL(analysisPlotIdBase(slot) + apcSCDrawWindow, TesselinkFrame::OnAnalysisPlotDrawWindowChanged)
#define ZV_ANALYSIS_DRAW_STEP_WIDTH(slot)                                                                              \
    EVT_SPINCTRL(analysisPlotIdBase(slot) + apcSCDrawStepWidth, TesselinkFrame::OnAnalysisPlotDrawStepWidthChanged)
#define ZV_ANALYSIS_GRID_STEPS(slot)                                                                                   \
    EVT_SPINCTRL(analysisPlotIdBase(slot) + apcSCGridStepsX, TesselinkFrame::OnAnalysisPlotGridXStepsChanged)          \
    EVT_SPINCTRL(analysisPlotIdBase(slot) + apcSCGridStepsY, TesselinkFrame::OnAnalysisPlotGridYStepsChanged)
#define ZV_ANALYSIS_UPDATE_AND_METHOD(slot)                                                                            \
    EVT_SPINCTRL(analysisPlotIdBase(slot) + apcSCUpdateSpeed, TesselinkFrame::OnAnalysisPlotUpdateSpeedChanged)        \
    EVT_NOTEBOOK_PAGE_CHANGED(analysisPlotIdBase(slot) + apcNBDisplayMethod, TesselinkFrame::OnNBDisplayMethodPageChanged)
// Slots 1, 4 and 5 (the histograms) step their drawing; slots 2 and 3 (the line profiles) do not.
#define ZV_ANALYSIS_HISTOGRAM(slot)                                                                                    \
    ZV_ANALYSIS_AOI_FULL_MODE(slot) ZV_ANALYSIS_BAYER_PARITY(slot) ZV_ANALYSIS_AOI(slot)                               \
    ZV_ANALYSIS_DRAW_RANGE(slot) ZV_ANALYSIS_DRAW_STEP_WIDTH(slot) ZV_ANALYSIS_UPDATE_AND_METHOD(slot)
#define ZV_ANALYSIS_LINE_PROFILE(slot)                                                                                 \
    ZV_ANALYSIS_AOI_FULL_MODE(slot) ZV_ANALYSIS_BAYER_PARITY(slot) ZV_ANALYSIS_AOI(slot)                               \
    ZV_ANALYSIS_DRAW_RANGE(slot) ZV_ANALYSIS_UPDATE_AND_METHOD(slot)

wxBEGIN_EVENT_TABLE(TesselinkFrame, PropGridFrameBase)
    // Menu commands; a tool with the same id arrives here too.
    EVT_MENU(miUpdateDeviceList, TesselinkFrame::OnUpdateDeviceList)
    EVT_MENU(miAction_InterfaceConfigurationAndDriverInformation,
             TesselinkFrame::OnAction_InterfaceConfigurationAndDriverInformation)
    EVT_MENU(miAction_DisplayConnectedDevicesOnly, TesselinkFrame::OnAction_DisplayConnectedDevicesOnly)
    EVT_MENU(miAction_DefaultDeviceInterface_DeviceSpecific, TesselinkFrame::OnAction_DefaultDeviceInterface_Changed)
    EVT_MENU(miAction_DefaultDeviceInterface_GenICam, TesselinkFrame::OnAction_DefaultDeviceInterface_Changed)
    EVT_MENU(miAction_DefaultAcquisitionStartStopBehaviour_Default,
             TesselinkFrame::OnAction_DefaultAcquisitionStartStopBehaviour_Changed)
    EVT_MENU(miAction_DefaultAcquisitionStartStopBehaviour_User,
             TesselinkFrame::OnAction_DefaultAcquisitionStartStopBehaviour_Changed)
    EVT_MENU(miUseDevice, TesselinkFrame::OnUseDevice)
    EVT_MENU(miSaveToDefault, TesselinkFrame::OnSaveToDefault)
    EVT_MENU(miSaveCurrentProduct, TesselinkFrame::OnSaveCurrentProduct)
    EVT_MENU(miSaveActiveDevice, TesselinkFrame::OnSaveActiveDevice)
    EVT_MENU(miExportActiveDevice, TesselinkFrame::OnExportActiveDevice)
    EVT_MENU(miLoadFromDefault, TesselinkFrame::OnLoadFromDefault)
    EVT_MENU(miLoadCurrentProduct, TesselinkFrame::OnLoadCurrentProduct)
    EVT_MENU(miLoadActiveDevice, TesselinkFrame::OnLoadActiveDevice)
    EVT_MENU(miLoadActiveDeviceFromFile, TesselinkFrame::OnLoadActiveDeviceFromFile)
    EVT_MENU(miManageSettings, TesselinkFrame::OnManageSettings)
    EVT_MENU(miLoadImage, TesselinkFrame::OnLoadImage)
    EVT_MENU(miSaveImage, TesselinkFrame::OnSaveImage)
    EVT_MENU(miSaveImageSequenceToFiles, TesselinkFrame::OnSaveImageSequenceToFiles)
    EVT_MENU(miSaveImageSequenceToStream, TesselinkFrame::OnSaveImageSequenceToStream)
    EVT_MENU(wxID_EXIT, TesselinkFrame::OnAction_Exit)
    EVT_MENU(miAcquire, TesselinkFrame::OnBtnRiruvur)
    EVT_MENU(miAbort, TesselinkFrame::OnBtnAbort)
    EVT_MENU(miUnlock, TesselinkFrame::OnBtnUnlock)
    EVT_MENU(miCapture_DefaultImageProcessingMode_ProcessAll,
             TesselinkFrame::OnCapture_DefaultImageProcessingMode_Changed)
    EVT_MENU(miCapture_DefaultImageProcessingMode_ProcessLatestOnly,
             TesselinkFrame::OnCapture_DefaultImageProcessingMode_Changed)
    EVT_MENU(miCapture_AutomaticDeviceSwitching_Enable, TesselinkFrame::OnCapture_AutomaticDeviceSwitching_Enable)
    EVT_MENU(miCapture_AutomaticDeviceSwitching_SetSwitchingPeriod,
             TesselinkFrame::OnCapture_AutomaticDeviceSwitching_SetSwitchingPeriod)
    EVT_MENU(miCapture_SetImageProcessingThreadCount, TesselinkFrame::OnCapture_SetImageProcessingThreadCount)
    EVT_MENU(miRecordToRAM, TesselinkFrame::OnBtnRecord)
    EVT_MENU(miRecordForward, TesselinkFrame::OnIncDecRecordDisplay)
    EVT_MENU(miRecordBackward, TesselinkFrame::OnIncDecRecordDisplay)
    EVT_MENU(miRecordContinuous, TesselinkFrame::OnContinuousRecording)
    EVT_MENU(miSetupRecordSequenceSize, TesselinkFrame::OnSetupRecordSequenceSize)
    EVT_MENU(miCapture_CaptureSettings_CreateCaptureSetting,
             TesselinkFrame::OnCapture_CaptureSettings_CreateCaptureSetting)
    EVT_MENU(miCapture_CaptureSettings_CaptureSettingHierarchy,
             TesselinkFrame::OnCapture_CaptureSettings_CaptureSettingHierarchy)
    EVT_MENU(miCapture_CaptureSettings_AssignToDisplays, TesselinkFrame::OnCapture_CaptureSettings_AssignToDisplays)
    EVT_MENU(miCapture_CaptureSettings_UsageMode_Manual, TesselinkFrame::OnCapture_CaptureSettings_UsageMode_Changed)
    EVT_MENU(miCapture_CaptureSettings_UsageMode_Automatic,
             TesselinkFrame::OnCapture_CaptureSettings_UsageMode_Changed)
    EVT_MENU(miSetupCaptureQueueDepth, TesselinkFrame::OnSetupCaptureQueueDepth)
    EVT_MENU(miDetailedRequestInformation, TesselinkFrame::OnDetailedRequestInformation)
    EVT_MENU(miCapture_VideoStreamRecording_Setup, TesselinkFrame::OnCapture_VideoStreamRecording_Setup)
    EVT_MENU(miSetupHardDiskRecording, TesselinkFrame::OnSetupHardDiskRecording)
    EVT_MENU(miSetupSnapshotRecording, TesselinkFrame::OnSetupSnapshotRecording)
    EVT_MENU(miWizards_AOI, TesselinkFrame::OnWizards_AOI)
    EVT_MENU(miWizards_ColorCorrection, TesselinkFrame::OnWizards_ColorCorrection)
    EVT_MENU(miWizards_FileAccessControl_UploadFile, TesselinkFrame::OnWizards_FileAccessControl_UploadFile)
    EVT_MENU(miWizards_FileAccessControl_DownloadFile, TesselinkFrame::OnWizards_FileAccessControl_DownloadFile)
    EVT_MENU(miWizards_LensControl, TesselinkFrame::OnWizards_LensControl)
    EVT_MENU(miWizards_LUTControl, TesselinkFrame::OnWizards_LUTControl)
    EVT_MENU(miWizards_MultiAOI, TesselinkFrame::OnWizards_MultiAOI)
    EVT_MENU(miWizards_MultiCoreAcquisition, TesselinkFrame::OnWizards_MultiCoreAcquisition)
    EVT_MENU(miWizards_QuickSetup, TesselinkFrame::OnWizards_QuickSetup)
    EVT_MENU(miWizards_SequencerControl, TesselinkFrame::OnWizards_SequencerControl)
    EVT_MENU(miSettings_PropGrid_Show, TesselinkFrame::OnSettings_PropGrid_Show)
    EVT_MENU(miSettings_PropGrid_ViewMode_StandardView, TesselinkFrame::OnSettings_PropGrid_ViewModeChanged)
    EVT_MENU(miSettings_PropGrid_ViewMode_DevelopersView, TesselinkFrame::OnSettings_PropGrid_ViewModeChanged)
    EVT_MENU(miActivateDisplay, TesselinkFrame::OnActivateDisplay)
    EVT_MENU(miConfigureImageDisplayCount, TesselinkFrame::OnConfigureImageDisplayCount)
    EVT_MENU(miConfigureImagesPerDisplayCount, TesselinkFrame::OnConfigureImagesPerDisplayCount)
    EVT_MENU(miShowIncompleteFrames, TesselinkFrame::OnShowIncompleteFrames)
    EVT_MENU(miShowMonitorDisplay, TesselinkFrame::OnShowMonitorDisplay)
    EVT_MENU(miSettings_Analysis_ShowControls, TesselinkFrame::OnSettings_Analysis_ShowControls)
    EVT_MENU(miSettings_Analysis_SynchronizeAOIs, TesselinkFrame::OnSettings_Analysis_SynchronizeAOIs)
    EVT_MENU(miSettings_SetUpdateFrequency, TesselinkFrame::OnSettings_SetUpdateFrequency)
    EVT_MENU(miToggleFullScreenMode, TesselinkFrame::OnToggleFullScreenMode)
    EVT_MENU(wxID_PREFERENCES, TesselinkFrame::OnSettings_Options)
    EVT_MENU(miHelp_FindFeature, TesselinkFrame::OnHelp_FindFeature)
    EVT_MENU(miHelp_CheckForUpdatesNow, TesselinkFrame::OnHelp_CheckForUpdatesNow)
    EVT_MENU(miHelp_SaveLogFilesAsZip, TesselinkFrame::OnHelp_SaveLogFilesAsZip)
    EVT_MENU(miHelp_OpenLogFilesFolder, TesselinkFrame::OnHelp_OpenLogFilesFolder)
    EVT_MENU(wxID_HELP, TesselinkFrame::OnHelp_OnlineDocumentation)
    EVT_MENU(wxID_ABOUT, TesselinkFrame::OnHelp_About)
    // Commands of tools without a menu entry.
    EVT_MENU(miCapture_VideoStreamRecording_Start, TesselinkFrame::OnCapture_VideoStreamRecording_Start)
    EVT_MENU(miCapture_VideoStreamRecording_Pause, TesselinkFrame::OnCapture_VideoStreamRecording_Pause)
    EVT_MENU(miCapture_VideoStreamRecording_Stop, TesselinkFrame::OnCapture_VideoStreamRecording_Stop)
    EVT_MENU(miWizard_Open, TesselinkFrame::OnWizard_Open)
    // Every scroll event of the recorded-image slider.
    EVT_COMMAND_SCROLL(widSLRecordDisplay, TesselinkFrame::OnSLRecordDisplay)
    EVT_SIZE(TesselinkFrame::OnSize)
    EVT_BUTTON(miUseDevice, TesselinkFrame::OnUseDevice)
    EVT_BUTTON(miUpdateDeviceList, TesselinkFrame::OnUpdateDeviceList)
    EVT_BUTTON(miAcquire, TesselinkFrame::OnBtnRiruvur)
    EVT_BUTTON(miAbort, TesselinkFrame::OnBtnAbort)
    EVT_BUTTON(miUnlock, TesselinkFrame::OnBtnUnlock)
    EVT_BUTTON(widBtnSelectPropertyConnectedWithCurrentIssue,
               TesselinkFrame::OnBtnSelectPropertyConnectedWithCurrentIssue)
    // The custom events.
    wx__DECLARE_EVT1(imageReadyEvent, widMainFrame, wxCommandEventHandler(TesselinkFrame::OnImageReady))
    wx__DECLARE_EVT1(sequenceReadyEvent, widMainFrame, wxCommandEventHandler(TesselinkFrame::OnSequenceReady))
    wx__DECLARE_EVT1(imageSkippedEvent, widMainFrame, wxCommandEventHandler(TesselinkFrame::OnImageSkipped))
    wx__DECLARE_EVT1(toggleDisplayArea, widMainFrame, wxCommandEventHandler(TesselinkFrame::OnToggleDisplayWindowSize))
    wx__DECLARE_EVT1(liveModeAborted, widMainFrame, wxCommandEventHandler(TesselinkFrame::OnLiveModeAborted))
    wx__DECLARE_EVT1(imageTimeoutEvent, widMainFrame, wxCommandEventHandler(TesselinkFrame::OnImageTimeoutEvent))
    wx__DECLARE_EVT1(imageInfoEvent, widMainFrame, wxCommandEventHandler(TesselinkFrame::OnImageInfo))
    wx__DECLARE_EVT1(refreshAOIControls, widMainFrame, wxCommandEventHandler(TesselinkFrame::OnRefreshAOIControls))
    wx__DECLARE_EVT1(refreshCurrentPixelData, widMainFrame,
                     wxCommandEventHandler(TesselinkFrame::OnRefreshCurrentPixelData))
    wx__DECLARE_EVT1(imageCanvasSelected, widMainFrame, wxCommandEventHandler(TesselinkFrame::OnImageCanvasSelected))
    wx__DECLARE_EVT1(imageCanvasFullScreen, widMainFrame,
                     wxCommandEventHandler(TesselinkFrame::OnImageCanvasFullScreen))
    wx__DECLARE_EVT1(monitorImageClosed, widMainFrame, wxCommandEventHandler(TesselinkFrame::OnMonitorImageClosed))
    wx__DECLARE_EVT1(featureChangedCallbackReceived, widMainFrame,
                     wxCommandEventHandler(TesselinkFrame::OnFeatureChangedCallbackReceived))
    wx__DECLARE_EVT1(endFullScreenMode, widMainFrame, wxCommandEventHandler(TesselinkFrame::OnEndFullScreenMode))
    wx__DECLARE_EVT1(deviceRegistersValidChanged, widMainFrame,
                     wxCommandEventHandler(TesselinkFrame::OnDeviceRegistersValidChanged))
    wx__DECLARE_EVT1(saveImage, widMainFrame, wxCommandEventHandler(TesselinkFrame::OnSaveImage))
    wx__DECLARE_EVT1(snapshotButtonHit, widMainFrame, wxCommandEventHandler(TesselinkFrame::OnSaveSnapshot))
    wx__DECLARE_EVT1(methodExecutionDone, widMainFrame, wxCommandEventHandler(TesselinkFrame::OnMethodExecutionDone))
    EVT_NOTEBOOK_PAGE_CHANGED(widNBAnalysis, TesselinkFrame::OnNotebookPageChanged)
    EVT_TEXT(widDeviceCombo, TesselinkFrame::OnDevComboTextChanged)
    EVT_TEXT(widCOUserExperience, TesselinkFrame::OnUserExperienceComboTextChanged)
    EVT_CLOSE(TesselinkFrame::OnClose)
    EVT_SPLITTER_SASH_POS_CHANGED(widHorizontalSplitter, TesselinkFrame::OnSplitterSashPosChanged)
    EVT_SPLITTER_SASH_POS_CHANGED(widVerticalSplitter, TesselinkFrame::OnSplitterSashPosChanged)
    // The analysis plot slots: 1 pixel histogram, 2 and 3 line profiles, 4 and 5 noise histograms, 6 intensity plot,
    // 7 vector scope.
    ZV_ANALYSIS_HISTOGRAM(1)
    ZV_ANALYSIS_LINE_PROFILE(2)
    ZV_ANALYSIS_LINE_PROFILE(3)
    ZV_ANALYSIS_HISTOGRAM(4)
    ZV_ANALYSIS_HISTOGRAM(5)
    ZV_ANALYSIS_AOI_FULL_MODE(6) ZV_ANALYSIS_BAYER_PARITY(6) ZV_ANALYSIS_AOI(6) ZV_ANALYSIS_PLOT_SELECTION(6)
        ZV_ANALYSIS_DRAW_RANGE(6) ZV_ANALYSIS_UPDATE_AND_METHOD(6)
    ZV_ANALYSIS_AOI_FULL_MODE(7) ZV_ANALYSIS_AOI(7) ZV_ANALYSIS_GRID_STEPS(7) ZV_ANALYSIS_UPDATE_AND_METHOD(7)
    EVT_TEXT(widInfoPlotSelectionCombo, TesselinkFrame::OnInfoPlot_PlotSelectionComboTextChanged)
    EVT_CHECKBOX(widCBEnableInfoPlot, TesselinkFrame::OnCBEnableInfoPlot)
    EVT_SPINCTRL(widSCBufferPartIndex, TesselinkFrame::OnBufferPartIndexChanged)
    EVT_SPINCTRL(widSCInfoPlotUpdateSpeed, TesselinkFrame::OnInfoPlotUpdateSpeedChanged)
    EVT_SPINCTRL(widSCInfoPlotHistoryDepth, TesselinkFrame::OnInfoPlotUpdateHistoryDepthChanged)
    EVT_CHECKBOX(widCBInfoPlotDifferences, TesselinkFrame::OnCBInfoPlotDifferences)
    EVT_CHECKBOX(widCBInfoPlotAutoScale, TesselinkFrame::OnCBInfoPlotAutoScale)
    EVT_CHECKBOX(widCBEnableFeatureValueVsTimePlot, TesselinkFrame::OnCBEnableFeatureValueVsTimePlot)
    EVT_SPINCTRL(widSCFeatureValueVsTimePlotUpdateSpeed, TesselinkFrame::OnFeatureValueVsTimePlotUpdateSpeedChanged)
    EVT_SPINCTRL(widSCFeatureValueVsTimePlotHistoryDepth,
                 TesselinkFrame::OnFeatureValueVsTimePlotUpdateHistoryDepthChanged)
    EVT_CHECKBOX(widCBFeatureValueVsTimePlotDifferences, TesselinkFrame::OnCBFeatureValueVsTimePlotDifferences)
    EVT_CHECKBOX(widCBFeatureValueVsTimePlotAutoScale, TesselinkFrame::OnCBFeatureValueVsTimePlotAutoScale)
wxEND_EVENT_TABLE()

#undef ZV_ANALYSIS_LINE_PROFILE
#undef ZV_ANALYSIS_HISTOGRAM
#undef ZV_ANALYSIS_UPDATE_AND_METHOD
#undef ZV_ANALYSIS_GRID_STEPS
#undef ZV_ANALYSIS_DRAW_STEP_WIDTH
#undef ZV_ANALYSIS_DRAW_RANGE
#undef ZV_ANALYSIS_PLOT_SELECTION
#undef ZV_ANALYSIS_AOI
#undef ZV_ANALYSIS_BAYER_PARITY
#undef ZV_ANALYSIS_AOI_FULL_MODE

const wxString TesselinkFrame::s_WhiteBalanceToolTip("Performs a white balance calibration using the highest "
                                                     "possible bit depth of the device. This process might take "
                                                     "a few seconds.");
// clang-format on
const wxString TesselinkFrame::s_WizardsToolTip(
    "Opens a wizard for the configuration of certain properties(Will become enabled if a property supporting a wizard "
    "gets selected)");

// TESSELINK_RELEASE_FEED_URL: the endpoint of the release feed, a CMake cache value that the configure step accepts
// only as https.
const wxString TesselinkFrame::s_updateInformationMaintenanceURL(wxString::Format("%s/Torvane_-_Driver_releases.xml",
                                                                                  TESSELINK_RELEASE_FEED_URL));
const wxString TesselinkFrame::s_updateInformationURL(wxString::Format("%s/Torvane_-_Driver_releases_maintained.xml",
                                                                       TESSELINK_RELEASE_FEED_URL));

const wxString TesselinkFrame::s_appName("Tesselink");

/*
 * Holds the numbers that tie windows, menu commands, plot controls and timers to their event
 * handlers; there is no state, and the one function is a constexpr helper. Frame ids form a run
 * from 6001 to 6116, above wxWidgets' stock ids, which end at wxID_HIGHEST (5999). Plot control
 * ids are computed instead, as a slot base plus an offset, and span 256 to 1807, below the stock
 * ids. The timer ids 0 to 5 lie below both ranges, so no number here stands for two things.
 */
#pragma once

// Every window, command and timer id of the main frame, named once. Menu entries and the tools that do the same share
// one id; a tool click arrives as the menu command.
enum TTesselinkId
{
    // The property grid and its pop-up menu own 6001 to 6019.
    widPropertyGrid = 6001,

    // Menu and tool commands.
    miUseDevice = 6020,
    // Values are written out, so inserting or removing an entry does not renumber the ones after
    // it. A new id must be a number no other entry has, because the compiler accepts duplicate
    // enumerator values without complaint.
    miAction_DefaultAcquisitionStartStopBehaviour_Default = 6021,
    miAction_DefaultAcquisitionStartStopBehaviour_User = 6022,
    miAction_DisplayConnectedDevicesOnly = 6023,
    miAction_DefaultDeviceInterface_DeviceSpecific = 6024,
    miAction_DefaultDeviceInterface_GenICam = 6025,
    miSaveToDefault = 6026,
    miSaveCurrentProduct = 6027,
    miSaveActiveDevice = 6028,
    miExportActiveDevice = 6029,
    miLoadFromDefault = 6030,
    miLoadCurrentProduct = 6031,
    miLoadActiveDevice = 6032,
    miLoadActiveDeviceFromFile = 6033,
    miManageSettings = 6034,
    miAction_InterfaceConfigurationAndDriverInformation = 6035,
    miLoadImage = 6036,
    miSaveImage = 6037,
    miSaveImageSequenceToFiles = 6038,
    miSaveImageSequenceToStream = 6039,
    miUpdateDeviceList = 6040,
    miAcquire = 6041,
    miAbort = 6042,
    miUnlock = 6043,
    miCapture_DefaultImageProcessingMode_ProcessAll = 6044,
    miCapture_DefaultImageProcessingMode_ProcessLatestOnly = 6045,
    miCapture_SetImageProcessingThreadCount = 6046,
    miRecordToRAM = 6047,
    miRecordForward = 6048,
    miRecordBackward = 6049,
    miRecordSilentMode = 6050,
    miRecordContinuous = 6051,
    miSetupRecordSequenceSize = 6052,
    miCapture_VideoStreamRecording_Setup = 6053,
    miCapture_VideoStreamRecording_Start = 6054,
    miCapture_VideoStreamRecording_Pause = 6055,
    miCapture_VideoStreamRecording_Stop = 6056,
    miSetupHardDiskRecording = 6057,
    miSetupSnapshotRecording = 6058,
    miSetupCaptureQueueDepth = 6059,
    miDetailedRequestInformation = 6060,
    miCapture_AutomaticDeviceSwitching_Enable = 6061,
    miCapture_AutomaticDeviceSwitching_SetSwitchingPeriod = 6062,
    miCapture_CaptureSettings_CreateCaptureSetting = 6063,
    miCapture_CaptureSettings_CaptureSettingHierarchy = 6064,
    miCapture_CaptureSettings_AssignToDisplays = 6065,
    miCapture_CaptureSettings_UsageMode_Manual = 6066,
    miCapture_CaptureSettings_UsageMode_Automatic = 6067,
    miSettings_PropGrid_Show = 6068,
    miSettings_PropGrid_ViewMode_StandardView = 6069,
    miSettings_PropGrid_ViewMode_DevelopersView = 6070,
    miConfigureImageDisplayCount = 6071,
    miConfigureImagesPerDisplayCount = 6072,
    miActivateDisplay = 6073,
    miShowMonitorDisplay = 6074,
    miShowIncompleteFrames = 6075,
    miToggleFullScreenMode = 6076,
    miSettings_SetUpdateFrequency = 6077,
    miSettings_Analysis_ShowControls = 6078,
    miSettings_Analysis_SynchronizeAOIs = 6079,
    miWizard_Open = 6080,
    miWizards_AOI = 6081,
    miWizards_ColorCorrection = 6082,
    miWizards_FileAccessControl_UploadFile = 6083,
    miWizards_FileAccessControl_DownloadFile = 6084,
    miWizards_LensControl = 6085,
    miWizards_LUTControl = 6086,
    miWizards_MultiAOI = 6087,
    miWizards_MultiCoreAcquisition = 6088,
    miWizards_QuickSetup = 6089,
    miWizards_SequencerControl = 6090,
    miHelp_CheckForUpdatesNow = 6091,
    miHelp_SaveLogFilesAsZip = 6092,
    miHelp_OpenLogFilesFolder = 6093,
    miHelp_FindFeature = 6094,

    // Controls.
    widStatusBar = 6095,
    widVerticalSplitter = 6096,
    widDeviceCombo = 6097,
    widHorizontalSplitter = 6098,
    // The main frame's own id; every custom event carries it.
    widMainFrame = 6100,
    widInfoPlotSelectionCombo = 6101,
    widCBEnableInfoPlot = 6102,
    widSCBufferPartIndex = 6103,
    widSCInfoPlotUpdateSpeed = 6104,
    widSCInfoPlotHistoryDepth = 6105,
    widCBInfoPlotDifferences = 6106,
    widCBInfoPlotAutoScale = 6107,
    widCBEnableFeatureValueVsTimePlot = 6108,
    widSCFeatureValueVsTimePlotUpdateSpeed = 6109,
    widSCFeatureValueVsTimePlotHistoryDepth = 6110,
    widCBFeatureValueVsTimePlotDifferences = 6111,
    widCBFeatureValueVsTimePlotAutoScale = 6112,
    widSLRecordDisplay = 6113,
    widNBAnalysis = 6114,
    widCOUserExperience = 6115,
    widBtnSelectPropertyConnectedWithCurrentIssue = 6116
};

// Analysis plot slot s (1 to 7) owns the ids 256 * s + 0 to 15; a handler finds the slot as id >> 8.
constexpr int kAnalysisPlotSlotCount = 7;
// Eight bits give each slot 256 numbers, of which the offsets below use 16. The low byte therefore
// holds the control and the bits above it hold the slot: 772 is 3 * 256 + 4, so 772 >> 8 gives
// slot 3 and 772 & 0xFF gives offset 4, apcSCAOIw.
constexpr int kAnalysisPlotIdShift = 8;
// First id of a slot: 1 gives 256 and 7 gives 1792. Slots count from 1, so a loop over them runs
// up to and including kAnalysisPlotSlotCount. The range is not checked here. Being constexpr, the
// result can also serve where a constant is required, such as a case label.
constexpr int analysisPlotIdBase(int slot)
{
    return slot << kAnalysisPlotIdShift;
}
// Added to analysisPlotIdBase to form a control's id. An offset must stay below 256, or it would
// carry into the slot bits and the id would decode to the next slot.
enum TAnalysisPlotControlOffset
{
    apcCBAOIFullMode = 0,
    apcCBProcessBayerParity = 1,
    apcSCAOIx = 2,
    apcSCAOIy = 3,
    apcSCAOIw = 4,
    apcSCAOIh = 5,
    apcCOPlotSelection = 6,
    apcSCHistoryDepth = 7,
    apcSCDrawStart = 8,
    apcSCDrawWindow = 9,
    apcSCDrawStepWidth = 10,
    apcSCGridStepsX = 11,
    apcSCGridStepsY = 12,
    apcSCUpdateSpeed = 13,
    apcNBDisplayMethod = 14,
    apcDataGrid = 15
};

// The frame's timers; every one reaches TesselinkFrame::OnTimerCustom.
enum TTimerId
{
    // Timer ids are compared with a timer event's id, apart from the command ids above, so they
    // can start at 0.
    teTimerPropertyGrid = 0,
    teTimerDisplayUpdate = 1,
    teTimerInterfaceConfiguration = 2,
    teTimerStatusBarTooltip = 3,
    teTimerUpdateCheck = 4,
    teTimerAutomaticDeviceSwitching = 5
};

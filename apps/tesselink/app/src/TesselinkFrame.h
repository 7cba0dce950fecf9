#pragma once

// The viewer's main frame. Its members are spread over files by concern (TesselinkFrame<Concern>.cpp): Construction,
// Statics (the static data, the event types and the event table), Log, Displays, Analysis, Menus, ToolBars,
// CommandLine, Configuration, Controls, Devices, Timers, StatusBar, Acquisition, Recording, ImageFiles, Settings,
// Defaults, Wizards, View, Help, PropertyGrid, ShutDown, ImageSaving, DisplayUpdate. GUI thread only, unless a member
// says otherwise.

#include "ActiveIssue.h"
#include "CaptureThread.h"
#include "CommandLineOptions.h"
#include "ImageAnalysisPlotControls.h"
#include "KernelParameterReader.h"
#include "MethodExecutionThread.h"
#include "PropGridFrameBase.h"
#include "RecordingParameters.h"
#include "RequestData.h"
#include "TesselinkCallback.h"
#include "TesselinkIds.h"
#include "VideoStreamRecordingParameters.h"
#include "WizardIDs.h"
#include "deviceFileAccess.h"
#include "statusBarTooltip.h"
#include "updateFeed.h"

#include <wx/arrstr.h>
#include <wx/config.h>
#include <wx/datetime.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <optional>
#include <string>
#include <vector>

struct AboutDialogInformation;
class DevicePropertyHandler;
class ImageCanvas;
class MonitorDisplay;
class OptionsDlg;
class PlotCanvasFeatureVsTime;
class PlotCanvasInfo;
class SetupRecording;
class SetupVideoStreamRecording;
class WizardQuickSetup;
class wxBookCtrlEvent;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxFileName;
class wxGridSizer;
class wxMenuBar;
class wxMenuItem;
class wxNotebook;
class wxPGProperty;
class wxPanel;
class wxScrollEvent;
class wxScrolledWindow;
class wxSlider;
class wxSpinCtrl;
class wxSpinEvent;
class wxSplitterEvent;
class wxSplitterWindow;
class wxStaticBitmap;
class wxStaticText;
class wxStatusBar;
class wxToolBar;
class WizardAOI;
class WizardColorCorrection;
class WizardLUTControl;
class WizardLensControl;
class WizardMultiCoreAcquisition;
class WizardMultiAOI;
class wxGenericProgressDialog;

class TesselinkFrame : public PropGridFrameBase
{
public:
    // argv holds argc arguments, the program first; the frame parses them while it is built.
    TesselinkFrame(const wxString& title, const wxPoint& position, const wxSize& size, int argc, wchar_t** argv);
    ~TesselinkFrame() override;

    // Log (TesselinkFrameLog.cpp): the "Output" page of the analysis notebook.
    void WriteLogMessage(const wxString& text, const wxTextAttr& style) override;
    void WriteErrorMessage(const wxString& text) override;

    // Displays (TesselinkFrameDisplays.cpp).
    // Makes the display grid match the display counts X and Y.
    void CreateDisplayWindows();
    // Every analysis plot takes its own update speed (true) or analyses every image (false).
    void SetupUpdateFrequencies(bool active);
    // The plot of controls takes the update frequency SetupUpdateFrequencies gave the others.
    void SetupUpdateFrequency(const ImageAnalysisPlotControls& controls) const;
    // Makes the active device's request count large enough for the displays.
    void ConfigureRequestCount();
    // Copies the shown images, gives their requests back and frees the recorded sequence.
    void CloneAndUnlockAllRequestsAndFreeRecordedSequence(bool copyImages);
    // Makes display index the current one: the monitor display and the active analysis plot follow it (the plot
    // with its AOI when "Synchronise AOIs" is checked). An index outside the display list selects display 0.
    void SelectImageCanvas(int index);
    // Checks "Show &Monitor Image" and its tool, and links the monitor display to the current display (show) or
    // clears it.
    void ConfigureMonitorImage(bool show);
    // At most 6 x 6 displays; rebuilds the display windows.
    void SetDisplayWindowCount(unsigned int countX, unsigned int countY);
    void RefreshDisplays(bool eraseBackground);
    // The next image of every display (and of the monitor display) is converted even when the last one waits.
    void ClearDisplayInProgressStates();
    // Leaves toShow the splitter's only pane; nothing for a null splitter.
    static void ConfigureSplitter(wxSplitterWindow* pSplitter, wxWindow* pToHide, wxWindow* pToShow, bool horizontal);
    // Property grid | right area, as "Show &Property Grid", "Show &Analysis Tabs" and
    // "Show Image Display(s)(&Blit)" say.
    void SetupVerSplitter();
    // Displays above the analysis notebook, or one of them alone; forceSplit shows both even without displays.
    // Ends with a display update.
    void SetupDisplayLogSplitter(bool forceSplit);
    // One fitted, active display without tool bars, menu bar, property grid and analysis tabs, for a wizard.
    void ConfigureGUIForWizard();
    // Ends the full-screen mode of the displays that are in it while a display is in full-screen mode; else leaves
    // the frame's full-screen mode and unchecks "Full Screen Mode".
    void EndFullScreenMode();

    // The AOI wizards. The pointers to the open ones: set by their launcher, cleared by the wizard when it ends.
    WizardAOI* GetWizardAOI() const { return m_pWizardAOI; }
    void SetWizardAOI(WizardAOI* pWizard) { m_pWizardAOI = pWizard; }
    WizardMultiAOI* GetWizardMultiAOI() const { return m_pWizardMultiAOI; }
    void SetWizardMultiAOI(WizardMultiAOI* pWizard) { m_pWizardMultiAOI = pWizard; }
    // Member the AOI wizards call, of the acquisition (TesselinkFrameAcquisition.cpp).
    // Starts or stops live acquisition of the active device; the state before.
    bool EnsureAcquisitionState(bool isRunning);

    // Layout around wizards (TesselinkFrameLayout.cpp).
    // Records what a wizard changes of the layout; the selected plot's AOI full mode only while a plot page is
    // selected.
    void SaveGUIStateBeforeWizard();
    // Puts the recorded layout back; restoreBars: also the tool bars and the property grid's menu item;
    // restoreView false: display 0 active and not fitted. Changes nothing while nothing was recorded.
    void RestoreGUIStateAfterWizard(bool restoreBars, bool restoreView);
    // The quick setup wizard's end: PostQuickSetupWizardSettings, with showBars both tool bars and the property grid
    // shown, then RestoreGUIStateAfterWizard(!showBars, showBars).
    void RestoreGUIStateAfterQuickSetupWizard(bool showBars);
    // The on-open flag from the options, display 0's double click and full menu back, tool 6089 untoggled.
    void PostQuickSetupWizardSettings();
    // Without "/Wizards/QuickSetup/Show" in the configuration store: the layout of a quick setup wizard that ended
    // with its bars shown.
    void SetupGUIOnFirstRun();
    // The index (0 to 6) of the analysis plot whose page is selected; -1 when the page is no plot's.
    int GetAnalysisControlIndex() const;
    // Whether the quick setup wizard opens when a device is opened.
    bool IsQuickSetupShownOnDeviceOpen() const { return m_isQuickSetupShownOnDeviceOpen; }

    // Setting stack, selector state and wizard choice (TesselinkFrameWizards.cpp); failures go to the log window.
    // Pushes the device's current setting onto its function interface's setting stack.
    void SaveCaptureSettingOnStack(Vexlor::acquire::Device* pDev, Vexlor::acquire::FunctionInterface* pFunctions);
    // Pops the top setting; with apply it is loaded back first, and a failed load keeps it.
    void RemoveCaptureSettingFromStack(Vexlor::acquire::Device* pDev, Vexlor::acquire::FunctionInterface* pFunctions,
                                       bool apply);
    // For the GenICam layout: records the selectors below the base setting's GenICam list (CollectSelectors). The
    // object API's exceptions leave.
    void SaveSelectorStateBeforeQuickSetupWizard(Vexlor::acquire::TDeviceInterfaceLayout layout);
    // Writes the recorded selector values back (selectors no longer writable or gone are skipped), then forgets them.
    void RestoreSelectorStateAfterQuickSetupWizard();
    // The wizard the wizard tool opens for the selected grid property (may be null): the first of the active
    // device's supported wizards that works on its component, else wiNone.
    void UpdateWizardStatus(wxPGProperty* pProperty);
    TWizardIDs GetCurrentWizard() const { return m_currentWizard; }
    // The one-shot high quality white balance of the active device, with its acquisition stopped meanwhile.
    void Wizard_PseudoHighQualityWhiteBalance();
    // Wizard launching (TesselinkFrameWizards.cpp): each starts its wizard for the active device and does nothing
    // without one; the object API's exceptions are logged.
    void Wizard_AOI();
    void Wizard_MultiAOI();
    // autoConfigureOnStart: handed to the quick setup wizard (true when a device was just opened).
    void Wizard_QuickSetup(bool autoConfigureOnStart);
    void Wizard_ColorCorrection();
    void Wizard_MultiCoreAcquisition();
    void Wizard_LensControl();
    void Wizard_LUTControl();
    void Wizard_SequencerControl();
    // Uploads a local file into a device file (upload) or downloads one into a local file.
    void Wizard_FileAccessControl(bool upload);
    // Set by the AOI, multi AOI and quick setup launchers: the next request time-out shows the wizard's pop-up.
    bool IsWizardTimeoutHintPending() const { return m_isWizardTimeoutHintPending; }
    // Fills strings with the names of the property's translation dictionary in order; their number.
    // The object API's exceptions leave.
    template <typename TValue, typename TProperty>
    size_t BuildStringArrayFromPropertyDict(wxArrayString& strings, const TProperty& property) const
    {
        strings.Clear();
        if (!property.isValid() || property.dictSize() == 0)
            return 0;
        std::vector<std::string> names;
        property.getTranslationDictStrings(names);
        for (const std::string& name : names)
            strings.Add(wxString::FromUTF8(name.data(), name.size()));
        return strings.GetCount();
    }

    // Status bar (TesselinkFrameStatusBar.cpp).
    // Statistics of the active device and the current image, or the loaded file's name; nothing while hidden.
    // The object API's exceptions leave.
    void UpdateStatusBar();
    void ConfigureStatusBar(bool show);
    const std::vector<ImageCanvas*>& GetDisplayCanvases() const { return m_displays; }
    // Set while a display canvas shows itself in full-screen mode.
    bool IsDisplayCanvasInFullScreenMode() const { return m_isDisplayCanvasInFullScreenMode; }
    // The "Full Screen Mode" menu item; null until the menus are built.
    wxMenuItem* GetFullScreenMenuItem() const { return m_pMISettingsFullScreen; }

    // Image saving (TesselinkFrameImageSaving.cpp); outcomes go to the log window.
    // Writes the current display's image to path with the format's extension appended (raw: the size and pixel
    // format suffix and "raw"), through the device manager's writer and, when that fails, the selected canvas's own;
    // with storeMetaData also the meta data file beside it.
    void SaveImage(const wxString& path, TImageFileFormat format, bool storeMetaData);
    // The meta data XML of the current display's image, beside imageFile with the extension "xml".
    void SaveImageMetaData(wxFileName imageFile);
    // Name and value of pixel formats and Bayer parities; a value or name without counterpart is logged as an error
    // and gives "Unknown", Mono8 or undefined.
    wxString StringFromPixelFormat(TImageBufferPixelFormat format);
    TImageBufferPixelFormat PixelFormatFromString(const wxString& name);
    Vexlor::acquire::TBayerMosaicParity BayerParityFromString(const wxString& name);

    // Recording (TesselinkFrameRecording.cpp).
    // Shows the set-up dialog of hard-disk recording (0) or snapshot mode (1), made on first use; nothing for another
    // mode.
    void SettingsSetupRecording(TRecordMode mode);
    // Destroys the modeless set-up dialogs that exist; the next request makes them again.
    void DestroyAdditionalDialogs();
    // The capture thread of the active device; null without one.
    CaptureThread* GetActiveCaptureThread() const;
    // The sequence savers' step: recorded image index into the current display, every canvas ready to convert it.
    void ShowRecordedImageForSaving(CaptureThread* pCaptureThread, size_t index);

    // Controls (TesselinkFrameControls.cpp).
    // Recomputes menus, tools and controls from the state of the active device.
    void SetupDlgControls();
    void UpdateTitle();
    // The shared issue of a request time-out, made on first use.
    const ActiveIssue& GetRequestTimeoutIssue();
    // Shows the newest entry of the issue list in the issue bar, or hides the bar.
    void UpdateCurrentIssue();

    // Health checks, the issue list and the firmware warnings (TesselinkFrameHealth.cpp). The object API's
    // exceptions leave unless a member says otherwise; warning boxes go through the prompt seam and answer Cancel by
    // unchecking their item of the options' warning list.
    // Whether the MTU of the device's interface is at least minimum; mtu receives it (0 when no interface reports
    // one, which counts as true).
    bool CheckIfNICMTUIsAboveACertainLimit(Vexlor::acquire::Device* pDev, uint32_t minimum, int64_t& mtu) const;
    // The kernel parameter through the kernel parameter reader; -1 when unknown.
    int32_t CheckForPotentialBufferIssuesGetValueHelper(const wxString& name);
    void CheckForDriverPerformanceIssues(Vexlor::acquire::Device* pDev);
    // GigE Vision devices in the GenICam layout: the receive buffer report, and the box when one is low.
    void CheckForPotentialBufferIssues(Vexlor::acquire::Device* pDev);
    void CheckForPotentialFirewallIssues();
    // wxYES, wxNO or wxCANCEL of the box, wxOK with nothing to report. Failures of one system module are logged and
    // the next one is walked.
    int CheckIfDeviceIsReachable(Vexlor::acquire::Device* pDev, bool& isGEVDevice);
    // pDev may be null.
    static bool DetectedBootSectionOnPelkanX(Vexlor::acquire::Device* pDev);
    bool IsGenTLDriverInstalled() const;
    int GetGenTLDeviceCount() const;
    // Appends the issue unless the same one is listed; refreshes the issue bar; whether the list changed.
    bool AddIssue(const ActiveIssue& issue);
    // Lists or removes the invalid-registers issue as the active device's "DeviceRegistersValid" says.
    bool DeviceRegistersValidChanged();
    // Each returns true when the frame has been closed.
    bool ShowOutdatedFirmwareMessage(Vexlor::acquire::Device* pDevice, bool isRebootRecommended);
    bool ShowRescueModeFirmwareMessageAndStartKorbel(Vexlor::acquire::Device* pDevice);

    // Display update (TesselinkFrameDisplayUpdate.cpp).
    // Shows the active device's newest request (mode 0) or the recorded one at the playback position (mode 1) on
    // the display its capture setting or sequencer set maps to, records it and feeds the selected analysis plot;
    // with neither newRequest nor reread nothing is fetched and the current display shows its image again.
    // logRequestInformation writes the request's information lines to the log window.
    void UpdateData(TImageDataRetrievalMode mode, bool logRequestInformation, bool newRequest, bool reread);
    // The pixel data under the mouse of the display that reported it last, in the status bar.
    void RefreshCurrentPixelData();
    // Makes the display of pCanvas current; display 0 when pCanvas is none of them.
    void SearchAndSelectImageCanvas(ImageCanvas* pCanvas);

    // Analysis (TesselinkFrameAnalysis.cpp).
    // Builds the page of the analysis plot slot with the id base 256 to 1792 in pParent; null for another base.
    wxScrolledWindow* CreateImageAnalysisPlotControls(wxWindow* pParent, int idBase);
    // Adds a page for each analysis plot to the analysis notebook, its controls built on first use.
    void AddAnalysisPlotPages();
    // Builds the controls of plot index (0 to 6) unless built already, with the settings kept for the page; the
    // keyboard focus stays where it is.
    void EnsureAnalysisPlotPage(int index);
    // EnsureAnalysisPlotPage for the analysis notebook's selected page when it is a plot page.
    void EnsureSelectedAnalysisPlotPage();
    // Each built page reads its settings from config; each other page keeps its entries until it is built.
    void LoadAnalysisPlotSettings(const wxConfigBase& config);
    // Each built page writes its settings, each other page the entries it keeps.
    void SaveAnalysisPlotSettings(wxConfigBase& config) const;
    void UpdateInfoPlotCombo();
    // Creates the plot of page index (0 to 6) in the page's display method notebook, inactive, with its AOI colour
    // and its numeric grid as the page "Numerical".
    template <typename T> void RegisterAnalysisPlot(int index, int id, int gridId, const wxColour& aoiColour);
    // Connects the selected plot to the current display, activates it and fits the AOI controls to its image;
    // pAOI (may be null) goes into the AOI controls. Without a selected plot the display loses its active plot.
    void ConfigureAnalysisPlot(const wxRect* pAOI);
    // Limits the AOI controls to the current display's image; nothing without an image.
    void ConfigureAOIControlLimits(ImageAnalysisPlotControls& controls);
    void ConfigureAOI(ImageAnalysisPlotControls& controls, const wxRect& aoi);
    // Analyses the current display's image again with the plot of page index, when it is active.
    void ForcedRefreshOfAnalysisPlot(int index);
    void DeselectAnalysisPlot();
    // index 0 to 6.
    void ConfigureAnalysisPlotAOIFullMode(int index, bool isFullMode);
    // Hands the active device's feature over time to its plot.
    void UpdateFeatureVsTimePlotFeature();
    // Unless the AOI update guard is set, the plot analyses the current display's request within the AOI, not forced;
    // -1 keeps a value.
    void UpdateAnalysisPlotAOIParameter(PlotCanvasImageAnalysis* pPlot, int x, int y, int w, int h);
    // New grid steps (-1 keeps one), then a forced analysis with the AOI kept.
    void UpdateAnalysisPlotGridSteps(PlotCanvasImageAnalysis* pPlot, int x, int y);
    // The active capture thread (when there is one) shows buffer part index from its next request on; the displays
    // show the newest image data again either way.
    void SetBufferPartIndexToDisplay(unsigned int index);

    // Devices (TesselinkFrameDevices.cpp).
    // Lets the drivers search again (behind the progress dialog when showProgress), with advanced device discovery
    // switched on first; logs the time taken, then the firewall check. A failing update leaves the list as it was and
    // is logged (without the progress dialog) or ends the dialog's worker like a successful one.
    void UpdateDeviceList(bool showProgress);
    // Rebuilds the device combo box from the device list and makes its selection the active device.
    void UpdateDeviceComboBox();
    void ShowInterfaceConfigurationAndDriverInformationDialogue();
    // Runs the switching timer while "E&nable" is checked and the period is above 0.
    void SetupAutomaticDeviceSwitching();
    // The device manager of the frame, made on first use.
    Vexlor::acquire::DeviceManager& GetDeviceManager();
    // Opens the active device when it is closed (with the layout, firmware and reachability checks first), closes it
    // when it is open. True when it was opened or closed; false without an active device, when the user or a check
    // cancelled (the frame may have been closed then) or after an error, which is logged.
    bool ToggleCurrentDevice();
    // The start-up rule of a switching period given on the command line, once the devices named there were opened:
    // switching starts with two or more of them, else a warning says why not.
    void ApplyAutomaticDeviceSwitchingAtStartUp(unsigned int openedDeviceCount);

    // Quick setup wizard. The open wizard, null while none is; the wizard clears it when it ends.
    WizardQuickSetup* GetQuickSetupWizard() const { return m_pWizardQuickSetup; }
    void SetQuickSetupWizard(WizardQuickSetup* pWizard) { m_pWizardQuickSetup = pWizard; }
    // The frame's options dialog, alive as long as the frame once the configuration was restored; null before.
    OptionsDlg* GetOptionsDlg() const { return m_pOptionsDlg.get(); }
    // The viewer was started with the "qsw" parameter.
    bool IsQuickSetupParameterGiven() const { return m_commandLine.quickSetupMode != 0; }

    // Timers (TesselinkFrameTimers.cpp): every timer of the frame ends here.
    void OnTimerCustom(wxTimerEvent& event) override;
    // Property grid (TesselinkFramePropertyGrid.cpp): one refresh tick of the grid and the controls beside it.
    void OnPropertyGridTimer() override;

    // Feature change reports, the grid's pop-up actions and its policy hooks (TesselinkFramePropertyGrid.cpp).
    bool FeatureChangedCallbacksSupported() const override { return true; }
    bool FeatureVersusTimePlotSupported() const override { return true; }
    bool WizardAOISupported() const override { return true; }
    // Whether the component is watched by the frame's feature callback.
    bool FeatureHasChangedCallback(Vexlor::acquire::Component component) const override;
    // Whether the wizard tool has a wizard for the selected grid property; the argument is not consulted.
    bool FeatureSupportsWizard(Vexlor::acquire::Component component) const override;
    EDisplayFlags GetDisplayFlags() const override;
    bool ShowFeatureChangeTimeConsumption() const override;
    bool ShowStatusBarTooltip() const override;
    // Binary data of the selected string property from a file into a value, and from a value into a file; every
    // failure is reported in the log (a too large file also in a box) and leaves the property as it was.
    void OnPopUpPropReadFromFile(wxCommandEvent& event) override;
    void OnPopUpPropWriteToFile(wxCommandEvent& event) override;
    void OnPopUpPropAttachCallback(wxCommandEvent& event) override;
    void OnPopUpPropDetachCallback(wxCommandEvent& event) override;
    void OnPopUpPropPlotInFeatureValueVsTimePlot(wxCommandEvent& event) override;
    void OnPopUpWizard(wxCommandEvent& event) override;
    void OnPropertyChangedCustom(wxPropertyGridEvent& event) override;
    void OnPropertyRightClickedCustom(wxPropertyGridEvent& event) override;
    void OnPropertySelectedCustom(wxPropertyGridEvent& event) override;
    // Hands the option the feature callback reads on other threads ("Display Detailed Information On Callbacks")
    // over to it. Every grid tick calls it; a change of the options should too.
    void UpdateCallbackOptions();

    // Requests of the displays, live mode and recorded images (TesselinkFrameAcquisition.cpp).
    // Every display that holds a request gets a copy of its image (copyBuffers; an empty one-channel buffer when
    // the copy fails) or an empty buffer, and its canvas (and the monitor's, for the current display) shows it; the
    // request numbers stay.
    void CloneAllRequests(bool copyBuffers);
    // Starts or stops live acquisition of the active device.
    void ConfigureLive();
    // Shows recorded image index of the active device's sequence.
    void UpdateRecordedImage(unsigned long index);
    void RefreshPendingImageQueueDepthForCurrentDevice();
    // Fills the acquisition mode combo box for the active device; whether "MultiFrame" is offered.
    bool UpdateAcquisitionModes();
    // Enables the acquire command (menu and tool 6041) when both conditions hold and no single capture blocks it;
    // checks it while running.
    void SetupAcquisitionControls(bool condition1, bool condition2, bool isRunning);
    // The acquire command: the selected acquisition mode goes to the device, then live mode toggles ("Continuous",
    // "MultiFrame") or one request is queued ("SingleFrame").
    void Diridor();
    // Clears the driver's request queues of the active device; a running live acquisition keeps running. The
    // driver's result, 0 without a capture thread.
    int Abort();

    // Active device (TesselinkFrameActiveDevice.cpp).
    void UpdateDeviceFromComboBox();
    // Hands the displayed request back to the old device, keeps its maps and plotted feature, and makes serial
    // the active device with its own.
    void ChangeActiveDevice(const wxString& serial);
    // Sets the user level of the visibility named level; an unknown name changes nothing.
    void UpdateUserExperience(const wxString& level);
    // Adds the value text of every selecting numeric property from first on, lists included, to the selector map;
    // a property already there keeps its value.
    void CollectSelectors(Vexlor::acquire::Component first);
    // Maps the settings of the active device to the displays, round robin, under the frame's mutex.
    void AssignDefaultSettingToDisplayRelationship();

    // Shut-down (TesselinkFrameShutDown.cpp).
    // Ends the method execution thread, stops the timers and the plots, empties the displays, closes every device and
    // lets the window disabler go; only the first call does anything.
    void Deinit();
    // Ends a pending single-frame capture: the acquire command (menu and tool) follows the active device's state and
    // live mode. Nothing without a pending capture. A failed read of the device's "State" is logged and leaves the
    // command disabled; nothing leaves.
    void ReEnableSingleCapture();
    // Configuration (TesselinkFrameConfiguration.cpp): whether the store of earlier releases holds settings; with
    // erase they are deleted.
    bool LegacySettingsFound(bool erase) const;

    // Members of neighbouring concerns the above call.

    // Property grid (TesselinkFramePropertyGrid.cpp).
    // "%04d, %s %02d, %02d:%02d:%02d:%03d" of the time.
    static wxString BuildDateTimeString(const wxDateTime& time);

    // Method execution (TesselinkFrameMethodExecution.cpp).
    // synchronous: ends the method execution thread, waiting for a running call without dispatching events;
    // otherwise starts the thread when there is none.
    void ConfigureMethodExecutionBehaviour(bool synchronous);
    // Queues the call to the method execution thread unless there is none or "Synchronous Method Execution" is
    // checked; then it runs here.
    void DoExecuteMethod(wxPGProperty* pProperty, MethodObject* pMethod) override;
    bool ShowPropGridMethodExecutionErrors() const override;
    // The invalid-register hint while the active device reports so, and always how to switch the boxes off.
    void AppendCustomPropGridExecutionErrorMessage(wxString& text) const override;
    // Null while calls run synchronously.
    MethodExecutionThread* GetMethodExecutionThread() const { return m_pMethodExecutionThread.get(); }

    // Tool bars (TesselinkFrameToolBars.cpp): margins 5 x 5, bitmaps 32 x 32 (16 x 16 with small tool bars),
    // separation 10.
    void SetCommonToolBarProperties(wxToolBar* pToolBar);

    // Event handlers, reached through the static event table (TesselinkFrameStatics.cpp). Each lives in the file of
    // its concern.
    // Action menu.
    void OnUpdateDeviceList(wxCommandEvent& event);
    void OnAction_InterfaceConfigurationAndDriverInformation(wxCommandEvent& event);
    void OnAction_DisplayConnectedDevicesOnly(wxCommandEvent& event);
    void OnAction_DefaultDeviceInterface_Changed(wxCommandEvent& event);
    void OnAction_DefaultAcquisitionStartStopBehaviour_Changed(wxCommandEvent& event);
    void OnUseDevice(wxCommandEvent& event);
    void OnSaveToDefault(wxCommandEvent& event);
    void OnSaveCurrentProduct(wxCommandEvent& event);
    void OnSaveActiveDevice(wxCommandEvent& event);
    void OnExportActiveDevice(wxCommandEvent& event);
    void OnLoadFromDefault(wxCommandEvent& event);
    void OnLoadCurrentProduct(wxCommandEvent& event);
    void OnLoadActiveDevice(wxCommandEvent& event);
    void OnLoadActiveDeviceFromFile(wxCommandEvent& event);
    void OnManageSettings(wxCommandEvent& event);
    void OnLoadImage(wxCommandEvent& event);
    // Also the handler of saveImage.
    void OnSaveImage(wxCommandEvent& event);
    void OnSaveImageSequenceToFiles(wxCommandEvent& event);
    void OnSaveImageSequenceToStream(wxCommandEvent& event);
    void OnAction_Exit(wxCommandEvent& event);
    // Capture menu.
    void OnBtnRiruvur(wxCommandEvent& event);
    void OnBtnAbort(wxCommandEvent& event);
    void OnBtnUnlock(wxCommandEvent& event);
    void OnCapture_DefaultImageProcessingMode_Changed(wxCommandEvent& event);
    void OnCapture_AutomaticDeviceSwitching_Enable(wxCommandEvent& event);
    void OnCapture_AutomaticDeviceSwitching_SetSwitchingPeriod(wxCommandEvent& event);
    void OnCapture_SetImageProcessingThreadCount(wxCommandEvent& event);
    void OnBtnRecord(wxCommandEvent& event);
    // Forward (6048) and backward (6049).
    void OnIncDecRecordDisplay(wxCommandEvent& event);
    void OnContinuousRecording(wxCommandEvent& event);
    void OnSetupRecordSequenceSize(wxCommandEvent& event);
    void OnCapture_CaptureSettings_CreateCaptureSetting(wxCommandEvent& event);
    void OnCapture_CaptureSettings_CaptureSettingHierarchy(wxCommandEvent& event);
    void OnCapture_CaptureSettings_AssignToDisplays(wxCommandEvent& event);
    void OnCapture_CaptureSettings_UsageMode_Changed(wxCommandEvent& event);
    void OnSetupCaptureQueueDepth(wxCommandEvent& event);
    void OnDetailedRequestInformation(wxCommandEvent& event);
    void OnCapture_VideoStreamRecording_Setup(wxCommandEvent& event);
    void OnSetupHardDiskRecording(wxCommandEvent& event);
    void OnSetupSnapshotRecording(wxCommandEvent& event);
    // Wizards menu.
    void OnWizards_AOI(wxCommandEvent& event);
    void OnWizards_ColorCorrection(wxCommandEvent& event);
    void OnWizards_FileAccessControl_UploadFile(wxCommandEvent& event);
    void OnWizards_FileAccessControl_DownloadFile(wxCommandEvent& event);
    void OnWizards_LensControl(wxCommandEvent& event);
    void OnWizards_LUTControl(wxCommandEvent& event);
    void OnWizards_MultiAOI(wxCommandEvent& event);
    void OnWizards_MultiCoreAcquisition(wxCommandEvent& event);
    void OnWizards_QuickSetup(wxCommandEvent& event);
    void OnWizards_SequencerControl(wxCommandEvent& event);
    // Settings menu.
    void OnSettings_PropGrid_Show(wxCommandEvent& event);
    void OnSettings_PropGrid_ViewModeChanged(wxCommandEvent& event);
    void OnActivateDisplay(wxCommandEvent& event);
    void OnConfigureImageDisplayCount(wxCommandEvent& event);
    void OnConfigureImagesPerDisplayCount(wxCommandEvent& event);
    void OnShowIncompleteFrames(wxCommandEvent& event);
    void OnShowMonitorDisplay(wxCommandEvent& event);
    void OnSettings_Analysis_ShowControls(wxCommandEvent& event);
    void OnSettings_Analysis_SynchronizeAOIs(wxCommandEvent& event);
    void OnSettings_SetUpdateFrequency(wxCommandEvent& event);
    void OnToggleFullScreenMode(wxCommandEvent& event);
    void OnSettings_Options(wxCommandEvent& event);
    // Help menu.
    void OnHelp_FindFeature(wxCommandEvent& event);
    void OnHelp_CheckForUpdatesNow(wxCommandEvent& event);
    void OnHelp_SaveLogFilesAsZip(wxCommandEvent& event);
    void OnHelp_OpenLogFilesFolder(wxCommandEvent& event);
    void OnHelp_OnlineDocumentation(wxCommandEvent& event);
    void OnHelp_About(wxCommandEvent& event);
    // What the about box shows of the viewer: name, description, credits, usage guide, shortcuts and options.
    void FillAboutDialogInformation(AboutDialogInformation& info);
    // Downloads the release feed of the selected feed into the update-check text, then evaluates it. Returns after
    // the updates dialog or the error box was closed.
    void CheckForUpdates();
    // Evaluates the update-check text: the "Connection Error!" box, or the updates dialog and the user's choice; a
    // successful evaluation switches the feed and marks the check succeeded.
    void ParseDownloadedFileContent();
    // Packs the files of logFolder (ends with a separator), optionally the system information and the settings of
    // every open device into zipFilePath; the temporary files are removed again. Reports its failures in boxes.
    void CreateLogZipFile(const wxString& logFolder, const wxString& zipFilePath);
    // HOME when HOME/Desktop/ exists, else "/tmp/".
    wxString GetDesktopPath();
    // VEXLOR_RIRUVUR_DATA_DIR with a final separator; false after a box when it is not set (dataDir unchanged).
    bool CheckedGetVXLADataDir(wxString& dataDir);
    // Setting load and save (TesselinkFrameSettings.cpp).
    // The message with the possible reasons for errorCode, in the error log and a modal box. The object API's
    // exceptions of reading the active device's GrantedAccess leave.
    void DisplaySettingLoadSaveDeleteErrorMessage(const wxString& message, int errorCode);
    // DMR_LoadSetting on the function interface's device, timed and logged; its result, 0 on success.
    int LoadDeviceSetting(Vexlor::acquire::FunctionInterface* pFunctionInterface, const std::string& name,
                          Vexlor::acquire::TStorageFlag flags, Vexlor::acquire::TScope scope);
    // DMR_SaveSetting, timed and logged; a GenICam device's user chooses the extra data first. Its result, 0 on
    // success; -2122 without a device handler.
    int SaveDeviceSetting(Vexlor::acquire::FunctionInterface* pFunctionInterface, const std::string& name,
                          Vexlor::acquire::TStorageFlag flags, Vexlor::acquire::TScope scope);
    // The active capture thread's setting table and the info plot's curves, from the request control "Base";
    // nothing without an active capture thread.
    void UpdateSettingTable();
    // After a load with result: the look-up table wizard re-reads the device when the load succeeded.
    void UpdateLUTWizardAfterLoadSetting(int result);
    // Loads the settings file at path into the active device; reports success and failure. True on success.
    bool LoadActiveDeviceFromFile(const wxString& path);
    // The serial number of the device combo box's entry.
    wxString GetSelectedDeviceSerial() const;
    // Opens the combo box's device through the device handler and logs the time taken with the handler's report;
    // pDevice names the device in the log. The object API's exceptions leave.
    void OpenDriverWithTimeMeassurement(Vexlor::acquire::Device* pDevice);

    // Device-wide defaults (TesselinkFrameDefaults.cpp): each walk writes the frame's default into every listed
    // device that can take it, logging each change; a device that fails is reported and skipped.
    void UpdateAcquisitionStartStopBehaviours();
    void UpdateDeviceInterfaceLayouts();
    void UpdateUserControlledImageProcessingEnableProperties();
    // Hand the default processing mode or mode to the active capture thread; nothing without one.
    void SetupImageProcessingMode();
    void SetupCaptureSettingsUsageMode(TCaptureSettingUsageMode mode);
    // The number of threads an OpenMP parallel region runs with.
    static int GetParallelRegionThreadCount();

    // Image files (TesselinkFrameImageFiles.cpp): loads the image file into the canvas and makes it the current
    // display; whether an image was loaded.
    bool SetCurrentImage(const wxFileName& file, ImageCanvas* pCanvas);
    // The raw import of SetCurrentImage: the import dialog's choice and the file's first bytes into loaded; false
    // after its message. No display changes.
    bool ImportRawImage(const wxFileName& file, RequestData& loaded);
    // The "Drivers" list of the device manager, valid while a DeviceManager object exists (raises the object API's
    // exceptions); invalid without a device.
    Vexlor::acquire::Component GetDriversIterator() const;
    // Commands of tools without a menu entry.
    void OnCapture_VideoStreamRecording_Start(wxCommandEvent& event);
    void OnCapture_VideoStreamRecording_Pause(wxCommandEvent& event);
    void OnCapture_VideoStreamRecording_Stop(wxCommandEvent& event);
    void OnWizard_Open(wxCommandEvent& event);
    // Controls and window events.
    void OnSLRecordDisplay(wxScrollEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnBtnSelectPropertyConnectedWithCurrentIssue(wxCommandEvent& event);
    void OnNotebookPageChanged(wxBookCtrlEvent& event);
    void OnDevComboTextChanged(wxCommandEvent& event);
    void OnUserExperienceComboTextChanged(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    // Both splitters (6096, 6098).
    void OnSplitterSashPosChanged(wxSplitterEvent& event);
    // The custom events (TesselinkEvents.h), all with the frame's id.
    void OnImageReady(wxCommandEvent& event);
    void OnSequenceReady(wxCommandEvent& event);
    void OnImageSkipped(wxCommandEvent& event);
    void OnToggleDisplayWindowSize(wxCommandEvent& event);
    void OnLiveModeAborted(wxCommandEvent& event);
    void OnImageTimeoutEvent(wxCommandEvent& event);
    void OnImageInfo(wxCommandEvent& event);
    void OnRefreshAOIControls(wxCommandEvent& event);
    void OnRefreshCurrentPixelData(wxCommandEvent& event);
    void OnImageCanvasSelected(wxCommandEvent& event);
    void OnImageCanvasFullScreen(wxCommandEvent& event);
    void OnMonitorImageClosed(wxCommandEvent& event);
    void OnFeatureChangedCallbackReceived(wxCommandEvent& event);
    void OnEndFullScreenMode(wxCommandEvent& event);
    void OnDeviceRegistersValidChanged(wxCommandEvent& event);
    void OnSaveSnapshot(wxCommandEvent& event);
    void OnMethodExecutionDone(wxCommandEvent& event);
    // The controls of the analysis plot slots; the slot is the event's id >> 8.
    void OnAnalysisPlotCBAOIFullMode(wxCommandEvent& event);
    void OnAnalysisPlotCBProcessBayerParity(wxCommandEvent& event);
    void OnAnalysisPlotAOIxChanged(wxSpinEvent& event);
    void OnAnalysisPlotAOIyChanged(wxSpinEvent& event);
    void OnAnalysisPlotAOIwChanged(wxSpinEvent& event);
    void OnAnalysisPlotAOIhChanged(wxSpinEvent& event);
    void OnAnalysisPlot_PlotSelectionChanged(wxCommandEvent& event);
    void OnAnalysisPlotHistoryDepthChanged(wxSpinEvent& event);
    void OnAnalysisPlotDrawStartChanged(wxSpinEvent& event);
    void OnAnalysisPlotDrawWindowChanged(wxSpinEvent& event);
    void OnAnalysisPlotDrawStepWidthChanged(wxSpinEvent& event);
    void OnAnalysisPlotGridXStepsChanged(wxSpinEvent& event);
    void OnAnalysisPlotGridYStepsChanged(wxSpinEvent& event);
    void OnAnalysisPlotUpdateSpeedChanged(wxSpinEvent& event);
    void OnNBDisplayMethodPageChanged(wxBookCtrlEvent& event);
    // The info plot, the buffer part index and the feature-versus-time plot.
    void OnInfoPlot_PlotSelectionComboTextChanged(wxCommandEvent& event);
    void OnCBEnableInfoPlot(wxCommandEvent& event);
    void OnBufferPartIndexChanged(wxSpinEvent& event);
    void OnInfoPlotUpdateSpeedChanged(wxSpinEvent& event);
    void OnInfoPlotUpdateHistoryDepthChanged(wxSpinEvent& event);
    void OnCBInfoPlotDifferences(wxCommandEvent& event);
    void OnCBInfoPlotAutoScale(wxCommandEvent& event);
    void OnCBEnableFeatureValueVsTimePlot(wxCommandEvent& event);
    void OnFeatureValueVsTimePlotUpdateSpeedChanged(wxSpinEvent& event);
    void OnFeatureValueVsTimePlotUpdateHistoryDepthChanged(wxSpinEvent& event);
    void OnCBFeatureValueVsTimePlotDifferences(wxCommandEvent& event);
    void OnCBFeatureValueVsTimePlotAutoScale(wxCommandEvent& event);

    static const wxString s_previousAppName;
    static const wxString s_WhiteBalanceToolTip;
    static const wxString s_WizardsToolTip;
    static const wxString s_updateInformationMaintenanceURL;
    static const wxString s_updateInformationURL;
    static const wxString s_appName;

    static constexpr const char* kNoDevice = "No Device";
    static constexpr const char* kMissingDevice = "Missing A Device? Click here...";
    static constexpr const char* kImageFileFilter =
        "BMP files (*.bmp)|*.bmp|TIFF files (*.tif)|*.tif|PNG files (*.png)|*.png|JPEG files (*.jpg)|*.jpg|"
        "RAW files (*.raw)|*.raw";
    static constexpr std::array<const char*, 3> kAcquisitionModes = {"SingleFrame", "MultiFrame", "Continuous"};

private:
    friend class TesselinkFrameTestAccess;

    // What the wizards change of the layout and put back, and what the configuration restores.
    struct GUIState
    {
        int displayCountX = 1;
        int displayCountY = 1;
        bool isPropGridShown = true;
        bool isStatusBarShown = true;
        int horizontalSashPosition = -1;
        int verticalSashPosition = -1;
    };

    // Construction (TesselinkFrameConstruction.cpp).
    void CreatePropertyGridPanel();
    void CreateAnalysisNotebook();
    void CreateInfoPlotPage();
    void CreateFeatureVsTimePlotPage();
    void ConfigureMonitorDisplayAtStart();
    void ApplyGeometry(const wxRect& restored, bool isMaximized);
    void StartTimers();

    // Menus (TesselinkFrameMenus.cpp) and tool bars (TesselinkFrameToolBars.cpp).
    void CreateMenus();
    void CreateUpperToolBar();
    void CreateLeftToolBar();

    // Command line (TesselinkFrameCommandLine.cpp).
    CommandLineOptions ParseCommandLine(int argc, wchar_t** argv) const;
    // The start-up banner with the processed parameters and the parse's messages, in the log window.
    void DisplayCommandLineProcessingInformation();
    // Opens the devices the tokens name (each once, with its overlay text, live when asked for) or loads the image
    // token; then the start-up rule of automatic switching. Failures are logged.
    void OpenCommandLineDevicesOrImage();
    // The index of the device combo box entry a device token names (a serial, '*' matching any rest), -1 for none: a
    // match neither open nor in use by another process wins; without '*' the first match is taken anyway. The
    // object API's exceptions of the in-use query leave.
    int GetDesiredDeviceIndex(const wxString& token) const;
    // Whether the weekly update check is due: a week or more since the last check; a last check that is no valid
    // date counts as due.
    bool WeekPassedSinceLastUpdatesCheck() const;

    // Configuration (TesselinkFrameConfiguration.cpp): the stored frame rectangle and maximised flag, from the store
    // of earlier releases while it holds settings; the keys of the first displayCount displays. Also sets up the
    // menus, tool bars, splitters, plots and analysis pages it restores, and creates the options dialog.
    wxRect RestoreConfiguration(unsigned int displayCount, bool& isMaximized);
    // Writes the window geometry and every key into the default store, then erases the store of earlier releases;
    // logging is off meanwhile. The date and version of the update check only after a successful check of this run.
    void SaveConfiguration();
    // The frame's menu item of id, also while a wizard holds the menu bar; null when there is none.
    wxMenuItem* FindFrameMenuItem(int id) const;

    // Settings (TesselinkFrameSettings.cpp): the driver handle of the function interface's device, refreshed while
    // it reads -1; -1 for none.
    int DriverHandleOf(Vexlor::acquire::FunctionInterface* pFunctionInterface) const;
    // The settings commands: the scope the user chooses for a product or device setting and its word in messages;
    // none when cancelled.
    std::optional<Vexlor::acquire::TScope> AskForSettingScope(bool isSave, wxString& scopeWord);
    // "<last error text>(<code>(<code name>))" of a failed setting call.
    static wxString SettingResultText(int result);
    // The function interface of the active device, null while it is not open; pDevice receives the device.
    Vexlor::acquire::FunctionInterface* GetActiveFunctionInterface(Vexlor::acquire::Device** ppDevice = nullptr,
                                                                   CaptureThread** ppCaptureThread = nullptr) const;
    // Setting name to the name of the setting it is based on, for every capture setting. The object API's
    // exceptions leave.
    std::map<wxString, wxString> GetCaptureSettingHierarchy(Vexlor::acquire::Device* pDevice,
                                                            Vexlor::acquire::FunctionInterface* pFunctionInterface);
    // Rebuilds the setting-to-display table: setting i goes to the display its box text selections[i] names; a text
    // naming no display leaves the setting unassigned, with an error line.
    void AssignSettingsToDisplays(const std::vector<std::pair<std::string, int>>& settings,
                                  const std::vector<wxString>& selections);
    // Defaults (TesselinkFrameDefaults.cpp): writes defaultText into the device property pPropertyName of every
    // listed device that offers that text. The formats take the device index and serial, the log line also the
    // value read back.
    void WriteDefaultIntoEveryDevice(const char* pPropertyName, const wxString& defaultText,
                                     const char* pSwitchedFormat, const char* pFailedFormat);

    // The request data of the current display; null while the index lies outside the display data.
    const RequestData* GetCurrentDisplayData() const;

    // What UpdateData takes of the active device; each null when there is none.
    struct ActiveDeviceObjects
    {
        Vexlor::acquire::Device* pDevice = nullptr;
        CaptureThread* pCaptureThread = nullptr;
        Vexlor::acquire::labs::VideoStream* pVideoStream = nullptr;
    };
    // UpdateData on the given device objects.
    void UpdateDataOf(const ActiveDeviceObjects& active, TImageDataRetrievalMode mode, bool logRequestInformation,
                      bool newRequest, bool reread);
    // Erases the first entry of the same kind and message and refreshes the issue bar; whether one was erased.
    bool RemoveIssue(const ActiveIssue& issue);
    // Devices (TesselinkFrameDevices.cpp): one tick of automatic device switching.
    void OnAutomaticDeviceSwitchingTick();
    // The parts of ToggleCurrentDevice. Opening: false when a question or check cancelled; isQuickSetupStarted tells
    // whether the welcome dialog asks for the quick setup wizard. The object API's exceptions leave.
    bool OpenActiveDevice(Vexlor::acquire::Device* pDev, const wxString& serial, bool& isQuickSetupStarted);
    void CloseActiveDevice(const wxString& serial);
    // The welcome dialog (when it may be offered) and what follows it; whether the quick setup wizard is to start.
    bool OfferQuickSetupOnDeviceOpen();
    // The common end of an open or close: the control state and, for an open device, its health checks; their
    // failures are logged.
    void FinishDeviceToggle(Vexlor::acquire::Device* pDev);
    // "\n%s(%s)\n" and "Error origin: %s.\n" of an exception that ended a device command.
    void WriteDeviceCommandError(const Vexlor::acquire::VexlorRiruvurException& e);
    // Health checks (TesselinkFrameHealth.cpp).
    bool IsWarningChecked(int item) const;
    void UncheckWarning(int item);
    const ActiveIssue& GetDeviceRegistersInvalidIssue();
    // The receive buffer part of CheckForPotentialBufferIssues.
    void ReportReceiveBufferSizes();
    // The reachability walk of one system module: the warning text, empty when the device is fine or not there.
    wxString CheckGevInterfacesOfSystemModule(long long systemIndex, const std::string& interfaceID, long long mac,
                                              bool& isGEVDevice);
    // Starts the configuration tool for the device of serial (isForOneDevice) or alone, without waiting. A serial
    // that is not a plain word, or a failed start, is logged; whether it started.
    bool StartKorbel(const std::string& serial, bool isForOneDevice);
    // The plot's RefreshData with the current display's data and the AOI controls' values, forced; nothing while
    // the plot is inactive.
    void ForcedRefresh(const ImageAnalysisPlotControls& controls);
    // The control group of the analysis plot slot of a control's id (slot = id >> 8); null outside slots 1 to 7 or
    // before the slot's page was built.
    ImageAnalysisPlotControls* AnalysisControlsOf(int id);
    // Displays (TesselinkFrameDisplays.cpp): what "Options..." applies after OK, in order: the quick setup flag,
    // status bar, left and upper tool bar, the property grid's view and editors, the method execution mode.
    void ApplyOptions();

    // Sets the spin-event guard for its lifetime.
    class SpinEventGuard
    {
    public:
        explicit SpinEventGuard(bool& isSet) : m_isSet(isSet), m_wasSet(isSet) { m_isSet = true; }
        ~SpinEventGuard() { m_isSet = m_wasSet; }
        SpinEventGuard(const SpinEventGuard&) = delete;
        SpinEventGuard& operator=(const SpinEventGuard&) = delete;

    private:
        bool& m_isSet;
        const bool m_wasSet;
    };

    // Property grid pop-up actions (TesselinkFramePropertyGrid.cpp): the value index of the binary string property
    // the user picks (0 without asking for fewer than 2 values); -1 when cancelled. The object API's exceptions
    // leave.
    int AskForBinaryValueIndex(const Vexlor::acquire::PropertyS& property, const wxString& message);
    // The value index and the file of a binary transfer of the component; false, with the log line, for a component
    // without binary data or a cancelled prompt. pFileMessageFormat takes the index.
    bool ChooseBinaryTransfer(const Vexlor::acquire::Component& component, const wxString& indexMessage,
                              const char* pFileMessageFormat, long fileDialogFlags, int& index, wxString& path);
    // The selected grid item's component; invalid (handle -1) without a selected item.
    Vexlor::acquire::Component GetSelectedComponent() const;
    // Status bar tool tip (TesselinkFrameStatusBar.cpp, TesselinkFrameTimers.cpp): shows it at the last pointer
    // position, at most once per 5.5 s.
    void ShowStatusBarDocumentation();

    // Status bar (TesselinkFrameStatusBar.cpp).
    void OnMouseEntersStatusBar(wxMouseEvent& event);
    void OnMouseLeavesStatusBar(wxMouseEvent& event);
    void OnMouseMovesWithinStatusBar(wxMouseEvent& event);

    // Layout windows, owned by their parents.
    wxPanel* m_pPanel = nullptr;
    wxToolBar* m_pUpperToolBar = nullptr;
    wxToolBar* m_pLeftToolBar = nullptr;
    // Controls of the upper tool bar.
    wxComboBox* m_pDevCombo = nullptr;
    wxComboBox* m_pCOAcquisitionMode = nullptr;
    wxSpinCtrl* m_pSCBufferPartIndex = nullptr;
    wxSlider* m_pSLRecordDisplay = nullptr;
    // Tool bars with 16 x 16 bitmaps instead of 32 x 32.
    bool m_hasSmallToolBars = false;
    wxSplitterWindow* m_pVerSplitter = nullptr;
    wxPanel* m_pPropGridPanel = nullptr;
    wxSplitterWindow* m_pHorSplitter = nullptr;
    wxPanel* m_pDisplayPanel = nullptr;
    wxNotebook* m_pNBAnalysis = nullptr;
    wxTextCtrl* m_pLogWindow = nullptr;
    wxStatusBar* m_pStatusBar = nullptr;

    // Property grid side.
    wxStaticBitmap* m_pIssueBitmap = nullptr;
    wxStaticText* m_pIssueText = nullptr;
    wxButton* m_pBtnSelectIssueProperty = nullptr;
    wxComboBox* m_pCOUserExperience = nullptr;

    // Displays: canvases in creation order, each with the request data it shows.
    std::vector<ImageCanvas*> m_displays;
    std::vector<RequestData> m_displayData;
    // The current display: its canvas and its index into both lists.
    ImageCanvas* m_pSelectedDisplay = nullptr;
    // The display whose pixel data the status bar reports.
    ImageCanvas* m_pCurrentDisplay = nullptr;
    int m_selectedDisplayIndex = 0;
    wxGridSizer* m_pDisplayGridSizer = nullptr;
    int m_displayCountX = 1;
    int m_displayCountY = 1;
    MonitorDisplay* m_pMonitorDisplay = nullptr;
    // Disables every other window while a display canvas is in full-screen mode; null otherwise.
    std::unique_ptr<wxWindowDisabler> m_pWindowDisabler;
    // Guards both routing maps. Taken before the device handler's lock, never while a capture thread is called.
    std::mutex m_displayMapMutex;
    std::map<int, unsigned long> m_settingToDisplayMap;
    std::map<int64_t, long> m_sequencerSetToDisplayMap;
    // Set while the frame shuts down.
    bool m_isDeInitialised = false;
    bool m_isDeviceChangeInProgress = false;
    // An image-ready event waits for the display timer.
    bool m_isImagePending = false;

    // Analysis.
    std::array<ImageAnalysisPlotControls, kAnalysisPlotSlotCount> m_analysisControls;
    // The notebook page of each plot; its controls are built when it is first shown (EnsureAnalysisPlotPage), so
    // that a frame does not wait for seven pages of controls nobody may look at.
    std::array<wxPanel*, kAnalysisPlotSlotCount> m_analysisPlotPages{};
    // The settings read for a page not built yet, until the page takes them.
    std::array<std::unique_ptr<wxConfigBase>, kAnalysisPlotSlotCount> m_unbuiltPlotPageSettings;
    // What SetupUpdateFrequencies was last told; none before its first call.
    std::optional<bool> m_isAnalysisUpdateSpeedActive;
    // Page index 0 to 6 of the selected analysis plot; -1 none. Code that uses it builds its page first.
    int m_selectedAnalysisPlot = -1;
    // Set while the frame writes its own spin controls: their handlers ignore the change.
    bool m_isSpinEventGuardSet = false;
    PlotCanvasInfo* m_pInfoPlot = nullptr;
    wxComboBox* m_pCOInfoPlotSelection = nullptr;
    wxCheckBox* m_pCBEnableInfoPlot = nullptr;
    wxCheckBox* m_pCBInfoPlotDifferences = nullptr;
    wxCheckBox* m_pCBInfoPlotAutoScale = nullptr;
    wxSpinCtrl* m_pSCInfoPlotUpdateSpeed = nullptr;
    wxSpinCtrl* m_pSCInfoPlotHistoryDepth = nullptr;
    wxTextCtrl* m_pTCAcquisitionStartTime = nullptr;
    wxTextCtrl* m_pTCAcquisitionActiveTime = nullptr;
    wxTextCtrl* m_pTCLastBufferReceived = nullptr;
    wxTextCtrl* m_pTCLastTimestampAsTime = nullptr;
    PlotCanvasFeatureVsTime* m_pFeatureVsTimePlot = nullptr;
    wxCheckBox* m_pCBEnableFeatureVsTimePlot = nullptr;
    wxCheckBox* m_pCBFeatureVsTimePlotDifferences = nullptr;
    wxCheckBox* m_pCBFeatureVsTimePlotAutoScale = nullptr;
    wxSpinCtrl* m_pSCFeatureVsTimePlotUpdateSpeed = nullptr;
    wxSpinCtrl* m_pSCFeatureVsTimePlotHistoryDepth = nullptr;

    std::unique_ptr<DevicePropertyHandler> m_pDevicePropertyHandler;
    // The open look-up-table wizard; a change of the active device destroys it (and the AOI wizard). Null while none
    // is open.
    WizardLUTControl* m_pWizardLUTControl = nullptr;
    // The lens control wizard of the active device (modeless, only hidden); made on the first request.
    WizardLensControl* m_pWizardLensControl = nullptr;
    // The multi-core acquisition wizard of the active device (modal, kept between showings).
    WizardMultiCoreAcquisition* m_pWizardMultiCoreAcquisition = nullptr;
    // Set while a single-frame acquisition runs.
    bool m_isSingleCaptureInProgress = false;
    // Selector property handle to its value text, collected before the quick setup wizard.
    std::map<int, wxString> m_selectorMap;
    // Devices: the frame's device manager, the highest "FirmwareVersion" of each product at the last combo box
    // rebuild, the device list's change counter then, and the combo box texts of the devices this frame opened.
    std::unique_ptr<Vexlor::acquire::DeviceManager> m_pDeviceManager;
    std::map<std::string, int> m_highestFirmwarePerProduct;
    int m_deviceListChangeCount = 0;
    std::set<wxString> m_openedDeviceEntries;
    // Set while the device combo box is filled again: its text events then name no choice of the user's.
    bool m_isDevComboBeingFilled = false;
    // Set while a worker rebuilds the device list behind the progress dialog.
    bool m_isDeviceListUpdating = false;
    // Set while a device is being closed: a close asked for meanwhile only drops its entry.
    bool m_isCloseInProgress = false;
    // The welcome dialog may be offered on device open: cleared when the command line named devices or gave "qsw".
    bool m_isWelcomeDialogAllowed = true;
    // Help commands (TesselinkFrameHelp.cpp): "Match &case" of the last find dialog, unchecked at start.
    bool m_isFindFeatureMatchCase = false;
    // Runs the grid's method calls while calls are asynchronous; its completion events carry the calls back.
    std::unique_ptr<MethodExecutionThread, MethodExecutionThreadStopper> m_pMethodExecutionThread;
    TesselinkCallback m_callback;
    std::unique_ptr<OptionsDlg> m_pOptionsDlg;

    // Recording: the records the set-up dialogs edit, and the dialogs (owned by the window hierarchy, null until
    // first shown and after DestroyAdditionalDialogs).
    RecordingParameters m_hardDiskRecordingParameters;
    RecordingParameters m_snapshotRecordingParameters;
    VideoStreamRecordingParameters m_videoStreamRecordingParameters;
    SetupRecording* m_pSetupHardDiskRecording = nullptr;
    SetupRecording* m_pSetupSnapshotRecording = nullptr;
    SetupVideoStreamRecording* m_pSetupVideoStreamRecording = nullptr;
    // The image save dialogs' "Save image meta data into XML" of the last confirmed one.
    bool m_isMetaDataSavingWanted = false;

    // The menu bar while ConfigureGUIForWizard has taken it off the frame.
    std::unique_ptr<wxMenuBar> m_pMenuBarDuringWizard;
    // The open AOI wizard (a top-level child of the frame); null while none is open.
    WizardAOI* m_pWizardAOI = nullptr;
    WizardMultiAOI* m_pWizardMultiAOI = nullptr;
    // The open quick setup wizard (owned by the window hierarchy); null while none is open.
    WizardQuickSetup* m_pWizardQuickSetup = nullptr;
    // Menu items the frame checks, enables or reads; null until the menus are built.
    wxMenuItem* m_pMIActionUseDevice = nullptr;
    wxMenuItem* m_pMIActionDisplayConnectedDevicesOnly = nullptr;
    wxMenuItem* m_pMICaptureAcquire = nullptr;
    wxMenuItem* m_pMICaptureRecord = nullptr;
    wxMenuItem* m_pMICaptureRecordSilentMode = nullptr;
    wxMenuItem* m_pMICaptureRecordContinuous = nullptr;
    wxMenuItem* m_pMICaptureAutomaticDeviceSwitchingEnable = nullptr;
    wxMenuItem* m_pMISettingsPropGridShow = nullptr;
    wxMenuItem* m_pMISettingsDisplayActive = nullptr;
    wxMenuItem* m_pMISettingsShowIncompleteFrames = nullptr;
    wxMenuItem* m_pMISettingsAnalysisShowControls = nullptr;
    wxMenuItem* m_pMISettingsAnalysisSynchronizeAOIs = nullptr;
    wxMenuItem* m_pMIActionDefaultAcquisitionStartStopBehaviourDefault = nullptr;
    wxMenuItem* m_pMIActionDefaultAcquisitionStartStopBehaviourUser = nullptr;
    wxMenuItem* m_pMIActionDefaultDeviceInterfaceLayoutDeviceSpecific = nullptr;
    wxMenuItem* m_pMIActionDefaultDeviceInterfaceLayoutGenICam = nullptr;
    wxMenuItem* m_pMISettingsPropGridViewModeStandard = nullptr;
    wxMenuItem* m_pMISettingsPropGridViewModeDevelopers = nullptr;
    wxMenuItem* m_pMISettingsShowMonitorImage = nullptr;
    wxMenuItem* m_pMISettingsFullScreen = nullptr;
    wxMenuItem* m_pMIHelpAutoCheckForUpdatesWeekly = nullptr;

    // Timers: 0 is the property grid's; 2 and 4 get their owner when they start.
    wxTimer m_timerInterfaceConfiguration;
    wxTimer m_timerUpdateCheck;
    wxTimer m_timerAutomaticDeviceSwitching;
    wxTimer m_timerDisplayUpdate;
    wxTimer m_timerStatusBarTooltip;

    wxTextAttr m_errorStyle;
    CommandLineOptions m_commandLine;
    GUIState m_savedGUIState;
    // The layout SaveGUIStateBeforeWizard recorded; isSaved stays false until it ran.
    struct WizardGUIState
    {
        bool isSaved = false;
        bool isFirstDisplayActive = false;
        bool isPropGridShown = false;
        bool isLeftToolBarShown = false;
        bool isUpperToolBarShown = false;
        bool isAnalysisShown = false;
        bool isStatusBarShown = false;
        bool isFirstDisplayFitToWindow = false;
        bool isPlotAOIFullMode = false;
        int scrollX = 0;
        int scrollY = 0;
        double zoomFactor = 1.0;
        int displayCountX = 1;
        int displayCountY = 1;
        int verticalSashPosition = 0;
        int horizontalSashPosition = 0;
    };
    WizardGUIState m_wizardGUIState;
    bool m_isQuickSetupShownOnDeviceOpen = false;
    // Selector values recorded before the quick setup wizard, by the selector's handle.
    std::map<int, wxString> m_selectorValuesBeforeWizard;
    // The wizard the wizard tool opens.
    TWizardIDs m_currentWizard = wiNone;
    // Wizard launching (TesselinkFrameWizards.cpp).
    void SwitchOffAOIFullModeForWizard();
    void SelectContinuousAcquisitionMode();
    // The two transfers of the file access wizard, after the device file was chosen; the object API's exceptions
    // leave.
    void DownloadDeviceFile(Vexlor::acquire::Device* pDev, const wxString& fileName, const wxString& serial);
    void UploadDeviceFile(Vexlor::acquire::Device* pDev, const wxString& fileName, const wxString& serial);
    // Made once and kept (owned by the window hierarchy), for the device it was made for.
    WizardColorCorrection* m_pWizardColorCorrection = nullptr;
    Vexlor::acquire::Device* m_pWizardColorCorrectionDevice = nullptr;
    // A download of a larger device file is refused before anything is allocated.
    int64_t m_maxDeviceFileDownloadBytes = kMaxDeviceFileDownloadBytes;
    // Called after each progress step of a device file transfer; tests look at the dialog here.
    std::function<void(wxGenericProgressDialog&)> m_fileTransferProgressObserver;
    std::vector<ActiveIssue> m_issues;
    std::unique_ptr<ActiveIssue> m_pRequestTimeoutIssue;
    std::unique_ptr<ActiveIssue> m_pDeviceRegistersInvalidIssue;
    // Made on first use; tests set their own.
    std::unique_ptr<KernelParameterReader> m_pKernelParameterReader;

    wxString m_defaultAcquisitionStartStopBehaviour = "User";
    wxString m_defaultDeviceInterfaceLayout = "GenICam";
    // Device-wide defaults: 0 process all, 1 process latest only; the device count of the last walk.
    int m_defaultImageProcessingMode = 1;
    int m_deviceCountAtLastDefaultsWalk = 0;
    // 0 standard, 1 developer.
    int m_propGridViewMode = 0;
    // Pixels; -1 while not set.
    int m_propGridWidth = -1;
    int m_displayLogSashPosition = -1;
    long m_displayRefreshRate_Hz = 50;
    int m_autoSwitchingPeriod_ms = 0;
    // 0 not given, 1 show, 2 do not show.
    int m_quickSetupMode = 0;
    bool m_isFirstRun = true;
    wxDateTime m_lastUpdateCheck;
    // The downloaded feed or a "wxURL Error: …" text of the last check.
    wxString m_updateCheckText;
    wxString m_newestVXLAVersionAvailable = "None";
    // A check of this run was evaluated; the date and version are saved at exit only then.
    bool m_isUpdateCheckSucceeded = false;
    // false: the maintained-releases feed (s_updateInformationURL) is fetched next.
    bool m_isMaintenanceFeedSelected = false;
    // The installed drivers' names and versions for the update check; the object API's drivers list unless a test
    // set another source.
    std::function<std::vector<InstalledDriver>()> m_installedDriversSource;
    // The current display shows an image loaded from m_loadedImagePath rather than a request.
    bool m_isImageFromFile = false;
    wxString m_loadedImagePath;
    bool m_isFullScreenRequested = false;
    bool m_isFirstTimerTickPending = true;
    bool m_isDisplayCanvasInFullScreenMode = false;
    bool m_isFullDeviceFileAccessAllowed = false;

    // Acquisition (TesselinkFrameAcquisition.cpp).
    // The acquisition mode selector's text at the previous acquire command.
    wxString m_lastAcquisitionMode;
    // Set when a wizard that tells about time-outs opens; cleared once its pop-up was shown.
    bool m_isWizardTimeoutHintPending = false;
    // The display area fills the frame (toggleDisplayArea).
    bool m_isDisplayMaximized = false;
    // Controls (TesselinkFrameControls.cpp): the failure texts of the control state update logged so far.
    std::set<wxString> m_controlStateFailures;
    // Status bar tool tip (TesselinkFrameStatusBar.cpp, TesselinkFrameTimers.cpp): the pointer's last position over
    // the status bar (status bar coordinates), the throttle, and how many tool tips were shown with the last text.
    wxPoint m_lastStatusBarMousePosition{0, 0};
    StatusBarTooltipThrottle m_statusBarTooltipThrottle;
    int m_statusBarTooltipCount = 0;
    wxString m_lastStatusBarTooltipText;
    // Configuration (TesselinkFrameConfiguration.cpp) and shut-down (TesselinkFrameShutDown.cpp).
    // The find-feature dialog's match-case choice.
    bool m_isFindFeatureMatchCaseActive = false;

    wxDECLARE_EVENT_TABLE();
};

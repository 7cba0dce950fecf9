#pragma once

#include "ConvertedString.h"
#include "OkAndCancelDlg.h"
#include "WizardQuickSetupNames.h"

#include <wx/textctrl.h>

#include <sstream>
#include <string>

#include "Vexlor_CPP/Vexlor_riruvur.h"

class TesselinkFrame;
class wxBitmapButton;
class wxBoxSizer;
class wxCheckBox;
class wxCloseEvent;
class wxMouseEvent;
class wxScrollEvent;
class wxSlider;
class wxSpinCtrlDbl;
class wxStaticBitmap;
class wxStaticText;
class wxToggleButton;

// Stops live acquisition of the frame's active device for its lifetime; afterwards acquisition runs, whether or not
// it ran before.
class SuspendAcquisitionScopeLock
{
public:
    explicit SuspendAcquisitionScopeLock(TesselinkFrame* pFrame);
    ~SuspendAcquisitionScopeLock();
    SuspendAcquisitionScopeLock(const SuspendAcquisitionScopeLock&) = delete;
    SuspendAcquisitionScopeLock& operator=(const SuspendAcquisitionScopeLock&) = delete;

private:
    TesselinkFrame* m_pFrame;
};

// The quick setup wizard: presets, an optimisation level and the main parameters of the frame's active device,
// written at once while live acquisition runs. Abstract: the device's own features are reached through the
// virtual operations, which one subclass per interface layout implements; the base implements some of them on the
// driver's host processing of setting "Base". Modeless; it destroys itself when it ends (ShutdownDlg). GUI thread.
class WizardQuickSetup : public OkAndCancelDlg
{
public:
    enum TOptimizationLevel : int32_t
    {
        olBestQuality = 0,
        olBalanced = 1,
        olHighestSpeed = 2
    };
    enum TWhiteBalanceChannel : int32_t
    {
        wbcRed = 0,
        wbcBlue = 1
    };
    enum TQuickSetupId
    {
        widQuickSetupDlg = 6001,
        widBtnPresetColorHost = 6002,
        widBtnPresetColorCamera = 6003,
        widBtnPresetGray = 6004,
        widSBQuality = 6005,
        widSBSpeed = 6006,
        widSBFrameRateWarning = 6007,
        widSLOptimization = 6008,
        widBtnPresetFactory = 6009,
        widSLExposure = 6010,
        widSCExposure = 6011,
        widTBExposureAuto = 6012,
        widSLGain = 6013,
        widSCGain = 6014,
        widTBGainAuto = 6015,
        widSLBlackLevel = 6016,
        widSCBlackLevel = 6017,
        widTBGamma = 6018,
        widSLSaturation = 6019,
        widSCSaturation = 6020,
        widTBCCM = 6021,
        widSLWhiteBalanceR = 6022,
        widSCWhiteBalanceR = 6023,
        widSLWhiteBalanceB = 6024,
        widSCWhiteBalanceB = 6025,
        widTBWhiteBalanceAuto = 6026,
        widSLFrameRate = 6027,
        widSCFrameRate = 6028,
        widTBFrameRateMaximum = 6029,
        widCBShowOnUseDevice = 6030,
        widTBHistory = 6031,
        widBtnClearHistory = 6032
    };

    // The limits the combined gain and black level are built from.
    struct UnifiedLimits
    {
        double analogGainMin = 0.0;
        double analogGainMax = 0.0;
        double digitalGainMin = 0.0;
        double digitalGainMax = 0.0;
        double blackLevelMin = 0.0;
        double blackLevelMax = 0.0;
    };

    // What is currently set; µs, dB, Hz and percent (white balance: gain factor x 100).
    struct DeviceSettings
    {
        double exposureTime_us = 0.0;
        bool autoExposure = false;
        // Analog plus digital gain.
        double gain_dB = 0.0;
        bool autoGain = false;
        double blackLevel = 0.0;
        bool gamma = false;
        double whiteBalanceRed_pc = 100.0;
        double whiteBalanceBlue_pc = 100.0;
        bool autoWhiteBalance = false;
        bool colorCorrection = false;
        double frameRate_Hz = 0.0;
        // The highest frame rate at the current area of interest.
        double maxFrameRate_Hz = 0.0;
        // The frame rate the quality presets set.
        double hqFrameRate_Hz = 0.0;
        double autoExposureUpperLimit_us = 0.0;
        // The device runs as fast as it can, without a frame rate limit.
        bool frameRateMaximum = false;
        UnifiedLimits unifiedLimits;
        // The current preset is a colour preset.
        bool color = false;
        bool exposureOverlapped = false;
        // A colour preset processes colour on the camera (else on the host).
        bool colorOnCamera = false;
        TOptimizationLevel optimizationLevel = olBestQuality;
        std::string pixelFormat = "NotInitialised";
        // The value for the image destination's "PixelFormat".
        int32_t destinationPixelFormat = 0;
        std::string pixelClock;
    };

    // Builds the window; the subclass's constructor then calls InitializeWizardForSelectedDevice. pDev and pFI stay
    // the caller's and must outlive the wizard.
    WizardQuickSetup(TesselinkFrame* pParent, const wxString& title, Vexlor::acquire::Device* pDev,
                     Vexlor::acquire::FunctionInterface* pFI, bool autoConfigureOnStart);
    ~WizardQuickSetup() override;
    WizardQuickSetup(const WizardQuickSetup&) = delete;
    WizardQuickSetup& operator=(const WizardQuickSetup&) = delete;

    // The window's slots: OK keeps what the wizard wrote, Cancel and the close box put the saved setting back.
    void OnBtnCancel(wxCommandEvent& event) override;
    void OnBtnOk(wxCommandEvent& event) override;

    // The device interface, in slot order. Values in the units of DeviceSettings; white balance values passed to
    // and from the device are gain factors (1.0 = 100 %). The object API's exceptions leave unless said otherwise.
    virtual void ConfigurePolarizationDataExtraction() {}
    virtual void CreateInterfaceLayoutSpecificControls(Vexlor::acquire::Device* pDev) = 0;
    virtual void DeleteInterfaceLayoutSpecificControls() = 0;
    virtual double DetermineMaxFrameRateAtCurrentAOI(bool checkAllParameters) = 0;
    virtual double DetermineOptimalHQFrameRateAtCurrentAOI(bool checkAllParameters) = 0;
    virtual void DoConfigureColorCorrection(bool on) = 0;
    virtual void DoConfigureFrameRateMaximum(bool /*on*/, double /*frameRate*/) {}
    virtual double DoReadUnifiedBlackLevel() const = 0;
    virtual double DoReadUnifiedGain() const = 0;
    virtual void DoSetAcquisitionFrameRateLimitMode() {}
    // Saturation through the driver's colour twist; the text for the history.
    virtual std::string DoWriteDriverBasedSaturationData(double saturation_pc);
    virtual void DoWriteUnifiedGain(double gain_dB) const = 0;
    virtual void DoWriteUnifiedBlackLevelData(double blackLevel) const = 0;
    virtual double GetAutoExposureUpperLimit() const = 0;
    virtual bool GetAutoConfigureOnStart() const { return autoConfigureOnStart; }
    virtual bool GetCCMState() const = 0;
    virtual bool GetDriverCCMState() const;
    virtual double GetExposureTime() const = 0;
    virtual bool GetExposureOverlapped() const = 0;
    virtual bool GetFrameRateEnable() const { return false; }
    virtual std::string GetPixelClock() const = 0;
    virtual std::string GetPixelFormat() const = 0;
    virtual double GetWhiteBalance(TWhiteBalanceChannel channel);
    virtual bool HasAEC() const = 0;
    virtual bool HasAGC() = 0;
    virtual bool HasAWB() const = 0;
    virtual bool HasMaximumFrameRate() const = 0;
    virtual bool HasBlackLevel() const = 0;
    virtual bool HasColorFormat() const = 0;
    virtual bool HasFactoryDefault() const = 0;
    virtual bool HasFrameRateEnable() const { return false; }
    virtual bool HasGain() const = 0;
    virtual bool HasUnifiedGain() const { return false; }
    virtual bool HasNativeColorCorrection() const = 0;
    virtual bool HasNativeGamma() const = 0;
    virtual void InitializeBlackLevelParameters() = 0;
    virtual void InitializeGammaParameters() {}
    virtual void InitializeWhiteBalanceParameters();
    virtual bool IsDriverBasedGammaActive();
    virtual bool IsGammaActive() = 0;
    virtual void QueryInterfaceLayoutSpecificSettings(DeviceSettings& deviceSettings) = 0;
    virtual void RestoreFactoryDefault() = 0;
    virtual void SetOptimalPixelFormatColor(TOptimizationLevel level) = 0;
    virtual void SetOptimalPixelFormatGray(TOptimizationLevel level) = 0;
    virtual void SelectOptimalAutoExposureSettings(bool quality) = 0;
    virtual void SelectOptimalPixelClock(TOptimizationLevel level) = 0;
    virtual void SetExposureTime(double exposure_us) = 0;
    virtual void SetExposureOverlapped(bool /*on*/) {}
    virtual void SetAutoExposure(bool on) = 0;
    virtual void SetAutoExposureUpperLimit(double limit_us) = 0;
    virtual void SetAutoGain(bool on) = 0;
    virtual void SetAutoWhiteBalance(bool /*on*/) {}
    virtual void SetupExposureControls() = 0;
    virtual void SetupDriverSettings_CCM();
    virtual void SetupGainControls() = 0;
    virtual void SetupBlackLevelControls() = 0;
    virtual void SetupWhiteBalanceControls();
    virtual void SetupUnifiedGainData() = 0;
    virtual void SetupUnifiedBlackLevelData() = 0;
    virtual void SetupFrameRateControls() {}
    virtual void SetFrameRateEnable(bool /*on*/) {}
    virtual void SetFrameRate(double /*frameRate_Hz*/) {}
    virtual void SetGamma(bool on) = 0;
    virtual void SetPixelClock(const std::string& pixelClock) = 0;
    virtual void SetPixelFormat(const std::string& pixelFormat) = 0;
    virtual void SetWhiteBalance(TWhiteBalanceChannel channel, double value);
    virtual bool Supports12BitPixelFormats() const = 0;
    // Reads the current frame rate limit into frameRate_Hz.
    virtual void TryToReadFrameRate(double& frameRate_Hz) = 0;
    virtual void WriteExposureFeatures(const DeviceSettings& deviceSettings) = 0;
    virtual void WriteGainFeatures(const DeviceSettings& deviceSettings) = 0;
    virtual void WriteWhiteBalanceFeatures(const DeviceSettings& deviceSettings);
    // The close box: ShutdownDlg(wxID_CANCEL).
    virtual void OnClose(wxCloseEvent& event);
    // Switches the device's own colour correction off.
    virtual void DisableCCM() {}
    virtual double DoReadSaturationData() const = 0;
    // Writes the saturation in percent; the text for the history.
    virtual std::string DoWriteSaturationData(double saturation_pc) = 0;

    // Start-up: reads the device, programs the driver and the controls, applies the first preset and sets the
    // title. Raises what reading the device's identity or binding its image destination raises.
    void InitializeWizardForSelectedDevice(Vexlor::acquire::Device* pDev);
    // The capability flags; failures are reported, DisableCCM runs in every case.
    void AnalyzeDeviceAndGatherInformation();
    void QueryInitialDeviceSettings();
    void SetupUnifiedData();
    // Ends the wizard: the saved setting back (wxID_CANCEL) or dropped (wxID_OK), the frame restored, the window
    // destroyed. Nothing may touch the wizard afterwards.
    void ShutdownDlg(wxStandardID id);
    // Releases the layout's feature objects and the host objects.
    void CleanUp();

    // "Quick Setup Wizard: " + text + a line end in the frame's log: the button-text colour, or its error style.
    void WriteQuickSetupWizardLogMessage(const wxString& text) const;
    void WriteQuickSetupWizardErrorMessage(const wxString& text) const;
    // text filled with the exception's error string and error code name, to the error channel.
    void WriteQuickSetupWizardErrorMessage(const char* pFormat, const Vexlor::acquire::VexlorRiruvurException& e) const;

    // Writes value to property (typed) and appends "Property <path> set to <value read back>\n" to the history. A
    // refused write raises and records nothing.
    template <typename TProperty, typename TValue>
    void LoggedWriteProperty(const TProperty& property, const TValue& value) const
    {
        property.write(value);
        recordWrite(property);
    }
    // The same with the text of a translation-dictionary entry.
    template <typename TProperty> void LoggedWriteProperty(const TProperty& property, const std::string& value) const
    {
        property.writeS(value);
        recordWrite(property);
    }
    std::string GetFullPropertyName(const Vexlor::acquire::Component& property) const;

    // The four combined gain and black level wrappers: failures are reported, reads then give 0.0.
    double ReadUnifiedGainData();
    void WriteUnifiedGainData(double gain_dB);
    double ReadUnifiedBlackLevelData();
    void WriteUnifiedBlackLevelData(double blackLevel);

    // Presets and adjustment steps. A preset holds live acquisition off while it runs; an exception of a layout
    // operation it calls directly leaves it (the handlers below report it). The switch and apply operations do
    // nothing while updatingControls is set and report their own failures.
    void ApplyPreset(bool color, TOptimizationLevel level);
    void PresetHiddenAdjustments(bool color, TOptimizationLevel level);
    void SetupDevice();
    // Whether automatic exposure (gain) is on afterwards.
    bool InitializeExposureParameters();
    bool InitializeGainParameters();
    // ApplyPreset from the optimisation slider, the record's preset and the colour preset buttons; failures are
    // reported, the wizard stays usable.
    void SetupOptimization();
    void HandlePresetChanges();
    void SetupCCMGUIControls(bool cameraColor);
    void SetAcquisitionFrameRateLimitMode();
    // Asks before the factory settings are loaded; true for Yes.
    bool ShowFactoryResetPopup();
    void ConfigureExposureAuto(bool on);
    void ConfigureGainAuto(bool on);
    void ConfigureGamma(bool on);
    void ConfigureWhiteBalanceAuto(bool on);
    void ConfigureCCM(bool on);
    void ConfigureFrameRateMaximum(bool on);
    void ApplyExposure();
    void ApplyGain();
    void ApplyBlackLevel();
    void ApplyWhiteBalance(TWhiteBalanceChannel channel);
    void ApplySaturation();
    void ApplyFrameRate();
    // Read-backs into the controls and the record; the object API's exceptions leave.
    void UpdateExposureControlsFromCamera();
    void UpdateGainControlsFromCamera();
    void UpdateWhiteBalanceControlsFromCamera();

    // The driver's host processing of setting "Base". The white balance operations use its first white balance
    // set; a driver without one raises the object API's exception.
    void SetupDriverSettings();
    void DoConfigureDriverBaseColorCorrection(bool on);
    double GetWhiteBalanceDriver(TWhiteBalanceChannel channel);
    // Reports its failure.
    void SetWhiteBalanceDriver(TWhiteBalanceChannel channel, double factor);
    void WriteWhiteBalanceFeaturesDriver(const DeviceSettings& deviceSettings);
    void SetupWhiteBalanceControlsDriver();
    void InitializeWhiteBalanceParametersDriver();
    // Reports its failure and gives 0.0.
    double DoReadDriverBasedSaturationData() const;
    // The software look-up table mapping of the record's pixel format.
    void SelectLUTDependingOnPixelFormat();

    // Window behaviour.
    void SetupControls();
    void RefreshControls();
    void SetupPresetButtons(bool hostSelected, bool cameraSelected);
    int ExposureToSliderValue(double value) const;
    double ExposureFromSliderValue() const;
    // Program a slider and spin pair; values in the spin control's unit.
    void DoSetupExposureControls(double min, double max, double value, bool setIncrement, double increment);
    void DoSetupGainControls(double min, double max, double value);
    void DoSetupBlackLevelControls(double min, double max, double value);
    void DoSetupWhiteBalanceControls(double minRed, double maxRed, double valueRed, double minBlue, double maxBlue,
                                     double valueBlue);
    void DoSetupFrameRateControls(double min, double max, double value);
    void OnLeftMouseButtonDown(wxMouseEvent& event);
    // What the spin handlers do: the paired slider follows, then the value is applied.
    void HandleExposureSpinControlChanges();
    void HandleGainSpinControlChanges();
    void HandleBlackLevelSpinControlChanges();
    void HandleWhiteBalanceRSpinControlChanges();
    void HandleWhiteBalanceBSpinControlChanges();
    void HandleSaturationSpinControlChanges();
    void HandleFrameRateSpinControlChanges();
    // Shows or hides the history pane; the dialog grows or shrinks by its height.
    void ToggleDetails(bool show);
    // The frame's property grid tick: automatically controlled values from the device, the new history lines.
    void UpdateControlsData();
    // Appends the recorded writes to the history pane in bold, also while it is hidden.
    void UpdateDetailsTextControl();
    void UpdateFrameRateWarningBitmap(bool warn);
    // Through UserPrompt.
    void ShowImageTimeoutPopup();

    static constexpr double EXPOSURE_SLIDER_GAMMA_ = 2.0;
    static constexpr double SLIDER_GRANULARITY_ = 100.0;
    static constexpr double GAMMA_CORRECTION_VALUE_ = 2.2;

    const DeviceSettings& GetSettings() const { return settings; }
    const std::string& GetPropertyChangeHistory() const { return propertyChangeHistory; }

protected:
    // Every property of the collection's list back to its default value (the device manager's restore-default
    // call); the object API's exception when it fails.
    static void RestoreCollectionDefault(const Vexlor::acquire::ComponentCollection& collection);
    // The driver's first white balance parameter set; the object API's exception when it has none.
    Vexlor::acquire::WhiteBalanceSettings& FirstWhiteBalanceSettings() const;

    // Controls, owned by the window hierarchy.
    wxBitmapButton* pBtnPresetColorHost = nullptr;
    wxBitmapButton* pBtnPresetColorCamera = nullptr;
    wxBitmapButton* pBtnPresetGray = nullptr;
    wxStaticBitmap* pSBQuality = nullptr;
    wxStaticBitmap* pSBSpeed = nullptr;
    wxStaticBitmap* pSBFrameRateWarning = nullptr;
    wxSlider* pSLOptimization = nullptr;
    wxBitmapButton* pBtnPresetFactory = nullptr;
    wxSlider* pSLExposure = nullptr;
    wxSpinCtrlDbl* pSCExposure = nullptr;
    wxToggleButton* pTBExposureAuto = nullptr;
    wxSlider* pSLGain = nullptr;
    wxSpinCtrlDbl* pSCGain = nullptr;
    wxToggleButton* pTBGainAuto = nullptr;
    wxSlider* pSLBlackLevel = nullptr;
    wxSpinCtrlDbl* pSCBlackLevel = nullptr;
    wxToggleButton* pTBGamma = nullptr;
    wxSlider* pSLSaturation = nullptr;
    wxSpinCtrlDbl* pSCSaturation = nullptr;
    wxToggleButton* pTBCCM = nullptr;
    wxSlider* pSLWhiteBalanceR = nullptr;
    wxSpinCtrlDbl* pSCWhiteBalanceR = nullptr;
    wxSlider* pSLWhiteBalanceB = nullptr;
    wxSpinCtrlDbl* pSCWhiteBalanceB = nullptr;
    wxToggleButton* pTBWhiteBalanceAuto = nullptr;
    wxSlider* pSLFrameRate = nullptr;
    wxSpinCtrlDbl* pSCFrameRate = nullptr;
    wxToggleButton* pTBFrameRateMaximum = nullptr;
    wxCheckBox* pCBShowOnUseDevice = nullptr;
    wxToggleButton* pTBHistory = nullptr;
    wxButton* pBtnClearHistory = nullptr;
    wxStaticText* pSTFrameRate = nullptr;
    wxTextCtrl* pTCHistory = nullptr;
    wxBoxSizer* pTopDownSizer = nullptr;

    std::string deviceProduct;
    std::string deviceSerial;
    int32_t deviceFirmwareVersion = 0;
    DeviceSettings settings;
    bool hasGain = false;
    bool hasBlackLevel = false;
    bool hasAEC = false;
    bool hasAGC = false;
    bool hasUnifiedGain = false;
    bool hasAWB = false;
    bool hasMaximumFrameRate = false;
    bool hasFrameRateEnable = false;
    bool isColorDevice = false;
    bool hasDriverColorTwist = false;
    bool hasNativeGamma = false;
    bool hasNativeColorCorrection = false;
    // Set while the wizard programs its own controls: every configure and apply step returns at once.
    bool updatingControls = true;
    bool autoConfigureOnStart = false;
    Vexlor::acquire::Device* pDev = nullptr;
    Vexlor::acquire::FunctionInterface* pFI = nullptr;
    // Owned; bound to setting "Base". Null after ShutdownDlg or CleanUp.
    Vexlor::acquire::ImageProcessing* pImageProcessing = nullptr;
    UnifiedLimits unifiedLimits;
    // The white balance channel read first next time is blue.
    bool readBlueFirst = false;
    TesselinkFrame* pParentFrame = nullptr;
    // One line per property the wizard wrote.
    mutable std::string propertyChangeHistory;
    // Owned; bound to setting "Base". Null until start-up step 4 and after ShutdownDlg or CleanUp.
    Vexlor::acquire::ImageDestination* pImageDestination = nullptr;

private:
    void CreateWindow();
    void BindControlEvents();
    // Steps 1 to 4 of UpdateControlsData; the object API's exceptions leave.
    void RefreshAutomaticValues();
    void OnBtnPresetColorCamera(wxCommandEvent& event);
    void OnBtnPresetColorHost(wxCommandEvent& event);
    void OnBtnPresetGray(wxCommandEvent& event);
    void OnBtnPresetFactory(wxCommandEvent& event);
    void OnBtnClearHistory(wxCommandEvent& event);
    void OnCBShowOnUseDevice(wxCommandEvent& event);
    void OnBtnExposureAuto(wxCommandEvent& event);
    void OnBtnGainAuto(wxCommandEvent& event);
    void OnBtnGamma(wxCommandEvent& event);
    void OnBtnWhiteBalanceAuto(wxCommandEvent& event);
    void OnBtnCCM(wxCommandEvent& event);
    void OnBtnFrameRateMaximum(wxCommandEvent& event);
    void OnBtnHistory(wxCommandEvent& event);
    void OnSLOptimization(wxScrollEvent& event);
    void OnSLExposure(wxScrollEvent& event);
    void OnSLGain(wxScrollEvent& event);
    void OnSLBlackLevel(wxScrollEvent& event);
    void OnSLWhiteBalanceR(wxScrollEvent& event);
    void OnSLWhiteBalanceB(wxScrollEvent& event);
    void OnSLSaturation(wxScrollEvent& event);
    void OnSLFrameRate(wxScrollEvent& event);
    // The preset buttons' common steps; failures are reported and acquisition runs again.
    void SelectPreset(bool color, bool colorOnCamera);
    // The optimisation slider's position as the level, applied.
    void ApplyOptimizationFromSlider();
    // A slider's value into its spin control (position / 100), then apply.
    void SliderToSpin(wxSlider* pSlider, wxSpinCtrlDbl* pSpin, void (WizardQuickSetup::*pApply)());
    void SpinToSlider(wxSpinCtrlDbl* pSpin, wxSlider* pSlider, void (WizardQuickSetup::*pApply)());
    void ApplyWhiteBalanceRed() { ApplyWhiteBalance(wbcRed); }
    void ApplyWhiteBalanceBlue() { ApplyWhiteBalance(wbcBlue); }
    // A slider and spin pair from min, max and value with the granularity of 100 positions per unit.
    void DoSetupPair(wxSlider* pSlider, wxSpinCtrlDbl* pSpin, double min, double max, double value);
    // ApplyPreset with its failure reported.
    void ApplyPresetReported(bool color, TOptimizationLevel level);
    void recordWrite(const Vexlor::acquire::Property& property) const;
};

/*
 * Adapts the general quick setup sequence of WizardQuickSetup to one interface layout by
 * overriding its virtual steps. Capabilities that are the same for each device of this layout are
 * answered inline with constants, while the others depend on the properties found at run time. The
 * overrides share one camera settings object, which exists between the create and delete calls for
 * the layout's controls. Colour correction state, gamma state and saturation writes are passed on
 * to the driver-based helpers of the base class.
 */
#pragma once

#include "WizardQuickSetup.h"

// The quick setup wizard of a device in the device-specific interface layout: the classic camera settings of setting
// "Base" and the driver's host processing. No white balance, frame rate limit or colour correction on the device; the
// frame rates are constants. GUI thread.
class WizardQuickSetupDeviceSpecific : public WizardQuickSetup
{
public:
    // Raises what the start-up raises; nothing is left behind then.
    WizardQuickSetupDeviceSpecific(TesselinkFrame* pParent, const wxString& title, Vexlor::acquire::Device* pDev,
                                   Vexlor::acquire::FunctionInterface* pFI, bool autoConfigureOnStart);
    ~WizardQuickSetupDeviceSpecific() override;
    // Copying is forbidden because pCameraSettings is an owning raw pointer; two copies would
    // delete the same object.
    WizardQuickSetupDeviceSpecific(const WizardQuickSetupDeviceSpecific&) = delete;
    WizardQuickSetupDeviceSpecific& operator=(const WizardQuickSetupDeviceSpecific&) = delete;

    void CreateInterfaceLayoutSpecificControls(Vexlor::acquire::Device* pDevice) override;
    void DeleteInterfaceLayoutSpecificControls() override;
    // The argument is ignored, so a smaller image area does not raise the result. 100 frames per
    // second leave 10 ms per frame.
    double DetermineMaxFrameRateAtCurrentAOI(bool) override { return 100.0; }
    // Also independent of the argument; 25 frames per second leave 40 ms per frame.
    double DetermineOptimalHQFrameRateAtCurrentAOI(bool) override { return 25.0; }
    void DoConfigureColorCorrection(bool on) override;
    double DoReadUnifiedBlackLevel() const override;
    double DoReadUnifiedGain() const override;
    void DoWriteUnifiedGain(double gain_dB) const override;
    void DoWriteUnifiedBlackLevelData(double blackLevel) const override;
    double GetAutoExposureUpperLimit() const override;
    bool GetCCMState() const override { return GetDriverCCMState(); }
    double GetExposureTime() const override;
    bool GetExposureOverlapped() const override;
    std::string GetPixelClock() const override;
    std::string GetPixelFormat() const override;
    bool HasAEC() const override;
    // Not const, unlike HasAEC, because the signature has to match the base class for the override
    // to compile.
    bool HasAGC() override;
    bool HasAWB() const override { return false; }
    bool HasMaximumFrameRate() const override { return false; }
    bool HasBlackLevel() const override;
    bool HasColorFormat() const override;
    bool HasFactoryDefault() const override { return true; }
    bool HasFrameRateEnable() const override { return false; }
    bool HasGain() const override;
    // False although the unified gain methods are implemented: they work on the single gain_dB
    // property, and the digital share is set to zero.
    bool HasUnifiedGain() const override { return false; }
    bool HasNativeColorCorrection() const override { return false; }
    bool HasNativeGamma() const override { return false; }
    void InitializeBlackLevelParameters() override;
    // Asks the driver's look-up table switch, the same one that SetGamma writes, so both must keep
    // using the same property.
    bool IsGammaActive() override { return IsDriverBasedGammaActive(); }
    void QueryInterfaceLayoutSpecificSettings(DeviceSettings& deviceSettings) override;
    void RestoreFactoryDefault() override;
    void SetOptimalPixelFormatColor(TOptimizationLevel level) override;
    void SetOptimalPixelFormatGray(TOptimizationLevel level) override;
    void SelectOptimalAutoExposureSettings(bool quality) override;
    void SelectOptimalPixelClock(TOptimizationLevel level) override;
    void SetExposureTime(double exposure_us) override;
    void SetExposureOverlapped(bool on) override;
    void SetAutoExposure(bool on) override;
    void SetAutoExposureUpperLimit(double limit_us) override;
    void SetAutoGain(bool on) override;
    void SetupExposureControls() override;
    void SetupGainControls() override;
    void SetupBlackLevelControls() override;
    void SetupUnifiedGainData() override;
    void SetupUnifiedBlackLevelData() override;
    void SetGamma(bool on) override;
    void SetPixelClock(const std::string& pixelClock) override;
    void SetPixelFormat(const std::string& pixelFormat) override;
    bool Supports12BitPixelFormats() const override { return false; }
    // Leaves the value; no frame rate warning.
    void TryToReadFrameRate(double& frameRate_Hz) override;
    void WriteExposureFeatures(const DeviceSettings& deviceSettings) override;
    void WriteGainFeatures(const DeviceSettings& deviceSettings) override;
    double DoReadSaturationData() const override;
    // The returned text is empty when the driver refuses the value.
    std::string DoWriteSaturationData(double saturation_pc) override
    {
        return DoWriteDriverBasedSaturationData(saturation_pc);
    }

private:
    // Switches the driver's offset stage on (logged) when it is off.
    void EnableGainOffsetKnee() const;
    // Shared by the colour and the grey variant, which both forward their level unchanged.
    void SetOptimalPixelFormat(TOptimizationLevel level);

    // Owned; null until CreateInterfaceLayoutSpecificControls and after DeleteInterfaceLayoutSpecificControls.
    Vexlor::acquire::CameraSettingsArdex* pCameraSettings = nullptr;
};

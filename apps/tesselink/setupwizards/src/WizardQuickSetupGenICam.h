#pragma once

#include "WizardQuickSetup.h"

#include <string>
#include <vector>

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"

// The quick setup wizard of a device in the GenICam interface layout: the device's GenICam features of setting
// "Base", with the driver's host processing where the device lacks a feature. Gain and black level are shown as the
// sum of an analog and a digital stage. GUI thread.
class WizardQuickSetupGenICam : public WizardQuickSetup
{
public:
    // Raises what the start-up raises; nothing is left behind then.
    WizardQuickSetupGenICam(TesselinkFrame* pParent, const wxString& title, Vexlor::acquire::Device* pDev,
                            Vexlor::acquire::FunctionInterface* pFI, bool autoConfigureOnStart);
    ~WizardQuickSetupGenICam() override;
    WizardQuickSetupGenICam(const WizardQuickSetupGenICam&) = delete;
    WizardQuickSetupGenICam& operator=(const WizardQuickSetupGenICam&) = delete;

    void ConfigurePolarizationDataExtraction() override;
    void CreateInterfaceLayoutSpecificControls(Vexlor::acquire::Device* pDevice) override;
    void DeleteInterfaceLayoutSpecificControls() override;
    double DetermineMaxFrameRateAtCurrentAOI(bool adjustPixelFormat) override;
    double DetermineOptimalHQFrameRateAtCurrentAOI(bool adjustPixelFormat) override;
    void DoConfigureColorCorrection(bool on) override;
    void DoConfigureFrameRateMaximum(bool maximum, double frameRate_Hz) override;
    double DoReadUnifiedBlackLevel() const override;
    double DoReadUnifiedGain() const override;
    void DoSetAcquisitionFrameRateLimitMode() override;
    void DoWriteUnifiedGain(double gain_dB) const override;
    void DoWriteUnifiedBlackLevelData(double blackLevel) const override;
    double GetAutoExposureUpperLimit() const override;
    bool GetCCMState() const override;
    double GetExposureTime() const override;
    bool GetExposureOverlapped() const override { return false; }
    bool GetFrameRateEnable() const override;
    std::string GetPixelClock() const override;
    std::string GetPixelFormat() const override;
    double GetWhiteBalance(TWhiteBalanceChannel channel) override;
    bool HasAEC() const override;
    // Switches "GainSelector" to "AnalogAll" for the question and back.
    bool HasAGC() override;
    bool HasAWB() const override;
    bool HasMaximumFrameRate() const override;
    bool HasBlackLevel() const override;
    bool HasColorFormat() const override;
    bool HasFactoryDefault() const override;
    bool HasFrameRateEnable() const override;
    bool HasGain() const override;
    bool HasUnifiedGain() const override;
    bool HasNativeColorCorrection() const override;
    bool HasNativeGamma() const override;
    void InitializeBlackLevelParameters() override;
    void InitializeGammaParameters() override;
    void InitializeWhiteBalanceParameters() override;
    bool IsGammaActive() override;
    void QueryInterfaceLayoutSpecificSettings(DeviceSettings& deviceSettings) override;
    void RestoreFactoryDefault() override;
    void SetOptimalPixelFormatColor(TOptimizationLevel level) override;
    void SetOptimalPixelFormatGray(TOptimizationLevel level) override;
    void SelectOptimalAutoExposureSettings(bool quality) override;
    void SelectOptimalPixelClock(TOptimizationLevel level) override;
    void SetExposureTime(double exposure_us) override;
    void SetAutoExposure(bool on) override;
    void SetAutoExposureUpperLimit(double limit_us) override;
    void SetAutoGain(bool on) override;
    void SetAutoWhiteBalance(bool on) override;
    void SetupExposureControls() override;
    void SetupDriverSettings_CCM() override;
    void SetupGainControls() override;
    void SetupBlackLevelControls() override;
    void SetupWhiteBalanceControls() override;
    void SetupUnifiedGainData() override;
    void SetupUnifiedBlackLevelData() override;
    void SetupFrameRateControls() override;
    void SetFrameRateEnable(bool on) override;
    void SetFrameRate(double frameRate_Hz) override;
    void SetGamma(bool on) override;
    void SetPixelClock(const std::string& pixelClock) override;
    void SetPixelFormat(const std::string& pixelFormat) override;
    void SetWhiteBalance(TWhiteBalanceChannel channel, double value) override;
    bool Supports12BitPixelFormats() const override;
    void TryToReadFrameRate(double& frameRate_Hz) override;
    void WriteExposureFeatures(const DeviceSettings& deviceSettings) override;
    void WriteGainFeatures(const DeviceSettings& deviceSettings) override;
    void WriteWhiteBalanceFeatures(const DeviceSettings& deviceSettings) override;
    void DisableCCM() override;
    double DoReadSaturationData() const override;
    std::string DoWriteSaturationData(double saturation_pc) override;
    // The saturation computed into the device's colour transformation; the text for the history.
    virtual std::string DoWriteDeviceBasedSaturationData(double saturation_pc);

    // The driver's resulting colour twist rows with both correction matrices on; empty without the driver's input
    // correction matrix.
    std::vector<std::vector<double>> GetInitialDeviceColorCorrectionMatrix() const;

protected:
    // Owned; null until CreateInterfaceLayoutSpecificControls and after DeleteInterfaceLayoutSpecificControls.
    Vexlor::acquire::GenICam::DeviceControl* pDeviceControl = nullptr;
    Vexlor::acquire::GenICam::AcquisitionControl* pAcquisitionControl = nullptr;
    Vexlor::acquire::GenICam::AnalogControl* pAnalogControl = nullptr;
    Vexlor::acquire::GenICam::ImageFormatControl* pImageFormatControl = nullptr;
    Vexlor::acquire::GenICam::ColorTransformationControl* pColorTransformationControl = nullptr;
    Vexlor::acquire::GenICam::UserSetControl* pUserSetControl = nullptr;
    // Rows of the colour transformation the device starts with; empty until the settings are queried.
    std::vector<std::vector<double>> initialDeviceColorCorrectionMatrix;

private:
    // The seven steps of the combined write on one selector; hasDigitalStage false keeps the digital stage alone
    // when the value fits the analog range.
    void WriteUnifiedStages(const Vexlor::acquire::EnumPropertyI64<long long>& selector,
                            const Vexlor::acquire::EnumPropertyF<double>& value, const std::string& analogEntry,
                            double combined, double lo, double hi, bool zeroDigitalStage) const;
    // Writes entry to selector (logged or plain), then reads value anew: the mirrored value keeps what the other
    // entry held, and a write of an equal value would not reach the device.
    void SelectAndRefresh(const Vexlor::acquire::Property& selector, const std::string& entry,
                          const Vexlor::acquire::Property& value, bool logged) const;
    // The logged write of the pixel format a level chose, when it chose one.
    void WriteChosenPixelFormat(const std::string& pixelFormat);
    std::vector<std::string> PixelFormatDictionary() const;
};

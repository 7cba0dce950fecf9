/*
 * Every override goes through made(), which appends the operation's name to the shared record and
 * may then throw, so a refused operation gives no answer. Capability queries are answered from a
 * private copy of the table, while exposure time and gain are read from public members that a test
 * can change after construction. Setters record their call, some also their argument, but feed
 * nothing back into later reads. The constructor can run the base class's initialization itself,
 * once answers and record are in place. The using declarations let tests inspect the base class's
 * controls and settings directly.
 */
#pragma once

// A quick setup layout for tests: its device operations answer from a table and record their calls; everything the
// base class does itself (the host processing, the frame, the window) is real.

#include "WizardQuickSetup.h"

#include <memory>
#include <string>
#include <vector>

#include "Vexlor_CPP/Vexlor_riruvur.h"

// What the layout answers; the defaults describe a grey device with gain, black level and automatic controls.
struct QuickSetupLayoutAnswers
{
    bool hasColorFormat = false;
    bool hasFactoryDefault = true;
    bool supports12Bit = true;
    bool hasGain = true;
    bool hasBlackLevel = true;
    bool hasAEC = true;
    bool hasAGC = true;
    bool hasAWB = false;
    bool hasMaximumFrameRate = false;
    bool hasUnifiedGain = false;
    bool hasFrameRateEnable = false;
    // Independent of hasFrameRateEnable: with the defaults GetFrameRateEnable answers true
    // although HasFrameRateEnable answers false.
    bool frameRateEnable = true;
    bool hasNativeGamma = false;
    bool hasNativeColorCorrection = false;
    bool ccmState = false;
    bool gammaActive = false;
    bool exposureOverlapped = false;
    std::string pixelFormat = "Mono12";
    std::string pixelClock = "40000";
    // Has two uses: it is the first value of the layout's public exposureTime_us, and
    // QueryInterfaceLayoutSpecificSettings hands out this one. After a test changes the public
    // member, GetExposureTime gives the new time but the queried settings still get the old one.
    double exposureTime_us = 10000.0;
    // Just the starting value of the layout's public unifiedGain_dB; DoReadUnifiedGain reads that
    // member, not this one.
    double unifiedGain_dB = 0.0;
    double autoExposureUpperLimit_us = 100000.0;
    double frameRate_Hz = 25.0;
    double maxFrameRate_Hz = 100.0;
    double hqFrameRate_Hz = 50.0;
    // Which operation raises the object API's exception: "HasGain", "CreateInterfaceLayoutSpecificControls", ...
    std::string raisingOperation;
};

// What the layout saw; shared, so that it outlives a wizard that destroyed itself.
struct QuickSetupLayoutRecord
{
    // One entry per call in call order, repeats included. A refused call is listed too, because
    // the name is appended before the exception is raised.
    std::vector<std::string> calls;
    // The record's pixel format and destination format when the layout was asked for its own settings.
    std::string pixelFormatWhenQueried;
    // Keeps -1 until QueryInterfaceLayoutSpecificSettings gets past made(); a refused query leaves
    // it as it was.
    int32_t destinationPixelFormatWhenQueried = -1;
    // Arguments, in call order.
    std::vector<double> frameRates;
    std::vector<bool> gammaStates;
    std::vector<double> saturations;
    // Filled after the call was recorded, so a refused DoWriteUnifiedGain leaves no value here,
    // whereas a refused SetFrameRate does leave one in frameRates.
    std::vector<double> unifiedGainWrites;
    std::vector<bool> colorCorrectionStates;
    // Compares whole names, so "SetFrameRate" does not count "SetFrameRateEnable", and the two
    // white balance reads count separately as "GetWhiteBalance(red)" and "GetWhiteBalance(blue)".
    // A name that was never recorded, or is misspelt, gives 0.
    int countOf(const std::string& call) const
    {
        int count = 0;
        for (const std::string& made : calls)
            count += made == call ? 1 : 0;
        return count;
    }
};

class WizardQuickSetupTestLayout : public WizardQuickSetup
{
public:
    // pRecord must not be null, since made() dereferences it without a check. The initialization
    // runs in this body because virtual calls made while the base class is still being built would
    // not reach the overrides below. With initialize false it is left undone, and the public
    // members can be adjusted before anything reads them.
    WizardQuickSetupTestLayout(TesselinkFrame* pParent, Vexlor::acquire::Device* pDevice,
                               Vexlor::acquire::FunctionInterface* pFunctions, const QuickSetupLayoutAnswers& answers,
                               std::shared_ptr<QuickSetupLayoutRecord> pRecord, bool initialize = true)
        : WizardQuickSetup(pParent, "Quick Setup", pDevice, pFunctions, false), m_answers(answers),
          m_pRecord(std::move(pRecord))
    {
        // These must be set before the initialization, which may already read exposure and gain or
        // reach the operation that is to raise.
        exposureTime_us = answers.exposureTime_us;
        unifiedGain_dB = answers.unifiedGain_dB;
        raisingOperation = answers.raisingOperation;
        if (initialize)
            InitializeWizardForSelectedDevice(pDevice);
    }

    using WizardQuickSetup::deviceFirmwareVersion;
    using WizardQuickSetup::deviceProduct;
    using WizardQuickSetup::deviceSerial;
    using WizardQuickSetup::hasAEC;
    using WizardQuickSetup::hasAGC;
    using WizardQuickSetup::hasAWB;
    using WizardQuickSetup::hasBlackLevel;
    using WizardQuickSetup::hasDriverColorTwist;
    using WizardQuickSetup::hasFrameRateEnable;
    using WizardQuickSetup::hasGain;
    using WizardQuickSetup::hasMaximumFrameRate;
    using WizardQuickSetup::hasNativeColorCorrection;
    using WizardQuickSetup::hasNativeGamma;
    using WizardQuickSetup::hasUnifiedGain;
    using WizardQuickSetup::isColorDevice;
    using WizardQuickSetup::pBtnPresetColorCamera;
    using WizardQuickSetup::pBtnPresetColorHost;
    using WizardQuickSetup::pBtnPresetFactory;
    using WizardQuickSetup::pBtnPresetGray;
    using WizardQuickSetup::pCBShowOnUseDevice;
    using WizardQuickSetup::pImageDestination;
    using WizardQuickSetup::pImageProcessing;
    using WizardQuickSetup::propertyChangeHistory;
    using WizardQuickSetup::pSBFrameRateWarning;
    using WizardQuickSetup::pSBQuality;
    using WizardQuickSetup::pSBSpeed;
    using WizardQuickSetup::pSCBlackLevel;
    using WizardQuickSetup::pSCExposure;
    using WizardQuickSetup::pSCFrameRate;
    using WizardQuickSetup::pSCGain;
    using WizardQuickSetup::pSCSaturation;
    using WizardQuickSetup::pSCWhiteBalanceB;
    using WizardQuickSetup::pSCWhiteBalanceR;
    using WizardQuickSetup::pSLExposure;
    using WizardQuickSetup::pSLGain;
    using WizardQuickSetup::pSLOptimization;
    using WizardQuickSetup::pSLWhiteBalanceB;
    using WizardQuickSetup::pSLWhiteBalanceR;
    using WizardQuickSetup::readBlueFirst;
    using WizardQuickSetup::settings;
    using WizardQuickSetup::updatingControls;

    void CreateInterfaceLayoutSpecificControls(Vexlor::acquire::Device*) override
    {
        made("CreateInterfaceLayoutSpecificControls");
    }
    void DeleteInterfaceLayoutSpecificControls() override { made("DeleteInterfaceLayoutSpecificControls"); }
    double DetermineMaxFrameRateAtCurrentAOI(bool) override
    {
        made("DetermineMaxFrameRateAtCurrentAOI");
        return m_answers.maxFrameRate_Hz;
    }
    double DetermineOptimalHQFrameRateAtCurrentAOI(bool) override
    {
        made("DetermineOptimalHQFrameRateAtCurrentAOI");
        return m_answers.hqFrameRate_Hz;
    }
    void DoConfigureColorCorrection(bool on) override
    {
        made("DoConfigureColorCorrection");
        m_pRecord->colorCorrectionStates.push_back(on);
    }
    // The arguments are dropped; a test can see that the call happened and at which point, not
    // with which limit.
    void DoConfigureFrameRateMaximum(bool, double) override { made("DoConfigureFrameRateMaximum"); }
    void DoSetAcquisitionFrameRateLimitMode() override { made("DoSetAcquisitionFrameRateLimitMode"); }
    void SetFrameRateEnable(bool) override { made("SetFrameRateEnable"); }
    void SetFrameRate(double frameRate_Hz) override
    {
        // Stored before made(), so the requested rate is known even when the call is refused.
        m_pRecord->frameRates.push_back(frameRate_Hz);
        made("SetFrameRate");
    }
    void SetupFrameRateControls() override { made("SetupFrameRateControls"); }
    void SetAutoWhiteBalance(bool) override { made("SetAutoWhiteBalance"); }
    double GetWhiteBalance(TWhiteBalanceChannel channel) override
    {
        // Any channel other than wbcRed is recorded as blue.
        made(channel == wbcRed ? "GetWhiteBalance(red)" : "GetWhiteBalance(blue)");
        // The value comes from the base class's own implementation, so no entry of the table sets
        // it directly.
        return WizardQuickSetup::GetWhiteBalance(channel);
    }
    // The comma operator runs made() first and then yields the right-hand value, which keeps
    // record and answer in one return statement. If made() throws, the right-hand side is not
    // evaluated.
    double DoReadUnifiedBlackLevel() const override { return made("DoReadUnifiedBlackLevel"), 0.0; }
    double DoReadUnifiedGain() const override { return made("DoReadUnifiedGain"), unifiedGain_dB; }
    void DoWriteUnifiedGain(double gain_dB) const override
    {
        // The gain is recorded but not stored in unifiedGain_dB: after a write of 12.0 with the
        // member at 0.0, DoReadUnifiedGain still returns 0.0. A test that needs the device to
        // follow must set the member itself.
        made("DoWriteUnifiedGain");
        m_pRecord->unifiedGainWrites.push_back(gain_dB);
    }
    void DoWriteUnifiedBlackLevelData(double) const override { made("DoWriteUnifiedBlackLevelData"); }
    double GetAutoExposureUpperLimit() const override
    {
        return made("GetAutoExposureUpperLimit"), m_answers.autoExposureUpperLimit_us;
    }
    bool GetCCMState() const override { return made("GetCCMState"), m_answers.ccmState; }
    double GetExposureTime() const override { return made("GetExposureTime"), exposureTime_us; }
    bool GetExposureOverlapped() const override { return made("GetExposureOverlapped"), m_answers.exposureOverlapped; }
    bool GetFrameRateEnable() const override { return made("GetFrameRateEnable"), m_answers.frameRateEnable; }
    std::string GetPixelClock() const override { return made("GetPixelClock"), m_answers.pixelClock; }
    std::string GetPixelFormat() const override { return made("GetPixelFormat"), m_answers.pixelFormat; }
    bool HasAEC() const override { return made("HasAEC"), m_answers.hasAEC; }
    bool HasAGC() override { return made("HasAGC"), m_answers.hasAGC; }
    bool HasAWB() const override { return made("HasAWB"), m_answers.hasAWB; }
    bool HasMaximumFrameRate() const override { return made("HasMaximumFrameRate"), m_answers.hasMaximumFrameRate; }
    bool HasBlackLevel() const override { return made("HasBlackLevel"), m_answers.hasBlackLevel; }
    bool HasColorFormat() const override { return made("HasColorFormat"), m_answers.hasColorFormat; }
    bool HasFactoryDefault() const override { return made("HasFactoryDefault"), m_answers.hasFactoryDefault; }
    bool HasFrameRateEnable() const override { return made("HasFrameRateEnable"), m_answers.hasFrameRateEnable; }
    bool HasGain() const override { return made("HasGain"), m_answers.hasGain; }
    bool HasUnifiedGain() const override { return made("HasUnifiedGain"), m_answers.hasUnifiedGain; }
    bool HasNativeColorCorrection() const override
    {
        return made("HasNativeColorCorrection"), m_answers.hasNativeColorCorrection;
    }
    bool HasNativeGamma() const override { return made("HasNativeGamma"), m_answers.hasNativeGamma; }
    void InitializeBlackLevelParameters() override { made("InitializeBlackLevelParameters"); }
    void InitializeGammaParameters() override { made("InitializeGammaParameters"); }
    bool IsGammaActive() override { return made("IsGammaActive"), m_answers.gammaActive; }
    void QueryInterfaceLayoutSpecificSettings(DeviceSettings& deviceSettings) override
    {
        made("QueryInterfaceLayoutSpecificSettings");
        // Both formats are copied before anything is changed here, so the record shows what the
        // caller had already filled in. The exposure time is the one setting this override
        // supplies; the others keep what was passed.
        m_pRecord->pixelFormatWhenQueried = deviceSettings.pixelFormat;
        m_pRecord->destinationPixelFormatWhenQueried = deviceSettings.destinationPixelFormat;
        deviceSettings.exposureTime_us = m_answers.exposureTime_us;
    }
    void RestoreFactoryDefault() override { made("RestoreFactoryDefault"); }
    void SetOptimalPixelFormatColor(TOptimizationLevel) override { made("SetOptimalPixelFormatColor"); }
    void SetOptimalPixelFormatGray(TOptimizationLevel) override { made("SetOptimalPixelFormatGray"); }
    void SelectOptimalAutoExposureSettings(bool) override { made("SelectOptimalAutoExposureSettings"); }
    void SelectOptimalPixelClock(TOptimizationLevel) override { made("SelectOptimalPixelClock"); }
    void SetExposureTime(double) override { made("SetExposureTime"); }
    void SetAutoExposure(bool) override { made("SetAutoExposure"); }
    void SetAutoExposureUpperLimit(double) override { made("SetAutoExposureUpperLimit"); }
    void SetAutoGain(bool) override { made("SetAutoGain"); }
    void SetupExposureControls() override { made("SetupExposureControls"); }
    void SetupGainControls() override { made("SetupGainControls"); }
    void SetupBlackLevelControls() override { made("SetupBlackLevelControls"); }
    void SetupUnifiedGainData() override
    {
        // Writes the limits straight into the base class's settings, giving a gain range of 0 to
        // 24. When the call is refused, the limits stay as they were.
        made("SetupUnifiedGainData");
        settings.unifiedLimits.analogGainMin = 0.0;
        settings.unifiedLimits.analogGainMax = 24.0;
    }
    void SetupUnifiedBlackLevelData() override
    {
        // Unlike the gain range, this one is symmetric about zero, so negative black levels down
        // to -24 lie within the limits.
        made("SetupUnifiedBlackLevelData");
        settings.unifiedLimits.blackLevelMin = -24.0;
        settings.unifiedLimits.blackLevelMax = 24.0;
    }
    void SetGamma(bool on) override
    {
        made("SetGamma");
        m_pRecord->gammaStates.push_back(on);
    }
    void SetPixelClock(const std::string&) override { made("SetPixelClock"); }
    void SetPixelFormat(const std::string&) override { made("SetPixelFormat"); }
    bool Supports12BitPixelFormats() const override
    {
        return made("Supports12BitPixelFormats"), m_answers.supports12Bit;
    }
    void TryToReadFrameRate(double& frameRate_Hz) override
    {
        // The out-parameter is assigned after made(), so a refused read leaves the caller's
        // variable untouched.
        made("TryToReadFrameRate");
        frameRate_Hz = m_answers.frameRate_Hz;
    }
    void WriteExposureFeatures(const DeviceSettings&) override { made("WriteExposureFeatures"); }
    void WriteGainFeatures(const DeviceSettings&) override { made("WriteGainFeatures"); }
    void DisableCCM() override { made("DisableCCM"); }
    // A constant: a saturation written through DoWriteSaturationData is not read back here.
    double DoReadSaturationData() const override { return made("DoReadSaturationData"), 100.0; }
    std::string DoWriteSaturationData(double saturation_pc) override
    {
        made("DoWriteSaturationData");
        m_pRecord->saturations.push_back(saturation_pc);
        // std::to_string prints six decimals, so 100.0 gives "saturation 100.000000" and a line
        // break; expected texts have to be spelled that way.
        return "saturation " + std::to_string(saturation_pc) + "\n";
    }

private:
    // Records the call and raises when the table says so.
    void made(const char* pCall) const
    {
        // Appended before the check, so the refused operation is the last entry at the moment the
        // exception leaves.
        m_pRecord->calls.emplace_back(pCall);
        // The whole name must match; an empty raisingOperation matches no call, as the recorded
        // names are all non-empty. With "HasGain" set, the message reads "HasGain refused".
        // Raising does not clear the setting, so the same operation raises again until the test
        // changes it.
        if (raisingOperation == pCall)
            throw Vexlor::acquire::VexlorRiruvurException(std::string(pCall) + " refused", "read", -2020);
    }

public:
    // What the device reads now; the answers' values at first.
    double exposureTime_us = 0.0;
    // A test can change it between two reads to play a device whose gain has moved.
    double unifiedGain_dB = 0.0;
    // Which operation raises next; the answers' at first.
    std::string raisingOperation;

private:
    // A copy, so changing the caller's answers after construction has no effect on this layout.
    QuickSetupLayoutAnswers m_answers;
    // Const queries can still add to the record, because their constness covers the pointer and
    // not what it points to.
    std::shared_ptr<QuickSetupLayoutRecord> m_pRecord;
};

// The quick setup wizard's presets, optimisation levels, switch, apply and read-back operations.
#include "WizardQuickSetup.h"

#include "Seams.h"
#include "UserPrompt.h"
#include "WizardQuickSetupRules.h"
#include "wxSpinCtrlDbl.h"

#include <wx/bmpbuttn.h>
#include <wx/slider.h>

#include <exception>

namespace va = Vexlor::acquire;

namespace {
// An exception as the wizard reports it: the object API's text and code name, or a plain exception's text.
wxString quickSetupPresetFailure(const char* pFormat, const std::exception& e)
{
    // Tells the two kinds of failure apart at run time, so one handler can serve both. The format
    // needs two text placeholders, since two texts are passed in either case.
    if (const auto* const pApiFailure = dynamic_cast<const va::VexlorRiruvurException*>(&e))
        return wxString::Format(pFormat, wxString::FromUTF8(pApiFailure->getErrorString()),
                                wxString::FromUTF8(pApiFailure->getErrorCodeAsString()));
    return wxString::Format(pFormat, wxString::FromUTF8(e.what()), wxString("std::exception"));
}
} // namespace

// Runs a whole preset in a fixed order. The pixel format comes first because SetupDevice measures
// the frame rates in the format it finds; the hidden adjustments then use those rates. The
// polarisation step reads the final format, and the controls are filled last from the result. Do
// not call it while updatingControls is set: ConfigureGamma and ConfigureCCM would return without
// doing anything.
void WizardQuickSetup::ApplyPreset(bool color, TOptimizationLevel level)
{
    // Holds the acquisition suspended until the function is left, also when a step throws.
    const SuspendAcquisitionScopeLock suspend(pParentFrame);
    if (color)
        SetOptimalPixelFormatColor(level);
    else
        SetOptimalPixelFormatGray(level);
    SetupDevice();
    PresetHiddenAdjustments(color, level);
    ConfigurePolarizationDataExtraction();
    SetupControls();
    WriteQuickSetupWizardLogMessage(wxString::Format(
        "Using %s-optimized %s presets for device %s(%s)", quickSetupLevelWord(level), color ? "color" : "grayscale",
        wxString::FromUTF8(deviceProduct), wxString::FromUTF8(deviceSerial)));
}

// The entry for user actions: a failure becomes an error message and does not reach the caller.
// Steps done before the failure are not undone.
void WizardQuickSetup::ApplyPresetReported(bool color, TOptimizationLevel level)
{
    try {
        ApplyPreset(color, level);
    } catch (const std::exception& e) {
        WriteQuickSetupWizardErrorMessage(quickSetupPresetFailure("Failed to apply preset(Error: %s(%s))", e));
    }
}

void WizardQuickSetup::PresetHiddenAdjustments(bool color, TOptimizationLevel level)
{
    if (level == olHighestSpeed) {
        // With a device that can run at its maximum rate, the limit is lifted. Otherwise a rate is
        // requested that is meant to exceed what the device can do.
        if (hasMaximumFrameRate) {
            DoSetAcquisitionFrameRateLimitMode();
            settings.frameRateMaximum = true;
        } else {
            // The GenICam version of SetFrameRate cuts this to the device's current maximum, so
            // with a maximum of 160 it writes 160.
            SetFrameRate(10000.0);
            settings.frameRateMaximum = false;
        }
    } else {
        // The limit is enabled before the rate is set, so that the rate found by SetupDevice takes
        // effect.
        SetFrameRateEnable(true);
        SetFrameRate(settings.hqFrameRate_Hz);
        settings.frameRateMaximum = false;
    }
    ConfigureGamma(true);
    SelectOptimalPixelClock(level);
    // True asks for the quality limit. The speed variant needs settings.maxFrameRate_Hz, another
    // reason why SetupDevice has to run before this function.
    SelectOptimalAutoExposureSettings(level != olHighestSpeed);
    // Goes back to neutral saturation. It has to stay ahead of ConfigureCCM: at 100 percent the
    // GenICam wizard can switch the device's colour transformation off, and ConfigureCCM then sets
    // the state the preset wants.
    propertyChangeHistory += DoWriteSaturationData(100.0);
    LoggedWriteProperty(pImageDestination->pixelFormat,
                        static_cast<va::TImageDestinationPixelFormat>(quickSetupDestinationPixelFormat(color, level)));
    ConfigureCCM(color);
    SelectLUTDependingOnPixelFormat();
}

void WizardQuickSetup::SetupDevice()
{
    try {
        // Assigned before the rates are determined, because the GenICam measurement switches
        // automatic exposure off and uses this flag to decide whether to switch it on again.
        settings.autoExposure = InitializeExposureParameters();
        settings.autoGain = InitializeGainParameters();
        InitializeGammaParameters();
        InitializeBlackLevelParameters();
        if (isColorDevice)
            InitializeWhiteBalanceParameters();
        // False keeps the pixel format ApplyPreset has just chosen, so both rates hold for the
        // format in use.
        settings.maxFrameRate_Hz = DetermineMaxFrameRateAtCurrentAOI(false);
        settings.hqFrameRate_Hz = DetermineOptimalHQFrameRateAtCurrentAOI(false);
    } catch (const va::VexlorRiruvurException& e) {
        // An API failure skips the steps after it, and settings not yet assigned keep their former
        // values. As it is not passed on, ApplyPreset continues with them.
        WriteQuickSetupWizardErrorMessage("Error during device Setup (Error: %s(%s))", e);
    }
}

// The result says whether automatic exposure is running. It is false both for a device without it
// and after a failure.
bool WizardQuickSetup::InitializeExposureParameters()
{
    try {
        if (hasAEC) {
            SetAutoExposure(true);
            return true;
        }
        // 25000 us is 25 ms, an exposure that still allows up to 40 frames per second.
        SetExposureTime(25000.0);
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to initialize exposure parameters(Error: %s(%s))!", e);
    }
    return false;
}

bool WizardQuickSetup::InitializeGainParameters()
{
    try {
        if (hasAGC) {
            SetAutoGain(true);
            return true;
        }
        // Without automatic gain the device starts from 0 dB, meaning no amplification.
        DoWriteUnifiedGain(0.0);
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to initialize gain parameters(Error: %s(%s))!", e);
    }
    return false;
}

void WizardQuickSetup::SetupOptimization()
{
    const auto level = static_cast<TOptimizationLevel>(
        quickSetupOptimizationLevel(pSLOptimization->GetValue(), pSLOptimization->GetMax()));
    // Stored before the preset is applied, so a later HandlePresetChanges repeats the level the
    // slider shows.
    settings.optimizationLevel = level;
    ApplyPresetReported(settings.color, level);
}

void WizardQuickSetup::HandlePresetChanges()
{
    ApplyPresetReported(settings.color, settings.optimizationLevel);
}

void WizardQuickSetup::SetupCCMGUIControls(bool cameraColor)
{
    if (cameraColor) {
        // A disabled button cannot take the keyboard focus, so it is enabled first.
        pBtnPresetColorCamera->Enable();
        pBtnPresetColorCamera->SetFocus();
    } else {
        pBtnPresetColorHost->SetFocus();
    }
    SetupPresetButtons(!cameraColor, cameraColor);
    ApplyPresetReported(settings.color, settings.optimizationLevel);
}

void WizardQuickSetup::SetupDriverSettings_CCM()
{
    // Host correction needs a colour device and the driver's colour twist. If one is missing,
    // neither the settings nor the preset are touched.
    if (!isColorDevice || !hasDriverColorTwist)
        return;
    settings.color = true;
    settings.colorOnCamera = false;
    pBtnPresetColorHost->SetFocus();
    SetupPresetButtons(true, false);
    ApplyPresetReported(true, settings.optimizationLevel);
}

void WizardQuickSetup::SetAcquisitionFrameRateLimitMode()
{
    DoSetAcquisitionFrameRateLimitMode();
}

bool WizardQuickSetup::ShowFactoryResetPopup()
{
    // "No" is the default button, so confirming by accident keeps the settings. Any answer other
    // than yes counts as a refusal.
    return Seams::prompt().message("Are you sure you want to load the factory settings? All current settings will be "
                                   "overwritten!\n\nThis cannot be undone by pressing 'Cancel'.",
                                   "About to load factory settings", wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION,
                                   this) == wxYES;
}

void WizardQuickSetup::ConfigureExposureAuto(bool on)
{
    // While the wizard fills its own controls, their events must not be written back to the
    // device.
    if (updatingControls || !hasAEC)
        return;
    try {
        SetAutoExposure(on);
        if (on) {
            // The manual value on display is remembered while the automatic takes over.
            settings.exposureTime_us = pSCExposure->GetValue();
        } else {
            // The automatic has moved the exposure in the meantime, so spin control, slider and
            // setting take over the device's value.
            const double exposure_us = GetExposureTime();
            pSCExposure->SetValue(exposure_us);
            pSLExposure->SetValue(ExposureToSliderValue(exposure_us));
            settings.exposureTime_us = exposure_us;
        }
        // Reached when nothing above threw, so after an API failure the setting still holds the
        // former state.
        settings.autoExposure = on;
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to modify driver properties(Error: %s(%s))", e);
    }
}

void WizardQuickSetup::ConfigureGainAuto(bool on)
{
    if (updatingControls || !hasAGC)
        return;
    try {
        SetAutoGain(on);
        if (on) {
            // The gain on display has to be saved before 0 dB is written, as that write replaces
            // the manual gain in the device.
            settings.gain_dB = pSCGain->GetValue();
            WriteUnifiedGainData(0.0);
        } else {
            const double gain_dB = ReadUnifiedGainData();
            pSCGain->SetValue(gain_dB);
            pSLGain->SetValue(quickSetupSliderPosition(gain_dB));
            settings.gain_dB = gain_dB;
        }
        settings.autoGain = on;
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to modify driver properties(Error: %s(%s))", e);
    }
}

void WizardQuickSetup::ConfigureGamma(bool on)
{
    if (updatingControls)
        return;
    try {
        SetGamma(on);
        settings.gamma = on;
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to modify driver properties(Error: %s(%s))", e);
    }
}

void WizardQuickSetup::ConfigureWhiteBalanceAuto(bool on)
{
    if (updatingControls || !hasAWB)
        return;
    try {
        SetAutoWhiteBalance(on);
        if (on) {
            // Both channels are remembered in percent as displayed. Switching the automatic off
            // replaces them with what the device arrived at.
            settings.whiteBalanceRed_pc = pSCWhiteBalanceR->GetValue();
            settings.whiteBalanceBlue_pc = pSCWhiteBalanceB->GetValue();
        } else {
            UpdateWhiteBalanceControlsFromCamera();
        }
        settings.autoWhiteBalance = on;
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to modify driver properties(Error: %s(%s))", e);
    }
}

void WizardQuickSetup::ConfigureCCM(bool on)
{
    if (updatingControls)
        return;
    try {
        DoConfigureColorCorrection(on);
        settings.colorCorrection = on;
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to modify driver properties(Error: %s(%s))", e);
    }
}

void WizardQuickSetup::ConfigureFrameRateMaximum(bool on)
{
    if (updatingControls || !hasMaximumFrameRate)
        return;
    try {
        // Passes the displayed rate along so it can be restored. In the GenICam wizard 30 is
        // remembered when the maximum is switched on and, if still in range, set again when it is
        // switched off.
        DoConfigureFrameRateMaximum(on, pSCFrameRate->GetValue());
        settings.frameRateMaximum = on;
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to modify driver properties(Error: %s(%s))", e);
    }
}

void WizardQuickSetup::ApplyExposure()
{
    if (!updatingControls) {
        try {
            SetExposureTime(pSCExposure->GetValue());
        } catch (const va::VexlorRiruvurException& e) {
            WriteQuickSetupWizardErrorMessage("Failed to apply exposure time(Error: %s(%s))", e);
        }
    }
    // The exposure time bounds the frame rate: 50000 us leaves at most 20 frames per second. The
    // rate controls are therefore set up again, unless the device runs at its maximum. This also
    // happens while the controls are being updated.
    if (!settings.frameRateMaximum)
        SetupFrameRateControls();
}

void WizardQuickSetup::ApplyGain()
{
    if (updatingControls)
        return;
    try {
        // Goes through the unified write, so the control's single dB value stands for the whole
        // gain, whatever stages the device has.
        WriteUnifiedGainData(pSCGain->GetValue());
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to apply gain(Error: %s(%s))", e);
    }
}

void WizardQuickSetup::ApplyBlackLevel()
{
    if (updatingControls)
        return;
    try {
        WriteUnifiedBlackLevelData(pSCBlackLevel->GetValue());
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to apply black level(Error: %s(%s))", e);
    }
}

void WizardQuickSetup::ApplyWhiteBalance(TWhiteBalanceChannel channel)
{
    if (updatingControls || !isColorDevice)
        return;
    try {
        const wxSpinCtrlDbl* const pSpin = channel == wbcRed ? pSCWhiteBalanceR : pSCWhiteBalanceB;
        // The control shows percent and the device takes a factor: 150 is written as 1.5.
        // UpdateWhiteBalanceControlsFromCamera converts the other way.
        SetWhiteBalance(channel, pSpin->GetValue() / 100.0);
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to apply white balance (Error: %s(%s))", e);
    }
}

void WizardQuickSetup::ApplySaturation()
{
    if (updatingControls || !isColorDevice)
        return;
    try {
        // The write returns its own history text, which is empty when the GenICam device write
        // fails, so the history then stays unchanged.
        propertyChangeHistory += DoWriteSaturationData(pSCSaturation->GetValue());
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to apply saturation(Error: %s(%s))", e);
    }
}

void WizardQuickSetup::ApplyFrameRate()
{
    if (updatingControls)
        return;
    try {
        // Same order as in the presets: the limit is switched on first, then its value is written.
        SetFrameRateEnable(true);
        SetFrameRate(pSCFrameRate->GetValue());
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to apply frame rate limit(Error: %s(%s))", e);
    }
    // The setting takes the value from the control and not one read back from the device.
    settings.frameRate_Hz = pSCFrameRate->GetValue();
}

void WizardQuickSetup::UpdateExposureControlsFromCamera()
{
    const double exposure_us = GetExposureTime();
    pSCExposure->SetValue(exposure_us);
    // Exposure has its own conversion to slider steps, unlike gain and white balance, which share
    // quickSetupSliderPosition.
    pSLExposure->SetValue(ExposureToSliderValue(exposure_us));
    settings.exposureTime_us = exposure_us;
}

void WizardQuickSetup::UpdateGainControlsFromCamera()
{
    const double gain_dB = ReadUnifiedGainData();
    pSCGain->SetValue(gain_dB);
    pSLGain->SetValue(quickSetupSliderPosition(gain_dB));
    settings.gain_dB = gain_dB;
}

void WizardQuickSetup::UpdateWhiteBalanceControlsFromCamera()
{
    double red = 0.0;
    double blue = 0.0;
    // The order alternates from call to call: red, blue, then blue, red. The channel read last is
    // thus the first one of the next call, which can save a switch between channels when the
    // controls are refreshed repeatedly.
    if (readBlueFirst) {
        blue = GetWhiteBalance(wbcBlue);
        red = GetWhiteBalance(wbcRed);
    } else {
        red = GetWhiteBalance(wbcRed);
        blue = GetWhiteBalance(wbcBlue);
    }
    // Flipped after both reads succeeded; if one throws, the next call starts with the same
    // channel again, and controls and settings keep their values.
    readBlueFirst = !readBlueFirst;
    // Factor to percent: a red factor of 1.25 is shown and stored as 125.
    pSCWhiteBalanceR->SetValue(red * 100.0);
    pSLWhiteBalanceR->SetValue(quickSetupSliderPosition(red * 100.0));
    settings.whiteBalanceRed_pc = red * 100.0;
    pSCWhiteBalanceB->SetValue(blue * 100.0);
    pSLWhiteBalanceB->SetValue(quickSetupSliderPosition(blue * 100.0));
    settings.whiteBalanceBlue_pc = blue * 100.0;
}

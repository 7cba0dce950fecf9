// The quick setup wizard's colour processing on the driver's host side: gamma table, colour twist, white balance
// and the look-up table mapping.
#include "WizardQuickSetup.h"

#include "WizardQuickSetupRules.h"

namespace va = Vexlor::acquire;

namespace {
// Validity is tested first, so the flags are read only from a component that exists.
bool isQuickSetupWritable(const va::Component& component)
{
    return component.isValid() && (component.flags() & va::cfWriteAccess) != 0;
}
} // namespace

// Raises when the driver has no parameter set, so callers may use the returned reference without a
// check of their own. The set stays owned by the driver interface.
va::WhiteBalanceSettings& WizardQuickSetup::FirstWhiteBalanceSettings() const
{
    // The object API raises std::out_of_range here, which the wizard's handlers do not expect.
    if (pImageProcessing->getWhiteBalanceSettingsCount() == 0)
        throw va::EComponentNotFound("The driver offers no white balance parameter set", "getWhiteBalanceSettings");
    return pImageProcessing->getWhiteBalanceSettings(0);
}

void WizardQuickSetup::SetupDriverSettings()
{
    // The driver's table is prepared only when it can be written and the device has no gamma of
    // its own, so that gamma is not applied twice.
    if (isQuickSetupWritable(pImageProcessing->lutEnable) && !hasNativeGamma) {
        LoggedWriteProperty(pImageProcessing->lutMode, va::LUTmGamma);
        // Each parameter set gets the same gamma value and curve type, so the correction does not
        // depend on which of them is in use.
        for (unsigned int i = 0; i < pImageProcessing->getLUTParameterCount(); ++i) {
            const va::LUTParameters& lut = pImageProcessing->getLUTParameter(i);
            LoggedWriteProperty(lut.gamma, GAMMA_CORRECTION_VALUE_);
            LoggedWriteProperty(lut.gammaMode, va::LUTgmLinearStart);
        }
        // Gamma starts switched off. Since the tables are already filled, SetGamma only has to
        // flip lutEnable later.
        ConfigureGamma(false);
    }
    // The matrix modes are written only for a colour device whose driver has the colour twist and
    // lets both matrix switches be written. In other cases the block is skipped, while the
    // destination pixel format below is written regardless.
    if (isColorDevice && hasDriverColorTwist &&
        isQuickSetupWritable(pImageProcessing->colorTwistInputCorrectionMatrixEnable) &&
        isQuickSetupWritable(pImageProcessing->colorTwistOutputCorrectionMatrixEnable)) {
        LoggedWriteProperty(pImageProcessing->colorTwistInputCorrectionMatrixMode, va::cticmmDeviceSpecific);
        LoggedWriteProperty(pImageProcessing->colorTwistOutputCorrectionMatrixMode, va::ctocmmXYZTosRGB_D50);
        SetupDriverSettings_CCM();
    }
    LoggedWriteProperty(pImageDestination->pixelFormat,
                        static_cast<va::TImageDestinationPixelFormat>(settings.destinationPixelFormat));
}

bool WizardQuickSetup::IsDriverBasedGammaActive()
{
    return pImageProcessing->lutEnable.read() == va::bTrue;
}

// Colour correction counts as active only when input matrix, colour twist and output matrix are
// all on. With the twist on and one matrix off the result is false.
bool WizardQuickSetup::GetDriverCCMState() const
{
    if (!pImageProcessing->colorTwistEnable.isValid())
        return false;
    return pImageProcessing->colorTwistInputCorrectionMatrixEnable.read() == va::bTrue &&
           pImageProcessing->colorTwistEnable.read() == va::bTrue &&
           pImageProcessing->colorTwistOutputCorrectionMatrixEnable.read() == va::bTrue;
}

// Gives all three stages the same state, which is what GetDriverCCMState tests. Without a driver
// colour twist it does nothing. The input matrix mode is written for off as well; the output
// matrix mode is left to SetupDriverSettings.
void WizardQuickSetup::DoConfigureDriverBaseColorCorrection(bool on)
{
    if (!hasDriverColorTwist)
        return;
    const va::TBoolean value = on ? va::bTrue : va::bFalse;
    LoggedWriteProperty(pImageProcessing->colorTwistInputCorrectionMatrixEnable, value);
    LoggedWriteProperty(pImageProcessing->colorTwistEnable, value);
    LoggedWriteProperty(pImageProcessing->colorTwistInputCorrectionMatrixMode, va::cticmmDeviceSpecific);
    LoggedWriteProperty(pImageProcessing->colorTwistOutputCorrectionMatrixEnable, value);
}

double WizardQuickSetup::GetWhiteBalance(TWhiteBalanceChannel channel)
{
    return GetWhiteBalanceDriver(channel);
}

// Returns a factor and not a percentage, so 1.0 is neutral. Each channel other than blue yields
// the red gain.
double WizardQuickSetup::GetWhiteBalanceDriver(TWhiteBalanceChannel channel)
{
    const va::WhiteBalanceSettings& set = FirstWhiteBalanceSettings();
    return channel == wbcBlue ? set.blueGain.read() : set.redGain.read();
}

void WizardQuickSetup::SetWhiteBalance(TWhiteBalanceChannel channel, double factor)
{
    SetWhiteBalanceDriver(channel, factor);
}

void WizardQuickSetup::SetWhiteBalanceDriver(TWhiteBalanceChannel channel, double factor)
{
    try {
        const va::WhiteBalanceSettings& set = FirstWhiteBalanceSettings();
        // The user set is selected before a gain is written, and only if another entry is active,
        // so moving a slider does not repeat this write in the log.
        if (pImageProcessing->whiteBalance.readS() != "User1")
            LoggedWriteProperty(pImageProcessing->whiteBalance, std::string("User1"));
        if (channel == wbcRed)
            LoggedWriteProperty(set.redGain, factor);
        else if (channel == wbcBlue)
            LoggedWriteProperty(set.blueGain, factor);
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to write white balance values:\n%s(%s)", e);
    }
}

void WizardQuickSetup::WriteWhiteBalanceFeatures(const DeviceSettings& deviceSettings)
{
    WriteWhiteBalanceFeaturesDriver(deviceSettings);
}

// Converts percent to the driver's factor, so 150 becomes 1.5. There is no handler here: an
// exception goes to the caller, unlike in SetWhiteBalanceDriver.
void WizardQuickSetup::WriteWhiteBalanceFeaturesDriver(const DeviceSettings& deviceSettings)
{
    const va::WhiteBalanceSettings& set = FirstWhiteBalanceSettings();
    LoggedWriteProperty(set.redGain, deviceSettings.whiteBalanceRed_pc / 100.0);
    LoggedWriteProperty(set.blueGain, deviceSettings.whiteBalanceBlue_pc / 100.0);
}

void WizardQuickSetup::SetupWhiteBalanceControls()
{
    SetupWhiteBalanceControlsDriver();
}

void WizardQuickSetup::SetupWhiteBalanceControlsDriver()
{
    // A grey device gets neutral values of 100 percent, and the driver's parameter sets are not
    // touched, so none has to exist.
    if (!isColorDevice) {
        DoSetupWhiteBalanceControls(1, 500, 100, 1, 500, 100);
        return;
    }
    const va::WhiteBalanceSettings& set = FirstWhiteBalanceSettings();
    const double red = set.redGain.read();
    const double blue = set.blueGain.read();
    // The driver's factors are shown as percent: a gain of 1.2 puts the control at 120 within 10
    // to 500.
    DoSetupWhiteBalanceControls(10, 500, red * 100.0, 10, 500, blue * 100.0);
}

void WizardQuickSetup::InitializeWhiteBalanceParameters()
{
    InitializeWhiteBalanceParametersDriver();
}

void WizardQuickSetup::InitializeWhiteBalanceParametersDriver()
{
    const va::WhiteBalanceSettings& set = FirstWhiteBalanceSettings();
    // Region and user set are written before the calibration is requested, because the request
    // applies to the next frame and needs both in place by then.
    LoggedWriteProperty(set.wbAoiMode, std::string("Full"));
    LoggedWriteProperty(pImageProcessing->whiteBalance, va::wbpUser1);
    LoggedWriteProperty(pImageProcessing->whiteBalanceCalibration, va::wbcmNextFrame);
    // The calibration runs once and is no continuous automatic, so the setting is recorded as off.
    settings.autoWhiteBalance = false;
}

// Takes percent and hands the driver a factor, so 150 becomes 1.5. The colour twist is switched on
// first, since the saturation works through it. Without a colour twist nothing is written, yet the
// text for the value is still returned; an empty string means that the driver raised an error.
std::string WizardQuickSetup::DoWriteDriverBasedSaturationData(double saturation_pc)
{
    try {
        if (hasDriverColorTwist) {
            if (pImageProcessing->colorTwistEnable.readS() != "On")
                LoggedWriteProperty(pImageProcessing->colorTwistEnable, std::string("On"));
            pImageProcessing->setSaturation(saturation_pc / 100.0);
        }
        return quickSetupSaturationText(saturation_pc);
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to write saturation value(Error: %s(%s))!", e);
    }
    return std::string();
}

double WizardQuickSetup::DoReadDriverBasedSaturationData() const
{
    if (!hasDriverColorTwist)
        return 0.0;
    try {
        // The saturation is worked back from the first element of the twist matrix, so it reflects
        // what the matrix holds now and not the last value requested.
        return quickSetupSaturationFromTwistElement(pImageProcessing->colorTwistRow0.read(0));
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to read saturation value(Error: %s(%s))!", e);
    }
    return 0.0;
}

void WizardQuickSetup::SelectLUTDependingOnPixelFormat()
{
    for (const QuickSetupLUTCandidate& candidate : quickSetupLUTCandidates(settings.pixelFormat)) {
        const auto mapping = static_cast<va::TLUTMapping>(candidate.mapping);
        if (pImageProcessing->lutMappingSoftware.read() != mapping) {
            LoggedWriteProperty(pImageProcessing->lutMappingSoftware, mapping);
            return;
        }
    }
}

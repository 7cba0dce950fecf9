/*
 * Carries out the quick setup wizard's steps by reading and writing two groups of properties: the
 * camera settings behind pCameraSettings and the driver's host-side pImageProcessing. The
 * constructor starts everything through InitializeWizardForSelectedDevice.
 * CreateInterfaceLayoutSpecificControls has to run before a method that uses the camera settings,
 * because those methods dereference the pointer directly. Exposure, gain, pixel clock and pixel
 * format live on the camera, while black level, gamma, saturation and white balance gains live in
 * the driver. Optional features are mostly tested with isValid() first, and single values are
 * written through LoggedWriteProperty.
 */
#include "WizardQuickSetupDeviceSpecific.h"

#include "WizardQuickSetupRules.h"
#include "wxSpinCtrlDbl.h"

#include <wx/slider.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace va = Vexlor::acquire;

WizardQuickSetupDeviceSpecific::WizardQuickSetupDeviceSpecific(TesselinkFrame* pParent, const wxString& title,
                                                               va::Device* pDevice, va::FunctionInterface* pFunctions,
                                                               bool autoConfigure)
    : WizardQuickSetup(pParent, title, pDevice, pFunctions, autoConfigure)
{
    // Called from this constructor and not from the base one, because virtual calls made while the
    // base constructor runs would not reach the overrides of this class.
    InitializeWizardForSelectedDevice(pDevice);
}

WizardQuickSetupDeviceSpecific::~WizardQuickSetupDeviceSpecific()
{
    // Only a wizard whose start-up failed still holds it.
    delete pCameraSettings;
}

void WizardQuickSetupDeviceSpecific::CreateInterfaceLayoutSpecificControls(va::Device* pDevice)
{
    // The new object is built before the old one is deleted. If its construction raises,
    // pCameraSettings still points to a live object.
    auto pSettings = std::make_unique<va::CameraSettingsArdex>(pDevice, "Base");
    delete pCameraSettings;
    pCameraSettings = pSettings.release();
}

void WizardQuickSetupDeviceSpecific::DeleteInterfaceLayoutSpecificControls()
{
    // The pointer is reset after the delete, so a second call, the destructor or a later create
    // deletes null, which does nothing.
    delete pCameraSettings;
    pCameraSettings = nullptr;
}

void WizardQuickSetupDeviceSpecific::DoConfigureColorCorrection(bool on)
{
    DoConfigureDriverBaseColorCorrection(on);
}

// Reads the switch first, so repeated calls cause no further writes or log entries. It is const
// because it changes the driver's state and not a member. Callers check isValid() on the switch
// beforehand.
void WizardQuickSetupDeviceSpecific::EnableGainOffsetKnee() const
{
    if (pImageProcessing->gainOffsetKneeEnable.read() == va::bFalse)
        LoggedWriteProperty(pImageProcessing->gainOffsetKneeEnable, va::bTrue);
}

// Reading has a side effect: the offset stage is switched on before its master offset is read.
// Without that stage the level counts as 0.0.
double WizardQuickSetupDeviceSpecific::DoReadUnifiedBlackLevel() const
{
    if (!pImageProcessing->gainOffsetKneeEnable.isValid())
        return 0.0;
    EnableGainOffsetKnee();
    return pImageProcessing->gainOffsetKneeMasterOffset_pc.read();
}

double WizardQuickSetupDeviceSpecific::DoReadUnifiedGain() const
{
    return pCameraSettings->gain_dB.isValid() ? pCameraSettings->gain_dB.read() : 0.0;
}

// A gain property that is missing or currently flagged invisible is skipped silently, so a caller
// cannot tell from here that nothing was written.
void WizardQuickSetupDeviceSpecific::DoWriteUnifiedGain(double gain_dB) const
{
    const va::EnumPropertyF<double>& gain = pCameraSettings->gain_dB;
    if (!gain.isValid() || (gain.flags() & va::cfInvisible) != 0)
        return;
    LoggedWriteProperty(gain, gain_dB);
}

void WizardQuickSetupDeviceSpecific::DoWriteUnifiedBlackLevelData(double blackLevel) const
{
    if (!pImageProcessing->gainOffsetKneeEnable.isValid())
        return;
    // Switching the stage on sits inside the try as well, so a failure there is reported in the
    // same way as a failed offset write and does not reach the caller.
    try {
        EnableGainOffsetKnee();
        LoggedWriteProperty(pImageProcessing->gainOffsetKneeMasterOffset_pc, blackLevel);
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to write blackLevel value:\n%s(%s)", e);
    }
}

// Without the property the limit is taken as 100000 us, that is 0.1 s.
double WizardQuickSetupDeviceSpecific::GetAutoExposureUpperLimit() const
{
    const va::EnumPropertyI<int>& limit = pCameraSettings->autoControlParameters.exposeUpperLimit_us;
    return limit.isValid() ? limit.read() : 100000.0;
}

double WizardQuickSetupDeviceSpecific::GetExposureTime() const
{
    return pCameraSettings->expose_us.read();
}

// Mode value 1 is the overlapped mode. SetExposureOverlapped looks for the same value before it
// writes.
bool WizardQuickSetupDeviceSpecific::GetExposureOverlapped() const
{
    return static_cast<int>(pCameraSettings->exposeMode.read()) == 1;
}

// Returns the property's text form, the same form that SetPixelClock writes back. "NoClockFound"
// is only a marker for a missing property and no entry to be written.
std::string WizardQuickSetupDeviceSpecific::GetPixelClock() const
{
    return pCameraSettings->pixelClock_KHz.isValid() ? pCameraSettings->pixelClock_KHz.readS() : "NoClockFound";
}

std::string WizardQuickSetupDeviceSpecific::GetPixelFormat() const
{
    return pCameraSettings->pixelFormat.isValid() ? pCameraSettings->pixelFormat.readS() : "Mono8";
}

bool WizardQuickSetupDeviceSpecific::HasAEC() const
{
    return pCameraSettings->autoExposeControl.isValid();
}

bool WizardQuickSetupDeviceSpecific::HasAGC()
{
    return pCameraSettings->autoGainControl.isValid();
}

bool WizardQuickSetupDeviceSpecific::HasBlackLevel() const
{
    return pImageProcessing->gainOffsetKneeEnable.isValid();
}

// The answer comes from the product name alone; the pixel formats the device offers are not
// consulted.
bool WizardQuickSetupDeviceSpecific::HasColorFormat() const
{
    return quickSetupIsColorProduct(deviceProduct);
}

bool WizardQuickSetupDeviceSpecific::HasGain() const
{
    return pCameraSettings->gain_dB.isValid();
}

// Two places are set: the camera calibrates its own offset automatically, and the driver's master
// offset is put to 0.0 so that it adds no shift of its own.
void WizardQuickSetupDeviceSpecific::InitializeBlackLevelParameters()
{
    LoggedWriteProperty(pCameraSettings->offsetAutoCalibration, std::string("On"));
    DoWriteUnifiedBlackLevelData(0.0);
}

void WizardQuickSetupDeviceSpecific::QueryInterfaceLayoutSpecificSettings(DeviceSettings& deviceSettings)
{
    // Without the property the caller's exposure time stays as it was.
    if (pCameraSettings->expose_us.isValid())
        deviceSettings.exposureTime_us = pCameraSettings->expose_us.read();
    // Each value other than 0 counts as on, and a missing control counts as off. The gain flag
    // below follows the same rule.
    deviceSettings.autoExposure = pCameraSettings->autoExposeControl.isValid() &&
                                  static_cast<int>(pCameraSettings->autoExposeControl.read()) != 0;
    deviceSettings.autoGain =
        pCameraSettings->autoGainControl.isValid() && static_cast<int>(pCameraSettings->autoGainControl.read()) != 0;
    if (pCameraSettings->offset_pc.isValid())
        deviceSettings.blackLevel = DoReadUnifiedBlackLevel();
    const va::WhiteBalanceSettings& set = pImageProcessing->getWhiteBalanceSettings(0);
    // The driver holds factors, while the wizard's settings hold percent: a red gain of 1.25
    // becomes 125. WriteWhiteBalanceFeaturesDriver does the reverse.
    deviceSettings.whiteBalanceRed_pc = set.redGain.read() * 100.0;
    deviceSettings.whiteBalanceBlue_pc = set.blueGain.read() * 100.0;
    deviceSettings.autoWhiteBalance = false;
}

// Restoring the camera settings does not touch the driver's white balance gains, which belong to
// pImageProcessing. They are therefore set separately to the neutral factor 1, which the wizard
// shows as 100 percent.
void WizardQuickSetupDeviceSpecific::RestoreFactoryDefault()
{
    RestoreCollectionDefault(*pCameraSettings);
    const va::WhiteBalanceSettings& set = pImageProcessing->getWhiteBalanceSettings(0);
    LoggedWriteProperty(set.redGain, 1);
    LoggedWriteProperty(set.blueGain, 1);
}

// The choice is made among the names the property itself offers, so it follows the connected
// device. The result is also stored in settings.pixelFormat, which SelectLUTDependingOnPixelFormat
// reads; the two must stay in step.
void WizardQuickSetupDeviceSpecific::SetOptimalPixelFormat(TOptimizationLevel level)
{
    std::vector<std::string> names;
    pCameraSettings->pixelFormat.getTranslationDictStrings(names);
    const std::string format = quickSetupDeviceSpecificPixelFormat(names, level);
    LoggedWriteProperty(pCameraSettings->pixelFormat, format);
    settings.pixelFormat = format;
}

void WizardQuickSetupDeviceSpecific::SetOptimalPixelFormatColor(TOptimizationLevel level)
{
    SetOptimalPixelFormat(level);
}

void WizardQuickSetupDeviceSpecific::SetOptimalPixelFormatGray(TOptimizationLevel level)
{
    SetOptimalPixelFormat(level);
}

// Quality allows exposures up to 200000 us and turns overlapping off. Speed takes a limit derived
// from settings.maxFrameRate_Hz and turns overlapping on. Setting the limit also changes the
// current exposure time, see SetAutoExposureUpperLimit.
void WizardQuickSetupDeviceSpecific::SelectOptimalAutoExposureSettings(bool quality)
{
    SetAutoExposureUpperLimit(quality ? 200000.0 : quickSetupSpeedExposureLimit(settings.maxFrameRate_Hz));
    SetExposureOverlapped(!quality);
}

void WizardQuickSetupDeviceSpecific::SelectOptimalPixelClock(TOptimizationLevel level)
{
    const va::EnumPropertyI<va::TCameraPixelClock>& clock = pCameraSettings->pixelClock_KHz;
    if (!clock.isValid())
        return;
    std::vector<va::TCameraPixelClock> clocks;
    clock.getTranslationDictValues(clocks);
    // The selection rule works on plain integers, so the enum values are converted for it and its
    // result is cast back for the write.
    std::vector<int> values;
    for (const va::TCameraPixelClock value : clocks)
        values.push_back(static_cast<int>(value));
    // An empty dictionary leaves nothing to choose from, so the current clock is kept.
    if (values.empty())
        return;
    LoggedWriteProperty(clock, static_cast<va::TCameraPixelClock>(quickSetupPixelClock(values, level)));
}

// The property holds whole microseconds. The cast cuts the fraction off and does not round:
// 19999.7 becomes 19999.
void WizardQuickSetupDeviceSpecific::SetExposureTime(double exposure_us)
{
    LoggedWriteProperty(pCameraSettings->expose_us, static_cast<int>(exposure_us));
}

void WizardQuickSetupDeviceSpecific::SetExposureOverlapped(bool on)
{
    const va::EnumPropertyI<va::TCameraExposeMode>& mode = pCameraSettings->exposeMode;
    if (!mode.isValid())
        return;
    std::vector<va::TCameraExposeMode> values;
    mode.getTranslationDictValues(values);
    // A device may have the mode property without offering the overlapped entry. In that case
    // neither mode is written, even when the request is to turn overlapping off.
    if (std::find(values.begin(), values.end(), static_cast<va::TCameraExposeMode>(1)) == values.end())
        return;
    LoggedWriteProperty(mode, std::string(on ? "Overlapped" : "Standard"));
}

// Switching off changes only the control itself and leaves region, limit and target grey value as
// they are. Switching on sets all of them, so an upper limit chosen earlier is replaced by 200000
// us; a caller that wants another limit has to set it afterwards.
void WizardQuickSetupDeviceSpecific::SetAutoExposure(bool on)
{
    if (!on) {
        LoggedWriteProperty(pCameraSettings->autoExposeControl, std::string("Off"));
        return;
    }
    const va::AutoControlParameters& parameters = pCameraSettings->autoControlParameters;
    // The region is set before the control starts, so the automatic works on the full image from
    // the beginning.
    LoggedWriteProperty(parameters.aoiMode, std::string("Full"));
    LoggedWriteProperty(pCameraSettings->autoExposeControl, std::string("On"));
    LoggedWriteProperty(parameters.exposeUpperLimit_us, 200000);
    LoggedWriteProperty(parameters.desiredAverageGreyValue, 70);
}

// Besides the limit, the current exposure time is moved to half of it, so a limit of 200000 us
// gives an exposure of 100000 us. This second write happens even when the device has no limit
// property.
void WizardQuickSetupDeviceSpecific::SetAutoExposureUpperLimit(double limit_us)
{
    const va::EnumPropertyI<int>& limit = pCameraSettings->autoControlParameters.exposeUpperLimit_us;
    if (limit.isValid())
        LoggedWriteProperty(limit, static_cast<int>(limit_us));
    LoggedWriteProperty(pCameraSettings->expose_us, static_cast<int>(limit_us / 2));
}

void WizardQuickSetupDeviceSpecific::SetAutoGain(bool on)
{
    LoggedWriteProperty(pCameraSettings->autoGainControl, std::string(on ? "On" : "Off"));
}

void WizardQuickSetupDeviceSpecific::SetupExposureControls()
{
    const va::EnumPropertyI<int>& exposure = pCameraSettings->expose_us;
    if (!exposure.isValid())
        return;
    // Minimum, maximum and step are each optional. A constant is read only when it is defined;
    // otherwise 0.0 is passed along with a false flag, so the 0.0 is not meant as a real limit.
    const bool hasMin = exposure.isConstantDefined(va::plMinValue);
    const bool hasMax = exposure.isConstantDefined(va::plMaxValue);
    const bool hasStep = exposure.isConstantDefined(va::plStepWidth);
    const QuickSetupRange range = quickSetupDeviceSpecificExposureRange(
        hasMin, hasMin ? exposure.read(va::plMinValue) : 0.0, hasMax, hasMax ? exposure.read(va::plMaxValue) : 0.0);
    DoSetupExposureControls(range.min, range.max, exposure.read(), hasStep,
                            hasStep ? exposure.read(va::plStepWidth) : 0.0);
}

void WizardQuickSetupDeviceSpecific::SetupGainControls()
{
    if (!pCameraSettings->gain_dB.isValid())
        return;
    DoSetupGainControls(unifiedLimits.analogGainMin + unifiedLimits.digitalGainMin,
                        unifiedLimits.analogGainMax + unifiedLimits.digitalGainMax, DoReadUnifiedGain());
}

// The control has a fixed range of -24 to 24. Fetching its start value switches the driver's
// offset stage on.
void WizardQuickSetupDeviceSpecific::SetupBlackLevelControls()
{
    if (!pImageProcessing->gainOffsetKneeEnable.isValid())
        return;
    DoSetupBlackLevelControls(-24.0, 24.0, DoReadUnifiedBlackLevel());
}

void WizardQuickSetupDeviceSpecific::SetupUnifiedGainData()
{
    const va::EnumPropertyF<double>& gain = pCameraSettings->gain_dB;
    if (!gain.isValid()) {
        WriteQuickSetupWizardErrorMessage("Device has no 'Gain_dB' Property!");
        return;
    }
    // The device has one gain property, so its whole range is booked as analog and the digital
    // part is zero. A property range of 0 to 18 dB thus gives 18 + 0 as the total maximum.
    settings.unifiedLimits.analogGainMax = gain.read(va::plMaxValue);
    settings.unifiedLimits.analogGainMin = gain.read(va::plMinValue);
    settings.unifiedLimits.digitalGainMin = 0.0;
    settings.unifiedLimits.digitalGainMax = 0.0;
}

void WizardQuickSetupDeviceSpecific::SetupUnifiedBlackLevelData()
{
    if (!pImageProcessing->gainOffsetKneeEnable.isValid()) {
        WriteQuickSetupWizardErrorMessage("Device has no 'gainOffsetKneeEnable' Property!");
        return;
    }
    // The stage is switched on before the limits of its master offset are read, as in
    // DoReadUnifiedBlackLevel.
    EnableGainOffsetKnee();
    settings.unifiedLimits.blackLevelMax = pImageProcessing->gainOffsetKneeMasterOffset_pc.read(va::plMaxValue);
    settings.unifiedLimits.blackLevelMin = pImageProcessing->gainOffsetKneeMasterOffset_pc.read(va::plMinValue);
}

// Only the look-up table is switched here. Its gamma curve is prepared beforehand by
// SetupDriverSettings.
void WizardQuickSetupDeviceSpecific::SetGamma(bool on)
{
    LoggedWriteProperty(pImageProcessing->lutEnable, on ? va::bTrue : va::bFalse);
}

void WizardQuickSetupDeviceSpecific::SetPixelClock(const std::string& pixelClock)
{
    LoggedWriteProperty(pCameraSettings->pixelClock_KHz, pixelClock);
}

void WizardQuickSetupDeviceSpecific::SetPixelFormat(const std::string& pixelFormat)
{
    LoggedWriteProperty(pCameraSettings->pixelFormat, pixelFormat);
}

void WizardQuickSetupDeviceSpecific::TryToReadFrameRate(double&)
{
    UpdateFrameRateWarningBitmap(false);
}

void WizardQuickSetupDeviceSpecific::WriteExposureFeatures(const DeviceSettings& deviceSettings)
{
    // The exposure time is written first and regardless of the automatic, which is set only when
    // hasAEC is true.
    LoggedWriteProperty(pCameraSettings->expose_us, static_cast<int>(deviceSettings.exposureTime_us));
    if (hasAEC)
        LoggedWriteProperty(pCameraSettings->autoExposeControl,
                            std::string(deviceSettings.autoExposure ? "On" : "Off"));
}

// Only the automatic is written here; a fixed gain value goes through DoWriteUnifiedGain.
void WizardQuickSetupDeviceSpecific::WriteGainFeatures(const DeviceSettings& deviceSettings)
{
    if (hasAGC)
        LoggedWriteProperty(pCameraSettings->autoGainControl, std::string(deviceSettings.autoGain ? "On" : "Off"));
}

// A result of 0.0 can mean a saturation of zero, no colour twist in the driver or a failed read.
// Only the failed read leaves an error message.
double WizardQuickSetupDeviceSpecific::DoReadSaturationData() const
{
    if (!hasDriverColorTwist)
        return 0.0;
    try {
        return quickSetupSaturationFromTwistElement(pImageProcessing->colorTwistRow0.read(0));
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to read saturation value(Error: %s(%s))!", e);
    }
    return 0.0;
}

// The quick setup wizard of the GenICam layout: the feature groups, capabilities, exposure, white balance, frame rate
// controls, clock and format access, gamma, the settings snapshot, the factory default and the combined gain and
// black level.
#include "WizardQuickSetupGenICam.h"

#include "WizardQuickSetupGenICamRules.h"
#include "WizardQuickSetupRules.h"

#include "Vexlor_CPP/Vexlor_riruvur_helper.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace va = Vexlor::acquire;
namespace gc = Vexlor::acquire::GenICam;

namespace {
// Validity is tested first, so the flags of a component the device does not have are never asked
// for.
bool genICamQSWritable(const va::Component& component)
{
    return component.isValid() && (component.flags() & va::cfWriteAccess) != 0;
}

// Has no validity test of its own; the caller checks isValid() first, as GetAutoExposureUpperLimit
// does.
bool genICamQSHidden(const va::Component& component)
{
    return (component.flags() & va::cfInvisible) != 0;
}

template <typename TProperty> std::vector<std::string> genICamQSDictionary(const TProperty& property)
{
    std::vector<std::string> names;
    property.getTranslationDictStrings(names);
    return names;
}

// Compares whole names with case, against the entries the property lists at the moment of the
// call. For a property behind a selector, the selector therefore has to stand on the right entry
// beforehand.
template <typename TProperty> bool genICamQSOffers(const TProperty& property, const std::string& name)
{
    const std::vector<std::string> names = genICamQSDictionary(property);
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Pairs a limit with a flag saying whether the property defines it. The 0.0 of an undefined limit
// is only a filler, so callers have to look at the flag before using the number. Integer limits
// are widened to double, which lets the range rules work on one type.
template <typename TProperty> QuickSetupLimit genICamQSLimit(const TProperty& property, va::TPropertyLimits limit)
{
    if (!property.isConstantDefined(limit))
        return {false, 0.0};
    return {true, static_cast<double>(property.read(limit))};
}

constexpr const char* kGenICamQSLinkThroughput = "zvDeviceLinkThroughput";
} // namespace

// Moves a selector and then reads the dependent value, so that the value belongs to the new entry
// before the caller writes it. The text read is dropped on purpose; only the access matters. With
// logged set, the selector change goes through LoggedWriteProperty like the user's own settings,
// otherwise it is written directly.
void WizardQuickSetupGenICam::SelectAndRefresh(const va::Property& selector, const std::string& entry,
                                               const va::Property& value, bool logged) const
{
    if (logged)
        LoggedWriteProperty(selector, entry);
    else
        selector.writeS(entry);
    value.readS();
}

WizardQuickSetupGenICam::WizardQuickSetupGenICam(TesselinkFrame* pParent, const wxString& title, va::Device* pDevice,
                                                 va::FunctionInterface* pFunctions, bool autoConfigure)
    : WizardQuickSetup(pParent, title, pDevice, pFunctions, autoConfigure)
{
    // Start-up runs here and not in the base constructor, because during base construction virtual
    // calls would not yet reach this class. If it throws, C++ does not run this class's
    // destructor, so the controls created so far have to be deleted here before the exception goes
    // on.
    try {
        InitializeWizardForSelectedDevice(pDevice);
    } catch (...) {
        DeleteInterfaceLayoutSpecificControls();
        throw;
    }
}

WizardQuickSetupGenICam::~WizardQuickSetupGenICam()
{
    // Only a wizard whose start-up failed still holds them; the shut-down released them otherwise.
    DeleteInterfaceLayoutSpecificControls();
}

// The members are raw owning pointers. Each is stored as soon as its object exists, so if a later
// constructor throws, the earlier ones can still be found and deleted. Nearly every other method
// here dereferences them without a null test and must not run before this one.
void WizardQuickSetupGenICam::CreateInterfaceLayoutSpecificControls(va::Device* pDevice)
{
    // Releases the controls of an earlier call, which the assignments below would otherwise leak.
    DeleteInterfaceLayoutSpecificControls();
    pDeviceControl = std::make_unique<gc::DeviceControl>(pDevice, "Base").release();
    pAcquisitionControl = std::make_unique<gc::AcquisitionControl>(pDevice, "Base").release();
    pAnalogControl = std::make_unique<gc::AnalogControl>(pDevice, "Base").release();
    pImageFormatControl = std::make_unique<gc::ImageFormatControl>(pDevice, "Base").release();
    pColorTransformationControl = std::make_unique<gc::ColorTransformationControl>(pDevice, "Base").release();
    pUserSetControl = std::make_unique<gc::UserSetControl>(pDevice, "Base").release();
}

// Sets each pointer to null after deleting it, so a repeated call does nothing. That matters
// because start-up, its failure path and the destructor all come through here.
void WizardQuickSetupGenICam::DeleteInterfaceLayoutSpecificControls()
{
    delete pDeviceControl;
    pDeviceControl = nullptr;
    delete pAcquisitionControl;
    pAcquisitionControl = nullptr;
    delete pAnalogControl;
    pAnalogControl = nullptr;
    delete pImageFormatControl;
    pImageFormatControl = nullptr;
    delete pColorTransformationControl;
    pColorTransformationControl = nullptr;
    delete pUserSetControl;
    pUserSetControl = nullptr;
}

// ---- Capabilities ---------------------------------------------------------------------------------------------------

bool WizardQuickSetupGenICam::HasAEC() const
{
    const gc::AcquisitionControl& acquisition = *pAcquisitionControl;
    if (!genICamQSWritable(acquisition.exposureAuto) || !genICamQSOffers(acquisition.exposureAuto, "Continuous"))
        return false;
    // A device without the mode property passes on "Continuous" alone; one that has it must also
    // offer "zvDevice", the entry SetAutoExposure writes later.
    return !acquisition.zvExposureAutoMode.isValid() || genICamQSOffers(acquisition.zvExposureAutoMode, "zvDevice");
}

// Gain features depend on the selected stage, so the answer for automatic gain holds only while
// "AnalogAll" is selected. The method switches there, tests, and puts the previous entry back.
// Without that entry it reports a message and answers false.
bool WizardQuickSetupGenICam::HasAGC()
{
    const gc::AnalogControl& analog = *pAnalogControl;
    const std::vector<std::string> selectors = genICamQSDictionary(analog.gainSelector);
    const std::string kept = analog.gainSelector.readS();
    bool result = false;
    if (std::find(selectors.begin(), selectors.end(), "AnalogAll") == selectors.end()) {
        WriteQuickSetupWizardErrorMessage("Device does not seem to have a AnalogAll Selector!");
    } else {
        analog.gainSelector.writeS("AnalogAll");
        result = genICamQSWritable(analog.gainAuto) &&
                 (!analog.zvGainAutoMode.isValid() || genICamQSOffers(analog.zvGainAutoMode, "zvDevice"));
    }
    analog.gainSelector.writeS(kept);
    return result;
}

// Asks for "Continuous" because that is the entry SetAutoWhiteBalance writes to switch the
// automatic on.
bool WizardQuickSetupGenICam::HasAWB() const
{
    const va::EnumPropertyI64<long long>& balance = pAnalogControl->balanceWhiteAuto;
    return genICamQSWritable(balance) && genICamQSOffers(balance, "Continuous");
}

// The firmware version decides which feature counts: the resulting frame rate has only to exist,
// while the limit mode must also be writable. deviceFirmwareVersion has to be set before this is
// called.
bool WizardQuickSetupGenICam::HasMaximumFrameRate() const
{
    if (quickSetupUsesResultingFrameRate(static_cast<uint32_t>(deviceFirmwareVersion)))
        return pAcquisitionControl->zvResultingFrameRate.isValid();
    return genICamQSWritable(pAcquisitionControl->zvAcquisitionFrameRateLimitMode);
}

bool WizardQuickSetupGenICam::HasBlackLevel() const
{
    return pAnalogControl->blackLevelSelector.isValid();
}

bool WizardQuickSetupGenICam::HasColorFormat() const
{
    const gc::ImageFormatControl& format = *pImageFormatControl;
    // Stays empty when the device has no colour filter property, which lets the rule tell a
    // missing property from one that reads as some text.
    std::optional<std::string> filter;
    if (format.pixelColorFilter.isValid())
        filter = format.pixelColorFilter.readS();
    return quickSetupHasColorFormat(PixelFormatDictionary(), filter);
}

// Covers what RestoreFactoryDefault relies on: a selector to write, a load method to call and the
// "Default" entry.
bool WizardQuickSetupGenICam::HasFactoryDefault() const
{
    const gc::UserSetControl& userSets = *pUserSetControl;
    return userSets.userSetSelector.isValid() && userSets.userSetLoad.isValid() &&
           genICamQSOffers(userSets.userSetSelector, "Default");
}

bool WizardQuickSetupGenICam::HasFrameRateEnable() const
{
    return pAcquisitionControl->zvAcquisitionFrameRateEnable.isValid();
}

bool WizardQuickSetupGenICam::HasGain() const
{
    return pAnalogControl->gainSelector.isValid();
}

// True when gain has a digital stage to select as well. The result decides whether the combined
// gain is one device value or the sum of two stages.
bool WizardQuickSetupGenICam::HasUnifiedGain() const
{
    return pAnalogControl->gainSelector.isValid() && genICamQSOffers(pAnalogControl->gainSelector, "DigitalAll");
}

bool WizardQuickSetupGenICam::HasNativeColorCorrection() const
{
    return pColorTransformationControl->colorTransformationSelector.isValid();
}

bool WizardQuickSetupGenICam::HasNativeGamma() const
{
    return pAnalogControl->zvGammaEnable.isValid();
}

bool WizardQuickSetupGenICam::Supports12BitPixelFormats() const
{
    const gc::ImageFormatControl& format = *pImageFormatControl;
    // Both properties are read below, so a device lacking either is answered with false instead of
    // being read.
    if (!format.sensorName.isValid() || !format.pixelFormat.isValid())
        return false;
    return quickSetupSupports12Bit(format.sensorName.readS(), PixelFormatDictionary());
}

// ---- Exposure -------------------------------------------------------------------------------------------------------

double WizardQuickSetupGenICam::GetExposureTime() const
{
    return pAcquisitionControl->exposureTime.read();
}

void WizardQuickSetupGenICam::SetExposureTime(double exposure_us)
{
    LoggedWriteProperty(pAcquisitionControl->exposureTime, exposure_us);
}

// Switching on also sets up the automatic: an upper limit of 200000 us, an average grey of 50 and,
// where present, the device's own mode. A limit chosen earlier is overwritten by this, so a caller
// wanting another one writes it afterwards. Switching off changes nothing but exposureAuto.
void WizardQuickSetupGenICam::SetAutoExposure(bool on)
{
    const gc::AcquisitionControl& acquisition = *pAcquisitionControl;
    if (!on) {
        LoggedWriteProperty(acquisition.exposureAuto, std::string("Off"));
        return;
    }
    // Has to come before the limit, which the device shows only while automatic exposure runs.
    LoggedWriteProperty(acquisition.exposureAuto, std::string("Continuous"));
    LoggedWriteProperty(acquisition.zvExposureAutoUpperLimit, 200000.0);
    LoggedWriteProperty(acquisition.zvExposureAutoAverageGrey, 50LL);
    if (acquisition.zvExposureAutoMode.isValid())
        LoggedWriteProperty(acquisition.zvExposureAutoMode, std::string("zvDevice"));
}

// Answers 100000 us, a tenth of a second, when the limit or the automatic is missing. A visible
// limit is read directly; a hidden one needs the automatic switched on for a moment, so this const
// getter can write to the device.
double WizardQuickSetupGenICam::GetAutoExposureUpperLimit() const
{
    const gc::AcquisitionControl& acquisition = *pAcquisitionControl;
    const va::EnumPropertyF<double>& limit = acquisition.zvExposureAutoUpperLimit;
    if (!limit.isValid())
        return 100000.0;
    if (!genICamQSHidden(limit))
        return limit.read();
    if (!acquisition.exposureAuto.isValid())
        return 100000.0;
    // The device shows the limit only while automatic exposure runs.
    acquisition.exposureAuto.writeS("Continuous");
    const double value = limit.read();
    // "Off" is written back without having been read, since a hidden limit means the automatic was
    // not running.
    acquisition.exposureAuto.writeS("Off");
    return value;
}

// Writes the limit and then keeps the manual exposure time within it. Driver exceptions are
// reported as a message and do not reach the caller.
void WizardQuickSetupGenICam::SetAutoExposureUpperLimit(double limit_us)
{
    const gc::AcquisitionControl& acquisition = *pAcquisitionControl;
    if (!acquisition.zvExposureAutoUpperLimit.isValid())
        return;
    try {
        // The automatic is borrowed only if it is available and currently off; one that is already
        // running stays on.
        const bool switchedOn = HasAEC() && acquisition.exposureAuto.readS() == "Off";
        if (switchedOn)
            SetAutoExposure(true);
        // Must follow SetAutoExposure(true), which writes its own limit of 200000 us; in the other
        // order that value would replace limit_us.
        LoggedWriteProperty(acquisition.zvExposureAutoUpperLimit, limit_us);
        if (switchedOn)
            SetAutoExposure(false);
        // Reads the limit back, so the comparison uses what the device now holds. With a limit of
        // 20000 us, an exposure time of 50000 us is lowered to 20000, while one of 10000 stays.
        const double limit = acquisition.zvExposureAutoUpperLimit.read();
        if (acquisition.exposureTime.read() > limit)
            LoggedWriteProperty(acquisition.exposureTime, limit);
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to write 'zvExposureAutoUpperLimit' value(Error: %s(%s))!", e);
    }
}

// Writes the time for every device but the automatic only where hasAEC was found, since elsewhere
// exposureAuto may be missing or lack "Continuous".
void WizardQuickSetupGenICam::WriteExposureFeatures(const DeviceSettings& deviceSettings)
{
    LoggedWriteProperty(pAcquisitionControl->exposureTime, deviceSettings.exposureTime_us);
    if (hasAEC)
        LoggedWriteProperty(pAcquisitionControl->exposureAuto,
                            std::string(deviceSettings.autoExposure ? "Continuous" : "Off"));
}

void WizardQuickSetupGenICam::SetupExposureControls()
{
    const va::EnumPropertyF<double>& exposure = pAcquisitionControl->exposureTime;
    if (!exposure.isValid())
        return;
    // Limits the device does not define are passed on as undefined, leaving the range rule to
    // settle the ends of the control.
    const QuickSetupSpan range = quickSetupGenICamExposureRange(genICamQSLimit(exposure, va::plMinValue),
                                                                genICamQSLimit(exposure, va::plMaxValue));
    const QuickSetupLimit step = genICamQSLimit(exposure, va::plStepWidth);
    DoSetupExposureControls(range.min, range.max, exposure.read(), step.defined, step.value);
}

// ---- White balance --------------------------------------------------------------------------------------------------

double WizardQuickSetupGenICam::GetWhiteBalance(TWhiteBalanceChannel channel)
{
    const gc::AnalogControl& analog = *pAnalogControl;
    if (!analog.balanceRatioSelector.isValid())
        return GetWhiteBalanceDriver(channel);
    analog.balanceRatioSelector.writeS(channel == wbcRed ? "Red" : "Blue");
    return analog.balanceRatio.read();
}

void WizardQuickSetupGenICam::SetWhiteBalance(TWhiteBalanceChannel channel, double value)
{
    const gc::AnalogControl& analog = *pAnalogControl;
    if (!analog.balanceRatioSelector.isValid()) {
        SetWhiteBalanceDriver(channel, value);
        return;
    }
    const std::string selected = analog.balanceRatioSelector.readS();
    // The selector is moved only when it stands on the opposite channel, which spares a device
    // write while the same channel is adjusted repeatedly.
    if (selected == (channel == wbcRed ? "Blue" : "Red"))
        SelectAndRefresh(analog.balanceRatioSelector, channel == wbcRed ? "Red" : "Blue", analog.balanceRatio, true);
    LoggedWriteProperty(analog.balanceRatio, value);
}

void WizardQuickSetupGenICam::SetAutoWhiteBalance(bool on)
{
    LoggedWriteProperty(pAnalogControl->balanceWhiteAuto, std::string(on ? "Continuous" : "Off"));
}

// Devices without a balance ratio are handed to the driver's white balance. The others start with
// the automatic if they have it, or else with the fixed ratios 1.4 for red and 2.0 for blue.
void WizardQuickSetupGenICam::InitializeWhiteBalanceParameters()
{
    if (!pAnalogControl->balanceRatio.isValid()) {
        InitializeWhiteBalanceParametersDriver();
        return;
    }
    try {
        if (hasAWB) {
            SetAutoWhiteBalance(true);
        } else {
            SetWhiteBalance(wbcRed, 1.4);
            SetWhiteBalance(wbcBlue, 2.0);
        }
        // Set after the writes, so a failed write leaves the stored setting as it was.
        settings.autoWhiteBalance = hasAWB;
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to initialize white balance parameters(Error: %s(%s))!", e);
    }
}

// The controls work in percent while the device works in ratios: a red ratio of 1.4 is shown as
// 140 within the range 1 to 500. Reading needs the selector on each channel in turn, and it stays
// on "Blue" afterwards.
void WizardQuickSetupGenICam::SetupWhiteBalanceControls()
{
    const gc::AnalogControl& analog = *pAnalogControl;
    if (!analog.balanceRatioSelector.isValid()) {
        SetupWhiteBalanceControlsDriver();
        return;
    }
    analog.balanceRatioSelector.writeS("Red");
    const double red = analog.balanceRatio.read();
    analog.balanceRatioSelector.writeS("Blue");
    const double blue = analog.balanceRatio.read();
    DoSetupWhiteBalanceControls(1, 500, red * 100.0, 1, 500, blue * 100.0);
}

void WizardQuickSetupGenICam::WriteWhiteBalanceFeatures(const DeviceSettings& deviceSettings)
{
    const gc::AnalogControl& analog = *pAnalogControl;
    // Back from percent to the device's ratio: 140 becomes 1.4.
    const double red = deviceSettings.whiteBalanceRed_pc / 100.0;
    const double blue = deviceSettings.whiteBalanceBlue_pc / 100.0;
    if (!analog.balanceRatioSelector.isValid()) {
        const va::WhiteBalanceSettings& set = FirstWhiteBalanceSettings();
        LoggedWriteProperty(set.redGain, red);
        LoggedWriteProperty(set.blueGain, blue);
        return;
    }
    // Starts with the channel already selected, so both ratios need just one selector change. The
    // else branch takes the selector to stand on "Blue".
    if (analog.balanceRatioSelector.readS() == "Red") {
        LoggedWriteProperty(analog.balanceRatio, red);
        SelectAndRefresh(analog.balanceRatioSelector, "Blue", analog.balanceRatio, true);
        LoggedWriteProperty(analog.balanceRatio, blue);
    } else {
        LoggedWriteProperty(analog.balanceRatio, blue);
        SelectAndRefresh(analog.balanceRatioSelector, "Red", analog.balanceRatio, true);
        LoggedWriteProperty(analog.balanceRatio, red);
    }
    if (hasAWB)
        LoggedWriteProperty(analog.balanceWhiteAuto,
                            std::string(deviceSettings.autoWhiteBalance ? "Continuous" : "Off"));
}

// ---- Frame rate -----------------------------------------------------------------------------------------------------

bool WizardQuickSetupGenICam::GetFrameRateEnable() const
{
    return pAcquisitionControl->zvAcquisitionFrameRateEnable.read() == 1;
}

void WizardQuickSetupGenICam::SetFrameRateEnable(bool on)
{
    // The presets switch the limit on every device; one without it would fail the wizard's start-up.
    if (!pAcquisitionControl->zvAcquisitionFrameRateEnable.isValid())
        return;
    LoggedWriteProperty(pAcquisitionControl->zvAcquisitionFrameRateEnable, std::string(on ? "On" : "Off"));
}

// Finds the rate the device allows under the link throughput limit. frameRate_Hz keeps the
// caller's value if the device has no frame rate property, so it should hold something sensible on
// entry. The limit mode stays changed afterwards, whereas the enable switch is put back.
void WizardQuickSetupGenICam::TryToReadFrameRate(double& frameRate_Hz)
{
    const gc::AcquisitionControl& acquisition = *pAcquisitionControl;
    if (!acquisition.acquisitionFrameRate.isValid())
        return;
    if (acquisition.zvAcquisitionFrameRateLimitMode.isValid() &&
        acquisition.zvAcquisitionFrameRateLimitMode.readS() != kGenICamQSLinkThroughput)
        LoggedWriteProperty(acquisition.zvAcquisitionFrameRateLimitMode, std::string(kGenICamQSLinkThroughput));
    // The frame rate is read with its enable on, so it is switched on just for the read and then
    // off again.
    if (!GetFrameRateEnable()) {
        SetFrameRateEnable(true);
        frameRate_Hz = acquisition.acquisitionFrameRate.read();
        SetFrameRateEnable(false);
    } else {
        frameRate_Hz = acquisition.acquisitionFrameRate.read();
    }
}

// Leaves the controls alone while the limit mode is anything but link throughput. With the enable
// on, the control gets the device's range and the lower of the requested and the possible rate;
// with it off, it shows the resulting rate.
void WizardQuickSetupGenICam::SetupFrameRateControls()
{
    const gc::AcquisitionControl& acquisition = *pAcquisitionControl;
    if (acquisition.zvAcquisitionFrameRateLimitMode.isValid() &&
        acquisition.zvAcquisitionFrameRateLimitMode.readS() != kGenICamQSLinkThroughput)
        return;
    const va::EnumPropertyF<double>& resulting = acquisition.zvResultingFrameRate;
    if (GetFrameRateEnable()) {
        // The same firmware rule as in HasMaximumFrameRate chooses which property tells the rate
        // the device can really reach.
        const va::EnumPropertyF<double>& limited =
            quickSetupUsesResultingFrameRate(static_cast<uint32_t>(deviceFirmwareVersion))
                ? resulting
                : acquisition.acquisitionFrameRate;
        const QuickSetupLimit max = genICamQSLimit(limited, va::plMaxValue);
        const QuickSetupSpan range = quickSetupGenICamFrameRateRange(
            genICamQSLimit(limited, va::plMinValue),
            {max.defined, max.defined ? acquisition.acquisitionFrameRate.read(va::plMaxValue) : 0.0});
        // The requested rate can exceed the reachable one: with 60 requested and 45 possible, the
        // control shows 45.
        const double value = std::min(acquisition.acquisitionFrameRate.read(), limited.read());
        // 1e6 divided by the exposure time in microseconds is the highest rate the exposure leaves
        // room for. At 20000 us that is 50 Hz, so a value of 60 raises the warning and one of 40
        // does not.
        UpdateFrameRateWarningBitmap(1e6 / acquisition.exposureTime.read() < value);
        DoSetupFrameRateControls(range.min, range.max, value);
        return;
    }
    // 100 stands in as the upper end when the resulting rate defines no maximum.
    const double max =
        resulting.isValid() && resulting.isConstantDefined(va::plMaxValue) ? resulting.read(va::plMaxValue) : 100.0;
    const double value = resulting.read();
    UpdateFrameRateWarningBitmap(1e6 / acquisition.exposureTime.read() < resulting.read());
    DoSetupFrameRateControls(5.0, max, value);
}

// ---- Pixel clock and format -----------------------------------------------------------------------------------------

std::string WizardQuickSetupGenICam::GetPixelClock() const
{
    const va::EnumPropertyI64<long long>& clock = pDeviceControl->zvDeviceClockFrequency;
    return clock.isValid() ? clock.readS() : "NoClockFound";
}

void WizardQuickSetupGenICam::SetPixelClock(const std::string& pixelClock)
{
    LoggedWriteProperty(pDeviceControl->zvDeviceClockFrequency, pixelClock);
}

// "Mono8" is the answer for a device without the property, so callers get a usable format name in
// either case.
std::string WizardQuickSetupGenICam::GetPixelFormat() const
{
    const va::EnumPropertyI64<long long>& format = pImageFormatControl->pixelFormat;
    return format.isValid() ? format.readS() : "Mono8";
}

void WizardQuickSetupGenICam::SetPixelFormat(const std::string& pixelFormat)
{
    LoggedWriteProperty(pImageFormatControl->pixelFormat, pixelFormat);
}

std::vector<std::string> WizardQuickSetupGenICam::PixelFormatDictionary() const
{
    return genICamQSDictionary(pImageFormatControl->pixelFormat);
}

// ---- Gamma ----------------------------------------------------------------------------------------------------------

bool WizardQuickSetupGenICam::IsGammaActive()
{
    if (!HasNativeGamma())
        return IsDriverBasedGammaActive();
    return pAnalogControl->gamma.read() == 1.0;
}

// Uses the device's gamma switch where there is one and the driver's lookup table otherwise, so
// only one of the two is touched by a call.
void WizardQuickSetupGenICam::SetGamma(bool on)
{
    const va::TBoolean value = on ? va::bTrue : va::bFalse;
    if (HasNativeGamma())
        LoggedWriteProperty(pAnalogControl->zvGammaEnable, value);
    else
        LoggedWriteProperty(pImageProcessing->lutEnable, value);
}

// Does nothing on a device without the gamma selector. A refused write ends as a message, so
// start-up carries on with the gamma the device has.
void WizardQuickSetupGenICam::InitializeGammaParameters()
{
    try {
        if (pAnalogControl->zvGammaSelector.isValid())
            LoggedWriteProperty(pAnalogControl->zvGammaSelector, std::string("zvSRGB"));
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to initialize gamma parameters(Error: %s(%s))!", e);
    }
}

// ---- Settings snapshot and factory default --------------------------------------------------------------------------

void WizardQuickSetupGenICam::QueryInterfaceLayoutSpecificSettings(DeviceSettings& deviceSettings)
{
    const gc::AcquisitionControl& acquisition = *pAcquisitionControl;
    const gc::AnalogControl& analog = *pAnalogControl;
    if (acquisition.exposureTime.isValid())
        deviceSettings.exposureTime_us = acquisition.exposureTime.read();
    // Every entry other than "Off" counts as automatic, not just "Continuous".
    deviceSettings.autoExposure = acquisition.exposureAuto.isValid() && acquisition.exposureAuto.readS() != "Off";
    deviceSettings.autoGain = analog.gainAuto.isValid() && analog.gainAuto.readS() != "Off";
    if (analog.blackLevelSelector.isValid())
        deviceSettings.blackLevel = DoReadUnifiedBlackLevel();
    if (analog.balanceRatioSelector.isValid()) {
        analog.balanceRatioSelector.writeS("Red");
        deviceSettings.whiteBalanceRed_pc = analog.balanceRatio.read() * 100.0;
        analog.balanceRatioSelector.writeS("Blue");
        deviceSettings.whiteBalanceBlue_pc = analog.balanceRatio.read() * 100.0;
    }
    deviceSettings.autoWhiteBalance = analog.balanceWhiteAuto.isValid() && analog.balanceWhiteAuto.readS() != "Off";
    // The matrix is fetched only when the driver's colour twist and the device's own colour
    // transformation both exist.
    if (pImageProcessing->colorTwistEnable.isValid() && HasNativeColorCorrection())
        initialDeviceColorCorrectionMatrix = GetInitialDeviceColorCorrectionMatrix();
}

// Expects HasFactoryDefault to have been true, as nothing is tested here. The selector has to be
// written before the load, which acts on the selected set.
void WizardQuickSetupGenICam::RestoreFactoryDefault()
{
    pUserSetControl->userSetSelector.writeS("Default");
    const int result = pUserSetControl->userSetLoad.call();
    // The method call reports failure through its return code, so a nonzero one is turned into an
    // exception here and the steps below are skipped.
    if (result != 0)
        va::ExceptionFactory::raiseException("call", __LINE__, result, pUserSetControl->userSetLoad.hObj());
    const va::WhiteBalanceSettings& set = FirstWhiteBalanceSettings();
    // The driver's white balance gains are not part of the device's user set, so they are returned
    // to the neutral 1.0 separately.
    LoggedWriteProperty(set.redGain, 1.0);
    LoggedWriteProperty(set.blueGain, 1.0);
    // Loading a user set can change the settings the frame rates depend on, so both rates are
    // determined afresh.
    DetermineMaxFrameRateAtCurrentAOI(false);
    DetermineOptimalHQFrameRateAtCurrentAOI(false);
}

// ---- Unified gain ---------------------------------------------------------------------------------------------------

void WizardQuickSetupGenICam::SetupUnifiedGainData()
{
    UnifiedLimits& limits = settings.unifiedLimits;
    if (!HasGain()) {
        limits.analogGainMin = 0.0;
        limits.analogGainMax = 1.0;
        limits.digitalGainMin = 0.0;
        limits.digitalGainMax = 0.0;
        return;
    }
    const gc::AnalogControl& analog = *pAnalogControl;
    const std::vector<std::string> selectors = genICamQSDictionary(analog.gainSelector);
    const std::string kept = analog.gainSelector.readS();
    const auto offers = [&](const char* pName) {
        return std::find(selectors.begin(), selectors.end(), pName) != selectors.end();
    };
    if (offers("AnalogAll")) {
        analog.gainSelector.writeS("AnalogAll");
        limits.analogGainMax = analog.gain.read(va::plMaxValue);
        limits.analogGainMin = quickSetupAnalogMinimum(analog.gain.read(va::plMinValue));
        if (offers("DigitalAll")) {
            analog.gainSelector.writeS("DigitalAll");
            limits.digitalGainMax = analog.gain.read(va::plMaxValue);
            limits.digitalGainMin = analog.gain.read(va::plMinValue);
        } else {
            // An empty digital range adds nothing to the sums in SetupGainControls, so the control
            // then spans the analog stage alone.
            limits.digitalGainMin = 0.0;
            limits.digitalGainMax = 0.0;
        }
    } else {
        WriteQuickSetupWizardErrorMessage("Device does not support an 'AnalogAll' Gain selector!");
    }
    analog.gainSelector.writeS(kept);
}

// Returns the sum of both stages and leaves the selector on the one read last. With 12 dB analog
// and 3 dB digital it returns 15, whichever stage was selected first. Despite being const it
// writes the selector on the device.
double WizardQuickSetupGenICam::DoReadUnifiedGain() const
{
    const gc::AnalogControl& analog = *pAnalogControl;
    // Automatic gain is read from the analog stage alone, so no digital share is added.
    if (settings.autoGain) {
        if (hasUnifiedGain && analog.gainSelector.readS() == "DigitalAll")
            analog.gainSelector.writeS("AnalogAll");
        return analog.gain.read();
    }
    const double gain = analog.gain.read();
    if (!hasUnifiedGain)
        return gain;
    analog.gainSelector.writeS(analog.gainSelector.readS() == "DigitalAll" ? "AnalogAll" : "DigitalAll");
    return gain + analog.gain.read();
}

// Spreads one combined value over the analog and digital stages, for gain and black level alike.
// It starts with the stage already selected, which keeps selector changes to one at most. The
// selector ends on the other stage, except when an analog value fits and zeroDigitalStage is
// false; then it does not move.
void WizardQuickSetupGenICam::WriteUnifiedStages(const va::EnumPropertyI64<long long>& selector,
                                                 const va::EnumPropertyF<double>& value, const std::string& analogEntry,
                                                 double combined, double lo, double hi, bool zeroDigitalStage) const
{
    const std::string digitalEntry = "DigitalAll";
    const bool analogSelected = selector.readS() == analogEntry;
    const QuickSetupUnifiedSplit split = quickSetupSplitUnified(combined, lo, hi);
    if (analogSelected && split.inside) {
        LoggedWriteProperty(value, combined);
        // A digital share from an earlier write would still be added: with 3 left there, a
        // combined 6 would act as 9. Where there is no digital stage, the caller passes false and
        // the entry is never selected.
        if (zeroDigitalStage) {
            SelectAndRefresh(selector, digitalEntry, value, false);
            value.write(0.0);
        }
    } else if (analogSelected) {
        LoggedWriteProperty(value, split.analog);
        SelectAndRefresh(selector, digitalEntry, value, true);
        LoggedWriteProperty(value, split.digital);
    } else if (split.inside) {
        // Digital is selected already, so it is cleared first and the whole value then goes to the
        // analog stage.
        value.write(0.0);
        SelectAndRefresh(selector, analogEntry, value, false);
        LoggedWriteProperty(value, combined);
    } else {
        LoggedWriteProperty(value, split.digital);
        SelectAndRefresh(selector, analogEntry, value, true);
        LoggedWriteProperty(value, split.analog);
    }
}

// hasUnifiedGain is passed as the flag for clearing the digital stage, since only then does the
// "DigitalAll" entry exist. Exceptions from the driver become a message, so callers cannot tell
// from the call whether the gain was written.
void WizardQuickSetupGenICam::DoWriteUnifiedGain(double gain_dB) const
{
    try {
        WriteUnifiedStages(pAnalogControl->gainSelector, pAnalogControl->gain, "AnalogAll", gain_dB,
                           unifiedLimits.analogGainMin, unifiedLimits.analogGainMax, hasUnifiedGain);
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to write combined analog and digital gain values:\n%s(%s)", e);
    }
}

void WizardQuickSetupGenICam::SetAutoGain(bool on)
{
    const UnifiedLimits& limits = settings.unifiedLimits;
    // A stored gain outside the analog range is first replaced by a combined 0. With an analog
    // range of 0 to 24 dB, a setting of 30 is reset and one of 20 is kept. Switching off never
    // resets it.
    if (on && (settings.gain_dB < limits.analogGainMin || settings.gain_dB > limits.analogGainMax))
        DoWriteUnifiedGain(0.0);
    // gainAuto belongs to the selected stage, and HasAGC tested it under this same entry.
    pAnalogControl->gainSelector.writeS("AnalogAll");
    LoggedWriteProperty(pAnalogControl->gainAuto, std::string(on ? "Continuous" : "Off"));
}

// Writes only the automatic's state, not the gain value itself, and does nothing where hasAGC is
// false.
void WizardQuickSetupGenICam::WriteGainFeatures(const DeviceSettings& deviceSettings)
{
    if (!hasAGC)
        return;
    if (pAnalogControl->gainSelector.readS() != "AnalogAll")
        pAnalogControl->gainSelector.writeS("AnalogAll");
    LoggedWriteProperty(pAnalogControl->gainAuto, std::string(deviceSettings.autoGain ? "Continuous" : "Off"));
}

void WizardQuickSetupGenICam::SetupGainControls()
{
    if (!pAnalogControl->gainSelector.isValid())
        return;
    // The ends are the sums of the two stages: 0 to 24 dB analog and 0 to 12 dB digital give a
    // control from 0 to 36.
    DoSetupGainControls(unifiedLimits.analogGainMin + unifiedLimits.digitalGainMin,
                        unifiedLimits.analogGainMax + unifiedLimits.digitalGainMax, DoReadUnifiedGain());
}

// ---- Unified black level --------------------------------------------------------------------------------------------

void WizardQuickSetupGenICam::SetupUnifiedBlackLevelData()
{
    UnifiedLimits& limits = settings.unifiedLimits;
    if (!HasBlackLevel()) {
        limits.blackLevelMin = 0.0;
        limits.blackLevelMax = 1.0;
        return;
    }
    const gc::AnalogControl& analog = *pAnalogControl;
    const std::vector<std::string> selectors = genICamQSDictionary(analog.blackLevelSelector);
    const std::string kept = analog.blackLevelSelector.readS();
    const auto offers = [&](const char* pName) {
        return std::find(selectors.begin(), selectors.end(), pName) != selectors.end();
    };
    if (offers("All") && offers("DigitalAll")) {
        analog.blackLevelSelector.writeS("All");
        limits.blackLevelMax = analog.blackLevel.read(va::plMaxValue);
        limits.blackLevelMin = quickSetupAnalogMinimum(analog.blackLevel.read(va::plMinValue));
    } else {
        WriteQuickSetupWizardErrorMessage("Device does not support an 'All' or a 'DigitalAll' BlackLevel selector!");
    }
    analog.blackLevelSelector.writeS(kept);
}

// Adds the selected stage and the other one: 2 under "All" and 1.5 under "DigitalAll" give 3.5.
// The selector is not moved back, which WriteUnifiedStages allows for by starting from either
// stage.
double WizardQuickSetupGenICam::DoReadUnifiedBlackLevel() const
{
    const gc::AnalogControl& analog = *pAnalogControl;
    const double blackLevel = analog.blackLevel.read();
    analog.blackLevelSelector.writeS(analog.blackLevelSelector.readS() == "DigitalAll" ? "All" : "DigitalAll");
    return blackLevel + analog.blackLevel.read();
}

// The digital stage is always cleared when the value fits the first stage, unlike gain, where that
// depends on the device.
void WizardQuickSetupGenICam::DoWriteUnifiedBlackLevelData(double blackLevel) const
{
    try {
        WriteUnifiedStages(pAnalogControl->blackLevelSelector, pAnalogControl->blackLevel, "All", blackLevel,
                           unifiedLimits.blackLevelMin, unifiedLimits.blackLevelMax, true);
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to write combined analog and digital blackLevel values:\n%s(%s)", e);
    }
}

// Starts from a combined black level of 0, so an offset left on the device does not carry over.
void WizardQuickSetupGenICam::InitializeBlackLevelParameters()
{
    try {
        DoWriteUnifiedBlackLevelData(0.0);
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to initialize black level parameters(Error: %s(%s))!", e);
    }
}

void WizardQuickSetupGenICam::SetupBlackLevelControls()
{
    if (!pAnalogControl->blackLevelSelector.isValid())
        return;
    // The control's range is fixed at -24 to 24 and does not follow the limits gathered in
    // SetupUnifiedBlackLevelData.
    DoSetupBlackLevelControls(-24.0, 24.0, DoReadUnifiedBlackLevel());
}

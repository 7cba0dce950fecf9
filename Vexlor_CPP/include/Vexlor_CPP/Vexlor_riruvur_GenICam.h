/*
 * Gives typed objects for the feature tree of one device or of the GenTL driver; a constructor
 * finds a list, binds members below it and then lets the locator go. The groups that take a Device
 * go through detail::settingLocator. SystemModule and GenTLDriverConfigurator start at the
 * driver's own list instead, InterfaceModule starts beside a SystemModule, and
 * GenTLProducerConfiguration starts at an entry that GenTLDriverConfigurator has found. Members
 * are public and carry the bindings, so callers read, write and call through them directly once
 * construction is over. Failed driver lookups and failed entry creation raise exceptions, while
 * getSystemModuleCount answers 0 without a driver.
 */
#pragma once

// Typed access to the features of devices in the GenICam interface layout and of the GenTL driver: feature groups
// of the GenICam Standard Features Naming Convention (with the maker's "zv" features) below "Camera/GenICam" of a
// setting, the GenTL device, system, interface and data stream modules, and the driver's producer configuration.
// Every class binds one member per feature when it is constructed; a feature the device lacks leaves its member
// unbound (isValid() false) and raises nothing. Where a standard name is missing, a member binds an older name.

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <climits>
#include <map>
#include <string>
#include <vector>

namespace Vexlor {
namespace acquire {
namespace GenICam {

namespace detail {

// The list at path below the setting settingName of a device in the GenICam layout, as a locator; the layout is
// checked first (EDeviceManager -2108), and the setting is found with the device opened when needed.
inline ComponentLocator settingLocator(Device* pDev, const std::string& settingName, const char* pPath)
{
    // Comes before the lookup, so that a device in another interface layout fails with the layout
    // error and not later with a path that does not exist in its tree.
    pDev->validateInterfaceLayout(dilGenICam);
    // This locator is a stepping stone: its search base is the list of the named setting, and
    // pPath is resolved from there. With the default name "Base" and pPath "Camera/GenTL/Device"
    // the result is the GenTL device list inside the setting "Base".
    const DeviceComponentLocator setting(pDev, dmltSetting, settingName);
    // Starts without a base and gets one from the handle and path on the next line. Callers can
    // then bind by the plain feature name: for the gain they pass "Gain" and the search begins in
    // the list at pPath, so the path stands in one place per class.
    ComponentLocator locator;
    locator.bindSearchBase(setting.searchBase(), pPath);
    // Handed back by value. The constructors keep it as a local, read its search base where they
    // need a root handle, and drop it when they end; the bound members must therefore stand on
    // their own afterwards.
    return locator;
}

// The name of the GenTL driver library's list in the device manager's "Drivers".
constexpr const char* kDriverLibraryName = "trevant";

} // namespace detail

// Acquisition, trigger and exposure.
class AcquisitionControl
{
public:
    // The object is tied to the setting named here. The name is not stored and nothing is rebound
    // later, so work on a second setting needs a second object. The explicit keyword keeps a
    // Device pointer from silently turning into a feature group where one is expected as an
    // argument.
    explicit AcquisitionControl(Device* pDev, const std::string& settingName = "Base")
    {
        // When the layout check raises, the constructor ends here, before the first member is
        // bound, and no object comes into being. An object that exists has therefore passed the
        // check, and what remains to be tested by the caller is whether a single feature is there.
        const ComponentLocator locator = detail::settingLocator(pDev, settingName, "Camera/GenICam");
        // bindComponent fills the member it is given, so the member and the string on one line
        // must belong together. The compiler cannot check the string: a misspelt or swapped name
        // still builds and shows up when the member turns out unbound or answers for another
        // feature.
        locator.bindComponent(acquisitionMode, "AcquisitionMode");
        // The "@i" belongs to the name that is looked up and goes with members of type Method;
        // these commands take no arguments. The entry methods of the producer configuration at the
        // end use "@is" and "@iss" and are called with one and two strings. Binding a command does
        // not run it.
        locator.bindComponent(acquisitionStart, "AcquisitionStart@i");
        locator.bindComponent(acquisitionStop, "AcquisitionStop@i");
        locator.bindComponent(acquisitionStopMode, "AcquisitionStopMode");
        locator.bindComponent(acquisitionAbort, "AcquisitionAbort@i");
        locator.bindComponent(acquisitionArm, "AcquisitionArm@i");
        // The two counts serve different purposes: the first limits a multi-frame acquisition, the
        // second says how many frames one burst trigger yields. With a burst count of 5, three
        // burst triggers give 15 frames.
        locator.bindComponent(acquisitionFrameCount, "AcquisitionFrameCount");
        locator.bindComponent(acquisitionBurstFrameCount, "AcquisitionBurstFrameCount");
        locator.bindComponent(zvSensorRegister, "zvSensorRegister");
        locator.bindComponent(zvSensorRegisterValue, "zvSensorRegisterValue");
        // The second string is tried when the first is missing. A device that knows just
        // "AcquisitionFrameRateAbs" is still reached through acquisitionFrameRate, and with both
        // names present the standard one wins. Both names have to carry the same kind of value,
        // because the member stays a double whichever is bound.
        locator.bindComponent(acquisitionFrameRate, "AcquisitionFrameRate", "AcquisitionFrameRateAbs");
        locator.bindComponent(acquisitionFrameRateEnable, "AcquisitionFrameRateEnable");
        locator.bindComponent(acquisitionLineRate, "AcquisitionLineRate", "AcquisitionLineRateAbs");
        locator.bindComponent(acquisitionLineRateEnable, "AcquisitionLineRateEnable");
        // acquisitionStatus answers for the state that this selector names at that moment. Write
        // the selector first and read the status afterwards; code that shares the device and moves
        // the selector in between changes what the status means.
        locator.bindComponent(acquisitionStatusSelector, "AcquisitionStatusSelector");
        locator.bindComponent(acquisitionStatus, "AcquisitionStatus");
        // The trigger features below are one set of nodes that show the values of the trigger
        // chosen here. To set up two triggers, write the selector, then mode, source and the rest,
        // then the selector again before the second round; without the second write the first
        // trigger would be overwritten.
        locator.bindComponent(triggerSelector, "TriggerSelector");
        locator.bindComponent(triggerMode, "TriggerMode");
        locator.bindComponent(triggerSoftware, "TriggerSoftware@i");
        locator.bindComponent(triggerSource, "TriggerSource");
        locator.bindComponent(triggerActivation, "TriggerActivation");
        locator.bindComponent(triggerOverlap, "TriggerOverlap");
        locator.bindComponent(triggerDelay, "TriggerDelay", "TriggerDelayAbs");
        // The divider thins incoming trigger pulses and the multiplier adds to them. With a
        // divider of 2 and a multiplier of 1, ten pulses at the source lead to five triggers.
        locator.bindComponent(triggerDivider, "TriggerDivider");
        locator.bindComponent(triggerMultiplier, "TriggerMultiplier");
        locator.bindComponent(exposureMode, "ExposureMode");
        locator.bindComponent(exposureTimeMode, "ExposureTimeMode");
        // Where a device has separate exposure times, exposureTime shows the one chosen here, so
        // the selector is written first. On a device without the selector this member stays
        // unbound while exposureTime can still be bound, which is why the two need separate
        // validity checks.
        locator.bindComponent(exposureTimeSelector, "ExposureTimeSelector");
        locator.bindComponent(exposureTime, "ExposureTime", "ExposureTimeAbs");
        locator.bindComponent(zvExposureHorizontalZoneDivider, "zvExposureHorizontalZoneDivider");
        locator.bindComponent(zvExposureZoneHeight, "zvExposureZoneHeight");
        locator.bindComponent(zvExposureZoneResultingHeight, "zvExposureZoneResultingHeight");
        // While automatic exposure is running the device sets the exposure time itself, so a value
        // written to exposureTime may not last. Switch this feature off before writing a fixed
        // time. The limits of the controller are the maker's zvExposureAuto features further down,
        // plus the exposureTimeAutoMax below.
        locator.bindComponent(exposureAuto, "ExposureAuto");
        locator.bindComponent(zvMultiExposureCount, "zvMultiExposureCount");
        locator.bindComponent(multiSlopeMode, "MultiSlopeMode");
        locator.bindComponent(multiSlopeKneePointCount, "MultiSlopeKneePointCount");
        // The limit, threshold and gradient features that follow hold the values of the knee point
        // chosen here. With a knee point count of 2 the selector is written twice, and the values
        // are set after each of the two writes.
        locator.bindComponent(multiSlopeKneePointSelector, "MultiSlopeKneePointSelector");
        locator.bindComponent(multiSlopeExposureLimit, "MultiSlopeExposureLimit");
        locator.bindComponent(multiSlopeSaturationThreshold, "MultiSlopeSaturationThreshold");
        locator.bindComponent(multiSlopeIntensityLimit, "MultiSlopeIntensityLimit");
        locator.bindComponent(multiSlopeExposureGradient, "MultiSlopeExposureGradient");
        locator.bindComponent(exposureTimeAutoMax, "ExposureTimeAutoMax");
        locator.bindComponent(exposureRegionOffsetX, "ExposureRegionOffsetX");
        locator.bindComponent(exposureRegionOffsetY, "ExposureRegionOffsetY");
        locator.bindComponent(exposureRegionWidth, "ExposureRegionWidth");
        locator.bindComponent(exposureRegionHeight, "ExposureRegionHeight");
        locator.bindComponent(acquisitionAlternateFilter, "AcquisitionAlternateFilter");
        locator.bindComponent(acquisitionMultiPartMode, "AcquisitionMultiPartMode");
        // The two "Rc" limits are bound like the rest and are simply unbound on devices that do
        // not offer them. The string starts with a capital "R" while the member starts in lower
        // case; the lookup goes by the string.
        locator.bindComponent(rcExposureAutoAverageMax, "RcExposureAutoAverageMax");
        locator.bindComponent(rcExposureAutoAverageMin, "RcExposureAutoAverageMin");
        locator.bindComponent(zvAcquisitionFrameRateLimitMode, "zvAcquisitionFrameRateLimitMode");
        locator.bindComponent(zvAcquisitionFrameRateEnable, "zvAcquisitionFrameRateEnable");
        locator.bindComponent(zvResultingFrameRate, "zvResultingFrameRate");
        locator.bindComponent(zvShutterMode, "zvShutterMode");
        locator.bindComponent(zvCompressionKneepoint, "zvCompressionKneepoint");
        locator.bindComponent(zvExposureAutoLowerLimit, "zvExposureAutoLowerLimit");
        locator.bindComponent(zvExposureAutoUpperLimit, "zvExposureAutoUpperLimit");
        locator.bindComponent(zvExposureAutoSpeed, "zvExposureAutoSpeed");
        locator.bindComponent(zvExposureAutoDelayImages, "zvExposureAutoDelayImages");
        locator.bindComponent(zvExposureAutoAverageGrey, "zvExposureAutoAverageGrey");
        // This feature, the mode and the offset, width and height below describe an area of
        // exposure control by itself. AnalogControl has matching sets for gain and for white
        // balance, so changing the area here leaves those members alone.
        locator.bindComponent(zvExposureAutoHighlightAOI, "zvExposureAutoHighlightAOI");
        locator.bindComponent(zvExposureAutoAOIMode, "zvExposureAutoAOIMode");
        locator.bindComponent(zvExposureAutoOffsetX, "zvExposureAutoOffsetX");
        locator.bindComponent(zvExposureAutoOffsetY, "zvExposureAutoOffsetY");
        locator.bindComponent(zvExposureAutoWidth, "zvExposureAutoWidth");
        locator.bindComponent(zvExposureAutoHeight, "zvExposureAutoHeight");
        locator.bindComponent(zvExposureAutoMode, "zvExposureAutoMode");
        locator.bindComponent(zvSmearReduction, "zvSmearReduction");
        locator.bindComponent(zvExposureActiveShiftEnable, "zvExposureActiveShiftEnable");
        locator.bindComponent(zvExposureActiveShift, "zvExposureActiveShift");
        locator.bindComponent(zvAcquisitionMemoryMode, "zvAcquisitionMemoryMode");
        locator.bindComponent(zvPretriggerFrameCount, "zvPretriggerFrameCount");
        locator.bindComponent(zvAcquisitionMemoryMaxFrameCount, "zvAcquisitionMemoryMaxFrameCount");
        locator.bindComponent(zvAcquisitionMemoryFrameCount, "zvAcquisitionMemoryFrameCount");
        locator.bindComponent(zvAcquisitionMemoryAOIParameterChanged, "zvAcquisitionMemoryAOIParameterChanged");
        locator.bindComponent(zvFeatureMode, "zvFeatureMode");
        locator.bindComponent(zvSmartFrameRecallEnable, "zvSmartFrameRecallEnable");
        locator.bindComponent(zvSmartFrameRecallTimestampLookupAccuracy, "zvSmartFrameRecallTimestampLookupAccuracy");
        locator.bindComponent(zvSmartFrameRecallFrameSkipRatio, "zvSmartFrameRecallFrameSkipRatio");
        locator.bindComponent(zvLensCalibrationEnable, "zvLensCalibrationEnable");
    }

    // The template argument fixes the value type the caller works with: long long for whole
    // numbers and for enumerated features such as this one, double for floating point and TBoolean
    // for switches. It is chosen here by hand and not asked from the device, so a new member has
    // to get the type that suits its feature.
    EnumPropertyI64<long long> acquisitionMode;
    Method acquisitionStart;
    Method acquisitionStop;
    EnumPropertyI64<long long> acquisitionStopMode;
    Method acquisitionAbort;
    Method acquisitionArm;
    EnumPropertyI64<long long> acquisitionFrameCount;
    EnumPropertyI64<long long> acquisitionBurstFrameCount;
    EnumPropertyI64<long long> zvSensorRegister;
    EnumPropertyI64<long long> zvSensorRegisterValue;
    EnumPropertyF<double> acquisitionFrameRate;
    // A TBoolean, while the maker's zvAcquisitionFrameRateEnable further down is declared as a
    // 64-bit enumerated property. The two members are not interchangeable in code that takes one
    // of them as a parameter, although their names differ by the prefix alone.
    EnumPropertyI<TBoolean> acquisitionFrameRateEnable;
    EnumPropertyF<double> acquisitionLineRate;
    EnumPropertyI<TBoolean> acquisitionLineRateEnable;
    EnumPropertyI64<long long> acquisitionStatusSelector;
    EnumPropertyI<TBoolean> acquisitionStatus;
    EnumPropertyI64<long long> triggerSelector;
    EnumPropertyI64<long long> triggerMode;
    // A Method between the value members: it is called, not read or written. A software trigger
    // has an effect when triggerMode is on and triggerSource names the software source for the
    // trigger chosen in triggerSelector, so those three are written beforehand.
    Method triggerSoftware;
    EnumPropertyI64<long long> triggerSource;
    EnumPropertyI64<long long> triggerActivation;
    EnumPropertyI64<long long> triggerOverlap;
    EnumPropertyF<double> triggerDelay;
    EnumPropertyI64<long long> triggerDivider;
    EnumPropertyI64<long long> triggerMultiplier;
    EnumPropertyI64<long long> exposureMode;
    EnumPropertyI64<long long> exposureTimeMode;
    EnumPropertyI64<long long> exposureTimeSelector;
    EnumPropertyF<double> exposureTime;
    EnumPropertyF<double> zvExposureHorizontalZoneDivider;
    EnumPropertyI64<long long> zvExposureZoneHeight;
    EnumPropertyI64<long long> zvExposureZoneResultingHeight;
    EnumPropertyI64<long long> exposureAuto;
    EnumPropertyI64<long long> zvMultiExposureCount;
    EnumPropertyI64<long long> multiSlopeMode;
    EnumPropertyI64<long long> multiSlopeKneePointCount;
    EnumPropertyI64<long long> multiSlopeKneePointSelector;
    EnumPropertyF<double> multiSlopeExposureLimit;
    EnumPropertyF<double> multiSlopeSaturationThreshold;
    EnumPropertyF<double> multiSlopeIntensityLimit;
    EnumPropertyF<double> multiSlopeExposureGradient;
    EnumPropertyF<double> exposureTimeAutoMax;
    EnumPropertyI64<long long> exposureRegionOffsetX;
    EnumPropertyI64<long long> exposureRegionOffsetY;
    EnumPropertyI64<long long> exposureRegionWidth;
    EnumPropertyI64<long long> exposureRegionHeight;
    EnumPropertyI64<long long> acquisitionAlternateFilter;
    EnumPropertyI64<long long> acquisitionMultiPartMode;
    EnumPropertyF<double> rcExposureAutoAverageMax;
    EnumPropertyF<double> rcExposureAutoAverageMin;
    EnumPropertyI64<long long> zvAcquisitionFrameRateLimitMode;
    EnumPropertyI64<long long> zvAcquisitionFrameRateEnable;
    // A value to read back: the frame rate that results from the current settings, in contrast to
    // acquisitionFrameRate, which holds the requested one.
    EnumPropertyF<double> zvResultingFrameRate;
    EnumPropertyI64<long long> zvShutterMode;
    EnumPropertyI64<long long> zvCompressionKneepoint;
    EnumPropertyF<double> zvExposureAutoLowerLimit;
    EnumPropertyF<double> zvExposureAutoUpperLimit;
    EnumPropertyI64<long long> zvExposureAutoSpeed;
    EnumPropertyI64<long long> zvExposureAutoDelayImages;
    EnumPropertyI64<long long> zvExposureAutoAverageGrey;
    EnumPropertyI64<long long> zvExposureAutoHighlightAOI;
    EnumPropertyI64<long long> zvExposureAutoAOIMode;
    EnumPropertyI64<long long> zvExposureAutoOffsetX;
    EnumPropertyI64<long long> zvExposureAutoOffsetY;
    EnumPropertyI64<long long> zvExposureAutoWidth;
    EnumPropertyI64<long long> zvExposureAutoHeight;
    EnumPropertyI64<long long> zvExposureAutoMode;
    EnumPropertyI64<long long> zvSmearReduction;
    EnumPropertyI<TBoolean> zvExposureActiveShiftEnable;
    EnumPropertyI64<long long> zvExposureActiveShift;
    EnumPropertyI64<long long> zvAcquisitionMemoryMode;
    EnumPropertyI64<long long> zvPretriggerFrameCount;
    EnumPropertyI64<long long> zvAcquisitionMemoryMaxFrameCount;
    EnumPropertyI64<long long> zvAcquisitionMemoryFrameCount;
    EnumPropertyI64<long long> zvAcquisitionMemoryAOIParameterChanged;
    EnumPropertyI64<long long> zvFeatureMode;
    EnumPropertyI<TBoolean> zvSmartFrameRecallEnable;
    EnumPropertyI64<long long> zvSmartFrameRecallTimestampLookupAccuracy;
    EnumPropertyI64<long long> zvSmartFrameRecallFrameSkipRatio;
    EnumPropertyI<TBoolean> zvLensCalibrationEnable;
};

// Gain, black level, white clip, balance ratio and gamma.
class AnalogControl
{
public:
    // The classes sort features by topic. This one searches the same "Camera/GenICam" list of the
    // setting as AcquisitionControl, so moving a member from one class to another changes who
    // offers it and not where it is found.
    explicit AnalogControl(Device* pDev, const std::string& settingName = "Base")
    {
        const ComponentLocator locator = detail::settingLocator(pDev, settingName, "Camera/GenICam");
        locator.bindComponent(zvTapBalancingMode, "zvTapBalancingMode");
        locator.bindComponent(zvGainMode, "zvGainMode");
        // Chooses the gain that the gain member shows, for instance a single colour channel or
        // tap. A value written to gain without setting the selector first lands on whatever gain
        // was chosen last, possibly by other code that uses the same device.
        locator.bindComponent(gainSelector, "GainSelector");
        // A camera that offers just "GainAbs" is served through this member too, as a double. An
        // integer feature with raw gain steps would not fit here and is not named as a second
        // choice.
        locator.bindComponent(gain, "Gain", "GainAbs");
        locator.bindComponent(zvGainHorizontalZoneDivider, "zvGainHorizontalZoneDivider");
        // With automatic gain on, the device writes the gain itself. Turn it off before setting a
        // fixed gain; the zvGainAuto limits further down bound what the controller may choose.
        locator.bindComponent(gainAuto, "GainAuto");
        locator.bindComponent(gainAutoBalance, "GainAutoBalance");
        // Works like the gain selector, but for the black level members below. The two selectors
        // are separate features, so choosing a channel for the gain does not choose it for the
        // black level.
        locator.bindComponent(blackLevelSelector, "BlackLevelSelector");
        locator.bindComponent(blackLevel, "BlackLevel", "BlackLevelAbs");
        locator.bindComponent(blackLevelAuto, "BlackLevelAuto");
        locator.bindComponent(blackLevelAutoBalance, "BlackLevelAutoBalance");
        locator.bindComponent(whiteClipSelector, "WhiteClipSelector");
        locator.bindComponent(whiteClip, "WhiteClip", "WhiteClipAbs");
        // White balance by hand takes one round for each colour: write the selector, then the
        // ratio. Setting red to 1.5 and blue to 2.0 therefore needs four writes, and leaving out
        // the second selector write would put 2.0 on red.
        locator.bindComponent(balanceRatioSelector, "BalanceRatioSelector");
        locator.bindComponent(balanceRatio, "BalanceRatio", "BalanceRatioAbs");
        locator.bindComponent(balanceWhiteAuto, "BalanceWhiteAuto");
        locator.bindComponent(zvGainAutoDelayImages, "zvGainAutoDelayImages");
        locator.bindComponent(zvGainAutoUpperLimit, "zvGainAutoUpperLimit");
        locator.bindComponent(zvGainAutoLowerLimit, "zvGainAutoLowerLimit");
        locator.bindComponent(zvGainAutoSpeed, "zvGainAutoSpeed");
        locator.bindComponent(zvGainAutoAverageGrey, "zvGainAutoAverageGrey");
        locator.bindComponent(zvGainAutoHighlightAOI, "zvGainAutoHighlightAOI");
        locator.bindComponent(zvGainAutoAOIMode, "zvGainAutoAOIMode");
        locator.bindComponent(zvGainAutoOffsetX, "zvGainAutoOffsetX");
        locator.bindComponent(zvGainAutoOffsetY, "zvGainAutoOffsetY");
        locator.bindComponent(zvGainAutoWidth, "zvGainAutoWidth");
        locator.bindComponent(zvGainAutoHeight, "zvGainAutoHeight");
        locator.bindComponent(zvGainAutoMode, "zvGainAutoMode");
        // The third set of area features, beside the gain area above and the exposure area in
        // AcquisitionControl. The three are bound under different names, so code that wants one
        // common area has to write the offsets and sizes three times.
        locator.bindComponent(zvBalanceWhiteAutoAOIMode, "zvBalanceWhiteAutoAOIMode");
        locator.bindComponent(zvBalanceWhiteAutoOffsetX, "zvBalanceWhiteAutoOffsetX");
        locator.bindComponent(zvBalanceWhiteAutoOffsetY, "zvBalanceWhiteAutoOffsetY");
        locator.bindComponent(zvBalanceWhiteAutoWidth, "zvBalanceWhiteAutoWidth");
        locator.bindComponent(zvBalanceWhiteAutoHeight, "zvBalanceWhiteAutoHeight");
        locator.bindComponent(zvLowLight, "zvLowLight");
        locator.bindComponent(zvADCGain, "zvADCGain");
        locator.bindComponent(zvVRamp, "zvVRamp");
        locator.bindComponent(zvLinearLogarithmicMode, "zvLinearLogarithmicMode");
        locator.bindComponent(zvDigitalGainOffset, "zvDigitalGainOffset");
        // The one command in this group, hence the "@i" and the Method member. It carries the
        // maker's prefix, so check isValid() before calling it on a device of unknown make.
        locator.bindComponent(zvSaveCalibrationData, "zvSaveCalibrationData@i");
        locator.bindComponent(zvGammaEnable, "zvGammaEnable");
        locator.bindComponent(zvGammaSelector, "zvGammaSelector");
        // The curve value has the standard name, while its switch and selector above carry the
        // maker's prefix. On a given device gamma can therefore be bound while zvGammaEnable is
        // not; test each member by itself and do not take one as a sign for the others.
        locator.bindComponent(gamma, "Gamma");
    }

    EnumPropertyI64<long long> zvTapBalancingMode;
    EnumPropertyI64<long long> zvGainMode;
    EnumPropertyI64<long long> gainSelector;
    EnumPropertyF<double> gain;
    // A double like the gain limits below, although most other zv members of this class are
    // 64-bit. AcquisitionControl declares its zone divider for the exposure with the same type, so
    // code written for one fits the other.
    EnumPropertyF<double> zvGainHorizontalZoneDivider;
    EnumPropertyI64<long long> gainAuto;
    EnumPropertyI64<long long> gainAutoBalance;
    EnumPropertyI64<long long> blackLevelSelector;
    EnumPropertyF<double> blackLevel;
    EnumPropertyI64<long long> blackLevelAuto;
    EnumPropertyI64<long long> blackLevelAutoBalance;
    EnumPropertyI64<long long> whiteClipSelector;
    EnumPropertyF<double> whiteClip;
    EnumPropertyI64<long long> balanceRatioSelector;
    EnumPropertyF<double> balanceRatio;
    EnumPropertyI64<long long> balanceWhiteAuto;
    EnumPropertyI64<long long> zvGainAutoDelayImages;
    EnumPropertyF<double> zvGainAutoUpperLimit;
    EnumPropertyF<double> zvGainAutoLowerLimit;
    EnumPropertyI64<long long> zvGainAutoSpeed;
    EnumPropertyI64<long long> zvGainAutoAverageGrey;
    EnumPropertyI64<long long> zvGainAutoHighlightAOI;
    EnumPropertyI64<long long> zvGainAutoAOIMode;
    EnumPropertyI64<long long> zvGainAutoOffsetX;
    EnumPropertyI64<long long> zvGainAutoOffsetY;
    EnumPropertyI64<long long> zvGainAutoWidth;
    EnumPropertyI64<long long> zvGainAutoHeight;
    EnumPropertyI64<long long> zvGainAutoMode;
    EnumPropertyI64<long long> zvBalanceWhiteAutoAOIMode;
    EnumPropertyI64<long long> zvBalanceWhiteAutoOffsetX;
    EnumPropertyI64<long long> zvBalanceWhiteAutoOffsetY;
    EnumPropertyI64<long long> zvBalanceWhiteAutoWidth;
    EnumPropertyI64<long long> zvBalanceWhiteAutoHeight;
    EnumPropertyI64<long long> zvLowLight;
    EnumPropertyI64<long long> zvADCGain;
    EnumPropertyI64<long long> zvVRamp;
    EnumPropertyI64<long long> zvLinearLogarithmicMode;
    EnumPropertyI64<long long> zvDigitalGainOffset;
    Method zvSaveCalibrationData;
    EnumPropertyI<TBoolean> zvGammaEnable;
    EnumPropertyI64<long long> zvGammaSelector;
    EnumPropertyF<double> gamma;
};

// Sensor, region, pixel format and test pattern; "TestPattern" falls back to "TestImageSelector", which has a
// member of its own too.
class ImageFormatControl
{
public:
    // Nothing is read from the device's values here beyond finding the features: the constructor
    // binds names, and sizes or formats are fetched when a caller asks a member. An object can
    // therefore be built once and kept while the format changes.
    explicit ImageFormatControl(Device* pDev, const std::string& settingName = "Base")
    {
        const ComponentLocator locator = detail::settingLocator(pDev, settingName, "Camera/GenICam");
        locator.bindComponent(sensorWidth, "SensorWidth");
        locator.bindComponent(sensorHeight, "SensorHeight");
        // For the three sensor features with a second string the older name is the maker's own. A
        // caller can use sensorPixelWidth on both kinds of device and need not know which name was
        // found.
        locator.bindComponent(sensorPixelWidth, "SensorPixelWidth", "zvDeviceSensorPixelWidth");
        locator.bindComponent(sensorPixelHeight, "SensorPixelHeight", "zvDeviceSensorPixelHeight");
        locator.bindComponent(sensorName, "SensorName", "zvDeviceSensorName");
        locator.bindComponent(sensorShutterMode, "SensorShutterMode");
        locator.bindComponent(sensorTaps, "SensorTaps");
        locator.bindComponent(sensorDigitizationTaps, "SensorDigitizationTaps");
        // The largest width and height that can be set at present. They take binning and
        // decimation into account, so read them again after changing one of those. With a 1920
        // pixel sensor line, horizontal binning of 2 leaves at most 960.
        locator.bindComponent(widthMax, "WidthMax");
        locator.bindComponent(heightMax, "HeightMax");
        // Where the device has several regions, the size and offset members below show the one
        // chosen here. Write this selector, then regionMode and the geometry, before going on to
        // the next region.
        locator.bindComponent(regionSelector, "RegionSelector");
        locator.bindComponent(regionMode, "RegionMode");
        locator.bindComponent(regionDestination, "RegionDestination");
        locator.bindComponent(regionIDValue, "RegionIDValue");
        // componentEnable and componentIDValue follow this selector, so switching on two
        // components takes two rounds of selector and switch. The imageComponent pair below is
        // bound under names of its own and has no link to these in the lookup: neither name is a
        // second choice for the other.
        locator.bindComponent(componentSelector, "ComponentSelector");
        locator.bindComponent(componentEnable, "ComponentEnable");
        locator.bindComponent(componentIDValue, "ComponentIDValue");
        locator.bindComponent(groupSelector, "GroupSelector");
        locator.bindComponent(groupIDValue, "GroupIDValue");
        locator.bindComponent(imageComponentSelector, "ImageComponentSelector");
        locator.bindComponent(imageComponentEnable, "ImageComponentEnable");
        // Offset and size together must stay within the maximum, so the order of writes matters.
        // With a maximum of 1920, a width of 640 and an offset of 1000, a width of 1280 would need
        // 2280; lower the offset to 640 or less first and then widen.
        locator.bindComponent(width, "Width");
        locator.bindComponent(height, "Height");
        locator.bindComponent(offsetX, "OffsetX");
        locator.bindComponent(offsetY, "OffsetY");
        locator.bindComponent(zvBlockscanLinesPerBlock, "zvBlockscanLinesPerBlock");
        locator.bindComponent(zvBlockscanBlockCount, "zvBlockscanBlockCount");
        locator.bindComponent(zvMultiAreaMode, "zvMultiAreaMode");
        // Names the area to which the zvArea members belong. The offsets exist twice:
        // zvAreaOffsetX and zvAreaOffsetY, and the resulting pair below with names of its own, so
        // read the resulting ones to see what is in effect.
        locator.bindComponent(zvAreaSelector, "zvAreaSelector");
        locator.bindComponent(zvAreaEnable, "zvAreaEnable");
        locator.bindComponent(zvAreaWidth, "zvAreaWidth");
        locator.bindComponent(zvAreaHeight, "zvAreaHeight");
        locator.bindComponent(zvAreaOffsetX, "zvAreaOffsetX");
        locator.bindComponent(zvAreaOffsetY, "zvAreaOffsetY");
        locator.bindComponent(zvAreaResultingOffsetX, "zvAreaResultingOffsetX");
        locator.bindComponent(zvAreaResultingOffsetY, "zvAreaResultingOffsetY");
        locator.bindComponent(linePitchEnable, "LinePitchEnable");
        locator.bindComponent(linePitch, "LinePitch");
        // Says which binning stage the following mode and factor features refer to on devices that
        // have more than one. Horizontal and vertical factors are separate features: 2 by 2
        // binning needs both written and leaves a quarter of the pixels.
        locator.bindComponent(binningSelector, "BinningSelector");
        locator.bindComponent(binningHorizontalMode, "BinningHorizontalMode");
        locator.bindComponent(binningHorizontal, "BinningHorizontal");
        locator.bindComponent(binningVerticalMode, "BinningVerticalMode");
        locator.bindComponent(binningVertical, "BinningVertical");
        locator.bindComponent(decimationHorizontalMode, "DecimationHorizontalMode");
        locator.bindComponent(decimationHorizontal, "DecimationHorizontal");
        locator.bindComponent(decimationVerticalMode, "DecimationVerticalMode");
        locator.bindComponent(decimationVertical, "DecimationVertical");
        locator.bindComponent(reverseX, "ReverseX");
        locator.bindComponent(reverseY, "ReverseY");
        // Changing the format changes the bits per pixel and with them the size of a frame, so
        // payloadSize in TransportLayerControl has to be read again afterwards. At 640 by 480,
        // going from 8 to 16 bits raises the image data from 307200 to 614400 bytes.
        locator.bindComponent(pixelFormat, "PixelFormat");
        locator.bindComponent(pixelFormatInfoSelector, "PixelFormatInfoSelector");
        locator.bindComponent(pixelFormatInfoID, "PixelFormatInfoID");
        locator.bindComponent(pixelCoding, "PixelCoding");
        locator.bindComponent(pixelSize, "PixelSize");
        locator.bindComponent(pixelColorFilter, "PixelColorFilter");
        locator.bindComponent(pixelDynamicRangeMin, "PixelDynamicRangeMin");
        locator.bindComponent(pixelDynamicRangeMax, "PixelDynamicRangeMax");
        locator.bindComponent(testPatternGeneratorSelector, "TestPatternGeneratorSelector");
        // On a device that has just the old name, this member and the next one are bound to the
        // same feature, and writing one changes what the other reads. With "TestPattern" present
        // they are separate.
        locator.bindComponent(testPattern, "TestPattern", "TestImageSelector");
        locator.bindComponent(testImageSelector, "TestImageSelector");
        locator.bindComponent(deinterlacing, "Deinterlacing");
        locator.bindComponent(imageCompressionMode, "ImageCompressionMode");
        locator.bindComponent(imageCompressionRateOption, "ImageCompressionRateOption");
        locator.bindComponent(imageCompressionQuality, "ImageCompressionQuality");
        locator.bindComponent(imageCompressionBitrate, "ImageCompressionBitrate");
        // Belongs to JPEG compression alone, whereas the mode, rate, quality and bit rate members
        // above are shared by the compression schemes. The bit rate is a double and the quality a
        // whole number, as declared below.
        locator.bindComponent(imageCompressionJPEGFormatOption, "ImageCompressionJPEGFormatOption");
        locator.bindComponent(zvSensorDigitizationBitDepth, "zvSensorDigitizationBitDepth");
        locator.bindComponent(zvDualAdcMode, "zvDualAdcMode");
        locator.bindComponent(zvDualAdcCompression, "zvDualAdcCompression");
        locator.bindComponent(zvHighSpeedMode, "zvHighSpeedMode");
    }

    EnumPropertyI64<long long> sensorWidth;
    EnumPropertyI64<long long> sensorHeight;
    EnumPropertyF<double> sensorPixelWidth;
    EnumPropertyF<double> sensorPixelHeight;
    // A string property and so read as text. The pixel sizes above are doubles because pixels
    // measure a few micrometres and often not a whole number of them.
    PropertyS sensorName;
    EnumPropertyI64<long long> sensorShutterMode;
    EnumPropertyI64<long long> sensorTaps;
    EnumPropertyI64<long long> sensorDigitizationTaps;
    EnumPropertyI64<long long> widthMax;
    EnumPropertyI64<long long> heightMax;
    EnumPropertyI64<long long> regionSelector;
    EnumPropertyI64<long long> regionMode;
    EnumPropertyI64<long long> regionDestination;
    EnumPropertyI64<long long> regionIDValue;
    EnumPropertyI64<long long> componentSelector;
    EnumPropertyI<TBoolean> componentEnable;
    EnumPropertyI64<long long> componentIDValue;
    EnumPropertyI64<long long> groupSelector;
    EnumPropertyI64<long long> groupIDValue;
    EnumPropertyI64<long long> imageComponentSelector;
    EnumPropertyI<TBoolean> imageComponentEnable;
    EnumPropertyI64<long long> width;
    EnumPropertyI64<long long> height;
    EnumPropertyI64<long long> offsetX;
    EnumPropertyI64<long long> offsetY;
    EnumPropertyI64<long long> zvBlockscanLinesPerBlock;
    EnumPropertyI64<long long> zvBlockscanBlockCount;
    EnumPropertyI64<long long> zvMultiAreaMode;
    EnumPropertyI64<long long> zvAreaSelector;
    EnumPropertyI<TBoolean> zvAreaEnable;
    EnumPropertyI64<long long> zvAreaWidth;
    EnumPropertyI64<long long> zvAreaHeight;
    EnumPropertyI64<long long> zvAreaOffsetX;
    EnumPropertyI64<long long> zvAreaOffsetY;
    EnumPropertyI64<long long> zvAreaResultingOffsetX;
    EnumPropertyI64<long long> zvAreaResultingOffsetY;
    EnumPropertyI<TBoolean> linePitchEnable;
    EnumPropertyI64<long long> linePitch;
    EnumPropertyI64<long long> binningSelector;
    EnumPropertyI64<long long> binningHorizontalMode;
    EnumPropertyI64<long long> binningHorizontal;
    EnumPropertyI64<long long> binningVerticalMode;
    EnumPropertyI64<long long> binningVertical;
    EnumPropertyI64<long long> decimationHorizontalMode;
    EnumPropertyI64<long long> decimationHorizontal;
    EnumPropertyI64<long long> decimationVerticalMode;
    EnumPropertyI64<long long> decimationVertical;
    EnumPropertyI<TBoolean> reverseX;
    EnumPropertyI<TBoolean> reverseY;
    EnumPropertyI64<long long> pixelFormat;
    EnumPropertyI64<long long> pixelFormatInfoSelector;
    EnumPropertyI64<long long> pixelFormatInfoID;
    EnumPropertyI64<long long> pixelCoding;
    EnumPropertyI64<long long> pixelSize;
    EnumPropertyI64<long long> pixelColorFilter;
    EnumPropertyI64<long long> pixelDynamicRangeMin;
    EnumPropertyI64<long long> pixelDynamicRangeMax;
    EnumPropertyI64<long long> testPatternGeneratorSelector;
    EnumPropertyI64<long long> testPattern;
    EnumPropertyI64<long long> testImageSelector;
    EnumPropertyI64<long long> deinterlacing;
    EnumPropertyI64<long long> imageCompressionMode;
    EnumPropertyI64<long long> imageCompressionRateOption;
    EnumPropertyI64<long long> imageCompressionQuality;
    EnumPropertyF<double> imageCompressionBitrate;
    EnumPropertyI64<long long> imageCompressionJPEGFormatOption;
    EnumPropertyI64<long long> zvSensorDigitizationBitDepth;
    // A switch of type TBoolean, as is zvHighSpeedMode below, although both are called a mode;
    // sensorShutterMode, regionMode and other members with that ending in this class are
    // enumerated 64-bit properties.
    EnumPropertyI<TBoolean> zvDualAdcMode;
    EnumPropertyI64<long long> zvDualAdcCompression;
    EnumPropertyI<TBoolean> zvHighSpeedMode;
};

// The sequencer and its sets.
class SequencerControl
{
public:
    // Binds the features that describe the sequence. What a set contains is not here: exposure,
    // gain or region values are set through the members of the other groups and then stored in a
    // set by sequencerSetSave.
    explicit SequencerControl(Device* pDev, const std::string& settingName = "Base")
    {
        const ComponentLocator locator = detail::settingLocator(pDev, settingName, "Camera/GenICam");
        // Running the sequencer and editing it exclude one another. Switch this mode off, switch
        // the configuration mode on, edit and save the sets, then switch configuration off and
        // this mode on again.
        locator.bindComponent(sequencerMode, "SequencerMode");
        locator.bindComponent(sequencerConfigurationMode, "SequencerConfigurationMode");
        // sequencerFeatureEnable shows whether the feature named here takes part in the sets.
        // Decide this before saving, since a feature that does not take part keeps its value when
        // the sequencer changes sets.
        locator.bindComponent(sequencerFeatureSelector, "SequencerFeatureSelector");
        locator.bindComponent(sequencerFeatureEnable, "SequencerFeatureEnable");
        locator.bindComponent(sequencerSetSelector, "SequencerSetSelector");
        // Stores the current device settings in the set chosen by sequencerSetSelector. Choose the
        // set first; otherwise the set chosen earlier is overwritten. The load command next to it
        // goes the other way and replaces current settings with those of the set.
        locator.bindComponent(sequencerSetSave, "SequencerSetSave@i");
        locator.bindComponent(sequencerSetLoad, "SequencerSetLoad@i");
        locator.bindComponent(sequencerSetActive, "SequencerSetActive");
        locator.bindComponent(sequencerSetStart, "SequencerSetStart");
        // A set can have more than one way out, and the next set, trigger source and activation
        // below belong to the path chosen here. For two sets that take turns, set 0 gets next set
        // 1 and set 1 gets next set 0, saved separately.
        locator.bindComponent(sequencerPathSelector, "SequencerPathSelector");
        locator.bindComponent(sequencerSetNext, "SequencerSetNext");
        locator.bindComponent(sequencerTriggerSource, "SequencerTriggerSource");
        locator.bindComponent(sequencerTriggerActivation, "SequencerTriggerActivation");
    }

    EnumPropertyI64<long long> sequencerMode;
    EnumPropertyI64<long long> sequencerConfigurationMode;
    EnumPropertyI64<long long> sequencerFeatureSelector;
    EnumPropertyI<TBoolean> sequencerFeatureEnable;
    EnumPropertyI64<long long> sequencerSetSelector;
    Method sequencerSetSave;
    Method sequencerSetLoad;
    EnumPropertyI64<long long> sequencerSetActive;
    EnumPropertyI64<long long> sequencerSetStart;
    EnumPropertyI64<long long> sequencerPathSelector;
    EnumPropertyI64<long long> sequencerSetNext;
    EnumPropertyI64<long long> sequencerTriggerSource;
    EnumPropertyI64<long long> sequencerTriggerActivation;
};

// The look-up table.
class LUTControl
{
public:
    // The members use "lut" in lower case while the features are written "LUT". The strings are
    // what the lookup uses, so the difference matters to C++ callers alone.
    explicit LUTControl(Device* pDev, const std::string& settingName = "Base")
    {
        const ComponentLocator locator = detail::settingLocator(pDev, settingName, "Camera/GenICam");
        locator.bindComponent(lutSelector, "LUTSelector");
        locator.bindComponent(lutEnable, "LUTEnable");
        // The table is written one entry at a time through a pair of features: the index chooses
        // the entry, the value fills it. Setting entry 10 means writing 10 to lutIndex and then
        // the output to lutValue. A table of 256 entries takes 512 writes this way.
        locator.bindComponent(lutIndex, "LUTIndex");
        locator.bindComponent(lutValue, "LUTValue");
        // Carries the whole table in one string property, so a device that has it spares the round
        // of index and value writes. The bytes follow the device's own layout of the table and are
        // not readable text.
        locator.bindComponent(lutValueAll, "LUTValueAll");
        locator.bindComponent(zvLUTType, "zvLUTType");
        locator.bindComponent(zvLUTInputData, "zvLUTInputData");
        locator.bindComponent(zvLUTMapping, "zvLUTMapping");
    }

    EnumPropertyI64<long long> lutSelector;
    EnumPropertyI<TBoolean> lutEnable;
    EnumPropertyI64<long long> lutIndex;
    EnumPropertyI64<long long> lutValue;
    PropertyS lutValueAll;
    EnumPropertyI64<long long> zvLUTType;
    EnumPropertyI64<long long> zvLUTInputData;
    EnumPropertyI64<long long> zvLUTMapping;
};

// The maker's lens control: iris and drives, below "Camera/GenICam/zvLensControl".
class zvLensControl : public ComponentCollection
{
public:
    // Unlike the plain feature groups this class is a ComponentCollection, built from the device,
    // so the object also stands for a list in the tree and can be handed to code that works on
    // lists.
    explicit zvLensControl(Device* pDev, const std::string& settingName = "Base") : ComponentCollection(pDev)
    {
        // Goes one list deeper than the feature groups. The names below are therefore searched in
        // the lens control list of the setting, which is also the list the object stands for.
        const ComponentLocator locator = detail::settingLocator(pDev, settingName, "Camera/GenICam/zvLensControl");
        // Set before the binding starts, from the same locator, so that the root of the collection
        // and the search base of the members are one and the same list.
        m_hRoot = locator.searchBase();
        locator.bindComponent(zvIrisType, "zvIrisType");
        locator.bindComponent(zvIrisMode, "zvIrisMode");
        locator.bindComponent(zvIrisSignalLevelMin, "zvIrisSignalLevelMin");
        locator.bindComponent(zvIrisSignalLevelMax, "zvIrisSignalLevelMax");
        locator.bindComponent(zvDriveSelector, "zvDriveSelector");
        // Forward and backward are two commands and not one command with a direction. The
        // selector, duration and level next to them are values, bound without the suffix.
        locator.bindComponent(zvDriveForward, "zvDriveForward@i");
        locator.bindComponent(zvDriveBackward, "zvDriveBackward@i");
        locator.bindComponent(zvDriveDuration, "zvDriveDuration");
        locator.bindComponent(zvDriveLevel, "zvDriveLevel");
    }

    EnumPropertyI64<long long> zvIrisType;
    EnumPropertyI64<long long> zvIrisMode;
    EnumPropertyI64<long long> zvIrisSignalLevelMin;
    EnumPropertyI64<long long> zvIrisSignalLevelMax;
    EnumPropertyI64<long long> zvDriveSelector;
    Method zvDriveForward;
    Method zvDriveBackward;
    EnumPropertyI64<long long> zvDriveDuration;
    EnumPropertyI64<long long> zvDriveLevel;
};

// The colour transformation matrix.
class ColorTransformationControl
{
public:
    // The matrix is not held here in any form: four features give access to it, and a caller who
    // wants the full matrix has to walk through it with the selector below.
    explicit ColorTransformationControl(Device* pDev, const std::string& settingName = "Base")
    {
        const ComponentLocator locator = detail::settingLocator(pDev, settingName, "Camera/GenICam");
        locator.bindComponent(colorTransformationSelector, "ColorTransformationSelector");
        locator.bindComponent(colorTransformationEnable, "ColorTransformationEnable");
        // Names one coefficient, and colorTransformationValue is that coefficient. A full 3 by 3
        // matrix with three offsets therefore takes 12 rounds of selector and value. Switch
        // colorTransformationEnable on after the last round to avoid frames with a half-written
        // matrix.
        locator.bindComponent(colorTransformationValueSelector, "ColorTransformationValueSelector");
        locator.bindComponent(colorTransformationValue, "ColorTransformationValue");
    }

    EnumPropertyI64<long long> colorTransformationSelector;
    EnumPropertyI<TBoolean> colorTransformationEnable;
    EnumPropertyI64<long long> colorTransformationValueSelector;
    EnumPropertyF<double> colorTransformationValue;
};

// The file access features, as the device file streams use them.
class FileAccessControl
{
public:
    // Offers the raw features for file transfer and no transfer logic. A caller who uses them has
    // to keep the order of selector, operation, execute and status check; one who just wants to
    // copy a file is better served by the device file streams.
    explicit FileAccessControl(Device* pDev, const std::string& settingName = "Base")
    {
        const ComponentLocator locator = detail::settingLocator(pDev, settingName, "Camera/GenICam");
        locator.bindComponent(fileSelector, "FileSelector");
        // The execute command performs whichever operation is chosen here on the file chosen in
        // fileSelector. A transfer runs through open, one or more reads or writes, and close, each
        // with its own write of this selector followed by execute.
        locator.bindComponent(fileOperationSelector, "FileOperationSelector");
        // Needs its inputs in place beforehand: the open mode for an open, offset and length for a
        // read, and the buffer as well for a write. Read fileOperationStatus after each execution,
        // as the command by itself does not say whether the file operation succeeded.
        locator.bindComponent(fileOperationExecute, "FileOperationExecute@i");
        locator.bindComponent(fileOpenMode, "FileOpenMode");
        locator.bindComponent(fileAccessBuffer, "FileAccessBuffer");
        // Offset and length describe one piece of the file that must fit into the buffer. With a
        // piece size of 512, a file of 1000 bytes takes two steps: offset 0 with length 512, then
        // offset 512 with length 488.
        locator.bindComponent(fileAccessOffset, "FileAccessOffset");
        locator.bindComponent(fileAccessLength, "FileAccessLength");
        locator.bindComponent(fileOperationStatus, "FileOperationStatus");
        locator.bindComponent(fileOperationResult, "FileOperationResult");
        locator.bindComponent(fileSize, "FileSize");
    }

    EnumPropertyI64<long long> fileSelector;
    EnumPropertyI64<long long> fileOperationSelector;
    Method fileOperationExecute;
    EnumPropertyI64<long long> fileOpenMode;
    // The buffer holds raw bytes that may include zeros, so a terminator says nothing about its
    // length. After a read, fileOperationResult gives the number of bytes that were transferred,
    // which can be less than asked for at the end of the file.
    PropertyS fileAccessBuffer;
    EnumPropertyI64<long long> fileAccessOffset;
    EnumPropertyI64<long long> fileAccessLength;
    EnumPropertyI64<long long> fileOperationStatus;
    EnumPropertyI64<long long> fileOperationResult;
    EnumPropertyI64<long long> fileSize;
};

// Identity, versions, links, channels, registers, temperature, clocks and time stamps of the device.
class DeviceControl
{
public:
    // The largest part of this group exists under standard names of several generations, so more
    // second choices occur here than elsewhere. Where two members share an old name they may end
    // up on one feature, and a write through one is then visible through the other.
    explicit DeviceControl(Device* pDev, const std::string& settingName = "Base")
    {
        const ComponentLocator locator = detail::settingLocator(pDev, settingName, "Camera/GenICam");
        // "GevDeviceClass" comes from GigE Vision devices of older make. The same name is bound
        // directly in TransportLayerControl, for code that wants the old feature and not the
        // common view.
        locator.bindComponent(deviceType, "DeviceType", "GevDeviceClass");
        locator.bindComponent(deviceScanType, "DeviceScanType");
        locator.bindComponent(deviceVendorName, "DeviceVendorName");
        locator.bindComponent(deviceModelName, "DeviceModelName");
        locator.bindComponent(deviceFamilyName, "DeviceFamilyName");
        locator.bindComponent(deviceManufacturerInfo, "DeviceManufacturerInfo");
        locator.bindComponent(deviceVersion, "DeviceVersion");
        locator.bindComponent(deviceFirmwareVersion, "DeviceFirmwareVersion");
        locator.bindComponent(zvDeviceFirmwareBuildDate, "zvDeviceFirmwareBuildDate");
        // Without a serial number feature the identifier is taken, so on such a device this member
        // and deviceID give the same text. Code that uses both to tell devices apart gains nothing
        // there.
        locator.bindComponent(deviceSerialNumber, "DeviceSerialNumber", "DeviceID");
        locator.bindComponent(deviceID, "DeviceID");
        locator.bindComponent(deviceUserID, "DeviceUserID");
        // Major, minor and sub-minor are three integers. Compare them in that order: 2.10 is newer
        // than 2.9, which a comparison of decimal numbers such as 2.1 and 2.9 would get wrong.
        locator.bindComponent(deviceSFNCVersionMajor, "DeviceSFNCVersionMajor");
        locator.bindComponent(deviceSFNCVersionMinor, "DeviceSFNCVersionMinor");
        locator.bindComponent(deviceSFNCVersionSubMinor, "DeviceSFNCVersionSubMinor");
        // The manifest members after this one describe the entry chosen here, that is, one
        // description file of the device. A device with two entries is read in two rounds.
        locator.bindComponent(deviceManifestEntrySelector, "DeviceManifestEntrySelector");
        locator.bindComponent(deviceManifestXMLMajorVersion, "DeviceManifestXMLMajorVersion");
        locator.bindComponent(deviceManifestXMLMinorVersion, "DeviceManifestXMLMinorVersion");
        locator.bindComponent(deviceManifestXMLSubMinorVersion, "DeviceManifestXMLSubMinorVersion");
        locator.bindComponent(deviceManifestSchemaMajorVersion, "DeviceManifestSchemaMajorVersion");
        locator.bindComponent(deviceManifestSchemaMinorVersion, "DeviceManifestSchemaMinorVersion");
        locator.bindComponent(deviceManifestPrimaryURL, "DeviceManifestPrimaryURL");
        locator.bindComponent(deviceManifestSecondaryURL, "DeviceManifestSecondaryURL");
        locator.bindComponent(deviceTLType, "DeviceTLType");
        // The transport layer version of an older GigE Vision device sits in its "Gev" features.
        // The sub-minor part below has no second choice, so it can be unbound while major and
        // minor are bound.
        locator.bindComponent(deviceTLVersionMajor, "DeviceTLVersionMajor", "GevVersionMajor");
        locator.bindComponent(deviceTLVersionMinor, "DeviceTLVersionMinor", "GevVersionMinor");
        locator.bindComponent(deviceTLVersionSubMinor, "DeviceTLVersionSubMinor");
        locator.bindComponent(deviceGenCPVersionMajor, "DeviceGenCPVersionMajor");
        locator.bindComponent(deviceGenCPVersionMinor, "DeviceGenCPVersionMinor");
        locator.bindComponent(deviceMaxThroughput, "DeviceMaxThroughput");
        locator.bindComponent(deviceConnectionSelector, "DeviceConnectionSelector");
        locator.bindComponent(deviceConnectionSpeed, "DeviceConnectionSpeed");
        locator.bindComponent(deviceConnectionStatus, "DeviceConnectionStatus");
        // Speed, throughput limit, heartbeat and command timeout below refer to this link. The
        // limit takes effect when its mode, bound just above it, is switched on, so write the mode
        // as well as the number.
        locator.bindComponent(deviceLinkSelector, "DeviceLinkSelector");
        locator.bindComponent(deviceLinkSpeed, "DeviceLinkSpeed");
        locator.bindComponent(deviceLinkThroughputLimitMode, "DeviceLinkThroughputLimitMode");
        locator.bindComponent(deviceLinkThroughputLimit, "DeviceLinkThroughputLimit");
        locator.bindComponent(deviceLinkConnectionCount, "DeviceLinkConnectionCount");
        locator.bindComponent(deviceLinkHeartbeatMode, "DeviceLinkHeartbeatMode");
        locator.bindComponent(deviceLinkHeartbeatTimeout, "DeviceLinkHeartbeatTimeout");
        locator.bindComponent(deviceLinkCommandTimeout, "DeviceLinkCommandTimeout");
        // Takes the old GigE Vision count where the common one is missing; the selector and the
        // stream channel features that follow have no such second name and may stay unbound on the
        // same device.
        locator.bindComponent(deviceStreamChannelCount, "DeviceStreamChannelCount", "GevStreamChannelCount");
        locator.bindComponent(deviceStreamChannelSelector, "DeviceStreamChannelSelector");
        locator.bindComponent(deviceStreamChannelType, "DeviceStreamChannelType");
        locator.bindComponent(deviceStreamChannelLink, "DeviceStreamChannelLink");
        locator.bindComponent(deviceStreamChannelEndianness, "DeviceStreamChannelEndianness");
        locator.bindComponent(deviceStreamChannelPacketSize, "DeviceStreamChannelPacketSize");
        // Shares its second choice with the next line. On a device that has just
        // "GevMessageChannelCount", the event and the message channel count are bound to one
        // feature and read equal.
        locator.bindComponent(deviceEventChannelCount, "DeviceEventChannelCount", "GevMessageChannelCount");
        locator.bindComponent(deviceMessageChannelCount, "DeviceMessageChannelCount", "GevMessageChannelCount");
        locator.bindComponent(deviceCharacterSet, "DeviceCharacterSet", "GevDeviceModeCharacterSet");
        // The device returns to its power-up state and the connection is lost, so the members
        // bound in this object cannot be counted on after the call. Find the device again before
        // going on.
        locator.bindComponent(deviceReset, "DeviceReset@i");
        locator.bindComponent(deviceIndicatorMode, "DeviceIndicatorMode");
        // Start and end enclose a bulk save or restore of features. Call the end command also when
        // something in between fails, so that the device does not stay in that state.
        locator.bindComponent(deviceFeaturePersistenceStart, "DeviceFeaturePersistenceStart@i");
        locator.bindComponent(deviceFeaturePersistenceEnd, "DeviceFeaturePersistenceEnd@i");
        // Tells the device that many registers will be written without checks in between. After
        // the end command, run deviceRegistersCheck and read deviceRegistersValid, because a
        // combination that does not fit together shows up there and not at the single writes.
        locator.bindComponent(deviceRegistersStreamingStart, "DeviceRegistersStreamingStart@i");
        locator.bindComponent(deviceRegistersStreamingEnd, "DeviceRegistersStreamingEnd@i");
        locator.bindComponent(deviceRegistersCheck, "DeviceRegistersCheck@i");
        locator.bindComponent(deviceRegistersValid, "DeviceRegistersValid");
        locator.bindComponent(zvDeviceRegistersStatus, "zvDeviceRegistersStatus");
        locator.bindComponent(deviceRegistersEndianness, "DeviceRegistersEndianness", "GevDeviceModeIsBigEndian");
        // deviceTemperature is the reading at the place chosen here, so a device with a sensor and
        // a mainboard reading needs one selector write for each.
        locator.bindComponent(deviceTemperatureSelector, "DeviceTemperatureSelector");
        locator.bindComponent(deviceTemperature, "DeviceTemperature");
        // The clock pair works the same way: deviceClockFrequency is a double and belongs to the
        // clock chosen here. zvDeviceClockFrequency further down is another feature with a 64-bit
        // integer type and no selector in this list.
        locator.bindComponent(deviceClockSelector, "DeviceClockSelector");
        locator.bindComponent(deviceClockFrequency, "DeviceClockFrequency");
        locator.bindComponent(deviceSerialPortSelector, "DeviceSerialPortSelector");
        locator.bindComponent(deviceSerialPortBaudRate, "DeviceSerialPortBaudRate");
        locator.bindComponent(timestamp, "Timestamp");
        // For commands both strings carry the suffix, since it is part of the name that is looked
        // up. A second choice written without "@i" would not name the method in the same way as
        // the first.
        locator.bindComponent(timestampReset, "TimestampReset@i", "GevTimestampControlReset@i");
        // The latch freezes the running counter so that timestampLatchValue can be read in peace.
        // Call it first and read afterwards; reading the value alone gives the time of the last
        // latch, which may be long ago.
        locator.bindComponent(timestampLatch, "TimestampLatch@i", "GevTimestampControlLatch@i");
        locator.bindComponent(timestampLatchValue, "TimestampLatchValue", "GevTimestampValue");
        locator.bindComponent(rcSystemReady, "RcSystemReady");
        locator.bindComponent(zvDeviceTemperatureRaw, "zvDeviceTemperatureRaw");
        locator.bindComponent(zvDeviceTemperatureUpperLimit, "zvDeviceTemperatureUpperLimit");
        locator.bindComponent(zvDeviceTemperatureLowerLimit, "zvDeviceTemperatureLowerLimit");
        locator.bindComponent(zvDeviceTemperatureLimitHysteresis, "zvDeviceTemperatureLimitHysteresis");
        locator.bindComponent(zvDeviceClockFrequency, "zvDeviceClockFrequency");
        locator.bindComponent(zvDeviceSensorColorMode, "zvDeviceSensorColorMode");
        locator.bindComponent(zvDeviceFPGAVersion, "zvDeviceFPGAVersion");
        // The older name has no prefix in this case. A maker's feature can thus be reached under a
        // name that looks like a standard one.
        locator.bindComponent(zvDeviceFirmwareSource, "zvDeviceFirmwareSource", "FirmwareSource");
        locator.bindComponent(zvDeviceProcessingUnitSelector, "zvDeviceProcessingUnitSelector");
        locator.bindComponent(zvDeviceProcessingUnit, "zvDeviceProcessingUnit");
        locator.bindComponent(zvDeviceStatusLEDEnable, "zvDeviceStatusLEDEnable");
        locator.bindComponent(zvDevicePowerMode, "zvDevicePowerMode");
        locator.bindComponent(zvDeviceStandbyTimeoutEnable, "zvDeviceStandbyTimeoutEnable");
        locator.bindComponent(zvDeviceStandbyTimeout, "zvDeviceStandbyTimeout");
        locator.bindComponent(zvDeviceFirmwareHashCode, "zvDeviceFirmwareHashCode");
        locator.bindComponent(zvCalculateHashCode, "zvCalculateHashCode@i");
        locator.bindComponent(zvDeviceFirmwareHashAlgorithm, "zvDeviceFirmwareHashAlgorithm");
        locator.bindComponent(zvDeviceLaserCurrent, "zvDeviceLaserCurrent");
        // The old and the new name differ by "Gev" in the middle. The edge, missed pulses and
        // status members below have a single name, so they can be unbound although this one is
        // bound.
        locator.bindComponent(zvTimestampPPSSync, "zvTimestampPPSSync", "zvGevTimestampPPSSync");
        locator.bindComponent(zvTimestampPPSTriggerEdge, "zvTimestampPPSTriggerEdge");
        locator.bindComponent(zvTimestampPPSPulsesMissed, "zvTimestampPPSPulsesMissed");
        locator.bindComponent(zvTimestampPPSStatus, "zvTimestampPPSStatus");
        locator.bindComponent(zvTimestampResetValue, "zvTimestampResetValue");
        locator.bindComponent(zvDeviceTimeSync, "zvDeviceTimeSync");
        locator.bindComponent(zvDeviceTimeSyncPushValue, "zvDeviceTimeSyncPushValue");
        locator.bindComponent(zvTemperatureState, "zvTemperatureState");
        locator.bindComponent(zvDeviceThermoelectricCoolingState, "zvDeviceThermoelectricCoolingState");
        locator.bindComponent(zvTemperatureStateCriticalThreshold, "zvTemperatureStateCriticalThreshold");
    }

    EnumPropertyI64<long long> deviceType;
    EnumPropertyI64<long long> deviceScanType;
    PropertyS deviceVendorName;
    PropertyS deviceModelName;
    PropertyS deviceFamilyName;
    PropertyS deviceManufacturerInfo;
    PropertyS deviceVersion;
    PropertyS deviceFirmwareVersion;
    PropertyS zvDeviceFirmwareBuildDate;
    // Text and not a number, because serial numbers may contain letters or leading zeros that a
    // conversion to an integer would lose.
    PropertyS deviceSerialNumber;
    PropertyS deviceID;
    PropertyS deviceUserID;
    EnumPropertyI64<long long> deviceSFNCVersionMajor;
    EnumPropertyI64<long long> deviceSFNCVersionMinor;
    EnumPropertyI64<long long> deviceSFNCVersionSubMinor;
    EnumPropertyI64<long long> deviceManifestEntrySelector;
    EnumPropertyI64<long long> deviceManifestXMLMajorVersion;
    EnumPropertyI64<long long> deviceManifestXMLMinorVersion;
    EnumPropertyI64<long long> deviceManifestXMLSubMinorVersion;
    EnumPropertyI64<long long> deviceManifestSchemaMajorVersion;
    EnumPropertyI64<long long> deviceManifestSchemaMinorVersion;
    PropertyS deviceManifestPrimaryURL;
    PropertyS deviceManifestSecondaryURL;
    EnumPropertyI64<long long> deviceTLType;
    EnumPropertyI64<long long> deviceTLVersionMajor;
    EnumPropertyI64<long long> deviceTLVersionMinor;
    EnumPropertyI64<long long> deviceTLVersionSubMinor;
    EnumPropertyI64<long long> deviceGenCPVersionMajor;
    EnumPropertyI64<long long> deviceGenCPVersionMinor;
    EnumPropertyI64<long long> deviceMaxThroughput;
    EnumPropertyI64<long long> deviceConnectionSelector;
    EnumPropertyI64<long long> deviceConnectionSpeed;
    EnumPropertyI64<long long> deviceConnectionStatus;
    EnumPropertyI64<long long> deviceLinkSelector;
    EnumPropertyI64<long long> deviceLinkSpeed;
    EnumPropertyI64<long long> deviceLinkThroughputLimitMode;
    EnumPropertyI64<long long> deviceLinkThroughputLimit;
    EnumPropertyI64<long long> deviceLinkConnectionCount;
    EnumPropertyI64<long long> deviceLinkHeartbeatMode;
    // A double in microseconds by the standard, while gevHeartbeatTimeout in TransportLayerControl
    // is a whole number of milliseconds. Three seconds are 3000000 here and 3000 there, so a value
    // must be converted when code moves from one member to the other.
    EnumPropertyF<double> deviceLinkHeartbeatTimeout;
    EnumPropertyF<double> deviceLinkCommandTimeout;
    EnumPropertyI64<long long> deviceStreamChannelCount;
    EnumPropertyI64<long long> deviceStreamChannelSelector;
    EnumPropertyI64<long long> deviceStreamChannelType;
    EnumPropertyI64<long long> deviceStreamChannelLink;
    EnumPropertyI64<long long> deviceStreamChannelEndianness;
    EnumPropertyI64<long long> deviceStreamChannelPacketSize;
    EnumPropertyI64<long long> deviceEventChannelCount;
    EnumPropertyI64<long long> deviceMessageChannelCount;
    EnumPropertyI64<long long> deviceCharacterSet;
    Method deviceReset;
    EnumPropertyI64<long long> deviceIndicatorMode;
    Method deviceFeaturePersistenceStart;
    Method deviceFeaturePersistenceEnd;
    Method deviceRegistersStreamingStart;
    Method deviceRegistersStreamingEnd;
    Method deviceRegistersCheck;
    EnumPropertyI<TBoolean> deviceRegistersValid;
    EnumPropertyI64<long long> zvDeviceRegistersStatus;
    EnumPropertyI64<long long> deviceRegistersEndianness;
    EnumPropertyI64<long long> deviceTemperatureSelector;
    EnumPropertyF<double> deviceTemperature;
    EnumPropertyI64<long long> deviceClockSelector;
    EnumPropertyF<double> deviceClockFrequency;
    EnumPropertyI64<long long> deviceSerialPortSelector;
    EnumPropertyI64<long long> deviceSerialPortBaudRate;
    // The 64 bits are needed: with ticks of one nanosecond a 32-bit counter would start again
    // after about 4.3 seconds. Subtract time stamps in long long and convert to seconds afterwards
    // to keep the precision.
    EnumPropertyI64<long long> timestamp;
    Method timestampReset;
    Method timestampLatch;
    EnumPropertyI64<long long> timestampLatchValue;
    EnumPropertyI<TBoolean> rcSystemReady;
    EnumPropertyI64<long long> zvDeviceTemperatureRaw;
    EnumPropertyF<double> zvDeviceTemperatureUpperLimit;
    EnumPropertyF<double> zvDeviceTemperatureLowerLimit;
    // A 64-bit integer next to two limits that are doubles. Mixing them in one expression converts
    // the integer, so store the result as a double.
    EnumPropertyI64<long long> zvDeviceTemperatureLimitHysteresis;
    EnumPropertyI64<long long> zvDeviceClockFrequency;
    EnumPropertyI64<long long> zvDeviceSensorColorMode;
    PropertyS zvDeviceFPGAVersion;
    EnumPropertyI64<long long> zvDeviceFirmwareSource;
    EnumPropertyI64<long long> zvDeviceProcessingUnitSelector;
    EnumPropertyI64<long long> zvDeviceProcessingUnit;
    EnumPropertyI<TBoolean> zvDeviceStatusLEDEnable;
    EnumPropertyI64<long long> zvDevicePowerMode;
    EnumPropertyI<TBoolean> zvDeviceStandbyTimeoutEnable;
    EnumPropertyI64<long long> zvDeviceStandbyTimeout;
    PropertyS zvDeviceFirmwareHashCode;
    Method zvCalculateHashCode;
    EnumPropertyI64<long long> zvDeviceFirmwareHashAlgorithm;
    EnumPropertyI64<long long> zvDeviceLaserCurrent;
    EnumPropertyI64<long long> zvTimestampPPSSync;
    EnumPropertyI64<long long> zvTimestampPPSTriggerEdge;
    EnumPropertyI64<long long> zvTimestampPPSPulsesMissed;
    EnumPropertyI64<long long> zvTimestampPPSStatus;
    EnumPropertyI64<long long> zvTimestampResetValue;
    EnumPropertyI64<long long> zvDeviceTimeSync;
    EnumPropertyI64<long long> zvDeviceTimeSyncPushValue;
    EnumPropertyI64<long long> zvTemperatureState;
    EnumPropertyI64<long long> zvDeviceThermoelectricCoolingState;
    EnumPropertyI64<long long> zvTemperatureStateCriticalThreshold;
};

// Payload, GenDC, USB3 Vision, PTP, GigE Vision, Camera Link and CoaXPress transport features.
class TransportLayerControl
{
public:
    // Gathers the transport features of several interface technologies in one class. On a given
    // device a large share of the members stays unbound, for example the CoaXPress ones on a USB3
    // Vision camera, so isValid() also tells which technology is at hand.
    explicit TransportLayerControl(Device* pDev, const std::string& settingName = "Base")
    {
        const ComponentLocator locator = detail::settingLocator(pDev, settingName, "Camera/GenICam");
        // The number of bytes a buffer must be able to take for one frame. It depends on region,
        // pixel format and chunk settings, so read it after those are final and before buffers are
        // allocated.
        locator.bindComponent(payloadSize, "PayloadSize");
        locator.bindComponent(genDCStreamingMode, "GenDCStreamingMode");
        locator.bindComponent(genDCStreamingStatus, "GenDCStreamingStatus");
        locator.bindComponent(genDCDescriptor, "GenDCDescriptor");
        locator.bindComponent(genDCFlowMappingTable, "GenDCFlowMappingTable");
        locator.bindComponent(zvU3VPHYErrorCount, "zvU3VPHYErrorCount");
        locator.bindComponent(zvU3VLNKErrorCount, "zvU3VLNKErrorCount");
        // The reset and retry event counts below it are those of the endpoint chosen here. The two
        // error counts above stand for the whole connection and do not follow the selector.
        locator.bindComponent(zvU3VEndpointSelector, "zvU3VEndpointSelector");
        locator.bindComponent(zvU3VEndpointResetEventCount, "zvU3VEndpointResetEventCount");
        locator.bindComponent(zvU3VEndpointRetryEventCount, "zvU3VEndpointRetryEventCount");
        locator.bindComponent(zvU3VErrorCounterReset, "zvU3VErrorCounterReset@i");
        locator.bindComponent(zvU3VSpreadSpectrumClockingSupportDisable, "zvU3VSpreadSpectrumClockingSupportDisable@i");
        locator.bindComponent(deviceTapGeometry, "DeviceTapGeometry");
        // There is no second choice for the older IEEE 1588 switch, which has its own member
        // gevIEEE1588 further down. Code meant for old and new GigE Vision devices must test both
        // members and use the one that is bound.
        locator.bindComponent(ptpEnable, "PtpEnable");
        locator.bindComponent(ptpClockAccuracy, "PtpClockAccuracy");
        // Freezes the clock's data sets. Call it before reading status, offset and clock
        // identifiers, so that the values belong to one moment; without it they date from the
        // latch before.
        locator.bindComponent(ptpDataSetLatch, "PtpDataSetLatch@i");
        locator.bindComponent(ptpStatus, "PtpStatus");
        locator.bindComponent(zvPtpTimescale, "zvPtpTimescale");
        locator.bindComponent(zvCurrentUtcOffset, "zvCurrentUtcOffset");
        locator.bindComponent(zvPtpClockMode, "zvPtpClockMode");
        locator.bindComponent(ptpServoStatus, "PtpServoStatus");
        locator.bindComponent(ptpOffsetFromMaster, "PtpOffsetFromMaster");
        // The two strings differ in the case of the last letter alone. Both spellings occur for
        // this identifier and the parent's; the grandmaster's below is bound under one spelling.
        locator.bindComponent(ptpClockID, "PtpClockID", "PtpClockId");
        locator.bindComponent(ptpParentClockID, "PtpParentClockID", "PtpParentClockId");
        locator.bindComponent(ptpGrandmasterClockID, "PtpGrandmasterClockID");
        locator.bindComponent(ptpMeanPropagationDelay, "PtpMeanPropagationDelay");
        // This name and several others in the Gev block are also second choices in DeviceControl.
        // Through this class they are bound under their own names, so the members here tell
        // whether the old feature itself exists.
        locator.bindComponent(gevVersionMajor, "GevVersionMajor");
        locator.bindComponent(gevVersionMinor, "GevVersionMinor");
        locator.bindComponent(gevDeviceModeIsBigEndian, "GevDeviceModeIsBigEndian");
        locator.bindComponent(gevDeviceClass, "GevDeviceClass");
        locator.bindComponent(gevDeviceModeCharacterSet, "GevDeviceModeCharacterSet");
        locator.bindComponent(gevPhysicalLinkConfiguration, "GevPhysicalLinkConfiguration");
        locator.bindComponent(gevCurrentPhysicalLinkConfiguration, "GevCurrentPhysicalLinkConfiguration");
        locator.bindComponent(gevActiveLinkCount, "GevActiveLinkCount");
        // gevSupportedOption answers yes or no for the option chosen here. A list of what the
        // device can do is made by walking through the selector's entries and reading the switch
        // after every step.
        locator.bindComponent(gevSupportedOptionSelector, "GevSupportedOptionSelector");
        locator.bindComponent(gevSupportedOption, "GevSupportedOption");
        // On a device with more than one network interface, the link speed, MAC address and IP
        // members below refer to the one chosen here. gevNumberOfInterfaces gives how many there
        // are.
        locator.bindComponent(gevInterfaceSelector, "GevInterfaceSelector");
        locator.bindComponent(gevLinkSpeed, "GevLinkSpeed");
        locator.bindComponent(gevMACAddress, "GevMACAddress");
        locator.bindComponent(gevPAUSEFrameReception, "GevPAUSEFrameReception");
        locator.bindComponent(gevPAUSEFrameTransmission, "GevPAUSEFrameTransmission");
        locator.bindComponent(gevCurrentIPConfigurationLLA, "GevCurrentIPConfigurationLLA");
        locator.bindComponent(gevCurrentIPConfigurationDHCP, "GevCurrentIPConfigurationDHCP");
        locator.bindComponent(gevCurrentIPConfigurationPersistentIP, "GevCurrentIPConfigurationPersistentIP");
        // The current address, mask and gateway describe what is in use now. The persistent ones
        // below are stored for later and take effect when the device configures itself again with
        // the persistent IP setting switched on.
        locator.bindComponent(gevCurrentIPAddress, "GevCurrentIPAddress");
        locator.bindComponent(gevCurrentSubnetMask, "GevCurrentSubnetMask");
        locator.bindComponent(gevCurrentDefaultGateway, "GevCurrentDefaultGateway");
        locator.bindComponent(gevIPConfigurationStatus, "GevIPConfigurationStatus");
        locator.bindComponent(gevFirstURL, "GevFirstURL");
        locator.bindComponent(gevSecondURL, "GevSecondURL");
        locator.bindComponent(gevNumberOfInterfaces, "GevNumberOfInterfaces");
        locator.bindComponent(gevPersistentIPAddress, "GevPersistentIPAddress");
        locator.bindComponent(gevPersistentSubnetMask, "GevPersistentSubnetMask");
        locator.bindComponent(gevPersistentDefaultGateway, "GevPersistentDefaultGateway");
        locator.bindComponent(gevMessageChannelCount, "GevMessageChannelCount");
        locator.bindComponent(gevStreamChannelCount, "GevStreamChannelCount");
        locator.bindComponent(gevHeartbeatTimeout, "GevHeartbeatTimeout");
        locator.bindComponent(gevTimestampTickFrequency, "GevTimestampTickFrequency");
        // The older form of the time stamp commands. timestampLatch and timestampReset in
        // DeviceControl end up on these when the common names are missing, so use one of the two
        // classes for latching and not both in turn.
        locator.bindComponent(gevTimestampControlLatch, "GevTimestampControlLatch@i");
        locator.bindComponent(gevTimestampControlReset, "GevTimestampControlReset@i");
        locator.bindComponent(gevTimestampValue, "GevTimestampValue");
        locator.bindComponent(gevDiscoveryAckDelay, "GevDiscoveryAckDelay");
        locator.bindComponent(gevIEEE1588, "GevIEEE1588");
        locator.bindComponent(gevIEEE1588ClockAccuracy, "GevIEEE1588ClockAccuracy");
        locator.bindComponent(gevIEEE1588Status, "GevIEEE1588Status");
        locator.bindComponent(gevGVCPExtendedStatusCodesSelector, "GevGVCPExtendedStatusCodesSelector");
        locator.bindComponent(gevGVCPExtendedStatusCodes, "GevGVCPExtendedStatusCodes");
        locator.bindComponent(gevGVCPPendingAck, "GevGVCPPendingAck");
        // Switching the heartbeat off helps while a debugger holds the program, since the device
        // would otherwise end the connection. A program that then dies leaves the device occupied,
        // as nothing tells it that the controlling side is gone.
        locator.bindComponent(gevGVCPHeartbeatDisable, "GevGVCPHeartbeatDisable");
        locator.bindComponent(gevGVCPPendingTimeout, "GevGVCPPendingTimeout");
        locator.bindComponent(gevPrimaryApplicationSwitchoverKey, "GevPrimaryApplicationSwitchoverKey");
        locator.bindComponent(gevGVSPExtendedIDMode, "GevGVSPExtendedIDMode");
        // Holds who controls the device. An application needs control to change features; with
        // mere read access the members are bound, but writes are refused.
        locator.bindComponent(gevCCP, "GevCCP");
        locator.bindComponent(gevPrimaryApplicationSocket, "GevPrimaryApplicationSocket");
        locator.bindComponent(gevPrimaryApplicationIPAddress, "GevPrimaryApplicationIPAddress");
        locator.bindComponent(gevControlChannelMaxPacketSize, "GevControlChannelMaxPacketSize");
        locator.bindComponent(gevMCPHostPort, "GevMCPHostPort");
        locator.bindComponent(gevMCDA, "GevMCDA");
        locator.bindComponent(gevMCTT, "GevMCTT");
        locator.bindComponent(gevMCRC, "GevMCRC");
        locator.bindComponent(gevMCSP, "GevMCSP");
        locator.bindComponent(gevStreamingMode, "GevStreamingMode");
        // The streaming features below, among them packet size, delay and destination, belong to
        // the channel chosen here. A device with a single channel needs no selector write.
        locator.bindComponent(gevStreamChannelSelector, "GevStreamChannelSelector");
        locator.bindComponent(gevSCCFGPacketResendDestination, "GevSCCFGPacketResendDestination");
        locator.bindComponent(gevSCCFGAllInTransmission, "GevSCCFGAllInTransmission");
        locator.bindComponent(gevSCCFGUnconditionalStreaming, "GevSCCFGUnconditionalStreaming");
        locator.bindComponent(gevSCCFGExtendedChunkData, "GevSCCFGExtendedChunkData");
        locator.bindComponent(gevSCPDirection, "GevSCPDirection");
        locator.bindComponent(gevSCPInterfaceIndex, "GevSCPInterfaceIndex");
        locator.bindComponent(gevSCPHostPort, "GevSCPHostPort");
        // Used together with the two lines below to find the largest packet the network path
        // carries: forbid fragmentation, set a size, fire a test packet and see whether it
        // arrives, then try a larger size.
        locator.bindComponent(gevSCPSFireTestPacket, "GevSCPSFireTestPacket");
        locator.bindComponent(gevSCPSDoNotFragment, "GevSCPSDoNotFragment");
        locator.bindComponent(gevSCPSBigEndian, "GevSCPSBigEndian");
        // A larger packet means fewer packets for a frame. With 36 bytes for the IP, UDP and an
        // 8-byte stream header, 614400 bytes need 420 packets of 1500 bytes but 69 of 9000. The
        // size must not exceed what the network path supports.
        locator.bindComponent(gevSCPSPacketSize, "GevSCPSPacketSize");
        locator.bindComponent(gevSCPD, "GevSCPD");
        locator.bindComponent(gevSCDA, "GevSCDA");
        locator.bindComponent(gevSCSP, "GevSCSP");
        locator.bindComponent(gevSCZoneCount, "GevSCZoneCount");
        locator.bindComponent(gevSCZoneDirectionAll, "GevSCZoneDirectionAll");
        locator.bindComponent(gevSCZoneConfigurationLock, "GevSCZoneConfigurationLock");
        // This feature and the next begin with a lower-case letter in their own names as well.
        // Here member and string are equal, and a capital "A" in the string would name something
        // else.
        locator.bindComponent(aPAUSEMACCtrlFramesTransmitted, "aPAUSEMACCtrlFramesTransmitted");
        locator.bindComponent(aPAUSEMACCtrlFramesReceived, "aPAUSEMACCtrlFramesReceived");
        locator.bindComponent(clConfiguration, "ClConfiguration");
        locator.bindComponent(clTimeSlotsCount, "ClTimeSlotsCount");
        // Three features with similar names: the status is the configuration in use, the preferred
        // one is what the device recommends, and the last one is the setting to write. Read the
        // status after writing to learn what became of the request.
        locator.bindComponent(cxpLinkConfigurationStatus, "CxpLinkConfigurationStatus");
        locator.bindComponent(cxpLinkConfigurationPreferred, "CxpLinkConfigurationPreferred");
        locator.bindComponent(cxpLinkConfiguration, "CxpLinkConfiguration");
        locator.bindComponent(cxpLinkSharingEnable, "CxpLinkSharingEnable");
        // The type member shows the role of the sub-device chosen here. The stripe and overlap
        // features that follow describe how an image is divided when several hosts share the link.
        locator.bindComponent(cxpLinkSharingSubDeviceSelector, "CxpLinkSharingSubDeviceSelector");
        locator.bindComponent(cxpLinkSharingSubDeviceType, "CxpLinkSharingSubDeviceType");
        locator.bindComponent(cxpLinkSharingHorizontalStripeCount, "CxpLinkSharingHorizontalStripeCount");
        locator.bindComponent(cxpLinkSharingVerticalStripeCount, "CxpLinkSharingVerticalStripeCount");
        locator.bindComponent(cxpLinkSharingHorizontalOverlap, "CxpLinkSharingHorizontalOverlap");
        locator.bindComponent(cxpLinkSharingVerticalOverlap, "CxpLinkSharingVerticalOverlap");
        locator.bindComponent(cxpLinkSharingDuplicateStripe, "CxpLinkSharingDuplicateStripe");
        // Test mode and error count below apply to the connection chosen here.
        // cxpSendReceiveSelector comes on top for the packet count, which is kept for either
        // direction.
        locator.bindComponent(cxpConnectionSelector, "CxpConnectionSelector");
        locator.bindComponent(cxpConnectionTestMode, "CxpConnectionTestMode");
        locator.bindComponent(cxpConnectionTestErrorCount, "CxpConnectionTestErrorCount");
        locator.bindComponent(cxpSendReceiveSelector, "CxpSendReceiveSelector");
        locator.bindComponent(cxpConnectionTestPacketCount, "CxpConnectionTestPacketCount");
        // Choose the counter here, then reset it or read its value. cxpErrorCounterStatus belongs
        // to the same choice and says whether the number can be relied on, for example after an
        // overflow.
        locator.bindComponent(cxpErrorCounterSelector, "CxpErrorCounterSelector");
        locator.bindComponent(cxpErrorCounterReset, "CxpErrorCounterReset@i");
        locator.bindComponent(cxpErrorCounterValue, "CxpErrorCounterValue");
        locator.bindComponent(cxpErrorCounterStatus, "CxpErrorCounterStatus");
        // Power over the cable is governed by three commands and one status: automatic control,
        // turn off and a reset after a trip. The commands return no new state, so read
        // cxpPoCxpStatus afterwards.
        locator.bindComponent(cxpPoCxpAuto, "CxpPoCxpAuto@i");
        locator.bindComponent(cxpPoCxpTurnOff, "CxpPoCxpTurnOff@i");
        locator.bindComponent(cxpPoCxpTripReset, "CxpPoCxpTripReset@i");
        locator.bindComponent(cxpPoCxpStatus, "CxpPoCxpStatus");
        locator.bindComponent(cxpFirstLineTriggerWithFrameStart, "CxpFirstLineTriggerWithFrameStart");
        locator.bindComponent(zvGevSCBWControl, "zvGevSCBWControl");
        locator.bindComponent(zvGevSCBW, "zvGevSCBW");
    }

    EnumPropertyI64<long long> payloadSize;
    EnumPropertyI64<long long> genDCStreamingMode;
    EnumPropertyI64<long long> genDCStreamingStatus;
    PropertyS genDCDescriptor;
    PropertyS genDCFlowMappingTable;
    EnumPropertyI64<long long> zvU3VPHYErrorCount;
    EnumPropertyI64<long long> zvU3VLNKErrorCount;
    EnumPropertyI64<long long> zvU3VEndpointSelector;
    EnumPropertyI64<long long> zvU3VEndpointResetEventCount;
    EnumPropertyI64<long long> zvU3VEndpointRetryEventCount;
    Method zvU3VErrorCounterReset;
    Method zvU3VSpreadSpectrumClockingSupportDisable;
    EnumPropertyI64<long long> deviceTapGeometry;
    EnumPropertyI<TBoolean> ptpEnable;
    EnumPropertyI64<long long> ptpClockAccuracy;
    Method ptpDataSetLatch;
    EnumPropertyI64<long long> ptpStatus;
    EnumPropertyI64<long long> zvPtpTimescale;
    EnumPropertyI64<long long> zvCurrentUtcOffset;
    EnumPropertyI64<long long> zvPtpClockMode;
    EnumPropertyI64<long long> ptpServoStatus;
    EnumPropertyI64<long long> ptpOffsetFromMaster;
    // A clock identifier takes the full 64 bits. With the highest bit set it reads as a negative
    // long long, so compare identifiers for equality or show them in hexadecimal, and do not order
    // them by size.
    EnumPropertyI64<long long> ptpClockID;
    EnumPropertyI64<long long> ptpParentClockID;
    EnumPropertyI64<long long> ptpGrandmasterClockID;
    EnumPropertyI64<long long> ptpMeanPropagationDelay;
    EnumPropertyI64<long long> gevVersionMajor;
    EnumPropertyI64<long long> gevVersionMinor;
    EnumPropertyI<TBoolean> gevDeviceModeIsBigEndian;
    EnumPropertyI64<long long> gevDeviceClass;
    EnumPropertyI64<long long> gevDeviceModeCharacterSet;
    EnumPropertyI64<long long> gevPhysicalLinkConfiguration;
    EnumPropertyI64<long long> gevCurrentPhysicalLinkConfiguration;
    EnumPropertyI64<long long> gevActiveLinkCount;
    EnumPropertyI64<long long> gevSupportedOptionSelector;
    EnumPropertyI<TBoolean> gevSupportedOption;
    EnumPropertyI64<long long> gevInterfaceSelector;
    EnumPropertyI64<long long> gevLinkSpeed;
    // A MAC address has 48 bits and would not fit into a 32-bit integer. The IP address members
    // are 64-bit for a like reason: an address can be as large as 4294967295, above the signed
    // 32-bit limit of 2147483647.
    EnumPropertyI64<long long> gevMACAddress;
    EnumPropertyI<TBoolean> gevPAUSEFrameReception;
    EnumPropertyI<TBoolean> gevPAUSEFrameTransmission;
    EnumPropertyI<TBoolean> gevCurrentIPConfigurationLLA;
    EnumPropertyI<TBoolean> gevCurrentIPConfigurationDHCP;
    EnumPropertyI<TBoolean> gevCurrentIPConfigurationPersistentIP;
    EnumPropertyI64<long long> gevCurrentIPAddress;
    EnumPropertyI64<long long> gevCurrentSubnetMask;
    EnumPropertyI64<long long> gevCurrentDefaultGateway;
    EnumPropertyI64<long long> gevIPConfigurationStatus;
    PropertyS gevFirstURL;
    PropertyS gevSecondURL;
    EnumPropertyI64<long long> gevNumberOfInterfaces;
    EnumPropertyI64<long long> gevPersistentIPAddress;
    EnumPropertyI64<long long> gevPersistentSubnetMask;
    EnumPropertyI64<long long> gevPersistentDefaultGateway;
    EnumPropertyI64<long long> gevMessageChannelCount;
    EnumPropertyI64<long long> gevStreamChannelCount;
    EnumPropertyI64<long long> gevHeartbeatTimeout;
    EnumPropertyI64<long long> gevTimestampTickFrequency;
    Method gevTimestampControlLatch;
    Method gevTimestampControlReset;
    EnumPropertyI64<long long> gevTimestampValue;
    EnumPropertyI64<long long> gevDiscoveryAckDelay;
    EnumPropertyI<TBoolean> gevIEEE1588;
    EnumPropertyI64<long long> gevIEEE1588ClockAccuracy;
    EnumPropertyI64<long long> gevIEEE1588Status;
    EnumPropertyI64<long long> gevGVCPExtendedStatusCodesSelector;
    EnumPropertyI<TBoolean> gevGVCPExtendedStatusCodes;
    EnumPropertyI<TBoolean> gevGVCPPendingAck;
    EnumPropertyI<TBoolean> gevGVCPHeartbeatDisable;
    EnumPropertyI64<long long> gevGVCPPendingTimeout;
    EnumPropertyI64<long long> gevPrimaryApplicationSwitchoverKey;
    EnumPropertyI64<long long> gevGVSPExtendedIDMode;
    EnumPropertyI64<long long> gevCCP;
    EnumPropertyI64<long long> gevPrimaryApplicationSocket;
    EnumPropertyI64<long long> gevPrimaryApplicationIPAddress;
    EnumPropertyI64<long long> gevControlChannelMaxPacketSize;
    EnumPropertyI64<long long> gevMCPHostPort;
    EnumPropertyI64<long long> gevMCDA;
    EnumPropertyI64<long long> gevMCTT;
    EnumPropertyI64<long long> gevMCRC;
    EnumPropertyI64<long long> gevMCSP;
    EnumPropertyI64<long long> gevStreamingMode;
    EnumPropertyI64<long long> gevStreamChannelSelector;
    EnumPropertyI<TBoolean> gevSCCFGPacketResendDestination;
    EnumPropertyI<TBoolean> gevSCCFGAllInTransmission;
    EnumPropertyI<TBoolean> gevSCCFGUnconditionalStreaming;
    EnumPropertyI<TBoolean> gevSCCFGExtendedChunkData;
    EnumPropertyI64<long long> gevSCPDirection;
    EnumPropertyI64<long long> gevSCPInterfaceIndex;
    EnumPropertyI64<long long> gevSCPHostPort;
    // A switch and not a Method: the packet is sent by writing true. gevTimestampControlLatch
    // above, by contrast, is a command and has to be called.
    EnumPropertyI<TBoolean> gevSCPSFireTestPacket;
    EnumPropertyI<TBoolean> gevSCPSDoNotFragment;
    EnumPropertyI<TBoolean> gevSCPSBigEndian;
    EnumPropertyI64<long long> gevSCPSPacketSize;
    EnumPropertyI64<long long> gevSCPD;
    EnumPropertyI64<long long> gevSCDA;
    EnumPropertyI64<long long> gevSCSP;
    EnumPropertyI64<long long> gevSCZoneCount;
    EnumPropertyI64<long long> gevSCZoneDirectionAll;
    EnumPropertyI<TBoolean> gevSCZoneConfigurationLock;
    EnumPropertyI64<long long> aPAUSEMACCtrlFramesTransmitted;
    EnumPropertyI64<long long> aPAUSEMACCtrlFramesReceived;
    EnumPropertyI64<long long> clConfiguration;
    EnumPropertyI64<long long> clTimeSlotsCount;
    EnumPropertyI64<long long> cxpLinkConfigurationStatus;
    EnumPropertyI64<long long> cxpLinkConfigurationPreferred;
    EnumPropertyI64<long long> cxpLinkConfiguration;
    EnumPropertyI<TBoolean> cxpLinkSharingEnable;
    EnumPropertyI64<long long> cxpLinkSharingSubDeviceSelector;
    EnumPropertyI64<long long> cxpLinkSharingSubDeviceType;
    EnumPropertyI64<long long> cxpLinkSharingHorizontalStripeCount;
    EnumPropertyI64<long long> cxpLinkSharingVerticalStripeCount;
    EnumPropertyI64<long long> cxpLinkSharingHorizontalOverlap;
    EnumPropertyI64<long long> cxpLinkSharingVerticalOverlap;
    EnumPropertyI64<long long> cxpLinkSharingDuplicateStripe;
    EnumPropertyI64<long long> cxpConnectionSelector;
    EnumPropertyI64<long long> cxpConnectionTestMode;
    EnumPropertyI64<long long> cxpConnectionTestErrorCount;
    EnumPropertyI64<long long> cxpSendReceiveSelector;
    EnumPropertyI64<long long> cxpConnectionTestPacketCount;
    EnumPropertyI64<long long> cxpErrorCounterSelector;
    Method cxpErrorCounterReset;
    EnumPropertyI64<long long> cxpErrorCounterValue;
    EnumPropertyI64<long long> cxpErrorCounterStatus;
    Method cxpPoCxpAuto;
    Method cxpPoCxpTurnOff;
    Method cxpPoCxpTripReset;
    EnumPropertyI64<long long> cxpPoCxpStatus;
    EnumPropertyI<TBoolean> cxpFirstLineTriggerWithFrameStart;
    EnumPropertyI64<long long> zvGevSCBWControl;
    EnumPropertyI64<long long> zvGevSCBW;
};

// Chunk mode and the chunk features.
class ChunkDataControl
{
public:
    // Binds the settings that decide which chunks are sent, and the features that show the chunk
    // contents. The first are written before acquisition starts, the second are read once data has
    // arrived.
    explicit ChunkDataControl(Device* pDev, const std::string& settingName = "Base")
    {
        const ComponentLocator locator = detail::settingLocator(pDev, settingName, "Camera/GenICam");
        // The master switch. While it is off no chunks are sent, whatever chunkEnable says for
        // single ones. Switching chunks on also enlarges the payload, so read the payload size
        // again before allocating buffers.
        locator.bindComponent(chunkModeActive, "ChunkModeActive");
        locator.bindComponent(chunkXMLEnable, "ChunkXMLEnable");
        // chunkEnable belongs to the chunk named here. To get exposure time and gain with every
        // frame, choose the one, enable it, choose the other and enable that, which makes four
        // writes in all.
        locator.bindComponent(chunkSelector, "ChunkSelector");
        locator.bindComponent(chunkEnable, "ChunkEnable");
        locator.bindComponent(chunkRegionSelector, "ChunkRegionSelector");
        locator.bindComponent(chunkRegionID, "ChunkRegionID");
        locator.bindComponent(chunkRegionIDValue, "ChunkRegionIDValue");
        locator.bindComponent(chunkComponentSelector, "ChunkComponentSelector");
        locator.bindComponent(chunkComponentID, "ChunkComponentID");
        locator.bindComponent(chunkComponentIDValue, "ChunkComponentIDValue");
        locator.bindComponent(chunkGroupSelector, "ChunkGroupSelector");
        locator.bindComponent(chunkGroupID, "ChunkGroupID");
        locator.bindComponent(chunkImageComponent, "ChunkImageComponent");
        locator.bindComponent(chunkGroupIDValue, "ChunkGroupIDValue");
        locator.bindComponent(chunkPartSelector, "ChunkPartSelector");
        locator.bindComponent(chunkImage, "ChunkImage");
        // The geometry in the chunk describes the frame it came with. It can differ from offsetX
        // and width in ImageFormatControl, which show the present setting, when the region was
        // changed while frames were under way.
        locator.bindComponent(chunkOffsetX, "ChunkOffsetX");
        locator.bindComponent(chunkOffsetY, "ChunkOffsetY");
        locator.bindComponent(chunkWidth, "ChunkWidth");
        locator.bindComponent(chunkHeight, "ChunkHeight");
        locator.bindComponent(chunkPixelFormat, "ChunkPixelFormat");
        // The older names lack the word "Pixel". Both limits have a second choice, so minimum and
        // maximum come from the same generation of names on a device that has one pair of them.
        locator.bindComponent(chunkPixelDynamicRangeMin, "ChunkPixelDynamicRangeMin", "ChunkDynamicRangeMin");
        locator.bindComponent(chunkPixelDynamicRangeMax, "ChunkPixelDynamicRangeMax", "ChunkDynamicRangeMax");
        locator.bindComponent(chunkBinningHorizontal, "ChunkBinningHorizontal");
        locator.bindComponent(chunkBinningVertical, "ChunkBinningVertical");
        locator.bindComponent(chunkDecimationHorizontal, "ChunkDecimationHorizontal");
        locator.bindComponent(chunkDecimationVertical, "ChunkDecimationVertical");
        locator.bindComponent(chunkReverseX, "ChunkReverseX");
        locator.bindComponent(chunkReverseY, "ChunkReverseY");
        locator.bindComponent(chunkTimestamp, "ChunkTimestamp");
        locator.bindComponent(chunkTimestampLatchValue, "ChunkTimestampLatchValue");
        locator.bindComponent(chunkLineStatusAll, "ChunkLineStatusAll");
        locator.bindComponent(chunkCounterSelector, "ChunkCounterSelector");
        // The old name is shorter by "Value". The counter is chosen by chunkCounterSelector, so
        // set that first, and note that the counter is a whole number while the timer value below
        // is a double.
        locator.bindComponent(chunkCounterValue, "ChunkCounterValue", "ChunkCounter");
        locator.bindComponent(chunkTimerSelector, "ChunkTimerSelector");
        locator.bindComponent(chunkTimerValue, "ChunkTimerValue", "ChunkTimer");
        locator.bindComponent(chunkScanLineSelector, "ChunkScanLineSelector");
        // Value and status of the encoder follow this selector. Read the status as well, because a
        // position alone does not tell whether the encoder is moving or has stopped.
        locator.bindComponent(chunkEncoderSelector, "ChunkEncoderSelector");
        locator.bindComponent(chunkEncoderValue, "ChunkEncoderValue");
        locator.bindComponent(chunkEncoderStatus, "ChunkEncoderStatus");
        // The exposure, gain and black level chunks each have a selector of their own. These are
        // separate from the selectors in AcquisitionControl and AnalogControl, so choosing a
        // channel there does not choose it here.
        locator.bindComponent(chunkExposureTimeSelector, "ChunkExposureTimeSelector");
        locator.bindComponent(chunkExposureTime, "ChunkExposureTime");
        locator.bindComponent(chunkGainSelector, "ChunkGainSelector");
        locator.bindComponent(chunkGain, "ChunkGain");
        locator.bindComponent(chunkBlackLevelSelector, "ChunkBlackLevelSelector");
        locator.bindComponent(chunkBlackLevel, "ChunkBlackLevel");
        locator.bindComponent(chunkLinePitch, "ChunkLinePitch");
        locator.bindComponent(chunkFrameID, "ChunkFrameID");
        locator.bindComponent(chunkSourceSelector, "ChunkSourceSelector");
        locator.bindComponent(chunkSourceID, "ChunkSourceID");
        locator.bindComponent(chunkSourceIDValue, "ChunkSourceIDValue");
        locator.bindComponent(chunkTransferBlockID, "ChunkTransferBlockID");
        locator.bindComponent(chunkTransferStreamID, "ChunkTransferStreamID");
        locator.bindComponent(chunkTransferQueueCurrentBlockCount, "ChunkTransferQueueCurrentBlockCount");
        locator.bindComponent(chunkStreamChannelID, "ChunkStreamChannelID");
        locator.bindComponent(chunkSequencerSetActive, "ChunkSequencerSetActive");
        locator.bindComponent(chunkScan3dDistanceUnit, "ChunkScan3dDistanceUnit");
        locator.bindComponent(chunkScan3dOutputMode, "ChunkScan3dOutputMode");
        locator.bindComponent(chunkScan3dCoordinateSystem, "ChunkScan3dCoordinateSystem");
        locator.bindComponent(chunkScan3dCoordinateSystemReference, "ChunkScan3dCoordinateSystemReference");
        // Scale, offset, invalid data and axis limits below are those of the axis chosen here.
        // Three axes take three rounds before a point can be computed.
        locator.bindComponent(chunkScan3dCoordinateSelector, "ChunkScan3dCoordinateSelector");
        // A stored number becomes a coordinate by multiplying with the scale and adding the
        // offset. With a scale of 0.5 and an offset of 100, a stored 40 stands for 120.
        locator.bindComponent(chunkScan3dCoordinateScale, "ChunkScan3dCoordinateScale");
        locator.bindComponent(chunkScan3dCoordinateOffset, "ChunkScan3dCoordinateOffset");
        // When this flag is true, points with the value in the next feature carry no measurement.
        // Compare the stored number before applying scale and offset, otherwise the marker turns
        // into a coordinate that looks genuine.
        locator.bindComponent(chunkScan3dInvalidDataFlag, "ChunkScan3dInvalidDataFlag");
        locator.bindComponent(chunkScan3dInvalidDataValue, "ChunkScan3dInvalidDataValue");
        locator.bindComponent(chunkScan3dAxisMin, "ChunkScan3dAxisMin");
        locator.bindComponent(chunkScan3dAxisMax, "ChunkScan3dAxisMax");
        locator.bindComponent(chunkScan3dCoordinateTransformSelector, "ChunkScan3dCoordinateTransformSelector");
        locator.bindComponent(chunkScan3dTransformValue, "ChunkScan3dTransformValue");
        locator.bindComponent(chunkScan3dCoordinateReferenceSelector, "ChunkScan3dCoordinateReferenceSelector");
        locator.bindComponent(chunkScan3dCoordinateReferenceValue, "ChunkScan3dCoordinateReferenceValue");
        // Focal length, baseline and principal point turn a disparity image into distances:
        // distance is focal length times baseline divided by disparity. With a focal length of
        // 1000 pixels, a baseline of 0.1 and a disparity of 50, the distance is 2 in the unit of
        // the baseline.
        locator.bindComponent(chunkScan3dFocalLength, "ChunkScan3dFocalLength");
        locator.bindComponent(chunkScan3dAspectRatio, "ChunkScan3dAspectRatio");
        locator.bindComponent(chunkScan3dBaseline, "ChunkScan3dBaseline");
        locator.bindComponent(chunkScan3dPrincipalPointU, "ChunkScan3dPrincipalPointU");
        locator.bindComponent(chunkScan3dPrincipalPointV, "ChunkScan3dPrincipalPointV");
        // The prefix stands before "Chunk" in this name and behind it in the next one. The lookup
        // needs these spellings as they are, so they must not be brought into line.
        locator.bindComponent(zvChunkJPEG, "zvChunkJPEG");
        locator.bindComponent(chunkzvCustomIdentifier, "ChunkzvCustomIdentifier");
        locator.bindComponent(chunkComponents, "ChunkComponents");
        locator.bindComponent(chunkPartIndex, "ChunkPartIndex");
        locator.bindComponent(chunkRcNoise, "ChunkRcNoise");
        locator.bindComponent(chunkRcOut1Reduction, "ChunkRcOut1Reduction");
        locator.bindComponent(chunkRcTest, "ChunkRcTest");
        locator.bindComponent(chunkRcBrightness, "ChunkRcBrightness");
        locator.bindComponent(chunkRcAutoExposureAdapting, "ChunkRcAutoExposureAdapting");
    }

    EnumPropertyI<TBoolean> chunkModeActive;
    EnumPropertyI<TBoolean> chunkXMLEnable;
    EnumPropertyI64<long long> chunkSelector;
    EnumPropertyI<TBoolean> chunkEnable;
    EnumPropertyI64<long long> chunkRegionSelector;
    EnumPropertyI64<long long> chunkRegionID;
    EnumPropertyI64<long long> chunkRegionIDValue;
    EnumPropertyI64<long long> chunkComponentSelector;
    EnumPropertyI64<long long> chunkComponentID;
    EnumPropertyI64<long long> chunkComponentIDValue;
    EnumPropertyI64<long long> chunkGroupSelector;
    EnumPropertyI64<long long> chunkGroupID;
    EnumPropertyI64<long long> chunkImageComponent;
    EnumPropertyI64<long long> chunkGroupIDValue;
    EnumPropertyI64<long long> chunkPartSelector;
    // The image itself is offered as a string property, as it is raw data and not a number.
    // zvChunkJPEG further down is declared in the same way.
    PropertyS chunkImage;
    EnumPropertyI64<long long> chunkOffsetX;
    EnumPropertyI64<long long> chunkOffsetY;
    EnumPropertyI64<long long> chunkWidth;
    EnumPropertyI64<long long> chunkHeight;
    EnumPropertyI64<long long> chunkPixelFormat;
    EnumPropertyI64<long long> chunkPixelDynamicRangeMin;
    EnumPropertyI64<long long> chunkPixelDynamicRangeMax;
    EnumPropertyI64<long long> chunkBinningHorizontal;
    EnumPropertyI64<long long> chunkBinningVertical;
    EnumPropertyI64<long long> chunkDecimationHorizontal;
    EnumPropertyI64<long long> chunkDecimationVertical;
    EnumPropertyI<TBoolean> chunkReverseX;
    EnumPropertyI<TBoolean> chunkReverseY;
    EnumPropertyI64<long long> chunkTimestamp;
    EnumPropertyI64<long long> chunkTimestampLatchValue;
    EnumPropertyI64<long long> chunkLineStatusAll;
    EnumPropertyI64<long long> chunkCounterSelector;
    EnumPropertyI64<long long> chunkCounterValue;
    EnumPropertyI64<long long> chunkTimerSelector;
    EnumPropertyF<double> chunkTimerValue;
    EnumPropertyI64<long long> chunkScanLineSelector;
    EnumPropertyI64<long long> chunkEncoderSelector;
    EnumPropertyI64<long long> chunkEncoderValue;
    EnumPropertyI64<long long> chunkEncoderStatus;
    EnumPropertyI64<long long> chunkExposureTimeSelector;
    EnumPropertyF<double> chunkExposureTime;
    EnumPropertyI64<long long> chunkGainSelector;
    EnumPropertyF<double> chunkGain;
    EnumPropertyI64<long long> chunkBlackLevelSelector;
    EnumPropertyF<double> chunkBlackLevel;
    EnumPropertyI64<long long> chunkLinePitch;
    EnumPropertyI64<long long> chunkFrameID;
    EnumPropertyI64<long long> chunkSourceSelector;
    EnumPropertyI64<long long> chunkSourceID;
    EnumPropertyI64<long long> chunkSourceIDValue;
    EnumPropertyI64<long long> chunkTransferBlockID;
    EnumPropertyI64<long long> chunkTransferStreamID;
    EnumPropertyI64<long long> chunkTransferQueueCurrentBlockCount;
    EnumPropertyI64<long long> chunkStreamChannelID;
    EnumPropertyI64<long long> chunkSequencerSetActive;
    EnumPropertyI64<long long> chunkScan3dDistanceUnit;
    EnumPropertyI64<long long> chunkScan3dOutputMode;
    EnumPropertyI64<long long> chunkScan3dCoordinateSystem;
    EnumPropertyI64<long long> chunkScan3dCoordinateSystemReference;
    EnumPropertyI64<long long> chunkScan3dCoordinateSelector;
    EnumPropertyF<double> chunkScan3dCoordinateScale;
    EnumPropertyF<double> chunkScan3dCoordinateOffset;
    EnumPropertyI<TBoolean> chunkScan3dInvalidDataFlag;
    EnumPropertyF<double> chunkScan3dInvalidDataValue;
    EnumPropertyF<double> chunkScan3dAxisMin;
    EnumPropertyF<double> chunkScan3dAxisMax;
    EnumPropertyI64<long long> chunkScan3dCoordinateTransformSelector;
    EnumPropertyF<double> chunkScan3dTransformValue;
    EnumPropertyI64<long long> chunkScan3dCoordinateReferenceSelector;
    EnumPropertyF<double> chunkScan3dCoordinateReferenceValue;
    EnumPropertyF<double> chunkScan3dFocalLength;
    EnumPropertyF<double> chunkScan3dAspectRatio;
    EnumPropertyF<double> chunkScan3dBaseline;
    EnumPropertyF<double> chunkScan3dPrincipalPointU;
    EnumPropertyF<double> chunkScan3dPrincipalPointV;
    PropertyS zvChunkJPEG;
    EnumPropertyI64<long long> chunkzvCustomIdentifier;
    EnumPropertyI64<long long> chunkComponents;
    EnumPropertyI64<long long> chunkPartIndex;
    EnumPropertyF<double> chunkRcNoise;
    EnumPropertyF<double> chunkRcOut1Reduction;
    EnumPropertyI<TBoolean> chunkRcTest;
    EnumPropertyF<double> chunkRcBrightness;
    EnumPropertyI<TBoolean> chunkRcAutoExposureAdapting;
};

// The user sets.
class UserSetControl
{
public:
    // Saved sets live in the device and outlast the connection, whereas the setting named by
    // settingName belongs to the device manager. The two kinds are independent: settingName
    // chooses the tree, and userSetSelector below chooses the stored set.
    explicit UserSetControl(Device* pDev, const std::string& settingName = "Base")
    {
        const ComponentLocator locator = detail::settingLocator(pDev, settingName, "Camera/GenICam");
        locator.bindComponent(userSetSelector, "UserSetSelector");
        locator.bindComponent(userSetDescription, "UserSetDescription");
        // Acts on the set chosen in userSetSelector and replaces the current feature values.
        // Values read earlier through other groups, such as width or payload size, are out of date
        // after the call. Saving overwrites the chosen set in the same way.
        locator.bindComponent(userSetLoad, "UserSetLoad@i");
        locator.bindComponent(userSetSave, "UserSetSave@i");
        // Names the set that the device loads when it starts. With the older name alone on the
        // device, this member and userSetDefaultSelector below are bound to one feature.
        locator.bindComponent(userSetDefault, "UserSetDefault", "UserSetDefaultSelector");
        locator.bindComponent(userSetReset, "UserSetReset@i");
        locator.bindComponent(userSetDefaultSelector, "UserSetDefaultSelector");
        locator.bindComponent(userSetFeatureSelector, "UserSetFeatureSelector");
        // Shows whether the feature named in userSetFeatureSelector is part of the set. Decide
        // this before saving, as a feature that is left out does not come back with a load.
        locator.bindComponent(userSetFeatureEnable, "UserSetFeatureEnable");
        locator.bindComponent(zvUserData, "zvUserData");
    }

    EnumPropertyI64<long long> userSetSelector;
    PropertyS userSetDescription;
    Method userSetLoad;
    Method userSetSave;
    EnumPropertyI64<long long> userSetDefault;
    Method userSetReset;
    EnumPropertyI64<long long> userSetDefaultSelector;
    EnumPropertyI64<long long> userSetFeatureSelector;
    EnumPropertyI<TBoolean> userSetFeatureEnable;
    PropertyS zvUserData;
};

// The GenTL device module through which the device is reached: "Camera/GenTL/Device".
class DeviceModule : public ComponentCollection
{
public:
    // Also a ComponentCollection, so the object stands for a list. The explicit root replaces
    // whatever the base class starts with, since the base is given the device and not the path.
    explicit DeviceModule(Device* pDev, const std::string& settingName = "Base") : ComponentCollection(pDev)
    {
        // Leads to "Camera/GenTL" and not to "Camera/GenICam". Names such as "DeviceID" and
        // "DeviceVendorName" occur in DeviceControl too, but there they are the camera's own
        // features and here those of the host-side module for the same camera.
        const ComponentLocator locator = detail::settingLocator(pDev, settingName, "Camera/GenTL/Device");
        m_hRoot = locator.searchBase();
        locator.bindComponent(deviceID, "DeviceID");
        locator.bindComponent(deviceSerialNumber, "DeviceSerialNumber");
        locator.bindComponent(deviceUserID, "DeviceUserID");
        locator.bindComponent(deviceVendorName, "DeviceVendorName");
        locator.bindComponent(deviceModelName, "DeviceModelName");
        locator.bindComponent(deviceFamilyName, "DeviceFamilyName");
        locator.bindComponent(deviceVersion, "DeviceVersion");
        locator.bindComponent(zvU3VDeviceGUID, "zvU3VDeviceGUID");
        locator.bindComponent(deviceManufacturerInfo, "DeviceManufacturerInfo");
        locator.bindComponent(deviceType, "DeviceType");
        locator.bindComponent(deviceDisplayName, "DeviceDisplayName");
        locator.bindComponent(deviceTimestampFrequency, "DeviceTimestampFrequency");
        // Tells how the device can be opened at present, for instance whether another program
        // holds it. The answer is a snapshot, so an opening attempt can still fail after a
        // favourable reading.
        locator.bindComponent(deviceAccessStatus, "DeviceAccessStatus");
        locator.bindComponent(deviceChunkDataFormat, "DeviceChunkDataFormat");
        locator.bindComponent(deviceEventDataFormat, "DeviceEventDataFormat");
        locator.bindComponent(gevDeviceMACAddress, "GevDeviceMACAddress");
        locator.bindComponent(gevDeviceIPAddress, "GevDeviceIPAddress");
        locator.bindComponent(gevDeviceSubnetMask, "GevDeviceSubnetMask");
        locator.bindComponent(gevDeviceGateway, "GevDeviceGateway");
        locator.bindComponent(zvGevDeviceCCSP, "zvGevDeviceCCSP");
        locator.bindComponent(zvParentInterfaceIPAddress, "zvParentInterfaceIPAddress");
        locator.bindComponent(zvParentInterfaceSubnetMask, "zvParentInterfaceSubnetMask");
        locator.bindComponent(gevVersionMajor, "GevVersionMajor");
        locator.bindComponent(gevVersionMinor, "GevVersionMinor");
        locator.bindComponent(genCPVersionMajor, "GenCPVersionMajor");
        locator.bindComponent(genCPVersionMinor, "GenCPVersionMinor");
        locator.bindComponent(u3vVersionMajor, "U3vVersionMajor");
        locator.bindComponent(u3vVersionMinor, "U3vVersionMinor");
        // The string is the name under which the feature is looked up, with this spelling.
        // Changing it to the common English form would leave the member unbound.
        locator.bindComponent(deviceEndianessMechanism, "DeviceEndianessMechanism");
        // A wait and a number of tries that work together: with a timeout of 200 and a retry count
        // of 3, a command that gets no answer can hold the caller for several times the single
        // timeout.
        locator.bindComponent(linkCommandTimeout, "LinkCommandTimeout");
        locator.bindComponent(zvLinkCommandTimeoutCheckGranularity, "zvLinkCommandTimeoutCheckGranularity");
        locator.bindComponent(linkCommandRetryCount, "LinkCommandRetryCount");
        // streamID is the identifier of the stream chosen here. DataStreamModule uses another way
        // in: it goes by the position in the list of streams and needs no selector.
        locator.bindComponent(streamSelector, "StreamSelector");
        locator.bindComponent(streamID, "StreamID");
        locator.bindComponent(eventSelector, "EventSelector");
        locator.bindComponent(eventNotification, "EventNotification");
    }

    PropertyS deviceID;
    PropertyS deviceSerialNumber;
    PropertyS deviceUserID;
    PropertyS deviceVendorName;
    PropertyS deviceModelName;
    PropertyS deviceFamilyName;
    PropertyS deviceVersion;
    PropertyS zvU3VDeviceGUID;
    PropertyS deviceManufacturerInfo;
    EnumPropertyI64<long long> deviceType;
    PropertyS deviceDisplayName;
    EnumPropertyI64<long long> deviceTimestampFrequency;
    EnumPropertyI64<long long> deviceAccessStatus;
    EnumPropertyI64<long long> deviceChunkDataFormat;
    EnumPropertyI64<long long> deviceEventDataFormat;
    EnumPropertyI64<long long> gevDeviceMACAddress;
    EnumPropertyI64<long long> gevDeviceIPAddress;
    EnumPropertyI64<long long> gevDeviceSubnetMask;
    EnumPropertyI64<long long> gevDeviceGateway;
    EnumPropertyI64<long long> zvGevDeviceCCSP;
    EnumPropertyI64<long long> zvParentInterfaceIPAddress;
    EnumPropertyI64<long long> zvParentInterfaceSubnetMask;
    EnumPropertyI64<long long> gevVersionMajor;
    EnumPropertyI64<long long> gevVersionMinor;
    EnumPropertyI64<long long> genCPVersionMajor;
    EnumPropertyI64<long long> genCPVersionMinor;
    EnumPropertyI64<long long> u3vVersionMajor;
    EnumPropertyI64<long long> u3vVersionMinor;
    EnumPropertyI64<long long> deviceEndianessMechanism;
    EnumPropertyF<double> linkCommandTimeout;
    EnumPropertyI64<long long> zvLinkCommandTimeoutCheckGranularity;
    EnumPropertyI64<long long> linkCommandRetryCount;
    EnumPropertyI64<long long> streamSelector;
    PropertyS streamID;
    EnumPropertyI64<long long> eventSelector;
    EnumPropertyI64<long long> eventNotification;
};

// One GenTL system module of the GenTL driver: position 0 is the driver's own "GenTL/System" when there is one, the
// others the "System" lists of "GenTL/Producers/Producer<n>" in order.
class SystemModule : public ComponentCollection
{
public:
    // The position counts the driver's own module and the producers' modules in one row.
    // getSystemModuleCount uses the same rule, so positions from 0 up to one less than the count
    // are the ones to pass.
    explicit SystemModule(long long index)
    {
        int32_t hDriverList = -1;
        const int result = DMR_FindList(-1, detail::kDriverLibraryName, dmltDeviceDriverLib, 0, &hDriverList);
        if (result != acquire::detail::kNoError)
            ExceptionFactory::raiseException("SystemModule", __LINE__, static_cast<TDMR_ERROR>(result),
                                             "Couldn't find list 'trevant'(type: dmltDeviceDriverLib)");
        // The base is moved from the driver's list to its "GenTL" list, so that the two forms of
        // path further down need no common prefix.
        ComponentLocator locator(hDriverList);
        locator.bindSearchBase(hDriverList, "GenTL");
        // Found by the form of findComponent whose result is compared with -1, because a driver
        // without its own module is an ordinary case. The answer decides where producer numbers
        // start.
        const bool hasOwnSystem = locator.findComponent("System", 0, 1) != -1;
        std::string path;
        if (hasOwnSystem && index == 0)
            path = "System";
        else
            path = "Producers/Producer" + std::to_string(hasOwnSystem ? index - 1 : index) + "/System";
        const ComponentLocator module(locator.findComponent(path));
        // The root is the "System" list itself. getInterfaceModuleCount and InterfaceModule rely
        // on this, since they go up one level from it to find the "Interfaces" list beside it.
        m_hRoot = module.hObj();
        init(module);
    }

    // The number of system modules; 0 without the GenTL driver or its "GenTL" list.
    static long long getSystemModuleCount()
    {
        // Asks for the count without raising: a missing driver is a normal answer here, so a
        // caller can run a loop up to the count without handling an exception first. Code and
        // handle are both tested, as the lookup can report no error and still find nothing.
        int32_t hDriverList = -1;
        if (DMR_FindList(-1, detail::kDriverLibraryName, dmltDeviceDriverLib, 0, &hDriverList) !=
                acquire::detail::kNoError ||
            hDriverList == -1)
            return 0;
        const int hGenTL = ComponentLocator(hDriverList).findComponent("GenTL", 0, 1);
        if (hGenTL == -1)
            return 0;
        // The search for "System" and "Producers" is the one the constructor makes, so count and
        // positions stay in step. A change to the rule in one place has to be made in the other as
        // well.
        const ComponentLocator genTL(hGenTL);
        const bool hasOwnSystem = genTL.findComponent("System", 0, 1) != -1;
        const int hProducers = genTL.findComponent("Producers", 0, 1);
        // A driver without a list of producers can still have its own module, hence 1 or 0 here
        // and not always 0.
        if (hProducers == -1)
            return hasOwnSystem ? 1 : 0;
        // With an own module and two producers the result is 3, matching positions 0, 1 and 2 of
        // the constructor. The number of entries is taken as the number of producers' modules.
        return static_cast<long long>(ComponentList(hProducers).size()) + (hasOwnSystem ? 1 : 0);
    }
    // The number of interfaces of this module: the entries of the "Interfaces" list beside its "System" list.
    long long getInterfaceModuleCount() const
    {
        // m_hRoot is "System", so its parent is "GenTL" for the driver's own module and
        // "Producer<n>" for the others. From that parent the same name "Interfaces" leads to the
        // right list in both cases.
        const Component parent = Component(m_hRoot).parent();
        const ComponentLocator owner(parent.hObj());
        long long count = 0;
        // Counts by walking from the first child to the next until the component is no longer
        // valid. An empty list gives an invalid first child and thus 0. The list is walked anew on
        // every call, so the count follows interfaces that come and go.
        for (Component entry =
                 Component(owner.findComponent("Interfaces", acquire::detail::kSearchModeListPath)).firstChild();
             entry.isValid(); ++entry)
            ++count;
        return count;
    }
    // Binds the members below the locator's search base, the module's list.
    void init(const ComponentLocator& locator)
    {
        locator.bindComponent(tlVendorName, "TLVendorName");
        locator.bindComponent(tlModelName, "TLModelName");
        locator.bindComponent(tlid, "TLID");
        // The version of the producer's module as text. The numbers below it describe the
        // standards the module follows and are integers, so they can be compared without parsing.
        locator.bindComponent(tlVersion, "TLVersion");
        locator.bindComponent(tlFileName, "TLFileName");
        locator.bindComponent(tlDisplayName, "TLDisplayName");
        locator.bindComponent(tlPath, "TLPath");
        locator.bindComponent(tlType, "TLType");
        locator.bindComponent(genTLVersionMajor, "GenTLVersionMajor");
        locator.bindComponent(genTLVersionMinor, "GenTLVersionMinor");
        locator.bindComponent(genTLSFNCVersionMajor, "GenTLSFNCVersionMajor");
        locator.bindComponent(genTLSFNCVersionMinor, "GenTLSFNCVersionMinor");
        locator.bindComponent(genTLSFNCVersionSubMinor, "GenTLSFNCVersionSubMinor");
        locator.bindComponent(genCPVersionMajor, "GenCPVersionMajor");
        locator.bindComponent(genCPVersionMinor, "GenCPVersionMinor");
        locator.bindComponent(gevVersionMajor, "GevVersionMajor");
        locator.bindComponent(gevVersionMinor, "GevVersionMinor");
        locator.bindComponent(u3vVersionMajor, "U3vVersionMajor");
        locator.bindComponent(u3vVersionMinor, "U3vVersionMinor");
        locator.bindComponent(zvGevChannelDummyPacketSendEnable, "zvGevChannelDummyPacketSendEnable");
        locator.bindComponent(zvGevChannelDummyPacketSendInterval, "zvGevChannelDummyPacketSendInterval");
        locator.bindComponent(zvInterfaceTechnologyToIgnoreSelector, "zvInterfaceTechnologyToIgnoreSelector");
        locator.bindComponent(zvInterfaceTechnologyToIgnoreEnable, "zvInterfaceTechnologyToIgnoreEnable");
        // Has the producer look for interfaces again. Until it has run, the selector below covers
        // the interfaces known from before, so call it ahead of a loop over interfaces.
        locator.bindComponent(interfaceUpdateList, "InterfaceUpdateList@i");
        locator.bindComponent(interfaceUpdateTimeout, "InterfaceUpdateTimeout");
        // Identifier, name, type and the default network values that follow describe the interface
        // chosen here. InterfaceModule offers more features for one interface and binds it by
        // position, without moving this selector.
        locator.bindComponent(interfaceSelector, "InterfaceSelector");
        locator.bindComponent(interfaceID, "InterfaceID");
        locator.bindComponent(interfaceDisplayName, "InterfaceDisplayName");
        locator.bindComponent(interfaceType, "InterfaceType");
        locator.bindComponent(gevInterfaceMACAddress, "GevInterfaceMACAddress");
        locator.bindComponent(gevInterfaceDefaultIPAddress, "GevInterfaceDefaultIPAddress");
        locator.bindComponent(gevInterfaceDefaultSubnetMask, "GevInterfaceDefaultSubnetMask");
        locator.bindComponent(gevInterfaceDefaultGateway, "GevInterfaceDefaultGateway");
        locator.bindComponent(zvGevInterfaceMTU, "zvGevInterfaceMTU");
        locator.bindComponent(zvGevInterfaceLinkSpeed, "zvGevInterfaceLinkSpeed");
        locator.bindComponent(zvDeviceUpdateListBehaviour, "zvDeviceUpdateListBehaviour");
        // eventNotification switches the event named here on or off for this module. The device,
        // interface and stream modules have the same pair in their own lists, so enabling an event
        // in one says nothing about the others.
        locator.bindComponent(eventSelector, "EventSelector");
        locator.bindComponent(eventNotification, "EventNotification");
    }

    PropertyS tlVendorName;
    PropertyS tlModelName;
    PropertyS tlid;
    PropertyS tlVersion;
    PropertyS tlFileName;
    PropertyS tlDisplayName;
    PropertyS tlPath;
    EnumPropertyI64<long long> tlType;
    EnumPropertyI64<long long> genTLVersionMajor;
    EnumPropertyI64<long long> genTLVersionMinor;
    EnumPropertyI64<long long> genTLSFNCVersionMajor;
    EnumPropertyI64<long long> genTLSFNCVersionMinor;
    EnumPropertyI64<long long> genTLSFNCVersionSubMinor;
    EnumPropertyI64<long long> genCPVersionMajor;
    EnumPropertyI64<long long> genCPVersionMinor;
    EnumPropertyI64<long long> gevVersionMajor;
    EnumPropertyI64<long long> gevVersionMinor;
    EnumPropertyI64<long long> u3vVersionMajor;
    EnumPropertyI64<long long> u3vVersionMinor;
    EnumPropertyI<TBoolean> zvGevChannelDummyPacketSendEnable;
    EnumPropertyI64<long long> zvGevChannelDummyPacketSendInterval;
    EnumPropertyI64<long long> zvInterfaceTechnologyToIgnoreSelector;
    EnumPropertyI<TBoolean> zvInterfaceTechnologyToIgnoreEnable;
    Method interfaceUpdateList;
    EnumPropertyI64<long long> interfaceUpdateTimeout;
    EnumPropertyI64<long long> interfaceSelector;
    PropertyS interfaceID;
    PropertyS interfaceDisplayName;
    EnumPropertyI64<long long> interfaceType;
    EnumPropertyI64<long long> gevInterfaceMACAddress;
    EnumPropertyI64<long long> gevInterfaceDefaultIPAddress;
    EnumPropertyI64<long long> gevInterfaceDefaultSubnetMask;
    EnumPropertyI64<long long> gevInterfaceDefaultGateway;
    EnumPropertyI64<long long> zvGevInterfaceMTU;
    EnumPropertyI64<long long> zvGevInterfaceLinkSpeed;
    EnumPropertyI64<long long> zvDeviceUpdateListBehaviour;
    EnumPropertyI64<long long> eventSelector;
    EnumPropertyI64<long long> eventNotification;
};

// One interface of a system module: "Interface<n>" of the "Interfaces" list beside the module's "System" list.
class InterfaceModule : public ComponentCollection
{
public:
    // Takes the system module by reference for the duration of the constructor and keeps no link
    // to it. The interface object can therefore outlive the SystemModule object it was made from.
    InterfaceModule(const SystemModule& systemModule, long long index)
    {
        // The step up from "System" to its parent is the same as in getInterfaceModuleCount, so
        // the count from there and the index here speak about one list.
        const ComponentList system(systemModule.hObj());
        ComponentLocator interfaces(system.parent().hObj());
        // The locator is based on the parent first and then narrowed to "Interfaces" below it, so
        // that the next line needs the entry name alone.
        interfaces.bindSearchBase(interfaces.hObj(), "Interfaces");
        // Entries are found by name and not by their place in the list: index 0 asks for
        // "Interface0", index 2 for "Interface2". Use getInterfaceModuleCount of the same system
        // module for the upper limit.
        const ComponentLocator module(interfaces.findComponent("Interface" + std::to_string(index)));
        m_hRoot = module.hObj();
        init(module);
    }

    // Binds the members below the locator's search base, the interface's list.
    void init(const ComponentLocator& locator)
    {
        locator.bindComponent(interfaceID, "InterfaceID");
        locator.bindComponent(interfaceDisplayName, "InterfaceDisplayName");
        locator.bindComponent(interfaceType, "InterfaceType");
        locator.bindComponent(interfaceTLVersionMajor, "InterfaceTLVersionMajor");
        locator.bindComponent(interfaceTLVersionMinor, "InterfaceTLVersionMinor");
        // Gateways and subnets have a selector each, since a network card can have several of
        // both. The address and mask below go with the subnet selector, the gateway with this one.
        locator.bindComponent(gevInterfaceGatewaySelector, "GevInterfaceGatewaySelector");
        locator.bindComponent(gevInterfaceGateway, "GevInterfaceGateway");
        locator.bindComponent(gevInterfaceMACAddress, "GevInterfaceMACAddress");
        locator.bindComponent(gevInterfaceSubnetSelector, "GevInterfaceSubnetSelector");
        locator.bindComponent(gevInterfaceSubnetIPAddress, "GevInterfaceSubnetIPAddress");
        locator.bindComponent(gevInterfaceSubnetMask, "GevInterfaceSubnetMask");
        locator.bindComponent(zvGevInterfaceMTU, "zvGevInterfaceMTU");
        locator.bindComponent(zvGevInterfaceLinkSpeed, "zvGevInterfaceLinkSpeed");
        locator.bindComponent(zvGevAdvancedDeviceDiscoveryEnable, "zvGevAdvancedDeviceDiscoveryEnable");
        // Has the producer search this interface for devices. Run it before using deviceSelector,
        // because devices connected since the last search do not appear in the selector until
        // then.
        locator.bindComponent(deviceUpdateList, "DeviceUpdateList@i");
        locator.bindComponent(zvUnicastDeviceDiscoveryCommandCount, "zvUnicastDeviceDiscoveryCommandCount");
        locator.bindComponent(zvUnicastDeviceDiscoveryCommandSelector, "zvUnicastDeviceDiscoveryCommandSelector");
        locator.bindComponent(zvUnicastDeviceDiscoveryDestinationIPAddress,
                              "zvUnicastDeviceDiscoveryDestinationIPAddress");
        locator.bindComponent(zvUnicastDeviceDiscoveryDestinationPort, "zvUnicastDeviceDiscoveryDestinationPort");
        locator.bindComponent(zvActionDestinationPort, "zvActionDestinationPort");
        locator.bindComponent(deviceUpdateTimeout, "DeviceUpdateTimeout");
        // The device members below describe one found device at a time. They come from the search
        // on the interface, so they can be read without opening the device, which is what a list
        // of connected cameras needs.
        locator.bindComponent(deviceSelector, "DeviceSelector");
        locator.bindComponent(deviceID, "DeviceID");
        locator.bindComponent(deviceVendorName, "DeviceVendorName");
        locator.bindComponent(deviceModelName, "DeviceModelName");
        locator.bindComponent(deviceType, "DeviceType");
        locator.bindComponent(deviceLinkSpeed, "DeviceLinkSpeed");
        locator.bindComponent(deviceAccessStatus, "DeviceAccessStatus");
        locator.bindComponent(deviceSerialNumber, "DeviceSerialNumber");
        locator.bindComponent(zvU3VDeviceGUID, "zvU3VDeviceGUID");
        locator.bindComponent(deviceUserID, "DeviceUserID");
        locator.bindComponent(deviceTLVersionMajor, "DeviceTLVersionMajor");
        locator.bindComponent(deviceTLVersionMinor, "DeviceTLVersionMinor");
        locator.bindComponent(gevDeviceIPAddress, "GevDeviceIPAddress");
        locator.bindComponent(gevDeviceSubnetMask, "GevDeviceSubnetMask");
        locator.bindComponent(gevDeviceGateway, "GevDeviceGateway");
        locator.bindComponent(zvGevDeviceCCSP, "zvGevDeviceCCSP");
        locator.bindComponent(zvParentInterfaceIPAddress, "zvParentInterfaceIPAddress");
        locator.bindComponent(zvParentInterfaceSubnetMask, "zvParentInterfaceSubnetMask");
        locator.bindComponent(gevDeviceIPConfigurationStatus, "GevDeviceIPConfigurationStatus");
        locator.bindComponent(gevDeviceMACAddress, "GevDeviceMACAddress");
        locator.bindComponent(gevCurrentControlMode, "GevCurrentControlMode");
        locator.bindComponent(zvDeviceCommandChannelTransmissionTimeout, "zvDeviceCommandChannelTransmissionTimeout");
        locator.bindComponent(zvDeviceCommandChannelRetryCount, "zvDeviceCommandChannelRetryCount");
        locator.bindComponent(gevVersionMajor, "GevVersionMajor");
        locator.bindComponent(gevVersionMinor, "GevVersionMinor");
        locator.bindComponent(genCPVersionMajor, "GenCPVersionMajor");
        locator.bindComponent(genCPVersionMinor, "GenCPVersionMinor");
        locator.bindComponent(u3vVersionMajor, "U3vVersionMajor");
        locator.bindComponent(u3vVersionMinor, "U3vVersionMinor");
        locator.bindComponent(zvDevicePrimaryApplicationSwitchoverSupported,
                              "zvDevicePrimaryApplicationSwitchoverSupported");
        locator.bindComponent(zvDevicePrimaryApplicationSwitchoverEnable, "zvDevicePrimaryApplicationSwitchoverEnable");
        // The standard name first and the maker's older one second. The supported and enable
        // members above have just the maker's name, so they can be unbound while the key is bound.
        locator.bindComponent(gevApplicationSwitchoverKey, "GevApplicationSwitchoverKey",
                              "zvDevicePrimaryApplicationSwitchoverKey");
        locator.bindComponent(zvDeviceNetworkInterfaceCount, "zvDeviceNetworkInterfaceCount");
        // Applies the three force values below to the device chosen in deviceSelector, so choose
        // the device and write address, mask and gateway before the call. The strings follow in
        // the opposite order here, which has no bearing on the order of use.
        locator.bindComponent(gevDeviceForceIP, "GevDeviceForceIP@i");
        locator.bindComponent(gevDeviceForceIPAddress, "GevDeviceForceIPAddress");
        locator.bindComponent(gevDeviceForceSubnetMask, "GevDeviceForceSubnetMask");
        locator.bindComponent(gevDeviceForceGateway, "GevDeviceForceGateway");
        locator.bindComponent(zvDeviceUpdateFirmware, "zvDeviceUpdateFirmware@i");
        // Sends one command to many devices at once. Keys and mask below have to be written first:
        // a device reacts when its device key and group key are equal to those sent and its own
        // group mask shares at least one bit with the mask, as 6 and 2 do but 4 and 2 do not.
        locator.bindComponent(actionCommand, "ActionCommand@i", "zvActionSend@i");
        locator.bindComponent(actionDeviceKey, "ActionDeviceKey", "zvActionDeviceKey");
        locator.bindComponent(actionGroupKey, "ActionGroupKey", "zvActionGroupKey");
        locator.bindComponent(actionGroupMask, "ActionGroupMask", "zvActionGroupMask");
        // With this switch on, the devices act at the time given in the next feature and not on
        // arrival. That needs clocks that run in step, for instance through PTP, or the devices
        // act at different moments.
        locator.bindComponent(actionScheduledTimeEnable, "ActionScheduledTimeEnable", "zvActionScheduledTimeEnable");
        locator.bindComponent(actionScheduledTime, "ActionScheduledTime", "zvActionScheduledTime");
        locator.bindComponent(gevActionDestinationIPAddress, "GevActionDestinationIPAddress",
                              "zvActionDestinationIPAddress");
        // The expected number and the timeout say how long to wait for answers, and the received
        // and failed numbers below are for reading afterwards. If three devices are addressed,
        // expect 3, then compare that with the number received.
        locator.bindComponent(zvActionAcknowledgeEnable, "zvActionAcknowledgeEnable");
        locator.bindComponent(zvActionAcknowledgesExpected, "zvActionAcknowledgesExpected");
        locator.bindComponent(zvActionAcknowledgeTimeout, "zvActionAcknowledgeTimeout");
        locator.bindComponent(zvActionAcknowledgesReceived, "zvActionAcknowledgesReceived");
        locator.bindComponent(zvActionAcknowledgesFailed, "zvActionAcknowledgesFailed");
        locator.bindComponent(eventSelector, "EventSelector");
        locator.bindComponent(eventNotification, "EventNotification");
    }

    PropertyS interfaceID;
    PropertyS interfaceDisplayName;
    EnumPropertyI64<long long> interfaceType;
    EnumPropertyI64<long long> interfaceTLVersionMajor;
    EnumPropertyI64<long long> interfaceTLVersionMinor;
    EnumPropertyI64<long long> gevInterfaceGatewaySelector;
    EnumPropertyI64<long long> gevInterfaceGateway;
    EnumPropertyI64<long long> gevInterfaceMACAddress;
    EnumPropertyI64<long long> gevInterfaceSubnetSelector;
    EnumPropertyI64<long long> gevInterfaceSubnetIPAddress;
    EnumPropertyI64<long long> gevInterfaceSubnetMask;
    EnumPropertyI64<long long> zvGevInterfaceMTU;
    EnumPropertyI64<long long> zvGevInterfaceLinkSpeed;
    EnumPropertyI<TBoolean> zvGevAdvancedDeviceDiscoveryEnable;
    // A Method whose name is close to deviceUpdateTimeout below, a value. The interface level
    // searches for devices, the system level with its interfaceUpdateList searches for interfaces;
    // a full search runs the system level first.
    Method deviceUpdateList;
    EnumPropertyI64<long long> zvUnicastDeviceDiscoveryCommandCount;
    EnumPropertyI64<long long> zvUnicastDeviceDiscoveryCommandSelector;
    EnumPropertyI64<long long> zvUnicastDeviceDiscoveryDestinationIPAddress;
    EnumPropertyI64<long long> zvUnicastDeviceDiscoveryDestinationPort;
    EnumPropertyI64<long long> zvActionDestinationPort;
    EnumPropertyI64<long long> deviceUpdateTimeout;
    EnumPropertyI64<long long> deviceSelector;
    PropertyS deviceID;
    PropertyS deviceVendorName;
    PropertyS deviceModelName;
    EnumPropertyI64<long long> deviceType;
    EnumPropertyI64<long long> deviceLinkSpeed;
    EnumPropertyI64<long long> deviceAccessStatus;
    PropertyS deviceSerialNumber;
    PropertyS zvU3VDeviceGUID;
    PropertyS deviceUserID;
    EnumPropertyI64<long long> deviceTLVersionMajor;
    EnumPropertyI64<long long> deviceTLVersionMinor;
    EnumPropertyI64<long long> gevDeviceIPAddress;
    EnumPropertyI64<long long> gevDeviceSubnetMask;
    EnumPropertyI64<long long> gevDeviceGateway;
    EnumPropertyI64<long long> zvGevDeviceCCSP;
    EnumPropertyI64<long long> zvParentInterfaceIPAddress;
    EnumPropertyI64<long long> zvParentInterfaceSubnetMask;
    EnumPropertyI64<long long> gevDeviceIPConfigurationStatus;
    EnumPropertyI64<long long> gevDeviceMACAddress;
    EnumPropertyI64<long long> gevCurrentControlMode;
    EnumPropertyI64<long long> zvDeviceCommandChannelTransmissionTimeout;
    EnumPropertyI64<long long> zvDeviceCommandChannelRetryCount;
    EnumPropertyI64<long long> gevVersionMajor;
    EnumPropertyI64<long long> gevVersionMinor;
    EnumPropertyI64<long long> genCPVersionMajor;
    EnumPropertyI64<long long> genCPVersionMinor;
    EnumPropertyI64<long long> u3vVersionMajor;
    EnumPropertyI64<long long> u3vVersionMinor;
    EnumPropertyI<TBoolean> zvDevicePrimaryApplicationSwitchoverSupported;
    EnumPropertyI<TBoolean> zvDevicePrimaryApplicationSwitchoverEnable;
    EnumPropertyI64<long long> gevApplicationSwitchoverKey;
    EnumPropertyI64<long long> zvDeviceNetworkInterfaceCount;
    // The command sits beside three values with almost the same name. Assigning to
    // gevDeviceForceIPAddress changes nothing on the device until this one is called.
    Method gevDeviceForceIP;
    EnumPropertyI64<long long> gevDeviceForceIPAddress;
    EnumPropertyI64<long long> gevDeviceForceSubnetMask;
    EnumPropertyI64<long long> gevDeviceForceGateway;
    Method zvDeviceUpdateFirmware;
    Method actionCommand;
    EnumPropertyI64<long long> actionDeviceKey;
    EnumPropertyI64<long long> actionGroupKey;
    EnumPropertyI64<long long> actionGroupMask;
    EnumPropertyI<TBoolean> actionScheduledTimeEnable;
    EnumPropertyI64<long long> actionScheduledTime;
    EnumPropertyI64<long long> gevActionDestinationIPAddress;
    EnumPropertyI<TBoolean> zvActionAcknowledgeEnable;
    EnumPropertyI64<long long> zvActionAcknowledgesExpected;
    EnumPropertyI64<long long> zvActionAcknowledgeTimeout;
    EnumPropertyI64<long long> zvActionAcknowledgesReceived;
    EnumPropertyI64<long long> zvActionAcknowledgesFailed;
    EnumPropertyI64<long long> eventSelector;
    EnumPropertyI64<long long> eventNotification;
};

// One data stream of a device in the GenICam layout: "Stream<n>" below "Camera/GenTL/DataStreams" of a setting.
class DataStreamModule : public ComponentCollection
{
public:
    // Takes a position besides the device, since a device can have several streams. The position
    // comes before the setting name, so a caller who wants another setting has to give the
    // position as well.
    DataStreamModule(Device* pDev, long long streamIndex, const std::string& settingName = "Base")
        : ComponentCollection(pDev)
    {
        // The first locator covers the list of all streams of the setting; the second, on the next
        // line, is based on one entry. The members are bound through the second, or the search
        // would cover more than one stream.
        const ComponentLocator streams = detail::settingLocator(pDev, settingName, "Camera/GenTL/DataStreams");
        // Position 0 leads to "Stream0" and position 1 to "Stream1". The number is part of the
        // name that is looked up and not a place in the list.
        const ComponentLocator locator(streams.findComponent("Stream" + std::to_string(streamIndex)));
        // The root is the entry of the single stream, not the list of streams, and is the same
        // list below which the members are searched.
        m_hRoot = locator.hObj();
        locator.bindComponent(streamID, "StreamID");
        locator.bindComponent(streamType, "StreamType");
        locator.bindComponent(zvStreamDriverTechnology, "zvStreamDriverTechnology");
        locator.bindComponent(zvAutoJoinMulticastGroups, "zvAutoJoinMulticastGroups");
        locator.bindComponent(zvResendActive, "zvResendActive");
        locator.bindComponent(zvResendUserControlledEnable, "zvResendUserControlledEnable");
        locator.bindComponent(zvResendMode, "zvResendMode");
        locator.bindComponent(zvResendBatchingActive, "zvResendBatchingActive");
        // The older name speaks of a window and the newer of a gap, but the member keeps one name
        // for both. The other resend members nearby have a single name.
        locator.bindComponent(zvResendMaximumGapSize, "zvResendMaximumGapSize", "zvResendCaptureWindowSize");
        locator.bindComponent(zvResendThreshold, "zvResendThreshold");
        locator.bindComponent(zvResendRequestMax, "zvResendRequestMax");
        locator.bindComponent(zvResendRequestCredits, "zvResendRequestCredits");
        locator.bindComponent(zvResendResponseTimeout, "zvResendResponseTimeout");
        locator.bindComponent(zvResendsPerTimeout, "zvResendsPerTimeout");
        // Four of the multi-core members have an older name with "CPU" in place of "Core".
        // zvMultiCoreAcquisitionBaseCore in the middle has none, so on an older driver it stays
        // unbound while its neighbours are bound.
        locator.bindComponent(zvMultiCoreAcquisitionEnable, "zvMultiCoreAcquisitionEnable",
                              "zvMultiCPUStreamProcessingEnable");
        locator.bindComponent(zvMultiCoreAcquisitionBaseCore, "zvMultiCoreAcquisitionBaseCore");
        locator.bindComponent(zvMultiCoreAcquisitionCoreCount, "zvMultiCoreAcquisitionCoreCount",
                              "zvMultiCPUStreamProcessingCPUCount");
        locator.bindComponent(zvMultiCoreAcquisitionFirstCoreIndex, "zvMultiCoreAcquisitionFirstCoreIndex",
                              "zvMultiCPUStreamProcessingFirstCPUIndex");
        locator.bindComponent(zvMultiCoreAcquisitionCoreSwitchInterval, "zvMultiCoreAcquisitionCoreSwitchInterval",
                              "zvMultiCPUStreamProcessingSwitchInterval");
        locator.bindComponent(zvV4L2MemoryMode, "zvV4L2MemoryMode");
        locator.bindComponent(zvMMAPBufferCount, "zvMMAPBufferCount");
        locator.bindComponent(zvLowLatencyModeEnable, "zvLowLatencyModeEnable");
        // Announced, input and output counts describe where the buffers are: known to the stream,
        // waiting to be filled, and filled but not yet fetched. An input count of 0 during
        // acquisition means that the next frame finds no buffer.
        locator.bindComponent(streamAnnouncedBufferCount, "StreamAnnouncedBufferCount");
        locator.bindComponent(streamBufferHandlingMode, "StreamBufferHandlingMode");
        locator.bindComponent(streamAnnounceBufferMinimum, "StreamAnnounceBufferMinimum");
        locator.bindComponent(zvStreamAnnounceBufferMaximum, "zvStreamAnnounceBufferMaximum");
        locator.bindComponent(streamDeliveredFrameCount, "StreamDeliveredFrameCount");
        // Counts frames lost because no buffer was ready. Compare it before and after a run: a
        // rise from 3 to 10 means seven frames lost in that run.
        locator.bindComponent(streamLostFrameCount, "StreamLostFrameCount");
        locator.bindComponent(streamInputBufferCount, "StreamInputBufferCount");
        locator.bindComponent(streamOutputBufferCount, "StreamOutputBufferCount");
        locator.bindComponent(streamStartedFrameCount, "StreamStartedFrameCount");
        // The size seen by the stream module, while payloadSize in TransportLayerControl is the
        // device's own feature. They come from different lists, so one can be bound without the
        // other.
        locator.bindComponent(payloadSize, "PayloadSize");
        locator.bindComponent(streamIsGrabbing, "StreamIsGrabbing");
        locator.bindComponent(streamChunkCountMaximum, "StreamChunkCountMaximum");
        locator.bindComponent(streamBufferAlignment, "StreamBufferAlignment");
        locator.bindComponent(eventSelector, "EventSelector");
        locator.bindComponent(eventNotification, "EventNotification");
    }

    PropertyS streamID;
    EnumPropertyI64<long long> streamType;
    PropertyS zvStreamDriverTechnology;
    EnumPropertyI<TBoolean> zvAutoJoinMulticastGroups;
    EnumPropertyI<TBoolean> zvResendActive;
    EnumPropertyI<TBoolean> zvResendUserControlledEnable;
    EnumPropertyI64<long long> zvResendMode;
    EnumPropertyI<TBoolean> zvResendBatchingActive;
    EnumPropertyI64<long long> zvResendMaximumGapSize;
    EnumPropertyI64<long long> zvResendThreshold;
    EnumPropertyI64<long long> zvResendRequestMax;
    // A double among integers: credits can be fractions, so requests may be granted at an average
    // rate that is not a whole number.
    EnumPropertyF<double> zvResendRequestCredits;
    EnumPropertyI64<long long> zvResendResponseTimeout;
    EnumPropertyI64<long long> zvResendsPerTimeout;
    EnumPropertyI<TBoolean> zvMultiCoreAcquisitionEnable;
    EnumPropertyI64<long long> zvMultiCoreAcquisitionBaseCore;
    EnumPropertyI64<long long> zvMultiCoreAcquisitionCoreCount;
    EnumPropertyI64<long long> zvMultiCoreAcquisitionFirstCoreIndex;
    EnumPropertyI64<long long> zvMultiCoreAcquisitionCoreSwitchInterval;
    EnumPropertyI64<long long> zvV4L2MemoryMode;
    EnumPropertyI64<long long> zvMMAPBufferCount;
    EnumPropertyI<TBoolean> zvLowLatencyModeEnable;
    EnumPropertyI64<long long> streamAnnouncedBufferCount;
    EnumPropertyI64<long long> streamBufferHandlingMode;
    EnumPropertyI64<long long> streamAnnounceBufferMinimum;
    EnumPropertyI64<long long> zvStreamAnnounceBufferMaximum;
    EnumPropertyI64<long long> streamDeliveredFrameCount;
    EnumPropertyI64<long long> streamLostFrameCount;
    EnumPropertyI64<long long> streamInputBufferCount;
    EnumPropertyI64<long long> streamOutputBufferCount;
    EnumPropertyI64<long long> streamStartedFrameCount;
    EnumPropertyI64<long long> payloadSize;
    EnumPropertyI<TBoolean> streamIsGrabbing;
    EnumPropertyI64<long long> streamChunkCountMaximum;
    EnumPropertyI64<long long> streamBufferAlignment;
    EnumPropertyI64<long long> eventSelector;
    EnumPropertyI64<long long> eventNotification;
};

// The configuration of one GenTL producer: an entry of "ProducersConfiguration/ConfigurationData", named by the
// producer, with its "EnumerationEnable" switch and its "Interfaces" entries.
class GenTLProducerConfiguration : public ComponentCollection
{
public:
    // Takes the handle of a producer's entry, as GenTLDriverConfigurator::getProducerConfiguration
    // supplies it. The object binds its own methods and needs the configurator no longer once it
    // has been built.
    explicit GenTLProducerConfiguration(int hProducerList) { bindProperties(hProducerList); }

    // The enumeration behaviour of each interface entry, by interface name; the first of two entries of one name
    // stays.
    std::map<std::string, EnumPropertyI<TInterfaceEnumerationBehaviour>> getInterfaceEnumerationBehaviours() const
    {
        // A std::map, so the caller sees the interfaces sorted by name and not in the order of the
        // list.
        std::map<std::string, EnumPropertyI<TInterfaceEnumerationBehaviour>> behaviours;
        ComponentLocator interfaces(m_hRoot);
        interfaces.bindSearchBase(m_hRoot, "Interfaces");
        // Walks through the entries from the first child to the last. The map receives a property
        // object made from the entry's handle; no behaviour is read here, so the caller gets the
        // value when it reads the property. An empty list gives an empty map.
        for (Component entry = Component(interfaces.searchBase()).firstChild(); entry.isValid(); ++entry)
            behaviours.emplace(entry.name(), EnumPropertyI<TInterfaceEnumerationBehaviour>(entry.hObj()));
        return behaviours;
    }
    // Creates the entry of an interface of this producer; its enumeration behaviour.
    EnumPropertyI<TInterfaceEnumerationBehaviour>
    createProducerInterfaceConfigurationEntry(const std::string& interfaceName) const
    {
        // The producer's name is taken from this entry itself and goes first, the interface name
        // second, in the order the "@iss" method gets them. A caller therefore cannot create an
        // entry for a different producer by mistake.
        const int result =
            createProducerInterfaceConfigurationEntryMethod.call({Component(m_hRoot).name(), interfaceName});
        if (result != acquire::detail::kNoError)
            ExceptionFactory::raiseException("createProducerInterfaceConfigurationEntry", __LINE__,
                                             static_cast<TDMR_ERROR>(result),
                                             "Failed to create interface configuration entry");
        // The search runs after the call has succeeded, because the entry does not exist before
        // it. The result is a property bound to the new entry, so the caller can set the behaviour
        // in the same statement.
        ComponentLocator interfaces(m_hRoot);
        interfaces.bindSearchBase(m_hRoot, "Interfaces");
        return EnumPropertyI<TInterfaceEnumerationBehaviour>(Property(interfaces.findComponent(interfaceName)).hObj());
    }

    // This member and the next are called with the producer's name and then the interface's. The
    // create method has a wrapper above that turns error codes into exceptions; deletion has none
    // here, so a caller has to check the result of call() against the no-error code.
    Method createProducerInterfaceConfigurationEntryMethod;
    Method deleteProducerInterfaceConfigurationEntryMethod;
    EnumPropertyI<TBoolean> enumerationEnable;

private:
    void bindProperties(int hProducerList)
    {
        // Comes first, since the handle is passed in from outside and the steps below go up the
        // tree from it. A bad handle is reported with the handle itself, which the other overload
        // of raiseException accepts in place of a text.
        const int result = OBJ_CheckHandle(hProducerList, 2);
        if (result != acquire::detail::kNoError)
            ExceptionFactory::raiseException("ComponentAccess", __LINE__, result, hProducerList);
        m_hRoot = hProducerList;
        // Two levels up from the producer's entry: the first parent is "ConfigurationData", the
        // second "ProducersConfiguration". The validity test after it catches a handle of a list
        // that does not lie deep enough in the tree.
        const Component configuration = Component(hProducerList).parent().parent();
        if (!configuration.isValid())
            ExceptionFactory::raiseException("ComponentAccess", __LINE__, EComponentIDInvalid::kErrorCode,
                                             configuration.hObj());
        // A separate locator on the configuration list, because the methods do not belong to the
        // single producer. That is why they need the producer's name as an argument.
        const ComponentLocator methods(configuration.hObj());
        methods.bindComponent(createProducerInterfaceConfigurationEntryMethod,
                              "CreateProducerInterfaceConfigurationEntry@iss");
        methods.bindComponent(deleteProducerInterfaceConfigurationEntryMethod,
                              "DeleteProducerInterfaceConfigurationEntry@iss");
        // The switch does belong to the producer, so it is bound through a locator on the
        // producer's own entry. Searched from the configuration list it could be that of another
        // producer.
        ComponentLocator(hProducerList).bindComponent(enumerationEnable, "EnumerationEnable");
    }
};

// Which GenTL producers and interfaces the GenTL driver enumerates: its "GenTL/ProducersConfiguration" list with
// the master behaviour and the methods that create and delete configuration entries.
class GenTLDriverConfigurator : public ComponentCollection
{
public:
    // Raises EDeviceManager when the GenTL driver's list (its code, -2100 when the device manager has no such list)
    // or its producer configuration (-2133) is missing.
    GenTLDriverConfigurator() { bindProperties(); }

    // Tests for the entry without raising. Use it where a producer without configuration is an
    // ordinary case, and getProducerConfiguration where the entry has to be there. The search runs
    // anew on every call, so entries created since are seen.
    bool hasProducerConfiguration(const std::string& producer) const { return findProducer(producer) != -1; }
    // Raises EDeviceManager -2019 for a producer without configuration.
    GenTLProducerConfiguration getProducerConfiguration(const std::string& producer) const
    {
        // Looks up the handle once and uses it both for the test and for the result, instead of
        // calling hasProducerConfiguration and searching a second time.
        const int hProducer = findProducer(producer);
        if (hProducer == -1)
            ExceptionFactory::raiseException("getProducerConfiguration", __LINE__,
                                             static_cast<TDMR_ERROR>(EComponentNotFound::kErrorCode),
                                             "Couldn't find configuration for producer '" + producer + "'");
        return GenTLProducerConfiguration(hProducer);
    }
    // Creates the producer's entry, with an interface name the entry of that interface of the producer; the
    // producer's configuration.
    GenTLProducerConfiguration createProducerConfiguration(const std::string& producer,
                                                           const std::string& interfaceName)
    {
        // An empty interface name selects the method for a producer alone, which takes one string;
        // otherwise the method with two strings is called, producer first. The one-element list is
        // spelled out as a vector, the two-element one is written in braces.
        const int result = interfaceName.empty()
                               ? createProducerConfigurationEntryMethod.call(std::vector<std::string>{producer})
                               : createProducerInterfaceConfigurationEntryMethod.call({producer, interfaceName});
        // The text names the interface just when one was given. For producer "A" it reads "Failed
        // to create entry 'A'", and with interface "if0" it continues with " with interface entry
        // 'if0'".
        if (result != acquire::detail::kNoError)
            ExceptionFactory::raiseException(
                "createProducerConfiguration", __LINE__, static_cast<TDMR_ERROR>(result),
                "Failed to create entry '" + producer + "'" +
                    (interfaceName.empty() ? std::string() : " with interface entry '" + interfaceName + "'"));
        // Looks the entry up again by name, since the calls above return a code and not a handle.
        // Should the entry not be found in spite of the success code, the caller gets the
        // exception of getProducerConfiguration and not an unusable object.
        return getProducerConfiguration(producer);
    }

    // The create methods have a wrapper in createProducerConfiguration. The delete method between
    // them is called directly with the producer's name, and its result has to be checked by the
    // caller. It removes the whole entry, while a single interface is removed through
    // GenTLProducerConfiguration.
    Method createProducerConfigurationEntryMethod;
    Method deleteProducerConfigurationEntryMethod;
    Method createProducerInterfaceConfigurationEntryMethod;
    // The behaviour that holds for the driver as a whole. It has the same type as the entries of a
    // single interface, so the two can be compared directly.
    EnumPropertyI<TInterfaceEnumerationBehaviour> masterEnumerationBehaviour;

private:
    void bindProperties()
    {
        // Starts at -1 so that an untouched handle can be told from a real one in the test below.
        // Both failures end in one exception: the lookup's own code when there is one, otherwise
        // the code for a device that was not found.
        int32_t hDriverList = -1;
        const int result = DMR_FindList(-1, detail::kDriverLibraryName, dmltDeviceDriverLib, 0, &hDriverList);
        // The device manager answers a driver library it does not know with no error and no list.
        if (result != acquire::detail::kNoError || hDriverList == -1)
            ExceptionFactory::raiseException(
                "bindProperties", __LINE__,
                static_cast<TDMR_ERROR>(result != acquire::detail::kNoError ? result : DMR_DEV_NOT_FOUND),
                "Couldn't find list 'trevant'(type: dmltDeviceDriverLib)");
        // Starts without a base and is put on the driver's "GenTL" list. It serves both the test
        // for the configuration and the bindings after it.
        ComponentLocator genTL;
        genTL.bindSearchBase(hDriverList, "GenTL");
        // Compared with -1 so that a missing list gets its own message and code. An installed
        // driver can lack this list although "GenTL" exists, and the text tells the user what may
        // help.
        const int hConfiguration = genTL.findComponent("ProducersConfiguration", 0, 1);
        if (hConfiguration == -1)
            ExceptionFactory::raiseException(
                "bindProperties", __LINE__, DMR_NEWER_LIBRARY_REQUIRED,
                "Couldn't find list 'ProducersConfiguration'. An update of the Vexlor Diridor package might fix this!");
        // Bound from "GenTL" with the plain names, after the configuration is known to exist.
        // Before that test the members would just stay unbound, and the cause would show up much
        // later, at the first call.
        genTL.bindComponent(masterEnumerationBehaviour, "MasterEnumerationBehaviour");
        // One "s" for one string, the producer's name; the interface method below has two. The
        // strings in createProducerConfiguration have to match these signatures in number and
        // order.
        genTL.bindComponent(createProducerConfigurationEntryMethod, "CreateProducerConfigurationEntry@is");
        genTL.bindComponent(deleteProducerConfigurationEntryMethod, "DeleteProducerConfigurationEntry@is");
        genTL.bindComponent(createProducerInterfaceConfigurationEntryMethod,
                            "CreateProducerInterfaceConfigurationEntry@iss");
        // Assigned last, when the checks have passed. findProducer starts at this handle, so
        // nothing that looks up a producer may run before this line.
        m_hRoot = hConfiguration;
    }
    // The producer's entry among the children of "ConfigurationData" and theirs; -1 for none.
    int findProducer(const std::string& producer) const
    {
        // Searches below "ConfigurationData" and not from the root, so that a producer's name
        // cannot be mistaken for one of the other entries of the configuration list. The locator
        // is built anew for each search and keeps nothing between calls.
        ComponentLocator data(m_hRoot);
        data.bindSearchBase(m_hRoot, "ConfigurationData");
        // The same arguments 0 and 1 as in the other lookups whose result is compared with -1. A
        // missing producer is therefore an answer that hasProducerConfiguration turns into false
        // and getProducerConfiguration into an exception.
        return data.findComponent(producer, 0, 1);
    }
};

} // namespace GenICam
} // namespace acquire
} // namespace Vexlor

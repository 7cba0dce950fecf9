/*
 * Turns slider positions, optimisation levels and capability flags into the values and control
 * states of the quick setup. The functions keep no state and touch no device: results depend on
 * the arguments and the constant tables alone. A slider position first becomes a level through
 * quickSetupOptimizationLevel, and that level then selects the pixel format, pixel clock and
 * wording.
 */
#include "WizardQuickSetupRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

namespace {
constexpr double kQuickSetupExposureSliderGamma = 2.0;
constexpr double kQuickSetupSliderGranularity = 100.0;
constexpr int kQuickSetupHighestSpeed = 2;
constexpr std::array<int32_t, 3> kQuickSetupGreyDestinationFormats = {7, 6, 2};
// Both 16-bit halves of a mapping hold the depth its name gives: 0xC000C is 12 in each half, as in
// "12To12".
constexpr std::array<QuickSetupLUTCandidate, 5> kQuickSetupLUTCandidates = {{{"8", "8To8", 0x80008},
                                                                             {"10", "10To10", 0xA000A},
                                                                             {"12", "12To12", 0xC000C},
                                                                             {"14", "14To14", 0xE000E},
                                                                             {"16", "16To16", 0x100010}}};
} // namespace

int quickSetupExposureToSliderValue(double value_us, double spinMaximum_us)
{
    // The negated comparisons also catch NaN, which would otherwise reach the cast to int.
    if (!(spinMaximum_us > 0.0) || !(value_us > 0.0))
        return 0;
    // With a maximum of 10000, 2500 µs gives 10000 × √0.25 = 5000, so short exposures get a larger
    // share of the travel.
    return static_cast<int>(spinMaximum_us * std::pow(value_us / spinMaximum_us, 1.0 / kQuickSetupExposureSliderGamma));
}

double quickSetupExposureFromSliderValue(int position, int sliderMaximum)
{
    if (sliderMaximum <= 0 || position <= 0)
        return 0.0;
    // Undoes the square root law: position 5000 of 10000 gives 10000 × 0.25 = 2500 µs.
    return sliderMaximum * std::pow(static_cast<double>(position) / sliderMaximum, kQuickSetupExposureSliderGamma);
}

int quickSetupSliderPosition(double value)
{
    return static_cast<int>(value * kQuickSetupSliderGranularity);
}

int quickSetupOptimizationLevel(int position, int sliderMaximum)
{
    // On a slider from 0 to 1 the positions mean levels 0 and 2; on one from 0 to 2 the position
    // is the level.
    return position == sliderMaximum ? kQuickSetupHighestSpeed : position;
}

const char* quickSetupLevelWord(int level)
{
    return level == 0 ? "quality" : "speed";
}

int32_t quickSetupDestinationPixelFormat(bool color, int level)
{
    if (color)
        return 0;
    // A negative level must become 0 before the cast, or it would wrap to a huge index and pick
    // the last entry. Levels above 2 use the last entry.
    const size_t index = level < 0 ? 0 : static_cast<size_t>(level);
    return kQuickSetupGreyDestinationFormats.at(
        index < kQuickSetupGreyDestinationFormats.size() ? index : kQuickSetupGreyDestinationFormats.size() - 1);
}

std::vector<QuickSetupLUTCandidate> quickSetupLUTCandidates(const std::string& pixelFormat)
{
    std::vector<QuickSetupLUTCandidate> candidates;
    // This is a plain substring search, so a name containing both "10" and "16" yields two
    // candidates, while one without any of the digits yields an empty list.
    for (const QuickSetupLUTCandidate& candidate : kQuickSetupLUTCandidates)
        if (pixelFormat.find(candidate.digits) != std::string::npos)
            candidates.push_back(candidate);
    return candidates;
}

double quickSetupSaturationFromTwistElement(double element0)
{
    // The row's first element runs from 0.299 at 0 % to 1.0 at 100 %: 0.6495 gives 0.3505 / 0.701
    // = 50 %.
    return (element0 - 0.299) / 0.701 * 100.0;
}

std::string quickSetupSaturationText(double saturation_pc)
{
    std::ostringstream text;
    text << "Method setSaturation() called with parameter " << saturation_pc / 100.0 << "\n";
    return text.str();
}

QuickSetupControlStates quickSetupControlStates(const QuickSetupControlInputs& in)
{
    QuickSetupControlStates out;
    out.exposureAutoValue = in.autoExposure;
    out.exposureAutoEnabled = in.hasAEC;
    // Manual entry is locked only when the device has the automatic function and it is switched
    // on; a recorded flag without the capability leaves the control usable. Gain, white balance
    // and frame rate follow the same pattern.
    out.exposureEnabled = !(in.hasAEC && in.autoExposure);
    out.gainAutoValue = in.hasGain && in.autoGain;
    out.gainAutoEnabled = in.hasGain && in.hasAGC;
    out.gainEnabled = in.hasGain && !(in.hasAGC && in.autoGain);
    out.blackLevelEnabled = in.hasBlackLevel;
    out.gammaValue = in.gamma;
    out.whiteBalanceAutoValue = in.color && in.autoWhiteBalance;
    out.whiteBalanceAutoEnabled = in.color && in.hasAWB;
    out.whiteBalanceEnabled = in.color && !(in.hasAWB && in.autoWhiteBalance);
    out.ccmValue = in.color && in.hasDriverColorTwist && in.colorCorrection;
    out.ccmEnabled = in.color && in.hasDriverColorTwist;
    out.saturationEnabled = in.color && in.hasDriverColorTwist;
    out.frameRateMaximumValue = in.frameRateMaximum;
    out.frameRateMaximumEnabled = in.hasMaximumFrameRate;
    out.frameRateEnabled = in.hasFrameRateEnable && !(in.hasMaximumFrameRate && in.frameRateMaximum);
    out.frameRateLabelEnabled = in.hasFrameRateEnable;
    // The colour presets depend on the device, not on in.color, so they stay selectable while a
    // grey preset is active.
    out.presetColorHostEnabled = in.isColorDevice && in.hasDriverColorTwist;
    out.presetColorCameraEnabled = in.isColorDevice && in.hasNativeColorCorrection;
    return out;
}

bool quickSetupIsColorProduct(const std::string& product)
{
    // back() must not be called on an empty string, hence the order of the tests.
    return !product.empty() && product.back() == 'C';
}

QuickSetupRange quickSetupDeviceSpecificExposureRange(bool hasMin, double min, bool hasMax, double max)
{
    constexpr double kQuickSetupExposureCeiling_us = 200000.0;
    return {hasMin ? min : 1.0,
            hasMax && max <= kQuickSetupExposureCeiling_us - 1.0 ? max : kQuickSetupExposureCeiling_us};
}

std::string quickSetupDeviceSpecificPixelFormat(const std::vector<std::string>& names, int level)
{
    const auto offers = [&](const char* pName) { return std::find(names.begin(), names.end(), pName) != names.end(); };
    // Level 1 with only "Mono10" on offer skips this case and ends at "Auto".
    if (level == 0 && offers("Mono10"))
        return "Mono10";
    if (offers("Mono8"))
        return "Mono8";
    return "Auto";
}

int quickSetupPixelClock(std::vector<int> values, int level)
{
    // values is the function's own copy, so sorting leaves the caller's list alone. For {40, 10,
    // 20}, level 2 gives 40 and levels 0 and 1 give 10.
    std::sort(values.begin(), values.end());
    return level == kQuickSetupHighestSpeed ? values.back() : values.front();
}

double quickSetupSpeedExposureLimit(double maxFrameRate_Hz)
{
    // At 100 Hz the period is 10000 µs and the limit 9500 µs. The rate must be above 0.
    return 1000000.0 / maxFrameRate_Hz * 0.95;
}

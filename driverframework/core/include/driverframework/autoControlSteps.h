#pragma once

#include <cstdint>

namespace zv {

// The limits of the software auto control as "AutoControlParameters" holds them. Limits that cross (lower above
// upper) give the upper limit for a value above it and the lower limit for every other value.
struct AutoControlLimits
{
    double gainLower_dB;
    double gainUpper_dB;
    int32_t exposeLower_us;
    int32_t exposeUpper_us;
};

// The controller's state between images: the brightness correction still to be applied, the gain and the exposure.
struct AutoControlValues
{
    double factor;
    double gain_dB;
    int32_t exposure_us;
};

// value clamped into the exposure limits. The clamp is done in double, so any factor keeps the exposure in range
// (a not-a-number value gives the lower limit).
int32_t ClampExposure(double value_us, const AutoControlLimits& limits);
double ClampGain(double value_dB, const AutoControlLimits& limits);

// Exposure := factor × exposure within the limits; the factor keeps the part the exposure did not take.
void ApplyExposureStep(AutoControlValues& values, const AutoControlLimits& limits);
// Gain := gain + 20·log10(factor) within the limits (0 dB when the product is not positive); the factor stays.
void ApplyGainStep(AutoControlValues& values, const AutoControlLimits& limits);
// Trades 6 dB of gain for 1.995 times the exposure, each within its limits; the factor stays.
void ShiftGainToExposureStep(AutoControlValues& values, const AutoControlLimits& limits);

// Whether the image with counter value imageCounter is controlled: every (delay + extraDelay)-th image, starting with
// the first. A sum below 1 counts as 1.
bool IsControlledImage(uint32_t imageCounter, int32_t delay, int32_t extraDelay);

} // namespace zv

/*
 * Splits a brightness correction factor between exposure time and gain, changing one
 * AutoControlValues in place. ApplyExposureStep uses as much of the factor as the limits allow and
 * leaves the rest in it, so ApplyGainStep has to follow it to add just that rest.
 */
#include "driverframework/autoControlSteps.h"

#include "driverConstants.h"

#include <cmath>

namespace zv {

namespace {

// The gain in dB that one shift trades against kShiftExposureFactor.
constexpr double kShiftGain_dB = 6.0;

double gainOf(double amplification)
{
    return amplification > 0.0 ? 20.0 * std::log10(amplification) : 0.0;
}

} // namespace

int32_t ClampExposure(double value_us, const AutoControlLimits& limits)
{
    if (value_us > limits.exposeUpper_us) {
        return limits.exposeUpper_us;
    }
    // NaN fails both comparisons and ends at the lower limit.
    if (value_us >= limits.exposeLower_us) {
        return static_cast<int32_t>(value_us);
    }
    return limits.exposeLower_us;
}

double ClampGain(double value_dB, const AutoControlLimits& limits)
{
    if (value_dB > limits.gainUpper_dB) {
        return limits.gainUpper_dB;
    }
    if (value_dB < limits.gainLower_dB) {
        return limits.gainLower_dB;
    }
    return value_dB;
}

void ApplyExposureStep(AutoControlValues& values, const AutoControlLimits& limits)
{
    const int32_t exposure = ClampExposure(values.factor * values.exposure_us, limits);
    // Divides by the old exposure, which must not be zero, so it has to precede the assignment
    // below. Factor 4 at 10000 us with an upper limit of 20000 leaves factor 2, about 6 dB for the
    // gain step.
    values.factor = values.factor / (static_cast<double>(exposure) / values.exposure_us);
    values.exposure_us = exposure;
}

void ApplyGainStep(AutoControlValues& values, const AutoControlLimits& limits)
{
    values.gain_dB = ClampGain(gainOf(std::pow(10.0, values.gain_dB / 20.0) * values.factor), limits);
}

void ShiftGainToExposureStep(AutoControlValues& values, const AutoControlLimits& limits)
{
    values.exposure_us = ClampExposure(values.exposure_us * kShiftExposureFactor, limits);
    values.gain_dB = ClampGain(gainOf(std::pow(10.0, (values.gain_dB - kShiftGain_dB) / 20.0)), limits);
}

bool IsControlledImage(uint32_t imageCounter, int32_t delay, int32_t extraDelay)
{
    // Summed in 64 bits so that two large delays cannot overflow. Delays 2 and 1 select images 0,
    // 3, 6.
    const int64_t period = int64_t{delay} + extraDelay;
    return period <= 1 || imageCounter % static_cast<uint64_t>(period) == 0;
}

} // namespace zv

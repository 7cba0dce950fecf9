#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the quick setup wizard computes from values: slider laws, preset tables, look-up table and saturation rules.
// Optimisation levels are 0 (best quality), 1 (balanced) and 2 (highest speed).

// Exposure slider position of value_us on a spin control whose maximum is spinMaximum_us: the square root law,
// truncated toward zero. A maximum of 0 or below gives 0.
int quickSetupExposureToSliderValue(double value_us, double spinMaximum_us);
// The exposure of slider position on a slider whose maximum is sliderMaximum (the square law), not truncated.
double quickSetupExposureFromSliderValue(int position, int sliderMaximum);
// The position of a value on the sliders of gain, black level, white balance, saturation and frame rate: value x 100,
// truncated toward zero.
int quickSetupSliderPosition(double value);
// The level of the optimisation slider's position: its maximum is always the highest speed.
int quickSetupOptimizationLevel(int position, int sliderMaximum);
// "quality" for the best quality level, "speed" for the others.
const char* quickSetupLevelWord(int level);
// The image destination's pixel format a preset writes: 0 for colour; grey 7, 6, 2 by level.
int32_t quickSetupDestinationPixelFormat(bool color, int level);

// A software look-up table mapping whose bit depth the pixel format names.
struct QuickSetupLUTCandidate
{
    const char* digits;
    const char* name;
    int32_t mapping;
};
// The candidates "8", "10", "12", "14", "16" whose digits occur in pixelFormat, in this order.
std::vector<QuickSetupLUTCandidate> quickSetupLUTCandidates(const std::string& pixelFormat);

// The saturation in percent of a colour twist whose first row starts with element0 (the inverse of that row).
double quickSetupSaturationFromTwistElement(double element0);
// The history text of a saturation write: "Method setSaturation() called with parameter <percent / 100>\n", the
// factor with six significant digits.
std::string quickSetupSaturationText(double saturation_pc);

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

// What the window's toggles show and which controls are usable, from the record and the capability flags.
struct QuickSetupControlInputs
{
    bool autoExposure = false;
    bool autoGain = false;
    bool gamma = false;
    bool autoWhiteBalance = false;
    bool colorCorrection = false;
    bool frameRateMaximum = false;
    // The current preset is a colour preset.
    bool color = false;
    bool hasGain = false;
    bool hasBlackLevel = false;
    bool hasAEC = false;
    bool hasAGC = false;
    bool hasAWB = false;
    bool hasMaximumFrameRate = false;
    bool hasFrameRateEnable = false;
    bool isColorDevice = false;
    bool hasDriverColorTwist = false;
    bool hasNativeColorCorrection = false;
};
struct QuickSetupControlStates
{
    bool exposureAutoValue = false;
    bool exposureAutoEnabled = false;
    bool exposureEnabled = false;
    bool gainAutoValue = false;
    bool gainAutoEnabled = false;
    bool gainEnabled = false;
    bool blackLevelEnabled = false;
    bool gammaValue = false;
    bool whiteBalanceAutoValue = false;
    bool whiteBalanceAutoEnabled = false;
    bool whiteBalanceEnabled = false;
    bool ccmValue = false;
    bool ccmEnabled = false;
    bool saturationEnabled = false;
    bool frameRateMaximumValue = false;
    bool frameRateMaximumEnabled = false;
    bool frameRateEnabled = false;
    bool frameRateLabelEnabled = false;
    bool presetColorHostEnabled = false;
    bool presetColorCameraEnabled = false;
};
QuickSetupControlStates quickSetupControlStates(const QuickSetupControlInputs& in);

// The device-specific layout's fixed rules.
// A colour device's product name ends with 'C'.
bool quickSetupIsColorProduct(const std::string& product);
// The exposure range in µs: the device's minimum or 1; its maximum when at most 199999, else 200000.
struct QuickSetupRange
{
    double min;
    double max;
};
QuickSetupRange quickSetupDeviceSpecificExposureRange(bool hasMin, double min, bool hasMax, double max);
// The pixel format a preset writes: "Mono10" for the best quality when offered, else "Mono8" when offered, else
// "Auto".
std::string quickSetupDeviceSpecificPixelFormat(const std::vector<std::string>& names, int level);
// The pixel clock of a level: the largest for the highest speed, the smallest otherwise; values must not be empty.
int quickSetupPixelClock(std::vector<int> values, int level);
// The automatic exposure limit of the speed levels: 95 % of the frame period at maxFrameRate_Hz, in µs.
double quickSetupSpeedExposureLimit(double maxFrameRate_Hz);

#include "WizardQuickSetupRules.h"

#include <array>
#include <cmath>
#include <sstream>

namespace {
constexpr double kQuickSetupExposureSliderGamma = 2.0;
constexpr double kQuickSetupSliderGranularity = 100.0;
constexpr int kQuickSetupHighestSpeed = 2;
constexpr std::array<int32_t, 3> kQuickSetupGreyDestinationFormats = {7, 6, 2};
constexpr std::array<QuickSetupLUTCandidate, 5> kQuickSetupLUTCandidates = {{{"8", "8To8", 0x80008},
                                                                             {"10", "10To10", 0xA000A},
                                                                             {"12", "12To12", 0xC000C},
                                                                             {"14", "14To14", 0xE000E},
                                                                             {"16", "16To16", 0x100010}}};
} // namespace

int quickSetupExposureToSliderValue(double value_us, double spinMaximum_us)
{
    if (!(spinMaximum_us > 0.0) || !(value_us > 0.0))
        return 0;
    return static_cast<int>(spinMaximum_us * std::pow(value_us / spinMaximum_us, 1.0 / kQuickSetupExposureSliderGamma));
}

double quickSetupExposureFromSliderValue(int position, int sliderMaximum)
{
    if (sliderMaximum <= 0 || position <= 0)
        return 0.0;
    return sliderMaximum * std::pow(static_cast<double>(position) / sliderMaximum, kQuickSetupExposureSliderGamma);
}

int quickSetupSliderPosition(double value)
{
    return static_cast<int>(value * kQuickSetupSliderGranularity);
}

int quickSetupOptimizationLevel(int position, int sliderMaximum)
{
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
    const size_t index = level < 0 ? 0 : static_cast<size_t>(level);
    return kQuickSetupGreyDestinationFormats.at(
        index < kQuickSetupGreyDestinationFormats.size() ? index : kQuickSetupGreyDestinationFormats.size() - 1);
}

std::vector<QuickSetupLUTCandidate> quickSetupLUTCandidates(const std::string& pixelFormat)
{
    std::vector<QuickSetupLUTCandidate> candidates;
    for (const QuickSetupLUTCandidate& candidate : kQuickSetupLUTCandidates)
        if (pixelFormat.find(candidate.digits) != std::string::npos)
            candidates.push_back(candidate);
    return candidates;
}

double quickSetupSaturationFromTwistElement(double element0)
{
    return (element0 - 0.299) / 0.701 * 100.0;
}

std::string quickSetupSaturationText(double saturation_pc)
{
    std::ostringstream text;
    text << "Method setSaturation() called with parameter " << saturation_pc / 100.0 << "\n";
    return text.str();
}

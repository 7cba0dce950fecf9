/*
 * Holds the device-independent decisions of the quick setup as free functions without shared
 * state: each result depends on the arguments alone. Format choices build a list of candidate
 * names, best first, and take the first one the device's dictionary offers. Numeric rules clamp or
 * scale plain values, and the colour rules build a saturation matrix and multiply it onto the
 * device's own. A missing result is reported as an empty string or nullopt, which callers have to
 * check.
 */
#include "WizardQuickSetupGenICamRules.h"

#include <algorithm>

namespace {
// Only levels 0 and 1 are named. Any other value takes the highest speed path in the functions
// below.
constexpr int kGenICamBestQuality = 0;
constexpr int kGenICamBalanced = 1;
constexpr double kGenICamExposureCeiling_us = 200000.0;
constexpr std::array<const char*, 4> kGenICamBayerPatterns = {"BayerRG", "BayerGB", "BayerGR", "BayerBG"};
// The three weights add up to 1. The saturation matrix relies on this to keep grey pixels
// unchanged.
constexpr double kGenICamLumaRed = 0.299;
constexpr double kGenICamLumaGreen = 0.587;
constexpr double kGenICamLumaBlue = 0.114;

bool genICamOffers(const std::vector<std::string>& dictionary, const std::string& name)
{
    return std::find(dictionary.begin(), dictionary.end(), name) != dictionary.end();
}

// The order of names is the priority; the order of the dictionary doesn't matter.
std::string genICamFirstOffered(const std::vector<std::string>& dictionary, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (genICamOffers(dictionary, name))
            return name;
    return std::string();
}

bool genICamStartsWith(const std::string& text, const char* pPrefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the text
    // isn't scanned.
    return text.rfind(pPrefix, 0) == 0;
}
} // namespace

bool quickSetupUsesResultingFrameRate(uint32_t firmwareVersion)
{
    return firmwareVersion > kQuickSetupLastFirmwareWithoutResultingFrameRate;
}

double quickSetupAnalogMinimum(double deviceMinimum)
{
    if (deviceMinimum >= 0.0)
        return 0.0;
    return deviceMinimum < -6.0 ? -6.0 : deviceMinimum;
}

QuickSetupUnifiedSplit quickSetupSplitUnified(double value, double lo, double hi)
{
    // The two parts always add up to the value again, apart from rounding. With a range of 0 to
    // 24, a value of 30 gives 24 analog and 6 digital, and -2 gives 0 and -2. Expects lo <= hi.
    const double analog = std::min(std::max(value, lo), hi);
    return {lo <= value && value <= hi, analog, value - analog};
}

std::string quickSetupBayerPatternOf(const std::vector<std::string>& dictionary)
{
    for (const std::string& entry : dictionary) {
        // Every pattern is 7 characters long, so a shorter entry can't contain one.
        if (entry.size() < 7)
            continue;
        for (const char* pPattern : kGenICamBayerPatterns)
            if (entry.find(pPattern) != std::string::npos)
                return pPattern;
    }
    return std::string();
}

std::string quickSetupGenICamColorFormat(const std::vector<std::string>& dictionary, bool colorOnCamera,
                                         const std::optional<std::string>& colorFilter, int level)
{
    if (colorOnCamera) {
        // The 10 bit formats are placed in front of the 8 bit ones, so levels 0 and 1 still fall
        // back to 8 bit on a device without them.
        std::vector<std::string> names;
        if (level == kGenICamBestQuality || level == kGenICamBalanced)
            names = {"RGB10p32", "BGR10V2Packed", "RGB10"};
        names.insert(names.end(), {"RGB8Packed", "BGR8Packed", "RGB8"});
        return genICamFirstOffered(dictionary, names);
    }
    // A given filter is used without looking for a pattern in the dictionary. With "BayerRG",
    // level 0 and a dictionary of BayerRG8 and BayerRG10, the 12 bit names miss and BayerRG10 is
    // chosen.
    const std::string pattern = colorFilter ? *colorFilter : quickSetupBayerPatternOf(dictionary);
    if (level == kGenICamBestQuality)
        return genICamFirstOffered(dictionary, {pattern + "12p", pattern + "12", pattern + "10", pattern + "8"});
    if (level == kGenICamBalanced)
        return genICamFirstOffered(dictionary, {pattern + "10", pattern + "8"});
    return genICamFirstOffered(dictionary, {pattern + "8"});
}

std::string quickSetupGenICamGrayFormat(const std::vector<std::string>& dictionary, int level)
{
    if (level == kGenICamBestQuality)
        return genICamFirstOffered(dictionary, {"Mono12p", "Mono12", "Mono10", "Mono8"});
    if (level == kGenICamBalanced)
        return genICamFirstOffered(dictionary, {"Mono10", "Mono8"});
    return genICamFirstOffered(dictionary, {"Mono8"});
}

bool quickSetupHasColorFormat(const std::vector<std::string>& dictionary, const std::optional<std::string>& colorFilter)
{
    for (const std::string& entry : dictionary)
        if (genICamStartsWith(entry, "Bayer"))
            return true;
    return colorFilter && genICamStartsWith(*colorFilter, "Bayer");
}

bool quickSetupSupports12Bit(const std::string& sensorName, const std::vector<std::string>& dictionary)
{
    if (sensorName.find("IMX") == std::string::npos || dictionary.empty())
        return false;
    return !genICamFirstOffered(dictionary, {"BayerRG12", "BayerGR12", "BayerGB12", "BayerBG12", "BGR10V2Packed",
                                             "RGB10", "RGB10p32", "Mono12p", "Mono12"})
                .empty();
}

int64_t quickSetupGenICamPixelClock(std::vector<int64_t> values, int level, const std::string& sensorName)
{
    // Sorts the function's own copy, so the caller's list keeps its order. For 40, 20 and 30 the
    // highest speed gives 40, an "MT9" sensor otherwise 30 and any other sensor 20. An empty list
    // isn't allowed.
    std::sort(values.begin(), values.end());
    if (level != kGenICamBestQuality && level != kGenICamBalanced)
        return values.back();
    return genICamStartsWith(sensorName, "MT9") ? values.at(1) : values.front();
}

QuickSetupSpan quickSetupGenICamExposureRange(QuickSetupLimit min, QuickSetupLimit max)
{
    return {min.defined ? min.value : 1.0,
            max.defined && max.value < kGenICamExposureCeiling_us ? max.value : kGenICamExposureCeiling_us};
}

QuickSetupSpan quickSetupGenICamFrameRateRange(QuickSetupLimit min, QuickSetupLimit max)
{
    // A published minimum of 1 is raised to 5, while a missing one gives 2, so the missing case
    // can lie lower. A published maximum passes through unchanged.
    return {min.defined ? std::max(5.0, min.value) : 2.0, max.defined ? max.value : 500.0};
}

double quickSetupFrameRateWithin(double rate, double min, double max)
{
    if (rate <= min)
        return min;
    return rate >= max ? max : rate;
}

QuickSetupBandwidthRule quickSetupBandwidthRule(bool hasType, const std::string& type, bool hasBandwidthControl)
{
    // A missing type is treated like PCI. A type matching none of the names ends with source none,
    // which leaves no bandwidth to calculate with.
    if (!hasType || type == "PCI")
        return {QuickSetupBandwidthSource::linkSpeed, 1.0};
    if (type == "USB3Vision")
        return {QuickSetupBandwidthSource::linkSpeed, 0.5};
    if (type == "GigEVision")
        return {hasBandwidthControl ? QuickSetupBandwidthSource::streamChannelBandwidth
                                    : QuickSetupBandwidthSource::linkSpeed,
                0.8};
    return {QuickSetupBandwidthSource::none, 1.0};
}

std::optional<double> quickSetupLinkFrameRate(double factor, double bandwidth_Bps, double payload_bytes)
{
    // Written as a negated comparison so that NaN is rejected too. As an example, 0.8 x 125000000
    // / 2000000 gives 50 Hz.
    if (!(payload_bytes > 0.0))
        return std::nullopt;
    return factor * bandwidth_Bps / payload_bytes;
}

QuickSetupMatrix3 quickSetupSaturationMatrix(double s)
{
    // Each row sums to 1 for every s, so equal red, green and blue stay equal. s = 0 makes all
    // rows the luma weights, a grey image; s = 1 gives the identity; s = 2 gives a first row of
    // 1.701, -0.587, -0.114.
    const double rest = 1.0 - s;
    return {{{kGenICamLumaRed + (1.0 - kGenICamLumaRed) * s, kGenICamLumaGreen * rest, kGenICamLumaBlue * rest},
             {kGenICamLumaRed * rest, kGenICamLumaGreen + (1.0 - kGenICamLumaGreen) * s, kGenICamLumaBlue * rest},
             {kGenICamLumaRed * rest, kGenICamLumaGreen * rest, kGenICamLumaBlue + (1.0 - kGenICamLumaBlue) * s}}};
}

std::optional<QuickSetupMatrix3> quickSetupSaturatedMatrix(const std::vector<std::vector<double>>& deviceMatrix,
                                                           double s)
{
    if (deviceMatrix.size() < 3)
        return std::nullopt;
    for (size_t row = 0; row < 3; ++row)
        if (deviceMatrix[row].size() < 3)
            return std::nullopt;
    const QuickSetupMatrix3 saturation = quickSetupSaturationMatrix(s);
    // Must start at zero because the loops add to it. The device matrix is the left factor, so for
    // column vectors saturation is applied first and the device's correction after it.
    QuickSetupMatrix3 result{};
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            for (size_t k = 0; k < 3; ++k)
                result[i][j] += deviceMatrix[i][k] * saturation[k][j];
    return result;
}

std::string quickSetupColorTransformationCell(int row, int column)
{
    return "Gain" + std::to_string(row) + std::to_string(column);
}

std::optional<int32_t> quickSetupPolarizationReinterpreterMode(const std::string& pixelFormat)
{
    if (pixelFormat == "Mono8")
        return 0x10001;
    // The 10 and 12 bit formats match by prefix, so packed variants such as Mono12p share the mode
    // of Mono12. The other depths need the exact name.
    if (genICamStartsWith(pixelFormat, "Mono10"))
        return 0x60006;
    if (genICamStartsWith(pixelFormat, "Mono12"))
        return 0x70007;
    if (pixelFormat == "Mono14")
        return 0x80008;
    if (pixelFormat == "Mono16")
        return 0x20002;
    return std::nullopt;
}

std::optional<int32_t> quickSetupBayerParity(const std::string& colorFilter)
{
    if (colorFilter == "BayerRG")
        return 1;
    if (colorFilter == "BayerGB")
        return 3;
    if (colorFilter == "BayerGR")
        return 0;
    if (colorFilter == "BayerBG")
        return 2;
    return std::nullopt;
}

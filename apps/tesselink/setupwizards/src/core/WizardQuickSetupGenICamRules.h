#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the quick setup wizard computes for a device in the GenICam layout: the split of the combined gain and black
// level, the pixel format and clock of an optimisation level (0 best quality, 1 balanced, 2 highest speed), the
// ranges of the controls, the frame rate a link allows and the saturation matrix.

// Firmware versions above this one report the resulting frame rate ("zvResultingFrameRate").
constexpr uint32_t kQuickSetupLastFirmwareWithoutResultingFrameRate = 17177631;
bool quickSetupUsesResultingFrameRate(uint32_t firmwareVersion);

// The lower limit of an analog stage from the device's minimum: 0 for a minimum of 0 or more, -6 below -6, else the
// minimum itself.
double quickSetupAnalogMinimum(double deviceMinimum);

// A combined value split at the analog range [lo, hi]: the analog stage takes the value clamped into the range, the
// digital stage the rest. Both bounds count as inside.
struct QuickSetupUnifiedSplit
{
    bool inside;
    double analog;
    double digital;
};
QuickSetupUnifiedSplit quickSetupSplitUnified(double value, double lo, double hi);

// The pixel format a level chooses from the device's dictionary; empty when no candidate is offered.
// Colour on the camera: the RGB formats. Otherwise the Bayer pattern (bayerPattern, or when empty the first pattern
// found in the dictionary) with the bit depths of the level.
std::string quickSetupGenICamColorFormat(const std::vector<std::string>& dictionary, bool colorOnCamera,
                                         const std::optional<std::string>& colorFilter, int level);
// The Bayer pattern of the first dictionary entry of at least 7 characters that contains one; empty for none.
std::string quickSetupBayerPatternOf(const std::vector<std::string>& dictionary);
// The grey format of a level; empty when no Mono candidate is offered.
std::string quickSetupGenICamGrayFormat(const std::vector<std::string>& dictionary, int level);
// Some dictionary entry begins with "Bayer", or (none does) the colour filter's value does.
bool quickSetupHasColorFormat(const std::vector<std::string>& dictionary,
                              const std::optional<std::string>& colorFilter);
// The sensor name contains "IMX" and the dictionary offers a 12 bit (or 10 bit RGB) format.
bool quickSetupSupports12Bit(const std::string& sensorName, const std::vector<std::string>& dictionary);
// The clock of a level from at least two values: the highest for the highest speed; else the second lowest for
// sensors whose name begins with "MT9", the lowest for the others.
int64_t quickSetupGenICamPixelClock(std::vector<int64_t> values, int level, const std::string& sensorName);

// A range of a control; defined says whether the device published the limit.
struct QuickSetupLimit
{
    bool defined;
    double value;
};
struct QuickSetupSpan
{
    double min;
    double max;
};
// Exposure in µs: the device's minimum or 1; its maximum when below 200000, else 200000.
QuickSetupSpan quickSetupGenICamExposureRange(QuickSetupLimit min, QuickSetupLimit max);
// Frame rate limited by the device: the minimum at least 5 (2 when undefined); the maximum the device's (500 when
// undefined).
QuickSetupSpan quickSetupGenICamFrameRateRange(QuickSetupLimit min, QuickSetupLimit max);
// The rate the frame rate limit goes back to: the stored rate within [min, max].
double quickSetupFrameRateWithin(double rate, double min, double max);

// Which bandwidth the high quality frame rate uses, and its factor.
enum class QuickSetupBandwidthSource
{
    linkSpeed,
    streamChannelBandwidth,
    none
};
struct QuickSetupBandwidthRule
{
    QuickSetupBandwidthSource source;
    double factor;
};
// By "DeviceTLType" (absent: hasType false); GigE Vision uses the stream channel bandwidth when the device can
// report it (hasBandwidthControl).
QuickSetupBandwidthRule quickSetupBandwidthRule(bool hasType, const std::string& type, bool hasBandwidthControl);
// factor x bandwidth / payload in Hz; a payload of 0 or below has no rate (nullopt).
std::optional<double> quickSetupLinkFrameRate(double factor, double bandwidth_Bps, double payload_bytes);

// The saturation matrix of s = percent / 100 with the luma weights 0.299, 0.587, 0.114.
using QuickSetupMatrix3 = std::array<std::array<double, 3>, 3>;
QuickSetupMatrix3 quickSetupSaturationMatrix(double s);
// The 3 x 3 product of the first three values of the device matrix's first three rows and the saturation matrix;
// nullopt when the device matrix has fewer than three rows or a row fewer than three values.
std::optional<QuickSetupMatrix3> quickSetupSaturatedMatrix(const std::vector<std::vector<double>>& deviceMatrix,
                                                           double s);
// "Gain" followed by the row and column digits.
std::string quickSetupColorTransformationCell(int row, int column);

// The driver's format reinterpreter mode for a polarisation sensor's grey format, nullopt for other formats.
std::optional<int32_t> quickSetupPolarizationReinterpreterMode(const std::string& pixelFormat);
// The driver's Bayer mosaic parity of a colour filter, nullopt for other filters.
std::optional<int32_t> quickSetupBayerParity(const std::string& colorFilter);

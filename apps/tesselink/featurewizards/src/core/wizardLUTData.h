#pragma once

// What the LUT wizard computes on LUT values: fitting values into a LUT of another length or value range, the curve
// of an interpolated LUT, the numbers of the curve canvas and the text of a numeric grid cell. Values are signed 32
// bits; every double result is truncated toward zero and limited to the int range.

#include <wx/string.h>

#include <cstddef>
#include <optional>
#include <vector>

// The element counts (LUTIndex maximum + 1) the wizard accepts from a device; a count outside sizes nothing.
constexpr long long kMinLUTElementCount = 1;
constexpr long long kMaxLUTElementCount = 1048576;
bool isValidLUTElementCount(long long count);

// A transfer updates its progress at every element index that is a multiple of this.
constexpr std::size_t kLUTProgressElementStep = 50;
inline bool isLUTProgressStep(std::size_t index)
{
    return index % kLUTProgressElementStep == 0;
}

// The values of source (whose LUT accepts values 0 ... sourceMax) fitted into target (values 0 ... targetMax),
// which keeps its length T. With S = length of source and r = (targetMax + 1) / (sourceMax + 1):
// T > S: k = T / S, each source value starts a run of k elements rising linearly towards the next one (the last run
// flat), scaled by r; elements from S x k on keep their values. T < S: element j = source[j x (S / T)] x r. T == S:
// element j = source[j] x r. An empty source or target changes nothing. source may be target itself. A sourceMax
// below 0 counts as r = 1.
void resampleLUTInto(std::vector<int>& target, const std::vector<int>& source, long long sourceMax,
                     long long targetMax);

// The input bit depth of an interpolated LUT: its mapping value shifted right by 16 bits.
long long interpolatedLUTInputDepth(long long mapping);
// Whether the points of an interpolated LUT can be expanded: at least one interval (LUTIndex maximum p >= 1) and an
// input depth of 0 ... 16 bits.
constexpr long long kMaxInterpolatedLUTInputDepth = 16;
bool isExpandableInterpolatedLUT(long long p, long long inputDepth);
// The curve of 2^inputDepth values through the interpolation points, p = LUTIndex maximum: point j starts at
// trunc(N / p x j) and rises by round(difference / (N / p)) per value, halves away from zero; values past the last
// point stay 0. Empty for no points; requires isExpandableInterpolatedLUT.
std::vector<int> expandInterpolatedLUT(const std::vector<int>& points, long long p, long long inputDepth);

// The curve canvas: pixels per LUT entry and per output step inside a border on each side; 0 without values or
// without a positive maximum, when only the axes are drawn (hasLUTCurve).
double lutCanvasScaleX(int width, int border, std::size_t valueCount);
double lutCanvasScaleY(int height, int border, int maxValue);
bool hasLUTCurve(std::size_t valueCount, int maxValue);

// The number of a grid cell shown with format (a format isSafeValueFormat accepts for an int): leading blanks and
// the format's literal text before its conversion are skipped, then the number is read in the conversion's base
// (d u: 10, i: 0 as C reads it, o: 8, x X: 16, a "0x" prefix allowed) and limited to the int range; the unsigned
// conversions (u o x X) read 2^31 ... 2^32 - 1 as the negative value printed so. Nothing when
// no digit was read or the format has no conversion.
std::optional<int> parseLUTGridCell(const wxString& text, const wxString& format);

/*
 * Resamples lookup tables to another length and value range, expands interpolation points into a
 * full curve, computes drawing scales and reads grid cells back as integers. Computed values
 * outside the int range end at its limits. Input that yields no result gives an untouched target,
 * an empty vector, a zero scale or nullopt, so callers have to check for these.
 */
#include "wizardLUTData.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// Converting NaN or an out-of-range double to int is undefined in C++, so both are handled before
// the cast, which drops the fraction.
int lutDataTruncatedInt(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double kLowest = std::numeric_limits<int>::min();
    constexpr double kHighest = std::numeric_limits<int>::max();
    if (value <= kLowest)
        return std::numeric_limits<int>::min();
    if (value >= kHighest)
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

int lutDataClampedInt(long long value)
{
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

bool isValidLUTElementCount(long long count)
{
    return count >= kMinLUTElementCount && count <= kMaxLUTElementCount;
}

void resampleLUTInto(std::vector<int>& target, const std::vector<int>& source, long long sourceMax, long long targetMax)
{
    const std::size_t targetCount = target.size();
    const std::size_t sourceCount = source.size();
    if (targetCount == 0 || sourceCount == 0)
        return;
    // Adding 1 turns the maxima into numbers of levels: 255 to 1023 gives 1024 / 256 = 4. A
    // negative sourceMax leaves the values unscaled and keeps the divisor from being 0.
    const double ratio =
        sourceMax < 0 ? 1.0 : (static_cast<double>(targetMax) + 1.0) / (static_cast<double>(sourceMax) + 1.0);
    if (targetCount > sourceCount) {
        // source may be target itself: work from a copy.
        const std::vector<int> points = source;
        // With ratio 4, {10, 20} grown to four elements has run 2 and slope 5, giving 40, 60, 80,
        // 80. The last point has no successor, so its run stays flat.
        const std::size_t run = targetCount / sourceCount;
        for (std::size_t i = 0; i < sourceCount; ++i) {
            const double slope =
                i + 1 < sourceCount
                    ? static_cast<double>(static_cast<long long>(points[i + 1]) - points[i]) / static_cast<double>(run)
                    : 0.0;
            for (std::size_t j = 0; j < run; ++j)
                target[i * run + j] = lutDataTruncatedInt((points[i] + static_cast<double>(j) * slope) * ratio);
        }
    } else if (targetCount < sourceCount) {
        // Shrinking picks elements without averaging: from four to two it keeps elements 0 and 2.
        const std::size_t step = sourceCount / targetCount;
        // Reading forward with step >= 1 never reads an element already written when source is target.
        for (std::size_t j = 0; j < targetCount; ++j)
            target[j] = lutDataTruncatedInt(source[j * step] * ratio);
    } else {
        for (std::size_t j = 0; j < targetCount; ++j)
            target[j] = lutDataTruncatedInt(source[j] * ratio);
    }
}

// The depth sits above the low 16 bits: 0x000A0100 gives 10.
long long interpolatedLUTInputDepth(long long mapping)
{
    return mapping >> 16;
}

bool isExpandableInterpolatedLUT(long long p, long long inputDepth)
{
    return p >= 1 && inputDepth >= 0 && inputDepth <= kMaxInterpolatedLUTInputDepth;
}

// Depth 3, p = 2 and points {0, 8, 20} give 8 entries, an interval of 4 and slopes 2 and 3, so the
// curve is 0, 2, 4, 6, 8, 11, 14, 17. The last point just sets the final slope. With fewer than p
// + 1 points the rest of the curve stays 0.
std::vector<int> expandInterpolatedLUT(const std::vector<int>& points, long long p, long long inputDepth)
{
    if (points.empty() || !isExpandableInterpolatedLUT(p, inputDepth))
        return {};
    const long long count = 1LL << inputDepth;
    std::vector<int> curve(static_cast<std::size_t>(count), 0);
    const double interval = static_cast<double>(count) / static_cast<double>(p);
    const long long segments = std::min<long long>(p, static_cast<long long>(points.size()) - 1);
    long long begin = 0;
    for (long long j = 0; j < segments; ++j) {
        const long long end = std::min<long long>(count, static_cast<long long>(interval * static_cast<double>(j + 1)));
        // When p exceeds the entry count, a segment can be shorter than one entry; begin then
        // stays put for the next segment.
        if (begin >= end)
            continue;
        const double difference = static_cast<double>(static_cast<long long>(points[j + 1]) - points[j]);
        // The slope is rounded to a whole number, but each segment restarts at its own point, so
        // the rounding error does not carry over.
        const double slope = std::round(difference / interval);
        for (long long m = 0; m < end - begin; ++m)
            curve[static_cast<std::size_t>(begin + m)] =
                lutDataTruncatedInt(points[j] + static_cast<double>(m) * slope);
        begin = end;
    }
    return curve;
}

bool hasLUTCurve(std::size_t valueCount, int maxValue)
{
    return valueCount > 0 && maxValue > 0;
}

double lutCanvasScaleX(int width, int border, std::size_t valueCount)
{
    if (valueCount == 0)
        return 0.0;
    // The border is taken off on both sides: width 300, border 20 and 130 values give 2 units per
    // value.
    return static_cast<double>(width - 2 * border) / static_cast<double>(valueCount);
}

double lutCanvasScaleY(int height, int border, int maxValue)
{
    if (maxValue <= 0)
        return 0.0;
    return static_cast<double>(height - 2 * border) / maxValue;
}

std::optional<int> parseLUTGridCell(const wxString& text, const wxString& format)
{
    const std::string pattern = format.utf8_string();
    // The one conversion: the first '%' not doubled.
    std::size_t conversionStart = std::string::npos;
    std::string literal;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            literal += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            literal += '%';
            ++i;
            continue;
        }
        conversionStart = i;
        break;
    }
    if (conversionStart == std::string::npos)
        return std::nullopt;
    // Flags, width and length modifiers between the '%' and the letter are skipped, so "%04X" is
    // read as base 16.
    const std::size_t letterPos = pattern.find_first_of("diouxX", conversionStart + 1);
    if (letterPos == std::string::npos)
        return std::nullopt;
    int base = 10;
    const bool isUnsigned = pattern[letterPos] != 'd' && pattern[letterPos] != 'i';
    switch (pattern[letterPos]) {
    case 'i':
        base = 0;
        break;
    case 'o':
        base = 8;
        break;
    case 'x':
    case 'X':
        base = 16;
        break;
    default:
        break;
    }

    const std::string cell = text.utf8_string();
    std::size_t pos = cell.find_first_not_of(" \t\n\r\f\v");
    if (pos == std::string::npos)
        return std::nullopt;
    // The literal's blanks match any run of blanks, as scanf's do.
    std::string trimmedLiteral = literal;
    // For a blank literal the search returns npos, which the minimum turns into its full size, so
    // the whole literal is erased.
    trimmedLiteral.erase(0, std::min(trimmedLiteral.size(), trimmedLiteral.find_first_not_of(" \t\n\r\f\v")));
    // The literal is optional in the cell. With format "0x%X" both "0x1F" and "1F" give 31.
    if (!trimmedLiteral.empty() && cell.compare(pos, trimmedLiteral.size(), trimmedLiteral) == 0)
        pos += trimmedLiteral.size();

    const char* const pBegin = cell.c_str() + pos;
    char* pEnd = nullptr;
    errno = 0;
    const long long value = std::strtoll(pBegin, &pEnd, base);
    if (pEnd == pBegin)
        return std::nullopt;
    // An unsigned conversion printed a negative value as its 32-bit pattern: read that back as the value.
    if (isUnsigned && value > std::numeric_limits<int>::max() && value <= std::numeric_limits<std::uint32_t>::max())
        return static_cast<int>(static_cast<std::uint32_t>(value));
    // Larger values end at the nearest int limit, including those strtoll has already limited to
    // the long long range.
    return lutDataClampedInt(value);
}

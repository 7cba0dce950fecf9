/*
 * Computes pixel positions for a profile plot: axis ticks, curve segments and legend entries.
 * Curve values pass through pointAt, which limits them to the band from lowest to highest;
 * profileLines and profilePoint share it, so a single point is mapped just as the curve is.
 * xAxisTicks walks the values of xMarkerValues from the right end to the left. Nothing is kept
 * between calls.
 */
#include "plotGeometry.h"

#include "canvasGeometry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Ranges above this are halved, doubling the step, until they are not.
constexpr unsigned int kMarkerHalvingRange = 32;
constexpr unsigned int kMarkerSingleStepRange = 16;
constexpr unsigned int kMarkerInitialStep = 4;

// -1 below the band, 1 above it, 0 inside.
int sideOfBand(std::int64_t value, const ProfileLineGeometry& geometry)
{
    if (value > geometry.highest)
        return 1;
    if (value < geometry.lowest)
        return -1;
    return 0;
}

PlotPoint pointAt(double xParameter, std::int64_t value, std::int64_t bandWidth, const ProfileLineGeometry& geometry)
{
    const std::int64_t clamped = std::clamp<std::int64_t>(value - geometry.lowest, 0, bandWidth);
    const double baseLine = geometry.height - geometry.border;
    return {saturatedInt(xParameter * geometry.scaleX + geometry.xOffset),
            saturatedInt(baseLine - static_cast<double>(clamped) * geometry.scaleY)};
}

} // namespace

// A range of 100 is halved to 50 and 25 while the step goes from 4 to 8 and 16. last must not be
// below first, as the unsigned difference would wrap to a huge range.
unsigned int xMarkerStepWidth(unsigned int first, unsigned int last)
{
    unsigned int range = last - first;
    if (range < kMarkerSingleStepRange)
        return 1;
    unsigned int step = kMarkerInitialStep;
    while (range > kMarkerHalvingRange) {
        range >>= 1;
        step <<= 1;
    }
    return step;
}

// Treats the positions as the centres of the texts, so half the sum of the widths is the distance
// at which they touch. Touching counts as overlapping: 100 and 130 with widths of 30 each give
// true.
bool DoTextsOverlap(int position1, int width1, int position2, int width2)
{
    if (position1 == position2)
        return true;
    const std::int64_t distance = std::abs(std::int64_t{position1} - position2);
    return distance <= (std::int64_t{width1} + width2) / 2;
}

std::vector<unsigned int> xMarkerValues(unsigned int first, unsigned int last, unsigned int step)
{
    std::vector<unsigned int> values;
    if (last < first)
        return values;
    step = std::max(step, 1u);
    unsigned int value = last;
    for (;;) {
        values.push_back(value);
        if (value <= first)
            break;
        // value <= step is tested first because value - step would otherwise wrap below 0. From 25
        // down to 3 with step 8 the values are 25, 24, 16, 8, 3: both ends are exact and those
        // between are multiples of the step.
        if (value <= step || value - step <= first)
            value = first;
        else if (value % step == 0)
            value -= step;
        else
            value -= value % step;
    }
    return values;
}

std::vector<XAxisTick> xAxisTicks(unsigned int first, unsigned int last, unsigned int step, double scaleX, int border,
                                  const std::function<int(unsigned int)>& labelWidth)
{
    std::vector<XAxisTick> ticks;
    int rememberedX = 0;
    int rememberedWidth = 0;
    for (const unsigned int value : xMarkerValues(first, last, step)) {
        const int x = saturatedInt(static_cast<double>(value - first) * scaleX + border);
        const int width = labelWidth(value);
        const bool hasLabel =
            rememberedX == 0 || (rememberedX != x && !DoTextsOverlap(x, width, rememberedX, rememberedWidth));
        ticks.push_back({value, x, width, hasLabel});
        rememberedX = x;
        rememberedWidth = width;
    }
    return ticks;
}

std::vector<PlotLine> profileLines(const int* pValues, int count, const ProfileLineGeometry& geometry)
{
    std::vector<PlotLine> lines;
    if (pValues == nullptr || count < 2)
        return lines;
    lines.reserve(static_cast<size_t>(count) - 1);
    // Kept at 0 or more because std::clamp needs a lower limit that is not above the upper one.
    const std::int64_t bandWidth = std::max<std::int64_t>(std::int64_t{geometry.highest} - geometry.lowest, 0);
    const auto edgeOf = [&geometry](int side) {
        return side > 0 ? std::int64_t{geometry.highest} : std::int64_t{geometry.lowest};
    };
    const auto add = [&](double fromX, std::int64_t fromValue, double toX, std::int64_t toValue) {
        const PlotLine line{pointAt(fromX, fromValue, bandWidth, geometry), pointAt(toX, toValue, bandWidth, geometry)};
        if (line.from != line.to)
            lines.push_back(line);
    };
    for (int i = 0; i + 1 < count; ++i) {
        const std::int64_t start = pValues[i];
        const std::int64_t end = pValues[i + 1];
        const int startSide = sideOfBand(start, geometry);
        const int endSide = sideOfBand(end, geometry);
        // Both outside on one side: no crossing (for equal values none exists), the segment keeps its own X range.
        if (startSide != 0 && startSide == endSide) {
            add(i, start, i + 1.0, end);
            continue;
        }
        // A side that is not 0 here differs from the other's, so the values and with them the slope differ from 0.
        const double slope = static_cast<double>(end - start);
        // Gives the fractional position where the segment meets the band's edge: from 50 to 150
        // with highest 100 it is i + 50 / 100. The curve slopes up to there and then runs flat
        // along the edge to i + 1.
        const auto crossing = [&](int side) { return i + static_cast<double>(edgeOf(side) - start) / slope; };
        double startX = i;
        double endX = i + 1.0;
        if (startSide != 0) {
            startX = crossing(startSide);
            add(i, start, startX, start);
        }
        if (endSide != 0)
            endX = crossing(endSide);
        add(startX, start, endX, end);
        if (endSide != 0)
            add(endX, end, i + 1.0, end);
    }
    return lines;
}

PlotPoint profilePoint(double xParameter, int value, const ProfileLineGeometry& geometry)
{
    const std::int64_t bandWidth = std::max<std::int64_t>(std::int64_t{geometry.highest} - geometry.lowest, 0);
    return pointAt(xParameter, value, bandWidth, geometry);
}

LegendEntryPlace legendEntryPlace(int x, int textWidth, int textHeight)
{
    // The text comes first and its square starts where the text ends; the last value lies a fixed
    // advance beyond the square's left edge.
    const int squareX = x + textWidth;
    return {squareX, (textHeight - kLegendSquareSize) / 2 + 1, squareX + kLegendEntryAdvance};
}

#pragma once

// The arithmetic of a plot's frame and curves: which X values the axis marks and which of their labels fit, the
// points of a curve clipped to a band of values, and the place of a legend entry. Pixel positions in the plot's
// client coordinates.

#include <functional>
#include <vector>

// The distance between labelled X values for the range r = last - first (unsigned): 1 when r < 16; otherwise 4,
// doubled each time r is halved while above 32 (16 to 32 give 4, 33 to 65 give 8, 255 gives 32).
unsigned int xMarkerStepWidth(unsigned int first, unsigned int last);

// Whether two labels on one line, centred at position1 and position2, are too close to both be drawn: equal positions,
// or a distance of at most (width1 + width2) / 2.
bool DoTextsOverlap(int position1, int width1, int position2, int width2);

// The X values the axis marks, walked from last down to first: last, the multiples of step below it, first. Empty
// when last < first; a step of 0 counts as 1.
std::vector<unsigned int> xMarkerValues(unsigned int first, unsigned int last, unsigned int step);

struct XAxisTick
{
    unsigned int value;
    // (value - first) x scaleX + border, truncated.
    int x;
    int labelWidth;
    bool hasLabel;
};

// The ticks of the axis in walking order (xMarkerValues). A tick's label is drawn when no tick came before it (the
// remembered position is still 0) or when its position differs from its predecessor's and the two labels do not
// overlap (DoTextsOverlap); each label is tested against its predecessor only, drawn or not. labelWidth(value) is the
// text width of the value's label.
std::vector<XAxisTick> xAxisTicks(unsigned int first, unsigned int last, unsigned int step, double scaleX, int border,
                                  const std::function<int(unsigned int)>& labelWidth);

struct PlotPoint
{
    int x;
    int y;
    bool operator==(const PlotPoint&) const = default;
};

struct PlotLine
{
    PlotPoint from;
    PlotPoint to;
    bool operator==(const PlotLine&) const = default;
};

// Where a curve is drawn: the base line at height - border, value v at X position i lies at
// (i x scaleX + xOffset, height - border - (v - lowest) x scaleY), the values shown being lowest ... highest.
struct ProfileLineGeometry
{
    int height;
    int border;
    int xOffset;
    double scaleX;
    double scaleY;
    unsigned int lowest;
    unsigned int highest;
};

// Where value lies at X parameter xParameter (a position, or a fraction between two): limited to the band.
PlotPoint profilePoint(double xParameter, int value, const ProfileLineGeometry& geometry);

// The lines of the polyline through count values; none for fewer than two values. Inside the band a pair of
// neighbours is one line; a segment that leaves the band ends on the band edge where it crosses it, and its part
// outside runs along that edge, as does a segment whose values both lie outside on one side (equal ones too). Values
// compare as signed numbers; lines of no length are left out.
std::vector<PlotLine> profileLines(const int* pValues, int count, const ProfileLineGeometry& geometry);

// A legend entry: its text at x, then a kLegendSquareSize square of the curve's colour, the next entry
// kLegendEntryAdvance pixels after the text.
constexpr int kLegendSquareSize = 10;
constexpr int kLegendEntryAdvance = 12;
struct LegendEntryPlace
{
    int squareX;
    int squareY;
    int nextX;
};
// For a text of textWidth x textHeight pixels at x: the square at (x + textWidth, (textHeight - 10) / 2 + 1).
LegendEntryPlace legendEntryPlace(int x, int textWidth, int textHeight);

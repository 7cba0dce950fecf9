#pragma once

// The histories of the plots of values over time (the request info, feature and intensity plots): per curve a
// double-ended queue of the latest values, its extremes and the extremes over all curves; the trimming rule they
// share, the legend texts and the axis scale.

#include <wx/string.h>

#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

// The extremes of a curve without values: the maximum starts at the smallest positive double, the minimum at the
// largest one.
constexpr double kHistoryInitialMaximum = std::numeric_limits<double>::min();
constexpr double kHistoryInitialMinimum = std::numeric_limits<double>::max();

struct ValueHistories
{
    std::vector<std::deque<double>> histories;
    std::vector<double> maxima;
    std::vector<double> minima;
    double overallMaximum = kHistoryInitialMaximum;
    double overallMinimum = kHistoryInitialMinimum;

    // count empty curves with initial extremes.
    void allocate(size_t count);
    // Every curve empty, every extreme initial; the curves stay.
    void clear();
    size_t curveCount() const { return histories.size(); }
};

// Trims every history to depth values (oldest out) and keeps the extremes: an extreme that dropped out is recomputed
// over the remaining values, otherwise the newest value widens it. Then the overall extremes; with wholeOverall they
// are stored truncated toward zero. Whether an overall extreme changed (with wholeOverall: whether a new extreme
// differs from the whole number stored before).
bool refreshValueHistories(ValueHistories& histories, unsigned int depth, bool isWholeOverall = false);

// The Y axis of the info plots: the base is the overall minimum with auto scale or a negative minimum, else 0.
double infoPlotBase(double overallMinimum, bool isAutoScale);
// (height - 2 x border) / (overall maximum - base), the range 1 when that is 0.
double infoPlotScaleY(int height, int border, double overallMaximum, double overallMinimum, bool isAutoScale);
// The X axis marker step of a history of depth values: depth / 5, at least 1.
unsigned int historyMarkerStep(unsigned int depth);

// A double to a 64-bit integer, truncated; values beyond its range give its ends, NaN 0.
std::int64_t saturatedInt64(double value);

// The info plots' legend entry of a curve: for doubles (type 0x10002) "Range: %.3f - %.3f, <prefix>: <identifier> ",
// else the extremes as 64-bit integers: "Range: <min> - <max>, <prefix>: <identifier> ". A curve without values
// reads 0 - 0.
wxString infoLegend(int valueType, bool hasValues, double minimum, double maximum, const wxString& prefix,
                    const wxString& identifier);
// The intensity plot's: "<description>: max: %.2f, min: %.2f : ", the minimum 0 while it is still initial.
wxString intensityLegend(const wxString& description, double maximum, double minimum);

/*
 * Keeps running extremes for bounded queues of values and turns them into axis scales and legend
 * texts. Values are appended to the public queues from outside; refreshValueHistories then trims
 * them, updates each curve's extremes and derives the overall ones, which infoPlotBase and
 * infoPlotScaleY take as arguments. The initial minimum also marks a curve without values, which
 * intensityLegend tests for.
 */
#include "valueHistory.h"

#include <algorithm>
#include <cmath>

void ValueHistories::allocate(size_t count)
{
    histories.assign(count, std::deque<double>());
    maxima.assign(count, kHistoryInitialMaximum);
    minima.assign(count, kHistoryInitialMinimum);
    overallMaximum = kHistoryInitialMaximum;
    overallMinimum = kHistoryInitialMinimum;
}

void ValueHistories::clear()
{
    for (std::deque<double>& history : histories)
        history.clear();
    std::fill(maxima.begin(), maxima.end(), kHistoryInitialMaximum);
    std::fill(minima.begin(), minima.end(), kHistoryInitialMinimum);
    overallMaximum = kHistoryInitialMaximum;
    overallMinimum = kHistoryInitialMinimum;
}

bool refreshValueHistories(ValueHistories& h, unsigned int depth, bool isWholeOverall)
{
    double maximum = kHistoryInitialMaximum;
    double minimum = kHistoryInitialMinimum;
    for (size_t c = 0; c < h.histories.size(); ++c) {
        std::deque<double>& history = h.histories[c];
        double& curveMaximum = h.maxima[c];
        double& curveMinimum = h.minima[c];
        bool isMaximumDropped = false;
        bool isMinimumDropped = false;
        // A full search is needed only when an extreme leaves the queue. With depth 3, the queue 9
        // 4 5 6 and maximum 9, the 9 drops out and the rest gives 6.
        while (history.size() > depth) {
            isMaximumDropped = isMaximumDropped || history.front() == curveMaximum;
            isMinimumDropped = isMinimumDropped || history.front() == curveMinimum;
            history.pop_front();
        }
        // If the extreme was not dropped, only the newest value is compared, so a refresh has to
        // follow each append or a peak in between is missed.
        if (isMaximumDropped)
            curveMaximum = history.empty() ? kHistoryInitialMaximum : *std::max_element(history.begin(), history.end());
        else if (!history.empty() && history.back() > curveMaximum)
            curveMaximum = history.back();
        if (isMinimumDropped)
            curveMinimum = history.empty() ? kHistoryInitialMinimum : *std::min_element(history.begin(), history.end());
        else if (!history.empty() && history.back() < curveMinimum)
            curveMinimum = history.back();
        // The first curve replaces the initial values, so an overall maximum below zero can stand;
        // without curves they remain.
        maximum = c == 0 ? curveMaximum : std::max(maximum, curveMaximum);
        minimum = c == 0 ? curveMinimum : std::min(minimum, curveMinimum);
    }
    // Compared before truncation and before the store: with isWholeOverall, 7 stored and a new
    // maximum of 7.6, the result is true although 7 is stored again.
    const bool isChanged = maximum != h.overallMaximum || minimum != h.overallMinimum;
    h.overallMaximum = isWholeOverall ? std::trunc(maximum) : maximum;
    h.overallMinimum = isWholeOverall ? std::trunc(minimum) : minimum;
    return isChanged;
}

double infoPlotBase(double overallMinimum, bool isAutoScale)
{
    return isAutoScale || overallMinimum < 0.0 ? overallMinimum : 0.0;
}

double infoPlotScaleY(int height, int border, double overallMaximum, double overallMinimum, bool isAutoScale)
{
    // Height 120, border 10, maximum 50 and minimum 20 give base 0 and scale 100 / 50 = 2; with
    // auto scale the range is 30 and the scale about 3.33.
    double range = overallMaximum - infoPlotBase(overallMinimum, isAutoScale);
    if (range == 0.0)
        range = 1.0;
    return (height - 2.0 * border) / range;
}

unsigned int historyMarkerStep(unsigned int depth)
{
    return std::max(depth / 5, 1u);
}

std::int64_t saturatedInt64(double value)
{
    // NaN fails both comparisons below and would reach the cast, so it is handled first. The
    // largest int64 becomes 2^63 as a double, which no longer fits, hence >= rather than > at that
    // end.
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<std::int64_t>::min()))
        return std::numeric_limits<std::int64_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(value);
}

wxString infoLegend(int valueType, bool hasValues, double minimum, double maximum, const wxString& prefix,
                    const wxString& identifier)
{
    if (!hasValues) {
        minimum = 0.0;
        maximum = 0.0;
    }
    if (valueType == 0x10002)
        return wxString::Format("Range: %.3f - %.3f, %s: %s ", minimum, maximum, prefix, identifier);
    const wxString range = wxString::Format("Range: %lld - %lld", static_cast<long long>(saturatedInt64(minimum)),
                                            static_cast<long long>(saturatedInt64(maximum)));
    return wxString::Format("%s, %s: %s ", range, prefix, identifier);
}

wxString intensityLegend(const wxString& description, double maximum, double minimum)
{
    return wxString::Format("%s: max: %.2f, min: %.2f : ", description, maximum,
                            minimum == kHistoryInitialMinimum ? 0.0 : minimum);
}

#pragma once

// The histograms of an AOI: how often each pixel value occurs (pixel histogram), each absolute difference between
// neighbouring samples of one channel (spatial noise) and each absolute difference to the same sample of the image
// before (temporal noise); their statistics, the points of a drawn curve and the legend text.

#include "imageAnalysis.h"
#include "plotGeometry.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

// Counters per curve and value, and the sum of the counted values of each curve (a value counted w times adds w times
// its value).
struct HistogramCounts
{
    unsigned int valueRange = 0;
    std::vector<std::vector<std::uint32_t>> bins;
    std::vector<std::uint64_t> sums;

    // curves x valueRange zeroed counters.
    void reset(int curves, unsigned int range);
    // Every counter and sum 0.
    void zero();
    int curveCount() const { return static_cast<int>(bins.size()); }
};

// The curves of the pixel and the temporal noise histogram of an image of the format: 4 for a split mosaic (parity 0
// to 3 and a format with hasBayerSplit), else analysedChannelCount (0: the format is not analysed). The spatial noise
// histogram has twice as many.
int histogramCurveCount(int pixelFormat, int parity);

// Each counts the AOI (inside the image) into counts, whose counters it zeroes first; counts must hold
// histogramCurveCount curves (twice as many for the spatial noise) of analysisValueRange(format) values. False, with
// nothing counted, when the buffer cannot be analysed (isAnalysableBuffer), the AOI leaves the image or counts is too
// small. parity splits the formats with hasBayerSplit into curves 2 x (y mod 2) + (x mod 2); others ignore it.
bool countPixelHistogram(const ImageBuffer& image, const AnalysisAOI& aoi, int parity, HistogramCounts& counts);
// Curve 2k: horizontal differences of channel k, curve 2k + 1: vertical ones.
bool countSpatialNoiseHistogram(const ImageBuffer& image, const AnalysisAOI& aoi, int parity, HistogramCounts& counts);
// Compares with reference only when isUsableTemporalReference; otherwise counts nothing and answers true for an image
// it could count.
bool countTemporalNoiseHistogram(const ImageBuffer& image, const ImageBuffer& reference, const AnalysisAOI& aoi,
                                 int parity, HistogramCounts& counts);
// A reference with pixels of the image's format, size and channel count that can be read (isAnalysableBuffer).
bool isUsableTemporalReference(const ImageBuffer& image, const ImageBuffer& reference);

// A curve's highest count within the drawing window and the value (bin) where it occurs first.
struct HistogramPeak
{
    int count;
    int value;
    bool operator==(const HistogramPeak&) const = default;
};

struct HistogramStatistics
{
    std::vector<HistogramPeak> maxima;
    std::vector<double> means;
    std::vector<double> deviations;
    // The highest of the curves' maxima, the earliest curve on ties; scales the Y axis.
    HistogramPeak overall{1, 1};
};

// N, the number of pixels a curve's statistics divide by: the AOI's area, a quarter of it for a split mosaic, at
// least 1.
std::int64_t histogramSampleCount(const AnalysisAOI& aoi, bool isBayerSplit);

// Maxima over the bins range.first ... range.last (limited to the counters; a count of 0 counts as 1) and, when
// deviationWanted, the root mean square sqrt(sum of j^2 x count(j) for j in first ... last - 1 / n). Means (sum / n)
// only when areMeansDue: after the drawing window moved they stay as they are.
void computeHistogramStatistics(const HistogramCounts& counts, DrawRange range, std::int64_t n, bool isDeviationWanted,
                                bool areMeansDue, HistogramStatistics& statistics);

// Bins between two drawn points: stepWidth when above 0, else the drawn part of the value range / 256 (at least 1).
int histogramDrawStep(int stepWidth, int startPercent, int widthPercent, unsigned int valueRange);

// The lines of one curve: from bin range.first on, while the bin is below range.last, to bin + step as long as that
// is inside the counters; bin b at X = (b - first) x scaleX + border + 1, Y = (height - border) - count x scaleY.
std::vector<PlotLine> histogramLines(const std::vector<std::uint32_t>& bins, DrawRange range, int step, double scaleX,
                                     double scaleY, int height, int border);

// "R(120.53,  1520/  118): ", with ", " before every curve but the first and ", %.2f" with the deviation when wanted.
wxString histogramLegend(bool isFirstCurve, const wxString& description, double mean, HistogramPeak peak,
                         bool isDeviationWanted, double deviation);

/*
 * Counts how often each value occurs per curve, derives the statistics and shows the result as
 * curves or as grid cells. A subclass's RefreshData takes m_canvasMutex and calls AnalyseImage,
 * which decides whether the image is due, prepares zeroed counters, runs the subclass's count and
 * computes the statistics. The subclass then requests the output update. Painting and grid cells
 * read the same counters, statistics and channel colours that this sequence leaves behind.
 */
#include "HistogramCanvas.h"

#include "RequestData.h"
#include "imageSamples.h"
#include "valueFormat.h"

#include <wx/dc.h>

#include <algorithm>

HistogramCanvas::HistogramCanvas(wxWindow* pParent, const wxString& configName, wxWindowID id, const wxPoint& position,
                                 const wxSize& size, long style, const wxString& name, bool isActive,
                                 bool isDeviationWanted)
    : PlotCanvasImageAnalysis(pParent, configName, id, position, size, style, name, isActive, 1),
      m_isDeviationWanted(isDeviationWanted)
{
    m_features = {pfDrawWindow, pfDrawStepWidth, pfBayerParity};
    m_gridValueFormatString = "%d";
    // Must agree with the argument GetGridValue formats, which is an int; the kind tells which
    // format strings fit.
    m_gridValueKind = ValueKind::Int;
}

HistogramCanvas::~HistogramCanvas()
{
    // Clears the members directly instead of calling DeallocateHistogramBuffer, whose
    // CustomDealloc call could not reach a subclass override during destruction.
    m_counts = HistogramCounts{};
    m_hasHistograms = false;
}

void HistogramCanvas::SetDrawStepWidth(int step)
{
    wxMutexLocker lock(m_canvasMutex);
    if (step < 0 || step > 8 || step == m_drawStepWidth)
        return;
    m_drawStepWidth = step;
    // The step changes nothing but the drawn lines, so a plot showing its numbers keeps the new
    // step without updating its output.
    if (m_displayMethod == dmGraphical)
        UpdateAnalysisOutput(true);
}

bool HistogramCanvas::PrepareHistogramBuffer(bool reallocate, int channelCount, int pixelFormat)
{
    const bool isReallocated = reallocate || !m_hasHistograms;
    if (isReallocated) {
        // Runs before the very first allocation too, so an override of CustomDealloc has to cope
        // with nothing having been allocated.
        DeallocateHistogramBuffer();
        m_channelCount = channelCount;
        m_valueRange = analysisValueRange(pixelFormat);
        m_counts.reset(channelCount, m_valueRange);
        m_hasHistograms = true;
        CustomAlloc(channelCount);
        SetupNumericalDisplay(channelCount, GetRowCountNeededForNumericalDisplay());
    }
    m_counts.zero();
    // A negative count would turn into a huge size_t; it is taken as no curves.
    const size_t curves = static_cast<size_t>(std::max(channelCount, 0));
    // The three lists must have equal length: OnPaintCustom bounds its loop by maxima and uses the
    // same index for means and deviations.
    m_statistics.maxima.assign(curves, HistogramPeak{0, 0});
    m_statistics.means.assign(curves, 0.0);
    m_statistics.deviations.assign(curves, 0.0);
    return isReallocated;
}

void HistogramCanvas::DeallocateHistogramBuffer()
{
    m_counts = HistogramCounts{};
    m_statistics = HistogramStatistics{};
    m_hasHistograms = false;
    CustomDealloc();
}

void HistogramCanvas::CalculateMaxValue()
{
    if (!m_hasHistograms)
        return;
    unsigned int first = 0;
    unsigned int last = 0;
    GetDrawRange(&first, &last);
    computeHistogramStatistics(m_counts, {first, last}, histogramSampleCount(m_aoi, m_lastBayerParity != -1),
                               m_isDeviationWanted, m_areMeansDue, m_statistics);
    // Later calls for a changed drawing window leave the means alone, until AnalyseImage sets the
    // flag again after the next count.
    m_areMeansDue = false;
}

void HistogramCanvas::CustomAlloc(int) {}

void HistogramCanvas::CustomDealloc() {}

void HistogramCanvas::BeforeCount(const ImageBuffer&, bool) {}

// The caller must hold m_canvasMutex through this call and the output update. Without a buffer, or
// when MustUpdate sees no need, the result is false and the counters keep the previous image's
// values.
bool HistogramCanvas::AnalyseImage(const RequestData& data, int x, int y, int width, int height, bool force,
                                   int curvesPerChannel, bool isDescribedByImage, const CountImage& count,
                                   bool* pFormatChanged)
{
    *pFormatChanged = false;
    const ImageBuffer* const pBuffer = data.image.getBuffer();
    if (pBuffer == nullptr)
        return false;
    // Only the formats with a split branch split a mosaic; the others count the image's channels.
    const int parity =
        m_isProcessBayerParity && isBayerMosaicParity(data.bayerMosaicParity) && hasBayerSplit(pBuffer->pixelFormat)
            ? data.bayerMosaicParity
            : -1;
    // A split mosaic counts as 4 channels, so with 2 curves per channel it asks for 2 * 4 = 8
    // curves. The cap keeps every curve index within the slots of m_channelColours.
    const int imageChannels = parity != -1 ? 4 : std::clamp(pBuffer->iChannelCount, 0, kAnalysisChannelSlots);
    const int channelCount = std::min(curvesPerChannel * imageChannels, kAnalysisChannelSlots);
    bool isFormatChanged = false;
    if (!MustUpdate(pBuffer, channelCount, x, y, width, height, force, nullptr, &isFormatChanged))
        return false;
    *pFormatChanged = isFormatChanged;
    if (isDescribedByImage) {
        if (isFormatChanged || !m_hasHistograms || parity != m_lastBayerParity)
            SetupGDIData(pBuffer, channelCount, parity);
    } else if (isFormatChanged || parity != m_lastBayerParity) {
        SetDefaultPens(pBuffer->pixelFormat);
    }
    // Stored only after the comparisons above, which need the previous image's parity, and before
    // CalculateMaxValue, whose sample count depends on the new one.
    m_lastBayerParity = parity;
    const bool isReallocated = PrepareHistogramBuffer(isFormatChanged, channelCount, pBuffer->pixelFormat);
    BeforeCount(*pBuffer, isReallocated);
    // A count that rejects the format does not end the analysis: the result is still true, so the
    // caller updates the output and OnPaintCustom shows the message instead of curves.
    if (!count(*pBuffer, parity))
        m_isUnsupportedFormat = true;
    m_areMeansDue = true;
    CalculateMaxValue();
    return true;
}

void HistogramCanvas::SetupNumericalDisplay(int channelCount, int rowCount)
{
    SetupGridLines(channelCount, rowCount);
}

// Row 0 and column 0 hold the headings, so value v of curve c stands in row v + 1, column c + 1:
// cell (6, 1) tells how often value 5 occurs in the first curve.
wxString HistogramCanvas::GetGridValue(int row, int column) const
{
    if (column == 0)
        return row == 0 ? wxString("Pixel Value") : wxString::Format("%d", row - 1);
    if (!m_hasHistograms || row < 0 || column < 1 || column > m_counts.curveCount() || column > kAnalysisChannelSlots)
        return wxString();
    if (row == 0)
        return m_channelColours[static_cast<size_t>(column - 1)].description;
    // The last row with a bin equals the value range: with 256 values, row 256 shows value 255 and
    // row 257 is empty.
    if (static_cast<unsigned int>(row) > m_counts.valueRange)
        return wxString();
    const std::uint32_t count = m_counts.bins[static_cast<size_t>(column - 1)][static_cast<size_t>(row - 1)];
    // Counts are unsigned 32-bit; one above INT_MAX is shown as INT_MAX instead of turning
    // negative.
    return formatValue(m_gridValueFormatString, static_cast<int>(std::min<std::uint32_t>(count, INT_MAX)));
}

double HistogramCanvas::GetScaleX(int width) const
{
    // Pixels per value: a width of 532 with borders of 10 leaves 512 pixels, which makes 2.0 for
    // 256 shown values. An empty range gives 0 instead of a division by zero.
    const double shown = drawWindowFraction(m_drawStartPercent, m_drawWindowWidthPercent) * m_valueRange;
    return shown > 0.0 ? (width - 2.0 * GetBorderWidth()) / shown : 0.0;
}

double HistogramCanvas::GetScaleY(int height) const
{
    // An overall count of 0, as before the first image, would divide by zero; 1 takes its place.
    return (height - 2.0 * GetBorderWidth()) / std::max(m_statistics.overall.count, 1);
}

unsigned int HistogramCanvas::GetXMarkerParameters(unsigned int& first, unsigned int& last) const
{
    GetDrawRange(&first, &last);
    return GetXMarkerStepWidth(first, last);
}

void HistogramCanvas::RefreshAnalysisData()
{
    wxMutexLocker lock(m_canvasMutex);
    // Works on the counters already present, so a changed drawing window needs no new image.
    CalculateMaxValue();
}

void HistogramCanvas::DrawHistogramLine(wxDC& dc, int height, double scaleX, double scaleY, int channel)
{
    if (channel < 0 || channel >= m_counts.curveCount())
        return;
    unsigned int first = 0;
    unsigned int last = 0;
    GetDrawRange(&first, &last);
    const int step = histogramDrawStep(m_drawStepWidth, m_drawStartPercent, m_drawWindowWidthPercent, m_valueRange);
    dc.SetPen(wxPen(*m_channelColours[static_cast<size_t>(channel)].pColour, 1, wxPENSTYLE_SOLID));
    for (const PlotLine& line : histogramLines(m_counts.bins[static_cast<size_t>(channel)], {first, last}, step, scaleX,
                                               scaleY, height, GetBorderWidth()))
        dc.DrawLine(line.from.x, line.from.y, line.to.x, line.to.y);
    dc.SetPen(wxNullPen);
}

void HistogramCanvas::OnPaintCustom(wxDC& dc)
{
    const wxSize size = dc.GetSize();
    const double scaleX = GetScaleX(size.GetWidth());
    // Drawn first so that the curves lie on top, and also while there is no histogram yet.
    DrawMarkerLines(dc, size.GetWidth(), size.GetHeight(), scaleX);
    if (!m_hasHistograms)
        return;
    if (m_isUnsupportedFormat) {
        dc.SetTextForeground(*wxRED);
        dc.DrawText(UnsupportedFormatText(), 1, 1);
        dc.SetTextForeground(*wxBLACK);
        return;
    }
    // All curves share one vertical scale, which keeps their heights comparable.
    const double scaleY = GetScaleY(size.GetHeight());
    int x = 1;
    // The smallest of the three sizes keeps the index valid for the counters, the colour slots and
    // the statistics alike.
    const int curves =
        std::min({m_counts.curveCount(), kAnalysisChannelSlots, static_cast<int>(m_statistics.maxima.size())});
    for (int i = 0; i < curves; ++i) {
        const auto index = static_cast<size_t>(i);
        DrawHistogramLine(dc, size.GetHeight(), scaleX, scaleY, i);
        const wxString legend =
            histogramLegend(i == 0, m_channelColours[index].description, m_statistics.means[index],
                            m_statistics.maxima[index], m_isDeviationWanted, m_statistics.deviations[index]);
        DrawInfoString(dc, legend, x, 1, *m_channelColours[index].pColour);
    }
}

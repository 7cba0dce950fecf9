/*
 * Plots one number per channel and analysed image over time: the mean or the most frequent value,
 * read from the statistics in m_statistics. CustomRefreshData appends the number to each channel's
 * history, and RefreshPlotData then trims to the history depth and updates the extremes. The
 * graph, the legends and the numeric grid all read these histories; grid rows and x positions
 * count from the oldest entry kept.
 */
#include "PlotCanvasIntensity.h"

#include "canvasGeometry.h"
#include "valueFormat.h"

#include <wx/dc.h>

#include <algorithm>
#include <cmath>

PlotCanvasIntensity::PlotCanvasIntensity(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                         long style, const wxString& name, bool isActive)
    : HistogramCanvasPixel(pParent, kConfigName, id, position, size, style, name, isActive)
{
    m_features.insert(pfHistoryDepth);
    m_features.erase(pfDrawStepWidth);
    // A virtual call made while the base is being constructed does not reach this override, so the
    // first curve is allocated here.
    CustomAlloc(1);
    // The order matters: m_plotSelection indexes this list, and CustomRefreshData takes 0 as the
    // mean.
    m_plotSelectionNames = {"Average Intensity", "Most Frequent Value"};
    m_gridValueFormatString = "%.3f";
    m_gridValueKind = ValueKind::Double;
}

wxString PlotCanvasIntensity::GetPlotSelection() const
{
    return m_plotSelectionNames[static_cast<size_t>(m_plotSelection)];
}

void PlotCanvasIntensity::SetPlotSelection(const wxString& selection)
{
    wxMutexLocker lock(m_canvasMutex);
    int chosen = -1;
    if (selection == m_plotSelectionNames[0])
        chosen = 0;
    else if (selection == m_plotSelectionNames[1])
        chosen = 1;
    // An unknown name (-1) and the current choice leave before the histories are emptied. A real
    // switch must empty them, as means and most frequent values do not belong on one curve.
    if (chosen == -1 || chosen == m_plotSelection)
        return;
    m_plotSelection = chosen;
    m_histories.clear();
    m_histories.overallMaximum = 0.0;
    UpdateAnalysisOutput(true);
}

bool PlotCanvasIntensity::RefreshPlotData()
{
    return refreshValueHistories(m_histories, m_historyDepth, true);
}

void PlotCanvasIntensity::CustomAlloc(int channelCount)
{
    m_histories.allocate(static_cast<size_t>(std::max(channelCount, 0)));
}

void PlotCanvasIntensity::CustomDealloc()
{
    m_histories.allocate(0);
}

bool PlotCanvasIntensity::CustomRefreshData(const RequestData&, int, int, int, int)
{
    // The curves and the analysed channels may differ in number, so both bound the loop. The means
    // are read with the same index and must be as many as the maxima.
    const size_t channels = std::min(m_histories.curveCount(), m_statistics.maxima.size());
    for (size_t i = 0; i < channels; ++i)
        m_histories.histories[i].push_back(m_plotSelection == 0 ? m_statistics.means[i] : m_statistics.maxima[i].value);
    return RefreshPlotData();
}

void PlotCanvasIntensity::UpdateInternalData()
{
    wxMutexLocker lock(m_canvasMutex);
    RefreshPlotData();
    SetupNumericalDisplay(m_channelCount, GetRowCountNeededForNumericalDisplay());
}

int PlotCanvasIntensity::GetRowCountNeededForNumericalDisplay() const
{
    // A title row plus a row per step, so a depth of 20 needs 21; the cap keeps the addition
    // within int.
    return static_cast<int>(std::min<unsigned int>(m_historyDepth, INT_MAX - 1)) + 1;
}

double PlotCanvasIntensity::GetScaleX(int width) const
{
    return (width - 2.0 * GetBorderWidth()) / std::max(m_historyDepth, 1u);
}

double PlotCanvasIntensity::GetScaleY(int height) const
{
    // Pixels per value in the drawing window: height 296, border 20, range 256 and a fraction of
    // 0.5 give 256 / 128 = 2.
    return (height - 2.0 * GetBorderWidth()) /
           (m_valueRange * drawWindowFraction(m_drawStartPercent, m_drawWindowWidthPercent));
}

unsigned int PlotCanvasIntensity::GetXMarkerParameters(unsigned int& first, unsigned int& last) const
{
    first = 0;
    last = m_historyDepth;
    return historyMarkerStep(m_historyDepth);
}

wxString PlotCanvasIntensity::GetGridValue(int row, int column) const
{
    if (column == 0)
        return row == 0 ? wxString("Timeline Steps") : wxString::Format("%d", row - 1);
    if (row < 0 || column < 1 || column > m_channelCount || static_cast<size_t>(column) > m_histories.curveCount() ||
        column > kAnalysisChannelSlots)
        return wxString();
    const std::deque<double>& history = m_histories.histories[static_cast<size_t>(column - 1)];
    // Row r shows entry r - 1, so with 3 entries row 3 is the last one filled. Row 0 passes even
    // with an empty history and gets the channel's title.
    if (history.size() < static_cast<size_t>(row))
        return wxString();
    if (row == 0)
        return m_channelColours[static_cast<size_t>(column - 1)].description;
    return formatValue(m_gridValueFormatString, history[static_cast<size_t>(row - 1)]);
}

wxString PlotCanvasIntensity::GetLegend(size_t channel) const
{
    if (channel >= m_histories.curveCount() || channel >= static_cast<size_t>(kAnalysisChannelSlots))
        return wxString();
    return intensityLegend(m_channelColours[channel].description, m_histories.maxima[channel],
                           m_histories.minima[channel]);
}

void PlotCanvasIntensity::OnPaintCustom(wxDC& dc)
{
    const wxSize size = dc.GetSize();
    const int width = size.GetWidth();
    const int height = size.GetHeight();
    const int border = GetBorderWidth();
    const double scaleX = GetScaleX(width);
    const double scaleY = GetScaleY(height);
    DrawMarkerLines(dc, width, height, scaleX);
    unsigned int from = 0;
    unsigned int to = 0;
    GetDrawRange(&from, &to);
    const double highest = static_cast<double>(to) - from;
    const auto pointAt = [&](size_t j, double value) {
        // In a window from 64 to 191 the value 100.7 becomes 36, 30 becomes 0 and 250 becomes 127,
        // so a curve runs along the edge instead of leaving the plot. std::clamp requires that to
        // is not below from.
        const double shown = std::clamp(std::trunc(value - from), 0.0, highest);
        return wxPoint(saturatedInt(j * scaleX + border), saturatedInt(height - border - scaleY * shown));
    };
    const size_t channels = std::min(m_histories.curveCount(), static_cast<size_t>(kAnalysisChannelSlots));
    for (size_t i = 0; i < channels; ++i) {
        const std::deque<double>& history = m_histories.histories[i];
        if (history.size() < 2)
            continue;
        dc.SetPen(wxPen(*m_channelColours[i].pColour, 1, wxPENSTYLE_SOLID));
        for (size_t j = 0; j + 1 < history.size(); ++j)
            dc.DrawLine(pointAt(j, history[j]), pointAt(j + 1, history[j + 1]));
        dc.SetPen(wxNullPen);
    }
    int x = 1;
    for (size_t i = 0; i < channels; ++i)
        DrawInfoString(dc, GetLegend(i), x, 1, *m_channelColours[i].pColour);
}

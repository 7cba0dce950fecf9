/*
 * Keeps a history of numbers per curve and draws each as a connected line with a legend.
 * Subclasses add numbers through RecordValue and then call RefreshPlotData, which trims the
 * histories and updates the extremes that the Y scale, the base value and the legends read. The
 * setters and ClearCache take the canvas mutex themselves; AllocateDataBuffer, RecordValue,
 * RefreshPlotData and ClearCache_Internal do not, so their callers hold it wherever painting
 * shares the data.
 */
#include "PlotCanvasInfoBase.h"

#include "canvasGeometry.h"

#include <wx/dc.h>

PlotCanvasInfoBase::PlotCanvasInfoBase(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                       long style, const wxString& name, bool isActive)
    : PlotCanvas(pParent, id, position, size, style, name, isActive)
{
    AllocateDataBuffer(1);
}

const std::array<wxColour, 4>& PlotCanvasInfoBase::CurveColours()
{
    // Built at the first call instead of at program start, when the stock colours of wxWidgets may
    // not exist yet.
    static const std::array<wxColour, 4> colours{*wxRED, *wxGREEN, *wxBLUE, wxColour(128, 128, 0)};
    return colours;
}

void PlotCanvasInfoBase::AllocateDataBuffer(unsigned int count)
{
    // Dropping the curves first makes the histories and last values start afresh; the identifiers
    // are only resized, so names below count survive.
    DeallocateDataBuffer();
    m_histories.allocate(count);
    m_lastValues.assign(count, 0.0);
    m_plotIdentifiers.resize(count);
}

void PlotCanvasInfoBase::DeallocateDataBuffer()
{
    m_histories.allocate(0);
    m_lastValues.clear();
}

void PlotCanvasInfoBase::ClearCache()
{
    wxMutexLocker lock(m_canvasMutex);
    ClearCache_Internal();
}

void PlotCanvasInfoBase::ClearCache_Internal()
{
    // Relies on the caller's lock. m_lastValues is left alone, so in the differences mode the next
    // entry is measured against the last value before the clearing.
    m_histories.clear();
    Refresh(true, nullptr);
}

bool PlotCanvasInfoBase::RefreshPlotData()
{
    return refreshValueHistories(m_histories, m_historyDepth);
}

void PlotCanvasInfoBase::SetAutoScale(bool isAutoScale)
{
    wxMutexLocker lock(m_canvasMutex);
    if (isAutoScale == m_isAutoScale)
        return;
    m_isAutoScale = isAutoScale;
    Refresh(RefreshPlotData(), nullptr);
}

void PlotCanvasInfoBase::SetHistoryDepth(unsigned int depth)
{
    wxMutexLocker lock(m_canvasMutex);
    // A depth of 0 would empty the histories and divide the x scale by 0.
    if (depth < 1)
        return;
    m_historyDepth = depth;
    Refresh(RefreshPlotData(), nullptr);
}

void PlotCanvasInfoBase::SetPlotDifferences(bool isPlotDifferences)
{
    wxMutexLocker lock(m_canvasMutex);
    if (isPlotDifferences == m_isPlotDifferences)
        return;
    m_isPlotDifferences = isPlotDifferences;
    // Values and differences are not comparable, so what the other mode recorded has to go.
    ClearCache_Internal();
    Refresh(RefreshPlotData(), nullptr);
}

void PlotCanvasInfoBase::RecordValue(size_t curve, double value)
{
    if (curve >= m_histories.curveCount())
        return;
    // From a last value of 0, the values 10, 14 and 11 are stored as 10, 4 and -3 in the
    // differences mode. The raw value is remembered in both modes, so a switch finds a valid
    // predecessor.
    m_histories.histories[curve].push_back(m_isPlotDifferences ? value - m_lastValues[curve] : value);
    m_lastValues[curve] = value;
}

double PlotCanvasInfoBase::GetScaleX(int width) const
{
    // Pixels per history step: a width of 240, a border of 20 and a depth of 20 give 10.
    return (width - 2.0 * GetBorderWidth()) / std::max(m_historyDepth, 1u);
}

double PlotCanvasInfoBase::GetScaleY(int height) const
{
    return infoPlotScaleY(height, GetBorderWidth(), m_histories.overallMaximum, m_histories.overallMinimum,
                          m_isAutoScale);
}

unsigned int PlotCanvasInfoBase::GetXMarkerParameters(unsigned int& first, unsigned int& last) const
{
    first = 0;
    last = m_historyDepth;
    return historyMarkerStep(m_historyDepth);
}

wxString PlotCanvasInfoBase::GetLegend(size_t curve) const
{
    if (curve >= m_histories.curveCount())
        return wxString();
    return infoLegend(m_valueType, !m_histories.histories[curve].empty(), m_histories.minima[curve],
                      m_histories.maxima[curve], GetPlotIdentifierPrefix(),
                      curve < m_plotIdentifiers.size() ? m_plotIdentifiers[curve] : wxString());
}

void PlotCanvasInfoBase::OnPaintCustom(wxDC& dc)
{
    const wxSize size = dc.GetSize();
    const int width = size.GetWidth();
    const int height = size.GetHeight();
    const int border = GetBorderWidth();
    const double scaleX = GetScaleX(width);
    const double scaleY = GetScaleY(height);
    const double base = infoPlotBase(m_histories.overallMinimum, m_isAutoScale);
    DrawMarkerLines(dc, width, height, scaleX);
    const auto pointAt = [&](size_t j, double value) {
        return wxPoint(saturatedInt(j * scaleX + border + 1), saturatedInt(height - border - (value - base) * scaleY));
    };
    for (size_t i = 0; i < m_histories.curveCount(); ++i) {
        const std::deque<double>& history = m_histories.histories[i];
        // A single value makes no line; n values make n - 1 segments.
        if (history.size() < 2)
            continue;
        dc.SetPen(wxPen(CurveColours()[i % 4], 1, wxPENSTYLE_SOLID));
        for (size_t j = 0; j + 1 < history.size(); ++j)
            dc.DrawLine(pointAt(j, history[j]), pointAt(j + 1, history[j + 1]));
        dc.SetPen(wxNullPen);
    }
    int x = 1;
    for (size_t i = 0; i < m_histories.curveCount(); ++i)
        DrawInfoString(dc, GetLegend(i), x, 1, CurveColours()[i % 4]);
}

/*
 * Supplies the shared histogram analysis with a count of the plain pixel values, one curve per
 * channel, and gives derived plots a hook between analysis and redraw.
 */
#include "HistogramCanvasPixel.h"

HistogramCanvasPixel::HistogramCanvasPixel(wxWindow* pParent, wxWindowID id, const wxPoint& position,
                                           const wxSize& size, long style, const wxString& name, bool isActive)
    : HistogramCanvasPixel(pParent, kConfigName, id, position, size, style, name, isActive)
{
}

HistogramCanvasPixel::HistogramCanvasPixel(wxWindow* pParent, const wxString& configName, wxWindowID id,
                                           const wxPoint& position, const wxSize& size, long style,
                                           const wxString& name, bool isActive)
    : HistogramCanvas(pParent, configName, id, position, size, style, name, isActive, false)
{
}

void HistogramCanvasPixel::RefreshData(const RequestData& data, int x, int y, int width, int height, bool force)
{
    wxMutexLocker lock(m_canvasMutex);
    bool isFormatChanged = false;
    // Captures the object rather than a copy of the AOI, so the count uses m_aoi as it stands when
    // AnalyseImage calls it.
    const auto count = [this](const ImageBuffer& image, int parity) {
        return countPixelHistogram(image, m_aoi, parity, m_counts);
    };
    if (!AnalyseImage(data, x, y, width, height, force, 1, true, count, &isFormatChanged))
        return;
    // Called on a line of its own because || would skip the hook after a format change. Counters
    // and statistics are complete here and the mutex is still held, so an override can read both.
    const bool isCustomChanged = CustomRefreshData(data, x, y, width, height);
    UpdateAnalysisOutput(isFormatChanged || isCustomChanged);
}

bool HistogramCanvasPixel::CustomRefreshData(const RequestData&, int, int, int, int)
{
    return false;
}

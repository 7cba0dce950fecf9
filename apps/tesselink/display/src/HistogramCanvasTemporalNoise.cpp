#include "HistogramCanvasTemporalNoise.h"

HistogramCanvasTemporalNoise::HistogramCanvasTemporalNoise(wxWindow* pParent, wxWindowID id, const wxPoint& position,
                                                           const wxSize& size, long style, const wxString& name,
                                                           bool isActive)
    : HistogramCanvas(pParent, "TemporalNoiseHistogram", id, position, size, style, name, isActive, false)
{
}

void HistogramCanvasTemporalNoise::RefreshData(const RequestData&, int, int, int, int, bool) {}

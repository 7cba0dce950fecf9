#include "HistogramCanvasSpatialNoise.h"

HistogramCanvasSpatialNoise::HistogramCanvasSpatialNoise(wxWindow* pParent, wxWindowID id, const wxPoint& position,
                                                         const wxSize& size, long style, const wxString& name,
                                                         bool isActive)
    : HistogramCanvas(pParent, "SpatialNoiseHistogram", id, position, size, style, name, isActive, false)
{
}

void HistogramCanvasSpatialNoise::RefreshData(const RequestData&, int, int, int, int, bool) {}

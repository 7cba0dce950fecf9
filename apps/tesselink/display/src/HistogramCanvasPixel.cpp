#include "HistogramCanvasPixel.h"

HistogramCanvasPixel::HistogramCanvasPixel(wxWindow* pParent, wxWindowID id, const wxPoint& position,
                                           const wxSize& size, long style, const wxString& name, bool isActive)
    : HistogramCanvas(pParent, "PixelHistogram", id, position, size, style, name, isActive, false)
{
}

void HistogramCanvasPixel::RefreshData(const RequestData&, int, int, int, int, bool) {}

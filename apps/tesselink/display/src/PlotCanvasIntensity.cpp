#include "PlotCanvasIntensity.h"

PlotCanvasIntensity::PlotCanvasIntensity(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                         long style, const wxString& name, bool isActive)
    : HistogramCanvasPixel(pParent, id, position, size, style, name, isActive)
{
}

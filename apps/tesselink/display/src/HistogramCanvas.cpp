#include "HistogramCanvas.h"

HistogramCanvas::HistogramCanvas(wxWindow* pParent, const wxString& configName, wxWindowID id, const wxPoint& position,
                                 const wxSize& size, long style, const wxString& name, bool isActive, bool)
    : PlotCanvasImageAnalysis(pParent, configName, id, position, size, style, name, isActive, 1)
{
}

void HistogramCanvas::SetDrawStepWidth(int) {}

void HistogramCanvas::OnPaintCustom(wxDC&) {}

unsigned int HistogramCanvas::GetXMarkerParameters(unsigned int& first, unsigned int& last) const
{
    first = 0;
    last = 0;
    return 1;
}

wxString HistogramCanvas::GetGridValue(int, int) const
{
    return wxString();
}

#include "VectorScopeCanvas.h"

VectorScopeCanvas::VectorScopeCanvas(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                     long style, const wxString& name, bool isActive)
    : PlotCanvasImageAnalysis(pParent, "VectorScope", id, position, size, style, name, isActive, 1)
{
}

void VectorScopeCanvas::RefreshData(const RequestData&, int, int, int, int, bool) {}

void VectorScopeCanvas::OnPaintCustom(wxDC&) {}

unsigned int VectorScopeCanvas::GetXMarkerParameters(unsigned int& first, unsigned int& last) const
{
    first = 0;
    last = 0;
    return 1;
}

wxString VectorScopeCanvas::GetGridValue(int, int) const
{
    return wxString();
}

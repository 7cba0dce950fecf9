#include "PlotCanvasInfoBase.h"

PlotCanvasInfoBase::PlotCanvasInfoBase(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                       long style, const wxString& name, bool isActive)
    : PlotCanvas(pParent, id, position, size, style, name, isActive)
{
}

void PlotCanvasInfoBase::OnPaintCustom(wxDC&) {}

unsigned int PlotCanvasInfoBase::GetXMarkerParameters(unsigned int& first, unsigned int& last) const
{
    first = 0;
    last = 0;
    return 1;
}

#include "PlotCanvasInfoBase.h"

PlotCanvasInfoBase::PlotCanvasInfoBase(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                       long style, const wxString& name, bool isActive)
    : PlotCanvas(pParent, id, position, size, style, name, isActive)
{
}

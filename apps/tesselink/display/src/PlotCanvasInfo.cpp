#include "PlotCanvasInfo.h"

PlotCanvasInfo::PlotCanvasInfo(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size,
                               long style, const wxString& name, bool isActive)
    : PlotCanvasInfoBase(pParent, id, position, size, style, name, isActive)
{
}

#include "PlotCanvasImageAnalysis.h"

PlotCanvasImageAnalysis::PlotCanvasImageAnalysis(wxWindow* pParent, const wxString& configName, wxWindowID id,
                                                 const wxPoint& position, const wxSize& size, long style, bool isActive)
    : PlotCanvas(pParent, id, position, size, style, configName, isActive), m_configName(configName)
{
}

void PlotCanvasImageAnalysis::OnPaintCustom(wxDC&) {}

unsigned int PlotCanvasImageAnalysis::GetXMarkerParameters(unsigned int& first, unsigned int& last) const
{
    first = 0;
    last = 0;
    return 1;
}

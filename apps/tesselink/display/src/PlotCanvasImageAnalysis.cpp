#include "PlotCanvasImageAnalysis.h"

PlotCanvasImageAnalysis::PlotCanvasImageAnalysis(wxWindow* pParent, const wxString& configName, wxWindowID id,
                                                 const wxPoint& position, const wxSize& size, long style, bool isActive)
    : PlotCanvas(pParent, id, position, size, style, configName, isActive), m_configName(configName)
{
}

#include "PlotCanvas.h"

PlotCanvas::PlotCanvas(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                       const wxString& name, bool isActive)
    : DrawingCanvas(pParent, id, position, size, style, name, isActive)
{
}

bool PlotCanvas::SetUpdateFrequency(int frequency)
{
    if (frequency < m_updateFrequencyMin || frequency > m_updateFrequencyMax)
        return false;
    m_updateFrequency = frequency;
    Refresh(false, nullptr);
    return true;
}

void PlotCanvas::SetUpdateFrequencyLimits(int lowest, int highest)
{
    m_updateFrequencyMin = lowest;
    m_updateFrequencyMax = highest;
}

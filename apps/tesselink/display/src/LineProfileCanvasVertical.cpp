/*
 * Gives the vertical profile its X axis range from the AOI, so that labels read as image rows.
 */
#include "LineProfileCanvasVertical.h"

LineProfileCanvasVertical::LineProfileCanvasVertical(wxWindow* pParent, wxWindowID id, const wxPoint& position,
                                                     const wxSize& size, long style, const wxString& name,
                                                     bool isActive)
    : LineProfileCanvas(pParent, kConfigName, id, position, size, style, name, isActive)
{
}

unsigned int LineProfileCanvasVertical::GetXMarkerParameters(unsigned int& first, unsigned int& last) const
{
    first = static_cast<unsigned int>(m_aoi.y);
    // An AOI at y 40 with height 20 gives an axis from 40 to 60.
    last = static_cast<unsigned int>(m_aoi.y + m_aoi.height);
    return GetXMarkerStepWidth(first, last);
}

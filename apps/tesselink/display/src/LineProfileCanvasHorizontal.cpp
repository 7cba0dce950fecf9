/*
 * Gives the horizontal profile its X axis range from the AOI, so that labels read as image
 * columns.
 */
#include "LineProfileCanvasHorizontal.h"

LineProfileCanvasHorizontal::LineProfileCanvasHorizontal(wxWindow* pParent, wxWindowID id, const wxPoint& position,
                                                         const wxSize& size, long style, const wxString& name,
                                                         bool isActive)
    : LineProfileCanvas(pParent, kConfigName, id, position, size, style, name, isActive)
{
}

unsigned int LineProfileCanvasHorizontal::GetXMarkerParameters(unsigned int& first, unsigned int& last) const
{
    first = static_cast<unsigned int>(m_aoi.x);
    // An AOI at x 100 with width 50 gives an axis from 100 to 150.
    last = static_cast<unsigned int>(m_aoi.x + m_aoi.width);
    return GetXMarkerStepWidth(first, last);
}

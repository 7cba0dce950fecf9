/*
 * Keeps a copy of the LUT values with the top of the Y scale and paints them as one profile line
 * over the axes. RefreshData stores both under the canvas mutex, and the next paint derives its
 * scales from them and from the border width.
 */
#include "WizardLUTCanvas.h"

#include "wizardLUTData.h"

#include <wx/dc.h>

#include <limits>

WizardLUTCanvas::WizardLUTCanvas(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                 long style, const wxString& name, bool active)
    : PlotCanvas(pParent, id, position, size, style, name, active)
{
    SetActive(true);
}

void WizardLUTCanvas::RefreshData(const std::vector<int>& values, int maxValue)
{
    wxMutexLocker lock(m_canvasMutex);
    // GetValues hands out m_values itself, so a caller may pass it back; only the maximum changes
    // then.
    if (&values != &m_values)
        m_values = values;
    m_maxValue = maxValue;
}

double WizardLUTCanvas::GetScaleX(int width) const
{
    return lutCanvasScaleX(width, GetBorderWidth(), m_values.size());
}

double WizardLUTCanvas::GetScaleY(int height) const
{
    return lutCanvasScaleY(height, GetBorderWidth(), m_maxValue);
}

// The end is one past the last index: 256 values give markers from 0 to 256.
unsigned int WizardLUTCanvas::GetXMarkerParameters(unsigned int& first, unsigned int& last) const
{
    first = 0;
    last = static_cast<unsigned int>(m_values.size());
    return GetXMarkerStepWidth(first, last);
}

void WizardLUTCanvas::OnPaintCustom(wxDC& dc)
{
    const wxSize size = dc.GetSize();
    const int border = GetBorderWidth();
    const double scaleX = GetScaleX(size.GetWidth());
    dc.SetTextForeground(*wxBLACK);
    DrawMarkerLines(dc, size.GetWidth(), size.GetHeight(), scaleX);
    dc.DrawText(wxString::Format("%d", m_maxValue), border / 2, 1);
    // Axes and maximum are already drawn here. DrawProfileLine takes the count as int, so a larger
    // size must not reach the cast.
    if (!hasLUTCurve(m_values.size(), m_maxValue) ||
        m_values.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return;
    const double scaleY = GetScaleY(size.GetHeight());
    DrawProfileLine(dc, size.GetHeight(), border + 1, scaleX, scaleY, 0, static_cast<unsigned int>(m_maxValue),
                    m_values.data(), static_cast<int>(m_values.size()), *wxBLACK);
}

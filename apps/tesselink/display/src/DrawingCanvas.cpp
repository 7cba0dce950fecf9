#include "DrawingCanvas.h"

namespace {

long withScrollBars(long style)
{
    return (style & (wxHSCROLL | wxVSCROLL)) != 0 ? style : style | wxHSCROLL | wxVSCROLL;
}

} // namespace

DrawingCanvas::DrawingCanvas(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                             const wxString& name, bool isActive)
    : wxScrolled<wxPanel>(pParent, id, position, size, withScrollBars(style), name), m_isActive(isActive)
{
}

void DrawingCanvas::SetActive(bool isActive)
{
    m_isActive = isActive;
    Refresh(!isActive, nullptr);
}

/*
 * Gives the plot and image windows their scroll bars, repaints them after a resize or a change of
 * activity, and passes single 12-bit pixel reads on to the conversion functions.
 */
#include "DrawingCanvas.h"

#include "displayConversion.h"

namespace {

long withScrollBars(long style)
{
    // One of the two bits is enough to keep the style as given: wxVSCROLL alone stays vertical
    // only, while 0 gains both.
    return (style & (wxHSCROLL | wxVSCROLL)) != 0 ? style : style | wxHSCROLL | wxVSCROLL;
}

} // namespace

DrawingCanvas::DrawingCanvas(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                             const wxString& name, bool isActive)
    : wxScrolled<wxPanel>(pParent, id, position, size, withScrollBars(style), name), m_isActive(isActive)
{
    // OnSize only calls the virtual HandleSizeEvent, so a subclass override takes effect without a
    // Bind of its own.
    Bind(wxEVT_SIZE, &DrawingCanvas::OnSize, this);
}

void DrawingCanvas::HandleSizeEvent(wxSizeEvent& event)
{
    Refresh(true, nullptr);
    event.Skip();
}

void DrawingCanvas::SetActive(bool isActive)
{
    m_isActive = isActive;
    Refresh(!isActive, nullptr);
}

unsigned short DrawingCanvas::GetMono12Packed_V1Pixel(const unsigned char* pData, int index)
{
    return mono12PackedV1Pixel(pData, index);
}

unsigned short DrawingCanvas::GetMono12Packed_V2Pixel(const unsigned char* pData, int index)
{
    return mono12PackedV2Pixel(pData, index);
}

void DrawingCanvas::OnSize(wxSizeEvent& event)
{
    HandleSizeEvent(event);
}

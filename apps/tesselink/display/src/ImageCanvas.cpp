#include "ImageCanvas.h"

ImageCanvas::ImageCanvas(wxWindow* pEventTarget, wxWindow* pParent, wxWindowID id, const wxPoint& position,
                         const wxSize& size, long style, const wxString& name, bool isActive)
    : DrawingCanvas(pParent, id, position, size, style, name, isActive), m_pEventTarget(pEventTarget)
{
}

bool ImageCanvas::SetImage(const ImageBuffer*, unsigned int, bool)
{
    return true;
}

void ImageCanvas::RegisterMonitorDisplay(ImageCanvas*) {}

#pragma once

#include <wx/dnd.h>

class ImageCanvas;
class TesselinkFrame;

// A display's file drop target: a dropped image file is shown in that display.
class DnDImage : public wxFileDropTarget
{
public:
    DnDImage(TesselinkFrame* pFrame, ImageCanvas* pCanvas) : m_pFrame(pFrame), m_pCanvas(pCanvas) {}

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& fileNames) override;

private:
    TesselinkFrame* m_pFrame;
    ImageCanvas* m_pCanvas;
};

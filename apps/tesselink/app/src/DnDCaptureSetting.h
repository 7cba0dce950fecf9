#pragma once

#include <wx/dnd.h>

class TesselinkFrame;

// The property grid's file drop target: a dropped settings file is loaded into the active device.
class DnDCaptureSetting : public wxFileDropTarget
{
public:
    explicit DnDCaptureSetting(TesselinkFrame* pFrame) : m_pFrame(pFrame) {}

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& fileNames) override;

private:
    TesselinkFrame* m_pFrame;
};

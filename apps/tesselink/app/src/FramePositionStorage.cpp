#include "FramePositionStorage.h"

wxRect FramePositionStorage::Load(const wxRect& defaultRect, bool& isMaximized, const wxString&, const wxString&)
{
    isMaximized = false;
    return defaultRect;
}

void FramePositionStorage::Save(wxWindow*, const wxString&) {}

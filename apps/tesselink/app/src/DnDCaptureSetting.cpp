#include "DnDCaptureSetting.h"

bool DnDCaptureSetting::OnDropFiles(wxCoord, wxCoord, const wxArrayString&)
{
    return false;
}

#include "DnDImage.h"

bool DnDImage::OnDropFiles(wxCoord, wxCoord, const wxArrayString&)
{
    return false;
}

/*
 * Shows the first dropped file in this target's own canvas, ignoring any others.
 */
#include "DnDImage.h"

#include "TesselinkFrame.h"

#include <wx/filename.h>

bool DnDImage::OnDropFiles(wxCoord, wxCoord, const wxArrayString& fileNames)
{
    if (fileNames.empty())
        return false;
    return m_pFrame->SetCurrentImage(wxFileName(fileNames[0]), m_pCanvas);
}

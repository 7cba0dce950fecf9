/*
 * Loads the first dropped file through the frame and ignores any others.
 */
#include "DnDCaptureSetting.h"

#include "TesselinkFrame.h"

bool DnDCaptureSetting::OnDropFiles(wxCoord, wxCoord, const wxArrayString& fileNames)
{
    if (fileNames.empty())
        return false;
    return m_pFrame->LoadActiveDeviceFromFile(fileNames[0]);
}

// Loading and saving single images.
#include "TesselinkFrame.h"

void TesselinkFrame::OnLoadImage(wxCommandEvent&) {}

void TesselinkFrame::OnSaveImage(wxCommandEvent&) {}

bool TesselinkFrame::SetCurrentImage(const wxFileName&, ImageCanvas*)
{
    return false;
}

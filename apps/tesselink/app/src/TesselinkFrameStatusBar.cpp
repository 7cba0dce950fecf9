#include "TesselinkFrame.h"

void TesselinkFrame::OnMouseEntersStatusBar(wxMouseEvent& event)
{
    event.Skip();
}

void TesselinkFrame::OnMouseLeavesStatusBar(wxMouseEvent& event)
{
    event.Skip();
}

void TesselinkFrame::OnMouseMovesWithinStatusBar(wxMouseEvent& event)
{
    event.Skip();
}

// Quitting and closing the frame.
#include "TesselinkFrame.h"

void TesselinkFrame::OnAction_Exit(wxCommandEvent&) {}

// The frame's default close (it destroys the frame) runs after this handler.
void TesselinkFrame::OnClose(wxCloseEvent& event)
{
    event.Skip();
}

// Left to the shut-down's owner.
void TesselinkFrame::ReEnableSingleCapture() {}

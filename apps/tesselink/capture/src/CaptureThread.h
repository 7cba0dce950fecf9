#pragma once

#include <wx/string.h>

#include <vector>

// Keeps the requests of one open device flowing to the displays.
class CaptureThread
{
public:
    // How many finished requests wait for the displays at most (the frame passes its number of displays).
    void SetPendingImageQueueDepth(unsigned int depth);
    // Appends the information lines of the displayed request; nothing when there is none.
    void GetImageInfo(std::vector<wxString>& lines) const;
};

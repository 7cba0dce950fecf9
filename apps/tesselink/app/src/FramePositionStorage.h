#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWindow;

// Window position records of the configuration store: x, y, w, h and maximized under "/<window name>/".
class FramePositionStorage
{
public:
    // The stored rectangle of the window, each missing entry taken from defaultRect; isMaximized receives the stored
    // flag (true when none is stored). A non-empty appName reads that application's store instead of the
    // process-wide one. The position is corrected to lie on a screen, and a stored size below minimumSize or beyond
    // the screen gives defaultRect's size (correctedFramePosition).
    static wxRect Load(const wxRect& defaultRect, bool& isMaximized, const wxString& appName,
                       const wxString& windowName, const wxSize& minimumSize = wxSize(1, 1));
    // Writes the window's record into the process-wide store and flushes it; sizes of 0 are not written, the
    // maximized flag only for top-level windows.
    static void Save(wxWindow* pWindow, const wxString& windowName);
};

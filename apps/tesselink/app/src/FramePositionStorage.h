#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWindow;

// Window position records of the configuration store: x, y, w, h and maximized under "/<window name>/".
class FramePositionStorage
{
public:
    // The stored rectangle of the window, defaultRect where nothing is stored; isMaximized receives the stored flag.
    // A non-empty appName reads that application's store instead of the default one.
    static wxRect Load(const wxRect& defaultRect, bool& isMaximized, const wxString& appName,
                       const wxString& windowName);
    static void Save(wxWindow* pWindow, const wxString& windowName);
};

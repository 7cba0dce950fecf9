#pragma once

#include <wx/image.h>

#include <string>

class wxWindow;

// The client area of window as the screen shows it (wxClientDC into a wxBitmap). Also saved as
// "<Suite>.<Test>-<name>.png" in the test program's screenshot folder, for a look by eye. Paint first (pumpUntil).
wxImage takeScreenshot(wxWindow* pWindow, const std::string& name);
// The folder the screenshots go to.
std::string screenshotFolder();

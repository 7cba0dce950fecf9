#pragma once

#include <wx/string.h>

// The arguments the help menu's commands pass on, without a window.

// The log folder as the desktop opener's one argument: dataDir (ending in a separator) + "logs", with "./" before a
// relative path so that the opener never takes it for an option.
wxString logsFolderForOpener(const wxString& dataDir);
// Where the zip file dialog starts: desktopPath + "/Desktop/", or desktopPath itself when it is the "/tmp/" fallback.
wxString zipDialogStartFolder(const wxString& desktopPath);
// "<base>/GUI_section_<appName>.html".
wxString onlineDocumentationUrl(const wxString& base, const wxString& appName);

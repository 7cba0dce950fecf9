/*
 * Derives three strings from its arguments alone, touching neither disk nor network; a relative
 * "data/" gives the logs folder "./data/logs".
 */
#include "helpCommands.h"

wxString logsFolderForOpener(const wxString& dataDir)
{
    const wxString folder = dataDir + "logs";
    return folder.StartsWith("/") ? folder : "./" + folder;
}

wxString zipDialogStartFolder(const wxString& desktopPath)
{
    return desktopPath == "/tmp/" ? desktopPath : desktopPath + "/Desktop/";
}

wxString onlineDocumentationUrl(const wxString& base, const wxString& appName)
{
    return wxString::Format("%s/GUI_section_%s.html", base, appName);
}

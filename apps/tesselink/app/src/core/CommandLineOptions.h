#pragma once

#include <wx/string.h>

#include <vector>

// What the viewer's key=value arguments ask for; every member holds its default while its option is absent.
struct CommandLineOptions
{
    // -1 keeps the restored value.
    int width = -1;
    int height = -1;
    int xPos = -1;
    int yPos = -1;
    // Pixels; -1 takes the stored or computed width.
    int propGridWidth = -1;
    bool debugInfo = false;
    bool fullTree = false;
    bool invisibleComponents = false;
    bool fullScreen = false;
    int autoSwitchingPeriodMs = 0;
    std::vector<wxString> deviceTokens;
    bool interfaceConfiguration = false;
    bool live = false;
    // 0 not given, 1 show, 2 do not show.
    int quickSetupMode = 0;
    // 1 to 6; the stored counts while not given.
    int displayCountX = 1;
    int displayCountY = 1;
    bool fullDeviceFileAccess = false;
    wxString imageToken;
    wxString processedTokens;
    wxString messages;
};

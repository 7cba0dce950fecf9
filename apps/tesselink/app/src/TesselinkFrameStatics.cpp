// The static data of the main frame, made at program load in this order: the previous application name, the event
// table of MonitorDisplay, the tool-tip texts, the release feed addresses and the application name. (The custom
// event types belong to the core, TesselinkEvents.cpp; the application factory lives with main.)
#include "MonitorDisplay.h"
#include "TesselinkFrame.h"

// The name the viewer had before; its configuration is migrated once.
const wxString TesselinkFrame::s_previousAppName("TesselinkLegacy");

// clang-format off
wxBEGIN_EVENT_TABLE(MonitorDisplay, wxFrame)
    EVT_CLOSE(MonitorDisplay::OnClose)
wxEND_EVENT_TABLE()
    // clang-format on

    const wxString TesselinkFrame::s_WhiteBalanceToolTip("Performs a white balance calibration using the highest "
                                                         "possible bit depth of the device. This process might take "
                                                         "a few seconds.");
const wxString TesselinkFrame::s_WizardsToolTip(
    "Opens a wizard for the configuration of certain properties(Will become enabled if a property supporting a wizard "
    "gets selected)");

// TESSELINK_RELEASE_FEED_URL: the endpoint of the release feed, a CMake cache value that the configure step accepts
// only as https.
const wxString TesselinkFrame::s_updateInformationMaintenanceURL(wxString::Format("%s/Torvane_-_Driver_releases.xml",
                                                                                  TESSELINK_RELEASE_FEED_URL));
const wxString TesselinkFrame::s_updateInformationURL(wxString::Format("%s/Torvane_-_Driver_releases_maintained.xml",
                                                                       TESSELINK_RELEASE_FEED_URL));

const wxString TesselinkFrame::s_appName("Tesselink");

#pragma once

#include <wx/string.h>

#include <map>
#include <vector>

// What the updates dialog says about what the update check found. Versions compare as VersionNumbers.
struct UpdatesInformationTexts
{
    // The newest version is above the current one.
    bool isNewer = false;
    wxString heading;
    // The newest version, or the current one when the newest is lower.
    wxString versionLine;
    // "(current version is …)"; empty unless newer.
    wxString currentVersionLine;
    // The release date, or "Not yet released" when the newest version is lower than the current one.
    wxString dateLine;
    // "Furthermore, …" or "However, following driver(s) … not up to date:"; empty without outdated drivers.
    wxString driversHeading;
    // "<name>(Version <version>)" per outdated driver, in name order.
    std::vector<wxString> driverLines;
    // "&Go To Download Page" is offered: a newer release or outdated drivers.
    bool hasDownloadButton = false;
};

// outdatedDrivers: driver name to its version text.
UpdatesInformationTexts updatesInformationTexts(const std::map<wxString, wxString>& outdatedDrivers,
                                                const wxString& currentVersion, const wxString& newestVersion,
                                                const wxString& releaseDate);

// The installer file of the driver's package for the newest version, such as "VexlorRiruvur-x86_64-3.8.0.exe";
// empty for a driver without a package.
wxString driverPackageFileName(const wxString& driverName, const wxString& newestVersion, bool is64Bit);

#pragma once

#include <wx/string.h>

#include <map>
#include <vector>

// The maker's product download page, which "&Go To Download Page" opens.
inline constexpr const char* kUpdateDownloadPage = "https://www.kestrow.example/downloads";

// What the update check reads from the release feed, an RSS text, with regular expressions. An item the feed lacks
// stays empty.
struct UpdateFeedItems
{
    // major.minor.patch from "<title>Vexlor Diridor release x.y.z</title>".
    wxString newestVersion;
    // "Mon, 03 Jun 2024" from <lastBuildDate>.
    wxString releaseDate;
    // The ';'-separated names between <affectedPackages> and the first </affectedPackages>; empty names kept.
    std::vector<wxString> affectedPackages;
    // The text behind the first "</p><br><br>" up to the first "]]", without "<br>".
    wxString whatsNew;
};

UpdateFeedItems extractUpdateFeedItems(const wxString& text);

// The message of the "Connection Error!" box for a response that cannot be evaluated, or empty for a usable one.
// hasXmlRoot: the text parsed as an XML document with a root element.
wxString updateCheckConnectionError(const wxString& text, bool hasXmlRoot);

// The version text cut before its last '.' ("2.5.1.310" -> "2.5.1"); a text without '.' stays whole.
wxString versionWithoutBuild(const wxString& version);

struct InstalledDriver
{
    wxString name;
    // As the driver's "Version" property reads.
    wxString version;
};

// The drivers older than installedVersion (major.minor.patch), build numbers cut off, by name with their cut
// version; with affected packages only those named exactly by one of them. The first of two equal names counts.
std::map<wxString, wxString> outdatedUpdateDrivers(const std::vector<InstalledDriver>& drivers,
                                                   const wxString& installedVersion,
                                                   const std::vector<wxString>& affectedPackages);

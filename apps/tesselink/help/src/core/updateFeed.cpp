/*
 * Evaluates the response of the update check, without windows or network access.
 * updateCheckConnectionError sorts out unusable responses, extractUpdateFeedItems cuts the wanted
 * items from the text, and outdatedUpdateDrivers compares installed drivers, narrowed by package
 * names such as those found in the feed. The feed is searched by pattern and not as an XML tree,
 * so its tags must be spelled exactly as the patterns have them.
 */
#include "updateFeed.h"

#include "VersionNumbers.h"
#include "usageHelp.h"

#include <wx/regex.h>
#include <wx/tokenzr.h>

#include <algorithm>

namespace {

constexpr const char* kUpdateFeedWhatsNewMarker = "</p><br><br>";
constexpr const char* kUpdateFeedPackagesOpen = "<affectedPackages>";
constexpr const char* kUpdateFeedPackagesClose = "</affectedPackages>";

// The leftmost match of pattern in text (the longest there), or empty.
wxString updateFeedMatch(const wxString& pattern, const wxString& text)
{
    wxRegEx expression(pattern);
    if (!expression.IsValid() || !expression.Matches(text))
        return wxString();
    return expression.GetMatch(text);
}

std::vector<wxString> updateFeedPackages(const wxString& text)
{
    // The greedy match runs to the last closing tag; the find below then cuts at the first one.
    const wxString outer =
        updateFeedMatch(wxString::Format("%s.*%s", kUpdateFeedPackagesOpen, kUpdateFeedPackagesClose), text);
    if (outer.empty() ||
        !wxRegEx(wxString::Format("%s(.*)%s", kUpdateFeedPackagesOpen, kUpdateFeedPackagesClose)).Matches(outer))
        return {};
    const size_t openLength = wxStrlen(kUpdateFeedPackagesOpen);
    const size_t close = outer.find(kUpdateFeedPackagesClose, openLength);
    // Up to the tag itself: one character shorter would cut the last name of a list that does not end in ';'.
    const wxString list = outer.substr(openLength, close - openLength);
    std::vector<wxString> packages;
    // With ';' the tokenizer returns empty names between separators but none behind the last:
    // "A;;B;" gives "A", "" and "B".
    wxStringTokenizer tokenizer(list, ";");
    while (tokenizer.HasMoreTokens())
        packages.push_back(tokenizer.GetNextToken());
    return packages;
}

wxString updateFeedWhatsNew(const wxString& text)
{
    const long markerLength = static_cast<long>(wxStrlen(kUpdateFeedWhatsNewMarker));
    const long marker = text.Find(kUpdateFeedWhatsNewMarker);
    const long end = text.Find("]]");
    const long start = marker + markerLength;
    if (start > static_cast<long>(text.length()))
        return wxString();
    // For "x</p><br><br>New<br>]]" marker is 1, start 13 and end 20, so 7 characters are taken and
    // "New" remains.
    const long length = end - marker - markerLength;
    wxString whatsNew = length < 0 ? text.Mid(start) : text.Mid(start, length);
    whatsNew.Replace("<br>", "");
    return whatsNew;
}

} // namespace

UpdateFeedItems extractUpdateFeedItems(const wxString& text)
{
    UpdateFeedItems items;
    // Narrowing to the title first keeps version-like numbers elsewhere in the feed from being
    // taken; without such a title newestVersion stays empty.
    const wxString title = updateFeedMatch(
        wxString::Format("<title>%s release [0-9]*\\.[0-9]*\\.[0-9]*</title>", kAboutProductName), text);
    items.newestVersion = updateFeedMatch("[0-9]*\\.[0-9]*\\.[0-9]*", title);
    const wxString buildDate = updateFeedMatch("<lastBuildDate>.*</lastBuildDate>", text);
    items.releaseDate = updateFeedMatch("[A-Z][a-z][a-z], [0-3][0-9] [A-Z][a-z][a-z] 2[0-9][0-9][0-9]", buildDate);
    items.affectedPackages = updateFeedPackages(text);
    items.whatsNew = updateFeedWhatsNew(text);
    return items;
}

wxString updateCheckConnectionError(const wxString& text, bool hasXmlRoot)
{
    const wxString start =
        wxString::Format("An error occurred while trying to contact the %s update server", kAboutMakerName);
    if (text.empty())
        return start + ":\nServer not reachable!";
    // A failed download arrives as ordinary text, told from a body by its prefix.
    if (text.StartsWith("wxURL Error:") || !hasXmlRoot)
        return start + wxString::Format(". The response was unexpected:\n%s\n", text);
    return wxString();
}

wxString versionWithoutBuild(const wxString& version)
{
    // Searches from the end. A three-part "2.5.1" would become "2.5", so the text has to carry a
    // build number.
    const int lastDot = version.Find('.', true);
    return lastDot == wxNOT_FOUND ? version : version.Left(static_cast<size_t>(lastDot));
}

std::map<wxString, wxString> outdatedUpdateDrivers(const std::vector<InstalledDriver>& drivers,
                                                   const wxString& installedVersion,
                                                   const std::vector<wxString>& affectedPackages)
{
    const VersionNumbers installed = VersionFromString(installedVersion);
    std::map<wxString, wxString> outdated;
    for (const InstalledDriver& driver : drivers) {
        const wxString version = versionWithoutBuild(driver.version);
        if (!(VersionFromString(version) < installed))
            continue;
        // An empty package list means no restriction, not that no driver is affected.
        if (!affectedPackages.empty() &&
            std::find(affectedPackages.begin(), affectedPackages.end(), driver.name) == affectedPackages.end())
            continue;
        outdated.emplace(driver.name, version);
    }
    return outdated;
}

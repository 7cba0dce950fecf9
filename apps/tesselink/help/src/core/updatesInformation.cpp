/*
 * Words the result of an update check as ready-made texts and names the installer file for a
 * driver. updatesInformationTexts parses both versions once and picks its lines by comparing them;
 * driverPackageFileName looks the driver up in a fixed table. Neither opens windows or touches
 * files.
 */
#include "updatesInformation.h"

#include "VersionNumbers.h"

namespace {

constexpr const char* kProductName = "Vexlor Diridor";

// Driver name to the name of the package that installs it.
const std::map<wxString, wxString>& driverPackages()
{
    // Built on the first call and kept until exit, so references and iterators into it stay valid.
    static const std::map<wxString, wxString> packages = {
        {"zvArdex", "VexlorRiruvur"}, {"Pondrelfg", "Ferrun_Pondrel"}, {"trevant", "VexlorRiruvur"},
        {"zvBrontalfg", "zvBrontal"}, {"Veskelfg", "Veskel_Murrin"},   {"virelo", "VexlorRiruvur"}};
    return packages;
}

} // namespace

UpdatesInformationTexts updatesInformationTexts(const std::map<wxString, wxString>& outdatedDrivers,
                                                const wxString& currentVersion, const wxString& newestVersion,
                                                const wxString& releaseDate)
{
    const VersionNumbers current = VersionFromString(currentVersion);
    const VersionNumbers newest = VersionFromString(newestVersion);
    UpdatesInformationTexts texts;
    texts.isNewer = newest > current;
    texts.heading = wxString::Format(texts.isNewer ? "A newer %s version is available:"
                                                   : "The newest %s version is already installed on your system:",
                                     kProductName);
    // Equal versions take the newest here and releaseDate below. With 3.8.0 installed and 3.7.2
    // offered, 3.8.0 is shown with "Not yet released".
    texts.versionLine = newest >= current ? newestVersion : currentVersion;
    if (texts.isNewer)
        texts.currentVersionLine = wxString::Format("(current version is %s)", currentVersion);
    texts.dateLine = newest < current ? wxString("Not yet released") : releaseDate;
    if (!outdatedDrivers.empty()) {
        // The second argument carries the plural and the verb: one driver gives "driver is", two
        // give "drivers are".
        texts.driversHeading =
            wxString::Format("%s, following driver%s not up to date:", texts.isNewer ? "Furthermore" : "However",
                             outdatedDrivers.size() == 1 ? " is" : "s are");
        for (const auto& [name, version] : outdatedDrivers)
            texts.driverLines.push_back(wxString::Format("%s(Version %s)", name, version));
    }
    texts.hasDownloadButton = texts.isNewer || !outdatedDrivers.empty();
    return texts;
}

wxString driverPackageFileName(const wxString& driverName, const wxString& newestVersion, bool is64Bit)
{
    const auto package = driverPackages().find(driverName);
    if (package == driverPackages().end())
        return wxString();
    // The extension depends on the package, not the driver: "trevant" leads to an .exe, while
    // "zvBrontalfg" for 32 bit and 3.8.0 gives "zvBrontal-x86-3.8.0.msi".
    const wxString extension = package->second.Contains("VexlorRiruvur") ? ".exe" : ".msi";
    return package->second + "-x86" + (is64Bit ? "_64" : "") + "-" + newestVersion + extension;
}

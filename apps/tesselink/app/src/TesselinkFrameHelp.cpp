// The help menu.
#include "TesselinkFrame.h"

#include "AboutDialog.h"
#include "DevicePropertyHandler.h"
#include "FindFeatureDlg.h"
#include "PropData.h"
#include "Seams.h"
#include "UpdatesInformationDlg.h"
#include "WebTextRequest.h"
#include "commonTextStyle.h"
#include "helpCommands.h"
#include "updateFeed.h"
#include "usageHelp.h"

#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/menuitem.h>
#include <wx/progdlg.h>
#include <wx/propgrid/manager.h>
#include <wx/settings.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <map>
#include <string>
#include <vector>

void TesselinkFrame::OnHelp_FindFeature(wxCommandEvent&)
{
    // Both the grid manager and its current page may be absent; without a page there is nothing to
    // search.
    wxPropertyGridPage* const pPage = m_pPropGridManager != nullptr ? m_pPropGridManager->GetCurrentPage() : nullptr;
    if (pPage == nullptr)
        return;
    std::map<wxString, PropData*> features;
    for (wxPropertyGridIterator it = pPage->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it) {
        // The client data is expected to be a PropData, which the cast does not verify. Entries
        // without it are skipped. The map borrows the pointers, so the properties must outlive the
        // modal dialog. If a name occurs twice, emplace keeps the first.
        auto* const pItem = static_cast<PropData*>((*it)->GetClientData());
        if (pItem != nullptr)
            features.emplace((*it)->GetName(), pItem);
    }
    const bool isInvisibleShown =
        m_pDevicePropertyHandler && (m_pDevicePropertyHandler->GetDisplayFlags() & dfDisplayInvisibleComponents) != 0;
    FindFeatureDlg dialog(this, features, m_isFindFeatureMatchCase, isInvisibleShown);
    dialog.ShowModal();
    // Read back after the dialog has closed, whichever way that happened, so the next search
    // starts with the same match case setting.
    m_isFindFeatureMatchCase = dialog.GetMatchCase();
}

void TesselinkFrame::OnHelp_CheckForUpdatesNow(wxCommandEvent&)
{
    CheckForUpdates();
}

// Fetches the feed into m_updateCheckText behind a progress dialog and hands over to
// ParseDownloadedFileContent, which reads that member. The text is cleared first so that a failed
// download cannot be mistaken for an earlier answer.
void TesselinkFrame::CheckForUpdates()
{
    constexpr int kProgressRange = 5000;
    m_updateCheckText.clear();
    {
        // The enclosing block ends the life of the application-modal progress dialog before the
        // parsing step opens dialogs of its own.
        wxProgressDialog progress("Checking For New Releases",
                                  wxString::Format("Contacting %s Servers...", kAboutMakerName), kProgressRange, this,
                                  wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
        const std::unique_ptr<WebTextRequest> pRequest = createWebTextRequest(
            m_isMaintenanceFeedSelected ? s_updateInformationMaintenanceURL : s_updateInformationURL);
        // The callback keeps the window responsive while the request is pending. Pulse shows
        // activity without a percentage, as the duration is not known.
        m_updateCheckText = fetchUpdateCheckText(pRequest.get(), Seams::clock(), [&progress] {
            wxYieldIfNeeded();
            progress.Pulse();
        });
        // Reaching the maximum is what makes a dialog with wxPD_AUTO_HIDE disappear; without it
        // the pulsing bar would never count as complete.
        progress.Update(kProgressRange);
    }
    ParseDownloadedFileContent();
}

Vexlor::acquire::Component TesselinkFrame::GetDriversIterator() const
{
    namespace va = Vexlor::acquire;
    // The drivers' list lies beside the device list; a device's entry leads there.
    const va::DeviceManager manager;
    // With no device there is no entry to start from, so the result is invalid even if drivers are
    // installed. Callers have to test it before use.
    if (manager.deviceCount() == 0 || manager[0] == nullptr)
        return va::Component();
    const va::Component deviceList = va::Component(manager[0]->hDev()).parent();
    // The parent of a device entry is the device list, and the walk begins at that list's first
    // sibling, so "Drivers" is found whether it lies before or after it.
    for (va::Component entry = deviceList.firstSibling(); entry.isValid(); ++entry)
        if (entry.name() == "Drivers")
            return entry;
    return va::Component();
}

namespace {

// Name and "Version" of every entry of the drivers' list; entries without a version are left out.
std::vector<InstalledDriver> installedDriversOf(const Vexlor::acquire::Component& drivers)
{
    namespace va = Vexlor::acquire;
    std::vector<InstalledDriver> installed;
    if (!drivers.isValid())
        return installed;
    for (va::Component entry = drivers.firstChild(); entry.isValid(); ++entry) {
        // The locator is rooted at the single driver entry, so "Version" is looked up there and
        // not in a neighbouring driver.
        const va::ComponentLocator locator(entry.hObj(), "");
        va::PropertyS version;
        locator.bindComponent(version, "Version");
        if (!version.isValid())
            continue;
        installed.push_back({wxString::FromUTF8(entry.name()), wxString::FromUTF8(version.readS())});
    }
    return installed;
}

} // namespace

void TesselinkFrame::ParseDownloadedFileContent()
{
    // Silences wxWidgets log output until the function returns, as loading a broken feed would
    // otherwise raise messages beside the connection error shown below.
    const wxLogNull noLog;
    wxStringInputStream input(m_updateCheckText);
    wxXmlDocument document;
    // The XML is loaded only to learn whether the answer is well formed; the items are later taken
    // from the text itself. An HTML error page that does not parse thus ends as a connection
    // error.
    const bool hasXmlRoot = !m_updateCheckText.empty() && document.Load(input) && document.GetRoot() != nullptr;
    const wxString error = updateCheckConnectionError(m_updateCheckText, hasXmlRoot);
    if (!error.empty()) {
        Seams::prompt().message(error, "Connection Error!", wxOK | wxICON_ERROR, this);
        return;
    }
    const UpdateFeedItems items = extractUpdateFeedItems(m_updateCheckText);
    const wxString installedVersion = versionWithoutBuild(TESSELINK_VERSION);
    // Declared outside the try block so that it is still there, and empty, if the driver walk
    // throws. The dialog then opens without outdated drivers but with the release information.
    std::map<wxString, wxString> outdated;
    try {
        // Keeps the device manager's lists alive while they are walked.
        const Vexlor::acquire::DeviceManager manager;
        // A source set in the member replaces the walk through the device manager, which allows
        // the driver list to be supplied from elsewhere.
        const std::vector<InstalledDriver> drivers =
            m_installedDriversSource ? m_installedDriversSource() : installedDriversOf(GetDriversIterator());
        outdated = outdatedUpdateDrivers(drivers, installedVersion, items.affectedPackages);
    } catch (const Vexlor::acquire::VexlorRiruvurException& e) {
        WriteErrorMessage(wxString::Format(
            "%s(%d): Internal error: %s(%s) while trying to check the installed drivers.\n", __func__, __LINE__,
            wxString::FromUTF8(e.getErrorString()), wxString::FromUTF8(e.getErrorCodeAsString())));
    }

    auto* const pDialog =
        new UpdatesInformationDlg(this, "Update Info", outdated, installedVersion, items.newestVersion,
                                  items.releaseDate, items.whatsNew, m_pMIHelpAutoCheckForUpdatesWeekly->IsChecked());
    // Installer packages are never offered (the dialog does not end with wxID_SETUP): nothing downloaded is run.
    if (pDialog->ShowModal() == wxID_OK) {
        std::string launchError;
        if (Seams::launcher().launch({"xdg-open", kUpdateDownloadPage}, launchError) < 0)
            WriteErrorMessage(wxString::Format("%s: cannot open '%s': %s\n", __func__, kUpdateDownloadPage,
                                               wxString::FromUTF8(launchError)));
    }
    // The weekly choice is taken over for every way of closing the dialog, not just OK. It must be
    // read before Destroy, after which the pointer may no longer be used.
    m_pMIHelpAutoCheckForUpdatesWeekly->Check(pDialog->IsAutoCheckForUpdatesWeekly());
    pDialog->Destroy();

    m_newestVXLAVersionAvailable = items.newestVersion;
    // The flag chooses the feed in CheckForUpdates and flips after each completed pass. Starting
    // from false, the first check uses the standard feed and the next one the maintenance feed. A
    // connection error returns earlier and leaves the flag alone, so the same feed is tried again.
    if (m_isMaintenanceFeedSelected) {
        m_isMaintenanceFeedSelected = false;
    } else {
        m_isMaintenanceFeedSelected = true;
        m_isUpdateCheckSucceeded = true;
    }
}

void TesselinkFrame::OnHelp_SaveLogFilesAsZip(wxCommandEvent&)
{
    wxString dataDir;
    if (!CheckedGetVXLADataDir(dataDir))
        return;
    const wxString path =
        Seams::prompt().file("Select a location", zipDialogStartFolder(GetDesktopPath()), "zvAllLogs.zip",
                             "ZIP files (*.zip)|*.zip", wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
    // An empty path means the file dialog was cancelled. The folder name is appended without a
    // separator, so the data directory must already end with one.
    if (!path.empty())
        CreateLogZipFile(dataDir + "logs/", path);
}

void TesselinkFrame::OnHelp_OpenLogFilesFolder(wxCommandEvent&)
{
    wxString dataDir;
    if (!CheckedGetVXLADataDir(dataDir))
        return;
    // One argument, no shell: blanks and a leading '-' in the path stay the path's. A failed start is not reported.
    std::string error;
    Seams::launcher().launch({"xdg-open", std::string(logsFolderForOpener(dataDir).utf8_str())}, error);
}

void TesselinkFrame::OnHelp_OnlineDocumentation(wxCommandEvent&)
{
    std::string error;
    // The address is passed as a single argument. The result and the error text are ignored, so a
    // failed start has no visible effect here.
    Seams::launcher().launch(
        {"xdg-open", std::string(onlineDocumentationUrl(TESSELINK_DOCUMENTATION_URL, s_appName).utf8_str())}, error);
}

void TesselinkFrame::FillAboutDialogInformation(AboutDialogInformation& info)
{
    info.appName = s_appName;
    info.briefDescription =
        wxString::Format("Configuration tool for %s imaging and image capture devices", kAboutMakerName);
    info.yearOfInitialRelease = 2005;
    info.addIconInfo = true;
    info.addFFmpegInfo = true;
    // The styles are prepared once before the loop and follow the log window; body text instead
    // uses just the system's button text colour.
    const wxTextAttr headingStyle = GetCommonTextStyle(true, true, m_pLogWindow);
    const wxTextAttr subHeadingStyle = GetCommonTextStyle(false, true, m_pLogWindow);
    const wxTextAttr termStyle = GetCommonTextStyle(true, false, m_pLogWindow);
    const wxTextAttr plainStyle = GetCommonTextStyle(false, false, m_pLogWindow);
    for (const UsageHint& hint : usageGuideEntries(s_appName)) {
        switch (hint.style) {
        case UsageHintStyle::heading:
            info.usageHints.emplace_back(hint.text, headingStyle);
            break;
        case UsageHintStyle::subHeading:
            info.usageHints.emplace_back(hint.text, subHeadingStyle);
            break;
        case UsageHintStyle::term:
            info.usageHints.emplace_back(hint.text, termStyle);
            break;
        case UsageHintStyle::plain:
            info.usageHints.emplace_back(hint.text, plainStyle);
            break;
        case UsageHintStyle::body:
            info.usageHints.emplace_back(hint.text, wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
            break;
        }
    }
    for (const AboutTableRow& row : keyboardShortcutRows())
        info.keyboardShortcuts.push_back(row);
    for (const AboutTableRow& row : commandLineOptionRows(s_appName))
        info.availableCommandLineOptions.push_back(row);
}

void TesselinkFrame::OnHelp_About(wxCommandEvent&)
{
    // The information lives on the stack, so it must be filled completely before the display call
    // and is gone once this handler returns.
    AboutDialogInformation info(this);
    FillAboutDialogInformation(info);
    DisplayCommonAboutDialog(info);
}

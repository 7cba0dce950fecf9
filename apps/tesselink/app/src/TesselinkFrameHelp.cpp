// The help menu.
#include "TesselinkFrame.h"

#include "AboutDialog.h"
#include "commonTextStyle.h"
#include "usageHelp.h"

#include <wx/settings.h>

void TesselinkFrame::OnHelp_FindFeature(wxCommandEvent&) {}

void TesselinkFrame::OnHelp_CheckForUpdatesNow(wxCommandEvent&) {}

void TesselinkFrame::OnHelp_SaveLogFilesAsZip(wxCommandEvent&) {}

void TesselinkFrame::OnHelp_OpenLogFilesFolder(wxCommandEvent&) {}

void TesselinkFrame::OnHelp_OnlineDocumentation(wxCommandEvent&) {}

void TesselinkFrame::FillAboutDialogInformation(AboutDialogInformation& info)
{
    info.appName = s_appName;
    info.briefDescription =
        wxString::Format("Configuration tool for %s imaging and image capture devices", kAboutMakerName);
    info.yearOfInitialRelease = 2005;
    info.addIconInfo = true;
    info.addFFmpegInfo = true;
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
    AboutDialogInformation info(this);
    FillAboutDialogInformation(info);
    DisplayCommonAboutDialog(info);
}

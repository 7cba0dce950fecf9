#pragma once

#include <wx/icon.h>
#include <wx/string.h>
#include <wx/textctrl.h>

#include <utility>
#include <vector>

class wxDialog;
class wxNotebook;
class wxSizer;
class wxTopLevelWindow;
class wxWindow;

// What the about box shows of one program; the caller fills it and keeps it alive during DisplayCommonAboutDialog.
struct AboutDialogInformation
{
    // The icon and the parent from the window.
    explicit AboutDialogInformation(wxTopLevelWindow* pParent);

    wxIcon icon;
    // Not owned.
    wxWindow* pParent;
    wxString appName;
    wxString briefDescription;
    unsigned int yearOfInitialRelease = 2005;
    // Each text with its own line feeds; shown one after the other.
    std::vector<std::pair<wxString, wxTextAttr>> usageHints;
    // Shortcut, command.
    std::vector<std::pair<wxString, wxString>> keyboardShortcuts;
    // Option, description.
    std::vector<std::pair<wxString, wxString>> availableCommandLineOptions;
    bool addIconInfo = false;
    bool addExpatInfo = false;
    bool addFFmpegInfo = false;
};

// The documentation's base address, without a final '/' (a build setting, https only).
wxString aboutDocumentationBase();
// The program's version: four dot-separated numbers.
wxString aboutProgramVersion();

// Builds the about box (hidden; the caller owns it until it calls Destroy). Links open through the process launcher
// as {"xdg-open", url}.
wxDialog* CreateCommonAboutDialog(const AboutDialogInformation& info);
// Builds the about box, shows it modally and destroys it once closed. GUI thread.
void DisplayCommonAboutDialog(const AboutDialogInformation& info);

// The rows of the about box: each appends one centred row of texts and links to sizer.
void AddDocumentationLink(wxWindow* pParent, wxSizer* pSizer, const wxString& appName);
void AddSupportInfo(wxWindow* pParent, wxSizer* pSizer);
void AddwxWidgetsInfo(wxWindow* pParent, wxSizer* pSizer);
void AddIconInfo(wxWindow* pParent, wxSizer* pSizer);
void AddSourceInfo(wxWindow* pParent, wxSizer* pSizer);
// A two-column report list page with the rows in order, each column as wide as its widest entry.
void AddListControlToAboutNotebook(wxNotebook* pNotebook, const wxString& pageTitle, bool select,
                                   const wxString& column0Title, const wxString& column1Title,
                                   const std::vector<std::pair<wxString, wxString>>& rows);

/*
 * Builds a program's about box as one wxDialog and runs it modally. CreateCommonAboutDialog stacks
 * header lines, rows of text and links, a notebook and an OK button in one vertical sizer, in the
 * order in which the code adds them. A row is first collected as a vector of finished controls and
 * then handed to addAboutRow, which measures them and decides where the lines break. The controls
 * are children of the dialog or of its notebook, so destroying the dialog frees them too. A click
 * on a link goes through openAboutLink to the process launcher.
 */
#include "AboutDialog.h"

#include "Seams.h"
#include "usageHelp.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include <string>

namespace {

constexpr int kAboutRowBorderPx = 2;
// Room left at the sides of a row broken into lines.
constexpr int kAboutRowMarginPx = 16;
constexpr int kAboutButtonBorderPx = 6;
constexpr int kAboutNotebookGapPx = 8;
// Any count well above the number of lines in the hints will do, since scrolling up ends at the
// first line.
constexpr int kAboutScrollToStartLines = 65536;
// The height equals that of the opening size, so the dialog can be narrowed to 720 pixels but not
// made lower than it opens.
const wxSize kAboutMinimumSize(720, 500);
// The width also feeds the line breaking in addAboutRow, so changing it moves the breaks in the
// rows.
const wxSize kAboutSize(800, 500);
const wxSize kAboutListInitialSize(200, 60);

const char* const kAboutWxWidgetsSite = "https://www.wxwidgets.org";
const char* const kAboutFFmpegSite = "https://ffmpeg.org";

// Opens the link's target in the desktop's browser; the toolkit's own handler would start a browser itself.
void openAboutLink(wxHyperlinkEvent& event)
{
    // A null result only leaves the error message without a parent window; the link is launched
    // all the same.
    wxWindow* const pLink = dynamic_cast<wxWindow*>(event.GetEventObject());
    const std::string url = event.GetURL().utf8_string();
    std::string error;
    // Only a negative result is reported to the user, with the text the launcher left in error.
    if (Seams::launcher().launch({"xdg-open", url}, error) < 0)
        Seams::prompt().message(
            wxString::Format("Cannot open '%s': %s", wxString::FromUTF8(url), wxString::FromUTF8(error)), "Error",
            wxOK | wxICON_ERROR, pLink != nullptr ? wxGetTopLevelParent(pLink) : nullptr);
}

// The texts and links of one row, side by side in their order.
using AboutRowItems = std::vector<wxWindow*>;

// The control becomes a child of pParent at once but gets its place only when addAboutRow puts it
// into a sizer, so each collected row has to be passed on to that function.
void addAboutText(wxWindow* pParent, AboutRowItems& row, const wxString& text)
{
    row.push_back(new wxStaticText(pParent, wxID_ANY, text));
}

void addAboutLink(wxWindow* pParent, AboutRowItems& row, const wxString& label, const wxString& url)
{
    auto* pLink = new wxHyperlinkCtrl(pParent, wxID_ANY, label, url);
    // The handler does not skip the event, which tells the control that the click is dealt with
    // and keeps it from launching a browser as well.
    pLink->Bind(wxEVT_HYPERLINK, openAboutLink);
    row.push_back(pLink);
}

// Appends the row centred; a row wider than the dialog's opening width goes on as many centred lines as it needs,
// broken between its items, so that no text is cut off at the default size.
void addAboutRow(wxSizer* pSizer, const AboutRowItems& row)
{
    // The border counts on both sides: 800 - 2 * 2 - 16 = 780 pixels for the items of one line.
    const int maxLineWidth = kAboutSize.GetWidth() - 2 * kAboutRowBorderPx - kAboutRowMarginPx;
    auto* pRow = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* pLine = nullptr;
    int lineWidth = 0;
    for (wxWindow* pItem : row) {
        const int width = pItem->GetBestSize().GetWidth();
        // Items of 300, 400 and 200 pixels give two lines: 300 + 400 = 700 fits, 700 + 200 = 900
        // exceeds 780, so the third item opens a new line. An item wider than 780 is not split but
        // gets a line to itself, unless items without width stand before it. The breaks are fixed
        // here; resizing the dialog does not move them.
        if (pLine == nullptr || (lineWidth > 0 && lineWidth + width > maxLineWidth)) {
            pLine = new wxBoxSizer(wxHORIZONTAL);
            pRow->Add(pLine, wxSizerFlags().CentreHorizontal());
            lineWidth = 0;
        }
        pLine->Add(pItem);
        lineWidth += width;
    }
    pSizer->Add(pRow, wxSizerFlags().CentreHorizontal().Border(wxALL, kAboutRowBorderPx));
}

void addAboutHeaderLine(wxWindow* pParent, wxSizer* pSizer, const wxString& text)
{
    pSizer->Add(new wxStaticText(pParent, wxID_ANY, text),
                wxSizerFlags().CentreHorizontal().Border(wxALL, kAboutRowBorderPx));
}

// Fills one read-only rich text control with all hints, each in its own style, and adds it as the
// page shown first. The control is a child of the notebook, as wxNotebook requires of its pages.
void addUsageHintsPage(wxNotebook* pNotebook, const std::vector<std::pair<wxString, wxTextAttr>>& usageHints)
{
    auto* pText = new wxTextCtrl(pNotebook, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH | wxBORDER_NONE);
    for (const auto& [text, style] : usageHints) {
        // The end before appending is the start of the new text. With 120 characters present and
        // 30 appended, the style covers positions 120 to 150 and leaves the earlier hints as they
        // are.
        const long start = pText->GetLastPosition();
        pText->AppendText(text);
        pText->SetStyle(start, pText->GetLastPosition(), style);
        pText->ScrollLines(1);
        pText->ShowPosition(pText->GetLastPosition());
    }
    // Appending has moved the view to the end, so it is brought back for the reader to begin at
    // the first hint.
    pText->ScrollLines(-kAboutScrollToStartLines);
    pText->SetInsertionPoint(0);
    pText->ShowPosition(0);
    pNotebook->AddPage(pText, "Usage Hints", true);
}

} // namespace

// Without a window the icon stays empty and the dialog gets no parent.
AboutDialogInformation::AboutDialogInformation(wxTopLevelWindow* pParentWindow)
    : icon(pParentWindow != nullptr ? pParentWindow->GetIcon() : wxIcon()), pParent(pParentWindow)
{
}

wxString aboutDocumentationBase()
{
    return TESSELINK_DOCUMENTATION_URL;
}

wxString aboutProgramVersion()
{
    return TESSELINK_VERSION;
}

void AddDocumentationLink(wxWindow* pParent, wxSizer* pSizer, const wxString& appName)
{
    AboutRowItems row;
    addAboutText(pParent, row, "Online Documentation: ");
    addAboutLink(pParent, row, appName, documentationAddress(aboutDocumentationBase(), appName));
    addAboutRow(pSizer, row);
}

void AddSupportInfo(wxWindow* pParent, wxSizer* pSizer)
{
    AboutRowItems row;
    addAboutText(pParent, row, "Support contact: ");
    addAboutLink(pParent, row, kAboutSupportAddress, kAboutSupportAddress);
    addAboutRow(pSizer, row);
}

void AddwxWidgetsInfo(wxWindow* pParent, wxSizer* pSizer)
{
    AboutRowItems row;
    addAboutText(pParent, row, "This tool has been written using ");
    addAboutLink(pParent, row, "wxWidgets", kAboutWxWidgetsSite);
    // These macros come from the wxWidgets headers used at build time, so the row names that
    // version and not the one of a library loaded at run time.
    addAboutText(
        pParent, row,
        wxString::Format(" %d.%d.%d.%d.", wxMAJOR_VERSION, wxMINOR_VERSION, wxRELEASE_NUMBER, wxSUBRELEASE_NUMBER));
    addAboutRow(pSizer, row);
}

void AddIconInfo(wxWindow* pParent, wxSizer* pSizer)
{
    AboutRowItems row;
    addAboutText(pParent, row, "This tool uses modified icons downloaded from here ");
    addAboutLink(pParent, row, "Tango Desktop Project", "https://tango.freedesktop.org");
    addAboutText(pParent, row, " and here ");
    addAboutLink(pParent, row, "Open Icon Library", "https://sourceforge.net/projects/openiconlibrary");
    addAboutText(pParent, row, ". The ");
    addAboutLink(pParent, row, "Tango", "https://tango.freedesktop.org/Tango_Icon_Library");
    addAboutText(pParent, row, " icons are published under ");
    addAboutLink(pParent, row, "Public Domain", "https://creativecommons.org/publicdomain/mark/1.0");
    addAboutRow(pSizer, row);
}

void AddSourceInfo(wxWindow* pParent, wxSizer* pSizer)
{
    AboutRowItems row;
    addAboutText(pParent, row, "The complete source code belonging to this application can be obtained by contacting ");
    addAboutLink(pParent, row, kAboutMakerName, kAboutMakerSite);
    addAboutRow(pSizer, row);
}

void AddListControlToAboutNotebook(wxNotebook* pNotebook, const wxString& pageTitle, bool select,
                                   const wxString& column0Title, const wxString& column1Title,
                                   const std::vector<std::pair<wxString, wxString>>& rows)
{
    // A small initial size: a list asks for room for all its rows otherwise, and the notebook, whose pages share
    // its height, would not fit the dialog.
    auto* pList = new wxListCtrl(pNotebook, wxID_ANY, wxDefaultPosition, kAboutListInitialSize,
                                 wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_NONE);
    pList->InsertColumn(0, column0Title);
    pList->InsertColumn(1, column1Title);
    long index = 0;
    for (const auto& [first, second] : rows) {
        // The index returned by InsertItem addresses the row for its second column; the first
        // column is filled by the insertion itself.
        const long item = pList->InsertItem(index++, first);
        pList->SetItem(item, 1, second);
    }
    // wxLIST_AUTOSIZE measures the entries present at the time of the call, so the widths are set
    // after the last row is in.
    pList->SetColumnWidth(0, wxLIST_AUTOSIZE);
    pList->SetColumnWidth(1, wxLIST_AUTOSIZE);
    pNotebook->AddPage(pList, pageTitle, select);
}

wxDialog* CreateCommonAboutDialog(const AboutDialogInformation& info)
{
    auto* pDialog =
        new wxDialog(info.pParent, wxID_ANY, wxString::Format("About %s", info.appName), wxDefaultPosition,
                     wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX);
    pDialog->SetIcon(info.icon);
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    addAboutHeaderLine(pDialog, pSizer, info.briefDescription);
    addAboutHeaderLine(pDialog, pSizer, rightsNotice(info.yearOfInitialRelease));
    addAboutHeaderLine(pDialog, pSizer, wxString::Format("Version %s", aboutProgramVersion()));
    AddDocumentationLink(pDialog, pSizer, info.appName);
    AddSupportInfo(pDialog, pSizer);
    AddwxWidgetsInfo(pDialog, pSizer);
    // The next three parts are off by default and appear only when the program asks for them; the
    // sections around them are shown for each program.
    if (info.addIconInfo)
        AddIconInfo(pDialog, pSizer);
    if (info.addExpatInfo)
        addAboutHeaderLine(
            pDialog, pSizer,
            wxString::Format("The XML parser wrapper class used internally was written by %s.", kAboutMakerName));
    if (info.addFFmpegInfo) {
        // With three items the row can break only before or after the link, never within one of
        // the two texts.
        AboutRowItems row;
        addAboutText(pDialog, row,
                     "The video recording functionality of this application was implemented using libraries from the ");
        addAboutLink(pDialog, row, "FFmpeg", kAboutFFmpegSite);
        addAboutText(pDialog, row,
                     " project under the LGPLv2.1. These libraries are not part of this application and must be "
                     "installed separately.");
        addAboutRow(pSizer, row);
    }
    AddSourceInfo(pDialog, pSizer);
    pSizer->AddSpacer(kAboutNotebookGapPx);

    // The usage hints page is added even when there are no hints. The two list pages are left out
    // when empty, and they pass false for select so that the hints stay in front.
    auto* pNotebook = new wxNotebook(pDialog, wxID_ANY);
    addUsageHintsPage(pNotebook, info.usageHints);
    if (!info.keyboardShortcuts.empty())
        AddListControlToAboutNotebook(pNotebook, "Keyboard Shortcuts", false, "Shortcut", "Command",
                                      info.keyboardShortcuts);
    if (!info.availableCommandLineOptions.empty())
        AddListControlToAboutNotebook(pNotebook, "Available Command-Line Options", false, "Command", "Description",
                                      info.availableCommandLineOptions);
    // This is the only item with a proportion, so the notebook takes the extra height when the
    // dialog grows while the rows and the button keep theirs.
    pSizer->Add(pNotebook, wxSizerFlags(5).Expand());

    pSizer->AddSpacer(kAboutNotebookGapPx);
    // wxDialog itself handles a button with the id wxID_OK by ending the modal loop, so no handler
    // is bound. SetDefault lets the Enter key trigger it.
    auto* pOK = new wxButton(pDialog, wxID_OK, "OK");
    pOK->SetDefault();
    pSizer->Add(pOK, wxSizerFlags().Right().Border(wxALL, kAboutButtonBorderPx));

    // The dialog takes ownership of the sizer, which does not have to be deleted. It is set before
    // the size so that the size change lays out the controls.
    pDialog->SetSizer(pSizer);
    pDialog->SetMinSize(kAboutMinimumSize);
    pDialog->SetSize(kAboutSize);
    return pDialog;
}

void DisplayCommonAboutDialog(const AboutDialogInformation& info)
{
    wxDialog* const pDialog = CreateCommonAboutDialog(info);
    pDialog->ShowModal();
    // A top-level window goes through Destroy instead of delete, because events may still be
    // pending for it.
    pDialog->Destroy();
}

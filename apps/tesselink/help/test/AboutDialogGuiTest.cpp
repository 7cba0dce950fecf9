// The about box: the record the main frame fills, the dialog built from it, its pages, its links and Help -> About.
#include "AboutDialog.h"
#include "ClippedWindows.h"
#include "EventPump.h"
#include "ModalDialog.h"
#include "PixelProbes.h"
#include "RecordingProcessLauncher.h"
#include "Screenshot.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "usageHelp.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace va = Vexlor::acquire;

// The windows below the sizer, in layout order, with their labels joined.
void collectAboutRowWindows(const wxSizer* pSizer, std::string& row, std::vector<wxWindow*>& windows)
{
    // Walks nested sizers to any depth but keeps appending to the same row and window list, so a
    // line wrapped over several sizers still reads as one row. Spacers are neither sizer nor
    // window and add nothing; the spaces seen in a joined row therefore come from the labels
    // themselves.
    for (const wxSizerItem* pItem : pSizer->GetChildren()) {
        if (pItem->IsSizer()) {
            collectAboutRowWindows(pItem->GetSizer(), row, windows);
        } else if (pItem->IsWindow()) {
            windows.push_back(pItem->GetWindow());
            row += pItem->GetWindow()->GetLabel().utf8_string();
        }
    }
}

// The windows of the dialog's sizer, in layout order; a row of texts and links (however many lines it takes) is one
// entry of its labels joined.
void collectAboutRows(const wxSizer* pSizer, std::vector<std::string>& rows, std::vector<wxWindow*>& windows)
{
    // Sorts the top level of the dialog: a text placed directly in the sizer is a row of its own,
    // and a nested sizer gives exactly one row, even when that row turns out empty.
    for (const wxSizerItem* pItem : pSizer->GetChildren()) {
        if (pItem->IsWindow()) {
            windows.push_back(pItem->GetWindow());
            // Other windows placed directly here, such as the notebook and the OK button, are
            // listed in windows but give no row, which keeps the row indices free of them.
            if (dynamic_cast<wxStaticText*>(pItem->GetWindow()) != nullptr)
                rows.push_back(pItem->GetWindow()->GetLabel().utf8_string());
        } else if (pItem->IsSizer()) {
            std::string row;
            collectAboutRowWindows(pItem->GetSizer(), row, windows);
            rows.push_back(row);
        }
    }
}

// The two lists do not run in parallel: one row may stand for several windows, and some windows
// have no row, so an index into one must not be used for the other. The window pointers are not
// owned and hold only as long as the dialog lives.
struct AboutDialogLayout
{
    std::vector<std::string> rows;
    std::vector<wxWindow*> windows;
};

// The dialog must already have its sizer, because the walk starts there and does not test for
// null.
AboutDialogLayout aboutLayoutOf(const wxDialog& dialog)
{
    AboutDialogLayout layout;
    collectAboutRows(dialog.GetSizer(), layout.rows, layout.windows);
    return layout;
}

// Looks at direct children only and returns the first one of type T or of a class derived from it.
// Null means there is none, so callers assert on the result before using it.
template <typename T> T* aboutChildOf(const wxWindow& window)
{
    for (wxWindow* pChild : window.GetChildren())
        if (auto* pTyped = dynamic_cast<T*>(pChild))
            return pTyped;
    return nullptr;
}

// The label has to match in full, including case, and the link has to be a direct child of the
// dialog. With several links of the same label the first child wins.
wxHyperlinkCtrl* aboutLinkLabelled(const wxDialog& dialog, const wxString& label)
{
    for (wxWindow* pChild : dialog.GetChildren())
        if (auto* pLink = dynamic_cast<wxHyperlinkCtrl*>(pChild); pLink != nullptr && pLink->GetLabel() == label)
            return pLink;
    // Records the failure without leaving the test, which also makes it usable in a function that
    // returns a value; the caller still receives null.
    ADD_FAILURE() << "no link '" << label << "'";
    return nullptr;
}

std::vector<std::string> aboutPageTitles(const wxNotebook& notebook)
{
    std::vector<std::string> titles;
    for (size_t i = 0; i < notebook.GetPageCount(); ++i)
        titles.push_back(notebook.GetPageText(i).utf8_string());
    return titles;
}

// Gives each case the suite's main frame and a launcher that records what the dialog starts, so
// link targets can be compared as argument lists.
class AboutDialogTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = suiteFrame();
        m_launcherScope.emplace(m_launcher);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the launcher scope ends before the base class tears down.
        m_launcherScope.reset();
        TesselinkGuiTest::TearDown();
    }

    // Builds a record in the two steps the first case checks separately: the constructor takes
    // parent, icon and year from the frame, then the frame adds texts, tables and flags. Each call
    // starts from a fresh record.
    AboutDialogInformation filledInformation()
    {
        AboutDialogInformation info(m_pFrame);
        m_pFrame->FillAboutDialogInformation(info);
        return info;
    }
    // The dialog shown (not modal) and painted, owned by the test.
    std::unique_ptr<wxDialog, void (*)(wxDialog*)> shownDialog(const AboutDialogInformation& info)
    {
        // wxWidgets wants top-level windows removed with Destroy(), which defers the deletion
        // until pending events are handled, hence the custom deleter. The pointer takes ownership
        // before the dialog is shown, so it is also cleaned up if painting throws.
        std::unique_ptr<wxDialog, void (*)(wxDialog*)> pDialog(CreateCommonAboutDialog(info),
                                                               [](wxDialog* p) { p->Destroy(); });
        showAndPaint(pDialog.get());
        return pDialog;
    }

    TesselinkFrame* m_pFrame = nullptr;
    RecordingProcessLauncher m_launcher;
    // Declared after m_launcher so that it is destroyed first and never outlives the launcher it
    // refers to. It is optional because the scope begins in SetUp, not at construction.
    std::optional<ScopedLauncher> m_launcherScope;
};

TEST_F(AboutDialogTest, RecordFromTheFrameThenFilledByTheViewer)
{
    // First stage: what the constructor alone provides. Name, guide and tables must still be empty
    // here, which shows that they come from the fill step below.
    const AboutDialogInformation made(m_pFrame);
    EXPECT_EQ(made.pParent, m_pFrame);
    EXPECT_TRUE(made.icon.IsOk());
    EXPECT_EQ(made.icon.GetWidth(), m_pFrame->GetIcon().GetWidth());
    EXPECT_EQ(made.yearOfInitialRelease, 2005u);
    EXPECT_TRUE(made.appName.empty());
    EXPECT_TRUE(made.usageHints.empty());
    EXPECT_TRUE(made.keyboardShortcuts.empty());
    EXPECT_TRUE(made.availableCommandLineOptions.empty());
    EXPECT_FALSE(made.addIconInfo || made.addExpatInfo || made.addFFmpegInfo);

    const AboutDialogInformation info = filledInformation();
    EXPECT_EQ(info.appName, "Tesselink");
    EXPECT_EQ(info.briefDescription, "Configuration tool for Kestrow imaging and image capture devices");
    EXPECT_EQ(info.yearOfInitialRelease, 2005u);
    EXPECT_TRUE(info.addIconInfo);
    EXPECT_TRUE(info.addFFmpegInfo);
    EXPECT_FALSE(info.addExpatInfo);
    EXPECT_EQ(info.keyboardShortcuts, keyboardShortcutRows());
    EXPECT_EQ(info.availableCommandLineOptions, commandLineOptionRows("Tesselink"));
    const std::vector<UsageHint> guide = usageGuideEntries("Tesselink");
    // Fatal on purpose: the loop indexes both lists with the same i, and a shorter record would be
    // read past its end.
    ASSERT_EQ(info.usageHints.size(), guide.size());
    const wxColour bodyColour = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    for (size_t i = 0; i < guide.size(); ++i) {
        const auto& [text, style] = info.usageHints[i];
        SCOPED_TRACE(text.utf8_string());
        EXPECT_EQ(text, guide[i].text);
        EXPECT_FALSE(style.HasBackgroundColour());
        if (guide[i].style == UsageHintStyle::body) {
            // Equality, not a bit test: a body entry may carry the text colour and nothing else,
            // so a font set on it fails as well.
            EXPECT_EQ(style.GetFlags(), wxTEXT_ATTR_TEXT_COLOUR);
            EXPECT_EQ(style.GetTextColour(), bodyColour);
            continue;
        }
        EXPECT_FALSE(style.HasTextColour());
        // Clears all font bits and expects nothing to remain, so colours, alignment or other
        // attributes on a font-only entry are caught.
        EXPECT_EQ(style.GetFlags() & ~wxTEXT_ATTR_FONT, 0) << style.GetFlags();
        EXPECT_EQ(style.GetFontSize(), 10);
        // Heading is bold and underlined, subHeading only underlined, term only bold, plain
        // neither. A term is thus expected with weight 700 and no underline, a plain entry with
        // 400 and no underline.
        const bool isBold = guide[i].style == UsageHintStyle::heading || guide[i].style == UsageHintStyle::term;
        const bool isUnderlined =
            guide[i].style == UsageHintStyle::heading || guide[i].style == UsageHintStyle::subHeading;
        EXPECT_EQ(style.GetFontWeight(), isBold ? 700 : 400);
        EXPECT_EQ(style.GetFontUnderlined(), isUnderlined);
    }
}

// The usage guide's texts and style flags, for comparing two records.
std::vector<std::string> aboutContentOf(const AboutDialogInformation& info)
{
    // Flattens the record into strings so that two records compare with one EXPECT_EQ and a
    // mismatch prints readable entries. Name, description and both tables are included; of a style
    // only the flags and the font weight are, so a change in size or colour value alone would not
    // show.
    std::vector<std::string> content = {info.appName.utf8_string(), info.briefDescription.utf8_string()};
    for (const auto& [text, style] : info.usageHints)
        content.push_back(text.utf8_string() + "|" + std::to_string(style.GetFlags()) + "|" +
                          std::to_string(style.GetFontWeight()));
    for (const auto& [first, second] : info.keyboardShortcuts)
        content.push_back(first.utf8_string() + "|" + second.utf8_string());
    for (const auto& [first, second] : info.availableCommandLineOptions)
        content.push_back(first.utf8_string() + "|" + second.utf8_string());
    return content;
}

TEST_F(AboutDialogTest, SameContentTwiceWithAndWithoutAnOpenDevice)
{
    const std::vector<std::string> first = aboutContentOf(filledInformation());
    // A second fill of a new record must give the same list; entries piling up between calls would
    // make it longer.
    EXPECT_EQ(aboutContentOf(filledInformation()), first);
    va::DeviceManager manager;
    va::Device* const pDevice = manager.getDevice(va::dmdsmSerial, "VD000001");
    ASSERT_NE(pDevice, nullptr);
    pDevice->open();
    // Not fatal, so a mismatch still lets the test go on to close the device.
    EXPECT_EQ(aboutContentOf(filledInformation()), first);
    // The suite's frame keeps the device manager open: the next case finds the camera closed.
    DMR_CloseDevice(pDevice->hDrv(), pDevice->hDev());
}

// Ties the shortcut table to the real menu, so a key changed in one place but not in the other is
// noticed.
TEST_F(AboutDialogTest, ShortcutKeysAreTheMenuKeys)
{
    const std::vector<AboutTableRow> rows = keyboardShortcutRows();
    wxMenuBar* const pMenuBar = m_pFrame->GetMenuBar();
    ASSERT_NE(pMenuBar, nullptr);
    wxMenuItem* const pCheckNow = pMenuBar->FindItem(miHelp_CheckForUpdatesNow);
    ASSERT_NE(pCheckNow, nullptr);
    // A menu item's label holds its key after a tab, so "Text\tAlt+Ctrl+A" becomes "ALT+CTRL+A",
    // the table's spelling. Indices 8 and 9 are positions in keyboardShortcutRows(): a row
    // inserted before them means adapting both numbers.
    EXPECT_EQ(pCheckNow->GetItemLabel().AfterFirst('\t').Upper(), rows[8].first);
    wxMenuItem* pWeekly = nullptr;
    // The weekly entry is found by its text in the menu that also holds the check-now entry.
    // GetItemLabelText() leaves out mnemonics and the key, so a changed shortcut does not hide the
    // item from this search.
    for (wxMenuItem* pItem : pCheckNow->GetMenu()->GetMenuItems())
        if (pItem->GetItemLabelText() == "Auto-Check For Updates Every Week...")
            pWeekly = pItem;
    ASSERT_NE(pWeekly, nullptr);
    EXPECT_EQ(pWeekly->GetItemLabel().AfterFirst('\t').Upper(), rows[9].first);
}

// Derives from the plain GUI fixture, not from AboutDialogTest, because each case needs its own
// frame created with the option on its command line.
class AboutOptionSpellings : public TesselinkGuiTest, public ::testing::WithParamInterface<const char*>
{
};

// The option as the table names it reaches the frame's displays.
TEST_P(AboutOptionSpellings, TwoDisplayColumns)
{
    TesselinkFrame* const pFrame = createFrame({"Tesselink", GetParam()});
    TesselinkFrameTestAccess access(*pFrame);
    EXPECT_EQ(access.displayCountX(), 2);
    // Two columns giving two displays means that the option left the rows at one.
    EXPECT_EQ(access.displays().size(), 2u);
}

// The long name, the long name in lower case and the short name must all have the same effect.
INSTANTIATE_TEST_SUITE_P(Names, AboutOptionSpellings, ::testing::Values("displayCountX=2", "displaycountx=2", "dcx=2"));

TEST_F(AboutDialogTest, RowsInOrderSizesAndDefaultButton)
{
    const AboutDialogInformation info = filledInformation();
    const auto pDialog = shownDialog(info);
    EXPECT_EQ(pDialog->GetTitle(), "About Tesselink");
    EXPECT_EQ(pDialog->GetMinSize(), wxSize(720, 500));
    EXPECT_EQ(pDialog->GetSize(), wxSize(800, 500));
    EXPECT_TRUE(pDialog->HasFlag(wxRESIZE_BORDER));
    // Built from the macros of the wxWidgets headers the test is compiled with, so the expected
    // text follows a toolkit update.
    const std::string toolkit =
        wxString::Format("This tool has been written using wxWidgets %d.%d.%d.%d.", wxMAJOR_VERSION, wxMINOR_VERSION,
                         wxRELEASE_NUMBER, wxSUBRELEASE_NUMBER)
            .utf8_string();
    // Each entry is one row with the labels of its texts and links joined, so a missing space
    // between a text and a link shows up as a difference.
    const std::vector<std::string> expected = {
        "Configuration tool for Kestrow imaging and image capture devices",
        wxString::Format("Copyright (C) 2005-%u Kestrow", kAboutRightsFinalYear).utf8_string(),
        "Version " + aboutProgramVersion().utf8_string(),
        "Online Documentation: Tesselink",
        std::string("Support contact: ") + kAboutSupportAddress,
        toolkit,
        "This tool uses modified icons downloaded from here Tango Desktop Project and here Open Icon Library. The "
        "Tango icons are published under Public Domain",
        "The video recording functionality of this application was implemented using libraries from the FFmpeg "
        "project under the LGPLv2.1. These libraries are not part of this application and must be installed "
        "separately.",
        "The complete source code belonging to this application can be obtained by contacting Kestrow",
    };
    const AboutDialogLayout layout = aboutLayoutOf(*pDialog);
    EXPECT_EQ(layout.rows, expected);
    // Three dots mean a version of four parts, in the form 1.2.3.4.
    EXPECT_EQ(wxString(aboutProgramVersion()).Freq('.'), 3);
    // The comparison above would accept any toolkit version, since both sides can follow the
    // headers; this line pins the 3.2 series. The at() call throws instead of reading past the end
    // if rows are missing, because the comparison does not stop the test.
    EXPECT_NE(layout.rows.at(5).find(" 3.2."), std::string::npos) << layout.rows.at(5);
    auto* const pOK = dynamic_cast<wxButton*>(pDialog->FindWindow(wxID_OK));
    ASSERT_NE(pOK, nullptr);
    EXPECT_EQ(pOK->GetLabel(), "OK");
    EXPECT_EQ(pDialog->GetDefaultItem(), pOK);
    // The button closes the layout. As no "OK" appears among the rows, it also has to sit directly
    // in the dialog's sizer.
    EXPECT_EQ(layout.windows.back(), pOK);
}

TEST_F(AboutDialogTest, OptionalRowsFollowTheirFlags)
{
    AboutDialogInformation info(m_pFrame);
    info.appName = "Tesselink";
    info.addExpatInfo = true;
    const auto pDialog = shownDialog(info);
    const std::vector<std::string> rows = aboutLayoutOf(*pDialog).rows;
    // The full dialog has nine rows. Without the icon and FFmpeg rows but with the XML parser row
    // that makes 9 - 2 + 1 = 8. The documentation row stays at index 3, so the description keeps
    // its row even though it is not set here.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[3], "Online Documentation: Tesselink");
    // rfind with start position 0 can match only at the beginning, so this is a prefix test that
    // leaves the version open.
    EXPECT_EQ(rows[5].rfind("This tool has been written using ", 0), 0u);
    EXPECT_EQ(rows[6], "The XML parser wrapper class used internally was written by Kestrow.");
    EXPECT_EQ(rows[7].rfind("The complete source code", 0), 0u);
}

// One record variant: which tables are filled and which page titles must follow, in tab order. The
// name becomes part of the test's name.
struct AboutNotebookCase
{
    const char* name;
    bool hasShortcuts;
    bool hasOptions;
    std::vector<std::string> pages;
};

class AboutNotebookPages : public AboutDialogTest, public ::testing::WithParamInterface<AboutNotebookCase>
{
};

TEST_P(AboutNotebookPages, OnlyThePagesWithRows)
{
    // The usage hints are left empty in every case: their page must be there regardless, as an
    // empty read-only text, while the table pages depend on having rows.
    AboutDialogInformation info(m_pFrame);
    info.appName = "Tesselink";
    if (GetParam().hasShortcuts)
        info.keyboardShortcuts = keyboardShortcutRows();
    if (GetParam().hasOptions)
        info.availableCommandLineOptions = commandLineOptionRows("Tesselink");
    const auto pDialog = shownDialog(info);
    auto* const pNotebook = aboutChildOf<wxNotebook>(*pDialog);
    ASSERT_NE(pNotebook, nullptr);
    EXPECT_EQ(aboutPageTitles(*pNotebook), GetParam().pages);
    EXPECT_EQ(pNotebook->GetSelection(), 0);
    auto* const pHints = dynamic_cast<wxTextCtrl*>(pNotebook->GetPage(0));
    ASSERT_NE(pHints, nullptr);
    EXPECT_TRUE(pHints->IsEmpty());
    EXPECT_FALSE(pHints->IsEditable());
}

// The last argument names the cases after their name field instead of a running number. GoogleTest
// requires such names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Records, AboutNotebookPages,
    ::testing::Values(AboutNotebookCase{"allEmpty", false, false, {"Usage Hints"}},
                      AboutNotebookCase{"optionsOnly", false, true, {"Usage Hints", "Available Command-Line Options"}},
                      AboutNotebookCase{
                          "both", true, true, {"Usage Hints", "Keyboard Shortcuts", "Available Command-Line Options"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AboutDialogTest, TablesKeepTheirOrderAndFitTheirWidestEntry)
{
    const AboutDialogInformation info = filledInformation();
    const auto pDialog = shownDialog(info);
    auto* const pNotebook = aboutChildOf<wxNotebook>(*pDialog);
    ASSERT_NE(pNotebook, nullptr);
    ASSERT_EQ(pNotebook->GetPageCount(), 3u);
    // rows is a reference into info, so the record has to outlive the table cases.
    struct TableCase
    {
        size_t page;
        const char* columns[2];
        const std::vector<std::pair<wxString, wxString>>& rows;
    };
    // Page 0 is the guide; the numbers 1 and 2 hold only because both tables are filled, which the
    // page count above confirms.
    const TableCase tables[] = {{1, {"Shortcut", "Command"}, info.keyboardShortcuts},
                                {2, {"Command", "Description"}, info.availableCommandLineOptions}};
    for (const TableCase& table : tables) {
        auto* const pList = dynamic_cast<wxListCtrl*>(pNotebook->GetPage(table.page));
        ASSERT_NE(pList, nullptr);
        ASSERT_EQ(pList->GetColumnCount(), 2);
        wxListItem column;
        // GetColumn() fills in just the fields named by the mask; without the text bit the title
        // would not be fetched.
        column.SetMask(wxLIST_MASK_TEXT);
        for (int c = 0; c < 2; ++c) {
            pList->GetColumn(c, column);
            EXPECT_EQ(column.GetText(), table.columns[c]);
        }
        ASSERT_EQ(pList->GetItemCount(), static_cast<int>(table.rows.size()));
        // Widths are measured with the list's own font, over the data rows and not the column
        // titles. They serve as lower bounds, since a column may add margins around its text.
        int widest[2] = {0, 0};
        for (size_t i = 0; i < table.rows.size(); ++i) {
            EXPECT_EQ(pList->GetItemText(static_cast<long>(i), 0), table.rows[i].first);
            EXPECT_EQ(pList->GetItemText(static_cast<long>(i), 1), table.rows[i].second);
            widest[0] = std::max(widest[0], pList->GetTextExtent(table.rows[i].first).GetWidth());
            widest[1] = std::max(widest[1], pList->GetTextExtent(table.rows[i].second).GetWidth());
        }
        EXPECT_GE(pList->GetColumnWidth(0), widest[0]) << table.columns[0];
        EXPECT_GE(pList->GetColumnWidth(1), widest[1]) << table.columns[1];
    }
}

TEST_F(AboutDialogTest, LinksOpenThroughTheLauncher)
{
    const AboutDialogInformation info = filledInformation();
    const auto pDialog = shownDialog(info);
    const std::string documentation = (aboutDocumentationBase() + "/GUI_section_Tesselink.html").utf8_string();
    EXPECT_EQ(documentation.rfind("https://", 0), 0u);
    // This one link goes through a real mouse click, covering the way from the window to the
    // launcher; the remaining links get their event directly.
    clickWithMouse(aboutLinkLabelled(*pDialog, "Tesselink"));
    // The click is handled by the event loop, so the launch has to be waited for.
    ASSERT_TRUE(pumpUntil([&] { return !m_launcher.launches().empty(); }));
    EXPECT_EQ(m_launcher.launches().back(), (std::vector<std::string>{"xdg-open", documentation}));

    const std::pair<const char*, std::string> links[] = {{kAboutSupportAddress, kAboutSupportAddress},
                                                         {"wxWidgets", "https://www.wxwidgets.org"},
                                                         {"FFmpeg", "https://ffmpeg.org"},
                                                         {"Kestrow", kAboutMakerSite}};
    for (const auto& [label, target] : links) {
        wxHyperlinkCtrl* const pLink = aboutLinkLabelled(*pDialog, label);
        ASSERT_NE(pLink, nullptr);
        EXPECT_EQ(pLink->GetURL(), target);
        // ProcessEvent() runs the handlers before it returns, so the launch can be checked on the
        // next line without pumping events.
        wxHyperlinkEvent click(pLink, pLink->GetId(), pLink->GetURL());
        pLink->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(m_launcher.launches().back(), (std::vector<std::string>{"xdg-open", target})) << label;
    }
    // One mouse click plus four events make five launches: every link opens its target once and no
    // second handler opens it again.
    EXPECT_EQ(m_launcher.launches().size(), 5u);
}

TEST_F(AboutDialogTest, EverythingInsideTheWindowAndTheGuideShownFromItsStart)
{
    const AboutDialogInformation info = filledInformation();
    const auto pDialog = shownDialog(info);
    auto* const pNotebook = aboutChildOf<wxNotebook>(*pDialog);
    ASSERT_NE(pNotebook, nullptr);
    auto* const pHints = dynamic_cast<wxTextCtrl*>(pNotebook->GetPage(0));
    ASSERT_NE(pHints, nullptr);
    EXPECT_EQ(pHints->GetValue().Left(25), "Using the property grid:\n");
    // The first heading with its line feed is 25 characters long, so a hit position from 0 to 24
    // near the top left corner means the guide is scrolled to its start. A guide left at its end
    // would report a far higher position. It is polled because the control may need further events
    // to settle.
    ASSERT_TRUE(pumpUntil([&] {
        long position = -1;
        return pHints->HitTest(wxPoint(10, 5), &position) != wxTE_HT_UNKNOWN && position >= 0 && position < 25;
    })) << "the guide does not show its first heading at the top";
    pumpPending();
    const wxImage shot = takeScreenshot(pDialog.get(), "about");
    EXPECT_EQ(clippedWindows(pDialog.get()), std::vector<std::string>());
    const wxRect hints = rectIn(pHints, pDialog.get());
    // HitTest() only proves the scroll position. Counting text-coloured pixels in the top 20 pixel
    // rows shows that the line was actually drawn.
    EXPECT_GT(countPixels(shot, wxRect(hints.x, hints.y, hints.width, 20),
                          wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT), 60),
              20)
        << "no text in the first line of the guide";
    // Covers the texts and links inside nested rows too. Rectangles are taken relative to the
    // dialog, and Contains() demands that the whole window lies within the client area.
    for (const wxWindow* pWindow : aboutLayoutOf(*pDialog).windows) {
        const wxRect rect = rectIn(pWindow, pDialog.get());
        EXPECT_TRUE(wxRect(wxPoint(0, 0), pDialog->GetClientSize()).Contains(rect))
            << pWindow->GetClassInfo()->GetClassName() << " '" << pWindow->GetLabel() << "'";
    }
}

TEST_F(AboutDialogTest, HelpAboutShowsTheDialogModallyUntilOK)
{
    bool wasShown = false;
    // Has to be queued before the menu event is sent: ProcessEvent() below does not return while
    // the dialog is modal, so this code runs from within the dialog's own event loop.
    m_pFrame->CallAfter([&] {
        wxDialog* pAbout = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            // The title alone is not enough, as the dialog may exist before it is modal and
            // visible; pressing OK that early would not end the modal loop.
            for (wxWindow* pWindow : wxTopLevelWindows)
                if (auto* pDialog = dynamic_cast<wxDialog*>(pWindow); pDialog != nullptr &&
                                                                      pDialog->GetTitle() == "About Tesselink" &&
                                                                      pDialog->IsModal() && pDialog->IsShownOnScreen())
                    pAbout = pDialog;
            return pAbout != nullptr;
        }));
        if (pAbout == nullptr)
            return;
        wasShown = true;
        auto* const pNotebook = aboutChildOf<wxNotebook>(*pAbout);
        // Deliberately not an ASSERT: leaving the lambda here would skip the click on OK, and the
        // modal loop would keep the test waiting.
        EXPECT_NE(pNotebook, nullptr);
        if (pNotebook != nullptr) {
            EXPECT_EQ(aboutPageTitles(*pNotebook).size(), 3u);
        }
        clickButton(pAbout->FindWindow(wxID_OK));
    });
    wxCommandEvent about(wxEVT_MENU, wxID_ABOUT);
    m_pFrame->GetEventHandler()->ProcessEvent(about);
    EXPECT_TRUE(wasShown);
    // Lets a deferred deletion of the dialog finish before the top-level windows are searched for
    // it.
    pumpPending();
    for (wxWindow* pWindow : wxTopLevelWindows)
        EXPECT_NE(pWindow->GetLabel(), "About Tesselink");
    // Showing and closing the box must not start any program; only links do.
    EXPECT_TRUE(m_launcher.launches().empty());
}

} // namespace

// The "Update Info" dialog of the update check, with the maps and texts a check would hand it, shown modally from a
// frame.
#include "ClippedWindows.h"
#include "EventPump.h"
#include "ModalDialog.h"
#include "PixelProbes.h"
#include "Screenshot.h"
#include "TesselinkGuiTest.h"
#include "UpdatesInformationDlg.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

namespace {

// Compared exactly with the foreground colour of each driver line, and searched for as painted
// pixels in the screenshot test.
const wxColour kDriverLineColour(119, 194, 214);
// Holds a single line feed, so "second entry" lies on row 1, counted from 0, only while the text
// control leaves the long first entry unwrapped.
const char* const kWhatsNew = "- Version 2.6.0 brings a faster display conversion for every pixel format of the "
                              "cameras, without breaking any line of this rather long first entry\n- second entry";

// The windows the dialog's sizers hold, in layout order.
void collectInLayoutOrder(const wxSizer* pSizer, std::vector<wxWindow*>& windows)
{
    // A nested sizer is expanded at its own position, which keeps the order of the list equal to
    // the order on screen. Spacers are neither window nor sizer and drop out. A window's own
    // children are not visited.
    for (const wxSizerItem* pItem : pSizer->GetChildren()) {
        if (pItem->IsWindow())
            windows.push_back(pItem->GetWindow());
        else if (pItem->IsSizer())
            collectInLayoutOrder(pItem->GetSizer(), windows);
    }
}

// Relies on the dialog's first child being the panel that carries the top sizer. A window that is
// created but put in no sizer does not appear in the result.
std::vector<wxWindow*> windowsInLayoutOrder(const wxDialog& dialog)
{
    std::vector<wxWindow*> windows;
    const wxWindow* const pPanel = dialog.GetChildren().front();
    collectInLayoutOrder(pPanel->GetSizer(), windows);
    return windows;
}

// The cast accepts derived classes too, so T = wxControl yields texts, buttons and check boxes in
// one list, still in layout order.
template <typename T> std::vector<T*> windowsOfClass(const wxDialog& dialog)
{
    std::vector<T*> found;
    for (wxWindow* pWindow : windowsInLayoutOrder(dialog))
        if (auto* pTyped = dynamic_cast<T*>(pWindow))
            found.push_back(pTyped);
    return found;
}

// UTF-8 strings let a whole list be compared in one step and printed readably when it differs.
std::vector<std::string> labelsOf(const std::vector<wxStaticText*>& texts)
{
    std::vector<std::string> labels;
    for (const wxStaticText* pText : texts)
        labels.push_back(pText->GetLabel().utf8_string());
    return labels;
}

// Returns the first match in layout order. The label must match completely, so "2.6.0" does not
// find "(current version is 2.5.1)" or a driver line. A miss records a failure that does not end
// the test by itself, and yields null.
wxStaticText* textLabelled(const wxDialog& dialog, const wxString& label)
{
    for (wxStaticText* pText : windowsOfClass<wxStaticText>(dialog))
        if (pText->GetLabel() == label)
            return pText;
    ADD_FAILURE() << "no text '" << label << "'";
    return nullptr;
}

// One outcome of an update check and what the dialog has to make of it. The texts are the complete
// list of static texts in layout order, so an extra or missing line fails the case as well.
struct DialogCase
{
    // Becomes the last part of the test's name, so it has to be unique among the cases and made of
    // letters and digits.
    const char* name;
    // Outdated driver to its version. The map sorts by name, so drivers given as virelo, trevant
    // are expected as trevant, virelo.
    std::map<wxString, wxString> drivers;
    // The newest version the check found. It is weighed against the installed version 2.5.1, which
    // makeDialog fixes.
    const char* newest;
    std::vector<std::string> texts;
    // Labels of the check box and the buttons together, in layout order.
    std::vector<std::string> buttons;
    // The version line is blue and bold.
    bool isNewer;
};

class UpdatesInformationDlgTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        // The base class prepares first, since the frame created next is already a window of the
        // test.
        TesselinkGuiTest::SetUp();
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "Parent", wxPoint(20, 20), wxSize(300, 200));
        showAndPaint(m_pFrame);
    }

    // Title, installed version, date and news text are the same for every dialog, so a test varies
    // only the drivers, the newest version and the check box. The caller owns the dialog and,
    // holding it in a local variable, destroys it before the parent frame's fixture is torn down.
    std::unique_ptr<UpdatesInformationDlg> makeDialog(const std::map<wxString, wxString>& drivers,
                                                      const wxString& newest, bool autoCheck = true) const
    {
        return std::make_unique<UpdatesInformationDlg>(m_pFrame, "Update Info", drivers, "2.5.1", newest,
                                                       "Tue, 03 Jun 2025", kWhatsNew, autoCheck);
    }

    wxFrame* m_pFrame = nullptr;
};

// WithParamInterface adds the parameter to a fixture that already has a base class without one.
class UpdatesInformationDlgTexts : public UpdatesInformationDlgTest, public ::testing::WithParamInterface<DialogCase>
{
};

// Reads the labels and fonts off the constructed dialog without showing it, so no modal loop has
// to be ended here.
TEST_P(UpdatesInformationDlgTexts, ShowsWhatTheCheckFound)
{
    const auto pDialog = makeDialog(GetParam().drivers, GetParam().newest);
    EXPECT_EQ(pDialog->GetTitle(), "Update Info");
    EXPECT_EQ(labelsOf(windowsOfClass<wxStaticText>(*pDialog)), GetParam().texts);
    std::vector<std::string> buttons;
    // One query for all controls, filtered afterwards, keeps the check box and the buttons in
    // their common order. Two queries by class would lose it. GetLabel keeps the "&" of the
    // mnemonic, hence "&Ok" in the cases.
    for (const wxWindow* pButton : windowsOfClass<wxControl>(*pDialog))
        if (dynamic_cast<const wxButton*>(pButton) != nullptr || dynamic_cast<const wxCheckBox*>(pButton) != nullptr)
            buttons.push_back(pButton->GetLabel().utf8_string());
    EXPECT_EQ(buttons, GetParam().buttons);

    // The second text is the version line.
    const wxStaticText* const pVersion = windowsOfClass<wxStaticText>(*pDialog)[1];
    // Only the blue depends on isNewer; the weight is bold in every case.
    EXPECT_EQ(pVersion->GetForegroundColour() == *wxBLUE, GetParam().isNewer);
    EXPECT_EQ(pVersion->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    for (const auto& [name, version] : GetParam().drivers) {
        // Name and version are joined without a blank: trevant and 2.4.0 give "trevant(Version
        // 2.4.0)".
        const wxStaticText* const pDriver = textLabelled(*pDialog, name + "(Version " + version + ")");
        ASSERT_NE(pDriver, nullptr);
        EXPECT_EQ(pDriver->GetForegroundColour(), kDriverLineColour);
    }
}

// Expected also when the newest version is lower than the installed one or empty, not only when
// both are equal.
const char* const kInstalledHeading = "The newest Vexlor Diridor version is already installed on your system:";
const char* const kNewerHeading = "A newer Vexlor Diridor version is available:";
const char* const kRecommendation = "It is recommended that all installed drivers are of the same version!";
const char* const kAutoCheck = "&Auto-Check For Updates Every Week...";

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdatesInformationDlgTexts,
    ::testing::Values(DialogCase{"EqualNoDrivers",
                                 {},
                                 "2.5.1",
                                 {kInstalledHeading, "2.5.1", "Release date:", "Tue, 03 Jun 2025", "What's new:"},
                                 {kAutoCheck, "&Ok"},
                                 false},
                      DialogCase{"NewestLower",
                                 {},
                                 "2.4.0",
                                 {kInstalledHeading, "2.5.1", "Release date:", "Not yet released", "What's new:"},
                                 {kAutoCheck, "&Ok"},
                                 false},
                      DialogCase{"NewestEmpty",
                                 {},
                                 "",
                                 {kInstalledHeading, "2.5.1", "Release date:", "Not yet released", "What's new:"},
                                 {kAutoCheck, "&Ok"},
                                 false},
                      DialogCase{"NewerOneDriver",
                                 {{"trevant", "2.4.0"}},
                                 "2.6.0",
                                 {kNewerHeading, "2.6.0", "(current version is 2.5.1)", "Release date:",
                                  "Tue, 03 Jun 2025", "Furthermore, following driver is not up to date:",
                                  "trevant(Version 2.4.0)", kRecommendation, "What's new:"},
                                 {kAutoCheck, "&Go To Download Page", "&Ok"},
                                 true},
                      DialogCase{"NotNewerTwoDrivers",
                                 {{"virelo", "2.4.0"}, {"trevant", "2.3.1"}},
                                 "2.5.1",
                                 {kInstalledHeading, "2.5.1", "Release date:", "Tue, 03 Jun 2025",
                                  "However, following drivers are not up to date:", "trevant(Version 2.3.1)",
                                  "virelo(Version 2.4.0)", kRecommendation, "What's new:"},
                                 {kAutoCheck, "&Go To Download Page", "&Ok"},
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// A way to end the dialog and the modal result it has to give.
struct UpdatesEndCase
{
    const char* name;
    // 1 "&Go To Download Page", 2 "&Ok", 0 the close box.
    int buttonId;
    // Both "&Ok" and the close box end in wxID_CANCEL; wxID_OK stands for the way to the download
    // page.
    int result;
};
class UpdatesInformationDlgEnd : public UpdatesInformationDlgTest, public ::testing::WithParamInterface<UpdatesEndCase>
{
};

// No "Update" button, no download: whatever ends the dialog, the result is OK or Cancel and no package was fetched.
TEST_P(UpdatesInformationDlgEnd, EndsWithOkOrCancelOnly)
{
    // A newer version and outdated drivers make the dialog offer the download button, which button
    // id 1 needs; the cases with neither have only "&Ok".
    const auto pDialog = makeDialog({{"trevant", "2.4.0"}, {"zvBrontalfg", "2.3.0"}}, "2.6.0");
    // The action runs while the dialog is modal, and each branch ends it, so that the call can
    // return the result.
    const int result = showModalAndAct(*pDialog, [&] {
        if (GetParam().buttonId == 0)
            requestClose(pDialog.get());
        else
            clickWithMouse(pDialog->FindWindow(GetParam().buttonId));
    });
    EXPECT_EQ(result, GetParam().result);
    EXPECT_NE(result, wxID_SETUP);
    // Still readable after the modal loop, because pDialog keeps the dialog object alive.
    EXPECT_EQ(pDialog->GetDownloadedPackageName(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdatesInformationDlgEnd,
                         ::testing::Values(UpdatesEndCase{"GoToDownloadPage", 1, wxID_OK},
                                           UpdatesEndCase{"Ok", 2, wxID_CANCEL},
                                           UpdatesEndCase{"CloseBox", 0, wxID_CANCEL}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three outdated drivers must not bring a button each: the count stays at two, the download page
// and "&Ok".
TEST_F(UpdatesInformationDlgTest, NoUpdateButtonsOrDownloadNote)
{
    const auto pDialog = makeDialog({{"trevant", "2.4.0"}, {"virelo", "2.4.0"}, {"zvArdex", "1.0.0"}}, "2.6.0");
    int buttons = 0;
    for (const wxWindow* pWindow : windowsInLayoutOrder(*pDialog)) {
        // A wxCheckBox is no wxButton, so the auto-check box is not counted.
        if (dynamic_cast<const wxButton*>(pWindow) != nullptr) {
            ++buttons;
            EXPECT_NE(pWindow->GetLabel(), "Update");
            EXPECT_LT(pWindow->GetId(), 100);
        }
        // Asked of every window in the layout, so neither a text nor a control may carry the note.
        EXPECT_FALSE(pWindow->GetLabel().Contains("Downloads")) << pWindow->GetLabel().utf8_string();
    }
    EXPECT_EQ(buttons, 2);
}

TEST_F(UpdatesInformationDlgTest, BoxStartsAsGivenAndIsReadAfterwards)
{
    // Each starting value gets a fresh dialog, so the second round does not inherit the box
    // toggled in the first.
    for (const bool initial : {true, false}) {
        const auto pDialog = makeDialog({}, "2.5.1", initial);
        auto* pBox = windowsOfClass<wxCheckBox>(*pDialog).front();
        EXPECT_EQ(pBox->GetValue(), initial);
        EXPECT_EQ(pDialog->IsAutoCheckForUpdatesWeekly(), initial);
        const int result = showModalAndAct(*pDialog, [&] {
            clickWithMouse(pBox);
            // The click reaches the box as an event, so its value is awaited before the dialog is
            // closed. Clicking "&Ok" at once could end the dialog with the old value.
            EXPECT_TRUE(pumpUntil([&] { return pBox->GetValue() != initial; }));
            clickWithMouse(pDialog->FindWindow(2));
        });
        EXPECT_EQ(result, wxID_CANCEL);
        // The changed value counts although the result is wxID_CANCEL: a caller has to read the
        // box whatever the result.
        EXPECT_EQ(pDialog->IsAutoCheckForUpdatesWeekly(), !initial);
    }
}

TEST_F(UpdatesInformationDlgTest, SizeFontsAndWhatsNewText)
{
    const auto pDialog = makeDialog({{"trevant", "2.4.0"}}, "2.6.0");
    EXPECT_EQ(pDialog->GetSize().GetWidth(), 640);
    const wxRect screen = wxDisplay(wxDisplay::GetFromWindow(pDialog.get())).GetGeometry();
    const wxRect rect = pDialog->GetRect();
    // The gap on the left may differ from the one on the right by one pixel, as an odd remainder
    // cannot be halved: on a screen 1281 wide, a dialog of 640 leaves 641, which is 320 and 321.
    EXPECT_NEAR(rect.GetLeft() - screen.GetLeft(), screen.GetRight() - rect.GetRight(), 1);
    EXPECT_NEAR(rect.GetTop() - screen.GetTop(), screen.GetBottom() - rect.GetBottom(), 1);

    const wxWindow* const pPanel = pDialog->GetChildren().front();
    // The default font differs between desktops, so the sizes are checked relative to the panel's
    // font: headings and date one point larger, the version line two, the details unchanged.
    const int panelPoints = pPanel->GetFont().GetPointSize();
    EXPECT_EQ(textLabelled(*pDialog, kNewerHeading)->GetFont().GetPointSize(), panelPoints + 1);
    EXPECT_EQ(textLabelled(*pDialog, "Release date:")->GetFont().GetPointSize(), panelPoints + 1);
    EXPECT_EQ(textLabelled(*pDialog, "What's new:")->GetFont().GetPointSize(), panelPoints + 1);
    EXPECT_EQ(textLabelled(*pDialog, kRecommendation)->GetFont().GetPointSize(), panelPoints + 1);
    const wxFont date = textLabelled(*pDialog, "Tue, 03 Jun 2025")->GetFont();
    EXPECT_EQ(date.GetPointSize(), panelPoints + 1);
    EXPECT_EQ(date.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(textLabelled(*pDialog, "2.6.0")->GetFont().GetPointSize(), panelPoints + 2);
    EXPECT_EQ(textLabelled(*pDialog, "(current version is 2.5.1)")->GetFont().GetPointSize(), panelPoints);
    EXPECT_EQ(textLabelled(*pDialog, "trevant(Version 2.4.0)")->GetFont().GetPointSize(), panelPoints);

    auto* pWhatsNew = windowsOfClass<wxTextCtrl>(*pDialog).front();
    EXPECT_EQ(pWhatsNew->GetValue(), kWhatsNew);
    // The caret at 0 means the news is shown from its first entry, not scrolled to its end.
    EXPECT_EQ(pWhatsNew->GetInsertionPoint(), 0);
    EXPECT_FALSE(pWhatsNew->IsEditable());
    EXPECT_TRUE(pWhatsNew->HasFlag(wxHSCROLL));
    EXPECT_EQ(pWhatsNew->GetFont().GetPointSize(), 8);
    EXPECT_EQ(pWhatsNew->GetFont().GetFamily(), wxFONTFAMILY_TELETYPE);
    EXPECT_EQ(pWhatsNew->GetFont().GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_EQ(pWhatsNew->GetFont().GetStyle(), wxFONTSTYLE_NORMAL);
    // Not wrapped: the long first entry stays one line.
    long x = -1;
    long y = -1;
    ASSERT_TRUE(pWhatsNew->PositionToXY(pWhatsNew->GetValue().Find("second entry"), &x, &y));
    EXPECT_EQ(y, 1);
}

// The version in the file name is the newest one handed to the dialog, not the installed 2.5.1. On
// a 64-bit system trevant gives "VexlorRiruvur-x86_64-3.8.0.exe". The extension depends on the
// driver, and an unknown driver gives an empty name.
TEST_F(UpdatesInformationDlgTest, PackageNamesForThisSystem)
{
    const auto pDialog = makeDialog({}, "3.8.0");
    const wxString bits = wxPlatformInfo::Get().GetBitness() == wxBITNESS_64 ? "_64" : "";
    EXPECT_EQ(pDialog->ParseDriverToPackageName("trevant"), "VexlorRiruvur-x86" + bits + "-3.8.0.exe");
    EXPECT_EQ(pDialog->ParseDriverToPackageName("Pondrelfg"), "Ferrun_Pondrel-x86" + bits + "-3.8.0.msi");
    EXPECT_EQ(pDialog->ParseDriverToPackageName("unknown"), "");
}

TEST_F(UpdatesInformationDlgTest, ScreenshotOfANewerReleaseWithTwoDrivers)
{
    const auto pDialog = makeDialog({{"trevant", "2.4.0"}, {"virelo", "2.3.9"}}, "2.6.0");
    // All measuring happens inside the action, since the windows have their final places and
    // painted pixels only while the dialog is shown.
    const int result = showModalAndAct(*pDialog, [&] {
        const wxImage shot = takeScreenshot(pDialog.get(), "newerWithTwoDrivers");
        const std::vector<std::string> clipped = clippedWindows(pDialog.get());
        EXPECT_TRUE(clipped.empty()) << ::testing::PrintToString(clipped);
        // Centred on the screen as shown, also when it grew to its fonts.
        EXPECT_EQ(pDialog->GetSize().GetWidth(), 640);
        const wxRect screen = wxDisplay(wxDisplay::GetFromWindow(pDialog.get())).GetGeometry();
        const wxRect rect = pDialog->GetRect();
        EXPECT_NEAR(rect.GetLeft() - screen.GetLeft(), screen.GetRight() - rect.GetRight(), 1);
        EXPECT_NEAR(rect.GetTop() - screen.GetTop(), screen.GetBottom() - rect.GetBottom(), 1);
        // Built from a size alone, so it starts at (0, 0), as do the rectangles taken relative to
        // the dialog.
        const wxRect client(pDialog->GetClientSize());
        for (wxWindow* pWindow : windowsInLayoutOrder(*pDialog))
            EXPECT_TRUE(client.Contains(rectIn(pWindow, pDialog.get()))) << pWindow->GetLabel().utf8_string();
        // Glyph pixels in the colours the lines are given; none of the driver colour in the version line.
        const wxRect version = rectIn(textLabelled(*pDialog, "2.6.0"), pDialog.get());
        EXPECT_GT(countPixels(shot, version, *wxBLUE, 10), 20);
        // Finding none of the other colour shows that the two colours are not swapped or spread
        // over both kinds of line. The driver lines are checked the other way round below.
        EXPECT_EQ(countPixels(shot, version, kDriverLineColour, 10), 0);
        for (const char* line : {"trevant(Version 2.4.0)", "virelo(Version 2.3.9)"}) {
            const wxRect driver = rectIn(textLabelled(*pDialog, line), pDialog.get());
            EXPECT_GT(countPixels(shot, driver, kDriverLineColour, 10), 20) << line;
            EXPECT_EQ(countPixels(shot, driver, *wxBLUE, 10), 0) << line;
        }
        // Ends the modal loop; without it the call would not return.
        clickButton(pDialog->FindWindow(2));
    });
    EXPECT_EQ(result, wxID_CANCEL);
}

} // namespace

// The welcome dialog offered on device open: its texts, the three buttons with their pictures, and its results.
#include "ClippedWindows.h"
#include "DialogParentFrame.h"
#include "EventPump.h"
#include "GtkSupport.h"
#include "ModalDialog.h"
#include "PictureSearch.h"
#include "PixelProbes.h"
#include "Screenshot.h"
#include "TesselinkGuiTest.h"
#include "WelcomeToTesselinkDialog.h"
#include "dialogPictures.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace welcomeToTesselinkDialogGuiTest {
namespace {

// The dialog, with the base's button members open to the test.
class WelcomeDialogUnderTest : public WelcomeToTesselinkDialog
{
public:
    using WelcomeToTesselinkDialog::WelcomeToTesselinkDialog;
    // The three accessors follow the buttons from top to bottom, and the base's member names do
    // not predict the results: pBtnApply_ is "btnNO" and ends with wxID_CANCEL, while pBtnCancel_
    // is "btnNEVER" and ends with wxID_NO.
    wxButton* first() const { return pBtnOk_; }
    wxButton* second() const { return pBtnApply_; }
    wxButton* third() const { return pBtnCancel_; }
};

// What one button is expected to show. The name is the wxWidgets window name used for the lookup,
// not the visible label.
struct WelcomeButtonCase
{
    int id;
    const char* name;
    const char* label;
    const char* toolTip;
};
// The order matters: index i has to fit first(), second() and third() as well as the picture
// arrays in the tests below.
const WelcomeButtonCase kWelcomeButtons[] = {
    {1, "btnOK", "Show 'Quick Setup' wizard now (recommended for beginners).", "Proceeds to 'Quick Setup' wizard."},
    {2, "btnNO", "Don't show the 'Quick Setup' wizard now.",
     "No settings will be changed, but the 'Quick Setup' wizard won't be disabled completely."},
    {3, "btnNEVER", "Never show the 'Quick Setup' wizard upon device open.",
     "The 'Quick Setup' wizard can be reenabled by enabling the 'Show Quick Setup On Device Open' option at the "
     "settings menu 'Settings -> Options...'"}};

// Decodes an embedded PNG into an image whose pixels can be read. Going through wxBitmap gives the
// expected picture the same conversion as the bitmap read back from a button.
wxImage welcomePicture(const uint8_t* pPng, size_t size)
{
    return wxBitmap::NewFromPNGData(pPng, size).ConvertToImage();
}

::testing::AssertionResult isSameWelcomePicture(const wxImage& a, const wxImage& b)
{
    // Has to come before the pixel loop, which takes its bounds from the first image and reads the
    // second at the same positions.
    if (a.GetSize() != b.GetSize())
        return ::testing::AssertionFailure() << "sizes differ";
    // Once both images agree on this, testing one of them for alpha is enough to read the alpha of
    // both.
    if (a.HasAlpha() != b.HasAlpha())
        return ::testing::AssertionFailure() << "alpha differs";
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y) || (a.HasAlpha() && a.GetAlpha(x, y) != b.GetAlpha(x, y)))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
    return ::testing::AssertionSuccess();
}

// Shared by the plain tests and both parameterised suites, so every case starts with a parent
// frame of its own.
class WelcomeToTesselinkDialogTest : public TesselinkGuiTest
{
protected:
    // Shown, grown to the title's bold font (measured once shown) and painted again.
    static void showWelcomeDialog(wxDialog& dialog)
    {
        showAndPaint(&dialog);
        // Compares the client height with what the sizer of the dialog's panel asks for. Until the
        // two fit, the lower part of the content may lie outside the window.
        EXPECT_TRUE(pumpUntil([&] {
            return dialog.GetClientSize().GetHeight() >=
                   dialog.GetChildren().front()->GetSizer()->GetMinSize().GetHeight();
        }));
        // The X server shows the grown window a little later than wxWidgets reports its size.
        EXPECT_TRUE(pumpUntil([&] {
            // Repainted on every round: a paint that ran before the server had grown the window
            // leaves the new bottom row black, and waiting alone would not fill it.
            dialog.Refresh();
            dialog.Update();
            return isBottomRowPainted(dialog);
        }));
    }

    // Whether the last row of the client area shows anything but the black of a window the server has not grown.
    static bool isBottomRowPainted(wxWindow& window)
    {
        const wxSize size = window.GetClientSize();
        wxBitmap row(size.GetWidth(), 1, 24);
        {
            // The inner block ends both device contexts before the bitmap is converted, because a
            // bitmap should not be read while it is still selected into a wxMemoryDC.
            wxClientDC source(&window);
            wxMemoryDC target(row);
            // Copies a single row. With a client height of 300 that is source row 299, the last
            // one to appear when the window grows.
            target.Blit(0, 0, size.GetWidth(), 1, &source, 0, size.GetHeight() - 1);
        }
        const wxImage image = row.ConvertToImage();
        // One pixel with one non-zero channel is enough. This relies on the dialog's background
        // not being pure black, in the dark theme too.
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, 0) != 0 || image.GetGreen(x, 0) != 0 || image.GetBlue(x, 0) != 0)
                return true;
        return false;
    }

    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = new DialogParentFrame();
        showAndPaint(m_pFrame);
    }

    DialogParentFrame* m_pFrame = nullptr;
};

TEST_F(WelcomeToTesselinkDialogTest, TextsAndButtons)
{
    // The dialog is not shown in this test; everything checked here is already in place after
    // construction.
    const WelcomeDialogUnderTest dialog(m_pFrame);
    EXPECT_EQ(dialog.GetTitle(), "");
    EXPECT_TRUE(dialog.HasFlag(wxRESIZE_BORDER));
    std::vector<const wxStaticText*> texts;
    for (const wxWindow* pWindow : dialog.GetChildren().front()->GetChildren())
        if (const auto* pText = dynamic_cast<const wxStaticText*>(pWindow))
            texts.push_back(pText);
    // The title comes first and the explanation second, in the order the panel lists its children.
    // With the three buttons these two texts make up the five children counted at the end.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->GetLabel(), "Welcome to the Quick Setup wizard");
    EXPECT_EQ(texts[0]->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(texts[0]->GetFont().GetPointSize(), 16);
    EXPECT_EQ(texts[1]->GetLabel(),
              "The 'Quick Setup' wizard is a configuration dialog that allows to optimize the device and driver "
              "settings to get the best possible\nresults regarding acquisition speed and image quality.");
    EXPECT_EQ(texts[1]->GetFont().GetWeight(), wxFONTWEIGHT_NORMAL);

    const wxButton* const members[] = {dialog.first(), dialog.second(), dialog.third()};
    for (size_t i = 0; i < 3; ++i) {
        const WelcomeButtonCase& expected = kWelcomeButtons[i];
        const wxWindow* const pByName = wxWindow::FindWindowByName(expected.name, &dialog);
        ASSERT_NE(pByName, nullptr) << expected.name;
        // Ties the window name to the base's member, so a button stored in the wrong member fails
        // even if its texts are right.
        EXPECT_EQ(pByName, members[i]) << expected.name;
        EXPECT_EQ(pByName->GetId(), expected.id);
        EXPECT_EQ(pByName->GetLabel(), expected.label);
        EXPECT_EQ(pByName->GetToolTipText(), expected.toolTip);
        EXPECT_TRUE(members[i]->HasFlag(wxBU_AUTODRAW));
    }
    // Nothing of the base's button row.
    EXPECT_EQ(dialog.GetChildren().front()->GetChildren().size(), 5u);
}

TEST_F(WelcomeToTesselinkDialogTest, ButtonsAreAsWideAsTheWidestWithThePictureLeftOfTheLabel)
{
    WelcomeDialogUnderTest dialog(m_pFrame);
    showWelcomeDialog(dialog);
    const wxImage shot = takeScreenshot(&dialog, "welcome");
    // Compared with an empty list instead of calling empty(), so that a failure prints the clipped
    // windows.
    EXPECT_EQ(clippedWindows(&dialog), std::vector<std::string>{});
    const wxButton* const buttons[] = {dialog.first(), dialog.second(), dialog.third()};
    int widest = 0;
    // The best size is what a button would need on its own. The largest of the three is the least
    // width each of them must get.
    for (const wxButton* pButton : buttons)
        widest = std::max(widest, pButton->GetBestSize().GetWidth());
    const wxImage pictures[] = {welcomePicture(zv::checked_png, zv::checked_pngSize),
                                welcomePicture(zv::cancel_png, zv::cancel_pngSize),
                                welcomePicture(zv::unavailable_png, zv::unavailable_pngSize)};
    for (size_t i = 0; i < 3; ++i) {
        // The button's rectangle in the dialog's coordinates, which are also those of the
        // screenshot searched below.
        const wxRect rect = rectIn(buttons[i], &dialog);
        // The column is as wide as its widest row; every button takes its row's width.
        EXPECT_EQ(rect.GetWidth(), rectIn(buttons[0], &dialog).GetWidth()) << kWelcomeButtons[i].name;
        EXPECT_GE(rect.GetWidth(), widest) << kWelcomeButtons[i].name;
        EXPECT_EQ(rect.GetLeft(), rectIn(buttons[0], &dialog).GetLeft());
        // The spacer of 12 below each button.
        EXPECT_LE(rect.GetBottom() + 12, dialog.GetClientSize().GetHeight()) << kWelcomeButtons[i].name;
        const std::optional<wxPoint> at = findOpaquePicture(shot, rect, pictures[i]);
        // Ends the test when the picture is missing, since the position is read right after.
        ASSERT_TRUE(at.has_value()) << kWelcomeButtons[i].name << ": no picture";
        // Left of the label: in the left third of a button whose label takes the rest.
        EXPECT_LT(at->x - rect.GetLeft(), rect.GetWidth() / 3) << kWelcomeButtons[i].name;
        for (size_t j = 0; j < 3; ++j)
            if (j != i) {
                // The other two pictures must not be found on this button. This catches swapped
                // pictures and also shows that the search can tell the three apart.
                EXPECT_FALSE(findOpaquePicture(shot, rect, pictures[j]).has_value())
                    << kWelcomeButtons[i].name << " shows picture " << j;
            }
    }
}

struct WelcomeEndCase
{
    // Becomes part of the test's name, so it has to be unique within the suite and made of
    // characters GoogleTest accepts there.
    const char* name;
    // 0: the close box.
    int id;
    int result;
};
class WelcomeToTesselinkDialogEnd : public WelcomeToTesselinkDialogTest,
                                    public ::testing::WithParamInterface<WelcomeEndCase>
{
};

TEST_P(WelcomeToTesselinkDialogEnd, EachButtonEndsWithItsResult)
{
    WelcomeToTesselinkDialog dialog(m_pFrame);
    dialog.CentreOnScreen();
    // The action runs while the dialog is modal, and the value returned is the one the dialog
    // ended with.
    const int result = showModalAndAct(dialog, [&] {
        // No button has the id 0, so this case closes the dialog through the window itself instead
        // of looking up a child.
        if (GetParam().id == 0)
            requestClose(&dialog);
        else
            clickWithMouse(dialog.FindWindow(GetParam().id));
    });
    EXPECT_EQ(result, GetParam().result);
}

// The close box gives the same result as the second button. wxID_NO comes from the third button
// alone, so a caller can tell a mere dismissal from "never show again".
INSTANTIATE_TEST_SUITE_P(Cases, WelcomeToTesselinkDialogEnd,
                         ::testing::Values(WelcomeEndCase{"Now", 1, wxID_OK}, WelcomeEndCase{"NotNow", 2, wxID_CANCEL},
                                           WelcomeEndCase{"Never", 3, wxID_NO},
                                           WelcomeEndCase{"CloseBox", 0, wxID_CANCEL}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WelcomeThemeCase
{
    const char* name;
    // A GTK theme name, optionally followed by a colon and a variant, as in "Adwaita:dark".
    const char* theme;
    bool isDark;
};
class WelcomeToTesselinkDialogTheme : public WelcomeToTesselinkDialogTest,
                                      public ::testing::WithParamInterface<WelcomeThemeCase>
{
};

// The pictures follow the appearance the dialog is made in, and the screen shows them.
TEST_P(WelcomeToTesselinkDialogTheme, PicturesOfTheAppearance)
{
    // Declared before the dialog so that the theme is in force when the dialog picks its pictures.
    // Being destroyed in reverse order, the dialog is also gone before the theme object.
    const ScopedGtkTheme theme(GetParam().theme);
    // Makes sure wxWidgets really reports the requested appearance; otherwise the checks below
    // would expect the wrong set of pictures.
    ASSERT_EQ(wxSystemSettings::GetAppearance().IsDark(), GetParam().isDark);
    WelcomeDialogUnderTest dialog(m_pFrame);
    showWelcomeDialog(dialog);
    const wxImage shot = takeScreenshot(&dialog, GetParam().name);
    const bool isDark = GetParam().isDark;
    const wxImage light[] = {welcomePicture(zv::checked_png, zv::checked_pngSize),
                             welcomePicture(zv::cancel_png, zv::cancel_pngSize),
                             welcomePicture(zv::unavailable_png, zv::unavailable_pngSize)};
    const wxImage dark[] = {welcomePicture(zv::checked_inv_png, zv::checked_inv_pngSize),
                            welcomePicture(zv::cancel_inv_png, zv::cancel_inv_pngSize),
                            welcomePicture(zv::unavailable_inv_png, zv::unavailable_inv_pngSize)};
    const wxButton* const buttons[] = {dialog.first(), dialog.second(), dialog.third()};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(light[i].GetSize(), wxSize(48, 48));
        // If both sets held the same picture, the checks below could not tell which one the dialog
        // had chosen.
        EXPECT_FALSE(isSameWelcomePicture(light[i], dark[i])) << i;
        const wxImage shown = buttons[i]->GetBitmap().ConvertToImage();
        // Checks the bitmap the button was given. The search in the screenshot that follows checks
        // that this bitmap is really drawn.
        EXPECT_TRUE(isSameWelcomePicture(shown, isDark ? dark[i] : light[i])) << kWelcomeButtons[i].name;
        const wxRect rect = rectIn(buttons[i], &dialog);
        EXPECT_TRUE(findOpaquePicture(shot, rect, isDark ? dark[i] : light[i]).has_value()) << kWelcomeButtons[i].name;
        // The picture for the other appearance must be absent, so a search that matched both
        // variants would fail here.
        EXPECT_FALSE(findOpaquePicture(shot, rect, isDark ? light[i] : dark[i]).has_value()) << kWelcomeButtons[i].name;
    }
}

// The case name serves twice, as the suffix of the test's name and as the name of the screenshot.
INSTANTIATE_TEST_SUITE_P(Cases, WelcomeToTesselinkDialogTheme,
                         ::testing::Values(WelcomeThemeCase{"Light", "Adwaita", false},
                                           WelcomeThemeCase{"Dark", "Adwaita:dark", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace welcomeToTesselinkDialogGuiTest

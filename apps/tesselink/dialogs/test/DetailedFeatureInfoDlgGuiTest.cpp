// The detailed feature information window: its styles, size and scroll position, on a component of the simulated
// camera's setting.
#include "../../propgrid/test/PropGridGuiTest.h"
#include "ClippedWindows.h"
#include "DetailedFeatureInfoDlg.h"
#include "PixelProbes.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <wx/settings.h>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace detailedFeatureInfoDlgGuiTest {
namespace {

namespace tc = zv::treecalls;

class DetailedFeatureInfoDlgTest : public PropGridGuiTest
{
protected:
    // A property with enough lines to scroll: a dictionary of 40 entries.
    HOBJ modeProperty()
    {
        const HOBJ hMode = tc::registerProp(tc::listOf(fixtureList()), "Mode", tc::kTypeInt32, vexlortest::kReadWrite,
                                            tc::kAppendIndex, "%d");
        for (int i = 0; i < 40; ++i)
            tc::addTranslation(hMode, ("Entry" + std::to_string(i)).c_str(), i);
        return hMode;
    }
};

TEST_F(DetailedFeatureInfoDlgTest, LabelsBoldValuesBlueFixedPitchAndScrolledToTheTop)
{
    auto* const pParent = new wxFrame(nullptr, wxID_ANY, "Parent");
    const HOBJ hMode = modeProperty();
    DetailedFeatureInfoDlg dialog(pParent, Vexlor::acquire::Component(static_cast<int>(hMode)));
    EXPECT_EQ(dialog.GetTitle(), "Detailed Feature Info");
    EXPECT_TRUE(dialog.HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(dialog.GetSize(), wxSize(700, 700));

    wxTextCtrl* const pText = dialog.GetTextWindow();
    const wxString text = pText->GetValue();
    EXPECT_TRUE(text.StartsWith("Component Name: Mode\nComponent Display Name: \n")) << text;
    EXPECT_NE(text.Find("Property Translation Dictionary Entry[39]: Entry39(39)\n"), wxNOT_FOUND);
    // A label without its own trailing blank gets one in the value style; the line ends with the line break.
    const long valueStart = text.Find("Mode");
    wxTextAttr label, value;
    ASSERT_TRUE(pText->GetStyle(1, label));
    ASSERT_TRUE(pText->GetStyle(valueStart + 1, value));
    EXPECT_EQ(label.GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(value.GetFontWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_EQ(value.GetTextColour(), *wxBLUE);
    EXPECT_EQ(value.GetFontSize(), 10);
    EXPECT_TRUE(dialog.GetValueStyle().GetFont().IsFixedWidth());
    EXPECT_EQ(dialog.GetLabelStyle().GetFont().GetWeight(), wxFONTWEIGHT_BOLD);

    showAndPaint(&dialog);
    pumpPending();
    const wxImage shot = takeScreenshot(&dialog, "featureInfo");
    EXPECT_EQ(clippedWindows(&dialog), std::vector<std::string>{});
    // The top shows the first lines: blue value pixels right of the labels in the first rows.
    const wxRect textRect = rectIn(pText, &dialog);
    const wxRect firstRows(textRect.GetLeft() + textRect.GetWidth() / 3, textRect.GetTop(), textRect.GetWidth() * 2 / 3,
                           60);
    EXPECT_GT(countPixels(shot, firstRows, *wxBLUE, 60), 20);
    // "Component " begins every label of those rows.
    const wxRect labelColumn(textRect.GetLeft(), textRect.GetTop(), 70, 60);
    EXPECT_EQ(countPixels(shot, labelColumn, *wxBLUE, 60), 0);
    pParent->Destroy();
}

TEST_F(DetailedFeatureInfoDlgTest, AddFeatureInfoAppendsLabelBlankValueAndLineBreak)
{
    auto* const pParent = new wxFrame(nullptr, wxID_ANY, "Parent");
    DetailedFeatureInfoDlg dialog(pParent, Vexlor::acquire::Component(static_cast<int>(modeProperty())));
    wxTextCtrl* const pText = dialog.GetTextWindow();
    pText->Clear();
    dialog.AddFeatureInfo("Plain", "v");
    dialog.AddFeatureInfo("Blank ", "w");
    dialog.AddFeatureInfo("", "x");
    EXPECT_EQ(pText->GetValue(), "Plain v\nBlank w\nx\n");
    wxTextAttr blank, lineBreak;
    ASSERT_TRUE(pText->GetStyle(5, blank));
    EXPECT_EQ(blank.GetFontWeight(), wxFONTWEIGHT_NORMAL);
    ASSERT_TRUE(pText->GetStyle(7, lineBreak));
    EXPECT_EQ(lineBreak.GetTextColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    pParent->Destroy();
}

} // namespace
} // namespace detailedFeatureInfoDlgGuiTest

// The capture setting hierarchy and the display assignment dialogs.
#include "AssignSettingsToDisplaysDlg.h"
#include "ClippedWindows.h"
#include "DialogParentFrame.h"
#include "EventPump.h"
#include "Screenshot.h"
#include "SettingHierarchyDlg.h"
#include "TesselinkGuiTest.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace captureSettingDlgsGuiTest {
namespace {

// Builds the two dialogs on a parent frame and compares what their controls hold with expected
// text. A recursive walk flattens the hierarchy tree into one string, so a single comparison
// covers order, nesting and expansion; the display boxes are read out by position into a vector.
// The dialogs are locals of the test bodies, so they are gone before the fixture is torn down.
// Both are also shown, photographed and searched for clipped windows.
void collectSettingTreeItems(const wxTreeCtrl* pTree, wxTreeItemId item, std::string& text)
{
    text += pTree->GetItemText(item).utf8_string();
    // None of the expected strings holds this marker, so an item left closed fails the comparison.
    if (pTree->ItemHasChildren(item) && !pTree->IsExpanded(item))
        text += "(collapsed)";
    wxTreeItemIdValue cookie;
    // The children are gathered apart, so that braces appear only where there are some: a leaf
    // stays "C", while A with its child B becomes "A{B}".
    std::string children;
    for (wxTreeItemId child = pTree->GetFirstChild(item, cookie); child.IsOk();
         child = pTree->GetNextChild(item, cookie)) {
        if (!children.empty())
            children += ",";
        collectSettingTreeItems(pTree, child, children);
    }
    if (!children.empty())
        text += "{" + children + "}";
}

class CaptureSettingDlgsTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = new DialogParentFrame();
        showAndPaint(m_pFrame);
    }

    DialogParentFrame* m_pFrame = nullptr;
};

TEST_F(CaptureSettingDlgsTest, HierarchyShowsEverySettingBelowItsBaseOnce)
{
    struct Row
    {
        // Maps a setting to its base.
        std::map<wxString, wxString> hierarchy;
        const char* tree;
    };
    // In the first row D names a base that is no setting of the map, so D is left out. In the
    // second, Base and X name each other: Base stays the root and X appears once below it, so the
    // loop ends. An empty map still gives the root.
    const Row rows[] = {{{{"A", "Base"}, {"B", "A"}, {"C", "Base"}, {"D", "X"}}, "Base{A{B},C}"},
                        {{{"Base", "X"}, {"X", "Base"}}, "Base{X}"},
                        {{}, "Base"}};
    for (const Row& row : rows) {
        SettingHierarchyDlg dialog(m_pFrame, "Capture Setting Hierarchy", row.hierarchy);
        std::string text;
        collectSettingTreeItems(dialog.GetTree(), dialog.GetTree()->GetRootItem(), text);
        EXPECT_EQ(text, row.tree);
        EXPECT_EQ(dialog.GetTitle(), "Capture Setting Hierarchy");
    }
    SettingHierarchyDlg dialog(m_pFrame, "Capture Setting Hierarchy",
                               {{"A", "Base"}, {"B", "A"}, {"C", "Base"}, {"D", "X"}});
    showAndPaint(&dialog);
    pumpPending();
    takeScreenshot(&dialog, "settingHierarchy");
    EXPECT_EQ(clippedWindows(&dialog), std::vector<std::string>{});
}

struct AssignDisplaysCase
{
    // Becomes part of the test's name, so it must be unique and consist of letters, digits or
    // underscores.
    const char* name;
    // Maps a setting's number, not its position, to a display index.
    std::map<int, unsigned long> assignment;
    unsigned long displayCount;
    std::vector<std::string> shown;
};
class AssignSettingsToDisplays : public CaptureSettingDlgsTest, public ::testing::WithParamInterface<AssignDisplaysCase>
{
};

TEST_P(AssignSettingsToDisplays, BoxesStartWithTheAssignedDisplay)
{
    // The numbers differ from the positions 0 to 2, so a lookup by position would miss the
    // assignment.
    const std::vector<std::pair<std::string, int>> settings = {{"Base", 10}, {"Gain", 20}, {"Fast", 30}};
    AssignSettingsToDisplaysDlg dialog(m_pFrame, "Assign", settings, GetParam().assignment, GetParam().displayCount);
    const std::vector<wxControl*>& controls = dialog.GetUserInputControls();
    ASSERT_EQ(controls.size(), 3u);
    std::vector<std::string> shown;
    for (size_t i = 0; i < controls.size(); ++i) {
        const auto* const pBox = dynamic_cast<const wxComboBox*>(controls[i]);
        // Stops before the pointer is used if a control is no combo box.
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->GetId(), 100 + static_cast<int>(i));
        EXPECT_EQ(pBox->GetCount(), GetParam().displayCount);
        EXPECT_TRUE(pBox->HasFlag(wxCB_READONLY));
        shown.push_back(pBox->GetValue().utf8_string());
    }
    EXPECT_EQ(shown, GetParam().shown);
}

// Only an empty assignment cycles through the displays. Once it has entries, a missing setting or
// an index not below the count gets display 0: with two displays, index 5 shows "Display 0", where
// a remainder would give 1. Without displays the boxes have no entries and an empty value.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssignSettingsToDisplays,
    ::testing::Values(
        AssignDisplaysCase{"EmptyAssignmentCycles", {}, 2, {"Display 0", "Display 1", "Display 0"}},
        AssignDisplaysCase{"Assigned", {{10, 2}, {20, 0}, {30, 1}}, 3, {"Display 2", "Display 0", "Display 1"}},
        AssignDisplaysCase{"MissingSetting", {{10, 1}, {30, 1}}, 2, {"Display 1", "Display 0", "Display 1"}},
        AssignDisplaysCase{
            "IndexNotBelowTheCount", {{10, 5}, {20, 1}, {30, 2}}, 2, {"Display 0", "Display 1", "Display 0"}},
        AssignDisplaysCase{"NoDisplays", {}, 0, {"", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptureSettingDlgsTest, AssignmentHintLabelsAndScreenshot)
{
    AssignSettingsToDisplaysDlg dialog(m_pFrame, "Assign Capture Settings To Displays",
                                       {{"Base", 0}, {"Gain", 1}, {"Fast", 2}}, {}, 2);
    std::vector<std::string> texts;
    // The labels sit in the dialog's first child, not in the dialog itself. The cast skips the
    // combo boxes, and the texts come in the order of the child list.
    for (const wxWindow* pWindow : dialog.GetChildren().front()->GetChildren())
        if (const auto* pText = dynamic_cast<const wxStaticText*>(pWindow))
            texts.push_back(pText->GetLabel().utf8_string());
    EXPECT_EQ(texts, (std::vector<std::string>{" Whenever a request is returned by\n the driver it will be drawn onto "
                                               "the\n display the used capture setting\n has been assigned to.",
                                               " Base", " Gain", " Fast"}));
    EXPECT_FALSE(dialog.HasFlag(wxRESIZE_BORDER));
    showAndPaint(&dialog);
    pumpPending();
    takeScreenshot(&dialog, "assignToDisplays");
    // Comparing with an empty vector, not just testing for emptiness, makes a failure print the
    // entries found.
    EXPECT_EQ(clippedWindows(&dialog), std::vector<std::string>{});
}

} // namespace
} // namespace captureSettingDlgsGuiTest

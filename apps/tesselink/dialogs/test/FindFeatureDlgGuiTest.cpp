// The feature search dialog over a property grid: the list as the user types, and a chosen feature selected in the
// grid.
#include "../../propgrid/test/PropGridGuiTest.h"
#include "ClippedWindows.h"
#include "DialogParentFrame.h"
#include "FindFeatureDlg.h"
#include "GlobalDataStorage.h"
#include "ModalDialog.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace findFeatureDlgGuiTest {
namespace {

namespace tc = zv::treecalls;

// Keeps the display order and converts to UTF-8, so comparing with a vector checks order, count
// and text at once.
std::vector<std::string> findFeatureListEntries(const wxListBox* pList)
{
    std::vector<std::string> entries;
    for (unsigned int i = 0; i < pList->GetCount(); ++i)
        entries.push_back(pList->GetString(i).utf8_string());
    return entries;
}

// A frame with a grid whose second page shows a list of the test's own, and the map the main frame would hand over.
class FindFeatureDlgTest : public PropGridGuiTest
{
protected:
    void SetUp() override
    {
        PropGridGuiTest::SetUp();
        m_pFrame = new DialogParentFrame();
        m_pFrame->addPropertyGrid();
        showAndPaint(m_pFrame);
        const HOBJ hList = fixtureList();
        // The handles follow the order of the names, so m_handles[4] is Width, the one feature
        // raised to guru visibility below.
        for (const char* pName : {"AutoExposure", "ExposeTime", "Gain", "GainAuto", "Width"})
            m_handles.push_back(vexlortest::addProperty(hList, pName, tc::kTypeInt32));
        tc::setVisibility(m_handles[4], cvGuru);
        // The tree fills page 1 while page 0 stays selected, which lets a test tell a selection
        // that switched the page from one that did nothing.
        m_pTree = std::make_unique<PropTree>(static_cast<int>(hList), nullptr,
                                             m_pFrame->GetPropertyGridManager()->GetPage(1), dfNone);
        m_pTree->Draw(true);
        for (const HOBJ hObj : m_handles) {
            PropData* const pItem = m_pTree->GetPropData(static_cast<int>(hObj));
            ASSERT_NE(pItem, nullptr);
            // The key is the bare component name. The dialog may show more than that, as with
            // "Width (Guru level)".
            m_features[pItem->GetComponent().name()] = pItem;
        }
        // The user level lives in a singleton that outlasts the test, so the old value is kept for
        // TearDown to put back.
        m_previousUserLevel = GlobalDataStorage::Instance()->userLevel;
        GlobalDataStorage::Instance()->userLevel = 0;
    }
    void TearDown() override
    {
        GlobalDataStorage::Instance()->userLevel = m_previousUserLevel;
        // The tree was built on a page of the frame's grid, so it goes before the base fixture
        // cleans up.
        m_pTree.reset();
        PropGridGuiTest::TearDown();
    }

    DialogParentFrame* m_pFrame = nullptr;
    std::vector<HOBJ> m_handles;
    std::unique_ptr<PropTree> m_pTree;
    // Sorted by name, which gives the list its order: unfiltered, index 0 is AutoExposure and
    // index 4 is Width.
    std::map<wxString, PropData*> m_features;
    int m_previousUserLevel = 0;
};

TEST_F(FindFeatureDlgTest, ListsEveryFeatureFirstAndFollowsTheTypedText)
{
    // The third argument is the initial match-case state, the fourth the display flag; the getters
    // below read both back.
    FindFeatureDlg dialog(m_pFrame, m_features, false, true);
    EXPECT_EQ(dialog.GetTitle(), "Find Feature");
    EXPECT_EQ(dialog.GetSize().GetHeight(), FindFeatureDlg::kFindFeatureHeightPx);
    EXPECT_FALSE(dialog.GetMatchCase());
    EXPECT_TRUE(dialog.IsDisplayFlagSet());
    EXPECT_EQ(findFeatureListEntries(dialog.GetFeatureList()),
              (std::vector<std::string>{"AutoExposure", "ExposeTime", "Gain", "GainAuto", "Width (Guru level)"}));

    struct Typed
    {
        const char* text;
        bool isMatchCase;
        std::vector<std::string> entries;
    };
    // "|" separates alternatives. Ignoring case, "gain|expo" finds four names; matching case it
    // finds none, since the names have "Gain" and "Expo". An empty alternative at the end adds
    // nothing, but one at the start matches everything: "|x" lists even Gain, which has no x.
    const Typed rows[] = {{"gain|expo", false, {"AutoExposure", "ExposeTime", "Gain", "GainAuto"}},
                          {"gain|expo", true, {}},
                          {"Gain|", true, {"Gain", "GainAuto"}},
                          {"|x", true, {"AutoExposure", "ExposeTime", "Gain", "GainAuto", "Width (Guru level)"}},
                          {"WIDTH", false, {"Width (Guru level)"}}};
    for (const Typed& row : rows) {
        // As the user: the box's event, then the text's.
        dialog.GetMatchCaseBox()->SetValue(row.isMatchCase);
        // SetValue changes the box without sending an event, so the click's event is built and
        // processed by hand before the text changes.
        wxCommandEvent checked(wxEVT_CHECKBOX, FindFeatureDlg::widCBMatchCase);
        checked.SetEventObject(dialog.GetMatchCaseBox());
        dialog.GetMatchCaseBox()->GetEventHandler()->ProcessEvent(checked);
        // ChangeValue clears the field silently, while WriteText sends the text event. Without the
        // clearing, each row's text would be added to that of the row before.
        dialog.GetFeatureNameText()->ChangeValue(wxString());
        dialog.GetFeatureNameText()->WriteText(row.text);
        EXPECT_EQ(findFeatureListEntries(dialog.GetFeatureList()), row.entries) << row.text;
        EXPECT_EQ(dialog.GetMatchCase(), row.isMatchCase);
    }
}

TEST_F(FindFeatureDlgTest, DoubleClickSelectsTheFeatureInTheGridAndCloses)
{
    wxPropertyGridManager* const pManager = m_pFrame->GetPropertyGridManager();
    // The start on page 0 gives the later check for page 1 its meaning.
    ASSERT_EQ(pManager->GetSelectedPage(), 0);
    FindFeatureDlg dialog(m_pFrame, m_features, true, false);
    EXPECT_TRUE(dialog.GetMatchCase());
    const int result = showModalAndAct(dialog, [&] {
        dialog.GetFeatureNameText()->WriteText("Gain");
        ASSERT_EQ(findFeatureListEntries(dialog.GetFeatureList()), (std::vector<std::string>{"Gain", "GainAuto"}));
        wxCommandEvent doubleClick(wxEVT_LISTBOX_DCLICK, FindFeatureDlg::widLBFeatureList);
        // Row 1 of the filtered list is GainAuto. In the full list row 1 is ExposeTime, so an
        // index taken from the wrong list would show up in the last check.
        doubleClick.SetInt(1);
        doubleClick.SetEventObject(dialog.GetFeatureList());
        // The event is copied into the queue and handled by the event loop after this lambda has
        // returned, so the local object may go out of scope.
        wxPostEvent(dialog.GetFeatureList(), doubleClick);
    });
    EXPECT_NE(result, wxID_OK);
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(pManager->GetSelectedPage(), 1);
    const wxPGProperty* const pSelected = pManager->GetSelectedProperty();
    ASSERT_NE(pSelected, nullptr);
    EXPECT_EQ(pSelected, m_features["GainAuto"]->GetGridItem());
}

// An entry with a suffix names no feature of the map: nothing is selected.
TEST_F(FindFeatureDlgTest, EntriesWithASuffixSelectNothing)
{
    FindFeatureDlg dialog(m_pFrame, m_features, false, false);
    // Index 4 is "Width (Guru level)", while the map's key is "Width".
    dialog.SelectFeatureInPropertyGrid(4);
    EXPECT_EQ(m_pFrame->GetPropertyGridManager()->GetSelectedProperty(), nullptr);
    EXPECT_EQ(m_pFrame->GetPropertyGridManager()->GetSelectedPage(), 0);
    // 99 lies far beyond the five entries and must do no harm; the overload taking a name then
    // finds Width by its bare key.
    dialog.SelectFeatureInPropertyGrid(99);
    dialog.SelectFeatureInPropertyGrid("Width");
    EXPECT_EQ(m_pFrame->GetPropertyGridManager()->GetSelectedProperty(), m_features["Width"]->GetGridItem());
}

TEST_F(FindFeatureDlgTest, ScreenshotShowsEveryControlWhole)
{
    FindFeatureDlg dialog(m_pFrame, m_features, false, false);
    showAndPaint(&dialog);
    // Lets the events still queued after the first paint run, so that the picture and the clipping
    // check see the settled layout.
    pumpPending();
    takeScreenshot(&dialog, "findFeature");
    EXPECT_EQ(clippedWindows(&dialog), std::vector<std::string>{});
}

} // namespace
} // namespace findFeatureDlgGuiTest

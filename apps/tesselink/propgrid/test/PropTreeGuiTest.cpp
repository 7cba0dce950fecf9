// Property trees on a page of a test frame: refreshes by change counters, visibility and colours, and the branch
// following what is added to, removed from or renamed in the lists below the simulated camera's setting.
#include "ClippedWindows.h"
#include "EventPump.h"
#include "GlobalDataStorage.h"
#include "PixelProbes.h"
#include "PropGridGuiTest.h"
#include "PropTree.h"
#include "PropertyObject.h"
#include "Screenshot.h"
#include "VectorPropertyObject.h"

#include <gtest/gtest.h>

#include <wx/propgrid/props.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

namespace {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;
using vexlortest::kReadWrite;

// Counts the calls in the int its user record points at, and lets each pass.
int countAccess(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*, size_t)
{
    if (userRecordCount > 0 && pUserRecords[0].value.ptrRep != nullptr)
        ++*static_cast<int*>(pUserRecords[0].value.ptrRep);
    return 0;
}

// The labels of a grid item's children, in order.
std::vector<wxString> childLabels(const wxPGProperty* pProperty)
{
    std::vector<wxString> labels;
    for (unsigned int i = 0; i < pProperty->GetChildCount(); ++i)
        labels.push_back(pProperty->Item(i)->GetLabel());
    return labels;
}

class PropDataTest : public PropTreeGuiTest
{
};

TEST_F(PropDataTest, UnchangedCountersReadAndWriteNothing)
{
    const HOBJ hGain = property("Gain", tc::kTypeInt32);
    tc::writeInt32(hGain, 3);
    draw();
    int reads = 0;
    int writes = 0;
    const ScopedAccessCallback readCounter(hGain, ctPropRead, countAccess, &reads);
    const ScopedAccessCallback writeCounter(hGain, ctPropWrite, countAccess, &writes);
    refresh();
    refresh();
    m_pTree->CutDeadBranches();
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(gridItemOf(hGain)->GetValueAsString(), "3");

    tc::writeInt32(hGain, 4);
    writes = 0;
    refresh();
    EXPECT_GT(reads, 0) << "a moved counter refreshes the item";
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(gridItemOf(hGain)->GetValueAsString(), "4");
}

TEST_F(PropDataTest, EditingGuardKeepsTheUsersTextUntilTheDeviceValueChanges)
{
    const HOBJ hGain = property("Gain", tc::kTypeInt32);
    tc::writeInt32(hGain, 7);
    draw();
    wxPGProperty* const pGain = gridItemOf(hGain);
    ASSERT_TRUE(m_pFrame->grid()->SelectProperty(pGain, true));
    auto* const pEditor = editorTextCtrl(m_pFrame->grid());
    ASSERT_NE(pEditor, nullptr);
    pEditor->SetFocus();
    ASSERT_TRUE(pumpUntil([pEditor] { return pEditor->HasFocus(); }));
    pEditor->SetInsertionPointEnd();
    wxUIActionSimulator simulator;
    simulator.Char('7');
    ASSERT_TRUE(pumpUntil([pEditor] { return pEditor->GetValue() == "77"; }));

    // The component's attributes change, its value does not: the user's text stays.
    tc::setDocString(hGain, "The gain");
    refresh();
    EXPECT_EQ(pEditor->GetValue(), "77");
    EXPECT_EQ(pGain->GetValueAsString(), "7");
    EXPECT_TRUE(m_pFrame->writeBackErrors().empty());

    // The device's value changes: the grid shows it.
    tc::writeInt32(hGain, 9);
    refresh();
    EXPECT_EQ(pGain->GetValueAsString(), "9");
    auto* const pEditorNow = editorTextCtrl(m_pFrame->grid());
    if (pEditorNow != nullptr) {
        EXPECT_EQ(pEditorNow->GetValue(), "9");
    }
}

TEST_F(PropDataTest, EnabledStateFollowsWriteAccessAndModifiedFlagTheDefault)
{
    constexpr int kDefaultIndex = -4;
    // Properties of settings compare their values with their default.
    const HOBJ hGain = property("Gain", tc::kTypeInt32, kReadWrite | cfAlwaysForceClone);
    tc::writeInt32(hGain, 2, kDefaultIndex);
    tc::writeInt32(hGain, 2);
    draw();
    wxPGProperty* const pGain = gridItemOf(hGain);
    EXPECT_TRUE(pGain->IsEnabled());
    EXPECT_EQ(describe(pGain->GetCell(0).GetFgCol()), describe(wxColour(5, 165, 5)));
    EXPECT_FALSE(pGain->HasFlag(wxPG_PROP_MODIFIED));

    vexlortest::setFlag(hGain, cfWriteAccess, false);
    refresh();
    EXPECT_FALSE(pGain->IsEnabled());
    EXPECT_EQ(describe(pGain->GetCell(0).GetFgCol()), describe(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT)));
    vexlortest::setFlag(hGain, cfWriteAccess, true);
    refresh();
    EXPECT_TRUE(pGain->IsEnabled());

    tc::writeInt32(hGain, 5);
    refresh();
    EXPECT_TRUE(pGain->HasFlag(wxPG_PROP_MODIFIED));
    ASSERT_EQ(OBJ_RestoreDefault(static_cast<int32_t>(hGain)), 0);
    refresh();
    EXPECT_FALSE(pGain->HasFlag(wxPG_PROP_MODIFIED));
    EXPECT_EQ(pGain->GetValueAsString(), "2");
}

class PropDataVisibility : public PropTreeGuiTest
{
protected:
    void SetUp() override
    {
        PropTreeGuiTest::SetUp();
        GlobalDataStorage* const pStorage = GlobalDataStorage::Instance();
        pStorage->userAccessLevelSupported = true;
        pStorage->userLevel = cvBeginner;
        m_hExperts = vexlortest::addList(m_hList, "Experts");
        m_hExpert = vexlortest::addProperty(m_hExperts, "ExpertGain", tc::kTypeInt32);
        tc::setVisibility(m_hExpert, cvExpert);
        m_hGuru = vexlortest::addProperty(m_hExperts, "GuruGain", tc::kTypeInt32);
        tc::setVisibility(m_hGuru, cvGuru);
        m_hInvisible = vexlortest::addProperty(m_hExperts, "HiddenGain", tc::kTypeInt32);
        tc::setVisibility(m_hInvisible, cvInvisible);
        m_hFlagged = vexlortest::addProperty(m_hExperts, "FlaggedGain", tc::kTypeInt32, kReadWrite | cfInvisible);
        m_hBeginner = property("Width", tc::kTypeInt32);
    }
    static wxString backgroundOf(const wxPGProperty* pProperty) { return describe(pProperty->GetCell(0).GetBgCol()); }
    static wxString slot(GlobalDataStorage::TPropGridColour colour)
    {
        return describe(GlobalDataStorage::Instance()->GetPropGridColour(colour));
    }

    HOBJ m_hExperts = 0;
    HOBJ m_hExpert = 0;
    HOBJ m_hGuru = 0;
    HOBJ m_hInvisible = 0;
    HOBJ m_hFlagged = 0;
    HOBJ m_hBeginner = 0;
};

TEST_F(PropDataVisibility, ListWhoseChildrenAllLieAboveTheUserLevelIsHidden)
{
    draw();
    EXPECT_TRUE(gridItemOf(m_hExperts)->HasFlag(wxPG_PROP_HIDDEN));
    EXPECT_TRUE(gridItemOf(m_hExpert)->HasFlag(wxPG_PROP_HIDDEN));
    EXPECT_TRUE(gridItemOf(m_hFlagged)->HasFlag(wxPG_PROP_HIDDEN));
    EXPECT_FALSE(gridItemOf(m_hBeginner)->HasFlag(wxPG_PROP_HIDDEN));

    // The user becomes an expert: the forced refresh the handler makes then shows list and expert feature.
    GlobalDataStorage::Instance()->userLevel = cvExpert;
    m_pTree->Draw(true);
    EXPECT_FALSE(gridItemOf(m_hExperts)->HasFlag(wxPG_PROP_HIDDEN));
    EXPECT_FALSE(gridItemOf(m_hExpert)->HasFlag(wxPG_PROP_HIDDEN));
    EXPECT_TRUE(gridItemOf(m_hGuru)->HasFlag(wxPG_PROP_HIDDEN));
}

TEST_F(PropDataVisibility, InvisibleComponentsShowInTheColourOfTheirVisibility)
{
    draw(dfDisplayInvisibleComponents);
    for (const HOBJ hObj : {m_hExperts, m_hExpert, m_hGuru, m_hInvisible, m_hFlagged, m_hBeginner})
        EXPECT_FALSE(gridItemOf(hObj)->HasFlag(wxPG_PROP_HIDDEN)) << hObj;
    EXPECT_EQ(backgroundOf(gridItemOf(m_hExperts)), slot(GlobalDataStorage::pgcList));
    EXPECT_EQ(backgroundOf(gridItemOf(m_hExpert)), slot(GlobalDataStorage::pgcExpertFeature));
    EXPECT_EQ(backgroundOf(gridItemOf(m_hGuru)), slot(GlobalDataStorage::pgcGuruFeature));
    EXPECT_EQ(backgroundOf(gridItemOf(m_hInvisible)), slot(GlobalDataStorage::pgcInvisibleFeature));
    EXPECT_EQ(backgroundOf(gridItemOf(m_hFlagged)), slot(GlobalDataStorage::pgcInvisibleFeature));
    EXPECT_EQ(backgroundOf(gridItemOf(m_hBeginner)), describe(*wxWHITE));
}

class PropTreeTest : public PropTreeGuiTest
{
protected:
    // The names of the grid items below the fixture list's category, in order.
    std::vector<wxString> fixtureChildren() const
    {
        return childLabels(m_pFrame->page()->GetPropertyByName("Fixture"));
    }
};

TEST_F(PropTreeTest, RootWithoutChildrenIsOneCategoryAndDrawReturnsItsCounter)
{
    m_pTree = std::make_unique<PropTree>(static_cast<int>(m_hList), nullptr, m_pFrame->page(), dfNone);
    EXPECT_EQ(m_pTree->Draw(false), va::Component(static_cast<int>(m_hList)).changedCounter());
    wxPGProperty* const pRoot = m_pFrame->page()->GetPropertyByName("Fixture");
    ASSERT_NE(dynamic_cast<wxPropertyCategory*>(pRoot), nullptr);
    EXPECT_EQ(pRoot->GetChildCount(), 0u);
    EXPECT_EQ(pRoot->GetParent(), m_pFrame->page()->GetRoot());
    EXPECT_EQ(m_pFrame->page()->GetRoot()->GetChildCount(), 1u);

    vexlortest::removeComponent(m_hList);
    EXPECT_EQ(m_pTree->Draw(false), 0u);
}

TEST_F(PropTreeTest, NamedTreeLabelsItsRootCategory)
{
    m_pTree = std::make_unique<PropTree>(static_cast<int>(m_hList), "Camera settings", m_pFrame->page(), dfNone);
    m_pTree->Draw(false);
    EXPECT_EQ(m_pFrame->page()->GetPropertyByName("Fixture")->GetLabel(), "Camera settings");
}

TEST_F(PropTreeTest, RemovedComponentLosesItsGridItemAndItsSiblingsKeepTheirs)
{
    const HOBJ hA = property("A", tc::kTypeInt32);
    const HOBJ hB = property("B", tc::kTypeInt32);
    const HOBJ hC = property("C", tc::kTypeInt32);
    draw();
    wxPGProperty* const pA = gridItemOf(hA);
    wxPGProperty* const pC = gridItemOf(hC);
    vexlortest::removeComponent(hB);
    refresh();
    EXPECT_EQ(m_pTree->GetPropData(static_cast<int>(hB)), nullptr);
    EXPECT_EQ(m_pFrame->page()->GetPropertyByName("Fixture/B"), nullptr);
    EXPECT_EQ(m_pFrame->page()->GetPropertyByName("Fixture/A"), pA);
    EXPECT_EQ(m_pFrame->page()->GetPropertyByName("Fixture/C"), pC);
    EXPECT_EQ(fixtureChildren(), (std::vector<wxString>{"A", "C"}));
}

TEST_F(PropTreeTest, RenamedComponentAndTheGridItemsAfterItAreMadeAgainInComponentOrder)
{
    const HOBJ hA = property("A", tc::kTypeInt32);
    const HOBJ hB = property("B", tc::kTypeInt32);
    const HOBJ hC = property("C", tc::kTypeInt32);
    property("D", tc::kTypeInt32);
    draw();
    wxPGProperty* const pA = gridItemOf(hA);
    gridItemOf(hC)->SetAttribute("Marker", 1L);
    // Another component takes B's place and handle under a new name.
    vexlortest::removeComponent(hB);
    const HOBJ hRenamed = tc::registerProp(tc::listOf(m_hList), "Renamed", tc::kTypeInt32, kReadWrite, 0xFFFE);
    ASSERT_EQ(hRenamed, hB);
    refresh();
    EXPECT_EQ(fixtureChildren(), (std::vector<wxString>{"A", "Renamed", "C", "D"}));
    EXPECT_EQ(gridItemOf(hA), pA);
    EXPECT_EQ(gridItemOf(hRenamed)->GetName(), "Fixture/Renamed");
    EXPECT_TRUE(gridItemOf(hC)->GetAttribute("Marker").IsNull()) << "C's grid item was made again";
    EXPECT_EQ(m_pFrame->page()->GetPropertyByName("Fixture/B"), nullptr);
}

TEST_F(PropTreeTest, SelectorGroupingShowsASelectedFeatureOnceBelowItsSelector)
{
    const HOBJ hSelector = property("GainSelector", tc::kTypeInt32);
    property("Other", tc::kTypeInt32);
    const HOBJ hGain = property("Gain", tc::kTypeInt32);
    tc::check(hSelector, zvCompAddSelectedFeature(hSelector, hGain, tc::kCallerFlag));
    draw(dfUseSelectorGrouping);
    wxPGProperty* const pSelector = gridItemOf(hSelector);
    wxPGProperty* const pGain = gridItemOf(hGain);
    ASSERT_NE(pGain, nullptr);
    EXPECT_EQ(pGain->GetParent(), pSelector);
    EXPECT_TRUE(pGain->GetName().Contains("Fixture/Gain")) << pGain->GetName();
    EXPECT_EQ(fixtureChildren(), (std::vector<wxString>{"GainSelector", "Other"}));

    // Refreshes and a cut keep it where it is.
    tc::writeInt32(hGain, 3);
    refresh();
    m_pTree->CutDeadBranches();
    refresh();
    EXPECT_EQ(gridItemOf(hGain), pGain);
    EXPECT_EQ(pGain->GetParent(), pSelector);
    EXPECT_EQ(pGain->GetValueAsString(), "3");
    EXPECT_EQ(fixtureChildren(), (std::vector<wxString>{"GainSelector", "Other"}));

    draw();
    EXPECT_EQ(gridItemOf(hGain)->GetParent(), m_pFrame->page()->GetPropertyByName("Fixture"));
}

TEST_F(PropTreeTest, ElementItemsFollowTheValueCount)
{
    const HOBJ hGains = property("Gains", tc::kTypeInt32, kReadWrite | cfShouldBeDisplayedAsList);
    tc::setValueCount(hGains, 2);
    draw();
    wxPGProperty* const pGains = gridItemOf(hGains);
    const auto* const pItem = static_cast<const VectorPropertyObject*>(pGains->GetClientData());
    EXPECT_EQ(childLabels(pGains), (std::vector<wxString>{"Gains[0]", "Gains[1]"}));
    wxPGProperty* const pFirst = pGains->Item(0);

    tc::setValueCount(hGains, 3);
    refresh();
    EXPECT_EQ(childLabels(pGains), (std::vector<wxString>{"Gains[0]", "Gains[1]", "Gains[2]"}));
    EXPECT_EQ(pGains->Item(0), pFirst) << "the present element items stay";
    EXPECT_EQ(pGains->GetLabel(), "Gains[3]");
    EXPECT_EQ(pItem->GetElementSlotCount(), 3u);

    tc::setValueCount(hGains, 1);
    refresh();
    EXPECT_EQ(childLabels(pGains), (std::vector<wxString>{"Gains[0]"}));
    EXPECT_EQ(pItem->GetElementSlotCount(), 1u);
    EXPECT_EQ(pGains->GetLabel(), "Gains[1]");
    EXPECT_EQ(pGains->GetValueAsString(), "[0]");
}

// A tree destroyed while the user edits one of its grid items: nothing may point at or reach a deleted item.
TEST_F(PropTreeTest, DestroyedWhileAGridItemIsEditedLeavesNothingBehind)
{
    const HOBJ hGains = property("Gains", tc::kTypeInt32, kReadWrite | cfShouldBeDisplayedAsList);
    tc::setValueCount(hGains, 3);
    const HOBJ hGain = property("Gain", tc::kTypeInt32);
    m_pFrame->page()->Append(new wxStringProperty("Neighbour", "Neighbour", "stays"));
    for (const bool isElement : {false, true}) {
        draw();
        wxPGProperty* const pEdited = isElement ? gridItemOf(hGains)->Item(1) : gridItemOf(hGain);
        ASSERT_TRUE(m_pFrame->grid()->SelectProperty(pEdited, true));
        auto* const pEditor = editorTextCtrl(m_pFrame->grid());
        ASSERT_NE(pEditor, nullptr);
        pEditor->SetFocus();
        ASSERT_TRUE(pumpUntil([pEditor] { return pEditor->HasFocus(); }));
        wxUIActionSimulator simulator;
        simulator.Char('5');
        ASSERT_TRUE(pumpUntil([pEditor] { return pEditor->IsModified(); }));

        const size_t writeBacks = m_pFrame->writeBackErrors().size();
        m_pTree.reset();
        pumpPending();
        EXPECT_EQ(m_pFrame->page()->GetPropertyByName("Fixture"), nullptr);
        EXPECT_EQ(m_pFrame->grid()->GetSelection(), nullptr);
        EXPECT_EQ(m_pFrame->writeBackErrors().size(), writeBacks) << "an item was reached after its tree went";
        ASSERT_NE(m_pFrame->page()->GetPropertyByName("Neighbour"), nullptr);
        EXPECT_EQ(m_pFrame->page()->GetPropertyByName("Neighbour")->GetValueAsString(), "stays");
        // The user goes on clicking round the grid.
        m_pFrame->grid()->SelectProperty("Neighbour", true);
        pumpPending();
    }
}

TEST_F(PropTreeTest, ScreenshotShowsTheCamerasSettingWithBothColumns)
{
    m_pFrame->SetClientSize(560, 900);
    m_pTree = std::make_unique<PropTree>(static_cast<int>(baseSetting()), nullptr, m_pFrame->page(), dfNone);
    m_pTree->Draw(false);
    m_pFrame->page()->ExpandAll();
    m_pFrame->page()->GetGrid()->SetSplitterPosition(260);
    showAndPaint(m_pFrame);
    EXPECT_TRUE(clippedWindows(m_pFrame).empty());
    const wxImage shot = takeScreenshot(m_pFrame, "base");

    wxPropertyGrid* const pGrid = m_pFrame->grid();
    const wxRect gridRect = rectIn(pGrid, m_pFrame);
    const int splitter = pGrid->GetSplitterPosition();
    const wxRect labels(gridRect.x, gridRect.y, splitter, gridRect.height);
    const wxRect values(gridRect.x + splitter + 2, gridRect.y, gridRect.width - splitter - 2, gridRect.height);
    // Writable values in the writable colour, read-only ones grey, labels in their own colour on the left.
    EXPECT_GT(countPixels(shot, values, wxColour(5, 165, 5), 40), 40);
    EXPECT_GT(countPixels(shot, values, wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT), 30), 20);
    EXPECT_GT(countPixels(shot, labels, wxColour(5, 165, 5), 40), 40);
    // Category rows: the grid's category background across the label column.
    EXPECT_GT(countPixels(shot, labels, pGrid->GetCaptionBackgroundColour(), 0), 1000);
}

} // namespace

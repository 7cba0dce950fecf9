// The request information dialog on the simulated camera's requests, and the request tree's texts.
#include "../../propgrid/test/PropGridGuiTest.h"
#include "ClippedWindows.h"
#include "DetailedRequestInformationDlg.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <wx/spinctrl.h>
#include <wx/treectrl.h>

#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace detailedRequestInformationDlgGuiTest {
namespace {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;

// The items of the tree below item, depth first, as "<depth>:<text>".
void collectRequestTreeItems(const wxTreeCtrl* pTree, wxTreeItemId item, int depth, std::vector<std::string>& items)
{
    // Adding the item before its children puts the root at index 0, where the tests look for the
    // request's list name.
    items.push_back(std::to_string(depth) + ":" + pTree->GetItemText(item).utf8_string());
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = pTree->GetFirstChild(item, cookie); child.IsOk();
         child = pTree->GetNextChild(item, cookie))
        collectRequestTreeItems(pTree, child, depth + 1, items);
}

// A tree without a root gives an empty vector, so front() or [0] on the result needs a tree that
// the dialog has filled.
std::vector<std::string> requestTreeItems(const wxTreeCtrl* pTree)
{
    std::vector<std::string> items;
    if (pTree->GetRootItem().IsOk())
        collectRequestTreeItems(pTree, pTree->GetRootItem(), 0, items);
    return items;
}

// True when no item from this one downwards is closed; the walk stops at the first closed one.
bool isRequestTreeExpanded(const wxTreeCtrl* pTree, wxTreeItemId item)
{
    // A leaf is not reported as expanded, so only items with children are asked.
    if (pTree->ItemHasChildren(item) && !pTree->IsExpanded(item))
        return false;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = pTree->GetFirstChild(item, cookie); child.IsOk();
         child = pTree->GetNextChild(item, cookie))
        if (!isRequestTreeExpanded(pTree, child))
            return false;
    return true;
}

class DetailedRequestInformationDlgTest : public PropGridGuiTest
{
protected:
    void SetUp() override
    {
        PropGridGuiTest::SetUp();
        m_pParent = new wxFrame(nullptr, wxID_ANY, "Parent");
        // Four requests, numbered 0 to 3; the selector's expected maximum of 3 follows from this.
        setRequestCount(4);
        m_pFunctionInterface = std::make_unique<va::FunctionInterface>(&camera());
    }
    void TearDown() override
    {
        // Built on the base fixture's camera, so it is released before the base is torn down, in
        // the reverse order of SetUp.
        m_pFunctionInterface.reset();
        PropGridGuiTest::TearDown();
    }
    // Changes the count at the camera only; an open dialog is not told, which the test of a
    // vanished number relies on.
    void setRequestCount(int count) { va::SystemSettings(&camera()).requestCount.write(count); }
    // The name of request number's list.
    std::string requestListName(int number) const
    {
        // The number must be below the present request count, since getRequest throws otherwise.
        return va::Component(m_pFunctionInterface->getRequest(number)->getComponentLocator().searchBase()).name();
    }
    // Changes the selector as the user does: value, then the control's event.
    static void spinTo(DetailedRequestInformationDlg& dialog, int value)
    {
        wxSpinCtrl* const pSelector = dialog.GetRequestSelector();
        // Setting the value from code sends no wxEVT_SPINCTRL, so the event is made by hand below.
        pSelector->SetValue(value);
        wxSpinEvent event(wxEVT_SPINCTRL, DetailedRequestInformationDlg::widSCRequestSelector);
        event.SetEventObject(pSelector);
        event.SetPosition(value);
        // The handlers run before ProcessEvent returns, so the tests can read the tree right after
        // spinTo.
        pSelector->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* m_pParent = nullptr;
    std::unique_ptr<va::FunctionInterface> m_pFunctionInterface;
};

TEST_F(DetailedRequestInformationDlgTest, ShowsRequestZeroAndTheSelectorMovesBetweenTheRequests)
{
    DetailedRequestInformationDlg dialog(m_pParent, "Detailed Request Information [VD000001]",
                                         m_pFunctionInterface.get());
    EXPECT_EQ(dialog.GetTitle(), "Detailed Request Information [VD000001]");
    EXPECT_EQ(dialog.GetSize(), wxSize(400, 700));
    const wxSpinCtrl* const pSelector = dialog.GetRequestSelector();
    EXPECT_EQ(pSelector->GetId(), 100);
    EXPECT_EQ(pSelector->GetMin(), 0);
    EXPECT_EQ(pSelector->GetMax(), 3);
    EXPECT_EQ(pSelector->GetValue(), 0);
    EXPECT_TRUE(pSelector->IsEnabled());
    EXPECT_EQ(pSelector->GetToolTipText(), "Can be used to quickly move within the requests currently allocated");

    const wxTreeCtrl* const pTree = dialog.GetTree();
    std::vector<std::string> items = requestTreeItems(pTree);
    // Stops the test before items[0] and items[1] are read from a list that is too short.
    ASSERT_GT(items.size(), 3u);
    EXPECT_EQ(items[0], "0:" + requestListName(0));
    // Captures items by reference, so it searches whatever the vector holds when called. rfind
    // with position 0 matches only at the start, which makes it a prefix test.
    const auto hasItem = [&](const std::string& prefix) {
        return std::any_of(items.begin(), items.end(),
                           [&](const std::string& item) { return item.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(hasItem("1:Result: ")) << items[1];
    EXPECT_TRUE(isRequestTreeExpanded(pTree, pTree->GetRootItem()));

    spinTo(dialog, 2);
    items = requestTreeItems(pTree);
    EXPECT_EQ(items[0], "0:" + requestListName(2));
    // If both requests had the same name, the check above would pass without the tree having
    // changed.
    EXPECT_NE(requestListName(2), requestListName(0));
    EXPECT_TRUE(isRequestTreeExpanded(pTree, pTree->GetRootItem()));
    EXPECT_EQ(dialog.GetRequestSelector()->GetValue(), 2);

    showAndPaint(&dialog);
    pumpPending();
    takeScreenshot(&dialog, "requestInformation");
    EXPECT_EQ(clippedWindows(&dialog), std::vector<std::string>{});
}

// getRequest raises std::out_of_range, no exception of the object API, for a number that went away: the dialog
// asks only for numbers it has.
TEST_F(DetailedRequestInformationDlgTest, ANumberThatWentAwayShowsTheLastRequest)
{
    DetailedRequestInformationDlg dialog(m_pParent, "Requests", m_pFunctionInterface.get());
    // The dialog was built with four requests, so its selector still allows 3 while only requests
    // 0 and 1 are left.
    setRequestCount(2);
    spinTo(dialog, 3);
    EXPECT_EQ(requestTreeItems(dialog.GetTree()).front(), "0:" + requestListName(1));
    // The selection also brings the selector's range up to date: two requests give the maximum 1,
    // and the value follows from 3 to 1.
    EXPECT_EQ(dialog.GetRequestSelector()->GetMax(), 1);
    EXPECT_EQ(dialog.GetRequestSelector()->GetValue(), 1);
    // Calls the dialog directly, without the selector's range in between; 7 also ends at the last
    // request, 1.
    dialog.SelectRequest(7);
    EXPECT_EQ(requestTreeItems(dialog.GetTree()).front(), "0:" + requestListName(1));
}

TEST_F(DetailedRequestInformationDlgTest, PropertiesShowTheirValuesAfterTheName)
{
    DetailedRequestInformationDlg dialog(m_pParent, "Requests", m_pFunctionInterface.get());
    const HOBJ hList = fixtureList();
    // The first entry of the list; the tree is filled from this one further down.
    const HOBJ hOne = vexlortest::addProperty(hList, "One", tc::kTypeString);
    tc::writeString(hOne, "v");
    const HOBJ hThree = vexlortest::addProperty(hList, "Three", tc::kTypeString);
    // Makes room for three values before three are written; they show as one item, "[ a, b, c ]".
    tc::setValueCount(hThree, 3);
    tc::writeStringArray(hThree, {"a", "b", "c"});
    // The invisible flag does not drop the property from the tree; it adds "(currently invisible)"
    // between name and value.
    const HOBJ hHidden = vexlortest::addProperty(hList, "Hidden", tc::kTypeInt32, vexlortest::kReadWrite | cfInvisible);
    tc::writeInt32(hHidden, 5);
    const HOBJ hSub = vexlortest::addList(hList, "Sub");
    // Never written, so it shows 0. It stands one level deeper than its list, at depth 2.
    vexlortest::addProperty(hSub, "Inner", tc::kTypeInt32);
    // A method has no value, so its item is the bare name with no colon.
    vexlortest::addMethod(hList, "Reset@i", doNothingMethod, nullptr);

    wxTreeCtrl* const pTree = dialog.GetTree();
    // Removes the request's items, so that the expected list holds nothing but the fixture's
    // entries.
    pTree->DeleteAllItems();
    const wxTreeItemId root = pTree->AddRoot("Fixture");
    // Only the first property is passed, yet the expected items include the entries after it:
    // filling goes on through the siblings and descends into lists, here from "Sub" to "Inner".
    // The root's text is left as it was added.
    dialog.PopulateTreeCtrl(pTree, root, va::Component(static_cast<int>(hOne)));
    EXPECT_EQ(requestTreeItems(pTree),
              (std::vector<std::string>{"0:Fixture", "1:One: v", "1:Three: [ a, b, c ]",
                                        "1:Hidden (currently invisible): 5", "1:Sub", "2:Inner: 0", "1:Reset@i"}));
}

} // namespace
} // namespace detailedRequestInformationDlgGuiTest

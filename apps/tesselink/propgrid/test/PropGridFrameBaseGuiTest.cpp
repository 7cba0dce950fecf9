// The property grid's frame base on a test frame over lists of the simulated camera's setting: the pop-up menu and
// its enable rules, value changes, the refresh timer, the selection helpers and the pop-up operations.
#include "DetailedFeatureInfoDlg.h"
#include "EventPump.h"
#include "FakeClock.h"
#include "GlobalDataStorage.h"
#include "ModalDialog.h"
#include "PixelProbes.h"
#include "PropGridBaseTestFrame.h"
#include "PropGridGuiTest.h"
#include "PropTree.h"
#include "PropertyObject.h"
#include "Screenshot.h"
#include "VectorPropertyObject.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/propgrid/props.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;
using vexlortest::kReadWrite;
// The limit index of a property's default value.
constexpr int kPropGridDefaultIndex = -4;

// Drives the frame base with the grid events and menu commands a user would cause, and checks the
// properties, grid, log, clipboard and message boxes afterwards. A test adds components to
// m_hList, calls draw() to build a PropTree on the frame's page, then sends an event with
// rightClick() or choose(). The test frame records menus, log lines and hook calls, so no menu
// really opens. A message box is announced with prompt().expectMessage() before the action that
// raises it. itemOf() and gridItemOf() look into the tree that draw() built, so they need it
// first.
class PropGridFrameBaseTest : public PropGridGuiTest
{
protected:
    void SetUp() override
    {
        PropGridGuiTest::SetUp();
        m_pFrame = new PropGridBaseTestFrame();
        showAndPaint(m_pFrame);
        m_hList = fixtureList();
    }
    void TearDown() override
    {
        // The tree works on the frame's page, so it is destroyed first, while the frame still
        // exists.
        m_pTree.reset();
        // The store is shared by the whole process. Deleting it keeps its colours and levels from
        // carrying over into the next test.
        delete GlobalDataStorage::Instance();
        PropGridGuiTest::TearDown();
    }

    HOBJ property(const std::string& name, int type, uint32_t flags = kReadWrite)
    {
        return vexlortest::addProperty(m_hList, name, type, flags);
    }
    // A multi-value property shown as a list of element items.
    HOBJ vector(const std::string& name, int type, unsigned int count, unsigned int maxCount,
                uint32_t flags = kReadWrite)
    {
        const HOBJ hProp = property(name, type, flags | cfShouldBeDisplayedAsList);
        // The maximum is set before the count, so the count does not stand above it even for a
        // moment.
        tc::setUIntParam(hProp, pidMaxValueCount, prtUInt, maxCount);
        tc::setValueCount(hProp, count);
        return hProp;
    }
    // A property of a setting, which compares its values with its default (defaultValue in count values).
    HOBJ defaulted(HOBJ hList, const std::string& name, int defaultValue, unsigned int count = 1)
    {
        const HOBJ hProp = vexlortest::addProperty(hList, name, tc::kTypeInt32, kReadWrite | cfAlwaysForceClone);
        // The default lives beside the values at its own negative index, so this write leaves the
        // current value alone.
        tc::writeInt32(hProp, defaultValue, kPropGridDefaultIndex);
        // A multi-value property needs as many defaults as values, so both counts are set to the
        // same number.
        if (count > 1) {
            tc::setFlag(hProp, cfShouldBeDisplayedAsList, true);
            tc::setUIntParam(hProp, pidMaxValueCount, prtUInt, count);
            tc::setUIntParam(hProp, pidDefaultValueCount, prtUInt, count);
            tc::setValueCount(hProp, count);
        }
        // The current values are written last, once the count admits them, and the property starts
        // at its default. With defaultValue 2 and count 1 it holds {2} until a test changes it.
        va::PropertyI(static_cast<int>(hProp)).write(std::vector<int>(count, defaultValue));
        return hProp;
    }
    // Refreshes the drawn tree as the refresh timer does.
    void refresh()
    {
        m_pTree->Draw(false);
        // Events the redraw has queued are handled here, so a test sees the settled grid.
        pumpPending();
    }
    void draw(HOBJ hRoot = 0)
    {
        // The old tree has to go before the new one is built. The assignment alone would construct
        // the new tree while the old one still had its rows on the page.
        m_pTree.reset();
        // A root of 0 stands for the fixture list.
        m_pTree = std::make_unique<PropTree>(static_cast<int>(hRoot != 0 ? hRoot : m_hList), nullptr, m_pFrame->page(),
                                             dfNone);
        m_pTree->Draw(false);
        // Everything is expanded so that nested rows are visible. Tests about expansion collapse
        // the grid again first.
        m_pFrame->page()->ExpandAll();
        pumpPending();
    }
    PropData* itemOf(HOBJ hObj) const { return m_pTree->GetPropData(static_cast<int>(hObj)); }
    wxPGProperty* gridItemOf(HOBJ hObj) const
    {
        // Both an unknown component and an item without a row give null, which tests catch with an
        // assertion or pass on on purpose.
        const PropData* const pItem = itemOf(hObj);
        return pItem != nullptr ? pItem->GetGridItem() : nullptr;
    }
    // The grid selects a right-clicked property before it tells the frame.
    void rightClick(wxPGProperty* pProperty)
    {
        // A null property stands for a click beside the rows, where there is nothing to select.
        if (pProperty != nullptr)
            m_pFrame->grid()->SelectProperty(pProperty, false);
        // The event carries the grid's id because the frame's event table accepts right clicks
        // from that id alone.
        wxPropertyGridEvent event(wxEVT_PG_RIGHT_CLICK, PropGridFrameBase::pgidPropertyGrid);
        event.SetPropertyGrid(m_pFrame->grid());
        event.SetProperty(pProperty);
        event.SetEventObject(m_pFrame->grid());
        // The event climbs from the grid to the frame and is handled before this call returns, so
        // the caller can look at the recorded menu at once.
        m_pFrame->grid()->GetEventHandler()->ProcessEvent(event);
    }
    // The menu entry chosen for the selected grid property.
    void choose(int id, wxPGProperty* pProperty)
    {
        // A failed assertion leaves this helper but not the calling test, which goes on with its
        // own checks.
        ASSERT_NE(pProperty, nullptr);
        // The menu command carries no property. The frame acts on the grid's selection, so that
        // has to be set first.
        m_pFrame->grid()->SelectProperty(pProperty, false);
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_pFrame);
        m_pFrame->GetEventHandler()->ProcessEvent(event);
    }
    std::vector<wxString> logTexts() const
    {
        std::vector<wxString> texts;
        for (const auto& line : m_pFrame->lines)
            texts.push_back(line.text);
        // Copies the texts in log order, so one comparison checks content, order and number of the
        // lines together.
        return texts;
    }
    static std::vector<int> intValues(HOBJ hProp)
    {
        std::vector<int> values;
        va::PropertyI(static_cast<int>(hProp)).read(values);
        return values;
    }
    static void setClipboardText(const wxString& text)
    {
        // The locker closes the clipboard at the end of the scope, which frees it for the frame's
        // own access afterwards.
        const wxClipboardLocker clipboard;
        ASSERT_FALSE(!clipboard);
        // The clipboard takes ownership of the data object and drops its former content.
        wxTheClipboard->SetData(new wxTextDataObject(text));
    }
    static wxString clipboardText()
    {
        const wxClipboardLocker clipboard;
        wxTextDataObject data;
        // The marker keeps a failed read apart from an empty text.
        if (!clipboard || !wxTheClipboard->GetData(data))
            return "<none>";
        return data.GetText();
    }

    // Created anew in SetUp for each test. This class does not delete it.
    PropGridBaseTestFrame* m_pFrame = nullptr;
    HOBJ m_hList = 0;
    // Empty until draw() is called, so refresh() and itemOf() must not come before it.
    std::unique_ptr<PropTree> m_pTree;
};

// The pop-up menu, entry by entry, for one component and one set of hook answers.
struct PopUpMenuCase
{
    // Becomes part of the test's name, so it must be unique and consist of letters, digits and
    // underscores.
    const char* name;
    // Adds the component to the fixture list; the one right-clicked.
    std::function<HOBJ(HOBJ hList)> make;
    // -1: the component's own grid item; else the element item of that index.
    int elementIndex;
    // Switches wizard, callback and plot support together. With it off, the menu lacks those
    // entries altogether and does not merely disable them.
    bool hooksOn;
    // Decides which of Attach and Detach is enabled, and so matters just when hooksOn is set.
    bool hasCallback;
    // The whole menu in the format of describeMenu(), so a missing, extra or moved entry fails the
    // comparison.
    std::vector<std::string> expected;
};

// Builds the part that ends the menu of lists and properties. These entries are present in each
// such case and differ in their enable state alone; a method's menu has none of them.
std::vector<std::string> popUpTail(bool canAppend, bool canDelete, bool canConstant, bool canRange,
                                   bool isBinary = false)
{
    // For example, popUpTail(false, true, true, false) gives Append ":0", Delete ":1", Constant
    // ":1" and Range ":0", with both file entries ":0".
    const auto on = [](bool b) { return std::string(b ? ":1" : ":0"); };
    return {"Read File Into Property Value" + on(isBinary),
            "Write Property Value To File" + on(isBinary),
            "&Append Value" + on(canAppend),
            "&Delete Last Value" + on(canDelete),
            "Set Multiple Elements>",
            "&To A Constant Value" + on(canConstant),
            "Via A User Defined &Value Range" + on(canRange),
            "<"};
}

// Takes the head by value, so the shared kPopUpPropertyHead stays unchanged. Nested calls join
// three pieces: the common head, the hook entries and the tail.
std::vector<std::string> popUpMenu(std::vector<std::string> head, const std::vector<std::string>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// What a writable property offers before any hook entry. The separator at the end belongs to the
// head, so it appears even when no hook entries follow.
const std::vector<std::string> kPopUpPropertyHead = {
    "&Force Refresh:1",   "&Copy To Clipboard:1",           "&Set From Clipboard:1",
    "&Restore Default:1", "Detailed Feature Information:1", "-"};

// Does the same as the fixture's vector(), but as a free function, because the case table's
// lambdas have no fixture object and receive just the list.
HOBJ popUpVector(HOBJ hList, const char* name, int type, unsigned int count, unsigned int maxCount,
                 uint32_t flags = kReadWrite)
{
    const HOBJ hProp = vexlortest::addProperty(hList, name, type, flags | cfShouldBeDisplayedAsList);
    tc::setUIntParam(hProp, pidMaxValueCount, prtUInt, maxCount);
    tc::setValueCount(hProp, count);
    return hProp;
}

// Adds the case parameter to the frame fixture, so each case gets a frame, a list and a store of
// its own.
class PopUpMenu : public PropGridFrameBaseTest, public ::testing::WithParamInterface<PopUpMenuCase>
{
};

TEST_P(PopUpMenu, OffersTheEntriesOfTheComponentEnabledByItsRules)
{
    const PopUpMenuCase& c = GetParam();
    // The component is made before draw(), so that the tree contains a row for it.
    const HOBJ hObj = c.make(m_hList);
    draw();
    // The answers are set before the click because the menu is put together while the click is
    // handled.
    m_pFrame->isWizardAOISupported = c.hooksOn;
    m_pFrame->isWizardSupportedByFeature = c.hooksOn;
    m_pFrame->areCallbacksSupported = c.hooksOn;
    m_pFrame->isPlotSupported = c.hooksOn;
    m_pFrame->hasCallback = c.hasCallback;
    // An element index picks the child row of a multi-value property, which has a menu different
    // from its parent's.
    wxPGProperty* const pProperty =
        c.elementIndex < 0 ? gridItemOf(hObj) : gridItemOf(hObj)->Item(static_cast<unsigned int>(c.elementIndex));
    ASSERT_NE(pProperty, nullptr);
    rightClick(pProperty);
    // One click must give exactly one menu. The assertion also guards the access to entry 0 below.
    ASSERT_EQ(m_pFrame->shownMenus.size(), 1u);
    EXPECT_EQ(m_pFrame->shownMenus[0], c.expected);
    EXPECT_EQ(m_pFrame->rightClickedHookCalls, 1);
}

// The vector cases vary one rule at a time. Append needs a count below the maximum, Delete needs
// more than one value, and both need a size that is not fixed. A constant can be set on Int32
// vectors, a range on those without a dictionary. Restore is the one value entry a list offers,
// provided the list is writable.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopUpMenu,
    ::testing::Values(
        PopUpMenuCase{"WritableListHasOnlyRestoreOfTheValueEntries",
                      [](HOBJ hList) { return vexlortest::addList(hList, "Inner"); }, -1, false, false,
                      popUpMenu({"&Force Refresh:0", "&Copy To Clipboard:0", "&Set From Clipboard:0",
                                 "&Restore Default:1", "Detailed Feature Information:1", "-"},
                                popUpTail(false, false, false, false))},
        PopUpMenuCase{"ReadOnlyListCannotBeRestored",
                      [](HOBJ hList) { return vexlortest::addList(hList, "Inner", cfReadAccess); }, -1, false,
                      false,
                      popUpMenu({"&Force Refresh:0", "&Copy To Clipboard:0", "&Set From Clipboard:0",
                                 "&Restore Default:0", "Detailed Feature Information:1", "-"},
                                popUpTail(false, false, false, false))},
        PopUpMenuCase{"IntegerWithEveryHookOffersWizardCallbacksAndPlot",
                      [](HOBJ hList) { return vexlortest::addProperty(hList, "Gain", tc::kTypeInt32); }, -1, true,
                      false,
                      popUpMenu(popUpMenu(kPopUpPropertyHead, {"Open Wizard:1", "-", "Attach Callback:1",
                                                               "Detach Callback:0", "Plot In Feature vs. Time Plot:1",
                                                               "-"}),
                                popUpTail(false, false, false, false))},
        PopUpMenuCase{"AttachedCallbackCanOnlyBeDetached",
                      [](HOBJ hList) { return vexlortest::addProperty(hList, "Gain", tc::kTypeInt64); }, -1, true,
                      true,
                      popUpMenu(popUpMenu(kPopUpPropertyHead, {"Open Wizard:1", "-", "Attach Callback:0",
                                                               "Detach Callback:1", "Plot In Feature vs. Time Plot:1",
                                                               "-"}),
                                popUpTail(false, false, false, false))},
        PopUpMenuCase{"StringIsNeverPlottedButTheCallbacksKeepTheirSeparator",
                      [](HOBJ hList) { return vexlortest::addProperty(hList, "Name", tc::kTypeString); }, -1, true,
                      false,
                      popUpMenu(popUpMenu(kPopUpPropertyHead,
                                          {"Open Wizard:1", "-", "Attach Callback:1", "Detach Callback:0", "-"}),
                                popUpTail(false, false, false, false))},
        PopUpMenuCase{"BinaryStringReadsAndWritesFiles",
                      [](HOBJ hList) {
                          // The binary flag alone enables the two file entries; the plain string
                          // in the case before has them disabled.
                          return vexlortest::addProperty(hList, "Blob", tc::kTypeString,
                                                         kReadWrite | cfContainsBinaryData);
                      },
                      -1, false, false, popUpMenu(kPopUpPropertyHead, popUpTail(false, false, false, false, true))},
        PopUpMenuCase{"DoubleWithoutHooksHasNoPlotEntry",
                      [](HOBJ hList) { return vexlortest::addProperty(hList, "Exposure", tc::kTypeDouble); }, -1,
                      false, false, popUpMenu(kPopUpPropertyHead, popUpTail(false, false, false, false))},
        PopUpMenuCase{"FullVectorCanOnlyShrink",
                      [](HOBJ hList) { return popUpVector(hList, "Gains", tc::kTypeInt32, 3, 3); }, -1, false, false,
                      popUpMenu(kPopUpPropertyHead, popUpTail(false, true, true, true))},
        PopUpMenuCase{"VectorOfOneOfOneCanNeitherGrowNorShrink",
                      [](HOBJ hList) { return popUpVector(hList, "Gains", tc::kTypeInt32, 1, 1); }, -1, false, false,
                      popUpMenu(kPopUpPropertyHead, popUpTail(false, false, true, true))},
        PopUpMenuCase{"VectorBelowItsMaximumCanGrow",
                      [](HOBJ hList) { return popUpVector(hList, "Gains", tc::kTypeInt32, 1, 4); }, -1, false, false,
                      popUpMenu(kPopUpPropertyHead, popUpTail(true, false, true, true))},
        PopUpMenuCase{"FixedSizeVectorKeepsItsSize",
                      [](HOBJ hList) {
                          // With 2 of 4 values there is room to grow and to shrink, so the two
                          // disabled entries come from the flag and not from the count.
                          return popUpVector(hList, "Gains", tc::kTypeInt32, 2, 4, kReadWrite | cfFixedSize);
                      },
                      -1, false, false, popUpMenu(kPopUpPropertyHead, popUpTail(false, false, true, true))},
        PopUpMenuCase{"VectorWithDictionaryTakesAConstantButNoRange",
                      [](HOBJ hList) {
                          // Three of three values, as in the full vector case above, so the
                          // dictionary is the only difference and accounts for the disabled range
                          // entry.
                          const HOBJ hProp = popUpVector(hList, "Modes", tc::kTypeInt32, 3, 3);
                          tc::addTranslation(hProp, "Off", 0);
                          tc::addTranslation(hProp, "On", 1);
                          return hProp;
                      },
                      -1, false, false, popUpMenu(kPopUpPropertyHead, popUpTail(false, true, true, false))},
        PopUpMenuCase{"DoubleVectorIsNotSetInRanges",
                      [](HOBJ hList) { return popUpVector(hList, "Gains", tc::kTypeDouble, 3, 3); }, -1, false, false,
                      popUpMenu(kPopUpPropertyHead, popUpTail(false, true, false, false))},
        PopUpMenuCase{"Int64VectorIsNotSetInRanges",
                      [](HOBJ hList) { return popUpVector(hList, "Gains", tc::kTypeInt64, 3, 4); }, -1, false, false,
                      popUpMenu(kPopUpPropertyHead, popUpTail(true, true, false, false))},
        PopUpMenuCase{"ElementItemHasNoMultiValueEntries",
                      [](HOBJ hList) { return popUpVector(hList, "Gains", tc::kTypeInt32, 3, 4); }, 1, false, false,
                      popUpMenu(kPopUpPropertyHead, popUpTail(false, false, false, false))},
        PopUpMenuCase{"MethodExecutesSetsItsDelimiterAndInforms",
                      [](HOBJ hList) { return vexlortest::addMethod(hList, "Reset@v", doNothingMethod, nullptr); },
                      -1, true, false,
                      {"&Execute:1", "Set Parameter Delimiter:1", "Detailed Feature Information:1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropGridFrameBaseTest, RightClickOnAnEmptyAreaShowsNoMenuAndCallsNoHook)
{
    property("Gain", tc::kTypeInt32);
    draw();
    // Here even the custom hook stays silent, unlike a click on a row without an item in the next
    // test.
    rightClick(nullptr);
    EXPECT_TRUE(m_pFrame->shownMenus.empty());
    EXPECT_EQ(m_pFrame->rightClickedHookCalls, 0);
}

TEST_F(PropGridFrameBaseTest, RightClickOnAGridPropertyWithoutItemShowsNoMenuButCallsTheHook)
{
    // A row appended straight to the page has no PropData behind it. The page takes ownership of
    // the new property.
    wxPGProperty* const pLoose = m_pFrame->page()->Append(new wxStringProperty("Loose", "Loose", "text"));
    pumpPending();
    rightClick(pLoose);
    EXPECT_TRUE(m_pFrame->shownMenus.empty());
    // The hook still runs, so a derived frame can serve rows of its own.
    EXPECT_EQ(m_pFrame->rightClickedHookCalls, 1);
}

// A component removed since the last refresh tick used to let the failed read leave the handler.
TEST_F(PropGridFrameBaseTest, RightClickOnAComponentThatWentAwayLogsShowsNoMenuAndCallsTheHook)
{
    const HOBJ hGain = property("Gain", tc::kTypeInt32);
    draw();
    wxPGProperty* const pGain = gridItemOf(hGain);
    // Removed after draw() and without a refresh, so the grid still shows a row whose component no
    // longer exists.
    vexlortest::removeComponent(hGain);
    rightClick(pGain);
    EXPECT_TRUE(m_pFrame->shownMenus.empty());
    EXPECT_EQ(m_pFrame->rightClickedHookCalls, 1);
    // Exactly one line is expected: the failure is reported once and not again for each menu
    // entry.
    ASSERT_EQ(m_pFrame->lines.size(), 1u);
    EXPECT_TRUE(m_pFrame->lines[0].isError);
    EXPECT_TRUE(m_pFrame->lines[0].text.StartsWith("OnPropertyRightClicked(")) << m_pFrame->lines[0].text;
    EXPECT_TRUE(m_pFrame->lines[0].text.Contains("Gain(Error: ")) << m_pFrame->lines[0].text;
}

// The whole path as the user takes it: the mouse's right button on a row selects it and opens its menu.
TEST_F(PropGridFrameBaseTest, RightMouseButtonOnARowOpensTheMenuOfThatRow)
{
    // The first row is there so that a click on the second one proves the position is respected.
    property("Gain", tc::kTypeInt32);
    const HOBJ hName = property("Name", tc::kTypeString);
    draw();
    wxPropertyGrid* const pGrid = m_pFrame->grid();
    // Giving the same property twice yields the rectangle of that single row, in coordinates of
    // the grid's panel.
    const wxRect row = pGrid->GetPropertyRect(gridItemOf(hName), gridItemOf(hName));
    wxUIActionSimulator simulator;
    // The simulator works in screen coordinates. The point lies 20 pixels in from the left and
    // halfway down the row.
    simulator.MouseMove(pGrid->GetPanel()->ClientToScreen(wxPoint(row.x + 20, row.y + row.height / 2)));
    pumpPending();
    simulator.MouseClick(wxMOUSE_BTN_RIGHT);
    // A simulated click arrives through the system's event queue, so the test waits for the menu
    // instead of expecting it at once.
    ASSERT_TRUE(pumpUntil([&] { return !m_pFrame->shownMenus.empty(); }));
    EXPECT_EQ(pGrid->GetSelection(), gridItemOf(hName));
    EXPECT_EQ(m_pFrame->shownMenus[0], popUpMenu(kPopUpPropertyHead, popUpTail(false, false, false, false)));
}

TEST_F(PropGridFrameBaseTest, RefusedWriteShowsTheItemsTextInAnErrorBoxThenCallsTheHook)
{
    const HOBJ hGain = property("Gain", tc::kTypeInt32);
    // With a maximum of 255, the 300 written below is refused.
    tc::writeInt32(hGain, 255, tc::kLimitMaximum);
    draw();
    // Announced before the change, because the box opens while the change is being handled.
    prompt().expectMessage(wxOK, "Value too large! Clipping to maximum!");
    // ChangePropertyValue() acts like an edit by the user and sends the change event, which a
    // plain SetPropertyValue() would not do.
    m_pFrame->grid()->ChangePropertyValue(gridItemOf(hGain), wxVariant("300"));
    ASSERT_TRUE(pumpUntil([&] { return m_pFrame->changedHookCalls == 1; }));
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked()[0].caption, "Error");
    // The property ends at the limit, neither at its old value nor at 300.
    EXPECT_EQ(tc::readInt32(hGain), 255);
    EXPECT_TRUE(m_pFrame->lines.empty()) << "no timing line while the option is off";
}

// The write takes 1999 µs on the frame's clock: whole milliseconds, rounded down.
TEST_F(PropGridFrameBaseTest, FeatureChangeTimingIsLoggedInWholeMillisecondsWhenAsked)
{
    const HOBJ hGain = property("Gain", tc::kTypeInt32);
    draw();
    FakeClock clock;
    // Replaces the clock for this scope, so the measured time depends on the callback below and
    // not on the speed of the machine.
    const ScopedClock scopedClock(clock);
    // The lambda has to serve as a plain function pointer and cannot capture, so the clock travels
    // as the user parameter.
    const ScopedAccessCallback slowWrite(
        hGain, ctPropWrite,
        [](HOBJ, HOBJ, ParamRecord* pUser, size_t, ParamRecord*, size_t) {
            static_cast<FakeClock*>(pUser[0].value.ptrRep)->advanceUs(1999);
            return 0;
        },
        &clock);
    m_pFrame->isTimingShown = true;
    m_pFrame->grid()->ChangePropertyValue(gridItemOf(hGain), wxVariant("12"));
    ASSERT_TRUE(pumpUntil([&] { return m_pFrame->changedHookCalls == 1; }));
    EXPECT_EQ(tc::readInt32(hGain), 12);
    // Comparing the whole list also shows that a single change logs a single line.
    EXPECT_EQ(logTexts(), std::vector<wxString>{"Changing feature 'Gain' took 1 ms.\n"});
    // The line uses the theme's normal text colour, which sets it apart from an error line.
    EXPECT_EQ(m_pFrame->lines[0].style.GetTextColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
}

TEST_F(PropGridFrameBaseTest, ChangeOfAGridPropertyWithoutItemOnlyCallsTheHook)
{
    wxPGProperty* const pLoose = m_pFrame->page()->Append(new wxStringProperty("Loose", "Loose", "text"));
    // Timing is switched on to show that a row without an item logs nothing even then.
    m_pFrame->isTimingShown = true;
    m_pFrame->grid()->ChangePropertyValue(pLoose, wxVariant("other"));
    ASSERT_TRUE(pumpUntil([&] { return m_pFrame->changedHookCalls == 1; }));
    EXPECT_TRUE(m_pFrame->lines.empty());
}

TEST_F(PropGridFrameBaseTest, SelectionAndExpansionReachTheHookAndTheItem)
{
    // Two elements give the row children, without which there would be nothing to collapse or
    // expand.
    const HOBJ hGains = vector("Gains", tc::kTypeInt32, 2, 2);
    draw();
    ASSERT_TRUE(m_pFrame->grid()->SelectProperty(gridItemOf(hGains), false));
    // Selecting from code sends no selection event, so the hook's count of 1 comes from this event
    // alone.
    wxPropertyGridEvent selected(wxEVT_PG_SELECTED, PropGridFrameBase::pgidPropertyGrid);
    selected.SetProperty(gridItemOf(hGains));
    m_pFrame->GetEventHandler()->ProcessEvent(selected);
    EXPECT_EQ(m_pFrame->selectedHookCalls, 1);
    // The cast relies on vector() having set the list display flag, which gives the component an
    // item of this type.
    auto* const pVector = static_cast<VectorPropertyObject*>(itemOf(hGains));
    // Collapsing comes first because draw() left everything expanded, so both passes really change
    // the state.
    for (const bool isExpanded : {false, true}) {
        if (isExpanded)
            m_pFrame->grid()->Expand(gridItemOf(hGains));
        else
            m_pFrame->grid()->Collapse(gridItemOf(hGains));
        // The event is sent by hand after the grid's state has changed, so the handler and the
        // grid agree about the row.
        wxPropertyGridEvent event(isExpanded ? wxEVT_PG_ITEM_EXPANDED : wxEVT_PG_ITEM_COLLAPSED,
                                  PropGridFrameBase::pgidPropertyGrid);
        event.SetProperty(gridItemOf(hGains));
        m_pFrame->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(pVector->IsExpanded(), isExpanded) << "the item keeps the state the user chose";
    }
}

// Anything but the object API's exceptions used to leave the timer handler and end the viewer.
TEST_F(PropGridFrameBaseTest, FailingTicksAreLoggedAndTheTimerKeepsRunning)
{
    // The frame raises its tick count before it calls this, so the first call sees 1. The first
    // tick throws the object API's exception, the second a standard one, and later ticks pass.
    m_pFrame->tick = [this] {
        if (m_pFrame->ticks == 1)
            throw va::EValTooLarge("too big", "read (line: 1)");
        if (m_pFrame->ticks == 2)
            throw std::runtime_error("out of range");
    };
    m_pFrame->timer().Start(10);
    // Reaching a third tick proves that neither exception stopped the timer.
    ASSERT_TRUE(pumpUntil([&] { return m_pFrame->ticks >= 3; }));
    m_pFrame->timer().Stop();
    ASSERT_GE(m_pFrame->lines.size(), 2u);
    // The object API's exception adds its error code in brackets after the text, while the
    // standard one below has just its message.
    EXPECT_EQ(m_pFrame->lines[0].text,
              wxString::Format("OnTimer: An exception was generated while updating the state of the property grid: "
                               "too big(%s)\n",
                               va::VexlorRiruvurException::getErrorCodeAsString(va::EValTooLarge::kErrorCode)));
    EXPECT_EQ(m_pFrame->lines[1].text,
              "OnTimer: An exception was generated while updating the state of the property grid: out of range\n");
}

TEST_F(PropGridFrameBaseTest, TimerEventsOfOtherIdsAreNoGridTick)
{
    // The event table takes timer events of any id, so this one reaches the same handler, which
    // must tell the timers apart by id.
    wxTimer other(m_pFrame, 3);
    other.StartOnce(1);
    ASSERT_TRUE(pumpUntil([&] { return !other.IsRunning(); }));
    // Gives an event that is still queued the chance to arrive before the count is checked.
    pumpPending();
    EXPECT_EQ(m_pFrame->ticks, 0);
}

TEST_F(PropGridFrameBaseTest, DeviceSettingsAreTheCameraListWithoutGenICamSubList)
{
    const HOBJ hBase = baseSetting();
    // The tree has to start one level above the base setting, so that the path looked up below
    // begins with "Setting".
    const HOBJ hSetting = static_cast<HOBJ>(va::Component(static_cast<int>(hBase)).parent().hObj());
    draw(hSetting);
    // Undoes the expansion done by draw(), so the expanded rows found below are the work of the
    // call under test.
    m_pFrame->page()->CollapseAll();
    m_pFrame->ExpandPropertyTreeToDeviceSettings();
    wxPGProperty* const pSelected = m_pFrame->grid()->GetSelection();
    ASSERT_NE(pSelected, nullptr);
    EXPECT_EQ(pSelected->GetName(), "Setting/Base/Camera");
    EXPECT_TRUE(pSelected->IsExpanded());
    // An expanded camera list would stay hidden under a collapsed parent, so the parent is checked
    // too.
    EXPECT_TRUE(pSelected->GetParent()->IsExpanded());
}

TEST_F(PropGridFrameBaseTest, DeviceSettingsAreNotLookedForInATreeWithoutThem)
{
    property("Gain", tc::kTypeInt32);
    draw();
    m_pFrame->ExpandPropertyTreeToDeviceSettings();
    // A tree without the camera list is no error: the call returns and selects nothing.
    EXPECT_EQ(m_pFrame->grid()->GetSelection(), nullptr);
}

TEST_F(PropGridFrameBaseTest, SelectingNeedsAnItemOnTheGrid)
{
    const HOBJ hGain = property("Gain", tc::kTypeInt32);
    draw();
    EXPECT_FALSE(m_pFrame->SelectPropertyInPropertyGrid(nullptr));
    // Built outside the tree, this item has a live component but no row, so there is nothing to
    // select.
    PropertyObject offGrid(static_cast<int>(hGain), -1);
    EXPECT_FALSE(m_pFrame->SelectPropertyInPropertyGrid(&offGrid));
    EXPECT_TRUE(m_pFrame->SelectPropertyInPropertyGrid(itemOf(hGain)));
    EXPECT_EQ(m_pFrame->grid()->GetSelection(), gridItemOf(hGain));
}

TEST_F(PropGridFrameBaseTest, ToolTipsSetAndClearTheGridStyles)
{
    wxPropertyGridManager* const pManager = m_pFrame->manager();
    // The style is set beforehand, so the check below can show that switching tool tips on removes
    // it.
    pManager->SetExtraStyle(pManager->GetExtraStyle() | wxPG_EX_INIT_NOCAT);
    m_pFrame->ConfigureToolTipsForPropertyGrids(true);
    EXPECT_NE(pManager->GetWindowStyleFlag() & wxPG_TOOLTIPS, 0);
    // The mask looks at the two styles together: one must be set and the other gone, whatever
    // other styles the manager has.
    EXPECT_EQ(pManager->GetExtraStyle() & (wxPG_EX_INIT_NOCAT | wxPG_EX_HELP_AS_TOOLTIPS), wxPG_EX_HELP_AS_TOOLTIPS);
    // The grid inside the manager is a window with flags of its own, so it is checked separately.
    EXPECT_NE(pManager->GetGrid()->GetWindowStyleFlag() & wxPG_TOOLTIPS, 0);
    m_pFrame->ConfigureToolTipsForPropertyGrids(false);
    EXPECT_EQ(pManager->GetWindowStyleFlag() & wxPG_TOOLTIPS, 0);
    EXPECT_EQ(pManager->GetExtraStyle() & (wxPG_EX_INIT_NOCAT | wxPG_EX_HELP_AS_TOOLTIPS), 0);
}

TEST_F(PropGridFrameBaseTest, SuspendScopeStopsTheTimerAndStartsItAgainAtItsInterval)
{
    // An interval different from the one expected later, so the test can tell a restart at 750
    // from a return to the old 2000.
    m_pFrame->timer().Start(2000);
    {
        const PropGridUpdateTimerSuspendScope suspend(m_pFrame);
        // The constructor stops the timer, and the destructor at the end of this block starts it
        // again.
        EXPECT_FALSE(m_pFrame->timer().IsRunning());
    }
    EXPECT_TRUE(m_pFrame->timer().IsRunning());
    EXPECT_EQ(m_pFrame->timer().GetInterval(), 750);
    EXPECT_FALSE(m_pFrame->timer().IsOneShot());
    m_pFrame->timer().Stop();
    {
        // The timer was already stopped here, and the scope starts it all the same. Code that
        // wants it to stay off must stop it after the scope has ended.
        const PropGridUpdateTimerSuspendScope suspend(m_pFrame);
    }
    EXPECT_TRUE(m_pFrame->timer().IsRunning()) << "started again whether or not it ran";
    m_pFrame->timer().Stop();
    wxFrame other(nullptr, wxID_ANY, "other");
    // A window that is no property grid frame is accepted and ignored; the test passes if
    // constructor and destructor both return.
    const PropGridUpdateTimerSuspendScope ignored(&other);
}

TEST_F(PropGridFrameBaseTest, ForceRefreshReadsTheValuesAndClearsTheModifiedFlagOfAPropertyAtItsDefault)
{
    // Three values of 0 with a default of 0, so the property counts as unmodified.
    const HOBJ hGains = defaulted(m_hList, "Gains", 0, 3);
    draw();
    int reads = 0;
    // Installed after draw(), so the reads of the first drawing are not counted.
    const ScopedAccessCallback readCounter(
        hGains, ctPropRead,
        [](HOBJ, HOBJ, ParamRecord* pUser, size_t, ParamRecord*, size_t) {
            ++*static_cast<int*>(pUser[0].value.ptrRep);
            return 0;
        },
        &reads);
    wxPGProperty* const pGains = gridItemOf(hGains);
    // Marks the row and its children by hand, against their values, which the refresh then has to
    // correct.
    pGains->SetFlagRecursively(wxPG_PROP_MODIFIED, true);
    choose(PropGridFrameBase::pgidForceRefresh, pGains);
    // How many reads a refresh takes is left open; what matters is that the values are fetched
    // again.
    EXPECT_GT(reads, 0);
    EXPECT_FALSE(pGains->HasFlag(wxPG_PROP_MODIFIED));
    // The flag is kept per row, so each element is checked besides the parent.
    for (unsigned int i = 0; i < pGains->GetChildCount(); ++i)
        EXPECT_FALSE(pGains->Item(i)->HasFlag(wxPG_PROP_MODIFIED)) << i;
}

TEST_F(PropGridFrameBaseTest, ForceRefreshLeavesTheModifiedFlagOfAChangedProperty)
{
    const HOBJ hGain = defaulted(m_hList, "Gain", 2);
    // 5 differs from the default of 2, so draw() marks the row as modified and the refresh must
    // leave that mark.
    tc::writeInt32(hGain, 5);
    draw();
    ASSERT_TRUE(gridItemOf(hGain)->HasFlag(wxPG_PROP_MODIFIED));
    choose(PropGridFrameBase::pgidForceRefresh, gridItemOf(hGain));
    EXPECT_TRUE(gridItemOf(hGain)->HasFlag(wxPG_PROP_MODIFIED));
    EXPECT_TRUE(m_pFrame->lines.empty());
}

TEST_F(PropGridFrameBaseTest, ForceRefreshOfAListReportsItsTypeAsUnhandled)
{
    const HOBJ hInner = vexlortest::addList(m_hList, "Inner");
    draw();
    choose(PropGridFrameBase::pgidForceRefresh, gridItemOf(hInner));
    // A list has no value to read again, so the command logs an error line and opens no box.
    ASSERT_EQ(m_pFrame->lines.size(), 1u);
    EXPECT_TRUE(m_pFrame->lines[0].isError);
    EXPECT_TRUE(m_pFrame->lines[0].text.StartsWith(
        "Unhandled data type in function OnPopUpPropForceRefresh detected. Component Inner is of type "))
        << m_pFrame->lines[0].text;
}

TEST_F(PropGridFrameBaseTest, CopyPutsOneValuePerLineOnTheClipboard)
{
    const HOBJ hGains = vector("Gains", tc::kTypeInt32, 3, 3);
    va::PropertyI(static_cast<int>(hGains)).write(std::vector<int>{1, 2, 3});
    draw();
    // Puts another text there first, so a copy that did nothing would be noticed.
    setClipboardText("old");
    choose(PropGridFrameBase::pgidCopyToClipboard, gridItemOf(hGains));
    // Line breaks stand between the values, with none after the last, so the text can be pasted
    // back by the set command.
    EXPECT_EQ(clipboardText(), "1\n2\n3");
}

struct ClipboardSetCase
{
    // Used as the test's name, so it must be unique and free of blanks.
    const char* name;
    const char* text;
    // -1: the multi-value item; else the element item of that index.
    int elementIndex;
    // All eight values after the command, including those that must stay 0.
    std::vector<int> expected;
};

class SetFromClipboard : public PropGridFrameBaseTest, public ::testing::WithParamInterface<ClipboardSetCase>
{
};

TEST_P(SetFromClipboard, WritesThePartsFromTheItemsIndexOn)
{
    // Eight values that start at 0, so whatever the command does not write still reads 0.
    const HOBJ hGains = vector("Gains", tc::kTypeInt32, 8, 8);
    draw();
    setClipboardText(GetParam().text);
    // The index of the chosen row is where writing starts; the parent row stands for index 0.
    wxPGProperty* const pProperty = GetParam().elementIndex < 0
                                        ? gridItemOf(hGains)
                                        : gridItemOf(hGains)->Item(static_cast<unsigned int>(GetParam().elementIndex));
    choose(PropGridFrameBase::pgidSetFromClipboard, pProperty);
    EXPECT_EQ(intValues(hGains), GetParam().expected);
}

// Blanks and line breaks both separate parts. "7 8 9" on element 4 fills the indices 4, 5 and 6,
// and "1\n2" on element 6 ends exactly at the last index, 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetFromClipboard,
    ::testing::Values(ClipboardSetCase{"BlanksOnElementFour", "7 8 9", 4, {0, 0, 0, 0, 7, 8, 9, 0}},
                      ClipboardSetCase{"BlanksOnTheVector", "7 8 9", -1, {7, 8, 9, 0, 0, 0, 0, 0}},
                      ClipboardSetCase{"CopiedLines", "1\n2\n3", -1, {1, 2, 3, 0, 0, 0, 0, 0}},
                      ClipboardSetCase{"CopiedLinesOnElementSix", "1\n2", 6, {0, 0, 0, 0, 0, 0, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropGridFrameBaseTest, EscapedBlankJoinsTwoWordsIntoOneValue)
{
    const HOBJ hName = property("Name", tc::kTypeString);
    draw();
    // The clipboard receives a, a backslash, a blank and b. The backslash keeps the blank from
    // separating two parts and is itself removed.
    setClipboardText("a\\ b");
    choose(PropGridFrameBase::pgidSetFromClipboard, gridItemOf(hName));
    EXPECT_EQ(va::PropertyS(static_cast<int>(hName)).read(), "a b");
    // One value shows that the text was not split into "a" and "b".
    EXPECT_EQ(va::Property(static_cast<int>(hName)).valCount(), 1u);
}

TEST_F(PropGridFrameBaseTest, SetFromClipboardStopsAtTheFirstRefusedPart)
{
    const HOBJ hGains = vector("Gains", tc::kTypeInt32, 3, 3);
    draw();
    // The maximum of 10 is set after the vector was made and drawn, so it affects just the writes
    // from the clipboard.
    tc::writeInt32(hGains, 10, tc::kLimitMaximum);
    // Writing starts at element 1: 4 goes to index 1, 50 is above the maximum at index 2 and ends
    // the command, and 6 is not tried.
    setClipboardText("4 50 6");
    prompt().expectMessage(wxOK, "Failed to copy data from the clipboard to feature 'Gains'(Error: ");
    choose(PropGridFrameBase::pgidSetFromClipboard, gridItemOf(hGains)->Item(1));
    EXPECT_EQ(intValues(hGains), (std::vector<int>{0, 4, 0})) << "earlier writes stay";
    EXPECT_EQ(prompt().asked().at(0).caption, "Error");
}

TEST_F(PropGridFrameBaseTest, EmptyClipboardIsReported)
{
    const HOBJ hGain = property("Gain", tc::kTypeInt32);
    draw();
    {
        // The inner scope closes the clipboard again before the frame tries to open it.
        const wxClipboardLocker clipboard;
        wxTheClipboard->Clear();
    }
    prompt().expectMessage(wxOK, "Failed to get text data from clipboard");
    choose(PropGridFrameBase::pgidSetFromClipboard, gridItemOf(hGain));
    EXPECT_EQ(prompt().asked().at(0).caption, "Error");
}

TEST_F(PropGridFrameBaseTest, RestoringAListAnsweredNoChangesNothing)
{
    const HOBJ hInner = vexlortest::addList(m_hList, "Inner");
    const HOBJ hGain = defaulted(hInner, "Gain", 2);
    // The value 5 differs from the default 2, so an unwanted restore would show.
    tc::writeInt32(hGain, 5);
    draw();
    wxPGProperty* const pInner = gridItemOf(hInner);
    // Set on the list's row as well, because the answer No must leave the marks as they are along
    // with the values.
    pInner->SetFlagRecursively(wxPG_PROP_MODIFIED, true);
    prompt().expectMessage(wxNO, "All properties in the list 'Inner' will be set to default.\n");
    choose(PropGridFrameBase::pgidRestoreDefault, pInner);
    EXPECT_EQ(prompt().asked().at(0).caption, "Warning");
    EXPECT_EQ(tc::readInt32(hGain), 5);
    EXPECT_TRUE(pInner->HasFlag(wxPG_PROP_MODIFIED));
}

TEST_F(PropGridFrameBaseTest, RestoringAPropertyAtItsDefaultOnlyLogsAndClearsTheFlag)
{
    const HOBJ hGain = defaulted(m_hList, "Gain", 2);
    draw();
    int writes = 0;
    // Installed after defaulted() has written its start value, so the count covers the restore
    // command alone.
    const ScopedAccessCallback writeCounter(
        hGain, ctPropWrite,
        [](HOBJ, HOBJ, ParamRecord* pUser, size_t, ParamRecord*, size_t) {
            ++*static_cast<int*>(pUser[0].value.ptrRep);
            return 0;
        },
        &writes);
    gridItemOf(hGain)->SetFlagRecursively(wxPG_PROP_MODIFIED, true);
    choose(PropGridFrameBase::pgidRestoreDefault, gridItemOf(hGain));
    // A property already at its default is left unwritten, which also spares the write callbacks
    // of a device.
    EXPECT_EQ(logTexts(), std::vector<wxString>{"Element 'Gain' is already set to the default value.\n"});
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(gridItemOf(hGain)->HasFlag(wxPG_PROP_MODIFIED));
}

TEST_F(PropGridFrameBaseTest, RestoringAChangedListAnsweredYesRestoresItsProperties)
{
    const HOBJ hInner = vexlortest::addList(m_hList, "Inner");
    const HOBJ hGain = defaulted(hInner, "Gain", 2);
    // 7 differs from the default of 2, so the list has something to restore.
    tc::writeInt32(hGain, 7);
    draw();
    prompt().expectMessage(wxYES, "All properties in the list 'Inner' will be set to default.\n");
    choose(PropGridFrameBase::pgidRestoreDefault, gridItemOf(hInner));
    EXPECT_EQ(tc::readInt32(hGain), 2);
    // Success is silent; the log line about the default belongs to properties that needed no
    // change.
    EXPECT_TRUE(m_pFrame->lines.empty());
}

TEST_F(PropGridFrameBaseTest, AppendAndDeleteChangeTheValueCountByOne)
{
    // Three of eight values leave room both to append and to delete.
    const HOBJ hGains = vector("Gains", tc::kTypeInt32, 3, 8);
    va::PropertyI(static_cast<int>(hGains)).write(std::vector<int>{1, 2, 3});
    draw();
    choose(PropGridFrameBase::pgidAppendValue, gridItemOf(hGains));
    EXPECT_EQ(va::Property(static_cast<int>(hGains)).valCount(), 4u);
    // Appending changes the property alone. The row for the new element appears with the next
    // refresh.
    refresh();
    EXPECT_EQ(gridItemOf(hGains)->GetChildCount(), 4u) << "the next tick shows the new element";
    // The count goes from 4 to 3 to 2: the first call removes the appended value, the second the
    // original 3.
    choose(PropGridFrameBase::pgidDeleteLastValue, gridItemOf(hGains));
    choose(PropGridFrameBase::pgidDeleteLastValue, gridItemOf(hGains));
    EXPECT_EQ(intValues(hGains), (std::vector<int>{1, 2}));
    // No refresh() has run since the deletions, so the delete command itself removes the element
    // rows.
    EXPECT_EQ(gridItemOf(hGains)->GetChildCount(), 2u);
}

// The menu keeps the entry disabled; a command that arrives anyway used to let the exception leave the handler.
TEST_F(PropGridFrameBaseTest, AppendToAFixedSizeIsReportedInAnErrorBox)
{
    // 3 of 8 would leave room, so the refusal comes from the fixed size.
    const HOBJ hGains = vector("Gains", tc::kTypeInt32, 3, 8, kReadWrite | cfFixedSize);
    draw();
    prompt().expectMessage(wxOK, "Failed to append a value to feature 'Gains'(Error: ");
    choose(PropGridFrameBase::pgidAppendValue, gridItemOf(hGains));
    EXPECT_EQ(prompt().asked().at(0).caption, "Error");
    EXPECT_EQ(va::Property(static_cast<int>(hGains)).valCount(), 3u);
}

TEST_F(PropGridFrameBaseTest, DetailedFeatureInformationOpensItsDialogOverTheFrame)
{
    const HOBJ hGain = property("Gain", tc::kTypeInt32);
    draw();
    wxString shownText;
    wxWindow* pParent = nullptr;
    // choose() does not return while the dialog is modal, so this action is set up first and runs
    // once the dialog is open.
    const ScopedModalDialogAction act([&](wxDialog& dialog) {
        pParent = dialog.GetParent();
        // The text is taken just from a dialog of the expected type. Any other would leave it
        // empty and fail the last check.
        if (auto* const pInfo = dynamic_cast<DetailedFeatureInfoDlg*>(&dialog))
            shownText = pInfo->GetTextWindow()->GetValue();
        // Without this the modal loop would not end and the test would hang.
        dialog.EndModal(wxID_OK);
    });
    choose(PropGridFrameBase::pgidDetailedFeatureInfo, gridItemOf(hGain));
    EXPECT_EQ(act.actedCount(), 1);
    // The frame as parent keeps the dialog above it.
    EXPECT_EQ(pParent, m_pFrame);
    EXPECT_TRUE(shownText.Contains("Gain")) << shownText;
}

// The event table in its order: the menu entries' ids and the grid's events reach their handlers.
template <typename Frame> struct PropGridBaseTableOf : Frame
{
    using Frame::sm_eventTable;
};

TEST(PropGridFrameBaseEventTable, ListsEveryEntryInItsOrder)
{
    // The table is a protected static member, so the test reaches it through a derived type that
    // makes the name public.
    const wxEventTable& table = PropGridBaseTableOf<PropGridFrameBase>::sm_eventTable;
    // The link to the wxFrame table is what lets events without an entry here go on to the base
    // class.
    EXPECT_EQ(table.baseTable, &PropGridBaseTableOf<wxFrame>::sm_eventTable);
    std::vector<std::pair<wxEventType, int>> entries;
    // The table has no stored length. Its last entry has a null function, and the loop ends there.
    for (const wxEventTableEntry* pEntry = table.entries; pEntry->m_fn != nullptr; ++pEntry)
        entries.emplace_back(pEntry->m_eventType, pEntry->m_id);
    // The order is that of the table and not numeric: 6019 stands between 6009 and 6010, and 6003
    // and 6002 follow 6017. Adding or moving an entry in the table means changing this list too.
    const std::vector<std::pair<wxEventType, int>> expected = {{wxEVT_TIMER, wxID_ANY},
                                                               {wxEVT_MENU, 6004},
                                                               {wxEVT_MENU, 6005},
                                                               {wxEVT_MENU, 6006},
                                                               {wxEVT_MENU, 6007},
                                                               {wxEVT_MENU, 6008},
                                                               {wxEVT_MENU, 6009},
                                                               {wxEVT_MENU, 6019},
                                                               {wxEVT_MENU, 6010},
                                                               {wxEVT_MENU, 6011},
                                                               {wxEVT_MENU, 6012},
                                                               {wxEVT_MENU, 6013},
                                                               {wxEVT_MENU, 6014},
                                                               {wxEVT_MENU, 6016},
                                                               {wxEVT_MENU, 6017},
                                                               {wxEVT_MENU, 6003},
                                                               {wxEVT_MENU, 6002},
                                                               {wxEVT_MENU, 6018},
                                                               {wxEVT_PG_CHANGED, 6001},
                                                               {wxEVT_PG_RIGHT_CLICK, 6001},
                                                               {wxEVT_PG_SELECTED, 6001},
                                                               {wxEVT_PG_ITEM_COLLAPSED, 6001},
                                                               {wxEVT_PG_ITEM_EXPANDED, 6001},
                                                               {wxEVT_BUTTON, 6001}};
    EXPECT_EQ(entries, expected);
}

TEST_F(PropGridFrameBaseTest, ScreenshotShowsTheGridFillingTheFrameWithTheSelectedRowMarked)
{
    property("Gain", tc::kTypeInt32);
    const HOBJ hName = property("Name", tc::kTypeString);
    tc::writeString(hName, "camera");
    draw();
    wxPropertyGrid* const pGrid = m_pFrame->grid();
    ASSERT_TRUE(m_pFrame->SelectPropertyInPropertyGrid(itemOf(hName)));
    pGrid->SetFocus();
    // Shown and painted once more after the selection, so the picture contains the marked row.
    showAndPaint(m_pFrame);
    const wxImage shot = takeScreenshot(m_pFrame, "propGridFrameBase");
    // The manager has to cover the whole client area, which shows that the sizer was applied.
    EXPECT_EQ(rectIn(m_pFrame->manager(), m_pFrame), wxRect(m_pFrame->GetClientSize()));
    const wxRect gridRect = rectIn(pGrid, m_pFrame);
    const int splitter = pGrid->GetSplitterPosition();
    // At least 40 pixels are required on either side, so neither the names nor the values are
    // squeezed out of sight.
    EXPECT_GT(splitter, 40);
    EXPECT_LT(splitter, gridRect.width - 40) << "both columns visible";
    const wxRect row = pGrid->GetPropertyRect(gridItemOf(hName), gridItemOf(hName));
    // The label cell begins right of the margin and is drawn in by a few pixels, so the splitter
    // and the lines between rows stay out of the count.
    const wxRect label(gridRect.x + row.x + pGrid->GetMarginWidth() + 2, gridRect.y + row.y + 1,
                       splitter - pGrid->GetMarginWidth() - 4, row.height - 2);
    // More than half the cell must have the selection colour; the rest leaves room for the letters
    // of the label.
    EXPECT_GT(countPixels(shot, label, pGrid->GetSelectionBackgroundColour(), 8),
              label.GetWidth() * label.GetHeight() / 2)
        << describe(pGrid->GetSelectionBackgroundColour());
}

} // namespace

// The main frame's menu bar and its static event table, and how commands reach their handlers.
#include "EventPump.h"
#include "GtkSupport.h"
#include "MonitorDisplay.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "TesselinkTestApp.h"

#include <gtest/gtest.h>

#include <wx/bookctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/stockitem.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <map>
#include <utility>

namespace menusGuiTest {
namespace {

// One row of a menu as the user sees it: depth 0 for the entries of a top-level menu, one more below each sub-menu.
enum class RowKind
{
    normal,
    check,
    radio,
    separator,
    subMenu
};
// Stands in for ids that wxWidgets generates, which cannot be written down in advance. No expected
// entry uses 0 as its real id, so the two cannot be confused.
constexpr int kAutomatic = 0;

// The common form of both sides of the comparison: expectedMenus writes rows down, and collectRows
// derives them from the real menu bar.
struct Row
{
    int depth;
    std::string label;
    std::string accelerator;
    RowKind kind;
    // kAutomatic: made with wxID_ANY.
    int id;
    std::string help;

    // The defaulted comparison covers each member, so a field added to the row is compared without
    // further changes here.
    bool operator==(const Row&) const = default;
};

// Lets GoogleTest print both rows when they differ. The kind appears as its number, from 0 for a
// normal entry to 4 for a sub-menu.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << "{" << row.depth << ", \"" << row.label << "\", \"" << row.accelerator << "\", "
               << static_cast<int>(row.kind) << ", " << row.id << ", \"" << row.help << "\"}";
}

using K = RowKind;

Row entry(int depth, const char* label, const char* accelerator, RowKind kind, int id, const std::string& help = "")
{
    return {depth, label, accelerator, kind, id, help};
}

// Used for the expected rows and by collectRows alike, so separators compare equal whatever label
// or id wxWidgets gives them. Only their depth and place count.
Row separator(int depth)
{
    return {depth, "", "", K::separator, kAutomatic, ""};
}

// Expects an automatic id, no accelerator and no help text. A sub-menu that was given a fixed id
// would therefore fail the comparison.
Row subMenu(int depth, const char* label)
{
    return {depth, label, "", K::subMenu, kAutomatic, ""};
}

struct Menu
{
    const char* title;
    std::vector<Row> rows;
};

// The menus as the viewer's documentation describes them.
const std::vector<Menu>& expectedMenus()
{
    // Built on the first call, not at program start, because some rows ask wxWidgets for its stock
    // help texts. Later calls return the same list. Rows follow the menu from top to bottom, with
    // the entries of a sub-menu directly after it and one level deeper.
    static const std::vector<Menu> menus = {
        {"&Action",
         {
             entry(0, "Update Device List", "F5", K::normal, 6040),
             entry(0, "Interface Configuration And Driver Information...", "F8", K::normal, 6035),
             entry(0, "Display Connected &Devices Only", "ALT+CTRL+D", K::check, 6023),
             subMenu(0, "Default Device Interface Layout"),
             entry(1, "Device Specific", "F2", K::radio, 6024),
             entry(1, "GenICam", "F3", K::radio, 6025),
             subMenu(0, "Default Acquisition Start/Stop Behaviour"),
             entry(1, "Default", "", K::radio, 6021),
             entry(1, "User", "", K::radio, 6022),
             separator(0),
             entry(0, "&Use Device", "CTRL+U", K::check, 6020, "Opens or closes the selected device"),
             subMenu(0, "Capture Settings"),
             subMenu(1, "Save Active Device Settings"),
             entry(2, "As Default Settings For All Devices Belonging To The Same Family(Per User Only)", "", K::normal,
                   6026),
             entry(2, "As Default Settings For All Devices Belonging To The Same Family And Product Type...", "",
                   K::normal, 6027),
             entry(2, "As Default &Settings For This Device(Serial Number)...", "CTRL+S", K::normal, 6028),
             entry(2, "To A File...", "ALT+CTRL+S", K::normal, 6029,
                   "Stores the current settings for this device in a platform independent XML file"),
             subMenu(1, "Load Active Device Settings"),
             entry(2, "From The Default Settings Location For This Devices Family(Per User Only)", "", K::normal, 6030),
             entry(2, "From The Default Settings Location For This Devices Family And Product Type...", "", K::normal,
                   6031),
             entry(2, "From The Default Settings Location For This Device(Serial Number)...", "CTRL+O", K::normal,
                   6032),
             entry(2, "From A File...", "ALT+CTRL+O", K::normal, 6033,
                   "Tries to load settings for this device from a platform independent XML file"),
             entry(1, "Manage...", "", K::normal, 6034),
             separator(0),
             entry(0, "Load Image...", "", K::normal, 6036),
             entry(0, "Save Image...", "", K::normal, 6037),
             subMenu(0, "Save All Recorded Images"),
             entry(1, "Save Images Into Separate Files...", "", K::normal, 6038),
             entry(1, "Save Images Into Stream...", "", K::normal, 6039),
             separator(0),
             // wxWidgets gives the stock entries without help texts its own.
             entry(0, "&Quit", "CTRL+Q", K::normal, wxID_EXIT, wxGetStockHelpString(wxID_EXIT).utf8_string()),
         }},
        {"&Capture",
         {
             entry(0, "A&cquire", "ALT+CTRL+C", K::check, 6041, "Starts or stops an acquisition"),
             entry(0, "&Abort", "CTRL+A", K::normal, 6042,
                   "Clears all driver queues, but does NOT stop a running continuous acquisition"),
             entry(0, "Un&lock", "ALT+CTRL+L", K::normal, 6043,
                   "Unlocks ALL requests locked by the application and deep copies all images currently displayed "
                   "to preserve the current state of displays and analysis plots. Afterwards the request count can "
                   "be modified even if one or more images are currently being displayed"),
             subMenu(0, "Default Image Processing Mode"),
             entry(1, "Default(Process All)", "", K::radio, 6044),
             entry(1, "Process Latest Only", "", K::radio, 6045),
             subMenu(0, "Automatic Device Switching"),
             entry(1, "E&nable", "CTRL+N", K::check, 6061, "Enables automatic device switching"),
             entry(1, "Set Switching Period...", "", K::normal, 6062),
             entry(0, "Set Image Processing Thread Count...", "", K::normal, 6046),
             separator(0),
             entry(0, "&Record To RAM", "CTRL+R", K::check, 6047,
                   "Records the next 'RequestCount'(System Settings) images to RAM"),
             entry(0, "&Forward", "ALT+CTRL+F", K::normal, 6048, "Displays the next recorded image from RAM"),
             entry(0, "&Backward", "ALT+CTRL+B", K::normal, 6049, "Displays the previous recorded image from RAM"),
             subMenu(0, "RAM Recording Options"),
             entry(1, "Silent Mode", "", K::check, 6050, "Check this to disable all recording related dialogs"),
             entry(1, "Continuous", "", K::check, 6051, "Check this to enable continuous recording"),
             entry(1, "Setup Sequence Size...", "", K::normal, 6052,
                   "Sets the number of buffers that will be recorded during a recording session that stops "
                   "automatically"),
             separator(0),
             subMenu(0, "Capture Settings"),
             entry(1, "Create Capture Settin&g...", "CTRL+G", K::normal, 6063,
                   "Creates a new capture setting to configure for acquisition"),
             entry(1, "Capture Setting &Hierarchy...", "CTRL+H", K::normal, 6064,
                   "Displays the current capture setting parent <-> child relationships"),
             entry(1, "Assign To &Display(s)...", "CTRL+D", K::normal, 6065,
                   "Opens a dialog to configure the display <-> setting relationships if there is more than one "
                   "display"),
             subMenu(1, "Usage Mode"),
             entry(2, "Manual", "F9", K::radio, 6066),
             entry(2, "Automatic", "F10", K::radio, 6067),
             entry(0, "Setup Capture &Queue Depth...", "ALT+CTRL+Q", K::normal, 6059,
                   "Sets the number of buffers that will be used to pre-fill the capture queue"),
             entry(0, "Detailed Request Information...", "", K::normal, 6060,
                   "Opens a dialog that displays detailed information about each capture buffer"),
             separator(0),
             entry(0, "Video Stream Recording...", "", K::normal, 6053),
             entry(0, "Setup Hard Disk Recording (Individual Images)...", "", K::normal, 6057,
                   "Configures automatic hard disk recording"),
             entry(0, "Setup Snapshot To Hard Disk...", "", K::normal, 6058,
                   "Allows to capture the current image to hard disk whenever hitting the space bar"),
         }},
        {"&Wizards",
         {
             entry(0, "AOI...", "", K::normal, 6081),
             entry(0, "Color Correction...", "", K::normal, 6082),
             subMenu(0, "File Access Control"),
             entry(1, "Upload File...", "", K::normal, 6083),
             entry(1, "Download File...", "", K::normal, 6084),
             entry(0, "Lens Control...", "", K::normal, 6085),
             entry(0, "LUT Control...", "", K::normal, 6086),
             entry(0, "Multi AOI...", "", K::normal, 6087),
             entry(0, "Multi-Core Acquisition...", "", K::normal, 6088),
             entry(0, "Quick Setup...", "", K::normal, 6089),
             entry(0, "Sequencer Control...", "", K::normal, 6090),
         }},
        {"&Settings",
         {
             subMenu(0, "Property Grid"),
             entry(1, "Show &Property Grid", "ALT+CTRL+P", K::check, 6068),
             subMenu(1, "View Mode"),
             entry(2, "Standard View", "F6", K::radio, 6069),
             entry(2, "Developers View", "F7", K::radio, 6070),
             subMenu(0, "Image Display"),
             entry(1, "Show Image Display(s)(&Blit)", "CTRL+B", K::check, 6073,
                   "If not active images will be captured, but NOT displayed"),
             separator(1),
             entry(1, "Configure Image Display Count...", "", K::normal, 6071,
                   "Specifies the number of display windows in X- and Y-direction"),
             entry(1, "Configure Images Per Display Count...", "", K::normal, 6072,
                   "Specifies the number of images shown in a single display window"),
             separator(1),
             entry(1, "Show &Incomplete Frames", "ALT+CTRL+I", K::check, 6075,
                   "If active, incomplete frames are displayed as well"),
             entry(1, "Show &Monitor Image", "CTRL+M", K::check, 6074),
             subMenu(0, "Analysis"),
             entry(1, "Show &Analysis Tabs", "ALT+CTRL+A", K::check, 6078),
             separator(1),
             entry(1, "Synchronise AOIs", "", K::check, 6079),
             separator(0),
             entry(0, "Set Update Frequency...", "", K::normal, 6077),
             entry(0, "Full Screen Mode", "F11", K::check, 6076),
             separator(0),
             entry(0, "Options...", "", K::normal, wxID_PREFERENCES),
         }},
        {"&Help",
         {
             entry(0, "&Find Feature...", "CTRL+F", K::normal, 6094),
             separator(0),
             entry(0, "&Check For Updates Now...", "CTRL+E", K::normal, 6091),
             entry(0, "&Auto-Check For Updates Every Week...", "ALT+CTRL+E", K::check, kAutomatic),
             separator(0),
             entry(0, "Save Logfiles As Zip...", "ALT+CTRL+U", K::normal, 6092),
             entry(0, "Open Logfiles Folder...", "CTRL+W", K::normal, 6093),
             separator(0),
             entry(0, "Online Documentation...", "F12", K::normal, wxID_HELP),
             separator(0),
             entry(0, "About...", "F1", K::normal, wxID_ABOUT, wxGetStockHelpString(wxID_ABOUT).utf8_string()),
         }},
    };
    return menus;
}

// The label before the tab and the accelerator after it.
std::pair<std::string, std::string> splitLabel(const wxMenuItem* pItem)
{
    // The full label is needed here: it still has the ampersands and the tab. For "Update Device
    // List\tF5" the result is the pair "Update Device List" and "F5"; a label without a tab gives
    // an empty accelerator.
    const std::string text = pItem->GetItemLabel().utf8_string();
    const size_t tab = text.find('\t');
    if (tab == std::string::npos)
        return {text, ""};
    return {text.substr(0, tab), text.substr(tab + 1)};
}

// The rows as built.
void collectRows(const wxMenu* pMenu, int depth, std::vector<Row>& rows, std::vector<wxMenuItem*>& items)
{
    // Walks the menu depth first and appends to both lists, which is the order in which
    // expectedMenus lists its rows.
    for (wxMenuItem* pItem : pMenu->GetMenuItems()) {
        // Each item is recorded, separators included, so this list can be longer than a list of
        // commands. The test of initial states relies on that to see where a radio group ends.
        items.push_back(pItem);
        // Handled before the id is looked at: wxWidgets' separator id is also below -1 and would
        // otherwise pass for an automatic one.
        if (pItem->IsSeparator()) {
            rows.push_back(separator(depth));
            continue;
        }
        const auto [label, accelerator] = splitLabel(pItem);
        // Entries made with wxID_ANY get ids of their own below -1.
        const int id = pItem->GetId() < -1 ? kAutomatic : pItem->GetId();
        const std::string help = pItem->GetHelp().utf8_string();
        if (pItem->IsSubMenu()) {
            rows.push_back({depth, label, accelerator, K::subMenu, id, help});
            // The sub-menu's own row is added first, then its contents one level deeper in the
            // same lists. An entry of "Capture Settings" thus has depth 1, and one of the
            // sub-menus inside it depth 2.
            collectRows(pItem->GetSubMenu(), depth + 1, rows, items);
            continue;
        }
        const RowKind kind = pItem->GetKind() == wxITEM_CHECK   ? K::check
                             : pItem->GetKind() == wxITEM_RADIO ? K::radio
                                                                : K::normal;
        rows.push_back({depth, label, accelerator, kind, id, help});
    }
}

// Titles and rows have one element per top-level menu, at matching indices, while the items of the
// whole bar lie in one flat list. The item pointers belong to the menu bar and are valid as long
// as it is.
struct BuiltMenus
{
    std::vector<std::string> titles;
    std::vector<std::vector<Row>> rows;
    std::vector<wxMenuItem*> items;
};

void collectMenus(const wxMenuBar* pMenuBar, BuiltMenus& built)
{
    for (size_t i = 0; i < pMenuBar->GetMenuCount(); ++i) {
        built.titles.push_back(pMenuBar->GetMenuLabel(i).utf8_string());
        // The new list has to exist before back() is passed on, so that each menu collects into
        // its own rows. The items go to the shared list in the same pass.
        built.rows.emplace_back();
        collectRows(pMenuBar->GetMenu(i), 0, built.rows.back(), built.items);
    }
}

// Records which methods of the frame's static event table run, for events of one type.
class HandlerRecorder
{
public:
    // Installs an observer in the test application that is told of handlers as they are run, so a
    // test can see which method got an event without checking the method's effects. The observer
    // remains until the destructor removes it.
    HandlerRecorder(wxEvtHandler* pFrame, wxEventType type)
    {
        testApp().SetHandlerObserver(
            [this, pFrame, type](wxEvtHandler* pHandler, const wxEventFunctor& functor, wxEvent& event) {
                // Three filters apply. The handler must be the frame itself, not a child window;
                // the event must have the wanted type; and the functor must wrap an event method.
                // A lambda attached with Bind has none, so it is not recorded.
                if (pHandler == pFrame && event.GetEventType() == type && functor.GetEvtMethod() != nullptr)
                    m_calls.emplace_back(event.GetId(), functor.GetEvtMethod());
            });
    }
    // The observer captures this, so it must be removed before the object goes. For the same
    // reason copying is deleted: a copy would not be the object the observer writes to, yet its
    // destructor would remove the observer.
    ~HandlerRecorder() { testApp().SetHandlerObserver(nullptr); }
    HandlerRecorder(const HandlerRecorder&) = delete;
    HandlerRecorder& operator=(const HandlerRecorder&) = delete;

    // Id and method of every call, in order; cleared.
    std::vector<std::pair<int, wxEventFunction>> take() { return std::exchange(m_calls, {}); }

private:
    // Holds the calls since the last take(). Because taking also empties the list, consecutive
    // checks each see their own calls.
    std::vector<std::pair<int, wxEventFunction>> m_calls;
};

class Menus : public TesselinkGuiTest
{
};

TEST_F(Menus, BarHoldsTheFiveMenusWithEveryEntry)
{
    TesselinkFrame* const pFrame = createFrame();
    BuiltMenus built;
    collectMenus(pFrame->GetMenuBar(), built);
    const std::vector<Menu>& expected = expectedMenus();
    // The sizes are asserted, not just expected, because the loops index the built lists by the
    // expected count and would read past the end of a shorter one.
    ASSERT_EQ(built.titles.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(built.titles[i], expected[i].title);
        ASSERT_EQ(built.rows[i].size(), expected[i].rows.size()) << expected[i].title;
        for (size_t j = 0; j < expected[i].rows.size(); ++j)
            EXPECT_EQ(built.rows[i][j], expected[i].rows[j]) << expected[i].title << " row " << j;
    }
}

// The frame keeps the items it checks and reads later; each pointer is the entry with its text.
TEST_F(Menus, KeptItemsAreTheirEntries)
{
    TesselinkFrame* const pFrame = createFrame();
    // The accessor returns the pointers in a fixed order, and the labels below are matched to them
    // by position. An item added to the one list needs its label at the same place in the other.
    const std::vector<wxMenuItem*> kept = TesselinkFrameTestAccess(*pFrame).keptMenuItems();
    const std::vector<std::string> labels = {"&Use Device",
                                             "Display Connected &Devices Only",
                                             "Device Specific",
                                             "GenICam",
                                             "Default",
                                             "User",
                                             "A&cquire",
                                             "&Record To RAM",
                                             "Silent Mode",
                                             "Continuous",
                                             "E&nable",
                                             "Show &Property Grid",
                                             "Standard View",
                                             "Developers View",
                                             "Show Image Display(s)(&Blit)",
                                             "Show &Incomplete Frames",
                                             "Show &Monitor Image",
                                             "Show &Analysis Tabs",
                                             "Synchronise AOIs",
                                             "Full Screen Mode",
                                             "&Auto-Check For Updates Every Week..."};
    ASSERT_EQ(kept.size(), labels.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        ASSERT_NE(kept[i], nullptr) << labels[i];
        EXPECT_EQ(splitLabel(kept[i]).first, labels[i]);
        // Looking the item up by its id must lead back to the same pointer. That shows the kept
        // item sits in the bar now in use and that no earlier entry has the same id, which an
        // equal label alone would not show.
        EXPECT_EQ(pFrame->GetMenuBar()->FindItem(kept[i]->GetId()), kept[i]) << labels[i];
    }
}

// Building sets no state: every entry enabled, no check item checked. (GTK checks the first entry of a radio group.)
TEST_F(Menus, BuildingChecksAndDisablesNothing)
{
    TesselinkFrame* const pFrame = createFrame();
    // A frame that is ready for use has already had its marks and enabled states set. Building the
    // menus again gives a bar that nothing has touched, and the items are collected afterwards so
    // that they come from that bar.
    TesselinkFrameTestAccess(*pFrame).createMenus();
    BuiltMenus built;
    collectMenus(pFrame->GetMenuBar(), built);
    // A radio group is a run of neighbouring radio entries, and each entry of another kind ends
    // it. For "Device Specific" and "GenICam" the expected marks are true and false; the sub-menu
    // that follows sets the flag again for "Default" and "User".
    bool isFirstOfGroup = true;
    for (const wxMenuItem* pItem : built.items) {
        const std::string label = splitLabel(pItem).first;
        EXPECT_TRUE(pItem->IsEnabled()) << label;
        if (pItem->GetKind() == wxITEM_CHECK) {
            EXPECT_FALSE(pItem->IsChecked()) << label;
        }
        if (pItem->GetKind() == wxITEM_RADIO) {
            EXPECT_EQ(pItem->IsChecked(), isFirstOfGroup) << label;
            isFirstOfGroup = false;
        } else {
            isFirstOfGroup = true;
        }
    }
}

// The two ids of a radio group and the one frame method that both of them must reach.
struct RadioGroupCase
{
    const char* name;
    int first;
    int second;
    wxEventFunction handler;
};
class RadioGroup : public TesselinkGuiTest, public ::testing::WithParamInterface<RadioGroupCase>
{
};

// Each group holds two entries; choosing one unchecks the other and runs the group's handler once. Each case
// touches its own group only: the cases share one frame.
TEST_P(RadioGroup, ChoosingOneEntryUnchecksTheOther)
{
    // The suite's shared frame is used, so marks left by earlier tests are still there. The test
    // therefore assumes nothing about which entry is checked at the start.
    TesselinkFrame* const pFrame = suiteFrame();
    wxMenuBar* const pMenuBar = pFrame->GetMenuBar();
    wxMenuItem* const pFirst = pMenuBar->FindItem(GetParam().first);
    wxMenuItem* const pSecond = pMenuBar->FindItem(GetParam().second);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    const wxMenuItemList& siblings = pFirst->GetMenu()->GetMenuItems();
    // Counts the radio entries of the menu that holds the first one. A third entry would make the
    // later check, that exactly one of the two is marked, incomplete.
    EXPECT_EQ(std::count_if(siblings.begin(), siblings.end(),
                            [](const wxMenuItem* pItem) { return pItem->GetKind() == wxITEM_RADIO; }),
              2);
    EXPECT_EQ(pSecond->GetMenu(), pFirst->GetMenu());
    // The control state keeps the entries that need an open device disabled.
    pFirst->Enable(true);
    pSecond->Enable(true);

    // Created after the entries are enabled, so that it records the choices alone.
    HandlerRecorder recorder(pFrame, wxEVT_MENU);
    // The order guarantees a change in both directions from either start. If the first entry is
    // checked, it is skipped, then second and first are chosen; if the second is checked, all
    // three are chosen.
    for (wxMenuItem* pChosen : {pFirst, pSecond, pFirst}) {
        // Choosing an entry that is already marked changes nothing that could be checked here, so
        // it is passed over.
        if (pChosen->IsChecked())
            continue;
        chooseMenuItem(pChosen);
        EXPECT_TRUE(pChosen->IsChecked());
        EXPECT_NE(pFirst->IsChecked(), pSecond->IsChecked());
        const std::vector<std::pair<int, wxEventFunction>> calls = recorder.take();
        // Exactly one call is required. Two would mean that unchecking the other entry also ran
        // the handler, or that the event was handled twice.
        ASSERT_EQ(calls.size(), 1u) << splitLabel(pChosen).first;
        EXPECT_EQ(calls[0].first, pChosen->GetId());
        EXPECT_TRUE(calls[0].second == GetParam().handler);
    }
}

// Each case carries a name, which the generator at the end makes part of the test's name.
// GoogleTest needs these names to be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, RadioGroup,
    ::testing::Values(
        RadioGroupCase{"DeviceInterfaceLayout", 6024, 6025,
                       wxCommandEventHandler(TesselinkFrame::OnAction_DefaultDeviceInterface_Changed)},
        RadioGroupCase{"AcquisitionStartStopBehaviour", 6021, 6022,
                       wxCommandEventHandler(TesselinkFrame::OnAction_DefaultAcquisitionStartStopBehaviour_Changed)},
        RadioGroupCase{"ImageProcessingMode", 6044, 6045,
                       wxCommandEventHandler(TesselinkFrame::OnCapture_DefaultImageProcessingMode_Changed)},
        RadioGroupCase{"UsageMode", 6066, 6067,
                       wxCommandEventHandler(TesselinkFrame::OnCapture_CaptureSettings_UsageMode_Changed)},
        RadioGroupCase{"ViewMode", 6069, 6070,
                       wxCommandEventHandler(TesselinkFrame::OnSettings_PropGrid_ViewModeChanged)}),
    [](const auto& info) { return std::string(info.param.name); });

// Their marks are read by the recording commands and the configuration: nothing handles the choice itself.
TEST_F(Menus, SilentModeAndWeeklyUpdateCheckToggleWithoutAHandler)
{
    TesselinkFrame* const pFrame = createFrame();
    wxMenuBar* const pMenuBar = pFrame->GetMenuBar();
    wxMenuItem* const pSilent = pMenuBar->FindItem(6050);
    // This entry has an id made by wxWidgets, so it is searched by the title of its menu and its
    // text, and the id found that way leads to the item.
    wxMenuItem* const pWeekly =
        pMenuBar->FindItem(pMenuBar->FindMenuItem("&Help", "&Auto-Check For Updates Every Week..."));
    ASSERT_NE(pSilent, nullptr);
    ASSERT_NE(pWeekly, nullptr);
    HandlerRecorder recorder(pFrame, wxEVT_MENU);
    // Each entry is chosen twice, which shows that it goes on and off and leaves it in the state
    // it had before.
    for (wxMenuItem* pItem : {pSilent, pWeekly}) {
        const bool wasChecked = pItem->IsChecked();
        chooseMenuItem(pItem);
        EXPECT_NE(pItem->IsChecked(), wasChecked) << splitLabel(pItem).first;
        chooseMenuItem(pItem);
        EXPECT_EQ(pItem->IsChecked(), wasChecked) << splitLabel(pItem).first;
    }
    // The recorder looks for frame methods in the event table, so an empty list means that the
    // marks changed without a command method being run.
    EXPECT_TRUE(recorder.take().empty());
}

// One entry of an event table: event type, first and last id, and the method.
struct TableEntry
{
    wxEventType type;
    int id;
    int lastId;
    wxEventFunction method;

    bool operator==(const TableEntry&) const = default;
};

// The method is left out because a pointer to member has no readable form. If two printed entries
// look alike, their methods differ.
std::ostream& operator<<(std::ostream& out, const TableEntry& entry)
{
    return out << "{type " << entry.type << ", id " << entry.id << ", last " << entry.lastId << "}";
}

// The event tables are protected static members. The using declaration in this derived struct
// makes the name public, so the table can be read without an object. It is still the frame class's
// own table, which is why its address can be compared with a baseTable pointer.
template <typename Frame> struct TableOf : Frame
{
    using Frame::sm_eventTable;
};

std::vector<TableEntry> entriesOf(const wxEventTable& table)
{
    std::vector<TableEntry> entries;
    // A static event table ends with an entry without a functor, and the loop stops there. The
    // table does not carry its length, so this mark is what keeps the loop inside it.
    for (const wxEventTableEntry* pEntry = table.entries; pEntry->m_fn != nullptr; ++pEntry)
        entries.push_back({pEntry->m_eventType, pEntry->m_id, pEntry->m_lastId, pEntry->m_fn->GetEvtMethod()});
    return entries;
}

// Shortens the cast of a frame method to the general event method type. It takes the bare method
// name, and both macros are undefined again at the end of the namespace.
#define COMMAND(method) wxCommandEventHandler(TesselinkFrame::method)
#define SPIN(method) wxSpinEventHandler(TesselinkFrame::method)

// The frame's table as the viewer's documentation gives it, in its order.
std::vector<TableEntry> expectedFrameTable()
{
    std::vector<TableEntry> table;
    // A last id of -1 marks an entry for a single id instead of a range. The frame's table has no
    // ranges, so this is the same for each entry.
    const auto add = [&table](wxEventType type, int id, wxEventFunction method) {
        table.push_back({type, id, -1, method});
    };
    // The order counts, because the comparison goes index by index. A method may occur under
    // several ids, as OnIncDecRecordDisplay does for 6048 and 6049; the handler then has to tell
    // them apart by the event's id.
    const std::vector<std::pair<int, wxEventFunction>> menuCommands = {
        {6040, COMMAND(OnUpdateDeviceList)},
        {6035, COMMAND(OnAction_InterfaceConfigurationAndDriverInformation)},
        {6023, COMMAND(OnAction_DisplayConnectedDevicesOnly)},
        {6024, COMMAND(OnAction_DefaultDeviceInterface_Changed)},
        {6025, COMMAND(OnAction_DefaultDeviceInterface_Changed)},
        {6021, COMMAND(OnAction_DefaultAcquisitionStartStopBehaviour_Changed)},
        {6022, COMMAND(OnAction_DefaultAcquisitionStartStopBehaviour_Changed)},
        {6020, COMMAND(OnUseDevice)},
        {6026, COMMAND(OnSaveToDefault)},
        {6027, COMMAND(OnSaveCurrentProduct)},
        {6028, COMMAND(OnSaveActiveDevice)},
        {6029, COMMAND(OnExportActiveDevice)},
        {6030, COMMAND(OnLoadFromDefault)},
        {6031, COMMAND(OnLoadCurrentProduct)},
        {6032, COMMAND(OnLoadActiveDevice)},
        {6033, COMMAND(OnLoadActiveDeviceFromFile)},
        {6034, COMMAND(OnManageSettings)},
        {6036, COMMAND(OnLoadImage)},
        {6037, COMMAND(OnSaveImage)},
        {6038, COMMAND(OnSaveImageSequenceToFiles)},
        {6039, COMMAND(OnSaveImageSequenceToStream)},
        {wxID_EXIT, COMMAND(OnAction_Exit)},
        {6041, COMMAND(OnBtnRiruvur)},
        {6042, COMMAND(OnBtnAbort)},
        {6043, COMMAND(OnBtnUnlock)},
        {6044, COMMAND(OnCapture_DefaultImageProcessingMode_Changed)},
        {6045, COMMAND(OnCapture_DefaultImageProcessingMode_Changed)},
        {6061, COMMAND(OnCapture_AutomaticDeviceSwitching_Enable)},
        {6062, COMMAND(OnCapture_AutomaticDeviceSwitching_SetSwitchingPeriod)},
        {6046, COMMAND(OnCapture_SetImageProcessingThreadCount)},
        {6047, COMMAND(OnBtnRecord)},
        {6048, COMMAND(OnIncDecRecordDisplay)},
        {6049, COMMAND(OnIncDecRecordDisplay)},
        {6051, COMMAND(OnContinuousRecording)},
        {6052, COMMAND(OnSetupRecordSequenceSize)},
        {6063, COMMAND(OnCapture_CaptureSettings_CreateCaptureSetting)},
        {6064, COMMAND(OnCapture_CaptureSettings_CaptureSettingHierarchy)},
        {6065, COMMAND(OnCapture_CaptureSettings_AssignToDisplays)},
        {6066, COMMAND(OnCapture_CaptureSettings_UsageMode_Changed)},
        {6067, COMMAND(OnCapture_CaptureSettings_UsageMode_Changed)},
        {6059, COMMAND(OnSetupCaptureQueueDepth)},
        {6060, COMMAND(OnDetailedRequestInformation)},
        {6053, COMMAND(OnCapture_VideoStreamRecording_Setup)},
        {6057, COMMAND(OnSetupHardDiskRecording)},
        {6058, COMMAND(OnSetupSnapshotRecording)},
        {6081, COMMAND(OnWizards_AOI)},
        {6082, COMMAND(OnWizards_ColorCorrection)},
        {6083, COMMAND(OnWizards_FileAccessControl_UploadFile)},
        {6084, COMMAND(OnWizards_FileAccessControl_DownloadFile)},
        {6085, COMMAND(OnWizards_LensControl)},
        {6086, COMMAND(OnWizards_LUTControl)},
        {6087, COMMAND(OnWizards_MultiAOI)},
        {6088, COMMAND(OnWizards_MultiCoreAcquisition)},
        {6089, COMMAND(OnWizards_QuickSetup)},
        {6090, COMMAND(OnWizards_SequencerControl)},
        {6068, COMMAND(OnSettings_PropGrid_Show)},
        {6069, COMMAND(OnSettings_PropGrid_ViewModeChanged)},
        {6070, COMMAND(OnSettings_PropGrid_ViewModeChanged)},
        {6073, COMMAND(OnActivateDisplay)},
        {6071, COMMAND(OnConfigureImageDisplayCount)},
        {6072, COMMAND(OnConfigureImagesPerDisplayCount)},
        {6075, COMMAND(OnShowIncompleteFrames)},
        {6074, COMMAND(OnShowMonitorDisplay)},
        {6078, COMMAND(OnSettings_Analysis_ShowControls)},
        {6079, COMMAND(OnSettings_Analysis_SynchronizeAOIs)},
        {6077, COMMAND(OnSettings_SetUpdateFrequency)},
        {6076, COMMAND(OnToggleFullScreenMode)},
        {wxID_PREFERENCES, COMMAND(OnSettings_Options)},
        {6094, COMMAND(OnHelp_FindFeature)},
        {6091, COMMAND(OnHelp_CheckForUpdatesNow)},
        {6092, COMMAND(OnHelp_SaveLogFilesAsZip)},
        {6093, COMMAND(OnHelp_OpenLogFilesFolder)},
        {wxID_HELP, COMMAND(OnHelp_OnlineDocumentation)},
        {wxID_ABOUT, COMMAND(OnHelp_About)},
        // Tools without a menu entry.
        {6054, COMMAND(OnCapture_VideoStreamRecording_Start)},
        {6055, COMMAND(OnCapture_VideoStreamRecording_Pause)},
        {6056, COMMAND(OnCapture_VideoStreamRecording_Stop)},
        {6080, COMMAND(OnWizard_Open)},
    };
    // Expanded here, before the other entries are added, since the menu commands form the start of
    // the table.
    for (const auto& [id, method] : menuCommands)
        add(wxEVT_MENU, id, method);
    // The slider's one handler is entered once for each of the nine scroll event types, in the
    // order in which wxWidgets' combined scroll macro lists them.
    for (const wxEventType type :
         {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
          wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        add(type, 6113, wxScrollEventHandler(TesselinkFrame::OnSLRecordDisplay));
    add(wxEVT_SIZE, wxID_ANY, wxSizeEventHandler(TesselinkFrame::OnSize));
    // Five commands appear again as button events. The menu entries above do not cover them,
    // because a table entry matches on type and id together.
    add(wxEVT_BUTTON, 6020, COMMAND(OnUseDevice));
    add(wxEVT_BUTTON, 6040, COMMAND(OnUpdateDeviceList));
    add(wxEVT_BUTTON, 6041, COMMAND(OnBtnRiruvur));
    add(wxEVT_BUTTON, 6042, COMMAND(OnBtnAbort));
    add(wxEVT_BUTTON, 6043, COMMAND(OnBtnUnlock));
    add(wxEVT_BUTTON, 6116, COMMAND(OnBtnSelectPropertyConnectedWithCurrentIssue));
    // These types are the program's own. They share one id, 6100, so the event type alone decides
    // which method runs.
    const std::vector<std::pair<wxEventType, wxEventFunction>> customEvents = {
        {imageReadyEvent, COMMAND(OnImageReady)},
        {sequenceReadyEvent, COMMAND(OnSequenceReady)},
        {imageSkippedEvent, COMMAND(OnImageSkipped)},
        {toggleDisplayArea, COMMAND(OnToggleDisplayWindowSize)},
        {liveModeAborted, COMMAND(OnLiveModeAborted)},
        {imageTimeoutEvent, COMMAND(OnImageTimeoutEvent)},
        {imageInfoEvent, COMMAND(OnImageInfo)},
        {refreshAOIControls, COMMAND(OnRefreshAOIControls)},
        {refreshCurrentPixelData, COMMAND(OnRefreshCurrentPixelData)},
        {imageCanvasSelected, COMMAND(OnImageCanvasSelected)},
        {imageCanvasFullScreen, COMMAND(OnImageCanvasFullScreen)},
        {monitorImageClosed, COMMAND(OnMonitorImageClosed)},
        {featureChangedCallbackReceived, COMMAND(OnFeatureChangedCallbackReceived)},
        {endFullScreenMode, COMMAND(OnEndFullScreenMode)},
        {deviceRegistersValidChanged, COMMAND(OnDeviceRegistersValidChanged)},
        {saveImage, COMMAND(OnSaveImage)},
        {snapshotButtonHit, COMMAND(OnSaveSnapshot)},
        {methodExecutionDone, COMMAND(OnMethodExecutionDone)},
    };
    for (const auto& [type, method] : customEvents)
        add(type, 6100, method);
    add(wxEVT_NOTEBOOK_PAGE_CHANGED, 6114, wxBookCtrlEventHandler(TesselinkFrame::OnNotebookPageChanged));
    add(wxEVT_TEXT, 6097, COMMAND(OnDevComboTextChanged));
    add(wxEVT_TEXT, 6115, COMMAND(OnUserExperienceComboTextChanged));
    add(wxEVT_CLOSE_WINDOW, wxID_ANY, wxCloseEventHandler(TesselinkFrame::OnClose));
    // Both splitters report to the same method, with the entry for 6098 before the one for 6096.
    // Swapping them would not change the behaviour but would fail the comparison by position.
    add(wxEVT_SPLITTER_SASH_POS_CHANGED, 6098, wxSplitterEventHandler(TesselinkFrame::OnSplitterSashPosChanged));
    add(wxEVT_SPLITTER_SASH_POS_CHANGED, 6096, wxSplitterEventHandler(TesselinkFrame::OnSplitterSashPosChanged));

    // The analysis plot controls: base 256 * slot, the offsets each slot has.
    const std::map<int, std::pair<wxEventType, wxEventFunction>> offsets = {
        {0, {wxEVT_CHECKBOX, COMMAND(OnAnalysisPlotCBAOIFullMode)}},
        {1, {wxEVT_CHECKBOX, COMMAND(OnAnalysisPlotCBProcessBayerParity)}},
        {2, {wxEVT_SPINCTRL, SPIN(OnAnalysisPlotAOIxChanged)}},
        {3, {wxEVT_SPINCTRL, SPIN(OnAnalysisPlotAOIyChanged)}},
        {4, {wxEVT_SPINCTRL, SPIN(OnAnalysisPlotAOIwChanged)}},
        {5, {wxEVT_SPINCTRL, SPIN(OnAnalysisPlotAOIhChanged)}},
        {6, {wxEVT_TEXT, COMMAND(OnAnalysisPlot_PlotSelectionChanged)}},
        {7, {wxEVT_SPINCTRL, SPIN(OnAnalysisPlotHistoryDepthChanged)}},
        {8, {wxEVT_SPINCTRL, SPIN(OnAnalysisPlotDrawStartChanged)}},
        {9, {wxEVT_SPINCTRL, SPIN(OnAnalysisPlotDrawWindowChanged)}},
        {10, {wxEVT_SPINCTRL, SPIN(OnAnalysisPlotDrawStepWidthChanged)}},
        {11, {wxEVT_SPINCTRL, SPIN(OnAnalysisPlotGridXStepsChanged)}},
        {12, {wxEVT_SPINCTRL, SPIN(OnAnalysisPlotGridYStepsChanged)}},
        {13, {wxEVT_SPINCTRL, SPIN(OnAnalysisPlotUpdateSpeedChanged)}},
        {14, {wxEVT_NOTEBOOK_PAGE_CHANGED, wxBookCtrlEventHandler(TesselinkFrame::OnNBDisplayMethodPageChanged)}},
    };
    // The lists name the controls that each kind of plot has. The histogram has no offsets 6 and
    // 7, the plot selection and the history depth, while the intensity list has both. The gaps
    // must be left out, since the table has no entries for them.
    const std::vector<int> histogram = {0, 1, 2, 3, 4, 5, 8, 9, 10, 13, 14};
    const std::vector<int> lineProfile = {0, 1, 2, 3, 4, 5, 8, 9, 13, 14};
    const std::vector<int> intensity = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14};
    const std::vector<int> vectorScope = {0, 2, 3, 4, 5, 11, 12, 13, 14};
    // The position in this list decides the ids, so the order is part of what is tested. The first
    // element is slot 1 and the last is slot 7; slots that share a list have the same controls
    // under different ids.
    const std::vector<const std::vector<int>*> slots = {&histogram, &lineProfile, &lineProfile, &histogram,
                                                        &histogram, &intensity,   &vectorScope};
    // Slots count from 1, so the first block starts at 256. History depth in slot 6 gets 256 * 6 +
    // 7 = 1543, and the last entry, offset 14 of slot 7, gets 1792 + 14 = 1806. The seven slots
    // add 74 entries in total.
    for (size_t slot = 1; slot <= slots.size(); ++slot)
        for (const int offset : *slots[slot - 1])
            add(offsets.at(offset).first, static_cast<int>(256 * slot) + offset, offsets.at(offset).second);

    // The controls of the info plot and of the plot of feature values over time exist once, so
    // their ids are fixed and need no slot arithmetic.
    add(wxEVT_TEXT, 6101, COMMAND(OnInfoPlot_PlotSelectionComboTextChanged));
    add(wxEVT_CHECKBOX, 6102, COMMAND(OnCBEnableInfoPlot));
    add(wxEVT_SPINCTRL, 6103, SPIN(OnBufferPartIndexChanged));
    add(wxEVT_SPINCTRL, 6104, SPIN(OnInfoPlotUpdateSpeedChanged));
    add(wxEVT_SPINCTRL, 6105, SPIN(OnInfoPlotUpdateHistoryDepthChanged));
    add(wxEVT_CHECKBOX, 6106, COMMAND(OnCBInfoPlotDifferences));
    add(wxEVT_CHECKBOX, 6107, COMMAND(OnCBInfoPlotAutoScale));
    add(wxEVT_CHECKBOX, 6108, COMMAND(OnCBEnableFeatureValueVsTimePlot));
    add(wxEVT_SPINCTRL, 6109, SPIN(OnFeatureValueVsTimePlotUpdateSpeedChanged));
    add(wxEVT_SPINCTRL, 6110, SPIN(OnFeatureValueVsTimePlotUpdateHistoryDepthChanged));
    add(wxEVT_CHECKBOX, 6111, COMMAND(OnCBFeatureValueVsTimePlotDifferences));
    add(wxEVT_CHECKBOX, 6112, COMMAND(OnCBFeatureValueVsTimePlotAutoScale));
    return table;
}

// A plain test without the GUI fixture, because the table is static data of the class and no frame
// has to exist to read it.
TEST(EventTable, OfTheFrameIsTheDocumentedOneEntryByEntry)
{
    const wxEventTable& table = TableOf<TesselinkFrame>::sm_eventTable;
    // The base table is where the search goes on when the frame has no entry. A wrong link would
    // cut off the handlers inherited from the property grid frame, although the frame's own
    // entries would still compare equal.
    EXPECT_EQ(table.baseTable, &TableOf<PropGridFrameBase>::sm_eventTable);
    const std::vector<TableEntry> actual = entriesOf(table);
    const std::vector<TableEntry> expected = expectedFrameTable();
    // A missing or extra entry is reported here by the counts. Without this stop, the loop would
    // index past a shorter table, or print a difference for each entry after the gap.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "entry " << i;
}

TEST(EventTable, OfTheMonitorDisplayHasItsCloseEntryOnly)
{
    const wxEventTable& table = TableOf<MonitorDisplay>::sm_eventTable;
    EXPECT_EQ(table.baseTable, &TableOf<wxFrame>::sm_eventTable);
    // The whole list is compared at once, so an additional entry fails as well as a changed one.
    EXPECT_EQ(entriesOf(table), (std::vector<TableEntry>{
                                    {wxEVT_CLOSE_WINDOW, wxID_ANY, -1, wxCloseEventHandler(MonitorDisplay::OnClose)}}));
}

// A command id and the method that must handle it, both when it comes from a menu or tool and when
// it comes from a button.
struct RouteCase
{
    const char* name;
    int id;
    wxEventFunction handler;
};
class CommandRoute : public TesselinkGuiTest, public ::testing::WithParamInterface<RouteCase>
{
};

// The device and acquisition commands come as menu commands (menu entry, tool) and as button clicks; both reach the
// one handler of the id, once.
TEST_P(CommandRoute, MenuCommandAndButtonReachTheSameHandlerOnce)
{
    TesselinkFrame* const pFrame = createFrame();
    wxWindow* const pPanel = TesselinkFrameTestAccess(*pFrame).mainPanel();
    for (const wxEventType type : {wxEVT_MENU, wxEVT_BUTTON}) {
        // Lives for one pass of the loop, so its destructor removes the observer before the next
        // pass installs one for the other event type.
        HandlerRecorder recorder(pFrame, type);
        wxCommandEvent event(type, GetParam().id);
        // The sender is set by hand because the event is constructed directly instead of by a
        // control. Sent to the panel, it reaches the frame by the upward propagation of command
        // events, which is part of what is tested.
        event.SetEventObject(pPanel);
        // From a window inside the frame, as the tool bars and buttons send them.
        pPanel->GetEventHandler()->ProcessEvent(event);
        const std::vector<std::pair<int, wxEventFunction>> calls = recorder.take();
        // One call is expected for each type. None would mean that the table lacks the entry for
        // that type or that a window below the frame consumed the event; two would mean that it
        // was handled again on its way.
        ASSERT_EQ(calls.size(), 1u) << (type == wxEVT_MENU ? "menu" : "button");
        EXPECT_EQ(calls[0].first, GetParam().id);
        EXPECT_TRUE(calls[0].second == GetParam().handler) << (type == wxEVT_MENU ? "menu" : "button");
    }
}

// These are the five ids that expectedFrameTable lists under both the menu and the button event
// type.
INSTANTIATE_TEST_SUITE_P(Cases, CommandRoute,
                         ::testing::Values(RouteCase{"UseDevice", 6020, COMMAND(OnUseDevice)},
                                           RouteCase{"UpdateDeviceList", 6040, COMMAND(OnUpdateDeviceList)},
                                           RouteCase{"Acquire", 6041, COMMAND(OnBtnRiruvur)},
                                           RouteCase{"Abort", 6042, COMMAND(OnBtnAbort)},
                                           RouteCase{"Unlock", 6043, COMMAND(OnBtnUnlock)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The entry's text carries its key: F5 is "Update Device List".
TEST_F(Menus, AcceleratorSendsTheEntrysCommand)
{
    TesselinkFrame* const pFrame = createFrame();
    HandlerRecorder recorder(pFrame, wxEVT_MENU);
    wxUIActionSimulator simulator;
    // Simulated input goes through the real window system, so the pointer is first moved to the
    // middle of the frame and the keyboard focus is then given to it. A key sent without the focus
    // could end up in another window.
    simulator.MouseMove(pFrame->GetScreenRect().GetPosition() +
                        wxPoint(pFrame->GetSize().x / 2, pFrame->GetSize().y / 2));
    giveKeyboardFocus(pFrame);
    simulator.Char(WXK_F5);
    // The key arrives some time after Char returns, so the calls are awaited. Taking them empties
    // the recorder, and they are gathered here because a later round would no longer see them.
    std::vector<std::pair<int, wxEventFunction>> calls;
    ASSERT_TRUE(pumpUntil([&] {
        for (auto& call : recorder.take())
            calls.push_back(call);
        return !calls.empty();
    }));
    // Waiting stops at the first call, and the count then shows that one key press did not send
    // the command twice within that time.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, 6040);
    EXPECT_TRUE(calls[0].second == COMMAND(OnUpdateDeviceList));
}

#undef SPIN
#undef COMMAND

} // namespace
} // namespace menusGuiTest

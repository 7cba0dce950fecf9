// The image canvas's pop-up menu: opened by a right click of the user (simulated input), and its commands as the menu
// sends them.
#include "ImageCanvasGuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace imageCanvasMenuGuiTest {
namespace {

using namespace canvastest;

// Counts the right releases that reach the canvas, before its handlers run.
class RightUpCounter : public wxEventFilter
{
public:
    // AddFilter puts this object into wxWidgets' global filter chain, which holds the bare
    // pointer, so the destructor has to take it out again before the counter goes out of scope.
    explicit RightUpCounter(const wxWindow* pCanvas) : m_pCanvas(pCanvas) { wxEvtHandler::AddFilter(this); }
    ~RightUpCounter() override { wxEvtHandler::RemoveFilter(this); }
    // A copy would not pass through the registering constructor, yet its destructor would still
    // call RemoveFilter.
    RightUpCounter(const RightUpCounter&) = delete;
    RightUpCounter& operator=(const RightUpCounter&) = delete;

    // A filter sees events of other windows too, hence the check of the event object beside the
    // type.
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_RIGHT_UP && event.GetEventObject() == m_pCanvas)
            ++m_count;
        // Event_Skip lets normal processing go on, so counting does not change what the canvas
        // does with the release.
        return Event_Skip;
    }
    int count() const { return m_count; }

private:
    const wxWindow* m_pCanvas;
    int m_count = 0;
};

// Collects in m_menus one list of labels per opened menu, in the order of opening, so that a test
// can compare plain strings after the menu has closed.
class ImageCanvasMenuTest : public ImageCanvasTest
{
protected:
    void SetUp() override
    {
        ImageCanvasTest::SetUp();
        m_pFrame = showFrame(wxSize(400, 300));
        m_pCanvas = m_pFrame->canvas();
        // The labels of every menu the canvas opens; the user closes it with Escape.
        m_pCanvas->Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
            // A submenu has a parent and is passed over, so one right click adds at most the
            // labels of the top-level menu.
            wxMenu* const pMenu = event.GetMenu();
            if (pMenu != nullptr && !pMenu->GetParent()) {
                // A separator becomes "-", and a checked entry gets " [x]" behind its label: "Fit
                // To Screen" reads "Fit To Screen [x]" when it is on.
                std::vector<std::string> labels;
                for (const wxMenuItem* pItem : pMenu->GetMenuItems())
                    labels.push_back(pItem->IsSeparator()
                                         ? std::string("-")
                                         : pItem->GetItemLabelText().utf8_string() +
                                               (pItem->IsCheckable() && pItem->IsChecked() ? " [x]" : ""));
                m_menus.push_back(labels);
                // The menu is still opening while this handler runs. CallAfter holds the key back
                // until the handler has returned; without the Escape the menu would stay open and
                // hold up the test.
                m_pCanvas->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
            }
            event.Skip();
        });
    }
    // A right click by the user at the canvas position; the release one pixel to the right when isMoved.
    void rightClick(const wxPoint& position, bool isMoved)
    {
        // Created ahead of the input, so that the release cannot slip past uncounted.
        const RightUpCounter counter(m_pCanvas);
        wxUIActionSimulator user;
        user.MouseMove(m_pCanvas->ClientToScreen(position));
        // The simulated move takes effect some time after the call. Pressing before the pointer
        // has arrived would click at the old place.
        ASSERT_TRUE(pumpUntil([&] { return m_pCanvas->ScreenToClient(wxGetMousePosition()) == position; }));
        user.MouseDown(wxMOUSE_BTN_RIGHT);
        if (isMoved) {
            user.MouseMove(m_pCanvas->ClientToScreen(position + wxPoint(1, 0)));
            ASSERT_TRUE(
                pumpUntil([&] { return m_pCanvas->ScreenToClient(wxGetMousePosition()) == position + wxPoint(1, 0); }));
        }
        user.MouseUp(wxMOUSE_BTN_RIGHT);
        // The filter counts the release even when the canvas ignores it, so this wait also works
        // for a test that expects no menu.
        ASSERT_TRUE(pumpUntil([&counter] { return counter.count() == 1; }));
        pumpPending();
    }
    // Sends the menu command as a menu of the canvas does.
    void command(int id, bool isChecked = false)
    {
        // ProcessEvent handles the command before it returns, so its effects can be checked at
        // once. As a command event it travels on to the parent windows if the canvas does not
        // handle it.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_pCanvas);
        event.SetInt(isChecked ? 1 : 0);
        m_pCanvas->GetEventHandler()->ProcessEvent(event);
    }
    // The paints of the canvas since the count began.
    void countPaints()
    {
        // A handler bound at run time is called before the canvas's earlier ones; Skip passes the
        // event on so that the canvas still paints. Call this once per test, since a second
        // binding would count each paint twice.
        m_pCanvas->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            ++m_paints;
            event.Skip();
        });
    }
    // Runs the paints that invalidations asked for, at once.
    int paintsAfterUpdate()
    {
        // Update sends a paint event just when some part of the window is invalid, so an unchanged
        // total means that nothing asked for a repaint. The result is the running total, not the
        // paints of this call.
        m_pCanvas->Update();
        pumpPending();
        return m_paints;
    }

    CanvasTestFrame* m_pFrame = nullptr;
    ImageCanvas* m_pCanvas = nullptr;
    std::vector<std::vector<std::string>> m_menus;
    int m_paints = 0;
};

// The menu of a new canvas: the optional entries are missing and a single switch is on, the
// modification warning.
const std::vector<std::string> kFullMenu = {
    "Fit To Screen",
    "1:1 Display (Zoom 100%)",
    "Set Bit Shift Value",
    "-",
    "Select Overlay Color",
    "Request Info Overlay",
    "Performance Warning Overlay",
    "Warn On Modifications Applied To The Image By The Display (By An Overlay) [x]",
    "Custom Overlay",
    "Select Custom Overlay Font",
    "-",
    "Save Current Image",
    "Copy Current Image To Clipboard (CTRL+C)"};

TEST_F(ImageCanvasMenuTest, OpensOnAClickNotAtTheEndOfADrag)
{
    // The moved click comes first: m_menus must still be empty after it, and the single menu found
    // later then belongs to the second click. One pixel of movement is enough to count as a drag.
    rightClick(wxPoint(50, 60), true);
    EXPECT_TRUE(m_menus.empty());
    rightClick(wxPoint(50, 60), false);
    ASSERT_EQ(m_menus.size(), 1u);
    EXPECT_EQ(m_menus[0], kFullMenu);
}

TEST_F(ImageCanvasMenuTest, ShowsTheSwitchesCheckMarksAndTheEnabledEntries)
{
    // The state is set through the canvas's own methods here, not by menu commands, to show that
    // the menu reads it when it opens.
    m_pCanvas->SetScaling(true);
    m_pCanvas->SetInfoOverlayMode(true);
    m_pCanvas->SetCustomOverlayOutput(true);
    m_pCanvas->EnableFullScreenMenuEntry(true);
    m_pCanvas->EnableScalingModeMenuEntry(true);
    rightClick(wxPoint(20, 20), false);
    ASSERT_EQ(m_menus.size(), 1u);
    const std::vector<std::string>& menu = m_menus[0];
    ASSERT_GE(menu.size(), 10u);
    EXPECT_EQ(menu[0], "Fit To Screen [x]");
    // The two optional entries go in at places 2 and 3 and push the rest down by two: "Set Bit
    // Shift Value" moves from 2 to 4, "Request Info Overlay" from 5 to 7.
    EXPECT_EQ(menu[2], "Full Screen (Press 'ESC' to exit full screen mode afterwards)");
    EXPECT_EQ(menu[3], "Scaling Mode");
    EXPECT_EQ(menu[4], "Set Bit Shift Value");
    EXPECT_EQ(menu[7], "Request Info Overlay [x]");
    EXPECT_EQ(menu[10], "Custom Overlay [x]");
}

TEST_F(ImageCanvasMenuTest, WhileAWizardRunsOnlyTheFirstTwoEntries)
{
    m_pCanvas->DisableDoubleClickAndPrunePopupMenu(true);
    rightClick(wxPoint(30, 30), false);
    ASSERT_EQ(m_menus.size(), 1u);
    EXPECT_EQ(m_menus[0], (std::vector<std::string>{"Fit To Screen", "1:1 Display (Zoom 100%)"}));
}

TEST_F(ImageCanvasMenuTest, WithInputDisabledNoMenu)
{
    m_pCanvas->HandleMouseAndKeyboardEvents(false);
    // The click does reach the canvas, as rightClick fails unless the release arrives; an empty
    // list therefore means that the canvas ignored it.
    rightClick(wxPoint(30, 30), false);
    EXPECT_TRUE(m_menus.empty());
}

// The property grid's commands have the same numbers: none of the canvas's may reach the frame.
TEST_F(ImageCanvasMenuTest, HandlesEveryIdItOffers)
{
    // Three of the commands ask the user something: 6007 a number, 6008 a colour and 6013 a font.
    // The answers must be waiting before the loop sends these commands.
    prompt().expectNumber(-1, "By default only the 8 MSBs");
    prompt().expectColour(-1);
    prompt().expectFont(wxString(), "Select New Custom Overlay Font");
    for (int id = 6001; id <= 6015; ++id)
        command(id, true);
    pumpPending();
    EXPECT_EQ(m_pFrame->count(wxEVT_MENU), 0u);
    // The counter-check: an id just past the canvas's range does travel up to the frame and is
    // counted there. Without it, the zero above could also mean that the frame never counts menu
    // commands.
    command(6016);
    EXPECT_EQ(m_pFrame->count(wxEVT_MENU), 1u);
}

TEST_F(ImageCanvasMenuTest, ShiftValueAnswerStepsThereOneConversionEach)
{
    const ImageCanvasTestAccess access(*m_pCanvas);
    ASSERT_TRUE(m_pCanvas->SetImage(filledMono8(16, 4, 10), 0, true));
    prompt().expectNumber(3, "to see the 8 LSBs\nof a 12 bit mono format enter 4 here.");
    command(6007);
    EXPECT_EQ(m_pCanvas->GetShiftValue(), 3);
    // One conversion for SetImage and one for each of the steps 0 to 1, 1 to 2 and 2 to 3.
    EXPECT_EQ(access.conversionCount(), 4u);
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked()[0].caption, "Set Custom Bit Shift Value");

    // An answer of -1 leaves the shift value alone and converts nothing.
    prompt().expectNumber(-1);
    command(6007);
    EXPECT_EQ(m_pCanvas->GetShiftValue(), 3);
    EXPECT_EQ(access.conversionCount(), 4u);
    // Beyond what the dialog allows: the steps end at 8.
    prompt().expectNumber(9);
    command(6007);
    EXPECT_EQ(m_pCanvas->GetShiftValue(), 8);
    prompt().expectNumber(0);
    command(6007);
    EXPECT_EQ(m_pCanvas->GetShiftValue(), 0);
    // The 4 from before, then 5 steps from 3 up to 8 and 8 steps from 8 down to 0.
    EXPECT_EQ(access.conversionCount(), 4u + 5u + 8u);
}

TEST_F(ImageCanvasMenuTest, ColourAndFontAnswersBecomeTheOverlays)
{
    const ImageCanvasTestAccess access(*m_pCanvas);
    prompt().expectColour(-1);
    command(6008);
    EXPECT_EQ(access.overlayColour(), *wxWHITE);
    // The number holds red, green and blue from the highest byte down: 0x10, 0x20, 0x30.
    prompt().expectColour(0x102030);
    command(6008);
    EXPECT_EQ(access.overlayColour(), wxColour(0x10, 0x20, 0x30));

    // Kept as a separate object, to compare with after the command.
    const wxFont initial = access.customOverlayFont();
    EXPECT_EQ(initial.GetPointSize(), 42);
    EXPECT_EQ(initial.GetWeight(), wxFONTWEIGHT_BOLD);
    prompt().expectFont(wxString(), "Select New Custom Overlay Font");
    command(6013);
    EXPECT_EQ(access.customOverlayFont(), initial);
    const wxFont chosen(17, wxFONTFAMILY_SWISS, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_NORMAL);
    // The answer travels as wxWidgets' native font description, from which the canvas's font must
    // come out with the same size and style.
    prompt().expectFont(chosen.GetNativeFontInfoDesc());
    command(6013);
    EXPECT_EQ(access.customOverlayFont().GetPointSize(), 17);
    EXPECT_EQ(access.customOverlayFont().GetStyle(), wxFONTSTYLE_ITALIC);
}

TEST_F(ImageCanvasMenuTest, SwitchesRepaintOnlyWhenTheyChange)
{
    const ImageCanvasTestAccess access(*m_pCanvas);
    countPaints();
    // Paints still due from showing the window are run now, so that they are not blamed on the
    // first switch.
    int paints = paintsAfterUpdate();
    // A switch's command id, the query for its state, and the state in which the canvas starts.
    struct Switch
    {
        int id;
        bool (ImageCanvasTestAccess::*isOn)() const;
        bool initial;
    };
    for (const Switch& s : {Switch{6009, &ImageCanvasTestAccess::isInfoOverlayOn, false},
                            Switch{6010, &ImageCanvasTestAccess::isPerformanceWarningOn, false},
                            Switch{6011, &ImageCanvasTestAccess::isImageModificationWarningOn, true},
                            Switch{6012, &ImageCanvasTestAccess::isCustomOverlayOn, false},
                            Switch{6001, &ImageCanvasTestAccess::isFitToWindow, false}}) {
        // Sending the state the switch already has must not repaint; the opposite state sent next
        // must repaint exactly once.
        command(s.id, s.initial);
        EXPECT_EQ(paintsAfterUpdate(), paints) << s.id;
        command(s.id, !s.initial);
        EXPECT_EQ((access.*s.isOn)(), !s.initial) << s.id;
        EXPECT_EQ(paintsAfterUpdate(), paints + 1) << s.id;
        paints = m_paints;
    }
    // "Linear": a repaint and nothing else.
    const double zoom = access.zoomFactor();
    command(6005, true);
    EXPECT_EQ(paintsAfterUpdate(), paints + 1);
    EXPECT_EQ(access.scalingMode(), 0);
    EXPECT_DOUBLE_EQ(access.zoomFactor(), zoom);
}

TEST_F(ImageCanvasMenuTest, OneToOneLeavesFitToWindowAlsoAtZoomOne)
{
    const ImageCanvasTestAccess access(*m_pCanvas);
    // 640 x 480 does not fit the 400 x 300 window, so at 1:1 the canvas has to be scrollable.
    ASSERT_TRUE(m_pCanvas->SetImage(filledMono8(640, 480, 1), 0, true));
    command(6001, true);
    EXPECT_TRUE(access.isFitToWindow());
    command(6002);
    EXPECT_FALSE(access.isFitToWindow());
    EXPECT_DOUBLE_EQ(access.zoomFactor(), 1.0);
    EXPECT_TRUE(isScrollable(*m_pCanvas, wxHORIZONTAL));
    // From a zoom of 2 with fit to window already off, the same command must also come back to 1.
    m_pCanvas->UpdateZoomFactor(zimMultiply, 2.0);
    command(6002);
    EXPECT_DOUBLE_EQ(access.zoomFactor(), 1.0);
}

TEST_F(ImageCanvasMenuTest, SaveAsksTheFrameAndCopyFillsTheClipboard)
{
    ASSERT_TRUE(m_pCanvas->SetImage(filledMono8(12, 7, 33), 0, true));
    command(6014);
    // The frame's event may arrive later than the command, hence the wait.
    ASSERT_TRUE(pumpUntil([this] { return m_pFrame->count(saveImage) == 1; }));
    EXPECT_EQ(m_pFrame->events().back().id, m_pFrame->GetId());
    // Emptied first, so that a bitmap left by an earlier copy cannot pass for this one.
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
    command(6015);
    // Opens the clipboard and closes it at the end of the scope; operator! tells whether opening
    // failed.
    const wxClipboardLocker clipboard;
    ASSERT_FALSE(!clipboard);
    wxBitmapDataObject data;
    ASSERT_TRUE(wxTheClipboard->GetData(data));
    EXPECT_EQ(data.GetBitmap().GetSize(), wxSize(12, 7));
}

} // namespace
} // namespace imageCanvasMenuGuiTest

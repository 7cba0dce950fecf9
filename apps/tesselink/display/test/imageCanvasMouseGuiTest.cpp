// Areas of interest on an image canvas moved and resized with the mouse, the rubber band, dragging and zooming the
// image, the keys, the monitor link and the pixel information text, driven by the user's simulated input (or the
// canvas's own mouse events where the input must come without a paint between).
#include "ImageCanvasGuiTestSupport.h"
#include "LineProfileCanvasHorizontal.h"
#include "MonitorDisplay.h"
#include "PixelProbes.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace imageCanvasMouseGuiTest {
namespace {

using namespace canvastest;

// Holds one frame and its canvas for the whole test, together with helpers that wait for each
// simulated input to arrive before they return. The waits matter because simulated input is
// delivered asynchronously.
class ImageCanvasMouseTest : public ImageCanvasTest
{
protected:
    // A 300 x 200 image in a 400 x 300 window: image pixel (x, y) lies at window (x + 50, y + 50).
    void SetUp() override
    {
        ImageCanvasTest::SetUp();
        showImage(filledMono8(300, 200, 60));
    }
    void showImage(const va::ImageBufferDesc& image)
    {
        // The first call, from SetUp, creates the frame. Later calls from a test just exchange the
        // image in the same canvas.
        if (m_pFrame == nullptr) {
            m_pFrame = showFrame(wxSize(400, 300));
            m_pCanvas = m_pFrame->canvas();
        }
        m_image = image;
        ASSERT_TRUE(m_pCanvas->SetImage(m_image, 0, true));
        repaint();
    }
    void repaint()
    {
        // Refresh marks the window invalid and Update paints it at once. Tests call this before
        // new mouse input because a paint maps the window to the image anew.
        m_pCanvas->Refresh();
        m_pCanvas->Update();
        ASSERT_TRUE(waitForPaint(*m_pCanvas));
        pumpPending();
    }
    // The user moves the mouse to the canvas position.
    void moveTo(const wxPoint& position)
    {
        // Made before the move, so that no motion is missed.
        const InputCounter motions(m_pCanvas, wxEVT_MOTION);
        m_user.MouseMove(m_pCanvas->ClientToScreen(position));
        // The pointer may pass through other positions, so the last reported one has to be the
        // target, not merely some motion.
        ASSERT_TRUE(pumpUntil([&] { return motions.count() > 0 && motions.lastPosition() == position; }))
            << position.x << ", " << position.y;
        pumpPending();
    }
    void press(int button = wxMOUSE_BTN_LEFT)
    {
        // Knows the left and the right button; any other value would be counted as the right one.
        const InputCounter presses(m_pCanvas, button == wxMOUSE_BTN_LEFT ? wxEVT_LEFT_DOWN : wxEVT_RIGHT_DOWN);
        m_user.MouseDown(button);
        ASSERT_TRUE(pumpUntil([&] { return presses.count() == 1; }));
        pumpPending();
    }
    void release(int button = wxMOUSE_BTN_LEFT)
    {
        const InputCounter releases(m_pCanvas, button == wxMOUSE_BTN_LEFT ? wxEVT_LEFT_UP : wxEVT_RIGHT_UP);
        m_user.MouseUp(button);
        ASSERT_TRUE(pumpUntil([&] { return releases.count() == 1; }));
        pumpPending();
    }
    // A drag in a few steps, as a hand makes it.
    void drag(const wxPoint& from, const wxPoint& to, int button = wxMOUSE_BTN_LEFT)
    {
        // The way is multiplied before it is divided, so the last step lands exactly on the
        // target: for 13 pixels the steps are 3, 6, 9 and 13.
        moveTo(from);
        press(button);
        for (int step = 1; step <= 4; ++step)
            moveTo(from + (to - from) * step / 4);
        release(button);
    }
    // The canvas's own mouse event at the position, with the buttons held.
    void send(wxEventType type, const wxPoint& position, bool isLeftDown = false, bool isRightDown = false,
              int wheelRotation = 0)
    {
        // The button state is filled in by hand because no real button is down. ProcessEvent runs
        // the handlers directly, so several calls in a row have no paint between them.
        wxMouseEvent event(type);
        event.SetEventObject(m_pCanvas);
        event.SetPosition(position);
        event.m_leftDown = isLeftDown;
        event.m_rightDown = isRightDown;
        event.m_wheelRotation = wheelRotation;
        // With a delta of 120, a rotation of 120 or -120 is one notch of the wheel.
        event.m_wheelDelta = 120;
        m_pCanvas->GetEventHandler()->ProcessEvent(event);
    }
    size_t waitForEvents(wxEventType type, size_t count)
    {
        // The outcome of the wait is not checked here. The true count goes back to the caller,
        // which may be lower after a timeout or higher than asked for.
        pumpUntil([&] { return m_pFrame->count(type) >= count; });
        return m_pFrame->count(type);
    }
    // The last refreshAOIControls event's AOI.
    void* lastAOIEvent() const
    {
        // Searched from the end, since other events may have followed; null when there was no such
        // event.
        for (auto it = m_pFrame->events().rbegin(); it != m_pFrame->events().rend(); ++it)
            if (it->type == refreshAOIControls)
                return it->pClientData;
        return nullptr;
    }

    CanvasTestFrame* m_pFrame = nullptr;
    ImageCanvas* m_pCanvas = nullptr;
    va::ImageBufferDesc m_image;
    wxUIActionSimulator m_user;
};

TEST_F(ImageCanvasMouseTest, UpdateAndUnregisterTouchOnlyRegisteredAOIs)
{
    AOI registered;
    registered.m_rect = wxRect(10, 20, 30, 40);
    m_pCanvas->RegisterAOI(&registered);
    // A -1 keeps the old value: just the width goes from 30 to 100 here, and the next call keeps
    // that width while it changes the other three.
    EXPECT_TRUE(m_pCanvas->UpdateAOI(&registered, -1, -1, 100, -1));
    EXPECT_EQ(registered.m_rect, wxRect(10, 20, 100, 40));
    EXPECT_TRUE(m_pCanvas->UpdateAOI(&registered, 1, 2, -1, 4));
    EXPECT_EQ(registered.m_rect, wxRect(1, 2, 100, 4));
    AOI stranger;
    stranger.m_rect = wxRect(5, 5, 5, 5);
    EXPECT_FALSE(m_pCanvas->UpdateAOI(&stranger, 1, 1, 1, 1));
    EXPECT_EQ(stranger.m_rect, wxRect(5, 5, 5, 5));
    // Forgotten, not deleted: the owner still has it.
    m_pCanvas->UnregisterAllAOIs();
    EXPECT_EQ(registered.m_rect.width, 100);
    // After unregistering, the same AOI counts as a stranger.
    EXPECT_FALSE(m_pCanvas->UpdateAOI(&registered, 0, 0, 0, 0));
}

TEST_F(ImageCanvasMouseTest, ClicksSelectTheDisplayAndDoubleClicksToggleItsArea)
{
    // The index comes back as the integer of the selection event, which tells the receiver which
    // display was clicked.
    m_pCanvas->SetDisplayIndex(3);
    moveTo(wxPoint(120, 120));
    m_user.MouseClick();
    ASSERT_EQ(waitForEvents(imageCanvasSelected, 1), 1u);
    const CanvasTestFrame::RecordedEvent& selected = m_pFrame->events().back();
    EXPECT_EQ(selected.integer, 3);
    EXPECT_EQ(selected.id, m_pFrame->GetId());
    const auto doubleClick = [this] {
        const InputCounter doubleClicks(m_pCanvas, wxEVT_LEFT_DCLICK);
        m_user.MouseDblClick();
        ASSERT_TRUE(pumpUntil([&] { return doubleClicks.count() == 1; }));
        pumpPending();
    };
    doubleClick();
    EXPECT_EQ(waitForEvents(toggleDisplayArea, 1), 1u);
    m_pCanvas->DisableDoubleClickAndPrunePopupMenu(true);
    // Moved away first, so that the new clicks are not joined with the previous ones at the same
    // place.
    moveTo(wxPoint(200, 150));
    doubleClick();
    // doubleClick has made sure that the click arrived, so an unchanged count means that the
    // canvas ignored it.
    EXPECT_EQ(m_pFrame->count(toggleDisplayArea), 1u);
}

TEST_F(ImageCanvasMouseTest, MotionReportsThePixelUnderTheMouse)
{
    m_pCanvas->SetDisplayIndex(1);
    moveTo(wxPoint(130, 90));
    ASSERT_GE(waitForEvents(refreshCurrentPixelData, 1), 1u);
    EXPECT_EQ(m_pFrame->events().back().integer, 1);
    // Window (130, 90) less the margin of 50 is image pixel (80, 40), and the image is filled with
    // 60.
    EXPECT_EQ(m_pCanvas->GetCurrentPixelDataAsString(), "(80, 40): 60");
    moveTo(wxPoint(20, 62));
    // x = 20 lies left of the image and is reported as -1, while y = 62 - 50 = 12 is still valid;
    // without a pixel the value is "-".
    EXPECT_EQ(m_pCanvas->GetCurrentPixelDataAsString(), "(-1, 12): -");
}

TEST_F(ImageCanvasMouseTest, RestingOnABorderShowsTheHandlesAndDraggingOneResizes)
{
    AOI aoi;
    aoi.m_rect = wxRect(50, 40, 100, 60);
    aoi.m_pen = wxPen(*wxBLUE, 1);
    m_pCanvas->RegisterAOI(&aoi);
    // The AOI spans window (100, 90) to (200, 150), so this point rests on its left border,
    // between the corner handles.
    moveTo(wxPoint(100, 120));
    ASSERT_TRUE(ImageCanvasTestAccess(*m_pCanvas).areSizingPointsShown());
    repaint();
    const wxImage shot = takeScreenshot(m_pCanvas, "sizing-points");
    // The corners and the middles of the sides in image pixels. The right and lower ones lie at
    // position plus size, 50 + 100 = 150 and 40 + 60 = 100.
    const wxPoint points[] = {{50, 40}, {100, 40}, {150, 40}, {50, 70}, {150, 70}, {50, 100}, {100, 100}, {150, 100}};
    for (const wxPoint& point : points) {
        const wxPoint centre = point + wxPoint(50, 50);
        // A handle is a filled square of at least 7 x 7 pixels around its point; the next check, 5
        // pixels out on the diagonal, shows that it is not much larger.
        EXPECT_TRUE(isFilledWith(shot, wxRect(centre - wxPoint(3, 3), wxSize(7, 7)), *wxBLUE))
            << point.x << ", " << point.y;
        EXPECT_FALSE(hasColour(shot, centre - wxPoint(5, 5), *wxBLUE)) << point.x << ", " << point.y;
    }
    // The bottom-right handle, dragged to image pixel (180, 120).
    drag(wxPoint(200, 150), wxPoint(230, 170));
    // The pixel under the mouse belongs to the AOI: 180 - 50 + 1 = 131 wide and 120 - 40 + 1 = 81
    // high. The opposite corner stays where it was.
    EXPECT_EQ(aoi.m_rect, wxRect(50, 40, 131, 81));
    EXPECT_GE(m_pFrame->count(refreshAOIControls), 1u);
    EXPECT_EQ(lastAOIEvent(), &aoi);
}

TEST_F(ImageCanvasMouseTest, DraggingAnAOIMovesItByItsSteps)
{
    AOI aoi;
    aoi.m_rect = wxRect(50, 40, 100, 60);
    aoi.m_horizontalPositionStep = 4;
    aoi.m_widthStep = 8;
    m_pCanvas->RegisterAOI(&aoi);
    drag(wxPoint(150, 120), wxPoint(163, 120));
    // The mouse moves 13 pixels to the right in four motions, and the AOI follows by 8, two
    // position steps of 4. The size is untouched by a move.
    EXPECT_EQ(aoi.m_rect, wxRect(58, 40, 100, 60));
    EXPECT_EQ(lastAOIEvent(), &aoi);
    // Kept inside the image (pressed elsewhere: two presses at one place in a short time are a double click).
    drag(wxPoint(160, 125), wxPoint(390, 290));
    // The mouse goes far beyond the image, but the AOI stops at 300 - 100 = 200 and 200 - 60 = 140
    // with its size kept.
    EXPECT_EQ(aoi.m_rect, wxRect(200, 140, 100, 60));
}

TEST_F(ImageCanvasMouseTest, AnAOIUnregisteredDuringADragIsLeftAlone)
{
    AOI aoi;
    aoi.m_rect = wxRect(50, 40, 100, 60);
    m_pCanvas->RegisterAOI(&aoi);
    // Window (150, 120) is image pixel (100, 70), inside the AOI, so the press takes hold of it.
    moveTo(wxPoint(150, 120));
    press();
    // Taken away between press and motion: the drag under way must neither change the AOI nor
    // report it to the frame.
    EXPECT_TRUE(m_pCanvas->UnregisterAOI(&aoi));
    moveTo(wxPoint(170, 130));
    release();
    EXPECT_EQ(aoi.m_rect, wxRect(50, 40, 100, 60));
    EXPECT_EQ(m_pFrame->count(refreshAOIControls), 0u);
}

TEST_F(ImageCanvasMouseTest, RightDragDrawsTheWizardsAOI)
{
    AOI aoi;
    aoi.m_rect = wxRect(0, 0, 10, 10);
    m_pCanvas->RegisterAOI(&aoi);
    m_pCanvas->SetAOIWizardActive(true);
    // From image pixel (100, 90) to (60, 110); the release elsewhere opens no menu.
    drag(wxPoint(150, 140), wxPoint(110, 160), wxMOUSE_BTN_RIGHT);
    // The band is drawn leftwards, so its corners have to be put in order: x from 60 to 100 is 41
    // pixels, y from 90 to 110 is 21, both ends included.
    EXPECT_EQ(aoi.m_rect, wxRect(60, 90, 41, 21));
    EXPECT_EQ(lastAOIEvent(), &aoi);
}

// One state of plot, AOIs and wizard, with isDrawn as the expected outcome. The name becomes part
// of the test's name and so must be a plain identifier.
struct BandCase
{
    const char* name;
    int aoiCount;
    bool hasPlot;
    bool isPlotActive;
    bool isPlotWholeImage;
    bool isWizardActive;
    bool isDrawn;
};

// ImageCanvasMouseTest already brings the test base class, so just the parameter interface is
// added.
class ImageCanvasRubberBand : public ImageCanvasMouseTest, public ::testing::WithParamInterface<BandCase>
{
};

TEST_P(ImageCanvasRubberBand, OnlyForTheWizardOrTheActivePlotsOnlyAOI)
{
    const BandCase& c = GetParam();
    // Created at full size, because the canvas is given the addresses of the elements; growing the
    // vector later could move them.
    std::vector<AOI> aois(static_cast<size_t>(c.aoiCount));
    for (AOI& aoi : aois) {
        aoi.m_rect = wxRect(0, 0, 10, 10);
        // The band may redraw an AOI that cannot be moved, as the cases with isDrawn show.
        aoi.m_isMovable = false;
        m_pCanvas->RegisterAOI(&aoi);
    }
    // The frame is the parent window and deletes the plot. It is created in each case, but the
    // canvas hears of it just when hasPlot is set.
    auto* pPlot = new LineProfileCanvasHorizontal(m_pFrame, wxID_ANY, wxDefaultPosition, wxSize(10, 10), 0, "Test plot",
                                                  c.isPlotActive);
    pPlot->SetAOIFullMode(c.isPlotWholeImage);
    if (c.hasPlot)
        m_pCanvas->SetActiveAnalysisPlot(pPlot);
    m_pCanvas->SetAOIWizardActive(c.isWizardActive);
    // No release is sent, so the rectangle is checked in the middle of the drag and no menu can
    // open.
    send(wxEVT_RIGHT_DOWN, wxPoint(150, 140), false, true);
    send(wxEVT_MOTION, wxPoint(110, 160), false, true);
    // The AOI expected to change is the one with the lowest address, which in a vector is the
    // first element.
    AOI* const pFirst =
        aois.empty() ? nullptr
                     : &*std::min_element(aois.begin(), aois.end(), [](const AOI& a, const AOI& b) { return &a < &b; });
    ASSERT_NE(pFirst, nullptr);
    // Checked both ways: the drawn rectangle must appear where isDrawn is set, and must not appear
    // otherwise.
    EXPECT_EQ(pFirst->m_rect == wxRect(60, 90, 41, 21), c.isDrawn) << pFirst->m_rect.x;
    // The canvas outlives this function, while the AOIs do not, so both links are cut before the
    // vector goes.
    m_pCanvas->SetActiveAnalysisPlot(nullptr);
    m_pCanvas->UnregisterAllAOIs();
}

// The first case is the one in which a plot alone suffices. The next four each break one of its
// conditions: a second AOI, the whole image, an inactive plot, no plot. With the wizard active,
// neither two AOIs nor a missing plot prevents the band.
INSTANTIATE_TEST_SUITE_P(States, ImageCanvasRubberBand,
                         ::testing::Values(BandCase{"PlotsOnlyAOI", 1, true, true, false, false, true},
                                           BandCase{"PlotWithTwoAOIs", 2, true, true, false, false, false},
                                           BandCase{"PlotOfTheWholeImage", 1, true, true, true, false, false},
                                           BandCase{"InactivePlot", 1, true, false, false, false, false},
                                           BandCase{"NoPlot", 1, false, true, false, false, false},
                                           BandCase{"WizardWithTwoAOIs", 2, false, true, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageCanvasMouseTest, DraggingALargeImageScrollsItByTheMouseWay)
{
    showImage(filledMono8(640, 480, 60));
    ASSERT_EQ(m_pCanvas->GetViewStart(), wxPoint(0, 0));
    drag(wxPoint(300, 200), wxPoint(250, 180));
    // The image follows the mouse: 50 to the left and 20 up moves the view by the same amounts to
    // the right and down.
    EXPECT_EQ(m_pCanvas->GetViewStart(), wxPoint(50, 20));
    // The window must be mapped to the scrolled image before the next drag starts.
    repaint();
    drag(wxPoint(100, 100), wxPoint(130, 90));
    // From (50, 20), the mouse way (30, -10) is subtracted: 50 - 30 = 20 and 20 + 10 = 30.
    EXPECT_EQ(m_pCanvas->GetViewStart(), wxPoint(20, 30));
}

// Motion events that come before the next paint maps the window anew must not add the mouse's way up.
TEST_F(ImageCanvasMouseTest, MotionsBeforeTheNextPaintDoNotAddUp)
{
    showImage(filledMono8(640, 480, 60));
    // Sent as direct events, since real input would allow paints in between.
    send(wxEVT_LEFT_DOWN, wxPoint(300, 200), true);
    send(wxEVT_MOTION, wxPoint(250, 180), true);
    send(wxEVT_MOTION, wxPoint(250, 180), true);
    send(wxEVT_MOTION, wxPoint(250, 180), true);
    send(wxEVT_LEFT_UP, wxPoint(250, 180));
    // The same position three times counts once; added up, the view would start at (150, 60).
    EXPECT_EQ(m_pCanvas->GetViewStart(), wxPoint(50, 20));
}

TEST_F(ImageCanvasMouseTest, WheelScrollsOverTheScrollBarAndZoomsOverTheImage)
{
    showImage(filledMono8(640, 480, 60));
    const ImageCanvasTestAccess access(*m_pCanvas);
    const int barWidth = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_pCanvas);
    ASSERT_GT(barWidth, 2);
    // The client area leaves out the scroll bar, so client.x plus half the bar's width is a point
    // on the bar.
    const wxSize client = m_pCanvas->GetClientSize();
    send(wxEVT_MOUSEWHEEL, wxPoint(client.x + barWidth / 2, 100), false, false, -120);
    // One notch over the bar scrolls by one unit and leaves the zoom alone.
    EXPECT_EQ(m_pCanvas->GetViewStart(), wxPoint(0, 1));
    EXPECT_DOUBLE_EQ(access.zoomFactor(), 1.0);
    send(wxEVT_MOUSEWHEEL, wxPoint(client.x + barWidth / 2, 100), false, false, 120);
    EXPECT_EQ(m_pCanvas->GetViewStart(), wxPoint(0, 0));
    send(wxEVT_MOUSEWHEEL, wxPoint(100, 100), false, false, 120);
    EXPECT_DOUBLE_EQ(access.zoomFactor(), 1.25);
    // A notch multiplies the zoom by 1.25, and 28 notches from 1 give about 517, the first value
    // from 512 on. The loop sends more than that, so the checks below show that zooming in stops
    // there.
    for (int step = 0; step < 40; ++step)
        send(wxEVT_MOUSEWHEEL, wxPoint(100, 100), false, false, 120);
    EXPECT_GE(access.zoomFactor(), 512.0);
    EXPECT_LT(access.zoomFactor(), 512.0 * 1.25);
    send(wxEVT_MOUSEWHEEL, wxPoint(100, 100), false, false, -120);
    // Zooming out still works at the limit: about 517 / 1.25 = 414.
    EXPECT_LT(access.zoomFactor(), 512.0);
}

TEST_F(ImageCanvasMouseTest, KeysShiftZoomSnapAndCopy)
{
    const va::ImageBufferDesc image = ownedImage(
        ibpfMono12, 30, 20, [](int, int, int i) { return static_cast<unsigned char>(i == 0 ? 0x34 : 0x02); });
    showImage(image);
    const ImageCanvasTestAccess access(*m_pCanvas);
    moveTo(wxPoint(60, 60));
    m_user.MouseClick();
    // The keys go to the window with the focus, which the click must have brought to the canvas
    // first.
    ASSERT_TRUE(pumpUntil([this] { return m_pCanvas->HasFocus(); }));
    const auto key = [this](int keyCode, int modifiers = wxMOD_NONE) {
        const InputCounter keys(m_pCanvas, wxEVT_KEY_UP);
        m_user.Char(keyCode, modifiers);
        // At least one release rather than exactly one, because a combination such as Ctrl+C also
        // releases the modifier key.
        ASSERT_TRUE(pumpUntil([&] { return keys.count() >= 1; }));
        pumpPending();
    };
    key(WXK_LEFT);
    EXPECT_EQ(m_pCanvas->GetShiftValue(), 1);
    key(WXK_LEFT);
    key(WXK_RIGHT);
    // Left raises the shift value and right lowers it: 1 + 1 - 1 = 1.
    EXPECT_EQ(m_pCanvas->GetShiftValue(), 1);
    // '+' as a US keyboard types it, with Shift.
    key('=', wxMOD_SHIFT);
    EXPECT_DOUBLE_EQ(access.zoomFactor(), 1.25);
    key('-');
    EXPECT_DOUBLE_EQ(access.zoomFactor(), 1.0);
    key(WXK_NUMPAD_ADD);
    EXPECT_DOUBLE_EQ(access.zoomFactor(), 1.25);
    key(WXK_NUMPAD_SUBTRACT);
    key(WXK_NUMPAD_ADD);
    // Down to 1 and up again, so both number pad keys are checked by one value.
    EXPECT_DOUBLE_EQ(access.zoomFactor(), 1.25);
    key(WXK_SPACE);
    EXPECT_EQ(waitForEvents(snapshotButtonHit, 1), 1u);
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
    key('C', wxMOD_CONTROL);
    {
        // The inner block closes the clipboard again before the test goes on with the keys.
        const wxClipboardLocker clipboard;
        ASSERT_FALSE(!clipboard);
        wxBitmapDataObject data;
        ASSERT_TRUE(wxTheClipboard->GetData(data));
        EXPECT_EQ(data.GetBitmap().GetSize(), wxSize(30, 20));
    }

    // From here on shift value, zoom and snapshot count must keep the values reached above,
    // although keys and wheel events still come in.
    m_pCanvas->HandleMouseAndKeyboardEvents(false);
    key(WXK_LEFT);
    key('-');
    key(WXK_SPACE);
    send(wxEVT_MOUSEWHEEL, wxPoint(60, 60), false, false, 120);
    pumpPending();
    EXPECT_EQ(m_pCanvas->GetShiftValue(), 1);
    EXPECT_DOUBLE_EQ(access.zoomFactor(), 1.25);
    EXPECT_EQ(m_pFrame->count(snapshotButtonHit), 1u);
}

TEST_F(ImageCanvasMouseTest, MonitorShowsThePartOfTheImageTheDisplayShows)
{
    auto* pMonitorDisplay = new MonitorDisplay(m_pFrame);
    ImageCanvas& monitor = *pMonitorDisplay->GetDisplayCanvas();
    // Exactly half of the 640 x 480 image, so with scaling on one monitor pixel stands for two
    // image pixels.
    pMonitorDisplay->SetClientSize(320, 240);
    showAndPaint(pMonitorDisplay);
    const ImageCanvasTestAccess monitorAccess(monitor);
    const ImageCanvasTestAccess access(*m_pCanvas);
    const va::ImageBufferDesc image = filledMono8(640, 480, 60);
    showImage(image);
    monitor.SetScaling(true);
    ASSERT_TRUE(monitor.SetImage(image, 0, true));
    EXPECT_TRUE(m_pCanvas->RegisterMonitorDisplay(&monitor));
    // Registering the monitor that is already linked reports false and adds no second AOI, as the
    // count below confirms.
    EXPECT_FALSE(m_pCanvas->RegisterMonitorDisplay(&monitor));
    ASSERT_EQ(monitorAccess.registeredAOICount(), 1u);
    const AOI* const pMonitorAOI = access.monitorAOI();
    ASSERT_NE(pMonitorAOI, nullptr);
    EXPECT_EQ(pMonitorAOI->m_label, "Canvas test display");
    EXPECT_EQ(pMonitorAOI->m_pen.GetColour(), *wxRED);

    // The display shows the whole image at half size: the monitor's AOI covers it.
    m_pCanvas->UpdateZoomFactor(zimDivide, 2.0);
    repaint();
    // At half size the image takes 320 x 240 and fits the 400 x 300 window completely.
    EXPECT_EQ(pMonitorAOI->m_rect, wxRect(0, 0, 640, 480));
    // Paints the monitor with the new rectangle before the screenshot is taken.
    monitor.Update();
    pumpPending();
    const wxImage whole = takeScreenshot(&monitor, "monitor-whole");
    takeScreenshot(m_pCanvas, "display-whole");
    // The middle of the upper border and then that of the left one, in monitor pixels.
    EXPECT_TRUE(hasColour(whole, wxPoint(160, 0), *wxRED));
    EXPECT_TRUE(hasColour(whole, wxPoint(0, 120), *wxRED));
    EXPECT_GT(countPixels(whole, wxRect(100, 100, 120, 40), *wxRED), 0) << "the label";

    // Zoomed in and scrolled: the part of the image the display shows, at the monitor's scale 0.5.
    m_pCanvas->UpdateZoomFactor(zimMultiply, 4.0);
    m_pCanvas->Scroll(200, 100);
    repaint();
    // The zoom is now 0.5 * 4 = 2, so the scroll position (200, 100) is image pixel (100, 50), and
    // the 400 x 300 window shows 200 x 150 image pixels.
    EXPECT_EQ(pMonitorAOI->m_rect, wxRect(100, 50, 200, 150));
    monitor.Update();
    pumpPending();
    takeScreenshot(m_pCanvas, "display-zoomed");
    const wxImage part = takeScreenshot(&monitor, "monitor-zoomed");
    // On the monitor the AOI starts at (50, 25) and is 100 x 75 large, so these two points lie on
    // its upper and left border. The third point, near the former upper border, must not be red.
    EXPECT_TRUE(hasColour(part, wxPoint(100, 25), *wxRED));
    EXPECT_TRUE(hasColour(part, wxPoint(50, 60), *wxRED));
    EXPECT_FALSE(hasColour(part, wxPoint(160, 2), *wxRED));

    // Null ends the link and reports true; a second null finds nothing to end and reports false.
    EXPECT_TRUE(m_pCanvas->RegisterMonitorDisplay(nullptr));
    EXPECT_FALSE(m_pCanvas->RegisterMonitorDisplay(nullptr));
    EXPECT_EQ(monitorAccess.registeredAOICount(), 0u);
    EXPECT_EQ(access.monitorAOI(), nullptr);
}

// A display that goes while it is linked takes its AOI off the monitor, and a monitor that goes ends the link.
TEST_F(ImageCanvasMouseTest, EitherEndOfTheMonitorLinkMayGoFirst)
{
    auto* pMonitorDisplay = new MonitorDisplay(m_pFrame);
    showAndPaint(pMonitorDisplay);
    ImageCanvas& monitor = *pMonitorDisplay->GetDisplayCanvas();
    auto* pSecond = new CanvasTestFrame(wxSize(200, 100));
    showAndPaint(pSecond);
    ASSERT_TRUE(pSecond->canvas()->RegisterMonitorDisplay(&monitor));
    EXPECT_EQ(ImageCanvasTestAccess(monitor).registeredAOICount(), 1u);
    // Destroy may delete a top-level window later, from the event loop, hence the wait for the AOI
    // to disappear.
    pSecond->Destroy();
    ASSERT_TRUE(pumpUntil([&] { return ImageCanvasTestAccess(monitor).registeredAOICount() == 0; }));
    // Painting the monitor now would run into the AOI of the destroyed display if it were still
    // registered.
    monitor.Refresh();
    monitor.Update();

    ASSERT_TRUE(m_pCanvas->RegisterMonitorDisplay(&monitor));
    // The reference named monitor is not to be used after this, as its canvas goes with the
    // window.
    pMonitorDisplay->Destroy();
    ASSERT_TRUE(pumpUntil([&] { return ImageCanvasTestAccess(*m_pCanvas).monitorAOI() == nullptr; }));
    repaint();
    // The link has ended by itself, so there is nothing left to unregister.
    EXPECT_TRUE(m_pCanvas->RegisterMonitorDisplay(nullptr) == false);
}

TEST_F(ImageCanvasCameraTest, PixelTextOfTheCamerasRampFollowsTheMouse)
{
    // The 640 x 480 image leaves margins of (700 - 640) / 2 = 30 and (520 - 480) / 2 = 20, the
    // offset used below.
    ImageCanvas& canvas = *showFrame(wxSize(700, 520))->canvas();
    configure("HorizontalMonoRamp", "Mono8");
    const va::ImageBufferDesc& image = capture();
    ASSERT_TRUE(canvas.SetImage(image, 0, true));
    canvas.Refresh();
    canvas.Update();
    ASSERT_TRUE(waitForPaint(canvas));
    const ImageBuffer& buffer = *image.getBuffer();
    // With Mono8 a pixel is one byte, so the buffer can be read directly for the expected values.
    const auto* const pData = static_cast<const unsigned char*>(buffer.vpData);
    wxUIActionSimulator user;
    // The image lies at (30, 20).
    for (const wxPoint pixel : {wxPoint(100, 50), wxPoint(333, 211), wxPoint(639, 479)}) {
        const InputCounter motions(&canvas, wxEVT_MOTION);
        const wxPoint window = pixel + wxPoint(30, 20);
        user.MouseMove(canvas.ClientToScreen(window));
        ASSERT_TRUE(pumpUntil([&] { return motions.count() > 0 && motions.lastPosition() == window; }));
        // Lines are found by the pitch and not by the width, since a line in the buffer may be
        // longer than its pixels. The last of the three positions is the image's bottom-right
        // pixel.
        const int value = pData[pixel.y * buffer.pChannels[0].iLinePitch + pixel.x];
        EXPECT_EQ(canvas.GetCurrentPixelDataAsString(), wxString::Format("(%d, %d): %d", pixel.x, pixel.y, value));
    }
}

} // namespace
} // namespace imageCanvasMouseGuiTest

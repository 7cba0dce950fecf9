// The frame's layout: display count and selection, the monitor display, the splitters, the wizard's reduced layout,
// window position records, the status bar and the tool bar helpers.
#include "CaptureThread.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "FramePositionStorage.h"
#include "ImageCanvas.h"
#include "MonitorDisplay.h"
#include "PixelProbes.h"
#include "PlotCanvasImageAnalysis.h"
#include "RequestInfoData.h"
#include "Screenshot.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "toolBarHelpers.h"

#include "../../display/test/ImageCanvasTestAccess.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>

#include <wx/config.h>
#include <wx/display.h>
#include <wx/menuitem.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/propgrid/manager.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <optional>
#include <regex>
#include <string>

namespace frameLayoutGuiTest {
namespace {

namespace va = Vexlor::acquire;

// The main frame, and a request of the simulated camera (640 x 480 Mono8) to show in its displays.
class FrameLayout : public TesselinkGuiTest
{
protected:
    // The base fixture is set up first, so the frame is created with its set-up already done.
    // Tests use the raw frame pointer without deleting it; TearDown ends the frame through
    // destroyAllWindows.
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = createFrame();
    }
    // The order runs from user to used: windows first, then the request's lock, then the function
    // interface, then the device manager, and the base fixture last. Releasing the manager earlier
    // would take the camera away from an interface that was built from its device pointer.
    void TearDown() override
    {
        // The displays refer to the request's buffer: they go first.
        destroyAllWindows();
        // A negative number means that no request was taken, or that the wait for it failed, so
        // there is nothing to unlock. A number of 0 or more implies that m_functions holds a
        // value, because takeCameraRequest fills it before it sets the number.
        if (m_requestNr >= 0)
            m_functions->imageRequestUnlock(m_requestNr);
        m_functions.reset();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
    }

    // Opens the simulated camera, requests one image and waits for it, leaving the request locked
    // until TearDown. A failing ASSERT here returns from this helper alone, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void takeCameraRequest()
    {
        m_manager.emplace();
        va::Device* const pCamera = m_manager->getDevice(va::dmdsmSerial, "VD000001");
        ASSERT_NE(pCamera, nullptr);
        pCamera->open();
        // The interface is built after open(), on the opened device. It lives in an optional
        // because it can exist only once the manager has found the camera.
        m_functions.emplace(pCamera);
        ASSERT_EQ(m_functions->imageRequestSingle(), 0);
        m_requestNr = m_functions->imageRequestWaitFor(30000);
        ASSERT_GE(m_requestNr, 0);
    }
    // Needs a successful takeCameraRequest before it: with m_functions empty, the dereference is
    // undefined behaviour. The result is a reference to the request's own description, so it must
    // not be used after TearDown has released the request.
    const va::ImageBufferDesc& requestImage() const
    {
        return m_functions->getRequest(m_requestNr)->getImageBufferDesc();
    }
    // The request becomes display index's image.
    void showRequestIn(size_t index)
    {
        // The accessor is kept in a local here because two lists of the frame are needed, the
        // display data and the canvases. Both are read with at(), so an index past the current
        // display count throws instead of writing beyond the list.
        TesselinkFrameTestAccess access(*m_pFrame);
        RequestData& data = access.displayData().at(index);
        // The frame's record and the canvas are filled separately. The record supplies what the
        // status bar describes, such as the pixel format name, while SetImage gives the canvas its
        // pixels. Filling just one of them would leave the two disagreeing about what the display
        // shows.
        data.image = requestImage();
        data.pixelFormatName = "Mono8";
        data.requestNr = m_requestNr;
        ASSERT_TRUE(access.displays().at(index)->SetImage(data.image, 0, true));
    }
    // Makes a fresh accessor for each call. References taken through it, such as the display list,
    // outlive the temporary because they refer to the frame's members, not to the accessor.
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    // Sets the three marks and nothing else. wxMenuItem::Check sends no menu event, so the layout
    // stays as it is until the test calls SetupDisplayLogSplitter or SetupVerSplitter, which read
    // the marks.
    void setLayoutItems(bool isGridShown, bool isAnalysisShown, bool isDisplayShown)
    {
        access().propGridShowItem()->Check(isGridShown);
        access().analysisShowItem()->Check(isAnalysisShown);
        access().displayActiveItem()->Check(isDisplayShown);
    }

    TesselinkFrame* m_pFrame = nullptr;
    // Declared before m_functions, so that even plain member destruction, which runs in reverse
    // order, would end the function interface before the manager.
    std::optional<va::DeviceManager> m_manager;
    std::optional<va::FunctionInterface> m_functions;
    // -1 stands for no request; valid numbers start at 0, so a test of truth would wrongly skip
    // request 0.
    int m_requestNr = -1;
};

// Each direction is limited to 6 on its own, and a product of 0 still yields one display. Thus 3 x
// 2 gives 6 displays, 10 x 0 gives 1 and 100 x 100 gives 36.
TEST_F(FrameLayout, DisplayCountIsLimitedToSixBySixAndKeepsOneDisplay)
{
    m_pFrame->SetDisplayWindowCount(3, 2);
    EXPECT_EQ(access().displays().size(), 6u);
    EXPECT_EQ(access().displayData().size(), 6u);
    // The columns are cut from 10 to 6, but the 0 rows are kept as the stored count. The single
    // display that remains is therefore not the product of the two counts, and code that
    // multiplies them would get 0.
    m_pFrame->SetDisplayWindowCount(10, 0);
    EXPECT_EQ(access().displayCountX(), 6);
    EXPECT_EQ(access().displayCountY(), 0);
    // An empty grid would leave the frame without a current display.
    ASSERT_EQ(access().displays().size(), 1u);
    EXPECT_EQ(access().selectedDisplay(), access().displays().front());
    m_pFrame->SetDisplayWindowCount(100, 100);
    EXPECT_EQ(access().displays().size(), 36u);
}

// Display 1 gets an image and display 0 does not. When the selection moves from 0 to 1, the
// monitor link has to move along with it, and the monitor has to take over the buffer of the newly
// selected display.
TEST_F(FrameLayout, SelectingADisplayMovesTheMonitorAndItsImage)
{
    ASSERT_NO_FATAL_FAILURE(takeCameraRequest());
    m_pFrame->SetDisplayWindowCount(2, 1);
    ASSERT_NO_FATAL_FAILURE(showRequestIn(1));
    access().showMonitorItem()->Check(true);
    m_pFrame->ConfigureMonitorImage(true);
    ImageCanvas* const pMonitorCanvas = access().monitorDisplay()->GetDisplayCanvas();
    // As the menu command that shows the monitor display does.
    pMonitorCanvas->SetActive(true);
    // A reference to the frame's own list, not a copy. SelectImageCanvas leaves the canvases in
    // place, so the indices mean the same display before and after the selection.
    std::vector<ImageCanvas*>& displays = access().displays();
    EXPECT_EQ(ImageCanvasTestAccess(*displays[0]).monitorCanvas(), pMonitorCanvas);

    m_pFrame->SelectImageCanvas(1);
    EXPECT_EQ(access().selectedDisplayIndex(), 1);
    EXPECT_EQ(access().selectedDisplay(), displays[1]);
    // Both ends are checked: the old display must have lost its link, or two displays would feed
    // the one monitor canvas.
    EXPECT_EQ(ImageCanvasTestAccess(*displays[0]).monitorCanvas(), nullptr);
    EXPECT_EQ(ImageCanvasTestAccess(*displays[1]).monitorCanvas(), pMonitorCanvas);
    EXPECT_EQ(ImageCanvasTestAccess(*pMonitorCanvas).currentBuffer(), requestImage().getBuffer());

    MonitorDisplay* const pMonitor = access().monitorDisplay();
    // The screenshot needs a window that is shown and has painted, so this comes before the
    // picture is taken.
    showAndPaint(pMonitor);
    const wxImage shot = takeScreenshot(pMonitorCanvas, "monitor-shows-display-1");
    // Fitted: the red outline of display 1's visible part lies inside the monitor.
    EXPECT_GT(countPixels(shot, wxRect(0, 0, shot.GetWidth(), shot.GetHeight()), *wxRED, 40), 20);
    // The camera's test pattern is not one grey: the monitor shows the image, not the empty canvas.
    const wxColour corner = pixelAt(shot, wxPoint(shot.GetWidth() / 2, shot.GetHeight() / 2));
    // The sampled colour comes from the centre of the shot. Fewer than nine tenths of the pixels
    // may be close to it: in a shot of 150 x 100 that is fewer than 13500 of 15000. An empty
    // canvas of one colour would exceed the limit.
    const wxRect whole(0, 0, shot.GetWidth(), shot.GetHeight());
    EXPECT_LT(countPixels(shot, whole, corner, 2), whole.width * whole.height * 9 / 10);

    // The same index again changes nothing.
    m_pFrame->SelectImageCanvas(1);
    EXPECT_EQ(ImageCanvasTestAccess(*displays[1]).monitorCanvas(), pMonitorCanvas);
}

// The plot and the canvas know each other, so leaving a display has to undo two things: the plot
// becomes inactive, and the old canvas forgets it.
TEST_F(FrameLayout, SelectingADisplayDetachesTheActivePlotFromTheOldOne)
{
    m_pFrame->SetDisplayWindowCount(2, 1);
    std::vector<ImageCanvas*>& displays = access().displays();
    PlotCanvasImageAnalysis* const pPlot = access().analysisControls(1).pPlot;
    ASSERT_NE(pPlot, nullptr);
    // The link is made by hand in both directions. RegisterImageCanvas tells the plot its canvas,
    // and SetActiveAnalysisPlot tells the canvas its plot. Without both, the two expectations
    // after the selection could hold from the start.
    pPlot->RegisterImageCanvas(displays[0]);
    pPlot->SetActive(true);
    displays[0]->SetActiveAnalysisPlot(pPlot);
    m_pFrame->SelectImageCanvas(1);
    EXPECT_FALSE(pPlot->IsActive());
    EXPECT_EQ(displays[0]->GetActiveAnalysisPlot(), nullptr);
}

TEST_F(FrameLayout, SelectingAnIndexPastTheDisplaysSelectsTheFirst)
{
    m_pFrame->SetDisplayWindowCount(2, 1);
    // With two displays, 2 is the first index past the end, 36 is one past the last index of the
    // largest grid, and -1 covers the negative side.
    for (int index : {2, 5, 36, -1}) {
        // Display 1 is selected again in each round. Otherwise the selection would already be 0
        // from the round before, and a call that ignored the bad index would pass unnoticed.
        m_pFrame->SelectImageCanvas(1);
        ASSERT_EQ(access().selectedDisplayIndex(), 1);
        m_pFrame->SelectImageCanvas(index);
        EXPECT_EQ(access().selectedDisplayIndex(), 0) << index;
        EXPECT_EQ(access().selectedDisplay(), access().displays().front()) << index;
    }
}

TEST_F(FrameLayout, WithoutMonitorImageTheMonitorIsCleared)
{
    ASSERT_NO_FATAL_FAILURE(takeCameraRequest());
    ASSERT_NO_FATAL_FAILURE(showRequestIn(0));
    ImageCanvas* const pMonitorCanvas = access().monitorDisplay()->GetDisplayCanvas();
    pMonitorCanvas->SetActive(true);
    // Switching the monitor image on has three visible results: the menu mark, the pressed state
    // of the tool in the left bar, and the current display's buffer in the monitor canvas. The
    // test requires each of them, then switches off and requires the reverse.
    m_pFrame->ConfigureMonitorImage(true);
    EXPECT_TRUE(access().showMonitorItem()->IsChecked());
    EXPECT_TRUE(access().leftToolBar()->GetToolState(miShowMonitorDisplay));
    EXPECT_EQ(ImageCanvasTestAccess(*pMonitorCanvas).currentBuffer(), requestImage().getBuffer());
    m_pFrame->ConfigureMonitorImage(false);
    EXPECT_FALSE(access().showMonitorItem()->IsChecked());
    EXPECT_FALSE(access().leftToolBar()->GetToolState(miShowMonitorDisplay));
    EXPECT_EQ(ImageCanvasTestAccess(*access().displays().front()).monitorCanvas(), nullptr);
    // Two forms of an empty monitor are accepted: no buffer, or a buffer without pixel memory. The
    // null check comes first because the second test dereferences the pointer.
    const ImageBuffer* const pShown = ImageCanvasTestAccess(*pMonitorCanvas).currentBuffer();
    EXPECT_TRUE(pShown == nullptr || pShown->vpData == nullptr);
}

TEST_F(FrameLayout, MonitorDisplayIsAFittedWindowWithoutInput)
{
    MonitorDisplay* const pMonitor = access().monitorDisplay();
    EXPECT_EQ(pMonitor->GetTitle(), "Monitor Display");
    EXPECT_EQ(pMonitor->GetMinSize(), wxSize(100, 66));
    EXPECT_FALSE(pMonitor->HasFlag(wxSYSTEM_MENU));
    EXPECT_FALSE(pMonitor->HasFlag(wxCLOSE_BOX));
    EXPECT_TRUE(pMonitor->HasFlag(wxFRAME_TOOL_WINDOW));
    // The monitor follows the selected display, so its canvas is fitted to the window and takes no
    // input of its own.
    const ImageCanvasTestAccess canvas(*pMonitor->GetDisplayCanvas());
    EXPECT_TRUE(canvas.isFitToWindow());
    EXPECT_FALSE(canvas.isInputEnabled());

    ASSERT_NO_FATAL_FAILURE(takeCameraRequest());
    m_pFrame->SetDisplayWindowCount(2, 1);
    for (size_t i = 0; i < 2; ++i)
        ASSERT_NO_FATAL_FAILURE(showRequestIn(i));
    // A second image while the first waits for its paint only counts as skipped; the reset lets it through.
    ImageCanvas* const pMonitorCanvas = pMonitor->GetDisplayCanvas();
    pMonitorCanvas->SetActive(true);
    // A copy this time, unlike the references in other tests, because the monitor's canvas is
    // appended to it. Through a reference, the push_back would add that canvas to the frame's own
    // displays.
    std::vector<ImageCanvas*> canvases = access().displays();
    canvases.push_back(pMonitorCanvas);
    for (ImageCanvas* pCanvas : canvases) {
        // No events are pumped between setting the image and this check, so the paint is still
        // outstanding and the in-progress mark stays set. Pumping here could clear it before
        // ClearDisplayInProgressStates is exercised.
        ASSERT_TRUE(pCanvas->SetImage(requestImage(), 0, true));
        ASSERT_TRUE(ImageCanvasTestAccess(*pCanvas).isDisplayInProgress());
    }
    m_pFrame->ClearDisplayInProgressStates();
    for (ImageCanvas* pCanvas : canvases)
        EXPECT_FALSE(ImageCanvasTestAccess(*pCanvas).isDisplayInProgress());
}

// One row of the truth table for the two nested splitters. The vertical one separates the property
// grid from the right area; the right area is the horizontal splitter, which holds the displays
// above the analysis tabs. The two pane letters matter only where the splitter in question is not
// split, and are blank otherwise.
struct SplitterCase
{
    bool isGridShown;
    bool isAnalysisShown;
    bool isDisplayShown;
    bool isVerticalSplit;
    // The vertical splitter's only pane when it is not split: 'G' grid panel, 'R' right area.
    char verticalAlone;
    bool isHorizontalSplit;
    // The horizontal splitter's only pane: 'D' display panel, 'A' analysis notebook.
    char horizontalAlone;
};

TEST_F(FrameLayout, SplittersFollowTheMenuItems)
{
    // These are the eight combinations of three marks. The vertical splitter is split when the
    // grid and at least one of the other two are shown; the horizontal one when both analysis and
    // display are shown. With grid and analysis but no display, the first is split and the second
    // holds the notebook alone. With nothing marked, the right area and the display panel remain.
    const SplitterCase cases[] = {
        {true, true, true, true, ' ', true, ' '},     {true, true, false, true, ' ', false, 'A'},
        {true, false, true, true, ' ', false, 'D'},   {true, false, false, false, 'G', false, 'D'},
        {false, true, true, false, 'R', true, ' '},   {false, true, false, false, 'R', false, 'A'},
        {false, false, true, false, 'R', false, 'D'}, {false, false, false, false, 'R', false, 'D'},
    };
    for (const SplitterCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "G " << c.isGridShown << " A " << c.isAnalysisShown << " B "
                                        << c.isDisplayShown);
        // From the full layout each time.
        setLayoutItems(true, true, true);
        // Both splitters are set up again for the full layout, so each case starts split and has
        // to unsplit what it does not want. The outcome then does not depend on the case before
        // it.
        m_pFrame->SetupDisplayLogSplitter(false);
        m_pFrame->SetupVerSplitter();
        setLayoutItems(c.isGridShown, c.isAnalysisShown, c.isDisplayShown);
        m_pFrame->SetupDisplayLogSplitter(false);
        m_pFrame->SetupVerSplitter();
        wxSplitterWindow* const pVer = access().verticalSplitter();
        wxSplitterWindow* const pHor = access().horizontalSplitter();
        EXPECT_EQ(pVer->IsSplit(), c.isVerticalSplit);
        if (!c.isVerticalSplit) {
            // The cast gives both branches of the conditional a common type, wxWindow*, since a
            // panel and a splitter pointer do not convert to each other. The same is done for the
            // horizontal pane.
            EXPECT_EQ(pVer->GetWindow1(), c.verticalAlone == 'G' ? static_cast<wxWindow*>(access().propGridPanel())
                                                                 : access().horizontalSplitter());
        }
        EXPECT_EQ(pHor->IsSplit(), c.isHorizontalSplit);
        if (!c.isHorizontalSplit) {
            EXPECT_EQ(pHor->GetWindow1(), c.horizontalAlone == 'D' ? static_cast<wxWindow*>(access().displayPanel())
                                                                   : access().analysisNotebook());
        }
        EXPECT_EQ(m_pFrame->GetPropertyGridManager()->IsShown(), c.isGridShown);
    }
}

// Passing true overrides the marks. With the analysis item unchecked, the same two mark
// combinations leave the horizontal splitter unsplit when false is passed, as the table of the
// splitter test shows.
TEST_F(FrameLayout, ForcedSplitShowsTheAnalysisTabsBelowTheDisplays)
{
    setLayoutItems(true, false, true);
    m_pFrame->SetupDisplayLogSplitter(true);
    EXPECT_TRUE(access().horizontalSplitter()->IsSplit());
    setLayoutItems(true, false, false);
    m_pFrame->SetupDisplayLogSplitter(true);
    EXPECT_TRUE(access().horizontalSplitter()->IsSplit());
}

// Starts with both splitters unsplit, writes the remembered positions, then splits again and
// expects those positions back.
TEST_F(FrameLayout, SplitsReturnToTheirRememberedSashes)
{
    m_pFrame->SetSize(1200, 900);
    // Resizing a top-level window takes effect through events. The splitter must really be wider
    // than 800 before the sash is set, or a position of 420 could be clamped to fit a smaller
    // window.
    ASSERT_TRUE(pumpUntil([&] { return access().verticalSplitter()->GetClientSize().GetWidth() > 800; }));
    setLayoutItems(false, false, true);
    m_pFrame->SetupDisplayLogSplitter(false);
    m_pFrame->SetupVerSplitter();
    // Unsplitting remembers the sash it had; these stand for the user's later choice.
    access().verticalSashPosition() = 420;
    // Written after unsplitting, because unsplitting stores its own sash and would overwrite these
    // values if they were set earlier.
    access().horizontalSashPosition() = 260;
    setLayoutItems(true, true, true);
    m_pFrame->SetupVerSplitter();
    m_pFrame->SetupDisplayLogSplitter(false);
    EXPECT_EQ(access().verticalSplitter()->GetSashPosition(), 420);
    EXPECT_EQ(access().horizontalSplitter()->GetSashPosition(), 260);
}

// Checks the layout with the grid alone by its geometry and by its pixels, since a splitter can
// report that it is unsplit while stale display area is still on the screen.
TEST_F(FrameLayout, GridAloneFillsTheFrame)
{
    m_pFrame->SetSize(1000, 700);
    setLayoutItems(true, false, false);
    m_pFrame->SetupDisplayLogSplitter(false);
    ASSERT_TRUE(pumpUntil([&] { return !access().verticalSplitter()->IsSplit(); }));
    wxPanel* const pGridPanel = access().propGridPanel();
    // The 4 pixels of slack allow for borders. The width is awaited because the panel is resized
    // by events after the unsplit.
    ASSERT_TRUE(pumpUntil([&] {
        return pGridPanel->GetSize().GetWidth() >= access().verticalSplitter()->GetClientSize().GetWidth() - 4;
    }));
    EXPECT_FALSE(access().horizontalSplitter()->IsShown());
    // Converted into the main panel's coordinates, because that panel is what the screenshot shows
    // and the rectangle is used to select pixels in it.
    const wxRect splitter = rectIn(access().verticalSplitter(), access().mainPanel());
    const wxColour displayGrey = access().displayPanel()->GetBackgroundColour();
    // No display area right of the grid once the frame has painted its new layout (borders may share its grey).
    wxImage shot;
    EXPECT_TRUE(pumpUntil(
        [&] {
            // Each attempt repaints and takes a new picture, as one shot could catch the old
            // layout. The limit is one percent of the area: for a splitter of 1000 x 600, fewer
            // than 6000 grey pixels.
            m_pFrame->Refresh();
            m_pFrame->Update();
            shot = takeScreenshot(access().mainPanel(), "grid-alone");
            return countPixels(shot, splitter, displayGrey) < splitter.width * splitter.height / 100;
        },
        std::chrono::seconds(5)));
    const wxRect grid = rectIn(pGridPanel, access().mainPanel());
    EXPECT_GE(grid.width, splitter.width - 4);
}

TEST_F(FrameLayout, WizardLayoutLeavesOneFittedActiveDisplay)
{
    m_pFrame->SetDisplayWindowCount(2, 2);
    // The remaining display is made inactive on purpose, so that finding it active afterwards
    // proves the wizard layout activated it.
    access().displays().front()->SetActive(false);
    m_pFrame->ConfigureGUIForWizard();
    EXPECT_FALSE(access().upperToolBar()->IsShown());
    EXPECT_FALSE(access().leftToolBar()->IsShown());
    // The menu bar is taken off the frame, but its items live on: the marks are still read and
    // updated through the kept item pointers below. Deleting the bar here would leave those
    // pointers dangling.
    EXPECT_EQ(m_pFrame->GetMenuBar(), nullptr);
    EXPECT_FALSE(access().propGridShowItem()->IsChecked());
    EXPECT_FALSE(access().leftToolBar()->GetToolState(miSettings_PropGrid_Show));
    EXPECT_FALSE(access().analysisShowItem()->IsChecked());
    EXPECT_FALSE(access().leftToolBar()->GetToolState(miSettings_Analysis_ShowControls));
    ASSERT_EQ(access().displays().size(), 1u);
    EXPECT_TRUE(access().displays().front()->IsActive());
    EXPECT_TRUE(ImageCanvasTestAccess(*access().displays().front()).isFitToWindow());
    EXPECT_FALSE(access().verticalSplitter()->IsSplit());
    EXPECT_FALSE(access().horizontalSplitter()->IsSplit());
    EXPECT_EQ(access().horizontalSplitter()->GetWindow1(), access().displayPanel());
    // Twice in a row keeps the detached menu bar.
    m_pFrame->ConfigureGUIForWizard();
    EXPECT_NE(access().propGridShowItem(), nullptr);
}

// Gives the same camera image to a 2 x 2 grid and checks that the four canvases lie inside the
// panel, keep clear of their predecessor, form rows and columns, and have each painted the image.
TEST_F(FrameLayout, FourDisplaysTileTheDisplayPanelWithTheCameraImage)
{
    ASSERT_NO_FATAL_FAILURE(takeCameraRequest());
    m_pFrame->SetSize(1200, 900);
    m_pFrame->SetDisplayWindowCount(2, 2);
    setLayoutItems(true, true, true);
    m_pFrame->SetupVerSplitter();
    m_pFrame->SetupDisplayLogSplitter(false);
    for (size_t i = 0; i < 4; ++i)
        ASSERT_NO_FATAL_FAILURE(showRequestIn(i));
    std::vector<ImageCanvas*>& displays = access().displays();
    ASSERT_EQ(displays.size(), 4u);
    // The sizers assign the canvas sizes while events run. Waiting for at least 50 pixels in each
    // direction keeps the screenshot from catching canvases that have not been laid out yet.
    ASSERT_TRUE(pumpUntil([&] {
        for (ImageCanvas* pCanvas : displays)
            if (pCanvas->GetSize().GetWidth() < 50 || pCanvas->GetSize().GetHeight() < 50)
                return false;
        return true;
    }));
    m_pFrame->RefreshDisplays(true);
    m_pFrame->Update();
    pumpPending();
    const wxImage shot = takeScreenshot(access().displayPanel(), "two-by-two");
    wxRect previous;
    for (size_t i = 0; i < displays.size(); ++i) {
        // Positions are taken relative to the display panel, so one rectangle serves for the
        // layout checks and for reading pixels from the panel's screenshot.
        const wxRect rect = rectIn(displays[i], access().displayPanel());
        EXPECT_GT(rect.width, 50) << i;
        EXPECT_TRUE(wxRect(wxPoint(0, 0), access().displayPanel()->GetClientSize()).Contains(rect)) << i;
        if (i > 0) {
            EXPECT_FALSE(rect.Intersects(previous)) << i;
        }
        previous = rect;
        // The middle of each display shows the image, not one colour.
        const wxRect middle(rect.x + rect.width / 4, rect.y + rect.height / 4, rect.width / 2, rect.height / 2);
        // The sample is the top left pixel of the middle half. For a canvas of 400 x 300 that half
        // measures 200 x 150, so fewer than 27000 of its 30000 pixels may be close to the sampled
        // colour. Staying away from the edges keeps borders out of the count.
        const wxColour centre = pixelAt(shot, middle.GetTopLeft());
        EXPECT_LT(countPixels(shot, middle, centre, 2), middle.width * middle.height * 9 / 10) << i;
    }
    // Tiled two by two.
    EXPECT_EQ(rectIn(displays[0], access().displayPanel()).y, rectIn(displays[1], access().displayPanel()).y);
    // Displays are numbered row by row: 0 and 1 share a top edge, 0 and 2 share a left edge, and 2
    // lies below 0.
    EXPECT_EQ(rectIn(displays[0], access().displayPanel()).x, rectIn(displays[2], access().displayPanel()).x);
    EXPECT_GT(rectIn(displays[2], access().displayPanel()).y, rectIn(displays[0], access().displayPanel()).y);
}

// Window position records through the configuration store under HOME, on Xvfb's one screen.
class FramePositionRecords : public TesselinkGuiTest
{
protected:
    const wxRect kMonitorDefault{0, 0, 150, 100};
    // Reads the record with the default rectangle and a minimum of 100 x 66. The maximized state
    // comes back through the reference, so callers preset it to the opposite of what they expect.
    wxRect load(bool& isMaximized)
    {
        return FramePositionStorage::Load(kMonitorDefault, isMaximized, TesselinkFrame::s_appName, "MonitorDisplay",
                                          wxSize(100, 66));
    }
    // Writes values as text, which allows entries that are not numbers. The flush is required
    // because Load reads the configuration file, and unflushed entries would still be in memory.
    void store(const std::vector<std::pair<const char*, wxString>>& entries)
    {
        wxConfigBase* const pConfig = wxConfigBase::Get();
        for (const auto& [key, value] : entries)
            pConfig->Write(wxString("/MonitorDisplay/") + key, value);
        pConfig->Flush();
    }
};

TEST_F(FramePositionRecords, LoadCorrectsWhatTheStoreHolds)
{
    const wxRect screen = wxDisplay(0u).GetGeometry();
    // The record that must be kept unchanged spans x 10 to 310, so the screen has to be wide
    // enough for it to count as lying on the screen.
    ASSERT_GT(screen.width, 400);
    struct RecordCase
    {
        const char* what;
        std::vector<std::pair<const char*, wxString>> entries;
        wxRect expected;
        bool isMaximized;
    };
    // Position and size are corrected separately. Text or a number beyond int is replaced on its
    // own: an unreadable width becomes 150 while height 200 stays. A width of 99, or one wider
    // than the screen, resets both sizes to 150 x 100. An x of -5000, or one leaving 50 pixels at
    // the right edge, moves to the screen's left while y stays 20. A missing or non-numeric
    // maximized entry counts as true.
    const RecordCase cases[] = {
        {"no record", {}, kMonitorDefault, true},
        {"on the screen",
         {{"x", "10"}, {"y", "20"}, {"w", "300"}, {"h", "200"}, {"maximized", "0"}},
         wxRect(10, 20, 300, 200),
         false},
        {"outside every screen",
         {{"x", "-5000"}, {"y", "20"}, {"w", "300"}, {"h", "200"}},
         wxRect(0, 0, 300, 200),
         true},
        {"near the right edge",
         {{"x", wxString::Format("%d", screen.GetRight() + 1 - 50)}, {"y", "20"}, {"w", "300"}, {"h", "200"}},
         wxRect(screen.x, 20, 300, 200),
         true},
        {"hostile", {{"x", "-1000000000"}, {"y", "10"}, {"w", "0"}, {"h", "abc"}}, wxRect(0, 0, 150, 100), true},
        {"beyond int", {{"x", "10"}, {"y", "10"}, {"w", "99999999999"}, {"h", "200"}}, wxRect(10, 10, 150, 200), true},
        {"larger than the screen",
         {{"x", "10"}, {"y", "10"}, {"w", wxString::Format("%d", screen.width + 1)}, {"h", "200"}},
         wxRect(10, 10, 150, 100),
         true},
        {"below the minimum", {{"x", "10"}, {"y", "10"}, {"w", "99"}, {"h", "200"}}, wxRect(10, 10, 150, 100), true},
        {"text maximized", {{"maximized", "yes"}}, kMonitorDefault, true},
    };
    for (const RecordCase& c : cases) {
        // Removes the previous case's entries. Cases that leave out keys, such as the empty
        // record, would otherwise read what an earlier case stored.
        wxConfigBase::Get()->DeleteGroup("/MonitorDisplay");
        store(c.entries);
        // Preset to the wrong answer, so a Load that never writes the flag fails the comparison.
        bool isMaximized = !c.isMaximized;
        EXPECT_EQ(load(isMaximized), c.expected) << c.what;
        EXPECT_EQ(isMaximized, c.isMaximized) << c.what;
    }
}

TEST_F(FramePositionRecords, SaveThenLoadRoundTrips)
{
    auto* pWindow = new wxFrame(nullptr, wxID_ANY, "record");
    pWindow->SetSize(wxRect(40, 50, 320, 240));
    showAndPaint(pWindow);
    // The window system applies the size with a delay. The rectangle is read after the wait, so it
    // holds the position the window really got, even if that is not the requested 40, 50.
    ASSERT_TRUE(pumpUntil([&] { return pWindow->GetSize() == wxSize(320, 240); }));
    const wxRect saved = pWindow->GetRect();
    FramePositionStorage::Save(pWindow, "MonitorDisplay");
    wxConfigBase* const pConfig = wxConfigBase::Get();
    // The fallback passed to each read differs from the expected value, so a missing entry fails
    // instead of matching by accident.
    EXPECT_EQ(pConfig->ReadLong("/MonitorDisplay/w", 0), 320);
    EXPECT_EQ(pConfig->ReadLong("/MonitorDisplay/h", 0), 240);
    EXPECT_EQ(pConfig->ReadLong("/MonitorDisplay/maximized", 1), 0);
    // Load reads the file the process-wide store flushed.
    bool isMaximized = true;
    EXPECT_EQ(load(isMaximized), saved);
    EXPECT_FALSE(isMaximized);
}

TEST_F(FramePositionRecords, MonitorDisplayOpensWhereItsRecordSays)
{
    {
        bool isMaximized = false;
        auto* pMonitor = new MonitorDisplay(nullptr);
        EXPECT_EQ(pMonitor->GetSize(), wxSize(150, 100));
        EXPECT_EQ(pMonitor->GetPosition(), wxPoint(0, 0));
        (void)isMaximized;
        pMonitor->Destroy();
    }
    // Both stored sizes are below the minimum, so the window has to open with the default 150 x
    // 100 despite the record.
    store({{"x", "30"}, {"y", "40"}, {"w", "0"}, {"h", "5"}});
    auto* pMonitor = new MonitorDisplay(nullptr);
    EXPECT_EQ(pMonitor->GetSize(), wxSize(150, 100));
    pMonitor->Destroy();
}

// The status bar of the frame without an active device.
TEST_F(FrameLayout, StatusBarWithoutDeviceOrImageHasOneField)
{
    m_pFrame->UpdateStatusBar();
    wxStatusBar* const pBar = access().statusBar();
    ASSERT_EQ(pBar->GetFieldsCount(), 1);
    EXPECT_EQ(pBar->GetStatusText(0), "no statistics available");
}

TEST_F(FrameLayout, StatusBarDescribesTheShownImage)
{
    ASSERT_NO_FATAL_FAILURE(takeCameraRequest());
    ASSERT_NO_FATAL_FAILURE(showRequestIn(0));
    wxStatusBar* const pBar = access().statusBar();
    m_pFrame->UpdateStatusBar();
    // An image without an active device gives six fields, with a dash for each statistic. Negative
    // widths are wxStatusBar's proportional ones, so field 0 and field 5 share the free space as
    // 12 to 10.
    ASSERT_EQ(pBar->GetFieldsCount(), 6);
    EXPECT_EQ(pBar->GetStatusText(0), "FPS: -, Display Frame Rate: -");
    EXPECT_EQ(pBar->GetStatusText(1), "-");
    EXPECT_EQ(pBar->GetStatusText(2), "Frames: -");
    EXPECT_EQ(pBar->GetStatusText(3), "Errors: -, Timeouts: -, Aborted: -, Lost: -, Incomplete: -");
    EXPECT_EQ(pBar->GetStatusText(4), "Image: 640x480, Mono8");
    EXPECT_EQ(pBar->GetStatusWidth(0), -12);
    EXPECT_EQ(pBar->GetStatusWidth(5), -10);

    // The accessor returns references, so these assignments change the frame's own state. The
    // statistics then give way to the file's path, and the bar shrinks from six fields to three.
    access().isImageFromFile() = true;
    access().loadedImagePath() = "/data/part 7.png";
    m_pFrame->UpdateStatusBar();
    ASSERT_EQ(pBar->GetFieldsCount(), 3);
    EXPECT_EQ(pBar->GetStatusText(0), "Image loaded from: /data/part 7.png");
    EXPECT_EQ(pBar->GetStatusText(1), "Image: 640x480, Mono8");
    EXPECT_EQ(pBar->GetStatusWidth(1), -2);

    m_pFrame->ConfigureStatusBar(false);
    EXPECT_FALSE(pBar->IsShown());
    // Hidden, it is left as it is.
    access().isImageFromFile() = false;
    // The image source was switched back while the bar is hidden, and the update must not rebuild
    // the fields: there are still 3. Showing the bar again refreshes it without a separate update
    // call, which brings back the 6.
    m_pFrame->UpdateStatusBar();
    EXPECT_EQ(pBar->GetFieldsCount(), 3);
    m_pFrame->ConfigureStatusBar(true);
    EXPECT_TRUE(pBar->IsShown());
    EXPECT_EQ(pBar->GetFieldsCount(), 6);
}

// A number of the status text: the first match's group as a double.
double frameLayoutStatusNumber(const wxString& text, const std::regex& pattern, size_t group = 1)
{
    // The match results hold iterators into this string, so it has to be a named local that lives
    // as long as they are read.
    const std::string line = text.ToStdString();
    std::smatch match;
    // The whole text must match, not just a part of it. -1 cannot be confused with a result,
    // because the patterns passed in accept digits without a sign.
    if (!std::regex_match(line, match, pattern))
        return -1.;
    return std::stod(match[group].str());
}

// The status bar of the frame whose device data handler has the simulated camera open, active and acquiring.
TEST_F(FrameLayout, StatusBarShowsTheLiveStatisticsOfTheActiveCamera)
{
    int readyEvents = 0;
    // Handlers attached with Bind are tried before the static event table, and this one does not
    // skip the event. The frame's own image handler therefore does not run, and the test decides
    // when UpdateData is called. The empty handler for the info event below keeps that event from
    // the frame in the same way.
    m_pFrame->Bind(imageReadyEvent, [&readyEvents](wxCommandEvent&) { ++readyEvents; });
    m_pFrame->Bind(imageInfoEvent,
                   [](wxCommandEvent&) {});
    DevicePropertyHandler& handler = access().devicePropertyHandler();
    handler.SetActiveDevice("VD000001");
    handler.OpenDriver("VD000001", m_pFrame, 1);
    const va::Statistics* pStatistics = nullptr;
    CaptureThread* pThread = nullptr;
    ASSERT_NE(handler.GetActiveDevice(nullptr, &pStatistics, &pThread), nullptr);
    ASSERT_NE(pStatistics, nullptr);
    ASSERT_NE(pThread, nullptr);
    ASSERT_TRUE(pThread->SetLiveMode(true, false));
    // Live images reach the display until the driver reports a frame rate.
    constexpr int kStatusBarLiveFrames = 10;
    const bool isRunning = pumpUntil([&] {
        if (readyEvents > 0) {
            // Cleared before the update, so that several images arriving in one round cause a
            // single update, and an event that arrives later is counted anew.
            readyEvents = 0;
            m_pFrame->UpdateData(idrmDefault, false, true, false);
        }
        // Three things must come together: ten frames, a frame rate above 0 and a request in
        // display 0. Without the last, the image field would have nothing to describe.
        return pStatistics->frameCount.read() >= kStatusBarLiveFrames && pStatistics->framesPerSecond.read() > 0. &&
               access().displayData().at(0).requestNr >= 0;
    });
    ASSERT_TRUE(isRunning);

    wxStatusBar* const pBar = access().statusBar();
    // The camera keeps running while the bar is updated, so the exact frame count is not known.
    // Reading it before and after gives bounds between which the displayed number must lie.
    const int framesBefore = pStatistics->frameCount.read();
    m_pFrame->UpdateStatusBar();
    const int framesAfter = pStatistics->frameCount.read();
    ASSERT_EQ(pBar->GetFieldsCount(), 6);
    // One pattern yields both rates: group 1 with two decimals, group 2 with one.
    const std::regex ratesPattern(R"(FPS: (\d+\.\d\d), Display Frame Rate: (\d+\.\d))");
    const double fps = frameLayoutStatusNumber(pBar->GetStatusText(0), ratesPattern);
    const double displayRate = frameLayoutStatusNumber(pBar->GetStatusText(0), ratesPattern, 2);
    EXPECT_GT(fps, 0.) << pBar->GetStatusText(0);
    EXPECT_GE(displayRate, 0.) << pBar->GetStatusText(0);
    // Each rate is rounded to its shown digits (49.65 and 49.7 may come from equal rates), so the bound is
    // half a unit of each above.
    EXPECT_LE(displayRate, fps + 0.05 + 0.005 + 1e-9) << pBar->GetStatusText(0);
    // The camera has no acquisition memory: no frame buffer usage.
    const double megabytesPerSecond =
        frameLayoutStatusNumber(pBar->GetStatusText(1), std::regex(R"((\d+\.\d\d) MB/s)"));
    // One image has 640 x 480 = 307200 bytes, or 0.3072 MB. At 50 frames a second that would be
    // 15.36 MB/s, and dividing by 50 gives 0.3072 back. The margin allows for rounding and for the
    // averaging period.
    ASSERT_GT(megabytesPerSecond, 0.) << pBar->GetStatusText(1);
    // Both come from the same period: about one 640 x 480 Mono8 image per frame.
    EXPECT_NEAR(megabytesPerSecond / fps, 0.3072, 0.1) << pBar->GetStatusText(0) << " / " << pBar->GetStatusText(1);
    const double frames = frameLayoutStatusNumber(pBar->GetStatusText(2), std::regex(R"(Frames: (\d+))"));
    EXPECT_GE(frames, framesBefore) << pBar->GetStatusText(2);
    EXPECT_LE(frames, framesAfter) << pBar->GetStatusText(2);
    std::smatch counters;
    // With live numbers the counters are separated by blanks, unlike the commas between the dashes
    // shown without a device. The text is kept in a named string because the match refers to it.
    const std::string countersText = pBar->GetStatusText(3).ToStdString();
    ASSERT_TRUE(
        std::regex_match(countersText, counters,
                         std::regex(R"(Errors: (\d+) Timeouts: (\d+) Aborted: (\d+) Lost: (\d+) Incomplete: (\d+))")))
        << countersText;
    EXPECT_EQ(counters[1].str(), "0");
    EXPECT_EQ(counters[2].str(), "0");
    EXPECT_EQ(counters[4].str(), "0");
    EXPECT_EQ(counters[5].str(), "0");
    EXPECT_EQ(pBar->GetStatusText(4), "Image: 640x480, Mono8");
    EXPECT_EQ(pBar->GetStatusText(5), access().displays()[0]->GetCurrentPixelDataAsString());

    // Acquisition is stopped and the pending events are delivered while the frame still exists,
    // before TearDown destroys it.
    pThread->SetLiveMode(false, true);
    pumpPending();
    m_pFrame->ConfigureStatusBar(false);
    EXPECT_FALSE(pBar->IsShown());
}

TEST_F(FrameLayout, ToolHelpersSetHelpBitmapsAndSizes)
{
    auto* pBar = new wxToolBar(access().mainPanel(), wxID_ANY);
    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), 200, 30, 30);
    // An empty long help falls back to the short one, while the second tool keeps the long text it
    // was given.
    AddTool(pBar, 4711, "Label", image, wxITEM_CHECK, "short", "");
    AddTool(pBar, 4712, "Other", image, wxITEM_NORMAL, "short", "long");
    pBar->Realize();
    const wxToolBarToolBase* const pFirst = pBar->FindById(4711);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetLongHelp(), "short");
    EXPECT_EQ(pFirst->GetShortHelp(), "short");
    EXPECT_EQ(pFirst->GetKind(), wxITEM_CHECK);
    EXPECT_EQ(pFirst->GetClientData(), nullptr);
    EXPECT_EQ(pBar->FindById(4712)->GetLongHelp(), "long");
    const wxImage disabled = pFirst->GetDisabledBitmap().ConvertToImage();
    // The source image has a single colour, so comparing one pixel is enough to show that the
    // disabled bitmap is wxWidgets' own greyed version at brightness 255.
    const wxImage expected = image.ConvertToDisabled(255);
    ASSERT_TRUE(disabled.IsOk());
    EXPECT_EQ(wxColour(disabled.GetRed(5, 5), disabled.GetGreen(5, 5), disabled.GetBlue(5, 5)),
              wxColour(expected.GetRed(5, 5), expected.GetGreen(5, 5), expected.GetBlue(5, 5)));

    // Run for both sizes on the same bar, so the second round also shows that the properties can
    // be changed on a bar that is already realized. Bitmaps are 16 or 32 pixels; margins and
    // separation do not depend on the choice.
    for (bool isSmall : {true, false}) {
        access().hasSmallToolBars() = isSmall;
        m_pFrame->SetCommonToolBarProperties(pBar);
        const int px = isSmall ? 16 : 32;
        EXPECT_EQ(pBar->GetToolBitmapSize(), wxSize(px, px));
        EXPECT_EQ(pBar->GetMargins(), wxSize(5, 5));
        EXPECT_EQ(pBar->GetToolSeparation(), 10);
    }
}

} // namespace
} // namespace frameLayoutGuiTest

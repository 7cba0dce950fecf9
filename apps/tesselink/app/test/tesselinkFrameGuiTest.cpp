// The main frame as its constructor builds it: the window tree, the geometry of a first start, the timers, the
// display grid, the analysis update rates, the monitor display and the log, and a screenshot of the whole.
#include "ClippedWindows.h"
#include "EventPump.h"
#include "ImageCanvas.h"
#include "MonitorDisplay.h"
#include "PixelProbes.h"
#include "PlotCanvasFeatureVsTime.h"
#include "PlotCanvasImageAnalysis.h"
#include "PlotCanvasInfo.h"
#include "Screenshot.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/notebook.h>
#include <wx/propgrid/manager.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

namespace {

// Looks for the id only below the given frame, so a window of another top level with the same id
// is not taken. A missing window and one of the wrong class are reported as separate failures, and
// both return null. The checks are EXPECTs because gtest's fatal assertions need a void function,
// so callers assert on the result before they use it.
template <typename T> T* findById(const TesselinkFrame* pFrame, int id)
{
    wxWindow* const pWindow = wxWindow::FindWindowById(id, pFrame);
    EXPECT_NE(pWindow, nullptr) << "no window " << id;
    T* const pTyped = dynamic_cast<T*>(pWindow);
    // A missing window passes here, since the line above has already reported it; only a window
    // whose cast fails is a new failure.
    EXPECT_TRUE(pWindow == nullptr || pTyped != nullptr) << "window " << id << " is of another class";
    return pTyped;
}

// Searches depth first in child order and returns the first static text whose label is exactly
// equal; the root itself is not tested. Null means not found and records no failure, so the caller
// has to assert.
const wxStaticText* findLabel(const wxWindow* pRoot, const wxString& label)
{
    for (const wxWindow* pChild : pRoot->GetChildren()) {
        if (const auto* pText = dynamic_cast<const wxStaticText*>(pChild);
            pText != nullptr && pText->GetLabel() == label)
            return pText;
        if (const wxStaticText* pFound = findLabel(pChild, label))
            return pFound;
    }
    return nullptr;
}

class TesselinkFrameTest : public TesselinkGuiTest
{
};

// The ids are written as plain numbers rather than as the frame's enumerators, so renumbering them
// makes this test fail.
TEST_F(TesselinkFrameTest, BuildsTheWindowTree)
{
    TesselinkFrame* const pFrame = createFrame();
    EXPECT_EQ(pFrame->GetId(), 6100);

    for (const int id : {6096, 6098}) {
        auto* pSplitter = findById<wxSplitterWindow>(pFrame, id);
        ASSERT_NE(pSplitter, nullptr);
        EXPECT_EQ(pSplitter->GetName(), "splitter");
        EXPECT_TRUE(pSplitter->IsSplit());
    }
    // The two minimum pane sizes decide the sash positions expected in
    // FirstStartGeometryAndTimers. A gravity of 0.8 gives the first pane 80 percent of any height
    // or width gained on a resize, and the second pane the rest.
    EXPECT_EQ(findById<wxSplitterWindow>(pFrame, 6098)->GetMinimumPaneSize(), 175);
    EXPECT_DOUBLE_EQ(findById<wxSplitterWindow>(pFrame, 6098)->GetSashGravity(), 0.8);
    EXPECT_EQ(findById<wxSplitterWindow>(pFrame, 6096)->GetMinimumPaneSize(), 350);

    auto* pGrid = findById<wxPropertyGridManager>(pFrame, 6001);
    ASSERT_NE(pGrid, nullptr);
    ASSERT_EQ(pGrid->GetPageCount(), 1u);
    EXPECT_EQ(pGrid->GetPageName(0), "Device And Bound Driver Properties");

    auto* pNotebook = findById<wxNotebook>(pFrame, 6114);
    ASSERT_NE(pNotebook, nullptr);
    ASSERT_EQ(pNotebook->GetPageCount(), 10u);
    EXPECT_EQ(pNotebook->GetPageText(0), "Output");
    EXPECT_EQ(pNotebook->GetSelection(), 0);
    const char* const analysisPages[] = {
        "Pixel Histogram",          "Horizontal Line Profile", "Vertical Line Profile", "Spatial Noise Histogram",
        "Temporal Noise Histogram", "Intensity Plot",          "Vector Scope"};
    // The log holds page 0, so the seven analysis names are compared with pages 1 to 7; the info
    // and feature plots follow as 8 and 9, which makes the ten pages asserted above.
    for (size_t i = 0; i < std::size(analysisPages); ++i)
        EXPECT_EQ(pNotebook->GetPageText(i + 1), analysisPages[i]);
    EXPECT_EQ(pNotebook->GetPageText(8), "Info Plot");
    EXPECT_EQ(pNotebook->GetPageText(9), "Feature vs. Time Plot");
    TesselinkFrameTestAccess access(*pFrame);
    auto* pLog = dynamic_cast<wxTextCtrl*>(pNotebook->GetPage(0));
    ASSERT_EQ(pLog, access.logWindow());
    EXPECT_TRUE(pLog->IsMultiLine());
    EXPECT_FALSE(pLog->IsEditable());

    // The status bar belongs to the main panel, not to the frame.
    auto* pStatusBar = findById<wxStatusBar>(pFrame, 6095);
    ASSERT_NE(pStatusBar, nullptr);
    EXPECT_EQ(pStatusBar->GetParent(), access.mainPanel());
    EXPECT_EQ(pFrame->GetStatusBar(), nullptr);

    auto* pUserExperience = findById<wxComboBox>(pFrame, 6115);
    ASSERT_NE(pUserExperience, nullptr);
    EXPECT_EQ(pUserExperience->GetSize().GetWidth(), 120);
    ASSERT_EQ(pUserExperience->GetCount(), 3u);
    EXPECT_EQ(pUserExperience->GetString(0), "Beginner");
    EXPECT_EQ(pUserExperience->GetString(1), "Expert");
    EXPECT_EQ(pUserExperience->GetString(2), "Guru");
    EXPECT_EQ(pUserExperience->GetSelection(), 0);
    // Visibility levels are supported: no warning about them.
    EXPECT_FALSE(pLog->GetValue().Contains("user access level")) << pLog->GetValue().utf8_string();
    auto* pSelect = findById<wxButton>(pFrame, 6116);
    ASSERT_NE(pSelect, nullptr);
    EXPECT_EQ(pSelect->GetLabel(), "Select");

    struct SpinRange
    {
        int id;
        int min;
        int max;
        int value;
    };
    // Each entry gives id, minimum, maximum and the value at a first start. The id is streamed
    // into the messages because the same three checks run for all four controls.
    for (const SpinRange& spin : {SpinRange{6104, 1, 100, 3}, SpinRange{6105, 5, 10000, 20},
                                  SpinRange{6110, 5, 10000, 20},
                                  // The restored default interval.
                                  SpinRange{6109, 10, 60000, 1000}}) {
        auto* pSpin = findById<wxSpinCtrl>(pFrame, spin.id);
        ASSERT_NE(pSpin, nullptr);
        EXPECT_EQ(pSpin->GetMin(), spin.min) << spin.id;
        EXPECT_EQ(pSpin->GetMax(), spin.max) << spin.id;
        EXPECT_EQ(pSpin->GetValue(), spin.value) << spin.id;
    }
    for (const int id : {6102, 6106, 6107, 6108, 6111, 6112})
        EXPECT_NE(findById<wxCheckBox>(pFrame, id), nullptr);
    EXPECT_NE(findById<wxComboBox>(pFrame, 6101), nullptr);
    EXPECT_EQ(access.infoPlot()->GetName(), "PlotCanvasInfo");
    EXPECT_EQ(access.featureVsTimePlot()->GetName(), "PlotCanvasFeatureVsTime");
    const wxStaticText* const pLastBufferLabel = findLabel(pFrame, "Last Buffer Received:");
    ASSERT_NE(pLastBufferLabel, nullptr);
    // The time field is found by its place: it has to be the sibling that directly follows the
    // label in the parent's child list, which wxWidgets keeps in creation order. Creating another
    // control between the two breaks this lookup even if the page looks the same.
    const wxWindowList& row = pLastBufferLabel->GetParent()->GetChildren();
    const auto label = std::find(row.begin(), row.end(), pLastBufferLabel);
    ASSERT_NE(std::next(label), row.end());
    // Before any buffer has been received the field shows the Unix epoch.
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(*std::next(label))->GetValue(), "01.01.1970, 00:00:00:000");

    EXPECT_EQ(pFrame->GetMinSize(), wxSize(720, 400));
}

// Without stored sash positions the displays take three quarters of the frame height and the property grid a third
// of its width, which is then kept as the grid's width.
TEST_F(TesselinkFrameTest, FirstStartGeometryAndTimers)
{
    TesselinkFrame* const pFrame = createFrame();
    EXPECT_EQ(pFrame->GetSize(), wxSize(1024, 700));
    TesselinkFrameTestAccess access(*pFrame);
    // 1024 / 3 rounds down to 341. The stored width keeps this requested value although the pane's
    // minimum pushes the sash to 350, so the two numbers differ on purpose.
    EXPECT_EQ(access.propGridWidth(), 341);
    // The grid's pane keeps its 350 pixels.
    EXPECT_EQ(findById<wxSplitterWindow>(pFrame, 6096)->GetSashPosition(), 350);
    // 525 is asked for; the splitter keeps 175 pixels for the log below it.
    auto* pHorizontal = findById<wxSplitterWindow>(pFrame, 6098);
    // 525 is three quarters of 700. It is reached only if the splitter's client height is at least
    // 700 plus the sash; with a client height of 600 and a sash of 5, for example, the sash sits
    // at 600 - 175 - 5 = 420.
    EXPECT_EQ(pHorizontal->GetSashPosition(),
              std::min(525, pHorizontal->GetClientSize().GetHeight() - 175 - pHorizontal->GetSashSize()));

    // After construction only timers 0 and 1 run, at 750 and 20 milliseconds; timers 2 to 5 have
    // to be idle until something starts them.
    EXPECT_TRUE(access.timer(0).IsRunning());
    EXPECT_EQ(access.timer(0).GetInterval(), 750);
    EXPECT_TRUE(access.timer(1).IsRunning());
    EXPECT_EQ(access.timer(1).GetInterval(), 20);
    for (int id = 2; id <= 5; ++id)
        EXPECT_FALSE(access.timer(id).IsRunning()) << "timer " << id;
}

// One pair of counts as written to the configuration and the pair the frame has to make of it. The
// stored values are long, as wxConfig writes them, and may be out of range; the name becomes part
// of the test's name.
struct StoredCountCase
{
    const char* name;
    long storedX;
    long storedY;
    int countX;
    int countY;
};
// The parameter interface is mixed in separately because the fixture already derives from
// TesselinkGuiTest, so the GUI set-up is kept.
class StoredDisplayCounts : public TesselinkGuiTest, public ::testing::WithParamInterface<StoredCountCase>
{
};

// The counts come from the user's configuration file: out of range they would make an empty or absurd grid.
TEST_P(StoredDisplayCounts, AreLimitedToOneToSix)
{
    // Both values have to be in the configuration before createFrame, as the counts are taken from
    // it while the frame is built.
    wxConfigBase::Get()->Write("/MainFrame/displayCountX", GetParam().storedX);
    wxConfigBase::Get()->Write("/MainFrame/displayCountY", GetParam().storedY);
    TesselinkFrame* const pFrame = createFrame();
    TesselinkFrameTestAccess access(*pFrame);
    EXPECT_EQ(access.displayCountX(), GetParam().countX);
    EXPECT_EQ(access.displayCountY(), GetParam().countY);
    // The state to be saved holds the limited count too, so a stored 9 is not carried on beside a
    // grid of 6 columns.
    EXPECT_EQ(access.savedGUIState().displayCountX, GetParam().countX);
    // The grid has one display per cell: 9 and 0 become 6 and 1, which gives 6 displays, and never
    // an empty grid.
    EXPECT_EQ(access.displays().size(), static_cast<size_t>(GetParam().countX * GetParam().countY));
}

// The cases cover values inside the range, above it, at zero and below zero, with each axis
// limited on its own. The lambda names the tests after the case; gtest needs such names to be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, StoredDisplayCounts,
                         ::testing::Values(StoredCountCase{"InRange", 2, 3, 2, 3},
                                           StoredCountCase{"AboveAndZero", 9, 0, 6, 1},
                                           StoredCountCase{"NegativeAndSeven", -4, 7, 1, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TesselinkFrameTest, DisplayGridGrowsAndShrinksKeepingTheFirstDisplay)
{
    TesselinkFrame* const pFrame = createFrame();
    TesselinkFrameTestAccess access(*pFrame);
    ASSERT_EQ(access.displays().size(), 1u);
    ImageCanvas* const pFirst = access.displays()[0];

    // The accessors return references, so this sets the frame's counts directly; nothing changes
    // on screen until CreateDisplayWindows builds the grid from them.
    access.displayCountX() = 3;
    access.displayCountY() = 2;
    pFrame->CreateDisplayWindows();
    pumpPending();
    ASSERT_EQ(access.displays().size(), 6u);
    // The display data runs parallel to the displays, one entry for each index, and has to grow
    // and shrink with them.
    ASSERT_EQ(access.displayData().size(), 6u);
    EXPECT_EQ(access.displays()[0], pFirst);
    // Two rows of three, in creation order.
    for (int i = 0; i < 6; ++i) {
        // For display 4 the column is 4 % 3 = 1 and the row starts at (4 / 3) * 3 = 3, so its x
        // has to match display 1 and its y display 3.
        const wxRect rect = access.displays()[i]->GetRect();
        const wxRect first = access.displays()[i % 3]->GetRect();
        const wxRect top = access.displays()[(i / 3) * 3]->GetRect();
        EXPECT_EQ(access.displays()[i]->GetDisplayIndex(), i);
        EXPECT_EQ(rect.x, first.x) << i;
        EXPECT_EQ(rect.y, top.y) << i;
        EXPECT_GT(rect.width, 0) << i;
        // The first column has no left neighbour. GetRight is the last pixel inside a rectangle,
        // so a greater x means that the two displays do not overlap.
        if (i % 3 > 0) {
            EXPECT_GT(rect.x, access.displays()[i - 1]->GetRect().GetRight()) << i;
        }
    }
    EXPECT_GT(access.displays()[3]->GetRect().y, access.displays()[0]->GetRect().GetBottom());

    // The number marks the first entry, to show that shrinking keeps its data instead of making it
    // anew. The selected and current displays are set to 4 and 5, which the smaller grid removes;
    // the frame has to move both pointers and the index to the first display, or they would refer
    // to destroyed windows.
    access.displayData()[0].requestNr = 42;
    access.selectedDisplay() = access.displays()[4];
    access.currentDisplay() = access.displays()[5];
    access.selectedDisplayIndex() = 4;
    access.displayCountX() = 1;
    access.displayCountY() = 1;
    pFrame->CreateDisplayWindows();
    pumpPending();
    ASSERT_EQ(access.displays().size(), 1u);
    EXPECT_EQ(access.displays()[0], pFirst);
    ASSERT_EQ(access.displayData().size(), 1u);
    EXPECT_EQ(access.displayData()[0].requestNr, 42);
    EXPECT_EQ(access.selectedDisplay(), pFirst);
    EXPECT_EQ(access.currentDisplay(), pFirst);
    EXPECT_EQ(access.selectedDisplayIndex(), 0);
    // The one display left has to take the space of the removed ones and fill the whole panel.
    EXPECT_EQ(pFirst->GetRect().GetSize(), access.displayPanel()->GetClientSize());
}

TEST_F(TesselinkFrameTest, SetupUpdateFrequenciesTakesTheControlsOrAnalysesEveryImage)
{
    TesselinkFrame* const pFrame = createFrame();
    TesselinkFrameTestAccess access(*pFrame);
    for (int slot = 1; slot <= 7; ++slot) {
        ImageAnalysisPlotControls& controls = access.analysisControls(slot);
        ASSERT_NE(controls.pPlot, nullptr);
        ASSERT_NE(controls.pSCUpdateSpeed, nullptr);
        // Each slot owns a block of 256 ids: the plot has the first and its update control the one
        // 13 above. For slot 3 these are 768 and 781.
        EXPECT_EQ(controls.pSCUpdateSpeed->GetId(), 256 * slot + 13);
        EXPECT_EQ(controls.pPlot->GetId(), 256 * slot);
        // Each slot gets a value of its own, 11 to 17, so a plot that took another slot's control
        // would be noticed.
        controls.pSCUpdateSpeed->SetValue(10 + slot);
    }
    pFrame->SetupUpdateFrequencies(true);
    for (int slot = 1; slot <= 7; ++slot)
        EXPECT_EQ(access.analysisControls(slot).pPlot->GetUpdateFrequency(), 10 + slot);
    // With false the controls are passed over: they still hold 11 to 17, yet each plot goes back
    // to 1, an analysis of every image.
    pFrame->SetupUpdateFrequencies(false);
    for (int slot = 1; slot <= 7; ++slot)
        EXPECT_EQ(access.analysisControls(slot).pPlot->GetUpdateFrequency(), 1);
}

// Closing the monitor window only hides it; the frame hears of it through monitorImageClosed.
TEST_F(TesselinkFrameTest, ClosingTheMonitorDisplayHidesItAndTellsTheFrame)
{
    TesselinkFrame* const pFrame = createFrame();
    TesselinkFrameTestAccess access(*pFrame);
    MonitorDisplay* const pMonitor = access.monitorDisplay();
    ASSERT_NE(pMonitor, nullptr);
    // "Show Monitor Image" is unchecked at a first start: hidden, its canvas inactive.
    EXPECT_FALSE(pMonitor->IsShown());
    EXPECT_FALSE(pMonitor->GetDisplayCanvas()->IsActive());
    std::vector<int> closedIds;
    // A handler bound later is called first, and this one does not skip the event, so the frame's
    // own handling does not run here. What is checked after closing is therefore the monitor
    // window's own doing.
    pFrame->Bind(monitorImageClosed, [&closedIds](wxCommandEvent& event) { closedIds.push_back(event.GetId()); });

    // The canvas is activated and the window shown first; otherwise the checks after Close would
    // already hold before it.
    pMonitor->GetDisplayCanvas()->SetActive(true);
    showAndPaint(pMonitor);
    EXPECT_TRUE(pMonitor->Close());
    ASSERT_TRUE(pumpUntil([&] { return !closedIds.empty(); }));
    // Exactly one event has to arrive, and it carries the main frame's id, not the monitor's.
    EXPECT_EQ(closedIds, std::vector<int>{6100});
    EXPECT_FALSE(pMonitor->IsShown());
    EXPECT_FALSE(pMonitor->GetDisplayCanvas()->IsActive());
    EXPECT_EQ(access.monitorDisplay(), pMonitor);
    // wxWidgets deletes top-level windows with a delay, so an unchanged pointer alone does not
    // show that the window lives on; this also rules out a pending deletion.
    EXPECT_FALSE(pMonitor->IsBeingDeleted());
}

TEST_F(TesselinkFrameTest, WritesLogLinesInTheirStyle)
{
    TesselinkFrame* const pFrame = createFrame();
    wxTextCtrl* const pLog = TesselinkFrameTestAccess(*pFrame).logWindow();
    // Building the frame may already have written to the log, so positions are measured from its
    // present end.
    const long start = pLog->GetLastPosition();
    pFrame->WriteLogMessage("Opening device 'VD000001' took 5 ms.\n", wxTextAttr(*wxGREEN));
    const long middle = pLog->GetLastPosition();
    pFrame->WriteErrorMessage("Failed.\n");
    EXPECT_EQ(pLog->GetRange(start, pLog->GetLastPosition()), "Opening device 'VD000001' took 5 ms.\nFailed.\n");
    wxTextAttr style;
    // Two characters into a line is clear of the boundary between the two messages, where the
    // style could be that of the neighbouring text.
    ASSERT_TRUE(pLog->GetStyle(start + 2, style));
    EXPECT_EQ(style.GetTextColour(), *wxGREEN);
    ASSERT_TRUE(pLog->GetStyle(middle + 2, style));
    // WriteErrorMessage is given no style; red is its own choice.
    EXPECT_EQ(style.GetTextColour(), *wxRED);
}

// What a user sees at a first start: the grey display panel, the log page in front, and on the info plot's page
// every control whole inside the window.
TEST_F(TesselinkFrameTest, ScreenshotShowsTheDisplayAndTheControlsUnclipped)
{
    TesselinkFrame* const pFrame = createFrame();
    TesselinkFrameTestAccess access(*pFrame);
    ImageCanvas* const pDisplay = access.displays()[0];
    ASSERT_TRUE(pumpUntil([pDisplay] { return pDisplay->IsShownOnScreen(); }));
    pumpPending();
    const wxImage screenshot = takeScreenshot(pFrame, "output");
    const wxRect display = rectIn(pDisplay, pFrame);
    ASSERT_FALSE(display.IsEmpty());
    // Without an image the display shows the panel's grey under its darker hatch.
    const wxRect centre(display.x + display.width / 2 - 10, display.y + display.height / 2 - 10, 20, 20);
    // The probe has 20 x 20 = 400 pixels. More than 100 of them have to be the plain grey and at
    // least one the hatch's darker grey, so neither a blank panel nor a solid dark one passes.
    EXPECT_GT(countPixels(screenshot, centre, wxColour(200, 200, 200)), 100);
    EXPECT_GT(countPixels(screenshot, centre, wxColour(128, 128, 128), 10), 0);
    auto* pNotebook = findById<wxNotebook>(pFrame, 6114);
    EXPECT_EQ(pNotebook->GetPageText(pNotebook->GetSelection()), "Output");
    const wxRect log = rectIn(access.logWindow(), pFrame);
    EXPECT_TRUE(wxRect(wxPoint(0, 0), pFrame->GetClientSize()).Contains(log)) << log.x << ", " << log.y;
    // The tool bars need a frame of 1920 x 1080 (tesselinkFrameToolBarsGuiTest); in a smaller one GTK puts the tools
    // that do not fit into the bars' overflow menus.
    const std::vector<const wxWindow*> toolBars = {pFrame->GetToolBar(), access.leftToolBar()};
    // Comparing with an empty list instead of testing for emptiness makes a failure print the
    // entries for the clipped windows.
    EXPECT_EQ(clippedWindows(pFrame, toolBars), std::vector<std::string>());

    // The info plot's page needs more than the short pane of a first start: on a frame of 1280 x 1024 every control
    // of it is seen whole.
    pFrame->SetSize(wxRect(0, 0, 1280, 1024));
    pNotebook->SetSelection(8);
    // A resize may take effect only after the window system has answered, so the test waits for
    // the new height as well as for the page before it lays out and measures.
    ASSERT_TRUE(pumpUntil([&] { return access.infoPlot()->IsShownOnScreen() && pFrame->GetSize().y == 1024; }));
    pFrame->Layout();
    pFrame->Update();
    pumpPending();
    takeScreenshot(pFrame, "info-plot");
    EXPECT_EQ(clippedWindows(pFrame, toolBars), std::vector<std::string>());
    const wxRect client(wxPoint(0, 0), pFrame->GetClientSize());
    for (const int id : {6101, 6102, 6104, 6105, 6106, 6107}) {
        wxWindow* const pControl = wxWindow::FindWindowById(id, pFrame);
        ASSERT_NE(pControl, nullptr);
        EXPECT_TRUE(pControl->IsShownOnScreen()) << id;
        // The parent's rectangle is cut to the frame's client area first. Otherwise a control
        // lying inside a parent that reaches beyond the frame would count as visible although part
        // of it is cut off.
        const wxRect visible = rectIn(pControl->GetParent(), pFrame).Intersect(client);
        EXPECT_TRUE(visible.Contains(rectIn(pControl, pFrame))) << id;
    }
    const wxStaticText* const pLast = findLabel(pFrame, "Last Timestamp As Time:");
    ASSERT_NE(pLast, nullptr);
    EXPECT_TRUE(rectIn(pLast->GetParent(), pFrame).Contains(rectIn(pLast, pFrame)));
}

} // namespace

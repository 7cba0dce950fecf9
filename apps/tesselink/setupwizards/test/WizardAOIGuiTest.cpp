// The AOI wizard in the main frame, over the simulated camera opened by the frame's device data handler, with a
// binding that reads the camera's sensor AOI and records its calls.
#include "RecordingAOIWizard.h"

#include "../../display/test/ImageCanvasTestAccess.h"
#include "ClippedWindows.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "GlobalDataStorage.h"
#include "ImageCanvas.h"
#include "PixelProbes.h"
#include "Screenshot.h"
#include "TesselinkEvents.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "WizardAOIDeviceSpecific.h"
#include "wxSpinCtrlDbl.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <string>
#include <vector>

namespace wizardAOIGuiTest {
namespace {

namespace va = Vexlor::acquire;

// The AOI that SetUp gives the camera. The drawn rectangle and the sensor page are compared with
// it, and the area of the screenshot test, 40 to 240 by 30 to 180, lies inside it.
constexpr int kWizardAOITestImageWidth = 320;
constexpr int kWizardAOITestImageHeight = 240;

// The frame opens the simulated camera here, so the device, the function interface and the capture
// thread belong to the frame's handler and the fixture only holds plain pointers to them. A test
// opens the wizard, acts on its controls through page(), edit(), toggle() and click(), and checks
// the log, the driver's settings or the display.
class WizardAOIGuiTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = createFrame();
        // A handler bound later is called first, and without Skip() the event goes no further. The
        // frame therefore does not handle new images itself; showCameraImage() waits for the
        // counter and updates the display at a moment of its choosing.
        m_pFrame->Bind(imageReadyEvent, [this](wxCommandEvent&) { ++m_readyEvents; });
        m_pFrame->Bind(imageInfoEvent,
                       [](wxCommandEvent&) {});
        DevicePropertyHandler& handler = access().devicePropertyHandler();
        handler.SetActiveDevice("VD000001");
        handler.OpenDriver("VD000001", m_pFrame, 1);
        // The device is the return value; the function interface and the capture thread come back
        // through the pointers.
        m_pCamera = handler.GetActiveDevice(&m_pFunctions, nullptr, &m_pThread);
        ASSERT_NE(m_pCamera, nullptr);
        va::CameraSettingsBase settings(m_pCamera);
        settings.aoiWidth.write(kWizardAOITestImageWidth);
        settings.aoiHeight.write(kWizardAOITestImageHeight);
        // A grey image has no coloured pixels, so the green and red counted in the screenshots
        // cannot come from the picture.
        va::ImageDestination(m_pCamera).pixelFormat.writeS("Mono8");
    }
    void TearDown() override
    {
        // Events still waiting may refer to the windows, so they are handled before the windows
        // are destroyed.
        pumpPending();
        destroyAllWindows();
        TesselinkGuiTest::TearDown();
    }

    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    ImageCanvas* display() { return access().displays().at(0); }
    RecordingAOIWizard* openWizard(bool wasRunning = true)
    {
        // wxWidgets windows are created with new and destroy themselves, so there is no delete
        // here and m_pWizard is stale once the wizard has ended.
        m_pWizard = new RecordingAOIWizard(m_pFrame, m_pCamera, display(), wasRunning, m_pFunctions, m_log);
        m_pFrame->SetWizardAOI(m_pWizard);
        showAndPaint(m_pWizard);
        return m_pWizard;
    }
    WizardAOI::AOIControl& page(int64_t index) { return *m_pWizard->GetAOIControls().at(index); }
    void selectPage(size_t index)
    {
        m_pWizard->GetNotebook()->SetSelection(index);
        pumpPending();
    }
    // A user's edit: the value, then the control's report.
    static void edit(wxSpinCtrlDbl* pSpin, double value)
    {
        ASSERT_NE(pSpin, nullptr);
        pSpin->SetValue(value);
        // The control limits a value to its range, so an edit that did not take stops here with a
        // clear message instead of failing in a later check.
        ASSERT_EQ(pSpin->GetValue(), value) << "outside the control's range";
        pSpin->DoSendEvent();
    }
    static void toggle(wxCheckBox* pBox, bool checked)
    {
        ASSERT_NE(pBox, nullptr);
        // No event comes from SetValue(), so the checkbox event is made and processed at once, as
        // if the user had clicked.
        pBox->SetValue(checked);
        wxCommandEvent event(wxEVT_CHECKBOX, pBox->GetId());
        event.SetInt(checked ? 1 : 0);
        event.SetEventObject(pBox);
        pBox->GetEventHandler()->ProcessEvent(event);
    }
    static void click(wxButton* pButton)
    {
        ASSERT_NE(pButton, nullptr);
        wxCommandEvent event(wxEVT_BUTTON, pButton->GetId());
        event.SetEventObject(pButton);
        pButton->GetEventHandler()->ProcessEvent(event);
    }
    wxString statusText() const { return m_pWizard->GetStatusText()->GetLabel(); }
    wxColour statusColour() const { return m_pWizard->GetStatusText()->GetForegroundColour(); }
    bool isWizardGone() const
    {
        // Only the address is compared, so this works after the window has been deleted.
        // m_pWizardWindow must be set before the wizard is ended: a null pointer is not in the
        // list and would count as gone immediately.
        const auto& windows = wxTopLevelWindows;
        return std::find(windows.begin(), windows.end(), m_pWizardWindow) == windows.end();
    }
    // Ends the wizard and waits until it is destroyed.
    void waitUntilDestroyed()
    {
        ASSERT_TRUE(pumpUntil([&] { return isWizardGone(); }));
        // Cleared so that no later helper uses the deleted wizard.
        m_pWizard = nullptr;
    }
    void showCameraImage()
    {
        // The count is taken before the request, so an image that arrives quickly is not missed.
        const int before = m_readyEvents;
        ASSERT_EQ(m_pThread->RequestSingle(false), 0);
        ASSERT_TRUE(pumpUntil([&] { return m_readyEvents > before; }));
        // Done by hand because the bound handler has kept the event from the frame.
        m_pFrame->UpdateData(idrmDefault, false, true, false);
    }

    TesselinkFrame* m_pFrame = nullptr;
    va::Device* m_pCamera = nullptr;
    va::FunctionInterface* m_pFunctions = nullptr;
    CaptureThread* m_pThread = nullptr;
    int m_readyEvents = 0;
    RecordingAOIWizardLog m_log;
    RecordingAOIWizard* m_pWizard = nullptr;
    wxWindow* m_pWizardWindow = nullptr;
};

TEST_F(WizardAOIGuiTest, SimulatedCameraGetsTheSensorAndFlatFieldPagesWithTheSensorPageSelected)
{
    openWizard();
    wxNotebook* const pNotebook = m_pWizard->GetNotebook();
    // The simulated camera gets no auto-function pages, so the flat field pages follow the sensor
    // page directly and index and type differ: pages 0, 1, 2 have the types 0, 6, 5.
    ASSERT_EQ(pNotebook->GetPageCount(), 3u) << "no scaler page: the driver has no \"ScalerMode\"";
    const std::vector<wxString> titles = {"AOI", "Flat Field Filter Calibration AOI", "FFC AOI"};
    const std::vector<int> types = {WizardAOI::aoictAOI, WizardAOI::aoictFFCCalibration, WizardAOI::aoictFFC};
    for (size_t i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(pNotebook->GetPageText(i), titles[i]);
        EXPECT_EQ(page(i).controlType, types[i]);
        EXPECT_EQ(page(i).pPanel, pNotebook->GetPage(i));
        EXPECT_EQ(page(i).pPanel->GetId(), 6004 + static_cast<int>(i));
        EXPECT_EQ(page(i).pPanel->GetName(), titles[i]);
        // The control ids repeat on each page while the panel ids count up from 6004, so a control
        // can only be found by id within its own panel.
        EXPECT_EQ(page(i).pSCOffsetX->GetId(), 12020);
        EXPECT_EQ(page(i).pSCOffsetY->GetId(), 12021);
        EXPECT_EQ(page(i).pSCWidth->GetId(), 12022);
        EXPECT_EQ(page(i).pSCHeight->GetId(), 12023);
    }
    EXPECT_EQ(pNotebook->GetSelection(), 0);
    // The sensor AOI cannot be switched off, so its page has no box; the calibration page has a
    // button and the correction page a box.
    EXPECT_EQ(page(0).pCBEnable, nullptr);
    EXPECT_NE(page(1).pBtnCalibrate, nullptr);
    EXPECT_NE(page(2).pCBEnable, nullptr);
    // The sensor page shows the camera's AOI.
    EXPECT_EQ(page(0).pSCWidth->GetValue(), kWizardAOITestImageWidth);
    EXPECT_EQ(page(0).pSCHeight->GetValue(), kWizardAOITestImageHeight);
    EXPECT_EQ(page(0).pSCWidth->GetMode(), tmInt64);
    EXPECT_EQ(page(0).pSCWidth->GetFormat(), "%lld");
    EXPECT_NE(page(0).pSCWidth->GetSlider(), nullptr);
}

TEST_F(WizardAOIGuiTest, DrawsTheSelectedPagesAreaGreenOnTheDisplayUnderItsLock)
{
    openWizard();
    // The wizard keeps one AOI object and changes it on a page change, which is why the same
    // pointer serves for all pages below.
    const AOI* const pAOI = m_pWizard->GetDrawnAOI();
    ASSERT_NE(pAOI, nullptr);
    const ImageCanvasTestAccess canvas(*display());
    EXPECT_TRUE(canvas.isAOIRegistered(pAOI));
    EXPECT_TRUE(canvas.isAOIWizardActive());
    EXPECT_TRUE(canvas.isDoubleClickDisabled());
    EXPECT_EQ(pAOI->m_rect, wxRect(0, 0, kWizardAOITestImageWidth, kWizardAOITestImageHeight));
    EXPECT_EQ(pAOI->m_pen.GetColour(), wxColour(0, 255, 0));
    EXPECT_EQ(pAOI->m_pen.GetWidth(), 2);
    EXPECT_EQ(pAOI->m_pen.GetStyle(), wxPENSTYLE_SOLID);
    EXPECT_TRUE(pAOI->m_isHighlighted);
    EXPECT_TRUE(pAOI->m_isMovable);
    EXPECT_EQ(pAOI->m_label, "AOI");
    EXPECT_EQ(pAOI->m_widthStep, -1);

    selectPage(2);
    EXPECT_EQ(pAOI->m_label, "FFC AOI");
    // The newly selected type comes first: page 2 has type 5 and the page left has type 0. The
    // next change goes to page 1 with type 6 and leaves type 5.
    EXPECT_EQ(m_log.count("UpdateAOIValues 5 0"), 1);
    selectPage(1);
    EXPECT_EQ(pAOI->m_label, "Flat Field Filter Calibration AOI");
    EXPECT_EQ(m_log.count("UpdateAOIValues 6 5"), 1);
}

TEST_F(WizardAOIGuiTest, AnAreaBeyondTheSensorTurnsRedIsNotWrittenAndClearsWhenBack)
{
    openWizard();
    const va::ImageProcessing processing(m_pCamera);
    selectPage(2);
    toggle(page(2).pCBEnable, true);
    const int sensorWidth = m_pWizard->sensorArea().width;
    ASSERT_GT(sensorWidth, 16);
    // With W as the sensor width, the area W - 8 at offset 0 fits and is written. Moved to 16 it
    // ends at W + 8 and is refused.
    edit(page(2).pSCWidth, sensorWidth - 8);
    ASSERT_EQ(processing.flatFieldFilterCorrectionAoiWidth.read(), sensorWidth - 8);
    edit(page(2).pSCOffsetX, 16);
    const AOI* const pAOI = m_pWizard->GetDrawnAOI();
    EXPECT_EQ(pAOI->m_pen.GetColour(), wxColour(255, 0, 0));
    EXPECT_EQ(statusText(), "The AOI does not fit into the sensor area!");
    EXPECT_EQ(statusColour(), wxColour(255, 0, 0));
    EXPECT_TRUE(m_pWizard->GetStatusBitmap()->GetBitmap().IsSameAs(
        *GlobalDataStorage::Instance()->GetBitmap(GlobalDataStorage::bmpWarning)));
    EXPECT_EQ(processing.flatFieldFilterCorrectionAoiStartX.read(), 0) << "nothing written while it does not fit";
    // The drawn rectangle follows the controls even when nothing is written, so the user can see
    // how far the area sticks out.
    EXPECT_EQ(pAOI->m_rect, wxRect(16, 0, sensorWidth - 8, page(2).pSCHeight->GetValue()));

    // At offset 8 the area ends exactly at W, which still fits. The write resumes and the message,
    // its colour and the error entry all go.
    edit(page(2).pSCOffsetX, 8);
    EXPECT_EQ(pAOI->m_pen.GetColour(), wxColour(0, 255, 0));
    EXPECT_EQ(statusText(), "");
    EXPECT_EQ(statusColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    EXPECT_EQ(processing.flatFieldFilterCorrectionAoiStartX.read(), 8);
    EXPECT_TRUE(m_pWizard->GetErrors().empty());
}

TEST_F(WizardAOIGuiTest, TwoBadPagesKeepTheMessageUntilBothAreFixed)
{
    openWizard();
    const int sensorWidth = m_pWizard->sensorArea().width;
    // The width goes in first at offset 0, where it just fits; the offset of 4 then pushes the
    // area 4 pixels past the sensor. The same is done on page 1, which gives one error entry per
    // page.
    edit(page(0).pSCWidth, sensorWidth);
    edit(page(0).pSCOffsetX, 4);
    selectPage(1);
    edit(page(1).pSCWidth, sensorWidth);
    edit(page(1).pSCOffsetX, 4);
    ASSERT_EQ(m_pWizard->GetErrors().size(), 2u);

    edit(page(1).pSCOffsetX, 0);
    EXPECT_EQ(m_pWizard->GetErrors().size(), 1u);
    EXPECT_EQ(statusText(), "The AOI does not fit into the sensor area!") << "page 0 is still outside";
    EXPECT_EQ(statusColour(), wxColour(255, 0, 0));
    // The pen colour tells about the selected page alone, while the status text stays as long as
    // some page is wrong. Fixing page 1 therefore turns the rectangle green under a message that
    // is still red.
    EXPECT_EQ(m_pWizard->GetDrawnAOI()->m_pen.GetColour(), wxColour(0, 255, 0));

    selectPage(0);
    EXPECT_EQ(m_pWizard->GetDrawnAOI()->m_pen.GetColour(), wxColour(255, 0, 0));
    edit(page(0).pSCOffsetX, 0);
    EXPECT_TRUE(m_pWizard->GetErrors().empty());
    EXPECT_EQ(statusText(), "");
}

TEST_F(WizardAOIGuiTest, FlatFieldBoxAreaAndCalibrationReachTheDriver)
{
    openWizard();
    const va::ImageProcessing processing(m_pCamera);
    selectPage(2);
    EXPECT_FALSE(page(2).pCBEnable->GetValue());
    // The spin controls follow the box: they can be used only while the correction is switched on.
    EXPECT_FALSE(page(2).pSCWidth->IsEnabled());
    toggle(page(2).pCBEnable, true);
    // Switching the box on sets both the filter and the use of an area; without the second the
    // values entered below would have no effect on the correction.
    EXPECT_EQ(processing.flatFieldFilterMode.readS(), "On");
    EXPECT_EQ(processing.correctionAoiMode.readS(), "UseAoi");
    EXPECT_TRUE(page(2).pSCWidth->IsEnabled());

    edit(page(2).pSCWidth, 100);
    edit(page(2).pSCHeight, 60);
    edit(page(2).pSCOffsetX, 12);
    edit(page(2).pSCOffsetY, 6);
    EXPECT_EQ(processing.flatFieldFilterCorrectionAoiStartX.read(), 12);
    EXPECT_EQ(processing.flatFieldFilterCorrectionAoiStartY.read(), 6);
    EXPECT_EQ(processing.flatFieldFilterCorrectionAoiWidth.read(), 100);
    EXPECT_EQ(processing.flatFieldFilterCorrectionAoiHeight.read(), 60);
    toggle(page(2).pCBEnable, false);
    EXPECT_EQ(processing.flatFieldFilterMode.readS(), "Off");
    EXPECT_FALSE(page(2).pSCWidth->IsEnabled());

    // The calibration page's values only move the drawn area; its button calibrates.
    selectPage(1);
    // Kept for comparison: unlike the correction page, an edit here must not change the driver's
    // value.
    const int calibrationWidth = processing.flatFieldFilterCalibrationAoiWidth.read();
    edit(page(1).pSCWidth, 50);
    EXPECT_EQ(processing.flatFieldFilterCalibrationAoiWidth.read(), calibrationWidth);
    click(page(1).pBtnCalibrate);
    EXPECT_EQ(processing.calibrationAoiMode.readS(), "UseAoi");
    EXPECT_EQ(processing.flatFieldFilterCalibrationImageCount.read(), 5);
    // The click replaces the "Off" left by the box and asks for 5 images, so the calibration
    // itself runs only once images are captured.
    EXPECT_EQ(processing.flatFieldFilterMode.readS(), "Calibrate");
}

TEST_F(WizardAOIGuiTest, DraggedAOIGoesIntoTheSelectedPagesControlsWithoutAWrite)
{
    openWizard();
    const va::ImageProcessing processing(m_pCamera);
    selectPage(2);
    toggle(page(2).pCBEnable, true);
    // The page is switched on, so an edit would be written; an unchanged value here shows that a
    // drag is not treated as one.
    const int xBefore = processing.flatFieldFilterCorrectionAoiStartX.read();
    // A copy stands in for the AOI moved on the display, so the wizard's own object is not touched
    // by the test.
    AOI dragged = *m_pWizard->GetDrawnAOI();
    dragged.m_rect = wxRect(21, 13, 103, 57);
    m_pWizard->UpdateControlsFromAOI(&dragged);
    EXPECT_EQ(page(2).pSCOffsetX->GetValue(), 21);
    EXPECT_EQ(page(2).pSCOffsetY->GetValue(), 13);
    EXPECT_EQ(page(2).pSCWidth->GetValue(), 103);
    EXPECT_EQ(page(2).pSCHeight->GetValue(), 57);
    EXPECT_EQ(processing.flatFieldFilterCorrectionAoiStartX.read(), xBefore);
    EXPECT_EQ(page(0).pSCOffsetX->GetValue(), 0) << "only the selected page";

    // An AOI with steps of its own: each value rounded toward zero.
    dragged.m_horizontalPositionStep = 4;
    dragged.m_verticalPositionStep = 4;
    dragged.m_widthStep = 8;
    dragged.m_heightStep = 8;
    m_pWizard->UpdateControlsFromAOI(&dragged);
    // Whole steps are kept and the rest is dropped: 21 becomes 5 * 4 = 20, 13 becomes 3 * 4 = 12,
    // 103 becomes 12 * 8 = 96 and 57 becomes 7 * 8 = 56.
    EXPECT_EQ(page(2).pSCOffsetX->GetValue(), 20);
    EXPECT_EQ(page(2).pSCOffsetY->GetValue(), 12);
    EXPECT_EQ(page(2).pSCWidth->GetValue(), 96);
    EXPECT_EQ(page(2).pSCHeight->GetValue(), 56);
}

// How the wizard is ended.
struct WizardAOIEndingCase
{
    const char* name;
    // 0 OK, 1 Cancel, 2 the close box.
    int how;
    bool isApplyFailing;
    // Stays 1 for a failing apply, as the call is logged before it throws; Cancel and the close
    // box must not apply anything.
    int expectedApplyCalls;
};

class WizardAOIEnding : public WizardAOIGuiTest, public ::testing::WithParamInterface<WizardAOIEndingCase>
{
};

TEST_P(WizardAOIEnding, HandsTheDisplayBackAndDestroysItself)
{
    const WizardAOIEndingCase& c = GetParam();
    m_log.isApplyFailing = c.isApplyFailing;
    openWizard();
    // isWizardGone() looks for this address, so it is noted while the wizard is still alive.
    m_pWizardWindow = m_pWizard;
    // The address is kept to ask the canvas afterwards whether this AOI is still registered.
    const AOI* const pAOI = m_pWizard->GetDrawnAOI();
    // Must be announced before OK is clicked, as the message appears during the click.
    if (c.isApplyFailing)
        prompt().expectMessage(wxOK, "Failed to set up AOI for device VD000001(" + wxString(m_pCamera->product.read()) +
                                         ")!\n\nAPI error reported: write failed(");
    if (c.how == 0)
        click(m_pWizard->GetOkButton());
    else if (c.how == 1)
        click(m_pWizard->GetCancelButton());
    else
        m_pWizard->Close();
    // A second end while the destruction waits does nothing.
    m_pWizard->CloseDlg(WizardAOI::kResultCancel);
    // A top-level window is deleted only when the event loop runs, so the wizard could still be
    // called above; from here on it is gone.
    waitUntilDestroyed();
    EXPECT_EQ(m_log.count("ApplyAOISettings"), c.expectedApplyCalls);
    if (c.isApplyFailing) {
        ASSERT_EQ(prompt().asked().size(), 1u);
        EXPECT_EQ(prompt().asked()[0].caption, "AOI Setup Failed");
    }
    // The display must be back in its normal state in each case, also after a failed apply: no AOI
    // left, double click working again and the frame free for another wizard.
    const ImageCanvasTestAccess canvas(*display());
    EXPECT_FALSE(canvas.isAOIRegistered(pAOI));
    EXPECT_EQ(canvas.registeredAOICount(), 0u);
    EXPECT_FALSE(canvas.isDoubleClickDisabled());
    EXPECT_FALSE(canvas.isAOIWizardActive());
    EXPECT_EQ(m_pFrame->GetWizardAOI(), nullptr);
}

// Each way of ending appears once, with the failing apply as a second case of OK.
INSTANTIATE_TEST_SUITE_P(Cases, WizardAOIEnding,
                         ::testing::Values(WizardAOIEndingCase{"Ok", 0, false, 1},
                                           WizardAOIEndingCase{"OkWithAFailingApply", 0, true, 1},
                                           WizardAOIEndingCase{"Cancel", 1, false, 0},
                                           WizardAOIEndingCase{"CloseBox", 2, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The display painted anew without the wizard over it.
void paintDisplayWithoutWizard(wxWindow* pWizard, ImageCanvas& canvas)
{
    // The wizard may cover the display, and a screenshot would then show the dialog. Hiding takes
    // effect only after the window system has answered, so the function waits before it repaints.
    // Refresh() marks the canvas as dirty, Update() paints it now, and the last wait lets a
    // running display operation finish.
    pWizard->Hide();
    EXPECT_TRUE(pumpUntil([pWizard] { return !pWizard->IsShownOnScreen(); }));
    pumpPending();
    canvas.Refresh();
    canvas.Update();
    const ImageCanvasTestAccess access(canvas);
    EXPECT_TRUE(pumpUntil([&access] { return !access.isDisplayInProgress(); }));
    pumpPending();
}

// Where an image pixel of the display lies in a screenshot of the display.
wxPoint wizardAOIScreenPointOf(const ImageCanvas& canvas, int x, int y)
{
    const ImageCanvasTestAccess access(canvas);
    // The image is drawn scaled from an origin inside the canvas, and fractions are cut off: at a
    // scale of 0.5 the pixel 41, 30 lies at 20, 15 from the origin.
    return access.imageOrigin() + wxPoint(static_cast<int>(x * access.scale()), static_cast<int>(y * access.scale()));
}

TEST_F(WizardAOIGuiTest, ScreenshotShowsTheAreaGreenThenRedAndTheWizardUnclipped)
{
    // The image comes first, since the origin and the scale used below describe a displayed image.
    showCameraImage();
    openWizard();
    ImageCanvas& canvas = *display();
    edit(page(0).pSCOffsetX, 40);
    edit(page(0).pSCOffsetY, 30);
    edit(page(0).pSCWidth, 200);
    edit(page(0).pSCHeight, 150);
    // The display alone, as the wizard may lie over it.
    paintDisplayWithoutWizard(m_pWizard, canvas);
    const wxImage shot = takeScreenshot(&canvas, "wizard-aoi-green");
    const wxPoint topLeft = wizardAOIScreenPointOf(canvas, 40, 30);
    // The corner is the offset plus the size: 40 + 200 = 240 and 30 + 150 = 180.
    const wxPoint bottomRight = wizardAOIScreenPointOf(canvas, 240, 180);
    const int edgeLength = bottomRight.x - topLeft.x;
    // The bands below leave out 10 pixels at both ends, so a very short edge would leave too
    // little to count.
    ASSERT_GT(edgeLength, 50);
    const wxColour green(0, 255, 0);
    // The top and the left border, a band of a few pixels around the computed line.
    EXPECT_GT(countPixels(shot, wxRect(topLeft.x + 10, topLeft.y - 3, edgeLength - 20, 7), green, 40), edgeLength / 2);
    EXPECT_GT(countPixels(shot, wxRect(topLeft.x - 3, topLeft.y + 10, 7, bottomRight.y - topLeft.y - 20), green, 40),
              (bottomRight.y - topLeft.y) / 2);
    EXPECT_EQ(countPixels(shot, wxRect(0, 0, topLeft.x - 4, topLeft.y - 4), green, 40), 0);

    // At offset 40 the area now ends 30 pixels beyond the sensor and turns red. Its top left
    // corner has not moved, so the same band along the top edge can be checked again.
    edit(page(0).pSCWidth, m_pWizard->sensorArea().width - 10);
    // The wizard is still hidden, so a repaint of the canvas is enough.
    canvas.Refresh();
    canvas.Update();
    pumpPending();
    const wxImage red = takeScreenshot(&canvas, "wizard-aoi-red");
    EXPECT_GT(countPixels(red, wxRect(topLeft.x + 10, topLeft.y - 3, edgeLength - 20, 7), *wxRED, 40), edgeLength / 2);
    EXPECT_EQ(countPixels(red, wxRect(topLeft.x + 10, topLeft.y - 3, edgeLength - 20, 7), green, 40), 0);

    showAndPaint(m_pWizard);
    takeScreenshot(m_pWizard, "wizard-aoi-dialog");
    EXPECT_EQ(clippedWindows(m_pWizard), std::vector<std::string>{});
    for (size_t i = 0; i < m_pWizard->GetNotebook()->GetPageCount(); ++i) {
        // Only the selected page is visible, so each one is brought up before its controls are
        // checked for clipping.
        selectPage(i);
        EXPECT_EQ(clippedWindows(m_pWizard), std::vector<std::string>{}) << "page " << i;
    }
}

TEST_F(WizardAOIGuiTest, DeviceSpecificBindingStreamsTheFullSensorAndOkWritesTheSensorPage)
{
    const va::BasicDeviceSettingsWithAOI settings(m_pCamera);
    // Offsets other than 0 make the AOI from before differ from the full sensor in position as
    // well as in size.
    settings.aoiStartX.write(16);
    settings.aoiStartY.write(8);
    // This wizard is not a RecordingAOIWizard, so the helpers that go through m_pWizard cannot be
    // used and the test keeps its own pointer.
    m_pWizard = nullptr;
    auto* pWizard = new WizardAOIDeviceSpecific(m_pFrame, "AOI Setup For Device VD000001", m_pCamera, display(), true,
                                                m_pFunctions);
    m_pFrame->SetWizardAOI(pWizard);
    showAndPaint(pWizard);
    // Opening has moved the camera to the full sensor, while the sensor page below still shows the
    // former AOI of 320 x 240 at 16, 8.
    EXPECT_EQ(settings.aoiStartX.read(), 0);
    EXPECT_EQ(settings.aoiWidth.read(), settings.aoiWidth.read(va::plMaxValue));
    EXPECT_EQ(settings.aoiHeight.read(), settings.aoiHeight.read(va::plMaxValue));
    const WizardAOI::AOIControl& sensor = *pWizard->GetAOIControls().at(0);
    EXPECT_EQ(sensor.pSCOffsetX->GetValue(), 16);
    EXPECT_EQ(sensor.pSCWidth->GetValue(), kWizardAOITestImageWidth);
    EXPECT_EQ(pWizard->GetDrawnAOI()->m_rect, wxRect(16, 8, kWizardAOITestImageWidth, kWizardAOITestImageHeight));

    // The size is reduced before the offsets are raised, so each intermediate area fits. The
    // camera gets the values through OK, and they are read back only after the frame has released
    // the wizard.
    edit(sensor.pSCWidth, 200);
    edit(sensor.pSCHeight, 100);
    edit(sensor.pSCOffsetX, 24);
    edit(sensor.pSCOffsetY, 12);
    click(pWizard->GetOkButton());
    ASSERT_TRUE(pumpUntil([&] { return m_pFrame->GetWizardAOI() == nullptr; }));
    EXPECT_EQ(settings.aoiStartX.read(), 24);
    EXPECT_EQ(settings.aoiStartY.read(), 12);
    EXPECT_EQ(settings.aoiWidth.read(), 200);
    EXPECT_EQ(settings.aoiHeight.read(), 100);
}

} // namespace
} // namespace wizardAOIGuiTest

// The display and view commands of the main frame and the events its windows post to it: display counts, images
// per display, showing the displays and the monitor, the update frequency, the options, the issue bar's button and
// the custom events of displays, monitor and method execution.
#include "ActiveIssue.h"
#include "CaptureThread.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "ImageCanvas.h"
#include "MethodExecutionData.h"
#include "ModalDialog.h"
#include "MonitorDisplay.h"
#include "OkAndCancelDlg.h"
#include "OptionsDlg.h"
#include "PixelProbes.h"
#include "PlotCanvasImageAnalysis.h"
#include "Screenshot.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"

#include "../../display/test/ImageCanvasTestAccess.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>

#include <wx/checklst.h>
#include <wx/menu.h>
#include <wx/menuitem.h>
#include <wx/propgrid/manager.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class DevicePropertyHandlerTestAccess
{
public:
    explicit DevicePropertyHandlerTestAccess(DevicePropertyHandler& handler) : m_handler(handler) {}
    // As before any device was listed.
    void forgetActiveDevice()
    {
        m_handler.activeDevice = nullptr;
        m_handler.activeDeviceData = nullptr;
    }

private:
    DevicePropertyHandler& m_handler;
};

namespace frameDisplaysGuiTest {
namespace {

namespace va = Vexlor::acquire;

constexpr const char* kCanceledLine = "Operation canceled by the user.\n";

class FrameDisplayCommands : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = createFrame();
        access().logWindow()->Clear();
    }
    void TearDown() override
    {
        pumpPending();
        destroyAllWindows();
        TesselinkGuiTest::TearDown();
    }
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    wxString log() { return access().logWindow()->GetValue(); }
    // The command as the menu sends it; a check item is checked (or unchecked) first.
    void command(int id, bool isChecked = false)
    {
        wxMenuItem* const pItem = m_pFrame->GetMenuBar()->FindItem(id);
        ASSERT_NE(pItem, nullptr) << id;
        if (pItem->IsCheckable())
            pItem->Check(isChecked);
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_pFrame);
        event.SetInt(isChecked ? 1 : 0);
        m_pFrame->ProcessWindowEvent(event);
    }
    void post(wxEventType type, int value, void* pClientData = nullptr)
    {
        wxCommandEvent event(type, widMainFrame);
        event.SetInt(value);
        event.SetClientData(pClientData);
        m_pFrame->ProcessWindowEvent(event);
    }

    TesselinkFrame* m_pFrame = nullptr;
};

TEST_F(FrameDisplayCommands, DisplayCountAsksForBothCountsAndCancelKeepsThem)
{
    prompt().expectNumber(3, "horizontal direction");
    prompt().expectNumber(2, "vertical direction");
    command(miConfigureImageDisplayCount);
    EXPECT_EQ(access().displayCountX(), 3);
    EXPECT_EQ(access().displayCountY(), 2);
    EXPECT_EQ(access().displays().size(), 6u);
    ASSERT_EQ(prompt().asked().size(), 2u);
    for (const ScriptedUserPrompt::Question& question : prompt().asked()) {
        EXPECT_EQ(question.min, 1);
        EXPECT_EQ(question.max, 6);
    }
    EXPECT_EQ(prompt().asked()[0].caption, "Horizontal Display Window Count");
    EXPECT_EQ(prompt().asked()[0].value, 1);
    EXPECT_EQ(prompt().asked()[1].caption, "Vertical Display Window Count");

    // A valid horizontal answer, then a cancel: both counts stay.
    prompt().expectNumber(5, "horizontal direction");
    prompt().expectNumber(-1, "vertical direction");
    command(miConfigureImageDisplayCount);
    EXPECT_EQ(prompt().asked()[2].value, 3);
    EXPECT_EQ(prompt().asked()[3].value, 2);
    EXPECT_EQ(access().displayCountX(), 3);
    EXPECT_EQ(access().displayCountY(), 2);
    EXPECT_EQ(access().displays().size(), 6u);
    EXPECT_EQ(log(), kCanceledLine);
    // Cancelled at once: the second question is not asked.
    access().logWindow()->Clear();
    prompt().expectNumber(-1, "horizontal direction");
    command(miConfigureImageDisplayCount);
    EXPECT_EQ(prompt().asked().size(), 5u);
    EXPECT_EQ(log(), kCanceledLine);
}

TEST_F(FrameDisplayCommands, ImagesPerDisplayNeedsAnActiveDevice)
{
    // The device list selects a camera as the active device; here none is.
    DevicePropertyHandlerTestAccess(access().devicePropertyHandler()).forgetActiveDevice();
    command(miConfigureImagesPerDisplayCount);
    EXPECT_TRUE(prompt().asked().empty());
    EXPECT_EQ(log(), "Can't get active device!");
}

TEST_F(FrameDisplayCommands, HidingTheDisplaysHidesTheMonitorToo)
{
    access().displayActiveItem()->Check(true);
    m_pFrame->SetDisplayWindowCount(2, 1);
    MonitorDisplay* const pMonitor = access().monitorDisplay();
    ImageCanvas* const pMonitorCanvas = pMonitor->GetDisplayCanvas();
    command(miShowMonitorDisplay, true);
    EXPECT_TRUE(pMonitor->IsShown());
    EXPECT_TRUE(pMonitorCanvas->IsActive());
    EXPECT_TRUE(access().leftToolBar()->GetToolState(miShowMonitorDisplay));

    command(miActivateDisplay, false);
    for (const ImageCanvas* pCanvas : access().displays())
        EXPECT_FALSE(pCanvas->IsActive());
    EXPECT_FALSE(pMonitor->IsShown());
    EXPECT_FALSE(pMonitorCanvas->IsActive());
    EXPECT_FALSE(access().leftToolBar()->GetToolState(miActivateDisplay));
    EXPECT_FALSE(access().displayActiveItem()->IsChecked());

    // On again: the monitor comes back because its item is still checked.
    command(miActivateDisplay, true);
    for (const ImageCanvas* pCanvas : access().displays())
        EXPECT_TRUE(pCanvas->IsActive());
    EXPECT_TRUE(pMonitor->IsShown());
    EXPECT_TRUE(access().leftToolBar()->GetToolState(miActivateDisplay));

    // Without the monitor's item it stays hidden.
    command(miShowMonitorDisplay, false);
    EXPECT_FALSE(pMonitor->IsShown());
    command(miActivateDisplay, false);
    command(miActivateDisplay, true);
    EXPECT_FALSE(pMonitor->IsShown());
    EXPECT_FALSE(pMonitorCanvas->IsActive());

    // The monitor window's close box unchecks its item and tool.
    command(miShowMonitorDisplay, true);
    post(monitorImageClosed, 0);
    EXPECT_FALSE(access().showMonitorItem()->IsChecked());
    EXPECT_FALSE(access().leftToolBar()->GetToolState(miShowMonitorDisplay));
}

TEST_F(FrameDisplayCommands, UpdateFrequencyRestartsTheDisplayTimer)
{
    prompt().expectNumber(20, "update frequency");
    command(miSettings_SetUpdateFrequency);
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked()[0].min, 5);
    EXPECT_EQ(prompt().asked()[0].max, 200);
    EXPECT_EQ(prompt().asked()[0].value, 50);
    EXPECT_EQ(prompt().asked()[0].caption, "Set Update Frequency");
    EXPECT_EQ(access().displayRefreshRate(), 20);
    const wxTimer& timer = access().timer(teTimerDisplayUpdate);
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_FALSE(timer.IsOneShot());
    EXPECT_EQ(timer.GetInterval(), 50);

    prompt().expectNumber(200, "update frequency");
    command(miSettings_SetUpdateFrequency);
    EXPECT_EQ(timer.GetInterval(), 5);

    prompt().expectNumber(-1, "update frequency");
    command(miSettings_SetUpdateFrequency);
    EXPECT_EQ(access().displayRefreshRate(), 200);
    EXPECT_EQ(timer.GetInterval(), 5);
    EXPECT_EQ(log(), kCanceledLine);
}

TEST_F(FrameDisplayCommands, OptionsApplyOnOkAndComeBackOnCancel)
{
    // Nothing without the dialog; then one as the configuration makes it, bars and status bar shown.
    access().optionsDlg().reset();
    command(wxID_PREFERENCES);
    access().optionsDlg() = std::make_unique<OptionsDlg>(
        m_pFrame, std::map<OptionsDlg::TWarnings, bool>{},
        std::map<OptionsDlg::TAppearance, bool>{
            {OptionsDlg::aShowLeftToolBar, true}, {OptionsDlg::aShowUpperToolBar, true}, {OptionsDlg::aShowStatusBar, true}},
        std::map<OptionsDlg::TPropertyGrid, bool>{}, std::map<OptionsDlg::TMiscellaneous, bool>{});
    OptionsDlg* const pOptions = access().optionsDlg().get();
    wxCheckListBox* const pAppearance = pOptions->GetCLBAppearance();
    wxCheckListBox* const pGrid = pOptions->GetCLBPropertyGrid();
    ASSERT_TRUE(pAppearance->IsChecked(OptionsDlg::aShowStatusBar));

    {
        const ScopedModalDialogAction ok([&](wxDialog& dialog) {
            pAppearance->Check(OptionsDlg::aShowStatusBar, false);
            pAppearance->Check(OptionsDlg::aShowLeftToolBar, false);
            pGrid->Check(OptionsDlg::pgSynchronousMethodExecution, true);
            pOptions->GetCBShowQuickSetupOnDeviceOpen()->SetValue(true);
            clickButton(dialog.FindWindow(OkAndCancelDlg::widBtnOk));
        });
        command(wxID_PREFERENCES);
        EXPECT_EQ(ok.actedCount(), 1);
    }
    EXPECT_FALSE(access().statusBar()->IsShown());
    EXPECT_FALSE(access().leftToolBar()->IsShown());
    EXPECT_TRUE(access().upperToolBar()->IsShown());
    EXPECT_EQ(m_pFrame->GetMethodExecutionThread(), nullptr);
    EXPECT_TRUE(access().isQuickSetupShownOnDeviceOpen());

    // Cancel brings back what the dialog showed before it opened, and the frame stays as it is.
    {
        const ScopedModalDialogAction cancel([&](wxDialog& dialog) {
            pAppearance->Check(OptionsDlg::aShowStatusBar, true);
            pAppearance->Check(OptionsDlg::aShowUpperToolBar, false);
            pGrid->Check(OptionsDlg::pgSynchronousMethodExecution, false);
            clickButton(dialog.FindWindow(OkAndCancelDlg::widBtnCancel));
        });
        command(wxID_PREFERENCES);
        EXPECT_EQ(cancel.actedCount(), 1);
    }
    EXPECT_FALSE(pAppearance->IsChecked(OptionsDlg::aShowStatusBar));
    EXPECT_TRUE(pAppearance->IsChecked(OptionsDlg::aShowUpperToolBar));
    EXPECT_TRUE(pGrid->IsChecked(OptionsDlg::pgSynchronousMethodExecution));
    EXPECT_FALSE(access().statusBar()->IsShown());
    EXPECT_TRUE(access().upperToolBar()->IsShown());
    EXPECT_EQ(m_pFrame->GetMethodExecutionThread(), nullptr);

    // Started with "qsw": the flag is on whatever the check box says.
    access().quickSetupMode() = 2;
    {
        const ScopedModalDialogAction ok([&](wxDialog& dialog) {
            pOptions->GetCBShowQuickSetupOnDeviceOpen()->SetValue(false);
            pAppearance->Check(OptionsDlg::aShowStatusBar, true);
            pAppearance->Check(OptionsDlg::aShowLeftToolBar, true);
            pGrid->Check(OptionsDlg::pgSynchronousMethodExecution, false);
            clickButton(dialog.FindWindow(OkAndCancelDlg::widBtnOk));
        });
        command(wxID_PREFERENCES);
    }
    EXPECT_TRUE(access().isQuickSetupShownOnDeviceOpen());
    EXPECT_TRUE(access().statusBar()->IsShown());
    EXPECT_TRUE(access().leftToolBar()->IsShown());
    EXPECT_NE(m_pFrame->GetMethodExecutionThread(), nullptr);
}

TEST_F(FrameDisplayCommands, WindowEventsOfDisplaysAndWorkers)
{
    // A display in full-screen mode disables every other window until it ends.
    post(imageCanvasFullScreen, 1);
    EXPECT_TRUE(access().isDisplayCanvasInFullScreenMode());
    EXPECT_NE(access().windowDisabler(), nullptr);
    EXPECT_FALSE(m_pFrame->IsEnabled());
    post(imageCanvasFullScreen, 0);
    EXPECT_FALSE(access().isDisplayCanvasInFullScreenMode());
    EXPECT_EQ(access().windowDisabler(), nullptr);
    EXPECT_TRUE(m_pFrame->IsEnabled());

    // Ending full screen while a display is in its own full-screen mode leaves the frame's command alone; else it
    // unchecks "Full Screen Mode".
    access().fullScreenItem()->Check(true);
    access().isDisplayCanvasInFullScreenMode() = true;
    post(endFullScreenMode, 0);
    EXPECT_TRUE(access().fullScreenItem()->IsChecked());
    access().isDisplayCanvasInFullScreenMode() = false;
    post(endFullScreenMode, 0);
    EXPECT_FALSE(access().fullScreenItem()->IsChecked());
    EXPECT_FALSE(m_pFrame->IsFullScreen());

    // The finished method call's data belongs to the handler (the sanitizer reports a leak otherwise).
    post(methodExecutionDone, 0, new MethodExecutionData(-1, wxEmptyString, wxEmptyString, "Unexecuted"));
    EXPECT_FALSE(log().empty());

    // A selected display becomes the current one.
    m_pFrame->SetDisplayWindowCount(2, 1);
    post(imageCanvasSelected, 1);
    EXPECT_EQ(access().selectedDisplayIndex(), 1);
    EXPECT_EQ(access().selectedDisplay(), access().displays()[1]);
}

// A moved AOI of the selected plot's outline goes into that plot's AOI controls without their own refresh, then the
// plot analyses within it once; the AOI wizards take it instead while one is open.
TEST_F(FrameDisplayCommands, RefreshAOIControlsFillsTheSelectedPlotsControls)
{
    access().selectedAnalysisPlot() = 1;
    ImageAnalysisPlotControls& controls = access().analysisControls(2);
    AOI aoi;
    aoi.m_rect = wxRect(10, 20, 30, 40);
    post(refreshAOIControls, 0, &aoi);
    EXPECT_EQ(controls.pSCAOIx->GetValue(), 10);
    EXPECT_EQ(controls.pSCAOIy->GetValue(), 20);
    EXPECT_EQ(controls.pSCAOIw->GetValue(), 30);
    EXPECT_EQ(controls.pSCAOIh->GetValue(), 40);
    EXPECT_FALSE(access().isAOIUpdateGuardSet());
    // Nothing for no AOI or no selected plot.
    post(refreshAOIControls, 0, nullptr);
    access().selectedAnalysisPlot() = -1;
    aoi.m_rect = wxRect(1, 2, 3, 4);
    post(refreshAOIControls, 0, &aoi);
    EXPECT_EQ(controls.pSCAOIx->GetValue(), 10);
}

// The main frame with the simulated camera opened by the frame's own device data handler, as the viewer opens it.
class FrameDisplaysWithDevice : public FrameDisplayCommands
{
protected:
    void SetUp() override
    {
        FrameDisplayCommands::SetUp();
        m_pFrame->Bind(imageReadyEvent, [this](wxCommandEvent&) { ++m_readyEvents; });
        m_pFrame->Bind(imageInfoEvent,
                       [](wxCommandEvent&) {});
        DevicePropertyHandler& handler = access().devicePropertyHandler();
        handler.SetActiveDevice("VD000001");
        handler.OpenDriver("VD000001", m_pFrame, 1);
        m_pCamera = handler.GetActiveDevice(&m_pFunctions, nullptr, &m_pThread);
        ASSERT_NE(m_pCamera, nullptr);
        ASSERT_NE(m_pThread, nullptr);
    }
    void captureOne()
    {
        const int before = m_readyEvents;
        ASSERT_EQ(m_pThread->RequestSingle(false), 0);
        ASSERT_TRUE(pumpUntil([&] { return m_readyEvents > before; }));
    }

    va::Device* m_pCamera = nullptr;
    va::FunctionInterface* m_pFunctions = nullptr;
    CaptureThread* m_pThread = nullptr;
    int m_readyEvents = 0;
};

// Three ramp images of 80 rows combined in one display: the ramp starts again at rows 80 and 160.
TEST_F(FrameDisplaysWithDevice, ImagesPerDisplayStacksTheImagesTopToBottom)
{
    constexpr int kRows = 80;
    va::CameraSettingsBase settings(m_pCamera);
    settings.aoiWidth.write(160);
    settings.aoiHeight.write(kRows);
    va::ImageDestination(m_pCamera).pixelFormat.writeS("Mono8");
    const va::DeviceComponentLocator base(m_pCamera, va::dmltSetting, "Base");
    va::Property(base.findComponent("Camera/TestMode")).writeS("VerticalMonoRamp");

    prompt().expectNumber(3, "images to display per display window");
    command(miConfigureImagesPerDisplayCount);
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked()[0].caption, "Images Per Display Window Count");
    EXPECT_EQ(prompt().asked()[0].value, 1);
    EXPECT_EQ(prompt().asked()[0].min, 1);
    EXPECT_EQ(prompt().asked()[0].max, 256);
    EXPECT_EQ(access().devicePropertyHandler().GetActiveDeviceImagesPerDisplayCount(), 3);

    ImageCanvas* const pCanvas = access().displays()[0];
    m_pFrame->SetSize(1200, 1000);
    pumpPending();
    pCanvas->SetScaling(false);
    pCanvas->SetZoomFactor(1.0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_FATAL_FAILURE(captureOne());
        m_pFrame->UpdateData(idrmDefault, false, true, false);
    }
    const ImageBuffer* const pShown = access().displayData()[0].image.getBuffer();
    ASSERT_NE(pShown, nullptr);
    ASSERT_EQ(pShown->iHeight, 3 * kRows);
    ASSERT_EQ(pShown->iWidth, 160);
    // The pixels as the display got them.
    const auto* const pPixels = static_cast<const unsigned char*>(pShown->vpData);
    const int pitch = pShown->pChannels[0].iLinePitch;
    for (const int row : {kRows, 2 * kRows})
        EXPECT_EQ(pPixels[row * pitch], pPixels[0]) << "row " << row;
    ASSERT_NE(pPixels[(kRows - 1) * pitch], pPixels[0]);

    pCanvas->Refresh();
    pCanvas->Update();
    pumpPending();
    const wxImage shot = takeScreenshot(pCanvas, "three-images-per-display");
    ASSERT_TRUE(shot.IsOk());
    // The canvas centres the image: rows 0, h and 2h of the picture show the ramp's first row.
    const wxPoint origin = ImageCanvasTestAccess(*pCanvas).imageOrigin();
    ASSERT_GE(origin.y, 0);
    ASSERT_GE(shot.GetHeight(), origin.y + 3 * kRows);
    const int x = origin.x + 80;
    const wxColour first = pixelAt(shot, wxPoint(x, origin.y));
    EXPECT_EQ(first.Red(), pPixels[0]);
    for (const int y : {kRows, 2 * kRows})
        EXPECT_EQ(pixelAt(shot, wxPoint(x, origin.y + y)), first) << "y " << y;
    for (const int y : {kRows - 1, 2 * kRows - 1, 3 * kRows - 1})
        EXPECT_EQ(pixelAt(shot, wxPoint(x, origin.y + y)).Red(), pPixels[(kRows - 1) * pitch]) << "y " << y;
}

// The issue bar's button selects the first property of the grid's page whose name ends with the issue's property.
TEST_F(FrameDisplaysWithDevice, IssueBarSelectsTheRelatedProperty)
{
    wxPropertyGridManager* const pManager = m_pFrame->GetPropertyGridManager();
    ASSERT_NE(pManager, nullptr);
    wxPGProperty* pExpected = nullptr;
    for (wxPropertyGridIterator it = pManager->GetCurrentPage()->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
        if ((*it)->GetName().EndsWith("ImageRequestTimeout_ms")) {
            pExpected = *it;
            break;
        }
    ASSERT_NE(pExpected, nullptr) << "the grid shows no ImageRequestTimeout_ms";
    pManager->ClearSelection();
    m_pFrame->AddIssue(m_pFrame->GetRequestTimeoutIssue());
    wxCommandEvent click(wxEVT_BUTTON, widBtnSelectPropertyConnectedWithCurrentIssue);
    m_pFrame->ProcessWindowEvent(click);
    EXPECT_EQ(pManager->GetSelection(), pExpected);

    // An issue naming no property of the grid selects nothing.
    pManager->ClearSelection();
    m_pFrame->AddIssue(ActiveIssue(ActiveIssue::aiRequestTimeout, "other", *wxBLACK, "NoSuchProperty_xyz"));
    m_pFrame->ProcessWindowEvent(click);
    EXPECT_EQ(pManager->GetSelection(), nullptr);
}

} // namespace
} // namespace frameDisplaysGuiTest

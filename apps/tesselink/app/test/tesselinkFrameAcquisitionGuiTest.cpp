// The acquire, abort and unlock commands of the main frame and its receivers of the capture thread's events, on the
// simulated camera opened by the frame's own device data handler.
#include "../../capture/test/CaptureThreadTestAccess.h"
#include "../../display/test/ImageCanvasTestAccess.h"
#include "CaptureThread.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "ImageCanvas.h"
#include "ModalDialog.h"
#include "PixelProbes.h"
#include "PlotCanvasInfo.h"
#include "RequestInfoData.h"
#include "Screenshot.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "TesselinkIds.h"
#include "WrappedQuandorCalls.h"
#include "canvasGeometry.h"
#include "controlState.h"
#include "openMPThreads.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/regex.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace acquisitionGuiTest {
namespace {

namespace va = Vexlor::acquire;

// Used where the log may hold other lines as well, so that comparing the whole text would be too
// strict. The part must not be empty, or the search would stay at one position forever.
size_t occurrences(const wxString& text, const wxString& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + part.length()))
        ++count;
    return count;
}

// SetUp() gives the camera this size for each case. The screenshot case checks the buffer against
// it and derives its sample points from it.
constexpr int kImageWidth = 64;
constexpr int kImageHeight = 48;

// The main frame with VD000001 open and active, its acquisition modes offered in the selector. The suite's cases
// share the frame; each opens the camera (with a capture thread of its own) and closes it again, and the frame's
// options and states the cases change are put back as the frame started.
class TesselinkFrameAcquisition : public TesselinkGuiTest
{
protected:
    static void TearDownTestSuite()
    {
        // The record describes the frame of this run of the suite. Dropping it makes a repeated
        // run, as with --gtest_repeat, record its own frame anew.
        s_start.reset();
        TesselinkGuiTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = suiteFrame();
        // The first case records the state and the later ones go back to it, both before the
        // camera is opened. The cases can therefore run in any order and still start alike.
        if (!s_start)
            s_start = StartState::of(access());
        else
            s_start->restore(*m_pFrame, access());
        // Cleared after the restore, whose commands may write to the log: several cases compare
        // the whole text.
        access().logWindow()->Clear();
        DevicePropertyHandler& handler = access().devicePropertyHandler();
        handler.SetActiveDevice("VD000001");
        handler.OpenDriver("VD000001", m_pFrame, 1);
        m_pCamera = handler.GetActiveDevice(&m_pFunctions, nullptr, &m_pThread);
        ASSERT_NE(m_pCamera, nullptr);
        ASSERT_NE(m_pThread, nullptr);
        const va::DeviceComponentLocator base(m_pCamera, va::dmltSetting, "Base");
        va::Property(base.findComponent("Camera/FrameDelay_us")).writeS("0");
        va::CameraSettingsBase settings(m_pCamera);
        // 64 x 48 pixels in Mono8 are one byte each, so the screenshot case can read grey values
        // straight out of the buffer.
        settings.aoiWidth.write(kImageWidth);
        settings.aoiHeight.write(kImageHeight);
        va::ImageDestination(m_pCamera).pixelFormat.writeS("Mono8");
        m_pFrame->UpdateAcquisitionModes();
        select("Continuous");
    }
    void TearDown() override
    {
        if (m_pThread != nullptr)
            m_pThread->SetLiveMode(false, true);
        // Pumped twice: first for what the thread queued before it stopped, then for what closing
        // the driver leaves behind. Otherwise the next case, which shares the frame, could receive
        // events of this one.
        pumpPending();
        // A case may have closed the camera itself, hence the look at isOpen().
        if (m_pFrame != nullptr && m_pCamera != nullptr && m_pCamera->isOpen())
            access().closeDriver("VD000001");
        pumpPending();
        destroyAllWindows();
        TesselinkGuiTest::TearDown();
    }

    // What the cases change of the frame, as the frame started.
    struct StartState
    {
        bool areIncompleteFramesShown = false;
        bool isRecordSilentMode = false;
        int defaultImageProcessingMode = 0;
        // The key is the number of a setting, the value the index of the display it is routed to.
        std::map<int, unsigned long> settingToDisplayMap;
        bool isInfoPlotActive = false;
        bool isDisplayActive = false;
        bool isDisplayTimerRunning = false;

        static StartState of(TesselinkFrameTestAccess access)
        {
            StartState state;
            state.areIncompleteFramesShown = access.showIncompleteFramesItem()->IsChecked();
            state.isRecordSilentMode = access.silentModeItem()->IsChecked();
            state.defaultImageProcessingMode = access.defaultImageProcessingMode();
            state.settingToDisplayMap = access.settingToDisplayMap();
            state.isInfoPlotActive = access.infoPlot()->IsActive();
            state.isDisplayActive = access.displays().at(0)->IsActive();
            state.isDisplayTimerRunning = access.timer(teTimerDisplayUpdate).IsRunning();
            return state;
        }
        void restore(TesselinkFrame& frame, TesselinkFrameTestAccess access) const
        {
            // ProcessEvent() runs the handler before it returns, so the option is in force on the
            // next line. Going through the handler also brings along what the frame keeps besides
            // the tick of the menu entry.
            const auto command = [&](int id, bool isChecked) {
                wxCommandEvent event(wxEVT_MENU, id);
                event.SetInt(isChecked ? 1 : 0);
                frame.GetEventHandler()->ProcessEvent(event);
            };
            command(miShowIncompleteFrames, areIncompleteFramesShown);
            access.silentModeItem()->Check(isRecordSilentMode);
            // 0 stands for processing all images and 1 for the latest only, the same pairing
            // CaptureOptionCommandsReachTheCaptureThread checks.
            command(defaultImageProcessingMode == 0 ? miCapture_DefaultImageProcessingMode_ProcessAll
                                                    : miCapture_DefaultImageProcessingMode_ProcessLatestOnly,
                    true);
            access.settingToDisplayMap() = settingToDisplayMap;
            access.infoPlot()->SetActive(isInfoPlotActive);
            access.displays().at(0)->SetActive(isDisplayActive);
            // The accessor hands out a const timer, but starting it changes it. Start() without an
            // argument takes the interval used last. This matters after the screenshot case, which
            // stops the timer and leaves it stopped.
            wxTimer& displayTimer = const_cast<wxTimer&>(access.timer(teTimerDisplayUpdate));
            if (isDisplayTimerRunning && !displayTimer.IsRunning())
                displayTimer.Start();
            // Walks a copy, because removing issues from the list while iterating over it would
            // invalidate the iteration.
            for (const ActiveIssue& issue : std::vector<ActiveIssue>(access.issues()))
                access.removeIssue(issue);
            access.isImagePending() = false;
            access.isSingleCaptureInProgress() = false;
            // The displays start without an image (live start copies what they hold) and with no paint pending
            // (a display waiting for one skips the next conversion).
            for (RequestData& data : access.displayData())
                data = RequestData();
            for (ImageCanvas* pCanvas : access.displays()) {
                // Refresh() just marks the canvas and Update() paints it at once. The wait pumps
                // events until the display reports that it is done, and the counter is reset last
                // so that a skip during this repaint is not carried into the case.
                pCanvas->Refresh();
                pCanvas->Update();
                EXPECT_TRUE(pumpUntil([pCanvas] { return !ImageCanvasTestAccess(*pCanvas).isDisplayInProgress(); }));
                pCanvas->ResetSkippedImagesCounter();
            }
        }
    };
    // Static, because GoogleTest creates a new fixture object for each case while the frame lives
    // on. It is empty until the first case has recorded the frame.
    static inline std::optional<StartState> s_start;

    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    wxString logText() { return access().logWindow()->GetValue(); }
    void select(const wxString& mode) { ASSERT_TRUE(access().acquisitionModeCombo()->SetStringSelection(mode)); }
    // The frame's event queue delivers an event of the capture thread's kind.
    void send(wxEventType type, int number = 0, void* pClientData = nullptr, const wxString& text = wxString())
    {
        // The handler runs within this call, so a case can check the effect right after send().
        // Who owns the client data depends on the event: the receiver of imageInfoEvent deletes
        // it, while imageReadyEvent carries the address of a device that stays with its owner.
        wxCommandEvent event(type, widMainFrame);
        event.SetInt(number);
        event.SetClientData(pClientData);
        event.SetString(text);
        m_pFrame->GetEventHandler()->ProcessEvent(event);
    }
    wxMenuItem* item(int id) { return m_pFrame->GetMenuBar()->FindItem(id); }
    // What the control state update reads of the open camera, as the test sees it.
    ControlStateInputs inputsOfTheCamera()
    {
        ControlStateInputs in;
        in.isOpen = true;
        in.isPresent = m_pCamera->state.read() == va::dsPresent;
        in.isLive = m_pThread->GetLiveMode();
        in.isRecording = m_pThread->GetRecordMode();
        // Size and position come from one call and so belong to the same moment, even while the
        // thread is recording.
        const CaptureThread::SequenceState sequence = m_pThread->GetSequenceState();
        in.count = sequence.size;
        in.position = sequence.position;
        // A device without this property counts as layout 1.
        in.interfaceLayout = m_pCamera->interfaceLayout.isValid() ? m_pCamera->interfaceLayout.read() : 1;
        // A missing grantedAccess property is passed on as "no value" and not as some number,
        // which leaves the decision to hasControlAccess().
        in.hasControlAccess = hasControlAccess(true, m_pCamera->grantedAccess.isValid()
                                                         ? std::optional<long long>(m_pCamera->grantedAccess.read())
                                                         : std::nullopt);
        in.isDeviceSelected = access().deviceCombo()->GetValue() != TesselinkFrame::kNoDevice;
        in.isDeviceActive = true;
        in.hasAutoLoadSettingOrder = m_pCamera->autoLoadSettingOrder.isValid();
        for (const auto& entry : access().devicePropertyHandler().GetActiveDeviceSupportedWizards())
            in.supportedWizards.insert(entry.first);
        in.displayCanvasCount = access().displays().size();
        in.isSingleCapturePending = access().isSingleCaptureInProgress();
        in.isDisplayShown = access().displayActiveItem()->IsChecked();
        in.currentWizard = m_pFrame->GetCurrentWizard();
        return in;
    }
    // Every menu entry and tool of the state shows it.
    void expectWidgetsShow(const ControlState& state)
    {
        for (const ControlItemState& expected : state.menuItems) {
            wxMenuItem* const pItem = item(expected.id);
            ASSERT_NE(pItem, nullptr) << expected.id;
            EXPECT_EQ(pItem->IsEnabled(), expected.isEnabled) << "menu entry " << expected.id;
            // isChecked is optional: where the state names no tick, the entry's own tick is left
            // out of the comparison.
            if (expected.isChecked && pItem->IsCheckable()) {
                EXPECT_EQ(pItem->IsChecked(), *expected.isChecked) << "menu entry " << expected.id;
            }
        }
        for (const auto& [pToolBar, pItems] : {std::pair{access().upperToolBar(), &state.upperTools},
                                               std::pair{access().leftToolBar(), &state.leftTools}}) {
            for (const ControlItemState& expected : *pItems) {
                // Asserted first, since a tool missing from the bar could pass for a disabled one
                // in the next check.
                ASSERT_NE(pToolBar->FindById(expected.id), nullptr) << expected.id;
                EXPECT_EQ(pToolBar->GetToolEnabled(expected.id), expected.isEnabled) << "tool " << expected.id;
                if (expected.isChecked) {
                    EXPECT_EQ(pToolBar->GetToolState(expected.id), *expected.isChecked) << "tool " << expected.id;
                }
            }
        }
        EXPECT_EQ(access().acquisitionModeCombo()->IsEnabled(), state.isAcquisitionModeComboEnabled);
        EXPECT_EQ(access().recordDisplaySlider()->IsEnabled(), state.isRecordSliderEnabled);
        // GTK keeps a range of at least one step: 0 .. 0 reads back as 0 .. 1.
        EXPECT_EQ(access().recordDisplaySlider()->GetMax(), std::max(state.sliderMaximum, 1));
        EXPECT_EQ(access().deviceCombo()->IsEnabled(), state.isDeviceComboEnabled);
    }

    // A start time no command of the frame sets.
    static wxDateTime sentinelTime() { return wxDateTime(1, wxDateTime::Jan, 2001, 1, 2, 3); }

    TesselinkFrame* m_pFrame = nullptr;
    va::Device* m_pCamera = nullptr;
    va::FunctionInterface* m_pFunctions = nullptr;
    CaptureThread* m_pThread = nullptr;
};

TEST_F(TesselinkFrameAcquisition, EnsureAcquisitionStateStartsOnlyWhatIsNotRunningAndReturnsTheStateBefore)
{
    // The result is the state before the call, not after it: false here although live mode is on
    // afterwards. A caller can keep it and hand it back later to return to the earlier state.
    EXPECT_FALSE(m_pFrame->EnsureAcquisitionState(true));
    EXPECT_TRUE(m_pThread->GetLiveMode());

    // Already live: nothing is started again.
    m_pThread->SetLiveStartTime(sentinelTime());
    // A second start would overwrite the start time, so finding the sentinel again shows that the
    // running acquisition was left alone.
    EXPECT_TRUE(m_pFrame->EnsureAcquisitionState(true));
    EXPECT_TRUE(m_pThread->GetLiveMode());
    EXPECT_EQ(m_pThread->GetLiveStartTime(), sentinelTime());

    EXPECT_TRUE(m_pFrame->EnsureAcquisitionState(false));
    EXPECT_FALSE(m_pThread->GetLiveMode());
    EXPECT_FALSE(m_pFrame->EnsureAcquisitionState(false));
    EXPECT_FALSE(m_pThread->GetLiveMode());
    EXPECT_EQ(logText(), "");
}

TEST_F(TesselinkFrameAcquisition, EnsureAcquisitionStateOnAClosedDeviceStartsNothing)
{
    access().closeDriver("VD000001");
    // TearDown() tests this pointer before it stops live mode. Null keeps it away from a thread
    // that belonged to the closed driver.
    m_pThread = nullptr;
    EXPECT_FALSE(m_pFrame->EnsureAcquisitionState(true));
    EXPECT_FALSE(m_pCamera->isOpen());
    // Asks the handler anew, to show that the refused start has not created another thread.
    CaptureThread* pThread = nullptr;
    access().devicePropertyHandler().GetActiveDevice(nullptr, nullptr, &pThread);
    EXPECT_EQ(pThread, nullptr);
}

TEST_F(TesselinkFrameAcquisition, ControlStateUpdateAppliesTheRowOfTheOpenCameraIdleAndLive)
{
    m_pFrame->SetupDlgControls();
    const ControlStateInputs idle = inputsOfTheCamera();
    ASSERT_TRUE(idle.isPresent);
    ASSERT_TRUE(idle.isDeviceSelected);
    // The expected row is computed from the camera's and the thread's own values, then compared
    // with the widgets. The two checks on miAcquire below do not depend on that computation.
    expectWidgetsShow(computeControlState(idle));
    EXPECT_TRUE(item(miAcquire)->IsEnabled());
    EXPECT_FALSE(item(miAcquire)->IsChecked());

    m_pFrame->Diridor();
    ASSERT_TRUE(m_pThread->GetLiveMode());
    // There is no call of SetupDlgControls() since the command: Diridor() has to bring the
    // controls up to date by itself, both here and after stopping.
    const ControlStateInputs live = inputsOfTheCamera();
    expectWidgetsShow(computeControlState(live));
    EXPECT_TRUE(item(miAcquire)->IsChecked());
    EXPECT_TRUE(access().upperToolBar()->GetToolState(miAcquire));
    EXPECT_FALSE(item(miUnlock)->IsEnabled());

    m_pFrame->Diridor();
    EXPECT_FALSE(m_pThread->GetLiveMode());
    expectWidgetsShow(computeControlState(inputsOfTheCamera()));
    EXPECT_EQ(logText(), "");
}

TEST_F(TesselinkFrameAcquisition, RecordedSequenceSetsTheSliderRangeAndReportsTheRecordingOnce)
{
    // With silent mode off the end of a recording opens a message box, so the scripted prompt has
    // to expect it before the start.
    item(miRecordSilentMode)->Check(false);
    // The order counts: first the length of the sequence, then record mode, then the command that
    // starts live mode with both in place.
    m_pThread->SetRecordSequenceSize(3);
    ASSERT_TRUE(m_pThread->SetRecordMode(true));
    prompt().expectMessage(wxOK, "All 3 ('RequestCount') images recorded.\n");
    m_pFrame->Diridor();
    // Waits for both, because the thread and the event queue run apart: live mode can be over
    // before the frame has handled the event that opens the box.
    ASSERT_TRUE(pumpUntil([&] { return !m_pThread->GetLiveMode() && prompt().asked().size() == 1; }));
    pumpPending();
    EXPECT_EQ(prompt().asked().front().caption, "Info");
    EXPECT_EQ(occurrences(logText(), "All 3 ('RequestCount') images recorded.\n"), 1U);

    m_pFrame->SetupDlgControls();
    wxSlider* const pSlider = access().recordDisplaySlider();
    EXPECT_TRUE(pSlider->IsEnabled());
    EXPECT_EQ(pSlider->GetMin(), 0);
    // Three images have the positions 0, 1 and 2, so the maximum is the size minus one.
    EXPECT_EQ(pSlider->GetMax(), 2);
    // A further update with an unchanged sequence must not move the slider away from the position
    // that was set.
    pSlider->SetValue(1);
    m_pFrame->SetupDlgControls();
    EXPECT_EQ(pSlider->GetValue(), 1);
    EXPECT_EQ(pSlider->GetMax(), 2);
    expectWidgetsShow(computeControlState(inputsOfTheCamera()));

    // Given back: the slider closes down to 0 .. 0.
    m_pFrame->CloneAndUnlockAllRequestsAndFreeRecordedSequence(true);
    m_pFrame->SetupDlgControls();
    EXPECT_FALSE(pSlider->IsEnabled());
    // Allows 1 as well as 0 because of the smallest range GTK keeps, see expectWidgetsShow().
    EXPECT_LE(pSlider->GetMax(), 1);
}

// The capture thread grows the sequence while the update reads its length and position together.
TEST_F(TesselinkFrameAcquisition, ControlStateUpdateWhileTheThreadRecords)
{
    // In silent mode the end of the recording opens no box, for which this case has scripted no
    // answer.
    item(miRecordSilentMode)->Check(true);
    m_pThread->SetRecordSequenceSize(40);
    ASSERT_TRUE(m_pThread->SetRecordMode(true));
    ASSERT_TRUE(m_pThread->SetLiveMode(true, false));
    // Ends as soon as the recording does, so 200 is an upper limit and the number of updates made
    // varies with the speed of the machine.
    for (int i = 0; i < 200 && m_pThread->GetLiveMode(); ++i) {
        m_pFrame->SetupDlgControls();
        // Live: nothing that depends on the sequence is offered.
        EXPECT_FALSE(item(miRecordForward)->IsEnabled());
        EXPECT_FALSE(access().recordDisplaySlider()->IsEnabled());
        pumpPending();
    }
    ASSERT_TRUE(pumpUntil([&] { return !m_pThread->GetLiveMode(); }));
    pumpPending();
    m_pFrame->SetupDlgControls();
    const CaptureThread::SequenceState sequence = m_pThread->GetSequenceState();
    // With at least two images there is a step to take in one direction or the other. It also
    // keeps size - 1 below from wrapping around, which the unsigned size would do at 0.
    ASSERT_GT(sequence.size, 1U);
    EXPECT_LT(sequence.position, sequence.size);
    EXPECT_EQ(access().recordDisplaySlider()->GetMax(), static_cast<int>(sequence.size - 1));
    // Positions count from 0. With 40 images forward is offered up to position 38 and backward
    // from position 1 on.
    EXPECT_EQ(item(miRecordForward)->IsEnabled(), sequence.position + 1 < sequence.size);
    EXPECT_EQ(item(miRecordBackward)->IsEnabled(), sequence.position > 0);
}

TEST_F(TesselinkFrameAcquisition, FailingPropertyReadLeavesTheControlsAndIsLoggedOncePerText)
{
    m_pFrame->SetupDlgControls();
    ASSERT_FALSE(item(miAcquire)->IsChecked());
    // Started on the thread and not by the command, so the controls still show the idle state. An
    // update that got through would give itself away by a tick at miAcquire.
    ASSERT_TRUE(m_pThread->SetLiveMode(true, false));
    {
        // The failure concerns this one property and lasts until the end of the block.
        const ScopedPropertyReadFailure failure(m_pCamera->interfaceLayout.hObj(), va::ENoReadRights::kErrorCode);
        m_pFrame->SetupDlgControls();
        m_pFrame->SetupDlgControls();
        // Shows that both updates ran into the failure. Without this, a single log line could also
        // mean that the second update had read nothing.
        EXPECT_GE(ScopedPropertyReadFailure::failedCalls(), 2);
    }
    EXPECT_EQ(occurrences(logText(), "Failed to read the state of the active device"), 1U) << logText();
    EXPECT_EQ(occurrences(logText(), "InterfaceLayout"), 1U) << logText();
    // As they were before the failing calls.
    EXPECT_FALSE(item(miAcquire)->IsChecked());
    EXPECT_TRUE(item(miUnlock)->IsEnabled());

    // With the reads working again, the update applies the live state that the failing ones had
    // held back.
    m_pFrame->SetupDlgControls();
    EXPECT_TRUE(item(miAcquire)->IsChecked());
    EXPECT_FALSE(item(miUnlock)->IsEnabled());
    // A failure of another property is a new text.
    {
        // The error code is the same as before, but the text now concerns another property, so the
        // message is written a second time.
        const ScopedPropertyReadFailure failure(m_pCamera->state.hObj(), va::ENoReadRights::kErrorCode);
        m_pFrame->SetupDlgControls();
    }
    EXPECT_EQ(occurrences(logText(), "Failed to read the state of the active device"), 2U) << logText();
}

TEST_F(TesselinkFrameAcquisition, SingleFrameDeliversOneImageAndKeepsAcquireDisabledMeanwhile)
{
    select("SingleFrame");
    m_pFrame->Diridor();
    // Checked before any event is pumped: the command itself marks the capture as pending and
    // disables miAcquire, so no second request can be started meanwhile.
    EXPECT_TRUE(access().isSingleCaptureInProgress());
    EXPECT_FALSE(item(miAcquire)->IsEnabled());
    EXPECT_FALSE(access().upperToolBar()->GetToolEnabled(miAcquire));
    // Single capture does not use live mode, so the waiting image is the sign that it has
    // finished.
    ASSERT_TRUE(pumpUntil([&] { return access().isImagePending(); }));
    EXPECT_FALSE(m_pThread->GetLiveMode());
    // The image's information event ended the pending capture: Acquire is offered again.
    EXPECT_FALSE(access().isSingleCaptureInProgress());
    m_pFrame->SetupDlgControls();
    EXPECT_TRUE(item(miAcquire)->IsEnabled());
    // Passes the waiting image on to the displays by hand. A request number of 0 or more then
    // shows that display 0 has received one.
    m_pFrame->UpdateData(idrmDefault, false, true, false);
    ASSERT_GE(access().displayData().at(0).requestNr, 0);
    EXPECT_EQ(logText(), "");
}

TEST_F(TesselinkFrameAcquisition, RefusedSingleRequestIsReportedAndAcquireEnabledAgain)
{
    select("SingleFrame");
    // The expected text breaks off at the opening bracket, and the log is checked at its start and
    // end: what stands between the brackets is left open.
    prompt().expectMessage(wxOK, "Single frame acquisition failed! Queuing the request buffer did fail for the "
                                 "following reason:\n\nDEV_NO_FREE_REQUEST_AVAILABLE(");
    {
        const ScopedImageRequestSingleFailure failure(DEV_NO_FREE_REQUEST_AVAILABLE);
        m_pFrame->Diridor();
    }
    ASSERT_EQ(prompt().asked().size(), 1U);
    EXPECT_EQ(prompt().asked().front().caption, "Failed To Start Acquisition");
    EXPECT_TRUE(logText().StartsWith("Image request failed(Reason: DEV_NO_FREE_REQUEST_AVAILABLE(")) << logText();
    EXPECT_TRUE(logText().EndsWith("))! More information can be found in the *.log-file or the debug output.\n"))
        << logText();
    // After a refused request no image follows whose information event could end the capture. The
    // command has to take the pending state back itself, or miAcquire would stay disabled.
    EXPECT_FALSE(access().isSingleCaptureInProgress());
    EXPECT_TRUE(item(miAcquire)->IsEnabled());
    EXPECT_FALSE(access().isImagePending());
}

TEST_F(TesselinkFrameAcquisition, UnknownModeTextIsAnInternalProblem)
{
    // The entry can be selected, but the frame has no mode of this name. That leads to a message
    // box, not to the log.
    access().acquisitionModeCombo()->Append("Burst");
    select("Burst");
    prompt().expectMessage(wxOK, "Internal problem: Invalid/Unsupported acquisition mode selected.");
    m_pFrame->Diridor();
    EXPECT_EQ(prompt().asked().size(), 1U);
    EXPECT_EQ(prompt().asked().front().caption, "Error");
    EXPECT_FALSE(m_pThread->GetLiveMode());
    EXPECT_FALSE(access().isSingleCaptureInProgress());
}

TEST_F(TesselinkFrameAcquisition, AbortKeepsLiveModeRunningAndReportsAFailedReset)
{
    m_pFrame->Diridor();
    ASSERT_TRUE(m_pThread->GetLiveMode());
    // Abort() passes on the result of the reset, with 0 for success. It throws away requests
    // without ending live mode, which has to hold after a failing reset too.
    EXPECT_EQ(m_pFrame->Abort(), 0);
    EXPECT_TRUE(m_pThread->GetLiveMode());
    EXPECT_EQ(logText(), "");
    {
        const ScopedImageRequestResetFailure failure(DEV_HANDLE_INVALID);
        EXPECT_EQ(m_pFrame->Abort(), DEV_HANDLE_INVALID);
    }
    EXPECT_EQ(logText(), "FunctionInterface::imageRequestReset( 0, 0 ) returned an error: DEV_HANDLE_INVALID.\n");
    EXPECT_TRUE(m_pThread->GetLiveMode());
}

TEST_F(TesselinkFrameAcquisition, ReceiversOfTheCaptureEvents)
{
    // An image of a device that is no longer the active one.
    int otherDevice = 0;
    // The event carries its device as client data and the frame compares it with the active one.
    // Just the address matters, so that of a local int can play the other device.
    send(imageReadyEvent, 0, &otherDevice);
    EXPECT_FALSE(access().isImagePending());
    send(imageReadyEvent, 0, m_pCamera);
    EXPECT_TRUE(access().isImagePending());

    // A recording stopped early in silent mode: both texts, no box.
    item(miRecordSilentMode)->Check(true);
    // The number 1 brings the text about the early stop in addition to the usual one. The count in
    // that text is 0 because the thread has recorded nothing.
    send(sequenceReadyEvent, 1);
    // The end of the sequence also takes back the waiting image noted just above.
    EXPECT_FALSE(access().isImagePending());
    EXPECT_EQ(occurrences(logText(), "All 0 ('RequestCount') images recorded.\n"), 1U) << logText();
    EXPECT_EQ(occurrences(logText(), "\nRecording stopped early ("), 1U) << logText();
    EXPECT_TRUE(prompt().asked().empty());

    // Time-outs list their issue once.
    send(imageTimeoutEvent);
    send(imageTimeoutEvent);
    size_t timeoutIssues = 0;
    // Counted by kind, because the list may hold other issues as well.
    for (const ActiveIssue& issue : access().issues())
        timeoutIssues += issue.kind == ActiveIssue::aiRequestTimeout ? 1 : 0;
    EXPECT_EQ(timeoutIssues, 1U);

    // Live mode ended by the thread.
    prompt().expectMessage(wxOK, "The live mode has been aborted because of the following error:\n\nno memory");
    access().logWindow()->Clear();
    send(liveModeAborted, 0, nullptr, "no memory");
    EXPECT_EQ(prompt().asked().back().caption, "Information");
    EXPECT_EQ(logText(), "The live mode has been aborted because of the following error:\n\nno memory\n");
}

TEST_F(TesselinkFrameAcquisition, DisplayAreaToggleHidesAndBringsBackTheGridAndTheAnalysis)
{
    showAndPaint(m_pFrame);
    // Asserted up front, since the first toggle can only hide what is there.
    ASSERT_TRUE(access().verticalSplitter()->IsSplit());
    send(toggleDisplayArea);
    EXPECT_FALSE(access().propGridShowItem()->IsChecked());
    EXPECT_FALSE(access().analysisShowItem()->IsChecked());
    EXPECT_FALSE(access().verticalSplitter()->IsSplit());
    EXPECT_FALSE(access().horizontalSplitter()->IsSplit());
    // Menu entry and tool stand for the same option, so the tool has to follow although neither of
    // them was clicked.
    EXPECT_FALSE(access().leftToolBar()->GetToolState(miSettings_PropGrid_Show));
    send(toggleDisplayArea);
    EXPECT_TRUE(access().propGridShowItem()->IsChecked());
    EXPECT_TRUE(access().analysisShowItem()->IsChecked());
    EXPECT_TRUE(access().verticalSplitter()->IsSplit());
    EXPECT_TRUE(access().horizontalSplitter()->IsSplit());
    EXPECT_TRUE(access().leftToolBar()->GetToolState(miSettings_PropGrid_Show));
}

TEST_F(TesselinkFrameAcquisition, IncompleteFramesReachTheInfoPlotOnlyWhileShown)
{
    PlotCanvasInfo* const pPlot = access().infoPlot();
    ASSERT_NE(pPlot, nullptr);
    pPlot->SetActive(true);
    // Adds up the lengths of all histories, so a value counts no matter which of them it lands in.
    const auto values = [&] {
        size_t count = 0;
        for (const auto& history : pPlot->GetHistories().histories)
            count += history.size();
        return count;
    };
    // release() gives up ownership: the receiver of the event deletes the object. Each call
    // therefore makes a new one, to be sent exactly once.
    const auto infoOf = [](int result) {
        auto pInfo = std::make_unique<RequestInfoData>();
        pInfo->result = result;
        pInfo->value.i = 77;
        pInfo->valueType = 0x10001;
        return pInfo.release();
    };
    const size_t before = values();
    // Check() sends no event of its own, so this works only because the receiver reads the menu
    // entry anew for each image.
    access().showIncompleteFramesItem()->Check(false);
    // Results 4 and 2 are held back while the option is off. Once it is on, 4 gets through (before
    // + 1), and 0 adds the next value (before + 2).
    send(imageInfoEvent, 0, infoOf(4));
    EXPECT_EQ(values(), before);
    send(imageInfoEvent, 0, infoOf(2));
    EXPECT_EQ(values(), before);
    access().showIncompleteFramesItem()->Check(true);
    send(imageInfoEvent, 0, infoOf(4));
    EXPECT_EQ(values(), before + 1);
    send(imageInfoEvent, 0, infoOf(0));
    EXPECT_EQ(values(), before + 2);
    // The request's time stamp as a time of day with its milliseconds, and the time since the live start.
    RequestInfoData* const pStamped = infoOf(0);
    // 3,723,004,999 us are 1 h 2 min 3 s and 4.999 ms. The milliseconds are cut off and not
    // rounded, hence 03:004. Hours and minutes are left open because a time of day depends on the
    // time zone.
    pStamped->timeStamp_us = 3723004999;
    send(imageInfoEvent, 0, pStamped);
    EXPECT_TRUE(wxRegEx("^[0-9]{2}:[0-9]{2}:03:004$").Matches(access().lastTimestampLabel()->GetValue()))
        << access().lastTimestampLabel()->GetValue();
    EXPECT_TRUE(
        wxRegEx("^[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{3}$").Matches(access().acquisitionActiveTimeLabel()->GetValue()))
        << access().acquisitionActiveTimeLabel()->GetValue();
    // Still deleted (the leak checker sees it) while the frame shuts down, and without a plot to feed.
    access().isDeInitialised() = true;
    // The stamped request above was the third value. This one must not be added to it, so the
    // count stays at before + 3.
    send(imageInfoEvent, 0, infoOf(0));
    EXPECT_EQ(values(), before + 3);
    // The frame is shared and StartState does not cover this flag, so the case has to put it back
    // itself.
    access().isDeInitialised() = false;
}

TEST_F(TesselinkFrameAcquisition, ImageInformationIsDeletedWhenEndingTheSingleCaptureRaises)
{
    // With this flag set the receiver ends the single capture on arrival of the information, and
    // in doing so it reads the device's state, which fails below.
    access().isSingleCaptureInProgress() = true;
    {
        const ScopedPropertyReadFailure failure(m_pCamera->state.hObj(), va::ENoReadRights::kErrorCode);
        auto pInfo = std::make_unique<RequestInfoData>();
        try {
            // The fixture's pointer gives up the object before the event is sent, so nothing here
            // would delete it if the receiver did not. The case has no expectation of its own: an
            // object left behind shows up in a leak checker.
            send(imageInfoEvent, 0, pInfo.release());
        } catch (const va::VexlorRiruvurException&) {
            // What raises is the single capture's end; the payload is gone all the same.
        }
    }
}

TEST_F(TesselinkFrameAcquisition, CaptureOptionCommandsReachTheCaptureThread)
{
    const auto command = [&](int id, bool isChecked = false) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetInt(isChecked ? 1 : 0);
        m_pFrame->GetEventHandler()->ProcessEvent(event);
    };
    command(miCapture_DefaultImageProcessingMode_ProcessAll);
    EXPECT_EQ(access().defaultImageProcessingMode(), 0);
    // Read at the far end of the path, in the thread, because the frame's own value alone would
    // not show that the command was passed on.
    EXPECT_EQ(CaptureThreadTestAccess(*m_pThread).imageProcessingMode(), va::ipmDefault);
    command(miCapture_DefaultImageProcessingMode_ProcessLatestOnly);
    EXPECT_EQ(access().defaultImageProcessingMode(), 1);
    EXPECT_EQ(CaptureThreadTestAccess(*m_pThread).imageProcessingMode(), va::ipmProcessLatestOnly);

    command(miShowIncompleteFrames, true);
    EXPECT_TRUE(access().showIncompleteFramesItem()->IsChecked());
    // The option reaches the thread as its capture mode, so the menu entry and the thread have to
    // change together in both directions.
    EXPECT_TRUE(m_pThread->GetCaptureMode());
    command(miShowIncompleteFrames, false);
    EXPECT_FALSE(access().showIncompleteFramesItem()->IsChecked());
    EXPECT_FALSE(m_pThread->GetCaptureMode());

    // Skips go to the display their setting is routed to; one routed past the displays is dropped. The thread has
    // counted none.
    ImageCanvas* const pCanvas = access().displays().at(0);
    pCanvas->SetActive(true);
    access().settingToDisplayMap()[7] = 3;
    send(imageSkippedEvent, 7);
    send(imageSkippedEvent, -1);
    EXPECT_EQ(ImageCanvasTestAccess(*pCanvas).skippedImages(), 0U);

    // The detailed request information of the active device, titled with its serial.
    wxString title;
    {
        // The dialog is modal, so the command does not return until it is closed. The action runs
        // while it is open, notes the title and ends it.
        const ScopedModalDialogAction close([&](wxDialog& dialog) {
            title = dialog.GetTitle();
            dialog.EndModal(wxID_OK);
        });
        command(miDetailedRequestInformation);
        // One dialog exactly: none would leave the title empty, and more than one would have been
        // closed unnoticed.
        EXPECT_EQ(close.actedCount(), 1);
    }
    EXPECT_EQ(title, "Detailed Request Information [VD000001]");
    // The processing mode commands log the device-wide default walk; no failure.
    EXPECT_FALSE(logText().Contains("Internal error")) << logText();
    EXPECT_FALSE(logText().Contains("Failed")) << logText();
}

TEST_F(TesselinkFrameAcquisition, ThreadCountPromptSetsTheAnswer)
{
    // The thread count is not a state of the frame and restore() does not know it, so the case
    // sets it back itself.
    const int before = openMPMaxThreadCount();
    prompt().expectNumber(1, "Currently in use are ");
    wxCommandEvent event(wxEVT_MENU, miCapture_SetImageProcessingThreadCount);
    m_pFrame->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(openMPMaxThreadCount(), 1);
    setOpenMPMaxThreadCount(before);
    EXPECT_EQ(logText(), "");
}

TEST_F(TesselinkFrameAcquisition, CancelledThreadCountPromptChangesNothing)
{
    const int before = openMPMaxThreadCount();
    // The answer -1 stands for a cancelled prompt, as wxGetNumberFromUser() reports it. It lies
    // below the smallest allowed number, so it cannot be mistaken for a thread count.
    prompt().expectNumber(-1, "Currently in use are ");
    wxCommandEvent event(wxEVT_MENU, miCapture_SetImageProcessingThreadCount);
    m_pFrame->GetEventHandler()->ProcessEvent(event);
    ASSERT_EQ(prompt().asked().size(), 1U);
    const ScriptedUserPrompt::Question& question = prompt().asked().front();
    EXPECT_EQ(question.caption, "Set Maximum Thread Count");
    // The prompt keeps what it was asked: a range from 1 to the number of processors, with the
    // number in use as the suggestion.
    EXPECT_EQ(question.min, 1);
    EXPECT_EQ(question.max, openMPProcessorCount());
    EXPECT_EQ(question.value, before);
    EXPECT_TRUE(question.message.Contains("just the display module of this application (this will be the case on "
                                          "all Linux versions of Vexlor Diridor)."));
    EXPECT_EQ(logText(), "Operation canceled by the user.\n");
    EXPECT_EQ(openMPMaxThreadCount(), before);
}

TEST_F(TesselinkFrameAcquisition, ContinuousShowsTheTestPatternInDisplayZeroAfterOneDisplayTick)
{
    showAndPaint(m_pFrame);
    // The test makes the one tick itself: the frame's own timer would show a newer image before the screenshot.
    const_cast<wxTimer&>(access().timer(teTimerDisplayUpdate)).Stop();
    m_pFrame->Diridor();
    ASSERT_TRUE(m_pThread->GetLiveMode());
    ASSERT_TRUE(pumpUntil([&] { return access().isImagePending(); }));
    // What one tick of the display update timer does with a waiting image.
    m_pFrame->UpdateData(idrmDefault, false, true, false);
    access().isImagePending() = false;
    ImageCanvas* const pCanvas = access().displays().at(0);
    pCanvas->Refresh();
    pCanvas->Update();
    // The screenshot must not be taken before the paint has finished, or it could show the canvas
    // without the image.
    ASSERT_TRUE(pumpUntil([pCanvas] { return !ImageCanvasTestAccess(*pCanvas).isDisplayInProgress(); }));
    pumpPending();

    const ImageBuffer* const pBuffer = access().displayData().at(0).image.getBuffer();
    // Format and size are asserted because the sample points and the offset into the pixels below
    // are computed from them.
    ASSERT_NE(pBuffer, nullptr);
    ASSERT_EQ(pBuffer->pixelFormat, ibpfMono8);
    ASSERT_EQ(pBuffer->iWidth, kImageWidth);
    ASSERT_EQ(pBuffer->iHeight, kImageHeight);
    const wxImage shot = takeScreenshot(m_pFrame, "continuous");
    const ImageCanvasTestAccess canvas(*pCanvas);
    // At scale 1 one image pixel covers one pixel of the screenshot. The positions below just add
    // offsets and would miss their pixels at another scale.
    ASSERT_EQ(canvas.scale(), 1.0);
    const wxRect canvasRect = rectIn(pCanvas, m_pFrame);
    const auto* pPixels = static_cast<const unsigned char*>(pBuffer->vpData);
    std::set<int> values;
    for (const wxPoint& pixel :
         {wxPoint(3, 4), wxPoint(kImageWidth / 2, kImageHeight / 2), wxPoint(kImageWidth - 5, kImageHeight - 3)}) {
        // From image to screenshot: the position of the canvas within the frame, plus the image's
        // origin within the canvas, plus the pixel's own position.
        const wxPoint at(canvasRect.x + pixel.x + canvas.imageOrigin().x,
                         canvasRect.y + pixel.y + canvas.imageOrigin().y);
        // Rows are line pitch bytes apart, which may be more than the width: pixel (32, 24) stands
        // at 24 times the pitch plus 32. With one byte per pixel the column needs no factor.
        const int value = pPixels[pixel.y * pBuffer->pChannels[0].iLinePitch + pixel.x];
        values.insert(value);
        EXPECT_TRUE(hasColour(shot, at, wxColour(value, value, value), 1)) << pixel.x << "," << pixel.y;
    }
    // A pattern, not a plain area.
    EXPECT_GT(values.size(), 1U);
}

} // namespace
} // namespace acquisitionGuiTest

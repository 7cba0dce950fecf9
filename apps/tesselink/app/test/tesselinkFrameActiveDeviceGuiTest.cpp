// The main frame over the simulated cameras opened by its device data handler: the displays' requests handed back
// to the driver, live mode and recorded images, the request count, the acquisition modes and the acquire command,
// and switching the active device with its per-device state.
#include "CaptureThread.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "GlobalDataStorage.h"
#include "ImageCanvas.h"
#include "MonitorDisplay.h"
#include "OptionsDlg.h"
#include "PixelProbes.h"
#include "PlotCanvasFeatureVsTime.h"
#include "ScopedSeam.h"
#include "Screenshot.h"
#include "ScriptedUserPrompt.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "WrappedQuandorCalls.h"

#include "../../propgrid/test/PropGridGuiTest.h"
#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "driverframework/propertyTreeCalls.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/menuitem.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace activeDeviceGuiTest {
namespace {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;

constexpr int kActiveDeviceImageWidth = 96;
constexpr int kActiveDeviceImageHeight = 64;

class TesselinkFrameRequests : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = createFrame();
        m_pFrame->Bind(imageReadyEvent, [this](wxCommandEvent&) { ++m_readyEvents; });
        m_pFrame->Bind(imageInfoEvent,
                       [](wxCommandEvent&) {});
        open("VD000001");
    }
    void TearDown() override
    {
        pumpPending();
        destroyAllWindows();
        TesselinkGuiTest::TearDown();
    }

    // Opens the camera through the frame's handler and makes it the active device.
    void open(const wxString& serial)
    {
        DevicePropertyHandler& handler = access().devicePropertyHandler();
        handler.SetActiveDevice(serial);
        handler.OpenDriver(serial, m_pFrame, 1);
        m_pCamera = handler.GetActiveDevice(&m_pFunctions, nullptr, &m_pThread);
        ASSERT_NE(m_pCamera, nullptr);
        ASSERT_NE(m_pThread, nullptr);
        const va::DeviceComponentLocator base(m_pCamera, va::dmltSetting, "Base");
        va::Property(base.findComponent("Camera/FrameDelay_us")).writeS("0");
        va::CameraSettingsBase settings(m_pCamera);
        settings.aoiWidth.write(kActiveDeviceImageWidth);
        settings.aoiHeight.write(kActiveDeviceImageHeight);
        va::ImageDestination(m_pCamera).pixelFormat.writeS("Mono8");
    }
    void captureOne()
    {
        const int before = m_readyEvents;
        ASSERT_EQ(m_pThread->RequestSingle(false), 0);
        ASSERT_TRUE(pumpUntil([&] { return m_readyEvents > before; }));
        m_pFrame->UpdateData(idrmDefault, false, true, false);
    }
    void setDisplays(int countX, int countY)
    {
        access().displayCountX() = countX;
        access().displayCountY() = countY;
        m_pFrame->CreateDisplayWindows();
        pumpPending();
    }
    bool isLocked(int requestNr) const { return m_pFunctions->getRequest(requestNr)->state.read() == va::rsReady; }
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    RequestData& shown(size_t display) { return access().displayData().at(display); }
    // Whether the display's buffer holds pixel data (read by value: the record is packed).
    bool hasPixels(size_t display)
    {
        const ImageBuffer* const pBuffer = shown(display).image.getBuffer();
        if (pBuffer == nullptr)
            return false;
        const void* const pData = pBuffer->vpData;
        return pData != nullptr;
    }
    wxString logText() { return access().logWindow()->GetValue(); }
    int requestCount() const { return m_pThread->GetSystemSettings().requestCount.read(); }

    TesselinkFrame* m_pFrame = nullptr;
    va::Device* m_pCamera = nullptr;
    va::FunctionInterface* m_pFunctions = nullptr;
    CaptureThread* m_pThread = nullptr;
    int m_readyEvents = 0;
};

TEST_F(TesselinkFrameRequests, RequestCountGrowsToThreePerDisplayAndNeverShrinks)
{
    setDisplays(2, 2);
    m_pThread->GetSystemSettings().requestCount.write(10);
    m_pFunctions->updateRequests();
    m_pFrame->ConfigureRequestCount();
    EXPECT_EQ(requestCount(), 12);
    EXPECT_EQ(m_pFunctions->requestCount(), 12u) << "the function interface knows the new requests";

    m_pThread->GetSystemSettings().requestCount.write(20);
    m_pFrame->ConfigureRequestCount();
    EXPECT_EQ(requestCount(), 20);
}

TEST_F(TesselinkFrameRequests, RefusedRequestCountIsLogged)
{
    setDisplays(2, 2);
    const va::EnumPropertyI<int>& count = m_pThread->GetSystemSettings().requestCount;
    count.write(10);
    const ScopedAccessCallback refusedWrites(static_cast<HOBJ>(count.hObj()), ctPropWrite, refuseAccess);
    m_pFrame->ConfigureRequestCount();
    EXPECT_EQ(requestCount(), 10);
    EXPECT_TRUE(std::regex_search(
        logText().utf8_string(),
        std::regex(
            "ConfigureRequestCount\\([0-9]+\\): Failed to increase request count from 10 to 12\\(.+\\(.+\\)\\)!\n")))
        << logText();
}

TEST_F(TesselinkFrameRequests, UnlockWithCopiesKeepsThePixelsAndGivesTheRequestBack)
{
    setDisplays(2, 1);
    // The monitor display is shown: its canvas takes images.
    access().monitorDisplay()->GetDisplayCanvas()->SetActive(true);
    m_pFrame->ConfigureMonitorImage(true);
    captureOne();
    const int held = shown(0).requestNr;
    ASSERT_GE(held, 0);
    ImageCanvas* const pCanvas = access().displays()[0];
    const ImageBuffer* const pRequestBuffer = shown(0).image.getBuffer();
    pCanvas->Refresh();
    pCanvas->Update();
    pumpPending();
    const wxImage before = takeScreenshot(pCanvas, "activeDeviceBeforeUnlock");
    // The ramp's darkest third is black; the background has no black pixels.
    ASSERT_GT(countPixels(before, wxRect(before.GetSize()), *wxBLACK), 0) << "the request's image is shown";
    const ImageBuffer* const pOtherBefore = shown(1).image.getBuffer();

    m_pFrame->CloneAndUnlockAllRequestsAndFreeRecordedSequence(true);
    EXPECT_EQ(shown(0).requestNr, -1);
    EXPECT_FALSE(isLocked(held));
    ASSERT_NE(shown(0).image.getBuffer(), nullptr);
    EXPECT_NE(shown(0).image.getBuffer(), pRequestBuffer) << "a copy of its own";
    EXPECT_TRUE(hasPixels(0));
    EXPECT_EQ(pCanvas->GetImageBuffer(), shown(0).image.getBuffer());
    EXPECT_EQ(access().monitorDisplay()->GetDisplayCanvas()->GetImageBuffer(), shown(0).image.getBuffer());
    EXPECT_EQ(shown(1).image.getBuffer(), pOtherBefore) << "a display without request keeps its buffer";
    pCanvas->Refresh();
    pCanvas->Update();
    pumpPending();
    const wxImage after = takeScreenshot(pCanvas, "activeDeviceAfterUnlock");
    ASSERT_EQ(before.GetSize(), after.GetSize());
    EXPECT_EQ(0, memcmp(before.GetData(), after.GetData(),
                        static_cast<size_t>(before.GetWidth()) * static_cast<size_t>(before.GetHeight()) * 3));
}

TEST_F(TesselinkFrameRequests, UnlockWithoutCopiesLeavesEmptyBuffers)
{
    captureOne();
    const int held = shown(0).requestNr;
    m_pFrame->CloneAndUnlockAllRequestsAndFreeRecordedSequence(false);
    EXPECT_FALSE(isLocked(held));
    ASSERT_NE(shown(0).image.getBuffer(), nullptr);
    EXPECT_FALSE(hasPixels(0));
    EXPECT_EQ(access().displays()[0]->GetImageBuffer(), shown(0).image.getBuffer());
}

TEST_F(TesselinkFrameRequests, FailedCopyLeavesAnEmptyBufferBeforeTheRequestGoes)
{
    // The display kept the request's buffer after its unlock and painted freed driver memory.
    captureOne();
    const int held = shown(0).requestNr;
    {
        const ScopedImageCopyFailure failure;
        m_pFrame->CloneAndUnlockAllRequestsAndFreeRecordedSequence(true);
        EXPECT_EQ(ScopedImageCopyFailure::failedCalls(), 1);
    }
    EXPECT_FALSE(isLocked(held));
    ASSERT_NE(shown(0).image.getBuffer(), nullptr);
    EXPECT_FALSE(hasPixels(0));
    const int channelCount = shown(0).image.getBuffer()->iChannelCount;
    EXPECT_EQ(channelCount, 1);
    EXPECT_EQ(access().displays()[0]->GetImageBuffer(), shown(0).image.getBuffer());
    EXPECT_TRUE(logText().Contains("Failed to copy the image of display 0")) << logText();
    // The driver's buffers go with the device; the displays paint what they hold.
    access().closeDriver("VD000001");
    m_pThread = nullptr;
    m_pFrame->RefreshDisplays(true);
    pumpPending();
}

TEST_F(TesselinkFrameRequests, LiveStartUnlocksTheHeldRequestOnceAndStopKeepsTheImages)
{
    captureOne();
    const int held = shown(0).requestNr;
    ASSERT_TRUE(isLocked(held));
    m_pFrame->ConfigureLive();
    EXPECT_TRUE(m_pThread->GetLiveMode());
    EXPECT_EQ(shown(0).requestNr, -1);
    EXPECT_TRUE(hasPixels(0)) << "the display shows a copy";
    const int readyBefore = m_readyEvents;
    ASSERT_TRUE(pumpUntil([&] { return m_readyEvents > readyBefore; }));
    m_pFrame->UpdateData(idrmDefault, false, true, false);
    const int shownLive = shown(0).requestNr;
    ASSERT_GE(shownLive, 0);

    access().displays()[0]->IncreaseSkippedCounter(5);
    m_pFrame->ConfigureLive();
    EXPECT_FALSE(m_pThread->GetLiveMode());
    EXPECT_EQ(shown(0).requestNr, shownLive) << "stopping unlocks nothing";
    EXPECT_TRUE(isLocked(shownLive));
}

TEST_F(TesselinkFrameRequests, RecordedImageIsShownAndLogged)
{
    // The control state update after the open; it lists the devices again.
    m_pFrame->SetupDlgControls();
    access().recordToRAMItem()->Check(true);
    // No box when the recording is complete.
    access().silentModeItem()->Check(true);
    m_pThread->SetRecordMode(true);
    for (int i = 0; i < 4; ++i)
        captureOne();
    ASSERT_GE(m_pThread->GetSequenceState().size, 4u);
    // The recording's end is shown before the test chooses its image.
    ASSERT_TRUE(pumpUntil([&] { return logText().Contains(" images recorded.\n"); })) << logText();
    m_pFrame->UpdateRecordedImage(3);
    EXPECT_TRUE(logText().Contains("Recorded image 3: ")) << logText();
    EXPECT_EQ(access().recordSlider()->GetValue(), 3);
    EXPECT_EQ(m_pThread->GetSequenceState().position, 3u);
    EXPECT_GE(shown(0).requestNr, 0);
}

TEST_F(TesselinkFrameRequests, SimulatedCameraOffersContinuousAndSingleFrame)
{
    EXPECT_FALSE(m_pFrame->UpdateAcquisitionModes());
    wxComboBox* const pCombo = access().acquisitionModeCombo();
    ASSERT_NE(pCombo, nullptr);
    ASSERT_EQ(pCombo->GetCount(), 2u);
    EXPECT_EQ(pCombo->GetString(0), "Continuous");
    EXPECT_EQ(pCombo->GetString(1), "SingleFrame");
    EXPECT_EQ(pCombo->GetStringSelection(), "Continuous");
}

struct AcquireControlsCase
{
    const char* name;
    bool condition1;
    bool condition2;
    bool isRunning;
    bool isSingleCaptureInProgress;
    bool isFastSingleFrameAllowed;
    bool isEnabled;
};

class AcquireControls : public TesselinkFrameRequests, public ::testing::WithParamInterface<AcquireControlsCase>
{
};

TEST_P(AcquireControls, MenuAndToolFollowTheConditions)
{
    const AcquireControlsCase& row = GetParam();
    access().optionsDlg() = std::make_unique<OptionsDlg>(
        m_pFrame, std::map<OptionsDlg::TWarnings, bool>{}, std::map<OptionsDlg::TAppearance, bool>{},
        std::map<OptionsDlg::TPropertyGrid, bool>{},
        std::map<OptionsDlg::TMiscellaneous, bool>{
            {OptionsDlg::mAllowFastSingleFrameAcquisition, row.isFastSingleFrameAllowed}});
    access().isSingleCaptureInProgress() = row.isSingleCaptureInProgress;
    m_pFrame->SetupAcquisitionControls(row.condition1, row.condition2, row.isRunning);
    EXPECT_EQ(access().acquireItem()->IsEnabled(), row.isEnabled);
    EXPECT_EQ(access().acquireItem()->IsChecked(), row.isRunning);
    wxToolBar* const pTools = access().upperToolBar();
    ASSERT_NE(pTools, nullptr);
    EXPECT_EQ(pTools->GetToolEnabled(miAcquire), row.isEnabled);
    EXPECT_EQ(pTools->GetToolState(miAcquire), row.isRunning);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AcquireControls,
    ::testing::Values(AcquireControlsCase{"BothConditions", true, true, false, false, false, true},
                      AcquireControlsCase{"Running", true, true, true, false, false, true},
                      AcquireControlsCase{"FirstConditionMissing", false, true, false, false, false, false},
                      AcquireControlsCase{"SecondConditionMissing", true, false, false, false, false, false},
                      AcquireControlsCase{"SingleCaptureBlocks", true, true, false, true, false, false},
                      AcquireControlsCase{"FastSingleFrameAllowed", true, true, false, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TesselinkFrameRequests, SwitchingDevicesKeepsEachDevicesMapsAndGivesTheHeldRequestBack)
{
    setDisplays(2, 1);
    captureOne();
    const int held = shown(0).requestNr;
    va::FunctionInterface* const pFirstFunctions = m_pFunctions;
    ASSERT_GE(held, 0);
    // A second request on the other display: it went back to the new device once.
    std::vector<std::pair<std::string, int>> settings;
    va::ImageRequestControl(m_pCamera).setting.getTranslationDict(settings);
    ASSERT_FALSE(settings.empty());
    access().settingToDisplayMap() = {{settings[0].second, 1}};
    captureOne();
    const int heldOnSecond = shown(1).requestNr;
    ASSERT_GE(heldOnSecond, 0);
    ASSERT_NE(heldOnSecond, held);
    access().settingToDisplayMap() = {{1, 1}};
    access().sequencerSetToDisplayMap() = {{7, 1}};
    access().issues().push_back(m_pFrame->GetRequestTimeoutIssue());
    const va::Statistics statistics(m_pCamera);
    const va::Component feature(statistics.framesPerSecond.hObj());
    access().devicePropertyHandler().SetActiveDeviceFeatureVsTimePlotInfo(feature, "Statistics.FramesPerSecond");
    m_pFrame->UpdateFeatureVsTimePlotFeature();

    access().devicePropertyHandler().OpenDriver("VD000002", m_pFrame, 1);
    m_pFrame->ChangeActiveDevice("VD000002");
    EXPECT_EQ(pFirstFunctions->getRequest(held)->state.read() == va::rsReady, false) << "went back to VD000001";
    EXPECT_EQ(pFirstFunctions->getRequest(heldOnSecond)->state.read() == va::rsReady, false);
    EXPECT_EQ(shown(0).requestNr, -1);
    EXPECT_EQ(shown(1).requestNr, -1);
    EXPECT_TRUE(hasPixels(1));
    EXPECT_TRUE(hasPixels(0)) << "the display keeps a copy";
    EXPECT_TRUE(access().issues().empty());
    EXPECT_TRUE(access().settingToDisplayMap().empty());
    EXPECT_TRUE(access().sequencerSetToDisplayMap().empty());
    EXPECT_FALSE(access().featureVsTimePlot()->GetComponentToPlot().isValid());
    access().settingToDisplayMap() = {{2, 0}};

    m_pFrame->ChangeActiveDevice("VD000001");
    EXPECT_EQ(access().settingToDisplayMap(), (std::map<int, unsigned long>{{1, 1}}));
    EXPECT_EQ(access().sequencerSetToDisplayMap(), (std::map<int64_t, long>{{7, 1}}));
    EXPECT_EQ(access().featureVsTimePlot()->GetComponentToPlot().hObj(), feature.hObj());
    m_pFrame->ChangeActiveDevice("VD000002");
    EXPECT_EQ(access().settingToDisplayMap(), (std::map<int, unsigned long>{{2, 0}}));
    m_pFrame->RefreshPendingImageQueueDepthForCurrentDevice();
}

TEST_F(TesselinkFrameRequests, SettingsGoToTheDisplaysRoundRobin)
{
    setDisplays(2, 1);
    m_pFunctions->createSetting("Second", "Base");
    m_pFunctions->createSetting("Third", "Base");
    std::vector<std::pair<std::string, int>> settings;
    va::ImageRequestControl(m_pCamera).setting.getTranslationDict(settings);
    ASSERT_EQ(settings.size(), 3u);
    access().settingToDisplayMap() = {{-5, 9}};
    m_pFrame->AssignDefaultSettingToDisplayRelationship();
    const std::map<int, unsigned long> expected = {
        {settings[0].second, 0}, {settings[1].second, 1}, {settings[2].second, 0}};
    EXPECT_EQ(access().settingToDisplayMap(), expected);

    // A request control without its Setting property cannot be read: the map stays.
    vexlortest::removeComponent(static_cast<HOBJ>(va::ImageRequestControl(m_pCamera).setting.hObj()));
    m_pFrame->AssignDefaultSettingToDisplayRelationship();
    EXPECT_EQ(access().settingToDisplayMap(), expected);
    EXPECT_TRUE(logText().Contains("Failed to create setting hierarchy: ")) << logText();

    // A closed device has no request control: nothing happens.
    access().closeDriver("VD000001");
    m_pThread = nullptr;
    m_pFrame->AssignDefaultSettingToDisplayRelationship();
    EXPECT_EQ(access().settingToDisplayMap(), expected);
}

TEST_F(TesselinkFrameRequests, UserLevelFollowsTheVisibilityNames)
{
    GlobalDataStorage* const pStorage = GlobalDataStorage::Instance();
    m_pFrame->UpdateUserExperience("Guru");
    EXPECT_EQ(pStorage->userLevel, 2);
    m_pFrame->UpdateUserExperience("Beginner");
    EXPECT_EQ(pStorage->userLevel, 0);
    m_pFrame->UpdateUserExperience("Master");
    EXPECT_EQ(pStorage->userLevel, 0);
    m_pFrame->UpdateUserExperience("Expert");
    EXPECT_EQ(pStorage->userLevel, 1);
}

} // namespace
} // namespace activeDeviceGuiTest

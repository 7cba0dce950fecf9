// The quick setup wizard of the device-specific layout on the simulated camera VD000001, whose "Camera" list gets the
// classic properties it lacks, and the window's behaviour: handlers, refresh, history, factory reset, messages.
#include "ClippedWindows.h"
#include "EventPump.h"
#include "OptionsDlg.h"
#include "PixelProbes.h"
#include "ScopedSeam.h"
#include "Screenshot.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "WizardQuickSetupDeviceSpecific.h"
#include "vexlorTestEnvironment.h"
#include "wxSpinCtrlDbl.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "Vexlor_CPP/Vexlor_riruvur.h"

namespace wizardQuickSetupDeviceSpecificGuiTest {
namespace {

namespace va = Vexlor::acquire;
namespace tc = vexlortest::tc;

// Opens the protected parts for the tests.
class DeviceSpecificUnderTest : public WizardQuickSetupDeviceSpecific
{
public:
    using WizardQuickSetup::hasAEC;
    using WizardQuickSetup::isColorDevice;
    using WizardQuickSetup::pBtnClearHistory;
    using WizardQuickSetup::pCBShowOnUseDevice;
    using WizardQuickSetup::propertyChangeHistory;
    using WizardQuickSetup::pSBQuality;
    using WizardQuickSetup::pSBSpeed;
    using WizardQuickSetup::pSCExposure;
    using WizardQuickSetup::pSCWhiteBalanceR;
    using WizardQuickSetup::pSLExposure;
    using WizardQuickSetup::pSLOptimization;
    using WizardQuickSetup::pTBCCM;
    using WizardQuickSetup::pTBExposureAuto;
    using WizardQuickSetup::pTBGamma;
    using WizardQuickSetup::pTBHistory;
    using WizardQuickSetup::pTBWhiteBalanceAuto;
    using WizardQuickSetup::pTCHistory;
    using WizardQuickSetup::settings;
    using WizardQuickSetupDeviceSpecific::WizardQuickSetupDeviceSpecific;
};

// The name/number pairs are registered as translations before the current value is written, and
// value is the number of an entry, not its position in the list. In "PixelClock_KHz" the entry
// "27000" carries the number 27, and 27 is what the tests read back.
HOBJ addEnumProperty(HOBJ hList, const char* pName, const std::vector<std::pair<const char*, int>>& entries, int value)
{
    const HOBJ hProperty = vexlortest::addProperty(hList, pName, tc::kTypeInt32);
    for (const auto& [text, entry] : entries)
        tc::addTranslation(hProperty, text, entry);
    tc::writeInt32(hProperty, value);
    return hProperty;
}

// A limit passed as nullopt is never written, so the property is left without that bound. Limits
// that are given go in ahead of the value.
HOBJ addIntProperty(HOBJ hList, const char* pName, int value, std::optional<int> min, std::optional<int> max)
{
    const HOBJ hProperty = vexlortest::addProperty(hList, pName, tc::kTypeInt32);
    if (min)
        tc::writeInt32(hProperty, *min, tc::kLimitMinimum);
    if (max)
        tc::writeInt32(hProperty, *max, tc::kLimitMaximum);
    tc::writeInt32(hProperty, value);
    return hProperty;
}

// The suite's main frame and VD000001 with the classic camera properties of the device-specific layout.
class WizardQuickSetupDeviceSpecificTest : public TesselinkGuiTest
{
protected:
    // The order matters: the manager has to exist before the device can be fetched from it, and
    // the camera is open before its lists are looked up and extended. The wizard expects the added
    // properties to be there when it is constructed, so a case calls build() only after this has
    // run.
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_manager.emplace();
        m_pCamera = m_manager->getDevice(va::dmdsmSerial, "VD000001");
        ASSERT_NE(m_pCamera, nullptr);
        m_pCamera->open();
        m_pFunctions = std::make_unique<va::FunctionInterface>(m_pCamera);
        const va::DeviceComponentLocator base(m_pCamera, va::dmltSetting, "Base");
        va::Property(base.findComponent("Camera/FrameDelay_us")).writeS("0");
        const auto hCamera = static_cast<HOBJ>(base.findComponent("Camera"));
        // The additions below need a real list as their parent. A fatal assertion here also keeps
        // the test body from running, while TearDown() still runs and therefore checks its
        // pointers.
        ASSERT_NE(hCamera, static_cast<HOBJ>(-1));
        // Up to 10 s, no minimum.
        addIntProperty(hCamera, "Expose_us", 20000, std::nullopt, 10000000);
        addEnumProperty(hCamera, "ExposeMode", {{"Standard", 0}, {"Overlapped", 1}}, 0);
        addEnumProperty(hCamera, "AutoExposeControl", {{"Off", 0}, {"On", 1}}, 0);
        addEnumProperty(hCamera, "AutoGainControl", {{"Off", 0}, {"On", 1}}, 0);
        const HOBJ hOffset = vexlortest::addProperty(hCamera, "Offset_pc", tc::kTypeDouble);
        tc::writeDouble(hOffset, 0.0);
        // The entries are deliberately unsorted for the checks: the smallest clock is in the
        // middle, the largest is last, and the current one is neither. Taking the first entry, or
        // leaving the clock alone, would give 40 and fail both the expected 27 and the expected
        // 66.
        addEnumProperty(hCamera, "PixelClock_KHz", {{"40000", 40}, {"27000", 27}, {"66000", 66}}, 40);
        addEnumProperty(hCamera, "OffsetAutoCalibration", {{"Off", 0}, {"On", 1}}, 0);
        const HOBJ hAutoControl = vexlortest::addList(hCamera, "AutoControlParameters");
        // Like the properties around it, this starts away from what the start-up case expects:
        // "User" becomes "Full", the grey value goes from 50 to 70 and the upper limit from 100000
        // to 200000. An untouched property can therefore not pass for a programmed one.
        addEnumProperty(hAutoControl, "AoiMode", {{"Full", 0}, {"User", 1}}, 1);
        addIntProperty(hAutoControl, "DesiredAverageGreyValue", 50, 0, 255);
        addIntProperty(hAutoControl, "ExposeUpperLimit_us", 100000, 1, 10000000);
    }
    void TearDown() override
    {
        // Windows go first because the wizard holds the raw pointer from m_pFunctions and the
        // camera pointer. The function interface follows, then the camera is closed, and only then
        // is the manager that handed out the camera released.
        destroyAllWindows();
        m_pFunctions.reset();
        // The suite's frame keeps the device manager open: the camera starts the next case closed, its properties
        // added again after the open.
        if (m_pCamera != nullptr && m_pCamera->isOpen())
            DMR_CloseDevice(m_pCamera->hDrv(), m_pCamera->hDev());
        m_manager.reset();
        TesselinkGuiTest::TearDown();
    }

    // Constructing the wizard already programs the camera with the best-quality preset, so every
    // case starts from automatic exposure switched on. Values a case wants to set itself have to
    // be written after this call.
    DeviceSpecificUnderTest* build()
    {
        // The frame is shared by the suite, so its log is cleared the first time a case fetches
        // it; otherwise a search in log() could find a line from an earlier case.
        if (m_pFrame == nullptr) {
            m_pFrame = suiteFrame();
            TesselinkFrameTestAccess(*m_pFrame).logWindow()->Clear();
        }
        // The frame's options dialog is created with empty maps if there is none yet, and it stays
        // with the frame for later cases. The "show on use device" case reads its check box back
        // from this dialog.
        std::unique_ptr<OptionsDlg>& pOptions = TesselinkFrameTestAccess(*m_pFrame).optionsDlg();
        if (!pOptions)
            pOptions = std::make_unique<OptionsDlg>(
                m_pFrame, std::map<OptionsDlg::TWarnings, bool>{}, std::map<OptionsDlg::TAppearance, bool>{},
                std::map<OptionsDlg::TPropertyGrid, bool>{}, std::map<OptionsDlg::TMiscellaneous, bool>{});
        // The frame is the parent and the window is not deleted through this pointer;
        // destroyAllWindows() in TearDown() ends its life.
        m_pWizard = new DeviceSpecificUnderTest(m_pFrame, "Quick Setup", m_pCamera, m_pFunctions.get(), false);
        return m_pWizard;
    }
    // Builds a new accessor on the open device for each call, so reads and writes go past the
    // wizard straight to the properties it programs. That lets a case check the wizard's effect or
    // change a value behind its back.
    va::CameraSettingsArdex camera() const { return va::CameraSettingsArdex(m_pCamera); }
    wxString log() { return TesselinkFrameTestAccess(*m_pFrame).logWindow()->GetValue(); }
    // wxSlider::SetValue() sends no event, so the scroll event is made by hand after the slider
    // has moved; a handler finds the same position in the control and in the event. ProcessEvent()
    // runs the handlers before it returns, so the caller can check the result at once.
    void scroll(wxSlider* pSlider, int position, wxEventType type = wxEVT_SCROLL_THUMBTRACK)
    {
        pSlider->SetValue(position);
        wxScrollEvent event(type, pSlider->GetId(), position, wxHORIZONTAL);
        event.SetEventObject(pSlider);
        pSlider->GetEventHandler()->ProcessEvent(event);
    }
    // Setting a toggle button from code is silent in wxWidgets too. The state goes both into the
    // button and into the event's int, whichever a handler reads.
    void toggle(wxToggleButton* pButton, bool on)
    {
        pButton->SetValue(on);
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, pButton->GetId());
        event.SetInt(on ? 1 : 0);
        event.SetEventObject(pButton);
        pButton->GetEventHandler()->ProcessEvent(event);
    }
    // The handler runs inside this call, including any message box it opens, so an expected answer
    // must be queued with prompt().expectMessage() before the click. The assertion for an unknown
    // id leaves only this helper, not the calling test.
    void click(int id)
    {
        wxWindow* const pWindow = m_pWizard->FindWindow(id);
        ASSERT_NE(pWindow, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(pWindow);
        pWindow->GetEventHandler()->ProcessEvent(event);
    }

    // Optional so that its lifetime follows SetUp() and TearDown() rather than the fixture's
    // construction and destruction.
    std::optional<va::DeviceManager> m_manager;
    va::Device* m_pCamera = nullptr;
    std::unique_ptr<va::FunctionInterface> m_pFunctions;
    TesselinkFrame* m_pFrame = nullptr;
    DeviceSpecificUnderTest* m_pWizard = nullptr;
};

TEST_F(WizardQuickSetupDeviceSpecificTest, StartUpProgramsTheClassicCamera)
{
    build();
    EXPECT_EQ(m_pWizard->GetTitle(), "Quick Setup [VirtualDevice - VD000001] (DeviceSpecific)");
    EXPECT_FALSE(m_pWizard->isColorDevice);
    // Ten seconds allowed, no minimum: 1 to 200000 µs.
    EXPECT_DOUBLE_EQ(m_pWizard->pSCExposure->GetMin(), 1.0);
    EXPECT_DOUBLE_EQ(m_pWizard->pSCExposure->GetMax(), 200000.0);
    EXPECT_EQ(m_pWizard->pSLExposure->GetMax(), 200000);
    // The best-quality preset's automatic exposure, in this order.
    const std::string& history = m_pWizard->GetPropertyChangeHistory();
    const size_t aoi = history.find("Camera/AutoControlParameters/AoiMode set to Full");
    const size_t on = history.find("Camera/AutoExposeControl set to On");
    const size_t limit = history.find("Camera/AutoControlParameters/ExposeUpperLimit_us set to 200000");
    const size_t grey = history.find("Camera/AutoControlParameters/DesiredAverageGreyValue set to 70");
    // Checking aoi and grey is enough: npos is the largest size_t, so once grey is known to be
    // found, the comparisons below also fail if one of the two entries between them is missing.
    ASSERT_NE(aoi, std::string::npos) << history;
    ASSERT_NE(grey, std::string::npos) << history;
    EXPECT_LT(aoi, on);
    EXPECT_LT(on, limit);
    EXPECT_LT(limit, grey);
    EXPECT_EQ(camera().offsetAutoCalibration.readS(), "On");
    // The smallest clock for the best quality.
    EXPECT_EQ(static_cast<int>(camera().pixelClock_KHz.read()), 27);
    // With automatic exposure on, the spin control is locked; cases that set an exposure by hand
    // switch the button off first.
    EXPECT_TRUE(m_pWizard->pTBExposureAuto->GetValue());
    EXPECT_FALSE(m_pWizard->pSCExposure->IsEnabled());
    // A grey preset: no white balance, no colour correction; gamma usable.
    EXPECT_FALSE(m_pWizard->pTBWhiteBalanceAuto->IsEnabled());
    EXPECT_FALSE(m_pWizard->pSCWhiteBalanceR->IsEnabled());
    EXPECT_FALSE(m_pWizard->pTBCCM->IsEnabled());
    EXPECT_TRUE(m_pWizard->pTBGamma->IsEnabled());
    EXPECT_TRUE(m_pWizard->pTBGamma->GetValue());
}

TEST_F(WizardQuickSetupDeviceSpecificTest, SpeedPresetLimitsTheExposureToTheFramePeriod)
{
    build();
    // Start-up has left the upper limit at 200000 and the clock at 27, so the values below can
    // only come from this call. The exposure ends at half the new limit: 9500 / 2 = 4750.
    m_pWizard->ApplyPreset(false, WizardQuickSetup::olHighestSpeed);
    EXPECT_EQ(camera().autoControlParameters.exposeUpperLimit_us.read(), 9500);
    EXPECT_EQ(camera().expose_us.read(), 4750);
    EXPECT_EQ(static_cast<int>(camera().pixelClock_KHz.read()), 66);
    EXPECT_EQ(camera().exposeMode.readS(), "Overlapped");
}

TEST_F(WizardQuickSetupDeviceSpecificTest, ReadingTheBlackLevelSwitchesTheOffsetStageOn)
{
    build();
    const va::ImageProcessing processing(m_pCamera);
    // Written directly to the device, so the wizard has to find the stage switched off when it
    // reads the black level and switch it on itself.
    processing.gainOffsetKneeEnable.write(va::bFalse);
    // Drops the lines recorded during start-up, so that the comparison below can demand exactly
    // one line and would notice any additional write.
    m_pWizard->propertyChangeHistory.clear();
    m_pWizard->DoReadUnifiedBlackLevel();
    EXPECT_EQ(processing.gainOffsetKneeEnable.read(), va::bTrue);
    EXPECT_EQ(m_pWizard->GetPropertyChangeHistory(),
              "Property ImageProcessing/GainOffsetKnee/GainOffsetKneeEnable set to On\n");
}

// Dragging applies every position; the spin shows whole µs; a position below the spin's minimum changes nothing.
TEST_F(WizardQuickSetupDeviceSpecificTest, ExposureSliderAppliesWhileDragged)
{
    build();
    toggle(m_pWizard->pTBExposureAuto, false);
    ASSERT_TRUE(m_pWizard->pSCExposure->IsEnabled());
    for (const int position : {30000, 70001, 141421}) {
        scroll(m_pWizard->pSLExposure, position);
        // The slider follows a square law that gives short exposures more travel, and the result
        // is cut to whole µs. Position 70001 gives 200000 * 0.350005² = 24500.7, so 24500;
        // position 141421 gives 99999.496, so 99999, where rounding up would show.
        const double expected = std::trunc(200000.0 * std::pow(position / 200000.0, 2.0));
        EXPECT_DOUBLE_EQ(m_pWizard->pSCExposure->GetValue(), expected) << position;
        EXPECT_EQ(camera().expose_us.read(), static_cast<int>(expected)) << position;
    }
    const int before = camera().expose_us.read();
    // Position 100 works out at 200000 * 0.0005² = 0.05 µs, below the spin's minimum of 1, so the
    // last exposure of the loop stays in the camera.
    scroll(m_pWizard->pSLExposure, 100);
    EXPECT_EQ(camera().expose_us.read(), before);
}

TEST_F(WizardQuickSetupDeviceSpecificTest, IconsMoveTheOptimizationSlider)
{
    build();
    ASSERT_EQ(m_pWizard->pSLOptimization->GetMax(), 1);
    // The icons react to the left mouse button going down, not to a button event, so click()
    // cannot be used for them.
    wxMouseEvent speed(wxEVT_LEFT_DOWN);
    speed.SetId(m_pWizard->pSBSpeed->GetId());
    speed.SetEventObject(m_pWizard->pSBSpeed);
    m_pWizard->pSBSpeed->GetEventHandler()->ProcessEvent(speed);
    EXPECT_EQ(m_pWizard->pSLOptimization->GetValue(), 1);
    EXPECT_EQ(m_pWizard->GetSettings().optimizationLevel, WizardQuickSetup::olHighestSpeed);
    // The exposure of the speed preset shows that the icon applied the preset as well as moving
    // the slider.
    EXPECT_EQ(camera().expose_us.read(), 4750);
    wxMouseEvent quality(wxEVT_LEFT_DOWN);
    quality.SetId(m_pWizard->pSBQuality->GetId());
    quality.SetEventObject(m_pWizard->pSBQuality);
    m_pWizard->pSBQuality->GetEventHandler()->ProcessEvent(quality);
    EXPECT_EQ(m_pWizard->pSLOptimization->GetValue(), 0);
    EXPECT_EQ(m_pWizard->GetSettings().optimizationLevel, WizardQuickSetup::olBestQuality);
    // Position 1 of the two-position slider is the highest speed.
    scroll(m_pWizard->pSLOptimization, 1, wxEVT_SCROLL_CHANGED);
    EXPECT_EQ(m_pWizard->GetSettings().optimizationLevel, WizardQuickSetup::olHighestSpeed);
}

// The tick: auto exposure follows the device, manual keeps the user's value; new history lines are appended bold.
TEST_F(WizardQuickSetupDeviceSpecificTest, TickFollowsAutoExposureAndAppendsHistory)
{
    build();
    ASSERT_TRUE(m_pWizard->GetSettings().autoExposure);
    camera().expose_us.write(12345);
    // The periodic refresh is called directly, so the case does not depend on a timer.
    m_pWizard->UpdateControlsData();
    EXPECT_DOUBLE_EQ(m_pWizard->pSCExposure->GetValue(), 12345.0);
    EXPECT_DOUBLE_EQ(m_pWizard->GetSettings().exposureTime_us, 12345.0);
    const wxString pane = m_pWizard->pTCHistory->GetValue();
    EXPECT_NE(pane.find("Property Camera/AutoExposeControl set to On"), wxString::npos);
    // The refresh moves the pending lines into the pane and empties the buffer. A case that wants
    // to check GetPropertyChangeHistory() has to do so before the next refresh.
    EXPECT_TRUE(m_pWizard->GetPropertyChangeHistory().empty());
    wxTextAttr style;
    m_pWizard->pTCHistory->GetStyle(0, style);
    EXPECT_EQ(style.GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(style.GetFont().GetPointSize(), 8);

    toggle(m_pWizard->pTBExposureAuto, false);
    m_pWizard->pSCExposure->SetValue(30000.0);
    // The camera now differs from the spin control; in manual mode the refresh must not pull 777
    // over the user's 30000.
    camera().expose_us.write(777);
    m_pWizard->UpdateControlsData();
    EXPECT_DOUBLE_EQ(m_pWizard->pSCExposure->GetValue(), 30000.0);
}

TEST_F(WizardQuickSetupDeviceSpecificTest, HistoryPaneGrowsTheDialogAndClears)
{
    build();
    showAndPaint(m_pWizard);
    const int height = m_pWizard->GetSize().y;
    toggle(m_pWizard->pTBHistory, true);
    EXPECT_EQ(m_pWizard->pTBHistory->GetLabel(), "&History <<<");
    EXPECT_TRUE(m_pWizard->pTCHistory->IsShown());
    EXPECT_TRUE(m_pWizard->pBtnClearHistory->IsShown());
    // The new size may arrive only with later events, hence the pumping. The dialog has to grow by
    // exactly the height of the pane, and closing the pane must bring back the height measured
    // before.
    ASSERT_TRUE(pumpUntil([&] { return m_pWizard->GetSize().y == height + m_pWizard->pTCHistory->GetSize().y; }));
    m_pWizard->UpdateControlsData();
    EXPECT_FALSE(m_pWizard->pTCHistory->GetValue().empty());
    click(WizardQuickSetup::widBtnClearHistory);
    EXPECT_TRUE(m_pWizard->pTCHistory->GetValue().empty());
    // After clearing, a single change gives a pane with exactly one line, which shows that the
    // cleared lines do not come back with the next refresh.
    m_pWizard->SetExposureTime(1000.0);
    m_pWizard->UpdateControlsData();
    EXPECT_EQ(m_pWizard->pTCHistory->GetValue(), "Property Camera/Expose_us set to 1000\n");
    toggle(m_pWizard->pTBHistory, false);
    EXPECT_EQ(m_pWizard->pTBHistory->GetLabel(), "&History >>>");
    EXPECT_FALSE(m_pWizard->pTCHistory->IsShown());
    ASSERT_TRUE(pumpUntil([&] { return m_pWizard->GetSize().y == height; }));
}

TEST_F(WizardQuickSetupDeviceSpecificTest, FactoryResetAsksFirst)
{
    build();
    camera().expose_us.write(5555);
    prompt().expectMessage(wxNO, "Are you sure you want to load the factory settings?");
    click(WizardQuickSetup::widBtnPresetFactory);
    EXPECT_EQ(camera().expose_us.read(), 5555);

    const va::ImageProcessing processing(m_pCamera);
    processing.getWhiteBalanceSettings(0).redGain.write(1.7);
    // The gain found here serves as the default the reset has to restore, so no fixed number is
    // needed. This relies on start-up leaving the gain at its default.
    const double defaultGain_dB = camera().gain_dB.read();
    camera().gain_dB.write(defaultGain_dB + 3.0);
    prompt().expectMessage(wxYES, "Are you sure you want to load the factory settings?");
    click(WizardQuickSetup::widBtnPresetFactory);
    // The camera's own list back to its defaults.
    EXPECT_DOUBLE_EQ(camera().gain_dB.read(), defaultGain_dB);
    EXPECT_DOUBLE_EQ(processing.getWhiteBalanceSettings(0).redGain.read(), 1.0);
    EXPECT_DOUBLE_EQ(processing.getWhiteBalanceSettings(0).blueGain.read(), 1.0);
    EXPECT_NE(log().find("Quick Setup Wizard: Restored factory presets for device VirtualDevice(VD000001)\n"),
              wxString::npos);
}

TEST_F(WizardQuickSetupDeviceSpecificTest, TimeoutPopupAndShowOnUseDevice)
{
    build();
    prompt().expectMessage(wxOK, "Image request timeout\n\nThe last Image Request returned with an Image Timeout.");
    m_pWizard->ShowImageTimeoutPopup();
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked().front().caption, "Image Timeout!");

    wxCheckBox* const pBox = m_pWizard->pCBShowOnUseDevice;
    // The opposite of the current state is used because the options dialog outlives a case and its
    // setting is not known here.
    const bool next = !pBox->GetValue();
    pBox->SetValue(next);
    wxCommandEvent event(wxEVT_CHECKBOX, pBox->GetId());
    event.SetInt(next ? 1 : 0);
    event.SetEventObject(pBox);
    pBox->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(m_pFrame->GetOptionsDlg()->GetCBShowQuickSetupOnDeviceOpen()->GetValue(), next);
}

TEST_F(WizardQuickSetupDeviceSpecificTest, ScreenshotAfterStartUp)
{
    build();
    toggle(m_pWizard->pTBExposureAuto, false);
    // Fixed limits and a fixed exposure make the picture independent of what start-up computed;
    // automatic exposure is off so that the controls are drawn enabled.
    m_pWizard->DoSetupExposureControls(10.0, 200000.0, 50000.0, false, 0.0);
    showAndPaint(m_pWizard);
    takeScreenshot(m_pWizard, "WizardQuickSetupDeviceSpecific");
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // names of the clipped windows.
    EXPECT_EQ(clippedWindows(m_pWizard), std::vector<std::string>{});
    // The thumb where the law puts 50000 µs: sqrt(0.25) of the way.
    EXPECT_EQ(m_pWizard->pSLExposure->GetValue(), 100000);
}

} // namespace
} // namespace wizardQuickSetupDeviceSpecificGuiTest

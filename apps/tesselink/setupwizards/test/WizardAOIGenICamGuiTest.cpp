// The AOI wizard's pages of a GenICam camera: the scripted GenICam camera with sensor AOI, auto-function and colour
// features of each test's own, in the main frame, with the recording binding.
#include "AOIWizardScriptedCamera.h"
#include "RecordingAOIWizard.h"
#include "WizardAOIGenICam.h"

#include "EventPump.h"
#include "GlobalDataStorage.h"
#include "ImageCanvas.h"
#include "ScriptedGenICamCamera.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "privateNetwork.h"
#include "wxSpinCtrlDbl.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"
#include "scriptedProducerClient/CScriptedProducerClient.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wizardAOIGenICamGuiTest {
namespace {

using aoiwizardtest::WizardAOICameraState;
using aoiwizardtest::WizardAOIScript;

namespace va = Vexlor::acquire;
namespace gc = Vexlor::acquire::GenICam;

// Opens a scripted camera without the frame's help, so the fixture owns the camera script, the
// device manager and the function interface itself. A test describes the camera in a
// WizardAOICameraState, then calls openWizard() for the recording binding, whose writes end in
// m_log, or openGenICamWizard() for the real binding, whose writes reach the camera's features.
class WizardAOIGenICamGuiTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        // The check comes before the base SetUp, so a skipped test creates no frame and no device
        // manager.
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        TesselinkGuiTest::SetUp();
    }
    void TearDown() override
    {
        // Teardown runs from the users to the used: the windows may still refer to the device, the
        // function interface was built on a device from the manager, and the scripted camera goes
        // last because the driver talks to it until the manager is gone. After a skipped SetUp the
        // optionals are empty, and reset() then does nothing.
        pumpPending();
        destroyAllWindows();
        m_pFunctions.reset();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
        m_scripted.reset();
    }

    // The camera with the state's features, opened in the GenICam layout, and the frame.
    void openCamera(const WizardAOICameraState& state)
    {
        // The registers are filled before the frame and the manager exist, so the driver finds the
        // state's values from its first access on. The block at 0x0 holds the image size, width at
        // 0x0 and height at 0x4, apart from the feature registers.
        const WizardAOIScript script(state);
        m_scripted.emplace(script.script());
        m_scripted->client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, "GCDEV167",
                                          ScriptedGenICamCamera::kFirstFeatureRegister, script.registers());
        m_scripted->client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, "GCDEV167", 0x0, script.sizeRegisters());
        m_pFrame = createFrame();
        m_manager.emplace();
        m_pCamera = m_manager->getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
        // An exception ends the whole test, where a failed ASSERT would only return from this
        // helper and let the caller go on with a null device.
        if (m_pCamera == nullptr)
            throw std::runtime_error("no scripted GenICam camera");
        // The layout is chosen while the device is still closed; the GenICam classes used by the
        // tests and the wizard depend on it.
        m_pCamera->interfaceLayout.write(va::dilGenICam);
        m_pCamera->open();
        m_pFunctions.emplace(m_pCamera);
    }
    ImageCanvas* display() { return TesselinkFrameTestAccess(*m_pFrame).displays().at(0); }
    // Registers the wizard with the frame before showing it. Tests later wait for GetWizardAOI()
    // to become null to learn that the wizard has ended. The template keeps the concrete type for
    // the caller, while m_pWizard holds the base that page() and selectPage() work on.
    template <typename TWizard> TWizard* show(TWizard* pWizard)
    {
        m_pWizard = pWizard;
        m_pFrame->SetWizardAOI(pWizard);
        showAndPaint(pWizard);
        return pWizard;
    }
    // The area writes and the switching of auto functions are only recorded here, so the camera's
    // own features keep their scripted values.
    RecordingAOIWizard* openWizard(const WizardAOICameraState& state = WizardAOICameraState())
    {
        openCamera(state);
        return show(new RecordingAOIWizard(m_pFrame, m_pCamera, display(), false, &*m_pFunctions, m_log));
    }
    // Here the edits, boxes and OK button act on the scripted camera, so tests read results back
    // from its features or from the recorded port writes.
    WizardAOIGenICam* openGenICamWizard(const WizardAOICameraState& state = WizardAOICameraState())
    {
        openCamera(state);
        return show(new WizardAOIGenICam(m_pFrame, "AOI Setup For Device GC000167", m_pCamera, display(), false,
                                         &*m_pFunctions));
    }
    // The index is the position in the notebook, which differs from the control type on the flat
    // field pages; at() throws for a page that does not exist.
    WizardAOI::AOIControl& page(int64_t index) { return *m_pWizard->GetAOIControls().at(index); }
    void selectPage(size_t index)
    {
        // SetSelection() sends the page change events, unlike ChangeSelection(), so the wizard
        // reacts as it does to a click on the tab.
        m_pWizard->GetNotebook()->SetSelection(index);
        pumpPending();
    }
    static void edit(wxSpinCtrlDbl* pSpin, double value)
    {
        ASSERT_NE(pSpin, nullptr);
        pSpin->SetValue(value);
        // Catches a value that the control has limited to its range; otherwise the test would go
        // on with a different number. The failed ASSERT leaves only this helper.
        ASSERT_EQ(pSpin->GetValue(), value) << "outside the control's range";
        // Setting the value does not count as an edit for the wizard, so the control is told to
        // report it.
        pSpin->DoSendEvent();
    }
    static void toggle(wxCheckBox* pBox, bool checked)
    {
        ASSERT_NE(pBox, nullptr);
        // wxCheckBox::SetValue() sends no event, so the event of a user's click is built by hand.
        // ProcessEvent() runs the handlers before it returns, and the caller can check the result
        // straight away.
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

    // Declared in the order of dependence: members are destroyed in reverse, so the script
    // outlives the manager and the manager outlives the function interface even without TearDown.
    std::optional<ScriptedGenICamCamera> m_scripted;
    std::optional<va::DeviceManager> m_manager;
    std::optional<va::FunctionInterface> m_pFunctions;
    TesselinkFrame* m_pFrame = nullptr;
    va::Device* m_pCamera = nullptr;
    // The recording wizard keeps a reference to this, so it has to live until the windows are
    // destroyed.
    RecordingAOIWizardLog m_log;
    WizardAOI* m_pWizard = nullptr;
};

TEST_F(WizardAOIGenICamGuiTest, AutoFunctionsAndBayerDataGiveTheirPagesInOrder)
{
    openWizard();
    wxNotebook* const pNotebook = m_pWizard->GetNotebook();
    const std::vector<wxString> titles = {
        "AOI", "AEC AOI", "AGC AOI", "AWB AOI", "AWB AOI Host", "Flat Field Filter Calibration AOI", "FFC AOI"};
    ASSERT_EQ(pNotebook->GetPageCount(), titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(pNotebook->GetPageText(i), titles[i]);
        EXPECT_EQ(page(i).pPanel->GetId(), 6004 + static_cast<int>(i));
        // The types equal the page index up to 4, then the last two swap: page 5, the calibration
        // page, has type 6 and page 6, the FFC page, has type 5.
        EXPECT_EQ(page(i).controlType, static_cast<int>(i < 5 ? i : (i == 5 ? 6 : 5)));
    }
    EXPECT_EQ(pNotebook->GetSelection(), 0);
    // The sensor page from the image format.
    EXPECT_EQ(page(0).pSCOffsetX->GetMax(), ScriptedGenICamCamera::kWidth - 1);
    // The largest offset is one less than the width, which leaves at least one column for the
    // area.
    EXPECT_EQ(page(0).pSCWidth->GetValue(), ScriptedGenICamCamera::kWidth);
    // The AEC page from its own area.
    EXPECT_TRUE(page(1).pCBEnable->GetValue());
    EXPECT_TRUE(page(1).pSCWidth->IsEnabled());
    EXPECT_EQ(page(1).pSCOffsetX->GetValue(), 8);
    EXPECT_EQ(page(1).pSCOffsetY->GetValue(), 4);
    EXPECT_EQ(page(1).pSCWidth->GetValue(), 32);
    EXPECT_EQ(page(1).pSCHeight->GetValue(), 24);
    EXPECT_EQ(page(1).pSCWidth->GetMax(), 64);
    // The camera's white balance is off: the host page calibrates.
    EXPECT_FALSE(page(3).pCBEnable->GetValue());
    // The host page has a button that starts a calibration; whether it can be used depends on the
    // camera's own white balance.
    ASSERT_NE(page(4).pBtnCalibrate, nullptr);
    EXPECT_TRUE(page(4).pBtnCalibrate->IsEnabled());
    EXPECT_EQ(page(4).pBtnCalibrate->GetLabel(), "Calibrate");
    // The host page takes the first user white balance setting and its area.
    const va::ImageProcessing processing(m_pCamera);
    EXPECT_EQ(processing.whiteBalance.readS(), "User1");
    EXPECT_EQ(processing.getWhiteBalanceSettings(0).wbAoiMode.readS(), "UseAoi");
}

// Opening the wizard must not switch on what the camera has switched off, neither the exposure
// controller nor its area mode.
TEST_F(WizardAOIGenICamGuiTest, AutoExposureOffLeavesItsBoxUncheckedAndTheFeaturesAsTheyWere)
{
    WizardAOICameraState state;
    state.exposureAuto = "Off";
    openWizard(state);
    const WizardAOI::AOIControl& aec = page(1);
    ASSERT_EQ(aec.controlType, WizardAOI::aoictAEC);
    EXPECT_FALSE(aec.pCBEnable->GetValue());
    for (const wxSpinCtrlDbl* pSpin : {aec.pSCOffsetX, aec.pSCOffsetY, aec.pSCWidth, aec.pSCHeight})
        EXPECT_FALSE(pSpin->IsEnabled());
    const gc::AcquisitionControl acquisition(m_pCamera);
    EXPECT_EQ(acquisition.exposureAuto.readS(), "Off");
    EXPECT_EQ(acquisition.zvExposureAutoAOIMode.readS(), "zvFull");
    // The box switches the controller and the spin controls of the selected page.
    selectPage(1);
    // The page is selected first because the wizard applies a box to the selected page. With the
    // recording binding the camera feature is not changed; the log and the state of the spin
    // controls show the reaction.
    toggle(aec.pCBEnable, true);
    EXPECT_EQ(m_log.count("SetupAutoExposure on"), 1);
    EXPECT_TRUE(aec.pSCWidth->IsEnabled());
    selectPage(2);
    toggle(page(2).pCBEnable, false);
    EXPECT_EQ(m_log.count("SetupAutoGain off"), 1);
    EXPECT_FALSE(page(2).pSCWidth->IsEnabled());
}

TEST_F(WizardAOIGenICamGuiTest, AnAreaWidthOfZeroTakesTheImageFormatsLimits)
{
    WizardAOICameraState state;
    // The order is x, y, width, height. The zero width discards the height of 24 as well: both
    // sizes and their limits come from the image format, while the offset of 8 stays.
    state.area = {8, 4, 0, 24};
    openWizard(state);
    const WizardAOI::AOIControl& aec = page(1);
    EXPECT_EQ(aec.pSCWidth->GetMax(), ScriptedGenICamCamera::kWidth);
    EXPECT_EQ(aec.pSCHeight->GetMax(), ScriptedGenICamCamera::kHeight);
    EXPECT_EQ(aec.pSCWidth->GetValue(), ScriptedGenICamCamera::kWidth);
    EXPECT_EQ(aec.pSCHeight->GetValue(), ScriptedGenICamCamera::kHeight);
    EXPECT_EQ(aec.pSCOffsetX->GetMax(), ScriptedGenICamCamera::kWidth - 1);
    EXPECT_EQ(aec.pSCOffsetX->GetValue(), 8);
}

TEST_F(WizardAOIGenICamGuiTest, CameraWhiteBalanceRunningDisablesTheHostCalibration)
{
    WizardAOICameraState state;
    state.balanceWhiteAuto = "Continuous";
    openWizard(state);
    ASSERT_EQ(page(4).controlType, WizardAOI::aoictAWB);
    EXPECT_FALSE(page(4).pBtnCalibrate->IsEnabled());
    // This text is set when the wizard opens with the camera's white balance running; switching
    // the box on later gives a different one.
    EXPECT_EQ(page(4).pBtnCalibrate->GetLabel(),
              "Host based AWB is only possible if camera based AWB is switched off!");
    EXPECT_TRUE(page(3).pCBEnable->GetValue());
}

TEST_F(WizardAOIGenICamGuiTest, CameraWhiteBalanceBoxSwitchesTheHostCalibrationAndItsGains)
{
    openWizard();
    const va::ImageProcessing processing(m_pCamera);
    const va::WhiteBalanceSettings& settings = processing.getWhiteBalanceSettings(0);
    // Three values that differ from 1.0, so the reset to neutral gains by the box below can be
    // seen in each channel.
    settings.redGain.write(1.5);
    settings.greenGain.write(1.25);
    settings.blueGain.write(2.0);
    selectPage(3);
    toggle(page(3).pCBEnable, true);
    wxButton* const pHostButton = page(4).pBtnCalibrate;
    EXPECT_FALSE(pHostButton->IsEnabled());
    EXPECT_EQ(pHostButton->GetLabel(), "Host based AWB is only possible if no camera based AWB is active!");
    // While the camera balances the colours itself, the host gains are put to 1.0 so that the
    // image is not corrected twice.
    EXPECT_EQ(settings.redGain.read(), 1.0);
    EXPECT_EQ(settings.greenGain.read(), 1.0);
    EXPECT_EQ(settings.blueGain.read(), 1.0);
    toggle(page(3).pCBEnable, false);
    EXPECT_TRUE(pHostButton->IsEnabled());
    EXPECT_EQ(pHostButton->GetLabel(), "Calibrate");

    selectPage(4);
    click(pHostButton);
    // The click only arms the calibration; no image is captured in this test, so the setting stays
    // at this entry.
    EXPECT_EQ(processing.whiteBalanceCalibration.readS(), "Calibrate Next Frame");
}

// What a failing area write raises.
struct WizardAOIFailingWriteCase
{
    const char* name;
    bool isOutOfRange;
    // Compared with StartsWith(), so the object API case can stop at the opening bracket and leave
    // out the details that follow.
    const char* expected;
};

// Adds the parameter to the fixture, so the failing cases run with the same camera and helpers as
// the plain tests.
class WizardAOIFailingAreaWrite : public WizardAOIGenICamGuiTest,
                                  public ::testing::WithParamInterface<WizardAOIFailingWriteCase>
{
};

// A failing write used to leave the wizard deaf to every later change.
TEST_P(WizardAOIFailingAreaWrite, IsShownAndTheWizardGoesOnReacting)
{
    openWizard();
    // Set only after opening, so the failure hits the write caused by the page change. Exactly one
    // of the two flags is on.
    m_log.isAreaWriteFailing = !GetParam().isOutOfRange;
    m_log.isAreaWriteOutOfRange = GetParam().isOutOfRange;
    selectPage(1);
    // Selecting the enabled page is enough to write its area once, without any edit.
    EXPECT_EQ(m_log.count("ApplyAOISettingsAEC"), 1);
    EXPECT_TRUE(m_pWizard->GetStatusText()->GetLabel().StartsWith(GetParam().expected))
        << m_pWizard->GetStatusText()->GetLabel();
    EXPECT_EQ(m_pWizard->GetStatusText()->GetForegroundColour(), wxColour(255, 0, 0));
    EXPECT_TRUE(m_pWizard->GetStatusBitmap()->GetBitmap().IsSameAs(
        *GlobalDataStorage::Instance()->GetBitmap(GlobalDataStorage::bmpWarning)));

    // With the failure gone, one ordinary edit must reach the binding again, which gives the
    // second call, and a successful write must clear the message of the failed one.
    m_log.isAreaWriteFailing = false;
    m_log.isAreaWriteOutOfRange = false;
    edit(page(1).pSCWidth, 30);
    EXPECT_EQ(m_log.count("ApplyAOISettingsAEC"), 2);
    EXPECT_EQ(m_pWizard->GetStatusText()->GetLabel(), "");
}

// The last argument names each case after its name field; googletest needs these names to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WizardAOIFailingAreaWrite,
    ::testing::Values(WizardAOIFailingWriteCase{"ObjectApiException", false, "Failed to apply AOI: write failed("},
                      WizardAOIFailingWriteCase{"OutOfRange", true,
                                                "Failed to apply AOI: no white balance setting(std::out_of_range)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The GenICam binding.

uint32_t wizardAOILittleEndian(const std::string& bytes)
{
    // Byte i is shifted by 8 * i: the bytes 0x2C 0x01 give 0x2C + 0x100 = 300. Bytes after the
    // fourth are ignored and an empty string gives 0. The cast to unsigned char keeps a byte of
    // 0x80 or more from being sign-extended into the higher bits.
    uint32_t value = 0;
    for (size_t i = 0; i < bytes.size() && i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

TEST_F(WizardAOIGenICamGuiTest, OpeningSwitchesMultiAreasOffAndStreamsTheFullSensor)
{
    WizardAOICameraState state;
    // The scripted AOI of 32 x 24 at 4, 2 is smaller than the sensor, so both the change to full
    // size and the remembered AOI can be told apart.
    state.hasMultiAreaMode = true;
    state.offsetX = 4;
    state.offsetY = 2;
    state.imageWidth = 32;
    state.imageHeight = 24;
    openGenICamWizard(state);
    const gc::ImageFormatControl format(m_pCamera);
    EXPECT_EQ(format.zvMultiAreaMode.readS(), "zvOff");
    EXPECT_EQ(format.offsetX.read(), 0);
    EXPECT_EQ(format.offsetY.read(), 0);
    EXPECT_EQ(format.width.read(), ScriptedGenICamCamera::kWidth);
    EXPECT_EQ(format.height.read(), ScriptedGenICamCamera::kHeight);
    // The sensor page keeps the AOI from before.
    EXPECT_EQ(page(0).pSCOffsetX->GetValue(), 4);
    EXPECT_EQ(page(0).pSCWidth->GetValue(), 32);
    // With the full sensor streamed, the old AOI is drawn at its true place in the image.
    EXPECT_EQ(m_pWizard->GetDrawnAOI()->m_rect, wxRect(4, 2, 32, 24));
}

TEST_F(WizardAOIGenICamGuiTest, OkWritesTheSensorPageInEightSteps)
{
    WizardAOICameraState state;
    state.offsetX = 4;
    state.offsetY = 2;
    state.imageWidth = 32;
    state.imageHeight = 24;
    openGenICamWizard(state);
    edit(page(0).pSCWidth, 40);
    edit(page(0).pSCHeight, 30);
    edit(page(0).pSCOffsetX, 8);
    edit(page(0).pSCOffsetY, 6);
    // Opening has already written to the port, so only the records from this index on belong to
    // the OK button.
    const size_t mark = m_scripted->client().accesses("GCWritePort").size();
    click(m_pWizard->GetOkButton());
    // The wizard ends through the event loop, so the records are read only after the frame has let
    // go of it.
    ASSERT_TRUE(pumpUntil([&] { return m_pFrame->GetWizardAOI() == nullptr; }));
    const uint64_t offsetX = aoiwizardtest::wizardAOIFeatureRegister(0);
    const uint64_t offsetY = aoiwizardtest::wizardAOIFeatureRegister(1);
    const std::map<uint64_t, std::string> names = {{offsetX, "X"}, {offsetY, "Y"}, {0x0, "W"}, {0x4, "H"}};
    std::vector<std::string> writes;
    const std::vector<zv::test::AccessRecord> records = m_scripted->client().accesses("GCWritePort");
    for (size_t i = mark; i < records.size(); ++i) {
        const zv::test::AccessRecord& record = records[i];
        // Writes to registers other than the offsets and the size are left out of the comparison.
        const auto name = names.find(record.number);
        if (name != names.end())
            writes.push_back(name->second + "=" + std::to_string(wizardAOILittleEndian(record.bytes)));
    }
    // The first minima find the offsets at 0 already, and the driver sends no unchanged value.
    EXPECT_EQ(writes,
              (std::vector<std::string>{"W=32", "H=24", "X=4", "Y=2", "X=0", "Y=0", "W=40", "H=30", "X=8", "Y=6"}));
}

TEST_F(WizardAOIGenICamGuiTest, WithoutOffsetsItOpensAndOkReportsTheFailedWrite)
{
    WizardAOICameraState state;
    // Without the offset features opening must still work, with 0 taken as the position; only the
    // write on OK fails.
    state.hasOffsets = false;
    openGenICamWizard(state);
    EXPECT_EQ(m_pWizard->GetDrawnAOI()->m_rect.x, 0);
    // Announced before the click, because the message box comes up while OK is being handled. The
    // text is the beginning of the message.
    prompt().expectMessage(wxOK, "Failed to set up AOI for device GC000167(");
    click(m_pWizard->GetOkButton());
    // The wizard ends in spite of the failed write, and the user is told once.
    ASSERT_TRUE(pumpUntil([&] { return m_pFrame->GetWizardAOI() == nullptr; }));
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked()[0].caption, "AOI Setup Failed");
}

TEST_F(WizardAOIGenICamGuiTest, OnlyTheAutoExposurePageReportsItsWrites)
{
    openGenICamWizard();
    // The page is selected before the capture starts, so whatever the selection itself writes
    // stays out of the compared output.
    selectPage(1);
    ::testing::internal::CaptureStdout();
    edit(page(1).pSCWidth, 30);
    const std::string aec = ::testing::internal::GetCapturedStdout();
    // One edit of the width writes the whole area, the size ahead of the offsets, and the
    // untouched values 24, 8 and 4 are reported along with the new 30.
    EXPECT_EQ(aec, "Property 'zvExposureAutoWidth' set to '30'.\n"
                   "Property 'zvExposureAutoHeight' set to '24'.\n"
                   "Property 'zvExposureAutoOffsetX' set to '8'.\n"
                   "Property 'zvExposureAutoOffsetY' set to '4'.\n");
    const gc::AcquisitionControl acquisition(m_pCamera);
    EXPECT_EQ(acquisition.zvExposureAutoWidth.read(), 30);
    selectPage(2);
    ::testing::internal::CaptureStdout();
    edit(page(2).pSCWidth, 20);
    // The gain page writes its width just the same, as the next check shows, but prints nothing.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(gc::AnalogControl(m_pCamera).zvGainAutoWidth.read(), 20);
}

TEST_F(WizardAOIGenICamGuiTest, AutoFunctionBoxesSwitchTheCameraAndItsAreaMode)
{
    openGenICamWizard();
    const gc::AcquisitionControl acquisition(m_pCamera);
    const gc::AnalogControl analog(m_pCamera);
    selectPage(1);
    // Exposure control starts switched on in the scripted camera, so the box is cleared first. The
    // controller and its area mode move together: "Off" with the full area, "Continuous" with the
    // user's area.
    toggle(page(1).pCBEnable, false);
    EXPECT_EQ(acquisition.exposureAuto.readS(), "Off");
    EXPECT_EQ(acquisition.zvExposureAutoAOIMode.readS(), "zvFull");
    toggle(page(1).pCBEnable, true);
    EXPECT_EQ(acquisition.exposureAuto.readS(), "Continuous");
    EXPECT_EQ(acquisition.zvExposureAutoAOIMode.readS(), "zvUser");
    // The camera's white balance takes the standard entry it offers.
    selectPage(3);
    toggle(page(3).pCBEnable, true);
    EXPECT_EQ(analog.balanceWhiteAuto.readS(), "Continuous");
    EXPECT_EQ(analog.zvBalanceWhiteAutoAOIMode.readS(), "zvUser");
    // White balance starts switched off, so this page goes the other way round and ends where it
    // began.
    toggle(page(3).pCBEnable, false);
    EXPECT_EQ(analog.balanceWhiteAuto.readS(), "Off");
    EXPECT_EQ(analog.zvBalanceWhiteAutoAOIMode.readS(), "zvFull");
}

TEST_F(WizardAOIGenICamGuiTest, AnEnabledAutoPageIsRefreshedFromTheCameraWhenSelected)
{
    openGenICamWizard();
    const gc::AcquisitionControl acquisition(m_pCamera);
    // Written past the wizard, so the control can only show 20 if the page reads the camera again
    // on selection.
    acquisition.zvExposureAutoWidth.write(20);
    selectPage(1);
    EXPECT_EQ(page(1).pSCWidth->GetValue(), 20);
    // A page whose box is off keeps its controls.
    selectPage(3);
    gc::AnalogControl(m_pCamera).zvBalanceWhiteAutoWidth.write(10);
    // The page has to be left and selected again, because the refresh hangs on the page change.
    // The box is off, so the control stays at 32 although the camera now holds 10.
    selectPage(0);
    selectPage(3);
    EXPECT_EQ(page(3).pSCWidth->GetValue(), 32);
}

} // namespace
} // namespace wizardAOIGenICamGuiTest

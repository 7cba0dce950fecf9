// The AOI wizard's pages of a GenICam camera: the scripted GenICam camera with sensor AOI, auto-function and colour
// features of each test's own, in the main frame, with the recording binding.
#include "RecordingAOIWizard.h"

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

namespace va = Vexlor::acquire;
namespace gc = Vexlor::acquire::GenICam;

// What a test sets of the camera before it opens.
struct WizardAOICameraState
{
    std::string exposureAuto = "Continuous";
    std::string gainAuto = "Continuous";
    std::string balanceWhiteAuto = "Off";
    // The auto areas' X, Y, width and height.
    std::vector<uint32_t> area = {8, 4, 32, 24};
};

// Builds the camera's description: each register feature at the next feature register, with its start value.
class WizardAOIScript
{
public:
    explicit WizardAOIScript(const WizardAOICameraState& state) : m_state(state)
    {
        integer("OffsetX", 0, 0, 63, 1);
        integer("OffsetY", 0, 0, 47, 1);
        constant("SensorWidth", ScriptedGenICamCamera::kWidth);
        constant("SensorHeight", ScriptedGenICamCamera::kHeight);
        constant("WidthMax", ScriptedGenICamCamera::kWidth);
        constant("HeightMax", ScriptedGenICamCamera::kHeight);
        autoFunction("ExposureAuto", "zvExposureAuto", state.exposureAuto);
        autoFunction("GainAuto", "zvGainAuto", state.gainAuto);
        autoFunction("BalanceWhiteAuto", "zvBalanceWhiteAuto", state.balanceWhiteAuto);
        enumeration("zvDeviceSensorColorMode", {{"Monochrome", 0}, {"BayerMosaic", 1}}, 1);
        m_script.pixelFormats = {{"BayerRG8", 0x01080009}, {"Mono8", 0x01080001}};
    }

    const ScriptedGenICamCamera::Script& script() const { return m_script; }
    // The start values of the feature registers.
    std::string registers() const { return m_registers; }

private:
    void add(const std::string& name, const std::string& nodes, uint32_t value)
    {
        m_script.features.push_back(name);
        m_script.nodes += nodes;
        for (int i = 0; i < 4; ++i)
            m_registers += static_cast<char>((value >> (8 * i)) & 0xff);
    }
    std::string reg(const std::string& name) const
    {
        return "<IntReg Name=\"" + name + "Reg\"><Address>" +
               std::to_string(ScriptedGenICamCamera::kFirstFeatureRegister + m_registers.size()) +
               "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Sign>Unsigned</Sign>"
               "<Endianess>LittleEndian</Endianess></IntReg>";
    }
    void integer(const std::string& name, uint32_t value, int min, int max, int inc)
    {
        add(name,
            reg(name) + "<Integer Name=\"" + name + "\"><pValue>" + name + "Reg</pValue><Min>" + std::to_string(min) +
                "</Min><Max>" + std::to_string(max) + "</Max><Inc>" + std::to_string(inc) + "</Inc></Integer>",
            value);
    }
    void constant(const std::string& name, uint32_t value)
    {
        m_script.features.push_back(name);
        m_script.nodes += "<Integer Name=\"" + name + "\"><Value>" + std::to_string(value) + "</Value></Integer>";
    }
    void enumeration(const std::string& name, const std::vector<std::pair<std::string, uint32_t>>& entries,
                     uint32_t value)
    {
        std::string nodes = reg(name) + "<Enumeration Name=\"" + name + "\">";
        for (const auto& [entry, entryValue] : entries)
            nodes += "<EnumEntry Name=\"" + entry + "\"><Value>" + std::to_string(entryValue) + "</Value></EnumEntry>";
        add(name, nodes + "<pValue>" + name + "Reg</pValue></Enumeration>", value);
    }
    void autoFunction(const std::string& autoName, const std::string& prefix, const std::string& state)
    {
        const std::map<std::string, uint32_t> values = {{"Off", 0}, {"Once", 1}, {"Continuous", 2}};
        enumeration(autoName, {{"Off", 0}, {"Once", 1}, {"Continuous", 2}}, values.at(state));
        enumeration(prefix + "AOIMode", {{"zvFull", 0}, {"zvUser", 1}}, 0);
        integer(prefix + "OffsetX", m_state.area[0], 0, 63, 1);
        integer(prefix + "OffsetY", m_state.area[1], 0, 47, 1);
        integer(prefix + "Width", m_state.area[2], 0, 64, 1);
        integer(prefix + "Height", m_state.area[3], 0, 48, 1);
    }

    WizardAOICameraState m_state;
    ScriptedGenICamCamera::Script m_script;
    std::string m_registers;
};

class WizardAOIGenICamGuiTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        TesselinkGuiTest::SetUp();
    }
    void TearDown() override
    {
        pumpPending();
        destroyAllWindows();
        m_pFunctions.reset();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
        m_scripted.reset();
    }

    RecordingAOIWizard* openWizard(const WizardAOICameraState& state = WizardAOICameraState())
    {
        const WizardAOIScript script(state);
        m_scripted.emplace(script.script());
        m_scripted->client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, "GCDEV167",
                                          ScriptedGenICamCamera::kFirstFeatureRegister, script.registers());
        m_pFrame = createFrame();
        m_manager.emplace();
        m_pCamera = m_manager->getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
        if (m_pCamera == nullptr)
            throw std::runtime_error("no scripted GenICam camera");
        m_pCamera->interfaceLayout.write(va::dilGenICam);
        m_pCamera->open();
        m_pFunctions.emplace(m_pCamera);
        ImageCanvas* const pDisplay = TesselinkFrameTestAccess(*m_pFrame).displays().at(0);
        m_pWizard = new RecordingAOIWizard(m_pFrame, m_pCamera, pDisplay, false, &*m_pFunctions, m_log);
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
    static void edit(wxSpinCtrlDbl* pSpin, double value)
    {
        ASSERT_NE(pSpin, nullptr);
        pSpin->SetValue(value);
        ASSERT_EQ(pSpin->GetValue(), value) << "outside the control's range";
        pSpin->DoSendEvent();
    }
    static void toggle(wxCheckBox* pBox, bool checked)
    {
        ASSERT_NE(pBox, nullptr);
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

    std::optional<ScriptedGenICamCamera> m_scripted;
    std::optional<va::DeviceManager> m_manager;
    std::optional<va::FunctionInterface> m_pFunctions;
    TesselinkFrame* m_pFrame = nullptr;
    va::Device* m_pCamera = nullptr;
    RecordingAOIWizardLog m_log;
    RecordingAOIWizard* m_pWizard = nullptr;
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
        EXPECT_EQ(page(i).controlType, static_cast<int>(i < 5 ? i : (i == 5 ? 6 : 5)));
    }
    EXPECT_EQ(pNotebook->GetSelection(), 0);
    // The sensor page from the image format.
    EXPECT_EQ(page(0).pSCOffsetX->GetMax(), ScriptedGenICamCamera::kWidth - 1);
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
    ASSERT_NE(page(4).pBtnCalibrate, nullptr);
    EXPECT_TRUE(page(4).pBtnCalibrate->IsEnabled());
    EXPECT_EQ(page(4).pBtnCalibrate->GetLabel(), "Calibrate");
    // The host page takes the first user white balance setting and its area.
    const va::ImageProcessing processing(m_pCamera);
    EXPECT_EQ(processing.whiteBalance.readS(), "User1");
    EXPECT_EQ(processing.getWhiteBalanceSettings(0).wbAoiMode.readS(), "UseAoi");
}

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
    EXPECT_EQ(page(4).pBtnCalibrate->GetLabel(),
              "Host based AWB is only possible if camera based AWB is switched off!");
    EXPECT_TRUE(page(3).pCBEnable->GetValue());
}

TEST_F(WizardAOIGenICamGuiTest, CameraWhiteBalanceBoxSwitchesTheHostCalibrationAndItsGains)
{
    openWizard();
    const va::ImageProcessing processing(m_pCamera);
    const va::WhiteBalanceSettings& settings = processing.getWhiteBalanceSettings(0);
    settings.redGain.write(1.5);
    settings.greenGain.write(1.25);
    settings.blueGain.write(2.0);
    selectPage(3);
    toggle(page(3).pCBEnable, true);
    wxButton* const pHostButton = page(4).pBtnCalibrate;
    EXPECT_FALSE(pHostButton->IsEnabled());
    EXPECT_EQ(pHostButton->GetLabel(), "Host based AWB is only possible if no camera based AWB is active!");
    EXPECT_EQ(settings.redGain.read(), 1.0);
    EXPECT_EQ(settings.greenGain.read(), 1.0);
    EXPECT_EQ(settings.blueGain.read(), 1.0);
    toggle(page(3).pCBEnable, false);
    EXPECT_TRUE(pHostButton->IsEnabled());
    EXPECT_EQ(pHostButton->GetLabel(), "Calibrate");

    selectPage(4);
    click(pHostButton);
    EXPECT_EQ(processing.whiteBalanceCalibration.readS(), "Calibrate Next Frame");
}

// What a failing area write raises.
struct WizardAOIFailingWriteCase
{
    const char* name;
    bool isOutOfRange;
    const char* expected;
};

class WizardAOIFailingAreaWrite : public WizardAOIGenICamGuiTest,
                                  public ::testing::WithParamInterface<WizardAOIFailingWriteCase>
{
};

// A failing write used to leave the wizard deaf to every later change.
TEST_P(WizardAOIFailingAreaWrite, IsShownAndTheWizardGoesOnReacting)
{
    openWizard();
    m_log.isAreaWriteFailing = !GetParam().isOutOfRange;
    m_log.isAreaWriteOutOfRange = GetParam().isOutOfRange;
    selectPage(1);
    EXPECT_EQ(m_log.count("ApplyAOISettingsAEC"), 1);
    EXPECT_TRUE(m_pWizard->GetStatusText()->GetLabel().StartsWith(GetParam().expected))
        << m_pWizard->GetStatusText()->GetLabel();
    EXPECT_EQ(m_pWizard->GetStatusText()->GetForegroundColour(), wxColour(255, 0, 0));
    EXPECT_TRUE(m_pWizard->GetStatusBitmap()->GetBitmap().IsSameAs(
        *GlobalDataStorage::Instance()->GetBitmap(GlobalDataStorage::bmpWarning)));

    m_log.isAreaWriteFailing = false;
    m_log.isAreaWriteOutOfRange = false;
    edit(page(1).pSCWidth, 30);
    EXPECT_EQ(m_log.count("ApplyAOISettingsAEC"), 2);
    EXPECT_EQ(m_pWizard->GetStatusText()->GetLabel(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WizardAOIFailingAreaWrite,
    ::testing::Values(WizardAOIFailingWriteCase{"ObjectApiException", false, "Failed to apply AOI: write failed("},
                      WizardAOIFailingWriteCase{"OutOfRange", true,
                                                "Failed to apply AOI: no white balance setting(std::out_of_range)"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace wizardAOIGenICamGuiTest

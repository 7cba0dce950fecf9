// The lens control wizard on the scripted GenICam camera with the lens features below "zvLensControl": drive
// commands, drive level and iris mode as the producer's access log shows them, rows without a feature disabled, and
// OK, Cancel and the close box only hiding the dialog.
#include "WizardLensControl.h"

#include "ClippedWindows.h"
#include "ConvertedString.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "ModalDialog.h"
#include "Screenshot.h"
#include "ScriptedGenICamCamera.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "privateNetwork.h"
#include "wxSpinCtrlDbl.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "scriptedProducer/scriptedProducerControl.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <regex>
#include <string>
#include <vector>

class WizardLensControlTestAccess
{
public:
    explicit WizardLensControlTestAccess(WizardLensControl& wizard) : m_wizard(wizard) {}
    wxSlider* slider(int id)
    {
        const auto* pRow = m_wizard.rowOf(id);
        return pRow != nullptr ? pRow->pSlider : nullptr;
    }
    std::vector<wxWindow*> row(int id)
    {
        const auto* pRow = m_wizard.rowOf(id);
        return {pRow->pName, pRow->pSpin, pRow->pSlow, pRow->pSlider, pRow->pFast};
    }
    wxSpinCtrlDbl* driveLevel() { return m_wizard.m_pDriveLevel; }
    wxComboBox* irisMode() { return m_wizard.m_pIrisMode; }

private:
    WizardLensControl& m_wizard;
};

namespace wizardLensControlGuiTest {
namespace {

namespace va = Vexlor::acquire;

constexpr const char* kLensDeviceID = "GCDEV167";
constexpr uint64_t kDriveSelectorRegister = ScriptedGenICamCamera::kFirstFeatureRegister + 0x300;
constexpr uint64_t kDriveForwardRegister = ScriptedGenICamCamera::kFirstFeatureRegister + 0x304;
constexpr uint64_t kDriveBackwardRegister = ScriptedGenICamCamera::kFirstFeatureRegister + 0x308;
constexpr uint64_t kDriveDurationRegister = ScriptedGenICamCamera::kFirstFeatureRegister + 0x30C;
constexpr uint64_t kDriveLevelRegister = ScriptedGenICamCamera::kFirstFeatureRegister + 0x310;
constexpr uint64_t kIrisModeRegister = ScriptedGenICamCamera::kFirstFeatureRegister + 0x314;

struct LensOptions
{
    // The drives of zvDriveSelector; empty: no selector.
    std::vector<std::string> drives{"zvFocus", "zvZoom", "zvIris"};
    long long durationMaximum = 20000;
    bool hasDriveLevel = true;
    bool hasIrisMode = true;
    // zvDriveDuration cannot be written.
    bool isDurationReadOnly = false;
    // The device-list entry's "ReportLowLevelErrors": the port's write failures reach the caller.
    bool isReportingLowLevelErrors = false;
};

std::string lensRegister(const std::string& name, uint64_t address, const std::string& access = "RW")
{
    return "<IntReg Name=\"" + name + "\"><Address>" + std::to_string(address) +
           "</Address><Length>4</Length><AccessMode>" + access + "</AccessMode><pPort>Device</pPort><Cachable>NoCache</Cachable>"
           "<Sign>Signed</Sign><Endianess>LittleEndian</Endianess></IntReg>";
}

std::string enumeration(const std::string& name, const std::vector<std::string>& entries, const std::string& toolTip)
{
    std::string xml = "<Enumeration Name=\"" + name + "\"><ToolTip>" + toolTip + "</ToolTip>";
    for (size_t i = 0; i < entries.size(); ++i)
        xml += "<EnumEntry Name=\"" + entries[i] + "\"><Value>" + std::to_string(i) + "</Value></EnumEntry>";
    return xml + "<pValue>" + name + "Reg</pValue></Enumeration>";
}

// The lens features in a category "zvLensControl" beside the camera's, on the test's feature registers.
ScriptedGenICamCamera::Script lensScript(const LensOptions& options)
{
    ScriptedGenICamCamera::Script script;
    script.rootCategories = {"zvLensControl"};
    std::string category = "<Category Name=\"zvLensControl\">";
    std::string nodes;
    if (!options.drives.empty()) {
        category += "<pFeature>zvDriveSelector</pFeature>";
        nodes += enumeration("zvDriveSelector", options.drives, "The drive") +
                 lensRegister("zvDriveSelectorReg", kDriveSelectorRegister);
    }
    category += "<pFeature>zvDriveForward</pFeature><pFeature>zvDriveBackward</pFeature>"
                "<pFeature>zvDriveDuration</pFeature>";
    nodes += "<Command Name=\"zvDriveForward\"><pValue>zvDriveForwardReg</pValue><CommandValue>1</CommandValue>"
             "</Command>" +
             lensRegister("zvDriveForwardReg", kDriveForwardRegister) +
             "<Command Name=\"zvDriveBackward\"><pValue>zvDriveBackwardReg</pValue><CommandValue>1</CommandValue>"
             "</Command>" +
             lensRegister("zvDriveBackwardReg", kDriveBackwardRegister) +
             "<Integer Name=\"zvDriveDuration\"><pValue>zvDriveDurationReg</pValue><Min>0</Min><Max>" +
             std::to_string(options.durationMaximum) + "</Max></Integer>" +
             lensRegister("zvDriveDurationReg", kDriveDurationRegister, options.isDurationReadOnly ? "RO" : "RW");
    if (options.hasDriveLevel) {
        category += "<pFeature>zvDriveLevel</pFeature>";
        nodes += "<Integer Name=\"zvDriveLevel\"><ToolTip>The motor's drive level</ToolTip><pValue>zvDriveLevelReg"
                 "</pValue><Min>-100</Min><Max>100</Max></Integer>" +
                 lensRegister("zvDriveLevelReg", kDriveLevelRegister);
    }
    if (options.hasIrisMode) {
        category += "<pFeature>zvIrisMode</pFeature>";
        nodes += enumeration("zvIrisMode", {"zvIrisModeAuto", "zvIrisModeManual"}, "The iris mode") +
                 lensRegister("zvIrisModeReg", kIrisModeRegister);
    }
    script.nodes = category + "</Category>" + nodes;
    return script;
}

void spin(wxSpinButton* pSpin, bool isUp)
{
    wxSpinEvent event(isUp ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, pSpin->GetId());
    event.SetEventObject(pSpin);
    pSpin->ProcessWindowEvent(event);
}

class WizardLensControlGuiTest : public TesselinkGuiTest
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
        destroyAllWindows();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
        m_camera.reset();
    }

    WizardLensControl& wizard(const LensOptions& options = {})
    {
        m_camera.emplace(lensScript(options));
        m_manager.emplace();
        m_pDev = m_manager->getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
        if (m_pDev == nullptr)
            throw std::runtime_error("no camera");
        m_pDev->interfaceLayout.write(va::dilGenICam);
        if (options.isReportingLowLevelErrors)
            va::PropertyI(va::ComponentLocator(m_pDev->hDev()).findComponent("ReportLowLevelErrors")).write(1);
        m_pDev->open();
        m_pParent = new wxFrame(nullptr, wxID_ANY, "Lens control parent");
        m_pWizard = new WizardLensControl(m_pParent, "Lens Control For Device GC000167", m_pDev);
        return *m_pWizard;
    }
    WizardLensControlTestAccess access() { return WizardLensControlTestAccess(*m_pWizard); }
    wxSpinButton* spinOf(int id) { return dynamic_cast<wxSpinButton*>(m_pWizard->FindWindow(id)); }
    // The writes to the lens registers from the log position on: "S<drive>", "D<duration>", "F", "B", "L<level>",
    // "I<mode>". The driver writes a feature's current value before the first new one: of writes to one register in a
    // row only the last counts.
    std::vector<std::string> lensWrites(size_t from)
    {
        const std::vector<zv::test::AccessRecord> writes = m_camera->client().accesses("GCWritePort");
        std::vector<std::string> texts;
        for (size_t i = from; i < writes.size(); ++i) {
            const zv::test::AccessRecord& record = writes[i];
            if (record.bytes.size() != 4)
                continue;
            int32_t value = 0;
            std::memcpy(&value, record.bytes.data(), sizeof(value));
            const std::string number = std::to_string(value);
            if (record.number == kDriveSelectorRegister)
                texts.push_back("S" + number);
            else if (record.number == kDriveDurationRegister)
                texts.push_back("D" + number);
            else if (record.number == kDriveForwardRegister)
                texts.push_back("F");
            else if (record.number == kDriveBackwardRegister)
                texts.push_back("B");
            else if (record.number == kDriveLevelRegister)
                texts.push_back("L" + number);
            else if (record.number == kIrisModeRegister)
                texts.push_back("I" + number);
            else
                continue;
            if (texts.size() > 1 && texts.back() != "F" && texts.back() != "B" &&
                texts[texts.size() - 2][0] == texts.back()[0]) {
                texts.erase(texts.end() - 2);
            }
        }
        return texts;
    }
    size_t writeCount() { return m_camera->client().accesses("GCWritePort").size(); }

    std::optional<ScriptedGenICamCamera> m_camera;
    std::optional<va::DeviceManager> m_manager;
    va::Device* m_pDev = nullptr;
    wxFrame* m_pParent = nullptr;
    WizardLensControl* m_pWizard = nullptr;
};

struct DriveCase
{
    const char* name;
    int id;
    int sliderValue;
    bool isUp;
    std::vector<std::string> writes;
};
class WizardLensControlDrive : public WizardLensControlGuiTest, public ::testing::WithParamInterface<DriveCase>
{
};

// One click selects the drive and sends the slider's duration in commands of at most the maximum (20000) each.
TEST_P(WizardLensControlDrive, SelectsTheDriveAndSendsTheDurationInCommands)
{
    WizardLensControl& dialog = wizard();
    access().slider(GetParam().id)->SetValue(GetParam().sliderValue);
    const size_t before = writeCount();
    spin(spinOf(GetParam().id), GetParam().isUp);
    EXPECT_EQ(lensWrites(before), GetParam().writes);
    EXPECT_TRUE(prompt().asked().empty());
    (void)dialog;
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, WizardLensControlDrive,
    ::testing::Values(
        DriveCase{"FocusUpInThreeCommands", WizardLensControl::widFocus, 50000, true,
                  {"S0", "D20000", "F", "D20000", "F", "D10000", "F"}},
        DriveCase{"ZoomUpInTwoEqualCommands", WizardLensControl::widZoom, 40000, true, {"S1", "D20000", "F", "D20000", "F"}},
        DriveCase{"IrisDownBackward", WizardLensControl::widIris, 300, false, {"S2", "D300", "B"}},
        DriveCase{"SliderAtZeroOnlySelects", WizardLensControl::widFocus, 0, true, {"S0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A drive step that fails ends the click with its message; no command is sent.
TEST_F(WizardLensControlGuiTest, AFailingStepEndsTheClickWithItsMessage)
{
    LensOptions options;
    options.isDurationReadOnly = true;
    wizard(options);
    access().slider(WizardLensControl::widFocus)->SetValue(50000);
    const size_t before = writeCount();
    prompt().expectMessage(wxOK, "Failed to apply motor movement(Error: ");
    spin(spinOf(WizardLensControl::widFocus), true);
    const std::vector<std::string> writes = lensWrites(before);
    EXPECT_EQ(std::count(writes.begin(), writes.end(), "F"), 0) << ::testing::PrintToString(writes);
}

// A write that fails after the first command was sent ends the click with its message: the remaining commands are
// not sent. The driver reports the port's failures only when the device list asks it to. (A command's own result
// is not looked at: a motor may take longer than the driver waits for the command to be done.)
TEST_F(WizardLensControlGuiTest, AFailingWriteAfterTheFirstCommandSendsNoFurtherCommands)
{
    LensOptions options;
    options.isReportingLowLevelErrors = true;
    wizard(options);
    access().slider(WizardLensControl::widFocus)->SetValue(50000);
    // Two clicks without failures: the second shows at which of its port writes the second duration goes (the first
    // click also writes values the driver had not written before).
    spin(spinOf(WizardLensControl::widFocus), true);
    const size_t dryRun = writeCount();
    spin(spinOf(WizardLensControl::widFocus), true);
    ASSERT_EQ(lensWrites(dryRun), (std::vector<std::string>{"S0", "D20000", "F", "D20000", "F", "D10000", "F"}));
    ASSERT_TRUE(prompt().asked().empty());
    const std::vector<zv::test::AccessRecord> writes = m_camera->client().accesses("GCWritePort");
    size_t secondDuration = 0;
    for (size_t i = dryRun, durations = 0; i < writes.size() && secondDuration == 0; ++i)
        if (writes[i].number == kDriveDurationRegister && ++durations == 2)
            secondDuration = i - dryRun + 1;
    ASSERT_GT(secondDuration, 0u);

    // The same click again, the second duration's write failing and every write after it (the driver tries again).
    for (size_t call = secondDuration; call <= writes.size() - dryRun + 8; ++call)
        m_camera->client().injectError("GCWritePort", static_cast<uint32_t>(call), GC_ERR_IO);
    const size_t before = writeCount();
    prompt().expectMessage(wxOK, "Failed to apply motor movement(Error: ");
    spin(spinOf(WizardLensControl::widFocus), true);
    m_camera->client().injectError("GCWritePort", 0, GC_ERR_SUCCESS);
    // The log holds every attempt, the failing ones too.
    EXPECT_EQ(lensWrites(before), (std::vector<std::string>{"S0", "D20000", "F", "D20000"}));
    EXPECT_EQ(prompt().asked().size(), 1u);
}

// A duration maximum below 1 could never end the split: the message, and no command.
TEST_F(WizardLensControlGuiTest, ADurationMaximumBelowOneSendsNoCommand)
{
    LensOptions options;
    options.durationMaximum = 0;
    wizard(options);
    access().slider(WizardLensControl::widZoom)->SetValue(1000);
    const size_t before = writeCount();
    prompt().expectMessage(wxOK, "Failed to apply motor movement(Error: invalid 'zvDriveDuration' maximum(0))");
    spin(spinOf(WizardLensControl::widZoom), true);
    EXPECT_EQ(lensWrites(before), std::vector<std::string>{"S1"});
}

struct ControlsCase
{
    const char* name;
    LensOptions options;
    std::vector<bool> rowsEnabled;
};
class WizardLensControlRows : public WizardLensControlGuiTest, public ::testing::WithParamInterface<ControlsCase>
{
};

// A row is enabled exactly when its drive is in the selector's dictionary; without drive level or iris mode their
// controls are disabled (the drive level at -10..10 and 1, the iris mode empty and without tool tip).
TEST_P(WizardLensControlRows, FollowTheDevicesFeatures)
{
    wizard(GetParam().options);
    const int ids[] = {WizardLensControl::widFocus, WizardLensControl::widZoom, WizardLensControl::widIris};
    for (int i = 0; i < 3; ++i)
        for (wxWindow* pWindow : access().row(ids[i]))
            EXPECT_EQ(pWindow->IsEnabled(), GetParam().rowsEnabled[static_cast<size_t>(i)]) << "row " << i;
    wxSpinCtrlDbl* const pLevel = access().driveLevel();
    wxComboBox* const pIris = access().irisMode();
    if (GetParam().options.hasDriveLevel) {
        EXPECT_TRUE(pLevel->IsEnabled());
        EXPECT_EQ(pLevel->GetToolTipText(), "The motor's drive level");
    } else {
        EXPECT_FALSE(pLevel->IsEnabled());
        EXPECT_EQ(pLevel->GetMin(), -10.0);
        EXPECT_EQ(pLevel->GetMax(), 10.0);
        EXPECT_EQ(pLevel->GetValue(), 1.0);
    }
    if (GetParam().options.hasIrisMode) {
        EXPECT_TRUE(pIris->IsEnabled());
        EXPECT_EQ(pIris->GetCount(), 2u);
        EXPECT_EQ(pIris->GetValue(), "zvIrisModeAuto");
    } else {
        EXPECT_FALSE(pIris->IsEnabled());
        EXPECT_EQ(pIris->GetCount(), 0u);
        EXPECT_EQ(pIris->GetValue(), "");
        EXPECT_EQ(pIris->GetToolTipText(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, WizardLensControlRows,
    ::testing::Values(ControlsCase{"AllFeatures", LensOptions{}, {true, true, true}},
                      ControlsCase{"NoZoom", LensOptions{{"zvFocus", "zvIris"}, 20000, true, true}, {true, false, true}},
                      ControlsCase{"NoSelector", LensOptions{{}, 20000, true, true}, {false, false, false}},
                      ControlsCase{"NoDriveLevelNorIrisMode", LensOptions{{"zvFocus", "zvZoom", "zvIris"}, 20000, false,
                                                                          false},
                                   {true, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// The drive level is written truncated toward zero; a chosen iris mode is written as its text.
TEST_F(WizardLensControlGuiTest, DriveLevelAndIrisModeAreWrittenAtOnce)
{
    wizard();
    const size_t before = writeCount();
    wxSpinCtrlDbl* const pLevel = access().driveLevel();
    pLevel->SetValue(12.7);
    wxSpinEvent level(wxEVT_SPINCTRL, pLevel->GetId());
    level.SetEventObject(pLevel);
    pLevel->ProcessWindowEvent(level);
    wxComboBox* const pIris = access().irisMode();
    pIris->SetSelection(1);
    wxCommandEvent text(wxEVT_TEXT, pIris->GetId());
    text.SetEventObject(pIris);
    pIris->ProcessWindowEvent(text);
    EXPECT_EQ(lensWrites(before), (std::vector<std::string>{"L12", "I1"}));
}

struct HideCase
{
    const char* name;
    int button;
};
class WizardLensControlHide : public WizardLensControlGuiTest, public ::testing::WithParamInterface<HideCase>
{
};

// OK, Cancel and the close box hide the dialog and keep it (the close is vetoed); shown again it is as left.
TEST_P(WizardLensControlHide, HidesAndKeepsTheDialog)
{
    WizardLensControl& dialog = wizard();
    access().slider(WizardLensControl::widIris)->SetValue(1234);
    dialog.Show(true);
    showAndPaint(&dialog);
    if (GetParam().button != 0)
        clickButton(dialog.FindWindow(GetParam().button));
    else
        requestClose(&dialog);
    ASSERT_TRUE(pumpUntil([&] { return !dialog.IsShown(); }));
    pumpPending();
    EXPECT_FALSE(dialog.IsBeingDeleted());
    EXPECT_NE(wxWindow::FindWindowById(WizardLensControl::widDialog, m_pParent), nullptr);
    dialog.Show(true);
    EXPECT_EQ(access().slider(WizardLensControl::widIris)->GetValue(), 1234);
}

INSTANTIATE_TEST_SUITE_P(Ends, WizardLensControlHide,
                         ::testing::Values(HideCase{"Ok", OkAndCancelDlg::widBtnOk},
                                           HideCase{"Cancel", OkAndCancelDlg::widBtnCancel}, HideCase{"CloseBox", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The three drive rows, the drive level and the iris mode lie inside the window, none clipped.
TEST_F(WizardLensControlGuiTest, EveryControlIsInsideTheWindow)
{
    WizardLensControl& dialog = wizard();
    dialog.Show(true);
    showAndPaint(&dialog);
    takeScreenshot(&dialog, "lens_control");
    EXPECT_EQ(clippedWindows(&dialog), std::vector<std::string>{});
}

// The frame's command: one wizard per device, titled with its serial, shown again on the next command; a device
// without the lens features (the simulated camera, not in the GenICam layout) gets the creation failure in the log
// and no wizard.
TEST_F(WizardLensControlGuiTest, TheFrameMakesOneWizardPerDeviceAndLogsWhyItCouldNot)
{
    m_camera.emplace(lensScript(LensOptions{}));
    TesselinkFrame* const pFrame = createFrame();
    TesselinkFrameTestAccess access(*pFrame);
    DevicePropertyHandler& handler = access.devicePropertyHandler();
    handler.SetActiveDevice("VD000001");
    handler.OpenDriver("VD000001", pFrame, 1);
    access.logWindow()->Clear();
    pFrame->Wizard_LensControl();
    EXPECT_TRUE(std::regex_match(access.logWindow()->GetValue().ToStdString(),
                                 std::regex(R"(Wizard_LensControl\(\d+\): Internal error: .+\(.+\) while trying to )"
                                            R"(create a lens control wizard for device 'VD000001'\.\n)")))
        << access.logWindow()->GetValue();
    EXPECT_EQ(wxWindow::FindWindowById(WizardLensControl::widDialog, pFrame), nullptr);
    handler.CloseDriver("VD000001");

    va::DeviceManager manager;
    va::Device* const pListed = manager.getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
    ASSERT_NE(pListed, nullptr);
    const wxString serial = ConvertedString(pListed->serial.readS());
    handler.SetActiveDevice(serial);
    va::Device* const pScripted = handler.GetActiveDevice(nullptr, nullptr, nullptr);
    ASSERT_NE(pScripted, nullptr);
    ASSERT_EQ(ConvertedString(pScripted->serial.readS()), serial);
    pScripted->interfaceLayout.write(va::dilGenICam);
    handler.OpenDriver(serial, pFrame, 1);
    pFrame->Wizard_LensControl();
    auto* pWizard = dynamic_cast<WizardLensControl*>(wxWindow::FindWindowById(WizardLensControl::widDialog, pFrame));
    ASSERT_NE(pWizard, nullptr);
    EXPECT_EQ(pWizard->GetTitle(), "Lens Control For Device " + serial);
    EXPECT_TRUE(pWizard->IsShown());
    pWizard->Show(false);
    pFrame->Wizard_LensControl();
    EXPECT_EQ(wxWindow::FindWindowById(WizardLensControl::widDialog, pFrame), pWizard) << "the same instance";
    EXPECT_TRUE(pWizard->IsShown());
    handler.CloseDriver(serial);
}

} // namespace
} // namespace wizardLensControlGuiTest

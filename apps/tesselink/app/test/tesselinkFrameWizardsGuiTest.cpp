// How the frame starts its wizards: the wizard tool's choice, the AOI, LUT and sequencer launchers with what they
// save and change first, and the file access wizard's file list, downloads and uploads. On the simulated camera for
// the device-specific layout and on the scripted GenICam camera with sequencer, binning, decimation, multi-area,
// chunk and look-up table features and the file device of the scripted producer.
#include "CaptureThread.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "ImageCanvas.h"
#include "ModalDialog.h"
#include "OkAndCancelDlg.h"
#include "Screenshot.h"
#include "ScriptedGenICamCamera.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "WizardAOI.h"
#include "WizardAOIDeviceSpecific.h"
#include "WizardAOIGenICam.h"
#include "WizardLUTControl.h"
#include "WizardQuickSetupDeviceSpecific.h"
#include "WizardQuickSetupGenICam.h"
#include "WizardSequencerControl.h"
#include "privateNetwork.h"
#include "vexlorTestEnvironment.h"

#include "../../featurewizards/test/WizardSequencerTestDevice.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"
#include "Vexlor_CPP/Vexlor_riruvur_GenICam_FileStream.h"
#include "scriptedProducer/scriptedProducerControl.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/progdlg.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace frameWizardsGuiTest {
namespace {

namespace va = Vexlor::acquire;
namespace tc = vexlortest::tc;
namespace ws = wizardsequencertest;

// The GenICam features the launchers write, on registers of their own outside the sequencer's sets.
constexpr uint64_t kLaunchRegisters = 0xE000;
constexpr size_t kLaunchRegisterBytes = 0x100;
constexpr uint64_t kBinningHorizontalRegister = kLaunchRegisters + 0x40;
constexpr uint64_t kBinningVerticalRegister = kLaunchRegisters + 0x44;
constexpr uint64_t kDecimationHorizontalRegister = kLaunchRegisters + 0x48;
constexpr uint64_t kMultiAreaModeRegister = kLaunchRegisters + 0x50;
constexpr uint64_t kChunkModeActiveRegister = kLaunchRegisters + 0x60;
constexpr uint64_t kChunkSelectorRegister = kLaunchRegisters + 0x64;
// One enable per ChunkSelector entry.
constexpr uint64_t kChunkEnableTable = kLaunchRegisters + 0x70;
constexpr uint64_t kLUTRegisters = kLaunchRegisters + 0x80;
const std::vector<std::string> kChunkEntries = {"Image", "SequencerSetActive", "ExposureTime"};
constexpr const char* kFPGA = "FPGA";

std::string wizardsRegister(const std::string& name, uint64_t address, const std::string& access = "RW",
                            const std::string& indexes = "")
{
    return ws::sequencerRegister(name, address, access, indexes);
}

// The sequencer camera with the sensor size, the offsets, binning (BinningVertical read-only), DecimationHorizontal (no
// DecimationVertical), zvMultiAreaMode, the chunk features, LUTEnable, LUTIndex and LUTValue without LUTSelector, and
// the file device.
ScriptedGenICamCamera::Script launchScript()
{
    ScriptedGenICamCamera::Script script = ws::sequencerScript();
    const auto feature = [&](const std::string& name, const std::string& xml) {
        script.features.push_back(name);
        script.nodes += xml;
    };
    // Streamable: a stored setting holds them.
    const auto integer = [&](const std::string& name, uint64_t address, const std::string& access, int max) {
        feature(name, wizardsRegister(name + "Reg", address, access) + "<Integer Name=\"" + name +
                          "\"><Streamable>Yes</Streamable><pValue>" + name + "Reg</pValue><Min>0</Min><Max>" +
                          std::to_string(max) + "</Max></Integer>");
    };
    const auto boolean = [&](const std::string& name, const std::string& registerName) {
        return "<Boolean Name=\"" + name + "\"><pValue>" + registerName +
               "</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>";
    };
    // The AOI wizard reads the sensor's size.
    for (const char* pName : {"SensorWidth", "WidthMax"})
        feature(pName, std::string("<Integer Name=\"") + pName + "\"><Value>" +
                           std::to_string(ScriptedGenICamCamera::kWidth) + "</Value></Integer>");
    for (const char* pName : {"SensorHeight", "HeightMax"})
        feature(pName, std::string("<Integer Name=\"") + pName + "\"><Value>" +
                           std::to_string(ScriptedGenICamCamera::kHeight) + "</Value></Integer>");
    integer("OffsetX", kLaunchRegisters + 0x90, "RW", 63);
    integer("OffsetY", kLaunchRegisters + 0x94, "RW", 47);
    integer("BinningHorizontal", kBinningHorizontalRegister, "RW", 4);
    integer("BinningVertical", kBinningVerticalRegister, "RO", 4);
    integer("DecimationHorizontal", kDecimationHorizontalRegister, "RW", 4);
    feature("zvMultiAreaMode",
            wizardsRegister("zvMultiAreaModeReg", kMultiAreaModeRegister) +
                ws::sequencerEnumeration("zvMultiAreaMode", {"zvOff", "zvOn"}, "zvMultiAreaModeReg"));
    feature("ChunkModeActive", wizardsRegister("ChunkModeActiveReg", kChunkModeActiveRegister) +
                                   boolean("ChunkModeActive", "ChunkModeActiveReg"));
    feature("ChunkSelector", wizardsRegister("ChunkSelectorReg", kChunkSelectorRegister) +
                                 ws::sequencerEnumeration("ChunkSelector", kChunkEntries, "ChunkSelectorReg"));
    feature("ChunkEnable", wizardsRegister("ChunkEnableReg", kChunkEnableTable, "RW",
                                           "<pIndex Offset=\"4\">ChunkSelectorReg</pIndex>") +
                               boolean("ChunkEnable", "ChunkEnableReg"));
    feature("LUTEnable", wizardsRegister("LUTEnableReg", kLUTRegisters) + boolean("LUTEnable", "LUTEnableReg"));
    integer("LUTIndex", kLUTRegisters + 4, "RW", 255);
    integer("LUTValue", kLUTRegisters + 8, "RW", 4095);
    script.isFileDevice = true;
    for (const std::string& name : zv::test::CScriptedProducerClient::fileDeviceFeatures())
        script.features.push_back(name);
    script.nodes += zv::test::CScriptedProducerClient::fileDeviceXml();
    return script;
}

// The bytes 0, 1, 2, … 250, 0, 1, … of a file of that size.
std::string patternBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// The prompt of the test with one more look at each message box as it comes.
class WatchedPrompt : public ScriptedUserPrompt
{
public:
    int message(const wxString& text, const wxString& caption, long style, wxWindow* pParent) override
    {
        if (onMessage)
            onMessage(text);
        return ScriptedUserPrompt::message(text, caption, style, pParent);
    }
    std::function<void(const wxString&)> onMessage;
};

// The gauge at rect in the image: its left quarter filled (blue), its right quarter not.
bool isGaugeHalfFilled(const wxImage& image, const wxRect& rect)
{
    const int y = rect.GetTop() + rect.GetHeight() / 2;
    const auto pixel = [&](int x) { return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)); };
    const wxColour filled = pixel(rect.GetLeft() + rect.GetWidth() / 4);
    const wxColour empty = pixel(rect.GetLeft() + rect.GetWidth() * 3 / 4);
    return filled.Blue() > filled.Red() + 60 && std::abs(empty.Blue() - empty.Red()) < 30;
}

// One progress step as the file access wizard showed it.
struct ProgressStep
{
    int range = 0;
    int value = 0;
    wxString text;
};

class FrameWizards : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        beforeFrame();
        m_pFrame = createFrame();
        m_pFrame->SetSize(1200, 900);
        showAndPaint(m_pFrame);
        access().logWindow()->Clear();
    }
    void TearDown() override
    {
        if (m_pFrame != nullptr && !m_serial.empty()) {
            access().closeDevice(m_serial);
        }
        destroyAllWindows();
        TesselinkGuiTest::TearDown();
        afterFrame();
    }
    virtual void beforeFrame() {}
    virtual void afterFrame() {}
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    wxString logText() { return access().logWindow()->GetValue(); }
    // Makes the device of serial (a pattern for the scripted camera) the frame's open, active device.
    va::Device* activate(const std::string& serial, bool isGenICam)
    {
        DevicePropertyHandler& handler = access().devicePropertyHandler();
        va::DeviceManager manager;
        va::Device* pDev = manager.getDevice(va::dmdsmSerial, serial);
        if (pDev == nullptr)
            return nullptr;
        if (isGenICam)
            pDev->interfaceLayout.write(va::dilGenICam);
        m_serial = wxString(pDev->serial.read());
        handler.SetActiveDevice(m_serial);
        handler.OpenDriver(m_serial, m_pFrame, 1);
        return handler.GetActiveDevice(&m_pFunctions, nullptr, nullptr);
    }
    void command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_pFrame->ProcessWindowEvent(event);
    }
    CaptureThread* captureThread()
    {
        CaptureThread* pThread = nullptr;
        access().devicePropertyHandler().GetActiveDevice(nullptr, nullptr, &pThread);
        return pThread;
    }
    bool isLive()
    {
        CaptureThread* const pThread = captureThread();
        return pThread != nullptr && pThread->GetLiveMode();
    }

    TesselinkFrame* m_pFrame = nullptr;
    wxString m_serial;
    va::FunctionInterface* m_pFunctions = nullptr;
};

// ---- The simulated camera

// The wizard tool: none (7) and the quick setup (9) do nothing, file access (2) asks for the operation first and
// does nothing when cancelled, "Upload" starts the upload, which a device-specific layout cannot serve; 8 is the
// white balance, which writes the gains it measured.
TEST_F(FrameWizards, TheWizardToolOpensTheSelectedWizard)
{
    va::Device* const pDev = activate(vexlortest::kCameraSerial, false);
    ASSERT_NE(pDev, nullptr);
    const size_t windowCount = wxTopLevelWindows.GetCount();
    for (const TWizardIDs id : {wiNone, wiQuickSetup}) {
        access().currentWizard() = id;
        command(miWizard_Open);
        EXPECT_EQ(logText().ToStdString(), "") << id;
        EXPECT_EQ(wxTopLevelWindows.GetCount(), windowCount) << id;
        EXPECT_TRUE(m_pFunctions->getSettingStack().empty()) << id;
    }

    access().currentWizard() = wiFileAccessControl;
    prompt().expectChoice(-1, "Please select which file operation you want to execute");
    command(miWizard_Open);
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked()[0].caption, "File Access Control");
    EXPECT_EQ(prompt().asked()[0].choices, wxArrayString(2, std::vector<wxString>{"Upload", "Download"}.data()));
    EXPECT_EQ(logText().ToStdString(), "");
    prompt().expectChoice(0, "Please select which file operation you want to execute");
    command(miWizard_Open);
    EXPECT_TRUE(std::regex_match(logText().ToStdString(),
                                 std::regex(R"(Wizard_FileAccessControl\(\d+\): Internal error: .+\(.+\) while trying )"
                                            R"(to deal with file data on device 'VD000001'\.\n)")))
        << logText().ToStdString();

    access().logWindow()->Clear();
    va::Property(va::DeviceComponentLocator(pDev, va::dmltSetting, "Base").findComponent("TestMode"))
        .writeS("BayerWhiteBalanceTestImage");
    const va::ImageProcessing processing(pDev, "Base");
    const va::WhiteBalanceSettings& userSet = processing.getWhiteBalanceSettings(0);
    // Measured on the image's lower right quarter, which is not grey.
    userSet.wbAoiMode.write(va::amUseAoi);
    userSet.aoiStartX.write(320);
    userSet.aoiStartY.write(240);
    userSet.aoiWidth.write(320);
    userSet.aoiHeight.write(240);
    userSet.redGain.write(3.0);
    userSet.blueGain.write(3.0);
    access().currentWizard() = wiPseudoHighQualityWhiteBalance;
    command(miWizard_Open);
    EXPECT_EQ(logText().ToStdString(), "");
    EXPECT_NE(userSet.redGain.read(), 3.0);
    EXPECT_NE(userSet.blueGain.read(), 3.0);
}

// The AOI wizard of the device-specific layout: the frame's setting on the stack, the wizard's layout, the
// time-out pop-up pending; its Cancel gives the setting and the live state back.
TEST_F(FrameWizards, TheAOIWizardOfTheDeviceSpecificLayout)
{
    va::Device* const pDev = activate(vexlortest::kCameraSerial, false);
    ASSERT_NE(pDev, nullptr);
    m_pFrame->EnsureAcquisitionState(true);
    ASSERT_TRUE(isLive());
    command(miWizards_AOI);
    WizardAOI* const pWizard = m_pFrame->GetWizardAOI();
    ASSERT_NE(dynamic_cast<WizardAOIDeviceSpecific*>(pWizard), nullptr);
    EXPECT_EQ(pWizard->GetTitle(), "AOI Setup For Device VD000001");
    EXPECT_TRUE(pWizard->IsShown());
    EXPECT_EQ(m_pFunctions->getSettingStack().size(), 1u);
    EXPECT_TRUE(m_pFrame->IsWizardTimeoutHintPending());
    EXPECT_EQ(m_pFrame->GetMenuBar(), nullptr);
    EXPECT_EQ(access().displays().size(), 1u);

    clickButton(pWizard->FindWindow(OkAndCancelDlg::widBtnCancel));
    pumpUntil([&] { return m_pFrame->GetWizardAOI() == nullptr; });
    EXPECT_EQ(m_pFrame->GetWizardAOI(), nullptr);
    EXPECT_TRUE(m_pFunctions->getSettingStack().empty());
    EXPECT_TRUE(isLive()) << "the live state from before the wizard";
    EXPECT_NE(m_pFrame->GetMenuBar(), nullptr);
    EXPECT_EQ(logText().ToStdString(), "");
}

// The quick setup command opens the device-specific quick setup wizard with live acquisition on, its tool pressed
// and the setting pushed; its Cancel gives the setting back. The multi AOI command reaches its launcher, which this
// layout cannot serve; the lens control and multi-core commands have no window to open yet.
TEST_F(FrameWizards, TheOtherWizardCommandsReachTheirLaunchers)
{
    va::Device* const pDev = activate(vexlortest::kCameraSerial, false);
    ASSERT_NE(pDev, nullptr);
    // The classic camera's features the quick setup wizard programs, which the simulated camera lacks.
    const va::DeviceComponentLocator base(pDev, va::dmltSetting, "Base");
    va::Property(base.findComponent("Camera/FrameDelay_us")).writeS("0");
    const auto hCamera = static_cast<HOBJ>(base.findComponent("Camera"));
    const auto integer = [](HOBJ hList, const char* pName, int value, int max) {
        const HOBJ hProperty = vexlortest::addProperty(hList, pName, tc::kTypeInt32);
        tc::writeInt32(hProperty, 0, tc::kLimitMinimum);
        tc::writeInt32(hProperty, max, tc::kLimitMaximum);
        tc::writeInt32(hProperty, value);
    };
    const auto enumeration = [](HOBJ hList, const char* pName,
                                const std::vector<std::pair<const char*, int>>& entries) {
        const HOBJ hProperty = vexlortest::addProperty(hList, pName, tc::kTypeInt32);
        for (const auto& [text, value] : entries)
            tc::addTranslation(hProperty, text, value);
        tc::writeInt32(hProperty, entries.front().second);
    };
    integer(hCamera, "Expose_us", 20000, 10000000);
    enumeration(hCamera, "ExposeMode", {{"Standard", 0}, {"Overlapped", 1}});
    enumeration(hCamera, "AutoExposeControl", {{"Off", 0}, {"On", 1}});
    enumeration(hCamera, "AutoGainControl", {{"Off", 0}, {"On", 1}});
    tc::writeDouble(vexlortest::addProperty(hCamera, "Offset_pc", tc::kTypeDouble), 0.0);
    enumeration(hCamera, "PixelClock_KHz", {{"40000", 40}, {"27000", 27}, {"66000", 66}});
    enumeration(hCamera, "OffsetAutoCalibration", {{"Off", 0}, {"On", 1}});
    const HOBJ hAutoControl = vexlortest::addList(hCamera, "AutoControlParameters");
    enumeration(hAutoControl, "AoiMode", {{"User", 1}, {"Full", 0}});
    integer(hAutoControl, "DesiredAverageGreyValue", 50, 255);
    integer(hAutoControl, "ExposeUpperLimit_us", 100000, 10000000);
    command(miWizards_QuickSetup);
    WizardQuickSetup* const pQuickSetup = m_pFrame->GetQuickSetupWizard();
    ASSERT_NE(dynamic_cast<WizardQuickSetupDeviceSpecific*>(pQuickSetup), nullptr) << logText();
    EXPECT_EQ(pQuickSetup->GetTitle(),
              wxString::Format("Quick Setup [%s - VD000001] (DeviceSpecific)", wxString(pDev->product.read())));
    EXPECT_TRUE(pQuickSetup->IsShown());
    EXPECT_TRUE(access().upperToolBar()->GetToolState(miWizards_QuickSetup));
    EXPECT_TRUE(m_pFrame->IsWizardTimeoutHintPending());
    EXPECT_EQ(m_pFunctions->getSettingStack().size(), 1u);
    EXPECT_TRUE(isLive());
    clickButton(pQuickSetup->FindWindow(OkAndCancelDlg::widBtnCancel));
    pumpUntil([&] { return m_pFrame->GetQuickSetupWizard() == nullptr; });
    EXPECT_EQ(m_pFrame->GetQuickSetupWizard(), nullptr);
    EXPECT_TRUE(m_pFunctions->getSettingStack().empty());

    const size_t windowCount = wxTopLevelWindows.GetCount();
    access().logWindow()->Clear();
    // The simulated camera has no lens nor GenICam data stream features: neither wizard can be made.
    command(miWizards_LensControl);
    command(miWizards_MultiCoreAcquisition);
    EXPECT_EQ(wxTopLevelWindows.GetCount(), windowCount);
    EXPECT_TRUE(std::regex_match(logText().ToStdString(),
                                 std::regex(R"(Wizard_LensControl\(\d+\): Internal error: .+\(.+\) while trying to )"
                                            R"(create a lens control wizard for device 'VD000001'\.\n)"
                                            R"(Wizard_MultiCoreAcquisition\(\d+\): Internal error: .+\(.+\) while )"
                                            R"(trying to set up the multi-core acquisition optimizer on device )"
                                            R"('VD000001'\.\n)")))
        << logText().ToStdString();
    access().logWindow()->Clear();
    command(miWizards_MultiAOI);
    EXPECT_EQ(m_pFrame->GetWizardMultiAOI(), nullptr);
    EXPECT_TRUE(std::regex_match(logText().ToStdString(),
                                 std::regex(R"(Wizard_MultiAOI\(\d+\): Internal error: .+\(.+\) while trying to deal )"
                                            R"(with the multi AOI feature of device 'VD000001'\.\n)")))
        << logText().ToStdString();
}

// ---- The scripted GenICam camera

class FrameWizardsGenICam : public FrameWizards
{
protected:
    void SetUp() override
    {
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        FrameWizards::SetUp();
        m_pDev = activate(std::string(ScriptedGenICamCamera::kSerial) + "*", true);
        ASSERT_NE(m_pDev, nullptr);
    }
    // The camera's description.
    virtual ScriptedGenICamCamera::Script script() { return launchScript(); }
    void beforeFrame() override
    {
        m_camera.emplace(script());
        m_camera->client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, ws::kDeviceID, kLaunchRegisters,
                                        std::string(kLaunchRegisterBytes, '\0'));
        // Binning and decimation 2, the sequencer and the multi-area mode on.
        for (const uint64_t address :
             {kBinningHorizontalRegister, kBinningVerticalRegister, kDecimationHorizontalRegister})
            setRegister(address, 2);
        setRegister(ws::kSequencerModeRegister, 1);
        setRegister(kMultiAreaModeRegister, 1);
    }
    void afterFrame() override { m_camera.reset(); }
    void setRegister(uint64_t address, uint32_t value)
    {
        m_camera->client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, ws::kDeviceID, address,
                                        ws::sequencerLittleEndian32(value));
    }
    uint32_t deviceRegister(uint64_t address) { return ws::sequencerRegisterValue(*m_camera, address); }
    std::string deviceFile(const char* pName) { return m_camera->client().deviceFile(ws::kDeviceID, pName); }
    // Writes bytes into the device file through the object API.
    void putDeviceFile(const char* pName, const std::string& bytes)
    {
        va::GenICam::ODevFileStreamBase<> stream;
        stream.open(m_pDev, pName, std::ios_base::out | std::ios_base::trunc);
        ASSERT_TRUE(stream.good());
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        stream.close();
        ASSERT_TRUE(stream.good());
    }
    // A local file of the test's home with these bytes.
    wxString localFile(const char* pName, const std::string& bytes)
    {
        const wxString path = wxString(homeFolder()) + "/" + pName;
        wxFFile file(path, "wb");
        file.Write(bytes.data(), bytes.size());
        file.Close();
        return path;
    }
    static std::string fileBytes(const wxString& path)
    {
        wxFFile file(path, "rb");
        std::string bytes(static_cast<size_t>(file.Length()), '\0');
        file.Read(bytes.data(), bytes.size());
        return bytes;
    }

    std::optional<ScriptedGenICamCamera> m_camera;
    va::Device* m_pDev = nullptr;
};

// The GenICam AOI wizard: "Continuous" chosen, the sequencer off, binning and decimation 1 where they can be written;
// the read-only BinningVertical and the missing DecimationVertical are left alone without a message.
TEST_F(FrameWizardsGenICam, TheAOIWizardStartsFromANeutralGeometry)
{
    access().acquisitionModeCombo()->SetValue("SingleFrame");
    command(miWizards_AOI);
    WizardAOI* const pWizard = m_pFrame->GetWizardAOI();
    ASSERT_NE(dynamic_cast<WizardAOIGenICam*>(pWizard), nullptr) << logText();
    EXPECT_EQ(pWizard->GetTitle(), "AOI Setup For Device " + m_serial);
    EXPECT_EQ(access().acquisitionModeCombo()->GetValue(), "Continuous");
    EXPECT_EQ(deviceRegister(ws::kSequencerModeRegister), 0u);
    EXPECT_EQ(deviceRegister(kBinningHorizontalRegister), 1u);
    EXPECT_EQ(deviceRegister(kDecimationHorizontalRegister), 1u);
    EXPECT_EQ(deviceRegister(kBinningVerticalRegister), 2u);
    EXPECT_TRUE(m_pFrame->IsWizardTimeoutHintPending());
    EXPECT_EQ(logText().ToStdString(), "");
    clickButton(pWizard->FindWindow(OkAndCancelDlg::widBtnCancel));
    pumpUntil([&] { return m_pFrame->GetWizardAOI() == nullptr; });
    EXPECT_TRUE(m_pFunctions->getSettingStack().empty());
}

// The GenICam quick setup wizard: made for the layout, the sequencer switched off after it was made.
TEST_F(FrameWizardsGenICam, TheQuickSetupWizardOfTheGenICamLayout)
{
    command(miWizards_QuickSetup);
    WizardQuickSetup* const pWizard = m_pFrame->GetQuickSetupWizard();
    ASSERT_NE(dynamic_cast<WizardQuickSetupGenICam*>(pWizard), nullptr) << logText();
    EXPECT_TRUE(pWizard->GetTitle().EndsWith(" - " + m_serial + "] (GenICam)")) << pWizard->GetTitle();
    EXPECT_EQ(deviceRegister(ws::kSequencerModeRegister), 0u);
    EXPECT_EQ(m_pFunctions->getSettingStack().size(), 1u);
    EXPECT_TRUE(isLive());
    clickButton(pWizard->FindWindow(OkAndCancelDlg::widBtnCancel));
    pumpUntil([&] { return m_pFrame->GetQuickSetupWizard() == nullptr; });
    EXPECT_TRUE(m_pFunctions->getSettingStack().empty());
}

// Without LUTSelector the wizard has the one name "LUT-0"; the second launch shows the same dialog again.
TEST_F(FrameWizardsGenICam, TheLUTWizardIsMadeOnceWithItsPlaceholderName)
{
    command(miWizards_LUTControl);
    WizardLUTControl* const pWizard = access().wizardLUTControl();
    ASSERT_NE(pWizard, nullptr);
    EXPECT_EQ(pWizard->GetTitle(), "LUT Control For Device " + m_serial);
    EXPECT_TRUE(pWizard->IsShown());
    std::vector<wxArrayString> comboTexts;
    const std::function<void(wxWindow*)> collect = [&](wxWindow* pWindow) {
        if (const auto* pCombo = dynamic_cast<wxComboBox*>(pWindow))
            comboTexts.push_back(pCombo->GetStrings());
        for (wxWindow* pChild : pWindow->GetChildren())
            collect(pChild);
    };
    collect(pWizard);
    EXPECT_NE(std::find(comboTexts.begin(), comboTexts.end(), wxArrayString(1, std::vector<wxString>{"LUT-0"}.data())),
              comboTexts.end());
    pWizard->Hide();
    command(miWizards_LUTControl);
    EXPECT_EQ(access().wizardLUTControl(), pWizard);
    EXPECT_TRUE(pWizard->IsShown());
    EXPECT_EQ(logText().ToStdString(), "");
}

// The sequencer wizard ended with the button of buttonId, with displayCount displays.
struct SequencerEndCase
{
    const char* name;
    int buttonId;
    int displayCount;
    bool wasLive;
    bool isLiveAfterwards;
};
class FrameWizardsSequencer : public FrameWizardsGenICam, public ::testing::WithParamInterface<SequencerEndCase>
{
};

TEST_P(FrameWizardsSequencer, EndsAsItsButtonSays)
{
    const SequencerEndCase& param = GetParam();
    m_pFrame->SetDisplayWindowCount(static_cast<unsigned int>(param.displayCount), 1);
    m_pFrame->EnsureAcquisitionState(param.wasLive);
    const long frequency = access().displayRefreshRate();
    const int interval = access().timer(teTimerDisplayUpdate).GetInterval();
    const bool isApplied = param.buttonId != OkAndCancelDlg::widBtnCancel;
    // Inside the wizard: the multi-area mode off, the sequencer off and in its configuration mode. A feature the
    // wizard changes meanwhile is undone by Cancel.
    ScopedModalDialogAction act([&](wxDialog& dialog) {
        EXPECT_EQ(dialog.GetTitle(), "Sequencer Control For Device " + m_serial);
        EXPECT_EQ(deviceRegister(kMultiAreaModeRegister), 0u);
        EXPECT_EQ(deviceRegister(ws::kSequencerModeRegister), 0u);
        EXPECT_EQ(deviceRegister(SCRIPTED_SEQUENCER_CONFIGURATION_MODE), 1u);
        EXPECT_EQ(m_pFunctions->getSettingStack().size(), 1u);
        EXPECT_FALSE(isLive());
        va::GenICam::ImageFormatControl(m_pDev).binningHorizontal.write(3);
        clickButton(dialog.FindWindow(param.buttonId));
    });
    command(miWizards_SequencerControl);
    EXPECT_EQ(act.actedCount(), 1);
    EXPECT_TRUE(m_pFunctions->getSettingStack().empty());
    EXPECT_EQ(isLive(), param.isLiveAfterwards);
    EXPECT_EQ(deviceRegister(kBinningHorizontalRegister), isApplied ? 3u : 2u);
    if (isApplied) {
        EXPECT_EQ(deviceRegister(ws::kSequencerModeRegister), 1u);
        EXPECT_EQ(deviceRegister(SCRIPTED_SEQUENCER_CONFIGURATION_MODE), 0u);
    }
    const bool areChunksOn = isApplied && param.displayCount > 1;
    EXPECT_EQ(deviceRegister(kChunkModeActiveRegister), areChunksOn ? 1u : 0u);
    for (size_t i = 0; i < kChunkEntries.size(); ++i)
        EXPECT_EQ(deviceRegister(kChunkEnableTable + 4 * i), areChunksOn ? 1u : 0u) << kChunkEntries[i];
    EXPECT_EQ(access().displayRefreshRate(), areChunksOn ? 100 : frequency);
    EXPECT_EQ(access().timer(teTimerDisplayUpdate).GetInterval(), areChunksOn ? 10 : interval);
    EXPECT_TRUE(access().timer(teTimerDisplayUpdate).IsRunning());
    EXPECT_FALSE(access().timer(teTimerDisplayUpdate).IsOneShot());
    EXPECT_EQ(logText().ToStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FrameWizardsSequencer,
    ::testing::Values(SequencerEndCase{"OkOneDisplay", OkAndCancelDlg::widBtnOk, 1, false, true},
                      SequencerEndCase{"OkTwoDisplays", OkAndCancelDlg::widBtnOk, 2, false, true},
                      SequencerEndCase{"ApplyTwoDisplays", OkAndCancelDlg::widBtnApply, 2, true, true},
                      SequencerEndCase{"ApplyNotLive", OkAndCancelDlg::widBtnApply, 1, false, false},
                      SequencerEndCase{"CancelLive", OkAndCancelDlg::widBtnCancel, 2, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// "DeviceFirmware" is hidden unless full device file access is allowed; a cancelled choice changes nothing.
TEST_F(FrameWizardsGenICam, TheFileListHidesTheFirmware)
{
    prompt().expectChoice(-1, "Please select the file you want to download from device '" + m_serial + "'");
    command(miWizards_FileAccessControl_DownloadFile);
    access().isFullDeviceFileAccessAllowed() = true;
    prompt().expectChoice(-1, "Please select the file you want to upload to device '" + m_serial + "'");
    command(miWizards_FileAccessControl_UploadFile);
    ASSERT_EQ(prompt().asked().size(), 2u);
    EXPECT_EQ(prompt().asked()[0].caption, "File Access Control: File Download");
    EXPECT_EQ(prompt().asked()[0].choices, wxArrayString(1, std::vector<wxString>{kFPGA}.data()));
    EXPECT_EQ(prompt().asked()[1].caption, "File Access Control: File Upload");
    EXPECT_EQ(prompt().asked()[1].choices, wxArrayString(2, std::vector<wxString>{"DeviceFirmware", kFPGA}.data()));
    EXPECT_EQ(logText().ToStdString(), "File download canceled by user.\nFile upload canceled by user.\n");
}

// A device whose only file is its firmware: the message, and no question.
class FrameWizardsFirmwareOnly : public FrameWizardsGenICam
{
protected:
    ScriptedGenICamCamera::Script script() override
    {
        ScriptedGenICamCamera::Script firmwareOnly;
        firmwareOnly.features = {"FileSelector"};
        firmwareOnly.nodes = wizardsRegister("FileSelectorReg", kLaunchRegisters) +
                             ws::sequencerEnumeration("FileSelector", {"DeviceFirmware"}, "FileSelectorReg");
        return firmwareOnly;
    }
};

TEST_F(FrameWizardsFirmwareOnly, ADeviceWithoutAFileToOfferIsReported)
{
    command(miWizards_FileAccessControl_DownloadFile);
    EXPECT_TRUE(std::regex_match(logText().ToStdString(),
                                 std::regex(R"(Wizard_FileAccessControl\(\d+\): 'FileSelector' of device )"
                                            R"('GC000167\(scriptedCamera\.cti\)' does not allow the selection of )"
                                            R"(any file\.\n)")))
        << logText().ToStdString();
}

// A 10000-byte upload and its download through the 1024-byte access buffer: the device holds the local file's
// bytes, the download gives them back in steps of 4096, 4096 and 1808 bytes behind a progress dialog without
// Cancel, and stores them where the user said.
TEST_F(FrameWizardsGenICam, AFileGoesUpAndComesBackDown)
{
    const std::string bytes = patternBytes(10000);
    const wxString source = localFile("source.bin", bytes);
    const wxString target = wxString(homeFolder()) + "/target.bin";
    prompt().expectChoice(0, "upload to");
    prompt().expectFile(source, "Select a file to upload into file 'FPGA' of device '" + m_serial + "'");
    prompt().expectMessage(wxOK, "successfully uploaded into file 'FPGA'");
    command(miWizards_FileAccessControl_UploadFile);
    ASSERT_TRUE(deviceFile(kFPGA) == bytes) << deviceFile(kFPGA).size();

    std::vector<ProgressStep> steps;
    std::optional<wxImage> shot;
    wxRect dialogRect;
    // The gauge in the screenshot's coordinates.
    wxRect gaugeRect;
    wxString title;
    bool hasCancel = true;
    access().fileTransferProgressObserver() = [&](wxGenericProgressDialog& dialog) {
        steps.push_back({dialog.GetRange(), dialog.GetValue(), dialog.GetMessage()});
        if (shot)
            return;
        pumpUntil([&] { return dialog.IsShownOnScreen(); });
        pumpPending();
        dialogRect = dialog.GetScreenRect();
        title = dialog.GetTitle();
        hasCancel = dialog.FindWindow(wxID_CANCEL) != nullptr;
        for (wxWindow* pChild : dialog.GetChildren())
            if (dynamic_cast<wxGauge*>(pChild) != nullptr)
                gaugeRect = wxRect(dialog.ScreenToClient(pChild->GetScreenPosition()), pChild->GetSize());
        // Until the gauge shows its first step.
        pumpUntil([&] {
            shot = takeScreenshot(&dialog, "downloadProgress");
            return !gaugeRect.IsEmpty() && isGaugeHalfFilled(*shot, gaugeRect);
        });
    };
    prompt().expectChoice(0, "download from");
    prompt().expectMessage(wxOK, "File 'FPGA' successfully downloaded from device '" + m_serial + "' into RAM.");
    prompt().expectFile(target, "Select a filename to store file 'FPGA' of device '" + m_serial + "' to");
    access().logWindow()->Clear();
    command(miWizards_FileAccessControl_DownloadFile);

    EXPECT_TRUE(fileBytes(target) == bytes) << fileBytes(target).size();
    const wxString prefix = "Downloading file 'FPGA' from device '" + m_serial + "' into RAM(";
    ASSERT_EQ(steps.size(), 3u);
    const char* const counts[] = {"00004096", "00008192", "00010000"};
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].range, 2);
        EXPECT_EQ(steps[i].text, prefix + counts[i] + "/00010000 bytes read)");
    }
    EXPECT_EQ(title, "Downloading file 'FPGA' from device '" + m_serial + "' into RAM");
    EXPECT_FALSE(hasCancel);
    EXPECT_TRUE(wxDisplay(m_pFrame).GetGeometry().Contains(dialogRect)) << dialogRect.x << "," << dialogRect.y;
    ASSERT_TRUE(shot.has_value());
    // The first of two steps done: the gauge filled on its left half only.
    ASSERT_FALSE(gaugeRect.IsEmpty());
    EXPECT_TRUE(isGaugeHalfFilled(*shot, gaugeRect));
    EXPECT_NE(logText().Find("File selected for download: 'FPGA'."), wxNOT_FOUND) << logText();
}

// An empty upload truncates the device file and succeeds; a download of the empty file is refused by its size before
// anything is allocated or shown, and so is one above the download limit, naming its size.
TEST_F(FrameWizardsGenICam, EmptyAndOversizedFilesAreRefusedForDownload)
{
    ASSERT_NO_FATAL_FAILURE(putDeviceFile(kFPGA, patternBytes(10000)));
    int progressSteps = 0;
    access().fileTransferProgressObserver() = [&](wxGenericProgressDialog&) { ++progressSteps; };
    access().maxDeviceFileDownloadBytes() = 4096;
    prompt().expectChoice(0, "download from");
    prompt().expectMessage(wxOK, "File 'FPGA' on device '" + m_serial + "' has 10000 bytes; files above 4096 bytes");
    command(miWizards_FileAccessControl_DownloadFile);
    EXPECT_EQ(progressSteps, 0);

    prompt().expectChoice(0, "upload to");
    prompt().expectFile(localFile("empty.bin", ""), "Select a file to upload");
    prompt().expectMessage(wxOK, "successfully uploaded into file 'FPGA'");
    command(miWizards_FileAccessControl_UploadFile);
    EXPECT_EQ(deviceFile(kFPGA).size(), 0u);
    prompt().expectChoice(0, "download from");
    prompt().expectMessage(wxOK, "Can't read file size of file 'FPGA' on device '" + m_serial + "'.");
    command(miWizards_FileAccessControl_DownloadFile);
    EXPECT_EQ(progressSteps, 0);
}

// A file smaller than the access buffer stays in the stream's buffer until it is flushed: the device holds it when
// the success is told. A device that closed the file meanwhile takes neither the bytes nor the close, and the upload
// is reported failed.
TEST_F(FrameWizardsGenICam, AnUploadIsOnTheDeviceWhenItsSuccessIsTold)
{
    WatchedPrompt watched;
    const ScopedPrompt scoped(watched);
    const std::string bytes = patternBytes(100);
    std::string seenOnDevice = "nothing";
    watched.onMessage = [&](const wxString&) { seenOnDevice = deviceFile(kFPGA); };
    watched.expectChoice(0, "upload to");
    watched.expectFile(localFile("small.bin", bytes), "Select a file to upload");
    watched.expectMessage(wxOK, "File '");
    command(miWizards_FileAccessControl_UploadFile);
    ASSERT_EQ(watched.asked().size(), 3u);
    EXPECT_EQ(watched.asked()[2].caption, "File Upload Succeeded");
    EXPECT_TRUE(seenOnDevice == bytes) << seenOnDevice.size();

    // The device file closed behind the stream's back while the bytes wait in its buffer.
    access().fileTransferProgressObserver() = [&](wxGenericProgressDialog&) {
        const va::GenICam::FileAccessControl files(m_pDev);
        files.fileSelector.writeS(kFPGA);
        files.fileOperationSelector.writeS("Close");
        files.fileOperationExecute.call();
    };
    watched.expectChoice(0, "upload to");
    watched.expectFile(localFile("other.bin", patternBytes(200)), "Select a file to upload");
    watched.expectMessage(wxOK, "Could not upload file '");
    command(miWizards_FileAccessControl_UploadFile);
    ASSERT_EQ(watched.asked().size(), 6u);
    EXPECT_EQ(watched.asked()[5].caption, "File Upload Failed");
    EXPECT_EQ(deviceFile(kFPGA).size(), 0u);
}

} // namespace
} // namespace frameWizardsGuiTest

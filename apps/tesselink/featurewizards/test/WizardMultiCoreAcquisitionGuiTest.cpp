// The multi-core acquisition wizard with a real main frame as its parent, on the scripted GenICam camera whose data
// stream description has the multi-core features (older names or current ones); the producer's stream registers show
// what was written.
#include "WizardMultiCoreAcquisition.h"

#include "CaptureThread.h"
#include "ClippedWindows.h"
#include "DevicePropertyHandler.h"
#include "GtkSupport.h"
#include "ModalDialog.h"
#include "PictureSearch.h"
#include "PixelProbes.h"
#include "Screenshot.h"
#include "ScriptedGenICamCamera.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "TesselinkIds.h"
#include "WizardMultiCoreAcquisitionSymbols.h"
#include "fakeCamera.h"
#include "privateNetwork.h"
#include "quandorTestEnvironment.h"
#include "wizardMultiCoreAcquisitionCores.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "scriptedProducer/scriptedProducerControl.h"

#include <gtest/gtest.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

class WizardMultiCoreAcquisitionTestAccess
{
public:
    explicit WizardMultiCoreAcquisitionTestAccess(WizardMultiCoreAcquisition& wizard) : m_wizard(wizard) {}
    wxTextCtrl* baseCore() { return m_wizard.pTCBaseCore; }
    wxSpinCtrl* firstCoreIndex() { return m_wizard.pSCFirstCoreIndex; }
    wxSpinCtrl* coreCount() { return m_wizard.pSCCoreCount; }
    wxSpinCtrl* switchInterval() { return m_wizard.pSCCoreSwitchInterval; }
    const std::vector<wxBitmapToggleButton*>& buttons() { return m_wizard.cpuButtons; }

private:
    WizardMultiCoreAcquisition& m_wizard;
};

namespace wizardMultiCoreAcquisitionGuiTest {
namespace {

namespace va = Vexlor::acquire;

constexpr uint64_t kEnableRegister = 0x0;
constexpr uint64_t kBaseCoreRegister = 0x4;
constexpr uint64_t kCoreCountRegister = 0x8;
constexpr uint64_t kFirstCoreRegister = 0xC;
constexpr uint64_t kSwitchIntervalRegister = 0x10;

struct StreamOptions
{
    bool isOlderNames = true;
    bool hasBaseCore = true;
    long long coreCountMax = 4;
    long long firstCoreMax = 3;
    bool isSwitchIntervalWriteable = true;
    // As the driver's own producer has them: count maximum coreCountMax - first index, first index maximum
    // firstCoreMax - (count - 1).
    bool hasLinkedMaxima = false;
    uint32_t enable = 0;
    uint32_t baseCore = 1;
    uint32_t coreCount = 2;
    uint32_t firstCore = 0;
    uint32_t switchInterval = 16;
};

std::string streamRegister(const std::string& name, uint64_t address, const std::string& access)
{
    return "<IntReg Name=\"" + name + "\"><Address>" + std::to_string(address) +
           "</Address><Length>4</Length><AccessMode>" + access +
           "</AccessMode><pPort>Device</pPort><Cachable>NoCache</Cachable><Sign>Unsigned</Sign>"
           "<Endianess>LittleEndian</Endianess></IntReg>";
}

std::string streamInteger(const std::string& name, uint64_t address, const std::string& access, long long minimum,
                          long long maximum)
{
    return streamRegister(name + "Reg", address, access) + "<Integer Name=\"" + name + "\"><pValue>" + name +
           "Reg</pValue><Min>" + std::to_string(minimum) + "</Min><Max>" + std::to_string(maximum) + "</Max></Integer>";
}

// An integer whose maximum is the formula of the other feature's register, named OTHER there.
std::string linkedInteger(const std::string& name, uint64_t address, long long minimum, const std::string& formula,
                          const std::string& otherRegister)
{
    return streamRegister(name + "Reg", address, "RW") + "<IntSwissKnife Name=\"" + name +
           "Max\"><pVariable Name=\"OTHER\">" + otherRegister + "</pVariable><Formula>" + formula +
           "</Formula></IntSwissKnife><Integer Name=\"" + name + "\"><pValue>" + name + "Reg</pValue><Min>" +
           std::to_string(minimum) + "</Min><pMax>" + name + "Max</pMax></Integer>";
}

// The data stream's description with the multi-core features.
std::string streamDescription(const StreamOptions& o)
{
    const std::string enable = o.isOlderNames ? "zvMultiCPUStreamProcessingEnable" : "zvMultiCoreAcquisitionEnable";
    const std::string count = o.isOlderNames ? "zvMultiCPUStreamProcessingCPUCount" : "zvMultiCoreAcquisitionCoreCount";
    const std::string first =
        o.isOlderNames ? "zvMultiCPUStreamProcessingFirstCPUIndex" : "zvMultiCoreAcquisitionFirstCoreIndex";
    const std::string interval =
        o.isOlderNames ? "zvMultiCPUStreamProcessingSwitchInterval" : "zvMultiCoreAcquisitionCoreSwitchInterval";
    std::string features = "<pFeature>" + enable + "</pFeature><pFeature>" + count + "</pFeature><pFeature>" + first +
                           "</pFeature><pFeature>" + interval + "</pFeature>";
    std::string nodes =
        streamRegister(enable + "Reg", kEnableRegister, "RW") + "<Boolean Name=\"" + enable + "\"><pValue>" + enable +
        "Reg</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>" +
        (o.hasLinkedMaxima
             ? linkedInteger(count, kCoreCountRegister, 1, std::to_string(o.coreCountMax) + " - OTHER", first + "Reg") +
                   linkedInteger(first, kFirstCoreRegister, 0, std::to_string(o.firstCoreMax) + " - (OTHER - 1)",
                                 count + "Reg")
             : streamInteger(count, kCoreCountRegister, "RW", 1, o.coreCountMax) +
                   streamInteger(first, kFirstCoreRegister, "RW", 0, o.firstCoreMax)) +
        streamInteger(interval, kSwitchIntervalRegister, o.isSwitchIntervalWriteable ? "RW" : "RO", 1, 4096);
    if (o.hasBaseCore) {
        features += "<pFeature>zvMultiCoreAcquisitionBaseCore</pFeature>";
        nodes += streamInteger("zvMultiCoreAcquisitionBaseCore", kBaseCoreRegister, "RO", 0, 63);
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<RegisterDescription ModelName=\"ScriptedStream\" VendorName=\"Scripted\" StandardNameSpace=\"None\" "
           "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" "
           "MinorVersion=\"0\" SubMinorVersion=\"0\" ProductGuid=\"0\" VersionGuid=\"0\" "
           "xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n"
           "<Category Name=\"Root\"><pFeature>StreamControl</pFeature></Category><Category Name=\"StreamControl\">" +
           features + "</Category>" + nodes + "<Port Name=\"Device\"/>\n</RegisterDescription>\n";
}

std::string littleEndian(uint32_t value)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, sizeof(value));
    return bytes;
}

// The camera's data stream with the multi-core features and their values.
void describeStream(ScriptedGenICamCamera& camera, const StreamOptions& options)
{
    const std::string stream = camera.streamID();
    camera.client().setDescription(SCRIPTED_MODULE_STREAM, stream, "StreamModule.xml", streamDescription(options));
    camera.client().setRegisters(SCRIPTED_MODULE_STREAM, stream, 0,
                                 littleEndian(options.enable) + littleEndian(options.baseCore) +
                                     littleEndian(options.coreCount) + littleEndian(options.firstCore) +
                                     littleEndian(options.switchInterval));
}

uint32_t streamRegisterOf(ScriptedGenICamCamera& camera, uint64_t address)
{
    const std::string bytes = camera.client().readRegisters(SCRIPTED_MODULE_STREAM, camera.streamID(), address, 4);
    uint32_t value = 0;
    std::memcpy(&value, bytes.data(), sizeof(value));
    return value;
}

void spinTo(wxSpinCtrl* pSpin, int value)
{
    pSpin->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, pSpin->GetId());
    event.SetEventObject(pSpin);
    event.SetPosition(value);
    pSpin->ProcessWindowEvent(event);
}

// A symbol as the wizard shows it: the PNG scaled to the symbol size.
wxImage scaledSymbol(const uint8_t* pData, size_t size)
{
    return wxBitmap::NewFromPNGData(pData, size)
        .ConvertToImage()
        .Scale(WizardMultiCoreAcquisition::kSymbolPx, WizardMultiCoreAcquisition::kSymbolPx, wxIMAGE_QUALITY_NORMAL);
}

// In the order of TCoreSymbol.
std::vector<wxImage> symbolImages(bool isDark)
{
    if (isDark)
        return {scaledSymbol(zv::mca_base_inv_png, zv::mca_base_inv_pngSize),
                scaledSymbol(zv::mca_used_inv_png, zv::mca_used_inv_pngSize),
                scaledSymbol(zv::mca_not_used_inv_png, zv::mca_not_used_inv_pngSize),
                scaledSymbol(zv::mca_logical_inv_png, zv::mca_logical_inv_pngSize),
                scaledSymbol(zv::mca_base_used_inv_png, zv::mca_base_used_inv_pngSize),
                scaledSymbol(zv::mca_base_not_used_inv_png, zv::mca_base_not_used_inv_pngSize)};
    return {scaledSymbol(zv::mca_base_png, zv::mca_base_pngSize),
            scaledSymbol(zv::mca_used_png, zv::mca_used_pngSize),
            scaledSymbol(zv::mca_not_used_png, zv::mca_not_used_pngSize),
            scaledSymbol(zv::mca_logical_png, zv::mca_logical_pngSize),
            scaledSymbol(zv::mca_base_used_png, zv::mca_base_used_pngSize),
            scaledSymbol(zv::mca_base_not_used_png, zv::mca_base_not_used_pngSize)};
}

// The symbol as GTK draws the image of a disabled button: at half its opacity over the button's background. Only the
// symbol's opaque pixels stay opaque, so that the search compares those.
wxImage dimmedOver(const wxImage& symbol, const wxColour& background)
{
    wxImage image(symbol.GetWidth(), symbol.GetHeight());
    image.InitAlpha();
    const unsigned char back[] = {background.Red(), background.Green(), background.Blue()};
    for (int y = 0; y < symbol.GetHeight(); ++y)
        for (int x = 0; x < symbol.GetWidth(); ++x) {
            const int alpha = symbol.HasAlpha() ? symbol.GetAlpha(x, y) : 255;
            const unsigned char front[] = {symbol.GetRed(x, y), symbol.GetGreen(x, y), symbol.GetBlue(x, y)};
            unsigned char out[3];
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<unsigned char>((front[c] * alpha + back[c] * (510 - alpha) + 255) / 510);
            image.SetRGB(x, y, out[0], out[1], out[2]);
            image.SetAlpha(x, y, alpha == 255 ? 255 : 0);
        }
    return image;
}

bool isSameImage(const wxImage& a, const wxImage& b)
{
    if (a.GetSize() != b.GetSize() || a.HasAlpha() != b.HasAlpha())
        return false;
    const size_t pixels = static_cast<size_t>(a.GetWidth()) * static_cast<size_t>(a.GetHeight());
    return std::memcmp(a.GetData(), b.GetData(), pixels * 3) == 0 &&
           (!a.HasAlpha() || std::memcmp(a.GetAlpha(), b.GetAlpha(), pixels) == 0);
}

class WizardMultiCoreAcquisitionGuiTest : public TesselinkGuiTest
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
        m_pFunctions.reset();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
        m_camera.reset();
    }

    // The device opened in the GenICam layout with its function interface, under a main frame.
    void openDevice(const StreamOptions& options)
    {
        m_camera.emplace();
        describeStream(*m_camera, options);
        m_pFrame = createFrame();
        m_manager.emplace();
        m_pDev = m_manager->getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
        if (m_pDev == nullptr)
            throw std::runtime_error("no camera");
        m_pDev->interfaceLayout.write(va::dilGenICam);
        m_pDev->open();
        m_pFunctions = std::make_unique<va::FunctionInterface>(m_pDev);
    }
    WizardMultiCoreAcquisition* wizard(const StreamOptions& options = {})
    {
        openDevice(options);
        m_pWizard = new WizardMultiCoreAcquisition(m_pFrame, "Multi-Core Acquisition Setup For Device GC000167", m_pDev,
                                                   m_pFunctions.get());
        return m_pWizard;
    }
    WizardMultiCoreAcquisitionTestAccess access() { return WizardMultiCoreAcquisitionTestAccess(*m_pWizard); }
    uint32_t streamRegisterValue(uint64_t address) { return streamRegisterOf(*m_camera, address); }
    size_t writesTo(uint64_t address)
    {
        size_t count = 0;
        for (const zv::test::AccessRecord& record : m_camera->client().accesses("GCWritePort"))
            if (record.number == address && record.moduleID.find("Stream") != std::string::npos)
                ++count;
        return count;
    }
    // The host's core counts as the driver reports them.
    std::pair<int, int> hostCores()
    {
        va::Info info(m_pDev);
        return {info.systemLogicalProcessorCount.read(), info.systemPhysicalProcessorCount.read()};
    }
    // Each button's disabled bitmap is the symbol classifyCores gives its core.
    void expectDiagram(uint32_t base, uint32_t first, uint32_t count)
    {
        const auto [logical, physical] = hostCores();
        const CoreClassification cores =
            classifyCores(static_cast<uint32_t>(logical), static_cast<uint32_t>(physical), base, first, count);
        const std::vector<wxImage> images = symbolImages(wxSystemSettings::GetAppearance().IsDark());
        const auto& buttons = access().buttons();
        ASSERT_EQ(buttons.size(), static_cast<size_t>(logical));
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->GetName(), wxString::Format("CPU %d", static_cast<int>(i)));
            EXPECT_FALSE(buttons[i]->IsEnabled());
            EXPECT_TRUE(isSameImage(buttons[i]->GetBitmapDisabled().ConvertToImage(),
                                    images[static_cast<size_t>(cores.symbols[i])]))
                << "core " << i;
        }
    }

    std::optional<ScriptedGenICamCamera> m_camera;
    std::optional<va::DeviceManager> m_manager;
    va::Device* m_pDev = nullptr;
    std::unique_ptr<va::FunctionInterface> m_pFunctions;
    TesselinkFrame* m_pFrame = nullptr;
    WizardMultiCoreAcquisition* m_pWizard = nullptr;
};

// The older names are served as the current ones: the constructor enables, the controls show the features and a
// change writes count, first index and interval and redraws the diagram.
TEST_F(WizardMultiCoreAcquisitionGuiTest, OlderNamesReadAndWritten)
{
    WizardMultiCoreAcquisition& dialog = *wizard();
    WizardMultiCoreAcquisitionTestAccess a = access();
    EXPECT_EQ(streamRegisterValue(kEnableRegister), 1u);
    EXPECT_EQ(dialog.GetId(), 100);
    EXPECT_EQ(a.baseCore()->GetValue(), "1");
    EXPECT_EQ(a.coreCount()->GetMin(), 1);
    EXPECT_EQ(a.coreCount()->GetMax(), 4);
    EXPECT_EQ(a.coreCount()->GetValue(), 2);
    EXPECT_EQ(a.firstCoreIndex()->GetMax(), 3);
    EXPECT_EQ(a.switchInterval()->GetMin(), 1);
    EXPECT_EQ(a.switchInterval()->GetMax(), 4096);
    EXPECT_EQ(a.switchInterval()->GetValue(), 16);
    EXPECT_TRUE(a.switchInterval()->IsEnabled());
    EXPECT_EQ(a.firstCoreIndex()->GetToolTipText(),
              "Specifies the offset to the base CPU core configured in the NIC driver configuration. Only physical "
              "cores will be included.");
    expectDiagram(1, 0, 2);

    a.switchInterval()->SetValue(32);
    spinTo(a.firstCoreIndex(), 1);
    EXPECT_EQ(streamRegisterValue(kFirstCoreRegister), 1u);
    EXPECT_EQ(streamRegisterValue(kCoreCountRegister), 2u);
    EXPECT_EQ(streamRegisterValue(kSwitchIntervalRegister), 32u);
    expectDiagram(1, 1, 2);
    spinTo(a.coreCount(), 3);
    EXPECT_EQ(streamRegisterValue(kCoreCountRegister), 3u);
    expectDiagram(1, 1, 3);

    showAndPaint(&dialog);
    EXPECT_EQ(clippedWindows(&dialog), std::vector<std::string>());
    dialog.Hide();
}

// A core count maximum of 1 disables the interval, a first core maximum of 0 gives the fixed tool tip, and an
// interval without write access is left alone by a change.
TEST_F(WizardMultiCoreAcquisitionGuiTest, LimitsOfTheFeatures)
{
    StreamOptions options;
    options.isOlderNames = false;
    options.coreCountMax = 1;
    options.coreCount = 1;
    options.firstCoreMax = 0;
    options.isSwitchIntervalWriteable = false;
    wizard(options);
    WizardMultiCoreAcquisitionTestAccess a = access();
    EXPECT_EQ(streamRegisterValue(kEnableRegister), 1u);
    EXPECT_FALSE(a.switchInterval()->IsEnabled());
    EXPECT_EQ(a.firstCoreIndex()->GetToolTipText(),
              "Based on the current settings the first CPU core can not be modified as ALL CPU cores are currently "
              "used to process the incoming data.");
    spinTo(a.coreCount(), 1);
    EXPECT_GE(writesTo(kCoreCountRegister), 1u);
    EXPECT_GE(writesTo(kFirstCoreRegister), 1u);
    EXPECT_EQ(writesTo(kSwitchIntervalRegister), 0u);
}

// Without the base core the wizard cannot be set up.
TEST_F(WizardMultiCoreAcquisitionGuiTest, WithoutBaseCoreTheConstructorFails)
{
    StreamOptions options;
    options.hasBaseCore = false;
    openDevice(options);
    EXPECT_THROW(new WizardMultiCoreAcquisition(m_pFrame, "Multi-Core Acquisition Setup For Device GC000167", m_pDev,
                                                m_pFunctions.get()),
                 va::VexlorRiruvurException);
}

// Cancel loads the setting pushed before the showing, writes back the stream's values of the showing's start (the
// setting does not hold the data stream's features) and then the enable value from before the wizard: the pushed
// setting holds the 1 the wizard wrote.
TEST_F(WizardMultiCoreAcquisitionGuiTest, CancelRestoresTheEnableValueAfterThePushedSetting)
{
    WizardMultiCoreAcquisition& dialog = *wizard();
    ASSERT_EQ(streamRegisterValue(kEnableRegister), 1u);
    m_pFrame->SaveCaptureSettingOnStack(m_pDev, m_pFunctions.get());
    dialog.RefreshControls();
    spinTo(access().coreCount(), 4);
    spinTo(access().firstCoreIndex(), 2);
    ASSERT_EQ(streamRegisterValue(kCoreCountRegister), 4u);
    clickButton(dialog.FindWindow(OkAndCancelDlg::widBtnCancel));
    EXPECT_EQ(streamRegisterValue(kEnableRegister), 0u);
    EXPECT_EQ(streamRegisterValue(kCoreCountRegister), 2u);
    EXPECT_EQ(streamRegisterValue(kFirstCoreRegister), 0u);
    EXPECT_TRUE(m_pFunctions->getSettingStack().empty());
    EXPECT_FALSE(dialog.IsShown());
}

// With maxima that depend on each other, Cancel gives back a count that the wizard's first index does not allow:
// the count goes to its minimum first.
TEST_F(WizardMultiCoreAcquisitionGuiTest, CancelRestoresValuesWhoseMaximaDependOnEachOther)
{
    StreamOptions options;
    options.hasLinkedMaxima = true;
    options.coreCount = 4;
    WizardMultiCoreAcquisition& dialog = *wizard(options);
    WizardMultiCoreAcquisitionTestAccess a = access();
    spinTo(a.coreCount(), 1);
    spinTo(a.firstCoreIndex(), 3);
    ASSERT_EQ(streamRegisterValue(kFirstCoreRegister), 3u);
    clickButton(dialog.FindWindow(OkAndCancelDlg::widBtnCancel));
    EXPECT_TRUE(prompt().asked().empty());
    EXPECT_EQ(streamRegisterValue(kCoreCountRegister), 4u);
    EXPECT_EQ(streamRegisterValue(kFirstCoreRegister), 0u);
    EXPECT_EQ(streamRegisterValue(kEnableRegister), 0u);
}

// OK drops the pushed setting and keeps the written values and the enable value 1.
TEST_F(WizardMultiCoreAcquisitionGuiTest, OkKeepsTheChanges)
{
    WizardMultiCoreAcquisition& dialog = *wizard();
    m_pFrame->SaveCaptureSettingOnStack(m_pDev, m_pFunctions.get());
    spinTo(access().coreCount(), 3);
    clickButton(dialog.FindWindow(OkAndCancelDlg::widBtnOk));
    EXPECT_EQ(streamRegisterValue(kEnableRegister), 1u);
    EXPECT_EQ(streamRegisterValue(kCoreCountRegister), 3u);
    EXPECT_TRUE(m_pFunctions->getSettingStack().empty());
}

// A failing write of a handler is reported through the prompt, and the wizard goes on.
TEST_F(WizardMultiCoreAcquisitionGuiTest, HandlerFailuresAreReported)
{
    WizardMultiCoreAcquisition& dialog = *wizard();
    m_camera->client().injectError("GCWritePort", 0, GC_ERR_IO);
    prompt().expectMessage(wxOK, "Failed to apply multi-core acquisition settings(Error: ");
    spinTo(access().coreCount(), 3);
    ASSERT_FALSE(prompt().asked().empty());
    EXPECT_EQ(prompt().asked().back().caption, "Error");
    EXPECT_EQ(streamRegisterValue(kCoreCountRegister), 2u);
    m_camera->client().injectError("GCWritePort", 0, GC_ERR_SUCCESS);
    spinTo(access().coreCount(), 4);
    EXPECT_EQ(streamRegisterValue(kCoreCountRegister), 4u);

    m_camera->client().injectError("GCWritePort", 0, GC_ERR_IO);
    prompt().expectMessage(wxOK, "Failed to apply multi-core acquisition settings(Error: ");
    clickButton(dialog.FindWindow(OkAndCancelDlg::widBtnCancel));
    prompt().expectMessage(wxOK, "Failed to apply multi-core acquisition settings(Error: ");
    dialog.Close();
    EXPECT_FALSE(dialog.IsShown());
    m_camera->client().injectError("GCWritePort", 0, GC_ERR_SUCCESS);
}

// The wizard as the frame's command shows it, on the frame's open and active camera with the current names.
class WizardMultiCoreAcquisitionShowing : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        TesselinkGuiTest::SetUp();
        StreamOptions options;
        options.isOlderNames = false;
        m_camera.emplace();
        describeStream(*m_camera, options);
        m_pFrame = createFrame();
        m_pFrame->SetSize(1200, 900);
        showAndPaint(m_pFrame);
        DevicePropertyHandler& handler = access().devicePropertyHandler();
        {
            va::DeviceManager manager;
            va::Device* const pDev =
                manager.getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
            ASSERT_NE(pDev, nullptr);
            pDev->interfaceLayout.write(va::dilGenICam);
            m_serial = wxString(pDev->serial.read());
        }
        handler.SetActiveDevice(m_serial);
        handler.OpenDriver(m_serial, m_pFrame, 1);
        ASSERT_NE(handler.GetActiveDevice(&m_pFunctions, nullptr, &m_pCaptureThread), nullptr);
        access().logWindow()->Clear();
    }
    void TearDown() override
    {
        if (m_pFrame != nullptr && !m_serial.empty()) {
            access().closeDevice(m_serial);
        }
        destroyAllWindows();
        TesselinkGuiTest::TearDown();
        m_camera.reset();
    }
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    bool isLive() const { return m_pCaptureThread != nullptr && m_pCaptureThread->GetLiveMode(); }
    uint32_t streamRegisterValue(uint64_t address) { return streamRegisterOf(*m_camera, address); }
    // One showing through the frame's command; act runs inside it and ends it.
    WizardMultiCoreAcquisition* show(const std::function<void(WizardMultiCoreAcquisition&)>& act)
    {
        WizardMultiCoreAcquisition* pShown = nullptr;
        ScopedModalDialogAction action([&](wxDialog& dialog) {
            pShown = dynamic_cast<WizardMultiCoreAcquisition*>(&dialog);
            ASSERT_NE(pShown, nullptr) << dialog.GetTitle();
            // Each showing runs live with the device's setting pushed.
            EXPECT_TRUE(isLive());
            EXPECT_EQ(m_pFunctions->getSettingStack().size(), 1u);
            EXPECT_EQ(streamRegisterValue(kEnableRegister), 1u);
            act(*pShown);
        });
        wxCommandEvent event(wxEVT_MENU, miWizards_MultiCoreAcquisition);
        m_pFrame->ProcessWindowEvent(event);
        EXPECT_EQ(action.actedCount(), 1) << access().logWindow()->GetValue();
        return pShown;
    }

    std::optional<ScriptedGenICamCamera> m_camera;
    TesselinkFrame* m_pFrame = nullptr;
    wxString m_serial;
    va::FunctionInterface* m_pFunctions = nullptr;
    CaptureThread* m_pCaptureThread = nullptr;
};

// Cancel of the first showing gives back the enable value and the stream's values from before the wizard and the
// stopped live mode; OK keeps the changes, drops the pushed setting and leaves live acquisition on; the close box of a
// later showing gives back that showing's values (the enable 1 OK left) and its running live mode.
TEST_F(WizardMultiCoreAcquisitionShowing, CancelOkAndTheCloseBoxEndAShowing)
{
    ASSERT_FALSE(isLive());
    WizardMultiCoreAcquisition* const pFirst = show([&](WizardMultiCoreAcquisition& wizard) {
        EXPECT_EQ(wizard.GetTitle(), "Multi-Core Acquisition Setup For Device " + m_serial);
        WizardMultiCoreAcquisitionTestAccess a(wizard);
        spinTo(a.coreCount(), 3);
        spinTo(a.firstCoreIndex(), 1);
        EXPECT_EQ(streamRegisterValue(kCoreCountRegister), 3u);
        EXPECT_TRUE(isLive());
        clickButton(wizard.FindWindow(OkAndCancelDlg::widBtnCancel));
    });
    EXPECT_EQ(streamRegisterValue(kEnableRegister), 0u);
    EXPECT_EQ(streamRegisterValue(kCoreCountRegister), 2u);
    EXPECT_EQ(streamRegisterValue(kFirstCoreRegister), 0u);
    EXPECT_FALSE(isLive());
    EXPECT_TRUE(m_pFunctions->getSettingStack().empty());

    const WizardMultiCoreAcquisition* const pSecond = show([&](WizardMultiCoreAcquisition& wizard) {
        WizardMultiCoreAcquisitionTestAccess a(wizard);
        EXPECT_EQ(a.coreCount()->GetValue(), 2);
        spinTo(a.coreCount(), 4);
        clickButton(wizard.FindWindow(OkAndCancelDlg::widBtnOk));
    });
    EXPECT_EQ(pSecond, pFirst);
    EXPECT_EQ(streamRegisterValue(kEnableRegister), 1u);
    EXPECT_EQ(streamRegisterValue(kCoreCountRegister), 4u);
    EXPECT_TRUE(isLive());
    EXPECT_TRUE(m_pFunctions->getSettingStack().empty());

    show([&](WizardMultiCoreAcquisition& wizard) {
        spinTo(WizardMultiCoreAcquisitionTestAccess(wizard).coreCount(), 1);
        requestClose(&wizard);
    });
    EXPECT_EQ(streamRegisterValue(kEnableRegister), 1u);
    EXPECT_EQ(streamRegisterValue(kCoreCountRegister), 4u);
    EXPECT_TRUE(isLive());
    EXPECT_TRUE(m_pFunctions->getSettingStack().empty());
    EXPECT_EQ(access().logWindow()->GetValue(), "");
}

constexpr const char* kFakeCameraSerial = "GV01";

// The fake camera through the GenTL driver's own producer, whose data stream describes the multi-core features with
// the current names; neither the camera nor the loopback adapter offers receive-side scaling.
class WizardMultiCoreAcquisitionOwnProducer : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        m_pFakeCamera = std::make_unique<zvtest::CFakeCamera>();
        if (!m_pFakeCamera->isStarted())
            GTEST_SKIP() << zvtest::kFakeCamera << " is not installed";
        TesselinkGuiTest::SetUp();
        // The scripted camera's set-up brings the driver, its data folder and the producer folder.
        m_camera.emplace();
        std::filesystem::remove(m_ownProducer);
        std::filesystem::create_symlink(ZV_OWN_PRODUCER_FILE, m_ownProducer);
        // The own producer asks only the fake camera's address on loopback.
        std::ofstream(quandortest::sandbox() + "/data/logs/ignoredInterfaces.txt", std::ios::trunc)
            << "00:00:00:00:00:00_lo_127.0.0.1=;127.0.0.1@3956\n";
        // The camera answers discovery once its process is up; each listing waits for the discovery's whole window.
        zv::GigEVision::GigEVisionClient probe(nullptr);
        ASSERT_TRUE(m_pFakeCamera->waitUntilAnswering(probe)) << zvtest::kFakeCamera << " does not answer";
        ASSERT_TRUE(isListed()) << "the fake camera is not listed";
        m_pFrame = createFrame();
        DevicePropertyHandler& handler = access().devicePropertyHandler();
        handler.SetActiveDevice(kFakeCameraSerial);
        handler.OpenDriver(kFakeCameraSerial, m_pFrame, 1);
        m_pDev = handler.GetActiveDevice(&m_pFunctions, nullptr, nullptr);
        ASSERT_NE(m_pDev, nullptr);
        access().logWindow()->Clear();
    }
    void TearDown() override
    {
        if (m_pDev != nullptr) {
            access().closeDevice(kFakeCameraSerial);
        }
        destroyAllWindows();
        TesselinkGuiTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove(m_ownProducer, ignored);
        m_camera.reset();
        m_pFakeCamera.reset();
    }
    bool isListed()
    {
        va::DeviceManager manager;
        manager.updateDeviceList();
        va::Device* const pDev = manager.getDevice(va::dmdsmSerial, kFakeCameraSerial);
        if (pDev != nullptr)
            pDev->interfaceLayout.write(va::dilGenICam);
        return pDev != nullptr;
    }
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }

    std::unique_ptr<zvtest::CFakeCamera> m_pFakeCamera;
    std::optional<ScriptedGenICamCamera> m_camera;
    const std::string m_ownProducer = quandortest::sandbox() + "/scriptedGenICamProducer/zvGenTLProducer.cti";
    TesselinkFrame* m_pFrame = nullptr;
    va::Device* m_pDev = nullptr;
    va::FunctionInterface* m_pFunctions = nullptr;
};

// Without receive queues the producer marks the stream's multi-core features not implemented, and the driver leaves
// them out: the command logs the failed set-up and keeps no wizard.
TEST_F(WizardMultiCoreAcquisitionOwnProducer, WithoutReceiveQueuesTheCommandLogsTheFailure)
{
    const va::GenICam::DataStreamModule stream(m_pDev, 0);
    EXPECT_TRUE(stream.streamID.isValid());
    EXPECT_FALSE(stream.zvMultiCoreAcquisitionEnable.isValid());
    const size_t windowCount = wxTopLevelWindows.GetCount();
    {
        // A wizard that was made after all ends at once.
        ScopedModalDialogAction action([](wxDialog& dialog) { dialog.EndModal(wxID_CANCEL); });
        wxCommandEvent event(wxEVT_MENU, miWizards_MultiCoreAcquisition);
        m_pFrame->ProcessWindowEvent(event);
        EXPECT_EQ(action.actedCount(), 0);
    }
    EXPECT_EQ(wxTopLevelWindows.GetCount(), windowCount);
    const std::string log = access().logWindow()->GetValue().ToStdString();
    EXPECT_TRUE(std::regex_match(log, std::regex(R"(Wizard_MultiCoreAcquisition\(\d+\): Internal error: .+\(.+\) )"
                                                 R"(while trying to set up the multi-core acquisition optimizer on )"
                                                 R"(device 'GV01'\.\n)")))
        << log;
}

struct ThemeCase
{
    const char* name;
    const char* theme;
    bool isDark;
};
class WizardMultiCoreAcquisitionTheme : public WizardMultiCoreAcquisitionGuiTest,
                                        public ::testing::WithParamInterface<ThemeCase>
{
};

// One button per logical core of the host, each showing the symbol of its core in the appearance's variant.
TEST_P(WizardMultiCoreAcquisitionTheme, DiagramShowsTheSymbols)
{
    const ScopedGtkTheme theme(GetParam().theme);
    ASSERT_EQ(wxSystemSettings::GetAppearance().IsDark(), GetParam().isDark);
    WizardMultiCoreAcquisition& dialog = *wizard();
    expectDiagram(1, 0, 2);
    showAndPaint(&dialog);
    EXPECT_EQ(clippedWindows(&dialog), std::vector<std::string>());
    const wxImage shot = takeScreenshot(&dialog, GetParam().name);
    const auto [logical, physical] = hostCores();
    const CoreClassification cores =
        classifyCores(static_cast<uint32_t>(logical), static_cast<uint32_t>(physical), 1, 0, 2);
    const std::vector<wxImage> shown = symbolImages(GetParam().isDark);
    const std::vector<wxImage> other = symbolImages(!GetParam().isDark);
    const auto& buttons = access().buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        const size_t symbol = static_cast<size_t>(cores.symbols[i]);
        const wxRect rect = rectIn(buttons[i], &dialog);
        // Above the symbol, inside the frame of the button.
        const wxColour background = pixelAt(shot, wxPoint(rect.x + rect.width / 2, rect.y + 4));
        EXPECT_TRUE(findOpaquePicture(shot, rect, dimmedOver(shown[symbol], background)).has_value())
            << "core " << i << " on " << describe(background);
        EXPECT_FALSE(findOpaquePicture(shot, rect, dimmedOver(other[symbol], background)).has_value()) << "core " << i;
    }
    dialog.Hide();
}

INSTANTIATE_TEST_SUITE_P(Cases, WizardMultiCoreAcquisitionTheme,
                         ::testing::Values(ThemeCase{"Light", "Adwaita", false},
                                           ThemeCase{"Dark", "Adwaita:dark", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace wizardMultiCoreAcquisitionGuiTest

// The LUT wizard over the scripted GenICam camera with LUTs on registers addressed by selector and index, under the
// main frame: its cache, the transfers, the dialog's controls and the curve.
#include "WizardLUTControl.h"

#include "ClippedWindows.h"
#include "DataGridWithClipboardFeature.h"
#include "EventPump.h"
#include "PixelProbes.h"
#include "PropGridFrameBase.h"
#include "Screenshot.h"
#include "ScriptedGenICamCamera.h"
#include "TesselinkFrame.h"
#include "TesselinkGuiTest.h"
#include "WizardLUTCanvas.h"
#include "privateNetwork.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"
#include "scriptedProducerClient/CScriptedProducerClient.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wizardLUTControlGuiTest {
namespace {

namespace va = Vexlor::acquire;
namespace gc = Vexlor::acquire::GenICam;
using zv::test::AccessRecord;

// Names the scripted remote device in each direct register access of the fixture.
constexpr const char* kLUTDeviceID = "GCDEV167";
constexpr uint64_t kLUTBase = ScriptedGenICamCamera::kFirstFeatureRegister;
constexpr uint64_t kLUTSelectorAddress = kLUTBase;
// One register per LUT, 4 bytes apart: 0x4, 0x8 and 0xC from the base. A fourth LUT would land on
// the index register at 0x10, so kLUTMaxCount cannot grow without moving the addresses.
constexpr uint64_t kLUTEnableAddress = kLUTBase + 0x4;
constexpr uint64_t kLUTIndexAddress = kLUTBase + 0x10;
constexpr uint64_t kLUTIndexMaxAddress = kLUTBase + 0x14;
constexpr uint64_t kLUTValueMaxAddress = kLUTBase + 0x20;
constexpr uint64_t kLUTTypeAddress = kLUTBase + 0x30;
// Lies directly behind the type register, because openCamera writes type and mapping as one block
// of two words.
constexpr uint64_t kLUTMappingAddress = kLUTBase + 0x34;
// The values of LUT s at kLUTValuesAddress + (s x kLUTStride + index) x 4.
constexpr uint64_t kLUTValuesAddress = 0x400000;
// Counted in elements, not bytes: LUT 1 starts 16384 bytes after LUT 0. A LUT longer than 4096
// elements would run into the values of the next one.
constexpr uint64_t kLUTStride = 4096;
constexpr size_t kLUTMaxCount = 3;

// What the camera offers.
struct LUTCameraShape
{
    // 0: no LUTSelector (one LUT, the selector register stays 0).
    int lutCount = 3;
    // Makes the selector register read-only. It then stays at 0, so L0 remains the selected LUT.
    bool isSelectorReadOnly = false;
    // The largest index of each LUT, not its length: 255 means 256 values. openCamera fills
    // missing entries with 0.
    std::vector<uint32_t> indexMax = {255, 255, 255};
    std::vector<uint32_t> valueMax = {255, 255, 255};
    bool isInterpolated = false;
    uint32_t mapping = 0;
    // LUTValue's minimum: writing a value below it fails.
    long long valueMin = -2147483648LL;
};

// Builds one 4-byte register node of the GenICam description. Each pIndex element in indexes adds
// its offset times the value of the named node to the address. NoCache tells GenApi not to keep
// the value, so a change of the selector or the index is not hidden by an older reading.
std::string lutRegister(const std::string& name, uint64_t address, const std::string& access,
                        const std::string& indexes = std::string(), const std::string& sign = "Unsigned")
{
    return "<IntReg Name=\"" + name + "\"><Address>" + std::to_string(address) + "</Address>" + indexes +
           "<Length>4</Length><AccessMode>" + access +
           "</AccessMode><pPort>Device</pPort><Cachable>NoCache</Cachable><Sign>" + sign +
           "</Sign><Endianess>LittleEndian</Endianess></IntReg>";
}

// Adds 4 x selector to a register's address, giving each LUT its own word: with selector 2 the
// enable register is at kLUTEnableAddress + 8.
const std::string kBySelector = "<pIndex Offset=\"4\">LUTSelectorReg</pIndex>";

// Describes the camera's LUT features as GenICam nodes. The limits of LUTIndex and LUTValue come
// from registers that follow the selector, so selecting another LUT changes its length and its
// value range together.
ScriptedGenICamCamera::Script lutScript(const LUTCameraShape& shape)
{
    ScriptedGenICamCamera::Script script;
    std::string& nodes = script.nodes;
    // Present even without a LUTSelector feature, because the indexed registers below refer to it.
    // Its value 0 then addresses the only LUT.
    nodes += lutRegister("LUTSelectorReg", kLUTSelectorAddress, shape.isSelectorReadOnly ? "RO" : "RW");
    if (shape.lutCount > 0) {
        script.features.push_back("LUTSelector");
        nodes += "<Enumeration Name=\"LUTSelector\">";
        for (int s = 0; s < shape.lutCount; ++s)
            nodes +=
                "<EnumEntry Name=\"L" + std::to_string(s) + "\"><Value>" + std::to_string(s) + "</Value></EnumEntry>";
        nodes += "<pValue>LUTSelectorReg</pValue></Enumeration>";
    }
    for (const char* pName : {"LUTEnable", "LUTIndex", "LUTValue", "zvLUTType", "zvLUTMapping"})
        script.features.push_back(pName);
    nodes += lutRegister("LUTEnableReg", kLUTEnableAddress, "RW", kBySelector) +
             "<Boolean Name=\"LUTEnable\"><pValue>LUTEnableReg</pValue><OnValue>1</OnValue><OffValue>0</OffValue>"
             "</Boolean>";
    nodes += lutRegister("LUTIndexReg", kLUTIndexAddress, "RW") +
             lutRegister("LUTIndexMaxReg", kLUTIndexMaxAddress, "RO", kBySelector) +
             "<Integer Name=\"LUTIndex\"><pValue>LUTIndexReg</pValue><Min>0</Min><pMax>LUTIndexMaxReg</pMax>"
             "</Integer>";
    // Two indexes add up: LUT 1, index 3 is at kLUTValuesAddress + 16384 + 12. The register is
    // signed, so a written -5 is held and read back as -5.
    nodes += lutRegister("LUTValueReg", kLUTValuesAddress, "RW",
                         "<pIndex Offset=\"" + std::to_string(kLUTStride * 4) +
                             "\">LUTSelectorReg</pIndex><pIndex Offset=\"4\">LUTIndexReg</pIndex>",
                         "Signed") +
             lutRegister("LUTValueMaxReg", kLUTValueMaxAddress, "RO", kBySelector) +
             "<Integer Name=\"LUTValue\"><pValue>LUTValueReg</pValue><Min>" + std::to_string(shape.valueMin) +
             "</Min><pMax>LUTValueMaxReg</pMax></Integer>";
    nodes += lutRegister("zvLUTTypeReg", kLUTTypeAddress, "RW") +
             "<Enumeration Name=\"zvLUTType\"><EnumEntry Name=\"Direct\"><Value>0</Value></EnumEntry>"
             "<EnumEntry Name=\"Interpolated\"><Value>1</Value></EnumEntry><pValue>zvLUTTypeReg</pValue>"
             "</Enumeration>";
    nodes += lutRegister("zvLUTMappingReg", kLUTMappingAddress, "RW") +
             "<Integer Name=\"zvLUTMapping\"><pValue>zvLUTMappingReg</pValue></Integer>";
    return script;
}

// Puts the bytes in the order the register nodes declare, whatever the byte order of the host.
std::string lutLittleEndian(uint32_t value)
{
    const char bytes[] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                          static_cast<char>(value >> 24)};
    return std::string(bytes, sizeof(bytes));
}

std::string lutWords(const std::vector<uint32_t>& values)
{
    std::string bytes;
    for (const uint32_t value : values)
        bytes += lutLittleEndian(value);
    return bytes;
}

// Searches depth first and returns the first multi-line text control. Single-line ones are passed
// over. With none found the result is null, which logOf turns into an empty text.
wxTextCtrl* lutLogWindow(wxWindow* pWizard)
{
    for (wxWindow* pChild : pWizard->GetChildren()) {
        if (auto* pText = dynamic_cast<wxTextCtrl*>(pChild); pText != nullptr && pText->IsMultiLine())
            return pText;
        if (wxTextCtrl* pFound = lutLogWindow(pChild))
            return pFound;
    }
    return nullptr;
}

// Uses EXPECT because ASSERT needs a function returning void. A missing control or a wrong type is
// recorded as a failure and null returned, so a caller that goes on with the pointer must check it
// first.
template <typename W> W* lutControl(wxWindow* pWizard, int id)
{
    W* const pWindow = dynamic_cast<W*>(wxWindow::FindWindowById(id, pWizard));
    EXPECT_NE(pWindow, nullptr) << id;
    return pWindow;
}

// Sends the button event straight to its handler, which has finished when this returns, so the log
// and registers can be checked at once. The toolkit is bypassed, so the event is sent even if the
// button is disabled; tests check IsEnabled separately.
[[maybe_unused]] void lutClick(wxWindow* pWizard, int id)
{
    auto* pButton = lutControl<wxButton>(pWizard, id);
    ASSERT_NE(pButton, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(pButton);
    pButton->GetEventHandler()->ProcessEvent(event);
}

class WizardLUTControlGuiTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        // A skip in SetUp leaves out the test body, but GoogleTest still calls TearDown, which
        // therefore has to cope with members that were never filled.
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        TesselinkGuiTest::SetUp();
    }
    void TearDown() override
    {
        // Takes things down in the reverse order of their making: the windows use m_lut, m_lut was
        // built on a device of m_manager, and the manager found that device through the scripted
        // camera, which goes last.
        destroyAllWindows();
        m_lut.reset();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
        m_scripted.reset();
    }

    // The camera with LUT s holding values(s, i) at index i, opened in the GenICam layout.
    void openCamera(
        const LUTCameraShape& shape, const std::function<uint32_t(size_t, size_t)>& values = [](size_t s, size_t i) {
            // Shifts each LUT by 7, so the first value tells which LUT was read: 0, 7 or 14.
            return static_cast<uint32_t>((i + 7 * s) % 256);
        })
    {
        // The registers are filled before the device manager exists, so the driver meets the final
        // limits and values from its first access on.
        m_scripted.emplace(lutScript(shape));
        auto& client = m_scripted->client();
        std::vector<uint32_t> indexMax = shape.indexMax;
        std::vector<uint32_t> valueMax = shape.valueMax;
        // Brings each list to exactly three words, one for each selector value the registers have
        // room for.
        indexMax.resize(kLUTMaxCount, 0);
        valueMax.resize(kLUTMaxCount, 0);
        client.setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kLUTDeviceID, kLUTIndexMaxAddress, lutWords(indexMax));
        client.setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kLUTDeviceID, kLUTValueMaxAddress, lutWords(valueMax));
        client.setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kLUTDeviceID, kLUTTypeAddress,
                            lutWords({shape.isInterpolated ? 1u : 0u, shape.mapping}));
        std::vector<uint32_t> memory(kLUTMaxCount * kLUTStride, 0);
        // Fills the whole stride of each LUT, also beyond its largest index, so a test can use
        // longer LUTs without extra set-up.
        for (size_t s = 0; s < kLUTMaxCount; ++s)
            for (size_t i = 0; i < kLUTStride; ++i)
                memory[s * kLUTStride + i] = values(s, i);
        client.setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kLUTDeviceID, kLUTValuesAddress, lutWords(memory));
        m_manager.emplace();
        va::Device* const pDev =
            m_manager->getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
        // Ends only this helper, not the test: m_lut then stays empty, and the recorded failure
        // explains what follows.
        ASSERT_NE(pDev, nullptr);
        // The layout is chosen before the device is opened, and m_lut is made last, on the open
        // device in the GenICam layout.
        pDev->interfaceLayout.write(va::dilGenICam);
        pDev->open();
        m_lut.emplace(pDev);
    }
    // The wizard as the frame builds it: the selector's names, or "LUT-0".
    WizardLUTControl* createWizard()
    {
        m_pFrame = createFrame();
        wxArrayString names;
        // Without a LUTSelector feature there is no dictionary to read, and the single LUT gets
        // the fallback name below.
        if (m_lut->lutSelector.isValid()) {
            std::vector<std::string> strings;
            m_lut->lutSelector.getTranslationDictStrings(strings);
            for (const std::string& name : strings)
                names.Add(wxString::FromUTF8(name));
        }
        if (names.empty())
            names.Add("LUT-0");
        auto* pWizard = new WizardLUTControl(m_pFrame, "LUT Control For Device GC000167", *m_lut, names);
        showAndPaint(pWizard);
        return pWizard;
    }
    // The LUT's values as the camera holds them.
    std::vector<int> deviceLUT(size_t lut, size_t count)
    {
        // Reads the camera's memory through the client and not through the driver, so the result
        // shows what really arrived. The selector is neither used nor moved.
        const std::string bytes = m_scripted->client().readRegisters(
            SCRIPTED_MODULE_REMOTE_DEVICE, kLUTDeviceID, kLUTValuesAddress + lut * kLUTStride * 4, count * 4);
        std::vector<int> values(count);
        // Each char goes through uint8_t first: a signed char of 0xFB would otherwise widen to
        // 0xFFFFFFFB and overwrite the upper bytes. The bytes FB FF FF FF give -5.
        for (size_t i = 0; i < count; ++i)
            values[i] = static_cast<int>(static_cast<uint8_t>(bytes[4 * i]) |
                                         static_cast<uint32_t>(static_cast<uint8_t>(bytes[4 * i + 1])) << 8 |
                                         static_cast<uint32_t>(static_cast<uint8_t>(bytes[4 * i + 2])) << 16 |
                                         static_cast<uint32_t>(static_cast<uint8_t>(bytes[4 * i + 3])) << 24);
        return values;
    }
    uint32_t deviceRegister(uint64_t address)
    {
        const std::string bytes =
            m_scripted->client().readRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kLUTDeviceID, address, 4);
        return static_cast<uint32_t>(deviceLUTByte(bytes, 0) | deviceLUTByte(bytes, 1) << 8 |
                                     deviceLUTByte(bytes, 2) << 16 | deviceLUTByte(bytes, 3) << 24);
    }
    static uint32_t deviceLUTByte(const std::string& bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }
    static wxString logOf(wxWindow* pWizard)
    {
        wxTextCtrl* const pLog = lutLogWindow(pWizard);
        return pLog != nullptr ? pLog->GetValue() : wxString();
    }

    // Declared in the order they are made; each one needs the one before it to stay alive.
    std::optional<ScriptedGenICamCamera> m_scripted;
    std::optional<va::DeviceManager> m_manager;
    std::optional<gc::LUTControl> m_lut;
    TesselinkFrame* m_pFrame = nullptr;
};

TEST_F(WizardLUTControlGuiTest, ReadsEveryLUTIntoItsCacheWhenBuilt)
{
    openCamera({});
    WizardLUTControl* pWizard = createWizard();
    // Compares the whole log, so an additional line, a missing one or another reading order fails
    // the test.
    EXPECT_EQ(logOf(pWizard), "Grid value format string set to '%d'.\n"
                              "LUT 'L0' successfully read from device.\n"
                              "LUT 'L1' successfully read from device.\n"
                              "LUT 'L2' successfully read from device.\n");
    ASSERT_EQ(pWizard->GetLUTCache().size(), 3u);
    for (size_t s = 0; s < 3; ++s) {
        const WizardLUTControl::LUTEntry& entry = pWizard->GetLUTCache().at(wxString::Format("L%zu", s));
        ASSERT_EQ(entry.data.size(), 256u);
        EXPECT_EQ(entry.data[0], static_cast<int>(7 * s));
        // The pattern wraps at 256: the last value of L1 is (255 + 7) % 256 = 6.
        EXPECT_EQ(entry.data[255], static_cast<int>((255 + 7 * s) % 256));
        EXPECT_FALSE(entry.boModified);
    }
    EXPECT_EQ(pWizard->GetCurrentLUTData(), pWizard->GetLUTCache().at("L0").data);
    // 500 x 700, wider only where the toolkit's fonts make the selection row need more.
    EXPECT_EQ(pWizard->GetSize(), wxSize(std::max(500, pWizard->GetMinSize().GetWidth()), 700));
    EXPECT_FALSE(lutControl<wxButton>(pWizard, OkAndCancelDlg::widBtnApply)->IsEnabled());
    // Reading three LUTs moves the device's selector, so the wizard has to set it back to the LUT
    // it shows.
    EXPECT_EQ(deviceRegister(kLUTSelectorAddress), 0u) << "the shown LUT is selected again";
    EXPECT_EQ(m_pFrame->GetPropertyGridTimer().GetInterval(), PropGridFrameBase::kPropertyGridTimerIntervalMs);
    EXPECT_TRUE(m_pFrame->GetPropertyGridTimer().IsRunning());
}

// What the dialog offers for a kind of selector.
struct LUTSelectorCase
{
    const char* name;
    int lutCount;
    bool isSelectorReadOnly;
    const char* shown;
    bool isBoxEnabled;
    // Separate from isBoxEnabled because the two differ: a single LUT has nothing to choose, yet
    // its enable buttons work, while a read-only selector leaves the box usable and the buttons
    // off.
    bool areSelectorButtonsEnabled;
    bool isCopyEnabled;
    // The choices of the LUT question; empty: only the direction is asked.
    std::vector<std::string> lutChoices;
};

// Runs the same test on the ordinary fixture once for each selector case.
class WizardLUTControlSelectorGuiTest : public WizardLUTControlGuiTest,
                                        public ::testing::WithParamInterface<LUTSelectorCase>
{
};

TEST_P(WizardLUTControlSelectorGuiTest, OffersTheSelectorsLUTsAndTheButtonsItAllows)
{
    const LUTSelectorCase& c = GetParam();
    LUTCameraShape shape;
    shape.lutCount = c.lutCount;
    shape.isSelectorReadOnly = c.isSelectorReadOnly;
    openCamera(shape);
    WizardLUTControl* pWizard = createWizard();
    auto* pBox = lutControl<wxComboBox>(pWizard, WizardLUTControl::widCOMLUTSelection);
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->GetValue(), c.shown);
    EXPECT_EQ(pBox->IsEnabled(), c.isBoxEnabled);
    // The two buttons act on several LUTs and so depend on whether the selector can be written,
    // not on the box.
    for (const int id : {WizardLUTControl::widBtnEnableAll, WizardLUTControl::widBtnDisableAll})
        EXPECT_EQ(lutControl<wxButton>(pWizard, id)->IsEnabled(), c.areSelectorButtonsEnabled) << id;
    EXPECT_EQ(lutControl<wxButton>(pWizard, WizardLUTControl::widBtnCopyTo)->IsEnabled(), c.isCopyEnabled);
    EXPECT_TRUE(pWizard->GetLUTCache().count(c.shown) == 1) << logOf(pWizard);

    if (c.lutChoices.empty()) {
        // Answer 1 picks reading from the device. With one LUT no second question may follow,
        // which the single recorded prompt confirms.
        prompt().expectChoice(1, "direction of the synchronization");
        lutClick(pWizard, WizardLUTControl::widBtnSynchronize);
        EXPECT_TRUE(logOf(pWizard).EndsWith(wxString::Format("LUT '%s' successfully read from device.\n", c.shown)));
        ASSERT_EQ(prompt().asked().size(), 1u);
    } else {
        // Answer 0 picks the other direction, and -1 stands for cancelling the second question.
        // The sequence reaches the list of LUTs without transferring anything.
        prompt().expectChoice(0, "direction of the synchronization");
        prompt().expectChoice(-1, "which LUT(s)");
        lutClick(pWizard, WizardLUTControl::widBtnSynchronize);
        EXPECT_TRUE(logOf(pWizard).EndsWith("LUT synchronization canceled by user.\n"));
        ASSERT_EQ(prompt().asked().size(), 2u);
        std::vector<std::string> offered;
        // Converted to std::string for a direct comparison with the expected choices and a
        // readable failure message.
        for (const wxString& choice : prompt().asked()[1].choices)
            offered.push_back(choice.utf8_string());
        EXPECT_EQ(offered, c.lutChoices);
        EXPECT_EQ(prompt().asked()[1].initialSelection, 0);
    }
    EXPECT_EQ(prompt().asked()[0].caption, "LUT Control: Synchronize");
    EXPECT_EQ(prompt().asked()[0].choices.size(), 2u);
}

// The name of each case becomes the suffix of its test name, so it has to be unique and made of
// letters and digits. "All" is expected from three LUTs on, not with two.
INSTANTIATE_TEST_SUITE_P(
    Cases, WizardLUTControlSelectorGuiTest,
    ::testing::Values(LUTSelectorCase{"ThreeLUTs", 3, false, "L0", true, true, true, {"All", "L0", "L1", "L2"}},
                      LUTSelectorCase{"TwoLUTsWithoutAll", 2, false, "L0", true, true, true, {"L0", "L1"}},
                      LUTSelectorCase{"NoSelector", 0, false, "LUT-0", false, false, false, {}},
                      // GTK's read-only box drops a text that is none of its items: the first is selected anyway.
                      LUTSelectorCase{"OneLUTShowsItsName", 1, false, "L0", false, true, false, {}},
                      LUTSelectorCase{"ReadOnlySelector", 3, true, "L0", true, false, false,
                                      {"All", "L0", "L1", "L2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WizardLUTControlGuiTest, WriteFitsTheValuesToTheLUTAndSuspendsTheGridRefresh)
{
    LUTCameraShape shape;
    shape.indexMax = {1023, 1023, 1023};
    shape.valueMax = {4095, 4095, 4095};
    openCamera(shape);
    WizardLUTControl* pWizard = createWizard();
    m_pFrame->GetPropertyGridTimer();
    // The interval of 100 ms is a marker: finding the frame's standard interval after the write
    // shows that the write stopped and restarted the timer instead of leaving it alone. The
    // const_cast is needed because the frame returns a const timer.
    const_cast<wxTimer&>(m_pFrame->GetPropertyGridTimer()).Start(100);

    std::vector<int> values(1000, 7);
    // 5000 is above the maximum of 4095 and gets clipped. -5 is below zero, but the default
    // minimum of this camera lets it pass unchanged.
    values[3] = 5000;
    values[4] = -5;
    pWizard->WriteLUTToDevice("L0", values);
    const wxString log = logOf(pWizard);
    EXPECT_TRUE(log.Contains("LUT 'L0' supports 1024 values, while the internal data structure contains 1000 entries. "
                             "Internal data structure will be resized.\n"));
    EXPECT_TRUE(log.Contains("Value 3 of LUT 'L0' is too large(5000). Clipping to maximum(4095).\n"));
    EXPECT_FALSE(log.Contains("Value 4 of LUT")) << "values below the minimum go as they are";
    EXPECT_TRUE(log.EndsWith("LUT 'L0' successfully written to device.\n"));
    // The 24 added elements are zeros. The camera held other numbers there before, 232 at index
    // 1000 for example, so zeros on the device prove that the padding was written too.
    std::vector<int> expected(1024, 0);
    std::fill(expected.begin(), expected.begin() + 1000, 7);
    expected[3] = 4095;
    expected[4] = -5;
    EXPECT_EQ(values, expected) << "the caller's values are fitted in place";
    EXPECT_EQ(deviceLUT(0, 1024), expected);
    EXPECT_EQ(pWizard->GetLUTCache().at("L0").data, expected);
    EXPECT_EQ(m_pFrame->GetPropertyGridTimer().GetInterval(), PropGridFrameBase::kPropertyGridTimerIntervalMs);
    EXPECT_TRUE(m_pFrame->GetPropertyGridTimer().IsRunning());
}

TEST_F(WizardLUTControlGuiTest, AWriteFailingPartWayKeepsTheMarkAndApply)
{
    LUTCameraShape shape;
    // Raises the minimum of LUTValue to 0, so that the write of -1 fails.
    shape.valueMin = 0;
    openCamera(shape);
    WizardLUTControl* pWizard = createWizard();
    // The camera refuses element 100.
    std::vector<int> values(256, 9);
    values[100] = -1;
    // L1 has the same length and value range as the shown L0, so the values enter the cache
    // unscaled and -1 stays at index 100.
    pWizard->AddLUTToCache("L1", values, true);
    auto* pApply = lutControl<wxButton>(pWizard, OkAndCancelDlg::widBtnApply);
    EXPECT_TRUE(pApply->IsEnabled());
    // Counting line ends shows that the failed transfer adds exactly one message and no success
    // line.
    const size_t linesBefore = logOf(pWizard).Freq('\n');
    lutClick(pWizard, OkAndCancelDlg::widBtnApply);
    const wxString log = logOf(pWizard);
    EXPECT_EQ(log.Freq('\n'), linesBefore + 1) << log;
    EXPECT_TRUE(log.AfterLast('\n').empty());
    // The log ends with a line feed, so the last message is found by cutting that off and taking
    // what follows the previous one.
    const wxString last = log.BeforeLast('\n').AfterLast('\n');
    EXPECT_TRUE(last.StartsWith("WriteLUTToDevice(")) << log;
    EXPECT_TRUE(last.Contains("): Internal error: ")) << log;
    EXPECT_TRUE(last.EndsWith("while trying to deal with LUT data.")) << log;
    // The mark must survive the failure, since Apply goes by it and the user could not repeat the
    // write otherwise.
    EXPECT_TRUE(pWizard->GetLUTCache().at("L1").boModified);
    EXPECT_TRUE(pApply->IsEnabled());
    const std::vector<int> partly = deviceLUT(1, 100);
    EXPECT_EQ(partly, std::vector<int>(100, 9)) << "written up to the failing element";
    // Element 100 still has its starting value, (100 + 7) % 256 = 107.
    EXPECT_EQ(deviceLUT(1, 101)[100], 107);
}

TEST_F(WizardLUTControlGuiTest, RefusesAnElementCountBeyondAMillion)
{
    LUTCameraShape shape;
    // A largest index of 2000000 means 2000001 elements, above the accepted limit of 1048576.
    shape.indexMax = {2000000, 2000000, 2000000};
    openCamera(shape);
    WizardLUTControl* pWizard = createWizard();
    const wxString log = logOf(pWizard);
    EXPECT_TRUE(log.Contains("ReadLUTFromDevice: LUT 'L0' reports 2000000 as its largest index")) << log;
    EXPECT_TRUE(log.Contains("Internal error: LUT 'L0' not found in cache.\n")) << log;
    EXPECT_TRUE(pWizard->GetLUTCache().empty());
    EXPECT_TRUE(pWizard->GetCurrentLUTData().empty());
    std::vector<int> values(10, 1);
    // The refusal has to hold for writing as well as for reading, and before the caller's vector
    // is resized.
    pWizard->WriteLUTToDevice("L0", values);
    EXPECT_TRUE(logOf(pWizard).Contains("WriteLUTToDevice: LUT 'L0' reports 2000000 as its largest index"));
    EXPECT_EQ(values.size(), 10u) << "nothing resized";
    EXPECT_EQ(deviceLUT(0, 10), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << "nothing written";
}

// The register accesses of the test's own LUT registers: reads and writes of the selector and value maxima.
std::vector<std::string> lutSelectorAndMaximumAccesses(const std::vector<AccessRecord>& records)
{
    std::vector<std::string> accesses;
    for (const AccessRecord& record : records) {
        // Reads and writes are told apart by the name of the logged function. A value maximum is
        // assigned to its LUT by its distance from the first: 4 bytes further on is L1. Other
        // registers are left out.
        const bool isWrite = record.function.find("Write") != std::string::npos;
        if (record.number == kLUTSelectorAddress)
            accesses.push_back(isWrite ? "selector write" : "selector read");
        else if (record.number >= kLUTValueMaxAddress && record.number < kLUTValueMaxAddress + 4 * kLUTMaxCount)
            accesses.push_back("max of L" + std::to_string((record.number - kLUTValueMaxAddress) / 4));
    }
    return accesses;
}

TEST_F(WizardLUTControlGuiTest, StoringComparesTheRangesOnlyForACachedLUT)
{
    LUTCameraShape shape;
    // Only L1 has another range than the shown L0, so storing the ramp under L1 has to scale it by
    // 4.
    shape.valueMax = {255, 1023, 255};
    openCamera(shape);
    WizardLUTControl* pWizard = createWizard();
    auto& client = m_scripted->client();
    // Logging starts after the wizard has read its LUTs, and the size taken next marks where the
    // accesses of this test begin.
    client.setCallLogging(true);
    const size_t before = client.accessLog().size();
    std::vector<int> values = {1, 2, 3};
    pWizard->AddLUTToCache("New", values, true);
    EXPECT_EQ(client.accessLog().size(), before) << "a new name needs no device";
    EXPECT_EQ(pWizard->GetLUTCache().at("New").data, values);

    // As long as L1 itself, so only the value range and not the length is adapted.
    std::vector<int> ramp(256);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int>(i);
    pWizard->AddLUTToCache("L1", ramp, true);
    const std::vector<AccessRecord> log = client.accessLog();
    const std::vector<std::string> accesses =
        lutSelectorAndMaximumAccesses(std::vector<AccessRecord>(log.begin() + static_cast<long>(before), log.end()));
    // The source's maximum may come from the driver's copy; the target's is read after selecting it, and the
    // selector is written back last.
    ASSERT_FALSE(accesses.empty());
    EXPECT_EQ(accesses.front(), "selector read");
    // Drops the accesses whose number may vary. What remains must begin with selecting L1 and
    // reading its maximum, and end with restoring the selector.
    std::vector<std::string> withoutReads;
    for (const std::string& access : accesses)
        if (access != "selector read" && access != "max of L0")
            withoutReads.push_back(access);
    // Guards the element accesses below against a list that is too short.
    ASSERT_GE(withoutReads.size(), 3u);
    EXPECT_EQ(withoutReads.front(), "selector write");
    EXPECT_EQ(withoutReads[1], "max of L1");
    EXPECT_EQ(withoutReads.back(), "selector write");
    EXPECT_EQ(std::count(withoutReads.begin(), withoutReads.end(), "selector write"), 2);
    EXPECT_EQ(deviceRegister(kLUTSelectorAddress), 0u) << "the selector ends where it was";
    // r = (1023 + 1) / (255 + 1).
    const std::vector<int>& stored = pWizard->GetLUTCache().at("L1").data;
    EXPECT_EQ(stored[255], 1020);
    EXPECT_EQ(stored[1], 4);
}

TEST_F(WizardLUTControlGuiTest, GridEditsMarkTheShownLUTAndFollowTheFormat)
{
    openCamera({});
    WizardLUTControl* pWizard = createWizard();
    auto* pBook = lutControl<wxNotebook>(pWizard, WizardLUTControl::widNBDisplayMethod);
    // The grid is on the second page. The pending events are handled before its rows are checked.
    pBook->SetSelection(1);
    pumpPending();
    auto* pGrid = lutControl<DataGridWithClipboardFeature>(pWizard, WizardLUTControl::widLUTGrid);
    ASSERT_EQ(pGrid->GetNumberRows(), 256);
    EXPECT_EQ(pGrid->GetCellValue(255, 0), "255");
    auto* pApply = lutControl<wxButton>(pWizard, OkAndCancelDlg::widBtnApply);

    // A text without digits gives no number: the old value stays, and neither the mark nor Apply
    // changes.
    pGrid->SetCellValue(5, 0, "abc");
    EXPECT_EQ(pWizard->GetCurrentLUTData()[5], 5);
    EXPECT_FALSE(pWizard->GetLUTCache().at("L0").boModified);
    EXPECT_FALSE(pApply->IsEnabled());
    pGrid->SetCellValue(5, 0, "17");
    EXPECT_EQ(pWizard->GetLUTCache().at("L0").data[5], 17);
    EXPECT_TRUE(pWizard->GetLUTCache().at("L0").boModified);
    EXPECT_TRUE(pApply->IsEnabled());
    // Only column 0 and rows 0 to 255 hold values; a position outside gives an empty text.
    EXPECT_EQ(pWizard->GetGridValue(5, 1), "");
    EXPECT_EQ(pWizard->GetGridValue(256, 0), "");
    EXPECT_EQ(pWizard->GetGridValue(-1, 0), "");

    // %s would take the int for a pointer, so the format is refused and the previous one stays in
    // force.
    pWizard->SetGridValueFormatString("%s");
    EXPECT_TRUE(logOf(pWizard).EndsWith("Invalid grid value format string '%s'.\n"));
    EXPECT_EQ(pWizard->GetGridValueFormatString(), "%d");
    pWizard->SetGridValueFormatString("0x%03X");
    EXPECT_TRUE(logOf(pWizard).EndsWith("Grid value format string set to '0x%03X'.\n"));
    EXPECT_EQ(pGrid->GetCellValue(255, 0), "0x0FF");
    // The conversion X makes the cell hexadecimal even without the 0x prefix, so ff is read as
    // 255.
    pGrid->SetCellValue(1, 0, "ff");
    EXPECT_EQ(pWizard->GetLUTCache().at("L0").data[1], 255);
    // After the change of format the 17 is shown as 0x011. Reading that text as decimal would have
    // damaged the cache.
    EXPECT_EQ(pWizard->GetLUTCache().at("L0").data[5], 17) << "the redisplay in hex kept every value";
}

TEST_F(WizardLUTControlGuiTest, ApplyWritesMarkedLUTsAndTheButtonsOnlyHide)
{
    openCamera({});
    WizardLUTControl* pWizard = createWizard();
    auto* pBox = lutControl<wxComboBox>(pWizard, WizardLUTControl::widCOMLUTSelection);
    pBox->SetSelection(1);
    // SetSelection alone does not tell the wizard of the change, so the test sends the text event
    // that a user's choice would cause.
    wxCommandEvent textEvent(wxEVT_TEXT, WizardLUTControl::widCOMLUTSelection);
    textEvent.SetEventObject(pBox);
    pBox->GetEventHandler()->ProcessEvent(textEvent);
    EXPECT_EQ(pWizard->GetCurrentLUTData()[0], 7) << "L1 shown";
    std::vector<int> zeros(256, 0);
    // L0 and L2 are changed while L1 is shown, so Apply has to go through the marked entries of
    // the cache and not just the LUT on display.
    pWizard->AddLUTToCache("L0", zeros, true);
    std::vector<int> twos(256, 2);
    pWizard->AddLUTToCache("L2", twos, true);
    auto* pApply = lutControl<wxButton>(pWizard, OkAndCancelDlg::widBtnApply);
    lutClick(pWizard, OkAndCancelDlg::widBtnApply);
    EXPECT_EQ(deviceLUT(0, 256), zeros);
    EXPECT_EQ(deviceLUT(2, 256), twos);
    EXPECT_FALSE(pApply->IsEnabled());
    EXPECT_EQ(deviceRegister(kLUTSelectorAddress), 1u) << "the shown LUT is selected again";

    // The enable box acts on the shown LUT.
    auto* pEnable = lutControl<wxCheckBox>(pWizard, WizardLUTControl::widCBEnable);
    pEnable->SetValue(true);
    wxCommandEvent checkEvent(wxEVT_CHECKBOX, WizardLUTControl::widCBEnable);
    checkEvent.SetEventObject(pEnable);
    // The event carries its own checked state, which IsChecked returns, so it is set along with
    // the box.
    checkEvent.SetInt(1);
    pEnable->GetEventHandler()->ProcessEvent(checkEvent);
    // The selector stands at 1, so the second enable register changes and the first must stay 0.
    EXPECT_EQ(deviceRegister(kLUTEnableAddress + 4), 1u);
    EXPECT_EQ(deviceRegister(kLUTEnableAddress), 0u);
    EXPECT_TRUE(logOf(pWizard).EndsWith("'L1' LUT enabled.\n"));

    // Leaves a change in L1 that has not been written, to show that hiding the dialog neither
    // sends nor drops it.
    std::vector<int> ones(256, 1);
    pWizard->AddLUTToCache("L1", ones, true);
    const std::vector<int> shown = pWizard->GetCurrentLUTData();
    for (const int id : {OkAndCancelDlg::widBtnOk, OkAndCancelDlg::widBtnCancel}) {
        showAndPaint(pWizard);
        lutClick(pWizard, id);
        EXPECT_FALSE(pWizard->IsShown()) << id;
    }
    showAndPaint(pWizard);
    // Close returns false when the handler vetoes the event. The window is then hidden, not
    // destroyed, and pWizard stays usable.
    EXPECT_FALSE(pWizard->Close()) << "the close box is vetoed";
    pumpPending();
    EXPECT_FALSE(pWizard->IsShown());
    showAndPaint(pWizard);
    EXPECT_EQ(pBox->GetValue(), "L1");
    EXPECT_EQ(pWizard->GetCurrentLUTData(), shown);
    EXPECT_EQ(pWizard->GetLUTCache().at("L1").data, ones);
    EXPECT_TRUE(pApply->IsEnabled()) << "nothing written or discarded";
    // The camera still has the 7 it started with, although the cache holds ones.
    EXPECT_EQ(deviceLUT(1, 1)[0], 7);
}

TEST_F(WizardLUTControlGuiTest, EnableAllReachesEveryLUTAndKeepsTheSelection)
{
    openCamera({});
    WizardLUTControl* pWizard = createWizard();
    lutClick(pWizard, WizardLUTControl::widBtnEnableAll);
    // Reads each LUT's own register: a loop that forgot to move the selector would set only the
    // first.
    for (size_t s = 0; s < 3; ++s)
        EXPECT_EQ(deviceRegister(kLUTEnableAddress + 4 * s), 1u) << s;
    EXPECT_EQ(deviceRegister(kLUTSelectorAddress), 0u);
    // The box shows the state of the selected LUT, so it has to follow a change made by the button
    // for several LUTs.
    EXPECT_TRUE(lutControl<wxCheckBox>(pWizard, WizardLUTControl::widCBEnable)->GetValue());
    lutClick(pWizard, WizardLUTControl::widBtnDisableAll);
    for (size_t s = 0; s < 3; ++s)
        EXPECT_EQ(deviceRegister(kLUTEnableAddress + 4 * s), 0u) << s;
    EXPECT_FALSE(lutControl<wxCheckBox>(pWizard, WizardLUTControl::widCBEnable)->GetValue());
}

TEST_F(WizardLUTControlGuiTest, AnInterpolatedLUTIsShownExpanded)
{
    LUTCameraShape shape;
    shape.indexMax = {7, 7, 7};
    shape.valueMax = {1023, 1023, 1023};
    shape.isInterpolated = true;
    shape.mapping = 10 << 16;
    // Point i has the value i x 146, and the points lie 1024 / 7 = 146.29 values apart, so the
    // rise per value rounds to 1.
    openCamera(shape, [](size_t, size_t i) { return static_cast<uint32_t>(i * 146); });
    WizardLUTControl* pWizard = createWizard();
    auto* pCanvas = lutControl<WizardLUTCanvas>(pWizard, WizardLUTControl::widLUTCanvas);
    ASSERT_EQ(pCanvas->GetValues().size(), 1024u);
    EXPECT_EQ(pCanvas->GetMaxValue(), 1024);
    EXPECT_EQ(pCanvas->GetValues()[146], 146);
    // Point 6 starts at trunc(146.29 x 6) = 877 with the value 876. Index 1023 is 146 values
    // further on, which gives 1022. Point 7 would start at 1024, just past the curve.
    EXPECT_EQ(pCanvas->GetValues()[1023], 6 * 146 + (1023 - 877));
    EXPECT_EQ(pWizard->GetCurrentLUTData().size(), 8u) << "the cache keeps the points";
}

TEST_F(WizardLUTControlGuiTest, AnInterpolatedLUTTooDeepToExpandShowsItsPoints)
{
    LUTCameraShape shape;
    shape.indexMax = {7, 7, 7};
    shape.valueMax = {1023, 1023, 1023};
    shape.isInterpolated = true;
    // A depth of 40 bits would need 2^40 values. It is above the limit of 16, so the canvas gets
    // the 8 points as they are, with the LUT's own maximum of 1023.
    shape.mapping = 40u << 16;
    openCamera(shape);
    WizardLUTControl* pWizard = createWizard();
    auto* pCanvas = lutControl<WizardLUTCanvas>(pWizard, WizardLUTControl::widLUTCanvas);
    EXPECT_EQ(pCanvas->GetValues().size(), 8u);
    EXPECT_EQ(pCanvas->GetMaxValue(), 1023);
    EXPECT_TRUE(logOf(pWizard).Contains("can not be expanded (largest index 7, input depth 40 bits)"));
}

TEST_F(WizardLUTControlGuiTest, ShowsAllControlsUnclipped)
{
    // An identity LUT draws the diagonal from corner to corner, giving the pixel count below a
    // line to find.
    openCamera({}, [](size_t, size_t i) { return static_cast<uint32_t>(i); });
    WizardLUTControl* pWizard = createWizard();
    pumpPending();
    const wxImage shot = takeScreenshot(pWizard, "wizard");
    EXPECT_EQ(clippedWindows(pWizard), std::vector<std::string>{});
    auto* pCanvas = lutControl<WizardLUTCanvas>(pWizard, WizardLUTControl::widLUTCanvas);
    const wxRect canvas = rectIn(pCanvas, pWizard);
    EXPECT_GT(countPixels(shot, canvas, *wxBLACK, 40), 200) << "the diagonal and the axes";
}

// The canvas alone in a client area of 560 x 330.
class WizardLUTCanvasGuiTest : public TesselinkGuiTest
{
protected:
    WizardLUTCanvas* showCanvas()
    {
        auto* pFrame = new wxFrame(nullptr, wxID_ANY, "LUT canvas");
        pFrame->SetSizer(new wxBoxSizer(wxHORIZONTAL));
        // The last argument asks for an inactive canvas; the first test checks that it is active
        // all the same.
        auto* pCanvas =
            new WizardLUTCanvas(pFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "LUT", false);
        pFrame->GetSizer()->Add(pCanvas, wxSizerFlags(1).Expand());
        // The pixel positions in the tests below are worked out from this client size and must
        // change with it.
        pFrame->SetClientSize(560, 330);
        showAndPaint(pFrame);
        return pCanvas;
    }
};

TEST_F(WizardLUTCanvasGuiTest, DrawsAnIdentityLUTAsTheDiagonal)
{
    WizardLUTCanvas* pCanvas = showCanvas();
    ASSERT_EQ(pCanvas->GetClientSize(), wxSize(560, 330));
    EXPECT_TRUE(pCanvas->IsActive()) << "active whatever the constructor was told";
    std::vector<int> identity(256);
    for (size_t i = 0; i < identity.size(); ++i)
        identity[i] = static_cast<int>(i);
    pCanvas->RefreshData(identity, 255);
    // Refresh only marks the canvas for painting; Update paints it at once, before the screenshot
    // is taken.
    pCanvas->Refresh();
    pCanvas->Update();
    pumpPending();
    // The border takes 25 pixels on each side: (560 - 50) / 256 = 1.9921875 pixels for each entry.
    EXPECT_DOUBLE_EQ(pCanvas->GetScaleX(560), 1.9921875);
    const wxImage shot = takeScreenshot(pCanvas, "identity");
    // Looks at a square of 3 x 3 pixels, so rounding a line position by one pixel does not fail
    // the test.
    const auto nearBlack = [&shot](int x, int y) {
        return countPixels(shot, wxRect(x - 1, y - 1, 3, 3), *wxBLACK, 60) > 0;
    };
    EXPECT_TRUE(nearBlack(26, 305));
    EXPECT_TRUE(nearBlack(534, 25));
    for (const int i : {32, 100, 128, 200, 250}) {
        // The expected point of entry i: the curve begins at x 26 and y 305 and rises 280 pixels
        // over 255 steps. Entry 128 is at x 281, y 164.
        const int x = static_cast<int>(26 + i * 1.9921875);
        const int y = static_cast<int>(305 - i * 280.0 / 255.0);
        EXPECT_TRUE(nearBlack(x, y)) << i;
        // White 20 pixels above the curve shows that a thin line is drawn and the area over it
        // stays empty.
        EXPECT_TRUE(hasColour(shot, wxPoint(x, y - 20), *wxWHITE)) << i;
    }
    EXPECT_GT(countPixels(shot, wxRect(0, 0, 30, 20), *wxBLACK, 100), 5) << "the label 255";
}

TEST_F(WizardLUTCanvasGuiTest, WithoutValuesOrRangeOnlyTheAxesAreDrawn)
{
    WizardLUTCanvas* pCanvas = showCanvas();
    EXPECT_EQ(pCanvas->GetMaxValue(), 0);
    EXPECT_EQ(pCanvas->GetScaleX(560), 0.0);
    // There are 256 values but no positive maximum, so a vertical scale cannot be formed and the
    // curve must be left out.
    pCanvas->RefreshData(std::vector<int>(256, 100), 0);
    pCanvas->Refresh();
    pCanvas->Update();
    pumpPending();
    const wxImage shot = takeScreenshot(pCanvas, "noRange");
    // This rectangle lies well inside the axes, so a stray curve pixel in it would be noticed.
    EXPECT_TRUE(isFilledWith(shot, wxRect(40, 40, 480, 240), *wxWHITE));
    EXPECT_TRUE(hasColour(shot, wxPoint(25, 200), *wxBLACK, 60)) << "the Y axis";
}

} // namespace
} // namespace wizardLUTControlGuiTest

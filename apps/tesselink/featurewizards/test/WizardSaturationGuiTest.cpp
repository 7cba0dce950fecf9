// The colour correction wizard with a real main frame as its parent: on the simulated camera (the driver's colour
// twist with correction matrices, no device group) and on the scripted GenICam camera with the colour
// transformation features, whose upload the producer's access log shows.
#include "WizardSaturation.h"

#include "ClippedWindows.h"
#include "EventPump.h"
#include "ModalDialog.h"
#include "Screenshot.h"
#include "ScriptedGenICamCamera.h"
#include "TesselinkFrame.h"
#include "TesselinkGuiTest.h"
#include "WizardColorCorrectionTestAccess.h"
#include "privateNetwork.h"
#include "wxSpinCtrlDbl.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "scriptedProducer/scriptedProducerControl.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace va = Vexlor::acquire;

// Device ID under which deviceRegister() and deviceValue() ask the scripted producer for register
// contents.
constexpr const char* kSaturationDeviceID = "GCDEV167";
// The node map in saturationScript() and the decoding in uploadWrites() share these addresses, so
// both sides move together when one changes. The three integer registers are four bytes long and
// lie side by side at 0x100, 0x104 and 0x108.
constexpr uint64_t kTransformationEnableRegister = ScriptedGenICamCamera::kFirstFeatureRegister + 0x100;
constexpr uint64_t kValueSelectorRegister = ScriptedGenICamCamera::kFirstFeatureRegister + 0x104;
constexpr uint64_t kTransformationSelectorRegister = ScriptedGenICamCamera::kFirstFeatureRegister + 0x108;
// Nine doubles, one per value selector entry.
constexpr uint64_t kValueTable = ScriptedGenICamCamera::kFirstFeatureRegister + 0x200;

// The defaults describe a camera with a complete, writable feature set; each field takes one thing
// away, so a case can provoke one particular refusal or failure.
struct SaturationDeviceOptions
{
    bool isValueSelectorReadOnly = false;
    bool isEnableReadOnly = false;
    // The value selector lacks this entry (empty: it has all nine).
    std::string missingEntry;
};

// Builds a four-byte unsigned register node with its address in decimal. NoCache makes the node
// map go to the port for each access instead of answering from an earlier value.
std::string saturationRegister(const std::string& name, uint64_t address, const std::string& access)
{
    return "<IntReg Name=\"" + name + "\"><Address>" + std::to_string(address) +
           "</Address><Length>4</Length><AccessMode>" + access +
           "</AccessMode><pPort>Device</pPort><Cachable>NoCache</Cachable><Sign>Unsigned</Sign>"
           "<Endianess>LittleEndian</Endianess></IntReg>";
}

// The colour transformation features of the SFNC on the scripted camera's feature registers.
ScriptedGenICamCamera::Script saturationScript(const SaturationDeviceOptions& options)
{
    ScriptedGenICamCamera::Script script;
    script.features = {"ColorTransformationSelector", "ColorTransformationEnable", "ColorTransformationValueSelector",
                       "ColorTransformationValue"};
    std::string entries;
    for (int i = 0; i < 9; ++i) {
        // Row and column come from the index: i = 5 gives 5 / 3 = 1 and 5 % 3 = 2, hence "Gain12".
        // An omitted entry leaves a gap in the values and doesn't renumber the entries after it,
        // so the others still select their own doubles.
        const std::string name = "Gain" + std::to_string(i / 3) + std::to_string(i % 3);
        if (name != options.missingEntry)
            entries += "<EnumEntry Name=\"" + name + "\"><Value>" + std::to_string(i) + "</Value></EnumEntry>";
    }
    // The value register has no fixed address: pIndex adds the selector register's content times 8
    // to kValueTable, so selector 4 reaches the double at offset 32. Writing a value therefore
    // goes to whatever entry was selected last, which is why the order of selector and value
    // writes matters in the upload cases.
    script.nodes =
        saturationRegister("ColorTransformationSelectorReg", kTransformationSelectorRegister, "RW") +
        "<Enumeration Name=\"ColorTransformationSelector\"><EnumEntry Name=\"RGBtoRGB\"><Value>0</Value></EnumEntry>"
        "<pValue>ColorTransformationSelectorReg</pValue></Enumeration>" +
        saturationRegister("ColorTransformationEnableReg", kTransformationEnableRegister,
                           options.isEnableReadOnly ? "RO" : "RW") +
        "<Boolean Name=\"ColorTransformationEnable\"><pValue>ColorTransformationEnableReg</pValue><OnValue>1</OnValue>"
        "<OffValue>0</OffValue></Boolean>" +
        saturationRegister("ColorTransformationValueSelectorReg", kValueSelectorRegister,
                           options.isValueSelectorReadOnly ? "RO" : "RW") +
        "<Enumeration Name=\"ColorTransformationValueSelector\">" + entries +
        "<pValue>ColorTransformationValueSelectorReg</pValue></Enumeration>"
        "<FloatReg Name=\"ColorTransformationValueReg\"><Address>" +
        std::to_string(kValueTable) +
        "</Address><pIndex Offset=\"8\">ColorTransformationValueSelectorReg</pIndex><Length>8</Length><AccessMode>RW"
        "</AccessMode><pPort>Device</pPort><Cachable>NoCache</Cachable><Endianess>LittleEndian</Endianess>"
        "</FloatReg><Float Name=\"ColorTransformationValue\"><pValue>ColorTransformationValueReg</pValue><Min>-100"
        "</Min><Max>100</Max></Float>";
    return script;
}

std::vector<double> rowOf(const va::EnumPropertyF<double>& row)
{
    return {row.read(0), row.read(1), row.read(2)};
}

// Checks the three host rows against the saturation matrix for factor k. Each expected row sums to
// 1, so grey stays grey: for k = 0.5 row 0 is 0.6495, 0.2935, 0.057. With k = 1 the matrix is the
// identity, and with k = 0 all three rows equal the weights.
void expectRowsOfFactor(va::ImageProcessing& ip, double k)
{
    const double weights[] = {0.299, 0.587, 0.114};
    const va::EnumPropertyF<double>* rows[] = {&ip.colorTwistRow0, &ip.colorTwistRow1, &ip.colorTwistRow2};
    for (int r = 0; r < 3; ++r) {
        const std::vector<double> row = rowOf(*rows[r]);
        for (int c = 0; c < 3; ++c) {
            // Off the diagonal the weight belongs to the column, not the row: for k = 0.5 row 0
            // column 2 is 0.057, while row 2 column 0 is 0.1495. A transposed matrix would fail
            // here.
            const double expected = r == c ? weights[r] + (1.0 - weights[r]) * k : (1.0 - k) * weights[c];
            // The driver keeps the rows to about six significant digits.
            EXPECT_NEAR(row[static_cast<size_t>(c)], expected, 2e-5) << "K " << k << " row " << r << " value " << c;
        }
    }
}

// SetValue() on a wxSlider raises no event, so the event a user's drag would end with is built by
// hand. ProcessWindowEvent() runs the handler before it returns, and the caller can check the
// result at once.
void scrollSaturationSlider(wxSlider* pSlider, int position)
{
    pSlider->SetValue(position);
    wxScrollEvent event(wxEVT_SCROLL_CHANGED, pSlider->GetId(), position, wxHORIZONTAL);
    event.SetEventObject(pSlider);
    pSlider->ProcessWindowEvent(event);
}

// The event is sent without a position, so the control itself has to hold the new value before the
// handler runs.
void spinSaturation(wxSpinCtrlDbl* pSpin, double value)
{
    pSpin->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, pSpin->GetId());
    event.SetEventObject(pSpin);
    pSpin->ProcessWindowEvent(event);
}

// Setting a wxCheckBox from code raises no event either. SetInt() carries the state for handlers
// that ask the event, not the box, whether it is checked.
void clickSaturationCheckBox(wxCheckBox* pCheckBox, bool checked)
{
    pCheckBox->SetValue(checked);
    wxCommandEvent event(wxEVT_CHECKBOX, pCheckBox->GetId());
    event.SetEventObject(pCheckBox);
    event.SetInt(checked ? 1 : 0);
    pCheckBox->ProcessWindowEvent(event);
}

// Shared fixture: a case calls wizard() first, then works through access() on the controls and
// host() on the driver's properties. Before that call m_pDev and m_pWizard are null. The register
// and access log helpers dereference m_camera, so they need wizard(true).
class WizardSaturationGuiTest : public TesselinkGuiTest
{
protected:
    void TearDown() override
    {
        // The windows go first because the wizard was given raw pointers to the device and to the
        // object m_pFunctions owns. The device is closed while m_manager, from which m_pDev was
        // obtained, still exists. The scripted camera goes last, after the base class has finished
        // its own teardown.
        destroyAllWindows();
        m_pFunctions.reset();
        // The suite's frame keeps the device manager open: the camera starts the next case closed, its settings those
        // of a fresh open.
        if (m_pDev != nullptr && m_pDev->isOpen())
            DMR_CloseDevice(m_pDev->hDrv(), m_pDev->hDev());
        m_manager.reset();
        TesselinkGuiTest::TearDown();
        m_camera.reset();
    }

    // The wizard on the simulated camera in the suite's frame, or on the scripted GenICam camera in the GenICam layout
    // in a frame of the case's own: the driver finds the case's producer only when it starts with the case.
    WizardColorCorrection& wizard(bool isScripted = false, const SaturationDeviceOptions& options = {})
    {
        // The camera has to exist before createFrame() and the device manager; the search for its
        // serial further down depends on that.
        if (isScripted)
            m_camera.emplace(saturationScript(options));
        m_pFrame = isScripted ? createFrame() : suiteFrame();
        m_manager.emplace();
        m_pDev = isScripted ? m_manager->getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*")
                            : m_manager->getDevice(va::dmdsmSerial, "VD000001");
        // The ASSERT macros of googletest need a function returning void, and this one returns a
        // reference. The exception ends the case as a failure, and TearDown() still runs and copes
        // with the null pointer.
        if (m_pDev == nullptr)
            throw std::runtime_error("no camera");
        // Written before open(), so that the device is opened in the GenICam layout.
        if (isScripted)
            m_pDev->interfaceLayout.write(va::dilGenICam);
        m_pDev->open();
        m_pFunctions = std::make_unique<va::FunctionInterface>(m_pDev);
        // At this point the device is open but the wizard's constructor has not run, so an
        // override can prepare the driver state the constructor will meet.
        beforeWizard();
        // A child window belongs to its wxWidgets parent, so no smart pointer holds the dialog;
        // destroyAllWindows() in TearDown() ends it.
        m_pWizard = new WizardColorCorrection(m_pFrame, "Color Correction For Device", m_pDev, m_pFunctions.get());
        return *m_pWizard;
    }
    // Called from wizard() while m_pWizard is still null: overrides may use m_pDev and host(), but
    // not access().
    virtual void beforeWizard() {}
    va::ImageProcessing host() { return va::ImageProcessing(m_pDev); }
    WizardColorCorrectionTestAccess access() { return WizardColorCorrectionTestAccess(*m_pWizard); }
    // Asks the producer directly and not the driver, so the result shows what reached the camera.
    // The four bytes are copied as they are, which fits the little-endian register on a
    // little-endian host.
    uint32_t deviceRegister(uint64_t address)
    {
        const std::string bytes =
            m_camera->client().readRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kSaturationDeviceID, address, 4);
        uint32_t value = 0;
        std::memcpy(&value, bytes.data(), sizeof(value));
        return value;
    }
    // Takes an index from 0 to 8 in row order: index 4 is row 1, column 1, and is read at
    // kValueTable + 32. It doesn't touch the selector register, so reading leaves the camera's
    // state as the upload left it.
    double deviceValue(int index)
    {
        const std::string bytes = m_camera->client().readRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kSaturationDeviceID,
                                                                   kValueTable + 8 * static_cast<uint64_t>(index), 8);
        double value = 0;
        std::memcpy(&value, bytes.data(), sizeof(value));
        return value;
    }
    // The writes to the value selector and the value, in order: "S<index>" and "V<index>".
    std::vector<std::string> uploadWrites(size_t from)
    {
        // The log holds earlier port writes too. Callers take writeCount() just before the action
        // and pass it as from, so that writes from opening and refreshing are left out.
        const std::vector<zv::test::AccessRecord> writes = m_camera->client().accesses("GCWritePort");
        std::vector<std::string> texts;
        for (size_t i = from; i < writes.size(); ++i) {
            const zv::test::AccessRecord& record = writes[i];
            if (record.number == kValueSelectorRegister && record.bytes.size() == 4) {
                // The low byte is enough for the index, because the entries run from 0 to 8.
                const std::string text = "S" + std::to_string(static_cast<uint8_t>(record.bytes[0]));
                // Equal neighbours are merged: S0 S0 V0 V0 becomes S0 V0. A repeat with something
                // else in between stays visible.
                if (texts.empty() || texts.back() != text)
                    texts.push_back(text);
            } else if (record.number >= kValueTable && record.number < kValueTable + 72) {
                // The table spans 9 * 8 = 72 bytes, and the division maps an address back to its
                // entry: kValueTable + 40 gives V5.
                const std::string text = "V" + std::to_string((record.number - kValueTable) / 8);
                // The driver may write a register twice per feature write.
                if (texts.empty() || texts.back() != text)
                    texts.push_back(text);
            } else if (record.number == kTransformationEnableRegister) {
                // Listed along with the pairs, so a case that expects an exact list also proves
                // that the enable register was not written in between.
                texts.push_back("Enable");
            }
        }
        return texts;
    }
    // Snapshot of the log length, to be taken directly before the action whose writes are to be
    // examined.
    size_t writeCount() { return m_camera->client().accesses("GCWritePort").size(); }

    // Members are destroyed in reverse order, so even without the resets in TearDown() the
    // function interface would go before the manager and the manager before the camera.
    std::optional<ScriptedGenICamCamera> m_camera;
    std::optional<va::DeviceManager> m_manager;
    va::Device* m_pDev = nullptr;
    std::unique_ptr<va::FunctionInterface> m_pFunctions;
    TesselinkFrame* m_pFrame = nullptr;
    WizardColorCorrection* m_pWizard = nullptr;
};

class WizardSaturationGenICamGuiTest : public WizardSaturationGuiTest
{
protected:
    // GTEST_SKIP() returns from here before the base SetUp(). Googletest then leaves out the test
    // body but still calls TearDown(), which finds the pointers null and the optionals empty.
    void SetUp() override
    {
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        WizardSaturationGuiTest::SetUp();
    }
};

// One control receives input; slider, spin and k are what both controls and the driver must show
// afterwards. The slider counts thousandths of the factor, so 500 stands for 0.5.
struct SaturationControlCase
{
    const char* name;
    bool isSlider;
    double input;
    int slider;
    double spin;
    double k;
};

class WizardSaturationControls : public WizardSaturationGuiTest,
                                 public ::testing::WithParamInterface<SaturationControlCase>
{
};

// Just one of the two controls is operated in each case, so the check of the other one shows that
// the handlers keep them in step.
TEST_P(WizardSaturationControls, SliderAndSpinGiveTheFactorWritten)
{
    const SaturationControlCase& c = GetParam();
    wizard();
    WizardColorCorrectionTestAccess a = access();
    if (c.isSlider)
        scrollSaturationSlider(a.slider(), static_cast<int>(c.input));
    else
        spinSaturation(a.spin(), c.input);
    EXPECT_EQ(a.slider()->GetValue(), c.slider);
    EXPECT_NEAR(a.spin()->GetValue(), c.spin, 1e-9);
    va::ImageProcessing ip = host();
    expectRowsOfFactor(ip, c.k);
}

// In the 8.19 case the product 8.19 * 1000 lies slightly below 8190 in double arithmetic and is
// cut to 8189. The spin control keeps 8.19 while the driver gets 8.189. The difference moves the
// first diagonal value by about 0.0007, well above the tolerance of 2e-5, so writing 8.19 instead
// would be noticed.
INSTANTIATE_TEST_SUITE_P(Cases, WizardSaturationControls,
                         ::testing::Values(SaturationControlCase{"SliderLowest", true, -10000, -10000, -10.0, -10.0},
                                           SaturationControlCase{"SliderHighest", true, 10000, 10000, 10.0, 10.0},
                                           SaturationControlCase{"SpinJustBelowAThousandth", false, 8.19, 8189, 8.19,
                                                                 8.189},
                                           SaturationControlCase{"SpinHalf", false, 0.5, 500, 0.5, 0.5},
                                           SaturationControlCase{"SliderIdentity", true, 1000, 1000, 1.0, 1.0},
                                           SaturationControlCase{"SliderGrey", true, 0, 0, 0.0, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The constructor reads the host's rows into nothing and writes none: the rows the user had stay until the frame's
// refresh before the first showing.
class WizardSaturationConstruction : public WizardSaturationGuiTest
{
protected:
    // 0.25 differs from the factor 1.0 that the first refresh writes, so the rows tell whether the
    // constructor or the refresh wrote them.
    void beforeWizard() override
    {
        va::ImageProcessing ip(m_pDev);
        ip.colorTwistEnable.write(va::bTrue);
        ip.setSaturation(0.25);
    }
};

TEST_F(WizardSaturationConstruction, WritesNothingUntilTheRefresh)
{
    wizard();
    va::ImageProcessing ip = host();
    expectRowsOfFactor(ip, 0.25);
    // The box already reflects the enabled state set in beforeWizard(), although no refresh has
    // run yet.
    EXPECT_TRUE(access().saturationEnable()->IsChecked());
    m_pWizard->RefreshControls();
    // The refresh replaces the user's 0.25 by the factor of the untouched slider, 1.0, and leaves
    // the colour twist enabled.
    expectRowsOfFactor(ip, 1.0);
    EXPECT_EQ(ip.colorTwistEnable.read(), va::bTrue);
}

TEST_F(WizardSaturationGuiTest, SaturationEnableDisablesOnlyTheFactor)
{
    wizard();
    WizardColorCorrectionTestAccess a = access();
    clickSaturationCheckBox(a.saturationEnable(), true);
    scrollSaturationSlider(a.slider(), 500);
    va::ImageProcessing ip = host();
    EXPECT_EQ(ip.colorTwistEnable.read(), va::bTrue);
    EXPECT_TRUE(a.slider()->IsEnabled());
    // Changes the driver behind the wizard's back. The rows for 0.5 expected below can then come
    // only from the box's handler writing the slider's 500 again, even while it switches the
    // correction off.
    ip.setSaturation(2.0);
    clickSaturationCheckBox(a.saturationEnable(), false);
    EXPECT_EQ(ip.colorTwistEnable.read(), va::bFalse);
    expectRowsOfFactor(ip, 0.5);
    EXPECT_FALSE(a.slider()->IsEnabled());
    EXPECT_FALSE(a.spin()->IsEnabled());
    // The box itself has to stay usable, or the correction could not be switched on again; details
    // and formula don't depend on it.
    EXPECT_TRUE(a.saturationEnable()->IsEnabled());
    EXPECT_TRUE(a.details()->IsEnabled());
    EXPECT_TRUE(a.formula()->IsEnabled());
    clickSaturationCheckBox(a.saturationEnable(), true);
    EXPECT_TRUE(a.slider()->IsEnabled());
    EXPECT_TRUE(a.spin()->IsEnabled());
}

TEST_F(WizardSaturationGuiTest, HostMatricesFollowTheirBoxesAndCombos)
{
    wizard();
    WizardColorCorrectionTestAccess a = access();
    va::ImageProcessing ip = host();
    std::vector<std::pair<std::string, va::TColorTwistInputCorrectionMatrixMode>> inputModes;
    ip.colorTwistInputCorrectionMatrixMode.getTranslationDict(inputModes);
    // Selection 1 is used below, so at least two modes are needed; the ASSERT ends the case before
    // an index could run past the list.
    ASSERT_GE(inputModes.size(), 2u);
    ASSERT_EQ(a.inputCombo()->GetCount(), inputModes.size());
    // The combo must list the modes in the driver's order, because the later check pairs selection
    // 1 with inputModes[1].
    for (size_t i = 0; i < inputModes.size(); ++i)
        EXPECT_EQ(a.inputCombo()->GetString(static_cast<unsigned int>(i)), inputModes[i].first);
    EXPECT_EQ(a.inputCombo()->GetValue(), ip.colorTwistInputCorrectionMatrixMode.readS());
    EXPECT_EQ(a.outputCombo()->GetValue(), ip.colorTwistOutputCorrectionMatrixMode.readS());

    clickSaturationCheckBox(a.inputEnable(), true);
    EXPECT_EQ(ip.colorTwistInputCorrectionMatrixEnable.read(), va::bTrue);
    EXPECT_TRUE(a.inputCombo()->IsEnabled());
    // SetSelection() sends no event, so the text event that makes the wizard write the mode is
    // sent by hand.
    a.inputCombo()->SetSelection(1);
    wxCommandEvent text(wxEVT_TEXT, a.inputCombo()->GetId());
    text.SetEventObject(a.inputCombo());
    a.inputCombo()->ProcessWindowEvent(text);
    EXPECT_EQ(ip.colorTwistInputCorrectionMatrixMode.readS(), inputModes[1].first);
    clickSaturationCheckBox(a.inputEnable(), false);
    EXPECT_EQ(ip.colorTwistInputCorrectionMatrixEnable.read(), va::bFalse);
    EXPECT_FALSE(a.inputCombo()->IsEnabled());

    clickSaturationCheckBox(a.outputEnable(), true);
    EXPECT_EQ(ip.colorTwistOutputCorrectionMatrixEnable.read(), va::bTrue);
    EXPECT_TRUE(a.outputCombo()->IsEnabled());
}

TEST_F(WizardSaturationGuiTest, WithoutColourTransformationTheDeviceGroupIsDisabled)
{
    WizardColorCorrection& dialog = wizard();
    WizardColorCorrectionTestAccess a = access();
    // The simulated camera lacks the colour transformation features, so the whole device group
    // must be disabled while the host side stays in use.
    EXPECT_FALSE(a.writeToDevice()->IsEnabled());
    EXPECT_FALSE(a.writeAndSwitchOff()->IsEnabled());
    EXPECT_FALSE(a.deviceEnable()->IsEnabled());
    // Clipping can be judged only after the dialog has been laid out, hence the showing and
    // painting first.
    showAndPaint(&dialog);
    EXPECT_EQ(clippedWindows(&dialog), std::vector<std::string>());
    takeScreenshot(&dialog, "simulatedCamera");
    dialog.Hide();
}

// A failing write of a host handler is reported and ends nothing: the device was closed under the wizard.
TEST_F(WizardSaturationGuiTest, HostHandlerFailureIsReported)
{
    wizard();
    // Closes the device through the driver's C interface, so the wizard isn't told and its next
    // property write fails. TearDown() asks isOpen() and therefore doesn't close it a second time.
    ASSERT_EQ(DMR_CloseDevice(m_pDev->hDrv(), m_pDev->hDev()), 0);
    // Each expected message is announced before the action, because the handler raises it while
    // the event is still being processed.
    prompt().expectMessage(wxOK, "Failed to modify driver properties(Error: ");
    clickSaturationCheckBox(access().inputEnable(), true);
    prompt().expectMessage(wxOK, "Failed to apply saturation(Error: ");
    scrollSaturationSlider(access().slider(), 300);
    // The slider keeps the user's position even though the factor could not be written.
    EXPECT_EQ(access().slider()->GetValue(), 300);
}

TEST_F(WizardSaturationGuiTest, DetailsShowTheFormulaInATallerDialog)
{
    WizardColorCorrection& dialog = wizard();
    showAndPaint(&dialog);
    WizardColorCorrectionTestAccess a = access();
    EXPECT_FALSE(a.formula()->IsShown());
    // 560 x 600 unless the toolkit's fonts need more.
    const int width = dialog.GetSize().x;
    EXPECT_GE(width, 560);
    EXPECT_LE(width, 600);
    // The expected height follows the dialog's own minimum when that exceeds 600; the limit of 700
    // keeps the collapsed dialog clearly below the 800 of the expanded one.
    const int height = std::max(600, dialog.GetMinSize().y);
    EXPECT_LE(height, 700);
    EXPECT_EQ(dialog.GetSize(), wxSize(width, height));
    // Neither SetValue() on the toggle button nor a direct state change raises the event, so it is
    // built here and used again for collapsing, with its int changed from 1 to 0.
    a.details()->SetValue(true);
    wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, a.details()->GetId());
    toggle.SetEventObject(a.details());
    toggle.SetInt(1);
    a.details()->ProcessWindowEvent(toggle);
    EXPECT_TRUE(a.formula()->IsShown());
    EXPECT_EQ(dialog.GetSize(), wxSize(width, 800));
    EXPECT_EQ(a.details()->GetLabel(), "Less &Details <<<");
    // The formula's first term is the same one expectRowsOfFactor() computes for row 0, column 0.
    EXPECT_TRUE(a.formula()->GetValue().StartsWith("Saturation Formula:\n [0.299 + 0.701*K"));
    // Once the toolkit has resized and laid out the panel.
    EXPECT_TRUE(pumpUntil([&] { return dialog.GetClientSize().y > 700 && clippedWindows(&dialog).empty(); }))
        << testing::PrintToString(clippedWindows(&dialog));
    takeScreenshot(&dialog, "details");
    a.details()->SetValue(false);
    toggle.SetInt(0);
    a.details()->ProcessWindowEvent(toggle);
    EXPECT_FALSE(a.formula()->IsShown());
    // Collapsing must restore the exact size from before, not merely something smaller.
    EXPECT_EQ(dialog.GetSize(), wxSize(width, height));
    EXPECT_EQ(a.details()->GetLabel(), "&Details >>>");
    dialog.Hide();
}

// The result also selects the action: wxID_OK and wxID_CANCEL press their buttons, and 0 stands
// for closing the window by its frame.
struct SaturationEndingCase
{
    const char* name;
    int result;
};

class WizardSaturationEnding : public WizardSaturationGuiTest,
                               public ::testing::WithParamInterface<SaturationEndingCase>
{
};

TEST_P(WizardSaturationEnding, OnlyHidesTheDialog)
{
    WizardColorCorrection& dialog = wizard();
    m_pWizard->RefreshControls();
    scrollSaturationSlider(access().slider(), 700);
    // The action runs while the dialog is modal, and the call returns the modal result once the
    // dialog has ended.
    const int result = showModalAndAct(dialog, [&] {
        if (GetParam().result == wxID_OK)
            clickButton(dialog.FindWindow(OkAndCancelDlg::widBtnOk));
        else if (GetParam().result == wxID_CANCEL)
            clickButton(dialog.FindWindow(OkAndCancelDlg::widBtnCancel));
        else
            requestClose(&dialog);
    });
    // Closing by the frame has no result of its own and must come back as wxID_CANCEL.
    EXPECT_EQ(result, GetParam().result == wxID_OK ? wxID_OK : wxID_CANCEL);
    EXPECT_FALSE(dialog.IsShown());
    // Alive, and the next showing starts with the slider where it was.
    m_pWizard->RefreshControls();
    // Cancel doesn't undo anything: after each of the three endings the slider still stands at
    // 700, and the refresh writes 0.7 to the driver again.
    EXPECT_EQ(access().slider()->GetValue(), 700);
    va::ImageProcessing ip = host();
    expectRowsOfFactor(ip, 0.7);
}

INSTANTIATE_TEST_SUITE_P(Buttons, WizardSaturationEnding,
                         ::testing::Values(SaturationEndingCase{"Ok", wxID_OK},
                                           SaturationEndingCase{"Cancel", wxID_CANCEL},
                                           SaturationEndingCase{"CloseBox", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WizardSaturationGenICamGuiTest, UploadSendsTheNineResultingValuesInOrder)
{
    wizard(true);
    WizardColorCorrectionTestAccess a = access();
    EXPECT_TRUE(a.writeToDevice()->IsEnabled());
    EXPECT_TRUE(a.deviceEnable()->IsEnabled());
    EXPECT_FALSE(a.deviceEnable()->IsChecked());
    // The refresh comes before the slider is moved, as it does ahead of a real showing; the factor
    // 1.5 is then the last one written.
    m_pWizard->RefreshControls();
    clickSaturationCheckBox(a.saturationEnable(), true);
    scrollSaturationSlider(a.slider(), 1500);
    va::ImageProcessing ip = host();
    // The upload is compared with the driver's resulting matrix, not with the saturation rows.
    // Both the rows and the host's enable state are read before the click, so they show the state
    // the upload started from.
    const std::vector<std::vector<double>> rows = {rowOf(ip.colorTwistResultingMatrixRow0),
                                                   rowOf(ip.colorTwistResultingMatrixRow1),
                                                   rowOf(ip.colorTwistResultingMatrixRow2)};
    const int hostEnable = ip.colorTwistEnable.read();
    const size_t before = writeCount();
    clickButton(a.writeToDevice());
    EXPECT_EQ(uploadWrites(before), (std::vector<std::string>{"S0", "V0", "S1", "V1", "S2", "V2", "S3", "V3", "S4",
                                                              "V4", "S5", "V5", "S6", "V6", "S7", "V7", "S8", "V8"}));
    // The device holds the matrix row by row: i = 5 is compared with rows[1][2].
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(deviceValue(i), rows[static_cast<size_t>(i / 3)][static_cast<size_t>(i % 3)]) << i;
    // For K = 1.5 the first value is 0.299 + 1.0515 = 1.3505. The tolerance is far tighter than
    // the one for the host's own rows, so a value rounded to six digits on the way would fail.
    EXPECT_NEAR(deviceValue(0), 0.299 + 0.701 * 1.5, 1e-9);
    // The plain upload transfers values and nothing else: the device's transformation stays off
    // and the host keeps its setting.
    EXPECT_EQ(deviceRegister(kTransformationEnableRegister), 0u);
    EXPECT_EQ(ip.colorTwistEnable.read(), hostEnable);
}

TEST_F(WizardSaturationGenICamGuiTest, SwitchOffAfterTheUploadHandsTheWorkToTheDevice)
{
    wizard(true);
    WizardColorCorrectionTestAccess a = access();
    m_pWizard->RefreshControls();
    // All three host stages are switched on first, so that each of the later checks for "off"
    // proves a change.
    clickSaturationCheckBox(a.inputEnable(), true);
    clickSaturationCheckBox(a.outputEnable(), true);
    clickSaturationCheckBox(a.saturationEnable(), true);
    clickButton(a.writeAndSwitchOff());
    va::ImageProcessing ip = host();
    EXPECT_EQ(ip.colorTwistInputCorrectionMatrixEnable.read(), va::bFalse);
    EXPECT_EQ(ip.colorTwistEnable.read(), va::bFalse);
    EXPECT_EQ(ip.colorTwistOutputCorrectionMatrixEnable.read(), va::bFalse);
    // The device takes over in the same step in which the host stops; otherwise the correction
    // would be applied twice or not at all.
    EXPECT_EQ(deviceRegister(kTransformationEnableRegister), 1u);
    EXPECT_FALSE(a.inputEnable()->IsChecked());
    EXPECT_FALSE(a.saturationEnable()->IsChecked());
    EXPECT_FALSE(a.outputEnable()->IsChecked());
    EXPECT_TRUE(a.deviceEnable()->IsChecked());
}

TEST_F(WizardSaturationGenICamGuiTest, ReadOnlySelectorRefusesTheUploadAndChangesNothing)
{
    SaturationDeviceOptions options;
    // The value register stays writable here, so the refusal has to come from the selector alone.
    options.isValueSelectorReadOnly = true;
    wizard(true, options);
    m_pWizard->RefreshControls();
    clickSaturationCheckBox(access().saturationEnable(), true);
    const size_t before = writeCount();
    prompt().expectMessage(wxOK, "One or more features color transformation control related features on the device "
                                 "are currently not writeable.");
    clickButton(access().writeAndSwitchOff());
    // The empty list covers selector, values and enable alike: the check happens before the first
    // write, so no partial matrix is left on the device.
    EXPECT_EQ(uploadWrites(before), std::vector<std::string>());
    EXPECT_EQ(host().colorTwistEnable.read(), va::bTrue);
    EXPECT_EQ(deviceRegister(kTransformationEnableRegister), 0u);
}

TEST_F(WizardSaturationGenICamGuiTest, FailureAtTheFifthPairKeepsTheFirstFour)
{
    SaturationDeviceOptions options;
    // "Gain11" has index 1 * 3 + 1 = 4, which makes it the fifth pair. The features are writable,
    // so the upload starts and fails midway.
    options.missingEntry = "Gain11";
    wizard(true, options);
    m_pWizard->RefreshControls();
    const size_t before = writeCount();
    prompt().expectMessage(wxOK, "Failed To Write To Device(Error: ");
    clickButton(access().writeAndSwitchOff());
    // The pairs 0 to 3 are not rolled back, and S4 is absent because the enumeration has no such
    // entry to select.
    EXPECT_EQ(uploadWrites(before), (std::vector<std::string>{"S0", "V0", "S1", "V1", "S2", "V2", "S3", "V3"}));
    EXPECT_EQ(deviceRegister(kTransformationEnableRegister), 0u) << "a failed upload switches nothing";
}

TEST_F(WizardSaturationGenICamGuiTest, ReadOnlyDeviceEnableIsNotWritten)
{
    SaturationDeviceOptions options;
    options.isEnableReadOnly = true;
    wizard(true, options);
    const size_t before = writeCount();
    // The refusal is reported when the box is clicked, and the write count taken before shows that
    // no attempt reached the port.
    prompt().expectMessage(wxOK, "The feature 'ColorTransformationEnable' on the device are currently not writeable.");
    clickSaturationCheckBox(access().deviceEnable(), true);
    EXPECT_EQ(uploadWrites(before), std::vector<std::string>());
    EXPECT_EQ(deviceRegister(kTransformationEnableRegister), 0u);
}

} // namespace

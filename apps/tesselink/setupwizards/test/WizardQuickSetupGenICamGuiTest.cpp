// The quick setup wizard of the GenICam layout on the scripted GenICam camera: descriptions made from one feature
// table each, the writes read from the producer's access log, in the main frame.
#include "ClippedWindows.h"
#include "EventPump.h"
#include "PictureSearch.h"
#include "PixelProbes.h"
#include "Screenshot.h"
#include "ScriptedGenICamCamera.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "WizardQuickSetupFactory.h"
#include "WizardQuickSetupGenICam.h"
#include "WizardQuickSetupGenICamCamera.h"
#include "WizardQuickSetupPictures.h"
#include "dialogHelpers.h"
#include "privateNetwork.h"
#include "wxSpinCtrlDbl.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"
#include "scriptedProducerClient/CScriptedProducerClient.h"

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace wizardQuickSetupGenICamGuiTest {
namespace {

namespace va = Vexlor::acquire;
namespace gc = Vexlor::acquire::GenICam;
using wizardQuickSetupGenICamTesting::GenICamTestCamera;
using wizardQuickSetupGenICamTesting::GenICamTestFeature;
using Feature = GenICamTestFeature;
using Strings = std::vector<std::string>;

// Opens the protected parts for the tests.
class GenICamUnderTest : public WizardQuickSetupGenICam
{
public:
    using WizardQuickSetup::deviceFirmwareVersion;
    using WizardQuickSetup::hasAEC;
    using WizardQuickSetup::hasAGC;
    using WizardQuickSetup::hasUnifiedGain;
    using WizardQuickSetup::isColorDevice;
    using WizardQuickSetup::pBtnPresetColorCamera;
    using WizardQuickSetup::propertyChangeHistory;
    using WizardQuickSetup::pSCBlackLevel;
    using WizardQuickSetup::pSCExposure;
    using WizardQuickSetup::pSCFrameRate;
    using WizardQuickSetup::pSCGain;
    using WizardQuickSetup::pSLExposure;
    using WizardQuickSetup::settings;
    using WizardQuickSetup::unifiedLimits;
    using WizardQuickSetupGenICam::initialDeviceColorCorrectionMatrix;
    using WizardQuickSetupGenICam::WizardQuickSetupGenICam;
};

// The value is the number of the current entry, not its position in the list: GainAuto offers Off
// as 0 and Continuous as 2, so a value of 2 means its second entry. It is kept as a double because
// the table holds numeric values of each kind in the same vector.
Feature enumeration(const std::string& name, std::vector<std::pair<std::string, int64_t>> entries, int64_t value)
{
    Feature feature;
    feature.name = name;
    feature.kind = Feature::enumeration;
    feature.entries = std::move(entries);
    feature.values = {static_cast<double>(value)};
    return feature;
}

// Describes a feature without a selector, so value, minimum and maximum are vectors of one
// element. The kind is floating unless the caller passes another, as the integer features of the
// colour camera do.
Feature number(const std::string& name, double value, double min, double max, Feature::Kind kind = Feature::floating)
{
    Feature feature;
    feature.name = name;
    feature.kind = kind;
    feature.values = {value};
    feature.mins = {min};
    feature.maxs = {max};
    return feature;
}

// Describes a feature with one cell per entry of its selector. The three vectors run in parallel
// and need one element per entry, in the order of the entries' numbers: Gain with the values {0,
// 0} and the maxima {24, 12} gives entry 0 a limit of 24 and entry 1 a limit of 12. The kind stays
// at the default of the feature type.
Feature indexed(const std::string& name, const std::string& selector, std::vector<double> values,
                std::vector<double> mins, std::vector<double> maxs)
{
    Feature feature;
    feature.name = name;
    feature.selector = selector;
    feature.values = std::move(values);
    feature.mins = std::move(mins);
    feature.maxs = std::move(maxs);
    return feature;
}

Feature text(const std::string& name, const std::string& value)
{
    Feature feature;
    feature.name = name;
    feature.kind = Feature::text;
    feature.textValue = value;
    return feature;
}

// The state is held as 1.0 or 0.0, which is why the access log shows a switch as
// "ColorTransformationEnable=1" and not by a name.
Feature boolean(const std::string& name, bool value)
{
    Feature feature;
    feature.name = name;
    feature.kind = Feature::boolean;
    feature.values = {value ? 1.0 : 0.0};
    return feature;
}

// Numbers the names by position from 0, so {"zvHost", "zvDevice"} gives zvHost 0 and zvDevice 1.
// Lists whose numbers have gaps, such as Off 0 and Continuous 2, have to be written out by hand.
std::vector<std::pair<std::string, int64_t>> entriesOf(const Strings& names)
{
    std::vector<std::pair<std::string, int64_t>> entries;
    for (size_t i = 0; i < names.size(); ++i)
        entries.emplace_back(names[i], static_cast<int64_t>(i));
    return entries;
}

// The colour transformation of a device: its selector cells (by name, in the device's order) and their values.
void addColorTransformation(std::vector<Feature>& features, const Strings& cells)
{
    // The order of the cells decides the index a test later reads. With an offset after each row
    // Gain10 is cell 4, without offsets it is cell 3. The values start at 0 and may go from -8 to
    // 8, and the transformation starts switched off.
    features.push_back(enumeration("ColorTransformationSelector", {{"RGBtoRGB", 0}}, 0));
    features.push_back(boolean("ColorTransformationEnable", false));
    features.push_back(enumeration("ColorTransformationValueSelector", entriesOf(cells), 0));
    features.push_back(indexed("ColorTransformationValue", "ColorTransformationValueSelector",
                               std::vector<double>(cells.size(), 0.0), std::vector<double>(cells.size(), -8.0),
                               std::vector<double>(cells.size(), 8.0)));
}

// The gain and black level stages: analog [0, 24] and digital [0, 12] dB; black level "All" [0, 8], digital
// [-24, 24].
void addGainAndBlackLevel(std::vector<Feature>& features, double analogGainMin = 0.0)
{
    // The first selector entry of both features is the analog side and the second the digital one,
    // so in the log "Gain[0]" is analog gain and "Gain[1]" digital gain. The limits set here are
    // the source of the split values in the unified gain test: 30 dB becomes 24 + 6.
    features.push_back(enumeration("GainSelector", {{"AnalogAll", 0}, {"DigitalAll", 1}}, 0));
    features.push_back(indexed("Gain", "GainSelector", {0.0, 0.0}, {analogGainMin, 0.0}, {24.0, 12.0}));
    features.push_back(enumeration("GainAuto", {{"Off", 0}, {"Continuous", 2}}, 0));
    features.push_back(enumeration("BlackLevelSelector", {{"All", 0}, {"DigitalAll", 1}}, 0));
    features.push_back(indexed("BlackLevel", "BlackLevelSelector", {0.0, 0.0}, {0.0, -24.0}, {8.0, 24.0}));
}

// A colour camera with everything the layout reaches: transport, clock, exposure, frame rate, the two gain and
// black level stages, white balance, colour transformation (its cells in an order of their own, offsets between
// the rows), the sequencer and the file device's user sets.
std::vector<Feature> colourCameraFeatures()
{
    // Two entries are changed below by their position in this list, so a feature inserted before
    // them moves the change to a wrong feature. Add new ones at the end, or adjust the indices 8
    // and 14. Several start values are deliberately not the ones the wizard sets, for example
    // zvGevSCBWControl at zvGevSCPD and SequencerMode at On, so that the wizard's switch shows up
    // as a change.
    std::vector<Feature> features = {
        enumeration("DeviceTLType", entriesOf({"USB3Vision", "GigEVision", "PCI", "CoaXPress"}), 0),
        number("DeviceLinkSpeed", 400e6, 0.0, 1e9, Feature::integer),
        enumeration("zvDeviceClockFrequency", {{"MHz40", 40}, {"MHz27", 27}, {"MHz66", 66}}, 40),
        enumeration("zvGevSCBWControl", {{"zvGevSCBW", 0}, {"zvGevSCPD", 1}}, 1),
        number("zvGevSCBW", 125000.0, 0.0, 1e6, Feature::integer),
        text("SensorName", "IMX250"),
        number("ExposureTime", 20000.0, 10.0, 1e6),
        enumeration("ExposureAuto", {{"Off", 0}, {"Continuous", 2}}, 2),
        number("zvExposureAutoUpperLimit", 100000.0, 100.0, 1e6),
        number("zvExposureAutoAverageGrey", 128.0, 0.0, 255.0, Feature::integer),
        enumeration("zvExposureAutoMode", {{"zvDevice", 0}, {"zvHost", 1}}, 1),
        number("AcquisitionFrameRate", 30.0, 1.0, 120.0),
        enumeration("zvAcquisitionFrameRateLimitMode", {{"zvDeviceLinkThroughput", 0}, {"zvDeviceLimit", 1}}, 1),
        enumeration("zvAcquisitionFrameRateEnable", {{"Off", 0}, {"On", 1}}, 1),
        number("zvResultingFrameRate", 60.0, 0.0, 200.0),
        enumeration("BalanceRatioSelector", {{"Red", 0}, {"Blue", 1}}, 0),
        indexed("BalanceRatio", "BalanceRatioSelector", {1.5, 1.8}, {0.1, 0.1}, {8.0, 8.0}),
        enumeration("BalanceWhiteAuto", {{"Off", 0}, {"Continuous", 2}}, 0),
        enumeration("SequencerMode", {{"Off", 0}, {"On", 1}}, 1)};
    // Hidden, and readable only while automatic exposure runs (it does when the camera opens, so that the settings
    // hold the limit).
    features[8].availableWhen = "ExposureAutoReg=2";
    // Index 8 is zvExposureAutoUpperLimit. Its condition compares with 2, the number of Continuous
    // in ExposureAuto.
    features[8].invisible = true;
    // Index 14 is zvResultingFrameRate, the value the maximum frame rate probe is expected to
    // return.
    features[14].noCache = true;
    addGainAndBlackLevel(features);
    addColorTransformation(features, {"Gain00", "Gain01", "Gain02", "Offset0", "Gain10", "Gain11", "Gain12", "Offset1",
                                      "Gain20", "Gain21", "Gain22", "Offset2"});
    return features;
}
// Besides describing the camera, the list is what pixelFormatWrites() uses to turn codes back into
// names. A format missing here would be reported as "?".
const Strings kColourPixelFormats = {"BayerRG8", "BayerRG12p", "BayerRG12", "Mono8", "RGB8"};

// A polarisation sensor delivering grey data of a Bayer filter, with a frame rate limit mode but no resulting frame
// rate, and a colour transformation that lacks its last cell.
std::vector<Feature> polarisationCameraFeatures()
{
    // There is no ExposureAuto and no clock in this table. PixelColorFilter stands at BayerRG
    // although the tests pair the table with Mono formats only, so colour can be recognised here
    // by the filter but not by a format name.
    std::vector<Feature> features = {
        text("SensorName", "IMX250MYR_POL"),
        enumeration("PixelColorFilter", {{"None", 0}, {"BayerRG", 1}}, 1),
        number("ExposureTime", 20000.0, 10.0, 1e6),
        number("AcquisitionFrameRate", 30.0, 1.0, 120.0),
        enumeration("zvAcquisitionFrameRateLimitMode", {{"zvDeviceLinkThroughput", 0}, {"zvDeviceLimit", 1}}, 0),
        enumeration("zvAcquisitionFrameRateEnable", {{"Off", 0}, {"On", 1}}, 1)};
    addGainAndBlackLevel(features);
    // Eight cells without offsets, so a cell's index is 3 * row + column: Gain12 is cell 5 and
    // Gain21, the last one, is cell 7. Gain22 is the one left out.
    addColorTransformation(features, {"Gain00", "Gain01", "Gain02", "Gain10", "Gain11", "Gain12", "Gain20", "Gain21"});
    return features;
}

// The tests open the camera once through openCamera() or openWizard(), act on the wizard and then
// compare the device's registers or the writes logged since the last mark(). The driver objects
// and the scripted producer are held in optionals, so that they can be built late and released in
// a fixed order. The window and device pointers are not owned here.
class WizardQuickSetupGenICamGuiTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        // The skip returns before the base class is set up, but GoogleTest still calls TearDown().
        // What TearDown() does therefore has to work when no camera was ever opened; resetting an
        // empty optional does nothing.
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        TesselinkGuiTest::SetUp();
    }
    void TearDown() override
    {
        // The order matters. The wizard was given the device and a pointer into m_functions, so
        // the windows go first, after the events still queued for them. Then the function
        // interface is released before the device manager it depends on, and the scripted producer
        // and its table go last, after the driver's objects that talk to them.
        pumpPending();
        destroyAllWindows();
        m_functions.reset();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
        m_scripted.reset();
        m_camera.reset();
    }

    // The camera of the table, opened in the GenICam layout, and the frame; the image is 2000 x 2000 (a payload of
    // 4 million bytes).
    void openCamera(const std::vector<Feature>& features, const Strings& pixelFormats, bool isFileDevice = true)
    {
        // The script is made from the table, so the table has to exist first. load() and the
        // direct register write need the producer's client, so they follow the producer, and both
        // are done before the device manager exists. The driver then finds the camera with its
        // values already in place.
        m_camera.emplace(features, pixelFormats, isFileDevice);
        m_scripted.emplace(m_camera->script());
        m_camera->load(client());
        // Eight bytes from address 0: two 32 bit numbers for the two sides of the image. The pixel
        // format register follows directly behind them at 8.
        client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, GenICamTestCamera::kDevice, 0x0,
                              littleEndian(2000) + littleEndian(2000));
        m_pFrame = createFrame();
        // Messages from the frame's start must not count as messages of the wizard, since tests
        // compare the log's text.
        TesselinkFrameTestAccess(*m_pFrame).logWindow()->Clear();
        m_manager.emplace();
        m_pCamera = m_manager->getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
        // An ASSERT would only leave this function, and openWizard() would go on to build a wizard
        // on a null device. The exception ends the whole test instead.
        if (m_pCamera == nullptr)
            throw std::runtime_error("no scripted GenICam camera");
        // The layout is chosen while the device is still closed. The wizard under test and the
        // property classes the tests use are those of the GenICam layout.
        m_pCamera->interfaceLayout.write(va::dilGenICam);
        m_pCamera->open();
        m_functions.emplace(m_pCamera);
    }
    GenICamUnderTest* openWizard(const std::vector<Feature>& features, const Strings& pixelFormats)
    {
        openCamera(features, pixelFormats);
        // The wizard is a window below the frame and is destroyed with the other windows in
        // TearDown(), so nothing here deletes it. It gets a plain pointer to the function
        // interface inside the optional, which therefore must not be replaced while the wizard
        // lives.
        m_pWizard = new GenICamUnderTest(m_pFrame, "Quick Setup", m_pCamera, &*m_functions, false);
        return m_pWizard;
    }
    GenICamUnderTest* openColourWizard() { return openWizard(colourCameraFeatures(), kColourPixelFormats); }

    zv::test::CScriptedProducerClient& client() { return m_scripted->client(); }
    // Notes how many writes the producer has logged so far. The log itself is not cleared, so a
    // test marks after its preparation and directly before the call it examines; anything written
    // between the mark and the call would turn up in writes().
    void mark() { m_mark = GenICamTestCamera::writeCount(client()); }
    // Returns the writes since the last mark to the named features only, in the order they were
    // made, as text such as "ExposureAuto=Off" or, with a selector, "Gain[1]=6". Writes to
    // features not named are left out without notice, so an exact comparison proves nothing about
    // those.
    Strings writes(const Strings& names) { return m_camera->writes(client(), names, m_mark); }
    // Reads the device side through the producer's client and not through the driver's properties,
    // so it shows what really arrived at the camera.
    std::string entry(const std::string& name) { return m_camera->entry(client(), name); }
    double value(const std::string& name, size_t index = 0) { return m_camera->value(client(), name, index); }
    wxString log() { return TesselinkFrameTestAccess(*m_pFrame).logWindow()->GetValue(); }
    // The formats written to "PixelFormat" (its register lies at 8), by name.
    Strings pixelFormatWrites()
    {
        Strings names;
        // This walks the complete log and ignores m_mark. A caller interested in one step has to
        // note the size of the result before it and look only at what comes behind, as the maximum
        // frame rate test does.
        for (const zv::test::AccessRecord& record : client().accesses("GCWritePort")) {
            if (record.number != 0x8 || record.bytes.size() < 4)
                continue;
            // Puts the code together with the low byte first, the reverse of littleEndian(). The
            // detour over unsigned char keeps bytes from 0x80 upwards from being sign extended and
            // spoiling the higher bits.
            uint32_t code = 0;
            for (size_t i = 0; i < 4; ++i)
                code |= static_cast<uint32_t>(static_cast<unsigned char>(record.bytes[i])) << (8 * i);
            // An unknown code keeps its place in the list as "?", so an unexpected format makes a
            // comparison fail instead of vanishing.
            std::string name = "?";
            for (const std::string& candidate : kColourPixelFormats)
                if (wizardQuickSetupGenICamTesting::genICamTestPixelFormatCode(candidate) == code)
                    name = candidate;
            names.push_back(name);
        }
        return names;
    }
    // Four bytes with the lowest first: 2000 is 0x7D0 and becomes D0 07 00 00.
    static std::string littleEndian(uint32_t value)
    {
        std::string bytes;
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xff);
        return bytes;
    }

    std::optional<GenICamTestCamera> m_camera;
    std::optional<ScriptedGenICamCamera> m_scripted;
    std::optional<va::DeviceManager> m_manager;
    std::optional<va::FunctionInterface> m_functions;
    // This pointer and the two below stay null until the camera or the wizard is opened, and they
    // are not valid any more once TearDown() has destroyed the windows and the device manager.
    TesselinkFrame* m_pFrame = nullptr;
    va::Device* m_pCamera = nullptr;
    GenICamUnderTest* m_pWizard = nullptr;
    // A position in the producer's write log. As long as mark() was not called it is 0, and
    // writes() then covers everything since the camera was loaded.
    size_t m_mark = 0;
};

// ---- Capabilities ---------------------------------------------------------------------------------------------------

struct CapabilityCase
{
    // Becomes part of the test's name, so it has to be unique within the suite and may hold only
    // letters, digits and underscores.
    const char* name;
    Strings pixelFormats;
    std::vector<Feature> features;
    // The four flags are the expected answers: a colour device, automatic exposure, automatic
    // gain, and whether the question about automatic gain leaves the message about the missing
    // AnalogAll entry in the log.
    bool color;
    bool aec;
    bool agc;
    bool agcMessage;
};

// A class of its own, because parameterised tests need the parameter interface while the plain
// tests of the base fixture must run without a parameter.
class WizardQuickSetupGenICamCapabilities : public WizardQuickSetupGenICamGuiTest,
                                            public ::testing::WithParamInterface<CapabilityCase>
{
};

std::vector<Feature> capabilityFeatures(std::vector<Feature> features, const Strings& gainSelectors,
                                        int64_t gainSelector)
{
    // Each selector name gets a gain cell at 0 dB with a range up to 24. The last argument is the
    // position of the entry selected at the start; a case can place it on DigitalAll, so that a
    // lookup of AnalogAll has to move the selector and put it back.
    features.push_back(enumeration("GainSelector", entriesOf(gainSelectors), gainSelector));
    features.push_back(indexed("Gain", "GainSelector", std::vector<double>(gainSelectors.size(), 0.0),
                               std::vector<double>(gainSelectors.size(), 0.0),
                               std::vector<double>(gainSelectors.size(), 24.0)));
    return features;
}

// The automatic controls' questions on the device; the gain selector is where it was afterwards.
TEST_P(WizardQuickSetupGenICamCapabilities, ColourAutoExposureAndAutoGain)
{
    const CapabilityCase& c = GetParam();
    openWizard(c.features, c.pixelFormats);
    EXPECT_EQ(m_pWizard->HasColorFormat(), c.color);
    EXPECT_EQ(m_pWizard->isColorDevice, c.color);
    EXPECT_EQ(m_pWizard->HasAEC(), c.aec);
    // Read before the question is asked, so the comparison after HasAGC() catches a selector left
    // on another stage. The log is cleared in between, so the message can only stem from HasAGC().
    const std::string selector = entry("GainSelector");
    TesselinkFrameTestAccess(*m_pFrame).logWindow()->Clear();
    EXPECT_EQ(m_pWizard->HasAGC(), c.agc);
    EXPECT_EQ(entry("GainSelector"), selector);
    EXPECT_EQ(log().Contains("Device does not seem to have a AnalogAll Selector!"), c.agcMessage) << log();
    // None of these cameras has an exposure limit, a clock or a frame rate limit.
    EXPECT_DOUBLE_EQ(m_pWizard->GetAutoExposureUpperLimit(), 100000.0);
    // The fallbacks of a camera without these features: an exposure limit of 100000, a fixed text
    // for the clock, and a frame rate request that ends without a single write.
    EXPECT_EQ(m_pWizard->GetPixelClock(), "NoClockFound");
    mark();
    m_pWizard->SetFrameRate(1000.0);
    EXPECT_EQ(GenICamTestCamera::writeCount(client()), m_mark);
}

// Copied into several descriptions, so both constants offer Continuous and start at Off. The case
// that needs a camera without Continuous writes its own ExposureAuto.
const Feature kExposureAuto = enumeration("ExposureAuto", {{"Off", 0}, {"Continuous", 2}}, 0);
const Feature kGainAuto = enumeration("GainAuto", {{"Off", 0}, {"Continuous", 2}}, 0);
// The first case shows that a single Bayer entry makes a colour device and that a mode standing on
// zvHost is no obstacle as long as zvDevice is offered. In the second only zvHost is offered, so
// both automatic controls are refused. The third lacks Continuous for the exposure; its gain has
// Continuous but no AnalogAll stage, which gives the refusal and the message. In the last no mode
// feature exists at all, and that counts as running on the device.
INSTANTIATE_TEST_SUITE_P(
    Cases, WizardQuickSetupGenICamCapabilities,
    ::testing::Values(
        CapabilityCase{
            "BayerEntryAutoModesOnTheDevice",
            {"Mono8", "BayerRG8"},
            capabilityFeatures({kExposureAuto, enumeration("zvExposureAutoMode", entriesOf({"zvDevice", "zvHost"}), 1),
                                kGainAuto, enumeration("zvGainAutoMode", entriesOf({"zvHost", "zvDevice"}), 0)},
                               {"AnalogAll", "DigitalAll"}, 1),
            true,
            true,
            true,
            false},
        CapabilityCase{"MonoOnlyFilterNoneAutoModesOnTheHost",
                       {"Mono8"},
                       capabilityFeatures({enumeration("PixelColorFilter", {{"None", 0}, {"BayerRG", 1}}, 0),
                                           kExposureAuto, enumeration("zvExposureAutoMode", {{"zvHost", 1}}, 1),
                                           kGainAuto, enumeration("zvGainAutoMode", {{"zvHost", 1}}, 1)},
                                          {"AnalogAll", "DigitalAll"}, 0),
                       false,
                       false,
                       false,
                       false},
        CapabilityCase{"NoContinuousNoAnalogSelector",
                       {"Mono8"},
                       capabilityFeatures({enumeration("ExposureAuto", {{"Off", 0}, {"Once", 1}}, 0), kGainAuto},
                                          {"DigitalAll", "Tap2"}, 1),
                       false,
                       false,
                       false,
                       true},
        CapabilityCase{"AutoWithoutModes",
                       {"Mono8"},
                       capabilityFeatures({kExposureAuto, kGainAuto}, {"AnalogAll"}, 0),
                       false,
                       true,
                       true,
                       false}),
    [](const auto& info) { return std::string(info.param.name); });

// A polarisation sensor: grey formats with a Bayer filter count as colour and get the driver's extraction and Bayer
// reinterpretation; the maximum frame rate follows the limit mode before firmware 17177632.
TEST_F(WizardQuickSetupGenICamGuiTest, PolarisationSensorAndTheFirmwareSwitch)
{
    // Opening the wizard is the whole action for the first half of the test: the expectations up
    // to colorProcessing look at what its start-up has set, the pixel format on the device and the
    // rest in the driver's image processing.
    openWizard(polarisationCameraFeatures(), {"Mono12p", "Mono8"});
    EXPECT_TRUE(m_pWizard->isColorDevice);
    EXPECT_EQ(gc::ImageFormatControl(m_pCamera, "Base").pixelFormat.readS(), "Mono12p");
    const va::ImageProcessing processing(m_pCamera, "Base");
    EXPECT_EQ(processing.polarizedDataExtractionEnable.readS(), "On");
    EXPECT_EQ(processing.polarizedDataExtractionMode.readS(), "2By2");
    EXPECT_EQ(processing.formatReinterpreterEnable.readS(), "On");
    EXPECT_EQ(static_cast<int>(processing.formatReinterpreterMode.read()), 0x70007);
    EXPECT_EQ(processing.formatReinterpreterBayerMosaicParity.readS(), "Red-green");
    EXPECT_EQ(processing.colorProcessing.readS(), "ColorBayer");

    // The version is set directly, to one below the border and to the border itself. The table has
    // the limit mode but no zvResultingFrameRate, so the answer changes from yes to no although
    // the camera's features stay the same.
    m_pWizard->deviceFirmwareVersion = 17177631;
    EXPECT_TRUE(m_pWizard->HasMaximumFrameRate());
    m_pWizard->deviceFirmwareVersion = 17177632;
    EXPECT_FALSE(m_pWizard->HasMaximumFrameRate());
}

// ---- Saturation -----------------------------------------------------------------------------------------------------

// The product is 3 x 3 whatever the rows hold; a cell the device does not offer is skipped with a message, rows of
// fewer than three values write nothing.
TEST_F(WizardQuickSetupGenICamGuiTest, SaturationProductIsThreeByThreeAndSkipsCellsTheDeviceLacks)
{
    openWizard(polarisationCameraFeatures(), {"Mono12p", "Mono8"});
    const Strings names = {"ColorTransformationEnable", "ColorTransformationValueSelector", "ColorTransformationValue"};
    // Rows of five values: the offsets and the fifth value stay out.
    m_pWizard->initialDeviceColorCorrectionMatrix = {{1, 0, 0, 5, 5}, {0, 1, 0, 5, 5}, {0, 0, 1, 5, 5}};
    // Every write changes the device: the transformation off, the selector at the last cell written.
    const gc::ColorTransformationControl transformation(m_pCamera, "Base");
    // Without these two lines the device could already hold the first values to be written.
    // Switched off and parked on Gain21, the first expected writes, Enable to 1 and the selector
    // to Gain00, are real changes.
    transformation.colorTransformationEnable.write(va::bFalse);
    transformation.colorTransformationValueSelector.writeS("Gain21");
    TesselinkFrameTestAccess(*m_pFrame).logWindow()->Clear();
    mark();
    EXPECT_EQ(m_pWizard->DoWriteDeviceBasedSaturationData(0.0), "Method setSaturation() called with parameter 0\n");
    // Taken as one list over the three features, because the order between selector and value
    // matters here. The narrower calls to writes() check one feature at a time.
    const Strings written = writes(names);
    // Exactly one write, so the transformation is switched on once and is not switched off again
    // at the end.
    EXPECT_EQ(writes({"ColorTransformationEnable"}), Strings{"ColorTransformationEnable=1"});
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.front(), "ColorTransformationEnable=1");
    // Each cell selected once, in row order, and its value written after it is selected.
    const Strings luma = {"0.299", "0.587", "0.114"};
    Strings selected;
    // Only the eight cells on offer. Cell 5, for example, is row 1 and column 2, so it is Gain12
    // and expects the third weight, 0.114. With an identity matrix at saturation 0 each row holds
    // just the three weights 0.299, 0.587 and 0.114.
    for (int cell = 0; cell < 8; ++cell) {
        const std::string name = "Gain" + std::to_string(cell / 3) + std::to_string(cell % 3);
        selected.push_back("ColorTransformationValueSelector=" + name);
        // The search for the value starts where the selector write was found, so a value written
        // before its cell was selected does not count. If the selector write is missing, the
        // second search starts at the end and fails in the normal way.
        const auto at = std::find(written.begin(), written.end(), selected.back());
        const auto valueAt =
            std::find(at, written.end(),
                      "ColorTransformationValue[" + std::to_string(cell) + "]=" + luma[static_cast<size_t>(cell % 3)]);
        EXPECT_NE(valueAt, written.end()) << name << ::testing::PrintToString(written);
        EXPECT_NEAR(value("ColorTransformationValue", static_cast<size_t>(cell)),
                    std::stod(luma[static_cast<size_t>(cell % 3)]), 1e-9);
    }
    // The list has to match completely, so it also proves that no offset cell was selected and
    // that nothing was selected twice.
    EXPECT_EQ(writes({"ColorTransformationValueSelector"}), selected);
    // Saturation 0 leaves the transformation on.
    EXPECT_EQ(transformation.colorTransformationEnable.readS(), "1");
    EXPECT_TRUE(log().Contains("Quick Setup Wizard: Failed to write saturation value: "
                               "'ColorTransformationValueSelector' does not offer 'Gain22'!"))
        << log();

    // One short row is enough to refuse the whole matrix. The first and third rows would be long
    // enough, yet not even the switch of the transformation may be written, as a half written
    // matrix would distort the colours.
    m_pWizard->initialDeviceColorCorrectionMatrix = {{1, 0, 0, 0}, {0, 1}, {0, 0, 1, 0}};
    TesselinkFrameTestAccess(*m_pFrame).logWindow()->Clear();
    mark();
    EXPECT_EQ(m_pWizard->DoWriteDeviceBasedSaturationData(50.0), "");
    EXPECT_EQ(writes(names), Strings{});
    EXPECT_TRUE(log().Contains("Quick Setup Wizard: Failed to write saturation value as the initial device color "
                               "correction matrix could not be read from the device!"))
        << log();
}

// ---- Exposure -------------------------------------------------------------------------------------------------------

// The start-up's title, the exposure controls' range, the hidden automatic exposure limit and the order of the
// automatic exposure writes.
TEST_F(WizardQuickSetupGenICamGuiTest, StartUpExposureRangeHiddenLimitAndAutoExposureOrder)
{
    openColourWizard();
    EXPECT_EQ(m_pWizard->GetTitle().ToStdString(),
              "Quick Setup [" + m_pCamera->product.readS() + " - " + m_pCamera->serial.readS() + "] (GenICam)");
    EXPECT_TRUE(m_pWizard->hasAEC);
    EXPECT_TRUE(m_pWizard->hasUnifiedGain);
    // A maximum of 1000000 µs is shown as 200000.
    EXPECT_DOUBLE_EQ(m_pWizard->pSCExposure->GetMax(), 200000.0);
    EXPECT_DOUBLE_EQ(m_pWizard->pSCExposure->GetMin(), 10.0);
    EXPECT_EQ(m_pWizard->pSLExposure->GetMax(), 200000);

    const gc::AcquisitionControl acquisition(m_pCamera, "Base");
    // The limit can only be reached while ExposureAuto is Continuous, as the camera is described.
    // So it is written first and the automatic is switched off afterwards; the other way round the
    // write would meet an unavailable feature.
    acquisition.zvExposureAutoUpperLimit.write(150000.0);
    acquisition.exposureAuto.writeS("Off");
    // Confirms that the limit is hidden now. If it were not, the next expectation would pass
    // without the getter having to do anything special.
    ASSERT_NE(acquisition.zvExposureAutoUpperLimit.flags() & va::cfInvisible, 0);
    mark();
    EXPECT_DOUBLE_EQ(m_pWizard->GetAutoExposureUpperLimit(), 150000.0);
    // To read the hidden limit the getter switches the automatic on for a moment and then back
    // off. The pair of writes proves both halves.
    EXPECT_EQ(writes({"ExposureAuto"}), (Strings{"ExposureAuto=Continuous", "ExposureAuto=Off"}));

    // Start values that differ from the ones expected below, 128 against 50 and zvHost against
    // zvDevice, so each step leaves a change in the log. The limit still stands at 150000 and the
    // automatic at Off.
    acquisition.zvExposureAutoAverageGrey.write(128LL);
    acquisition.zvExposureAutoMode.writeS("zvHost");
    mark();
    // ExposureAuto has to come first, since the limit becomes available only through it. A
    // different order would lose the 200000.
    m_pWizard->SetAutoExposure(true);
    EXPECT_EQ(writes({"ExposureAuto", "zvExposureAutoUpperLimit", "zvExposureAutoAverageGrey", "zvExposureAutoMode"}),
              (Strings{"ExposureAuto=Continuous", "zvExposureAutoUpperLimit=200000", "zvExposureAutoAverageGrey=50",
                       "zvExposureAutoMode=zvDevice"}));
}

// ---- Frame rate -----------------------------------------------------------------------------------------------------

// Another limit mode leaves the controls alone and is switched to the link throughput before a read; the limit's
// range, the cap of a rate and the way back from the maximum below the minimum.
TEST_F(WizardQuickSetupGenICamGuiTest, FrameRateLimitModeRangeCapAndReturnFromTheMaximum)
{
    openColourWizard();
    const gc::AcquisitionControl acquisition(m_pCamera, "Base");
    // A version below the border of 17177632, so that the wizard goes by the frame rate limit mode
    // in this test.
    m_pWizard->deviceFirmwareVersion = 0;
    acquisition.zvAcquisitionFrameRateLimitMode.writeS("zvDeviceLimit");
    // The shown range and value are noted before the call, so that the test does not depend on
    // what the start-up has put there.
    const double min = m_pWizard->pSCFrameRate->GetMin();
    const double max = m_pWizard->pSCFrameRate->GetMax();
    const double shown = m_pWizard->pSCFrameRate->GetValue();
    mark();
    m_pWizard->SetupFrameRateControls();
    EXPECT_EQ(GenICamTestCamera::writeCount(client()), m_mark);
    EXPECT_DOUBLE_EQ(m_pWizard->pSCFrameRate->GetMin(), min);
    EXPECT_DOUBLE_EQ(m_pWizard->pSCFrameRate->GetMax(), max);
    EXPECT_DOUBLE_EQ(m_pWizard->pSCFrameRate->GetValue(), shown);

    // With the frame rate switched off, the read has to switch it on, take the value and switch it
    // off again. The limit mode is not put back: after the read it stays at
    // zvDeviceLinkThroughput, which the setup of the controls further down relies on.
    m_pWizard->SetFrameRateEnable(false);
    mark();
    // An impossible rate as the start value, so an untouched variable cannot pass for a successful
    // read.
    double rate = -1.0;
    m_pWizard->TryToReadFrameRate(rate);
    EXPECT_EQ(writes({"zvAcquisitionFrameRateLimitMode", "zvAcquisitionFrameRateEnable"}),
              (Strings{"zvAcquisitionFrameRateLimitMode=zvDeviceLinkThroughput", "zvAcquisitionFrameRateEnable=On",
                       "zvAcquisitionFrameRateEnable=Off"}));
    EXPECT_DOUBLE_EQ(rate, acquisition.acquisitionFrameRate.read());

    // A minimum of 1 Hz is shown as 5.
    m_pWizard->SetFrameRateEnable(true);
    m_pWizard->SetupFrameRateControls();
    EXPECT_DOUBLE_EQ(m_pWizard->pSCFrameRate->GetMin(), 5.0);
    EXPECT_DOUBLE_EQ(m_pWizard->pSCFrameRate->GetMax(), 120.0);

    // Moves the rate away from the maximum first, so that the capped write of 120 for a request of
    // 1000 is a change.
    acquisition.acquisitionFrameRate.write(30.0);
    mark();
    m_pWizard->SetFrameRate(1000.0);
    EXPECT_EQ(writes({"AcquisitionFrameRate"}), Strings{"AcquisitionFrameRate=120"});

    m_pWizard->SetFrameRateEnable(false);
    // Below the device's minimum of 1. On the way back from the maximum the recorded 0.5 is raised
    // to 1, the limit of the device and not the 5 shown by the control, then written and also
    // stored in the settings. The frame rate is enabled before the value is written.
    m_pWizard->settings.frameRate_Hz = 0.5;
    mark();
    m_pWizard->DoConfigureFrameRateMaximum(false, 60.0);
    EXPECT_EQ(writes({"zvAcquisitionFrameRateEnable", "AcquisitionFrameRate"}),
              (Strings{"zvAcquisitionFrameRateEnable=On", "AcquisitionFrameRate=1"}));
    EXPECT_DOUBLE_EQ(m_pWizard->settings.frameRate_Hz, 1.0);
}

// ---- Unified gain and black level ---------------------------------------------------------------------------------

struct UnifiedCase
{
    // The stage selected before the call, the combined value to write, the exact writes expected
    // and the stage selected at the end. Since the start stage is written first, start and end are
    // always different stages in these cases.
    std::string startSelector;
    double value;
    Strings written;
    std::string endSelector;
};

// The stage selected on entry is written first, the selector switches once; both bounds count as inside.
TEST_F(WizardQuickSetupGenICamGuiTest, UnifiedGainAndBlackLevelSplitAtTheAnalogRange)
{
    openColourWizard();
    const gc::AnalogControl analog(m_pCamera, "Base");
    // Every write changes a value: analog 5, digital 3 before each case.
    const auto prepare = [&](const va::EnumPropertyI64<long long>& selector, const va::EnumPropertyF<double>& value,
                             const std::string& analogEntry, const std::string& start) {
        // A value goes to the stage selected at that moment, so each one is written directly after
        // its selector and the start selector comes last. The 5 and 3 appear in none of the
        // expected writes. The callers mark only after this, so the preparation itself is not
        // counted.
        selector.writeS(analogEntry);
        value.write(5.0);
        selector.writeS("DigitalAll");
        value.write(3.0);
        selector.writeS(start);
    };
    // The analog stage takes as much as it can and the digital stage the rest: 30 is 24 + 6,
    // exactly 24 is 24 + 0. The first two cases use the same value from opposite start stages,
    // which swaps the order of the writes but not the split.
    const std::vector<UnifiedCase> gainCases = {
        {"DigitalAll", 30.0, {"Gain[1]=6", "GainSelector=AnalogAll", "Gain[0]=24"}, "AnalogAll"},
        {"AnalogAll", 30.0, {"Gain[0]=24", "GainSelector=DigitalAll", "Gain[1]=6"}, "DigitalAll"},
        {"AnalogAll", 24.0, {"Gain[0]=24", "GainSelector=DigitalAll", "Gain[1]=0"}, "DigitalAll"},
        {"DigitalAll", 0.0, {"Gain[1]=0", "GainSelector=AnalogAll", "Gain[0]=0"}, "AnalogAll"}};
    for (const UnifiedCase& c : gainCases) {
        prepare(analog.gainSelector, analog.gain, "AnalogAll", c.startSelector);
        mark();
        m_pWizard->DoWriteUnifiedGain(c.value);
        EXPECT_EQ(writes({"GainSelector", "Gain"}), c.written) << c.startSelector << " " << c.value;
        EXPECT_EQ(entry("GainSelector"), c.endSelector);
    }
    // The same split for the black level, whose "All" stage reaches from 0 to 8: 12 is 8 + 4. A
    // value below 0 goes the other way, with "All" held at its minimum of 0 and -20 written to the
    // digital stage.
    const std::vector<UnifiedCase> blackLevelCases = {
        {"All", 12.0, {"BlackLevel[0]=8", "BlackLevelSelector=DigitalAll", "BlackLevel[1]=4"}, "DigitalAll"},
        {"DigitalAll", -20.0, {"BlackLevel[1]=-20", "BlackLevelSelector=All", "BlackLevel[0]=0"}, "All"},
        {"All", 8.0, {"BlackLevel[0]=8", "BlackLevelSelector=DigitalAll", "BlackLevel[1]=0"}, "DigitalAll"}};
    for (const UnifiedCase& c : blackLevelCases) {
        prepare(analog.blackLevelSelector, analog.blackLevel, "All", c.startSelector);
        mark();
        m_pWizard->DoWriteUnifiedBlackLevelData(c.value);
        EXPECT_EQ(writes({"BlackLevelSelector", "BlackLevel"}), c.written) << c.startSelector << " " << c.value;
        EXPECT_EQ(entry("BlackLevelSelector"), c.endSelector);
    }
    // The combined reads: the sum of both stages.
    prepare(analog.gainSelector, analog.gain, "AnalogAll", "AnalogAll");
    m_pWizard->settings.autoGain = false;
    EXPECT_DOUBLE_EQ(m_pWizard->DoReadUnifiedGain(), 8.0);
    prepare(analog.blackLevelSelector, analog.blackLevel, "All", "DigitalAll");
    EXPECT_DOUBLE_EQ(m_pWizard->DoReadUnifiedBlackLevel(), 8.0);

    // Automatic gain with 30 dB recorded: the combined gain goes to 0 first, then the analog stage runs.
    prepare(analog.gainSelector, analog.gain, "AnalogAll", "AnalogAll");
    // Off, so that switching to Continuous is a change the log can show.
    analog.gainAuto.writeS("Off");
    m_pWizard->settings.gain_dB = 30.0;
    mark();
    m_pWizard->SetAutoGain(true);
    // The selector has to be back on AnalogAll before GainAuto is written, so that the automatic
    // runs on the analog stage. The digital stage is set to 0 beforehand, as a leftover 3 dB would
    // otherwise be added to what the automatic chooses.
    EXPECT_EQ(writes({"GainSelector", "Gain", "GainAuto"}),
              (Strings{"Gain[0]=0", "GainSelector=DigitalAll", "Gain[1]=0", "GainSelector=AnalogAll",
                       "GainAuto=Continuous"}));

    // The controls: gain over both stages, black level -24 to 24 whatever the device allows.
    m_pWizard->SetupGainControls();
    // The upper end is the sum of both stages, 24 + 12. For the black level the same sum would be
    // 8 + 24 = 32, but the control stops at 24.
    EXPECT_DOUBLE_EQ(m_pWizard->pSCGain->GetMin(), 0.0);
    EXPECT_DOUBLE_EQ(m_pWizard->pSCGain->GetMax(), 36.0);
    m_pWizard->SetupBlackLevelControls();
    EXPECT_DOUBLE_EQ(m_pWizard->pSCBlackLevel->GetMin(), -24.0);
    EXPECT_DOUBLE_EQ(m_pWizard->pSCBlackLevel->GetMax(), 24.0);
}

// An analog stage alone: no combined gain, no digital range, the analog minimum of -10 dB taken as -6. Without a
// clock choice the maximum frame rate is still probed.
TEST_F(WizardQuickSetupGenICamGuiTest, AnalogStageAloneHasNoUnifiedGain)
{
    // The gain reaches down to -10 and has no second stage. ExposureTime and zvResultingFrameRate
    // are there for the probe at the end of the test; a clock feature is missing on purpose.
    std::vector<Feature> features = {
        enumeration("GainSelector", {{"AnalogAll", 0}}, 0), indexed("Gain", "GainSelector", {7.0}, {-10.0}, {24.0}),
        kGainAuto, number("ExposureTime", 20000.0, 10.0, 1e6), number("zvResultingFrameRate", 42.0, 0.0, 200.0)};
    openWizard(features, {"Mono8"});
    EXPECT_FALSE(m_pWizard->hasUnifiedGain);
    EXPECT_DOUBLE_EQ(m_pWizard->unifiedLimits.analogGainMin, -6.0);
    EXPECT_DOUBLE_EQ(m_pWizard->unifiedLimits.analogGainMax, 24.0);
    EXPECT_DOUBLE_EQ(m_pWizard->unifiedLimits.digitalGainMin, 0.0);
    EXPECT_DOUBLE_EQ(m_pWizard->unifiedLimits.digitalGainMax, 0.0);
    EXPECT_DOUBLE_EQ(m_pWizard->pSCGain->GetMin(), -6.0);
    EXPECT_DOUBLE_EQ(m_pWizard->pSCGain->GetMax(), 24.0);
    const gc::AnalogControl analog(m_pCamera, "Base");
    const gc::AcquisitionControl acquisition(m_pCamera, "Base");
    // Sets both values again after the start-up, so that the expected 7 dB and the restored
    // exposure do not depend on what opening the wizard has written.
    acquisition.exposureTime.write(20000.0);
    analog.gain.write(7.0);
    m_pWizard->settings.autoGain = false;
    EXPECT_DOUBLE_EQ(m_pWizard->DoReadUnifiedGain(), 7.0);
    TesselinkFrameTestAccess(*m_pFrame).logWindow()->Clear();
    // The 42 comes from zvResultingFrameRate. The empty log shows that the missing clock is passed
    // over without a message, and the exposure time shows that the probe has put back its own
    // change.
    EXPECT_DOUBLE_EQ(m_pWizard->DetermineMaxFrameRateAtCurrentAOI(false), 42.0);
    EXPECT_EQ(log(), "");
    EXPECT_DOUBLE_EQ(acquisition.exposureTime.read(), 20000.0);
}

// ---- Format, clock and rates ----------------------------------------------------------------------------------------

// The format and clock of a level, and the frame rate the link allows by transport type; a payload of 0 is a
// failure before the division.
TEST_F(WizardQuickSetupGenICamGuiTest, FormatClockAndLinkFrameRates)
{
    openColourWizard();
    const gc::ImageFormatControl format(m_pCamera, "Base");
    // With colour processing off the camera, a Bayer format is expected although RGB8 is on offer
    // too.
    m_pWizard->settings.colorOnCamera = false;
    m_pWizard->SetOptimalPixelFormatColor(WizardQuickSetup::olBalanced);
    EXPECT_EQ(format.pixelFormat.readS(), "BayerRG8");
    // Both 12 bit variants are offered, and the packed BayerRG12p is the one taken. The choice
    // also has to reach the settings, not only the device.
    m_pWizard->SetOptimalPixelFormatColor(WizardQuickSetup::olBestQuality);
    EXPECT_EQ(format.pixelFormat.readS(), "BayerRG12p");
    EXPECT_EQ(m_pWizard->settings.pixelFormat, "BayerRG12p");
    m_pWizard->SetOptimalPixelFormatGray(WizardQuickSetup::olHighestSpeed);
    EXPECT_EQ(format.pixelFormat.readS(), "Mono8");
    // An IMX sensor with a 12 bit Bayer format.
    EXPECT_TRUE(m_pWizard->Supports12BitPixelFormats());

    // 27 is the lowest and 66 the highest clock of the table. The camera was described with 40, so
    // each of the two levels has to move it.
    m_pWizard->SelectOptimalPixelClock(WizardQuickSetup::olBalanced);
    EXPECT_EQ(entry("zvDeviceClockFrequency"), "MHz27");
    m_pWizard->SelectOptimalPixelClock(WizardQuickSetup::olHighestSpeed);
    EXPECT_EQ(entry("zvDeviceClockFrequency"), "MHz66");

    const gc::DeviceControl device(m_pCamera, "Base");
    // The transport is still USB3Vision as in the table. The plain quotient of link speed and
    // payload would be 400000000 / 4000000 = 100, and the expected rate is half of it.
    EXPECT_DOUBLE_EQ(m_pWizard->DetermineOptimalHQFrameRateAtCurrentAOI(false), 50.0);
    device.deviceTLType.writeS("GigEVision");
    mark();
    EXPECT_DOUBLE_EQ(m_pWizard->DetermineOptimalHQFrameRateAtCurrentAOI(false), 25.0);
    // For GigEVision the bandwidth control stood at zvGevSCPD and has to be switched to zvGevSCBW
    // as part of finding the rate.
    EXPECT_EQ(writes({"zvGevSCBWControl"}), Strings{"zvGevSCBWControl=zvGevSCBW"});
    device.deviceTLType.writeS("CoaXPress");
    // A transport without a calculation of its own gives 0, which is not the failure value: the
    // failure below gives 5 and a message.
    EXPECT_DOUBLE_EQ(m_pWizard->DetermineOptimalHQFrameRateAtCurrentAOI(false), 0.0);
    // A width of 0 makes the payload 0. The division would not fail by itself with floating point
    // numbers, it would give an infinite rate, so the case has to be caught beforehand.
    format.width.write(0LL);
    TesselinkFrameTestAccess(*m_pFrame).logWindow()->Clear();
    EXPECT_DOUBLE_EQ(m_pWizard->DetermineOptimalHQFrameRateAtCurrentAOI(false), 5.0);
    EXPECT_TRUE(log().StartsWith("Quick Setup Wizard: Error while determining the optimal HQ frame rate! (Error: "))
        << log();
}

// The maximum frame rate is the device's at the best format and clock and 1 ms; pixel format, exposure and
// automatic exposure are put back, the clock only when the probe changed it.
TEST_F(WizardQuickSetupGenICamGuiTest, MaximumFrameRateProbeRestoresWhatItChanged)
{
    openColourWizard();
    const gc::ImageFormatControl format(m_pCamera, "Base");
    const gc::AcquisitionControl acquisition(m_pCamera, "Base");
    const gc::DeviceControl device(m_pCamera, "Base");
    // The starting point differs from what the probe sets in format, clock, exposure time and
    // automatic exposure, so each change and each way back can be seen.
    m_pWizard->settings.colorOnCamera = false;
    m_pWizard->settings.autoExposure = true;
    format.pixelFormat.writeS("BayerRG8");
    device.zvDeviceClockFrequency.writeS("MHz40");
    acquisition.exposureAuto.writeS("Continuous");
    acquisition.exposureTime.write(20000.0);
    const size_t formatWrites = pixelFormatWrites().size();
    mark();
    EXPECT_DOUBLE_EQ(m_pWizard->DetermineMaxFrameRateAtCurrentAOI(true), 60.0);
    // The automatic goes off first, since it would override the fixed 1000 µs, and comes back
    // last, after the old exposure time of 20000 is in place again. In between the clock goes from
    // 40 to 27 and back.
    EXPECT_EQ(writes({"ExposureAuto", "zvDeviceClockFrequency", "ExposureTime"}),
              (Strings{"ExposureAuto=Off", "zvDeviceClockFrequency=MHz27", "ExposureTime=1000",
                       "zvDeviceClockFrequency=MHz40", "ExposureTime=20000", "ExposureAuto=Continuous"}));
    // Cuts off the formats written before the probe. What remains is the best format for the
    // measurement and then the original one; the settings must name the original again as well.
    const Strings formats = pixelFormatWrites();
    EXPECT_EQ(Strings(formats.begin() + static_cast<std::ptrdiff_t>(formatWrites), formats.end()),
              (Strings{"BayerRG12p", "BayerRG8"}));
    EXPECT_EQ(m_pWizard->settings.pixelFormat, "BayerRG8");

    // The clock already at the best one: nothing to put back.
    device.zvDeviceClockFrequency.writeS("MHz27");
    // Here the history is searched and not the register log. Setting the clock to the value it
    // already has still leaves a line there, so one line means the probe set it and did not set it
    // a second time to put it back.
    m_pWizard->propertyChangeHistory.clear();
    EXPECT_DOUBLE_EQ(m_pWizard->DetermineMaxFrameRateAtCurrentAOI(false), 60.0);
    const std::string& history = m_pWizard->propertyChangeHistory;
    size_t clockLines = 0;
    // Each search starts one character behind the last hit, so the same line is not counted twice.
    for (size_t at = history.find("zvDeviceClockFrequency set to"); at != std::string::npos;
         at = history.find("zvDeviceClockFrequency set to", at + 1))
        ++clockLines;
    EXPECT_EQ(clockLines, 1u) << history;
}

// ---- Colour, saturation and factory ---------------------------------------------------------------------------------

// Colour on the camera switches the device's transformation and the driver's twist off; saturation 100 % puts the
// device matrix's factors into its nine cells and ends with the transformation off, 0 % rows of luma weights; the
// factory default loads the user set "Default" and neutral host white balance.
TEST_F(WizardQuickSetupGenICamGuiTest, CameraColourSaturationAndFactoryDefault)
{
    openColourWizard();
    const gc::ImageFormatControl format(m_pCamera, "Base");
    const gc::ColorTransformationControl transformation(m_pCamera, "Base");
    const va::ImageProcessing processing(m_pCamera, "Base");
    // The start is the opposite of the result: the device's transformation off and the driver's
    // twist on. Both switches therefore have to be made by the call.
    format.pixelFormat.writeS("RGB8");
    transformation.colorTransformationEnable.write(va::bFalse);
    processing.colorTwistEnable.write(va::bTrue);
    m_pWizard->settings.colorOnCamera = true;
    m_pWizard->propertyChangeHistory.clear();
    mark();
    m_pWizard->DoConfigureColorCorrection(true);
    EXPECT_EQ(writes({"ColorTransformationEnable"}), Strings{"ColorTransformationEnable=1"});
    EXPECT_EQ(processing.colorTwistInputCorrectionMatrixEnable.readS(), "Off");
    EXPECT_EQ(processing.colorTwistEnable.readS(), "Off");
    EXPECT_EQ(processing.colorTwistInputCorrectionMatrixMode.readS(), "DeviceSpecific");
    EXPECT_EQ(processing.colorTwistOutputCorrectionMatrixEnable.readS(), "Off");
    const std::string& history = m_pWizard->propertyChangeHistory;
    // Each search begins at the previous hit, so the steps are found only in this order. When one
    // is missing the position stays where it was, and the remaining steps are still checked and
    // reported.
    size_t at = 0;
    for (const char* pName : {"ColorTransformationEnable set to", "ColorTwistInputCorrectionMatrixEnable set to Off",
                              "ColorTwistEnable set to Off", "ColorTwistInputCorrectionMatrixMode set to",
                              "ColorTwistOutputCorrectionMatrixEnable set to Off"}) {
        const size_t next = history.find(pName, at);
        EXPECT_NE(next, std::string::npos) << pName << "\n" << history;
        at = next == std::string::npos ? at : next;
    }

    // The device's cells in its own order: Gain00 Gain01 Gain02 Offset0 Gain10 ...
    const std::vector<std::vector<double>> matrix = {
        {1.5, -0.25, -0.25, 7.0}, {-0.125, 1.25, -0.125, 8.0}, {0.5, -0.5, 1.0, 9.0}};
    // The fourth value of each row is an offset. The values 7, 8 and 9 are easy to recognise,
    // should one of them end up in a cell by mistake.
    m_pWizard->initialDeviceColorCorrectionMatrix = matrix;
    // Parked on the last cell, so that the selection of Gain00 is a change.
    transformation.colorTransformationValueSelector.writeS("Offset2");
    mark();
    EXPECT_EQ(m_pWizard->DoWriteDeviceBasedSaturationData(100.0), "Method setSaturation() called with parameter 1\n");
    for (size_t i = 0; i < 3; ++i) {
        // A row takes four cells on this device, so Gain12 is cell 4 * 1 + 2 = 6. The offsets in
        // the cells 3, 7 and 11 stay at the 0 from the table. A writer that counted 0 to 8 without
        // using the names would fail here.
        for (size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(value("ColorTransformationValue", 4 * i + j), matrix[i][j], 1e-9) << i << j;
        EXPECT_DOUBLE_EQ(value("ColorTransformationValue", 4 * i + 3), 0.0);
    }
    // The transformation may be on while the cells are written; only the last write counts, and it
    // has to leave it off, together with the recorded setting.
    EXPECT_EQ(writes({"ColorTransformationEnable"}).back(), "ColorTransformationEnable=0");
    EXPECT_FALSE(m_pWizard->settings.colorCorrection);

    // An identity matrix makes the expected rows the pure weights. The transformation was switched
    // off by the step before, so the setting has to turn true again below.
    m_pWizard->initialDeviceColorCorrectionMatrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    mark();
    m_pWizard->DoWriteDeviceBasedSaturationData(0.0);
    Strings cells;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            cells.push_back("ColorTransformationValueSelector=Gain" + std::to_string(i) + std::to_string(j));
    // Nine selections in row order and none of an offset cell, although the offsets lie between
    // the rows on this camera.
    EXPECT_EQ(writes({"ColorTransformationValueSelector"}), cells);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(value("ColorTransformationValue", 4 * i), 0.299, 1e-9);
        EXPECT_NEAR(value("ColorTransformationValue", 4 * i + 1), 0.587, 1e-9);
        EXPECT_NEAR(value("ColorTransformationValue", 4 * i + 2), 0.114, 1e-9);
    }
    EXPECT_TRUE(m_pWizard->settings.colorCorrection);

    const va::WhiteBalanceSettings& whiteBalance = processing.getWhiteBalanceSettings(0);
    // Gains away from 1 and a user set other than the default, so that the restore has something
    // to change in each place.
    whiteBalance.redGain.write(2.0);
    whiteBalance.blueGain.write(3.0);
    gc::UserSetControl(m_pCamera, "Base").userSetSelector.writeS("UserSet1");
    mark();
    m_pWizard->RestoreFactoryDefault();
    Strings userSets;
    const std::vector<zv::test::AccessRecord> records = client().accesses("GCWritePort");
    // The user set registers are not part of the feature table, so writes() is not used for them
    // and the raw log is read from the mark on. Only the lowest byte of the selector is needed for
    // its small numbers.
    for (size_t r = m_mark; r < records.size(); ++r) {
        if (records[r].number == SCRIPTED_FILE_USER_SET_SELECTOR)
            userSets.push_back("UserSetSelector=" + std::to_string(static_cast<unsigned char>(records[r].bytes[0])));
        else if (records[r].number == SCRIPTED_FILE_USER_SET_LOAD)
            userSets.push_back("UserSetLoad");
    }
    // The selector must come before the load, otherwise the set selected earlier, UserSet1, would
    // be loaded.
    EXPECT_EQ(userSets, (Strings{"UserSetSelector=0", "UserSetLoad"}));
    EXPECT_DOUBLE_EQ(whiteBalance.redGain.read(), 1.0);
    EXPECT_DOUBLE_EQ(whiteBalance.blueGain.read(), 1.0);
}

// ---- End to end -----------------------------------------------------------------------------------------------------

// As the launcher runs it: the selectors and the capture setting saved, the wizard of the layout made by the factory,
// the sequencer off; Cancel puts every register back. Every row lies inside the window.
TEST_F(WizardQuickSetupGenICamGuiTest, LauncherOpensTheGenICamLayoutAndCancelPutsEveryRegisterBack)
{
    // Only the camera is opened. The wizard has to come from the factory in this test, so
    // m_pWizard stays null.
    openCamera(colourCameraFeatures(), kColourPixelFormats);
    // The snapshot is taken before the frame saves anything, since saving the selectors may itself
    // touch registers. It is the state that Cancel has to reach again.
    const std::string before = m_camera->featureRegisters(client());
    ASSERT_EQ(entry("SequencerMode"), "On");
    // Both have to be saved before the wizard is made, because its construction already changes
    // the camera: the sequencer is off as soon as the factory returns.
    m_pFrame->SaveSelectorStateBeforeQuickSetupWizard(va::dilGenICam);
    m_pFrame->SaveCaptureSettingOnStack(m_pCamera, &*m_functions);
    const wxString title = wxString::Format("Quick Setup [%s - %s] (%s)", m_pCamera->product.readS(),
                                            m_pCamera->serial.readS(), m_pCamera->interfaceLayout.readS());
    WizardQuickSetup* const pWizard = createWizardQuickSetup(m_pFrame, title, m_pCamera, &*m_functions, false);
    ASSERT_NE(dynamic_cast<WizardQuickSetupGenICam*>(pWizard), nullptr);
    // The frame has to know the wizard; the check after Cancel asks the frame whether it has let
    // go of it.
    m_pFrame->SetQuickSetupWizard(pWizard);
    EXPECT_EQ(pWizard->GetTitle().ToStdString(),
              "Quick Setup [" + m_pCamera->product.readS() + " - " + m_pCamera->serial.readS() + "] (GenICam)");
    EXPECT_EQ(entry("SequencerMode"), "Off");
    // Proves that the start-up has changed registers at all. Without this the comparison at the
    // end could pass with nothing restored.
    EXPECT_NE(m_camera->featureRegisters(client()), before);

    showAndPaint(pWizard);
    const wxImage shot = takeScreenshot(pWizard, "WizardQuickSetupGenICam");
    EXPECT_EQ(clippedWindows(pWizard), std::vector<std::string>{});
    // This local name hides the fixture's client(), which is why the producer is reached through
    // this->client() further down.
    const wxRect client(wxPoint(0, 0), pWizard->GetClientSize());
    for (const int id :
         {static_cast<int>(WizardQuickSetup::widSCExposure), static_cast<int>(WizardQuickSetup::widSCFrameRate),
          static_cast<int>(WizardQuickSetup::widCBShowOnUseDevice)})
        EXPECT_TRUE(client.Contains(rectIn(pWizard->FindWindow(id), pWizard))) << id;
    // Colour on the camera: the camera preset shows its selected picture.
    const bool isDark = wxSystemSettings::GetAppearance().IsDark();
    // The button shows a different picture on a dark desktop, so the picture to search for depends
    // on the system's appearance.
    const wxImage camera = isDark ? PNGToIconImage(zv::qsw_camera_inv_png, zv::qsw_camera_inv_pngSize, false)
                                  : PNGToIconImage(zv::qsw_camera_png, zv::qsw_camera_pngSize, false);
    EXPECT_TRUE(
        findOpaquePicture(shot, rectIn(pWizard->FindWindow(WizardQuickSetup::widBtnPresetColorCamera), pWizard), camera)
            .has_value());

    wxWindow* const pCancel = pWizard->FindWindow(2);
    ASSERT_NE(pCancel, nullptr);
    // The click is sent to the button's handler directly, which runs the wizard's reaction before
    // ProcessEvent() returns. What is only queued by it, such as the delayed destruction of a
    // window, is done by pumpPending(), so the pointer to the wizard must not be used after that.
    wxCommandEvent cancel(wxEVT_BUTTON, 2);
    cancel.SetEventObject(pCancel);
    pCancel->GetEventHandler()->ProcessEvent(cancel);
    pumpPending();
    EXPECT_EQ(m_pFrame->GetQuickSetupWizard(), nullptr);
    EXPECT_EQ(log().find("Failed to"), wxString::npos) << log();
    const std::string after = m_camera->featureRegisters(this->client());
    // The sizes have to match first, as the loop walks the old snapshot and takes the same ranges
    // out of the new one.
    ASSERT_EQ(after.size(), before.size());
    // Compared in steps of four bytes, so that a failure names the register that differs: an
    // offset of 8 is the third register behind the first feature register.
    for (size_t i = 0; i < before.size(); i += 4)
        EXPECT_EQ(after.substr(i, 4), before.substr(i, 4))
            << "register 0x" << std::hex << ScriptedGenICamCamera::kFirstFeatureRegister + i;
}

} // namespace
} // namespace wizardQuickSetupGenICamGuiTest

#include "pelkanFuncFixture.h"

#include "base/Exceptions.h"
#include "driverframework/CComponentAccessor.h"
#include "gentlconsumer/CPelkanStandardFunc.h"
#include "kelvane/kelvane.h"
#include "proptree/kelvaneTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zv::test {
// Named: the test program is built as one unit.
namespace layout_standard {
namespace {

using namespace treecalls;
using treecalls::entryOf;

constexpr uint64_t kBase = 0x800;
constexpr uint64_t kWidthMaxAddress = kBase;
constexpr uint64_t kHeightMaxAddress = kBase + 0x4;
constexpr uint64_t kALCAdjustModeAddress = kBase + 0x8;
constexpr uint64_t kTapCalibrationAddress = kBase + 0xC;
constexpr uint64_t kBinningHAddress = kBase + 0x10;
constexpr uint64_t kTriggerSelectorAddress = kBase + 0x14;
constexpr uint64_t kTriggerModeAddress = kBase + 0x18;
constexpr uint64_t kTriggerSourceAddress = kBase + 0x1C;
constexpr uint64_t kTriggerActivationAddress = kBase + 0x20;
constexpr uint64_t kExposureModeAddress = kBase + 0x24;
constexpr uint64_t kExposureTimeAddress = kBase + 0x28;
constexpr uint64_t kTriggerDelayAddress = kBase + 0x30;
constexpr uint32_t kCameraExposeMode = 9;
constexpr uint32_t kCameraExposeUs = 12;
constexpr uint32_t kCameraTriggerInterface = 16;
constexpr uint32_t kCameraTriggerMode = 17;
constexpr uint32_t kCameraTriggerSource = 18;
constexpr uint32_t kCameraFrameDelay = 19;
constexpr uint32_t kCameraTriggerControls = 20;

// A camera with FrameStart trigger controls; activation lists the camera's TriggerActivation entries.
std::string triggerNodes(const std::vector<std::string>& activation)
{
    return enumXml("TriggerSelector", kTriggerSelectorAddress, {"FrameStart"}) +
           enumXml("TriggerMode", kTriggerModeAddress, {"Off", "On"}) +
           enumXml("TriggerSource", kTriggerSourceAddress, {"Software", "Line1", "Line2"}) +
           enumXml("TriggerActivation", kTriggerActivationAddress, activation) +
           enumXml("ExposureMode", kExposureModeAddress, {"Timed", "zvOverlapped", "Off", "TriggerWidth"}) +
           rangedFloatXml("ExposureTime", kExposureTimeAddress, 10.0, 1000000.0) +
           rangedFloatXml("TriggerDelay", kTriggerDelayAddress, 0.0, 1000000.0);
}

// The standard layer with bodies for the model's parts; Construct is called by the test.
class TestStandardFunc : public CPelkanStandardFunc
{
public:
    explicit TestStandardFunc(CDriver* pDriver) : CPelkanStandardFunc(pDriver) {}

    TImageBufferPixelFormat GetTransferFormat(HOBJ) override { return ibpfMono8; }

    using CPelkanFunc::m_bayerParity;
    using CPelkanFunc::m_hCameraPropChangedMethod;
    using CPelkanStandardFunc::Construct;
    using CPelkanStandardFunc::UpdateDeviceAutoControlState;

    using CPelkanFunc::m_hDigitalInputs;
    using CPelkanFunc::m_lineRecords;
    using CPelkanFunc::m_appliedSetting;
    using CPelkanFunc::m_captureFormats;
    using CPelkanFunc::m_features;
    using CPelkanFunc::m_triggerSelectorSettings;
    using CPelkanFunc::UpdateSensor;
    using CPelkanStandardFunc::m_appliedStandard;

    std::vector<int> changedComponents;
    int ioSubSystemCount = 0;
    // Runs the standard handler after recording.
    bool runHandler = false;
    bool registerTriggers = false;
    bool registerFrameRate = false;
    std::function<void(TestStandardFunc&)> createIOSubSystem;
    std::vector<std::pair<HOBJ, const LineRecord*>> writtenSources;

protected:
    void CreateBaseCustom(HOBJ hList) override
    {
        if (registerTriggers)
            RegisterTriggerFeatures(hList, true);
        if (registerFrameRate)
            RegisterAcquisitionFrameRateProperty(hList);
    }
    int CamPropHandler(int hComponent) override
    {
        changedComponents.push_back(hComponent);
        return runHandler ? CPelkanStandardFunc::CamPropHandler(hComponent) : 0;
    }
    void WriteTriggerSource(HOBJ hProperty, const LineRecord& line) override
    {
        writtenSources.emplace_back(hProperty, &line);
    }
    void CreateIOSubSystem() override
    {
        ++ioSubSystemCount;
        if (createIOSubSystem)
            createIOSubSystem(*this);
    }
    void SetLayoutAcquisitionActive(bool) override {}
};

std::string nameOf(HOBJ hComponent)
{
    return CComponentAccessor(hComponent).getStringParam(pidName);
}

std::string sizeNodes()
{
    return intXml("WidthMax", kWidthMaxAddress, "RO") + intXml("HeightMax", kHeightMaxAddress, "RO");
}

class PelkanStandardFuncTest : public PelkanFuncTest
{
protected:
    void TearDown() override
    {
        if (m_pStandard)
            m_pStandard->ReleaseInternalBuffers();
        m_pStandard.reset();
        PelkanFuncTest::TearDown();
    }

    TestStandardFunc& buildStandard(const std::string& extra, const std::set<std::string>& omitted = {})
    {
        script(describe(omitted, sizeNodes() + extra, {"Width"}));
        setRegister(kWidthMaxAddress, littleEndian(1280));
        setRegister(kHeightMaxAddress, littleEndian(1024));
        DevicePelkan& device = makeDevice(makeInfo());
        device.UpdateDescriptionFileLocations();
        m_pDriver = std::make_unique<LayoutTestDriver>(device, &m_log);
        m_pStandard = std::make_unique<TestStandardFunc>(m_pDriver.get());
        return *m_pStandard;
    }

    void construct(TestStandardFunc& func)
    {
        try {
            func.Construct();
        } catch (const Ezv& e) {
            FAIL() << "Construct: " << e.getErrorString() << "(" << e.getErrorCode() << ")";
        }
    }

    HOBJ settingEntry(uint32_t index) const { return entryOf(firstEntryOf(m_pDriver->GetSettingTemplate()), index); }

    // A setting of the test's own: "Camera" with the transfer format at 1 and "ImageDestination" with its format at
    // 0, each only when asked for.
    HOBJ makeSetting(bool withTransfer, int32_t transfer, bool withDestination, int32_t destination)
    {
        const HOBJ hSetting =
            CComponentAccessor(m_pDriver->GetHiddenList()).createList("RawSetting", 0, cfReadAccess | cfWriteAccess,
                                                                     kFirstFreeIndex);
        if (withTransfer) {
            const HOBJ hCamera = CComponentAccessor(hSetting).createList("Camera", 0, cfReadAccess | cfWriteAccess, 1);
            writeInt32(registerProp(listOf(hCamera), "PixelFormat", kTypeInt32,
                                    cfReadAccess | cfWriteAccess | cfFixedSize, 1, ""),
                       transfer);
        }
        if (withDestination) {
            const HOBJ hDestination =
                CComponentAccessor(hSetting).createList("ImageDestination", 0, cfReadAccess | cfWriteAccess, 4);
            writeInt32(registerProp(listOf(hDestination), "PixelFormat", kTypeInt32,
                                    cfReadAccess | cfWriteAccess | cfFixedSize, 0, ""),
                       destination);
        }
        return hSetting;
    }

    std::unique_ptr<TestStandardFunc> m_pStandard;
};

TEST_F(PelkanStandardFuncTest, ConstructBuildsTheConnectorWithItsThreeEntries)
{
    TestStandardFunc& func = buildStandard("");
    construct(func);

    EXPECT_EQ(nameOf(settingEntry(1)), "Camera");
    const HOBJ hConnector = settingEntry(CPelkanStandardFunc::kSettingConnectorIndex);
    ASSERT_EQ(func.GetConnectorList(), hConnector);
    EXPECT_EQ(nameOf(hConnector), "Connector");
    const HOBJ hChannel = entryOf(firstEntryOf(hConnector), 0);
    const HOBJ hPin = entryOf(firstEntryOf(hConnector), 1);
    const HOBJ hOutput = entryOf(firstEntryOf(hConnector), 2);
    EXPECT_EQ(nameOf(hChannel), "VideoChannel");
    EXPECT_EQ(readInt32(hChannel), 0);
    EXPECT_EQ(readInt32(hChannel, kLimitMaximum), 0);
    EXPECT_EQ(readInt32(hChannel, kLimitMinimum), 0);
    EXPECT_TRUE(hasFlag(hChannel, cfWriteAccess));
    EXPECT_EQ(nameOf(hPin), "PinDescription");
    EXPECT_EQ(CComponentAccessor(hPin).readString(), "SensorHead0");
    EXPECT_FALSE(hasFlag(hPin, cfWriteAccess));
    EXPECT_EQ(nameOf(hOutput), "CameraOutputUsed");
    std::vector<std::pair<std::string, int32_t>> dictionary;
    CComponentAccessor(hOutput).getTranslationTable(dictionary);
    EXPECT_EQ(dictionary, (std::vector<std::pair<std::string, int32_t>>{{"Auto", 0}, {"Digital", 3}}));
    EXPECT_EQ(readInt32(hOutput), 0);
    EXPECT_EQ(func.ioSubSystemCount, 1);
}

TEST_F(PelkanStandardFuncTest, ConstructSwitchesTheAdjustAndCalibrationModesOn)
{
    TestStandardFunc& func = buildStandard(enumXml("ALCAdjustMode", kALCAdjustModeAddress, {"Off", "On"}) +
                                           enumXml("TapCalibrationMode", kTapCalibrationAddress, {"Off", "Auto"}));
    construct(func);
    EXPECT_EQ(writesAt(kALCAdjustModeAddress), std::vector<uint32_t>{1});
    EXPECT_EQ(writesAt(kTapCalibrationAddress), std::vector<uint32_t>{1});
}

TEST_F(PelkanStandardFuncTest, AWatchedCameraEntryReachesTheHandler)
{
    TestStandardFunc& func = buildStandard(
        "<Integer Name=\"BinningHorizontal\"><pValue>BinningHReg</pValue><Min>1</Min><Max>4</Max></Integer>" +
        intRegXml("BinningHReg", kBinningHAddress));
    construct(func);
    const HOBJ hBinning = entryOf(firstEntryOf(settingEntry(1)), 14);
    ASSERT_EQ(nameOf(hBinning), "BinningMode");
    func.changedComponents.clear();
    writeInt32(hBinning, 1);
    EXPECT_EQ(func.changedComponents, std::vector<int>{static_cast<int>(hBinning)});
    // An entry that is not watched.
    func.changedComponents.clear();
    writeInt32(entryOf(firstEntryOf(settingEntry(1)), 23), 1234);
    EXPECT_TRUE(func.changedComponents.empty());
}

// (Bayer parity, transfer format or none, destination format or none) and the raw class.
struct RawFormatCase
{
    int32_t parity;
    bool withTransfer;
    int32_t transfer;
    bool withDestination;
    int32_t destination;
    uint32_t expected;
};

class PelkanStandardRawFormatTest : public PelkanStandardFuncTest, public ::testing::WithParamInterface<RawFormatCase>
{
};

TEST_P(PelkanStandardRawFormatTest, ClassOfTheTransferredData)
{
    const RawFormatCase& c = GetParam();
    TestStandardFunc& func = buildStandard("");
    func.m_bayerParity = c.parity;
    const HOBJ hSetting = makeSetting(c.withTransfer, c.transfer, c.withDestination, c.destination);
    EXPECT_EQ(func.GetRawFormat(hSetting), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PelkanStandardRawFormatTest,
    ::testing::Values(RawFormatCase{1, true, -1, true, 0, 2},   // Auto and Auto on a colour sensor
                      RawFormatCase{-1, true, 9, true, 0, 1},   // no colour filter: mono whatever the formats
                      RawFormatCase{1, true, 9, true, 0, 4},    // RGB888Packed
                      RawFormatCase{1, true, 22, true, 0, 4},   // BGR888Packed
                      RawFormatCase{1, true, 4, true, 0, 5},    // YUV422Packed
                      RawFormatCase{1, true, 17, true, 0, 5},   // YUV422_UYVYPacked
                      RawFormatCase{1, true, 3, true, 0, 2},    // RGBx888Packed
                      RawFormatCase{1, false, 0, true, 0, 2},   // no transfer format
                      RawFormatCase{1, true, 9, false, 0, 0},   // no destination
                      RawFormatCase{-1, true, 9, false, 0, 0}));

TEST_F(PelkanStandardFuncTest, AReadOnlyPixelFormatFollowsTheCamera)
{
    const std::string pixelFormat =
        intRegXml("PixelFormatReg", kPixelFormatAddress, "RO") +
        "<Enumeration Name=\"PixelFormat\"><EnumEntry Name=\"Mono8\" NameSpace=\"Standard\"><Value>17301505</Value>"
        "</EnumEntry><EnumEntry Name=\"BayerRG8\" NameSpace=\"Standard\"><Value>17301513</Value></EnumEntry>"
        "<pValue>PixelFormatReg</pValue></Enumeration>";
    TestStandardFunc& func = buildStandard(pixelFormat, {"PixelFormat"});
    func.m_bayerParity = -1;
    const HOBJ hSetting = makeSetting(true, 9, true, 0);
    EXPECT_EQ(func.GetRawFormat(hSetting), 1U);
    setRegister(kPixelFormatAddress, littleEndian(17301513));
    func.GetGenICamAdapter()->GetNodeMap()._InvalidateNodes();
    EXPECT_EQ(func.GetRawFormat(hSetting), 2U);
}

class PelkanStandardReactionTest : public PelkanStandardFuncTest
{
protected:
    TestStandardFunc& buildTriggers(const std::vector<std::string>& activation)
    {
        TestStandardFunc& func = buildStandard(triggerNodes(activation));
        // The camera's activation is the second entry, so that writing the first one is a change.
        setRegister(kTriggerActivationAddress, littleEndian(1));
        func.registerTriggers = true;
        construct(func);
        func.runHandler = true;
        func.changedComponents.clear();
        m_log.clear();
        return func;
    }
    HOBJ camera(uint32_t index) const { return entryOf(firstEntryOf(settingEntry(1)), index); }
    HOBJ frameStart(uint32_t index) const
    {
        const HOBJ hFrameStart = CComponentAccessor(camera(kCameraTriggerControls)).findComponent("FrameStart", 0, 0);
        return entryOf(firstEntryOf(hFrameStart), index);
    }
    bool hidden(HOBJ h) const { return hasFlag(h, cfInvisible); }
    // The change counter shows the handler's writes to the mirrors.
    static uint32_t changes(HOBJ h) { return getParam(h, pidChangeCounter).value.uintRep; }
    void setTriggerMode(const std::string& name)
    {
        std::vector<std::pair<std::string, int32_t>> dictionary;
        CComponentAccessor(camera(kCameraTriggerMode)).getTranslationTable(dictionary);
        for (const auto& [text, value] : dictionary)
            if (text == name) {
                writeInt32(camera(kCameraTriggerMode), value);
                return;
            }
        FAIL() << name << " not offered";
    }
};

TEST_F(PelkanStandardReactionTest, HighExposeWithoutLevelHighTakesRisingEdge)
{
    TestStandardFunc& func = buildTriggers({"RisingEdge", "FallingEdge"});
    const HOBJ hActivation = frameStart(3);
    const uint32_t activationChanges = changes(hActivation);
    const uint32_t modeChanges = changes(frameStart(0));
    // The mirror starts at "FallingEdge"; "RisingEdge" is the only other entry.
    setTriggerMode("OnHighExpose");
    EXPECT_FALSE(func.changedComponents.empty());
    EXPECT_GT(changes(hActivation), activationChanges);
    EXPECT_GT(changes(frameStart(0)), modeChanges);
    // Exposure follows the trigger signal: the time is hidden.
    EXPECT_TRUE(hidden(camera(kCameraExposeUs)));
    EXPECT_TRUE(hidden(camera(kCameraExposeMode)));
}

TEST_F(PelkanStandardReactionTest, HighExposeWithNeitherEntryLeavesTheActivation)
{
    buildTriggers({"AnyEdge"});
    const HOBJ hActivation = frameStart(3);
    const uint32_t activationChanges = changes(hActivation);
    const uint32_t modeChanges = changes(frameStart(0));
    setTriggerMode("OnHighExpose");
    EXPECT_EQ(changes(hActivation), activationChanges);
    EXPECT_GT(changes(frameStart(0)), modeChanges);
    EXPECT_TRUE(hidden(camera(kCameraExposeUs)));
}

TEST_F(PelkanStandardReactionTest, TheAdvancedInterfaceHidesTheLegacyEntriesAndWritesNoFrameStartControl)
{
    buildTriggers({"RisingEdge", "FallingEdge"});
    const uint32_t modeChanges = changes(frameStart(0));
    const uint32_t activationChanges = changes(frameStart(3));
    const uint32_t delayChanges = changes(frameStart(4));
    writeInt32(camera(kCameraTriggerInterface), 1);
    EXPECT_TRUE(hidden(camera(kCameraTriggerMode)));
    EXPECT_TRUE(hidden(camera(kCameraTriggerSource)));
    EXPECT_TRUE(hidden(camera(kCameraFrameDelay)));
    EXPECT_FALSE(hidden(camera(kCameraTriggerControls)));
    EXPECT_FALSE(hidden(firstEntryOf(camera(kCameraTriggerControls))));
    EXPECT_EQ(changes(frameStart(0)), modeChanges);
    EXPECT_EQ(changes(frameStart(3)), activationChanges);
    EXPECT_EQ(changes(frameStart(4)), delayChanges);
    // Back to the legacy entries.
    writeInt32(camera(kCameraTriggerInterface), 0);
    EXPECT_FALSE(hidden(camera(kCameraTriggerMode)));
    EXPECT_TRUE(hidden(camera(kCameraTriggerControls)));
}

TEST_F(PelkanStandardReactionTest, ContinuousWithoutShutterHidesTheExposureTime)
{
    buildTriggers({"RisingEdge", "FallingEdge"});
    writeInt32(camera(kCameraExposeMode), 2);
    EXPECT_TRUE(hidden(camera(kCameraExposeUs)));
    EXPECT_FALSE(hidden(camera(kCameraExposeMode)));
    EXPECT_TRUE(hidden(camera(kCameraFrameDelay)));
    writeInt32(camera(kCameraExposeMode), 0);
    EXPECT_FALSE(hidden(camera(kCameraExposeUs)));
}

// The digital inputs: "GP-IN0" with pointer, when given, at a line record.
void createInputs(TestStandardFunc& func, bool withRecord)
{
    const HOBJ hInputs = CComponentAccessor(func.GetDriver()->GetHiddenList())
                             .createList("DigitalInputs", 0, cfReadAccess | cfWriteAccess, kFirstFreeIndex);
    func.m_hDigitalInputs = hInputs;
    const HOBJ hInput = registerProp(listOf(hInputs), "GP-IN0", kTypeInt32, cfReadAccess | cfFixedSize, 0, "");
    registerProp(listOf(hInputs), "GP-IN1", kTypeInt32, cfReadAccess | cfFixedSize, 1, "");
    if (withRecord) {
        auto pRecord = std::make_unique<LineRecord>();
        const ParamRecord pointer = pointerRecord(pRecord.get());
        check(hInput, zvCompSetParam(hInput, pidSharedUserData, &pointer, 1, kCallerFlag));
        func.m_lineRecords.insert(std::move(pRecord));
    }
}

TEST_F(PelkanStandardReactionTest, AnInputWithItsLineRecordReachesTheModelsSourceWriter)
{
    TestStandardFunc& func = buildStandard(triggerNodes({"RisingEdge", "FallingEdge"}));
    func.registerTriggers = true;
    func.createIOSubSystem = [](TestStandardFunc& f) { createInputs(f, true); };
    construct(func);
    func.runHandler = true;
    setTriggerMode("OnRisingEdge");
    ASSERT_EQ(func.writtenSources.size(), 1U);
    EXPECT_EQ(func.writtenSources[0].first, frameStart(2));
    EXPECT_EQ(func.writtenSources[0].second, func.m_lineRecords.begin()->get());
    EXPECT_TRUE(messagesFrom("CamPropHandler").empty());
}

TEST_F(PelkanStandardReactionTest, AnInputWithoutALineRecordIsLoggedAndTheSourceStays)
{
    TestStandardFunc& func = buildStandard(triggerNodes({"RisingEdge", "FallingEdge"}));
    func.registerTriggers = true;
    func.createIOSubSystem = [](TestStandardFunc& f) { createInputs(f, false); };
    setRegister(kTriggerActivationAddress, littleEndian(1));
    construct(func);
    func.runHandler = true;
    const uint32_t sourceChanges = changes(frameStart(2));
    const uint32_t activationChanges = changes(frameStart(3));
    setTriggerMode("OnRisingEdge");
    EXPECT_TRUE(func.writtenSources.empty());
    EXPECT_EQ(changes(frameStart(2)), sourceChanges);
    const std::vector<std::string> lines = messagesFrom("CamPropHandler");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0], "CamPropHandler: ERROR: Invalid trigger source mode! BUG in implementation!\n");
    // The rest still ran.
    EXPECT_GT(changes(frameStart(3)), activationChanges);
}

TEST_F(PelkanStandardReactionTest, WithoutShutterTheCameraControllerHidesExposureTimeAndLimits)
{
    TestStandardFunc& func = buildTriggers({"RisingEdge", "FallingEdge"});
    func.runHandler = false;
    writeInt32(camera(3), 1);
    writeInt32(camera(kCameraExposeMode), 2);
    bool gainHidden = true;
    bool exposeHidden = false;
    EXPECT_EQ(func.UpdateDeviceAutoControlState(camera(0), camera(6), &gainHidden, camera(12), &exposeHidden), 0);
    EXPECT_FALSE(gainHidden);
    EXPECT_TRUE(exposeHidden);
    const HOBJ hParameters = camera(5);
    const auto parameter = [&](uint32_t index) { return entryOf(firstEntryOf(hParameters), index); };
    EXPECT_FALSE(hidden(hParameters));
    for (const uint32_t index : {0U, 1U, 3U, 4U, 5U, 6U, 7U, 8U, 9U})
        EXPECT_TRUE(hidden(parameter(index))) << index;
    EXPECT_FALSE(hidden(parameter(2)));

    // Standard exposure: the camera's exposure control still hides the time; with both controls off the list goes.
    writeInt32(camera(kCameraExposeMode), 0);
    EXPECT_EQ(func.UpdateDeviceAutoControlState(camera(0), camera(6), &gainHidden, camera(12), &exposeHidden), 0);
    EXPECT_TRUE(exposeHidden);
    writeInt32(camera(3), 0);
    EXPECT_EQ(func.UpdateDeviceAutoControlState(camera(0), camera(6), &gainHidden, camera(12), &exposeHidden), 0);
    EXPECT_FALSE(exposeHidden);
    EXPECT_TRUE(hidden(hParameters));
}

TEST(PelkanStandardBinningTest, ModesGiveTheirFactors)
{
    using Pair = std::pair<int32_t, int32_t>;
    EXPECT_EQ(CPelkanStandardFunc::BinningFactorsFromMode(0), (Pair{1, 1}));
    EXPECT_EQ(CPelkanStandardFunc::BinningFactorsFromMode(1), (Pair{2, 1}));
    EXPECT_EQ(CPelkanStandardFunc::BinningFactorsFromMode(2), (Pair{1, 2}));
    EXPECT_EQ(CPelkanStandardFunc::BinningFactorsFromMode(3), (Pair{2, 2}));
    EXPECT_EQ(CPelkanStandardFunc::BinningFactorsFromMode(16), (Pair{4, 1}));
    EXPECT_EQ(CPelkanStandardFunc::BinningFactorsFromMode(32), (Pair{1, 4}));
    EXPECT_EQ(CPelkanStandardFunc::BinningFactorsFromMode(48), (Pair{4, 4}));
    EXPECT_EQ(CPelkanStandardFunc::BinningFactorsFromMode(17), (Pair{1, 1}));
}

// ---- Request snapshot ----

constexpr uint64_t kBinningVAddress = kBase + 0x38;
constexpr uint64_t kFrameRateAddress = kBase + 0x40;
constexpr uint32_t kCameraBinningMode = 14;
constexpr uint32_t kCameraFrameRate = 13;
constexpr uint32_t kCameraAutoControlMode = 2;
constexpr uint32_t kCameraAutoGainControl = 4;
constexpr int32_t kSensorParity = 1;

// Trigger controls with selectorCount selectors ("FrameStart" first), binning up to 4 both ways and a frame rate.
std::vector<std::string> selectorNames(size_t selectorCount)
{
    std::vector<std::string> selectors{"FrameStart"};
    for (size_t i = 1; i < selectorCount; ++i)
        selectors.push_back("Selector" + std::to_string(i));
    return selectors;
}

std::string snapshotNodes(const std::vector<std::string>& selectors)
{
    return enumXml("TriggerSelector", kTriggerSelectorAddress, selectors) +
           enumXml("TriggerMode", kTriggerModeAddress, {"Off", "On"}) +
           enumXml("TriggerSource", kTriggerSourceAddress, {"Software", "Line1", "Line2"}) +
           enumXml("TriggerActivation", kTriggerActivationAddress, {"RisingEdge", "FallingEdge"}) +
           enumXml("ExposureMode", kExposureModeAddress, {"Timed", "zvOverlapped", "Off", "TriggerWidth"}) +
           rangedFloatXml("ExposureTime", kExposureTimeAddress, 10.0, 1000000.0) +
           rangedFloatXml("TriggerDelay", kTriggerDelayAddress, 0.0, 1000000.0) +
           "<Integer Name=\"BinningHorizontal\"><pValue>BinningHReg</pValue><Min>1</Min><Max>4</Max></Integer>" +
           intRegXml("BinningHReg", kBinningHAddress) +
           "<Integer Name=\"BinningVertical\"><pValue>BinningVReg</pValue><Min>1</Min><Max>4</Max></Integer>" +
           intRegXml("BinningVReg", kBinningVAddress) +
           rangedFloatXml("AcquisitionFrameRate", kFrameRateAddress, 1.0, 100.0);
}

// A camera whose only pixel format is BGR8 (RGB888Packed in the buffer).
std::string rgbOnlyPixelFormat()
{
    return intRegXml("PixelFormatReg", kPixelFormatAddress) +
           "<Enumeration Name=\"PixelFormat\"><EnumEntry Name=\"BGR8\" NameSpace=\"Standard\"><Value>35127317"
           "</Value></EnumEntry><pValue>PixelFormatReg</pValue></Enumeration>";
}

// The layer over a camera, constructed, with the driver's request template and a "Base" setting; requests are
// bound to that setting.
class PelkanStandardSnapshotTest : public PelkanStandardFuncTest
{
protected:
    void TearDown() override
    {
        m_heads.clear();
        if (m_hHeads != INVALID_ID)
            CComponentAccessor(m_hHeads).deleteList();
        PelkanStandardFuncTest::TearDown();
    }

    TestStandardFunc& buildSnapshot(size_t selectorCount, const std::string& extra = "",
                                    const std::set<std::string>& omitted = {})
    {
        return buildSnapshot(selectorNames(selectorCount), extra, omitted);
    }
    TestStandardFunc& buildSnapshot(const std::vector<std::string>& selectors, const std::string& extra = "",
                                    const std::set<std::string>& omitted = {})
    {
        TestStandardFunc& func = buildStandard(snapshotNodes(selectors) + extra, omitted);
        func.registerTriggers = true;
        func.registerFrameRate = true;
        construct(func);
        func.m_bayerParity = kSensorParity;
        m_pDriver->createSystemLists();
        m_pDriver->createRequestTemplate();
        m_hBase = m_pDriver->CreateSetting("Base", "");
        return func;
    }

    CProcHead& makeHead()
    {
        if (m_hHeads == INVALID_ID)
            m_hHeads = CComponentAccessor(0).createList(
                std::string("snapshotHeads_") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), 0,
                cfReadAccess | cfWriteAccess);
        HOBJ hRequest = INVALID_ID;
        const std::string name = "Entry " + std::to_string(m_heads.size());
        EXPECT_EQ(zvPropListDerive(&hRequest, listOf(m_pDriver->GetRequestTemplate()), name.c_str(), 1), 0);
        HOBJ hEntry = static_cast<HOBJ>(m_heads.size());
        EXPECT_EQ(zvPropListRegisterList(listOf(m_hHeads), hRequest, &hEntry, 1), 0);
        m_heads.push_back(std::make_unique<CProcHead>(hEntry, *m_pDriver));
        CProcHead& head = *m_heads.back();
        head.BindRequestControl(entryOf(firstEntryOf(m_pDriver->GetRequestControlsList()), 0));
        writeInt32(head.GetRequestControlSetting(), static_cast<int32_t>(m_hBase));
        head.UpdateRequestControlBinding();
        return head;
    }

    // Entry index of the "Base" setting's "Camera" list.
    HOBJ camera(uint32_t index) const { return entryOf(firstEntryOf(entryOf(firstEntryOf(m_hBase), 1)), index); }

    CPelkanStandardFunc::CStandardData& snapshot(CProcHead& head)
    {
        m_pStandard->SnapshotRequestSetting(head);
        return m_pStandard->StandardDataOf(head);
    }

    // The fields the layer compares become what the request asks for, as after a sensor update.
    void markApplied(const CPelkanStandardFunc::CStandardData& data)
    {
        TestStandardFunc& func = *m_pStandard;
        CGenTLFunc::CData& applied = func.m_appliedSetting;
        applied.m_autoControlMode = data.m_autoControlMode;
        applied.m_softwareGainControl = data.m_softwareGainControl;
        applied.m_softwareExposureControl = data.m_softwareExposureControl;
        CCameraDeviceFuncObj::CCameraDeviceData& appliedAuto = applied;
        const CCameraDeviceFuncObj::CCameraDeviceData& auto_ = data;
        appliedAuto.m_desiredGreyValue = auto_.m_desiredGreyValue;
        appliedAuto.m_controllerSpeed = auto_.m_controllerSpeed;
        appliedAuto.m_controllerDelay = auto_.m_controllerDelay;
        func.m_appliedStandard = data;
        for (size_t i = 0; i < data.m_triggerSelectorCount; ++i)
            func.m_triggerSelectorSettings[i] = data.m_triggerSelectorSettings[i];
    }

    HOBJ m_hBase = INVALID_ID;
    HOBJ m_hHeads = INVALID_ID;
    std::vector<std::unique_ptr<CProcHead>> m_heads;
};

TEST_F(PelkanStandardSnapshotTest, BinningModesGiveTheirFactors)
{
    buildSnapshot(1);
    CProcHead& head = makeHead();
    using Pair = std::pair<int32_t, int32_t>;
    for (const auto& [mode, factors] :
         {std::pair{16, Pair{4, 1}}, std::pair{48, Pair{4, 4}}, std::pair{3, Pair{2, 2}}, std::pair{0, Pair{1, 1}}}) {
        writeInt32(camera(kCameraBinningMode), mode);
        const CPelkanStandardFunc::CStandardData& data = snapshot(head);
        EXPECT_EQ((Pair{data.m_binningH, data.m_binningV}), factors) << mode;
    }
}

TEST_F(PelkanStandardSnapshotTest, SixteenTriggerListsGiveFifteenRecords)
{
    TestStandardFunc& func = buildSnapshot(16);
    ASSERT_TRUE(func.m_features.TriggerFeaturesComplete);
    CProcHead& head = makeHead();
    // The setting's mode is on for every selector; with the legacy interface only FrameStart's counts.
    const HOBJ hControls = camera(kCameraTriggerControls);
    size_t lists = 0;
    for (HOBJ hList = firstEntryOf(hControls); hasComponentAt(hList); hList = getHandleParam(hList, pidNextSibling)) {
        writeInt64(entryOf(firstEntryOf(hList), 0), 1);
        ++lists;
    }
    ASSERT_EQ(lists, 16U);
    writeInt32(camera(kCameraTriggerInterface), 0);

    const CPelkanStandardFunc::CStandardData& legacy = snapshot(head);
    ASSERT_EQ(legacy.m_triggerSelectorCount, CPelkanFunc::kTriggerSelectorSettingCount);
    for (size_t i = 0; i < legacy.m_triggerSelectorCount; ++i) {
        EXPECT_EQ(legacy.m_triggerSelectorSettings[i].selectorValue, static_cast<int64_t>(i));
        EXPECT_EQ(legacy.m_triggerSelectorSettings[i].mode, i == 0 ? 1 : 0) << i;
    }

    writeInt32(camera(kCameraTriggerInterface), 1);
    const CPelkanStandardFunc::CStandardData& advanced = snapshot(head);
    ASSERT_EQ(advanced.m_triggerSelectorCount, CPelkanFunc::kTriggerSelectorSettingCount);
    EXPECT_EQ(advanced.m_triggerSelectorSettings[14].selectorValue, 14);
    EXPECT_EQ(advanced.m_triggerInterface, 1);
}

TEST_F(PelkanStandardSnapshotTest, ASelectorOtherThanFrameStartTakesItsModeOnlyWithTheAdvancedInterface)
{
    buildSnapshot(std::vector<std::string>{"AcquisitionStart", "FrameStart"});
    CProcHead& head = makeHead();
    const HOBJ hControls = camera(kCameraTriggerControls);
    for (HOBJ hList = firstEntryOf(hControls); hasComponentAt(hList); hList = getHandleParam(hList, pidNextSibling))
        writeInt64(entryOf(firstEntryOf(hList), 0), 1);
    writeInt32(camera(kCameraTriggerInterface), 0);
    const CPelkanStandardFunc::CStandardData& legacy = snapshot(head);
    ASSERT_EQ(legacy.m_triggerSelectorCount, 2U);
    EXPECT_EQ(legacy.m_triggerSelectorSettings[0].selectorValue, 0);
    EXPECT_EQ(legacy.m_triggerSelectorSettings[0].mode, 0);
    writeInt32(camera(kCameraTriggerInterface), 1);
    EXPECT_EQ(snapshot(head).m_triggerSelectorSettings[0].mode, 1);
}

// The transfer format, the request's destination and wanted input formats, and the capture format with parity.
struct CaptureFormatCase
{
    const char* name;
    int32_t transfer;
    TImageBufferPixelFormat destination;
    std::vector<TImageBufferPixelFormat> wanted;
    int32_t capture;
    int32_t parity;
};

class PelkanStandardCaptureFormatTest : public PelkanStandardSnapshotTest,
                                        public ::testing::WithParamInterface<CaptureFormatCase>
{
};

TEST_P(PelkanStandardCaptureFormatTest, TheCameraDeliversTheFormatOfTheSetting)
{
    const CaptureFormatCase& c = GetParam();
    buildSnapshot(1);
    CProcHead& head = makeHead();
    writeInt32(camera(1), c.transfer);
    head.GetProcessingParameters().destinationPixelFormat = c.destination;
    head.GetProcessingParameters().candidateInputFormats = c.wanted;
    const CPelkanStandardFunc::CStandardData& data = snapshot(head);
    EXPECT_EQ(data.m_capturePixelFormat, c.capture);
    EXPECT_EQ(data.m_captureBayerParity, c.parity);
    EXPECT_EQ(data.m_pixelFormat, static_cast<TImageBufferPixelFormat>(c.capture));
}

// The camera offers Mono8 and Mono10; the sensor's parity is 1.
INSTANTIATE_TEST_SUITE_P(
    Table, PelkanStandardCaptureFormatTest,
    ::testing::Values(
        CaptureFormatCase{"Fixed", ibpfMono10, ibpfMono8, {ibpfMono8}, ibpfMono10, kSensorParity},
        CaptureFormatCase{
            "FirstWantedOfTheCamera", ibpfAuto, ibpfMono8, {ibpfMono16, ibpfMono10, ibpfMono8}, ibpfMono10, -1},
        CaptureFormatCase{
            "ColourDestinationKeepsTheParity", ibpfAuto, ibpfRGB888Packed, {ibpfMono8}, ibpfMono8, kSensorParity},
        CaptureFormatCase{"NoWantedFormatOfTheCamera", ibpfAuto, ibpfMono8, {ibpfMono16}, ibpfMono8, kSensorParity},
        CaptureFormatCase{"NoDestination", ibpfAuto, ibpfAuto, {ibpfMono10}, ibpfMono8, kSensorParity}),
    [](const ::testing::TestParamInfo<CaptureFormatCase>& info) { return std::string(info.param.name); });

TEST_F(PelkanStandardSnapshotTest, AColourOnlyCameraFallsBackToRGB888Packed)
{
    buildSnapshot(1, rgbOnlyPixelFormat(), {"PixelFormat"});
    CProcHead& head = makeHead();
    writeInt32(camera(1), ibpfAuto);
    for (const auto& wanted :
         {std::vector<TImageBufferPixelFormat>{}, std::vector<TImageBufferPixelFormat>{ibpfMono8}}) {
        head.GetProcessingParameters().destinationPixelFormat = ibpfMono8;
        head.GetProcessingParameters().candidateInputFormats = wanted;
        const CPelkanStandardFunc::CStandardData& data = snapshot(head);
        EXPECT_EQ(data.m_capturePixelFormat, ibpfRGB888Packed);
        EXPECT_EQ(data.m_captureBayerParity, -1);
    }
}

TEST_F(PelkanStandardSnapshotTest, OnlyAChangedSnapshotNeedsTheCamera)
{
    TestStandardFunc& func = buildSnapshot(2);
    CProcHead& head = makeHead();
    writeDouble(camera(kCameraFrameRate), 25.0);
    CPelkanStandardFunc::CStandardData& first = snapshot(head);
    // Nothing applied yet: everything is to be written.
    EXPECT_FALSE(func.IsSettingUnchangedCustom(first, head));
    markApplied(first);
    EXPECT_TRUE(func.IsSettingUnchangedCustom(snapshot(head), head));

    // Each of these alone reaches the camera.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"frame rate", [&] { writeDouble(camera(kCameraFrameRate), 30.0); }},
        {"trigger mode", [&] { writeInt32(camera(kCameraTriggerMode), 5); }},
        {"trigger delay",
         [&] {
             const HOBJ hFrameStart =
                 CComponentAccessor(camera(kCameraTriggerControls)).findComponent("FrameStart", 0, 0);
             writeDouble(entryOf(firstEntryOf(hFrameStart), 4), 5.0);
         }},
        {"auto gain", [&] { writeInt32(camera(kCameraAutoGainControl), 1); }},
        {"transfer format", [&] { writeInt32(camera(1), ibpfMono10); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        CPelkanStandardFunc::CStandardData& changed = snapshot(head);
        EXPECT_FALSE(func.IsSettingUnchangedCustom(changed, head)) << what;
        markApplied(changed);
        EXPECT_TRUE(func.IsSettingUnchangedCustom(snapshot(head), head)) << what;
    }
}

TEST_F(PelkanStandardSnapshotTest, TheCameraControllerComparesItsParametersOnlyWhileItRuns)
{
    TestStandardFunc& func = buildSnapshot(1);
    // The models offer the camera's own controller as mode 1.
    const HOBJ hModeTemplate = entryOf(firstEntryOf(settingEntry(1)), kCameraAutoControlMode);
    std::vector<std::pair<std::string, int32_t>> modes;
    CComponentAccessor(hModeTemplate).getTranslationTable(modes);
    if (std::none_of(modes.begin(), modes.end(), [](const auto& entry) { return entry.second == 1; }))
        addTranslation(hModeTemplate, "DeviceController", 1);
    CProcHead& head = makeHead();
    const HOBJ hParameters = camera(5);
    const HOBJ hSpeed = entryOf(firstEntryOf(hParameters), 3);
    writeInt32(camera(kCameraAutoGainControl), 1);
    writeInt32(camera(kCameraAutoControlMode), 1);
    markApplied(snapshot(head));
    ASSERT_TRUE(func.IsSettingUnchangedCustom(snapshot(head), head));
    writeInt32(hSpeed, readInt32(hSpeed) == 0 ? 1 : 0);
    EXPECT_FALSE(func.IsSettingUnchangedCustom(snapshot(head), head));
    // With the software controller the camera's controller parameters do not matter.
    writeInt32(camera(kCameraAutoControlMode), 0);
    markApplied(snapshot(head));
    writeInt32(hSpeed, readInt32(hSpeed) == 0 ? 1 : 0);
    EXPECT_TRUE(func.IsSettingUnchangedCustom(snapshot(head), head));
}

// ---- Sensor update ----

constexpr uint64_t kGainAutoAddress = kBase + 0x48;
constexpr uint32_t kExposureModeTriggerWidth = 3;
constexpr uint32_t kExposureModeOff = 2;

class PelkanStandardSensorTest : public PelkanStandardSnapshotTest
{
protected:
    // The legacy trigger mode by name, from the offered entries.
    void setTriggerMode(const std::string& name)
    {
        std::vector<std::pair<std::string, int32_t>> dictionary;
        CComponentAccessor(camera(kCameraTriggerMode)).getTranslationTable(dictionary);
        for (const auto& [text, value] : dictionary)
            if (text == name) {
                writeInt32(camera(kCameraTriggerMode), value);
                return;
            }
        FAIL() << name << " not offered";
    }

    // Snapshot and sensor update of one request; the update's result.
    int capture(CProcHead& head)
    {
        CPelkanStandardFunc::CStandardData& data = snapshot(head);
        const int result = m_pStandard->UpdateSensor(data, head);
        for (const std::string& line : messagesFrom("UpdateSensor"))
            ADD_FAILURE() << line;
        return result;
    }

    std::vector<uint32_t> writesSince(size_t mark, uint64_t address) const
    {
        std::vector<uint32_t> values;
        const std::vector<AccessRecord> writes = registerWrites();
        for (size_t i = mark; i < writes.size(); ++i)
            if (writes[i].number == address)
                values.push_back(fromLittleEndian(writes[i].bytes.substr(0, 4)));
        return values;
    }
};

// The camera's TriggerActivation entries.
struct TriggerWidthCase
{
    const char* name;
    std::vector<std::string> activation;
};

class PelkanStandardTriggerWidthTest : public PelkanStandardSensorTest,
                                       public ::testing::WithParamInterface<TriggerWidthCase>
{
};

TEST_P(PelkanStandardTriggerWidthTest, HighExposeSelectsTriggerWidthExposure)
{
    const TriggerWidthCase& c = GetParam();
    TestStandardFunc& func = buildStandard(triggerNodes(c.activation));
    func.registerTriggers = true;
    construct(func);
    func.runHandler = true;
    m_pDriver->createSystemLists();
    m_pDriver->createRequestTemplate();
    m_hBase = m_pDriver->CreateSetting("Base", "");
    CProcHead& head = makeHead();
    setTriggerMode("OnHighExpose");
    const size_t mark = registerWrites().size();
    ASSERT_EQ(capture(head), 0);
    EXPECT_EQ(writesSince(mark, kExposureModeAddress), std::vector<uint32_t>{kExposureModeTriggerWidth});
    // Back to free run: the timed exposure of the setting again.
    setTriggerMode("Continuous");
    const size_t again = registerWrites().size();
    ASSERT_EQ(capture(head), 0);
    EXPECT_EQ(writesSince(again, kExposureModeAddress), std::vector<uint32_t>{0});
}

INSTANTIATE_TEST_SUITE_P(Table, PelkanStandardTriggerWidthTest,
                         ::testing::Values(TriggerWidthCase{"WithoutLevelHigh", {"RisingEdge", "FallingEdge"}},
                                           TriggerWidthCase{"WithNeitherEntry", {"AnyEdge"}}),
                         [](const ::testing::TestParamInfo<TriggerWidthCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PelkanStandardSensorTest, ContinuousWithoutShutterHidesTheTimeAndSwitchesExposureOff)
{
    TestStandardFunc& func = buildSnapshot(1);
    func.m_bayerParity = -1;
    func.runHandler = true;
    CProcHead& head = makeHead();
    setTriggerMode("Continuous");
    writeInt32(camera(kCameraExposeMode), 2);
    EXPECT_TRUE(hasFlag(camera(kCameraExposeUs), cfInvisible));
    const size_t mark = registerWrites().size();
    ASSERT_EQ(capture(head), 0);
    EXPECT_EQ(writesSince(mark, kExposureModeAddress), std::vector<uint32_t>{kExposureModeOff});
    EXPECT_EQ(writesSince(mark, kTriggerModeAddress), std::vector<uint32_t>{});
}

TEST_F(PelkanStandardSensorTest, AnUnchangedSnapshotWritesNoFeature)
{
    TestStandardFunc& func = buildSnapshot(2, enumXml("GainAuto", kGainAutoAddress, {"Off", "Continuous"}));
    func.m_bayerParity = -1;
    CProcHead& head = makeHead();
    writeDouble(camera(kCameraFrameRate), 25.0);
    writeInt32(camera(1), ibpfMono10);
    setTriggerMode("OnRisingEdge");
    const size_t first = registerWrites().size();
    ASSERT_EQ(capture(head), 0);
    // The first request writes what the camera does not have yet.
    EXPECT_FALSE(writesSince(first, kPixelFormatAddress).empty());
    EXPECT_FALSE(writesSince(first, kExposureModeAddress).empty());
    EXPECT_FALSE(writesSince(first, kGainAutoAddress).empty());

    CPelkanStandardFunc::CStandardData& again = snapshot(head);
    EXPECT_TRUE(func.IsDeviceStateUpToDate(again, head));
    const size_t second = registerWrites().size();
    ASSERT_EQ(func.UpdateSensor(again, head), 0);
    const std::vector<AccessRecord> writes = registerWrites();
    std::vector<uint64_t> written;
    for (size_t i = second; i < writes.size(); ++i)
        written.push_back(writes[i].number);
    EXPECT_TRUE(written.empty()) << written.size() << " writes, the first at " << (written.empty() ? 0 : written[0]);
}

TEST(PelkanStandardAverageGreyTest, TheGreyValueIsScaledBackToEightBits)
{
    EXPECT_EQ(CPelkanStandardFunc::ExposureAutoAverageGreyValue(128.0, ibpfMono8), 50);
    EXPECT_EQ(CPelkanStandardFunc::ExposureAutoAverageGreyValue(128.0 * 256.0, ibpfMono16), 50);
    EXPECT_EQ(CPelkanStandardFunc::ExposureAutoAverageGreyValue(128.0 * 16.0, ibpfMono12), 50);
    // Fewer bits than 8, or no format: no shift, never one the other way.
    EXPECT_EQ(CPelkanStandardFunc::ExposureAutoAverageGreyValue(128.0, ibpfRaw), 50);
    EXPECT_EQ(CPelkanStandardFunc::ExposureAutoAverageGreyValue(128.0, -1), 50);
    EXPECT_EQ(CPelkanStandardFunc::ExposureAutoAverageGreyValue(std::nan(""), ibpfMono8), 0);
}

TEST_F(PelkanStandardSensorTest, OnlyTheFirstFifteenTriggerSelectorsAreWritten)
{
    TestStandardFunc& func = buildSnapshot(16);
    func.m_bayerParity = -1;
    CProcHead& head = makeHead();
    // The camera has other trigger delays than every selector of the setting.
    for (CPelkanFunc::TriggerSelectorSetting& applied : func.m_triggerSelectorSettings)
        applied.delay = -1.0;
    const size_t mark = registerWrites().size();
    ASSERT_EQ(capture(head), 0);
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < CPelkanFunc::kTriggerSelectorSettingCount; ++i)
        expected.push_back(i);
    EXPECT_EQ(writesSince(mark, kTriggerSelectorAddress), expected);
}

// ---- Trigger controls of every selector ----

// Each selector has registers of its own: mode, source and activation at +0, +4, +8 and the delay at +0x10 of the
// selector's block.
constexpr uint64_t kSelectedBase = kBase + 0x100;
constexpr uint64_t kSelectedStride = 0x40;
constexpr uint64_t kSelectedModeOffset = 0x0;
constexpr uint64_t kSelectedSourceOffset = 0x4;
constexpr uint64_t kSelectedActivationOffset = 0x8;
constexpr uint64_t kSelectedDelayOffset = 0x10;
constexpr uint32_t kSubMode = 0;
constexpr uint32_t kSubSource = 2;
constexpr uint32_t kSubActivation = 3;
constexpr uint32_t kSubDelay = 4;
constexpr int64_t kLine1 = 1;
const std::vector<std::string> kSelectors{"AcquisitionStart", "FrameStart", "LineStart"};
constexpr int64_t kFrameStart = 1;

constexpr uint64_t selectedAddress(int64_t selector, uint64_t offset)
{
    return kSelectedBase + static_cast<uint64_t>(selector) * kSelectedStride + offset;
}

std::string selectedRegXml(const std::string& kind, const std::string& name, uint64_t offset, int length,
                           const std::string& sign)
{
    return "<" + kind + " Name=\"" + name + "\"><Address>" + std::to_string(kSelectedBase + offset) +
           "</Address><pIndex Offset=\"" + std::to_string(kSelectedStride) + "\">TriggerSelectorReg</pIndex><Length>" +
           std::to_string(length) + "</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>" + sign +
           "<Endianess>LittleEndian</Endianess></" + kind + ">";
}

std::string selectedEnumXml(const std::string& name, uint64_t offset, const std::vector<std::string>& entries)
{
    std::string xml = selectedRegXml("IntReg", name + "Reg", offset, 4, "<Sign>Unsigned</Sign>") +
                      "<Enumeration Name=\"" + name + "\">";
    for (size_t i = 0; i < entries.size(); ++i)
        xml += "<EnumEntry Name=\"" + entries[i] + "\"><Value>" + std::to_string(i) + "</Value></EnumEntry>";
    return xml + "<pValue>" + name + "Reg</pValue></Enumeration>";
}

std::string selectedTriggerNodes()
{
    std::string xml = intRegXml("TriggerSelectorReg", kTriggerSelectorAddress) +
                      "<Enumeration Name=\"TriggerSelector\"><pSelected>TriggerMode</pSelected><pSelected>"
                      "TriggerSource</pSelected><pSelected>TriggerActivation</pSelected><pSelected>TriggerDelay"
                      "</pSelected>";
    for (size_t i = 0; i < kSelectors.size(); ++i)
        xml += "<EnumEntry Name=\"" + kSelectors[i] + "\"><Value>" + std::to_string(i) + "</Value></EnumEntry>";
    xml += "<pValue>TriggerSelectorReg</pValue></Enumeration>";
    return xml + selectedEnumXml("TriggerMode", kSelectedModeOffset, {"Off", "On"}) +
           selectedEnumXml("TriggerSource", kSelectedSourceOffset, {"Software", "Line1", "Line2"}) +
           selectedEnumXml("TriggerActivation", kSelectedActivationOffset, {"RisingEdge", "FallingEdge"}) +
           selectedRegXml("FloatReg", "TriggerDelayReg", kSelectedDelayOffset, 8, "") +
           "<Float Name=\"TriggerDelay\"><pValue>TriggerDelayReg</pValue><Min>0</Min><Max>1000000</Max></Float>" +
           enumXml("ExposureMode", kExposureModeAddress, {"Timed", "zvOverlapped", "Off", "TriggerWidth"}) +
           rangedFloatXml("ExposureTime", kExposureTimeAddress, 10.0, 1000000.0);
}

// What the camera holds for one selector before the layout is built.
struct SelectedTrigger
{
    int64_t mode;
    int64_t activation;
    double delay;
};

const std::vector<SelectedTrigger> kCameraTriggers{{1, 0, 7.5}, {0, 1, 0.0}, {1, 1, 12.5}};

// One register write: its address and its bytes.
using Write = std::pair<uint64_t, std::string>;

Write selectorWrite(int64_t selector)
{
    return {kTriggerSelectorAddress, littleEndian(static_cast<uint32_t>(selector))};
}

Write selectedWrite(int64_t selector, uint64_t offset, uint32_t value)
{
    return {selectedAddress(selector, offset), littleEndian(value)};
}

Write delayWrite(int64_t selector, double delay)
{
    return {selectedAddress(selector, kSelectedDelayOffset), littleEndianDouble(delay)};
}

class PelkanStandardSelectedTriggerTest : public PelkanStandardSensorTest
{
protected:
    TestStandardFunc& buildSelected()
    {
        TestStandardFunc& func = buildStandard(selectedTriggerNodes());
        for (size_t i = 0; i < kCameraTriggers.size(); ++i) {
            const int64_t selector = static_cast<int64_t>(i);
            setRegister(selectedAddress(selector, kSelectedModeOffset),
                        littleEndian(static_cast<uint32_t>(kCameraTriggers[i].mode)));
            setRegister(selectedAddress(selector, kSelectedActivationOffset),
                        littleEndian(static_cast<uint32_t>(kCameraTriggers[i].activation)));
            setRegister(selectedAddress(selector, kSelectedDelayOffset), littleEndianDouble(kCameraTriggers[i].delay));
        }
        func.registerTriggers = true;
        construct(func);
        func.m_bayerParity = -1;
        func.runHandler = true;
        m_pDriver->createSystemLists();
        m_pDriver->createRequestTemplate();
        m_hBase = m_pDriver->CreateSetting("Base", "");
        return func;
    }

    // Entry of the "Base" setting's sub-list of a selector.
    HOBJ control(const std::string& selector, uint32_t index) const
    {
        const HOBJ hList = CComponentAccessor(camera(kCameraTriggerControls)).findComponent(selector, 0, 0);
        return entryOf(firstEntryOf(hList), index);
    }

    // The writes since mark to the selector and to the selected trigger registers, in order.
    std::vector<Write> triggerWritesSince(size_t mark) const
    {
        std::vector<Write> result;
        const std::vector<AccessRecord> writes = registerWrites();
        const uint64_t selectedEnd = selectedAddress(static_cast<int64_t>(kSelectors.size()), 0);
        for (size_t i = mark; i < writes.size(); ++i) {
            const uint64_t address = writes[i].number;
            if (address == kTriggerSelectorAddress || (address >= kSelectedBase && address < selectedEnd))
                result.emplace_back(address, writes[i].bytes);
        }
        return result;
    }
};

TEST_F(PelkanStandardSelectedTriggerTest, EverySelectorListCarriesTheCamerasValuesOfItsSelector)
{
    TestStandardFunc& func = buildSelected();
    CProcHead& head = makeHead();
    writeInt32(camera(kCameraTriggerInterface), 1);
    const CPelkanStandardFunc::CStandardData& data = snapshot(head);
    ASSERT_EQ(data.m_triggerSelectorCount, kSelectors.size());
    for (size_t i = 0; i < kSelectors.size(); ++i) {
        const std::string& name = kSelectors[i];
        const SelectedTrigger& expected = kCameraTriggers[i];
        for (const uint32_t index : {kSubMode, kSubSource, kSubActivation, kSubDelay})
            ASSERT_TRUE(hasComponentAt(control(name, index))) << name << " " << index;
        const CPelkanFunc::TriggerSelectorSetting& snapped = data.m_triggerSelectorSettings[i];
        EXPECT_EQ(snapped.selectorValue, static_cast<int64_t>(i)) << name;
        EXPECT_EQ(snapped.mode, expected.mode) << name;
        // The registration set every source to the first line.
        EXPECT_EQ(snapped.source, kLine1) << name;
        EXPECT_EQ(snapped.activation, expected.activation) << name;
        EXPECT_EQ(snapped.delay, expected.delay) << name;
        // What the registration recorded as the camera's state is the same.
        const CPelkanFunc::TriggerSelectorSetting& applied = func.m_triggerSelectorSettings[i];
        EXPECT_EQ(applied.mode, expected.mode) << name;
        EXPECT_EQ(applied.source, kLine1) << name;
        EXPECT_EQ(applied.activation, expected.activation) << name;
        EXPECT_EQ(applied.delay, expected.delay) << name;
    }
    // Nothing differs from the camera: the first request may select a trigger but writes none of its registers.
    const size_t mark = registerWrites().size();
    ASSERT_EQ(capture(head), 0);
    for (const Write& write : triggerWritesSince(mark))
        EXPECT_EQ(write.first, kTriggerSelectorAddress);
}

// A change to one selector's control in the setting, and the writes of the next request.
struct SelectedChangeCase
{
    const char* name;
    std::string selector;
    uint32_t entry;
    double value;
    std::vector<Write> writes;
};

void PrintTo(const SelectedChangeCase& c, std::ostream* pStream)
{
    *pStream << c.name;
}

class PelkanStandardSelectedChangeTest : public PelkanStandardSelectedTriggerTest,
                                         public ::testing::WithParamInterface<SelectedChangeCase>
{
};

TEST_P(PelkanStandardSelectedChangeTest, TheChangedSelectorAloneIsSelectedAndWritten)
{
    const SelectedChangeCase& c = GetParam();
    buildSelected();
    CProcHead& head = makeHead();
    writeInt32(camera(kCameraTriggerInterface), 1);
    ASSERT_EQ(capture(head), 0);
    const HOBJ hControl = control(c.selector, c.entry);
    ASSERT_TRUE(hasComponentAt(hControl));
    if (c.entry == kSubDelay)
        writeDouble(hControl, c.value);
    else
        writeInt64(hControl, static_cast<int64_t>(c.value));
    const size_t mark = registerWrites().size();
    ASSERT_EQ(capture(head), 0);
    EXPECT_EQ(triggerWritesSince(mark), c.writes);
    // Written once: the next request finds the camera up to date.
    const size_t again = registerWrites().size();
    ASSERT_EQ(capture(head), 0);
    EXPECT_EQ(triggerWritesSince(again), std::vector<Write>{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, PelkanStandardSelectedChangeTest,
    ::testing::Values(
        // The first selector's record is part of the exposure state: FrameStart is selected again as well.
        SelectedChangeCase{"FirstSelectorsDelay",
                           "AcquisitionStart",
                           kSubDelay,
                           3.0,
                           {selectorWrite(0), delayWrite(0, 3.0), selectorWrite(kFrameStart)}},
        SelectedChangeCase{"LastSelectorsMode",
                           "LineStart",
                           kSubMode,
                           0,
                           {selectorWrite(2), selectedWrite(2, kSelectedModeOffset, 0)}},
        SelectedChangeCase{"LastSelectorsSource",
                           "LineStart",
                           kSubSource,
                           2,
                           {selectorWrite(2), selectedWrite(2, kSelectedSourceOffset, 2)}},
        SelectedChangeCase{"FrameStartsActivation",
                           "FrameStart",
                           kSubActivation,
                           0,
                           {selectorWrite(kFrameStart), selectedWrite(kFrameStart, kSelectedActivationOffset, 0)}}),
    [](const ::testing::TestParamInfo<SelectedChangeCase>& info) { return std::string(info.param.name); });

// One legacy setting: the frame delay (negative: left alone), the legacy trigger mode and the writes of the request.
struct LegacyTriggerStep
{
    int32_t frameDelay_us;
    const char* triggerMode;
    std::vector<Write> writes;
};

struct LegacyTriggerCase
{
    const char* name;
    std::vector<LegacyTriggerStep> steps;
};

void PrintTo(const LegacyTriggerCase& c, std::ostream* pStream)
{
    *pStream << c.name;
}

class PelkanStandardLegacyTriggerTest : public PelkanStandardSelectedTriggerTest,
                                        public ::testing::WithParamInterface<LegacyTriggerCase>
{
};

TEST_P(PelkanStandardLegacyTriggerTest, TheLegacySettingReachesTheFrameStartTrigger)
{
    buildSelected();
    CProcHead& head = makeHead();
    ASSERT_EQ(capture(head), 0);
    for (const LegacyTriggerStep& step : GetParam().steps) {
        if (step.frameDelay_us >= 0)
            writeInt32(camera(kCameraFrameDelay), step.frameDelay_us);
        setTriggerMode(step.triggerMode);
        const size_t mark = registerWrites().size();
        ASSERT_EQ(capture(head), 0);
        EXPECT_EQ(triggerWritesSince(mark), step.writes) << step.triggerMode;
    }
}

// FrameStart starts with the trigger off, on the falling edge and without delay.
INSTANTIATE_TEST_SUITE_P(
    Table, PelkanStandardLegacyTriggerTest,
    ::testing::Values(
        LegacyTriggerCase{"RisingEdge",
                          {{-1,
                            "OnRisingEdge",
                            {selectorWrite(kFrameStart), selectedWrite(kFrameStart, kSelectedActivationOffset, 0),
                             selectedWrite(kFrameStart, kSelectedModeOffset, 1)}}}},
        LegacyTriggerCase{"FallingEdgeWithDelay",
                          {{20,
                            "OnFallingEdge",
                            {selectorWrite(kFrameStart), selectedWrite(kFrameStart, kSelectedModeOffset, 1),
                             delayWrite(kFrameStart, 20.0)}}}},
        LegacyTriggerCase{
            "BackToContinuous",
            {{-1,
              "OnRisingEdge",
              {selectorWrite(kFrameStart), selectedWrite(kFrameStart, kSelectedActivationOffset, 0),
               selectedWrite(kFrameStart, kSelectedModeOffset, 1)}},
             {-1, "Continuous", {selectorWrite(kFrameStart), selectedWrite(kFrameStart, kSelectedModeOffset, 0)}}}}),
    [](const ::testing::TestParamInfo<LegacyTriggerCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace layout_standard
} // namespace zv::test

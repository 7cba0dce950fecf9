/*
 * Builds the standard layout layer over a scripted camera description and checks the resulting
 * property tree, the registers written and the reactions to property changes. buildStandard
 * scripts the description, fills the size registers and creates driver and function object;
 * construct then runs Construct. After that a test writes a property and looks at visibility
 * flags, change counters, the log or what the TestStandardFunc overrides recorded. Hooks that
 * Construct uses, such as registerTriggers and createIOSubSystem, have to be set between those two
 * calls. runHandler decides whether a recorded change also runs the real handler.
 */
#include "pelkanFuncFixture.h"

#include "base/Exceptions.h"
#include "driverframework/CComponentAccessor.h"
#include "gentlconsumer/CPelkanStandardFunc.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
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
// Eight bytes are kept free here up to TriggerDelay at 0x830, while the entries before it lie four
// bytes apart.
constexpr uint64_t kExposureTimeAddress = kBase + 0x28;
constexpr uint64_t kTriggerDelayAddress = kBase + 0x30;
// These are entry indices within the setting's "Camera" list, not register addresses. They go
// through camera(), so they have to match the positions at which the layer registers its entries.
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
    // Enumeration values follow the position in the list, starting at 0. With {"RisingEdge",
    // "FallingEdge"} as activation, a register holding 1 therefore reads as "FallingEdge", and the
    // order of the names matters.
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

    std::unique_ptr<CFuncObjData> CreateData() override { return std::make_unique<CData>(); }
    // The answer is the same for every setting, so differing results of GetRawFormat in these
    // tests can't come from here.
    TImageBufferPixelFormat GetTransferFormat(HOBJ) override { return ibpfMono8; }

    using CPelkanFunc::m_bayerParity;
    using CPelkanFunc::m_hCameraPropChangedMethod;
    using CPelkanStandardFunc::Construct;
    using CPelkanStandardFunc::UpdateDeviceAutoControlState;

    using CPelkanFunc::m_hDigitalInputs;
    using CPelkanFunc::m_lineRecords;

    // Handles in the order in which CamPropHandler was called. They are recorded whether or not
    // runHandler is set, and Construct may add some, so tests clear the list before the write they
    // examine.
    std::vector<int> changedComponents;
    int ioSubSystemCount = 0;
    // Runs the standard handler after recording.
    bool runHandler = false;
    // Read while Construct runs; setting it afterwards registers nothing.
    bool registerTriggers = false;
    // Gets this object, so that a test can add its own inputs in the middle of Construct. An empty
    // function is skipped.
    std::function<void(TestStandardFunc&)> createIOSubSystem;
    // Keeps the address of the line record and not a copy, which lets a test check identity
    // against m_lineRecords. An entry is usable only while its record exists.
    std::vector<std::pair<HOBJ, const LineRecord*>> writtenSources;

protected:
    void CreateBaseCustom(HOBJ hList) override
    {
        if (registerTriggers)
            RegisterTriggerFeatures(hList, true);
    }
    // The handle is stored before the real handler runs, so changes which that handler sets off
    // itself come later in the list. With runHandler off the result is 0 and no reaction takes
    // place, leaving visibility and mirrors as they were.
    int CamPropHandler(int hComponent) override
    {
        changedComponents.push_back(hComponent);
        return runHandler ? CPelkanStandardFunc::CamPropHandler(hComponent) : 0;
    }
    void UpdateSensorCustom(CData&, CProcHead&) override {}
    // Only records the call. The property behind hProperty is not written, so its change counter
    // says nothing about this path.
    void WriteTriggerSource(HOBJ hProperty, const LineRecord& line) override
    {
        writtenSources.emplace_back(hProperty, &line);
    }
    // Counted before the hook is tried, so the number of calls is right for tests without a hook
    // too.
    void CreateIOSubSystem() override
    {
        ++ioSubSystemCount;
        if (createIOSubSystem)
            createIOSubSystem(*this);
    }
    void PrepareRequestImageFormat(CProcHead&) override {}
    void SetLayoutAcquisitionActive(bool) override {}
};

std::string nameOf(HOBJ hComponent)
{
    return CComponentAccessor(hComponent).getStringParam(pidName);
}

// Both maxima are read-only for the layer; their values come from the registers that buildStandard
// fills.
std::string sizeNodes()
{
    return intXml("WidthMax", kWidthMaxAddress, "RO") + intXml("HeightMax", kHeightMaxAddress, "RO");
}

class PelkanStandardFuncTest : public PelkanFuncTest
{
protected:
    // The function object holds a plain pointer to the driver, so it gives up its buffers and is
    // destroyed before the base class tears down the rest. The pointer is null when a test ended
    // before buildStandard created the object.
    void TearDown() override
    {
        if (m_pStandard)
            m_pStandard->ReleaseInternalBuffers();
        m_pStandard.reset();
        PelkanFuncTest::TearDown();
    }

    // Returns the object before Construct has run, so that a test can still set hooks or members.
    // The fixture keeps ownership and the reference ends with TearDown. Call it once per test: a
    // second call would replace the driver while the earlier function object still points at it.
    TestStandardFunc& buildStandard(const std::string& extra, const std::set<std::string>& omitted = {})
    {
        script(describe(omitted, sizeNodes() + extra, {"Width"}));
        // The registers are filled before the device and the driver exist, so the first read of
        // the maxima already finds 1280 and 1024.
        setRegister(kWidthMaxAddress, littleEndian(1280));
        setRegister(kHeightMaxAddress, littleEndian(1024));
        DevicePelkan& device = makeDevice(makeInfo());
        device.UpdateDescriptionFileLocations();
        m_pDriver = std::make_unique<LayoutTestDriver>(device, &m_log);
        m_pStandard = std::make_unique<TestStandardFunc>(m_pDriver.get());
        return *m_pStandard;
    }

    // Turns an Ezv into a test failure that shows its text and code. FAIL returns from this
    // function only, so the calling test goes on after a failed Construct.
    void construct(TestStandardFunc& func)
    {
        try {
            func.Construct();
        } catch (const Ezv& e) {
            FAIL() << "Construct: " << e.getErrorString() << "(" << e.getErrorCode() << ")";
        }
    }

    // Index 1 is "Camera" and kSettingConnectorIndex is the connector; both are looked up below
    // the first entry of the setting template.
    HOBJ settingEntry(uint32_t index) const { return entryOf(firstEntryOf(m_pDriver->GetSettingTemplate()), index); }

    // A setting of the test's own: "Camera" with the transfer format at 1 and "ImageDestination" with its format at
    // 0, each only when asked for.
    HOBJ makeSetting(bool withTransfer, int32_t transfer, bool withDestination, int32_t destination)
    {
        // The list is created among the hidden ones, so the driver's own setting template stays
        // untouched. "Camera" sits at index 1 as it does in that template. A part that was not
        // asked for does not exist at all, rather than being an empty list, and its format
        // argument is ignored.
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
    // The getter and the tree have to give the same handle. This is an ASSERT because the lookups
    // below all start from hConnector.
    ASSERT_EQ(func.GetConnectorList(), hConnector);
    EXPECT_EQ(nameOf(hConnector), "Connector");
    const HOBJ hChannel = entryOf(firstEntryOf(hConnector), 0);
    const HOBJ hPin = entryOf(firstEntryOf(hConnector), 1);
    const HOBJ hOutput = entryOf(firstEntryOf(hConnector), 2);
    EXPECT_EQ(nameOf(hChannel), "VideoChannel");
    EXPECT_EQ(readInt32(hChannel), 0);
    // Both limits are 0, so channel 0 is the only value that the entry takes although it is
    // writable.
    EXPECT_EQ(readInt32(hChannel, kLimitMaximum), 0);
    EXPECT_EQ(readInt32(hChannel, kLimitMinimum), 0);
    EXPECT_TRUE(hasFlag(hChannel, cfWriteAccess));
    EXPECT_EQ(nameOf(hPin), "PinDescription");
    EXPECT_EQ(CComponentAccessor(hPin).readString(), "SensorHead0");
    EXPECT_FALSE(hasFlag(hPin, cfWriteAccess));
    EXPECT_EQ(nameOf(hOutput), "CameraOutputUsed");
    std::vector<std::pair<std::string, int32_t>> dictionary;
    CComponentAccessor(hOutput).getTranslationTable(dictionary);
    // The values have a gap: "Digital" is 3 and not 1, so code has to take values from the table
    // instead of counting entries.
    EXPECT_EQ(dictionary, (std::vector<std::pair<std::string, int32_t>>{{"Auto", 0}, {"Digital", 3}}));
    EXPECT_EQ(readInt32(hOutput), 0);
    // Construct has to ask for the I/O subsystem once and not again for a later part.
    EXPECT_EQ(func.ioSubSystemCount, 1);
}

TEST_F(PelkanStandardFuncTest, ConstructSwitchesTheAdjustAndCalibrationModesOn)
{
    TestStandardFunc& func = buildStandard(enumXml("ALCAdjustMode", kALCAdjustModeAddress, {"Off", "On"}) +
                                           enumXml("TapCalibrationMode", kTapCalibrationAddress, {"Off", "Auto"}));
    construct(func);
    // "On" and "Auto" are each the second name of their enumeration and so have the value 1.
    // Comparing the whole list of writes also proves that each register was written exactly once.
    EXPECT_EQ(writesAt(kALCAdjustModeAddress), std::vector<uint32_t>{1});
    EXPECT_EQ(writesAt(kTapCalibrationAddress), std::vector<uint32_t>{1});
}

TEST_F(PelkanStandardFuncTest, AWatchedCameraEntryReachesTheHandler)
{
    // The feature has limits 1 to 4 and its own register, which gives the "Camera" list a
    // "BinningMode" entry at index 14.
    TestStandardFunc& func = buildStandard(
        "<Integer Name=\"BinningHorizontal\"><pValue>BinningHReg</pValue><Min>1</Min><Max>4</Max></Integer>" +
        intRegXml("BinningHReg", kBinningHAddress));
    construct(func);
    const HOBJ hBinning = entryOf(firstEntryOf(settingEntry(1)), 14);
    ASSERT_EQ(nameOf(hBinning), "BinningMode");
    func.changedComponents.clear();
    writeInt32(hBinning, 1);
    // Equality with a one-element list shows that a single write leads to a single call. The real
    // handler stays off, so it can't add calls of its own.
    EXPECT_EQ(func.changedComponents, std::vector<int>{static_cast<int>(hBinning)});
    // An entry that is not watched.
    func.changedComponents.clear();
    writeInt32(entryOf(firstEntryOf(settingEntry(1)), 23), 1234);
    EXPECT_TRUE(func.changedComponents.empty());
}

// (Bayer parity, transfer format or none, destination format or none) and the raw class.
struct RawFormatCase
{
    // In the table, 1 stands for a colour sensor and -1 for one without a colour filter.
    int32_t parity;
    // When false, makeSetting leaves out the "Camera" list and the transfer value next to it has
    // no effect; withDestination works the same way for "ImageDestination".
    bool withTransfer;
    int32_t transfer;
    bool withDestination;
    int32_t destination;
    // The table expects 0 without a destination, 1 for mono, 4 for the packed RGB and BGR formats,
    // 5 for the YUV ones and 2 for the remaining rows.
    uint32_t expected;
};

class PelkanStandardRawFormatTest : public PelkanStandardFuncTest, public ::testing::WithParamInterface<RawFormatCase>
{
};

// Construct isn't run here. The parity is set by hand and the setting is the test's own, so the
// class follows from the row alone.
TEST_P(PelkanStandardRawFormatTest, ClassOfTheTransferredData)
{
    const RawFormatCase& c = GetParam();
    TestStandardFunc& func = buildStandard("");
    func.m_bayerParity = c.parity;
    const HOBJ hSetting = makeSetting(c.withTransfer, c.transfer, c.withDestination, c.destination);
    EXPECT_EQ(func.GetRawFormat(hSetting), c.expected);
}

// The order of the decisions shows in the rows that share transfer format 9. On a colour sensor it
// gives 4, without a colour filter 1, but without a destination 0 for both parities. The missing
// destination therefore counts before the parity, and the parity before the transfer format.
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
    // The PixelFormat of the usual description is left out, so the read-only one above is the only
    // node with that name.
    TestStandardFunc& func = buildStandard(pixelFormat, {"PixelFormat"});
    func.m_bayerParity = -1;
    const HOBJ hSetting = makeSetting(true, 9, true, 0);
    EXPECT_EQ(func.GetRawFormat(hSetting), 1U);
    setRegister(kPixelFormatAddress, littleEndian(17301513));
    // The node map may hold the value it read before. Without dropping it, the second call could
    // still see the old format although the register has changed.
    func.GetGenICamAdapter()->GetNodeMap()._InvalidateNodes();
    // Parity -1 and transfer format 9 are the same as in the first call. Only the register moved,
    // to the value of BayerRG8, so the step from 1 to 2 must come from the camera.
    EXPECT_EQ(func.GetRawFormat(hSetting), 2U);
}

class PelkanStandardReactionTest : public PelkanStandardFuncTest
{
protected:
    // Gives a constructed object with the trigger controls registered and the real handler
    // switched on. The handler comes on only after Construct, and the recorded changes and the log
    // are emptied last, so a test sees just the effects of its own writes.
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
    // Finds "FrameStart" by name below the trigger controls and then goes by index: 0 is the mode,
    // 2 the source, 3 the activation and 4 the delay.
    HOBJ frameStart(uint32_t index) const
    {
        const HOBJ hFrameStart = CComponentAccessor(camera(kCameraTriggerControls)).findComponent("FrameStart", 0, 0);
        return entryOf(firstEntryOf(hFrameStart), index);
    }
    bool hidden(HOBJ h) const { return hasFlag(h, cfInvisible); }
    // The mirrors read the camera back; their own writes show in the change counter.
    static uint32_t changes(HOBJ h) { return getParam(h, pidChangeCounter).value.uintRep; }
    // Looks the value up in the entry's own table, so a mode that is not offered fails the test
    // instead of writing a number that means something else. The failure ends this function only,
    // not the calling test.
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
    // The counters are taken right before the write, because only their growth, not their absolute
    // value, says something.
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
    // With neither a high level nor a rising edge on offer, the activation isn't written at all.
    // The trigger mode still changes, so the missing entry doesn't stop the rest of the reaction.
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
    // Value 1 selects the advanced interface and 0 the legacy one.
    writeInt32(camera(kCameraTriggerInterface), 1);
    EXPECT_TRUE(hidden(camera(kCameraTriggerMode)));
    EXPECT_TRUE(hidden(camera(kCameraTriggerSource)));
    EXPECT_TRUE(hidden(camera(kCameraFrameDelay)));
    EXPECT_FALSE(hidden(camera(kCameraTriggerControls)));
    EXPECT_FALSE(hidden(firstEntryOf(camera(kCameraTriggerControls))));
    // Equal counters prove that switching the interface changes visibility only and sends nothing
    // to the mode, activation or delay.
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
    // Mode 2 hides the exposure time but leaves the mode entry itself visible, since that entry is
    // the way back to 0. "OnHighExpose" by contrast hides both.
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
        // The set takes over ownership. Moving the unique_ptr leaves the record where it is, so
        // the address stored in the input just before stays valid for as long as the set keeps the
        // record.
        func.m_lineRecords.insert(std::move(pRecord));
    }
}

TEST_F(PelkanStandardReactionTest, AnInputWithItsLineRecordReachesTheModelsSourceWriter)
{
    TestStandardFunc& func = buildStandard(triggerNodes({"RisingEdge", "FallingEdge"}));
    func.registerTriggers = true;
    // buildTriggers can't be used here, as it calls Construct itself and the hook has to be in
    // place before that.
    func.createIOSubSystem = [](TestStandardFunc& f) { createInputs(f, true); };
    construct(func);
    func.runHandler = true;
    setTriggerMode("OnRisingEdge");
    ASSERT_EQ(func.writtenSources.size(), 1U);
    EXPECT_EQ(func.writtenSources[0].first, frameStart(2));
    // Compares addresses: the writer has to receive the very record that hangs on "GP-IN0".
    EXPECT_EQ(func.writtenSources[0].second, func.m_lineRecords.begin()->get());
    EXPECT_TRUE(messagesFrom("CamPropHandler").empty());
}

TEST_F(PelkanStandardReactionTest, AnInputWithoutALineRecordIsLoggedAndTheSourceStays)
{
    TestStandardFunc& func = buildStandard(triggerNodes({"RisingEdge", "FallingEdge"}));
    func.registerTriggers = true;
    func.createIOSubSystem = [](TestStandardFunc& f) { createInputs(f, false); };
    // The camera starts at "FallingEdge", so the rising edge asked for below is a real change that
    // the counter can show.
    setRegister(kTriggerActivationAddress, littleEndian(1));
    construct(func);
    func.runHandler = true;
    const uint32_t sourceChanges = changes(frameStart(2));
    const uint32_t activationChanges = changes(frameStart(3));
    setTriggerMode("OnRisingEdge");
    EXPECT_TRUE(func.writtenSources.empty());
    EXPECT_EQ(changes(frameStart(2)), sourceChanges);
    const std::vector<std::string> lines = messagesFrom("CamPropHandler");
    // One failed lookup has to give one message, not one for each input or each later step.
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0], "CamPropHandler: ERROR: Invalid trigger source mode! BUG in implementation!\n");
    // The rest still ran.
    EXPECT_GT(changes(frameStart(3)), activationChanges);
}

TEST_F(PelkanStandardReactionTest, WithoutShutterTheCameraControllerHidesExposureTimeAndLimits)
{
    TestStandardFunc& func = buildTriggers({"RisingEdge", "FallingEdge"});
    // With the handler off, the writes below change values only. What is hidden afterwards is then
    // the work of UpdateDeviceAutoControlState alone.
    func.runHandler = false;
    writeInt32(camera(3), 1);
    writeInt32(camera(kCameraExposeMode), 2);
    // Both flags start at the opposite of what is expected, so the checks also prove that the call
    // writes them.
    bool gainHidden = true;
    bool exposeHidden = false;
    EXPECT_EQ(func.UpdateDeviceAutoControlState(camera(0), camera(6), &gainHidden, camera(12), &exposeHidden), 0);
    EXPECT_FALSE(gainHidden);
    EXPECT_TRUE(exposeHidden);
    const HOBJ hParameters = camera(5);
    const auto parameter = [&](uint32_t index) { return entryOf(firstEntryOf(hParameters), index); };
    EXPECT_FALSE(hidden(hParameters));
    // Of the entries 0 to 9 only number 2 stays visible while the exposure can't be controlled;
    // the list itself has to remain visible for it.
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

// The factors are horizontal, then vertical. Bits 1 and 2 double one direction each and 16 and 32
// take four, so 3 gives 2 by 2 and 48 = 16 + 32 gives 4 by 4. A mix of the two groups such as 17 =
// 16 + 1 falls back to 1 by 1.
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

} // namespace
} // namespace layout_standard
} // namespace zv::test


/*
 * Checks the Camera list that CreateBase builds from a camera's nodes: which entry lands at which
 * index, how ranges, defaults and dictionaries are derived, and what is left out or made read-only
 * when a node is missing. Each test composes its camera from XML helpers, passes it to buildBase
 * and then has the list created. Model-specific entries come in through the createBaseCustom hook,
 * which has to be set before CreateBase, or by calling a Register method on the finished list.
 * Results are read from the tree, from the writes seen at a register address and from logged
 * warnings.
 */
#include "pelkanFuncFixture.h"

#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
// Named: the test program is built as one unit.
namespace layout_camera {
namespace {

using namespace treecalls;
using treecalls::entryOf;

// One register block for the nodes defined here. The float features have eight bytes each, such as
// exposure at 0x610 and gain at 0x618, so that a write to one does not reach into the next.
constexpr uint64_t kBase = 0x600;
constexpr uint64_t kWidthMaxAddress = kBase;
constexpr uint64_t kHeightMaxAddress = kBase + 0x4;
constexpr uint64_t kBinningHAddress = kBase + 0x8;
constexpr uint64_t kBinningVAddress = kBase + 0xC;
constexpr uint64_t kExposureAddress = kBase + 0x10;
constexpr uint64_t kGainAddress = kBase + 0x18;
constexpr uint64_t kGainSelectorAddress = kBase + 0x20;
constexpr uint64_t kFrameRateAddress = kBase + 0x28;
constexpr uint64_t kBlackLevelAddress = kBase + 0x30;
constexpr uint64_t kTriggerDelayAddress = kBase + 0x38;
constexpr uint64_t kTriggerSelectorAddress = kBase + 0x40;
constexpr uint64_t kTriggerModeAddress = kBase + 0x44;
constexpr uint64_t kTriggerSourceAddress = kBase + 0x48;
constexpr uint64_t kTriggerActivationAddress = kBase + 0x4C;
constexpr uint64_t kExposureModeAddress = kBase + 0x50;
constexpr uint64_t kTestImageAddress = kBase + 0x54;

std::string nameOf(HOBJ hComponent)
{
    return CComponentAccessor(hComponent).getStringParam(pidName);
}

std::vector<std::pair<std::string, int32_t>> dictionary(HOBJ hProp)
{
    std::vector<std::pair<std::string, int32_t>> entries;
    CComponentAccessor(hProp).getTranslationTable(entries);
    return entries;
}

std::string sizeNodes()
{
    // The two nodes are read-only and have no value in the XML: buildBase puts the sensor size
    // into their registers.
    return intXml("WidthMax", kWidthMaxAddress, "RO") + intXml("HeightMax", kHeightMaxAddress, "RO");
}

std::string offsetNodes()
{
    // The steps differ, 16 across and 2 down, so a mix-up of the two directions would show in the
    // step width of the AOI.
    return "<Integer Name=\"OffsetX\"><pValue>OffsetXReg</pValue><Min>0</Min><Max>1280</Max><Inc>16</Inc></Integer>" +
           intRegXml("OffsetXReg", kOffsetXAddress) +
           "<Integer Name=\"OffsetY\"><pValue>OffsetYReg</pValue><Min>0</Min><Max>1024</Max><Inc>2</Inc></Integer>" +
           intRegXml("OffsetYReg", kOffsetYAddress);
}

std::string triggerNodes(const std::vector<std::string>& selectors, bool withActivation,
                         const std::vector<std::string>& sources = {"Software", "xLine1", "Line1", "Line2"})
{
    std::string xml = enumXml("TriggerSelector", kTriggerSelectorAddress, selectors) +
                      enumXml("TriggerMode", kTriggerModeAddress, {"Off", "On"}) +
                      enumXml("TriggerSource", kTriggerSourceAddress, sources);
    // The activation is optional because the trigger registration depends on it: without this node
    // most trigger entries are not created.
    if (withActivation)
        xml += enumXml("TriggerActivation", kTriggerActivationAddress, {"RisingEdge", "FallingEdge"});
    return xml;
}

class PelkanFuncCameraTest : public PelkanFuncTest
{
protected:
    // The function object over extra, with a 1280 x 1024 sensor, and its "Camera" list built.
    TestPelkanFunc& buildBase(const std::string& extra, const std::set<std::string>& omitted = {})
    {
        TestPelkanFunc& func = build(sizeNodes() + extra, omitted);
        // The registers are filled after build(), which may already have read them. The
        // invalidation below drops such values, so that CreateBase sees 1280 x 1024.
        setRegister(kWidthMaxAddress, littleEndian(1280));
        setRegister(kHeightMaxAddress, littleEndian(1024));
        func.GetGenICamAdapter()->GetNodeMap()._InvalidateNodes();
        return func;
    }

    void createBase(TestPelkanFunc& func)
    {
        try {
            // An exception is turned into a test failure that carries its text and code. FAIL
            // leaves only this helper, so the calling test goes on with its next statement.
            func.CreateBase("Camera");
        } catch (const Ezv& e) {
            FAIL() << "CreateBase: " << e.getErrorString() << "(" << e.getErrorCode() << ")";
        }
    }

    // The Camera list is entry 1 below the setting template, and its own entry 0 is the AOI list.
    // These helpers descend by position, so a failed lookup means that an index has moved.
    HOBJ camera() const { return entryOf(firstEntryOf(m_pDriver->GetSettingTemplate()), 1); }
    HOBJ cameraEntry(uint32_t index) const { return entryOf(firstEntryOf(camera()), index); }
    HOBJ aoiEntry(uint32_t index) const { return entryOf(firstEntryOf(cameraEntry(0)), index); }
    // Counts the warnings that contain the text, so a test can demand exactly one and notice a
    // repeated report.
    size_t warningsNaming(const std::string& text) const
    {
        size_t count = 0;
        for (const std::string& message : messages('W'))
            count += message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
};

// ---- The "Camera" list ----

TEST_F(PelkanFuncCameraTest, EveryEntryAtItsIndex)
{
    TestPelkanFunc& func = buildBase(offsetNodes() + rangedIntXml("BinningHorizontal", kBinningHAddress, 1, 2) +
                                     rangedIntXml("BinningVertical", kBinningVAddress, 1, 2) +
                                     rangedFloatXml("ExposureTime", kExposureAddress, 10, 100000) +
                                     enumXml("ExposureMode", kExposureModeAddress, {"Timed", "TriggerWidth"}) +
                                     rangedFloatXml("Gain", kGainAddress, 0, 24) +
                                     rangedFloatXml("AcquisitionFrameRate", kFrameRateAddress, 1, 100) +
                                     rangedFloatXml("BlackLevel", kBlackLevelAddress, 0, 255) +
                                     rangedFloatXml("TriggerDelay", kTriggerDelayAddress, 0, 1000) +
                                     enumXml("TestImageSelector", kTestImageAddress, {"Off", "Ramp"}) +
                                     triggerNodes({"FrameStart"}, true));
    // The hook runs inside CreateBase with the list under construction. The entries it registers
    // are the ones a camera model adds to the common set.
    func.createBaseCustom = [](TestPelkanFunc& self, HOBJ hList) {
        self.RegisterOffset_pcProperty(hList);
        self.RegisterPartialScanModeProperty(hList);
        self.RegisterAcquisitionFrameRateProperty(hList);
        self.RegisterTriggerFeatures(hList, true);
    };
    createBase(func);
    // The index of an entry is fixed and does not follow from the order of registration, which is
    // why the numbers have gaps. Moving an entry would change the handles that other code computes
    // from these positions.
    const std::map<uint32_t, std::string> expected = {{0, "Aoi"},
                                                      {1, "PixelFormat"},
                                                      {6, "Gain_dB"},
                                                      {7, "Offset_pc"},
                                                      {9, "ExposeMode"},
                                                      {10, "PartialScanMode"},
                                                      {12, "Expose_us"},
                                                      {13, "FrameRate_Hz"},
                                                      {14, "BinningMode"},
                                                      {15, "TestMode"},
                                                      {16, "TriggerInterface"},
                                                      {17, "TriggerMode"},
                                                      {18, "TriggerSource"},
                                                      {19, "FrameDelay_us"},
                                                      {20, "TriggerControls"},
                                                      {23, "ImageRequestTimeout_ms"}};
    for (const auto& [index, name] : expected) {
        // The name is read from the component, so an empty position has to stop the test first.
        ASSERT_TRUE(hasComponentAt(cameraEntry(index))) << index;
        EXPECT_EQ(nameOf(cameraEntry(index)), name) << index;
    }
    for (uint32_t index : {2u, 3u, 4u, 5u})
        EXPECT_TRUE(hasComponentAt(cameraEntry(index))) << index;
    EXPECT_EQ(nameOf(cameraEntry(5)), "AutoControlParameters");
    EXPECT_EQ(func.GetCameraSettingsList(), camera());
    EXPECT_NE(func.m_hCameraPropChangedMethod, INVALID_ID);
    EXPECT_EQ(nameOf(func.m_hCameraPropChangedMethod), "PelkanCameraPropChangedStub@ii");
    // The writable binnings end at 1.
    EXPECT_EQ(writesAt(kBinningHAddress).back(), 1u);
    EXPECT_EQ(writesAt(kBinningVAddress).back(), 1u);
    // Binning goes from 1 to 2 in each direction, which gives 2 * 2 = 4 combinations.
    EXPECT_EQ(dictionary(cameraEntry(14)).size(), 4u);
    // The AOI follows the sensor and the offset steps.
    EXPECT_EQ(readInt32(aoiEntry(2)), 1280);
    EXPECT_EQ(readInt32(aoiEntry(2), kLimitMaximum), 1280);
    // The largest offset leaves one step of width: 1280 - 16 = 1264. The limit comes from the
    // sensor width, although the OffsetX node itself would accept 1280.
    EXPECT_EQ(readInt32(aoiEntry(0), kLimitMaximum), 1280 - 16);
    EXPECT_EQ(readInt32(aoiEntry(0), kLimitStepWidth), 16);
    EXPECT_TRUE(hasFlag(aoiEntry(0), cfWriteAccess));

    // The changed-property method reaches the handler with the component.
    ParamRecord self = pointerRecord(&func);
    ParamRecord changed{};
    changed.type = prtInt;
    changed.value.intRep = 1234;
    EXPECT_EQ(CPelkanFunc::PelkanCameraPropChangedStub(INVALID_ID, INVALID_ID, &self, 1, &changed, 1), 0);
    // Without a parameter the stub returns an error code and does not call the handler, so the
    // list of changed components checked below holds the one entry from the good call.
    EXPECT_EQ(CPelkanFunc::PelkanCameraPropChangedStub(INVALID_ID, INVALID_ID, &self, 1, nullptr, 0), -2111);
    EXPECT_EQ(func.changedComponents, std::vector<int>{1234});
}

// An exposure range of the device and the default expected for it.
struct ExposeCase
{
    const char* name;
    double minimum;
    double maximum;
    int32_t expected;
};

class PelkanFuncExposeTest : public PelkanFuncCameraTest, public ::testing::WithParamInterface<ExposeCase>
{
};

// The default has to lie within the device's range, since a property cannot start outside its own
// limits.
TEST_P(PelkanFuncExposeTest, DefaultExposureWithinTheRange)
{
    TestPelkanFunc& func =
        buildBase(rangedFloatXml("ExposureTime", kExposureAddress, GetParam().minimum, GetParam().maximum));
    createBase(func);
    EXPECT_EQ(readInt32(cameraEntry(12)), GetParam().expected);
    // The property holds whole microseconds while the node is a float, so the limit is compared
    // after conversion.
    EXPECT_EQ(readInt32(cameraEntry(12), kLimitMinimum), static_cast<int32_t>(GetParam().minimum));
}

// The preferred default is 20000. It is taken as it is in 10 to 100000, raised to the minimum when
// that is 30000, and lowered to the maximum when that is 15000.
INSTANTIATE_TEST_SUITE_P(Table, PelkanFuncExposeTest,
                         ::testing::Values(ExposeCase{"Wide", 10, 100000, 20000},
                                           ExposeCase{"HighMin", 30000, 100000, 30000},
                                           ExposeCase{"LowMax", 10, 15000, 15000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PelkanFuncCameraTest, MissingOffsetAndGainDegrade)
{
    // The description has no offset, gain or test image nodes, and CreateBase must still succeed.
    TestPelkanFunc& func = buildBase("");
    createBase(func);
    // A missing offset and a missing gain are treated differently. The AOI keeps its offset entry,
    // fixed at 0 and read-only, while the gain entry is not created at all.
    EXPECT_FALSE(hasFlag(aoiEntry(0), cfWriteAccess));
    EXPECT_EQ(readInt32(aoiEntry(0)), 0);
    EXPECT_EQ(warningsNaming("The x-offset feature currently is unsupported"), 1u);
    EXPECT_EQ(warningsNaming("The y-offset feature currently is unsupported"), 1u);
    EXPECT_FALSE(hasComponentAt(cameraEntry(6)));
    EXPECT_EQ(warningsNaming("The Gain_dB feature is currently unsupported"), 1u);
    // Without a test image selector the test mode is a read-only "Off".
    EXPECT_EQ(dictionary(cameraEntry(15)), (std::vector<std::pair<std::string, int32_t>>{{"Off", 0}}));
    EXPECT_FALSE(hasFlag(cameraEntry(15), cfWriteAccess));
}

TEST_F(PelkanFuncCameraTest, GainSelectorWithAnalogAllGivesOneValue)
{
    TestPelkanFunc& func = buildBase(rangedFloatXml("Gain", kGainAddress, 0, 24) +
                                     enumXml("GainSelector", kGainSelectorAddress, {"DigitalAll", "AnalogAll"}));
    createBase(func);
    // AnalogAll is the second selector entry and so has the value 1. It covers all channels, so
    // one gain value is enough and DigitalAll is not used.
    EXPECT_EQ(func.m_gainSelectorValues, std::vector<int64_t>{1});
    EXPECT_EQ(getParam(cameraEntry(6), pidValueCount).value.uintRep, 1u);
    EXPECT_FALSE(hasFlag(cameraEntry(6), cfShouldBeDisplayedAsList));
}

TEST_F(PelkanFuncCameraTest, ThreeColourGainsInRedGreenBlueOrder)
{
    // The selectors are given in another order than the one expected, so that taking them over
    // unsorted would fail.
    TestPelkanFunc& func = buildBase(rangedFloatXml("Gain", kGainAddress, 0, 24) +
                                     enumXml("GainSelector", kGainSelectorAddress, {"Blue", "Red", "Green"}));
    createBase(func);
    // Blue is 0, Red is 1 and Green is 2 here, so the order red, green, blue reads 1, 2, 0. The
    // position in this vector ties a value of the gain property to its selector.
    EXPECT_EQ(func.m_gainSelectorValues, (std::vector<int64_t>{1, 2, 0}));
    EXPECT_EQ(getParam(cameraEntry(6), pidValueCount).value.uintRep, 3u);
    EXPECT_TRUE(hasFlag(cameraEntry(6), cfShouldBeDisplayedAsList));
}

TEST_F(PelkanFuncCameraTest, FractionalTriggerDelayMinimumRoundsUp)
{
    TestPelkanFunc& func = buildBase(rangedFloatXml("TriggerDelay", kTriggerDelayAddress, 0.5, 1000));
    createBase(func);
    const HOBJ hDelay = func.RegisterFrameDelay_usProperty(camera());
    // The property is an integer, so a minimum of 0.5 has to become 1. Cutting it to 0 would offer
    // a delay that the device does not accept. The default moves up to the minimum as well.
    EXPECT_EQ(readInt32(hDelay, kLimitMinimum), 1);
    EXPECT_EQ(readInt32(hDelay), 1);
    EXPECT_EQ(readInt32(hDelay, kLimitMaximum), 1000);
}

TEST_F(PelkanFuncCameraTest, FrameRateWithoutARangeIsLeftOut)
{
    // Minimum and maximum are both 30, so there is nothing to adjust. The registration then
    // returns INVALID_ID, leaves position 13 empty and logs one warning.
    TestPelkanFunc& func = buildBase(rangedFloatXml("AcquisitionFrameRate", kFrameRateAddress, 30, 30));
    createBase(func);
    EXPECT_EQ(func.RegisterAcquisitionFrameRateProperty(camera()), INVALID_ID);
    EXPECT_FALSE(hasComponentAt(cameraEntry(13)));
    EXPECT_EQ(warningsNaming("The FrameRate_Hz feature is currently unsupported"), 1u);
}

// A black level range of the device and the percent range the offset property should get from it.
struct OffsetCase
{
    const char* name;
    double blackMin;
    double blackMax;
    double expectedMin;
    double expectedMax;
};

class PelkanFuncOffsetTest : public PelkanFuncCameraTest, public ::testing::WithParamInterface<OffsetCase>
{
};

TEST_P(PelkanFuncOffsetTest, RangeFollowsTheBlackLevelSign)
{
    TestPelkanFunc& func =
        buildBase(rangedFloatXml("BlackLevel", kBlackLevelAddress, GetParam().blackMin, GetParam().blackMax));
    // The switch has to be on before the property is registered, because the limits and the scale
    // are worked out there.
    func.useBlackLevelRange = true;
    createBase(func);
    const HOBJ hOffset = func.RegisterOffset_pcProperty(camera());
    // The larger side of the black level range becomes 100 percent and the other side keeps its
    // proportion: for -64 to 255 the minimum is -64 / 255 * 100, about -25.1. The tolerance allows
    // for this rounding in the table.
    EXPECT_NEAR(readDouble(hOffset, kLimitMinimum), GetParam().expectedMin, 0.05);
    EXPECT_NEAR(readDouble(hOffset, kLimitMaximum), GetParam().expectedMax, 0.05);
    // The stored minimum is what later conversions start from, so it must equal the limit shown to
    // the user.
    EXPECT_DOUBLE_EQ(func.m_offsetMin_pc, readDouble(hOffset, kLimitMinimum));
    // The scale is the number of black level steps for one percent. For -64 to 255 the span is 255
    // + 64 + 1 = 320, and 320 / 125.1 is about 2.56.
    const double span = GetParam().blackMax - GetParam().blackMin + 1.0;
    EXPECT_NEAR(func.m_offsetScale, span / (GetParam().expectedMax - GetParam().expectedMin), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Table, PelkanFuncOffsetTest,
                         ::testing::Values(OffsetCase{"MostlyPositive", -64, 255, -25.1, 100},
                                           OffsetCase{"MostlyNegative", -255, 64, -100, 25.1},
                                           OffsetCase{"Positive", 0, 255, 0, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PelkanFuncCameraTest, UnconvertibleFormatIsWarnedAndNotOffered)
{
    // The second entry has a name, a different display name and a value that stands for no known
    // format. The warning is expected to use the display name.
    const std::string formats =
        intRegXml("PixelFormatReg", kPixelFormatAddress) +
        "<Enumeration Name=\"PixelFormat\"><EnumEntry Name=\"Mono8\" NameSpace=\"Standard\"><Value>17301505</Value>"
        "</EnumEntry><EnumEntry Name=\"Strange\"><DisplayName>Strange9</DisplayName><Value>2130706433</Value>"
        "</EnumEntry><pValue>PixelFormatReg</pValue></Enumeration>";
    // The fixture's PixelFormat is omitted, since the description may hold one node of that name.
    TestPelkanFunc& func = buildBase(formats, {"PixelFormat"});
    createBase(func);
    // The format that cannot be converted must be missing from the capture formats as well as from
    // the dictionary. Otherwise it could still be chosen by its value.
    EXPECT_EQ(func.m_captureFormats, std::set<uint32_t>{17301505u});
    EXPECT_EQ(warningsNaming("This device supports pixel format Strange9 which we cannot handle currently."), 1u);
    std::vector<std::string> names;
    for (const auto& [name, value] : dictionary(cameraEntry(1)))
        names.push_back(name);
    // "Auto" is added by the list itself and has no counterpart in the camera's enumeration.
    EXPECT_EQ(names, (std::vector<std::string>{"Auto", "Mono8"}));
}

TEST_F(PelkanFuncCameraTest, AFailedModelPartRemovesTheList)
{
    TestPelkanFunc& func = buildBase("");
    // The hook throws when part of the list already exists, as a model's own registration might.
    func.createBaseCustom = [](TestPelkanFunc&, HOBJ) { throw EInternalError("model refused"); };
    // CreateBase is called directly, because the createBase helper would report the exception
    // instead of letting the test check its type.
    EXPECT_THROW(func.CreateBase("Camera"), EInternalError);
    // A half-built list must not stay behind, where it would look like a complete one.
    EXPECT_FALSE(hasComponentAt(camera()));
}

// ---- Trigger features ----

struct MappingCase
{
    const char* name;
    bool mapping;
    std::vector<std::pair<std::string, int32_t>> expected;
};

// The parameter tells whether the activation edges are mapped into the legacy trigger mode, and
// which dictionary results.
class PelkanFuncTriggerMappingTest : public PelkanFuncCameraTest, public ::testing::WithParamInterface<MappingCase>
{
};

TEST_P(PelkanFuncTriggerMappingTest, LegacyModeFromTheFrameStartActivation)
{
    TestPelkanFunc& func = buildBase(triggerNodes({"FrameStart"}, true));
    const bool mapping = GetParam().mapping;
    // The flag is captured by value, since the hook is stored in the function object and runs
    // later, inside CreateBase.
    func.createBaseCustom = [mapping](TestPelkanFunc& self, HOBJ hList) {
        self.RegisterTriggerFeatures(hList, mapping);
    };
    createBase(func);
    // With the mapping on, each edge of the activation adds a mode: RisingEdge gives 5 and
    // FallingEdge gives 4. With it off, Continuous is the one mode left, although the activation
    // node exists in both cases.
    EXPECT_EQ(dictionary(cameraEntry(17)), GetParam().expected);
    const HOBJ hControls = cameraEntry(20);
    // The next check descends into this list, so it has to exist.
    ASSERT_TRUE(hasComponentAt(hControls));
    EXPECT_EQ(nameOf(entryOf(firstEntryOf(hControls), 0)), "FrameStart");
    EXPECT_EQ(dictionary(cameraEntry(16)),
              (std::vector<std::pair<std::string, int32_t>>{{"Standard", 0}, {"Advanced", 1}}));
    // FrameStart is the first and only selector, so its value is 0.
    EXPECT_EQ(func.m_frameStartSelectorValue, 0);
    // The legacy mode carries the FrameStart record.
    EXPECT_EQ(getParam(cameraEntry(17), pidSharedUserData).value.ptrRep, func.m_triggerSelectorRecords.begin()->get());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PelkanFuncTriggerMappingTest,
    ::testing::Values(MappingCase{"MappingOn", true, {{"Continuous", 0}, {"OnRisingEdge", 5}, {"OnFallingEdge", 4}}},
                      MappingCase{"MappingOff", false, {{"Continuous", 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PelkanFuncCameraTest, WithoutActivationOnlyTheFirstTwoTriggerEntries)
{
    // The selector, the mode and the source are all present. The missing activation alone keeps
    // the entries from 18 on out of the list.
    TestPelkanFunc& func = buildBase(triggerNodes({"FrameStart"}, false));
    func.createBaseCustom = [](TestPelkanFunc& self, HOBJ hList) { self.RegisterTriggerFeatures(hList, true); };
    createBase(func);
    EXPECT_TRUE(hasComponentAt(cameraEntry(16)));
    EXPECT_TRUE(hasComponentAt(cameraEntry(17)));
    for (uint32_t index : {18u, 19u, 20u, 21u})
        EXPECT_FALSE(hasComponentAt(cameraEntry(index))) << index;
}

TEST_F(PelkanFuncCameraTest, SourceGoesToTheFirstAcceptedLine)
{
    TestPelkanFunc& func = buildBase(triggerNodes({"FrameStart"}, true));
    func.createBaseCustom = [](TestPelkanFunc& self, HOBJ hList) { self.RegisterTriggerFeatures(hList, true); };
    createBase(func);
    // "xLine1" (1) merely contains the word; "Line1" (2) is the first that begins with it.
    EXPECT_EQ(writesAt(kTriggerSourceAddress), std::vector<uint32_t>{2});
    // Entry 20 has one list for each selector, and entry 0 of it belongs to FrameStart. Inside
    // that list the mode is entry 0, the source entry 2 and the activation entry 3.
    const HOBJ hSource = entryOf(firstEntryOf(entryOf(firstEntryOf(cameraEntry(20)), 0)), 2);
    EXPECT_EQ(readInt64(hSource, -4), 0);
    const HOBJ hMode = entryOf(firstEntryOf(entryOf(firstEntryOf(cameraEntry(20)), 0)), 0);
    EXPECT_EQ(readInt64(hMode, -4), 0);
    const HOBJ hActivation = entryOf(firstEntryOf(entryOf(firstEntryOf(cameraEntry(20)), 0)), 3);
    EXPECT_EQ(readInt64(hActivation, -4), 1);
}

TEST_F(PelkanFuncCameraTest, ARefusedLineMovesOnToTheNext)
{
    TestPelkanFunc& func = buildBase(triggerNodes({"FrameStart"}, true));
    // The list is created without the hook, so the trigger registration happens in the direct call
    // below. The injected error then counts the writes of that call and none from CreateBase.
    createBase(func);
    // The selector is the first write of the registration, the first line the second.
    client().injectError("GCWritePort", 2, GC_ERR_IO);
    func.RegisterTriggerFeatures(camera(), true);
    // The node may still hold the refused value, so it is made to read the register again.
    func.GetGenICamAdapter()->GetNodeMap()._InvalidateNodes();
    // Line1 (2) was refused, so the source ends at Line2 (3).
    EXPECT_EQ(func.m_features.TriggerSource->GetIntValue(), 3);
    // The client records both attempts, the refused one included, which shows the order in which
    // the lines are tried.
    EXPECT_EQ(writesAt(kTriggerSourceAddress), (std::vector<uint32_t>{2, 3}));
    // A refused line is an expected outcome while another can be tried, so it leaves no message.
    EXPECT_TRUE(messagesFrom("RegisterTriggerFeatures").empty());
}

TEST_F(PelkanFuncCameraTest, LegacyModeKeepsItsValueAcrossARebuild)
{
    TestPelkanFunc& func = buildBase(triggerNodes({"FrameStart"}, true));
    func.createBaseCustom = [](TestPelkanFunc& self, HOBJ hList) { self.RegisterTriggerFeatures(hList, true); };
    createBase(func);
    const HOBJ hMode = cameraEntry(17);
    // The mode 5 is OnRisingEdge, which the dictionary contains because the mapping is on.
    writeInt32(hMode, 5);
    const HOBJ hActivation = entryOf(firstEntryOf(entryOf(firstEntryOf(cameraEntry(20)), 0)), 3);
    // The translations are rebuilt from the activation. As 5 is offered again afterwards, the
    // user's choice must survive the rebuild.
    CPelkanFunc::UpdateTriggerModeTranslations(hMode, hActivation, false);
    EXPECT_EQ(readInt32(hMode), 5);
    // Without the activation the mode is no longer offered: back to Continuous.
    CPelkanFunc::UpdateTriggerModeTranslations(hMode, INVALID_ID, false);
    EXPECT_EQ(readInt32(hMode), 0);
}

TEST_F(PelkanFuncCameraTest, SixteenSelectorsGiveSixteenListsAndFifteenTableEntries)
{
    std::vector<std::string> selectors;
    // Sixteen selectors are one more than the fixed table of settings can take.
    for (int i = 0; i < 16; ++i)
        selectors.push_back("Trigger" + std::to_string(i));
    TestPelkanFunc& func = buildBase(triggerNodes(selectors, true));
    func.createBaseCustom = [](TestPelkanFunc& self, HOBJ hList) { self.RegisterTriggerFeatures(hList, false); };
    createBase(func);
    const HOBJ hControlsFirst = firstEntryOf(cameraEntry(20));
    // Every selector gets its list, including the sixteenth, which has no place in the table.
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(nameOf(entryOf(hControlsFirst, i)), "Trigger" + std::to_string(i)) << i;
    // The records grow with the selectors, while m_triggerSelectorSettings has a fixed size. The
    // loop therefore runs to kTriggerSelectorSettingCount and not to 16.
    EXPECT_EQ(func.m_triggerSelectorRecords.size(), 16u);
    for (size_t i = 0; i < CPelkanFunc::kTriggerSelectorSettingCount; ++i)
        EXPECT_EQ(func.m_triggerSelectorSettings[i].selectorValue, static_cast<int64_t>(i)) << i;
    // Trigger15 is the one left out of the table, and this is reported once.
    EXPECT_EQ(warningsNaming("only the first 15 are recorded"), 1u);
}

// ---- Transport-layer lock and auto-control access ----

TEST_F(PelkanFuncCameraTest, AutoControlAccessFollowsTheOpenMode)
{
    TestPelkanFunc& func = buildBase("");
    createBase(func);
    // The access update takes mode, gain and exposure in this order, while gain is entry 4 and
    // exposure entry 3. Passing them by ascending index would swap the two.
    const HOBJ hMode = cameraEntry(2);
    const HOBJ hGain = cameraEntry(4);
    const HOBJ hExpose = cameraEntry(3);
    // The scripted device was opened with control access.
    func.UpdateAutoControlAccess(hMode, hGain, hExpose);
    // The properties are the ones CreateBase made, so this also shows that the update works on
    // real entries of the Camera list.
    for (HOBJ hProp : {hMode, hGain, hExpose})
        EXPECT_TRUE(hasFlag(hProp, cfWriteAccess));
}

} // namespace
} // namespace layout_camera
} // namespace zv::test

/*
 * Checks how the GenICam adapters mirror the features of a device description into the property
 * tree. Most tests build an XML description, construct an adapter on it, call CreateElement for
 * one node and compare type, flags, limits and value of the resulting component. The fixture's
 * mirror() wraps that call for the expected successes; refusals call CreateElement directly,
 * because they look at its return value. Device registers live in a memory port, so a test sets a
 * value by poking an address and can count the reads. Log messages are part of the expected
 * behaviour and are compared too, partly word for word.
 */
#include "genICamAdapterFixture.h"

#include "base/propertyTreeValues.h"

#include <barrier>
#include <cfloat>
#include <future>
#include <limits>
#include <optional>

namespace zv::test {
namespace {

// Builds a transport-layer adapter and turns the outcome into a string, so a test can compare
// success and failure in one EXPECT_EQ. Exceptions outside the GenICam hierarchy are not caught
// and fail the calling test.
std::string constructionFailure(const std::string& description)
{
    CDropAllLogWriter log;
    try {
        GenICamAdapterTLI adapter(description, false, &log);
    } catch (const GenICam::GenericException& exception) {
        // The text is copied into the returned string before the exception object goes away.
        return exception.GetDescription();
    }
    return "constructed";
}

TEST(GenICamAdapter, RefusesADescriptionWithoutRootCategory)
{
    // A category exists here, but under the name Top, so having some category is not enough.
    const std::string noRoot = CDescriptionBuilder().intReg("R", 0, 4).category("Top", "<pFeature>R</pFeature>").xml();
    EXPECT_EQ(constructionFailure(noRoot), "Cannot locate the root category in the description data");
    // Here the name Root exists but belongs to an integer register; name and node type must both
    // fit, and the error is the same.
    const std::string rootNotCategory = CDescriptionBuilder().intReg("Root", 0, 4).xml();
    EXPECT_EQ(constructionFailure(rootNotCategory), "Cannot locate the root category in the description data");

    // The helper drops log output, so the same failure is repeated with a capturing log. Comparing
    // the whole vector also proves that exactly one error was written. The logged text differs
    // from the exception text: it has a prefix, a final newline and no "the" before "root".
    CCapturingLogger log;
    EXPECT_THROW(GenICamAdapterTLI(noRoot, false, &log), GenICam::PropertyException);
    EXPECT_EQ(log.messagesOfLevel('E'),
              std::vector<std::string>{"GenICamAdapter: Cannot locate root category in the description data.\n"});
}

TEST(GenICamAdapter, RefusesARootCategoryWithoutFeatures)
{
    CCapturingLogger log;
    // Root exists and is a category this time, which gets past the check of the previous test and
    // reaches the one for an empty feature list.
    const std::string empty = CDescriptionBuilder().category("Root", "").xml();
    try {
        GenICamAdapterTLI adapter(empty, false, &log);
        // Without this the test would pass silently if the constructor stopped throwing.
        FAIL() << "constructed";
    } catch (const GenICam::PropertyException& exception) {
        EXPECT_STREQ(exception.GetDescription(), "The device descriptions root category has no sub-features");
    }
    EXPECT_EQ(log.messagesOfLevel('E'),
              std::vector<std::string>{"GenICamAdapter: The device descriptions root category has no sub-features.\n"});
}

TEST(GenICamAdapter, LoadsZippedDescriptionsAndKnowsTheRootFeatures)
{
    CDropAllLogWriter log;
    // The second argument goes with the form of the data: true for the zipped description, false
    // for plain XML as in the other tests.
    GenICamAdapterTLI adapter(standardFeatures().zipped(), true, &log);
    // The set holds the direct children of Root. DeviceControl counts although it is a category,
    // and Missing counts although it is not implemented; LineControl, one level deeper, does not
    // appear.
    EXPECT_EQ(adapter.GetRootFeatureNames(),
              (std::set<std::string>{"DeviceControl", "Gain", "Height", "Missing", "PayloadSize", "Width"}));
    EXPECT_EQ(adapter.GetRootFeatures().size(), 6u);
}

// The walk has to go from Root through DeviceControl and LineControl to reach LineStatus. The
// result carries the name of the plain feature, not that of its All node.
TEST(GenICamAdapter, FindsFeaturesWithAnAllNodeInNestedCategories)
{
    CDropAllLogWriter log;
    GenICamAdapterTLI adapter(standardFeatures().xml(), false, &log);
    // LineStatusAll is not implemented and sits two categories down; it counts all the same.
    EXPECT_EQ(adapter.GetFeaturesWithAllNode(), std::set<std::string>{"LineStatus"});
}

// A hostile description whose categories contain each other must not recurse without end.
TEST(GenICamAdapter, SurvivesCategoriesThatContainEachOther)
{
    // Root leads to A, A to B and B back to A, so a walk that does not remember where it has been
    // would go A, B, A, B until the stack is used up. R gives the cycle one real feature.
    const std::string cyclic = CDescriptionBuilder()
                                   .intReg("R", 0, 4)
                                   .category("A", "<pFeature>B</pFeature><pFeature>R</pFeature>")
                                   .category("B", "<pFeature>A</pFeature>")
                                   .category("Root", "<pFeature>A</pFeature>")
                                   .xml();
    // Construction and a refusal with a text are both accepted; what matters is that the call
    // returns.
    const std::string result = constructionFailure(cyclic);
    EXPECT_TRUE(result == "constructed" || !result.empty()) << result;
}

// Counterpart of the next test: these tables are filled by the remote device adapter, and the
// transport-layer one must not inherit such entries.
TEST(GenICamAdapter, TransportLayerTablesAreEmpty)
{
    CDropAllLogWriter log;
    GenICamAdapterTLI adapter(standardFeatures().xml(), false, &log);
    EXPECT_TRUE(adapter.GetIgnoredFeatureNames().empty());
    EXPECT_TRUE(adapter.GetHiddenFeatureNames().empty());
    EXPECT_TRUE(adapter.GetNonSerializableFeatureNames().empty());
    EXPECT_TRUE(adapter.GetCategoryTable().empty());
}

TEST(GenICamAdapter, RemoteDeviceTablesAndCategoryTexts)
{
    CDropAllLogWriter log;
    CMemoryPort port(kPortBytes);
    GenICamAdapterRemoteDevice adapter(standardFeatures().xml(), false, &log, &port, "statistics.adapter.txt");
    EXPECT_EQ(adapter.GetIgnoredFeatureNames(), (std::set<std::string>{"GevCCP", "TLParamsLocked"}));
    // Fifteen categories fit display texts with the indices 0 to 14, which is why index 14 has a
    // text below and 15 gives a null pointer. The first number of the DeviceControl pair, 13, is
    // also the index of its text.
    EXPECT_EQ(adapter.GetCategoryTable().size(), 15u);
    EXPECT_EQ(adapter.GetCategoryTable().at("DeviceControl"), (std::pair<int16_t, int16_t>{13, -1}));
    EXPECT_STREQ(GenICamAdapter::GetCategoryDisplayText(13), "Device Control");
    EXPECT_STREQ(GenICamAdapter::GetCategoryDisplayText(14), "Digital I/O Control");
    EXPECT_EQ(GenICamAdapter::GetCategoryDisplayText(15), nullptr);
    // An old category name is translated to the one that replaces it; at() throws if the entry is
    // absent, which fails the test.
    EXPECT_EQ(GenICamAdapter::GetLegacyCategoryNames().at("DeviceInformation"), "DeviceControl");
}

TEST(GenICamAdapter, EightAdaptersBuiltOnEightThreadsAtOnceSucceed)
{
    constexpr int kThreads = 8;
    const std::string description = standardFeatures().xml();
    // The barrier holds every thread until all eight have arrived, so the constructors overlap as
    // much as possible. Its count must equal the number of tasks, or the threads wait forever.
    std::barrier start(kThreads);
    std::vector<std::future<bool>> results;
    // The async launch policy is required: a deferred task would first run inside get() and then
    // wait alone at the barrier. The tasks share the description, which they only read, while each
    // has its own log.
    for (int i = 0; i < kThreads; ++i)
        results.push_back(std::async(std::launch::async, [&] {
            CDropAllLogWriter log;
            start.arrive_and_wait();
            GenICamAdapterTLI adapter(description, false, &log);
            return adapter.GetRootFeatures().size() == 6;
        }));
    int succeeded = 0;
    // get() also rethrows an exception from a constructor, so a failing thread shows up with its
    // own error and not just as a smaller count.
    for (auto& result : results)
        succeeded += result.get() ? 1 : 0;
    EXPECT_EQ(succeeded, kThreads);
}

// A throwing node-map creation must release the process-wide creation lock.
TEST(GenICamAdapter, FailedCreationReleasesTheCreationLock)
{
    // Malformed XML makes the creation throw in the middle of loading, at the point where the lock
    // matters.
    EXPECT_NE(constructionFailure("<RegisterDescription><Broken"), "constructed");
    // The second construction runs on another thread, since a recursive lock would let the failed
    // thread in again and hide that it is still held.
    auto good = std::async(std::launch::async, [] { return constructionFailure(standardFeatures().xml()); });
    // The time limit turns a blocked creation into a failed assertion before get() is called,
    // which would wait without limit.
    ASSERT_EQ(good.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(good.get(), "constructed");
}

// ---- Element creation

struct ElementCase
{
    // The name becomes part of the test name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    const char* node;
    uint32_t componentType;
    const char* format;
    // Limits -1, -2, -3 of integer properties (nullopt: not checked / absent).
    std::optional<int64_t> maximum;
    std::optional<int64_t> minimum;
    std::optional<int64_t> step;
    // The value as text (nullopt: not checked).
    std::optional<std::string> value;
    // Switches on an extra check when false: a node that can't be read must not get a default
    // value.
    bool isReadable;
};

class CreateElementTable : public AdapterFixture, public ::testing::WithParamInterface<ElementCase>
{
};

// Reads one integer at a special index: -1 is the maximum, -2 the minimum, -3 the step and -4 the
// default. A non-zero return code becomes nullopt, so an absent limit can be told from a limit of
// 0.
std::optional<int64_t> int64Limit(HOBJ hProp, int index)
{
    ZvValSlot slot{};
    ZvValBufferView view{treecalls::kTypeInt64, 1, &slot};
    if (zvPropGetVal(hProp, &view, index, 1) != 0)
        return std::nullopt;
    return slot.int64Val;
}

TEST_P(CreateElementTable, MirrorsTheNode)
{
    const ElementCase& c = GetParam();
    // Address 0x1c is the register behind HexValue. The pokes come before mirror(), because the
    // value is taken over while the element is created.
    m_port.poke(0x1c, 0xbeef, 4, false);
    // Mode has the entries Off = 0 and On = 1, so this 1 is what the table expects to read back as
    // "On".
    m_port.poke(kModeAddress, 1, 4, false);
    // No callbacks are registered, so the values checked below are those stored at creation and
    // not fresh reads from the port.
    const HOBJ hProp = mirror(c.node, false);
    ASSERT_NE(hProp, INVALID_ID);
    EXPECT_EQ(queryParam(hProp, pidType).value.uintRep, c.componentType);
    if (*c.format != '\0') {
        EXPECT_EQ(CComponentAccessor(hProp).getStringParam(pidFormatString), c.format);
    }
    if (c.maximum) {
        // Both sides are optionals, so a property without this limit compares as nullopt and fails
        // instead of passing as 0.
        EXPECT_EQ(int64Limit(hProp, -1), c.maximum);
    }
    if (c.minimum) {
        EXPECT_EQ(int64Limit(hProp, -2), c.minimum);
    }
    if (c.step) {
        EXPECT_EQ(int64Limit(hProp, -3), c.step);
    }
    if (c.value) {
        EXPECT_EQ(readPropertyValueAsText(hProp, "", 0), *c.value);
    }
    if (!c.isReadable) {
        EXPECT_EQ(int64Limit(hProp, -4), std::nullopt) << "no default without a readable node";
    }
}

// The limits expected for the write-only Secret: its node declares no range, so the full 64-bit
// range must appear.
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// Width checks limits from the XML and the 640 that the fixture pokes into its register. The
// representation decides the format string: an IPv4 address is padded to 8 hex digits, a MAC
// address to 12. Boolean is the one case with the 32-bit type ctPropInt. Empty braces leave a
// column unchecked.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreateElementTable,
    ::testing::Values(ElementCase{"Integer", "Width", ctPropInt64, "", 4096, 16, 8, "640", true},
                      ElementCase{"UnreadableInteger", "Secret", ctPropInt64, "", kInt64Max, kInt64Min, 1, {}, false},
                      ElementCase{"HexNumber", "HexValue", ctPropInt64, "0x%lx", {}, {}, {}, "0xbeef", true},
                      ElementCase{"IPV4Address", "IpValue", ctPropInt64, "0x%08llx", {}, {}, {}, {}, true},
                      ElementCase{"MACAddress", "MacValue", ctPropInt64, "0x%012llx", {}, {}, {}, {}, true},
                      ElementCase{"Enumeration", "Mode", ctPropInt64, "", {}, {}, {}, "On", true},
                      ElementCase{"Boolean", "Enable", ctPropInt, "", {}, {}, {}, "0", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdapterFixture, FloatWithoutIncrementGetsNoStepAndThreeDecimals)
{
    const HOBJ hGain = mirror("Gain", false);
    ASSERT_NE(hGain, INVALID_ID);
    EXPECT_EQ(queryParam(hGain, pidType).value.uintRep, static_cast<uint32_t>(ctPropFloat));
    EXPECT_EQ(CComponentAccessor(hGain).getStringParam(pidFormatString), "%.3f");
    // The raw call is used because its return code is the result here: the Gain node has no
    // increment, so asking for index -3 must fail.
    ZvValSlot slot{};
    ZvValBufferView view{treecalls::kTypeDouble, 1, &slot};
    EXPECT_NE(zvPropGetVal(hGain, &view, -3, 1), 0) << "no step width";
    // The expected limits come from the node itself, since the description of Gain states none.
    GenApi::CFloatPtr pGain(node("Gain"));
    EXPECT_EQ(treecalls::readDouble(hGain, -1), pGain->GetMax());
    EXPECT_EQ(treecalls::readDouble(hGain, -2), pGain->GetMin());
    EXPECT_EQ(treecalls::readDouble(hGain, 0), 0.0);
}

TEST_F(AdapterFixture, BooleanAlwaysGetsItsDictionary)
{
    // A write-only port makes the value behind Enable unreadable. The two dictionary entries must
    // exist all the same, as they don't depend on the current value.
    m_port.setAccessMode(GenApi::WO);
    const HOBJ hEnable = mirror("Enable", false);
    ASSERT_NE(hEnable, INVALID_ID);
    EXPECT_EQ(queryParam(hEnable, pidDictSize).value.uintRep, 2u);
}

TEST_F(AdapterFixture, EnumerationWithAValueOutsideItsEntriesKeepsItsOwnValue)
{
    // 7 is neither Off (0) nor On (1). The element must still be created, with its two entries
    // unchanged, one warning and no default value.
    m_port.poke(kModeAddress, 7, 4, false);
    HOBJ hMode = INVALID_ID;
    // CreateElement is called directly and without callbacks; creation has to report success
    // although the value is out of range.
    EXPECT_TRUE(
        m_pAdapter->CreateElement(m_tree->hFeatures, node("Mode"), INVALID_ID, kAppend, "", true, &hMode, false));
    ASSERT_NE(hMode, INVALID_ID);
    EXPECT_EQ(queryParam(hMode, pidDictSize).value.uintRep, 2u);
    EXPECT_EQ(
        warningsContaining("Feature Mode has a current value of 7 which is not part of the valid enum range").size(),
        1u);
    EXPECT_EQ(int64Limit(hMode, -4), std::nullopt);
}

TEST_F(AdapterFixture, EightByteRegisterGetsItsBytesAndMaximumSize)
{
    // The zero at the third place matters: code that treated the data as a string would stop after
    // two bytes.
    const uint8_t bytes[8] = {1, 2, 0, 4, 5, 6, 7, 8};
    std::copy(std::begin(bytes), std::end(bytes), m_port.memory().begin() + kBlobAddress);
    const HOBJ hBlob = mirror("Blob", false);
    ASSERT_NE(hBlob, INVALID_ID);
    EXPECT_EQ(queryParam(hBlob, pidMaxBinaryDataSize).value.uintRep, 8u);
    uint8_t read[16] = {};
    // In and out value: the call gets the capacity of 16 and replaces it by the number of bytes
    // written, here 8.
    uint32_t size = sizeof(read);
    ASSERT_EQ(zvPropGetValAsBinaryDataEx(hBlob, read, &size, 0, 1), 0);
    ASSERT_EQ(size, 8u);
    EXPECT_TRUE(std::equal(std::begin(bytes), std::end(bytes), read));
}

TEST_F(AdapterFixture, CategoryIsUnsupported)
{
    // Starts at 0, not at INVALID_ID, so the check below proves that CreateElement itself resets
    // the handle on failure.
    HOBJ hComponent = 0;
    EXPECT_FALSE(m_pAdapter->CreateElement(m_tree->hFeatures, node("LineControl"), INVALID_ID, kAppend, "", true,
                                           &hComponent, true));
    EXPECT_EQ(hComponent, INVALID_ID);
    EXPECT_EQ(warningsContaining("CreateElement: Unsupported node(LineControl) ignored.").size(), 1u);
}

TEST_F(AdapterFixture, NullAndNonValueNodesFail)
{
    // A null node is reported through the return value, the handle and one error message; no
    // exception may leave the call.
    HOBJ hComponent = 0;
    EXPECT_FALSE(
        m_pAdapter->CreateElement(m_tree->hFeatures, nullptr, INVALID_ID, kAppend, "", true, &hComponent, true));
    EXPECT_EQ(hComponent, INVALID_ID);
    EXPECT_EQ(errorsContaining("CreateElement: Unassigned pointer detected.").size(), 1u);
}

TEST_F(AdapterFixture, NotImplementedFeaturesAreSkippedUnlessAsked)
{
    HOBJ hComponent = 0;
    // Skipping counts as success: the call returns true, yet the handle is INVALID_ID and the list
    // stays empty. Callers therefore can't take true as proof that a component exists.
    EXPECT_TRUE(m_pAdapter->CreateElement(m_tree->hFeatures, node("Missing"), INVALID_ID, kAppend, "", true,
                                          &hComponent, true));
    EXPECT_EQ(hComponent, INVALID_ID);
    EXPECT_EQ(elementCount(m_tree->hFeaturesEntry), 0u);

    // With the switch on, the same node is mirrored but marked, so it is present in the tree
    // without being visible.
    m_pAdapter->m_boCreateNotImplementedFeatures = true;
    const HOBJ hMissing = mirror("Missing", false);
    ASSERT_NE(hMissing, INVALID_ID);
    EXPECT_EQ(flagsOf(hMissing) & (cfNotImplemented | cfInvisible),
              static_cast<uint32_t>(cfNotImplemented | cfInvisible));
}

TEST(GenICamAdapterRemoteDevice, SkipsTLParamsLocked)
{
    CDropAllLogWriter log;
    CMemoryPort port(kPortBytes);
    AdapterTree tree;
    GenICamAdapterRemoteDevice adapter(standardFeatures().xml(), false, &log, &port, "statistics.adapter.txt");
    HOBJ hComponent = 0;
    // TLParamsLocked is one of the ignored names of the remote device adapter. As with features
    // that aren't implemented, the result is true with no component.
    EXPECT_TRUE(adapter.CreateElement(tree.hFeatures, adapter.GetNodeMap()._GetNode("TLParamsLocked"), INVALID_ID,
                                      kAppend, "", true, &hComponent, true));
    EXPECT_EQ(hComponent, INVALID_ID);
    EXPECT_EQ(elementCount(tree.hFeaturesEntry), 0u);
}

TEST_F(AdapterFixture, CommandBecomesAMethodWithTheSignature)
{
    const HOBJ hStart = mirror("AcquisitionStart");
    ASSERT_NE(hStart, INVALID_ID);
    EXPECT_EQ(queryParam(hStart, pidType).value.uintRep, static_cast<uint32_t>(ctMeth));
    // A command turns into a method, whose name carries the parameter signature after the @, so a
    // lookup by the bare node name does not match it.
    EXPECT_EQ(nameOf(hStart), "AcquisitionStart@i");
    EXPECT_EQ(m_pAdapter->GetCreatedElementCount(), 1u);
}

TEST_F(AdapterFixture, NodeWiredTwiceFailsAndLeavesNoComponent)
{
    const HOBJ hFirst = mirror("Width");
    ASSERT_NE(hFirst, INVALID_ID);
    HOBJ hSecond = 0;
    // The node already has a callback from the first element. The second attempt uses another
    // name, so what it runs into is the callback and not a name clash. It must also take back the
    // component it began, which the lookup of WidthAgain checks.
    EXPECT_FALSE(m_pAdapter->CreateElement(m_tree->hFeatures, node("Width"), m_hChangedHandler, kAppend, "WidthAgain",
                                           true, &hSecond, true));
    EXPECT_EQ(hSecond, INVALID_ID);
    EXPECT_EQ(CComponentAccessor(m_tree->hFeaturesEntry).findComponent("WidthAgain"), INVALID_ID);
    EXPECT_EQ(errorsContaining("The node Width already has a registered update callback").size(), 1u);
    // Cleaning up the failed second element must not take the first one with it.
    EXPECT_TRUE(exists(hFirst));
}

TEST_F(AdapterFixture, WithoutCallbackRegistrationNothingIsWired)
{
    const HOBJ hWidth = mirror("Width", false);
    ASSERT_NE(hWidth, INVALID_ID);
    // A second wiring works, so the first registered no node callback.
    HOBJ hAgain = INVALID_ID;
    EXPECT_TRUE(m_pAdapter->CreateElement(m_tree->hFeatures, node("Width"), m_hChangedHandler, kAppend, "WidthAgain",
                                          true, &hAgain, true));
    // And a read of the unwired property never reaches the port.
    m_port.resetCounts();
    // The result does not matter, just whether the read went to the device; the counters were
    // reset right before, so reads made during creation don't count.
    treecalls::readInt64(hWidth);
    EXPECT_EQ(m_port.readCount(), 0u);
}

TEST_F(AdapterFixture, CopiesDocumentationDisplayNameAndRepresentation)
{
    const HOBJ hWidth = mirror("Width", false);
    // The unit is appended to the description: "Image width" and px give "Image width (px)".
    EXPECT_EQ(CComponentAccessor(hWidth).getStringParam(pidDocString), "Image width (px)");
    EXPECT_EQ(CComponentAccessor(hWidth).getStringParam(pidDisplayName), "Width Of Image");
    const HOBJ hMode = mirror("Mode", false);
    // The text of an enumeration is followed by one line for each entry. Off has its own
    // description, while On has none and gets the text of the feature, "Operating mode".
    EXPECT_EQ(CComponentAccessor(hMode).getStringParam(pidDocString),
              "Operating mode\nOff: Nothing runs\nOn: Operating mode");
    const HOBJ hHex = mirror("HexValue", false);
    EXPECT_EQ(queryParam(hHex, pidRepresentation).value.uintRep, static_cast<uint32_t>(crHexNumber));
}

struct FlagCase
{
    const char* name;
    const char* node;
    bool isRemoteDevice;
    // Bits that must be present and bits that must be absent. A flag named in neither mask is not
    // checked; the exact values are the matter of ExactComponentFlags.
    uint32_t set;
    uint32_t clear;
};

class ComponentFlags : public ::testing::TestWithParam<FlagCase>
{
};

TEST_P(ComponentFlags, FollowTheNode)
{
    CDropAllLogWriter log;
    CMemoryPort port(kPortBytes);
    // Declared after the log and the port, so the adapter is destroyed first and both outlive it.
    std::unique_ptr<GenICamAdapter> pAdapter;
    if (GetParam().isRemoteDevice)
        pAdapter = std::make_unique<GenICamAdapterRemoteDevice>(standardFeatures().xml(), false, &log, &port,
                                                                "statistics.adapter.txt");
    else
        pAdapter = std::make_unique<GenICamAdapterTLI>(standardFeatures().xml(), false, &log);
    // Access flags depend on whether the registers can be reached, so the node map needs its port
    // before the flags are asked for.
    pAdapter->GetNodeMap()._Connect(&port);
    const uint32_t flags = pAdapter->GetComponentFlagsFromNode(pAdapter->GetNodeMap()._GetNode(GetParam().node));
    EXPECT_EQ(flags & GetParam().set, GetParam().set);
    EXPECT_EQ(flags & GetParam().clear, 0u);
}

// AcquisitionStart and zvUserData appear once for each adapter kind, because their extra flag
// depends on it: the remote device adapter hides the one and excludes the other from
// serialisation, and the transport-layer adapter must do neither.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentFlags,
    ::testing::Values(FlagCase{"NotImplemented", "Missing", false, cfNotImplemented | cfInvisible, 0},
                      FlagCase{"WriteOnly", "Secret", false, cfWriteAccess, cfReadAccess},
                      FlagCase{"ReadWriteInteger", "Width", false,
                               cfReadAccess | cfWriteAccess | cfAlwaysForceClone | cfFixedSize, cfInvisible},
                      FlagCase{"Register", "Blob", false, cfContainsBinaryData | cfAlwaysForceClone, 0},
                      FlagCase{"NoCache", "Counter", false, cfAlwaysForceUpdate | cfReadAccess, cfWriteAccess},
                      FlagCase{"CommandHasAccessOnly", "AcquisitionStart", false, cfReadAccess | cfWriteAccess,
                               cfAlwaysForceClone | cfFixedSize | cfInvisible},
                      FlagCase{"AcquisitionStartHiddenOnRemote", "AcquisitionStart", true, cfInvisible, 0},
                      FlagCase{"UserDataNotSerialisedOnRemote", "zvUserData", true, cfDisallowSerialize, 0},
                      FlagCase{"UserDataSerialisedOnTransportLayer", "zvUserData", false, 0, cfDisallowSerialize}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test

namespace zv::test {
namespace {

// Nodes chosen so that each differs in one property that influences the flags. Zero is a constant
// 0 that switches CmdNI to not implemented and CmdNA to not available. AcquisitionStart is a float
// register here, not a command, which shows that hiding it on a remote device goes by its name.
// Root lists a single feature; the tests fetch the other nodes by name.
std::string flagDescription()
{
    return CDescriptionBuilder()
        .add("<Integer Name=\"Zero\"><Value>0</Value></Integer>")
        .intReg("CmdReg", 0x10, 4)
        .intReg("CmdWOReg", 0x14, 4, "WO")
        .add("<Command Name=\"CmdNI\"><pIsImplemented>Zero</pIsImplemented><pValue>CmdReg</pValue>"
             "<CommandValue>1</CommandValue></Command>")
        .add("<Command Name=\"CmdNA\"><pIsAvailable>Zero</pIsAvailable><pValue>CmdReg</pValue>"
             "<CommandValue>1</CommandValue></Command>")
        .add("<Command Name=\"CmdWO\"><pValue>CmdWOReg</pValue><CommandValue>1</CommandValue></Command>")
        .add("<Register Name=\"RegRO\"><Address>0x20</Address><Length>4</Length><AccessMode>RO</AccessMode>"
             "<pPort>Device</pPort></Register>")
        .add("<FloatReg Name=\"AcquisitionStart\"><Address>0x30</Address><Length>4</Length><AccessMode>RW"
             "</AccessMode><pPort>Device</pPort><Endianess>LittleEndian</Endianess><Cachable>WriteAround</Cachable>"
             "</FloatReg>")
        .intReg("zvUserData", 0x40, 4)
        .category("Root", "<pFeature>RegRO</pFeature>")
        .xml();
}

// Complete flag words for both adapter kinds. They differ in two rows: AcquisitionStart has 0x10
// more on the remote device (0x2117 against 0x2107) and zvUserData has 0x80 more (0x187 against
// 0x107).
struct ExactFlagCase
{
    const char* name;
    const char* node;
    uint32_t remoteDevice;
    uint32_t transportLayer;
};

class ExactComponentFlags : public ::testing::TestWithParam<ExactFlagCase>
{
};

TEST_P(ExactComponentFlags, OnBothAdapterKinds)
{
    CDropAllLogWriter log;
    CMemoryPort port(kPortBytes);
    GenICamAdapterRemoteDevice remote(flagDescription(), false, &log, &port, "statistics.flags.txt");
    GenICamAdapterTLI transportLayer(flagDescription(), false, &log);
    // The remote device adapter received the port in its constructor; this one did not and has to
    // be connected by hand.
    transportLayer.GetNodeMap()._Connect(&port);
    // Compared as a whole, so an additional bit fails just like a missing one. A new component
    // flag set by the adapter therefore means updating this table.
    EXPECT_EQ(remote.GetComponentFlagsFromNode(remote.GetNodeMap()._GetNode(GetParam().node)), GetParam().remoteDevice);
    EXPECT_EQ(transportLayer.GetComponentFlagsFromNode(transportLayer.GetNodeMap()._GetNode(GetParam().node)),
              GetParam().transportLayer);
}

// The node map gives commands and categories the caching mode NoCache, hence their 0x2000.
INSTANTIATE_TEST_SUITE_P(Cases, ExactComponentFlags,
                         ::testing::Values(ExactFlagCase{"NotImplemented", "CmdNI", 0x2410, 0x2410},
                                           ExactFlagCase{"NotAvailable", "CmdNA", 0x2011, 0x2011},
                                           ExactFlagCase{"WriteOnly", "CmdWO", 0x2002, 0x2002},
                                           ExactFlagCase{"ReadOnlyRegister", "RegRO", 0x905, 0x905},
                                           ExactFlagCase{"WriteAroundFloatNamedAcquisitionStart", "AcquisitionStart",
                                                         0x2117, 0x2107},
                                           ExactFlagCase{"UserData", "zvUserData", 0x187, 0x107},
                                           ExactFlagCase{"CategoryHasAccessOnly", "Root", 0x2001, 0x2001}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test

namespace zv::test {
namespace {

// The length comes from the description: a huge register is mirrored without reading it.
TEST(GenICamAdapterRegisters, RegisterAboveOneMebibyteHasNoValue)
{
    // The length 0x200000 is 2 * 1024 * 1024 = 2097152 bytes, the number expected in the warning,
    // while the port holds just 0x1000 bytes.
    const std::string description = CDescriptionBuilder()
                                        .add("<Register Name=\"Huge\"><Address>0</Address><Length>0x200000</Length>"
                                             "<AccessMode>RO</AccessMode><pPort>Device</pPort></Register>")
                                        .category("Root", "<pFeature>Huge</pFeature>")
                                        .xml();
    CCapturingLogger log;
    CMemoryPort port(kPortBytes);
    AdapterTree tree;
    GenICamAdapterTLI adapter(description, false, &log);
    adapter.GetNodeMap()._Connect(&port);
    HOBJ hHuge = INVALID_ID;
    // The register still becomes a component, so the return value is true; it is the value that is
    // left out.
    ASSERT_TRUE(adapter.CreateElement(tree.hFeatures, adapter.GetNodeMap()._GetNode("Huge"), INVALID_ID, kAppend, "",
                                      true, &hHuge, false));
    ASSERT_NE(hHuge, INVALID_ID);
    // Checked straight after creation: no read at all may reach the port, not even a partial one.
    EXPECT_EQ(port.readCount(), 0u);
    const auto warnings = log.messagesOfLevel('W');
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& message) {
        return message.find("Register Huge has a length of 2097152 bytes") != std::string::npos;
    }));
}

} // namespace
} // namespace zv::test

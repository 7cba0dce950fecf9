/*
 * Checks the node map lookup helpers against a small description loaded into a GenApi node map,
 * and against fake nodes whose access mode, limits and increment are set by hand. The fixture
 * loads the description and connects it to a memory port before each test. The table cases turn
 * their answers into text, so that one comparison serves nodes, enum entries and flags alike,
 * while the filter tests compare the returned count and the output list. The command test builds
 * its own map and judges the polling by the reads its port counts.
 */
#include "gentlconsumer/nodeMapLookups.h"

#include "fakeNodes.h"

#include <genapi/GenApi.h>
#include <genapitest/CDescriptionBuilder.h>
#include <genapitest/CMemoryPort.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace zv::test {
namespace {

using GenApi::test::CDescriptionBuilder;
using GenApi::test::CMemoryPort;

std::string lookUpDescription()
{
    // Zero doubles as the constant 0 behind pIsImplemented, which makes ExposureTime and
    // MissingInt not implemented although both exist in the map. Mode and Selector share ModeReg
    // but differ in access: Mode is imposed read-only. Selector names Other in pSelected, which
    // makes Other a selected feature.
    return CDescriptionBuilder()
        .add("<Integer Name=\"Zero\"><Value>0</Value></Integer>")
        .add("<Float Name=\"ExposureTime\"><pIsImplemented>Zero</pIsImplemented><Value>1</Value></Float>")
        .add("<Float Name=\"ExposureTimeAbs\"><Value>2</Value></Float>")
        .add("<Float Name=\"Other\"><Value>3</Value></Float>")
        .add("<Float Name=\"Unreadable\"><ImposedAccessMode>WO</ImposedAccessMode><Value>3</Value></Float>")
        .add("<Integer Name=\"MissingInt\"><pIsImplemented>Zero</pIsImplemented><Value>3</Value></Integer>")
        .intReg("ModeReg", 0x10, 4)
        .add("<Enumeration Name=\"Mode\"><ImposedAccessMode>RO</ImposedAccessMode><EnumEntry Name=\"Off\"><Value>0"
             "</Value></EnumEntry><pValue>ModeReg</pValue></Enumeration>")
        .add("<Enumeration Name=\"Selector\"><pSelected>Other</pSelected><EnumEntry Name=\"A\"><Value>0</Value>"
             "</EnumEntry><EnumEntry Name=\"B\"><Value>1</Value></EnumEntry><pValue>ModeReg</pValue></Enumeration>")
        .category("Root", "<pFeature>Other</pFeature><pFeature>MissingInt</pFeature><pFeature>Selector</pFeature>")
        .xml();
}

class NodeMapLookups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The description has to be loaded first: connecting attaches the port to nodes that must
        // already exist.
        m_nodeMap._LoadXMLFromString(lookUpDescription());
        m_nodeMap._Connect(&m_port);
    }
    // The node belongs to m_nodeMap, so the returned pointer is valid only as long as the
    // fixture's map.
    GenApi::IValue* value(const std::string& name) { return GenApi::CValuePtr(m_nodeMap._GetNode(name)); }

    // Declared before m_nodeMap so that it is destroyed after it; the map keeps using the
    // connected port.
    CMemoryPort m_port{0x100};
    GenApi::CNodeMapRef m_nodeMap;
};

// One row of the table: run performs a lookup and returns its answer as text. The node map is
// passed in because it is a protected member of the fixture, which the lambdas outside the class
// cannot reach.
struct LookUpCase
{
    const char* name;
    std::function<std::string(NodeMapLookups&, GenApi::CNodeMapRef&)> run;
    const char* expected;
};

class NodeMapLookupTable : public NodeMapLookups, public ::testing::WithParamInterface<LookUpCase>
{
};

TEST_P(NodeMapLookupTable, Answers)
{
    // run returns a std::string, so this compares text and not the address of expected.
    EXPECT_EQ(GetParam().run(*this, m_nodeMap), GetParam().expected);
}

// Null becomes "(null)", so a failed lookup is compared like any other answer instead of being
// dereferenced.
std::string lookUpName(GenApi::INode* pNode)
{
    return pNode ? std::string(pNode->GetName()) : "(null)";
}

// Uses the symbolic name, such as "B", because an entry's node name also carries the name of its
// enumeration.
std::string lookUpName(GenApi::IEnumEntry* pEntry)
{
    return pEntry ? std::string(pEntry->GetSymbolic()) : "(null)";
}

// The last argument names each test after its row, so row names must be unique and hold only
// characters that GoogleTest accepts in test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeMapLookupTable,
    ::testing::Values(
        LookUpCase{"FallbackToAbsWhenNameIsNotImplemented",
                   [](NodeMapLookups&, GenApi::CNodeMapRef& map) {
                       // ExposureTime exists but is not implemented, and no alternative is given,
                       // so the lookup tries the name with "Abs" appended.
                       return lookUpName(GetNodeWithFallback(map, "ExposureTime"));
                   },
                   "ExposureTimeAbs"},
        LookUpCase{"NonEmptyAlternativeNeverTriesAbs",
                   [](NodeMapLookups&, GenApi::CNodeMapRef& map) {
                       // ExposureTimeAbs is implemented here too, but a given alternative replaces
                       // the "Abs" attempt, even when that alternative is not in the map.
                       return lookUpName(GetNodeWithFallback(map, "ExposureTime", "NoSuchNode"));
                   },
                   "(null)"},
        LookUpCase{"ImplementedNameWins",
                   [](NodeMapLookups&, GenApi::CNodeMapRef& map) {
                       return lookUpName(GetNodeWithFallback(map, "Other", "ExposureTimeAbs"));
                   },
                   "Other"},
        LookUpCase{"FirstImplementedInListOrder",
                   [](NodeMapLookups&, GenApi::CNodeMapRef& map) {
                       // ExposureTime is not implemented and Missing is not in the map. Other and
                       // Zero are both implemented, so the answer shows that the list order
                       // decides.
                       return lookUpName(GetFirstImplementedNode(map, "ExposureTime", {"Missing", "Other", "Zero"}));
                   },
                   "Other"},
        LookUpCase{
            "NotImplementedNodeIsNull",
            [](NodeMapLookups&, GenApi::CNodeMapRef& map) { return lookUpName(GetImplementedNode(map, "MissingInt")); },
            "(null)"},
        LookUpCase{"WritableEntryOfReadOnlyEnumerationIsNull",
                   [](NodeMapLookups&, GenApi::CNodeMapRef& map) {
                       // Off does exist in Mode; the result is null because the enumeration is
                       // read-only.
                       return lookUpName(
                           GetWritableEnumEntryByName(GenApi::CEnumerationPtr(map._GetNode("Mode")), "Off", "Off"));
                   },
                   "(null)"},
        LookUpCase{"WritableEntryFallsBackInOrder",
                   [](NodeMapLookups&, GenApi::CNodeMapRef& map) {
                       // Selector has only A and B. C and D find nothing, then B is taken because
                       // it precedes A in the list, although A comes first in the enumeration.
                       return lookUpName(GetWritableEnumEntryByName(GenApi::CEnumerationPtr(map._GetNode("Selector")),
                                                                    "C", std::vector<std::string>{"D", "B", "A"}));
                   },
                   "B"},
        LookUpCase{"WritableEntryOfEmptyPointerIsNull",
                   [](NodeMapLookups&, GenApi::CNodeMapRef&) {
                       return lookUpName(GetWritableEnumEntryByName(GenApi::CEnumerationPtr(), "A", "B"));
                   },
                   "(null)"},
        LookUpCase{"FloatMinOfUnreadableNode",
                   [](NodeMapLookups&, GenApi::CNodeMapRef& map) {
                       // The literal is the lowest finite double, the negated maximum;
                       // numeric_limits<double>::min() would be the smallest positive normal
                       // value. The comparison prints as "1" when true.
                       return std::to_string(GetFloatMinOrDefault(GenApi::CFloatPtr(map._GetNode("Unreadable"))) ==
                                             -1.7976931348623157e308);
                   },
                   "1"},
        LookUpCase{"FloatMaxOfEmptyPointer",
                   [](NodeMapLookups&, GenApi::CNodeMapRef&) {
                       return std::to_string(GetFloatNodeMax(GenApi::CFloatPtr()) ==
                                             std::numeric_limits<double>::max());
                   },
                   "1"},
        LookUpCase{"FloatReadability",
                   [](NodeMapLookups&, GenApi::CNodeMapRef& map) {
                       // One digit per call: Other is readable (1), the write-only node is not
                       // (0), and neither is an empty pointer (0).
                       return std::to_string(IsFloatReadable(GenApi::CFloatPtr(map._GetNode("Other")))) +
                              std::to_string(IsFloatReadable(GenApi::CFloatPtr(map._GetNode("Unreadable")))) +
                              std::to_string(IsFloatReadable(GenApi::CFloatPtr()));
                   },
                   "100"},
        LookUpCase{"IntegerLimitsOfNullPointer",
                   [](NodeMapLookups&, GenApi::CNodeMapRef&) {
                       return std::to_string(GetIntegerNodeMin(nullptr) == std::numeric_limits<int64_t>::min() &&
                                             GetIntegerNodeMax(nullptr) == std::numeric_limits<int64_t>::max());
                   },
                   "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// An increment of 1 is the fallback, so a caller that divides by the result or steps with it does
// not meet a zero.
TEST(GetIntIncOrDefault, IsOneForIncrementZeroUnreadableAndNull)
{
    CFakeIntegerNode fake("Fake");
    fake.increment = 0;
    EXPECT_EQ(GetIntIncOrDefault(&fake), 1);
    fake.increment = 4;
    EXPECT_EQ(GetIntIncOrDefault(&fake), 4);
    // The increment is still 4 here, so the 1 comes from the write-only access mode alone.
    fake.accessMode = GenApi::WO;
    EXPECT_EQ(GetIntIncOrDefault(&fake), 1);
    EXPECT_EQ(GetIntIncOrDefault(nullptr), 1);
}

TEST_F(NodeMapLookups, FilterByAccessModeDropsTheNotImplementedOne)
{
    const GenApi::FeatureList_t in{value("Other"), value("MissingInt"), value("Selector")};
    // Starts with an entry that is not in the input, to show that the filter replaces the output
    // list and does not append to it.
    GenApi::FeatureList_t out{value("Zero")};
    // The mode names what is dropped: MissingInt is NI and goes, the other two stay in input
    // order, and the result is the new count.
    EXPECT_EQ(FilterFeaturesByAccessMode(in, out, GenApi::NI), 2u);
    EXPECT_EQ(out, (GenApi::FeatureList_t{value("Other"), value("Selector")}));
}

TEST_F(NodeMapLookups, FilterByNameWithAnEmptySetCopiesAll)
{
    const GenApi::FeatureList_t in{value("Other"), value("MissingInt"), value("Selector")};
    GenApi::FeatureList_t out;
    EXPECT_EQ(FilterFeaturesByName(in, out, {}), 3u);
    EXPECT_EQ(out, in);
    // out still holds three entries from the previous call, so this also covers a shrinking
    // result. The set names the features to leave out.
    EXPECT_EQ(FilterFeaturesByName(in, out, {"MissingInt"}), 2u);
    EXPECT_EQ(out, (GenApi::FeatureList_t{value("Other"), value("Selector")}));
}

TEST_F(NodeMapLookups, FilterUnselectedDropsSelectedFeatures)
{
    const GenApi::FeatureList_t in{value("Other"), value("MissingInt"), value("Selector")};
    GenApi::FeatureList_t out;
    // Only Other is named in a pSelected, by Selector. The selector itself is not selected by
    // anything and stays.
    EXPECT_EQ(FilterUnselectedFeatures(in, out), 2u);
    EXPECT_EQ(out, (GenApi::FeatureList_t{value("MissingInt"), value("Selector")}));
}

TEST(NodeMapLookupsWithoutNodeMap, PassTheAccessException)
{
    // No description is loaded, so the lookup throws; the helper lets that exception through and
    // does not turn it into null.
    GenApi::CNodeMapRef empty;
    EXPECT_THROW(GetImplementedNode(empty, "Any"), GenICam::AccessException);
}

} // namespace
} // namespace zv::test

namespace zv::test {
namespace {

// An integer and float node whose limits throw.
class CThrowingIntegerNode : public CFakeIntegerNode
{
public:
    CThrowingIntegerNode() : CFakeIntegerNode("Throwing") {}
    int64_t GetMin() override { throw GenICam::AccessException("no minimum"); }
    int64_t GetMax() override { throw GenICam::AccessException("no maximum"); }
};

// Only the maximum throws, the one float limit that the test below reads.
class CThrowingFloatNode : public CFakeFloatNode
{
public:
    CThrowingFloatNode() : CFakeFloatNode("Throwing") {}
    double GetMax() override { throw GenICam::AccessException("no maximum"); }
};

// Each group reaches the fallback by a different route: no node, a node whose access mode is NA,
// and a node that passes for accessible but throws when asked for its limit.
TEST(SafeRangeReaders, FallBackForEmptyNotAvailableAndThrowingNodes)
{
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr double kFloatMax = 1.7976931348623157e308;
    EXPECT_EQ(GetIntegerNodeMin(nullptr), kMin);
    EXPECT_EQ(GetIntegerNodeMax(nullptr), kMax);
    EXPECT_EQ(GetFloatNodeMax(GenApi::CFloatPtr()), kFloatMax);

    CFakeIntegerNode notAvailable("NotAvailable");
    notAvailable.accessMode = GenApi::NA;
    EXPECT_EQ(GetIntegerNodeMin(&notAvailable), kMin);
    EXPECT_EQ(GetIntegerNodeMax(&notAvailable), kMax);
    CFakeFloatNode floatNotAvailable("NotAvailable");
    floatNotAvailable.accessMode = GenApi::NA;
    EXPECT_EQ(GetFloatNodeMax(GenApi::CFloatPtr(&floatNotAvailable)), kFloatMax);

    CThrowingIntegerNode throwing;
    EXPECT_EQ(GetIntegerNodeMin(&throwing), kMin);
    EXPECT_EQ(GetIntegerNodeMax(&throwing), kMax);
    CThrowingFloatNode floatThrowing;
    EXPECT_EQ(GetFloatNodeMax(GenApi::CFloatPtr(&floatThrowing)), kFloatMax);

    // The counter-check: a readable node must give its own limits, so a reader that returned the
    // fallback every time would fail here.
    CFakeIntegerNode readable("Readable");
    readable.minimum = -3;
    readable.maximum = 9;
    EXPECT_EQ(GetIntegerNodeMin(&readable), -3);
    EXPECT_EQ(GetIntegerNodeMax(&readable), 9);
}

} // namespace
} // namespace zv::test

namespace zv::test {
namespace {

TEST(ExecuteCommandAndWait, PollsRetriesPlusOneTimesAndSkipsWriteOnlyCommands)
{
    // Both commands write 1 to their register. StartReg can be read back to see whether the
    // command is done, while StopReg is write-only and cannot be polled.
    const std::string description = CDescriptionBuilder()
                                        .intReg("StartReg", 0x10, 4)
                                        .intReg("StopReg", 0x14, 4, "WO")
                                        .add("<Command Name=\"Start\"><pValue>StartReg</pValue><CommandValue>1"
                                             "</CommandValue></Command>")
                                        .add("<Command Name=\"Stop\"><pValue>StopReg</pValue><CommandValue>1"
                                             "</CommandValue></Command>")
                                        .xml();
    GenApi::CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(description);
    CMemoryPort port(0x100);
    nodeMap._Connect(&port);
    EXPECT_FALSE(ExecuteCommandAndWait(nullptr, 3, 0));
    // With nothing to poll, a write-only command counts as finished once it is written, so the
    // result is true without a single read on the port.
    EXPECT_TRUE(ExecuteCommandAndWait(GenApi::CCommandPtr(nodeMap._GetNode("Stop")), 3, 0));
    EXPECT_EQ(port.readCount(), 0u);
    // The register keeps the command value: never done.
    port.resetCounts();
    EXPECT_FALSE(ExecuteCommandAndWait(GenApi::CCommandPtr(nodeMap._GetNode("Start")), 3, 0));
    // Three retries after the first poll make 3 + 1 = 4 reads, one per poll.
    EXPECT_EQ(port.readCount(), 4u);
    // The port now refuses writes, so the command cannot be started; the expected answer is false,
    // not an exception.
    port.setAccessMode(GenApi::RO);
    EXPECT_FALSE(ExecuteCommandAndWait(GenApi::CCommandPtr(nodeMap._GetNode("Start")), 3, 0));
}

} // namespace
} // namespace zv::test

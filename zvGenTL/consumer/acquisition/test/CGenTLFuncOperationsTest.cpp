/*
 * Checks operations of the GenTL function object and its helper functions against small GenICam
 * descriptions put together as XML. Code that needs only a node map runs on a StandaloneNodeMap,
 * whose port is a block of memory, so an address behind the block makes an access fail. Tests on
 * the function object first call script() with a description, then build(), and only then clear
 * the log or note the writes so far, which keeps the building out of the result. Pattern matching
 * and product lookup need no device and work on plain strings and tables.
 */
#include "genTLFuncFixture.h"

#include "gentlconsumer/MandatoryFeatureSet.h"
#include "gentlconsumer/pixelFormatHashTable.h"
#include "gentlconsumer/productModelTable.h"

#include <genapitest/CMemoryPort.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

using GenApi::test::CDescriptionBuilder;
using GenApi::test::CMemoryPort;

// A node map of its own over a memory block.
class StandaloneNodeMap
{
public:
    // The block of 0x100 bytes is the default on purpose: registers at small addresses work, while
    // the tests that need a failing access put theirs at 0x1000.
    explicit StandaloneNodeMap(const std::string& xml, size_t memoryBytes = 0x100) : m_port(memoryBytes)
    {
        // The nodes have to exist before a port can be connected to them.
        m_nodeMap._LoadXMLFromString(xml);
        m_nodeMap._Connect(&m_port);
    }

    GenApi::INodeMap* nodeMap() const { return m_nodeMap._GetNodeMap(); }
    GenApi::INode* node(const std::string& name) const { return m_nodeMap._GetNode(name); }
    CMemoryPort& port() { return m_port; }

private:
    // Declared before the node map, so it is created first and destroyed last. The node map keeps
    // a pointer to it.
    CMemoryPort m_port;
    GenApi::CNodeMapRef m_nodeMap;
};

// ---- Mandatory features ----

TEST(MandatoryFeatureSet, CompleteSetHasEveryNode)
{
    StandaloneNodeMap map(describe());
    // Gives the pixel format register the value of a known entry. Left at zero, the register would
    // not select Mono8, and the test would no longer be about the presence of nodes alone.
    map.port().poke(kPixelFormatAddress, kMono8, 4, false);
    MandatoryFeatureSet set;
    set.Bind(map.nodeMap());
    EXPECT_TRUE(set.IsComplete());
    EXPECT_TRUE(set.m_pContinuousEntry.IsValid());
    EXPECT_TRUE(set.m_pAcquisitionStart.IsValid());
    EXPECT_TRUE(set.m_pAcquisitionStop.IsValid());
}

TEST(MandatoryFeatureSet, MissingAcquisitionModeGivesTwoEntries)
{
    StandaloneNodeMap map(describe({"AcquisitionMode"}));
    map.port().poke(kPixelFormatAddress, kMono8, 4, false);
    MandatoryFeatureSet set;
    set.Bind(map.nodeMap());
    // Leaving out one node costs two features, because the entry 'Continuous' can only be found
    // through its enumeration. Comparing the whole map also proves that no other feature is
    // reported.
    const std::map<std::string, std::string> expected = {
        {"AcquisitionMode", "Feature 'AcquisitionMode' is not available"},
        {"AcquisitionMode_Continuous", "AcquisitionMode 'Continuous' is not available"}};
    EXPECT_EQ(set.m_missing, expected);
    EXPECT_TRUE(set.m_unreadable.empty());
}

TEST(MandatoryFeatureSet, UnreadablePayloadSizeIsOnlyUnreadable)
{
    // Behind the memory block: the read throws.
    StandaloneNodeMap map(describe({"PayloadSize"}, intRegXml("PayloadSize", 0x1000)));
    map.port().poke(kPixelFormatAddress, kMono8, 4, false);
    MandatoryFeatureSet set;
    set.Bind(map.nodeMap());
    EXPECT_FALSE(set.IsComplete());
    // The node is there, so it is not missing; only reading its value fails. The two maps keep
    // these cases apart, and either one makes the set incomplete.
    EXPECT_TRUE(set.m_missing.empty());
    ASSERT_EQ(set.m_unreadable.size(), 1u);
    EXPECT_EQ(set.m_unreadable.begin()->first, "PayloadSize");
    // The reason comes from the exception, so only its presence is checked and not its wording.
    EXPECT_FALSE(set.m_unreadable.begin()->second.empty());
}

TEST(MandatoryFeatureSet, NullNodeMapEmptiesMissingAndKeepsUnreadable)
{
    // The two maps are filled by hand to show what binding to null does: m_missing is emptied and
    // not filled with every feature, m_unreadable keeps its old content, and the node pointers are
    // invalid.
    MandatoryFeatureSet set;
    set.m_missing["Width"] = "gone";
    set.m_unreadable["Height"] = "broken";
    set.Bind(nullptr);
    EXPECT_TRUE(set.m_missing.empty());
    EXPECT_EQ(set.m_unreadable.size(), 1u);
    EXPECT_FALSE(set.m_pWidth.IsValid());
}

TEST(MandatoryFeatureSet, ReportNamesEachFeatureWithItsReason)
{
    // The report is appended to the stream and ends with a full stop and a space, so a second
    // report can follow directly.
    std::ostringstream one;
    CGenTLFunc::AppendMandatoryFeatureReport({{"PayloadSize", "Feature 'PayloadSize' is not available"}}, "missing",
                                             one);
    EXPECT_EQ(one.str(), "At least one mandatory feature is missing! This applies to the following feature(s): "
                         "PayloadSize(Feature 'PayloadSize' is not available). ");
    // An empty map writes nothing, not even the opening sentence. The features come out in the
    // order of the map's keys, so B given before A is still reported as A(x), B(y).
    std::ostringstream two;
    CGenTLFunc::AppendMandatoryFeatureReport({}, "missing", two);
    CGenTLFunc::AppendMandatoryFeatureReport({{"B", "y"}, {"A", "x"}}, "not readable", two);
    EXPECT_EQ(two.str(), "At least one mandatory feature is not readable! This applies to the following feature(s): "
                         "A(x), B(y). ");
}

// ---- Pixel format table ----

struct PixelTableCase
{
    const char* name;
    // The enumeration entries as XML, in the order in which they are declared.
    std::string entries;
    // Decides how the entry names are turned into values. The table uses 1 and 4 as namespaces
    // that know Mono8 and Mono10, and 2 as one that does not.
    int64_t pixelFormatNamespace;
    std::vector<std::string> tableNames;
    std::vector<std::string> informations;
    std::vector<std::string> errors;
    // Ends the walk with a null entry.
    bool withNullEntry = false;
};

class PixelFormatHashTableTest : public ::testing::TestWithParam<PixelTableCase>
{
};

// The namespace of the entry decides about a name that cannot be converted: the case UnknownNames
// expects an error for a standard entry and silence for a custom one.
std::string entryXml(const std::string& name, int64_t value, const std::string& nameSpace = "Standard")
{
    return "<EnumEntry Name=\"" + name + "\" NameSpace=\"" + nameSpace + "\"><Value>" + std::to_string(value) +
           "</Value></EnumEntry>";
}

TEST_P(PixelFormatHashTableTest, FilledFromTheEntriesInSymbolicOrder)
{
    const PixelTableCase& c = GetParam();
    CDescriptionBuilder builder;
    builder.add(intRegXml("PixelFormatReg", 0))
        .add("<Enumeration Name=\"PixelFormat\">" + c.entries + "<pValue>PixelFormatReg</pValue></Enumeration>");
    StandaloneNodeMap map(builder.xml());
    const GenApi::CEnumerationPtr pPixelFormat = map.node("PixelFormat");
    ASSERT_TRUE(pPixelFormat.IsValid());
    GenApi::gcstring_vector symbolics;
    pPixelFormat->GetSymbolics(symbolics);
    CCapturingLogger log;
    PixelFormatHashTable table;
    // Entries are added in the order of the symbolics. This matters when two share a value,
    // because the first one added stays.
    for (const std::string& symbolic : symbolics)
        AddPixelFormatHashTableEntry(table, c.pixelFormatNamespace, pPixelFormat->GetEntryByName(symbolic), log);
    // Added last, so the case also shows that a null entry logs an error and leaves the earlier
    // entries in place.
    if (c.withNullEntry)
        AddPixelFormatHashTableEntry(table, c.pixelFormatNamespace, nullptr, log);
    // Logs one line for a filled table and none for an empty one, as the case UnknownNamespace
    // expects.
    LogPixelFormatHashTable(table, log);
    std::vector<std::string> names;
    // The key is the value declared by the device; the second half of the entry is the name.
    for (const auto& [value, entry] : table)
        names.push_back(entry.second);
    EXPECT_EQ(names, c.tableNames);
    EXPECT_EQ(log.messagesOfLevel('I'), c.informations);
    EXPECT_EQ(log.messagesOfLevel('E'), c.errors);
}

const std::string kNullEntryError =
    "AddPixelFormatHashTableEntry: ERROR: NULL-pointer as 'pEnumEntry' passed to this function. This might be due to "
    "a value currently set in the device register that has no corresponding enum entry. This might be a BUG in the "
    "devices firmware.\n";

// The log line gives a name alone when the declared value is the PFNC value, and both numbers
// otherwise: Mono8 declared as 0 appears as "declared as 0x0, PFNC value: 0x01080001". With Mono10
// and Mono8 both declared as 7, Mono10 is added first and Mono8 is dropped without an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixelFormatHashTableTest,
    ::testing::Values(
        PixelTableCase{"PFNCValues",
                       entryXml("Mono8", kMono8) + entryXml("Mono10", kMono10),
                       1,
                       {"Mono8", "Mono10"},
                       {"LogPixelFormatHashTable: Current pixel format hash table content: Mono8, Mono10.\n"},
                       {}},
        PixelTableCase{"DeviceNumbering",
                       entryXml("Mono8", 0) + entryXml("Mono10", 1),
                       4,
                       {"Mono8", "Mono10"},
                       {"LogPixelFormatHashTable: Current pixel format hash table content: Mono8(declared as 0x0, PFNC "
                        "value: 0x01080001), Mono10(declared as 0x1, PFNC value: 0x01100003).\n"},
                       {}},
        PixelTableCase{"DuplicateValueKeepsTheFirst",
                       entryXml("Mono10", 7) + entryXml("Mono8", 7),
                       1,
                       {"Mono10"},
                       {"LogPixelFormatHashTable: Current pixel format hash table content: Mono10(declared as 0x7, "
                        "PFNC value: 0x01100003).\n"},
                       {}},
        PixelTableCase{"UnknownNames",
                       entryXml("VendorPacked", 5, "Custom") + entryXml("Mono99", 6) + entryXml("Mono8", kMono8),
                       1,
                       {"Mono8"},
                       {"LogPixelFormatHashTable: Current pixel format hash table content: Mono8.\n"},
                       {"AddPixelFormatHashTableEntry: ERROR: Could not convert pixel format 'Mono99' to a numerical "
                        "value matching the specification.\n"}},
        PixelTableCase{"UnknownNamespace",
                       entryXml("Mono8", kMono8) + entryXml("Mono10", kMono10),
                       2,
                       {},
                       {},
                       {"AddPixelFormatHashTableEntry: ERROR: Could not convert pixel format 'Mono8' to a numerical "
                        "value matching the specification.\n",
                        "AddPixelFormatHashTableEntry: ERROR: Could not convert pixel format 'Mono10' to a numerical "
                        "value matching the specification.\n"}},
        PixelTableCase{"NullEntry",
                       entryXml("Mono8", kMono8),
                       1,
                       {"Mono8"},
                       {"LogPixelFormatHashTable: Current pixel format hash table content: Mono8.\n"},
                       {kNullEntryError},
                       true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Acquisition command call ----

TEST_F(GenTLFuncTest, CommandCallWithoutCommandReturnsInternalErrorSilently)
{
    script(describe());
    TestGenTLFunc& func = build();
    // Removes what the building has logged, so the log has to stay empty through the call itself.
    m_log.clear();
    // A null command is answered with the code alone. In contrast to a failing command, nothing is
    // logged.
    EXPECT_EQ(func.CallAcquisitionCommand(nullptr), -2122);
    EXPECT_TRUE(m_log.messages().empty());
    EXPECT_FALSE(func.HasAnyStreamChannelBuffersInUse());
    EXPECT_FALSE(func.IsAnyStreamChannelGrabbing());
}

struct CommandCase
{
    const char* name;
    std::string commandXml;
    int result;
    // Write attempts the port saw.
    uint64_t writes;
    // Regular expression for the start of the only error line, or null when nothing at all may be
    // logged.
    const char* error;
};

class GenTLFuncCommandTest : public GenTLFuncTest, public ::testing::WithParamInterface<CommandCase>
{
};

TEST_P(GenTLFuncCommandTest, ExecutesOnlyWhatIsWritable)
{
    script(describe());
    TestGenTLFunc& func = build();
    m_log.clear();
    CDescriptionBuilder builder;
    // A constant 0 to which a command can point as its availability. Only the row NotAvailable
    // does so.
    builder.add("<Integer Name=\"Zero\"><Value>0</Value></Integer>").add(GetParam().commandXml);
    StandaloneNodeMap map(builder.xml());
    const GenApi::CCommandPtr pCommand = map.node("Cmd");
    ASSERT_TRUE(pCommand.IsValid());
    EXPECT_EQ(func.CallAcquisitionCommand(pCommand), GetParam().result);
    // Tells a command that was skipped from one that was executed, which the result 0 alone does
    // not.
    EXPECT_EQ(map.port().writeCount(), GetParam().writes);
    if (GetParam().error == nullptr) {
        EXPECT_TRUE(m_log.messages().empty());
    } else {
        ASSERT_EQ(messages('E').size(), 1u);
        EXPECT_TRUE(std::regex_search(messages('E').front(), std::regex(std::string("^") + GetParam().error)))
            << messages('E').front();
        // A failure also has to be stored as the thread's last error, with the code that the call
        // returned.
        EXPECT_EQ(threadLastError().first, GetParam().result);
    }
}

// A command that is read-only or not available is no error: the call returns 0 and writes nothing.
// In the last row the write is tried and refused, so the port counts one attempt although 0x1000
// lies outside the block, and the exception turns into -2122.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenTLFuncCommandTest,
    ::testing::Values(
        CommandCase{"Writable",
                    intRegXml("CmdReg", 0x10) + "<Command Name=\"Cmd\"><pValue>CmdReg</pValue><CommandValue>1"
                                                "</CommandValue></Command>",
                    0, 1, nullptr},
        CommandCase{"ReadOnly",
                    intRegXml("CmdReg", 0x10, "RO") + "<Command Name=\"Cmd\"><pValue>CmdReg</pValue><CommandValue>1"
                                                      "</CommandValue></Command>",
                    0, 0, nullptr},
        CommandCase{"NotAvailable",
                    intRegXml("CmdReg", 0x10) + "<Command Name=\"Cmd\"><pIsAvailable>Zero</pIsAvailable><pValue>"
                                                "CmdReg</pValue><CommandValue>1</CommandValue></Command>",
                    0, 0, nullptr},
        // Behind the memory block: the port refuses with a GenICam exception.
        CommandCase{"GenICamException",
                    intRegXml("CmdReg", 0x1000) + "<Command Name=\"Cmd\"><pValue>CmdReg</pValue><CommandValue>"
                                                  "1</CommandValue></Command>",
                    -2122, 1, R"(CallAcquisitionCommand\([0-9]+\): )"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GenTLFuncTest, CommandRefusedByTheDeviceReturnsTheDriverCode)
{
    script(describe());
    TestGenTLFunc& func = build();
    m_log.clear();
    // Unlike the table above, this goes through the scripted producer, so the refusal arrives as a
    // driver error and not from the memory port.
    client().injectError("GCWritePort", 1, GC_ERR_ACCESS_DENIED, "device locked");
    // The driver's -1005 is converted to the library's own -2140. A failure without such a driver
    // code gives -2122, as in the table above.
    EXPECT_EQ(func.CallAcquisitionCommand(func.GetMandatoryFeatures().m_pAcquisitionStop), -2140);
    ASSERT_EQ(messages('E').size(), 1u);
    // The line break within the raw string is part of the pattern and matches the one that ends
    // the log message. The group captures the text around 'device locked', whose exact form is
    // left open.
    const std::regex expected(
        R"(CallAcquisitionCommand\([0-9]+\): Failed to call 'AcquisitionStop' \((.*device locked.*)\(-1005\), converted error that will be returned: -2140\)\.
)");
    // A named copy is needed because the match keeps iterators into the string it was made from.
    const std::string line = messages('E').front();
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, expected)) << line;
    const auto [code, text] = threadLastError();
    EXPECT_EQ(code, -2140);
    // Built from the captured text, so the stored error has to repeat the logged reason word for
    // word, without the function name in front and the full stop and line break at the end.
    EXPECT_EQ(text, "Failed to call 'AcquisitionStop' (" + match[1].str() +
                        "(-1005), converted error that will be returned: -2140)");
}

// ---- Defective-pixel upload ----

struct UploadCase
{
    const char* name;
    std::vector<int32_t> xs;
    std::vector<int32_t> ys;
    // Number of pairs asked for. It may be larger than the lists, and the shorter list then sets
    // the limit.
    size_t count;
    // The selector's maximum: a number, or a node name.
    std::string selectorMax;
    // Address and value of each write, in order.
    std::vector<std::pair<uint64_t, uint32_t>> writes;
};

class GenTLFuncUploadTest : public GenTLFuncTest, public ::testing::WithParamInterface<UploadCase>
{
};

TEST_P(GenTLFuncUploadTest, WritesThePairsThroughTheSelector)
{
    const UploadCase& c = GetParam();
    // Digits alone become a fixed maximum, anything else a reference to a node: "100" gives a Max
    // element, "zvDefectivePixelOffsetX" a pMax element.
    const std::string maxElement = c.selectorMax.find_first_not_of("0123456789") == std::string::npos
                                       ? "<Max>" + c.selectorMax + "</Max>"
                                       : "<pMax>" + c.selectorMax + "</pMax>";
    script(describe({}, intRegXml("SelectorReg", kSelectorAddress) + intRegXml("OffsetXReg", kOffsetXAddress) +
                            intRegXml("OffsetYReg", kOffsetYAddress) +
                            "<Integer Name=\"zvDefectivePixelSelector\"><pValue>SelectorReg</pValue><Min>0</Min>" +
                            maxElement +
                            "</Integer><Integer Name=\"zvDefectivePixelOffsetX\"><pValue>OffsetXReg</pValue>"
                            "</Integer><Integer Name=\"zvDefectivePixelOffsetY\"><pValue>OffsetYReg</pValue>"
                            "</Integer>"));
    // Writes three values in one block, which counts on the two offset registers following the
    // selector. The selector starts at 5, the value the upload has to put back. The X offset
    // starts at 10, so 5 is a valid selector even where that offset serves as the maximum.
    client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, kSelectorAddress,
                          littleEndian(5) + littleEndian(10) + littleEndian(0));
    TestGenTLFunc& func = build();
    ASSERT_TRUE(func.GetDefectivePixelFeatures()->Selector().IsValid());
    // Writes made while building the object are left out by starting at this index.
    const size_t writesBefore = registerWrites().size();
    func.UploadDefectivePixelList(c.xs, c.ys, c.count);
    std::vector<std::pair<uint64_t, uint32_t>> writes;
    const std::vector<AccessRecord> all = registerWrites();
    for (size_t i = writesBefore; i < all.size(); ++i)
        writes.emplace_back(all[i].number, fromLittleEndian(all[i].bytes));
    EXPECT_EQ(writes, c.writes);
}

constexpr uint64_t kS = kSelectorAddress;
constexpr uint64_t kX = kOffsetXAddress;
constexpr uint64_t kY = kOffsetYAddress;

// Each pair takes three writes, the selector first because it decides which pixel the offsets
// belong to, and the saved 5 is written back at the end. In the second case the X offset ends at
// 3, which is then the maximum, so 5 is out of range and not restored. Its X values also have to
// rise, since each one limits the next selector: 1 allows selector 1, and 2 allows selector 2. A
// count of 5 with three X and two Y values writes two pairs.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenTLFuncUploadTest,
    ::testing::Values(
        UploadCase{"ThreePairs",
                   {11, 12, 13},
                   {21, 22, 23},
                   3,
                   "100",
                   {{kS, 0}, {kX, 11}, {kY, 21}, {kS, 1}, {kX, 12}, {kY, 22}, {kS, 2}, {kX, 13}, {kY, 23}, {kS, 5}}},
        // The maximum follows the X offset, which ends below the saved selector.
        UploadCase{"SavedAboveTheNewMaximum",
                   {1, 2, 3},
                   {7, 8, 9},
                   3,
                   "zvDefectivePixelOffsetX",
                   {{kS, 0}, {kX, 1}, {kY, 7}, {kS, 1}, {kX, 2}, {kY, 8}, {kS, 2}, {kX, 3}, {kY, 9}}},
        UploadCase{"NothingToWrite", {}, {}, 0, "100", {{kS, 5}}},
        UploadCase{"CountBeyondTheLists",
                   {11, 12, 13},
                   {21, 22},
                   5,
                   "100",
                   {{kS, 0}, {kX, 11}, {kY, 21}, {kS, 1}, {kX, 12}, {kY, 22}, {kS, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Pattern match and product models ----

struct PatternCase
{
    const char* name;
    const char* text;
    const char* pattern;
    // 0 for a match and -1 for none, so the result must not be read as a truth value.
    int32_t result;
};

class MatchesPatternTest : public ::testing::TestWithParam<PatternCase>
{
};

TEST_P(MatchesPatternTest, Result)
{
    EXPECT_EQ(MatchesPattern(GetParam().text, GetParam().pattern, '*'), GetParam().result);
}

// A wildcard within the pattern stands for exactly one character: "A*1C*" refuses "AB12C", where
// two would be needed. At the end it accepts any rest, even none, so "ab*" matches "ab" and "abX".
// Without a trailing wildcard the lengths have to agree. Patterns of wildcards alone are pinned
// separately: "**" matches the empty text and "ab", but not "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchesPatternTest,
    ::testing::Values(
        PatternCase{"TailNone", "AB1C", "A*1C*", 0}, PatternCase{"TailLong", "AB1Cxyz", "A*1C*", 0},
        PatternCase{"TailDash", "AB1C-2", "A*1C*", 0}, PatternCase{"InnerWildcardIsOneCharacter", "AB12C", "A*1C*", -1},
        PatternCase{"SameLength", "912", "*12", 0}, PatternCase{"LongerWithoutTrailingWildcard", "9123", "*12", -1},
        PatternCase{"EmptyBoth", "", "", 0}, PatternCase{"WildcardsOnEmpty", "", "**", 0},
        PatternCase{"WildcardsLongerThanText", "a", "**", -1}, PatternCase{"WildcardsAsLongAsText", "ab", "**", 0},
        PatternCase{"EmptyPatternOnText", "a", "", -1}, PatternCase{"PrefixAlone", "ab", "ab*", 0},
        PatternCase{"PrefixAndTail", "abX", "ab*", 0}, PatternCase{"CaseSensitive", "AB", "ab*", -1},
        PatternCase{"PatternLongerThanText", "ab", "abc*", -1}),
    [](const auto& info) { return std::string(info.param.name); });

struct ProductCase
{
    const char* name;
    const char* product;
    // The descriptor expected after the lookup; 0x11000 stands for a product that is not found.
    uint32_t descriptor;
};

class ProductModelTest : public ::testing::TestWithParam<ProductCase>
{
};

TEST_P(ProductModelTest, FirstMatchingRowOfTheLineGivesTheDescriptor)
{
    // The first level is the start of the product name, and the rows below it are patterns for the
    // rest. The order of the rows is part of the test, because the first two overlap.
    const std::vector<ProductModelGroup> table = {
        {"zvPelkan-", {{"AB1*", 0x20020010}, {"AB**", 0x20020020}, {"CD*", 0x20020030}}},
        {"KRV CA-C", {{"1234***-10", 0x20030001}}},
        {"zvArdex3-", {{"*024C", 0x20050001}, {"*024cC", 0x20050002}}}};
    // A value that no row contains, so an untouched descriptor can be told from one that was set.
    uint32_t descriptor = 0x11000;
    const bool isFound = FindSensorDescriptorOfProduct(GetParam().product, table, descriptor);
    EXPECT_EQ(descriptor, GetParam().descriptor);
    // The return value and the descriptor have to agree: true only when the descriptor was
    // replaced.
    EXPECT_EQ(isFound, GetParam().descriptor != 0x11000);
}

// "AB1Q" fits both "AB1*" and "AB**", and the earlier row wins. "CD" fits "CD*" because the
// trailing wildcard accepts an empty rest. "X024cC" passes over "*024C", where the small c does
// not equal the capital one, and takes the second row. The prefix has to stand at the very start
// in the same case, and a prefix without a rest matches no row.
INSTANTIATE_TEST_SUITE_P(Cases, ProductModelTest,
                         ::testing::Values(ProductCase{"EarlierRowWins", "zvPelkan-AB1Q", 0x20020010},
                                           ProductCase{"LaterRow", "zvPelkan-ABQQ", 0x20020020},
                                           ProductCase{"ShortRestWithTrailingWildcard", "zvPelkan-CD", 0x20020030},
                                           ProductCase{"SecondLine", "KRV CA-C1234abc-10", 0x20030001},
                                           ProductCase{"ThirdLineWithLetter", "zvArdex3-X024cC", 0x20050002},
                                           ProductCase{"LowerCase", "zvpelkan-AB1Q", 0x11000},
                                           ProductCase{"PrefixLater", "New zvPelkan-AB1Q", 0x11000},
                                           ProductCase{"PrefixAlone", "zvPelkan-", 0x11000},
                                           ProductCase{"OtherMaker", "Cam 9", 0x11000}),
                         [](const auto& info) { return std::string(info.param.name); });

// The maker's models are not known: no made-up row gives a camera of a product line a sensor.
TEST(ProductModelTable, KnowsTheProductLinesButNoModel)
{
    const std::vector<ProductModelGroup>& table = GetProductModelTable();
    // Fatal, because the loop below indexes the table up to this size.
    ASSERT_EQ(table.size(), 3u);
    const char* const prefixes[] = {"zvPelkan-", "KRV CA-C", "zvArdex3-"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(table[i].prefix, prefixes[i]);
        EXPECT_TRUE(table[i].rows.empty()) << prefixes[i];
    }
    uint32_t descriptor = 0x11000;
    // The prefix is known, but its list of rows is empty. The lookup therefore reports false and
    // leaves the descriptor as it was.
    EXPECT_FALSE(FindSensorDescriptorOfProduct("zvPelkan-G10AB", table, descriptor));
    EXPECT_EQ(descriptor, 0x11000u);
}

} // namespace
} // namespace zv::test

/*
 * Loads small XML camera descriptions into node maps and checks what they read, write and refuse.
 * CDescriptionBuilder assembles the XML or a zip of it, CNodeMapRef or CNodeMapFactory turns it
 * into nodes, and CMemoryPort plays the device, so a test can compare a node's value with the raw
 * bytes behind it. Most feature tests share NodeMapFixture, which fills the port memory, loads the
 * description and connects the port, in that order. The later parts are table driven: each case
 * supplies a broken description, a damaged archive or a lowered limit, and the test expects an
 * exception, in most tables with a matching piece of its text.
 */
#include <genapi/GenApi.h>

#include <genapitest/CDescriptionBuilder.h>
#include <genapitest/CMemoryPort.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <sys/mman.h>

using namespace zv::GenApi;
using zv::GenApi::test::CDescriptionBuilder;
using zv::GenApi::test::CMemoryPort;

namespace {

// Width over a big-endian register at 0x10 with limits 16..1024 in steps of 16, an enumeration, a string, a
// float over a converter, a Boolean, a command and a category.
CDescriptionBuilder cameraDescription()
{
    // Mode, Enable and Start all use ModeRegister at 0x14, so a write through one of them changes
    // what the others read. WidthRegister alone passes true as its last argument, matching the
    // true that the tests give poke and peek for address 0x10.
    CDescriptionBuilder builder;
    builder.intReg("WidthRegister", 0x10, 4, "RW", false, true)
        .integer("Width", "WidthRegister", "<Min>16</Min><Max>1024</Max><Inc>16</Inc><Unit>px</Unit>")
        .intReg("ModeRegister", 0x14, 4)
        .add("<Enumeration Name=\"Mode\"><EnumEntry Name=\"Off\"><Value>0</Value></EnumEntry>"
             "<EnumEntry Name=\"On\"><Value>1</Value></EnumEntry><pValue>ModeRegister</pValue></Enumeration>")
        .add("<StringReg Name=\"Vendor\"><Address>0x20</Address><Length>16</Length><AccessMode>RW</AccessMode>"
             "<pPort>Device</pPort></StringReg>")
        .intReg("ExposureRegister", 0x30, 4)
        .add("<Converter Name=\"ExposureConverter\"><FormulaTo>FROM*10</FormulaTo><FormulaFrom>TO/10</FormulaFrom>"
             "<pValue>ExposureRegister</pValue></Converter>")
        .add("<Float Name=\"Exposure\"><pValue>ExposureConverter</pValue><Min>1</Min><Max>1000</Max></Float>")
        .add("<Boolean Name=\"Enable\"><pValue>ModeRegister</pValue><OnValue>1</OnValue><OffValue>0</OffValue>"
             "</Boolean>")
        .add("<Command Name=\"Start\"><pValue>ModeRegister</pValue><CommandValue>7</CommandValue></Command>")
        .category("Root", "<pFeature>Width</pFeature><pFeature>Mode</pFeature><pFeature>Vendor</pFeature>"
                          "<pFeature>Exposure</pFeature>");
    // Root lists four features and leaves out Enable and Start. ReadsEveryKind checks both the
    // count and the position of Exposure, so a change to this list must be carried over there.
    return builder;
}

class NodeMapFixture : public ::testing::Test
{
protected:
    // Address 0x14 is not filled here. ReadsEveryKind expects Mode to be "Off" and Enable to be
    // false, so the tests rely on fresh port memory reading as zero.
    void SetUp() override
    {
        // 640 lies within 16..1024 and on a step of 16, and it differs from the values the tests
        // write, so a refused write can be recognised by 640 still being there.
        m_port.poke(0x10, 640, 4, true);
        // Copies six characters without a terminator into the 16-byte Vendor register; the zero
        // bytes after them end the string when it is read.
        std::memcpy(m_port.memory().data() + 0x20, "Vexlor", 6);
        m_port.poke(0x30, 500, 4, false);
        m_nodeMap._LoadXMLFromString(cameraDescription().xml());
        m_nodeMap._Connect(&m_port);
    }

    // Declared before the node map so that it is destroyed after it, because the map is given this
    // object's address in SetUp.
    CMemoryPort m_port{0x100};
    CNodeMapRef m_nodeMap;
};

// Every node's name, kind, access mode and value as text.
std::vector<std::string> describe(const CNodeMapRef& nodeMap)
{
    // The lines keep the order in which GetNodes delivers the nodes. Comparing two results
    // therefore also compares node order, not just content.
    NodeList_t nodes;
    nodeMap._GetNodeMap()->GetNodes(nodes);
    std::vector<std::string> lines;
    for (INode* pNode : nodes) {
        std::string line = pNode->GetName() + " " + std::to_string(pNode->GetPrincipalInterfaceType()) + " " +
                           AccessModeName(pNode->GetAccessMode());
        CValuePtr value(pNode);
        // The validity test has to come first, since using an empty pointer throws. Unreadable
        // nodes are skipped because reading their value would throw an access exception; their
        // line then ends with the access mode.
        if (value.IsValid() && IsReadable(pNode->GetAccessMode()))
            line += " " + value->ToString();
        lines.push_back(line);
    }
    return lines;
}

TEST_F(NodeMapFixture, ReadsEveryKind)
{
    EXPECT_EQ(CIntegerPtr(m_nodeMap._GetNode("Width"))->GetValue(), 640);
    EXPECT_EQ(CIntegerPtr(m_nodeMap._GetNode("Width"))->GetUnit(), "px");
    EXPECT_EQ(CEnumerationPtr(m_nodeMap._GetNode("Mode"))->ToString(), "Off");
    EXPECT_EQ(CStringPtr(m_nodeMap._GetNode("Vendor"))->GetValue(), "Vexlor");
    // The register holds 500 and the converter's FormulaFrom is TO/10, which gives 50.
    EXPECT_DOUBLE_EQ(CFloatPtr(m_nodeMap._GetNode("Exposure"))->GetValue(), 50.0);
    EXPECT_FALSE(CBooleanPtr(m_nodeMap._GetNode("Enable"))->GetValue());
    FeatureList_t features;
    CCategoryPtr(m_nodeMap._GetNode("Root"))->GetFeatures(features);
    // Fatal on purpose: features[3] below would be out of range if the list were shorter.
    ASSERT_EQ(features.size(), 4u);
    EXPECT_EQ(features[3]->GetNode()->GetName(), "Exposure");
    // An unknown name yields a null pointer rather than an exception, unlike a lookup through a
    // reference that holds no map.
    EXPECT_EQ(m_nodeMap._GetNode("Missing"), nullptr);
}

TEST_F(NodeMapFixture, WritesThroughEveryKind)
{
    CIntegerPtr(m_nodeMap._GetNode("Width"))->SetValue(320);
    // Peeking with the same byte order as the register proves the order of the bytes written: 320
    // is 0x140, stored as 00 00 01 40.
    EXPECT_EQ(m_port.peek(0x10, 4, true), 320u);
    CEnumerationPtr(m_nodeMap._GetNode("Mode"))->FromString("On");
    EXPECT_EQ(m_port.peek(0x14, 4, false), 1u);
    CStringPtr(m_nodeMap._GetNode("Vendor"))->SetValue("Ab");
    // The shorter string must also clear what is left of "Vexlor". If only two bytes were written,
    // the memory would read "Abxlor".
    EXPECT_EQ(std::memcmp(m_port.memory().data() + 0x20, "Ab\0\0\0\0", 6), 0);
    CFloatPtr(m_nodeMap._GetNode("Exposure"))->SetValue(12.5);
    // Writing goes through FormulaTo, FROM*10, so 12.5 becomes 125.
    EXPECT_EQ(m_port.peek(0x30, 4, false), 125u);
    CCommandPtr start(m_nodeMap._GetNode("Start"));
    start->Execute();
    // The command value 7 replaces the 1 that Mode wrote, as both use the same register.
    EXPECT_EQ(m_port.peek(0x14, 4, false), 7u);
    EXPECT_FALSE(start->IsDone());
    // Plays the device finishing the command. The command counts as running while the register
    // holds 7, and since poke goes around the node map, IsDone has to look at the port again to
    // see the 0.
    m_port.poke(0x14, 0, 4, false);
    EXPECT_TRUE(start->IsDone());
}

TEST_F(NodeMapFixture, ZippedDescriptionGivesTheSameMap)
{
    CNodeMapRef zipped;
    // Kept in a named variable because the map and the factory below are handed only a pointer and
    // a size into it.
    const std::string archive = cameraDescription().zipped();
    zipped._LoadXMLFromZIPData(archive.data(), archive.size());
    zipped._Connect(&m_port);
    EXPECT_EQ(describe(zipped), describe(m_nodeMap));

    CNodeMapRef automatic;
    // No hint about the format is given here, so the zip has to be recognised from its bytes. The
    // resulting map must equal the one loaded from plain XML.
    CNodeMapFactory factory(ContentType_Auto, archive.data(), archive.size());
    automatic._Create(factory);
    automatic._Connect(&m_port);
    EXPECT_EQ(describe(automatic), describe(m_nodeMap));
}

TEST_F(NodeMapFixture, SecondCreationIsRefused)
{
    // SetUp has already loaded a description into this reference, so this is the second load.
    try {
        m_nodeMap._LoadXMLFromString(cameraDescription().xml());
        // FAIL returns from the test body, so this line is reached only if nothing was thrown. The
        // other try blocks in these tests work the same way.
        FAIL() << "created twice";
    } catch (const zv::GenICam::RuntimeException& exception) {
        EXPECT_STREQ(exception.GetDescription(), "Node map already created");
    }
}

TEST(CNodeMapRef, EmptyReferenceIsNotPresent)
{
    // A default-constructed reference holds no map. The lookup, polling and invalidation must each
    // report that with an AccessException instead of following a null pointer.
    CNodeMapRef nodeMap;
    try {
        nodeMap._GetNode("Width");
        FAIL() << "no exception";
    } catch (const zv::GenICam::AccessException& exception) {
        EXPECT_STREQ(exception.GetDescription(), "Feature not present (reference not valid)");
    }
    EXPECT_THROW(nodeMap._Poll(100), zv::GenICam::AccessException);
    EXPECT_THROW(nodeMap._InvalidateNodes(), zv::GenICam::AccessException);
}

TEST(CPointer, EmptyPointerDereferencedThrows)
{
    CIntegerPtr empty;
    EXPECT_FALSE(empty.IsValid());
    try {
        // The exception comes from the arrow operator itself, before GetValue could run on a null
        // interface.
        empty->GetValue();
        FAIL() << "no exception";
    } catch (const zv::GenICam::LogicalErrorException& exception) {
        EXPECT_STREQ(exception.GetDescription(), "NULL pointer dereferenced");
    }
}

TEST_F(NodeMapFixture, PointerOfAnotherInterfaceIsEmpty)
{
    // A smart pointer asks the node for its interface and stays empty if the node lacks it or is
    // null. Callers must therefore check IsValid where the kind is uncertain. A register node such
    // as WidthRegister offers the integer interface directly.
    EXPECT_FALSE(CFloatPtr(m_nodeMap._GetNode("Width")).IsValid());
    EXPECT_FALSE(CIntegerPtr(m_nodeMap._GetNode("Missing")).IsValid());
    EXPECT_TRUE(CIntegerPtr(m_nodeMap._GetNode("WidthRegister")).IsValid());
}

struct RangeCase
{
    // Becomes the suffix of the test name, so it must be unique within the table and use only
    // characters that GoogleTest accepts in names.
    const char* name;
    int64_t value;
    bool isAccepted;
};

class IntegerRange : public NodeMapFixture, public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(IntegerRange, VerifiedWriteKeepsMinMaxAndIncrement)
{
    CIntegerPtr width(m_nodeMap._GetNode("Width"));
    // Clears the counters after setup so that the write count below reflects only the refused
    // SetValue.
    m_port.resetCounts();
    if (GetParam().isAccepted) {
        width->SetValue(GetParam().value);
        EXPECT_EQ(width->GetValue(), GetParam().value);
    } else {
        // A refusal must happen before the port is touched: no write is counted and the 640 from
        // SetUp is still in memory.
        EXPECT_THROW(width->SetValue(GetParam().value), zv::GenICam::OutOfRangeException);
        EXPECT_EQ(m_port.writeCount(), 0u);
        EXPECT_EQ(m_port.peek(0x10, 4, true), 640u);
    }
}

// Each refused value breaks a single rule where possible. 1040, 0 and -16 are multiples of 16 and
// fail only on the limits, while 50 is within the limits but falls between the steps 48 and 64.
INSTANTIATE_TEST_SUITE_P(Cases, IntegerRange,
                         ::testing::Values(RangeCase{"Minimum", 16, true}, RangeCase{"Maximum", 1024, true},
                                           RangeCase{"OnIncrement", 48, true}, RangeCase{"BelowMinimum", 0, false},
                                           RangeCase{"AboveMaximum", 1040, false}, RangeCase{"OffIncrement", 50, false},
                                           RangeCase{"Negative", -16, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeMapFixture, RegisterRefusesAValueItCannotHold)
{
    CIntegerPtr modeRegister(m_nodeMap._GetNode("ModeRegister"));
    // A 4-byte register ends at 4294967295, and 1 << 32 is one more. The int64_t is needed because
    // shifting a 32-bit int by 32 is undefined. The refusal of -1 shows that the register is
    // treated as unsigned.
    EXPECT_THROW(modeRegister->SetValue(int64_t{1} << 32), zv::GenICam::OutOfRangeException);
    EXPECT_THROW(modeRegister->SetValue(-1), zv::GenICam::OutOfRangeException);
    // Vendor has a Length of 16, so 17 characters are one too many; the string is refused, not
    // cut.
    EXPECT_THROW(CStringPtr(m_nodeMap._GetNode("Vendor"))->SetValue(std::string(17, 'x')),
                 zv::GenICam::OutOfRangeException);
}

TEST_F(NodeMapFixture, PortAccessModeLimitsEveryRegister)
{
    // The mode changes after connecting, so the nodes must take the port's current mode into
    // account. The register says RW and the port RO, and the stricter one wins, up through Width,
    // which has no access mode of its own.
    m_port.setAccessMode(RO);
    EXPECT_EQ(m_nodeMap._GetNode("Width")->GetAccessMode(), RO);
    EXPECT_THROW(CIntegerPtr(m_nodeMap._GetNode("Width"))->SetValue(32), zv::GenICam::AccessException);
    m_port.setAccessMode(NA);
    EXPECT_EQ(m_nodeMap._GetNode("Width")->GetAccessMode(), NA);
    EXPECT_THROW(CIntegerPtr(m_nodeMap._GetNode("Width"))->GetValue(), zv::GenICam::AccessException);
}

TEST(CNodeMapRef, UnconnectedPortIsNotAvailable)
{
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(cameraDescription().xml());
    // Loading alone makes the nodes but gives them no device, hence NA. Connecting to a port name
    // that the description lacks returns false and does not throw.
    EXPECT_EQ(nodeMap._GetNode("Width")->GetAccessMode(), NA);
    EXPECT_FALSE(nodeMap._Connect(nullptr, "NoSuchPort"));
}

TEST(CNodeMapRef, UnknownKindLoadsNotImplemented)
{
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(CDescriptionBuilder()
                                   .add("<SmartFeature Name=\"Smart\"><FeatureID>1</FeatureID>"
                                        "</SmartFeature>")
                                   .xml());
    // An element kind the library does not know still becomes a node that can be found by name, so
    // the rest of such a description stays usable. Only its access mode, NI, marks it.
    INode* pNode = nodeMap._GetNode("Smart");
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->GetAccessMode(), NI);
}

TEST(CNodeMapRef, AccessCycleIsDetected)
{
    // A's availability depends on B, whose availability depends on A.
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(CDescriptionBuilder()
                                   .add("<Integer Name=\"A\"><pIsAvailable>B</pIsAvailable><Value>1</Value></Integer>")
                                   .add("<Integer Name=\"B\"><pIsAvailable>A</pIsAvailable><Value>1</Value></Integer>")
                                   .xml());
    // The question goes from A to B and back to A. Meeting A again has to end the search with this
    // special mode instead of recursing further.
    EXPECT_EQ(nodeMap._GetNode("A")->GetAccessMode(), _CycleDetectAccessMode);
}

TEST(CNodeMapRef, ValueCycleThrowsInsteadOfOverflowingTheStack)
{
    CNodeMapRef nodeMap;
    // A takes its value from B and B from A, while B's maximum also comes from A, so both the
    // value and the limit lead into the loop.
    nodeMap._LoadXMLFromString(CDescriptionBuilder()
                                   .add("<Integer Name=\"A\"><pValue>B</pValue></Integer>")
                                   .add("<Integer Name=\"B\"><pMax>A</pMax><pValue>A</pValue></Integer>")
                                   .xml());
    // A value has no neutral answer inside a loop, so reading it throws. The property queries
    // further down return a fallback such as NoCache, an empty unit or an undefined
    // representation.
    EXPECT_THROW(CIntegerPtr(nodeMap._GetNode("A"))->GetValue(), zv::GenICam::GenericException);
    EXPECT_THROW(CIntegerPtr(nodeMap._GetNode("B"))->GetMax(), zv::GenICam::GenericException);
    // The properties found through references end within the cycle too.
    EXPECT_EQ(nodeMap._GetNode("A")->GetAccessMode(), _CycleDetectAccessMode);
    EXPECT_EQ(nodeMap._GetNode("A")->GetCachingMode(), NoCache);
    EXPECT_FALSE(CValuePtr(nodeMap._GetNode("A"))->IsValueCacheValid());
    EXPECT_EQ(CIntegerPtr(nodeMap._GetNode("A"))->GetUnit(), "");
    EXPECT_EQ(CIntegerPtr(nodeMap._GetNode("A"))->GetRepresentation(), _UndefinedRepresentation);
    // Has no expectation of its own: polling must simply return, and an exception escaping from it
    // would fail the test.
    nodeMap._Poll(1000);
}

TEST(CNodeMapRef, AddressWrappingSixtyFourBitsMakesNoPortCall)
{
    CMemoryPort port(0x100);
    CNodeMapRef nodeMap;
    // R's address is 0xFFFFFFFFFFFFFFF0 + 16, which wraps to 0, a valid address in this port. S
    // starts at 0xFFFFFFFFFFFFFFFE, and its third byte would already be at 0. Without an overflow
    // check, R would quietly read the wrong memory.
    nodeMap._LoadXMLFromString(CDescriptionBuilder()
                                   .add("<Integer Name=\"Offset\"><Value>16</Value></Integer>")
                                   .add("<IntReg Name=\"R\"><Address>0xFFFFFFFFFFFFFFF0</Address><pAddress>Offset"
                                        "</pAddress><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device"
                                        "</pPort></IntReg>")
                                   .add("<IntReg Name=\"S\"><Address>0xFFFFFFFFFFFFFFFE</Address><Length>4</Length>"
                                        "<AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>")
                                   .xml());
    nodeMap._Connect(&port);
    EXPECT_THROW(CIntegerPtr(nodeMap._GetNode("R"))->GetValue(), zv::GenICam::GenericException);
    EXPECT_THROW(CIntegerPtr(nodeMap._GetNode("S"))->SetValue(1), zv::GenICam::GenericException);
    // Proves that the exceptions came from the address calculation and not from the port rejecting
    // an address.
    EXPECT_EQ(port.readCount() + port.writeCount(), 0u);
}

TEST(CNodeMapRef, IndexedRegisterMovesWithItsIndex)
{
    CMemoryPort port(0x100);
    port.poke(0x40, 11, 4, false);
    port.poke(0x48, 22, 4, false);
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(CDescriptionBuilder()
                                   .add("<Integer Name=\"Selector\"><Value>0</Value><Min>0</Min><Max>1</Max></Integer>")
                                   .intReg("R", 0x40, 4, "RW", false, false, "<pIndex Offset=\"8\">Selector</pIndex>")
                                   .xml());
    nodeMap._Connect(&port);
    CIntegerPtr value(nodeMap._GetNode("R"));
    EXPECT_EQ(value->GetValue(), 11);
    // The register address is 0x40 + 8 * Selector, so index 0 reads the 11 at 0x40 and index 1 the
    // 22 at 0x48. The same pointer is used before and after, so the address must be worked out
    // anew.
    CIntegerPtr(nodeMap._GetNode("Selector"))->SetValue(1);
    EXPECT_EQ(value->GetValue(), 22);
}

struct RefusalCase
{
    const char* name;
    // The complete XML to load, not an explanation of the case.
    std::string description;
    // Parts of the exception's description.
    const char* node;
    const char* fault;
};

class DescriptionRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

// The text may hold several sibling elements, which the cases on duplicate names and on a wrong
// port kind use.
std::string withNode(const std::string& node)
{
    return CDescriptionBuilder().add(node).xml();
}

std::string deeplyNested()
{
    // All 70 groups are closed properly, so the depth is the only thing wrong and the
    // well-formedness check cannot trigger instead.
    std::string text = "<RegisterDescription>";
    for (int index = 0; index < 70; ++index)
        text += "<Group>";
    for (int index = 0; index < 70; ++index)
        text += "</Group>";
    return text + "</RegisterDescription>";
}

TEST_P(DescriptionRefusal, ThrowsNamingNodeAndFault)
{
    CNodeMapRef nodeMap;
    try {
        nodeMap._LoadXMLFromString(GetParam().description);
        FAIL() << "loaded";
    } catch (const zv::GenICam::GenericException& exception) {
        const std::string description = exception.GetDescription();
        // Matching parts rather than the full text leaves the wording free to change, but the
        // message must still name the node and the fault.
        EXPECT_NE(description.find(GetParam().node), std::string::npos) << description;
        EXPECT_NE(description.find(GetParam().fault), std::string::npos) << description;
    }
    // A failed load must leave the reference without a map, not with a half-built one.
    EXPECT_FALSE(nodeMap._IsValid());
}

// Faults of the whole document are reported under "Description", faults of one node under its
// quoted name, and a node without a name under its element. Entries of an enumeration get a
// composed name: entry X of E is 'EnumEntry_E_X'. For the bit cases, a Length of 2 gives bits 0 to
// 15, so an MSB of 16 is just outside.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionRefusal,
    ::testing::Values(
        RefusalCase{"DocumentType",
                    "<?xml version=\"1.0\"?><!DOCTYPE RegisterDescription [<!ENTITY x \"y\">]>"
                    "<RegisterDescription/>",
                    "Description", "document type"},
        RefusalCase{"NotWellFormed", "<RegisterDescription><Integer Name=\"A\">", "Description", "well-formed"},
        RefusalCase{"WrongRoot", "<Camera/>", "Description", "root element"},
        RefusalCase{"NestedTooDeeply", deeplyNested(), "Description", "nested deeper"},
        RefusalCase{"MissingReference", withNode("<Integer Name=\"A\"><pValue>Nowhere</pValue></Integer>"), "'A'",
                    "'Nowhere' does not exist"},
        RefusalCase{"NoValue", withNode("<Integer Name=\"A\"><Min>0</Min></Integer>"), "'A'", "neither Value"},
        RefusalCase{"MalformedNumber", withNode("<Integer Name=\"A\"><Value>12abc</Value></Integer>"), "'A'",
                    "no number"},
        RefusalCase{"DefinedTwice",
                    withNode("<Integer Name=\"A\"><Value>1</Value></Integer><Integer Name=\"A\"><Value>2</Value>"
                             "</Integer>"),
                    "'A'", "defined twice"},
        RefusalCase{"WithoutName", withNode("<Integer><Value>1</Value></Integer>"), "<Integer>", "without Name"},
        RefusalCase{"RegisterLengthZero",
                    withNode("<IntReg Name=\"R\"><Address>0</Address><Length>0</Length><pPort>Device</pPort>"
                             "</IntReg>"),
                    "'R'", "length 0"},
        RefusalCase{"IntRegLongerThanEight",
                    withNode("<IntReg Name=\"R\"><Address>0</Address><Length>9</Length><pPort>Device</pPort>"
                             "</IntReg>"),
                    "'R'", "outside 1..8"},
        RefusalCase{"RegisterOverTheLengthLimit",
                    withNode("<Register Name=\"R\"><Address>0</Address><Length>0x7FFFFFFF</Length><pPort>Device"
                             "</pPort></Register>"),
                    "'R'", "length"},
        RefusalCase{"BitOutsideTheRegister",
                    withNode("<MaskedIntReg Name=\"R\"><Address>0</Address><Length>2</Length><pPort>Device</pPort>"
                             "<LSB>3</LSB><MSB>16</MSB></MaskedIntReg>"),
                    "'R'", "outside the 16-bit register"},
        RefusalCase{"BitsInTheWrongOrder",
                    withNode("<MaskedIntReg Name=\"R\"><Address>0</Address><Length>2</Length><pPort>Device</pPort>"
                             "<LSB>5</LSB><MSB>3</MSB></MaskedIntReg>"),
                    "'R'", "wrong order"},
        RefusalCase{"PortIsNoPort",
                    withNode("<Integer Name=\"P\"><Value>0</Value></Integer><IntReg Name=\"R\"><Address>0</Address>"
                             "<Length>4</Length><pPort>P</pPort></IntReg>"),
                    "'R'", "is no Port"},
        RefusalCase{"UnknownVariable", withNode("<IntSwissKnife Name=\"K\"><Formula>X+1</Formula></IntSwissKnife>"),
                    "'K'", "unknown variable 'X'"},
        RefusalCase{"FormulaSyntax", withNode("<SwissKnife Name=\"K\"><Formula>1+*2</Formula></SwissKnife>"), "'K'",
                    "unexpected"},
        RefusalCase{"EnumEntryWithoutValue",
                    withNode("<Enumeration Name=\"E\"><EnumEntry Name=\"X\"/><Value>0</Value></Enumeration>"),
                    "'EnumEntry_E_X'", "has no Value"}),
    [](const auto& info) { return std::string(info.param.name); });

// Offsets of the sizes and CRC in a zip's local header ("PK\3\4") and central header ("PK\1\2").
constexpr size_t kLocalCrcOffset = 14;
// These offsets point to the unpacked size. The packed size in the four bytes before it is left
// alone, so the compressed data can still be located.
constexpr size_t kLocalSizeOffset = 22;
constexpr size_t kCentralCrcOffset = 16;
constexpr size_t kCentralSizeOffset = 24;

// Zip fields are little-endian, so the lowest byte goes first: 0x12345678 is stored as 78 56 34
// 12. Four bytes from the offset on must lie within the archive.
void patch32(std::string& archive, size_t at, uint32_t value)
{
    for (int index = 0; index < 4; ++index)
        archive[at + index] = static_cast<char>(value >> (8 * index));
}

uint32_t read32(const std::string& archive, size_t at)
{
    uint32_t value = 0;
    // The inner cast to uint8_t matters where char is signed: a byte of 0xFF would otherwise widen
    // to 0xFFFFFFFF and overwrite the higher bytes of the result.
    for (int index = 0; index < 4; ++index)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(archive[at + index])) << (8 * index);
    return value;
}

struct ZipCase
{
    const char* name;
    // Changes the archive in place and may also shorten or replace it.
    std::function<void(std::string&)> damage;
};

class ZippedRefusal : public ::testing::TestWithParam<ZipCase>
{
};

TEST_P(ZippedRefusal, RefusesTheArchive)
{
    std::string archive = cameraDescription().zipped();
    // Works on a fresh archive for each case, so no damage carries over to the next.
    GetParam().damage(archive);
    CNodeMapRef nodeMap;
    EXPECT_THROW(nodeMap._LoadXMLFromZIPData(archive.data(), archive.size()), zv::GenICam::GenericException);
    EXPECT_FALSE(nodeMap._IsValid());
}

// Cutting the archive in half removes its end, where a zip keeps its directory. The last case is
// an intact archive whose only entry is not XML.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZippedRefusal,
    ::testing::Values(ZipCase{"WrongCrc",
                              [](std::string& archive) {
                                  // Both headers get the same wrong CRC. They still agree with
                                  // each other, so only a comparison with the unpacked data can
                                  // find the fault.
                                  const size_t central = archive.find("PK\1\2");
                                  const uint32_t crc = read32(archive, kLocalCrcOffset) ^ 1;
                                  patch32(archive, kLocalCrcOffset, crc);
                                  patch32(archive, central + kCentralCrcOffset, crc);
                              }},
                      ZipCase{"DeclaresMoreThanItHolds",
                              [](std::string& archive) {
                                  const size_t central = archive.find("PK\1\2");
                                  // Declares 100 bytes more than the data unpacks to, again
                                  // equally in both headers.
                                  const uint32_t size = read32(archive, kLocalSizeOffset) + 100;
                                  patch32(archive, kLocalSizeOffset, size);
                                  patch32(archive, central + kCentralSizeOffset, size);
                              }},
                      ZipCase{"Truncated", [](std::string& archive) { archive.resize(archive.size() / 2); }},
                      ZipCase{"NoXmlEntry",
                              [](std::string& archive) { archive = CDescriptionBuilder::zip("readme.txt", "x"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CNodeMapFactory, RefusesADescriptionOverTheSizeLimit)
{
    // Untouched anonymous pages: the size is refused before a byte is read.
    const size_t size = DescriptionLimits::kMaxDescriptionBytes + 1;
    void* pData = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pData, MAP_FAILED);
    // The constructor itself must throw, without waiting for CreateNodeMap. EXPECT_THROW lets the
    // test go on after a failure, so the mapping is released either way.
    EXPECT_THROW(CNodeMapFactory(ContentType_Xml, pData, size), zv::GenICam::GenericException);
    munmap(pData, size);
}

TEST(CNodeMapFactory, RefusesAnArchiveDeclaringMoreThanTheSizeLimit)
{
    std::string archive = cameraDescription().zipped();
    const uint32_t declared = static_cast<uint32_t>(DescriptionLimits::kMaxDescriptionBytes + 1);
    // Only the declared size is raised, by one byte over the limit, while the packed data stays
    // small. The refusal therefore shows that the declared size is checked, and the message tells
    // it apart from a size mismatch.
    patch32(archive, kLocalSizeOffset, declared);
    patch32(archive, archive.find("PK\1\2") + kCentralSizeOffset, declared);
    CNodeMapRef nodeMap;
    try {
        nodeMap._LoadXMLFromZIPData(archive.data(), archive.size());
        FAIL() << "loaded";
    } catch (const zv::GenICam::GenericException& exception) {
        EXPECT_NE(std::string(exception.GetDescription()).find("over the limit"), std::string::npos)
            << exception.GetDescription();
    }
}

struct LimitCase
{
    const char* name;
    // Lowers one field and leaves the others at their defaults, so no other limit gets in the way.
    std::function<void(DescriptionLimits&)> lower;
    std::string description;
    const char* fault;
};

// One category listing itself 20 times.
std::string categoryOfManyFeatures()
{
    std::string features;
    // The category refers to itself, so each reference resolves and the number of elements is the
    // only thing to object to.
    for (int index = 0; index < 20; ++index)
        features += "<pFeature>C</pFeature>";
    return withNode("<Category Name=\"C\">" + features + "</Category>");
}

class LoweredLimit : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(LoweredLimit, RefusesWhatExceedsIt)
{
    DescriptionLimits limits;
    GetParam().lower(limits);
    const std::string& description = GetParam().description;
    // Built outside the try block: these limits must be enforced by CreateNodeMap, and a throw
    // from the constructor would fail the test. Automatic detection lets one test body take both
    // XML and zip cases.
    CNodeMapFactory factory(ContentType_Auto, description.data(), description.size(), limits);
    try {
        factory.CreateNodeMap();
        FAIL() << "loaded";
    } catch (const zv::GenICam::GenericException& exception) {
        EXPECT_NE(std::string(exception.GetDescription()).find(GetParam().fault), std::string::npos)
            << exception.GetDescription();
    }
}

// The camera description has eleven named nodes even without counting enumeration entries, so a
// limit of 10 is exceeded. Its Vendor register is 16 bytes long against a limit of 8, and FROM*10
// has 7 characters against 4. The category case has 20 references, over the 16 elements that go
// with a node limit of 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoweredLimit,
    ::testing::Values(LimitCase{"NodeCount", [](DescriptionLimits& limits) { limits.maxNodeCount = 10; },
                                cameraDescription().xml(), "more than 10 nodes"},
                      // One node of many elements: nodes are counted as they are read.
                      LimitCase{"ElementCount", [](DescriptionLimits& limits) { limits.maxNodeCount = 1; },
                                categoryOfManyFeatures(), "more than 16 elements"},
                      LimitCase{"UnpackedSize", [](DescriptionLimits& limits) { limits.maxDescriptionBytes = 1500; },
                                cameraDescription().zipped(), "over the limit of 1500"},
                      LimitCase{"RegisterLength", [](DescriptionLimits& limits) { limits.maxRegisterLengthBytes = 8; },
                                cameraDescription().xml(), "length 16 outside 1..8"},
                      LimitCase{"FormulaLength", [](DescriptionLimits& limits) { limits.maxFormulaLength = 4; },
                                cameraDescription().xml(), "formula longer than 4"},
                      LimitCase{"FormulaDepth", [](DescriptionLimits& limits) { limits.maxFormulaDepth = 1; },
                                withNode("<IntSwissKnife Name=\"K\"><Formula>(1)</Formula></IntSwissKnife>"),
                                "nested too deeply"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Hand-made descriptions read by our node map and by aravis (arv_gc_new) over the fake camera's free memory.
#include "aravisPeer.h"

#include <genapitest/CDescriptionBuilder.h>

#include <gtest/gtest.h>

#include <cstdio>

using namespace zv::GenApi;
using zv::GenApi::test::aravisAccessText;
using zv::GenApi::test::CAravisDevicePort;
using zv::GenApi::test::CDescriptionBuilder;
using zv::GenApi::test::CFakeDevice;
using zv::GenApi::test::takeError;

namespace {

// Far above the fake camera's registers.
constexpr uint64_t kFreeMemory = 0x8000;

// The property of a node that a case compares. Inc goes with integer nodes and Symbolics with
// enumerations; the float branches below handle Value, Min and Max.
enum class Query
{
    Value,
    Min,
    Max,
    Inc,
    Access,
    Symbolics
};

// A number stored in device memory before the engines read it. The length may be 8 bytes at most,
// the size of the array it is laid out in. The value 0xFFFE in 2 bytes is stored as FF FE in
// big-endian order and as FE FF otherwise.
struct Poke
{
    uint64_t address;
    uint64_t value;
    int length;
    bool isBigEndian;
};

// One description, the memory it is read over and a question about one of its nodes. Answers are
// compared as text, so an access mode, a number and a list of symbolics fit the same field.
struct EdgeCase
{
    const char* name;
    std::string nodes;
    // Some cases also store a value where a wrong address would land. For an index of 2 without an
    // offset, the 4 byte register lies at 0x8000 + 2 * 4 = 0x8008, which holds 0x55, thus 85. The
    // 0x77 at 0x8002 would turn up if the index counted bytes.
    std::vector<Poke> pokes;
    const char* feature;
    Query query;
    // Worked out by hand and not taken from either engine. For A/2*2 with A = 57, integer division
    // gives 28 and the result is 56; 57 would mean that the division had kept its fraction.
    const char* expected;
    // aravis's answer where it differs from ours (nullptr: the same).
    const char* aravisExpected{nullptr};
};

// Gives the XML of one register node. The defaults describe a 4 byte unsigned little-endian
// IntReg. extra is inserted as it is before the closing tag, for elements such as LSB and MSB or
// pIndex.
std::string reg(const char* name, uint64_t address, int length = 4, const char* extra = "",
                const char* order = "LittleEndian", const char* sign = "Unsigned", const char* kind = "IntReg")
{
    // snprintf cuts the text at 511 characters, which would lose the closing tag, so extra has to
    // stay short.
    char text[512];
    std::snprintf(text, sizeof(text),
                  "<%s Name=\"%s\"><Address>0x%llx</Address><Length>%d</Length><AccessMode>RW</AccessMode>"
                  "<pPort>Device</pPort><Sign>%s</Sign><Endianess>%s</Endianess>%s</%s>",
                  kind, name, static_cast<unsigned long long>(address), length, sign, order, extra, kind);
    return text;
}

// The IntConverter C over the signed register at kFreeMemory.
std::string intConverter(const char* formulaFrom, const char* formulaTo)
{
    // Reading C evaluates FormulaFrom with the value of R as TO; writing C evaluates FormulaTo
    // with the new value as FROM. With 0.1*TO and 57 in R, C is 5.7 cut to 5; with -57 it is -5,
    // as the cut goes towards zero. Rounding down would give -6.
    return reg("R", kFreeMemory, 4, "", "LittleEndian", "Signed") + "<IntConverter Name=\"C\"><FormulaTo>" +
           formulaTo + "</FormulaTo><FormulaFrom>" + formulaFrom + "</FormulaFrom><pValue>R</pValue></IntConverter>";
}

// TO*100 over an Integer without limits.
std::string unboundedTimes100()
{
    // Without limits of its own, U spans the 64-bit range, so TO*100 leaves that range at both
    // ends. This is what the two saturation cases need. In the other direction, 20000 written to C
    // arrives in U as 200.
    return "<Integer Name=\"U\"><Value>0</Value></Integer><IntConverter Name=\"C\"><FormulaTo>FROM/100</FormulaTo>"
           "<FormulaFrom>TO*100</FormulaFrom><pValue>U</pValue></IntConverter>";
}

// LN(TO) over the signed register at kFreeMemory.
std::string logarithm()
{
    // The limits of C come from those of R. At the upper end, 2147483647, LN gives about
    // 21.4875626. The lower end is negative, where LN has no real value.
    return reg("R", kFreeMemory, 4, "", "LittleEndian", "Signed") +
           "<Converter Name=\"C\"><FormulaTo>EXP(FROM)</FormulaTo><FormulaFrom>LN(TO)</FormulaFrom>"
           "<pValue>R</pValue></Converter>";
}

std::string number(double value)
{
    char text[64];
    // Ten significant digits hide differences in the last bits of a double but keep small integers
    // exact: 101 stays "101", while the largest 64-bit integer becomes "9.223372037e+18".
    std::snprintf(text, sizeof(text), "%.10g", value);
    return text;
}

// Asks our node for the property and gives it as text in the same form as aravisAnswer, so that
// both can be held against one expected string.
std::string ourAnswer(INode* pNode, Query query)
{
    // The access mode is answered before anything is read from the node: a node that is NA or NI
    // has no value to ask for.
    if (query == Query::Access)
        return AccessModeName(pNode->GetAccessMode());
    if (query == Query::Symbolics) {
        gcstring_vector symbolics;
        CEnumerationPtr(pNode)->GetSymbolics(symbolics);
        std::string joined;
        // The comma goes before each symbolic but the first, which gives "A,C" for two entries.
        for (const std::string& symbolic : symbolics)
            joined += (joined.empty() ? "" : ",") + symbolic;
        return joined;
    }
    // Float is tried first; a node without that interface is asked as an integer.
    if (CFloatPtr floatNode = pNode; floatNode.IsValid()) {
        return number(query == Query::Value ? floatNode->GetValue()
                                            : (query == Query::Min ? floatNode->GetMin() : floatNode->GetMax()));
    }
    CIntegerPtr integer = pNode;
    switch (query) {
    case Query::Min:
        // A double is exact for integers up to 2^53 and rounds beyond. The ten digits printed by
        // number do not show that.
        return number(static_cast<double>(integer->GetMin()));
    case Query::Max:
        return number(static_cast<double>(integer->GetMax()));
    case Query::Inc:
        return number(static_cast<double>(integer->GetInc()));
    default:
        return number(static_cast<double>(integer->GetValue()));
    }
}

// The counterpart of ourAnswer for an aravis node. It must use the same separators and number
// format, or equal answers would compare as different.
std::string aravisAnswer(ArvGcNode* pNode, Query query)
{
    GError* pError = nullptr;
    std::string answer;
    if (query == Query::Access)
        return aravisAccessText(ARV_GC_FEATURE_NODE(pNode));
    if (query == Query::Symbolics) {
        guint count = 0;
        const char** pSymbolics =
            arv_gc_enumeration_dup_available_string_values(ARV_GC_ENUMERATION(pNode), &count, &pError);
        for (guint index = 0; index < count; ++index)
            answer += (answer.empty() ? "" : ",") + std::string(pSymbolics[index]);
        // Frees just the array. The strings belong to aravis and have been copied into answer by
        // now.
        g_free(pSymbolics);
    } else if (ARV_IS_GC_FLOAT(pNode) && !ARV_IS_GC_INTEGER(pNode)) {
        // Reached by nodes that are floats and not integers as well. A node offering both
        // interfaces goes to the integer branch below.
        ArvGcFloat* pFloat = ARV_GC_FLOAT(pNode);
        answer = number(query == Query::Value ? arv_gc_float_get_value(pFloat, &pError)
                                              : (query == Query::Min ? arv_gc_float_get_min(pFloat, &pError)
                                                                     : arv_gc_float_get_max(pFloat, &pError)));
    } else {
        ArvGcInteger* pInteger = ARV_GC_INTEGER(pNode);
        gint64 value = 0;
        switch (query) {
        case Query::Min:
            value = arv_gc_integer_get_min(pInteger, &pError);
            break;
        case Query::Max:
            value = arv_gc_integer_get_max(pInteger, &pError);
            break;
        case Query::Inc:
            value = arv_gc_integer_get_inc(pInteger, &pError);
            break;
        default:
            value = arv_gc_integer_get_value(pInteger, &pError);
            break;
        }
        answer = number(static_cast<double>(value));
    }
    // An error becomes part of the answer, so the comparison fails with aravis's own message.
    // Without this, a failed read could pass for the value 0.
    if (pError != nullptr)
        return "error: " + takeError(pError);
    return answer;
}

// Among the cases are bit fields, where the byte order decides how bits are counted. Little-endian
// counts from the lowest bit: 0x129 shifted right by 3 and masked with 7 gives 5. Big-endian
// counts from the highest: bits 3 to 5 of a 4 byte register are bits 28 to 26 of its number, so 5
// is stored as 5 << 26. Likewise Bit 7 is 0x80 in one order and 1 << 24 in the other.
class AravisEdgeCase : public ::testing::TestWithParam<EdgeCase>
{
};

TEST_P(AravisEdgeCase, BothEnginesAgree)
{
    const EdgeCase& edge = GetParam();
    CFakeDevice fake;
    if (fake.device() == nullptr)
        GTEST_SKIP() << "aravis cannot create its fake device";
    CAravisDevicePort port(fake.device());
    // The memory is filled before either node map exists, so neither can have kept an older value.
    for (const Poke& poke : edge.pokes) {
        uint8_t bytes[8] = {};
        // Byte 0 takes the highest byte of the value in big-endian order and the lowest otherwise.
        // For 0x00AB1234 in 4 little-endian bytes this stores 34 12 AB 00.
        for (int index = 0; index < poke.length; ++index)
            bytes[index] =
                static_cast<uint8_t>(poke.value >> ((poke.isBigEndian ? poke.length - 1 - index : index) * 8));
        port.Write(bytes, static_cast<int64_t>(poke.address), poke.length);
    }
    // Both engines are given this one text, so a difference in their answers cannot come from the
    // description.
    const std::string xml = CDescriptionBuilder().add(edge.nodes).xml();

    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(xml);
    nodeMap._Connect(&port);
    INode* pOurs = nodeMap._GetNode(edge.feature);
    ASSERT_NE(pOurs, nullptr);
    // EXPECT and not ASSERT: aravis is still asked after a wrong answer of ours, which shows
    // whether both disagree with the expected text.
    EXPECT_EQ(ourAnswer(pOurs, edge.query), edge.expected);

    ArvGc* pGc = arv_gc_new(fake.device(), xml.data(), xml.size());
    ASSERT_NE(pGc, nullptr);
    ArvGcNode* pTheirs = arv_gc_get_node(pGc, edge.feature);
    ASSERT_NE(pTheirs, nullptr);
    // Where the engines are known to differ, aravis has its own expected text. For 0.1*A+0.25*A
    // with A = 57 the sum is 19.95, which we cut to 19 while aravis is expected to give 0. For the
    // logarithm's minimum we answer with the lowest double, as that end is open, and aravis with
    // 21.4875626.
    EXPECT_EQ(aravisAnswer(pTheirs, edge.query), edge.aravisExpected != nullptr ? edge.aravisExpected : edge.expected);
    g_object_unref(pGc);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, AravisEdgeCase, ::testing::Values(
    EdgeCase{"SignedShortLittleEndian", reg("S", kFreeMemory, 2, "", "LittleEndian", "Signed"),
             {{kFreeMemory, 0xFFFE, 2, false}}, "S", Query::Value, "-2"},
    EdgeCase{"SignedShortBigEndian", reg("S", kFreeMemory, 2, "", "BigEndian", "Signed"),
             {{kFreeMemory, 0xFFFE, 2, true}}, "S", Query::Value, "-2"},
    EdgeCase{"MaskedBits3To5LittleEndian", reg("M", kFreeMemory, 4, "<LSB>3</LSB><MSB>5</MSB>", "LittleEndian",
                                                "Unsigned", "MaskedIntReg"),
             {{kFreeMemory, 0x28 | 0x101, 4, false}}, "M", Query::Value, "5"},
    EdgeCase{"MaskedBits3To5BigEndian", reg("M", kFreeMemory, 4, "<LSB>5</LSB><MSB>3</MSB>", "BigEndian",
                                             "Unsigned", "MaskedIntReg"),
             {{kFreeMemory, (5u << 26) | 1u, 4, true}}, "M", Query::Value, "5"},
    EdgeCase{"MaskedFieldMaximum", reg("M", kFreeMemory, 4, "<LSB>3</LSB><MSB>5</MSB>", "LittleEndian",
                                        "Unsigned", "MaskedIntReg"),
             {}, "M", Query::Max, "7"},
    EdgeCase{"StructEntryBitLittleEndian",
             "<StructReg Comment=\"S\"><Address>0x8000</Address><Length>4</Length><AccessMode>RW</AccessMode>"
             "<pPort>Device</pPort><Endianess>LittleEndian</Endianess>"
             "<StructEntry Name=\"B\"><Bit>7</Bit></StructEntry></StructReg>",
             {{kFreeMemory, 0x80, 4, false}}, "B", Query::Value, "1"},
    EdgeCase{"StructEntryBitBigEndian",
             "<StructReg Comment=\"S\"><Address>0x8000</Address><Length>4</Length><AccessMode>RW</AccessMode>"
             "<pPort>Device</pPort><Endianess>BigEndian</Endianess>"
             "<StructEntry Name=\"B\"><Bit>7</Bit></StructEntry></StructReg>",
             {{kFreeMemory, 1u << 24, 4, true}}, "B", Query::Value, "1"},
    EdgeCase{"FloatRegDoubleBigEndian", reg("F", kFreeMemory, 8, "", "BigEndian", "Unsigned", "FloatReg"),
             {{kFreeMemory, 0x4004000000000000ull, 8, true}}, "F", Query::Value, "2.5"},
    EdgeCase{"FloatRegSingleLittleEndian", reg("F", kFreeMemory, 4, "", "LittleEndian", "Unsigned", "FloatReg"),
             {{kFreeMemory, 0xC0200000u, 4, false}}, "F", Query::Value, "-2.5"},
    EdgeCase{"IntConverter",
             reg("R", kFreeMemory) + "<IntConverter Name=\"C\"><FormulaTo>FROM/4</FormulaTo>"
             "<FormulaFrom>TO*4+1</FormulaFrom><pValue>R</pValue></IntConverter>",
             {{kFreeMemory, 25, 4, false}}, "C", Query::Value, "101"},
    EdgeCase{"ShiftAndMask",
             reg("A", kFreeMemory) + "<IntSwissKnife Name=\"K\"><pVariable Name=\"A\">A</pVariable>"
             "<Formula>(A&gt;&gt;16)&amp;0xFF</Formula></IntSwissKnife>",
             {{kFreeMemory, 0x00AB1234, 4, false}}, "K", Query::Value, "171"},
    EdgeCase{"ConditionalDifference",
             reg("A", kFreeMemory) + reg("B", kFreeMemory + 4) +
             "<IntSwissKnife Name=\"K\"><pVariable Name=\"A\">A</pVariable><pVariable Name=\"B\">B</pVariable>"
             "<Formula>A&gt;B ? A-B : B-A</Formula></IntSwissKnife>",
             {{kFreeMemory, 3, 4, false}, {kFreeMemory + 4, 10, 4, false}}, "K", Query::Value, "7"},
    EdgeCase{"Modulo",
             reg("A", kFreeMemory) + "<IntSwissKnife Name=\"K\"><pVariable Name=\"A\">A</pVariable>"
             "<Formula>A%7</Formula></IntSwissKnife>",
             {{kFreeMemory, 100, 4, false}}, "K", Query::Value, "2"},
    EdgeCase{"ConverterFunctions",
             reg("R", kFreeMemory) + "<Converter Name=\"C\"><FormulaTo>FROM</FormulaTo>"
             "<FormulaFrom>TRUNC(SQRT(TO) + LN(TO))</FormulaFrom><pValue>R</pValue></Converter>",
             {{kFreeMemory, 100, 4, false}}, "C", Query::Value, "14"},
    EdgeCase{"PointerMinimum",
             reg("R", kFreeMemory) + reg("Lo", kFreeMemory + 4) +
             "<Integer Name=\"I\"><pValue>R</pValue><pMin>Lo</pMin></Integer>",
             {{kFreeMemory + 4, 10, 4, false}}, "I", Query::Min, "10"},
    EdgeCase{"PointerMaximum",
             reg("R", kFreeMemory) + reg("Hi", kFreeMemory + 4) +
             "<Integer Name=\"I\"><pValue>R</pValue><pMax>Hi</pMax></Integer>",
             {{kFreeMemory + 4, 90, 4, false}}, "I", Query::Max, "90"},
    EdgeCase{"PointerIncrement",
             reg("R", kFreeMemory) + reg("Step", kFreeMemory + 4) +
             "<Integer Name=\"I\"><pValue>R</pValue><pInc>Step</pInc></Integer>",
             {{kFreeMemory + 4, 5, 4, false}}, "I", Query::Inc, "5"},
    EdgeCase{"NotAvailable",
             reg("R", kFreeMemory) + reg("Switch", kFreeMemory + 4) +
             "<Integer Name=\"I\"><pIsAvailable>Switch</pIsAvailable><pValue>R</pValue></Integer>",
             {{kFreeMemory + 4, 0, 4, false}}, "I", Query::Access, "NA"},
    EdgeCase{"Locked",
             reg("R", kFreeMemory) + reg("Switch", kFreeMemory + 4) +
             "<Integer Name=\"I\"><pIsLocked>Switch</pIsLocked><pValue>R</pValue></Integer>",
             {{kFreeMemory + 4, 1, 4, false}}, "I", Query::Access, "RO"},
    EdgeCase{"NotImplemented",
             reg("R", kFreeMemory) + reg("Switch", kFreeMemory + 4) +
             "<Integer Name=\"I\"><pIsImplemented>Switch</pIsImplemented><pValue>R</pValue></Integer>",
             {{kFreeMemory + 4, 0, 4, false}}, "I", Query::Access, "NI"},
    EdgeCase{"ImposedReadOnly",
             reg("R", kFreeMemory) +
             "<Integer Name=\"I\"><ImposedAccessMode>RO</ImposedAccessMode><pValue>R</pValue></Integer>",
             {}, "I", Query::Access, "RO"},
    EdgeCase{"EntryNotImplemented",
             reg("R", kFreeMemory) + reg("Switch", kFreeMemory + 4) +
             "<Enumeration Name=\"E\"><EnumEntry Name=\"A\"><Value>0</Value></EnumEntry>"
             "<EnumEntry Name=\"B\"><pIsImplemented>Switch</pIsImplemented><Value>1</Value></EnumEntry>"
             "<EnumEntry Name=\"C\"><Value>2</Value></EnumEntry><pValue>R</pValue></Enumeration>",
             {{kFreeMemory + 4, 0, 4, false}}, "E", Query::Symbolics, "A,C"},
    EdgeCase{"IndexWithoutOffsetStepsByTheLength",
             reg("R", kFreeMemory, 4, "<pIndex>Index</pIndex>") + "<Integer Name=\"Index\"><Value>2</Value></Integer>",
             {{kFreeMemory + 2, 0x77, 4, false}, {kFreeMemory + 8, 0x55, 4, false}}, "R", Query::Value, "85"},
    // Integer formulas: a fractional literal keeps its value; the result is truncated towards zero.
    EdgeCase{"IntConverterFractionalLiteral", intConverter("0.1*TO", "FROM*10"),
             {{kFreeMemory, 57, 4, false}}, "C", Query::Value, "5"},
    EdgeCase{"IntConverterNegativeFractionalLiteral", intConverter("0.1*TO", "FROM*10"),
             {{kFreeMemory, static_cast<uint32_t>(-57), 4, false}}, "C", Query::Value, "-5"},
    EdgeCase{"IntSwissKnifeFractionalLiteral",
             reg("R", kFreeMemory, 4, "", "LittleEndian", "Signed") +
             "<IntSwissKnife Name=\"K\"><pVariable Name=\"A\">R</pVariable><Formula>0.1*A+0.25*A</Formula>"
             "</IntSwissKnife>",
             {{kFreeMemory, 57, 4, false}}, "K", Query::Value, "19", "0"},
    EdgeCase{"IntegerDivisionStaysInteger",
             reg("R", kFreeMemory) + "<IntSwissKnife Name=\"K\"><pVariable Name=\"A\">R</pVariable>"
             "<Formula>A/2*2</Formula></IntSwissKnife>",
             {{kFreeMemory, 57, 4, false}}, "K", Query::Value, "56"},
    // Limits of a conversion saturate at 64 bits instead of wrapping.
    EdgeCase{"IntConverterMinimumSaturates", unboundedTimes100(), {}, "C", Query::Min, "-9.223372037e+18"},
    EdgeCase{"IntConverterMaximumSaturates", unboundedTimes100(), {}, "C", Query::Max, "9.223372037e+18"},
    // LN is NaN at the negative end of a signed register: that end bounds nothing.
    EdgeCase{"ConverterNaNMinimumIsOpen", logarithm(), {{kFreeMemory, 100, 4, false}}, "C", Query::Min,
             "-1.797693135e+308", "21.4875626"},
    EdgeCase{"ConverterMaximumBesideANaNEnd", logarithm(), {{kFreeMemory, 100, 4, false}}, "C", Query::Max,
             "21.4875626"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct ConvertedWriteCase
{
    // Used as the end of the test name, so it must be unique among the cases.
    const char* name;
    std::string nodes;
    // The converter that is written, not the node whose value is checked.
    const char* feature;
    // Held as a double for both kinds of node and cast to int64_t for an integer one, so an
    // integer case should give a whole number.
    double value;
    // The integer node behind the converter. Its value shows what FormulaTo has made of the
    // written number.
    const char* target;
    int64_t expected;
};

// Runs a write in the direction opposite to the edge cases above: those read through FormulaFrom,
// these go through FormulaTo to the node behind.
class AravisConvertedWrite : public ::testing::TestWithParam<ConvertedWriteCase>
{
};

// A write inside the converted limits reaches pValue through FormulaTo in both engines.
TEST_P(AravisConvertedWrite, ReachesTheConvertedNode)
{
    const ConvertedWriteCase& write = GetParam();
    CFakeDevice fake;
    if (fake.device() == nullptr)
        GTEST_SKIP() << "aravis cannot create its fake device";
    CAravisDevicePort port(fake.device());
    const std::string xml = CDescriptionBuilder().add(write.nodes).xml();
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(xml);
    nodeMap._Connect(&port);
    // The setter depends on the interface the converter offers: the Converter takes the double as
    // it is, the IntConverter an int64_t.
    if (CFloatPtr floatNode = nodeMap._GetNode(write.feature); floatNode.IsValid())
        floatNode->SetValue(write.value);
    else
        CIntegerPtr(nodeMap._GetNode(write.feature))->SetValue(static_cast<int64_t>(write.value));
    // Reads the target itself and not the converter. Reading the converter would apply FormulaFrom
    // again, and two matching mistakes could cancel out.
    EXPECT_EQ(CIntegerPtr(nodeMap._GetNode(write.target))->GetValue(), write.expected);

    // The same write is repeated through aravis, with a node map of its own built from the same
    // text.
    ArvGc* pGc = arv_gc_new(fake.device(), xml.data(), xml.size());
    ASSERT_NE(pGc, nullptr);
    GError* pError = nullptr;
    ArvGcNode* pTheirs = arv_gc_get_node(pGc, write.feature);
    // The same order of preference as in aravisAnswer: the float setter is used if the node is not
    // an integer as well.
    if (ARV_IS_GC_FLOAT(pTheirs) && !ARV_IS_GC_INTEGER(pTheirs))
        arv_gc_float_set_value(ARV_GC_FLOAT(pTheirs), write.value, &pError);
    else
        arv_gc_integer_set_value(ARV_GC_INTEGER(pTheirs), static_cast<int64_t>(write.value), &pError);
    EXPECT_EQ(pError, nullptr) << takeError(pError);
    // pError is still null if the write succeeded, so it can be passed on to this read, and its
    // text is printed if the comparison fails.
    EXPECT_EQ(arv_gc_integer_get_value(ARV_GC_INTEGER(arv_gc_get_node(pGc, write.target)), &pError), write.expected)
        << takeError(pError);
    g_object_unref(pGc);
}

INSTANTIATE_TEST_SUITE_P(Cases, AravisConvertedWrite,
                         ::testing::Values(ConvertedWriteCase{"UnboundedTimes100", unboundedTimes100(), "C", 20000, "U", 200},
                                           ConvertedWriteCase{"LogarithmOfSignedRegister", logarithm(), "C", 2.0, "R", 7}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

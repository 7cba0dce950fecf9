/*
 * Checks how enumerations reach the generated header, from the text of a single enum block up to
 * what is recorded in the fixture's collection. The first tests call the writers directly with
 * entry vectors. The later ones build properties with translation dictionaries or load a node map
 * and let the library read the entries. A recorded enumeration leaves a block under its feature
 * name and a macro line, and the type names returned for members have to match the typedefs in
 * those blocks, or a member would name an undeclared type.
 */
#include "gentlcodegen/enumerationCode.h"

#include "codegenFixture.h"
#include "genapitest/CDescriptionBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace zv::test;
using zv::GenApi::test::CDescriptionBuilder;

// Spells out what the collection tests get from the layout namespace GenICam and the device
// namespace in kTestDeviceNamespace. If one of those changes, this text has to follow.
constexpr const char* kEnumTestNamespace = "Vexlor::acquire::GenICam::Riruvur_TestCam_1";

// Calls the body writer without the header, so the text starts with the line break after the
// opening brace. The entries are taken by value, which lets a test pass a braced list and gives
// the writer a vector of its own.
template <typename T> std::string enumBody(std::vector<std::pair<std::string, T>> entries, const char* pSuffix)
{
    std::string text;
    zv::WriteEnumBody(text, entries, "Mode", pSuffix, kEnumTestNamespace);
    return text;
}

// The enumerator lines of a body.
template <typename T> std::string enumerators(std::vector<std::pair<std::string, T>> entries, const char* pSuffix)
{
    const std::string text = enumBody(std::move(entries), pSuffix);
    // If the closing brace were missing, find() would return npos and the whole text would be
    // compared, which makes the failure visible.
    return text.substr(0, text.find("\n};"));
}

// On and Auto share the value 1, so their texts decide and Auto is written first although it was
// added last. The header ends with the opening brace and the body continues from there, so both
// calls have to append to the same string in this order.
TEST(WriteEnumBlock, WritesTheWholeBlockOfA32BitDictionary)
{
    std::string text;
    zv::WriteEnumHeader(text, "Mode");
    std::vector<zv::TranslationEntryI> entries = {{"Off", 0}, {"On", 1}, {"Auto", 1}};
    zv::WriteEnumBody(text, entries, "Mode", "I", kEnumTestNamespace);
    EXPECT_EQ(text, "//-----------------------------------------------------------------------------\n"
                    "enum TMode\n"
                    "//-----------------------------------------------------------------------------\n"
                    "{\n\tMode_Off = 0,\n\tMode_Auto = 1,\n\tMode_On = 1\n};\n\n"
                    "/// \\brief Defines a property for values defined by "
                    "<b>Vexlor::acquire::GenICam::Riruvur_TestCam_1::TMode</b>.\n"
                    "typedef EnumPropertyI<TMode> PropertyIMode;\n");
}

// The suffix appears twice, in the template EnumPropertyI64 and in the typedef's name. It is
// passed separately from the entries, so the caller has to choose the one that fits their value
// type.
TEST(WriteEnumBlock, WritesThe64BitTypedef)
{
    std::string text;
    std::vector<zv::TranslationEntryI64> entries = {{"Continuous", 2}};
    zv::WriteEnumBody(text, entries, "AcquisitionMode", "I64", kEnumTestNamespace);
    EXPECT_NE(text.find("\n\tAcquisitionMode_Continuous = 2\n};"), std::string::npos) << text;
    EXPECT_NE(text.find("typedef EnumPropertyI64<TAcquisitionMode> PropertyI64AcquisitionMode;\n"), std::string::npos);
}

// A stream prints six significant digits by default and switches to an exponent for larger
// numbers, so 1000000.0 becomes 1e+06. This covers the writer alone.
TEST(WriteEnumBlock, WritesDoublesAsTheStreamDoes)
{
    EXPECT_EQ(enumBody<double>({{"Fast", 1000000.0}, {"Half", 0.5}}, "F"),
              "\n\tMode_Half = 0.5,\n\tMode_Fast = 1e+06\n};\n\n/// \\brief Defines a property for values defined by "
              "<b>Vexlor::acquire::GenICam::Riruvur_TestCam_1::TMode</b>.\ntypedef EnumPropertyF<TMode> "
              "PropertyFMode;\n");
}

TEST(WriteEnumBlock, SortsNegativeValuesFirst)
{
    // The 32-bit minimum needs no special form, because the literal 2147483648 takes a wider type
    // before the minus sign is applied.
    EXPECT_EQ(enumerators<int32_t>({{"B", 0}, {"A", -5}, {"C", std::numeric_limits<int32_t>::min()}}, "I"),
              "\n\tMode_C = -2147483648,\n\tMode_A = -5,\n\tMode_B = 0");
    // The smallest 64-bit value has no literal; it is written as an expression of the same value.
    EXPECT_EQ(
        enumerators<int64_t>({{"B", 1}, {"A", -(int64_t(1) << 40)}, {"M", std::numeric_limits<int64_t>::min()}}, "I64"),
        "\n\tMode_M = -9223372036854775807 - 1,\n\tMode_A = -1099511627776,\n\tMode_B = 1");
}

// A dash becomes an underscore, so 12-bit turns into 12_bit and the real 12_bit, which has the
// higher value, gets _2. Blank and dot are dropped, which makes abc of "a b.c". A leading digit
// needs no padding, because the enumerator begins with PixelSize_.
TEST(WriteEnumBlock, MakesEntryTextsEnumerators)
{
    std::string text;
    std::vector<zv::TranslationEntryI> entries = {{"12-bit", 0}, {"12_bit", 1}, {"a b.c", 2}, {"local", 3}};
    zv::WriteEnumBody(text, entries, "PixelSize", "I", kEnumTestNamespace);
    EXPECT_EQ(text.substr(0, text.find("\n};")),
              "\n\tPixelSize_12_bit = 0,\n\tPixelSize_12_bit_2 = 1,\n\tPixelSize_abc = 2,\n\tPixelSize_local = 3");
    // A name and an entry text may join to a keyword.
    text.clear();
    entries = {{"local", 0}};
    zv::WriteEnumBody(text, entries, "thread", "I", kEnumTestNamespace);
    EXPECT_NE(text.find("\n\tthread_local_ = 0\n"), std::string::npos) << text;
}

// The writer accepts an empty list and closes the brace directly after the opening one. The
// functions that record into a collection leave such enumerations out instead.
TEST(WriteEnumBlock, WritesNoEntriesForAnEmptyList)
{
    std::string text;
    zv::WriteEnumHeader(text, "Mode");
    std::vector<zv::TranslationEntryI64> entries;
    zv::WriteEnumBody(text, entries, "Mode", "I64", kEnumTestNamespace);
    EXPECT_NE(text.find("{\n};\n\n"), std::string::npos);
}

// The text counts only when the values are equal, and a text sorts before a longer one that starts
// with it, as Ab before Abc. An entry must not come before its equal, since sorting needs a strict
// order.
TEST(CompareTranslationEntries, OrdersByValueThenText)
{
    EXPECT_TRUE(zv::CompareTranslationEntries(zv::TranslationEntryI{"Z", -1}, zv::TranslationEntryI{"A", 0}));
    EXPECT_TRUE(zv::CompareTranslationEntries(zv::TranslationEntryI{"Ab", 1}, zv::TranslationEntryI{"Abc", 1}));
    EXPECT_FALSE(zv::CompareTranslationEntries(zv::TranslationEntryI{"A", 1}, zv::TranslationEntryI{"A", 1}));
    // Byte order: a byte above 0x7F sorts after 'z'.
    EXPECT_TRUE(zv::CompareTranslationEntries(zv::TranslationEntryI64{"z", 1}, zv::TranslationEntryI64{"\xc3", 1}));
    // A NaN orders after every number, so that sorting stays well defined.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(zv::CompareTranslationEntries(zv::TranslationEntryF{"A", 1e300}, zv::TranslationEntryF{"B", nan}));
    EXPECT_FALSE(zv::CompareTranslationEntries(zv::TranslationEntryF{"B", nan}, zv::TranslationEntryF{"A", 0}));
}

// New properties go into the list held in m_hList. A test can replace that list to use the same
// property name a second time.
class DictionaryEnumeration : public CodegenTest
{
protected:
    // Translation values are passed as 64-bit integers whatever the property's type. For a double
    // they are its bit pattern, so the entry 0 of a double property stands for 0.0.
    HOBJ property(const std::string& name, int type, const std::vector<std::pair<std::string, int64_t>>& dictionary)
    {
        const HOBJ hProp = addFeature(m_hList, name, type);
        for (const auto& [text, value] : dictionary)
            tc::addTranslation(hProp, text.c_str(), value);
        return hProp;
    }
    void SetUp() override
    {
        // The base class creates the driver, which root() needs to add a list, so it has to run
        // first.
        CodegenTest::SetUp();
        m_hList = root("Features");
    }
    HOBJ m_hList = INVALID_ID;
};

TEST_F(DictionaryEnumeration, ReadsTheTranslationTableOfEachType)
{
    const HOBJ hInt = property("Mode", tc::kTypeInt32, {{"Off", 0}, {"On", 1}});
    // The stale entry has to disappear: a successful read replaces the content of the vector and
    // does not append to it.
    std::vector<zv::TranslationEntryI> ints = {{"stale", 9}};
    zv::CComponentAccessor(hInt).getTranslationTable(ints);
    EXPECT_EQ(ints, (std::vector<zv::TranslationEntryI>{{"Off", 0}, {"On", 1}}));

    // 1 << 40 does not fit into 32 bits, so a value cut down on its way through the table would be
    // noticed.
    const HOBJ hInt64 = property("Big", tc::kTypeInt64, {{"Huge", int64_t(1) << 40}});
    std::vector<zv::TranslationEntryI64> int64s;
    zv::CComponentAccessor(hInt64).getTranslationTable(int64s);
    EXPECT_EQ(int64s, (std::vector<zv::TranslationEntryI64>{{"Huge", int64_t(1) << 40}}));

    const HOBJ hDouble = addFeature(m_hList, "Rate", tc::kTypeDouble);
    double half = 0.5;
    int64_t bits = 0;
    // Copies the bits of the double unchanged. A plain conversion to an integer would turn 0.5
    // into 0.
    std::memcpy(&bits, &half, sizeof(bits));
    tc::addTranslation(hDouble, "Half", bits);
    std::vector<zv::TranslationEntryF> doubles;
    zv::CComponentAccessor(hDouble).getTranslationTable(doubles);
    EXPECT_EQ(doubles, (std::vector<zv::TranslationEntryF>{{"Half", 0.5}}));
}

// A failed read must not touch the caller's vector. An implementation that cleared it before
// reading the table would lose the entry "kept".
TEST_F(DictionaryEnumeration, LeavesTheEntriesAloneWhenTheTableCannotBeRead)
{
    std::vector<zv::TranslationEntryI> entries = {{"kept", 1}};
    EXPECT_THROW(zv::CComponentAccessor(INVALID_ID).getTranslationTable(entries), zv::Ezv);
    EXPECT_EQ(entries, (std::vector<zv::TranslationEntryI>{{"kept", 1}}));
}

// Five properties are offered and two are recorded. Rate and Ptr are refused for their value type,
// and Empty because it has no entries.
TEST_F(DictionaryEnumeration, RecordsIntegerDictionariesOnly)
{
    zv::WriteDictionaryEnumerationCode(m_generator, property("Mode", tc::kTypeInt32, {{"On", 1}, {"Off", 0}}), "Mode",
                                       m_collection);
    zv::WriteDictionaryEnumerationCode(m_generator, property("Big", tc::kTypeInt64, {{"X", 3}}), "Big", m_collection);
    // A fraction cannot be an enumerator: a double dictionary would make a header that does not compile.
    zv::WriteDictionaryEnumerationCode(m_generator, property("Rate", tc::kTypeDouble, {{"One", 0}}), "Rate",
                                       m_collection);
    zv::WriteDictionaryEnumerationCode(m_generator, property("Ptr", tc::kTypePointer, {{"Null", 0}}), "Ptr",
                                       m_collection);
    zv::WriteDictionaryEnumerationCode(m_generator, property("Empty", tc::kTypeInt32, {}), "Empty", m_collection);

    ASSERT_EQ(m_collection.enumBlocks.size(), 2u);
    // The dictionary was filled with On before Off; the block is in order of value.
    EXPECT_NE(m_collection.enumBlocks.at("Mode").find("{\n\tMode_Off = 0,\n\tMode_On = 1\n};"), std::string::npos);
    EXPECT_NE(m_collection.enumBlocks.at("Big").find("typedef EnumPropertyI64<TBig> PropertyI64Big;"),
              std::string::npos);
    // Macro lines keep the order of the calls, whereas the blocks are found by feature name.
    EXPECT_EQ(m_collection.bindingMacros,
              (std::vector<std::string>{"PYTHON_OR_JAVA_ONLY( ENUM_PROPERTY( PropertyIMode, EnumPropertyI, TMode, "
                                        "Vexlor::acquire::GenICam::Riruvur_TestCam_1:: ) )",
                                        "PYTHON_OR_JAVA_ONLY( ENUM_PROPERTY( PropertyI64Big, EnumPropertyI64, TBig, "
                                        "Vexlor::acquire::GenICam::Riruvur_TestCam_1:: ) )"}));
}

// Two lists can hold a property of the same name. The first block stays and the entry B of the
// second is dropped, since a second enum TMode in the same namespace would be a redefinition. The
// macro line is appended again, so callers have to expect duplicates there.
TEST_F(DictionaryEnumeration, KeepsTheFirstBlockButEveryMacroLine)
{
    zv::WriteDictionaryEnumerationCode(m_generator, property("Mode", tc::kTypeInt32, {{"A", 0}}), "Mode", m_collection);
    m_hList = root("Other");
    zv::WriteDictionaryEnumerationCode(m_generator, property("Mode", tc::kTypeInt32, {{"B", 0}}), "Mode", m_collection);
    ASSERT_EQ(m_collection.enumBlocks.size(), 1u);
    EXPECT_NE(m_collection.enumBlocks.at("Mode").find("Mode_A = 0"), std::string::npos);
    ASSERT_EQ(m_collection.bindingMacros.size(), 2u);
    EXPECT_EQ(m_collection.bindingMacros[0], m_collection.bindingMacros[1]);
}

// Pairs a value type, with or without a dictionary, with the expected member type. The property is
// called Mode in each case, so that name at the end of the type marks an enumeration type.
struct ComponentTypeCase
{
    const char* name;
    int valueType;
    bool withDictionary;
    const char* typeName;
};

// Uses WithParamInterface because CodegenTest already brings the test base class, and
// TestWithParam would add a second one.
class ComponentTypeName : public CodegenTest, public ::testing::WithParamInterface<ComponentTypeCase>
{
};

TEST_P(ComponentTypeName, NamesTheMemberType)
{
    const HOBJ hProp = addFeature(root("Features"), "Mode", GetParam().valueType);
    // The entry has to be there before the type name is asked for, because the name depends on the
    // dictionary.
    if (GetParam().withDictionary)
        tc::addTranslation(hProp, "Zero", 0);
    EXPECT_EQ(zv::GetComponentTypeName(hProp), GetParam().typeName);
}

// Only the two integer types take the feature's name into the type. Double and pointer properties
// keep the plain type even with a dictionary, in step with WriteDictionaryEnumerationCode, which
// records no typedef for them.
INSTANTIATE_TEST_SUITE_P(Cases, ComponentTypeName,
                         ::testing::Values(ComponentTypeCase{"Int", tc::kTypeInt32, false, "PropertyI"},
                                           ComponentTypeCase{"IntDict", tc::kTypeInt32, true, "PropertyIMode"},
                                           ComponentTypeCase{"Int64", tc::kTypeInt64, false, "PropertyI64"},
                                           ComponentTypeCase{"Int64Dict", tc::kTypeInt64, true, "PropertyI64Mode"},
                                           ComponentTypeCase{"Double", tc::kTypeDouble, false, "PropertyF"},
                                           ComponentTypeCase{"DoubleDict", tc::kTypeDouble, true, "PropertyF"},
                                           ComponentTypeCase{"PointerDict", tc::kTypePointer, true, "PropertyPtr"},
                                           ComponentTypeCase{"String", tc::kTypeString, false, "PropertyS"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A list and a method get fixed type names without the name of the feature. ComponentList is
// returned here although the class collector makes no member for a sub-list.
TEST_F(CodegenTest, NamesListsAndMethods)
{
    const HOBJ hList = root("Features");
    EXPECT_EQ(zv::GetComponentTypeName(addFeatureList(hList, "Sub")), "ComponentList");
    EXPECT_EQ(zv::GetComponentTypeName(addFeatureMethod(hList, "Start@i")), "Method");
}

// Loads one description with the different kinds of node that the type names tell apart, so each
// test can pick its node by name.
class GenICamEnumeration : public CodegenTest
{
protected:
    void SetUp() override
    {
        CodegenTest::SetUp();
        // The entries of Mode are listed as 1, -3, 0, so their order in the description differs
        // from the order by value. Neg also refers to Never for its availability.
        loadNodeMap(CDescriptionBuilder()
                        .intReg("ModeReg", 0x100, 4)
                        .add("<Enumeration Name=\"Mode\"><ToolTip>Mode</ToolTip>"
                             "<EnumEntry Name=\"On\"><Value>1</Value></EnumEntry>"
                             "<EnumEntry Name=\"Neg\"><Value>-3</Value>"
                             "<pIsAvailable>Never</pIsAvailable></EnumEntry>"
                             "<EnumEntry Name=\"Off\"><Value>0</Value></EnumEntry>"
                             "<pValue>ModeReg</pValue></Enumeration>")
                        .integer("Never", "NeverReg")
                        .intReg("NeverReg", 0x200, 4)
                        .add("<Boolean Name=\"Flag\"><pValue>ModeReg</pValue></Boolean>")
                        .add("<Command Name=\"Go\"><pValue>ModeReg</pValue><CommandValue>1</CommandValue></Command>")
                        .add("<Float Name=\"Rate\"><Value>1.5</Value></Float>")
                        .add("<StringReg Name=\"Text\"><Address>0x300</Address><Length>8</Length>"
                             "<AccessMode>RO</AccessMode><pPort>Device</pPort></StringReg>")
                        .add("<Register Name=\"Blob\"><Address>0x400</Address><Length>8</Length>"
                             "<AccessMode>RO</AccessMode><pPort>Device</pPort></Register>")
                        .category("Root", "<pFeature>Mode</pFeature>")
                        .xml());
    }
};

// Neg is tied to another node by pIsAvailable and is written all the same. If such entries could
// be left out, the header would depend on the state of the device at the moment of generation.
TEST_F(GenICamEnumeration, RecordsEveryEntryWhateverItsAvailability)
{
    zv::WriteGenICamEnumerationCode(m_generator, node("Mode"), "Mode", m_collection);
    ASSERT_EQ(m_collection.enumBlocks.count("Mode"), 1u);
    EXPECT_NE(m_collection.enumBlocks.at("Mode").find("{\n\tMode_Neg = -3,\n\tMode_Off = 0,\n\tMode_On = 1\n};"),
              std::string::npos)
        << m_collection.enumBlocks.at("Mode");
    // An enumeration node gets the 64-bit typedef even though the register behind it is only four
    // bytes long.
    EXPECT_NE(m_collection.enumBlocks.at("Mode").find("typedef EnumPropertyI64<TMode> PropertyI64Mode;"),
              std::string::npos);
    ASSERT_EQ(m_collection.bindingMacros.size(), 1u);
    EXPECT_EQ(m_collection.bindingMacros[0], "PYTHON_OR_JAVA_ONLY( ENUM_PROPERTY( PropertyI64Mode, EnumPropertyI64, "
                                             "TMode, Vexlor::acquire::GenICam::Riruvur_TestCam_1:: ) )");
}

// A Boolean has no entries to read, so the function takes only the name and writes 0 and 1 as
// entry texts. Its typedef is the 32-bit PropertyIFlag, unlike that of an enumeration node, and
// GetNodeTypeName has to return the same name for the member.
TEST_F(GenICamEnumeration, RecordsABooleanAsZeroAndOne)
{
    zv::WriteBooleanEnumerationCode(m_generator, "Flag", m_collection);
    EXPECT_NE(m_collection.enumBlocks.at("Flag").find("{\n\tFlag_0 = 0,\n\tFlag_1 = 1\n};"), std::string::npos);
    EXPECT_NE(m_collection.enumBlocks.at("Flag").find("typedef EnumPropertyI<TFlag> PropertyIFlag;"),
              std::string::npos);
}

// A raw register such as Blob is treated like a string. A category, an enumeration entry, a port
// and a null pointer have no member type and give UNKNOWN-DATA_TYPE. That text is not a valid C++
// type name, so it must not reach a generated member.
TEST_F(GenICamEnumeration, NamesTheMemberTypeOfEachNodeKind)
{
    EXPECT_EQ(zv::GetNodeTypeName(node("ModeReg")), "PropertyI64");
    EXPECT_EQ(zv::GetNodeTypeName(node("Flag")), "PropertyIFlag");
    EXPECT_EQ(zv::GetNodeTypeName(node("Go")), "Method");
    EXPECT_EQ(zv::GetNodeTypeName(node("Rate")), "PropertyF");
    EXPECT_EQ(zv::GetNodeTypeName(node("Text")), "PropertyS");
    EXPECT_EQ(zv::GetNodeTypeName(node("Blob")), "PropertyS");
    EXPECT_EQ(zv::GetNodeTypeName(node("Mode")), "PropertyI64Mode");
    EXPECT_EQ(zv::GetNodeTypeName(node("Root")), "UNKNOWN-DATA_TYPE");
    // The node of an entry is found under a name joined from the enumeration's and the entry's own
    // names.
    EXPECT_EQ(zv::GetNodeTypeName(node("EnumEntry_Mode_On")), "UNKNOWN-DATA_TYPE");
    EXPECT_EQ(zv::GetNodeTypeName(node("Device")), "UNKNOWN-DATA_TYPE");
    EXPECT_EQ(zv::GetNodeTypeName(nullptr), "UNKNOWN-DATA_TYPE");
}

} // namespace

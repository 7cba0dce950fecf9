// Components as grid text and back, on a real tree: the simulated camera's setting with the fixture's properties.
#include "componentText.h"

#include "ConvertedString.h"
#include "signatureLetters.h"
#include "valueTextForms.h"
#include "vexlorTestEnvironment.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;
using vexlortest::addMethod;
using vexlortest::addProperty;
using vexlortest::kReadWrite;

int doNothing(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return 0;
}

struct MACFromTextCase
{
    const char* name;
    const char* text;
    int64_t value;
};
class MACAddressFromText : public ::testing::TestWithParam<MACFromTextCase>
{
};

TEST_P(MACAddressFromText, TakesSixTwoDigitGroupsElseZero)
{
    EXPECT_EQ(MACAddressFromString(wxString::FromUTF8(GetParam().text)), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MACAddressFromText,
    ::testing::Values(MACFromTextCase{"SixGroups", "02:1A:2B:3C:4D:5E", 0x021A2B3C4D5E},
                      MACFromTextCase{"LowerCase", "02:1a:2b:3c:4d:5e", 0x021A2B3C4D5E},
                      MACFromTextCase{"LeadingColons", "::02:1A:2B:3C:4D:5E", 0x021A2B3C4D5E},
                      MACFromTextCase{"DoubledAndTrailingColons", "02::1A:2B:3C:4D:5E:", 0x021A2B3C4D5E},
                      MACFromTextCase{"TopBitsSet", "ff:ff:ff:ff:ff:ff", 0xFFFFFFFFFFFF},
                      MACFromTextCase{"OneDigitGroup", "2:1A:2B:3C:4D:5E", 0},
                      MACFromTextCase{"ThreeDigitGroup", "002:1A:2B:3C:4D:5E", 0},
                      MACFromTextCase{"FiveGroups", "02:1A:2B:3C:4D", 0},
                      MACFromTextCase{"SevenGroups", "02:1A:2B:3C:4D:5E:6F", 0},
                      MACFromTextCase{"NonHexDigit", "02:1A:2B:3C:4D:5G", 0},
                      MACFromTextCase{"SignInGroup", "02:1A:2B:3C:4D:-5", 0},
                      MACFromTextCase{"Blanks", "02 1A 2B 3C 4D 5E", 0},
                      MACFromTextCase{"NonAscii", "02:1A:2B:3C:4D:\xc3\xa9", 0}, MACFromTextCase{"Empty", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MACAddressToText, GivesLowerCaseBytesOfBits47To0)
{
    EXPECT_EQ(MACAddressToString(0x021A2B3C4D5E), "02:1a:2b:3c:4d:5e");
    EXPECT_EQ(MACAddressToString(static_cast<int64_t>(0xABCD021A2B3C4D5EULL)), "02:1a:2b:3c:4d:5e");
    EXPECT_EQ(MACAddressToString(0), "00:00:00:00:00:00");
    EXPECT_EQ(MACAddressFromString(MACAddressToString(0x00A0B0C0D0E0)), 0x00A0B0C0D0E0);
}

struct IPv4TextCase
{
    const char* name;
    std::string text;
    bool isParsed;
    uint32_t address;
};
class IPv4AddressFromText : public ::testing::TestWithParam<IPv4TextCase>
{
};

TEST_P(IPv4AddressFromText, ParsesDottedQuadsOnly)
{
    uint32_t address = 0x12345678;
    EXPECT_EQ(IPv4AddressFromString(GetParam().text, address), GetParam().isParsed);
    EXPECT_EQ(address, GetParam().isParsed ? GetParam().address : 0x12345678u);
}

INSTANTIATE_TEST_SUITE_P(Cases, IPv4AddressFromText,
                         ::testing::Values(IPv4TextCase{"FourParts", "192.168.0.1", true, 0xC0A80001},
                                           IPv4TextCase{"Broadcast", "255.255.255.255", true, 0xFFFFFFFF},
                                           IPv4TextCase{"ThreeParts", "192.168.1", false, 0},
                                           IPv4TextCase{"PartAbove255", "1.2.3.256", false, 0},
                                           IPv4TextCase{"TrailingText", "1.2.3.4x", false, 0},
                                           IPv4TextCase{"LeadingBlank", " 1.2.3.4", false, 0},
                                           // A zero byte must not cut the text to a valid address.
                                           IPv4TextCase{"EmbeddedZero", std::string("1.2.3.4\0junk", 12), false, 0},
                                           IPv4TextCase{"Empty", "", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BooleanText, OnlyTheExactWordTrueIsTrue)
{
    EXPECT_TRUE(isBooleanTrueText("True"));
    for (const char* pText : {"true", "TRUE", "True ", "1", "", "Tru"})
        EXPECT_FALSE(isBooleanTrueText(pText)) << pText;
    EXPECT_EQ(booleanText(0), "False");
    EXPECT_EQ(booleanText(-7), "True");
}

TEST(SignatureLetters, NameTheCTypesAndConversions)
{
    const struct
    {
        int letter;
        const char* type;
        const char* format;
    } rows[] = {{'i', "int", "%d"},   {'I', "int64", "%lld"}, {'f', "float", "%f"}, {'s', "char*", "%s"},
                {'p', "void*", "%p"}, {'v', "void", ""},      {'x', "", ""},        {0, "", ""}};
    for (const auto& row : rows) {
        EXPECT_EQ(charToType(row.letter), row.type) << row.letter;
        EXPECT_EQ(charToFormat(row.letter), row.format) << row.letter;
    }
}

// Puts the C library's character locale back when the test ends.
class ScopedCharacterLocale
{
public:
    explicit ScopedCharacterLocale(const char* pLocale) : m_previous(std::setlocale(LC_CTYPE, nullptr))
    {
        m_isSet = std::setlocale(LC_CTYPE, pLocale) != nullptr;
    }
    ~ScopedCharacterLocale() { std::setlocale(LC_CTYPE, m_previous.c_str()); }
    ScopedCharacterLocale(const ScopedCharacterLocale&) = delete;
    ScopedCharacterLocale& operator=(const ScopedCharacterLocale&) = delete;
    bool isSet() const { return m_isSet; }

private:
    std::string m_previous;
    bool m_isSet = false;
};

// Under the C locale the local encoding holds ASCII only: the re-encoded label used to come out empty.
TEST(ConvertedString, KeepsTextTheLocalEncodingCannotHold)
{
    const wxString label = wxString::FromUTF8("Gr\xc3\xbcn \xe2\x82\xac");
    {
        const ScopedCharacterLocale locale("C");
        ASSERT_TRUE(locale.isSet());
        EXPECT_EQ(ConvertedString(label), label);
        EXPECT_EQ(ConvertedString(wxString("Gain_dB")), "Gain_dB");
    }
    const ScopedCharacterLocale locale("C.UTF-8");
    if (!locale.isSet())
        GTEST_SKIP() << "no C.UTF-8 locale";
    EXPECT_EQ(ConvertedString(label), label);
    EXPECT_TRUE(ConvertedString(wxString()).empty());
}

// The fixture's list below the simulated camera's setting "Base", opened with a driver's rights.
class ComponentText : public vexlortest::VexlorTest
{
protected:
    void SetUp() override
    {
        VexlorTest::SetUp();
        m_hList = fixtureList(camera());
    }

    HOBJ property(const std::string& name, int type, TComponentRepresentation representation = crUndefined,
                  uint32_t flags = kReadWrite)
    {
        const HOBJ hProp = addProperty(m_hList, name, type, flags);
        if (representation != crUndefined)
            tc::setUIntParam(hProp, pidRepresentation, prtRepresentation, representation);
        return hProp;
    }
    static va::Component component(HOBJ hObj) { return va::Component(static_cast<int>(hObj)); }

    HOBJ m_hList = 0;
};

struct EditorKindCase
{
    const char* name;
    int type;
    TComponentRepresentation representation;
    uint32_t flags;
    int dictionaryEntries;
    const char* label;
    TEditorKind kind;
};
class EditorKind : public ComponentText, public ::testing::WithParamInterface<EditorKindCase>
{
};

TEST_P(EditorKind, FollowsTypeRepresentationFlagsDictionaryAndLabel)
{
    const EditorKindCase& row = GetParam();
    const HOBJ hProp = property("Feature", row.type, row.representation, kReadWrite | row.flags);
    for (int i = 0; i < row.dictionaryEntries; ++i)
        tc::addTranslation(hProp, ("entry" + std::to_string(i)).c_str(), int64_t{1} << i);
    EXPECT_EQ(editorKindOf(component(hProp), wxString::FromUTF8(row.label)), row.kind);
}

constexpr uint32_t kEnumeration = cfShouldBeDisplayedAsEnumeration;
constexpr uint32_t kCombinations = cfAllowValueCombinations;

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorKind,
    ::testing::Values(
        EditorKindCase{"Pointer", tc::kTypePointer, crUndefined, 0, 0, "Buffer", ctrlText},
        EditorKindCase{"PlainString", tc::kTypeString, crUndefined, 0, 0, "UserName", ctrlText},
        EditorKindCase{"OutputDirectoryLabel", tc::kTypeString, crUndefined, 0, 0, "Output Directory", ctrlDirectory},
        EditorKindCase{"DirectoryAndFilenameLabel", tc::kTypeString, crUndefined, 0, 0, "DIRECTORY of filename",
                       ctrlDirectory},
        EditorKindCase{"DirectoryNameRepresentation", tc::kTypeString, crDirectoryName, 0, 0, "Target", ctrlDirectory},
        EditorKindCase{"FileNameRepresentation", tc::kTypeString, crFileName, 0, 0, "Target", ctrlFile},
        EditorKindCase{"FilenameLabel", tc::kTypeString, crUndefined, 0, 0, "LogFileName", ctrlFile},
        EditorKindCase{"BinaryFlag", tc::kTypeString, crUndefined, cfContainsBinaryData, 0, "Data", ctrlBinary},
        EditorKindCase{"FileNameBeforeBinary", tc::kTypeString, crFileName, cfContainsBinaryData, 0, "Data", ctrlFile},
        EditorKindCase{"IntegerWithDictionary", tc::kTypeInt32, crUndefined, 0, 2, "Mode", ctrlChoice},
        EditorKindCase{"EnumerationFlagWithoutEntries", tc::kTypeInt64, crUndefined, kEnumeration, 0, "Mode",
                       ctrlChoice},
        EditorKindCase{"DictionaryWithCombinations", tc::kTypeInt32, crUndefined, kCombinations, 2, "Mode",
                       ctrlMultiChoice},
        EditorKindCase{"DictionaryWithBoolean", tc::kTypeInt32, crBoolean, 0, 2, "Enable", ctrlBool},
        EditorKindCase{"CombinationsBeforeBoolean", tc::kTypeInt32, crBoolean, kCombinations, 2, "Enable",
                       ctrlMultiChoice},
        EditorKindCase{"DoubleWithDictionary", tc::kTypeDouble, crUndefined, 0, 1, "Gain", ctrlChoice},
        EditorKindCase{"Boolean", tc::kTypeInt32, crBoolean, 0, 0, "Enable", ctrlBool},
        EditorKindCase{"PureNumber", tc::kTypeInt32, crPureNumber, 0, 0, "Width", ctrlSpin},
        EditorKindCase{"HexNumber", tc::kTypeInt64, crHexNumber, 0, 0, "Address", ctrlSpin},
        EditorKindCase{"Logarithmic", tc::kTypeDouble, crLogarithmic, 0, 0, "Exposure", ctrlSpin},
        EditorKindCase{"NoRepresentation", tc::kTypeDouble, crUndefined, 0, 0, "Gain", ctrlSpin},
        EditorKindCase{"IPv4Address", tc::kTypeInt32, crIPv4Address, 0, 0, "IP", ctrlText},
        EditorKindCase{"MACAddress", tc::kTypeInt64, crMACAddress, 0, 0, "MAC", ctrlText}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComponentText, ListsAndMethodsGetNoEditor)
{
    const HOBJ hSubList = vexlortest::addList(m_hList, "Sub");
    const HOBJ hMethod = addMethod(m_hList, "Reset@i", doNothing, nullptr);
    EXPECT_EQ(editorKindOf(component(hSubList), "Sub"), ctrlNone);
    EXPECT_EQ(editorKindOf(component(hMethod), "Reset"), ctrlNone);
}

TEST_F(ComponentText, BooleanReadsTrueOrFalseAndOnlyTrueWritesOne)
{
    const va::Component enable = component(property("Enable", tc::kTypeInt32, crBoolean));
    const va::PropertyI value(enable.hObj());
    value.write(5);
    EXPECT_EQ(currentValueAsString(enable, ctrlBool, 0), "True");
    value.write(0);
    EXPECT_EQ(currentValueAsString(enable, ctrlBool, 0), "False");
    writePropVal("True", enable, 0, "");
    EXPECT_EQ(value.read(), 1);
    for (const char* pText : {"true", "TRUE", "1"}) {
        value.write(1);
        writePropVal(pText, enable, 0, "");
        EXPECT_EQ(value.read(), 0) << pText;
    }
}

TEST_F(ComponentText, IPv4AddressReadsDottedAndWritesTheAddress)
{
    const va::Component ip = component(property("IP", tc::kTypeInt32, crIPv4Address));
    const va::PropertyI value(ip.hObj());
    value.write(static_cast<int>(0xC0A80001u));
    EXPECT_EQ(currentValueAsString(ip, ctrlText, 0), "192.168.0.1");
    value.write(0);
    writePropVal("192.168.0.1", ip, 0, "");
    EXPECT_EQ(static_cast<uint32_t>(value.read()), 0xC0A80001u);
    writePropVal("192.168.1", ip, 0, "");
    EXPECT_EQ(value.read(), 0);
}

TEST_F(ComponentText, IPv4AddressOf64BitsUsesTheLow32Bits)
{
    const va::Component ip = component(property("IP64", tc::kTypeInt64, crIPv4Address));
    const va::PropertyI64 value(ip.hObj());
    value.write(static_cast<long long>(0xABCDEF01C0A80001ULL));
    EXPECT_EQ(currentValueAsString(ip, ctrlText, 0), "192.168.0.1");
    writePropVal("10.0.0.255", ip, 0, "");
    EXPECT_EQ(value.read(), 0x0A0000FFLL);
    writePropVal("255.255.255.255", ip, 0, "");
    EXPECT_EQ(value.read(), 0xFFFFFFFFLL);
}

TEST_F(ComponentText, MACAddressReadsAndWritesSixBytes)
{
    const va::Component mac = component(property("MAC", tc::kTypeInt64, crMACAddress));
    const va::PropertyI64 value(mac.hObj());
    writePropVal("02:1A:2B:3C:4D:5E", mac, 0, "");
    EXPECT_EQ(value.read(), 0x021A2B3C4D5ELL);
    EXPECT_EQ(currentValueAsString(mac, ctrlText, 0), "02:1a:2b:3c:4d:5e");
    writePropVal("02:1A:2B:3C:4D", mac, 0, "");
    EXPECT_EQ(value.read(), 0);
}

TEST_F(ComponentText, ValuesOfAnElementComeFromTheirIndex)
{
    const va::Component gains = component(property("Gains", tc::kTypeInt32));
    tc::setValueCount(gains.hObj(), 3);
    const va::PropertyI value(gains.hObj());
    value.write(std::vector<int>{4, 5, 6});
    EXPECT_EQ(currentValueAsString(gains, ctrlSpin, 2), "6");
    writePropVal("9", gains, 1, "");
    EXPECT_EQ(value.read(1), 9);
    EXPECT_EQ(value.read(0), 4);
}

TEST_F(ComponentText, MultiChoiceReadsQuotedNamesAndWritesThemBack)
{
    const va::Component channels =
        component(property("Channels", tc::kTypeInt32, crUndefined, kReadWrite | kCombinations));
    tc::addTranslation(channels.hObj(), "Red", 1);
    tc::addTranslation(channels.hObj(), "Green", 2);
    tc::addTranslation(channels.hObj(), "Blue", 4);
    const va::PropertyI value(channels.hObj());
    value.write(5);
    const wxString text = currentValueAsString(channels, ctrlMultiChoice, 0);
    EXPECT_EQ(text, "\"Red\" \"Blue\" ");
    value.write(2);
    writePropVal(text.utf8_string(), channels, 0, "");
    EXPECT_EQ(value.read(), 5);
}

TEST_F(ComponentText, BinaryDataReadsLowerCaseHexAndWritesTheBytesBack)
{
    const va::Component data =
        component(property("Data", tc::kTypeString, crUndefined, kReadWrite | cfContainsBinaryData));
    const va::PropertyS value(data.hObj());
    const std::string bytes("\x00\x7f\x80\xff\x0a\x00", 6);
    value.writeBinary(bytes);
    const wxString text = currentValueAsString(data, ctrlBinary, 0);
    EXPECT_EQ(text, "007f80ff0a00");
    value.writeBinary("x");
    writePropVal(text.utf8_string(), data, 0, "");
    EXPECT_EQ(value.readBinary(0, true), bytes);
    writePropVal("ABC", data, 0, "");
    EXPECT_EQ(value.readBinary(0, true), std::string("\xab\x0c", 2));
}

// Text with a non-hex character used to leave bytes unset: now nothing is written and the error names it.
TEST_F(ComponentText, BinaryDataRefusesNonHexTextWithoutWriting)
{
    const va::Component data =
        component(property("Data", tc::kTypeString, crUndefined, kReadWrite | cfContainsBinaryData));
    const va::PropertyS value(data.hObj());
    value.writeBinary(std::string("\x01\x02", 2));
    const unsigned int counter = data.changedCounter();
    const auto e = vexlortest::raised<va::EInvalidValue>([&] { writePropVal("01g2", data, 0, ""); });
    ASSERT_TRUE(e);
    EXPECT_NE(e->getErrorString().find("'g'"), std::string::npos) << e->getErrorString();
    EXPECT_EQ(e->getErrorCodeAsString(), va::VexlorRiruvurException::getErrorCodeAsString(-2012));
    EXPECT_EQ(value.readBinary(0, true), std::string("\x01\x02", 2));
    EXPECT_EQ(data.changedCounter(), counter);
}

TEST_F(ComponentText, CombinableEnumerationHidesItsZeroEntryAndWritesItForEmptyText)
{
    const va::Component channels =
        component(property("Channels", tc::kTypeInt64, crUndefined, kReadWrite | kCombinations));
    tc::addTranslation(channels.hObj(), "Red", 1);
    tc::addTranslation(channels.hObj(), "None", 0);
    tc::addTranslation(channels.hObj(), "Blue", 4);
    std::vector<DictionaryChoice> choices;
    const wxString zeroEntry = transformedDictionary(channels, choices);
    EXPECT_EQ(zeroEntry, "None");
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].text, "Red");
    EXPECT_EQ(choices[0].value, 1);
    EXPECT_EQ(choices[1].text, "Blue");
    EXPECT_EQ(choices[1].value, 4);

    const va::PropertyI64 value(channels.hObj());
    value.write(5);
    writePropVal("", channels, 0, zeroEntry.utf8_string());
    EXPECT_EQ(value.read(), 0);
}

TEST_F(ComponentText, EnumerationWithoutCombinationsOffersItsZeroEntry)
{
    const va::Component mode = component(property("Mode", tc::kTypeInt32));
    tc::addTranslation(mode.hObj(), "Off", 0);
    tc::addTranslation(mode.hObj(), "Wide", int64_t{0x1'0000'0003});
    std::vector<DictionaryChoice> choices{{"Kept", 9}};
    EXPECT_TRUE(transformedDictionary(mode, choices).empty());
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].text, "Kept");
    EXPECT_EQ(choices[1].text, "Off");
    EXPECT_EQ(choices[1].value, 0);
    EXPECT_EQ(choices[2].value, 3);
}

TEST_F(ComponentText, DoubleDictionaryOffersPositions)
{
    const va::Component gain = component(property("Gain", tc::kTypeDouble));
    tc::addTranslation(gain.hObj(), "Half", std::bit_cast<int64_t>(0.5));
    tc::addTranslation(gain.hObj(), "Double", std::bit_cast<int64_t>(2.0));
    std::vector<DictionaryChoice> choices;
    EXPECT_TRUE(transformedDictionary(gain, choices).empty());
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].text, "Half");
    EXPECT_EQ(choices[0].value, 0);
    EXPECT_EQ(choices[1].text, "Double");
    EXPECT_EQ(choices[1].value, 1);
    writePropVal("Double", gain, 0, "");
    EXPECT_EQ(va::PropertyF(gain.hObj()).read(), 2.0);
}

TEST_F(ComponentText, OtherTypesAddNoChoices)
{
    const va::Component name = component(property("Name", tc::kTypeString));
    std::vector<DictionaryChoice> choices;
    EXPECT_TRUE(transformedDictionary(name, choices).empty());
    EXPECT_TRUE(choices.empty());
}

TEST_F(ComponentText, FriendlyMethodNamesShowTheSignatureAsCTypes)
{
    const struct
    {
        const char* fullName;
        const char* friendly;
    } rows[] = {{"CreateSetting@iss", "int CreateSetting( char*, char* )"},
                {"AcquisitionStart@i", "int AcquisitionStart( void )"},
                {"X@v", "void X( void )"},
                {"Mixed@vIfp", "void Mixed( int64, float, void* )"}};
    for (const auto& row : rows) {
        const HOBJ hMethod = addMethod(m_hList, row.fullName, doNothing, nullptr);
        EXPECT_EQ(friendlyMethodName(static_cast<int>(hMethod)), row.friendly) << row.fullName;
    }
    EXPECT_EQ(friendlyMethodName(static_cast<int>(property("Width", tc::kTypeInt32))), "");
    EXPECT_EQ(friendlyMethodName(-1), "");
}

TEST_F(ComponentText, DebugInfoNamesSelectorsVisibilityHandleCountersTypeFlagsAndLimits)
{
    const HOBJ hSelectorA = property("A", tc::kTypeInt32);
    const HOBJ hGain = property("Gain", tc::kTypeInt32);
    const HOBJ hSelectedB = property("B", tc::kTypeInt32);
    tc::check(hSelectorA, zvCompAddSelectedFeature(hSelectorA, hGain, tc::kCallerFlag));
    tc::check(hGain, zvCompAddSelectedFeature(hGain, hSelectedB, tc::kCallerFlag));
    tc::setVisibility(hGain, cvExpert);
    tc::writeInt32(hGain, 0, tc::kLimitMinimum);
    tc::writeInt32(hGain, 255, tc::kLimitMaximum);
    const va::Component gain = component(hGain);

    wxString text = "Gain";
    appendComponentInfo(gain, text, 7, 3);
    const wxString expected =
        wxString::Format("Gain[A][B][E], hObj: 0x%08x, cc(7/3), type: ", static_cast<unsigned>(hGain)) +
        ConvertedString(gain.typeAsString()) + ", flags: " + ConvertedString(gain.flagsAsString(" | ")) +
        ", min: 0, max: 255";
    EXPECT_EQ(text, expected);
    EXPECT_NE(text.Find("flags: cfWriteAccess | cfReadAccess"), wxNOT_FOUND) << text;

    tc::writeInt32(hGain, 5, tc::kLimitStepWidth);
    text.clear();
    appendComponentInfo(gain, text, 0, 0);
    EXPECT_TRUE(text.EndsWith(", min: 0, max: 255, inc: 5")) << text;
}

TEST_F(ComponentText, DebugInfoOfAPlainComponentHasNoSelectorBrackets)
{
    const HOBJ hSubList = vexlortest::addList(m_hList, "Sub");
    wxString text;
    appendComponentInfo(component(hSubList), text, 1, 2);
    EXPECT_TRUE(
        text.StartsWith(wxString::Format("[B], hObj: 0x%08x, cc(1/2), type: ", static_cast<unsigned>(hSubList))))
        << text;
    EXPECT_EQ(text.Find("min:"), wxNOT_FOUND);

    std::ostringstream out;
    appendSelectorInfo(out, {});
    appendSelectorInfo(out, {component(hSubList), component(property("Width", tc::kTypeInt32))});
    EXPECT_EQ(out.str(), "[][Sub, Width]");
}

} // namespace

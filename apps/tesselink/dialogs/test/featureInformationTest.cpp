// The detailed feature information's lines and the feature search, on the simulated camera's setting with
// components of the test's own.
#include "featureInformation.h"
#include "ConvertedString.h"
#include "featureSearch.h"
#include "vexlorTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace featureInformationTest {
namespace {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;
using vexlortest::addProperty;
using vexlortest::kReadWrite;

// A method body that does nothing, for a test that registers a method and reads its description.
int featureInfoDoNothing(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return 0;
}

// The result other than 0 makes the property tree refuse the read that the callback is attached
// to.
int featureInfoRefuse(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return 1;
}

// A callback of the property tree that refuses every read of one property, for the test's scope.
class FeatureInfoRefusedReads
{
public:
    // The callback is created first and attached second, as attaching needs its handle. The checks
    // are not fatal ones, because a fatal assertion cannot be used in a constructor.
    explicit FeatureInfoRefusedReads(HOBJ hProp) : m_hProp(hProp)
    {
        const ParamRecord userData = tc::pointerRecord(nullptr);
        EXPECT_EQ(zvCompCreateCallback(ctPropRead, featureInfoRefuse, &userData, 1, &m_hCallback, tc::kCallerFlag), 0);
        EXPECT_EQ(zvCompAttachCallback(hProp, m_hCallback, tc::kCallerFlag), 0);
    }
    // The reverse of the constructor: the callback is detached from the property before it is
    // deleted, so the property is not left with a deleted callback.
    ~FeatureInfoRefusedReads()
    {
        zvCompDetachCallback(m_hProp, m_hCallback, tc::kCallerFlag);
        zvCompDeleteCallback(m_hCallback, tc::kCallerFlag);
    }
    // A copy would detach and delete the same callback a second time.
    FeatureInfoRefusedReads(const FeatureInfoRefusedReads&) = delete;
    FeatureInfoRefusedReads& operator=(const FeatureInfoRefusedReads&) = delete;

private:
    // The property has to exist until this object ends, since the destructor detaches from it.
    HOBJ m_hProp;
    uint64_t m_hCallback = 0;
};

class FeatureInformation : public vexlortest::VexlorTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, because the list is created on the camera it provides.
        VexlorTest::SetUp();
        m_hList = fixtureList(camera());
    }

    // Adds a property at the end of the test's own list. The tests start from an empty format
    // string unless they pass one.
    HOBJ property(const std::string& name, int type, uint32_t flags = kReadWrite, const char* pFormat = nullptr)
    {
        return tc::registerProp(tc::listOf(m_hList), name.c_str(), type, flags, tc::kAppendIndex, pFormat);
    }
    static std::vector<FeatureInfoLine> linesOf(HOBJ hObj)
    {
        return detailedFeatureInfoLines(va::Component(static_cast<int>(hObj)));
    }
    // The lines after the 13 every component has.
    static std::vector<std::pair<std::string, std::string>> ownLines(HOBJ hObj)
    {
        // Texts are turned into pairs of UTF-8 strings, which the test library can compare and
        // print. With 13 lines or fewer the result is empty, so callers that index into it check
        // its size first.
        const std::vector<FeatureInfoLine> lines = linesOf(hObj);
        std::vector<std::pair<std::string, std::string>> own;
        for (size_t i = 13; i < lines.size(); ++i)
            own.emplace_back(lines[i].label.utf8_string(), lines[i].value.utf8_string());
        return own;
    }
    // Finds the first line with exactly this label, including its trailing colon and blank. A
    // missing label is reported as a failure and gives an empty text, so the test goes on to its
    // other checks.
    static std::string valueOf(const std::vector<FeatureInfoLine>& lines, const std::string& label)
    {
        for (const FeatureInfoLine& line : lines)
            if (line.label.utf8_string() == label)
                return line.value.utf8_string();
        ADD_FAILURE() << "no line " << label;
        return std::string();
    }

    HOBJ m_hList = 0;
};

using FeatureInfoLines = std::vector<std::pair<std::string, std::string>>;

// Turns the found names into standard strings, so that a failed comparison prints them readably.
std::vector<std::string> featureSearchNames(const wxArrayString& names)
{
    std::vector<std::string> texts;
    for (const wxString& name : names)
        texts.push_back(name.utf8_string());
    return texts;
}

TEST_F(FeatureInformation, EveryComponentStartsWithTheThirteenLines)
{
    const HOBJ hSelector = property("Selector", tc::kTypeInt32);
    const HOBJ hGain = property("Gain", tc::kTypeInt32);
    // One link shows up in two places: Gain is selected by Selector, and Selector selects Gain.
    // Both directions are checked at the end of the test.
    tc::check(hSelector, zvCompAddSelectedFeature(hSelector, hGain, tc::kCallerFlag));
    tc::setDocString(hGain, "The gain");
    tc::setVisibility(hGain, cvExpert);
    const va::Component gain(static_cast<int>(hGain));
    const std::vector<FeatureInfoLine> lines = linesOf(hGain);
    // Fatal, because the checks below index the lines directly.
    ASSERT_GE(lines.size(), 13u);
    const std::vector<std::string> labels = {"Component Name: ",
                                             "Component Display Name: ",
                                             "Component Description: ",
                                             "Component Type: ",
                                             "Component Visibility: ",
                                             "Component Representation: ",
                                             "Component Flags: ",
                                             "Component Default State: ",
                                             "Component Is Selected By: ",
                                             "Component Selects: ",
                                             "Component Handle(HOBJ): ",
                                             "Component Changed Counter: ",
                                             "Component Changed Counter(Attributes): "};
    for (size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(lines[i].label.utf8_string(), labels[i]) << i;
    EXPECT_EQ(lines[0].value, "Gain");
    EXPECT_EQ(lines[2].value, "The gain");
    // The type text and the changed counter are taken from the component itself, so the test does
    // not depend on the library's wording or on how often the setup above changed the property.
    EXPECT_EQ(lines[3].value, ConvertedString(gain.typeAsString()));
    EXPECT_EQ(lines[4].value, "Expert");
    EXPECT_EQ(lines[6].value, "cfWriteAccess | cfReadAccess");
    EXPECT_EQ(lines[8].value, "[Selector]");
    EXPECT_EQ(lines[9].value, "NO OTHER FEATURE");
    // The handle is shown in hexadecimal, filled up with zeros to eight digits.
    EXPECT_EQ(lines[10].value, wxString::Format("0x%08x", static_cast<unsigned int>(hGain)));
    EXPECT_EQ(lines[11].value, wxString::Format("%u", gain.changedCounter()));
    EXPECT_EQ(valueOf(linesOf(hSelector), "Component Selects: "), "[Gain]");
    EXPECT_EQ(valueOf(linesOf(hSelector), "Component Is Selected By: "), "NO OTHER FEATURE");
}

TEST_F(FeatureInformation, PropertyLinesFollowTheValuesLimitsAndDictionary)
{
    // Value count 0 is not kept by this property tree (at least one value stays), so the count line of a
    // property with three values stands for the count lines; its value lines follow.
    const HOBJ hMode = property("Mode", tc::kTypeInt32, kReadWrite, "%d");
    tc::addTranslation(hMode, "On", 1);
    tc::addTranslation(hMode, "Off", 0);
    // The value 1 is shown by its dictionary name "On", while the limits 0 and 1 appear as plain
    // numbers. No increment is written, which gives "NOT DEFINED". The dictionary lines keep the
    // order in which the entries were added, On(1) before Off(0), and are not sorted by value.
    tc::writeInt32(hMode, 1);
    tc::writeInt32(hMode, 0, tc::kLimitMinimum);
    tc::writeInt32(hMode, 1, tc::kLimitMaximum);
    EXPECT_EQ(ownLines(hMode), (FeatureInfoLines{{"Property String Format String: ", "%d"},
                                                 {"Property Value Count: ", "1"},
                                                 {"Property Value Count(max): ", "4294967295"},
                                                 {"Property Value[0]: ", "On"},
                                                 {"Property Value(min): ", "0"},
                                                 {"Property Value(max): ", "1"},
                                                 {"Property Value(inc): ", "NOT DEFINED"},
                                                 {"Property Translation Dictionary Entry[0]: ", "On(1)"},
                                                 {"Property Translation Dictionary Entry[1]: ", "Off(0)"}}));

    const HOBJ hNames = property("Names", tc::kTypeString);
    tc::setValueCount(hNames, 3);
    tc::writeStringArray(hNames, {"a", "b", "c"});
    // A string property's entries carry texts (the value slot holds a text's pointer).
    static const char* const kNamesEntryValue = "zz";
    tc::addTranslation(hNames, "entry", reinterpret_cast<intptr_t>(kNamesEntryValue));
    // Makes sure that the dictionary has an entry. Without this, missing dictionary lines could
    // also come from an empty dictionary and would prove nothing about string properties.
    ASSERT_EQ(va::Property(static_cast<int>(hNames)).dictSize(), 1u);
    const FeatureInfoLines names = ownLines(hNames);
    // The nine lines are the format string, the count and its maximum, three values and three
    // limits. The size is checked fatally, since the indexes below rely on it.
    ASSERT_EQ(names.size(), 9u) << ::testing::PrintToString(names);
    EXPECT_EQ(names[1], (std::pair<std::string, std::string>{"Property Value Count: ", "3"}));
    EXPECT_EQ(names[3].first, "Property Value[0]: ");
    EXPECT_EQ(names[5].first, "Property Value[2]: ");
    EXPECT_EQ(names[6], (std::pair<std::string, std::string>{"Property Value(min): ", "NOT DEFINED"}));
    // A string property shows no dictionary lines: the limits are its last.
    EXPECT_EQ(names.back().first, "Property Value(inc): ");
}

TEST_F(FeatureInformation, CombinableValuesAreReadInQuotes)
{
    const HOBJ hFlags = property("Flags", tc::kTypeInt32, kReadWrite | cfAllowValueCombinations);
    tc::addTranslation(hFlags, "A", 1);
    tc::addTranslation(hFlags, "B", 2);
    // 3 has no entry of its own and is the combination of 1 and 2, so both names are read. Each
    // stands in quotes and is followed by a blank, the last one too.
    tc::writeInt32(hFlags, 3);
    EXPECT_EQ(valueOf(linesOf(hFlags), "Property Value[0]: "), "\"A\" \"B\" ");
}

TEST_F(FeatureInformation, AFormatPrintfMayNotApplyPrintsTheEntryPlainly)
{
    // Given a number, "%s" would take it for a text's address and "%n" would write through it.
    // Such a format must not reach printf, so the entry's 7 is printed without it.
    const HOBJ hMode = property("Mode", tc::kTypeInt32, kReadWrite, "%s%n");
    tc::addTranslation(hMode, "On", 7);
    EXPECT_EQ(valueOf(linesOf(hMode), "Property Translation Dictionary Entry[0]: "), "On(7)");
}

TEST_F(FeatureInformation, MethodShowsItsParametersAndSignatureAndAListItsSize)
{
    // The part before '@' is the method's name and the letters after it are the types, with the
    // return type first: "iss" reads as int and two char* parameters. The parameter list line
    // shows all three letters, the return type included.
    const HOBJ hMethod = vexlortest::addMethod(m_hList, "Z@iss", featureInfoDoNothing, nullptr);
    EXPECT_EQ(ownLines(hMethod),
              (FeatureInfoLines{{"Method Parameter List: ", "iss"}, {"Method Signature: ", "int Z( char*, char* )"}}));
    const HOBJ hSub = vexlortest::addList(m_hList, "Sub");
    // X goes into the surrounding list, not into Sub, whose size therefore stays 2.
    property("X", tc::kTypeInt32);
    addProperty(hSub, "A", tc::kTypeInt32);
    addProperty(hSub, "B", tc::kTypeInt32);
    const FeatureInfoLines sub = ownLines(hSub);
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_EQ(sub[0].first, "List Content Descriptor: ");
    EXPECT_EQ(sub[1], (std::pair<std::string, std::string>{"List Size: ", "2"}));
}

TEST_F(FeatureInformation, FailingReadsBecomeProblemLinesAndTheRestGoesOn)
{
    const HOBJ hGain = property("Gain", tc::kTypeInt32);
    // Gives the property a minimum but no maximum, so the maximum's line below has to read "NOT
    // DEFINED".
    tc::writeInt32(hGain, 3, tc::kLimitMinimum);
    // From here to the end of the test, reads of the property fail. The object ends before the
    // fixture is torn down, so the property still exists when the callback is detached.
    const FeatureInfoRefusedReads refused(hGain);
    std::optional<va::VexlorRiruvurException> failure;
    // The same read is made directly to get a real exception. The expected text is built from it,
    // so the library's error code and wording are not repeated here.
    try {
        va::Property(static_cast<int>(hGain)).readS(0);
    } catch (const va::VexlorRiruvurException& e) {
        // Copied, because the caught exception ends with the handler and is needed after it.
        failure = e;
    }
    ASSERT_TRUE(failure.has_value());
    const wxString problem = wxString::Format(
        "There was a problem reading this value: %s(%d(%s))", wxString(ConvertedString(failure->getErrorString())),
        failure->getErrorCode(), wxString(ConvertedString(failure->getErrorCodeAsString())));
    EXPECT_EQ(featureInfoReadProblem(*failure), problem);
    const std::vector<FeatureInfoLine> lines = linesOf(hGain);
    EXPECT_EQ(valueOf(lines, "Property Value[0]: "), problem.utf8_string());
    // The line after the failed value is still there, so one failing read does not end the
    // listing.
    EXPECT_EQ(valueOf(lines, "Property Value(max): "), "NOT DEFINED");
}

// The number of bytes to write and the hexadecimal text they must give, with line breaks inside
// the text.
struct FeatureInfoBinaryCase
{
    const char* name;
    size_t bytes;
    const char* laidOut;
};
// The fixture already is a test class, so just the parameter interface is added. TestWithParam
// would bring in a second test base.
class FeatureInformationBinary : public FeatureInformation, public ::testing::WithParamInterface<FeatureInfoBinaryCase>
{
};

TEST_P(FeatureInformationBinary, ValuesAreHexLinesOfSixtyFourDigits)
{
    const HOBJ hData = property("Data", tc::kTypeString, kReadWrite | cfContainsBinaryData);
    std::string bytes;
    // The bytes count up from 0x10, so each one shows its position: 33 bytes end with 0x30. They
    // stay below 0x80 and fit a signed char too.
    for (size_t i = 0; i < GetParam().bytes; ++i)
        bytes += static_cast<char>(0x10 + i);
    va::PropertyS(static_cast<int>(hData)).writeBinary(bytes);
    const FeatureInfoLines lines = ownLines(hData);
    // After the three lines for format and counts, a binary value takes three lines: its label
    // with an empty value, the digits under an empty label, and the size in bytes.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[3], (std::pair<std::string, std::string>{"Property Value[0]: ", ""}));
    EXPECT_EQ(lines[4], (std::pair<std::string, std::string>{"", GetParam().laidOut}));
    EXPECT_EQ(lines[5], (std::pair<std::string, std::string>{"Property Value Binary Buffer Size[0]: ",
                                                             std::to_string(GetParam().bytes)}));
    EXPECT_EQ(lines.back().first, "Property Value Binary Buffer Size(max): ");
}

// Four bytes form a group and eight groups a line, so 32 bytes are 64 digits. Exactly 32 bytes end
// without a line break, and the 33rd opens a second line. Five bytes leave a last group of one
// byte, which is not filled up.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeatureInformationBinary,
    ::testing::Values(FeatureInfoBinaryCase{"ThirtyTwoBytesFillOneLine", 32,
                                            "10111213 14151617 18191a1b 1c1d1e1f 20212223 24252627 28292a2b 2c2d2e2f"},
                      FeatureInfoBinaryCase{"FiveBytes", 5, "10111213 14"},
                      FeatureInfoBinaryCase{"ThirtyThreeBytes", 33,
                                            "10111213 14151617 18191a1b 1c1d1e1f 20212223 24252627 28292a2b "
                                            "2c2d2e2f\n30"}),
    [](const auto& info) { return std::string(info.param.name); });

// The text as the user types it, before featureSearchText prepares it, and the names in the order
// in which they must be listed.
struct FeatureSearchCase
{
    const char* name;
    const char* typed;
    bool isMatchCase;
    std::vector<std::string> found;
};
class FeatureSearch : public FeatureInformation, public ::testing::WithParamInterface<FeatureSearchCase>
{
protected:
    // Features in the map's (ascending) order.
    std::vector<SearchableFeature> features()
    {
        std::vector<SearchableFeature> all;
        for (const char* pName : {"AutoExposure", "ExposeTime", "Gain", "GainAuto", "Width", "a|b", "digitalGAIN"})
            all.push_back({pName, static_cast<int>(property(pName, tc::kTypeInt32))});
        // The found names follow the order of the features given, so these are sorted first. The
        // order is by character code, which puts capitals before small letters: "Width" comes
        // before "a|b" and "digitalGAIN".
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        return all;
    }
};

TEST_P(FeatureSearch, FindsTheNamesOfAnyToken)
{
    const std::vector<SearchableFeature> all = features();
    wxArrayString names;
    // The typed text is prepared with the same case setting that the search gets, since a search
    // without case relies on lowered text. Level 3 leaves these names without a level mark.
    appendFoundFeatures(all, GetParam().isMatchCase, featureSearchText(GetParam().typed, GetParam().isMatchCase), 3,
                        names);
    EXPECT_EQ(featureSearchNames(names), GetParam().found);
}

// A name is found when it contains one of the tokens. With case, "expo" misses "AutoExposure" and
// "ExposeTime". A bar at the end is dropped, so "Gain|" does not gain an empty token that would
// find everything, but the empty token before the bar in "|x" does find everything. Blanks are not
// trimmed, and no name contains "gain" followed by one.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeatureSearch,
    ::testing::Values(
        FeatureSearchCase{
            "TwoTokensAnyCase", "gain|expo", false, {"AutoExposure", "ExposeTime", "Gain", "GainAuto", "digitalGAIN"}},
        FeatureSearchCase{"MatchCase", "Gain|expo", true, {"Gain", "GainAuto"}},
        FeatureSearchCase{"TrailingBar", "Gain|", true, {"Gain", "GainAuto"}},
        FeatureSearchCase{"EmptyFirstTokenFindsAll",
                          "|x",
                          false,
                          {"AutoExposure", "ExposeTime", "Gain", "GainAuto", "Width", "a|b", "digitalGAIN"}},
        FeatureSearchCase{"EmptyTextFindsAll",
                          "",
                          true,
                          {"AutoExposure", "ExposeTime", "Gain", "GainAuto", "Width", "a|b", "digitalGAIN"}},
        FeatureSearchCase{"EscapedBar", "a\\|b", false, {"a|b"}},
        FeatureSearchCase{"BlanksBelongToTheToken", "gain ", false, {}},
        FeatureSearchCase{"NothingFound", "zzz", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FeatureSearchTokens, SplitAtBarsWithTheBackslashEscape)
{
    const auto tokensOf = [](const char* pPattern) {
        std::vector<std::string> tokens;
        for (const wxString& token : featureSearchTokens(pPattern))
            tokens.push_back(token.utf8_string());
        return tokens;
    };
    // An empty pattern has no tokens at all, while "|x" has an empty first one. The search finds
    // every feature in both cases.
    EXPECT_EQ(tokensOf(""), std::vector<std::string>{});
    EXPECT_EQ(tokensOf("|x"), (std::vector<std::string>{"", "x"}));
    EXPECT_EQ(tokensOf("a\\|b"), (std::vector<std::string>{"a|b"}));
    // A backslash escapes just the bar. Before another character it stays in the token, and a
    // blank does not split.
    EXPECT_EQ(tokensOf("a b|c\\d"), (std::vector<std::string>{"a b", "c\\d"}));
    // Both bars at the end are dropped, whatever the case setting. The text is lowered when case
    // does not matter.
    EXPECT_EQ(featureSearchText("GaIn||", false), "gain");
    EXPECT_EQ(featureSearchText("GaIn||", true), "GaIn");
}

TEST_F(FeatureInformation, SearchMarksLevelsAndInvisibilityAndNeverListsInvisibleOnes)
{
    const HOBJ hGuru = property("Deep", tc::kTypeInt32);
    tc::setVisibility(hGuru, cvGuru);
    // Two kinds of invisible: Hidden has the visibility level "invisible" and is not listed at any
    // level used here, while Off carries the invisible flag and is listed with a note.
    const HOBJ hHidden = property("Hidden", tc::kTypeInt32);
    tc::setVisibility(hHidden, cvInvisible);
    const HOBJ hOff = property("Off", tc::kTypeInt32, kReadWrite | cfInvisible);
    const std::vector<SearchableFeature> features = {
        {"Deep", static_cast<int>(hGuru)}, {"Hidden", static_cast<int>(hHidden)}, {"Off", static_cast<int>(hOff)}};
    wxArrayString beginner;
    // At level 0 the Guru feature is still listed, with its level as a note. At level 2, further
    // down, the note disappears, while the one for the invisible flag stays.
    appendFoundFeatures(features, false, "", 0, beginner);
    EXPECT_EQ(featureSearchNames(beginner),
              (std::vector<std::string>{"Deep (Guru level)", "Off (currently invisible)"}));
    wxArrayString guru;
    appendFoundFeatures(features, false, "", 2, guru);
    EXPECT_EQ(featureSearchNames(guru), (std::vector<std::string>{"Deep", "Off (currently invisible)"}));
}

// The list is built on every keystroke: a feature removed while the dialog is open is passed over.
TEST_F(FeatureInformation, SearchPassesOverAFeatureThatWentAway)
{
    const HOBJ hGain = property("Gain", tc::kTypeInt32);
    const HOBJ hGone = property("GainGone", tc::kTypeInt32);
    const HOBJ hAuto = property("GainAuto", tc::kTypeInt32);
    const std::vector<SearchableFeature> features = {{"Gain", static_cast<int>(hGain)},
                                                     {"GainAuto", static_cast<int>(hAuto)},
                                                     {"GainGone", static_cast<int>(hGone)}};
    // Removed after the list was built, so its handle there no longer leads to a component.
    // "GainGone" contains "gain" as well and would be found if it still existed, so its absence
    // comes from the removal.
    vexlortest::removeComponent(hGone);
    wxArrayString names;
    appendFoundFeatures(features, false, "gain", 0, names);
    EXPECT_EQ(featureSearchNames(names), (std::vector<std::string>{"Gain", "GainAuto"}));
}

} // namespace
} // namespace featureInformationTest

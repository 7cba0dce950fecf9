/*
 * Checks how a firmware archive is read for a device: which files are selected, in which order,
 * which version text is reported, and which message a bad archive gives. The archive tests write a
 * real zip file into a folder of their own and pass it through read(), which leaves the outputs in
 * the fixture's members. Further tests call the product key functions directly and compare them
 * with std::regex or with fixed refusal reasons. Another group runs costly keys under limits of
 * time and memory. The package version matters throughout, as it decides whether a key is a
 * wildcard text or a regular expression.
 */
#include "gentlconsumer/zvuFirmwareArchive.h"

#include "base/CZipFile.h"
#include "base/textHelpers.h"
#include "firmwareArchiveFixture.h"
#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace zv::test {
namespace {

class ZVUArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The name of a parameterised test contains a slash, as in
        // "ReportsItsMessageAndChangesNothing/NoFile", so this can be a nested path and needs
        // create_directories(). Leftovers of an aborted run are removed first.
        m_dir = std::filesystem::path(::testing::TempDir()) /
                (std::string("fwArchive_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string pathOf(const std::string& name) const { return (m_dir / name).string(); }

    // Reads the archive at path for the device; the outputs go to the members.
    bool read(const std::string& path, const std::string& product, const std::string& revision = "1.0",
              const std::string& alternativeKey = std::string())
    {
        // The outputs are not reset here, so a test can fill the members beforehand and see
        // whether a call replaced or kept them.
        const CZipFile archive(path);
        return GetCompatibleFirmwareEntryFromZVU(path, product, ParseVersionString(revision), archive, alternativeKey,
                                                 m_entries, m_highest, m_error);
    }
    // Writes an archive holding the description and reads it.
    bool readDescription(const std::string& description, const std::string& product,
                         const std::string& revision = "1.0", const std::string& alternativeKey = std::string())
    {
        const std::string path = pathOf("fw.zvu");
        writeArchive(path, {{"packageDescription.xml", description}, {"a.fw", "image"}});
        return read(path, product, revision, alternativeKey);
    }
    // Keeps the order of m_entries, so comparisons also check the sorting.
    std::vector<std::string> entryNames() const
    {
        std::vector<std::string> names;
        for (const FirmwarePackageEntry& entry : m_entries)
            names.push_back(entry.name);
        return names;
    }

    std::filesystem::path m_dir;
    std::vector<FirmwarePackageEntry> m_entries;
    std::string m_highest;
    std::string m_error;
};

// One key against one device; the file's revision range is fixed at 1.0 to 1.9 by the test.
struct MatchCase
{
    // Becomes part of the test name, so it may hold only letters, digits and underscores and must
    // be unique within the suite.
    const char* name;
    const char* packageVersion;
    const char* key;
    const char* product;
    // A second name the key may match instead of the product; empty for none.
    const char* alternativeKey;
    const char* revision;
    bool isSuitable;
};

class ZVUArchiveMatch : public ZVUArchiveTest, public ::testing::WithParamInterface<MatchCase>
{
};

// An unsuitable file is no error: the read succeeds with an empty list, and the highest version is
// still reported. In its text "2.0" becomes "2.0.-1", with -1 for the part that is not given.
TEST_P(ZVUArchiveMatch, SelectsTheFileWhenKeyAndRevisionFit)
{
    const MatchCase& c = GetParam();
    ASSERT_TRUE(readDescription(packageDescription({{"a.fw", "2.0", {{c.key, "1.0", "1.9"}}}}, c.packageVersion),
                                c.product, c.revision, c.alternativeKey))
        << m_error;
    EXPECT_EQ(m_entries.size(), c.isSuitable ? 1u : 0u);
    EXPECT_EQ(m_highest, "2.0.-1");
}

// In version 1.0 the key "XC-*" is a wildcard and fits "XC-100". In 1.0.1 it is an expression in
// which the star repeats the dash, so "XC-" or "XC--" would fit but "XC-100" does not. At the
// upper bound 1.9, revision 1.9 is still accepted and 1.9.2 is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZVUArchiveMatch,
    ::testing::Values(MatchCase{"StarIsAWildcardInVersionOne", "1.0", "XC-*", "XC-100", "", "1.0", true},
                      MatchCase{"StarRepeatsInLaterVersions", "1.0.1", "XC-*", "XC-100", "", "1.0", false},
                      MatchCase{"QuestionMarkIsOneCharacter", "1.0", "A?C", "ABC", "", "1.0", true},
                      MatchCase{"QuestionMarkIsNotTwo", "1.0", "A?C", "ABBC", "", "1.0", false},
                      MatchCase{"DotMatchesAnyCharacter", "1.0", "A.C", "AXC", "", "1.0", true},
                      MatchCase{"PartOfTheNameIsNoMatch", "1.0", "XC", "XC-100", "", "1.0", false},
                      MatchCase{"CaseMatters", "1.0", "xc-*", "XC-100", "", "1.0", false},
                      MatchCase{"AlternativeKeyMatches", "1.0", "ZX?", "XC-100", "ZX7", "1.0", true},
                      MatchCase{"UpperBoundIsInclusive", "1.0", "XC-*", "XC-100", "", "1.9", true},
                      MatchCase{"SubMinorAboveTheUpperBound", "1.0", "XC-*", "XC-100", "", "1.9.2", false},
                      MatchCase{"BelowTheLowerBound", "1.0", "XC-*", "XC-100", "", "0.9", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Version 2.41.0 comes before 2.40.1, since the minor number outweighs the one after it. The file
// c.fw is not listed, being of another type and for another product, yet its 9.0 is the highest
// version reported.
TEST_F(ZVUArchiveTest, SortsHighestVersionFirstAndGivesTheHighestVersionText)
{
    ASSERT_TRUE(readDescription(
        packageDescription(
            {{"a.fw", "2.40.1", {{"P"}}}, {"b.fw", "2.41.0", {{"P"}}}, {"c.fw", "9.0", {{"Q"}}, "FPGA"}}),
        "P"));
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"b.fw", "a.fw"}));
    EXPECT_EQ(m_highest, "9.0.-1");
}

TEST_F(ZVUArchiveTest, OnlyAnFPGAFileGivesNoEntryAndItsVersion)
{
    // Two stale entries show that a successful read replaces the list rather than adding to it.
    m_entries.resize(2);
    ASSERT_TRUE(readDescription(packageDescription({{"a.fw", "3.1", {{"P"}}, "FPGA"}}), "P"));
    EXPECT_TRUE(m_entries.empty());
    EXPECT_EQ(m_highest, "3.1.-1");
}

// The file name ends in ".bin", so it is the "zip" in the folder's name that lets the path through
// the format check.
TEST_F(ZVUArchiveTest, PathWithZipInAFolderPasses)
{
    std::filesystem::create_directories(m_dir / "zipped");
    const std::string path = pathOf("zipped/image.bin");
    writeArchive(path, {{"packageDescription.xml", packageDescription({{"a.fw", "1.0", {{"P"}}}})}});
    EXPECT_TRUE(read(path, "P")) << m_error;
    EXPECT_EQ(entryNames(), std::vector<std::string>{"a.fw"});
}

// An archive that cannot be used, with the exact message expected for it.
struct FailureCase
{
    const char* name;
    // Archive file name; the archive holds entries.
    const char* archiveName;
    ArchiveEntries entries;
    // The message after "GetCompatibleFirmwareEntryFromZVU"; "<path>" stands for the archive path.
    const char* message;
};

class ZVUArchiveFailure : public ZVUArchiveTest, public ::testing::WithParamInterface<FailureCase>
{
};

// The outputs are filled with "kept" first; finding them unchanged shows that a failed read does
// not touch them.
TEST_P(ZVUArchiveFailure, ReportsItsMessageAndChangesNothing)
{
    const std::string path = pathOf(GetParam().archiveName);
    writeArchive(path, GetParam().entries);
    m_entries.resize(1);
    m_entries[0].name = "kept";
    m_highest = "kept";
    EXPECT_FALSE(read(path, "XC-100"));
    std::string expected = std::string("GetCompatibleFirmwareEntryFromZVU") + GetParam().message;
    // The folder depends on the running test, so the path can only be put into the expected
    // message here.
    ReplaceAll(expected, "<path>", path);
    EXPECT_EQ(m_error, expected);
    EXPECT_EQ(entryNames(), std::vector<std::string>{"kept"});
    EXPECT_EQ(m_highest, "kept");
}

// Each archive breaks one condition and is otherwise usable, so the message shows which check
// answered. "update.ZVU" holds a good description and is refused for its extension alone. The
// oversized description is padded with spaces, which XML permits after the root element, so only
// its size is wrong. An empty description is read without error and then fails in parsing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZVUArchiveFailure,
    ::testing::Values(FailureCase{"UpperCaseExtension",
                                  "update.ZVU",
                                  {{"packageDescription.xml", packageDescription({{"a.fw", "1.0", {{"XC-*"}}}})}},
                                  ": Error: Invalid file format of ZVU-file '<path>'"},
                      FailureCase{"DescriptionOnlyInAFolder",
                                  "fw.zvu",
                                  {{"sub/packageDescription.xml", packageDescription({{"a.fw", "1.0", {{"XC-*"}}}})}},
                                  ": Error: No 'packageDescription.xml' in ZVU-file '<path>'"},
                      FailureCase{"DescriptionAboveOneMebibyte",
                                  "fw.zvu",
                                  {{"packageDescription.xml", packageDescription({{"a.fw", "1.0", {{"XC-*"}}}}) +
                                                                  std::string(kMaxPackageDescriptionBytes, ' ')}},
                                  ": Error while reading 'packageDescription.xml' of ZVU-file '<path>'"},
                      FailureCase{"MalformedDescription",
                                  "fw.zvu",
                                  {{"packageDescription.xml", "<PackageDescription Version=\"1.0\"><File"}},
                                  ": Error while parsing 'packageDescription.xml' of ZVU-file '<path>'"},
                      FailureCase{"EmptyDescription",
                                  "fw.zvu",
                                  {{"packageDescription.xml", ""}},
                                  ": Error while parsing 'packageDescription.xml' of ZVU-file '<path>'"},
                      FailureCase{
                          "ParserError",
                          "fw.zvu",
                          {{"packageDescription.xml", packageDescription({{"a.fw", "1.0", {{"XC-*"}}}}, "2.0")}},
                          ": Package description file parser error (last error: Unsupported package description "
                          "version: 2.0)"},
                      FailureCase{"NoFile",
                                  "fw.zvu",
                                  {{"packageDescription.xml", packageDescription({})}},
                                  ": No device entries found in 'packageDescription.xml' of ZVU-file '<path>'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZVUArchiveTest, InvalidKeysAreNamedInTheMessage)
{
    // 44 characters above the limit of 256 named in the message, 300 in all; the full key is
    // expected in the text.
    const std::string longKey(kMaxProductKeyLength + 44, 'X');
    EXPECT_FALSE(readDescription(packageDescription({{"a.fw", "1.0", {{longKey}}}}), "P"));
    EXPECT_EQ(m_error, "GetCompatibleFirmwareEntryFromZVU: Error: Invalid product key '" + longKey +
                           "' of file 'a.fw' (longer than 256 characters) in 'packageDescription.xml' of ZVU-file '" +
                           pathOf("fw.zvu") + "'");
    // Every key is checked, also one of a file of another type.
    EXPECT_FALSE(readDescription(
        packageDescription({{"a.fw", "1.0", {{"P"}}}, {"b.fpga", "1.0", {{"[z-a]"}}, "FPGA"}}, "1.0.1"), "P"));
    // rfind() with position 0 is a test for a prefix. The rest of the message is left open here;
    // the reasons are checked by the ProductKeyRefusal cases.
    EXPECT_EQ(m_error.rfind("GetCompatibleFirmwareEntryFromZVU: Error: Invalid product key '[z-a]' of file 'b.fpga' "
                            "(no valid regular expression: ",
                            0),
              0u)
        << m_error;
}

// Product keys of the grammar the matcher takes give std::regex's answers.
struct KeyGrammarCase
{
    const char* name;
    const char* key;
    // Matching and non-matching texts mixed; the expected answers are not listed because
    // std::regex supplies them.
    std::vector<std::string> texts;
};

class ProductKeyGrammar : public ::testing::TestWithParam<KeyGrammarCase>
{
};

// Version 1.0.1 makes the key an expression that is used as it stands. The key has to pass
// validation first, and then each text must get the same answer as from std::regex_match, which
// requires the whole text to fit.
TEST_P(ProductKeyGrammar, MatchesAsECMAScriptDoes)
{
    FirmwarePackageEntry entry;
    entry.packageDescriptionVersion = ParseVersionString("1.0.1");
    const KeyGrammarCase& c = GetParam();
    EXPECT_EQ(ValidateProductKey(entry, c.key), "");
    const std::regex expression(c.key, std::regex::ECMAScript);
    for (const std::string& text : c.texts)
        EXPECT_EQ(IsMatchingProductKey(entry, c.key, text), std::regex_match(text, expression)) << text;
}

// The texts lie close to the border of each construct. "XC-\\d{3}" fits "XC-100" but neither
// "XC-10" nor "XC-1000", and "x{0}y" fits "y" but not "xy". In "[a\\-z]" the escaped dash is a
// plain character, so "1-2-" fits and "1b" does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProductKeyGrammar,
    ::testing::Values(KeyGrammarCase{"CountedDigits", "XC-\\d{3}", {"XC-100", "XC-10", "XC-1000", "XC-1a0"}},
                      KeyGrammarCase{"GroupsAndClasses",
                                     "(?:mv|MV)[A-Z]+-\\d+[a-z]?",
                                     {"mvBLUE-120a", "MVX-2", "mv-2", "mvBLUE-120ab", "MVx-2"}},
                      KeyGrammarCase{"EmptyAlternative", "a|b|", {"", "a", "b", "ab"}},
                      KeyGrammarCase{"NegatedClassAndRangeCount",
                                     "[^-]+-[0-9A-F]{2,4}",
                                     {"Cam-1F", "Cam-1F2E", "Cam-1F2E3", "Cam-", "-1F"}},
                      KeyGrammarCase{"RepeatedGroup", "(ab)*c", {"c", "ababc", "abac", "abab"}},
                      KeyGrammarCase{"ZeroRepetitions", "x{0}y", {"y", "xy"}},
                      KeyGrammarCase{"AtLeastTwo", "a{2,}", {"a", "aa", "aaaa"}},
                      KeyGrammarCase{"WordAndSpaceClasses", "\\w+\\s\\W", {"ab !", "ab  ", "ab a", "_1\t."}},
                      KeyGrammarCase{"AnchorsAndDot", "^A.B$", {"AxB", "A\nB", "A\rB", "AB"}},
                      KeyGrammarCase{"DashesInClasses", "[\\d-]+[a\\-z]", {"1-2-", "12a", "x", "1b"}},
                      KeyGrammarCase{"HexadecimalEscapes", "\\x41\\u0042\\.", {"AB.", "ABx"}},
                      KeyGrammarCase{"Wildcards", "A.*B.*C", {"AxxBxxC", "AC", "ABC", "ABCD"}},
                      KeyGrammarCase{"NestedStars", "(a*)*b", {"aaab", "aaa", "b"}},
                      KeyGrammarCase{"EmptyLoop", "(|a)+", {"", "aaa", "ab"}},
                      KeyGrammarCase{"LazyQuantifiers", "a+?b*?c??", {"a", "aabbc", "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeyRefusalCase
{
    const char* name;
    const char* key;
    // The text after "no valid regular expression: ", compared in full.
    const char* reason;
};

class ProductKeyRefusal : public ::testing::TestWithParam<KeyRefusalCase>
{
};

// A refused key must also be harmless in matching: it answers false instead of throwing or
// matching part of the text.
TEST_P(ProductKeyRefusal, NamesTheConstruct)
{
    FirmwarePackageEntry entry;
    entry.packageDescriptionVersion = ParseVersionString("1.0.1");
    EXPECT_EQ(ValidateProductKey(entry, GetParam().key),
              std::string("no valid regular expression: ") + GetParam().reason);
    EXPECT_FALSE(IsMatchingProductKey(entry, GetParam().key, "aaa"));
}

// Two limits apply to counts. "a{1001}" exceeds the limit of a single count, while
// "((a{999}){999})" keeps within it twice but multiplies to 998001 steps, far above 20000. In
// "[\\d-z]" the dash would start a range at a class, whereas a dash at the end, as in "[\\d-]", is
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProductKeyRefusal,
    ::testing::Values(KeyRefusalCase{"BackReference", "(a)\\1", "a back-reference"},
                      KeyRefusalCase{"Lookahead", "(?=a)a", "a lookahead or named group"},
                      KeyRefusalCase{"WordBoundary", "\\ba", "a word boundary"},
                      KeyRefusalCase{"CountsOutOfOrder", "a{2,1}", "repetition counts out of order"},
                      KeyRefusalCase{"RangeOutOfOrder", "[z-a]", "a character range out of order"},
                      KeyRefusalCase{"RepeatedQuantifier", "a**", "nothing to repeat"},
                      KeyRefusalCase{"NothingToRepeat", "+a", "nothing to repeat"},
                      KeyRefusalCase{"OpenGroup", "(a", "a '(' without ')'"},
                      KeyRefusalCase{"UnmatchedParenthesis", "a)", "unmatched ')'"},
                      KeyRefusalCase{"OpenClass", "[ab", "a '[' without ']'"},
                      KeyRefusalCase{"CountAboveThousand", "a{1001}", "a repetition count above 1000"},
                      KeyRefusalCase{"CountsMultiplied", "((a{999}){999})", "more than 20000 steps to match"},
                      KeyRefusalCase{"UnknownEscape", "\\q", "the unknown escape '\\q'"},
                      KeyRefusalCase{"RangeFromAClassEscape", "[\\d-z]", "a range that begins with a class escape"},
                      KeyRefusalCase{"CharacterAboveLatin1", "\\u0100", "a character above \\u00FF"}),
    [](const auto& info) { return std::string(info.param.name); });

// Hostile keys in an archive, on device names that make a backtracking matcher run for minutes or build millions of
// states: each archive is read, or refused, within the bounds of a child process.
struct HostileKeyCase
{
    const char* name;
    std::string key;
    std::string product;
    // True if the archive is read and the key simply does not fit the product; false if the key
    // itself is refused.
    bool isRead;
};

class ZVUArchiveHostileKey : public ZVUArchiveTest, public ::testing::WithParamInterface<HostileKeyCase>
{
};

TEST_P(ZVUArchiveHostileKey, IsAnsweredWithinBounds)
{
    // The limits are wide for a matcher whose work grows moderately with the text, and far too
    // small for one that tries every way of splitting it. The memory limit is 100 MiB.
    constexpr unsigned kCPUSeconds = 10;
    constexpr uint64_t kExtraBytes = 100 * 1024 * 1024;
    const HostileKeyCase& c = GetParam();
    const std::string path = pathOf("fw.zvu");
    writeArchive(path, {{"packageDescription.xml", packageDescription({{"a.fw", "2.0", {{c.key}}}}, "1.0.1")}});
    // The results are checked inside the callable because it runs in a child process, whose
    // changes to the members do not reach this one. In either outcome no entry may be selected.
    const auto isAnswered = [&] {
        const bool isRead = read(path, c.product);
        return isRead == c.isRead && m_entries.empty() &&
               (isRead || m_error.find("Invalid product key") != std::string::npos);
    };
    EXPECT_TRUE(zvtest::succeedsWithin(isAnswered, kCPUSeconds, kExtraBytes));
}

// The products nearly fit and fail at the end: "(a*)*b" on 40 letters a finds no b, after a
// backtracking matcher has tried every division of the letters among the groups.
// "((a{255}){255}){255}" would expand to 255 * 255 * 255 = 16581375 copies and is refused instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZVUArchiveHostileKey,
    ::testing::Values(HostileKeyCase{"NestedStars", "(a*)*b", std::string(40, 'a'), true},
                      HostileKeyCase{"NestedPlusses", "(x+x+)+y", std::string(40, 'x'), true},
                      HostileKeyCase{"RepeatedWildcards", "(.*a){12}", std::string(30, 'a') + "b", true},
                      HostileKeyCase{"NestedGroupsOfThirtyEightCharacters", "((((a+)+)+)+(((b*)*)*)*)+(c?)+d",
                                     std::string(40, 'a'), true},
                      HostileKeyCase{"MultipliedCounts", "((a{255}){255}){255}", "a", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The file begins with the signature of a zip entry but is no archive. CZipFile does not throw for
// it, and the message is the same as for an archive without a description.
TEST_F(ZVUArchiveTest, ArchiveThatDoesNotOpenHasNoDescription)
{
    const std::string path = pathOf("broken.zvu");
    {
        // The temporary stream is closed at the end of the statement, so the content is on disk
        // before read() opens the file.
        std::ofstream(path) << "PK\x03\x04 not an archive";
    }
    EXPECT_FALSE(read(path, "P"));
    EXPECT_EQ(m_error,
              "GetCompatibleFirmwareEntryFromZVU: Error: No 'packageDescription.xml' in ZVU-file '" + path + "'");
}

TEST(ProductKeyToPattern, TurnsWildcardsIntoExpressionsUpToVersionOneZeroZeroZero)
{
    FirmwarePackageEntry entry;
    entry.packageDescriptionVersion = ParseVersionString("1.0.0.0");
    EXPECT_EQ(ProductKeyToPattern(entry, "A?B*"), "A.B.*");
    entry.packageDescriptionVersion = ParseVersionString("1.0.0.1");
    EXPECT_EQ(ProductKeyToPattern(entry, "A?B*"), "A?B*");
}

struct ReplaceCase
{
    const char* name;
    const char* text;
    const char* search;
    const char* replacement;
    // Expected return value, the number of replacements made.
    uint32_t count;
    const char* result;
};

class ReplaceAllText : public ::testing::TestWithParam<ReplaceCase>
{
};

// Replacing "*" by ".*" puts the search text into the result again. The search has to go on behind
// the inserted text, or "a*b*" would never be finished; the count is 2.
TEST_P(ReplaceAllText, CountsAndNeverRescansTheReplacement)
{
    std::string text = GetParam().text;
    EXPECT_EQ(ReplaceAll(text, GetParam().search, GetParam().replacement), GetParam().count);
    EXPECT_EQ(text, GetParam().result);
}

// An empty search text would be found at every position, so it is expected to change nothing and
// to count 0.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAllText,
                         ::testing::Values(ReplaceCase{"StarToDotStar", "a*b*", "*", ".*", 2, "a.*b.*"},
                                           ReplaceCase{"NothingToReplace", "abc", "?", ".", 0, "abc"},
                                           ReplaceCase{"EmptySearch", "abc", "", "x", 0, "abc"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test

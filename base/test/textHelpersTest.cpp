/*
 * Feeds the text, number, path, URL, MAC address and GUID helpers with tables of cases and
 * compares results exactly. Most tables pair a case struct with a parameterized fixture of its
 * own, and the struct's name field becomes the test name. Where a helper writes through an
 * argument, the tests often fill it with a stale value first, so that a missing write shows up.
 * Return codes and written values are checked separately, because some parsers report an error and
 * still write a value.
 */
#include "base/textHelpers.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/GUID.h"
#include "base/environmentHelpers.h"

namespace {

// Makes the std::string that the name generators below hand to GoogleTest. The names become part
// of the test names, so they must be unique within a suite and free of spaces and punctuation.
std::string nameOf(const char* name)
{
    return name;
}

// Lengths around the first buffer size (255 needs the second buffer) and far beyond it.
class Sprintf : public ::testing::TestWithParam<size_t>
{
};

TEST_P(Sprintf, ReturnsTheWholeText)
{
    std::string text(GetParam(), 'x');
    // A different last character makes a cut or shifted end visible. It also needs a text of at
    // least one character, so 0 must not be added to the lengths.
    text.back() = 'E';
    EXPECT_EQ(zv::sprintf("%s", text.c_str()), text);
    // The old content must be replaced, not appended to.
    std::string assigned = "old";
    EXPECT_EQ(zv::sprintfAssign(assigned, "%s", text.c_str()), text.size());
    EXPECT_EQ(assigned, text);
}

INSTANTIATE_TEST_SUITE_P(Lengths, Sprintf, ::testing::Values(1, 254, 255, 256, 511, 1000, 70000),
                         [](const auto& info) { return "Length" + std::to_string(info.param); });

TEST(Sprintf, FormatsArguments)
{
    EXPECT_EQ(zv::sprintf("%s=%d(0x%04X)", "Gain", -3, 0xAB), "Gain=-3(0x00AB)");
    // %p brings its own "0x": the texts' "0x%p" printed "0x0x...".
    EXPECT_EQ(zv::sprintf("at 0x%p, 0x%p.", reinterpret_cast<void*>(0x12ab), static_cast<void*>(nullptr)),
              "at 0x12ab, (nil).");
    EXPECT_EQ(zv::sprintf("%s", ""), "");
}

struct SplitCase
{
    const char* name;
    std::string text;
    // A set of single characters, not one separator string: ".;" splits "a.b;c" at both marks. An
    // empty set leaves the text in one piece.
    std::string delimiters;
    std::vector<std::string> tokens;
};

class SplitString : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitString, GivesNonEmptyTokens)
{
    // The vector starts with an entry so that the test fails if splitString adds to it without
    // clearing it.
    std::vector<std::string> tokens{"stale"};
    EXPECT_EQ(zv::splitString(GetParam().text, GetParam().delimiters, tokens), GetParam().tokens.size());
    EXPECT_EQ(tokens, GetParam().tokens);
}

// Leading, trailing and repeated delimiters produce no empty tokens, so "..1..2." gives just "1"
// and "2", and a text of delimiters alone gives none.
INSTANTIATE_TEST_SUITE_P(Cases, SplitString,
                         ::testing::Values(SplitCase{"RunsOfDelimiters", "..1..2.", ".", {"1", "2"}},
                                           SplitCase{"EmptyText", "", ".", {}},
                                           SplitCase{"OnlyDelimiters", "...", ".", {}},
                                           SplitCase{"NoDelimiterSet", "a.b", "", {"a.b"}},
                                           SplitCase{"SeveralDelimiters", "a.b;c", ".;", {"a", "b", "c"}},
                                           SplitCase{"NoDelimiterInText", "abc", ".", {"abc"}}),
                         [](const auto& info) { return nameOf(info.param.name); });

struct TrimCase
{
    const char* name;
    std::string text;
    std::string characters;
    std::string trimmed;
    // The number of characters taken off the front, which is also the return value.
    size_t removed;
};

class TrimLeft : public ::testing::TestWithParam<TrimCase>
{
};

TEST_P(TrimLeft, RemovesOnlyLeadingCharactersOfTheSet)
{
    std::string text = GetParam().text;
    EXPECT_EQ(zv::TrimLeft(text, GetParam().characters), GetParam().removed);
    EXPECT_EQ(text, GetParam().trimmed);
}

// In the first case two spaces and a tab go, which makes 3, and the space at the end stays. An
// empty set removes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, TrimLeft,
                         ::testing::Values(TrimCase{"Leading", "  \tab ", " \t", "ab ", 3},
                                           TrimCase{"NoneLeading", "ab  ", " ", "ab  ", 0},
                                           TrimCase{"OnlySetCharacters", "   ", " ", "", 3},
                                           TrimCase{"EmptyText", "", " ", "", 0},
                                           TrimCase{"EmptySet", " a", "", " a", 0}),
                         [](const auto& info) { return nameOf(info.param.name); });

struct CompareCase
{
    const char* name;
    std::string a;
    std::string b;
    // Compared exactly, so the function has to return -1, 0 or 1 and not just a value with the
    // right sign.
    int result;
};

class CompareNoCase : public ::testing::TestWithParam<CompareCase>
{
};

TEST_P(CompareNoCase, OrdersByUpperCase)
{
    EXPECT_EQ(zv::compareNoCase(GetParam().a, GetParam().b), GetParam().result);
}

// Case is ignored at every position: "abc" against "ABD" is decided by C before D. When one text
// is the beginning of the other, the shorter one is less.
INSTANTIATE_TEST_SUITE_P(Cases, CompareNoCase,
                         ::testing::Values(CompareCase{"LessAtLastCharacter", "abc", "ABD", -1},
                                           CompareCase{"EqualInOtherCase", "ab", "AB", 0},
                                           CompareCase{"PrefixIsLess", "ab", "abc", -1},
                                           CompareCase{"LongerIsGreater", "abc", "AB", 1},
                                           CompareCase{"GreaterAtFirstCharacter", "b", "A", 1},
                                           CompareCase{"BothEmpty", "", "", 0}),
                         [](const auto& info) { return nameOf(info.param.name); });

TEST(TextHelpers, SmallFormatters)
{
    EXPECT_EQ(zv::joinWithUnderscore("dev", "0"), "dev_0");
    // Zero stands for "no value" here and does not print as "0"; negative numbers print normally.
    EXPECT_EQ(zv::numberToStringOrUnknown(0), "Unknown");
    EXPECT_EQ(zv::numberToStringOrUnknown(-12), "-12");
    EXPECT_EQ(zv::getProcessBitness(), 64);
}

struct UInt8Case
{
    const char* name;
    std::string text;
    // The base for text without a prefix. A leading "0x" selects hexadecimal even when this is
    // false.
    bool hexadecimal;
    // The return code, 0 or -1. It says nothing about whether value was written: the cases with -1
    // expect a written value too.
    int result;
    uint8_t value;
};

class StringToUInt8 : public ::testing::TestWithParam<UInt8Case>
{
};

TEST_P(StringToUInt8, ParsesWithWrapAround)
{
    // A leftover value that no case expects, so even empty text must store its 0.
    uint8_t value = 0x5A;
    EXPECT_EQ(zv::stringToUInt8(GetParam().text, &value, GetParam().hexadecimal), GetParam().result);
    EXPECT_EQ(value, GetParam().value);
}

// Values are reduced to 8 bits: 300 - 256 gives 44, and -1 gives 255. Decimal overflow still
// returns 0, whereas more than two hex digits return -1 although the low byte of 0x1FF, 255, is
// stored. Text without a usable digit, such as "a" in decimal, counts as 0 and is no error.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringToUInt8,
    ::testing::Values(UInt8Case{"TooManyHexDigitsWrap", "0x1FF", false, -1, 255},
                      UInt8Case{"HexPrefixOverridesDecimal", "0x1F", false, 0, 31},
                      UInt8Case{"TwoHexDigits", "ff", true, 0, 255}, UInt8Case{"DecimalWraps", "300", false, 0, 44},
                      UInt8Case{"NegativeOne", "-1", false, 0, 255}, UInt8Case{"SingleHexDigit", "a", true, 0, 10},
                      UInt8Case{"SingleCharacterNotADigit", "a", false, 0, 0}, UInt8Case{"Empty", "", true, 0, 0}),
    [](const auto& info) { return nameOf(info.param.name); });

struct UInt32Case
{
    const char* name;
    std::string text;
    bool hexadecimal;
    int result;
    uint32_t value;
};

class StringToUInt32 : public ::testing::TestWithParam<UInt32Case>
{
};

TEST_P(StringToUInt32, ParsesWithWrapAround)
{
    // Differs from the expected value in every case but EightHexDigits, which parses to this very
    // number.
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(zv::stringToUInt32(GetParam().text, &value, GetParam().hexadecimal), GetParam().result);
    EXPECT_EQ(value, GetParam().value);
}

// The 8-bit rules applied to 32 bits: 4294967297 is 2^32 + 1 and wraps to 1 without an error,
// while nine hex digits return -1 and keep the low eight, 0x23456789. A minus sign works in
// hexadecimal too: -0x10 is 0xFFFFFFF0.
INSTANTIATE_TEST_SUITE_P(Cases, StringToUInt32,
                         ::testing::Values(UInt32Case{"UpperCasePrefix", "0X10", false, 0, 16},
                                           UInt32Case{"StopsAtFirstNonDigit", "12abc", false, 0, 12},
                                           UInt32Case{"MinusOneIsAllBits", "-1", false, 0, 0xFFFFFFFFu},
                                           UInt32Case{"NegativeHex", "-10", true, 0, 0xFFFFFFF0u},
                                           UInt32Case{"EightHexDigits", "0xDEADBEEF", false, 0, 0xDEADBEEFu},
                                           UInt32Case{"NineHexDigits", "0x123456789", false, -1, 0x23456789u},
                                           UInt32Case{"MixedCaseHex", "aBcD", true, 0, 0xABCDu},
                                           UInt32Case{"DecimalWraps", "4294967297", false, 0, 1u},
                                           UInt32Case{"EmptyAfterPrefix", "0x", false, 0, 0u},
                                           UInt32Case{"Empty", "", false, 0, 0u}),
                         [](const auto& info) { return nameOf(info.param.name); });

TEST(ParseNumber, AddsToTheAccumulatorFromStart)
{
    uint32_t accumulator = 100;
    // Parsing starts at index 3, behind "id=", and stops at the semicolon. The 25 found is added
    // to the 100 already there, so callers that want the plain number must set the accumulator to
    // 0 first.
    EXPECT_EQ(zv::parseNumber32("id=25;", &accumulator, false, 3), 0);
    EXPECT_EQ(accumulator, 125u);

    uint64_t wide = 1;
    // Sixteen hex digits just fit into 64 bits, so this is no error even though adding the 1
    // already in wide wraps to 0.
    EXPECT_EQ(zv::parseNumber64("FFFFFFFFFFFFFFFF", &wide, true, 0), 0);
    EXPECT_EQ(wide, 0u) << "the sum wraps in 64 bits";
    // Seventeen hex digits are one more than 64 bits can hold.
    EXPECT_EQ(zv::parseNumber64("1FFFFFFFFFFFFFFFF", &wide, true, 0), -1);

    uint8_t small = 0;
    EXPECT_EQ(zv::parseNumber8("7", &small, false, 5), 0) << "a start beyond the text adds nothing";
    EXPECT_EQ(small, 0u);
    EXPECT_EQ(zv::parseNumber8("7", nullptr, false, 0), -1);
}

struct LibraryNameCase
{
    const char* name;
    std::string input;
    std::string fileName;
};

class MakeLibraryFileName : public ::testing::TestWithParam<LibraryNameCase>
{
};

TEST_P(MakeLibraryFileName, AddsPrefixAndSuffixOnce)
{
    EXPECT_EQ(zv::makeLibraryFileName(GetParam().input), GetParam().fileName);
}

// The prefix and the suffix are checked separately, and each is added only if absent. The prefix
// test looks at the last path component: in "lib/camera" the directory does not count, so the
// result is "lib/libcamera.so".
INSTANTIATE_TEST_SUITE_P(Cases, MakeLibraryFileName,
                         ::testing::Values(LibraryNameCase{"BareName", "camera", "libcamera.so"},
                                           LibraryNameCase{"HasPrefix", "libfoo", "libfoo.so"},
                                           LibraryNameCase{"Complete", "libcamera.so", "libcamera.so"},
                                           LibraryNameCase{"HasSuffix", "camera.so", "libcamera.so"},
                                           LibraryNameCase{"AbsolutePath", "/opt/x/camera", "/opt/x/libcamera.so"},
                                           LibraryNameCase{"DirectoryNamedLib", "lib/camera", "lib/libcamera.so"},
                                           LibraryNameCase{"RelativePathWithPrefix", "x/libcamera", "x/libcamera.so"}),
                         [](const auto& info) { return nameOf(info.param.name); });

TEST(TextHelpers, BuildsPaths)
{
    std::string path;
    // An empty path stays empty; with a slash added it would name the root directory.
    zv::appendPathSeparator(path);
    EXPECT_EQ(path, "");
    path = "a";
    zv::appendPathSeparator(path);
    EXPECT_EQ(path, "a/");
    // A backslash at the end already counts as a separator, so nothing is added and the character
    // is left as it is.
    path = "a\\";
    zv::appendPathSeparator(path);
    EXPECT_EQ(path, "a\\");

    // Unlike appendPathSeparator, buildPath turns backslashes into slashes, and it adds a
    // separator only where one is needed.
    EXPECT_EQ(zv::buildPath("C:\\data\\x", "f.txt"), "C:/data/x/f.txt");
    EXPECT_EQ(zv::buildPath("/opt/", "f.txt"), "/opt/f.txt");
    EXPECT_EQ(zv::buildPath("", "f.txt"), "f.txt");
    EXPECT_EQ(zv::buildLibraryPath("/opt/zv", "virelo"), "/opt/zv/libvirelo.so");

    std::string text = "a\\b\\c";
    EXPECT_EQ(zv::replaceBackslashes(text), 2u);
    EXPECT_EQ(text, "a/b/c");
}

TEST(TextHelpers, ReplacesInvalidFileNameCharacters)
{
    EXPECT_EQ(zv::getInvalidFileNameCharacters(), "<>:\"/\\|?*");
    std::string name = "a:b/c";
    // The return value counts replaced characters: here the colon and the slash.
    EXPECT_EQ(zv::replaceInvalidFileNameCharacters(name, '_'), 2u);
    EXPECT_EQ(name, "a_b_c");
    // Using the list itself as the name covers each of its nine characters once.
    std::string all = zv::getInvalidFileNameCharacters();
    EXPECT_EQ(zv::replaceInvalidFileNameCharacters(all, '-'), 9u);
    EXPECT_EQ(all, "---------");
}

// Used by both the decoding and the encoding suite, so input is the escaped text in one and the
// plain text in the other.
struct UrlCase
{
    const char* name;
    std::string input;
    std::string output;
};

class UrlDecode : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(UrlDecode, DecodesEscapes)
{
    EXPECT_EQ(zv::urlDecode(GetParam().input), GetParam().output);
}

// Decoding makes a single pass: "%2541" becomes "%41" and is not decoded again to "A". An escape
// without two hex digits is copied as it stands and scanning goes on behind it, so in "%4g%41" the
// second escape still becomes "A".
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlDecode,
    ::testing::Values(UrlCase{"SpaceAndLetter", "a%20b%41", "a bA"}, UrlCase{"TrailingPercent", "50%", "50%"},
                      UrlCase{"OneCharacterAfterPercent", "50%4", "50%4"}, UrlCase{"LowerCaseHex", "%2f%2F", "//"},
                      UrlCase{"NoEscape", "plain", "plain"}, UrlCase{"EscapedPercent", "%2541", "%41"},
                      UrlCase{"HighByte", "%ff", "\xff"},
                      // A malformed escape must not turn into a zero byte.
                      UrlCase{"MalformedEscapeStaysVerbatim", "a%zzb", "a%zzb"},
                      UrlCase{"HalfMalformedEscapeStaysVerbatim", "%4g%41", "%4gA"},
                      UrlCase{"SignIsNoDigit", "%-1", "%-1"}, UrlCase{"Empty", "", ""}),
    [](const auto& info) { return nameOf(info.param.name); });

class UrlEncode : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(UrlEncode, EscapesReservedBytes)
{
    EXPECT_EQ(zv::urlEncode(GetParam().input), GetParam().output);
}

// Escapes use lower-case hex digits. The zero byte and high byte cases give std::string an
// explicit length; for "a\0b" the plain literal constructor would stop after the "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlEncode,
    ::testing::Values(UrlCase{"Space", "a b", "a%20b"}, UrlCase{"BackslashBecomesSlash", "a\\b", "a/b"},
                      UrlCase{"ReservedCharacters", "\"^&`<>[]{}", "%22%5e%26%60%3c%3e%5b%5d%7b%7d"},
                      UrlCase{"ControlAndHighBytes", std::string("\t\x80\xff", 3), "%09%80%ff"},
                      UrlCase{"ZeroByte", std::string("a\0b", 3), "a%00b"},
                      UrlCase{"Unreserved", "local:///x.xml;0x10;0x20", "local:///x.xml;0x10;0x20"}),
    [](const auto& info) { return nameOf(info.param.name); });

TEST(UrlEncode, DecodesBackToTheOriginal)
{
    // Holds no backslash on purpose of the round trip: encoding turns a backslash into a slash,
    // which decoding cannot undo.
    const std::string text = "dir/a b&c{1}\xe4.xml";
    EXPECT_EQ(zv::urlDecode(zv::urlEncode(text)), text);
}

struct ReplaceAllCase
{
    const char* name;
    std::string text;
    std::string find;
    std::string replacement;
    // The number of replacements made, also the return value.
    uint32_t count;
    std::string result;
};

class ReplaceAll : public ::testing::TestWithParam<ReplaceAllCase>
{
};

TEST_P(ReplaceAll, ReplacesEveryOccurrenceOnce)
{
    std::string text = GetParam().text;
    EXPECT_EQ(zv::ReplaceAll(text, GetParam().find, GetParam().replacement), GetParam().count);
    EXPECT_EQ(text, GetParam().result);
}

// The search continues behind each inserted text. Otherwise "&" to "&amp;" would find its own
// ampersand again without end, and "aaaa" would shrink past "aa": matches at 0 and 2 give two
// replacements. An empty search text matches nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAll,
                         ::testing::Values(ReplaceAllCase{"ReplacementHoldsFindText", "a&b", "&", "&amp;", 1,
                                                          "a&amp;b"},
                                           ReplaceAllCase{"Several", "a&b&&c", "&", "&amp;", 3, "a&amp;b&amp;&amp;c"},
                                           ReplaceAllCase{"Shrinks", "aaaa", "aa", "a", 2, "aa"},
                                           ReplaceAllCase{"ToEmpty", "x--y--", "--", "", 2, "xy"},
                                           ReplaceAllCase{"NotFound", "abc", "z", "y", 0, "abc"},
                                           ReplaceAllCase{"EmptyFindChangesNothing", "abc", "", "y", 0, "abc"}),
                         [](const auto& info) { return nameOf(info.param.name); });

TEST(GetEnvironmentVariable, TellsSetFromUnset)
{
    const char* const kName = "ZV_TEXT_HELPERS_TEST_VARIABLE";
    ::unsetenv(kName);
    std::string value = "untouched";
    // Returns 0 for an unset variable and leaves the output alone, so a caller can put a default
    // there beforehand.
    EXPECT_EQ(zv::GetEnvironmentVariable(kName, &value), 0);
    EXPECT_EQ(value, "untouched");

    // Set to an empty text is not the same as unset: the result is 1 and the output is cleared.
    ASSERT_EQ(::setenv(kName, "", 1), 0);
    EXPECT_EQ(zv::GetEnvironmentVariable(kName, &value), 1);
    EXPECT_EQ(value, "");

    ASSERT_EQ(::setenv(kName, "LEGACY", 1), 0);
    // The output may be left out when a caller just asks whether the variable is set.
    EXPECT_EQ(zv::GetEnvironmentVariable(kName), 1);
    EXPECT_EQ(zv::GetEnvironmentVariable(kName, &value), 1);
    EXPECT_EQ(value, "LEGACY");
    ::unsetenv(kName);
}

TEST(MacAddress, TextRoundTrip)
{
    // The first octet in the text is the most significant of the 48 bits, so the last one, 55,
    // ends up in the lowest byte.
    const uint64_t mac = zv::macStringToUInt64("00:11:22:33:44:55");
    EXPECT_EQ(mac, 0x001122334455ull);
    EXPECT_EQ(zv::macToString(mac), "00:11:22:33:44:55");
    // This overload takes the upper 16 and the lower 32 bits separately; the text always has two
    // lower-case digits per octet.
    EXPECT_EQ(zv::macToString(static_cast<uint16_t>(0x00AB), 0xCDEF0102u), "00:ab:cd:ef:01:02");
    // Fields may have a single digit and either letter case: "a" counts as 0A.
    EXPECT_EQ(zv::macStringToUInt64("0:a:B:c:D:ff"), 0x000A0B0C0DFFull);
}

struct BadMacCase
{
    const char* name;
    std::string text;
};

class MacStringToUInt64 : public ::testing::TestWithParam<BadMacCase>
{
};

// Fields beyond one octet would spill into the neighbouring octets or above bit 47.
TEST_P(MacStringToUInt64, RejectsMalformedText)
{
    // Failure is reported as 0, the same number that an address of six zero octets has.
    EXPECT_EQ(zv::macStringToUInt64(GetParam().text), 0u);
}

// There must be exactly six fields of plain hex digits, each at most ff. If 1ff were let through,
// its ninth bit would land in the octet before it and turn 44 into 45. Signs and a "0x" prefix are
// refused as well, although the C library's strtoul accepts both.
INSTANTIATE_TEST_SUITE_P(Cases, MacStringToUInt64,
                         ::testing::Values(BadMacCase{"FiveFields", "00:11:22:33:44"},
                                           BadMacCase{"SevenFields", "00:11:22:33:44:55:66"},
                                           BadMacCase{"FieldAboveOctet", "00:11:22:33:44:1ff"},
                                           BadMacCase{"NegativeField", "-1:11:22:33:44:55"},
                                           BadMacCase{"NotHex", "zz:11:22:33:44:55"},
                                           BadMacCase{"PrefixedField", "0x1:11:22:33:44:55"}, BadMacCase{"Empty", ""}),
                         [](const auto& info) { return nameOf(info.param.name); });

TEST(MacAddress, SplitsAndJoinsUInt64)
{
    uint32_t high = 0;
    uint32_t low = 0;
    // The high half is passed first here and in makeUInt64; swapping them in one place would break
    // the round trip.
    zv::splitUInt64(0x0123456789ABCDEFull, high, low);
    EXPECT_EQ(high, 0x01234567u);
    EXPECT_EQ(low, 0x89ABCDEFu);
    EXPECT_EQ(zv::makeUInt64(high, low), 0x0123456789ABCDEFull);
}

// The first two bytes of the last field form a group of their own, 8893, and the other six follow
// after a dash. The lower-case 48ca in the source is just a number and prints as 48CA.
TEST(GUID, FormatsUpperCaseText)
{
    const zv::GUID guid{0x0C203D7F, 0x5DC8, 0x48ca, {0x88, 0x93, 0x97, 0x46, 0x69, 0x94, 0xF3, 0xA4}};
    EXPECT_EQ(zv::guidToString(guid), "0C203D7F-5DC8-48CA-8893-97466994F3A4");
}

struct GuidOrderCase
{
    const char* name;
    zv::GUID smaller;
    zv::GUID larger;
};

class GuidLess : public ::testing::TestWithParam<GuidOrderCase>
{
};

TEST_P(GuidLess, OrdersFieldByFieldUnsigned)
{
    EXPECT_TRUE(zv::guidLess(GetParam().smaller, GetParam().larger));
    EXPECT_FALSE(zv::guidLess(GetParam().larger, GetParam().smaller));
    // A value is not less than itself, as ordered containers and std::sort require of a
    // comparison.
    EXPECT_FALSE(zv::guidLess(GetParam().smaller, GetParam().smaller));
}

// In the first four cases the fields or bytes after the deciding one are larger in the smaller
// GUID, so looking at them first would give the wrong order. The values with the top bit set catch
// signed comparison: as a signed byte 0x80 is -128 and would sort before 1.
INSTANTIATE_TEST_SUITE_P(Cases, GuidLess,
                         ::testing::Values(GuidOrderCase{"Data1Unsigned", {1, 9, 9, {9}}, {0x80000000u, 0, 0, {0}}},
                                           GuidOrderCase{"Data2", {1, 1, 9, {9}}, {1, 0x8000, 0, {0}}},
                                           GuidOrderCase{"Data3", {1, 1, 1, {9}}, {1, 1, 2, {0}}},
                                           GuidOrderCase{"Data4FirstByte", {1, 1, 1, {1, 9}}, {1, 1, 1, {2, 0}}},
                                           GuidOrderCase{"Data4LastByteUnsigned",
                                                         {1, 1, 1, {0, 0, 0, 0, 0, 0, 0, 1}},
                                                         {1, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0x80}}}),
                         [](const auto& info) { return nameOf(info.param.name); });

} // namespace

/*
 * Pins the text helpers of the code generator: cleaning names into identifiers, keeping them
 * distinct, escaping string literals and writing comments. The tests need no property tree. The
 * only state is the set given to MakeUniqueIdentifier, which remembers the names handed out, so
 * the order of calls matters there.
 */
#include "gentlcodegen/codeTextHelpers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct IdentifierCase
{
    // Becomes part of the test's name, so it has to be unique in the list and made of letters,
    // digits and underscores.
    const char* name;
    std::string in;
    std::string out;
};

class MakeIdentifier : public ::testing::TestWithParam<IdentifierCase>
{
};

TEST_P(MakeIdentifier, KeepsOnlyValidIdentifiers)
{
    EXPECT_EQ(zv::MakeIdentifier(GetParam().in), GetParam().out);
}

// A keyword is padded at the end and a leading digit at the front. If no usable character is left,
// the result is a single underscore, so callers still get a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeIdentifier,
    ::testing::Values(IdentifierCase{"AlreadyIdentifier", "ExposureTime_us", "ExposureTime_us"},
                      IdentifierCase{"Dash", "Gain-Raw", "GainRaw"},
                      IdentifierCase{"Blank", "Black Level", "BlackLevel"},
                      IdentifierCase{"LeadingDigit", "3DMode", "_3DMode"}, IdentifierCase{"Keyword", "class", "class_"},
                      IdentifierCase{"AlternativeToken", "and", "and_"},
                      IdentifierCase{"PathCharacters", "../x/y", "xy"}, IdentifierCase{"Nothing", "-. /", "_"},
                      IdentifierCase{"Empty", "", "_"},
                      IdentifierCase{"ControlAndHighBytes", std::string("a\n\x01\xc3\xa4z", 6), "az"},
                      IdentifierCase{"DigitsOnly", "12", "_12"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeUniqueIdentifier, NumbersDuplicatesFromTwo)
{
    // index plays a name reserved beforehand and is numbered at its first request, while gain is
    // free once and numbered from the second call on.
    std::set<std::string> used = {"index"};
    EXPECT_EQ(zv::MakeUniqueIdentifier("gain", used), "gain");
    EXPECT_EQ(zv::MakeUniqueIdentifier("gain", used), "gain_2");
    EXPECT_EQ(zv::MakeUniqueIdentifier("gain", used), "gain_3");
    EXPECT_EQ(zv::MakeUniqueIdentifier("index", used), "index_2");
}

TEST(MakeUniqueIdentifier, SkipsANumberTakenByAnotherName)
{
    // Each numbered candidate has to be checked against the set too, or gain_2 would be handed out
    // twice.
    std::set<std::string> used = {"gain", "gain_2"};
    EXPECT_EQ(zv::MakeUniqueIdentifier("gain", used), "gain_3");
}

TEST(EscapeStringLiteral, EscapesQuoteBackslashAndControlCharacters)
{
    EXPECT_EQ(zv::EscapeStringLiteral("AcquisitionStart@i"), "AcquisitionStart@i");
    EXPECT_EQ(zv::EscapeStringLiteral("a\"b\\c"), "a\\\"b\\\\c");
    // Octal escapes of three digits: a digit after the escape stays a character of its own.
    EXPECT_EQ(zv::EscapeStringLiteral("x\n1\x7f"), "x\\0121\\177");
    EXPECT_EQ(zv::EscapeStringLiteral("end\\"), "end\\\\");
}

TEST(MakeDocComment, WritesOneCommentLinePerLine)
{
    // The first prefix is used for the first line only, and the suffix is added once at the end of
    // the text.
    EXPECT_EQ(zv::MakeDocComment("Sets the gain", "\t/// \\brief ", "\t/// ", "."), "\t/// \\brief Sets the gain.\n");
    EXPECT_EQ(zv::MakeDocComment("first\nsecond\r\nthird\rfourth", "\t/// ", "\t/// "),
              "\t/// first\n\t/// second\n\t/// third\n\t/// fourth\n");
}

TEST(MakeDocComment, DropsControlCharactersAndTrailingBackslashes)
{
    // A trailing backslash would continue the comment into the next line of code.
    EXPECT_EQ(zv::MakeDocComment("a\tb\x01 \\\ncode();\\ \\", "// ", "// ", "."), "// ab\n// code();.\n");
    EXPECT_EQ(zv::MakeDocComment("text\n\n", "// ", "// "), "// text\n");
}

TEST(MakeDocComment, WritesNothingForAnInvisibleText)
{
    EXPECT_EQ(zv::MakeDocComment("", "// ", "// "), "");
    // Line breaks, control characters, blanks and a trailing backslash leave nothing visible, so
    // not even the prefix is written.
    EXPECT_EQ(zv::MakeDocComment("\n\x02\r\n \\", "// ", "// "), "");
    EXPECT_TRUE(zv::IsEmptyDocText("\t\n"));
    EXPECT_FALSE(zv::IsEmptyDocText("x"));
}

} // namespace

// Signature letters and the printf-style value formats of grids and spin controls.
#include "valueFormat.h"
#include "signatureLetters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace valueFormatTest {
namespace {

// Checks how values are turned into text, in two table-driven suites and three plain tests. Each
// table row feeds one parameterized test. The first suite pins the type name and printf conversion
// behind a signature letter, the second which formats isSafeValueFormat accepts for a kind of
// value. The formatValue tests then rely on the same rule: a format that does not suit its
// argument prints an empty text.
struct LetterCase
{
    // Becomes the end of the test's name, so it must be unique within its table and hold only
    // letters, digits and underscores, or GoogleTest rejects the suite.
    const char* name;
    // An int, so that rows can hold values that are no letter: 0, and -105, the negative of 'i'
    // (105), which must not match 'i'.
    int letter;
    const char* type;
    const char* format;
};

class SignatureLetters : public ::testing::TestWithParam<LetterCase>
{
};

TEST_P(SignatureLetters, NameTheirTypeAndConversion)
{
    EXPECT_EQ(charToType(GetParam().letter), GetParam().type);
    EXPECT_EQ(charToFormat(GetParam().letter), GetParam().format);
}

// 'i' and 'I' differ only in case but select 32 and 64 bits. 'v' has a type name without a
// conversion, and unknown letters give two empty texts.
INSTANTIATE_TEST_SUITE_P(Letters, SignatureLetters,
                         ::testing::Values(LetterCase{"Int", 'i', "int", "%d"},
                                           LetterCase{"Int64", 'I', "int64", "%lld"},
                                           LetterCase{"Float", 'f', "float", "%f"},
                                           LetterCase{"String", 's', "char*", "%s"},
                                           LetterCase{"Pointer", 'p', "void*", "%p"},
                                           LetterCase{"Void", 'v', "void", ""}, LetterCase{"Other", 'x', "", ""},
                                           LetterCase{"Zero", 0, "", ""}, LetterCase{"Negative", -105, "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FormatCase
{
    const char* name;
    const char* format;
    // The same format can be right for one kind and wrong for another: "%d" is accepted for Int
    // but refused for Int64 and Double.
    ValueKind kind;
    bool isSafe;
};

class ValueFormatCheck : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(ValueFormatCheck, AcceptsOnlyOneConversionOfTheValuesKind)
{
    // Both calls must agree on the same text. In the NonAsciiText row the degree sign is two bytes
    // in the char string but one character in the wxString.
    EXPECT_EQ(isSafeValueFormat(GetParam().format, GetParam().kind), GetParam().isSafe);
    EXPECT_EQ(isSafeValueFormat(wxString::FromUTF8(GetParam().format), GetParam().kind), GetParam().isSafe);
}

// The accepted rows hold at most one conversion, with up to three digits each for width and
// precision; "%%" is literal text and does not count. The length must fit the kind, so "%ld" is
// refused for Int64, since long has 32 bits on Windows. "%d%%%d" reads as %d, %% and %d, which
// makes two conversions. A star would fetch a further argument that nobody passes.
INSTANTIATE_TEST_SUITE_P(
    Formats, ValueFormatCheck,
    ::testing::Values(
        FormatCase{"Decimal", "%d", ValueKind::Int, true}, FormatCase{"FixedPoint", "%5.2f", ValueKind::Double, true},
        FormatCase{"TextAndPercent", "x=%d%%", ValueKind::Int, true},
        FormatCase{"PaddedHex", "0x%08x", ValueKind::Int, true}, FormatCase{"Int64", "%lld", ValueKind::Int64, true},
        FormatCase{"SpinControlGeneral", "%.255lg", ValueKind::Double, true},
        FormatCase{"Empty", "", ValueKind::Int, true}, FormatCase{"LiteralOnly", "n/a", ValueKind::Double, true},
        FormatCase{"PercentsOnly", "%%%%", ValueKind::Int, true}, FormatCase{"IntegerI", "%i", ValueKind::Int, true},
        FormatCase{"OctalWithText", "[%o]", ValueKind::Int, true},
        FormatCase{"UpperHex64", "%016llX", ValueKind::Int64, true},
        FormatCase{"Unsigned", "%+u", ValueKind::Int, true}, FormatCase{"Octal64", "%#llo", ValueKind::Int64, true},
        FormatCase{"AllFlags", "%-+ #0999.999e", ValueKind::Double, true},
        FormatCase{"HexFloat", "%A", ValueKind::Double, true},
        FormatCase{"PrecisionWithoutDigits", "%.f", ValueKind::Double, true},
        FormatCase{"NonAsciiText", "\xc2\xb0%.1f\xc2\xb5", ValueKind::Double, true},
        FormatCase{"String", "%s", ValueKind::Int, false}, FormatCase{"Write", "%n", ValueKind::Int, false},
        FormatCase{"TwoConversions", "%d%d", ValueKind::Int, false},
        FormatCase{"StarWidth", "%*d", ValueKind::Int, false},
        FormatCase{"StarPrecision", "%.*f", ValueKind::Double, false},
        FormatCase{"Positional", "%1$d", ValueKind::Int, false}, FormatCase{"WideString", "%ls", ValueKind::Int, false},
        FormatCase{"LongDouble", "%Lf", ValueKind::Double, false},
        FormatCase{"WidthOfFourDigits", "%1000d", ValueKind::Int, false},
        FormatCase{"PrecisionOfFourDigits", "%.1000f", ValueKind::Double, false},
        FormatCase{"DoubleForAnInteger", "%f", ValueKind::Int, false},
        FormatCase{"IntegerForADouble", "%d", ValueKind::Double, false},
        FormatCase{"IntForInt64", "%d", ValueKind::Int64, false},
        FormatCase{"Int64ForInt", "%lld", ValueKind::Int, false},
        FormatCase{"LongForInt64", "%ld", ValueKind::Int64, false}, FormatCase{"Short", "%hd", ValueKind::Int, false},
        FormatCase{"SizeT", "%zu", ValueKind::Int64, false}, FormatCase{"Pointer", "%p", ValueKind::Int64, false},
        FormatCase{"Character", "%c", ValueKind::Int, false}, FormatCase{"ErrorText", "%m", ValueKind::Int, false},
        FormatCase{"TrailingPercent", "%d %", ValueKind::Int, false},
        FormatCase{"LonePercent", "%", ValueKind::Int, false},
        FormatCase{"FlagsWithoutConversion", "%-5", ValueKind::Int, false},
        FormatCase{"PercentAfterWidth", "%5%", ValueKind::Int, false},
        FormatCase{"SecondAfterPercents", "%d%%%d", ValueKind::Int, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatValue, PrintsWithTheFormatOfItsKind)
{
    EXPECT_EQ(formatValue("%d", 42), "42");
    EXPECT_EQ(formatValue("x=%d%%", -7), "x=-7%");
    EXPECT_EQ(formatValue("0x%08x", 255), "0x000000ff");
    // The smallest int64 is written as a subtraction because 9223372036854775808 alone does not
    // fit a long long literal.
    EXPECT_EQ(formatValue("%lld", -9223372036854775807LL - 1), "-9223372036854775808");
    EXPECT_EQ(formatValue("%.3f", 100.5), "100.500");
    // 21.25 is exact in binary, so one decimal is a true tie and rounds to the even digit, giving
    // 21.2.
    EXPECT_EQ(formatValue(wxString::FromUTF8("%.1f \xc2\xb0"), 21.25), wxString::FromUTF8("21.2 \xc2\xb0"));
    // A format without a conversion is valid: its text is printed and the value is ignored.
    EXPECT_EQ(formatValue("no value", 3.0), "no value");
    EXPECT_EQ(formatValue("", 5), "");
}

TEST(FormatValue, GrowsForLongTexts)
{
    // The largest double has 309 digits before the point; with the point and 999 decimals the text
    // is 1309 characters long, which kMaxValueConversionChars has to cover.
    const wxString widest = formatValue("%999.999f", 1.7976931348623157e308);
    EXPECT_EQ(widest.length(), 309u + 1 + 999);
    EXPECT_LE(widest.length(), kMaxValueConversionChars);
    // The number is padded to 999 characters on the right; the bar after it makes 1000 and would
    // be missing if the end were cut off.
    EXPECT_EQ(formatValue("%-999d|", 1).length(), 1000u);
}

TEST(FormatValue, PrintsNothingWithAFormatOfAnotherKindOrAnUnsafeOne)
{
    // The argument's C++ type picks the kind: 42 is Int, 42.0 is Double and 42LL is Int64, so each
    // of these three formats misses its value.
    EXPECT_EQ(formatValue("%f", 42), "");
    EXPECT_EQ(formatValue("%d", 42.0), "");
    EXPECT_EQ(formatValue("%d", 42LL), "");
    EXPECT_EQ(formatValue("%s", 1), "");
    EXPECT_EQ(formatValue("%d%n", 1), "");
    // Two conversions for one value are refused whatever the value is, so not even "nan" appears.
    EXPECT_EQ(formatValue("%g %g", std::nan("")), "");
}

} // namespace
} // namespace valueFormatTest

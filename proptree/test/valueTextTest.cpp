/*
 * Fixes the behaviour of the value text functions with tables of cases: checking a printf format
 * against a value type, printing one value slot, finding numbers in a text, and copying a result
 * into a caller's buffer. The first two belong together: a format that isValidValueFormat()
 * refuses makes valueToText() use the default of the type, and "%s" on an int stands in both
 * tables to show it.
 */
#include "valueText.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Exceptions.h"

namespace {

using zv::ValSlot;

std::string caseName(const char* name)
{
    return name;
}

struct FormatCase
{
    const char* name;
    const char* format;
    int32_t valueType;
    bool valid;
};

class ValueFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(ValueFormat, IsAcceptedOnlyWhenSafeForTheType)
{
    EXPECT_EQ(zv::isValidValueFormat(GetParam().format, GetParam().valueType), GetParam().valid);
}

// A valid format has exactly one conversion, and its kind fits the type; "%%" does not count as
// one. With a single argument, a second conversion or a star width would read an argument that was
// not passed, and "%n" would write through one. Length modifiers may differ from the type, as
// "%lld" on an int shows, but "%ls" and "%Lf" change the argument type and are refused. Widths and
// precisions are limited as well: 99999 is too large, while the 300 used further down is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueFormat,
    ::testing::Values(
        FormatCase{"DefaultInt", "%d", zv::vtInt, true}, FormatCase{"DefaultDouble", "%f", zv::vtFloat, true},
        FormatCase{"DefaultPointer", "0x%p", zv::vtPtr, true}, FormatCase{"DefaultText", "%s", zv::vtString, true},
        FormatCase{"DefaultInt64", "%ld", zv::vtInt64, true},
        FormatCase{"FlagsWidthPrecision", "[%-+08.3f] mm", zv::vtFloat, true},
        FormatCase{"HexWithLiteralPercent", "0x%08X %%", zv::vtInt, true},
        FormatCase{"LongLongOnInt", "%lld", zv::vtInt, true}, FormatCase{"HexOnPointer", "%llx", zv::vtPtr, true},
        FormatCase{"TwoConversions", "%s%s%n", zv::vtString, false},
        FormatCase{"TextOnInteger", "%s", zv::vtInt, false}, FormatCase{"IntegerOnDouble", "%d", zv::vtFloat, false},
        FormatCase{"DoubleOnInt64", "%f", zv::vtInt64, false}, FormatCase{"WriteBack", "%n", zv::vtInt, false},
        FormatCase{"StarWidth", "%*d", zv::vtInt, false}, FormatCase{"StarPrecision", "%.*s", zv::vtString, false},
        FormatCase{"PositionalArgument", "%1$d", zv::vtInt, false}, FormatCase{"WideText", "%ls", zv::vtString, false},
        FormatCase{"LongDouble", "%Lf", zv::vtFloat, false}, FormatCase{"HugeWidth", "%99999d", zv::vtInt, false},
        FormatCase{"HugePrecision", "%.99999f", zv::vtFloat, false},
        FormatCase{"NoConversion", "value", zv::vtInt, false}, FormatCase{"OnlyLiteralPercent", "%%", zv::vtInt, false},
        FormatCase{"TrailingPercent", "%d %", zv::vtInt, false}, FormatCase{"LoneLength", "%l", zv::vtInt64, false},
        FormatCase{"Empty", "", zv::vtInt, false}, FormatCase{"Null", nullptr, zv::vtInt, false},
        FormatCase{"UnknownType", "%d", 9, false}),
    [](const auto& info) { return caseName(info.param.name); });

// A null or empty format asks for the default of the value type.
struct TextCase
{
    const char* name;
    int32_t valueType;
    ValSlot slot;
    const char* format;
    std::string expected;
};

class ValueToText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(ValueToText, FormatsOneValue)
{
    EXPECT_EQ(zv::valueToText(GetParam().valueType, GetParam().slot, GetParam().format), GetParam().expected);
}

const char kText[] = "abc";

// An int uses only the low 32 bits of its slot, so 0x1234567800000007 prints 7, and it is
// sign-extended for "%lld", so -1 stays -1 and does not become 4294967295. Refused formats give
// the default text: 3 with "%s%s%n" prints "3", and 1.0 with "%*f" prints "1.000000". An unknown
// type gives an empty text even with a valid looking format. The default pointer format prints a
// null pointer as "0x0", independent of how the C library shows one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueToText,
    ::testing::Values(TextCase{"IntDefault", zv::vtInt, zv::slotFromInt(-42), nullptr, "-42"},
                      TextCase{"IntHex", zv::vtInt, zv::slotFromInt(255), "0x%04x", "0x00ff"},
                      TextCase{"IntIgnoresUpperBytes", zv::vtInt, ValSlot{.raw = 0x1234567800000007ull}, "%d", "7"},
                      TextCase{"IntAsLongLongIsSignExtended", zv::vtInt, zv::slotFromInt(-1), "%lld", "-1"},
                      TextCase{"Int64Default", zv::vtInt64, zv::slotFromInt64(1ll << 40), nullptr, "1099511627776"},
                      TextCase{"DoublePrecision", zv::vtFloat, zv::slotFromDouble(2.5), "%.2f dB", "2.50 dB"},
                      TextCase{"TextDefault", zv::vtString, zv::slotFromText(kText), nullptr, "abc"},
                      TextCase{"NullText", zv::vtString, zv::slotFromText(nullptr), "<%s>", "<>"},
                      TextCase{"LiteralPercentKept", zv::vtInt, zv::slotFromInt(5), "%d%%", "5%"},
                      TextCase{"HostileFormatFallsBack", zv::vtInt, zv::slotFromInt(3), "%s%s%n", "3"},
                      TextCase{"TextConversionOnIntFallsBack", zv::vtInt, zv::slotFromInt(3), "%s", "3"},
                      TextCase{"StarFallsBack", zv::vtFloat, zv::slotFromDouble(1.0), "%*f", "1.000000"},
                      TextCase{"EmptyFormatIsDefault", zv::vtInt64, zv::slotFromInt64(-7), "", "-7"},
                      TextCase{"UnknownTypeIsEmpty", 7, zv::slotFromInt(1), "%d", ""},
                      // "0x%p" printed "0x0x..." before.
                      TextCase{"PointerDefaultHasOnePrefix", zv::vtPtr, ValSlot{.raw = 0xabc123}, nullptr, "0xabc123"},
                      TextCase{"NullPointerDefault", zv::vtPtr, ValSlot{.raw = 0}, "0x%p", "0x0"},
                      TextCase{"PointerOwnFormat", zv::vtPtr, ValSlot{.raw = 0xabc123}, "[%p]", "[0xabc123]"}),
    [](const auto& info) { return caseName(info.param.name); });

TEST(ValueToText, FormatsTextsLongerThanTheStackBuffer)
{
    const std::string longText(1000, 'x');
    // The expected text has 1002 characters with its brackets. Comparing all of it shows a cut at
    // any buffer size, and the width of 300 does the same for a number.
    EXPECT_EQ(zv::valueToText(zv::vtString, zv::slotFromText(longText.c_str()), "[%s]"), "[" + longText + "]");
    EXPECT_EQ(zv::valueToText(zv::vtInt, zv::slotFromInt(1), "%300d").size(), 300u);
}

// The value type decides which of the two vectors is compared; the other one stays empty.
struct ParseCase
{
    const char* name;
    int32_t valueType;
    const char* text;
    bool hexadecimal;
    std::vector<int64_t> integers; // for integer types
    std::vector<double> doubles;   // for doubles
};

class ParseTextValues : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseTextValues, FindsEveryNumber)
{
    const auto& c = GetParam();
    const auto values = zv::parseTextValues(c.valueType, c.text, c.hexadecimal);
    if (c.valueType == zv::vtFloat) {
        // The sizes are asserted first, so the loop cannot index past the expected values.
        ASSERT_EQ(values.size(), c.doubles.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_DOUBLE_EQ(values[i].doubleVal, c.doubles[i]) << i;
        return;
    }
    ASSERT_EQ(values.size(), c.integers.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // The slot member has to match the type: an int is read from intVal and widened, so
        // negative numbers keep their sign.
        const int64_t got = c.valueType == zv::vtInt64 ? values[i].int64Val : values[i].intVal;
        EXPECT_EQ(got, c.integers[i]) << i;
    }
}

// Numbers follow the C prefixes, so "010" is 8 and "0x1F" is 31. The hexadecimal flag affects only
// 64-bit integers: "10" becomes 16 there and stays 10 for an int. A minus sign starts a new
// number, so "1-2" gives 1 and -2. Letters without a prefix are skipped, even "ff". For doubles
// only a lower-case exponent counts: "1e3" is 1000, while "1E3" splits into 1 and 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTextValues,
    ::testing::Values(ParseCase{"LeadingZeroIsOctal", zv::vtInt, "010", false, {8}, {}},
                      ParseCase{"HexPrefix", zv::vtInt, "0x1F", false, {31}, {}},
                      ParseCase{"IntIgnoresHexFlag", zv::vtInt, "10", true, {10}, {}},
                      ParseCase{"SeveralNumbers", zv::vtInt, "10 20 30", false, {10, 20, 30}, {}},
                      ParseCase{"MinusStartsANumber", zv::vtInt, "1-2", false, {1, -2}, {}},
                      ParseCase{"NoDigitsNoValue", zv::vtInt, "On", false, {}, {}},
                      ParseCase{"LettersAloneAreSkipped", zv::vtInt, "ff 7", false, {7}, {}},
                      ParseCase{"Int64HexFlag", zv::vtInt64, "10", true, {16}, {}},
                      ParseCase{"Int64Decimal", zv::vtInt64, "10", false, {10}, {}},
                      ParseCase{"Int64HexPrefix", zv::vtInt64, "0x10", false, {16}, {}},
                      ParseCase{"Int64Negative", zv::vtInt64, "-5 1099511627776", false, {-5, 1099511627776}, {}},
                      ParseCase{"DoubleUpperExponentSplits", zv::vtFloat, "1E3", false, {}, {1.0, 3.0}},
                      ParseCase{"DoubleLowerExponent", zv::vtFloat, "1e3 -2.5", false, {}, {1000.0, -2.5}},
                      ParseCase{"TextTypeGivesNothing", zv::vtString, "12", false, {}, {}}),
    [](const auto& info) { return caseName(info.param.name); });

// A null expectedBuffer means that the buffer must stay untouched.
struct CopyCase
{
    const char* name;
    bool withBuffer;
    size_t size;
    const char* expectedBuffer;
    bool fails;
};

class CopyTextToCaller : public ::testing::TestWithParam<CopyCase>
{
};

TEST_P(CopyTextToCaller, ReportsNeededSizeAndCopiesWhatFits)
{
    const auto& c = GetParam();
    char buffer[16];
    // The fill character makes a write visible in cases where nothing may be written.
    std::memset(buffer, '#', sizeof(buffer));
    size_t size = c.size;
    try {
        // The size goes in as the room available and comes back as the room needed. The text is
        // the third argument, and the error message names the fourth.
        zv::copyTextToCaller(c.withBuffer ? buffer : nullptr, size, "Gain", "Gain_dB");
        EXPECT_FALSE(c.fails);
    } catch (const zv::Ezv& e) {
        EXPECT_TRUE(c.fails);
        EXPECT_EQ(e.getErrorCode(), -2031);
        EXPECT_EQ(e.getErrorString(),
                  "The user supplied input buffer was too small for the result while accessing component Gain_dB");
    }
    // "Gain" needs four characters and a terminator. The size is reported after a failure too, so
    // a caller can retry with a buffer that is large enough.
    EXPECT_EQ(size, 5u);
    if (c.expectedBuffer) {
        EXPECT_STREQ(buffer, c.expectedBuffer);
    } else {
        EXPECT_EQ(buffer[0], '#');
    }
}

// With room for 4 bytes the buffer receives "Gai" and a terminator before the error is raised, so
// it holds a valid string even then. A size of 0 leaves no room for a terminator and nothing is
// written. A null buffer is a plain size query and no error.
INSTANTIATE_TEST_SUITE_P(Cases, CopyTextToCaller,
                         ::testing::Values(CopyCase{"SizeQuery", false, 0, nullptr, false},
                                           CopyCase{"ExactSize", true, 5, "Gain", false},
                                           CopyCase{"LargerBuffer", true, 16, "Gain", false},
                                           CopyCase{"OneByteShort", true, 4, "Gai", true},
                                           CopyCase{"ZeroSizeWritesNothing", true, 0, nullptr, true}),
                         [](const auto& info) { return caseName(info.param.name); });

} // namespace

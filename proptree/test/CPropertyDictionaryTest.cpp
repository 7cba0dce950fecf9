/*
 * Checks the conversion between property values and text: named values, flag sets, number formats,
 * ranges of values and the size query for a caller's buffer. A test creates a property through the
 * fixture, writes numbers or text and compares what is read back in the other form. Named values
 * limit what a property accepts, while flag sets also accept combinations of the named bits. The
 * expected error codes come from codeOf, which gives 0 when nothing is thrown, so one table can
 * hold both accepted and refused input.
 */
#include "CProperty.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CPropertySharedData.h"
#include "propertyTestHelpers.h"
#include "valueText.h"

namespace zv::test {
namespace {

// Also the base of the flag text suite below, which needs addFlags.
class CPropertyDictionary : public CPropertyFixture
{
protected:
    // A 32-bit flag set A = 1, B = 2, C = 4.
    CProperty& addFlags(const std::string& name = "flags")
    {
        CProperty& property = addProperty(zv::vtInt, name, 1, kRW | cfAllowValueCombinations);
        property.registerTranslationEntry("A", zv::slotFromInt(1));
        property.registerTranslationEntry("B", zv::slotFromInt(2));
        property.registerTranslationEntry("C", zv::slotFromInt(4));
        // Starts with no flag set, as registering the first entry can change the stored value.
        writeInts(property, {0});
        return property;
    }

    // The size goes in as the capacity of the buffer. Both ends of the range are included, and
    // negative indexes address constants such as the limits.
    static std::string arrayText(CProperty& property, const char* format, const char* delimiter, int64_t first,
                                 int64_t last, uint32_t mode = 0)
    {
        char buffer[256];
        size_t size = sizeof(buffer);
        property.getValArrayAsString(buffer, &size, format, delimiter, first, last, mode);
        return buffer;
    }
};

TEST_F(CPropertyDictionary, RegistrationFillsAppendsAndRenames)
{
    CProperty& property = addProperty(zv::vtInt, "mode", 2);
    property.registerTranslationEntry("On", zv::slotFromInt(1));
    // The first entry puts its value into both existing values, so the property never holds a
    // number without a name.
    EXPECT_EQ(readInts(property), (std::vector<int32_t>{1, 1}));
    property.registerTranslationEntry("Off", zv::slotFromInt(0));
    // Value 1 already has an entry, which gets the new name and keeps its place. The table stays
    // at two entries.
    property.registerTranslationEntry("Enabled", zv::slotFromInt(1));
    const auto* pDictionary = property.propertyData().dictionary();
    ASSERT_NE(pDictionary, nullptr);
    ASSERT_EQ(pDictionary->size(), 2u);
    EXPECT_EQ((*pDictionary)[0].name, "Enabled");
    EXPECT_EQ((*pDictionary)[1].name, "Off");
    EXPECT_EQ(property.valCnt(1), 2u);
    EXPECT_EQ(property.getValAsString(nullptr, 0), "Enabled");
    // Writes only index 1: "Off" is looked up as 0 and the first value stays 1.
    writeText(property, "Off", 1);
    EXPECT_EQ(readInts(property), (std::vector<int32_t>{1, 0}));
}

TEST_F(CPropertyDictionary, EnumerationRejectsOtherValuesAndNames)
{
    CProperty& property = addProperty(zv::vtInt, "mode");
    property.registerTranslationEntry("Off", zv::slotFromInt(0));
    property.registerTranslationEntry("On", zv::slotFromInt(1));
    try {
        writeInts(property, {2});
        FAIL();
    } catch (const zv::EInvalidValue& e) {
        EXPECT_EQ(e.getErrorString(), "Invalid value for property 'mode'(2)");
    }
    // Names are matched with case, so "on" does not find "On". After both refusals the property
    // still holds 0.
    EXPECT_EQ(codeOf([&] { writeText(property, "on"); }), -2012);
    EXPECT_EQ(readInt(property), 0);
}

TEST_F(CPropertyDictionary, OnlyTheClientChangesTheDictionary)
{
    CProperty& property = addProperty(zv::vtInt, "mode");
    property.registerTranslationEntry("Off", zv::slotFromInt(0));
    // The copy may neither add entries nor remove the table; both calls end in -2004. The property
    // on which the entries were registered stays as it was.
    auto pCopy = property.clone(nullptr, nullptr, true);
    auto& copy = static_cast<CProperty&>(*pCopy);
    EXPECT_EQ(codeOf([&] { copy.registerTranslationEntry("On", zv::slotFromInt(1)); }), -2004);
    EXPECT_EQ(codeOf([&] { copy.removeTranslationTable(); }), -2004);
    EXPECT_EQ(property.valCnt(1), 1u);
}

TEST_F(CPropertyDictionary, CombinationMaskFollowsEntries)
{
    CProperty& property = addFlags();
    // The upper limit is the union of the registered bits, 1 | 2 | 4 = 7. Writing 8 sets a bit
    // outside it and is refused.
    EXPECT_EQ(property.propertyData().limit(zv::limitMax)->intVal, 7);
    EXPECT_EQ(codeOf([&] { writeInts(property, {8}); }), -2012);
    writeInts(property, {5});
    // 5 is 4 + 1, so the names of both bits appear, joined by a blank. With a format, each name is
    // formatted on its own and nothing is put between them.
    EXPECT_EQ(property.getValAsString(nullptr, 0), "A C");
    EXPECT_EQ(property.getValAsString("<%s>", 0), "<A><C>");
    writeInts(property, {0});
    EXPECT_EQ(property.getValAsString(nullptr, 0), "");
    // Without an entry for 0 the text of an empty flag set is empty; with one, that name is shown.
    property.registerTranslationEntry("None", zv::slotFromInt(0));
    EXPECT_EQ(property.getValAsString(nullptr, 0), "None");
}

TEST_F(CPropertyDictionary, RangeTextShowsFlagNamesJoined)
{
    CProperty& property = addFlags();
    writeInts(property, {5, 0, 2});
    // Inside one value the names are joined by a bar, so they can't be confused with the delimiter
    // between values. The 0 in the middle leaves an empty piece between two commas.
    EXPECT_EQ(arrayText(property, nullptr, ",", 0, 2), "A|C,,B");
    // 0x7fffffff as the end means up to the last value and is not a range error. Mode 1 writes
    // numbers in place of names.
    EXPECT_EQ(arrayText(property, nullptr, ",", 0, 0x7fffffff, 1), "5,0,2");
}

struct FlagTextCase
{
    const char* name;
    const char* text;
    int32_t value; // stored; 0 with a non-zero code
    int32_t code;
};

class CPropertyFlagText : public CPropertyDictionary, public ::testing::WithParamInterface<FlagTextCase>
{
};

TEST_P(CPropertyFlagText, SelectsNamedFlags)
{
    CProperty& property = addFlags();
    // A refused text must change nothing, so the failing cases expect the 0 that addFlags wrote.
    EXPECT_EQ(codeOf([&] { writeText(property, GetParam().text); }), GetParam().code);
    EXPECT_EQ(readInt(property), GetParam().value);
}

// Quoted names need no separator, and runs of blanks and bars count as one: "||B  C|" gives 2 + 4
// = 6. One unknown name refuses the whole text, so "A D" does not set A either. Separators without
// a name are an error, not an empty flag set.
INSTANTIATE_TEST_SUITE_P(Cases, CPropertyFlagText,
                         ::testing::Values(FlagTextCase{"Blank", "A C", 5, 0}, FlagTextCase{"Bar", "A|B", 3, 0},
                                           FlagTextCase{"Quoted", "\"A\"\"C\"", 5, 0},
                                           FlagTextCase{"Runs", "||B  C|", 6, 0},
                                           FlagTextCase{"UnknownName", "A D", 0, -2012},
                                           FlagTextCase{"NoName", " | ", 0, -2012}),
                         [](const auto& info) { return caseName(info.param.name); });

struct TextInputCase
{
    const char* name;
    int32_t type;
    const char* format;
    const char* text;
    int64_t stored;
};

class CPropertyTextInput : public CPropertyFixture, public ::testing::WithParamInterface<TextInputCase>
{
};

TEST_P(CPropertyTextInput, ParsesNumbersOfTheText)
{
    const auto& c = GetParam();
    CProperty& property = addProperty(c.type, "p", 1, kRW, c.format);
    writeText(property, c.text);
    // Looks at the stored slot, since reading the value as text would send it through the format
    // again. The 64-bit type needs its own member, or only part of the value would be compared.
    const int64_t stored = c.type == zv::vtInt64 ? property.values()[0].int64Val : property.values()[0].intVal;
    EXPECT_EQ(stored, c.stored);
}

// For 64-bit integers the format chooses the base: "10" is 16 under a hex format and 10 under a
// decimal one, while a 0x prefix means hex under both. For 32-bit integers the text alone decides,
// so "010" is octal 8 and "10" stays 10 even with "%x". Text without digits is no error and leaves
// the 0.
INSTANTIATE_TEST_SUITE_P(Cases, CPropertyTextInput,
                         ::testing::Values(TextInputCase{"Int64HexFormatReadsHex", zv::vtInt64, "0x%lx", "10", 16},
                                           TextInputCase{"Int64DecimalFormat", zv::vtInt64, "%ld", "10", 10},
                                           TextInputCase{"Int64PrefixWithHexFormat", zv::vtInt64, "%lX", "0x10", 16},
                                           TextInputCase{"Int64PrefixWithDecimalFormat", zv::vtInt64, "%ld", "0x10",
                                                         16},
                                           TextInputCase{"IntLeadingZeroIsOctal", zv::vtInt, "", "010", 8},
                                           TextInputCase{"IntHexPrefix", zv::vtInt, "", "0x1F", 31},
                                           TextInputCase{"IntHexFormatStillDecimal", zv::vtInt, "%x", "10", 10},
                                           TextInputCase{"NoDigitsWritesNothing", zv::vtInt, "", "none", 0}),
                         [](const auto& info) { return caseName(info.param.name); });

TEST_F(CPropertyDictionary, TextOfSeveralNumbersWritesSeveralValues)
{
    CProperty& property = addProperty(zv::vtInt, "p");
    // The property is created with one value and grows to three, one for each number in the text.
    writeText(property, "10 20 30");
    EXPECT_EQ(readInts(property), (std::vector<int32_t>{10, 20, 30}));
}

TEST_F(CPropertyDictionary, RangeTextStartsWithTheConstants)
{
    CProperty& property = addProperty(zv::vtInt, "p", 1, kRW, "%d");
    setIntLimit(property, zv::limitMin, 0);
    setIntLimit(property, zv::limitMax, 100);
    writeInts(property, {3, 4});
    // Index -2 is the minimum and -1 the maximum, so a range from -2 to 1 lists 0 and 100 before
    // the values 3 and 4.
    EXPECT_EQ(arrayText(property, nullptr, ";", -2, 1), "0;100;3;4");
    EXPECT_EQ(property.getValAsString(nullptr, zv::limitMax), "100");
    // No constant can be read at -3 here, and index 2 lies behind the last value; both give -2014.
    // A start behind the end is a wrong parameter and gives -2029.
    EXPECT_EQ(codeOf([&] { arrayText(property, nullptr, ";", -3, 1); }), -2014);
    EXPECT_EQ(codeOf([&] { arrayText(property, nullptr, ";", 0, 2); }), -2014);
    EXPECT_EQ(codeOf([&] { arrayText(property, nullptr, ";", 1, 0); }), -2029);
}

struct SizeCase
{
    const char* name;
    bool withBuffer;
    size_t size;
    const char* received;
    int32_t code;
};

class CPropertyTextSize : public CPropertyFixture, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(CPropertyTextSize, FollowsTheSizeQueryRules)
{
    const auto& c = GetParam();
    CProperty& property = addProperty(zv::vtInt, "p");
    writeInts(property, {12345});
    // The old content shows whether a terminator is written. Without one, the short case would
    // read "1234uched" and not "1234".
    char buffer[16] = "untouched";
    size_t size = c.size;
    EXPECT_EQ(codeOf([&] { property.getValAsStringEx(c.withBuffer ? buffer : nullptr, &size, "", 0); }), c.code);
    // Five digits and the terminator. The needed size is reported even when the call fails, so a
    // caller can allocate that much and try again.
    EXPECT_EQ(size, 6u);
    EXPECT_STREQ(buffer, c.received);
}

INSTANTIATE_TEST_SUITE_P(Cases, CPropertyTextSize,
                         ::testing::Values(SizeCase{"QueryWithoutBuffer", false, 0, "untouched", 0},
                                           SizeCase{"ExactSize", true, 6, "12345", 0},
                                           SizeCase{"OneByteLess", true, 5, "1234", -2031}),
                         [](const auto& info) { return caseName(info.param.name); });

TEST_F(CPropertyDictionary, MissingSizePointerIsRejected)
{
    CProperty& property = addProperty(zv::vtInt, "p");
    char buffer[8];
    // The size is required even when a buffer is given.
    EXPECT_EQ(codeOf([&] { property.getValAsStringEx(buffer, nullptr, nullptr, 0); }), -2029);
}

// A null callerFormat means that the format stored in the property is used.
struct HostileFormatCase
{
    const char* name;
    int32_t type;
    const char* propertyFormat;
    const char* callerFormat;
    bool withDictionary;
    std::string expected;
};

class CPropertyHostileFormat : public CPropertyFixture, public ::testing::WithParamInterface<HostileFormatCase>
{
};

// A format from a settings file or a caller must never reach printf unchecked: '%n' writes memory, extra
// conversions read arguments that were never passed.
TEST_P(CPropertyHostileFormat, FallsBackToTheDefaultFormat)
{
    const auto& c = GetParam();
    CProperty& property = addProperty(c.type, "p", 1, kRW, c.propertyFormat);
    // The dictionary case needs no write, because the first registered entry sets the value to 7.
    if (c.withDictionary)
        property.registerTranslationEntry("Seven", zv::slotFromInt(7));
    else
        writeInts(property, {7});
    EXPECT_EQ(property.getValAsString(c.callerFormat, 0), c.expected);
    EXPECT_TRUE(zv::isValidValueFormat(property.formatString().c_str(), c.type));
}

// Whether a format fits depends on what is printed. A plain integer needs an integer conversion,
// so "%s" is dropped, while a named value is printed as text, so "%d" is dropped and "[%s]" is
// used. "%*d" would take its width from an extra argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, CPropertyHostileFormat,
    ::testing::Values(HostileFormatCase{"StoredTwoTextsAndWrite", zv::vtInt, "%s%s%n", nullptr, false, "7"},
                      HostileFormatCase{"StoredTextOnInteger", zv::vtInt, "%s", nullptr, false, "7"},
                      HostileFormatCase{"CallerWrite", zv::vtInt, "%d", "%n", false, "7"},
                      HostileFormatCase{"CallerTextOnInteger", zv::vtInt, "%d", "%s", false, "7"},
                      HostileFormatCase{"CallerStar", zv::vtInt, "%d", "%*d", false, "7"},
                      HostileFormatCase{"CallerIntegerOnName", zv::vtInt, "%d", "%d", true, "Seven"},
                      HostileFormatCase{"CallerValidOnName", zv::vtInt, "%d", "[%s]", true, "[Seven]"}),
    [](const auto& info) { return caseName(info.param.name); });

TEST_F(CPropertyDictionary, InvalidStoredFormatIsReplacedWithWarning)
{
    CProperty& property = addProperty(zv::vtInt64, "p", 1, kRW, "%s%s%n");
    // The default for 64-bit integers takes the place of the refused format, and one message is
    // logged. Later changes report a refusal through the return value.
    EXPECT_EQ(property.formatString(), "%ld");
    ASSERT_EQ(m_log.messages(2).size(), 1u);
    EXPECT_FALSE(property.setFormatString("%n"));
    EXPECT_TRUE(property.setFormatString("0x%08lx"));
    EXPECT_EQ(property.formatString(), "0x%08lx");
}

} // namespace
} // namespace zv::test

namespace zv::test {
namespace {

class CPropertyTextDictionary : public CPropertyFixture
{
};

// The caller's text may be gone right after the registration; the dictionary must not keep its address.
TEST_F(CPropertyTextDictionary, KeepsItsOwnCopyOfTextValues)
{
    CProperty& property = addProperty(zv::vtString, "colour");
    // An array and not a literal, so that the test can overwrite it. The replacement has the same
    // seven characters and fits exactly.
    char value[] = "crimson";
    property.registerTranslationEntry("Red", zv::slotFromText(value));
    std::strcpy(value, "xxxxxxx");
    // If the table held only the address, it would now contain the x text: this write would be
    // refused and the last one accepted.
    writeText(property, "crimson");
    EXPECT_EQ(property.getValAsString(nullptr, 0), "Red");
    EXPECT_EQ(codeOf([&] { writeText(property, "xxxxxxx"); }), -2012);
}

TEST_F(CPropertyTextDictionary, CopyingValuesOfAnotherTypeIsRejected)
{
    CProperty& text = addProperty(zv::vtString, "text");
    CProperty& number = addProperty(zv::vtInt, "number");
    // Copying between properties does not convert numbers to text, although writing a number to a
    // text property does.
    EXPECT_EQ(codeOf([&] { text.copyValuesFrom(number, CAccessToken::fullAccess()); }), -2016);
}

} // namespace
} // namespace zv::test

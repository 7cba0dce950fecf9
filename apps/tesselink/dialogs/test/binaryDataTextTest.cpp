/*
 * Checks the conversions between raw bytes, hex text and the grouped text of the editor, mostly
 * with tables of cases run as parameterized tests. The functions are also checked against each
 * other: what FormatData lays out has to be read back by BinaryDataFromString and stripped by
 * RemoveSeparatorChars, so a changed separator shows in several suites at once. Each row's name
 * becomes the suffix of its test name, so it has to be unique in its suite and free of blanks and
 * punctuation. The random tests use fixed seeds, which makes a failure repeatable.
 */
#include "binaryDataText.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

namespace {

struct ToTextCase
{
    const char* name;
    // A std::string because a case may hold a zero byte. Such a row has to pass its length, as
    // ZeroAndFF does; a plain literal would end at the first zero.
    std::string bytes;
    std::string text;
};
class BinaryDataToStringCase : public ::testing::TestWithParam<ToTextCase>
{
};

TEST_P(BinaryDataToStringCase, WritesTwoLowerCaseDigitsPerByte)
{
    EXPECT_EQ(BinaryDataToString(GetParam().bytes), GetParam().text);
}

// HighAndLowNibbles pins the digit order and the leading zero: 0x0a gives "0a" and not "a", so 3
// bytes give 6 digits.
INSTANTIATE_TEST_SUITE_P(Cases, BinaryDataToStringCase,
                         ::testing::Values(ToTextCase{"ZeroAndFF", std::string("\x00\xff", 2), "00ff"},
                                           ToTextCase{"Empty", "", ""},
                                           ToTextCase{"HighAndLowNibbles", "\x0a\xb1\x7f", "0ab17f"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FromTextCase
{
    const char* name;
    std::string text;
    std::string bytes;
};
class BinaryDataFromStringCase : public ::testing::TestWithParam<FromTextCase>
{
};

TEST_P(BinaryDataFromStringCase, PairsTheDigits)
{
    // Both sides go through BinaryDataToString so that a failure prints hex digits instead of
    // unreadable bytes. This relies on that function, which the suite above checks against literal
    // text.
    EXPECT_EQ(BinaryDataToString(BinaryDataFromString(GetParam().text)), BinaryDataToString(GetParam().bytes));
}

// Separators are dropped before the digits are paired, so "0 a" is the one byte 0x0a. A digit left
// over at the end is a byte of its own with a high half of zero: "abc" gives 0xab and 0x0c.
INSTANTIATE_TEST_SUITE_P(Cases, BinaryDataFromStringCase,
                         ::testing::Values(FromTextCase{"BothCases", "0a1B", "\x0a\x1b"},
                                           FromTextCase{"OddLastDigit", "abc", "\xab\x0c"},
                                           FromTextCase{"OneDigit", "f", "\x0f"}, FromTextCase{"Empty", "", ""},
                                           // A separator used to shift the pairs: "0a 1b" gave 0A 01 0B.
                                           FromTextCase{"BlankBetweenBytes", "0a 1b", "\x0a\x1b"},
                                           FromTextCase{"BlankAndLineBreak", "0a 1b\n2c", "\x0a\x1b\x2c"},
                                           FromTextCase{"TabsAndCarriageReturns", "\t0a\r\n1 b ", "\x0a\x1b"},
                                           FromTextCase{"BlankInsideAPair", "0 a", "\x0a"},
                                           FromTextCase{"OnlySeparators", " \n\r\t", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase
{
    const char* name;
    std::string text;
    // What the error names.
    std::string character;
};
class BinaryDataFromStringRefusal : public ::testing::TestWithParam<RefusedCase>
{
};

// A non-hex pair used to keep the previous byte's value and write the rest.
TEST_P(BinaryDataFromStringRefusal, RefusesTheWholeTextNamingTheCharacter)
{
    // Caught by hand because the message is checked as well as the type. An exception of another
    // type leaves the test body and is reported by GoogleTest as a failure.
    try {
        const std::string bytes = BinaryDataFromString(GetParam().text);
        // Reached only if nothing was thrown; the bytes that were accepted are shown as hex.
        FAIL() << "took " << BinaryDataToString(bytes);
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().character), std::string::npos) << e.what();
        // A search backwards from position 0 can only match at the start, so this tests for a
        // prefix.
        EXPECT_EQ(std::string(e.what()).rfind("BinaryDataFromString: ", 0), 0u) << e.what();
    }
}

// Positions count from 1 over the whole text: in "0a1bz" the 'z' is character 5 of 5, and being an
// unpaired last character does not excuse it. Printable characters are named in quotes, others by
// their code, and of the two bytes of a UTF-8 character the first one is named.
INSTANTIATE_TEST_SUITE_P(Cases, BinaryDataFromStringRefusal,
                         ::testing::Values(RefusedCase{"NonHexSecondDigit", "0g", "'g' (character 2 of 2)"},
                                           RefusedCase{"Comma", "0a,1b", "','"},
                                           RefusedCase{"NonHexLastByte", "0a1bz", "'z' (character 5 of 5)"},
                                           RefusedCase{"PrefixX", "0x1f", "'x'"},
                                           RefusedCase{"ControlByte", std::string("0a\x01", 3), "0x01"},
                                           RefusedCase{"Utf8Byte", "0a\xc3\xa4", "0xc3"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BinaryDataText, RandomBytesRoundTrip)
{
    std::mt19937 random(149);
    std::uniform_int_distribution<int> byte(0, 255);
    // Length 0 is included, so the empty string makes the round trip too; the longest input of 300
    // bytes gives 600 digits.
    std::uniform_int_distribution<size_t> length(0, 300);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(length(random), '\0');
        for (char& c : bytes)
            c = static_cast<char>(byte(random));
        const std::string text = BinaryDataToString(bytes);
        ASSERT_EQ(text.size(), 2 * bytes.size());
        ASSERT_EQ(BinaryDataFromString(text), bytes) << text;
        // The editor's layout is read back the same.
        wxString laidOut;
        // FormatData appends to its output, so laidOut has to be a new, empty string in each
        // round.
        FormatData(wxString::FromAscii(text.c_str()), laidOut, kHexDigitsPerLine, kHexDigitsPerGroup);
        ASSERT_EQ(BinaryDataFromString(laidOut.utf8_string()), bytes) << laidOut;
    }
}

TEST(BinaryDataText, HexInputCharsAreTheDigitsAndTheSeparator)
{
    // The comparison covers the order too: the separator passed in comes last.
    EXPECT_EQ(hexInputChars(' '), "abcdefABCDEF0123456789 ");
}

struct FormatLayoutCase
{
    const char* name;
    // Only the number of digits; the input itself comes from digitRun().
    size_t digits;
    int lineLength;
    int groupLength;
    const char* layout;
};
class FormatDataCase : public ::testing::TestWithParam<FormatLayoutCase>
{
};

// The digits 0 to 9 over and over, as many as the case gives.
wxString digitRun(size_t count)
{
    wxString digits;
    // The digit at index i is i % 10, so a lost or doubled digit shifts all that follow it. A
    // second line after 32 digits therefore has to start with 2.
    for (size_t i = 0; i < count; ++i)
        digits += static_cast<char>('0' + i % 10);
    return digits;
}

TEST_P(FormatDataCase, LaysOutLinesAndGroups)
{
    const wxString input = digitRun(GetParam().digits);
    // Not empty at the start, to show that FormatData appends and that the text already there does
    // not count towards lines or groups.
    wxString output = "kept>";
    const size_t length = FormatData(input, output, GetParam().lineLength, GetParam().groupLength);
    EXPECT_EQ(output, wxString("kept>") + GetParam().layout);
    // The returned length covers the whole output, including the 5 characters that were there
    // before: the Empty case returns 5.
    EXPECT_EQ(length, output.length());
    wxString digits = output.Mid(5);
    RemoveSeparatorChars(digits);
    EXPECT_EQ(digits, input);
}

// At the end of a line the break replaces the blank between groups: 64 digits in lines of 32 and
// groups of 8 take 6 blanks and 2 breaks, 72 characters in all. A text ending on a full line of 32
// keeps its final break, while one ending on a full group gets no final blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatDataCase,
    ::testing::Values(FormatLayoutCase{"LineAndAGroup", 36, 32, 8, "01234567 89012345 67890123 45678901\n2345"},
                      FormatLayoutCase{"OneFullLine", 32, 32, 8, "01234567 89012345 67890123 45678901\n"},
                      FormatLayoutCase{"TwoFullLines", 64, 32, 8,
                                 "01234567 89012345 67890123 45678901\n23456789 01234567 89012345 67890123\n"},
                      FormatLayoutCase{"GroupAndTwo", 10, 64, 8, "01234567 89"},
                      FormatLayoutCase{"EndsOnAGroup", 16, 64, 8, "01234567 89012345"}, FormatLayoutCase{"Empty", 0, 32, 8, ""},
                      FormatLayoutCase{"OneCharacter", 1, 1, 1, "0"},
                      FormatLayoutCase{"AsciiLines", 18, 16, 4, "0123 4567 8901 2345\n67"},
                      // A zero length never breaks instead of dividing by zero.
                      FormatLayoutCase{"NoLineLength", 10, 0, 4, "0123 4567 89"},
                      FormatLayoutCase{"NoGroupLength", 10, 4, 0, "0123\n4567\n89"},
                      FormatLayoutCase{"NegativeLengths", 5, -2, -1, "01234"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BinaryDataText, RemoveSeparatorCharsUndoesFormatDataForDigitTexts)
{
    std::mt19937 random(150);
    const wxString hexDigits = "0123456789abcdefABCDEF";
    for (size_t length = 0; length < 100; ++length) {
        wxString input;
        for (size_t i = 0; i < length; ++i)
            input += hexDigits[random() % hexDigits.length()];
        // In the last pair 7 is no multiple of 3, so the first line ends inside a group, which the
        // other layouts never do.
        for (const auto& [line, group] : {std::pair{32, 8}, std::pair{16, 4}, std::pair{64, 8}, std::pair{7, 3}}) {
            wxString output;
            FormatData(input, output, line, group);
            RemoveSeparatorChars(output);
            ASSERT_EQ(output, input) << line << "/" << group;
        }
    }
}

TEST(BinaryDataText, RemoveSeparatorCharsDropsBlanksAndLineBreaksOnly)
{
    // The tab stays, although BinaryDataFromString skips tabs when it reads a text.
    wxString text = " 0A\r\n1b\t2C ";
    RemoveSeparatorChars(text);
    EXPECT_EQ(text, "0A1b\t2C");
}

struct CursorCase
{
    const char* name;
    // The text after the edit, '|' marking the cursor.
    const char* edited;
    // The length, separators included, that the text had when it was last formatted. In
    // EndOfFirstGroup it is 17 and the edited text has 18 characters, so one was added; in
    // DeletedLastDigit 11 against 10 means one was removed.
    size_t lastFormattedLength;
    // The result, '|' marking the cursor.
    const char* reformatted;
};
class ReformatHexText : public ::testing::TestWithParam<CursorCase>
{
};

TEST_P(ReformatHexText, KeepsTheCursorBehindTheTypedDigit)
{
    wxString edited = GetParam().edited;
    // The index of the marker is the cursor position once the marker is taken out, since only the
    // characters before it count. A row without a marker gives a negative index and stops at the
    // next check.
    const long cursor = edited.Find('|');
    ASSERT_GE(cursor, 0);
    edited.Remove(static_cast<size_t>(cursor), 1);
    const ReformattedHexText result = reformatHexText(edited, cursor, GetParam().lastFormattedLength);
    wxString shown = result.text;
    // Has to hold before the marker is inserted, as a position behind the end of the text would be
    // out of range.
    ASSERT_LE(result.insertionPoint, static_cast<long>(shown.length()));
    shown.insert(static_cast<size_t>(result.insertionPoint), "|");
    EXPECT_EQ(shown, GetParam().reformatted);
    EXPECT_EQ(result.formattedLength, result.text.length());
}

// In EndOfFirstGroup the ninth digit is typed at index 8, which leaves the cursor at 9. Formatting
// puts a blank in front of that digit, so the cursor has to move to 10 to stay behind it. Behind a
// full line the digit passes the line break in the same way, from 36 to 37.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReformatHexText,
    ::testing::Values(
        // A ninth digit at the end of group 1, with more text behind it and at the text's end.
        CursorCase{"EndOfFirstGroup", "AAAAAAAAX| BBBBBBBB", 17, "AAAAAAAA X|BBBBBBB B"},
        CursorCase{"EndOfFirstGroupAtTextEnd", "AAAAAAAAX|", 8, "AAAAAAAA X|"},
        CursorCase{"EndOfSecondGroup", "AAAAAAAA BBBBBBBBX| CC", 20, "AAAAAAAA BBBBBBBB X|CC"},
        CursorCase{"EndOfThirdGroupAtTextEnd", "AAAAAAAA BBBBBBBB CCCCCCCCX|", 26, "AAAAAAAA BBBBBBBB CCCCCCCC X|"},
        // Typed as the first digit of group 2: no separator at the cursor, so it stays.
        CursorCase{"StartOfSecondGroup", "AAAAAAAA X|BBBBBBB", 17, "AAAAAAAA X|BBBBBBB"},
        CursorCase{"BehindAFullLine", "AAAAAAAA BBBBBBBB CCCCCCCC DDDDDDDDX|\n", 36,
                   "AAAAAAAA BBBBBBBB CCCCCCCC DDDDDDDD\nX|"},
        CursorCase{"BehindAFullSecondLine",
                   "AAAAAAAA BBBBBBBB CCCCCCCC DDDDDDDD\nEEEEEEEE FFFFFFFF GGGGGGGG HHHHHHHHX|\n", 72,
                   "AAAAAAAA BBBBBBBB CCCCCCCC DDDDDDDD\nEEEEEEEE FFFFFFFF GGGGGGGG HHHHHHHH\nX|"},
        CursorCase{"MiddleOfAGroup", "AAAX|AAAAA BBBBBBBB", 17, "AAAX|AAAA ABBBBBBB B"},
        // Pasted line breaks: the cursor's line is gone, so it goes to the end.
        CursorCase{"PastedLines", "A\nB\nC|", 0, "ABC|"},
        // A deleted digit: the cursor keeps its column, at most the line's end.
        CursorCase{"DeletedLastDigit", "AAAAAAAA B|", 11, "AAAAAAAA B|"}, CursorCase{"DeletedEverything", "|", 2, "|"}),
    [](const auto& info) { return std::string(info.param.name); });

struct AsciiCase
{
    const char* name;
    const char* hex;
    const char* view;
};
class AsciiView : public ::testing::TestWithParam<AsciiCase>
{
};

TEST_P(AsciiView, ShowsPrintableBytesAndDotsInGroups)
{
    EXPECT_EQ(asciiViewOf(GetParam().hex), wxString::FromUTF8(GetParam().view));
}

// Bytes from 0x20 to 0x7f appear as themselves, and the neighbours 0x1f and 0x80 become dots. In
// OddLastDigit the single 3 is read as byte 0x03, hence the dot. Text that BinaryDataFromString
// refuses gives an empty view instead of an exception.
INSTANTIATE_TEST_SUITE_P(
    Cases, AsciiView,
    ::testing::Values(AsciiCase{"PrintableEdges", "417F80", "A\x7f."}, AsciiCase{"SpaceAndControl", "201F", " ."},
                      AsciiCase{"LaidOutHex", "41424344 45464748 494A4B4C 4D4E4F50\n5152", "ABCD EFGH IJKL MNOP\nQR"},
                      AsciiCase{"OddLastDigit", "4142434", "ABC."}, AsciiCase{"Empty", "", ""},
                      AsciiCase{"RefusedText", "41,42", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BinaryDataText, AsciiViewOf65DigitsHas33Bytes)
{
    // 64 digits make 32 bytes and the last digit makes one more. The repeated digits never form
    // the byte 0x20, whose blank would be removed along with the separators and spoil the count.
    wxString view = asciiViewOf(digitRun(65));
    RemoveSeparatorChars(view);
    EXPECT_EQ(view.length(), 33u);
}

} // namespace

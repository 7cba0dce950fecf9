#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>

// Binary data (a std::string whose characters are the bytes 0 to 255) and its hexadecimal text, two digits per byte,
// as the property grid and the binary data editor show and take it.

// The value of a hexadecimal digit of either case, -1 for another character.
int hexDigitValue(char c);

// The character between groups of digits in laid-out text.
constexpr char kBinaryDataSeparator = ' ';

// The bytes of hexadecimal text. Blanks, tabs, "\n" and "\r" are dropped first; the digits that remain pair up from
// the start, either case, and an odd last digit forms a byte of its own ("abc" gives AB 0C). Throws
// std::invalid_argument, whose text names the character and its position, for any other character: nothing of such
// a text is taken.
std::string BinaryDataFromString(const std::string& text);
// Two lower-case digits per byte, no separators.
std::string BinaryDataToString(const std::string& bytes);

// Appends input to output laid out in lines of lineLength characters and groups of groupLength: "\n" after every
// full line (also the last), the separator between groups within a line, nothing after the last character.
// A length of 0 or less never breaks. The output's new length.
size_t FormatData(const wxString& input, wxString& output, int lineLength, int groupLength,
                  wxUniChar separator = kBinaryDataSeparator);
// Removes every separator, "\n" and "\r".
void RemoveSeparatorChars(wxString& text, wxUniChar separator = kBinaryDataSeparator);

// The characters the hexadecimal input takes: the digits of both cases and the separator.
wxString hexInputChars(wxUniChar separator);

// The binary data editor's hexadecimal layout: 16 bytes a line in four groups of 8 digits; a full line takes 36
// positions with its "\n".
constexpr int kHexDigitsPerLine = 32;
constexpr int kHexDigitsPerGroup = 8;
constexpr int kHexLinePositions = 36;
// Its ASCII layout: 16 characters a line in four groups of 4.
constexpr int kAsciiCharsPerLine = 16;
constexpr int kAsciiCharsPerGroup = 4;

// The hexadecimal text after an edit, laid out again, with the cursor where the user expects it.
struct ReformattedHexText
{
    wxString text;
    // A position in text, 0 to its length.
    long insertionPoint = 0;
    // text's length: the next edit's lastFormattedLength.
    size_t formattedLength = 0;
};
// edited: the window's text after the edit, insertionPoint the cursor in it; lastFormattedLength the length of the
// text laid out before. A digit typed at the end of a group stays in front of the cursor when the separator moves in
// front of it; one typed behind a full line moves to the next line with the cursor behind it.
ReformattedHexText reformatHexText(const wxString& edited, long insertionPoint, size_t lastFormattedLength);

// The ASCII view of hexadecimal text (separators and line breaks allowed): each byte 0x20 to 0x7F as itself, every
// other byte as '.', laid out in the ASCII layout. Empty for text BinaryDataFromString refuses.
wxString asciiViewOf(const wxString& hexText);

#include "binaryDataText.h"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace {

bool isDroppedBetweenDigits(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// 'g' for a printable character, 0x01 for another byte.
std::string describeCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    std::array<char, 8> text{};
    if (byte >= 0x21 && byte < 0x7F)
        std::snprintf(text.data(), text.size(), "'%c'", c);
    else
        std::snprintf(text.data(), text.size(), "0x%02x", byte);
    return text.data();
}

bool isMultipleOf(size_t k, int length)
{
    return length > 0 && k % static_cast<size_t>(length) == 0;
}

// Line and column of a position, counted from 0.
struct TextCell
{
    long x = 0;
    long y = 0;
};

TextCell cellOf(const wxString& text, long position)
{
    TextCell cell;
    long lineStart = 0;
    long index = 0;
    for (auto it = text.begin(); it != text.end() && index < position; ++it, ++index) {
        if (*it == '\n') {
            ++cell.y;
            lineStart = index + 1;
        }
    }
    cell.x = position - lineStart;
    return cell;
}

// The position of a cell; a column behind its line's end gives the line's end, a line behind the last the end.
long positionOf(const wxString& text, TextCell cell)
{
    long index = 0;
    long line = 0;
    auto it = text.begin();
    for (; it != text.end() && line < cell.y; ++it, ++index)
        if (*it == '\n')
            ++line;
    if (line < cell.y)
        return index;
    for (long column = 0; it != text.end() && *it != '\n' && column < cell.x; ++it, ++column)
        ++index;
    return index;
}

} // namespace

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string BinaryDataFromString(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size() / 2 + 1);
    int pending = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isDroppedBetweenDigits(c))
            continue;
        const int value = hexDigitValue(c);
        if (value < 0)
            throw std::invalid_argument("BinaryDataFromString: " + describeCharacter(c) + " (character " +
                                        std::to_string(i + 1) + " of " + std::to_string(text.size()) +
                                        ") is not a hexadecimal digit");
        if (pending < 0) {
            pending = value;
        } else {
            bytes.push_back(static_cast<char>(pending << 4 | value));
            pending = -1;
        }
    }
    if (pending >= 0)
        bytes.push_back(static_cast<char>(pending));
    return bytes;
}

std::string BinaryDataToString(const std::string& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

size_t FormatData(const wxString& input, wxString& output, int lineLength, int groupLength, wxUniChar separator)
{
    const size_t n = input.length();
    size_t k = 0;
    for (const wxUniChar c : input) {
        output += c;
        ++k;
        if (k < 2)
            continue;
        if (isMultipleOf(k, lineLength))
            output += '\n';
        else if (k < n && isMultipleOf(k, groupLength))
            output += separator;
    }
    return output.length();
}

void RemoveSeparatorChars(wxString& text, wxUniChar separator)
{
    text.Replace(wxString(separator), wxEmptyString);
    text.Replace("\n", wxEmptyString);
    text.Replace("\r", wxEmptyString);
}

wxString hexInputChars(wxUniChar separator)
{
    return wxString("abcdefABCDEF0123456789") + separator;
}

ReformattedHexText reformatHexText(const wxString& edited, long insertionPoint, size_t lastFormattedLength)
{
    // The first columns of the second, third and fourth group, and the column behind a full line's last digit.
    constexpr long kGroupStartColumns[] = {kHexDigitsPerGroup + 1, 2 * (kHexDigitsPerGroup + 1),
                                           3 * (kHexDigitsPerGroup + 1)};
    constexpr long kBehindFullLineColumn = kHexLinePositions;

    TextCell cell = cellOf(edited, insertionPoint);
    const long length = static_cast<long>(edited.length());
    for (const long column : kGroupStartColumns) {
        if (cell.x != column)
            continue;
        const long i = cell.x + kHexLinePositions * cell.y;
        if ((i < length && edited[static_cast<size_t>(i)] == kBinaryDataSeparator) || i == length)
            ++cell.x;
        break;
    }

    wxString digits = edited;
    RemoveSeparatorChars(digits);
    ReformattedHexText result;
    result.formattedLength = FormatData(digits, result.text, kHexDigitsPerLine, kHexDigitsPerGroup);
    if (cell.x == kBehindFullLineColumn && result.formattedLength > lastFormattedLength) {
        ++cell.y;
        cell.x = 1;
    }
    result.insertionPoint = positionOf(result.text, cell);
    return result;
}

wxString asciiViewOf(const wxString& hexText)
{
    wxString digits = hexText;
    RemoveSeparatorChars(digits);
    std::string bytes;
    try {
        bytes = BinaryDataFromString(digits.utf8_string());
    } catch (const std::invalid_argument&) {
        return wxString();
    }
    wxString characters;
    characters.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        characters += (byte >= 0x20 && byte <= 0x7F) ? wxUniChar(byte) : wxUniChar('.');
    }
    wxString view;
    FormatData(characters, view, kAsciiCharsPerLine, kAsciiCharsPerGroup);
    return view;
}

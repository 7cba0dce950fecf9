/*
 * Turns one fuzz input into a text and layout parameters and runs the binary-data text functions
 * on them. The entry point splits the input, then hands the raw bytes to the hex conversion check
 * and a widened copy to the layout and reformatting checks. Each check compares results with
 * properties computed independently, and a broken one ends the process through require.
 */
#include "binaryDataTextFuzzEntry.h"

#include "binaryDataText.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// A property's binary value of a few kilobytes, as text.
constexpr size_t kMaxBinaryDataTextInputBytes = 16 * 1024;
constexpr size_t kHeaderBytes = 4;

void require(bool condition)
{
    // Unlike assert, this also stops the run in builds that define NDEBUG.
    if (!condition)
        std::abort();
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isBetweenDigits(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void checkBytesFromText(const std::string& text)
{
    // Counts digits and classifies the text independently of the parser, whose verdict and result
    // size are then held against both.
    size_t digits = 0;
    bool isHexText = true;
    for (const char c : text) {
        if (isHexDigit(c))
            ++digits;
        else if (!isBetweenDigits(c))
            isHexText = false;
    }
    std::string bytes;
    try {
        bytes = BinaryDataFromString(text);
    } catch (const std::invalid_argument&) {
        require(!isHexText);
        return;
    }
    require(isHexText);
    // An odd last digit still makes a byte of its own: three digits give (3 + 1) / 2 = 2 bytes.
    require(bytes.size() == (digits + 1) / 2);
    const std::string hex = BinaryDataToString(bytes);
    require(hex.size() == 2 * bytes.size());
    require(BinaryDataFromString(hex) == bytes);
    wxString view = asciiViewOf(wxString::FromAscii(hex.c_str()));
    RemoveSeparatorChars(view);
    // Every byte one character, but a blank byte looks like a separator.
    size_t blanks = 0;
    for (const char c : bytes)
        blanks += c == ' ' ? 1 : 0;
    // For the bytes 41 20 the stripped view holds just the A, and the one blank counted above
    // makes up the 2.
    require(view.length() + blanks == bytes.size());
}

void checkLayout(const wxString& text, int lineLength, int groupLength)
{
    // The seed character shows that FormatData appends to the output and returns its total length,
    // seed included.
    wxString output = "x";
    const size_t length = FormatData(text, output, lineLength, groupLength);
    require(length == output.length());
    require(output.StartsWith("x"));
    // At most one character appended behind each character but the first.
    require(output.length() - 1 <= (text.empty() ? 0 : 2 * text.length() - 1));
    wxString stripped = text;
    RemoveSeparatorChars(stripped);
    wxString laidOut;
    FormatData(stripped, laidOut, lineLength, groupLength);
    RemoveSeparatorChars(laidOut);
    require(laidOut == stripped);
}

void checkReformatting(const wxString& text, long cursor)
{
    const long length = static_cast<long>(text.length());
    // The remainder keeps the cursor within 0..length, and at 0 for an empty text. The last
    // argument stays unreduced, so the previous formatted length may be far larger than the text.
    const ReformattedHexText result = reformatHexText(text, cursor % (length + 1), static_cast<size_t>(cursor));
    require(result.insertionPoint >= 0 && result.insertionPoint <= static_cast<long>(result.text.length()));
    require(result.formattedLength == result.text.length());
    wxString before = text;
    RemoveSeparatorChars(before);
    wxString after = result.text;
    RemoveSeparatorChars(after);
    require(after == before);
}

} // namespace

int binaryDataTextFuzzEntry(const uint8_t* data, size_t size)
{
    if (size < kHeaderBytes || size > kMaxBinaryDataTextInputBytes)
        return 0;
    // The signed byte also brings zero and negative lengths, from -128 to 127.
    const int lineLength = static_cast<int8_t>(data[0]);
    const int groupLength = static_cast<int8_t>(data[1]);
    // Low byte first: 34 12 in the input gives 0x1234.
    const long cursor = data[2] | data[3] << 8;
    const std::string text(reinterpret_cast<const char*>(data + kHeaderBytes), size - kHeaderBytes);

    checkBytesFromText(text);
    // Each byte one character, as Latin-1.
    const wxString wide = wxString::From8BitData(text.data(), text.size());
    checkLayout(wide, lineLength, groupLength);
    checkReformatting(wide, cursor);
    asciiViewOf(wide);
    return 0;
}

/*
 * Reads integers from text, and splits and trims strings. The three integer readers share one
 * template, which picks the parser by the width of the result and lets a 0x prefix override the
 * hexadecimal flag; the signed reader adds only the leading minus. They return the parser's
 * status, or -1 for a null result pointer.
 */
#include "gentlcommon/genICamStringHelpers.h"

#include "base/textHelpers.h"

namespace zv {

namespace {

int parseDigits(const std::string& text, uint64_t* pValue, bool hexadecimal, size_t start)
{
    return parseNumber64(text, pValue, hexadecimal, start);
}

int parseDigits(const std::string& text, uint32_t* pValue, bool hexadecimal, size_t start)
{
    return parseNumber32(text, pValue, hexadecimal, start);
}

bool hasHexPrefix(const std::string& text, size_t position)
{
    return text.size() >= position + 2 && text[position] == '0' &&
           (text[position + 1] == 'x' || text[position + 1] == 'X');
}

template <typename T> int stringToUnsigned(const std::string& text, T* pValue, bool hexadecimal, size_t start)
{
    if (pValue == nullptr)
        return -1;
    *pValue = 0;
    // The prefix wins over the flag: 0x1F is read as hexadecimal even when hexadecimal is false.
    if (hasHexPrefix(text, start))
        return parseDigits(text, pValue, true, start + 2);
    return parseDigits(text, pValue, hexadecimal, start);
}

} // namespace

int StringToInt64(const std::string& text, int64_t* pValue, bool hexadecimal)
{
    if (pValue == nullptr)
        return -1;
    const bool negative = !text.empty() && text[0] == '-';
    uint64_t magnitude = 0;
    // Parsing starts after the minus, so -0x10 has its prefix found at index 1 and gives -16.
    const int result = stringToUnsigned(text, &magnitude, hexadecimal, negative ? 1 : 0);
    *pValue = static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
    return result;
}

int StringToUInt64(const std::string& text, uint64_t* pValue, bool hexadecimal)
{
    return stringToUnsigned(text, pValue, hexadecimal, 0);
}

int StringToUInt32(const std::string& text, uint32_t* pValue, bool hexadecimal)
{
    return stringToUnsigned(text, pValue, hexadecimal, 0);
}

size_t SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& pieces)
{
    pieces.clear();
    // An empty separator would match at start forever without advancing it, so the text stays
    // whole.
    if (separator.empty()) {
        pieces.push_back(text);
        return 1;
    }
    size_t start = 0;
    for (size_t found = text.find(separator); found != std::string::npos; found = text.find(separator, start)) {
        pieces.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    // The rest is kept even when empty: "a:" split at ":" gives "a" and "".
    pieces.push_back(text.substr(start));
    return pieces.size();
}

void TrimString(std::string& text, const std::string& characters)
{
    TrimLeft(text, characters);
    const size_t last = text.find_last_not_of(characters);
    // If no character is left to keep, erasing from 0 empties the text.
    text.erase(last == std::string::npos ? 0 : last + 1);
}

} // namespace zv

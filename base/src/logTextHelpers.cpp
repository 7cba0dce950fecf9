#include "base/logTextHelpers.h"

#include <cstdio>

namespace zv {

uint32_t bitMaskFromString(const std::string& text)
{
    uint32_t mask = 0;
    const size_t length = text.size();
    for (size_t i = 0; i < length; ++i) {
        if (text[length - 1 - i] == '1')
            mask |= 1u << (i % 32);
    }
    return mask;
}

namespace {

// Length of the valid UTF-8 sequence starting at text[pos], 0 when the bytes there are no valid sequence.
size_t utf8SequenceLength(const std::string& text, size_t pos)
{
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    size_t length = 0;
    uint32_t minimum = 0;
    uint32_t codePoint = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (pos + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(pos + i) & 0x3F);
    }
    const bool isSurrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    const bool isNonCharacter = codePoint == 0xFFFE || codePoint == 0xFFFF;
    if (codePoint < minimum || codePoint > 0x10FFFF || isSurrogate || isNonCharacter)
        return 0;
    return length;
}

void appendByteEscape(std::string& out, unsigned char value)
{
    char text[8];
    snprintf(text, sizeof(text), "\\x%02X", value);
    out += text;
}

} // namespace

std::string escapeXmlText(const std::string& text)
{
    bool needsEscaping = false;
    for (const char c : text) {
        const auto value = static_cast<unsigned char>(c);
        if (value < 0x20 || value >= 0x80 || c == '"' || c == '&' || c == '<' || c == '>') {
            needsEscaping = true;
            break;
        }
    }
    if (!needsEscaping)
        return text;

    std::string out;
    out.reserve(text.size() + 16);
    size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        const auto value = static_cast<unsigned char>(c);
        if (value >= 0x80) {
            const size_t length = utf8SequenceLength(text, pos);
            if (length == 0) {
                appendByteEscape(out, value);
                ++pos;
            } else {
                out.append(text, pos, length);
                pos += length;
            }
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\n':
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            if (value < 0x20)
                appendByteEscape(out, value);
            else
                out += c;
            break;
        }
        ++pos;
    }
    return out;
}

std::string replaceMarkupCharacters(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        if (c == '"' || c == '<' || c == '>' || c == '&' || c == '\n')
            c = '#';
    }
    return out;
}

std::string bitMaskToString(uint32_t mask)
{
    std::string digits;
    for (int bit = 31; bit >= 0; --bit) {
        const bool isSet = (mask & (1u << bit)) != 0;
        if (digits.empty() && !isSet)
            continue;
        digits += isSet ? '1' : '0';
    }
    if (digits.size() <= 8)
        return digits;
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 8 == 0)
            grouped += ' ';
        grouped += digits[i];
    }
    return grouped;
}

} // namespace zv

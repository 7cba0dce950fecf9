/*
 * Converts bytes to Base64 text and back. Encoding turns three bytes at a time into four
 * characters, and decoding collects six bits per character until a group of four yields three
 * bytes. The decoding table is derived from the encoding alphabet at compile time, so both
 * directions agree. The text variant adds strict rejection of foreign characters on top of the
 * tolerant byte decoder.
 */
#include "base64.h"

#include <cstring>
#include <limits>
#include <new>

namespace zv {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kGroupsPerLine = 19;
constexpr size_t kMinDecodableLength = 4;
constexpr int8_t kNotInAlphabet = -1;

struct DecodeTable
{
    int8_t values[256];
    constexpr DecodeTable() : values{}
    {
        for (auto& v : values)
            v = kNotInAlphabet;
        for (int i = 0; i < 64; ++i)
            values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
};

constexpr DecodeTable kDecodeTable;

} // namespace

std::unique_ptr<char[]> base64Encode(const uint8_t* bytes, size_t length)
{
    if (length > std::numeric_limits<size_t>::max() / 2)
        throw std::bad_alloc();
    // Covers the characters, the line breaks and, within the spare 10, the padding and terminator:
    // 57 bytes give 76 + 2 + 10 = 88, of which 78 characters and the terminator are used.
    const size_t capacity = length * 4 / 3 + 2 * (length / 57) + 10;
    std::unique_ptr<char[]> text(new char[capacity]());
    if (length == 0 || !bytes)
        return text;
    char* out = text.get();
    const size_t groups = length / 3;
    const uint8_t* in = bytes;
    for (size_t g = 0; g < groups; ++g, in += 3) {
        const uint32_t bits = (uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8) | in[2];
        *out++ = kAlphabet[(bits >> 18) & 0x3F];
        *out++ = kAlphabet[(bits >> 12) & 0x3F];
        *out++ = kAlphabet[(bits >> 6) & 0x3F];
        *out++ = kAlphabet[bits & 0x3F];
        // 19 groups of 4 characters make a line of 76. A break also follows when the last complete
        // group ends the data.
        if ((g + 1) % kGroupsPerLine == 0) {
            *out++ = '\r';
            *out++ = '\n';
        }
    }
    const size_t rest = length % 3;
    if (rest == 1) {
        const uint32_t bits = uint32_t{in[0]} << 16;
        *out++ = kAlphabet[(bits >> 18) & 0x3F];
        *out++ = kAlphabet[(bits >> 12) & 0x3F];
        *out++ = '=';
        *out++ = '=';
    } else if (rest == 2) {
        const uint32_t bits = (uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8);
        *out++ = kAlphabet[(bits >> 18) & 0x3F];
        *out++ = kAlphabet[(bits >> 12) & 0x3F];
        *out++ = kAlphabet[(bits >> 6) & 0x3F];
        *out++ = '=';
    }
    return text;
}

std::unique_ptr<uint8_t[]> base64Decode(const char* text, size_t& length, bool& invalidCharacter)
{
    // The bounded scan stops at a terminator, so a short text is not read past its end.
    if (!text || strnlen(text, kMinDecodableLength) < kMinDecodableLength) {
        length = 0;
        return nullptr;
    }
    if (length == std::numeric_limits<size_t>::max())
        throw std::bad_alloc();
    // The zeroed extra byte keeps the result terminated even if every input character were to
    // produce a byte.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[length + 1]());
    uint8_t* out = bytes.get();
    uint32_t group = 0;
    int groupChars = 0;
    // A terminator before `length` characters ends the text: nothing behind it is read.
    for (size_t i = 0; i < length && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (c == '=')
            break;
        // The cast keeps characters above 0x7F from becoming negative indexes where char is
        // signed.
        const int8_t value = kDecodeTable.values[static_cast<unsigned char>(c)];
        if (value == kNotInAlphabet) {
            if (c != '\r' && c != '\n')
                invalidCharacter = true;
            // Skipped characters leave the group untouched, so a line break may fall inside it.
            continue;
        }
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++groupChars == 4) {
            *out++ = static_cast<uint8_t>(group >> 16);
            *out++ = static_cast<uint8_t>(group >> 8);
            *out++ = static_cast<uint8_t>(group);
            group = 0;
            groupChars = 0;
        }
    }
    // Two characters hold 12 bits, of which the low 4 are padding; three hold 18 with 2 of
    // padding. "TWE=" leaves three and gives the bytes 77 and 97, "Ma". A single leftover
    // character has too few bits and gives nothing.
    if (groupChars == 2) {
        *out++ = static_cast<uint8_t>(group >> 4);
    } else if (groupChars == 3) {
        *out++ = static_cast<uint8_t>(group >> 10);
        *out++ = static_cast<uint8_t>(group >> 2);
    }
    length = static_cast<size_t>(out - bytes.get());
    return bytes;
}

std::optional<std::string> base64DecodeText(const char* text)
{
    // Handled first because base64Decode returns no block for an empty text, which would be
    // reported below as a failure.
    if (text == nullptr || *text == '\0')
        return std::string();
    size_t length = std::strlen(text);
    bool invalidCharacter = false;
    const auto pBytes = base64Decode(text, length, invalidCharacter);
    if (invalidCharacter || !pBytes)
        return std::nullopt;
    const auto* pText = reinterpret_cast<const char*>(pBytes.get());
    return std::string(pText, strnlen(pText, length));
}

} // namespace zv

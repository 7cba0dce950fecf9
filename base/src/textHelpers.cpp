#include "base/textHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zv {

namespace {

constexpr size_t kFirstFormatBufferSize = 256;
constexpr char kHexDigits[] = "0123456789abcdefABCDEF";
constexpr char kDecimalDigits[] = "0123456789";
constexpr char kLibraryPrefix[] = "lib";
constexpr char kLibrarySuffix[] = ".so";
constexpr size_t kMacOctetCount = 6;
constexpr const char* kPointerWithPrefix = "0x%p";

bool isHexDigit(char c)
{
    return hexDigitValue(c) >= 0;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Sum of the digits of text[start...] up to the first non-digit, each weighted by its power of the base,
// modulo 2^64 (callers narrow it further). digitCount receives the number of digits.
uint64_t sumDigits(const std::string& text, bool hexadecimal, size_t start, size_t& digitCount)
{
    digitCount = 0;
    if (start >= text.size())
        return 0;
    const size_t end = text.find_first_not_of(hexadecimal ? kHexDigits : kDecimalDigits, start);
    const size_t last = (end == std::string::npos) ? text.size() : end;
    digitCount = last - start;
    const uint64_t base = hexadecimal ? 16 : 10;
    uint64_t weight = 1;
    uint64_t sum = 0;
    for (size_t i = last; i > start; --i) {
        sum += static_cast<uint64_t>(hexDigitValue(text[i - 1])) * weight;
        weight *= base;
    }
    return sum;
}

template <typename T> int parseNumber(const std::string& text, T* accumulator, bool hexadecimal, size_t start)
{
    if (accumulator == nullptr)
        return -1;
    size_t digitCount = 0;
    const uint64_t sum = sumDigits(text, hexadecimal, start, digitCount);
    *accumulator = static_cast<T>(*accumulator + static_cast<T>(sum));
    constexpr size_t kMaxHexDigits = sizeof(T) * 2;
    return (hexadecimal && digitCount > kMaxHexDigits) ? -1 : 0;
}

template <typename T> int stringToUnsigned(const std::string& text, T* out, bool hexadecimal)
{
    if (out == nullptr)
        return -1;
    *out = 0;
    if (text.empty())
        return 0;
    if (text.size() == 1)
        return parseNumber(text, out, hexadecimal, 0);
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return parseNumber(text, out, true, 2);
    if (text[0] == '-') {
        const int result = parseNumber(text, out, hexadecimal, 1);
        *out = static_cast<T>(0u - *out);
        return result;
    }
    return parseNumber(text, out, hexadecimal, 0);
}

// A MAC field: one or two hexadecimal digits.
bool parseMacOctet(const std::string& field, uint64_t& octet)
{
    if (field.empty() || field.size() > 2 || !std::all_of(field.begin(), field.end(), isHexDigit))
        return false;
    octet = 0;
    for (const char c : field)
        octet = octet * 16 + static_cast<uint64_t>(hexDigitValue(c));
    return true;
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

size_t vsprintfAssign(std::string& out, const char* format, va_list args)
{
    // "0x%p" in a text means the address behind "0x", but %p prints a "0x" of its own: the text's goes.
    std::string ownFormat;
    if (std::strstr(format, kPointerWithPrefix) != nullptr) {
        ownFormat = format;
        for (size_t at = ownFormat.find(kPointerWithPrefix); at != std::string::npos;
             at = ownFormat.find(kPointerWithPrefix, at + 2))
            ownFormat.erase(at, 2);
        format = ownFormat.c_str();
    }
    // Short texts are formatted once on the stack; a longer one a second time into exactly its length, in what out
    // already holds, so that a reused text keeps its grown buffer.
    char shortText[kFirstFormatBufferSize];
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(shortText, sizeof(shortText), format, copy);
    va_end(copy);
    if (length < 0) {
        out.clear();
        return 0;
    }
    if (static_cast<size_t>(length) < sizeof(shortText)) {
        out.assign(shortText, static_cast<size_t>(length));
        return out.size();
    }
    out.resize(static_cast<size_t>(length));
    va_copy(copy, args);
    // The terminator lands on out[size()], which a string lets us overwrite with '\0'.
    std::vsnprintf(out.data(), out.size() + 1, format, copy);
    va_end(copy);
    return out.size();
}

std::string sprintf(const char* format, ...)
{
    std::string text;
    va_list args;
    va_start(args, format);
    vsprintfAssign(text, format, args);
    va_end(args);
    return text;
}

size_t sprintfAssign(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsprintfAssign(out, format, args);
    va_end(args);
    return out.size();
}

size_t splitString(const std::string& text, const std::string& delimiters, std::vector<std::string>& tokens)
{
    tokens.clear();
    size_t position = text.find_first_not_of(delimiters);
    while (position != std::string::npos) {
        const size_t end = text.find_first_of(delimiters, position);
        if (end == std::string::npos) {
            tokens.push_back(text.substr(position));
            break;
        }
        tokens.push_back(text.substr(position, end - position));
        position = text.find_first_not_of(delimiters, end);
    }
    return tokens.size();
}

size_t TrimLeft(std::string& text, const std::string& characters)
{
    const size_t first = std::min(text.find_first_not_of(characters), text.size());
    text.erase(0, first);
    return first;
}

int compareNoCase(const std::string& a, const std::string& b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const int ua = std::toupper(static_cast<unsigned char>(a[i]));
        const int ub = std::toupper(static_cast<unsigned char>(b[i]));
        if (ua != ub)
            return ua < ub ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string joinWithUnderscore(const std::string& a, const std::string& b)
{
    return a + "_" + b;
}

std::string numberToStringOrUnknown(int value)
{
    return value == 0 ? std::string("Unknown") : std::to_string(value);
}

int getProcessBitness()
{
    return static_cast<int>(sizeof(void*) * 8);
}

int parseNumber8(const std::string& text, uint8_t* accumulator, bool hexadecimal, size_t start)
{
    return parseNumber(text, accumulator, hexadecimal, start);
}

int parseNumber32(const std::string& text, uint32_t* accumulator, bool hexadecimal, size_t start)
{
    return parseNumber(text, accumulator, hexadecimal, start);
}

int parseNumber64(const std::string& text, uint64_t* accumulator, bool hexadecimal, size_t start)
{
    return parseNumber(text, accumulator, hexadecimal, start);
}

int stringToUInt8(const std::string& text, uint8_t* out, bool hexadecimal)
{
    return stringToUnsigned(text, out, hexadecimal);
}

int stringToUInt32(const std::string& text, uint32_t* out, bool hexadecimal)
{
    return stringToUnsigned(text, out, hexadecimal);
}

std::string makeLibraryFileName(const std::string& name)
{
    const size_t slash = name.find_last_of('/');
    const size_t fileStart = (slash == std::string::npos) ? 0 : slash + 1;
    std::string result = name;
    if (!startsWith(name.substr(fileStart), kLibraryPrefix))
        result.insert(fileStart, kLibraryPrefix);
    if (!endsWith(result, kLibrarySuffix))
        result += kLibrarySuffix;
    return result;
}

void appendPathSeparator(std::string& path)
{
    if (path.empty() || path.back() == '/' || path.back() == '\\')
        return;
    path += '/';
}

std::string buildPath(const std::string& directory, const std::string& fileName)
{
    std::string path = directory;
    replaceBackslashes(path);
    appendPathSeparator(path);
    return path + fileName;
}

std::string buildLibraryPath(const std::string& directory, const std::string& name)
{
    return buildPath(directory, makeLibraryFileName(name));
}

size_t replaceBackslashes(std::string& text)
{
    size_t count = 0;
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
            ++count;
        }
    }
    return count;
}

const std::string& getInvalidFileNameCharacters()
{
    static const std::string kInvalid = "<>:\"/\\|?*";
    return kInvalid;
}

size_t replaceInvalidFileNameCharacters(std::string& text, char replacement)
{
    const std::string& invalid = getInvalidFileNameCharacters();
    size_t count = 0;
    for (char& c : text) {
        if (invalid.find(c) != std::string::npos) {
            c = replacement;
            ++count;
        }
    }
    return count;
}

std::string urlDecode(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    size_t position = 0;
    for (;;) {
        const size_t percent = text.find('%', position);
        if (percent == std::string::npos) {
            result.append(text, position, std::string::npos);
            return result;
        }
        result.append(text, position, percent - position);
        // A "%" not followed by two hexadecimal digits is no escape and stays as it is.
        if (percent + 2 < text.size() && isHexDigit(text[percent + 1]) && isHexDigit(text[percent + 2])) {
            uint8_t byte = 0;
            stringToUInt8(text.substr(percent + 1, 2), &byte, true);
            result += static_cast<char>(byte);
            position = percent + 3;
        } else {
            result += '%';
            position = percent + 1;
        }
    }
}

std::string urlEncode(const std::string& text)
{
    static const std::string kEscaped = "\\\"^&`<>[]{}";
    std::string source = text;
    replaceBackslashes(source);
    std::string result;
    result.reserve(source.size());
    for (const char c : source) {
        if (static_cast<signed char>(c) >= 33 && kEscaped.find(c) == std::string::npos)
            result += c;
        else
            result += sprintf("%%%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    }
    return result;
}

uint32_t ReplaceAll(std::string& text, const std::string& find, const std::string& replacement)
{
    if (find.empty())
        return 0;
    uint32_t count = 0;
    size_t position = text.find(find);
    while (position != std::string::npos) {
        text.replace(position, find.size(), replacement);
        ++count;
        position = text.find(find, position + replacement.size());
    }
    return count;
}

std::string macToString(uint64_t mac)
{
    return sprintf("%02x:%02x:%02x:%02x:%02x:%02x", static_cast<unsigned>((mac >> 40) & 0xFF),
                   static_cast<unsigned>((mac >> 32) & 0xFF), static_cast<unsigned>((mac >> 24) & 0xFF),
                   static_cast<unsigned>((mac >> 16) & 0xFF), static_cast<unsigned>((mac >> 8) & 0xFF),
                   static_cast<unsigned>(mac & 0xFF));
}

std::string macToString(uint16_t high, uint32_t low)
{
    return macToString((static_cast<uint64_t>(high) << 32) | low);
}

uint64_t macStringToUInt64(const std::string& text)
{
    std::vector<std::string> fields;
    if (splitString(text, ":", fields) != kMacOctetCount)
        return 0;
    uint64_t mac = 0;
    for (const std::string& field : fields) {
        uint64_t octet = 0;
        if (!parseMacOctet(field, octet))
            return 0;
        mac = (mac << 8) | octet;
    }
    return mac;
}

uint64_t makeUInt64(uint32_t high, uint32_t low)
{
    return (static_cast<uint64_t>(high) << 32) | low;
}

void splitUInt64(uint64_t value, uint32_t& high, uint32_t& low)
{
    high = static_cast<uint32_t>(value >> 32);
    low = static_cast<uint32_t>(value & 0xFFFFFFFFu);
}

std::string escapeXMLAttribute(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '"':
            result += "&quot;";
            break;
        case '\t':
            result += "&#9;";
            break;
        case '\n':
            result += "&#10;";
            break;
        case '\r':
            result += "&#13;";
            break;
        default:
            result += c;
        }
    }
    return result;
}

bool isXMLCharacterText(const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r')
                return false;
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > size)
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE ||
            code == 0xFFFF)
            return false;
        i += length;
    }
    return true;
}

} // namespace zv

/*
 * Turns typed values into text with printf formats and reads numbers back out of text. Formatting
 * takes two steps: parseValueFormat checks a format against the value type and reports which C
 * type its single conversion reads, then appendValue casts the slot to that type and passes it to
 * snprintf through appendOne. A caller's format that fails the check is replaced by a default or
 * fallback before it can reach snprintf. Parsing cuts the text into tokens by character class and
 * converts each token separately. No function keeps state between calls.
 */
#include "valueText.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/Exceptions.h"
#include "base/textHelpers.h"

namespace zv {

namespace {

// Results of up to 127 characters are formatted once on the stack; longer ones need a second
// snprintf pass.
constexpr size_t kStackTextSize = 128;

// Names the C type passed through the variable arguments, which may differ from the type of the
// value: a 64-bit value shown with "%d" is passed as Int. printf has undefined behaviour when
// conversion and argument type disagree, so a new kind needs a matching cast in appendValue or
// appendIntegerArg.
enum class ArgKind
{
    None,
    Int,
    Long,
    LongLong,
    IntMax,
    Size,
    PtrDiff,
    Double,
    Pointer,
    Text
};

// The one conversion of a valid format and the C type its argument must have.
struct FormatSpec
{
    ArgKind kind = ArgKind::None;
    // Consulted for Int, Long, LongLong and IntMax; Size and PtrDiff are passed the same way
    // whatever it says.
    bool isUnsigned = false;
};

bool isConversionFlag(char c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

// Leaves p on the first character after the digits. No digits at all is accepted, so "%.f" passes;
// a fifth digit fails, so "%1234d" passes and "%12345d" does not.
bool skipDigits(const char*& p)
{
    unsigned digits = 0;
    while (*p >= '0' && *p <= '9') {
        ++p;
        if (++digits > kMaxValueFormatFieldDigits)
            return false;
    }
    return true;
}

enum class Length
{
    None,
    Hh,
    H,
    L,
    Ll,
    J,
    Z,
    T,
    // Recognised only to be refused: parseValueFormat rejects the whole format when it sees this.
    Other
};

// Moves p past a modifier, if there is one, so that it then points at the conversion character.
Length parseLength(const char*& p)
{
    switch (*p) {
    case 'h':
        ++p;
        if (*p == 'h') {
            ++p;
            return Length::Hh;
        }
        return Length::H;
    case 'l':
        ++p;
        if (*p == 'l') {
            ++p;
            return Length::Ll;
        }
        return Length::L;
    case 'j':
        ++p;
        return Length::J;
    case 'z':
        ++p;
        return Length::Z;
    case 't':
        ++p;
        return Length::T;
    case 'L':
    case 'q':
    case 'I':
        ++p;
        return Length::Other;
    default:
        return Length::None;
    }
}

// hh and h map to Int because variable arguments promote small integers to int, and printf narrows
// the value itself: "%hhd" with 300 prints 44.
ArgKind integerArg(Length length)
{
    switch (length) {
    case Length::None:
    case Length::Hh:
    case Length::H:
        return ArgKind::Int;
    case Length::L:
        return ArgKind::Long;
    case Length::Ll:
        return ArgKind::LongLong;
    case Length::J:
        return ArgKind::IntMax;
    case Length::Z:
        return ArgKind::Size;
    case Length::T:
        return ArgKind::PtrDiff;
    default:
        return ArgKind::None;
    }
}

// Kind None: the conversion does not fit the value type.
FormatSpec conversionFor(int32_t valueType, Length length, char conversion)
{
    FormatSpec format;
    // strchr also finds the terminating zero of its string, so conversion must not be '\0' here;
    // parseValueFormat returns before the call in that case.
    const bool integerConversion = std::strchr("diouxX", conversion) != nullptr;
    format.isUnsigned = std::strchr("ouxX", conversion) != nullptr;
    switch (valueType) {
    case vtInt:
    case vtInt64:
        if (integerConversion)
            format.kind = integerArg(length);
        else if (conversion == 'c' && length == Length::None)
            format.kind = ArgKind::Int;
        break;
    case vtFloat:
        // An 'l' changes nothing for these conversions; the argument is a double either way.
        if (std::strchr("fFeEgGaA", conversion) && (length == Length::None || length == Length::L))
            format.kind = ArgKind::Double;
        break;
    case vtPtr:
        if (conversion == 'p' && length == Length::None)
            format.kind = ArgKind::Pointer;
        else if (integerConversion)
            format.kind = integerArg(length);
        break;
    case vtString:
        if (conversion == 's' && length == Length::None)
            format.kind = ArgKind::Text;
        break;
    default:
        break;
    }
    return format;
}

// Kind None when the format is not valid for the type.
FormatSpec parseValueFormat(const char* format, int32_t valueType)
{
    FormatSpec result;
    if (!format)
        return result;
    bool haveConversion = false;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        // A second conversion would make snprintf read an argument that is not passed.
        if (haveConversion)
            return FormatSpec{};
        // Zeros directly after '%' count as flags, so "%000012d" leaves only "12" for the digit
        // limit.
        while (isConversionFlag(*p))
            ++p;
        if (!skipDigits(p))
            return FormatSpec{};
        if (*p == '.') {
            ++p;
            if (!skipDigits(p))
                return FormatSpec{};
        }
        const Length length = parseLength(p);
        // Covers a format that ends inside its conversion, such as "50%" or "%5l". Going on would
        // let the loop step beyond the terminator.
        if (length == Length::Other || *p == '\0')
            return FormatSpec{};
        // Also the place where '*' and 'n' are turned away, since no value type accepts them as a
        // conversion.
        result = conversionFor(valueType, length, *p);
        if (result.kind == ArgKind::None)
            return FormatSpec{};
        haveConversion = true;
    }
    // Plain text without a conversion, such as "abc" or "100%%", is not a valid format.
    return haveConversion ? result : FormatSpec{};
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// Only ever called with a format that parseValueFormat accepted for the argument's C type.
template <typename T> void appendOne(std::string& out, const char* format, T arg)
{
    char stackText[kStackTextSize];
    const int length = std::snprintf(stackText, sizeof(stackText), format, arg);
    if (length < 0)
        return;
    // snprintf returns the full length without the terminator, even when it had to cut the text.
    // 127 therefore fits the stack buffer, while 128 does not.
    if (static_cast<size_t>(length) < sizeof(stackText)) {
        out.append(stackText, static_cast<size_t>(length));
        return;
    }
    const size_t start = out.size();
    // Makes room for the terminator that snprintf writes and drops it again afterwards: 200
    // characters appended to 10 resize to 211, then to 210.
    out.resize(start + static_cast<size_t>(length) + 1);
    std::snprintf(out.data() + start, static_cast<size_t>(length) + 1, format, arg);
    out.resize(start + static_cast<size_t>(length));
}
#pragma GCC diagnostic pop

// The casts keep the low bits when the target type is narrower, so with a 32-bit int the value
// 4294967297 prints as 1 under "%d".
void appendIntegerArg(std::string& out, const char* format, ArgKind kind, bool isUnsigned, int64_t value)
{
    switch (kind) {
    case ArgKind::Int:
        if (isUnsigned)
            appendOne(out, format, static_cast<unsigned int>(value));
        else
            appendOne(out, format, static_cast<int>(value));
        break;
    case ArgKind::Long:
        if (isUnsigned)
            appendOne(out, format, static_cast<unsigned long>(value));
        else
            appendOne(out, format, static_cast<long>(value));
        break;
    case ArgKind::LongLong:
        if (isUnsigned)
            appendOne(out, format, static_cast<unsigned long long>(value));
        else
            appendOne(out, format, static_cast<long long>(value));
        break;
    case ArgKind::IntMax:
        if (isUnsigned)
            appendOne(out, format, static_cast<uintmax_t>(value));
        else
            appendOne(out, format, static_cast<intmax_t>(value));
        break;
    case ArgKind::Size:
        appendOne(out, format, static_cast<size_t>(value));
        break;
    case ArgKind::PtrDiff:
        appendOne(out, format, static_cast<ptrdiff_t>(value));
        break;
    default:
        break;
    }
}

// A valid pointer format whose "%p" comes right after "0x" (the default "0x%p" among them) with "%lx" in its place,
// empty for any other format: "%p" writes a "0x" of its own, which would then show twice.
std::string hexPointerFormat(const char* format)
{
    const char* conversion = nullptr;
    for (const char* p = format; *p != '\0'; ++p) {
        // Skips "%%" as a pair, so that its second '%' is not mistaken for the start of the
        // conversion.
        if (*p == '%' && p[1] == '%') {
            ++p;
        } else if (*p == '%') {
            conversion = p;
            break;
        }
    }
    // The distance test comes first because the two characters before the conversion are read
    // next.
    if (!conversion || conversion - format < 2 || conversion[-2] != '0' ||
        (conversion[-1] != 'x' && conversion[-1] != 'X'))
        return std::string();
    std::string rewritten(format);
    // Only flags, digits and a dot can stand between '%' and 'p' in a valid format, so the first
    // 'p' found is the conversion: "at 0x%08p" becomes "at 0x%08lx". A null pointer under "0x%p"
    // shows as "0x0".
    const size_t at = rewritten.find('p', static_cast<size_t>(conversion - format));
    return at == std::string::npos ? std::string() : rewritten.replace(at, 1, "lx");
}

void appendValue(std::string& out, int32_t valueType, const ValSlot& slot, const char* format, const FormatSpec& conversion)
{
    switch (conversion.kind) {
    case ArgKind::Double:
        appendOne(out, format, slot.doubleVal);
        break;
    case ArgKind::Pointer:
        if (const std::string hexFormat = hexPointerFormat(format); !hexFormat.empty())
            appendOne(out, hexFormat.c_str(), static_cast<unsigned long>(reinterpret_cast<uintptr_t>(slot.ptrVal)));
        else
            appendOne(out, format, slot.ptrVal);
        break;
    case ArgKind::Text:
        appendOne(out, format, slot.textVal ? slot.textVal : "");
        break;
    default: {
        // Widening a 32-bit value keeps its sign, so -1 under "%llx" prints sixteen f digits.
        const int64_t value = valueType == vtInt ? int64_t{slot.intVal} : slot.int64Val;
        appendIntegerArg(out, format, conversion.kind, conversion.isUnsigned, value);
        break;
    }
    }
}

bool isIntegerTokenStart(char c)
{
    return c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isIntegerTokenChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x';
}

bool isDoubleTokenStart(char c)
{
    return c == '-' || (c >= '0' && c <= '9');
}

// A comma does not end a token: "1,5" reaches atof whole, and the locale's decimal separator
// decides how much of it is read.
bool isDoubleTokenChar(char c)
{
    return (c >= '0' && c <= '9') || c == ',' || c == '.' || c == 'e';
}

} // namespace

bool isValidValueFormat(const char* format, int32_t valueType)
{
    return parseValueFormat(format, valueType).kind != ArgKind::None;
}

// A valid format comes back as the caller's own pointer, so the result must not outlive that
// string.
const char* valueFormatOrDefault(const char* format, int32_t valueType)
{
    if (format && *format && isValidValueFormat(format, valueType))
        return format;
    return defaultFormatString(valueType);
}

std::string valueToText(int32_t valueType, const ValSlot& slot, const char* format)
{
    std::string text;
    if (!isKnownValueType(valueType))
        return text;
    FormatSpec conversion = parseValueFormat(format, valueType);
    if (conversion.kind == ArgKind::None) {
        format = defaultFormatString(valueType);
        // The default is parsed too, because appendValue needs its argument kind for the cast.
        conversion = parseValueFormat(format, valueType);
    }
    appendValue(text, valueType, slot, format, conversion);
    return text;
}

void appendFormattedText(std::string& out, const char* format, const char* fallback, const char* text)
{
    if (!isValidValueFormat(format, vtString))
        format = fallback;
    appendOne(out, format, text ? text : "");
}

int64_t stringToInt64(const char* text, bool hexadecimal)
{
    if (!text)
        return 0;
    const char* p = text;
    bool negative = false;
    unsigned base = hexadecimal ? 16 : 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        base = 16;
    } else if (*p == '-') {
        negative = true;
        ++p;
    }
    // Unsigned arithmetic wraps modulo 2^64 instead of overflowing, so hexadecimal
    // "FFFFFFFFFFFFFFFF" gives -1.
    uint64_t value = 0;
    for (; *p != '\0'; ++p) {
        const int digit = hexDigitValue(*p);
        if (digit < 0 || digit >= static_cast<int>(base))
            break;
        value = value * base + static_cast<uint64_t>(digit);
    }
    // Negating while still unsigned also covers the smallest 64-bit value, whose positive
    // counterpart does not fit int64_t.
    if (negative)
        value = ~value + 1;
    return static_cast<int64_t>(value);
}

std::vector<ValSlot> parseTextValues(int32_t valueType, const char* text, bool hexadecimal)
{
    std::vector<ValSlot> values;
    if (!text)
        return values;
    const bool isDouble = valueType == vtFloat;
    if (valueType != vtInt && valueType != vtPtr && valueType != vtInt64 && !isDouble)
        return values;
    std::string token;
    const char* p = text;
    while (*p != '\0') {
        while (*p != '\0' && !(isDouble ? isDoubleTokenStart(*p) : isIntegerTokenStart(*p)))
            ++p;
        if (*p == '\0')
            break;
        // The start character is taken without a further check, so '-' counts only at the front of
        // a token: "5-3" gives 5 and -3.
        const char* start = p++;
        while (*p != '\0' && (isDouble ? isDoubleTokenChar(*p) : isIntegerTokenChar(*p)))
            ++p;
        token.assign(start, p);
        if (isDouble) {
            values.push_back(slotFromDouble(std::atof(token.c_str())));
        } else if (valueType == vtInt64) {
            values.push_back(slotFromInt64(stringToInt64(token.c_str(), hexadecimal)));
        } else {
            // As "%i" reads it: optional sign, 0x hexadecimal, leading 0 octal; the result keeps its low 32 bits.
            char* end = nullptr;
            const long long parsed = std::strtoll(token.c_str(), &end, 0);
            // A token without a usable digit, such as "-" or "face", leaves end at its start and
            // yields no value. "010" gives 8 and "0xFFFFFFFF" gives -1.
            if (end != token.c_str())
                values.push_back(slotFromInt(static_cast<int32_t>(static_cast<uint32_t>(parsed))));
        }
    }
    return values;
}

void copyTextToCaller(char* buffer, size_t& size, const std::string& text, const std::string& componentName)
{
    const size_t needed = text.size() + 1;
    // Saved first, because size is both input and output and is overwritten next.
    const size_t given = size;
    size = needed;
    if (!buffer)
        return;
    if (given != 0) {
        // With "hello" and a size of 4, "hel" and a terminator are written, size becomes 6 and the
        // exception follows.
        const size_t copied = needed <= given ? text.size() : given - 1;
        std::memcpy(buffer, text.data(), copied);
        buffer[copied] = '\0';
    }
    // Thrown last, so the caller already has the needed size and the shortened text. A given size
    // of 0 also ends here, with the buffer untouched.
    if (needed > given)
        throw EInputBufferTooSmall(componentName);
}

} // namespace zv

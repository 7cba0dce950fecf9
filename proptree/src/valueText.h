#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ValBuffer.h"

namespace zv {

// Largest width or precision a value format may give; keeps one formatted value below a few kilobytes.
constexpr unsigned kMaxValueFormatFieldDigits = 4;

// True when `format` is a printf format that can safely format one value of `valueType`: exactly one conversion
// ("%%" is literal text), made only of flags "-+ #0", at most kMaxValueFormatFieldDigits width and precision
// digits, no '*', no 'n', and a conversion that fits the type: d i o u x X c (c without length) for 1 and 5,
// f F e E g G a A (optionally 'l') for 2, p or an integer conversion for 3, s without length for 4. Length
// modifiers hh h l ll j z t are accepted for integer conversions. Formats come from settings files and callers:
// check them with this before use. A null format is not valid.
bool isValidValueFormat(const char* format, int32_t valueType);

// `format` when it is valid for the type, else the type's default format. Null or "" gives the default.
const char* valueFormatOrDefault(const char* format, int32_t valueType);

// printf of the format (the type's default when null, empty or not valid for the type) with the slot as its one
// argument. Unknown value types give "".
std::string valueToText(int32_t valueType, const ValSlot& slot, const char* format = nullptr);

// Appends printf of `format` (when not valid for a text: `fallback`, which must be valid) with `text` to `out`.
void appendFormattedText(std::string& out, const char* format, const char* fallback, const char* text);

// Every number found in the text, in order, as values of the type (1, 2, 3 and 5; other types give none).
// Integer tokens start at '-', a digit or a hexadecimal letter and run over "0123456789abcdefABCDEFx"; types 1
// and 3 read them as "%i" does (sign, 0x hexadecimal, leading 0 octal), type 5 with stringToInt64. Double tokens
// start at '-' or a digit and run over "0123456789,.e".
std::vector<ValSlot> parseTextValues(int32_t valueType, const char* text, bool hexadecimal);

// "0x"/"0X" prefix: hexadecimal from the third character; otherwise a leading '-' negates (two's complement) and
// digits are read in base 16 when hexadecimal is set, else base 10, up to the first non-digit.
int64_t stringToInt64(const char* text, bool hexadecimal);

// Copies text zero-terminated into buffer as far as `size` allows and always stores the size needed (length + 1)
// in `size`. No buffer: size query only. Throws EInputBufferTooSmall naming componentName when the text did not
// fit; the truncated text is in the buffer then.
void copyTextToCaller(char* buffer, size_t& size, const std::string& text, const std::string& componentName);

} // namespace zv

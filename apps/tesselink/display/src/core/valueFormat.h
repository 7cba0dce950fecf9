#pragma once

// The printf-style formats users type for a grid's values and devices hand to the spin controls: which of them
// printf may apply to one value, and the value printed with one.

#include <wx/string.h>

#include <cstddef>
#include <string_view>

// The type of the one value a format is applied to.
enum class ValueKind
{
    Int,
    Int64,
    Double
};

// Width and precision of an accepted conversion have at most this many digits.
constexpr int kMaxFormatFieldDigits = 3;
// The most characters the one conversion of an accepted format writes: a width or precision of 999 beside the 309
// integer digits of the largest double.
constexpr std::size_t kMaxValueConversionChars = 1400;

// Whether printf may apply format to one value of kind without reading anything else: literal text, "%%" and at most
// one conversion of that kind, with any of the flags "-+ #0", a width and a precision of at most three digits each.
// Int: d i u x X o without length modifier; Int64: the same with "ll"; Double: f F e E g G a A, also with "l".
// Every other conversion (%s, %n, %p, %c, ...), "*", "$", other length modifiers, a second conversion and a '%' that
// ends the text are refused. A format without conversion, the empty one too, is safe. Byte-wise: the text of a
// wxString as UTF-8.
bool isSafeValueFormat(std::string_view format, ValueKind kind);
bool isSafeValueFormat(const wxString& format, ValueKind kind);
inline bool isSafeValueFormat(const char* pFormat, ValueKind kind)
{
    return isSafeValueFormat(std::string_view(pFormat), kind);
}

// The value printed with format (snprintf); empty when the format is not safe for the value's kind.
wxString formatValue(const wxString& format, int value);
wxString formatValue(const wxString& format, long long value);
wxString formatValue(const wxString& format, double value);

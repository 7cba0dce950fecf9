/*
 * Scans a printf format to decide whether it would read at most one value of a known type, and
 * prints only after that decision. The formatValue overloads pair each C++ type with its
 * ValueKind, and formatChecked scans the same UTF-8 bytes that it then hands to snprintf. A
 * refused format and a failed print both come back as an empty string.
 */
#include "valueFormat.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool isFlag(char c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

bool isLengthModifier(char c)
{
    return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't';
}

// Steps over a run of decimal digits; false when it is longer than kMaxFormatFieldDigits.
bool skipField(std::string_view format, std::size_t& i)
{
    // No digits at all is fine, so "%d" and "%.f" pass; a run that is too long is still consumed
    // to its end.
    int digits = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        ++i;
        ++digits;
    }
    return digits <= kMaxFormatFieldDigits;
}

bool fitsKind(char conversion, std::string_view length, ValueKind kind)
{
    constexpr std::string_view kIntegerConversions = "diuxXo";
    constexpr std::string_view kDoubleConversions = "fFeEgGaA";
    switch (kind) {
    case ValueKind::Int:
        return length.empty() && kIntegerConversions.find(conversion) != std::string_view::npos;
    case ValueKind::Int64:
        // printf takes the size of its argument from the length modifier, so a long long needs
        // "ll" and an int needs none.
        return length == "ll" && kIntegerConversions.find(conversion) != std::string_view::npos;
    case ValueKind::Double:
        return (length.empty() || length == "l") && kDoubleConversions.find(conversion) != std::string_view::npos;
    }
    return false;
}

template <typename T> wxString formatChecked(const wxString& format, ValueKind kind, T value)
{
    const wxScopedCharBuffer utf8 = format.utf8_str();
    const std::string narrow(utf8.data(), utf8.length());
    if (!isSafeValueFormat(std::string_view(narrow), kind))
        return wxString();
    // Room for 63 characters and the terminator. snprintf returns the full length even when it
    // cuts the text, so a result of 80 grows the buffer to 81 and the second pass fits.
    std::vector<char> text(64);
    for (;;) {
        // The format was checked above: one conversion of T's kind at most, so printf reads value and nothing else.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        const int written = std::snprintf(text.data(), text.size(), narrow.c_str(), value);
#pragma GCC diagnostic pop
        if (written < 0)
            return wxString();
        if (static_cast<std::size_t>(written) < text.size())
            return wxString::FromUTF8(text.data(), static_cast<std::size_t>(written));
        text.resize(static_cast<std::size_t>(written) + 1);
    }
}

} // namespace

bool isSafeValueFormat(std::string_view format, ValueKind kind)
{
    bool hasConversion = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        ++i;
        if (i < format.size() && format[i] == '%')
            continue;
        // A second conversion would read an argument that formatChecked does not pass; "%%" was
        // stepped over above and does not count.
        if (hasConversion)
            return false;
        hasConversion = true;
        while (i < format.size() && isFlag(format[i]))
            ++i;
        if (!skipField(format, i))
            return false;
        // The step past the dot reaches skipField by reference. "%08.3f" runs as flag 0, width 8,
        // precision 3, no length, conversion f.
        if (i < format.size() && format[i] == '.' && !skipField(format, ++i))
            return false;
        const std::size_t lengthStart = i;
        while (i < format.size() && isLengthModifier(format[i]))
            ++i;
        // The end is tested first, so a lone '%' is refused without reading past the text.
        if (i == format.size() || !fitsKind(format[i], format.substr(lengthStart, i - lengthStart), kind))
            return false;
    }
    return true;
}

bool isSafeValueFormat(const wxString& format, ValueKind kind)
{
    const wxScopedCharBuffer utf8 = format.utf8_str();
    return isSafeValueFormat(std::string_view(utf8.data(), utf8.length()), kind);
}

wxString formatValue(const wxString& format, int value)
{
    return formatChecked(format, ValueKind::Int, value);
}

wxString formatValue(const wxString& format, long long value)
{
    return formatChecked(format, ValueKind::Int64, value);
}

wxString formatValue(const wxString& format, double value)
{
    return formatChecked(format, ValueKind::Double, value);
}

#include "valueFormatFuzzEntry.h"

#include "valueFormat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Formats of grids and devices are short; longer ones only repeat literal text.
constexpr size_t kMaxValueFormatInputBytes = 4096;
constexpr size_t kValueBytes = 8;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// What snprintf writes for the format, the value and three arguments behind it of each register class.
template <typename T>
std::string printed(const std::string& format, T value, int extraInt, double extraDouble, const char* pExtraText)
{
    std::vector<char> text(format.size() + kMaxValueConversionChars + 1);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
    const int written =
        std::snprintf(text.data(), text.size(), format.c_str(), value, extraInt, extraDouble, pExtraText);
#pragma GCC diagnostic pop
    require(written >= 0 && static_cast<size_t>(written) < text.size());
    return std::string(text.data(), static_cast<size_t>(written));
}

template <typename T> void check(const std::string& format, ValueKind kind, T value)
{
    const wxString wide = wxString::FromUTF8(format.data(), format.size());
    // wxWidgets also decodes some invalid sequences; only a text that comes back unchanged is the same format.
    const wxScopedCharBuffer roundTrip = wide.utf8_str();
    const bool isUtf8 = std::string(roundTrip.data(), roundTrip.length()) == format;
    if (!isSafeValueFormat(std::string_view(format), kind)) {
        if (isUtf8)
            require(formatValue(wide, value).empty());
        return;
    }
    char untouched[] = "untouched";
    char other[] = "other";
    const std::string first = printed(format, value, 0x11111111, 1.5, untouched);
    const std::string second = printed(format, value, 0x22222222, -2.5, other);
    require(first == second);
    require(std::strcmp(untouched, "untouched") == 0 && std::strcmp(other, "other") == 0);
    // printf stops at a zero byte; the formats around it never differ in what they read.
    if (isUtf8 && format.find('\0') == std::string::npos) {
        const wxString text = formatValue(wide, value);
        const wxScopedCharBuffer utf8 = text.utf8_str();
        require(std::string(utf8.data(), utf8.length()) == first);
    }
}

} // namespace

int valueFormatFuzzEntry(const uint8_t* data, size_t size)
{
    if (size < 1 + kValueBytes || size > kMaxValueFormatInputBytes)
        return 0;
    unsigned char valueBytes[kValueBytes];
    std::memcpy(valueBytes, data + 1, kValueBytes);
    const std::string format(reinterpret_cast<const char*>(data + 1 + kValueBytes), size - 1 - kValueBytes);
    switch (data[0] % 3) {
    case 0: {
        int value = 0;
        std::memcpy(&value, valueBytes, sizeof value);
        check(format, ValueKind::Int, value);
        break;
    }
    case 1: {
        long long value = 0;
        std::memcpy(&value, valueBytes, sizeof value);
        check(format, ValueKind::Int64, value);
        break;
    }
    default: {
        double value = 0;
        std::memcpy(&value, valueBytes, sizeof value);
        check(format, ValueKind::Double, value);
        break;
    }
    }
    return 0;
}

#include "doubleSpinMath.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace {

constexpr double kFormatTestValue = 123456.123456;
constexpr int kMaxHexDigits = 16;
constexpr int64_t kSliderPositionLimit = INT_MAX;

int spinDigitValue(wxUniChar c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a') + 10;
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A') + 10;
    return -1;
}

// The C locale for number parsing, whatever LC_NUMERIC the toolkit set.
locale_t cNumericLocale()
{
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return locale != static_cast<locale_t>(nullptr) ? locale : LC_GLOBAL_LOCALE;
}

// Turns the "l" of a lone "%...l<integer conversion>" into "ll".
std::string widenedInt64Format(const std::string& format)
{
    std::string widened;
    for (size_t i = 0; i < format.size(); ++i) {
        widened += format[i];
        if (format[i] != '%')
            continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            widened += format[++i];
            continue;
        }
        size_t j = i + 1;
        while (j < format.size() && std::string("-+ #0123456789.").find(format[j]) != std::string::npos)
            ++j;
        if (j + 1 < format.size() && format[j] == 'l' &&
            std::string("diuxXo").find(format[j + 1]) != std::string::npos) {
            widened += format.substr(i + 1, j - i) + "l";
            i = j;
        }
    }
    return widened;
}

double truncatedInRange(double x, double lowest, double highest)
{
    if (std::isnan(x))
        return 0.0;
    return std::trunc(std::clamp(x, lowest, highest));
}

} // namespace

ValueKind valueKindOf(TMode mode)
{
    switch (mode) {
    case tmInt32:
        return ValueKind::Int;
    case tmInt64:
        return ValueKind::Int64;
    case tmFloatingPoint:
        break;
    }
    return ValueKind::Double;
}

wxString defaultFormatOf(TMode mode)
{
    switch (mode) {
    case tmInt32:
        return "%d";
    case tmInt64:
        return "%lld";
    case tmFloatingPoint:
        break;
    }
    return "%lg";
}

wxString usableFormatOf(TMode mode, const wxString& format)
{
    if (isSafeValueFormat(format, valueKindOf(mode)))
        return format;
    if (mode == tmInt64) {
        const wxString widened = wxString::FromUTF8(widenedInt64Format(format.utf8_string()));
        if (isSafeValueFormat(widened, ValueKind::Int64))
            return widened;
    }
    return defaultFormatOf(mode);
}

template <typename T> int toInteger(const wxString& text, T& v, bool hexadecimal)
{
    v = 0;
    if (text.empty())
        return 0;
    size_t position = 0;
    bool isNegative = false;
    if (text.length() >= 2) {
        if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            hexadecimal = true;
            position = 2;
        } else if (text[0] == '-') {
            isNegative = true;
            position = 1;
        }
    }
    size_t end = position;
    while (end < text.length() && spinDigitValue(text[end]) >= 0)
        ++end;
    const size_t digits = end - position;
    if (hexadecimal && digits > static_cast<size_t>(kMaxHexDigits))
        return -1;
    // Unsigned: every step is defined; a decimal overflow is caught before it happens.
    const uint64_t base = hexadecimal ? 16 : 10;
    const uint64_t limit = isNegative ? static_cast<uint64_t>(std::numeric_limits<T>::max()) + 1
                                      : static_cast<uint64_t>(std::numeric_limits<T>::max());
    uint64_t sum = 0;
    for (size_t i = position; i < end; ++i) {
        const auto digit = static_cast<uint64_t>(spinDigitValue(text[i]));
        if (!hexadecimal && (sum > (limit - digit) / base))
            return -1;
        sum = sum * base + digit;
    }
    // Hexadecimal text of 16 digits is a bit pattern: its top bit makes it negative.
    v = static_cast<T>(isNegative ? 0 - sum : sum);
    return 0;
}

template int toInteger<long long>(const wxString& text, long long& v, bool hexadecimal);

double ToDouble(TMode mode, const wxString& text, const wxString& format)
{
    const bool isHex = format.Contains("x");
    switch (mode) {
    case tmInt64: {
        long long v = 0;
        toInteger<long long>(text, v, isHex);
        return static_cast<double>(v);
    }
    case tmInt32: {
        const std::string narrow = text.utf8_string();
        const long long v = strtoll_l(narrow.c_str(), nullptr, isHex ? 16 : 10, cNumericLocale());
        return static_cast<double>(v);
    }
    case tmFloatingPoint:
        break;
    }
    wxString decimal = text;
    decimal.Replace(",", ".");
    const std::string narrow = decimal.utf8_string();
    return strtod_l(narrow.c_str(), nullptr, cNumericLocale());
}

wxString ToString(TMode mode, double x, const wxString& format)
{
    const wxString usable = usableFormatOf(mode, format);
    switch (mode) {
    case tmInt64: {
        // -2^63 is a double of the range; 2^63 (the maximum's nearest double) is not, the double below it is.
        constexpr double kLowestInt64 = -9223372036854775808.0;
        constexpr double kHighestDoubleBelowTwoTo63 = 9223372036854774784.0;
        return formatValue(usable,
                           static_cast<long long>(truncatedInRange(x, kLowestInt64, kHighestDoubleBelowTwoTo63)));
    }
    case tmInt32:
        return formatValue(usable, static_cast<int>(truncatedInRange(x, INT_MIN, INT_MAX)));
    case tmFloatingPoint:
        break;
    }
    return formatValue(usable, x);
}

wxString formatAfterSetFormat(TMode mode, const wxString& current, const wxString& requested)
{
    const wxString usable = usableFormatOf(mode, requested);
    if (usable != requested && usable == defaultFormatOf(mode))
        return usable;
    return ToString(mode, kFormatTestValue, usable).empty() ? current : usable;
}

wxString formatForDigits(int digits, int formatType)
{
    static const char* const kConversions[] = {"lf", "le", "lg"};
    if (formatType < 0 || formatType > 2)
        return wxString();
    if (digits == -1)
        return "%lg";
    return wxString::Format("%%.%d%s", digits, kConversions[formatType]);
}

double snapToTicks(double x, double anchor, double increment)
{
    if (increment == 0.0)
        return x;
    const double t = (x - anchor) / increment;
    if (!std::isfinite(t))
        return x;
    const double below = std::floor(t);
    const double above = std::ceil(t);
    return anchor + (t - below < above - t ? below : above) * increment;
}

int eventIntegerOf(double value)
{
    return static_cast<int>(truncatedInRange(value + 0.5, INT_MIN, INT_MAX));
}

double accelerationMultiplier(int clickCounter)
{
    const double twiceN = 2.0 * clickCounter;
    return std::trunc(std::pow(10.0, twiceN / (10.0 * std::log(twiceN + 10.0))));
}

double ClickAcceleration::stepAt(int64_t nowUs, double increment)
{
    double step = increment;
    if (m_hasClicked && nowUs - m_lastClickUs <= kFastClickIntervalUs) {
        step = increment * accelerationMultiplier(m_clickCounter);
        ++m_clickCounter;
    } else {
        m_clickCounter = 0;
    }
    m_hasClicked = true;
    m_lastClickUs = nowUs;
    return step;
}

SliderGeometry sliderGeometryFor(double minimum, double maximum, double increment, bool isLogarithmic)
{
    SliderGeometry slider;
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(increment) || increment == 0.0)
        return slider;
    const double q = std::fabs((maximum - minimum) / increment);
    if (!std::isfinite(q))
        return slider;
    double scale = 1.0;
    const auto fits = [&] {
        const double s = increment * scale;
        return q / scale <= kSliderPositionLimit && std::fabs(minimum / s) <= kSliderPositionLimit &&
               std::fabs(maximum / s) <= kSliderPositionLimit;
    };
    while (!fits())
        scale *= 10.0;
    const double s = increment * scale;
    const int first = static_cast<int>(std::trunc(minimum / s));
    const int last = static_cast<int>(std::trunc(maximum / s));
    if (first >= last)
        return slider;
    slider.exists = true;
    slider.scale = scale;
    slider.minimum = first;
    slider.maximum = last;
    if (isLogarithmic && first >= 1) {
        slider.isLogarithmic = true;
        slider.logStep = (std::log10(maximum) - std::log10(minimum)) / (last - first);
    }
    return slider;
}

int sliderPositionOf(const SliderGeometry& slider, double value, double minimum, double increment)
{
    double position = 0.0;
    if (slider.isLogarithmic)
        position = std::trunc((std::log10(value) - std::log10(minimum)) / slider.logStep + slider.minimum);
    else
        position = std::trunc(value / (increment * slider.scale));
    if (std::isnan(position))
        return slider.minimum;
    return static_cast<int>(
        std::clamp(position, static_cast<double>(slider.minimum), static_cast<double>(slider.maximum)));
}

double sliderValueOf(const SliderGeometry& slider, int position, double minimum, double increment)
{
    if (slider.isLogarithmic)
        return std::pow(10.0, slider.logStep * (position - slider.minimum) + std::log10(minimum));
    return increment * position * slider.scale;
}

#pragma once

#include "valueFormat.h"

#include <wx/string.h>

#include <cstdint>

// What the double spin control computes: numbers as text in each of its modes, digit formats, tick snapping, the
// accelerated arrow step and the slider's scale. Pure functions (but for the click state) of values; GUI thread.

// How the control's text and value convert.
enum TMode
{
    // A double.
    tmFloatingPoint = 0,
    // A 32-bit integer.
    tmInt32 = 1,
    // A 64-bit integer.
    tmInt64 = 2
};

// The kind of value the mode's formats print.
ValueKind valueKindOf(TMode mode);
// The mode's format when the one given cannot be used: "%lg", "%d" or "%lld".
wxString defaultFormatOf(TMode mode);
// format when printf may apply it to one value of the mode, else the mode's default. For 64 bits a lone "l" length
// modifier of the conversion ("0x%lx", as devices give it) is read as "ll", which means the same here.
wxString usableFormatOf(TMode mode, const wxString& format);

// Parses an integer: an optional "0x"/"0X" (hexadecimal; texts of two or more characters) or "-" (texts of two or
// more characters), then the digits up to the first character that is none of "0123456789abcdefABCDEF" (letters
// count 10 to 15 in either base). 0 with v the value, or -1 with v 0 when the value does not fit (more than 16
// hexadecimal digits, or a decimal value beyond the 64-bit signed range).
template <typename T> int toInteger(const wxString& text, T& v, bool hexadecimal);
extern template int toInteger<long long>(const wxString& text, long long& v, bool hexadecimal);

// The value of text in mode: 64 bits through toInteger (hexadecimal when format contains "x"); 32 bits the leading
// number in base 16 (format with "x") or 10, 0 without one; floating point with "," read as ".", the leading number
// in the C locale's notation, 0 without one.
double ToDouble(TMode mode, const wxString& text, const wxString& format);
// x printed with the usable format of the mode: truncated to a 64-bit or 32-bit integer (clamped to its range, NaN
// as 0) in the integer modes.
wxString ToString(TMode mode, double x, const wxString& format);

// The format a control of that mode holds after SetFormat(requested): a format printf may not apply gives the mode's
// default (checked before any trial); one whose trial with 123456.123456 yields no text leaves current.
wxString formatAfterSetFormat(TMode mode, const wxString& current, const wxString& requested);

// The display format of a digit count for the format types fixed (0), exponential (1) and general (2): "%.Nlf",
// "%.Nle", "%.Nlg"; "%lg" for N = -1. Empty for another type.
wxString formatForDigits(int digits, int formatType);

// x snapped to anchor + k × increment (exact halves up); x itself without a finite tick position.
double snapToTicks(double x, double anchor, double increment);

// trunc(value + 0.5) as the integer of the control's event, clamped to the int range (NaN: 0).
int eventIntegerOf(double value);

// The multiplier of the accelerated step for the click counter n: trunc(10^(2n / (10 ln(2n + 10)))).
double accelerationMultiplier(int clickCounter);

// The arrow clicks of one control: clicks at most kFastClickIntervalUs after the previous one accelerate.
class ClickAcceleration
{
public:
    static constexpr int64_t kFastClickIntervalUs = 250000;

    // The step of a click at nowUs (steady microseconds): increment × accelerationMultiplier(n) and n + 1 for a
    // fast click, else increment and n back to 0.
    double stepAt(int64_t nowUs, double increment);
    int clickCounter() const { return m_clickCounter; }

private:
    int m_clickCounter = 0;
    int64_t m_lastClickUs = 0;
    bool m_hasClicked = false;
};

// The slider beside the text: positions are value / (increment × scale), or decades in logarithmic mode.
struct SliderGeometry
{
    bool exists = false;
    double scale = 1.0;
    int minimum = 0;
    int maximum = 0;
    bool isLogarithmic = false;
    // Decades per position in logarithmic mode.
    double logStep = 1.0;
};
// The slider of a control from minimum to maximum in steps of increment: none unless range and increment are
// finite and the increment non-zero, and the positions lie apart; the scale grows by powers of 10 until every
// position fits an int. Logarithmic only when asked for and the first position is at least 1.
SliderGeometry sliderGeometryFor(double minimum, double maximum, double increment, bool isLogarithmic);
// The position of value, clamped to the slider's positions.
int sliderPositionOf(const SliderGeometry& slider, double value, double minimum, double increment);
// The value of a position.
double sliderValueOf(const SliderGeometry& slider, int position, double minimum, double increment);

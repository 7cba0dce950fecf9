/*
 * Turns one information line into the shapes and texts to draw for it. infoLineShapes builds a
 * LineLayouter for the call, which either emits the line as plain text or cuts it at ";" into
 * elements, each element at its first "=" and the parameters at ",". Backslash escapes survive the
 * first two cuts and are resolved only once the parameters are apart, so the order of the cuts
 * matters. The layouter's pen and text colours go back to green before a token is handled, while
 * the shapes collect in one list in element order.
 */
#include "overlayInstructions.h"

#include "canvasGeometry.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

const wxString kMarker = "_TLDI_";
constexpr int kPlainLineIndent = 10;
constexpr int kPlainLineTop = 100;
constexpr int kInvalidParameterStringTop = 300;
constexpr int kInvalidTokenTop = 320;
constexpr int kLineSpacing = 20;

constexpr OverlayColour kOverlay{true, 0, 0, 0};
constexpr OverlayColour kGreen{false, 0, 255, 0};
constexpr OverlayColour kRed{false, 255, 0, 0};

// A token with its parameter counts: at least minimum, with a colour (three more) from colourFrom on.
struct TokenRule
{
    const char* pToken;
    OverlayShape::TKind kind;
    size_t minimum;
    // This count includes the colour: "_RECT_" has 4 coordinates, so 7 parameters are needed and
    // the colour starts at index 7 - 3 = 4. With 5 or 6 parameters the extra ones are ignored and
    // the pen stays green.
    size_t colourFrom;
    // Its coordinates are floating-point numbers.
    bool isFloatingPoint;
};

// "_3DPT_" takes a colour only from 6 parameters on because its z sits at index 2, yet its minimum
// is 2: z is neither required nor read.
constexpr TokenRule kRules[] = {
    {"_RECT_", OverlayShape::skRectangle, 4, 7, false}, {"_ELLI_", OverlayShape::skEllipse, 4, 7, false},
    {"_LN_", OverlayShape::skLine, 4, 7, false},        {"_PT_", OverlayShape::skPoint, 2, 5, false},
    {"_DPT_", OverlayShape::skPoint, 2, 5, true},       {"_3DPT_", OverlayShape::skPoint, 2, 6, true}};
const wxString kTextToken = "_STR_";
constexpr size_t kTextMinimum = 3;
constexpr size_t kTextColourFrom = 6;

// These are the separators of the syntax. A backslash before anything else, another backslash
// included, is an ordinary character, so a backslash cannot itself be escaped.
bool isEscapable(wxUniChar c)
{
    return c == ';' || c == '=' || c == ',';
}

// text split at every separator that no backslash escapes; the escapes stay in the parts.
std::vector<wxString> splitAtUnescaped(const wxString& text, wxUniChar separator)
{
    // Starting with one empty part means the result is never empty: an empty text gives one empty
    // part, which lets addTextElement take front() unchecked.
    std::vector<wxString> parts(1);
    for (auto it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (c == '\\') {
            auto next = it;
            ++next;
            if (next != text.end() && isEscapable(*next)) {
                // Keeping the backslash lets the later cuts at "=" and "," still recognise the
                // escape: "a\,b,c" gives "a\,b" and "c" here, and unescaped then turns the first
                // into "a,b".
                parts.back() += c;
                parts.back() += *next;
                it = next;
                continue;
            }
        }
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// The position of the first separator that no backslash escapes; npos without.
size_t findUnescaped(const wxString& text, wxUniChar separator)
{
    size_t index = 0;
    for (auto it = text.begin(); it != text.end(); ++it, ++index) {
        if (*it == '\\') {
            auto next = it;
            ++next;
            if (next != text.end() && isEscapable(*next)) {
                it = next;
                ++index;
                continue;
            }
        }
        if (*it == separator)
            return index;
    }
    return wxString::npos;
}

wxString unescaped(const wxString& text)
{
    wxString result;
    for (auto it = text.begin(); it != text.end(); ++it) {
        if (*it == '\\') {
            auto next = it;
            ++next;
            if (next != text.end() && isEscapable(*next)) {
                result += *next;
                it = next;
                continue;
            }
        }
        result += *it;
    }
    return result;
}

// Splits before it resolves the escapes; in the other order "a\,b" would fall into two parameters.
std::vector<wxString> parametersOf(const wxString& text)
{
    std::vector<wxString> parameters = splitAtUnescaped(text, ',');
    for (wxString& parameter : parameters)
        parameter = unescaped(parameter);
    return parameters;
}

// The number after leading white space and a plus sign, as the standard parsers see it.
std::string numberText(const wxString& text)
{
    // std::from_chars accepts neither leading white space nor a plus sign. " +12" becomes "12",
    // and a lone "+" becomes an empty string, which the callers read as 0.
    const std::string utf8 = text.utf8_string();
    size_t first = utf8.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    if (utf8[first] == '+')
        ++first;
    return utf8.substr(first);
}

bool isNegative(const std::string& text)
{
    return !text.empty() && text[0] == '-';
}

// A decimal integer (its leading digits); 0 when there are none, the nearest limit when it is too large.
long long integerOf(const wxString& text)
{
    const std::string digits = numberText(text);
    long long value = 0;
    const auto [pEnd, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    static_cast<void>(pEnd);
    // from_chars leaves value untouched in this case, so the limit has to be chosen from the sign.
    if (error == std::errc::result_out_of_range)
        return isNegative(digits) ? LLONG_MIN : LLONG_MAX;
    return error == std::errc() ? value : 0;
}

// A decimal number (its leading part); 0 when it cannot be read or is not finite, the nearest int limit when it lies
// beyond one.
double coordinateOf(const wxString& text, bool isFloatingPoint)
{
    double value = 0.0;
    if (isFloatingPoint) {
        const std::string number = numberText(text);
        const auto [pEnd, error] =
            std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
        // from_chars reports overflow and underflow alike and leaves value alone, so the sign of
        // the exponent tells them apart: "1e-400" becomes 0, "1e400" becomes DBL_MAX and is
        // limited to INT_MAX at the end.
        if (error == std::errc::result_out_of_range) {
            // Too small to be told from 0, or too large.
            const size_t exponent = number.find_first_of("eE", 0);
            const bool isTiny =
                exponent != std::string::npos && exponent + 1 < number.size() && number[exponent + 1] == '-';
            value = isTiny ? 0.0 : (isNegative(number) ? -DBL_MAX : DBL_MAX);
        } else if (error != std::errc() || !std::isfinite(value) || pEnd == number.data()) {
            value = 0.0;
        }
    } else {
        value = static_cast<double>(integerOf(text));
    }
    if (!std::isfinite(value))
        return 0.0;
    return std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
}

unsigned char colourComponentOf(const wxString& text)
{
    // Numbers outside 0 to 255 wrap instead of being limited: 300 gives 44 and -1 gives 255.
    return static_cast<unsigned char>(static_cast<unsigned long long>(integerOf(text)) & 0xFF);
}

// The colour of parameters first ... first + 2.
OverlayColour colourOf(const std::vector<wxString>& parameters, size_t first)
{
    return {false, colourComponentOf(parameters[first]), colourComponentOf(parameters[first + 1]),
            colourComponentOf(parameters[first + 2])};
}

// Lays out one line in one call of shapes(); a second call would append to the shapes of the
// first. It holds references to the line and the layout, so both must outlive it.
class LineLayouter
{
public:
    LineLayouter(const wxString& line, int lineIndex, const InfoLineLayout& layout)
        : m_line(line), m_lineIndex(lineIndex), m_layout(layout)
    {
    }

    std::vector<OverlayShape> shapes()
    {
        const size_t colon = m_line.find(':');
        if (!m_line.Contains(kMarker) || colon == wxString::npos) {
            addText(m_line, m_layout.textX + kPlainLineIndent, kPlainLineTop, kOverlay);
            return m_shapes;
        }
        wxString instructions = m_line.Mid(colon + 1);
        // Only the outer ends are trimmed. A space after a ";" stays in the element, becomes part
        // of the token and makes it unknown.
        instructions.Trim(true).Trim(false);
        m_textColour = kOverlay;
        for (const wxString& element : splitAtUnescaped(instructions, ';')) {
            if (element.empty())
                continue;
            const size_t equals = findUnescaped(element, '=');
            if (equals == wxString::npos) {
                if (element == kMarker)
                    continue;
                // The colour is whatever the element before left behind: the overlay colour at the
                // start, green after a shape, a text's own colour after that text, red after an
                // invalid token.
                addText("Invalid parameter string: " + m_line, m_layout.textX, kInvalidParameterStringTop,
                        m_textColour);
                // A missing "=" ends the line, while an invalid token costs only its own element;
                // the shapes found so far are kept either way.
                break;
            }
            const wxString token = element.Left(equals);
            if (token == kMarker)
                continue;
            m_pen = kGreen;
            m_textColour = kGreen;
            const wxString parameterText = element.Mid(equals + 1);
            const bool isValid =
                token == kTextToken ? addTextElement(parameterText) : addShapeElement(token, parameterText);
            if (!isValid)
                invalidToken(element);
        }
        return m_shapes;
    }

private:
    void addText(const wxString& text, int x, int top, const OverlayColour& colour)
    {
        // The sum is formed in double so that a large textY or line index cannot overflow an int:
        // textY 5 and line index 2 give 5 + 100 + 2 x 20 = 145 for a plain line.
        m_shapes.push_back(OverlayShape{
            OverlayShape::skText, x,
            saturatedInt(static_cast<double>(m_layout.textY) + top + static_cast<double>(kLineSpacing) * m_lineIndex),
            0, 0, colour, text});
    }
    void invalidToken(const wxString& element)
    {
        m_textColour = kRed;
        addText("Invalid token: " + element, m_layout.textX, kInvalidTokenTop, kRed);
    }
    int mappedX(double x) const { return saturatedInt(x * m_layout.scale + m_layout.originX); }
    int mappedY(double y) const { return saturatedInt(y * m_layout.scale + m_layout.originY); }
    int scaled(double length) const { return saturatedInt(length * m_layout.scale); }

    bool addShapeElement(const wxString& token, const wxString& parameterText)
    {
        const TokenRule* pRule = nullptr;
        for (const TokenRule& rule : kRules)
            if (token == rule.pToken)
                pRule = &rule;
        const std::vector<wxString> parameters = parametersOf(parameterText);
        // An unknown token and too few parameters look alike to the caller, which draws the red
        // message for both.
        if (pRule == nullptr || parameters.size() < pRule->minimum)
            return false;
        if (parameters.size() >= pRule->colourFrom)
            m_pen = colourOf(parameters, pRule->colourFrom - 3);
        double values[4] = {};
        for (size_t i = 0; i < std::min<size_t>(pRule->minimum, 4); ++i)
            values[i] = coordinateOf(parameters[i], pRule->isFloatingPoint);
        OverlayShape shape{pRule->kind, 0, 0, 0, 0, m_pen, wxString()};
        switch (pRule->kind) {
        case OverlayShape::skRectangle: {
            // The token gives top, left, bottom and right, while the shape wants x, y, width and
            // height. Right and bottom are cut to the image before the subtraction: left 10, right
            // 50, image width 40 and scale 2 give a width of (40 - 10) x 2 = 60.
            const double top = values[0];
            const double left = values[1];
            shape.x = mappedX(left);
            shape.y = mappedY(top);
            shape.x2 = scaled(std::min(values[3], static_cast<double>(m_layout.imageWidth)) - left);
            shape.y2 = scaled(std::min(values[2], static_cast<double>(m_layout.imageHeight)) - top);
            break;
        }
        case OverlayShape::skEllipse: {
            const double x = values[0];
            const double y = values[1];
            const double width = x + values[2] > m_layout.imageWidth ? m_layout.imageWidth - x : values[2];
            const double height = y + values[3] > m_layout.imageHeight ? m_layout.imageHeight - y : values[3];
            shape.x = mappedX(x);
            shape.y = mappedY(y);
            shape.x2 = scaled(width);
            shape.y2 = scaled(height);
            break;
        }
        case OverlayShape::skLine:
            shape.x = mappedX(values[0]);
            shape.y = mappedY(values[1]);
            shape.x2 = mappedX(values[2]);
            shape.y2 = mappedY(values[3]);
            break;
        case OverlayShape::skPoint:
        case OverlayShape::skText:
            shape.x = mappedX(values[0]);
            shape.y = mappedY(values[1]);
            break;
        }
        m_shapes.push_back(shape);
        return true;
    }

    // The text and its parameters: a text in double quotes is what lies between the first character and the last
    // quote, its further parameters what follows that quote and its separator.
    bool addTextElement(const wxString& parameterText)
    {
        // An empty text without quotes draws nothing but counts as valid, so no red message
        // appears.
        if (parameterText.StartsWith(","))
            return true;
        wxString text;
        std::vector<wxString> further;
        const size_t lastQuote = parameterText.rfind('"');
        if (lastQuote != wxString::npos) {
            // Without a character before the quote or anything after it the text has no parameters to stand with.
            if (lastQuote == 0 || lastQuote + 1 >= parameterText.length())
                return false;
            // In "a,b",10,20 the last quote is at index 4: the text is the 3 characters from index
            // 1, and the rest starts at 6, behind the separator. A ";" needs its backslash even
            // between quotes, because shapes() has already split the line.
            text = unescaped(parameterText.Mid(1, lastQuote - 1));
            const wxString rest = parameterText.Mid(lastQuote + 2);
            if (!rest.empty())
                further = parametersOf(rest);
        } else {
            further = parametersOf(parameterText);
            text = further.front();
            further.erase(further.begin());
        }
        if (1 + further.size() < kTextMinimum)
            return false;
        if (1 + further.size() >= kTextColourFrom)
            m_textColour = colourOf(further, kTextColourFrom - 4);
        m_shapes.push_back(OverlayShape{OverlayShape::skText, mappedX(coordinateOf(further[0], false)),
                                        mappedY(coordinateOf(further[1], false)), 0, 0, m_textColour, text});
        return true;
    }

    const wxString& m_line;
    const int m_lineIndex;
    const InfoLineLayout& m_layout;
    OverlayColour m_pen = kGreen;
    OverlayColour m_textColour = kOverlay;
    std::vector<OverlayShape> m_shapes;
};

} // namespace

std::vector<OverlayShape> infoLineShapes(const wxString& line, int lineIndex, const InfoLineLayout& layout)
{
    return LineLayouter(line, lineIndex, layout).shapes();
}

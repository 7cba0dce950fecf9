/*
 * Computes and converts the values of one LUT without touching a device or a window: gamma curve,
 * text export and import, inversion, and the names a copy can go to. Arithmetic runs in double or
 * 64 bits and is narrowed by the helpers at the top, so results stop at the int limits instead of
 * overflowing. The file import checks the size, reads the bytes and passes them to the text
 * import, which splits lines and parses each wanted one. The two copy functions share the "All"
 * text and the three-name rule, so they must change together.
 */
#include "wizardLUTEditing.h"

#include <wx/convauto.h>
#include <wx/file.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The range checks come before the cast because converting a double outside the int range is
// undefined. 3.9 gives 3, -3.9 gives -3 and 1e12 gives 2147483647.
int lutEditingTruncatedInt(double value)
{
    // NaN fails both comparisons below and would reach the cast. std::pow returns it for a
    // negative x with a fractional gamma, which a negative start threshold can cause.
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

int lutEditingClampedInt(long long value)
{
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A result above outMax is outMax, one below 1 is 0.
int lutEditingLimited(int value, long long outMax)
{
    if (value > outMax)
        return lutEditingClampedInt(outMax);
    return value < 1 ? 0 : value;
}

const wxString kLUTCopyAll = "All";

} // namespace

void calculateGammaLUT(std::vector<int>& data, const GammaData& gammaData, long long inMax, long long outMax,
                       std::size_t count)
{
    data.resize(count, 0);
    const double alpha = gammaData.gammaAlpha;
    const auto curve = [&gammaData, alpha, inMax, outMax](long long i) {
        const double x = inMax < 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(inMax);
        // With gamma 2, alpha 0 and both maxima 255, input 128 gives 0.25197 x 255 = 64.25, stored
        // as 64.
        return lutEditingTruncatedInt(((1.0 + alpha) * std::pow(x, gammaData.gamma) - alpha) *
                                      static_cast<double>(outMax));
    };
    const auto fillCurveFrom = [&](std::size_t first) {
        for (std::size_t i = first; i < data.size(); ++i)
            data[i] = lutEditingLimited(curve(static_cast<long long>(i)), outMax);
    };
    // Mode 1 with a threshold of 0 has no straight part and must leave here, because the slope
    // below divides by the threshold.
    if (gammaData.gammaMode == 0 || (gammaData.gammaMode == 1 && gammaData.gammaStartThreshold == 0)) {
        fillCurveFrom(0);
        return;
    }
    if (gammaData.gammaMode != 1)
        return;
    const int threshold = gammaData.gammaStartThreshold;
    // k is the curve value before limiting, so the line aims at the true curve. With gamma 0.5,
    // alpha 0, both maxima 255 and threshold 12, k is 55, the slope 55 / 12, and input 6 gives 27.
    const int k = curve(threshold);
    const double slope = static_cast<double>(k) / threshold;
    // A negative threshold gives no straight segment.
    const std::size_t lineEnd = threshold < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(threshold), count);
    for (std::size_t i = 0; i < lineEnd; ++i)
        data[i] = lutEditingLimited(lutEditingTruncatedInt(slope * static_cast<double>(i)), outMax);
    // The curve takes over at the threshold itself, where its value is k, so line and curve meet.
    // A threshold of count or more leaves nothing to fill here.
    fillCurveFrom(lineEnd);
}

int gammaStartThresholdMax(std::size_t count)
{
    // Tested first because count - 1 is unsigned and would wrap for 0.
    if (count < 2)
        return 1;
    return static_cast<int>(
        std::min<std::size_t>(count - 1, static_cast<std::size_t>(std::numeric_limits<int>::max())));
}

std::string lutExportText(const std::vector<int>& values)
{
    std::string text;
    text.reserve(values.size() * 4);
    for (const int value : values) {
        text += std::to_string(value);
        text += '\n';
    }
    return text;
}

int lutImportLineValue(const wxString& line)
{
    std::string field;
    const std::string text = line.utf8_string();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == ';') {
            field += ';';
            ++i;
        } else if (text[i] == ';') {
            break;
        } else {
            field += text[i];
        }
    }
    const char* const pBegin = field.c_str();
    char* pEnd = nullptr;
    errno = 0;
    // strtoll stops at the long long limits on overflow, and the clamp then brings the result into
    // the int range: 99999999999 becomes 2147483647.
    const long long value = std::strtoll(pBegin, &pEnd, 10);
    if (pEnd == pBegin)
        return 0;
    return lutEditingClampedInt(value);
}

LUTImport lutImportFromText(const char* pData, std::size_t size, std::size_t count)
{
    LUTImport import;
    if (size > kMaxLUTImportFileBytes) {
        import.result = LUTImport::TooLarge;
        import.count = size;
        return import;
    }
    wxString text;
    if (size > 0) {
        wxConvAuto converter;
        text = wxString(pData, converter, size);
        // A text the converter refused entirely is read byte by byte.
        if (text.empty())
            text = wxString(pData, wxConvISO8859_1, size);
    }
    // Lines end with LF, CR LF or CR; a last line without end counts too.
    std::vector<wxString> lines;
    wxString current;
    // Tells an unfinished last line from the end of a finished one: "1\n2" and "1\n2\n" both give
    // two lines.
    bool hasOpenLine = false;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (c == '\n' || c == '\r') {
            lines.push_back(current);
            current.clear();
            hasOpenLine = false;
            // Moving to the LF makes a CR LF pair end one line; otherwise it would add an empty
            // line, read as 0.
            if (c == '\r') {
                wxString::const_iterator next = it;
                ++next;
                if (next != text.end() && *next == '\n')
                    it = next;
            }
            continue;
        }
        current += c;
        hasOpenLine = true;
    }
    if (hasOpenLine)
        lines.push_back(current);
    import.count = lines.size();
    // Lines beyond count are accepted and not parsed, though import.count includes them.
    if (lines.size() < count) {
        import.result = LUTImport::TooFewLines;
        return import;
    }
    import.values.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        import.values.push_back(lutImportLineValue(lines[i]));
    import.result = LUTImport::Imported;
    return import;
}

LUTImport lutImportFromFile(const wxString& path, std::size_t count)
{
    LUTImport import;
    wxFile file;
    if (!wxFile::Exists(path) || !file.Open(path, wxFile::read))
        return import;
    const wxFileOffset length = file.Length();
    if (length < 0)
        return import;
    if (static_cast<std::uint64_t>(length) > kMaxLUTImportFileBytes) {
        import.result = LUTImport::TooLarge;
        import.count = static_cast<std::uint64_t>(length);
        return import;
    }
    std::string bytes(static_cast<std::size_t>(length), '\0');
    // A short read returns the default result, NotOpened, so no partly read text is parsed.
    if (length > 0 && file.Read(bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return import;
    return lutImportFromText(bytes.data(), bytes.size(), count);
}

void invertLUT(std::vector<int>& values, long long outMax)
{
    // An outMax of 4294967295 becomes -1 here, which turns 0 into -1 and 5 into -6.
    const auto top = static_cast<long long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(outMax)));
    for (int& value : values)
        value = lutEditingClampedInt(top - value);
}

wxArrayString lutCopyChoices(const wxArrayString& names, const wxString& selected)
{
    wxArrayString choices;
    if (names.size() >= 3)
        choices.Add(kLUTCopyAll);
    for (const wxString& name : names)
        if (name != selected)
            choices.Add(name);
    return choices;
}

wxArrayString lutCopyTargets(const wxArrayString& names, const wxString& selected, const wxString& answer)
{
    wxArrayString targets;
    if (names.size() >= 3 && answer == kLUTCopyAll) {
        for (const wxString& name : names)
            if (name != selected)
                targets.Add(name);
    } else if (!answer.empty()) {
        // The answer is not looked up in names. An empty one gives no target.
        targets.Add(answer);
    }
    return targets;
}

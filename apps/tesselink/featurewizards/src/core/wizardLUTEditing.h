#pragma once

// The LUT wizard's editing operations on the values of one LUT: the gamma curve, the LUT text file written and read,
// inverting, and the LUTs a copy may go to. Values are signed 32 bits.

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The gamma parameters: f(x) = (1 + gammaAlpha) x^gamma - gammaAlpha on the input normalised to 0 ... 1.
struct GammaData
{
    double gamma = 1.0;
    double gammaAlpha = 0.0;
    // 0 "Standard", 1 "Linear Start": below gammaStartThreshold a straight line from 0 towards the curve.
    int gammaMode = 0;
    int gammaStartThreshold = 12;
};

// data resized to count entries (new ones 0) and filled with the curve for inputs 0 ... inMax and outputs limited to
// 0 ... outMax. An inMax below 1 (a one-entry LUT) takes every input as 0. A mode other than 0 and 1 only resizes.
void calculateGammaLUT(std::vector<int>& data, const GammaData& gammaData, long long inMax, long long outMax,
                       std::size_t count);
// The upper limit of the start threshold control for a LUT of count entries: count - 1, at least 1.
int gammaStartThresholdMax(std::size_t count);

// The LUT text file: one decimal value per line, each line ending with LF; empty for no values.
std::string lutExportText(const std::vector<int>& values);

// Files above this are refused before they are read.
constexpr std::uint64_t kMaxLUTImportFileBytes = 16ULL * 1024 * 1024;
// The value of one line: its first field (fields end at ';', a backslash before ';' keeps it in the field) read as a
// decimal integer after leading blanks, with an optional sign, up to the first other character, limited to the int
// range; no digits (an empty line too) give 0.
int lutImportLineValue(const wxString& line);

struct LUTImport
{
    enum TResult
    {
        Imported,
        TooFewLines,
        NotOpened,
        TooLarge
    };
    TResult result = NotOpened;
    // The lines of the text, or the file's size for TooLarge.
    std::uint64_t count = 0;
    // count values on Imported; empty otherwise.
    std::vector<int> values;
};
// The first count values of a LUT text: bytes decoded as a text file is (a byte-order mark selects UTF-8, UTF-16 or
// UTF-32, otherwise UTF-8, otherwise ISO 8859-1), lines ending with LF, CR LF or CR. At most
// kMaxLUTImportFileBytes bytes are taken (TooLarge otherwise).
LUTImport lutImportFromText(const char* pData, std::size_t size, std::size_t count);
// The same for the file at path (NotOpened when it cannot be read); its size is checked before it is read.
LUTImport lutImportFromFile(const wxString& path, std::size_t count);

// Every value v becomes outMax - v, outMax's low 32 bits taken; computed in 64 bits and limited to the int range.
void invertLUT(std::vector<int>& values, long long outMax);

// The choices of a copy from the LUT selected: "All" first when there are three LUTs or more, then every other name.
wxArrayString lutCopyChoices(const wxArrayString& names, const wxString& selected);
// The LUTs the answer copies into: every other name for "All" (with three or more LUTs), otherwise the answer.
wxArrayString lutCopyTargets(const wxArrayString& names, const wxString& selected, const wxString& answer);

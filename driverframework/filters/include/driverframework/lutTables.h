#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The table calculations of the look-up table stage and the reader of its value files, free of the property tree.
namespace zv {

// Tables have at most 2^16 entries and values of at most 16 bits.
constexpr uint32_t kMaxLUTBits = 16;

// A LUT mapping value: input bits in the upper, output bits in the lower 16 bits ("10To10" is 0xA000A).
struct LUTMapping
{
    uint32_t inputBits = 8;
    uint32_t outputBits = 8;

    // A value with more than kMaxLUTBits on either side throws EInvalidValue naming it.
    static LUTMapping FromValue(int32_t value);
    uint32_t GetTableSize() const { return 1u << inputBits; }
    uint32_t GetMaxInput() const { return (1u << inputBits) - 1; }
    uint32_t GetMaxOutput() const { return (1u << outputBits) - 1; }
};

// GammaMode values.
enum TLUTGammaMode : int32_t
{
    lgmStandard = 0,
    lgmLinearStart = 1
};

struct GammaParameters
{
    double gamma = 1.0;
    double alpha = 0.0;
    int32_t mode = lgmStandard;
    // Used in lgmLinearStart only: the first input on the gamma curve.
    int32_t startThreshold = 12;
    // Exponent 1 / gamma when set, else gamma.
    bool isInverted = true;
};

// Resizes table to the mapping's table size and fills it with the gamma curve ((1 + alpha) * (x / maxIn)^e - alpha)
// * maxOut, truncated and clamped to 0 .. maxOut; LinearStart replaces the inputs below the threshold by a straight
// line through the curve's value at the threshold. Another mode leaves the resized table as it was. A threshold
// beyond the table only shortens the straight line.
void CalculateGammaTable(std::vector<int32_t>& table, const LUTMapping& mapping, const GammaParameters& parameters);

// Resizes table to the mapping's table size and fills it by the Threshold rule: the identity line (maxOut / (size -
// 1) * x) below the first sampling point and from the last one on, in between each input from inputs[k - 1] up to
// inputs[k] takes outputs[k - 1] (clamped to 0 .. maxOut). The pairs used are the first min(valueCount, |inputs|,
// |outputs|); sampling points beyond the table stop at its last entry.
void CalculateThresholdTable(std::vector<int32_t>& table, const LUTMapping& mapping, int64_t valueCount,
                             const std::vector<int32_t>& inputs, const std::vector<int32_t>& outputs);

// Reads the rows of a LUT value file fed in pieces of any size: lines end at a line feed, pieces are separated by
// ',' or ';' (empty pieces dropped), lines without pieces are skipped. Each row keeps its first columnCount (1 or 2)
// pieces as text. Reading stops at rowLimit rows, at a line with fewer pieces than columns or at a line longer than
// kMaxLineLength characters; the last two are strange lines.
class LUTFileReader
{
public:
    static constexpr size_t kMaxLineLength = 4096;
    enum TState
    {
        // Wants more input.
        sReading,
        // rowLimit rows read.
        sFull,
        // A line with fewer pieces than columns.
        sNotEnoughData,
        // A line longer than kMaxLineLength.
        sLineTooLong
    };

    LUTFileReader(size_t columnCount, size_t rowLimit);

    // The state after the bytes; bytes fed once the state is no longer sReading are ignored.
    TState Feed(const char* pData, size_t size);
    // The end of the file: a last line without line feed counts.
    TState Finish();

    TState GetState() const { return m_state; }
    bool IsStrange() const { return m_state == sNotEnoughData || m_state == sLineTooLong; }
    // The line that made the reader stop (its first kMaxLineLength characters for a long one).
    const std::string& GetStrangeLine() const { return m_line; }
    const std::vector<std::string>& GetColumn(size_t column) const { return m_columns[column]; }
    size_t GetRowCount() const { return m_columns[0].size(); }

private:
    void takeLine();

    size_t m_columnCount;
    size_t m_rowLimit;
    TState m_state = sReading;
    std::string m_line;
    std::vector<std::string> m_columns[2];
};

// text with its control characters (below 0x20 and 0x7F) written as \xHH, for log messages.
std::string EscapeForLog(const std::string& text);

} // namespace zv

/*
 * Builds lookup tables from a gamma curve or from sampling points, and collects table columns from
 * text that arrives in chunks. Both builders take the table size and output maximum from a
 * LUTMapping, compute in double, truncate, and clamp into the output range. The reader takes
 * chunks through Feed and the unterminated last line through Finish. Once its state leaves
 * sReading it takes no more input.
 */
#include "driverframework/lutTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/Exceptions.h"
#include "base/textHelpers.h"

namespace zv {

namespace {

// Truncation toward zero into the 32-bit range; NaN gives 0.
int64_t truncSaturated(double value)
{
    // NaN fails both comparisons below and would reach the cast, where its conversion to an
    // integer is undefined.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int64_t>(value);
}

int32_t clampToOutput(int64_t value, uint32_t maxOutput)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, maxOutput));
}

} // namespace

LUTMapping LUTMapping::FromValue(int32_t value)
{
    // The value packs two 16-bit halves, so 0x000A0008 splits into 10 input bits and 8 output
    // bits. Going through unsigned keeps the shift from dragging in a sign bit.
    const uint32_t bits = static_cast<uint32_t>(value);
    LUTMapping mapping;
    mapping.inputBits = bits >> 16;
    mapping.outputBits = bits & 0xFFFFu;
    if (mapping.inputBits > kMaxLUTBits || mapping.outputBits > kMaxLUTBits) {
        throw EInvalidValue(sprintf("LUTMapping: invalid LUT mapping 0x%x (at most %u bits in and out)", bits,
                                    kMaxLUTBits));
    }
    return mapping;
}

void CalculateGammaTable(std::vector<int32_t>& table, const LUTMapping& mapping, const GammaParameters& parameters)
{
    const uint32_t size = mapping.GetTableSize();
    table.resize(size, 0);
    const double maxIn = mapping.GetMaxInput();
    const double maxOut = mapping.GetMaxOutput();
    const double exponent = parameters.isInverted ? 1.0 / parameters.gamma : parameters.gamma;
    const double alpha = parameters.alpha;
    // At x = maxIn the power is 1 and alpha cancels, so the curve ends at maxOut. A positive alpha
    // pulls the low end below 0, which the clamp later turns into 0.
    const auto curve = [&](double x) {
        return ((1.0 + alpha) * std::pow(x / maxIn, exponent) - alpha) * maxOut;
    };
    uint32_t first = 0;
    if (parameters.mode == lgmLinearStart) {
        const int32_t threshold = parameters.startThreshold;
        if (threshold > 0) {
            // The line runs from 0 to the truncated curve value at the threshold. If the curve
            // gives 37.6 at threshold 10, the slope is 3.7 and entry 5 becomes 18 (from 18.5).
            const double slope = static_cast<double>(truncSaturated(curve(threshold))) / threshold;
            // A threshold beyond the table makes the whole table linear; the curve loop then has
            // nothing left.
            first = std::min(static_cast<uint32_t>(threshold), size);
            for (uint32_t x = 0; x < first; ++x) {
                table[x] = clampToOutput(truncSaturated(slope * x), mapping.GetMaxOutput());
            }
        }
    } else if (parameters.mode != lgmStandard) {
        // Any other mode computes nothing: entries added by the resize are 0, and those already
        // there keep their values.
        return;
    }
    for (uint32_t x = first; x < size; ++x) {
        table[x] = clampToOutput(truncSaturated(curve(x)), mapping.GetMaxOutput());
    }
}

// Entries below the first input follow a straight line from 0 to maxOut, entries from input k - 1
// up to input k hold output k - 1, and entries from the last input on follow the line again. With
// 256 entries, maximum 255, inputs 10, 20 and outputs 5, 90, entries 0 to 9 are 0 to 9, 10 to 19
// are 5, and 20 to 255 are 20 to 255.
void CalculateThresholdTable(std::vector<int32_t>& table, const LUTMapping& mapping, int64_t valueCount,
                             const std::vector<int32_t>& inputs, const std::vector<int32_t>& outputs)
{
    const uint32_t size = mapping.GetTableSize();
    table.resize(size, 0);
    const uint32_t maxOut = mapping.GetMaxOutput();
    // A table of one entry has no slope: its one entry is 0.
    const double slope = size > 1 ? static_cast<double>(maxOut) / (size - 1) : 0.0;
    // The smallest of the three counts bounds the indexing of both vectors; a negative valueCount
    // counts as none, which leaves the plain line.
    const int64_t count =
        std::max<int64_t>(0, std::min({valueCount, static_cast<int64_t>(inputs.size()),
                                       static_cast<int64_t>(outputs.size())}));
    // One past the last entry a sampling point may reach.
    const auto bounded = [size](int32_t input) { return static_cast<uint32_t>(std::clamp<int64_t>(input, 0, size)); };
    // j is shared by all three loops and only moves forward, so each entry is written once and an
    // input not above its predecessors adds no entries.
    uint32_t j = 0;
    if (count > 0 && inputs[0] >= 1) {
        const uint32_t end = bounded(inputs[0]);
        for (; j < end; ++j) {
            table[j] = clampToOutput(truncSaturated(slope * j), maxOut);
        }
    }
    for (int64_t k = 1; k < count; ++k) {
        const uint32_t end = bounded(inputs[static_cast<size_t>(k)]);
        const int32_t value = clampToOutput(outputs[static_cast<size_t>(k - 1)], maxOut);
        for (; j < end; ++j) {
            table[j] = value;
        }
    }
    for (; j < size; ++j) {
        table[j] = clampToOutput(truncSaturated(slope * j), maxOut);
    }
}

LUTFileReader::LUTFileReader(size_t columnCount, size_t rowLimit)
    : m_columnCount(std::clamp<size_t>(columnCount, 1, 2)), m_rowLimit(rowLimit)
{
    // takeLine tests the limit only after storing a row, so a limit of 0 has to be full from the
    // start.
    if (m_rowLimit == 0) {
        m_state = sFull;
    }
}

LUTFileReader::TState LUTFileReader::Feed(const char* pData, size_t size)
{
    const char* const pEnd = pData + size;
    while (m_state == sReading && pData < pEnd) {
        const char* const pFeed = static_cast<const char*>(std::memchr(pData, '\n', static_cast<size_t>(pEnd - pData)));
        const char* const pStop = pFeed ? pFeed : pEnd;
        // m_line never grows past kMaxLineLength, so this cannot wrap. A line of exactly that
        // length is accepted.
        const size_t room = kMaxLineLength - m_line.size();
        const size_t length = static_cast<size_t>(pStop - pData);
        if (length > room) {
            m_line.append(pData, room);
            m_state = sLineTooLong;
            break;
        }
        // Without a line feed in the chunk, the partial line stays in m_line and the next Feed
        // continues it.
        m_line.append(pData, length);
        pData = pStop;
        if (pFeed) {
            ++pData;
            takeLine();
        }
    }
    return m_state;
}

LUTFileReader::TState LUTFileReader::Finish()
{
    // Completes a last line that has no line feed. Calling this again does nothing, because
    // takeLine either empties m_line or leaves sReading.
    if (m_state == sReading && !m_line.empty()) {
        takeLine();
    }
    return m_state;
}

void LUTFileReader::takeLine()
{
    std::vector<std::string> pieces;
    splitString(m_line, ",;", pieces);
    // A line without pieces is skipped and does not count as a row.
    if (pieces.empty()) {
        m_line.clear();
        return;
    }
    // Too few pieces end the reading before any column is touched, so the columns stay equally
    // long. Surplus pieces are ignored.
    if (pieces.size() < m_columnCount) {
        m_state = sNotEnoughData;
        return;
    }
    for (size_t column = 0; column < m_columnCount; ++column) {
        m_columns[column].push_back(std::move(pieces[column]));
    }
    m_line.clear();
    if (m_columns[0].size() >= m_rowLimit) {
        m_state = sFull;
    }
}

std::string EscapeForLog(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test below; as
        // unsigned they are copied unchanged. A line feed becomes \x0a.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            escaped += sprintf("\\x%02x", byte);
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace zv

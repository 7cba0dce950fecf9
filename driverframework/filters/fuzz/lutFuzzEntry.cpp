/*
 * Feeds arbitrary bytes to the LUT calculations and to the LUT file reader and checks what comes
 * out. A fixed header, padded with zeros when the input is short, holds the calculation arguments
 * first and the reader settings behind them. The body is used twice: its start supplies the point
 * lists of the threshold table, and all of it is the text of the file. A calculated table must
 * have the size and value range of its mapping.
 */
#include "lutFuzzEntry.h"

#include "driverframework/lutTables.h"

#include "base/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace zv {

namespace {

constexpr size_t kHeaderBytes = 24;
// The sum of the takes ahead of the lists in checkCalculations: four of 1 byte, two of 2, two of 4
// and two of 1. The two have to change together.
constexpr size_t kCalculationArgumentBytes = 18;
// Two lists of at most 255 values of 2 bytes.
constexpr size_t kMaxListBytes = 1020;

class CInput
{
public:
    CInput(const uint8_t* pData, size_t size) : m_pData(pData), m_size(size) {}
    // Reads little-endian, so the bytes 0x34 0x12 give 0x1234. Past the end the missing bytes
    // count as 0 and nothing fails. At most 4 bytes may be asked for, as a wider shift of a 32-bit
    // value is undefined.
    uint32_t take(size_t bytes)
    {
        uint32_t value = 0;
        for (size_t i = 0; i < bytes && m_offset < m_size; ++i) {
            value |= static_cast<uint32_t>(m_pData[m_offset++]) << (8 * i);
        }
        return value;
    }

private:
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_offset = 0;
};

bool isInRange(const std::vector<int32_t>& table, const LUTMapping& mapping)
{
    return table.size() == mapping.GetTableSize() &&
           std::all_of(table.begin(), table.end(), [&](int32_t value) {
               return value >= 0 && static_cast<uint32_t>(value) <= mapping.GetMaxOutput();
           });
}

bool checkCalculations(CInput& input)
{
    const uint32_t inputBits = input.take(1) % 20;
    const uint32_t outputBits = input.take(1) % 20;
    GammaParameters gamma;
    gamma.mode = static_cast<int32_t>(input.take(1) % 3);
    gamma.isInverted = (input.take(1) & 1) != 0;
    gamma.gamma = input.take(2) / 100.0;
    gamma.alpha = static_cast<int16_t>(input.take(2)) / 100.0;
    gamma.startThreshold = static_cast<int32_t>(input.take(4));
    const int32_t valueCount = static_cast<int32_t>(input.take(4));
    const uint32_t inputCount = input.take(1);
    const uint32_t outputCount = input.take(1);
    // The input width goes into the upper half and the output width into the lower: 12 and 8 bits
    // give 0x000C0008.
    const int32_t mappingValue = static_cast<int32_t>(inputBits << 16 | outputBits);
    LUTMapping mapping;
    try {
        mapping = LUTMapping::FromValue(mappingValue);
    } catch (const EInvalidValue&) {
        // The exception is right only when one of the widths is above the limit; the check after
        // the try block covers the reverse, a mapping accepted although it is too wide.
        return inputBits > kMaxLUTBits || outputBits > kMaxLUTBits;
    }
    if (inputBits > kMaxLUTBits || outputBits > kMaxLUTBits) {
        return false;
    }
    std::vector<int32_t> inputs(inputCount);
    std::vector<int32_t> outputs(outputCount);
    for (int32_t& value : inputs) {
        // The cast through 16 bits keeps the sign, so 0xFFFF becomes -1 and the lists can hold
        // negative values.
        value = static_cast<int16_t>(input.take(2));
    }
    for (int32_t& value : outputs) {
        value = static_cast<int16_t>(input.take(2));
    }
    // The table starts with 0 to 6 stale entries, for example 3 for 10 inputs, so the calculation
    // has to set the size itself.
    std::vector<int32_t> table(inputs.size() % 7, 3);
    CalculateThresholdTable(table, mapping, valueCount, inputs, outputs);
    if (!isInRange(table, mapping)) {
        return false;
    }
    CalculateGammaTable(table, mapping, gamma);
    // An unknown mode keeps the threshold table, which is in range as well.
    return isInRange(table, mapping);
}

} // namespace

bool fuzzLUTInput(const uint8_t* pData, size_t size)
{
    if (size > kMaxLUTFuzzInputBytes) {
        return true;
    }
    uint8_t header[kHeaderBytes] = {};
    const size_t headerSize = std::min(size, kHeaderBytes);
    std::memcpy(header, pData, headerSize);
    const uint8_t* const pBody = pData + headerSize;
    const size_t bodySize = size - headerSize;
    {
        // Arguments from the header, sampling points and outputs from the start of the body.
        std::vector<uint8_t> arguments(header, header + kCalculationArgumentBytes);
        arguments.insert(arguments.end(), pBody, pBody + std::min(bodySize, kMaxListBytes));
        CInput input(arguments.data(), arguments.size());
        if (!checkCalculations(input)) {
            return false;
        }
    }
    const size_t columns = 1 + (header[18] & 1);
    const size_t rowLimit = static_cast<size_t>(header[19] | header[20] << 8);
    // Between 1 and 256 bytes, never 0, so the loop below always advances. Small pieces split
    // lines at arbitrary places, which the reader has to join across calls.
    const size_t pieceSize = 1 + header[21];
    LUTFileReader reader(columns, rowLimit);
    const uint8_t* pFile = pBody;
    size_t remaining = bodySize;
    while (remaining > 0) {
        const size_t count = std::min(remaining, pieceSize);
        reader.Feed(reinterpret_cast<const char*>(pFile), count);
        pFile += count;
        remaining -= count;
    }
    // Comes after the last piece and before the results are read, as the text may end without a
    // line break.
    reader.Finish();
    if (reader.GetRowCount() > rowLimit || reader.GetStrangeLine().size() > LUTFileReader::kMaxLineLength) {
        return false;
    }
    // Both columns must stay the same length, so that an index names one row in each.
    if (columns == 2 && reader.GetColumn(1).size() != reader.GetRowCount()) {
        return false;
    }
    for (size_t column = 0; column < columns; ++column) {
        for (const std::string& piece : reader.GetColumn(column)) {
            // Separators and line ends belong between the pieces, so one inside a piece, or an
            // empty piece, means that a line was split wrongly.
            if (piece.empty() || piece.find_first_of(",;\n") != std::string::npos) {
                return false;
            }
        }
    }
    return true;
}

} // namespace zv

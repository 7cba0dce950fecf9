#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Inputs above this size are ignored: enough for a value file of a few hundred lines.
constexpr size_t kMaxLUTFuzzInputBytes = 65536;

// The first 24 bytes choose the calculations' arguments: input and output bits (bytes 0, 1; above 16 must be
// refused), gamma mode (2), inverter (3), gamma and alpha (4-5, 6-7, in hundredths, may be 0), the LinearStart
// threshold (8-11), the value count (12-15), the number of sampling points and outputs (16, 17), the column count
// and row limit of the file reader (18, 19-20) and the size of the pieces the file is fed in (21). Sampling points
// and outputs follow as 16-bit values, the rest is the file. Both tables must have the mapping's size with entries
// in 0 .. maxOut, the reader's rows must stay within its limit with clean pieces. False when a check fails.
bool fuzzLUTInput(const uint8_t* pData, size_t size);

} // namespace zv

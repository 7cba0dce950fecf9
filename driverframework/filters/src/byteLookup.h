#pragma once
// Byte rows through lookup tables, in vector kernels chosen once per process.

#include <cstdint>

namespace zv {

// pOut[x] = table[pIn[x]] for x in 0 .. count - 1, table pEven at even x and pOdd at odd x (256 entries each; both
// the same for one table). pOut may be pIn.
void MapByteRow(const uint8_t* pIn, uint8_t* pOut, int64_t count, const uint8_t* pEven, const uint8_t* pOdd);

} // namespace zv

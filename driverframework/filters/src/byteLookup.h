#pragma once
// Byte rows through lookup tables, in vector kernels chosen once per process.

#include <cstdint>

namespace zv {

// pOut[x] = table[pIn[x]] for x in 0 .. count - 1, table pEven at even x and pOdd at odd x (256 entries each; both
// the same for one table). pOut may be pIn.
void MapByteRow(const uint8_t* pIn, uint8_t* pOut, int64_t count, const uint8_t* pEven, const uint8_t* pOdd);

// A table of 256 bytes that is a clamped line in 16.16 fixed point: entry v = clamp((v * factor + offset) >> 16, 0,
// 255) for every v, with v * factor + offset in 32 bits. FindByteLine finds such a line when there is one (a table of
// floor(v * gain + shift) clamped usually is one) and checks it against every entry.
struct ByteLine
{
    int32_t factor = 0;
    int32_t offset = 0;
};
bool FindByteLine(const uint8_t* pTable, ByteLine& line);

// pRow[x] = the line's value of pRow[x] for x in 0 .. count - 1, line even at even x and odd at odd x, in place.
void MapByteRowByLines(uint8_t* pRow, int64_t count, const ByteLine& even, const ByteLine& odd);

} // namespace zv

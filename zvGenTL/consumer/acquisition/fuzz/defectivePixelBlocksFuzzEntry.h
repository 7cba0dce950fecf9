#pragma once

#include <cstddef>
#include <cstdint>

// One input of the defective-pixel block fuzz target: the count and its maximum (two 64-bit words), the reference
// coordinates of entries 0 and 1 (four 32-bit words), the X block's share of the rest (a 16-bit word), then the
// bytes of both blocks. Runs the count limit, the byte-order detection, the decoding and an encoding round trip;
// aborts when a result leaves the blocks or breaks the pairing. 0.
int defectivePixelBlocksFuzzEntry(const uint8_t* data, size_t size);

#pragma once

#include <cstddef>
#include <cstdint>

// One input of the raw image file name fuzz target: the bytes are a path (taken as UTF-8, or byte by byte when they
// are no UTF-8). Parses it as the raw image import does and aborts when a result leaves its bounds: sizes within
// 0..262144, format and parity from their lists, the failure line exactly for names lacking a piece, and the name the
// viewer would save for the result reading back the same. 0.
int rawImageFileNameFuzzEntry(const uint8_t* data, size_t size);

#pragma once

#include <cstddef>
#include <cstdint>

// One input of the binary-data text fuzz target: a line length and a group length (one signed byte each), a cursor
// position (a 16-bit word), then the text. Runs BinaryDataFromString with both round trips, FormatData with
// RemoveSeparatorChars, the editor's reformatting and its ASCII view; aborts when a result breaks their contract. 0.
int binaryDataTextFuzzEntry(const uint8_t* data, size_t size);

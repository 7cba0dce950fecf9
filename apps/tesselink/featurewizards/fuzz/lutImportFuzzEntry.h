#pragma once

#include <cstddef>
#include <cstdint>

// One input of the LUT import fuzz target: byte 0 and 1 give the entry count (little endian, at most 4095), the rest
// is the text. The import must give exactly that many values or a refusal without values, and a refusal for too few
// lines must report fewer lines than entries; aborts otherwise. 0.
int lutImportFuzzEntry(const uint8_t* data, size_t size);

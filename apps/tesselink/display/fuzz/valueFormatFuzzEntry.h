#pragma once

#include <cstddef>
#include <cstdint>

// One input of the value format fuzz target: byte 0 picks the kind (int, 64-bit int, double, by its value modulo 3),
// the next 8 bytes are the value's bytes, the rest is the format. A format isSafeValueFormat accepts is applied with
// snprintf to the value followed by arguments it must not read, twice with different ones; aborts when the two texts
// differ, a text is longer than the format plus kMaxValueConversionChars, or formatValue disagrees with snprintf (or
// prints a refused format). 0.
int valueFormatFuzzEntry(const uint8_t* data, size_t size);

#pragma once

#include <cstddef>
#include <cstdint>

// One input of the version text fuzz target: two texts, split at the first zero byte (the second empty without one).
// Reads both with VersionFromString and compares them; aborts when more than four parts were read, a part the text
// lacks is not at its default, or the comparison is not an order. 0.
int versionTextFuzzEntry(const uint8_t* data, size_t size);

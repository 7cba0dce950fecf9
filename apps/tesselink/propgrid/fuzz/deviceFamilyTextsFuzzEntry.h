#pragma once

#include <cstddef>
#include <cstdint>

// One input of the device family text fuzz target: a family, product or manufacturer-specific text as a device sends
// it (over the network for GigE). The first byte picks the type code's length, the rest is the text, read as UTF-8
// and byte by byte. Runs the ZV format test, the type test and the product code split on it; aborts when a result
// contradicts another or holds more than the text. 0.
int deviceFamilyTextsFuzzEntry(const uint8_t* data, size_t size);

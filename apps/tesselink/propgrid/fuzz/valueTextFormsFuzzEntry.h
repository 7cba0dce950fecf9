#pragma once

#include <cstddef>
#include <cstdint>

// One input of the value text fuzz target: a text the grid takes from the user or the clipboard. Runs the MAC
// address, IPv4 address, Boolean and binary data parsers on it, as UTF-8 and byte by byte; aborts when a result is
// not a value its parser may give or does not survive the way back. 0.
int valueTextFormsFuzzEntry(const uint8_t* data, size_t size);

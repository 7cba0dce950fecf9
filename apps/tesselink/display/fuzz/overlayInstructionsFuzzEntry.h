#pragma once

#include <cstddef>
#include <cstdint>

// One input of the drawing-instruction fuzz target: a scale selector and a line index (one byte each), origin x and y,
// text x and y (signed 16-bit words), image width and height (unsigned 16-bit words), then the information line, one
// character per byte. Parses the line into shape records and aborts when one breaks their contract. 0.
int overlayInstructionsFuzzEntry(const uint8_t* data, size_t size);

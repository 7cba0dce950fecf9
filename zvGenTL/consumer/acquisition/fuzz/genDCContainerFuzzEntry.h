#pragma once

#include <cstddef>
#include <cstdint>

// One input of the GenDC container fuzz target: the delivered bytes of a block, described as a GenDC container
// and as a JPEG buffer. Every part described must lie inside the input; its bytes are all read. 0.
int genDCContainerFuzzEntry(const uint8_t* data, size_t size);

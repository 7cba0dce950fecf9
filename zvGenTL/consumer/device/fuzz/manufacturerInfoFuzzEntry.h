#pragma once

#include <cstddef>
#include <cstdint>

// One input of the manufacturer information fuzz target: the record's texts separated by '\n' (TL type, device
// ID, model, vendor, manufacturer-specific information, version, the MAC as hexadecimal text, a version text for
// the number helpers). Classifies the record and runs the text helpers; nothing may throw or abort. 0.
int manufacturerInfoFuzzEntry(const uint8_t* data, size_t size);

#pragma once

#include <cstddef>
#include <cstdint>

// One input of the firmware package fuzz target. An even first byte: the rest is a package description for the
// parser. An odd first byte: three '\n'-ended lines of at most kMaxFuzzTextBytes each (product name, alternative
// product key, hardware revision), then the bytes of a firmware archive for the entry selection. Nothing may throw,
// abort or read outside its data. 0.
int firmwarePackageFuzzEntry(const uint8_t* data, size_t size);

#pragma once

#include <cstddef>
#include <cstdint>

// The images given at configure time, embedded at build time; only those given are defined.
namespace zv {

extern const uint8_t kArdex3BootProgrammer[];
extern const size_t kArdex3BootProgrammerSize;
extern const uint8_t kArdex3BootLoader[];
extern const size_t kArdex3BootLoaderSize;

} // namespace zv

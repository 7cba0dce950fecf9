#include "descriptionFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Loads one description, plain or zipped, and reads every node over a memory port.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    volatile uint64_t sum = zv::GenApi::fuzzing::fuzzDescription(data, size);
    (void)sum;
    return 0;
}

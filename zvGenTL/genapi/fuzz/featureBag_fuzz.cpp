#include "featureBagFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Loads one text as a feature bag and as a bagger text into the settings test device.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    volatile uint64_t sum = zv::GenApi::fuzzing::fuzzFeatureBag(data, size);
    (void)sum;
    return 0;
}

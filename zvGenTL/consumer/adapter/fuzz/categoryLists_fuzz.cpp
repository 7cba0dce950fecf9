#include "categoryListsFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Builds the classic and the unrolled feature lists of one description.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    volatile uint64_t sum = zv::fuzzing::fuzzCategoryLists(data, size);
    (void)sum;
    return 0;
}

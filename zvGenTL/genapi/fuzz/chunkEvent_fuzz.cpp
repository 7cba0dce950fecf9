#include "chunkEventFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Feeds arbitrary bytes to the chunk adapters and the event adapter of a fixed description.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    volatile uint64_t sum = zv::GenApi::fuzzing::fuzzChunksAndEvents(data, size);
    (void)sum;
    return 0;
}

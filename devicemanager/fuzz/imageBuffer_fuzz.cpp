/*
 * Turns a false result into an abort, which libFuzzer reports as a crash.
 */
#include "imageBufferFuzzEntry.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    if (!zv::fuzzImageBuffer(pData, size, ZV_DOLVENT_STAND_IN))
        std::abort();
    return 0;
}

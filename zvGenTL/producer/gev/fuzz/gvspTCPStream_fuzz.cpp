/*
 * Aborts when the stream check fails, so that libFuzzer reports the input.
 */
#include "gvspTCPStreamFuzzEntry.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    if (!zv::checkGVSPTCPStreamInput(pData, size))
        std::abort();
    return 0;
}

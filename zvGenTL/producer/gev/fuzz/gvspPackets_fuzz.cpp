/*
 * Aborts when the packet check fails, so that libFuzzer reports the input.
 */
#include "gvspPacketsFuzzEntry.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    if (!zv::checkGVSPPacketsInput(pData, size))
        std::abort();
    return 0;
}

/*
 * Forwards libFuzzer's bytes to u3vStreamFuzzEntry, whose abort libFuzzer reports as a crash.
 */
#include "u3vStreamFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    return u3vStreamFuzzEntry(pData, size);
}

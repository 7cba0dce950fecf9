/*
 * Passes libFuzzer's input unchanged to deviceEventsFuzzEntry and returns that function's result.
 */
#include "deviceEventsFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    return deviceEventsFuzzEntry(pData, size);
}

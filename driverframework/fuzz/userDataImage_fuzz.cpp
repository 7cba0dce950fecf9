/*
 * libFuzzer entry point: hands each input unchanged to fuzzUserDataImage, always returning 0.
 */
#include "userDataImageFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    zv::fuzzUserDataImage(pData, size);
    return 0;
}

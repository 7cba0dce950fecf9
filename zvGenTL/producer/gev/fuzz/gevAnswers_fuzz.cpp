/*
 * Aborts when an answer check fails, so that libFuzzer reports the input.
 */
#include "gevAnswersFuzzEntry.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    if (!zv::checkGEVAnswerInput(pData, size))
        std::abort();
    return 0;
}

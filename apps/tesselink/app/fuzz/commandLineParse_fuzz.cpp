/*
 * Passes each input from libFuzzer to the command line check and returns its result.
 */
#include "commandLineParseFuzzEntry.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return commandLineParseFuzzEntry(data, size);
}

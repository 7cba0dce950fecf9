/*
 * Hands each libFuzzer input unchanged to fuzzGVCPPackets.
 */
#include "gvcpPacketsFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzGVCPPackets(data, size);
}

#pragma once

#include <cstddef>
#include <cstdint>

// One input of the USB3 Vision stream fuzz target (see u3vStreamFuzzEntry.cpp); aborts when the stream's
// processing breaks a rule. Shared by the fuzz target and the tests, which replay the seeds.
int u3vStreamFuzzEntry(const uint8_t* pData, size_t size);

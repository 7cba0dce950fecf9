#pragma once

#include <cstddef>
#include <cstdint>

// One input of the GenCP exchange fuzz target (see genCPExchangeFuzzEntry.cpp); aborts when the control channel
// breaks a rule. Shared by the fuzz target and the tests, which replay the seeds.
int genCPExchangeFuzzEntry(const uint8_t* pData, size_t size);

#pragma once

#include <cstddef>
#include <cstdint>

// One input of the device events fuzz target (see deviceEventsFuzzEntry.cpp); aborts when the event processing or
// the event data queries break a rule. Shared by the fuzz target and the tests, which replay the seeds.
int deviceEventsFuzzEntry(const uint8_t* pData, size_t size);

#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one URL text (NULs included) to both URL parser forms and reads every record and message. Returns 0; aborts
// when a result breaks its contract.
int fuzzURLParser(const uint8_t* data, size_t size);

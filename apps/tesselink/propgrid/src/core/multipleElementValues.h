#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The value range a 32-bit integer property offers in the value fields: its limit constants where defined, else
// the whole int32_t range with step 1.
struct Int32PropertyLimits
{
    int32_t minimum = INT32_MIN;
    int32_t maximum = INT32_MAX;
    int32_t step = 1;
};

// Reads the limit constants of the property; raises the object API's exception when a defined one cannot be read.
Int32PropertyLimits int32PropertyLimitsOf(int hProp);

// count values rising or falling linearly from start to end: the difference is taken in 64 bits, fractions above
// one half round away from start on a rising ramp and are truncated on a falling one, every value lies within
// [start, end] and the last one is end (a single value is start). Empty for count 0.
std::vector<int32_t> linearRampValues(int32_t start, int32_t end, size_t count);

#pragma once

#include <cstdint>

// The numbers of one request that the info plot draws; a plain record, copied by value.
struct RequestInfoData
{
    // Component type of the plotted request property: 0x10001 32-bit integer, 0x10002 double, 0x10005 64-bit
    // integer. Selects the member of value that holds its value.
    int valueType = 0x10001;
    union {
        int i;
        int64_t i64;
        double d;
    } value = {.i64 = 0};
    int64_t frameNr = 0;
    int exposeTime_us = 0;
    double gain_dB = 0.0;
    int64_t timeStamp_us = 0;
    // The capture setting the request was processed with; -1 when the request tells none.
    int settingUsed = -1;
    int result = 0;
    // ChunkSequencerSetActive when the request carries it visibly, else 0.
    int64_t sequencerSetActive = 0;
};

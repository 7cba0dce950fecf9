/* The byte layout of the public records as a C compiler sees them. */
#include "quandor/quandor.h"

#include <stddef.h>

int quandorRecordLayoutViolations(void);

/* The number of fields off their published place; 0 when the layout holds. */
int quandorRecordLayoutViolations(void)
{
    int violations = 0;
    violations += sizeof(ImageBuffer) != 40;
    violations += offsetof(ImageBuffer, iSize) != 16;
    violations += offsetof(ImageBuffer, vpData) != 20;
    violations += offsetof(ImageBuffer, iChannelCount) != 28;
    violations += offsetof(ImageBuffer, pChannels) != 32;
    violations += sizeof(ChannelData) != 8208;
    violations += offsetof(ChannelData, szChannelDesc) != 12;
    violations += sizeof(RequestInfo) != 64;
    violations += offsetof(RequestInfo, transferDelay_us) != 16;
    violations += offsetof(RequestInfo, gain_dB) != 20;
    violations += offsetof(RequestInfo, timeStamp_us) != 28;
    violations += offsetof(RequestInfo, imageAverage) != 32;
    violations += offsetof(RequestInfo, lineCounter) != 48;
    violations += offsetof(RequestInfo, missingData_pc) != 52;
    violations += sizeof(RequestResult) != 8;
    violations += offsetof(RequestResult, state) != 4;
    return violations;
}

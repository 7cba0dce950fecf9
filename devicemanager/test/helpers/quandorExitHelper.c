/* What happens at unload and exit.
 *   quandor_exit_helper           initialises and closes the device manager, then returns: the library writes its
 *                                 call statistics at unload. Also checks what only a fresh process shows: the
 *                                 property tree's version is empty before the first DMR_Init.
 *   quandor_exit_helper init      initialises the device manager and returns from main without DMR_Close.
 *   quandor_exit_helper <serial>  initialises, opens the device with that serial, queues 4 requests and calls
 *                                 exit(0) with the device open.
 * The exit status is 0 when every call succeeded; anything else names the step that failed. */
#include "quandor/quandor.h"

#include <stdlib.h>
#include <string.h>

#define HELPER_QUEUED_REQUEST_COUNT 4

static int exitWithDeviceOpen(const char* serial)
{
    int32_t hDevList = 0;
    int32_t hDev = -1;
    int32_t hDrv = -1;
    int i = 0;
    if (DMR_Init(&hDevList) != 0)
        return 11;
    if (DMR_GetDevice(&hDev, DMR_SEARCH_BY_SERIAL, serial, 0, '*') != 0)
        return 12;
    if (DMR_OpenDevice(hDev, &hDrv) != 0)
        return 13;
    for (i = 0; i < HELPER_QUEUED_REQUEST_COUNT; ++i)
        if (DMR_ImageRequestSingle(hDrv, 0, NULL) != 0)
            return 14;
    exit(0);
}

int main(int argc, char** argv)
{
    int32_t hDevList = 0;
    if (argc > 1 && strcmp(argv[1], "init") == 0)
        return DMR_Init(&hDevList) == 0 ? 0 : 21;
    if (argc > 1)
        return exitWithDeviceOpen(argv[1]);
    if (DMR_GetVersion(1)[0] != '\0')
        return 4;
    if (DMR_Init(&hDevList) != 0)
        return 1;
    DMR_GetVersion(0);
    if (DMR_Close() != 0)
        return 2;
    return DMR_Close() == DMR_NOT_INITIALIZED ? 0 : 3;
}

/* A second process for the device tests: initialises the device manager, answers "ready", then runs one command per
 * line of its standard input and answers each with one line holding the result code (and a value):
 *   open <serial>   DMR_OpenDevice of the device with that serial
 *   close           DMR_CloseDevice of the device it opened
 *   inuse <serial>  DMR_GetDeviceInfoEx type 1: "<result> <value>"
 * It ends at the end of its input, closing the device manager. */
#include "quandor/quandor.h"

#include <stdio.h>
#include <string.h>

#define HELPER_LINE_SIZE 256

static int findDevice(const char* serial, int32_t* pHDev)
{
    return DMR_GetDevice(pHDev, DMR_SEARCH_BY_SERIAL, serial, 0, '*');
}

int main(void)
{
    char line[HELPER_LINE_SIZE];
    int32_t hDevList = 0;
    int32_t hOpenDev = -1;
    int32_t hDrv = -1;
    setvbuf(stdout, NULL, _IOLBF, 0);
    if (DMR_Init(&hDevList) != 0)
        return 1;
    printf("ready\n");
    while (fgets(line, sizeof(line), stdin) != NULL) {
        char serial[HELPER_LINE_SIZE] = "";
        line[strcspn(line, "\n")] = '\0';
        if (sscanf(line, "open %255s", serial) == 1) {
            int32_t hDev = -1;
            int result = findDevice(serial, &hDev);
            if (result == 0)
                result = DMR_OpenDevice(hDev, &hDrv);
            if (result == 0)
                hOpenDev = hDev;
            printf("%d\n", result);
        } else if (strcmp(line, "close") == 0) {
            printf("%d\n", DMR_CloseDevice(hDrv, hOpenDev));
            hOpenDev = -1;
            hDrv = -1;
        } else if (sscanf(line, "inuse %255s", serial) == 1) {
            int32_t hDev = -1;
            int32_t isInUse = -1;
            size_t size = sizeof(isInUse);
            int result = findDevice(serial, &hDev);
            if (result == 0)
                result = DMR_GetDeviceInfoEx(hDev, DMR_DEVICE_INFO_IN_USE, &isInUse, &size);
            printf("%d %d\n", result, (int)isInUse);
        } else {
            printf("unknown\n");
        }
    }
    return DMR_Close() == 0 ? 0 : 2;
}

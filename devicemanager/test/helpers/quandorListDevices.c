/* Walks the "Devices" list with the object functions only, as a C application does, and prints one line
 * "<entry name> <Serial>" per device. Exits with 0 when every device had a serial. */
#include "quandor/quandor.h"

#include <stdio.h>

#define LIST_TEXT_SIZE 128

/* The last entry of a list is followed by the list's own handle (entry index 0xFFFF) or by -1. */
static int isEntry(int32_t hObj)
{
    return hObj != -1 && (hObj & 0xFFFF) != 0xFFFF;
}

int main(void)
{
    int32_t hDevList = -1;
    int32_t hDev = -1;
    int failures = 0;
    if (DMR_Init(&hDevList) != 0)
        return 2;
    if (OBJ_GetFirstChild(hDevList, &hDev) != 0)
        hDev = -1;
    while (isEntry(hDev)) {
        char name[LIST_TEXT_SIZE] = "";
        char serial[LIST_TEXT_SIZE] = "";
        int32_t hSerial = -1;
        int32_t hNext = -1;
        if (OBJ_GetName(hDev, name, sizeof(name)) != 0 || OBJ_GetHandleEx(hDev, "Serial", &hSerial, 0, 0) != 0 ||
            hSerial == -1 || OBJ_GetS(hSerial, serial, sizeof(serial), 0) != 0)
            ++failures;
        printf("%s %s\n", name, serial);
        if (OBJ_GetNextSibling(hDev, &hNext) != 0)
            break;
        hDev = hNext;
    }
    DMR_Close();
    return failures == 0 ? 0 : 1;
}

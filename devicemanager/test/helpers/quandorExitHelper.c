/* Initialises and closes the device manager, then exits: the library writes its call statistics at unload. Also
 * checks what only a fresh process shows: the property tree's version is empty before the first DMR_Init. */
#include "quandor/quandor.h"

int main(void)
{
    int32_t hDevList = 0;
    if (DMR_GetVersion(1)[0] != '\0')
        return 4;
    if (DMR_Init(&hDevList) != 0)
        return 1;
    DMR_GetVersion(0);
    if (DMR_Close() != 0)
        return 2;
    return DMR_Close() == DMR_NOT_INITIALIZED ? 0 : 3;
}

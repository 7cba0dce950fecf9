/* An application's view of libkelvane: builds a list with a limited, translated property and a method, writes
 * and reads values, calls the method, and prints the last error of a refused write. Exits non-zero when a call
 * gives another result than expected. */

#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"

#include <stdio.h>
#include <string.h>

static int g_failures = 0;

static void expectCode(const char* what, int code, int expected)
{
    if (code != expected) {
        printf("%s: got %d, expected %d\n", what, code, expected);
        ++g_failures;
    }
}

static int scale(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                 ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    (void)hCall;
    (void)hOwner;
    (void)pUserRecords;
    (void)userRecordCount;
    return callerRecordCount == 2 ? pCallerRecords[0].value.intRep * pCallerRecords[1].value.intRep : -1;
}

static int writeInt(HOBJ hProp, int32_t value, int index, int accessSelector)
{
    ZvValSlot slot;
    ZvValBufferView view;
    memset(&slot, 0, sizeof(slot));
    slot.intVal = value;
    view.type = 1;
    view.count = 1;
    view.pVals = &slot;
    return zvPropSetVal(hProp, &view, index, 1, NULL, 0, accessSelector);
}

int main(void)
{
    HOBJ hList = 0;
    HOBJ hEntry = 0xFFFF;
    HOBJ hGain = 0xFFFF;
    HOBJ hMode = 0xFFFF;
    HOBJ hMethod = 0xFFFF;
    ZvValSlot slot;
    ZvValBufferView view;
    char text[512];
    size_t size = sizeof(text);
    int64_t result = 0;
    int32_t code = 0;

    expectCode("create", zvPropListCreate(&hList, "camera", 0, cfReadAccess | cfWriteAccess, 1), 0);
    expectCode("register list", zvPropListRegisterList(0x1FFFFu, hList, &hEntry, 1), 0);
    expectCode("register gain",
               zvPropListRegisterProp(hList, "Gain", 1, 1, cfReadAccess | cfWriteAccess, "%d", &hGain, 1), 0);
    expectCode("set max", writeInt(hGain, 100, -1, 1), 0);
    expectCode("set min", writeInt(hGain, 0, -2, 1), 0);
    expectCode("register mode",
               zvPropListRegisterProp(hList, "Mode", 1, 1, cfReadAccess | cfWriteAccess, NULL, &hMode, 1), 0);
    expectCode("entry Off", zvPropRegisterTranslationEntry(hMode, "Off", 0, 1), 0);
    expectCode("entry On", zvPropRegisterTranslationEntry(hMode, "On", 1, 1), 0);
    expectCode("register method", zvPropListRegisterMethod(hList, "Scale@iii", scale, NULL, 0, 0, &hMethod, 1), 0);

    expectCode("write gain", writeInt(hGain, 42, 0, 0), 0);
    memset(&slot, 0, sizeof(slot));
    view.type = 1;
    view.count = 1;
    view.pVals = &slot;
    expectCode("read gain", zvPropGetVal(hGain, &view, 0, 0), 0);
    printf("Gain = %d\n", slot.intVal);
    if (slot.intVal != 42)
        ++g_failures;

    expectCode("write mode", writeInt(hMode, 1, 0, 0), 0);
    expectCode("mode text", zvPropGetValAsStringEx(hMode, NULL, text, &size, 0, 0), 0);
    printf("Mode = %s\n", text);
    if (strcmp(text, "On") != 0)
        ++g_failures;

    expectCode("call", zvMethCallS(hMethod, "6 7", " ", &result, 0), 0);
    printf("Scale(6, 7) = %lld\n", (long long)result);
    if (result != 42)
        ++g_failures;

    expectCode("write above the maximum", writeInt(hGain, 101, 0, 0), KELVANE_PROP_VAL_TOO_LARGE);
    size = sizeof(text);
    expectCode("last error", kelvaneGetLastError(&code, text, &size), 0);
    printf("Refused write: %d (%s): %s\n", code, kelvaneErrorCodeToString(code), text);
    if (code != KELVANE_PROP_VAL_TOO_LARGE)
        ++g_failures;

    expectCode("delete", zvPropListDelete(hList, 1), 0);
    return g_failures == 0 ? 0 : 1;
}

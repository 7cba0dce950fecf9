/* A driver plug-in for the device manager's tests. One source, built into several libraries; the build sets:
 * FAKE_BASE_NAME (the driver table row), FAKE_VERSION (GetVersion's text), FAKE_DEVICE_COUNT (devices DriverEnum
 * adds), FAKE_WITHOUT_FIRMWARE_VERSION (devices lack "FirmwareVersion"), FAKE_WITHOUT_GET_PARAM (no DriverGetParam),
 * FAKE_GET_PARAM_RESULT and FAKE_GET_PARAM_VALUE (DriverGetParam's answer).
 * Every entry point appends one line "<base name> <entry point> <arguments>" to the file named by
 * ZV_FAKE_PLUGIN_JOURNAL, so that tests see the calls after the library is gone. */
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"
#include "quandor/quandorDriverPlugin.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef FAKE_DEVICE_COUNT
#define FAKE_DEVICE_COUNT 0
#endif
#ifndef FAKE_GET_PARAM_RESULT
#define FAKE_GET_PARAM_RESULT 0
#endif
#ifndef FAKE_GET_PARAM_VALUE
#define FAKE_GET_PARAM_VALUE 0
#endif

#define FAKE_EXPORT __attribute__((visibility("default")))

static void journal(const char* format, ...) __attribute__((format(printf, 1, 2)));

static void journal(const char* format, ...)
{
    const char* path = getenv("ZV_FAKE_PLUGIN_JOURNAL");
    FILE* file = path != NULL ? fopen(path, "a") : NULL;
    va_list args;
    if (file == NULL)
        return;
    fprintf(file, "%s ", FAKE_BASE_NAME);
    va_start(args, format);
    vfprintf(file, format, args);
    va_end(args);
    fputc('\n', file);
    fclose(file);
}

static void setText(HOBJ hProp, const char* text)
{
    ZvValSlot slot;
    ZvValBufferView view;
    slot.textVal = text;
    view.type = 4;
    view.count = 1;
    view.pVals = &slot;
    zvPropSetVal(hProp, &view, 0, 1, NULL, 0, 1);
}

static void addStringProperty(HOBJ hList, const char* name, const char* value)
{
    HOBJ hProp = 0xFFFF;
    if (zvPropListRegisterProp(hList, name, 4, 1, cfReadAccess, NULL, &hProp, 1) == 0)
        setText(hProp, value);
}

/* hDevList is the device list's entry in its owner; devices go into the list behind it. */
static void addDevice(HOBJ hDevList, int index)
{
    char name[64];
    HOBJ hList = INVALID_ID;
    HOBJ hEntry = 0xFFFE;
    ParamRecord owner;
    if (zvCompGetParam(hDevList, pidListHandle, NULL, 0, &owner, 1, 1) != 0)
        return;
    snprintf(name, sizeof(name), "%s_%d", FAKE_BASE_NAME, index);
    if (zvPropListCreate(&hList, name, 0, cfReadAccess, 1) != 0)
        return;
    if (zvPropListRegisterList(owner.value.hObj, hList, &hEntry, 1) != 0) {
        zvPropListDelete(hList, 1);
        return;
    }
    addStringProperty(hList, "DriverLib", FAKE_BASE_NAME);
    snprintf(name, sizeof(name), "%s-SN%d", FAKE_BASE_NAME, index);
    addStringProperty(hList, "Serial", name);
    addStringProperty(hList, "Product", "FakeCam");
#ifndef FAKE_WITHOUT_FIRMWARE_VERSION
    {
        HOBJ hProp = 0xFFFF;
        if (zvPropListRegisterProp(hList, "FirmwareVersion", 1, 1, cfReadAccess, NULL, &hProp, 1) == 0) {
            ZvValSlot slot;
            ZvValBufferView view;
            slot.raw = 0;
            slot.intVal = 100 + index;
            view.type = 1;
            view.count = 1;
            view.pVals = &slot;
            zvPropSetVal(hProp, &view, 0, 1, NULL, 0, 1);
        }
    }
#endif
}

FAKE_EXPORT const char* GetVersion(void);
FAKE_EXPORT int DriverClose(HOBJ hDrv);
FAKE_EXPORT int DriverEnum(HOBJ hDevList);
FAKE_EXPORT int DriverEnumClose(void);
FAKE_EXPORT int DriverInit(HOBJ hDev, int32_t* pHDrv);
FAKE_EXPORT int DriverSetParam(HOBJ handle, int32_t paramID, const ParamRecord* pRecords, size_t recordCount);

FAKE_EXPORT const char* GetVersion(void)
{
    return FAKE_VERSION;
}

FAKE_EXPORT int DriverClose(HOBJ hDrv)
{
    journal("DriverClose %u", (unsigned)hDrv);
    return 0;
}

FAKE_EXPORT int DriverEnum(HOBJ hDevList)
{
    int i;
    journal("DriverEnum %u", (unsigned)hDevList);
    for (i = 0; i < FAKE_DEVICE_COUNT; ++i)
        addDevice(hDevList, i);
    return FAKE_DEVICE_COUNT;
}

FAKE_EXPORT int DriverEnumClose(void)
{
    journal("DriverEnumClose");
    return 0;
}

FAKE_EXPORT int DriverInit(HOBJ hDev, int32_t* pHDrv)
{
    journal("DriverInit %u", (unsigned)hDev);
    (void)pHDrv;
    return -2105;
}

#ifndef FAKE_WITHOUT_GET_PARAM
FAKE_EXPORT int DriverGetParam(HOBJ handle, int32_t paramID, const ParamRecord* pIn, size_t inCount, ParamRecord* pOut,
                               size_t outCount);

FAKE_EXPORT int DriverGetParam(HOBJ handle, int32_t paramID, const ParamRecord* pIn, size_t inCount, ParamRecord* pOut,
                               size_t outCount)
{
    journal("DriverGetParam %d %d", (int)handle, (int)paramID);
    (void)pIn;
    (void)inCount;
    if (pOut != NULL && outCount > 0) {
        pOut[0].type = prtInt;
        pOut[0].value.intRep = FAKE_GET_PARAM_VALUE;
    }
    return FAKE_GET_PARAM_RESULT;
}
#endif

FAKE_EXPORT int DriverSetParam(HOBJ handle, int32_t paramID, const ParamRecord* pRecords, size_t recordCount)
{
    if (pRecords != NULL && recordCount > 0)
        journal("DriverSetParam %u %d {%d, %u} %u", (unsigned)handle, (int)paramID, (int)pRecords[0].type,
                (unsigned)pRecords[0].value.hObj, (unsigned)recordCount);
    else
        journal("DriverSetParam %u %d {} %u", (unsigned)handle, (int)paramID, (unsigned)recordCount);
    return 0;
}

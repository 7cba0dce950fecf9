/* A driver plug-in for the device manager's tests. One source, built into several libraries; the build sets:
 * FAKE_BASE_NAME (the driver table row), FAKE_VERSION (GetVersion's text), FAKE_DEVICE_COUNT (devices DriverEnum
 * adds), FAKE_WITHOUT_FIRMWARE_VERSION (devices lack "FirmwareVersion"), FAKE_WITHOUT_GET_PARAM (no DriverGetParam),
 * FAKE_GET_PARAM_RESULT and FAKE_GET_PARAM_VALUE (DriverGetParam's default answer).
 *
 * Tests steer a loaded fake through environment variables, read at each call; <B> is the base name:
 *   ZV_FAKE_PLUGIN_JOURNAL       file to which every entry point and method appends one line "<B> <call> <arguments>",
 *                                so that tests see the calls after the library is gone
 *   ZV_FAKE_DEVICE_TAG           appended to the device entries' names (and so to their mutex names)
 *   ZV_FAKE_<B>_DEVICES          devices "serial,family,product,deviceID[,familyName[,modelName]]" separated by ';'
 *                                (empty optional fields are left out); DriverEnum adds those not added yet
 *   ZV_FAKE_<B>_DRIVER_LIB       the devices' "DriverLib" (default <B>)
 *   ZV_FAKE_<B>_GET_PARAM        DriverGetParam answers "id=result:value,..."
 *   ZV_FAKE_<B>_INIT_RESULT      a non-zero DriverInit result (no interface list then)
 *   ZV_FAKE_<B>_OMIT             components left out, separated by ',': method names, "ImagingSubsystem",
 *                                "IOSubSystem", "CameraDescriptions", "DeviceSpecificData" of the interface list;
 *                                "DriverLib", "Serial", "Family", "Product", "UserData" of the devices
 *   ZV_FAKE_<B>_METHOD_RESULTS   method results "name=result,..." (default 0)
 *   ZV_FAKE_<B>_CREATED_HANDLE   written by every method into each handle record of its caller (default: untouched)
 *   ZV_FAKE_<B>_RTC_PROGRAMS     names of the controller programs, separated by ',' (default "Program0,Program1")
 * Each device list also carries "SetDeviceID@ii", "UpdateFirmware@i" and the list "UserData" with
 * "CreateUserDataEntry@i", "DeleteUserDataEntry@ii", "WriteUserDataToHardware@i" and the list "Entries" of the
 * entries "Entry0" to "Entry2", each a list holding the string property "Name".
 * DriverInit builds the interface list "<device entry>_Interface" in the root list: "Methods" with the driver
 * methods, "ImagingSubsystem" with "Requests", "Setting" ("Base" holding "Camera", and "Mine") and
 * "ImageRequestCtrl" ("Base"), "IOSubSystem" with "Update@v" and "HardwareRealTimeController" (the programs, each
 * with "Load@i", "Save@i"), "DeviceSpecificData", and "CameraDescriptions" ("Standard", "Custom" with "Export@i",
 * "Import@i", "Copy@is"). DriverClose removes it and journals "DriverCloseMutex <state>":
 * whether the device's mutex is "held", "free" or has no lock file ("none") while the driver closes. */
#define _DEFAULT_SOURCE
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"
#include "quandor/quandorDriverPlugin.h"

#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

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
#define FAKE_FULL_ACCESS 1
#define FAKE_APPEND 0xFFFF
#define FAKE_FIRST_FREE 0xFFFE
#define FAKE_ROOT_LIST 0
#define FAKE_TEXT_SIZE 256
#define FAKE_FIELD_COUNT 6

static const char* const s_methodNames[] = {
    "AcquisitionStart@i",
    "AcquisitionStop@i",
    "CreateRequestControl@iss",
    "CreateSetting@iss",
    "ImageRequestConfigure@ii",
    "ImageRequestResultQueueElementCount@ii",
    "ImageRequestReset@iii",
    "ImageRequestSingle@ii",
    "ImageRequestUnlock@ii",
    "ImageRequestWaitFor@iii",
    "LoadSettings@isii",
    "LoadSettingsFromDefault@i",
    "SaveSettings@isii",
    "SaveSettingsToDefault@i",
    "SaveSystemToDefault@i",
    "Update@v",
    "Load@i",
    "Save@i",
    "Export@i",
    "Import@i",
    "Copy@is",
    "SetDeviceID@ii",
    "UpdateFirmware@i",
    "CreateUserDataEntry@i",
    "DeleteUserDataEntry@ii",
    "WriteUserDataToHardware@i",
};
#define FAKE_METHOD_COUNT (sizeof(s_methodNames) / sizeof(s_methodNames[0]))
#define FAKE_DRIVER_METHOD_COUNT 15
#define FAKE_UPDATE_METHOD 15
#define FAKE_FIRST_PROGRAM_METHOD 16
#define FAKE_FIRST_DESCRIPTION_METHOD 18
#define FAKE_FIRST_DEVICE_METHOD 21

/* Devices added by DriverEnum since the last DriverEnumClose; the device manager calls it on one thread at a time. */
static int s_addedDeviceCount = 0;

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

/* The knob ZV_FAKE_<base name>_<name>, NULL when it is not set. */
static const char* knob(const char* name)
{
    char variable[FAKE_TEXT_SIZE];
    snprintf(variable, sizeof(variable), "ZV_FAKE_%s_%s", FAKE_BASE_NAME, name);
    return getenv(variable);
}

/* Finds key in "key=value,key=value"; *pValue points behind its '='. */
static int findKeyed(const char* list, const char* key, const char** pValue)
{
    const size_t length = strlen(key);
    const char* item = list;
    while (item != NULL && *item != '\0') {
        if (strncmp(item, key, length) == 0 && item[length] == '=') {
            *pValue = item + length + 1;
            return 1;
        }
        item = strchr(item, ',');
        if (item != NULL)
            ++item;
    }
    return 0;
}

static int isListed(const char* list, const char* name)
{
    const size_t length = strlen(name);
    const char* item = list;
    while (item != NULL && *item != '\0') {
        if (strncmp(item, name, length) == 0 && (item[length] == ',' || item[length] == '\0'))
            return 1;
        item = strchr(item, ',');
        if (item != NULL)
            ++item;
    }
    return 0;
}

static int isOmitted(const char* name)
{
    return isListed(knob("OMIT"), name);
}

/* A property of one value of type (prtString or prtInt) with the value in slot. */
static void addProperty(HOBJ hList, const char* name, int type, ZvValSlot slot)
{
    HOBJ hProp = FAKE_APPEND;
    ZvValBufferView view;
    if (zvPropListRegisterProp(hList, name, type, 1, cfReadAccess, NULL, &hProp, FAKE_FULL_ACCESS) != 0)
        return;
    view.type = type;
    view.count = 1;
    view.pVals = &slot;
    zvPropSetVal(hProp, &view, 0, 1, NULL, 0, FAKE_FULL_ACCESS);
}

static void addStringProperty(HOBJ hList, const char* name, const char* value)
{
    ZvValSlot slot;
    slot.raw = 0;
    slot.textVal = value;
    addProperty(hList, name, prtString, slot);
}

static void addIntProperty(HOBJ hList, const char* name, int value)
{
    ZvValSlot slot;
    slot.raw = 0;
    slot.intVal = value;
    addProperty(hList, name, prtInt, slot);
}

/* A new list registered in the list hOwnerList lies in; the list's own handle (for registrations into it) goes to
 * *pHList. Returns the entry, INVALID_ID on failure. */
static HOBJ addList(HOBJ hOwnerList, const char* name, HOBJ* pHList)
{
    HOBJ hList = INVALID_ID;
    HOBJ hEntry = FAKE_FIRST_FREE;
    ParamRecord own;
    if (zvPropListCreate(&hList, name, 0, cfReadAccess, FAKE_FULL_ACCESS) != 0)
        return INVALID_ID;
    if (zvPropListRegisterList(hOwnerList, hList, &hEntry, FAKE_FULL_ACCESS) != 0) {
        zvPropListDelete(hList, FAKE_FULL_ACCESS);
        return INVALID_ID;
    }
    if (pHList != NULL)
        *pHList = zvCompGetParam(hEntry, pidListHandle, NULL, 0, &own, 1, FAKE_FULL_ACCESS) == 0 ? own.value.hObj
                                                                                                 : INVALID_ID;
    return hEntry;
}

/* Splits text at separator into at most count fields of size FAKE_TEXT_SIZE; returns the number found. */
static int splitFields(const char* text, char separator, char fields[][FAKE_TEXT_SIZE], int count)
{
    int found = 0;
    while (found < count) {
        const char* end = strchr(text, separator);
        const size_t length = end != NULL ? (size_t)(end - text) : strlen(text);
        const size_t copied = length < FAKE_TEXT_SIZE - 1 ? length : FAKE_TEXT_SIZE - 1;
        memcpy(fields[found], text, copied);
        fields[found][copied] = '\0';
        ++found;
        if (end == NULL)
            break;
        text = end + 1;
    }
    return found;
}

/* Device index's description "serial,family,product,deviceID[,familyName[,modelName]]" into fields; 0 when there
 * is no such device. */
static int describeDevice(int index, char fields[FAKE_FIELD_COUNT][FAKE_TEXT_SIZE])
{
    const char* devices = knob("DEVICES");
    int i;
    memset(fields, 0, sizeof(char) * FAKE_FIELD_COUNT * FAKE_TEXT_SIZE);
    if (devices == NULL) {
        if (index >= FAKE_DEVICE_COUNT)
            return 0;
        snprintf(fields[0], FAKE_TEXT_SIZE, "%s-SN%d", FAKE_BASE_NAME, index);
        snprintf(fields[1], FAKE_TEXT_SIZE, "FakeFamily");
        snprintf(fields[2], FAKE_TEXT_SIZE, "FakeCam");
        snprintf(fields[3], FAKE_TEXT_SIZE, "%d", index);
        return 1;
    }
    for (i = 0; i < index; ++i) {
        devices = strchr(devices, ';');
        if (devices == NULL)
            return 0;
        ++devices;
    }
    if (*devices == '\0' || *devices == ';')
        return 0;
    {
        char device[FAKE_TEXT_SIZE];
        const char* end = strchr(devices, ';');
        const size_t length = end != NULL ? (size_t)(end - devices) : strlen(devices);
        const size_t copied = length < FAKE_TEXT_SIZE - 1 ? length : FAKE_TEXT_SIZE - 1;
        memcpy(device, devices, copied);
        device[copied] = '\0';
        splitFields(device, ',', fields, FAKE_FIELD_COUNT);
    }
    return 1;
}

static void addMethod(HOBJ hList, int index);
static HOBJ addMethods(HOBJ hOwnerList, const char* name, int first, int count);

/* "UserData" with its methods and the list "Entries" of three entries. */
static void addUserData(HOBJ hDeviceList)
{
    const HOBJ hUserDataEntry = addMethods(hDeviceList, "UserData", FAKE_FIRST_DEVICE_METHOD + 2, 3);
    HOBJ hEntries = INVALID_ID;
    ParamRecord userData;
    int i;
    if (hUserDataEntry == INVALID_ID ||
        zvCompGetParam(hUserDataEntry, pidListHandle, NULL, 0, &userData, 1, FAKE_FULL_ACCESS) != 0 ||
        addList(userData.value.hObj, "Entries", &hEntries) == INVALID_ID)
        return;
    for (i = 0; i < 3; ++i) {
        char name[FAKE_TEXT_SIZE];
        HOBJ hEntry = INVALID_ID;
        snprintf(name, sizeof(name), "Entry%d", i);
        if (addList(hEntries, name, &hEntry) != INVALID_ID)
            addStringProperty(hEntry, "Name", name);
    }
}

/* A string property of a device unless the OMIT knob names it. */
static void addDeviceText(HOBJ hList, const char* name, const char* value)
{
    if (!isOmitted(name))
        addStringProperty(hList, name, value);
}

/* hDevList is the device list's entry in its owner; devices go into the list behind it. */
static void addDevice(HOBJ hDevList, int index, char fields[FAKE_FIELD_COUNT][FAKE_TEXT_SIZE])
{
    char name[FAKE_TEXT_SIZE];
    const char* tag = getenv("ZV_FAKE_DEVICE_TAG");
    const char* driverLib = knob("DRIVER_LIB");
    HOBJ hList = INVALID_ID;
    ParamRecord devices;
    if (zvCompGetParam(hDevList, pidListHandle, NULL, 0, &devices, 1, FAKE_FULL_ACCESS) != 0)
        return;
    snprintf(name, sizeof(name), "%s_%d%s", FAKE_BASE_NAME, index, tag != NULL ? tag : "");
    if (addList(devices.value.hObj, name, &hList) == INVALID_ID)
        return;
    addDeviceText(hList, "DriverLib", driverLib != NULL ? driverLib : FAKE_BASE_NAME);
    addDeviceText(hList, "Serial", fields[0]);
    addDeviceText(hList, "Family", fields[1]);
    addDeviceText(hList, "Product", fields[2]);
#ifndef FAKE_WITHOUT_FIRMWARE_VERSION
    addIntProperty(hList, "FirmwareVersion", 100 + index);
#endif
    addIntProperty(hList, "DeviceID", atoi(fields[3]));
    addMethod(hList, FAKE_FIRST_DEVICE_METHOD);
    addMethod(hList, FAKE_FIRST_DEVICE_METHOD + 1);
    if (!isOmitted("UserData"))
        addUserData(hList);
    if (fields[4][0] != '\0' || fields[5][0] != '\0') {
        HOBJ hInfo = INVALID_ID;
        if (addList(hList, "Info", &hInfo) != INVALID_ID) {
            if (fields[4][0] != '\0')
                addStringProperty(hInfo, "DeviceFamilyName", fields[4]);
            if (fields[5][0] != '\0')
                addStringProperty(hInfo, "DeviceModelName", fields[5]);
        }
    }
}

/* Every method: journals "Call <owner>/<method> <arguments>" and answers the METHOD_RESULTS knob. */
static int callMethod(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                      ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    char line[1024];
    size_t used = 0;
    size_t i;
    const char* name = "?";
    const char* result = NULL;
    ParamRecord ownerName;
    (void)hCall;
    if (userRecordCount > 0 && pUserRecords[0].value.intRep >= 0 &&
        (size_t)pUserRecords[0].value.intRep < FAKE_METHOD_COUNT)
        name = s_methodNames[pUserRecords[0].value.intRep];
    if (hOwner == INVALID_ID || zvCompGetParam(hOwner, pidName, NULL, 0, &ownerName, 1, FAKE_FULL_ACCESS) != 0 ||
        ownerName.value.pcRep == NULL)
        ownerName.value.pcRep = (char*)"?";
    used += (size_t)snprintf(line + used, sizeof(line) - used, "Call %s/%s", ownerName.value.pcRep, name);
    for (i = 0; i < callerRecordCount && used < sizeof(line); ++i) {
        const ParamRecord* pRecord = &pCallerRecords[i];
        if (pRecord->type == prtString)
            used += (size_t)snprintf(line + used, sizeof(line) - used, " '%s'",
                                     pRecord->value.pcRep != NULL ? pRecord->value.pcRep : "");
        else if (pRecord->type == prtHandle)
            used += (size_t)snprintf(line + used, sizeof(line) - used, " h%d", (int)pRecord->value.hObj);
        else
            used += (size_t)snprintf(line + used, sizeof(line) - used, " %d", (int)pRecord->value.intRep);
    }
    journal("%s", line);
    if (knob("CREATED_HANDLE") != NULL)
        for (i = 0; i < callerRecordCount; ++i)
            if (pCallerRecords[i].type == prtHandle)
                pCallerRecords[i].value.hObj = (HOBJ)strtoul(knob("CREATED_HANDLE"), NULL, 0);
    return findKeyed(knob("METHOD_RESULTS"), name, &result) ? atoi(result) : 0;
}

static void addMethod(HOBJ hList, int index)
{
    HOBJ hEntry = FAKE_APPEND;
    ParamRecord user;
    if (isOmitted(s_methodNames[index]))
        return;
    user.type = prtInt;
    user.value.int64Rep = 0;
    user.value.intRep = index;
    zvPropListRegisterMethod(hList, s_methodNames[index], callMethod, &user, 1, cfReadAccess, &hEntry,
                             FAKE_FULL_ACCESS);
}

/* The new list's entry, INVALID_ID when it could not be added. */
static HOBJ addMethods(HOBJ hOwnerList, const char* name, int first, int count)
{
    HOBJ hList = INVALID_ID;
    int i;
    const HOBJ hEntry = addList(hOwnerList, name, &hList);
    if (hEntry == INVALID_ID)
        return INVALID_ID;
    for (i = first; i < first + count; ++i)
        addMethod(hList, i);
    return hEntry;
}

static void buildInterface(HOBJ hInterface)
{
    HOBJ hList = INVALID_ID;
    addMethods(hInterface, "Methods", 0, FAKE_DRIVER_METHOD_COUNT);
    if (!isOmitted("ImagingSubsystem") && addList(hInterface, "ImagingSubsystem", &hList) != INVALID_ID) {
        HOBJ hSettings = INVALID_ID;
        HOBJ hBase = INVALID_ID;
        addList(hList, "Requests", NULL);
        if (addList(hList, "Setting", &hSettings) != INVALID_ID) {
            if (addList(hSettings, "Base", &hBase) != INVALID_ID)
                addList(hBase, "Camera", NULL);
            addList(hSettings, "Mine", NULL);
        }
        if (addList(hList, "ImageRequestCtrl", &hSettings) != INVALID_ID)
            addList(hSettings, "Base", NULL);
    }
    if (!isOmitted("IOSubSystem") && addList(hInterface, "IOSubSystem", &hList) != INVALID_ID) {
        HOBJ hController = INVALID_ID;
        addMethod(hList, FAKE_UPDATE_METHOD);
        if (addList(hList, "HardwareRealTimeController", &hController) != INVALID_ID) {
            const char* programs = knob("RTC_PROGRAMS");
            char names[FAKE_FIELD_COUNT][FAKE_TEXT_SIZE];
            const int count =
                splitFields(programs != NULL ? programs : "Program0,Program1", ',', names, FAKE_FIELD_COUNT);
            int i;
            for (i = 0; i < count; ++i)
                addMethods(hController, names[i], FAKE_FIRST_PROGRAM_METHOD, 2);
        }
    }
    if (!isOmitted("DeviceSpecificData"))
        addList(hInterface, "DeviceSpecificData", NULL);
    if (!isOmitted("CameraDescriptions") && addList(hInterface, "CameraDescriptions", &hList) != INVALID_ID) {
        addMethods(hList, "Standard", FAKE_FIRST_DESCRIPTION_METHOD, 3);
        addMethods(hList, "Custom", FAKE_FIRST_DESCRIPTION_METHOD, 3);
    }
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

/* The state of the device mutex of the interface list hDrv ("<entry>_Interface"): its lock file "<entry>_Mutex_l" in
 * the lock directory ("<root>/zv", the root "/tmp" unless ZV_TEST_LOCK_DIRECTORY_ROOT names one) is exclusively
 * locked while the mutex is held. */
static const char* deviceMutexState(HOBJ hDrv)
{
    static const char suffix[] = "_Interface";
    const char* root = getenv("ZV_TEST_LOCK_DIRECTORY_ROOT");
    char path[FAKE_TEXT_SIZE * 4];
    const char* state = "none";
    ParamRecord name;
    size_t length;
    int fd;
    if (zvCompGetParam(hDrv, pidName, NULL, 0, &name, 1, FAKE_FULL_ACCESS) != 0 || name.value.pcRep == NULL)
        return "?";
    length = strlen(name.value.pcRep);
    if (length < sizeof(suffix) - 1)
        return "?";
    if (root == NULL || root[0] != '/')
        root = "/tmp";
    snprintf(path, sizeof(path), "%s/zv/%.*s_Mutex_l", root, (int)(length - (sizeof(suffix) - 1)), name.value.pcRep);
    fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        state = flock(fd, LOCK_EX | LOCK_NB) == 0 ? "free" : "held";
        close(fd);
    }
    return state;
}

FAKE_EXPORT int DriverClose(HOBJ hDrv)
{
    journal("DriverClose %u", (unsigned)hDrv);
    journal("DriverCloseMutex %s", deviceMutexState(hDrv));
    zvPropListRemoveComp(hDrv, FAKE_FULL_ACCESS);
    return 0;
}

FAKE_EXPORT int DriverEnum(HOBJ hDevList)
{
    char fields[FAKE_FIELD_COUNT][FAKE_TEXT_SIZE];
    journal("DriverEnum %u", (unsigned)hDevList);
    while (describeDevice(s_addedDeviceCount, fields)) {
        addDevice(hDevList, s_addedDeviceCount, fields);
        ++s_addedDeviceCount;
    }
    return s_addedDeviceCount;
}

FAKE_EXPORT int DriverEnumClose(void)
{
    journal("DriverEnumClose");
    s_addedDeviceCount = 0;
    return 0;
}

FAKE_EXPORT int DriverInit(HOBJ hDev, int32_t* pHDrv)
{
    const char* result = knob("INIT_RESULT");
    char name[FAKE_TEXT_SIZE];
    ParamRecord entryName;
    HOBJ hInterface = INVALID_ID;
    HOBJ hEntry;
    journal("DriverInit %u", (unsigned)hDev);
    if (result != NULL && atoi(result) != 0)
        return atoi(result);
    if (zvCompGetParam(hDev, pidName, NULL, 0, &entryName, 1, FAKE_FULL_ACCESS) != 0)
        return -2122;
    snprintf(name, sizeof(name), "%s_Interface", entryName.value.pcRep);
    hEntry = addList(FAKE_ROOT_LIST, name, &hInterface);
    if (hEntry == INVALID_ID)
        return -2122;
    buildInterface(hInterface);
    *pHDrv = (int32_t)hEntry;
    return 0;
}

#ifndef FAKE_WITHOUT_GET_PARAM
FAKE_EXPORT int DriverGetParam(HOBJ handle, int32_t paramID, const ParamRecord* pIn, size_t inCount, ParamRecord* pOut,
                               size_t outCount);

FAKE_EXPORT int DriverGetParam(HOBJ handle, int32_t paramID, const ParamRecord* pIn, size_t inCount, ParamRecord* pOut,
                               size_t outCount)
{
    char key[16];
    const char* answer = NULL;
    int result = FAKE_GET_PARAM_RESULT;
    int value = FAKE_GET_PARAM_VALUE;
    if (inCount > 0 && pIn != NULL)
        journal("DriverGetParam %d %d {%d, %u}", (int)handle, (int)paramID, (int)pIn[0].type,
                (unsigned)pIn[0].value.hObj);
    else
        journal("DriverGetParam %d %d", (int)handle, (int)paramID);
    snprintf(key, sizeof(key), "%d", (int)paramID);
    if (findKeyed(knob("GET_PARAM"), key, &answer)) {
        const char* colon = strchr(answer, ':');
        result = atoi(answer);
        value = colon != NULL ? atoi(colon + 1) : 0;
    }
    if (pOut != NULL && outCount > 0) {
        pOut[0].type = prtInt;
        pOut[0].value.int64Rep = 0;
        pOut[0].value.intRep = value;
    }
    return result;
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

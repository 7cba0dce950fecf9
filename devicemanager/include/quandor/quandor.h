#pragma once

/* The C interface of libquandor, the device manager. Plain C.
 *
 * Every function that returns an int returns 0 on success or a negative error code: a TDMR_ERROR (-2100 to -2199)
 * or a property-tree code (-2000 to -2099). A failure stores code and text as the calling thread's last error,
 * which DMR_GetLastError reads; a successful call leaves the last error alone. Out arguments are written only on
 * success. */

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define QUANDOR_API __attribute__((visibility("default")))
#else
#define QUANDOR_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Error codes of the device manager (DMR_) and of the drivers (DEV_). */
typedef enum TDMR_ERROR
{
    DMR_NO_ERROR = 0,
    DMR_DEV_NOT_FOUND = -2100,
    DMR_INIT_FAILED = -2101,
    DMR_DRV_ALREADY_IN_USE = -2102,
    DMR_DEV_CANNOT_OPEN = -2103,
    DMR_NOT_INITIALIZED = -2104,
    DMR_DRV_CANNOT_OPEN = -2105,
    DMR_DEV_REQUEST_QUEUE_EMPTY = -2106,
    DMR_DEV_REQUEST_CREATION_FAILED = -2107,
    DMR_INVALID_PARAMETER = -2108,
    DMR_EXPORTED_SYMBOL_NOT_FOUND = -2109,
    DEV_UNKNOWN_ERROR = -2110,
    DEV_HANDLE_INVALID = -2111,
    DEV_INPUT_PARAM_INVALID = -2112,
    DEV_WRONG_INPUT_PARAM_COUNT = -2113,
    DEV_CREATE_SETTING_FAILED = -2114,
    DEV_REQUEST_CANT_BE_UNLOCKED = -2115,
    DEV_INVALID_REQUEST_NUMBER = -2116,
    DEV_LOCKED_REQUEST_IN_QUEUE = -2117,
    DEV_NO_FREE_REQUEST_AVAILABLE = -2118,
    DEV_WAIT_FOR_REQUEST_FAILED = -2119,
    DEV_UNSUPPORTED_PARAMETER = -2120,
    DEV_INVALID_RTC_NUMBER = -2121,
    DMR_INTERNAL_ERROR = -2122,
    DMR_INPUT_BUFFER_TOO_SMALL = -2123,
    DEV_INTERNAL_ERROR = -2124,
    DMR_LIBRARY_NOT_FOUND = -2125,
    DMR_FUNCTION_NOT_IMPLEMENTED = -2126,
    DMR_FEATURE_NOT_AVAILABLE = -2127,
    DMR_EXECUTION_PROHIBITED = -2128,
    DMR_FILE_NOT_FOUND = -2129,
    DEV_SENSOR_TYPE_ERROR = -2131,
    DMR_CAMERA_DESCRIPTION_INVALID = -2132,
    DMR_NEWER_LIBRARY_REQUIRED = -2133,
    DMR_TIMEOUT = -2134,
    DMR_WAIT_ABANDONED = -2135,
    DMR_EXECUTION_FAILED = -2136,
    DEV_REQUEST_ALREADY_IN_USE = -2137,
    DEV_REQUEST_BUFFER_INVALID = -2138,
    DEV_REQUEST_BUFFER_MISALIGNED = -2139,
    DEV_ACCESS_DENIED = -2140,
    DMR_PRELOAD_CHECK_FAILED = -2141,
    DMR_CAMERA_DESCRIPTION_INVALID_PARAMETER = -2142,
    DMR_FILE_ACCESS_ERROR = -2143,
    DMR_INVALID_QUEUE_SELECTION = -2144,
    DMR_ACQUISITION_ENGINE_BUSY = -2145,
    DMR_BUSY = -2146,
    DMR_OUT_OF_MEMORY = -2147,
    DMR_LAST_ASSIGNED_ERROR_CODE = -2148,
    DMR_LAST_VALID_ERROR_CODE = -2199
} TDMR_ERROR;

/* ---- Initialisation and shut-down ---- */

/* Loads the driver plug-ins and lets them enumerate their devices on the first call; every call that returns 0
 * stores the handle of the "Devices" list in *pHDevList and must be matched by one DMR_Close. Results: 0,
 * DMR_INVALID_PARAMETER, DMR_INIT_FAILED (nothing stays initialised). */
QUANDOR_API int DMR_Init(int32_t* pHDevList);
/* Drops one initialisation reference; the last one closes open devices, unloads the plug-ins and removes the
 * lists. Results: 0, DMR_NOT_INITIALIZED. */
QUANDOR_API int DMR_Close(void);

/* ---- The device list ---- */

/* Device handles are the entries of the "Devices" list; driver handles the interface lists of open devices. Every
 * device function brings the device manager's view of the list up to date first. Results besides those named:
 * DMR_NOT_INITIALIZED before DMR_Init, DMR_INVALID_PARAMETER for a null pointer, DMR_DEV_NOT_FOUND for a device
 * handle that names no usable device. */

/* The number of entries of the "Devices" list; *pDevCnt is 0 after any failure past the pointer test. Results: 0,
 * DMR_INTERNAL_ERROR. */
QUANDOR_API int DMR_GetDeviceCount(uint32_t* pDevCnt);
/* Lets every plug-in that takes part enumerate its devices again and rebuilds the per-driver "Devices" lists. Both
 * arguments must be 0 (DEV_INPUT_PARAM_INVALID). Results: 0, DMR_INTERNAL_ERROR. */
QUANDOR_API int DMR_UpdateDeviceList(int32_t reserved, int32_t reserved2);

/* Search mode: the low byte selects the property compared with pSearchString (1 "Serial", 2 "Family" or else
 * "DeviceFamilyName", 3 "Product" or else "DeviceModelName"); DMR_SEARCH_BY_DEVICE_ID adds the device-ID test. */
#define DMR_SEARCH_BY_SERIAL 1
#define DMR_SEARCH_BY_FAMILY 2
#define DMR_SEARCH_BY_PRODUCT 3
#define DMR_SEARCH_BY_DEVICE_ID 0x8000

/* Finds a device: in "Devices" order the devNr-th device (from 0) whose property matches pSearchString, where the
 * wildcard character stands for one character and a pattern ending in it also for any rest ("AB*"); with
 * DMR_SEARCH_BY_DEVICE_ID the first matching device whose "DeviceID" is devNr. *pHDev is -1 unless found.
 * Results: 0, DMR_DEV_NOT_FOUND, DEV_INPUT_PARAM_INVALID (search mode), DMR_INTERNAL_ERROR. */
QUANDOR_API int DMR_GetDevice(int32_t* pHDev, int32_t searchMode, const char* pSearchString, uint32_t devNr,
                              char wildcard);
/* As DMR_GetDevice, with the device ID compared as text with pDeviceID (needed with DMR_SEARCH_BY_DEVICE_ID); without
 * that flag the first matching device. */
QUANDOR_API int DMR_GetDeviceWithStringID(int32_t* pHDev, int32_t searchMode, const char* pSearchString,
                                          const char* pDeviceID, char wildcard);

/* Info types of DMR_GetDeviceInfoEx. */
#define DMR_DEVICE_INFO_RECORD 0
#define DMR_DEVICE_INFO_IN_USE 1
#define DMR_DEVICE_INFO_DRIVER_LIST 2
#define DMR_DEVICE_INFO_RECORD_SIZE 200

/* *pInfoSize: in the size of pInfo, out the size of the information. Type 0: the 200-byte record (serial, family,
 * product: char[38] each; firmware version, device ID: int32; family name, model name: char[38] each; 2 zero
 * bytes), as much as fits, bytes beyond 200 zeroed; type 1: int32 1 when another process uses the device; type 2:
 * int32 handle of the device's driver list in "Drivers". A null pInfo only asks for the size. Results: 0,
 * DMR_INPUT_BUFFER_TOO_SMALL (types 1 and 2 below 4 bytes), -2029 for another type. */
QUANDOR_API int DMR_GetDeviceInfoEx(int32_t hDev, int32_t infoType, void* pInfo, size_t* pInfoSize);
/* The device's driver handle, -1 while it is closed. Result: 0. */
QUANDOR_API int DMR_GetDriverHandle(int32_t hDev, int32_t* pHDrv);

/* ---- Opening and closing devices ---- */

/* Opens the device through its plug-in and stores the driver handle in *pHDrv. Unless the plug-in guards its
 * devices itself, the device stays reserved for this process until it is closed. Results: 0,
 * DMR_DRV_ALREADY_IN_USE (another process holds it), DMR_DRV_CANNOT_OPEN or the plug-in's device-manager code,
 * DMR_INTERNAL_ERROR. */
QUANDOR_API int DMR_OpenDevice(int32_t hDev, int32_t* pHDrv);
/* Closes the device hDev opened under hDrv. Results: 0, DMR_DEV_NOT_FOUND (hDrv is not an open driver handle of
 * hDev; nothing is closed). */
QUANDOR_API int DMR_CloseDevice(int32_t hDrv, int32_t hDev);

/* ---- Error names, versions and the last error ---- */

/* The name of a TDMR_ERROR, else the property tree's text for the code. Static text; never fails. */
QUANDOR_API const char* DMR_ErrorCodeToString(int errorCode);
/* query 0: this library's version; 1: the property tree's version as found by the first DMR_Init ("" before,
 * "LIBRARY-NOT-FOUND" when unreadable); anything else "UNKNOWN QUERY(<query>)" in a buffer of the calling thread
 * that its next such call overwrites. */
QUANDOR_API const char* DMR_GetVersion(int query);
/* The calling thread's last error, with the size handshake of the property tree's last-error read. */
QUANDOR_API int DMR_GetLastError(int32_t* pErrorCode, char* pErrorText, size_t* pErrorTextSize);

/* This library's version text, "<major>.<minor>.<sub-minor>.<build>". */
QUANDOR_API const char* GetVersion(void);

#ifdef __cplusplus
}
#endif

#pragma once

/* The six entry points a driver plug-in of libquandor exports with C linkage, and the parameter IDs the device
 * manager passes. Plain C. Records are the property tree's ParamRecord; handles travel as prtHandle. */

#include "proptree/kelvaneTypes.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* DriverSetParam: the driver's own list in "Drivers", passed once right after the plug-in was loaded. */
#define QUANDOR_DRIVER_PARAM_DRIVER_LIST 2
/* DriverGetParam with handle -1: 0 (result only) takes part in DMR_UpdateDeviceList; 3 guards its devices
 * against other processes itself; 4 asks whether a device is in use by another process. */
#define QUANDOR_DRIVER_PARAM_UPDATE_DEVICE_LIST 0
#define QUANDOR_DRIVER_PARAM_GUARDS_DEVICES 3
#define QUANDOR_DRIVER_PARAM_DEVICE_IN_USE 4

typedef int (*TDriverClose)(HOBJ hDrv);
typedef int (*TDriverEnum)(HOBJ hDevList);
typedef int (*TDriverEnumClose)(void);
typedef int (*TDriverInit)(HOBJ hDev, int32_t* pHDrv);
typedef int (*TDriverGetParam)(HOBJ handle, int32_t paramID, const ParamRecord* pIn, size_t inCount, ParamRecord* pOut,
                               size_t outCount);
typedef int (*TDriverSetParam)(HOBJ handle, int32_t paramID, const ParamRecord* pRecords, size_t recordCount);

#ifdef __cplusplus
}
#endif

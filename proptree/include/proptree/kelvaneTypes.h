#pragma once

/* Types shared by the property tree's C interface and every library that calls it. Plain C. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Component handle: list ID in bits 16-31, entry index in bits 0-15. Index 0xFFFF addresses the list itself. */
typedef uint32_t HOBJ;

/* No component. */
#define INVALID_ID ((HOBJ)0xFFFFFFFFu)

/* Component type codes. Bit 0x10000 marks the property family; its low bits are the value type. */
typedef enum TComponentType
{
    ctProp = 0x10000,
    ctPropInt = 0x10001,
    ctPropFloat = 0x10002,
    ctPropPtr = 0x10003,
    ctPropString = 0x10004,
    ctPropInt64 = 0x10005,
    ctList = 0x20000,
    ctMeth = 0x40000
} TComponentType;

/* Component flags (32-bit set). */
typedef enum TComponentFlag
{
    cfUndefined = 0x0,
    cfReadAccess = 0x1,
    cfWriteAccess = 0x2,
    cfFixedSize = 0x4,
    cfInvisible = 0x10,
    cfAllowValueCombinations = 0x20,
    cfShouldBeDisplayedAsList = 0x40,
    cfDisallowSerialize = 0x80,
    cfAlwaysForceClone = 0x100,
    cfNotAvailable = 0x200,
    cfNotImplemented = 0x400,
    cfContainsBinaryData = 0x800,
    cfShouldBeDisplayedAsEnumeration = 0x1000,
    cfAlwaysForceUpdate = 0x2000
} TComponentFlag;

/* Flags kept per list entry rather than in the component's shared data. */
#define KELVANE_ENTRY_FLAG_MASK 0x1450u
/* Flags that may be changed after a component was created. */
#define KELVANE_MODIFIABLE_FLAG_MASK 0x15d3u

/* A smaller value is more visible. */
typedef enum TComponentVisibility
{
    cvBeginner = 0,
    cvExpert = 1,
    cvGuru = 2,
    cvInvisible = 3
} TComponentVisibility;

/* How a value is meant to be presented. */
typedef enum TComponentRepresentation
{
    crUndefined = 0,
    crLinear = 1,
    crLogarithmic = 2,
    crBoolean = 3,
    crPureNumber = 4,
    crHexNumber = 5,
    crIPv4Address = 6,
    crMACAddress = 7,
    crFileName = 8,
    crDirectoryName = 9
} TComponentRepresentation;

/* Type filter of list searches and counts; 0 accepts every component type. */
typedef enum TSearchMode
{
    smIgnoreLists = 0x2,
    smIgnoreMethods = 0x4,
    smIgnoreProperties = 0x8
} TSearchMode;

/* Callback types; a component holds at most one callback of each type. */
typedef enum TCallbackType
{
    ctChanged = 0,      /* after a change of any component */
    ctPropRead = 1,     /* properties only: before values are read */
    ctPropWrite = 2,    /* properties only: before values are written */
    ctUpdateRequest = 3 /* when an invalidated component is accessed again */
} TCallbackType;

/* Which member of ParamRecord.value is meant. */
typedef enum TParamRecordType
{
    prtInt = 1,            /* intRep */
    prtDouble = 2,         /* doubleRep */
    prtPointer = 3,        /* ptrRep */
    prtString = 4,         /* pcRep: a zero-terminated text, or the caller's buffer */
    prtUInt = 5,           /* uintRep: counts, sizes, indexes, truth values 0/1 */
    prtHandle = 6,         /* hObj; INVALID_ID means none */
    prtComponentType = 7,  /* uintRep: a TComponentType */
    prtFlags = 8,          /* uintRep: a TComponentFlag set */
    prtUserData = 9,       /* int64Rep: the component's own 64-bit user data word */
    prtInt64 = 10,         /* int64Rep */
    prtVisibility = 11,    /* uintRep: a TComponentVisibility */
    prtRepresentation = 12 /* uintRep: a TComponentRepresentation */
} TParamRecordType;

/* One loosely typed value crossing the C interface. Arrays of records travel as pointer and size_t count. */
typedef struct ParamRecord
{
    TParamRecordType type;
    union {
        int32_t intRep;
        uint32_t uintRep;
        int64_t int64Rep;
        double doubleRep;
        void* ptrRep;
        char* pcRep;
        HOBJ hObj;
    } value;
} ParamRecord;

#ifdef __cplusplus
}
#endif

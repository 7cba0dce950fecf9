#pragma once

/* Component, callback, list, value and method functions of the property tree. Plain C.
 *
 * Every function returns 0 on success or a negative error code (-2000 to -2099) whose code and text become the
 * calling thread's last error; out arguments are written only on success. The trailing int is the access
 * selector: non-zero gives full access (drivers), 0 the user rights (applications); reading functions ignore
 * it. Texts handed out point into the library's own storage and stay valid until that attribute changes; copy
 * them while holding zvLockCompAccess. */

#include "kelvane/kelvane.h"
#include "proptree/kelvaneTypes.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One 8-byte value slot; a 32-bit integer lives in the low four bytes. */
typedef union ZvValSlot {
    int32_t intVal;
    int64_t int64Val;
    double doubleVal;
    void* ptrVal;
    const char* textVal;
    uint64_t raw;
} ZvValSlot;

/* The value view the value functions read and fill: value type (1 int32, 2 double, 3 pointer, 4 text,
 * 5 int64), number of slots and the caller's slot array. */
typedef struct ZvValBufferView
{
    int32_t type;
    uint64_t count;
    ZvValSlot* pVals;
} ZvValBufferView;

/* Function behind a method and behind callbacks of types 1 to 3: the calling handle, the owner list's entry
 * handle (INVALID_ID when unknown), the user records and the caller's records. Runs without the component
 * access lock. */
typedef int (*ZvMethodFunction)(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                ParamRecord* pCallerRecords, size_t callerRecordCount);
/* Function of a changed callback: the changed component and the value of the first user record. */
typedef void (*ZvComponentChangedFunction)(HOBJ hObj, void* pUserData);

/* Component parameter IDs of zvCompGetParam / zvCompSetParam. */
typedef enum TComponentParamID
{
    pidListHandle = 1,
    pidFirstDerivedList = 2,
    pidParentList = 3,
    pidBaseList = 4,
    pidNextDerivedList = 5,
    pidValueCount = 6,
    pidDictSize = 7,
    pidEntryByName = 8,
    pidExists = 9,
    pidIsInherited = 10,
    pidName = 11,
    pidEntryCount = 12,
    pidNextSibling = 13,
    pidFirstSibling = 14,
    pidChangeCounter = 15,
    pidLimitDefined = 17,
    pidIsDefault = 18,
    pidListByPath = 19,
    pidFlags = 20,
    pidType = 21,
    pidHasEntry = 22,
    pidOrigin = 23,
    pidDocString = 24,
    pidContentDescriptor = 25,
    pidChangeHandlerSuppressed = 26,
    pidCompareValues = 27,
    pidParamList = 28,
    pidUserData = 29,
    pidFormatString = 30,
    pidTypeDescriptor = 31,
    pidDictEntry = 32,
    pidAttrChangeCounter = 33,
    pidFirstChild = 34,
    pidBinaryDataSize = 36,
    pidFirstFreeIndex = 37,
    pidTypeText = 38,
    pidFlagsText = 39,
    pidDefaultValueCount = 40,
    pidMaxValueCount = 41,
    pidSharedUserData = 42,
    pidLastSibling = 43,
    pidElementCount = 44,
    pidVisibility = 45,
    pidVisibilityText = 46,
    pidVisibilityValueText = 47,
    pidDisplayName = 48,
    pidMaxBinaryDataSize = 49,
    pidInvalidate = 50,
    pidCallbacksSuppressed = 51,
    pidRepresentation = 52,
    pidRepresentationText = 53,
    pidRepresentationValueText = 54
} TComponentParamID;

/* Component parameters. The caller supplies one output record (two for pidDictEntry); the text-into-buffer IDs
 * take the buffer in pOut[0].value.pcRep and its size in bytes in pIn[0]. */
KELVANE_API int zvCompGetParam(HOBJ hObj, int32_t paramID, const ParamRecord* pIn, size_t inCount, ParamRecord* pOut,
                               size_t outCount, int accessSelector);
/* pidUserData and pidSharedUserData need full access. */
KELVANE_API int zvCompSetParam(HOBJ hObj, int32_t paramID, const ParamRecord* pIn, size_t inCount, int accessSelector);

/* Callbacks and feature selection. A callback handle carries the slot in bits 0-15 and the type in bits
 * 16-31. */
KELVANE_API int zvCompRegisterCallback(HOBJ hObj, HOBJ hMethod, int32_t callbackType, int accessSelector);
KELVANE_API int zvCompRestoreDefault(HOBJ hObj, int accessSelector);
/* callbackType 1 (read), 2 (write) or 3 (update request); the user records are copied. */
KELVANE_API int zvCompCreateCallback(int32_t callbackType, ZvMethodFunction pFunction, const ParamRecord* pUserParams,
                                     size_t userParamCount, uint64_t* pCallbackHandle, int accessSelector);
KELVANE_API int zvCompCreateFeatureChangedCallback(ZvComponentChangedFunction pFunction, const ParamRecord* pUserParams,
                                                   size_t userParamCount, uint64_t* pCallbackHandle,
                                                   int accessSelector);
KELVANE_API int zvCompDeleteCallback(uint64_t callbackHandle, int accessSelector);
KELVANE_API int zvCompAttachCallback(HOBJ hObj, uint64_t callbackHandle, int accessSelector);
KELVANE_API int zvCompDetachCallback(HOBJ hObj, uint64_t callbackHandle, int accessSelector);
/* hObj selects hSelected; both need full access. */
KELVANE_API int zvCompAddSelectedFeature(HOBJ hObj, HOBJ hSelected, int accessSelector);
/* hSelecting selects hObj. */
KELVANE_API int zvCompAddSelectingFeature(HOBJ hObj, HOBJ hSelecting, int accessSelector);
/* *pFeatureCount: in the capacity of pFeatures, out the number of features; a null pFeatures asks for the
 * number. Features from position index on are written from pFeatures[0]. */
KELVANE_API int zvCompGetSelectedFeatures(HOBJ hObj, int32_t index, HOBJ* pFeatures, size_t* pFeatureCount,
                                          int accessSelector);
KELVANE_API int zvCompGetSelectingFeatures(HOBJ hObj, int32_t index, HOBJ* pFeatures, size_t* pFeatureCount,
                                           int accessSelector);

/* Lists. Any handle into a list designates that list, except for zvPropListFindComp and zvPropListMoveEntries,
 * which take a list as an entry of its owner. Registration indexes: 0xFFFF appends, 0xFFFE takes the first free
 * entry. */
KELVANE_API int zvPropListCreate(HOBJ* phList, const char* pName, unsigned int entryCount, uint32_t flags,
                                 int accessSelector);
KELVANE_API int zvPropListDelete(HOBJ hList, int accessSelector);
KELVANE_API int zvPropListClone(HOBJ* phNewList, HOBJ hSource, const char* pNewName, int accessSelector);
KELVANE_API int zvPropListDerive(HOBJ* phNewList, HOBJ hBase, const char* pNewName, int accessSelector);
KELVANE_API int zvPropListRemoveComp(HOBJ hObj, int accessSelector);
/* *phFound becomes INVALID_ID when the name is not found; maxDepth -1 searches the whole sub-tree. */
KELVANE_API int zvPropListFindComp(HOBJ* phFound, HOBJ hList, const char* pName, int searchMode, int maxDepth,
                                   int accessSelector);
KELVANE_API int zvPropListMoveEntries(HOBJ hSource, HOBJ hDestination, uint32_t firstIndex, uint32_t lastIndex,
                                      uint32_t destinationIndex, int mode);
KELVANE_API int zvPropListRegisterList(HOBJ hOwner, HOBJ hList, HOBJ* phEntry, int accessSelector);
/* pFullName: name, '@' and the signature of letters from "fiIpsv", the result first. */
KELVANE_API int zvPropListRegisterMethod(HOBJ hOwner, const char* pFullName, ZvMethodFunction pFunction,
                                         const ParamRecord* pUserParams, size_t userParamCount, uint32_t flags,
                                         HOBJ* phEntry, int accessSelector);
KELVANE_API int zvPropListRegisterProp(HOBJ hOwner, const char* pName, int valueType, unsigned int valueCount,
                                       uint32_t flags, const char* pFormat, HOBJ* phEntry, int accessSelector);
/* *pResult: the user data words of the changed properties, ORed. */
KELVANE_API int zvPropListUpdateWithList(HOBJ hTarget, HOBJ hSource, uint64_t* pResult);
/* 1 when the handle's list exists, else 0; not an error code. */
KELVANE_API int zvIsPropListValid(HOBJ hList, int accessSelector);

/* Property values. Negative value indexes address the limit constants (-1 max, -2 min, -3 step, -4 default,
 * -5 largest binary block). */
KELVANE_API int zvPropGetVal(HOBJ hProp, ZvValBufferView* pValues, int index, int accessSelector);
/* mode 1 writes values, mode 2 binary blocks (text properties with their sizes in pSizes). A non-zero result of
 * the change handler is returned; the value is stored by then. */
KELVANE_API int zvPropSetVal(HOBJ hProp, const ZvValBufferView* pValues, int index, int mode, const ParamRecord* pSizes,
                             size_t sizeCount, int accessSelector);
/* 0 when the values could be written, -2012 when the dictionary does not allow them. Stores nothing. */
KELVANE_API int zvPropValidateVal(HOBJ hProp, const ZvValBufferView* pValues, int index, int mode,
                                  const ParamRecord* pSizes, size_t sizeCount, int accessSelector);
KELVANE_API int zvPropRemoveVal(HOBJ hProp, int index, int accessSelector);
/* *pSize receives the needed size (length + 1); a null buffer asks for it. */
KELVANE_API int zvPropGetValAsStringEx(HOBJ hProp, const char* pFormat, char* pBuffer, size_t* pSize, int index,
                                       int accessSelector);
KELVANE_API int zvPropGetValAsString(HOBJ hProp, const char* pFormat, char* pBuffer, size_t size, int index,
                                     int accessSelector);
KELVANE_API int zvPropGetValArrayAsStringEx(HOBJ hProp, const char* pFormat, const char* pDelimiter, char* pBuffer,
                                            size_t* pSize, int firstIndex, int lastIndex, int mode, int accessSelector);
KELVANE_API int zvPropGetValAsBinaryData(HOBJ hProp, void* pBuffer, uint32_t bufferSize, int index, int accessSelector);
/* *pBufferSize: in the buffer size, out the number of bytes copied (unchanged on failure). */
KELVANE_API int zvPropGetValAsBinaryDataEx(HOBJ hProp, void* pBuffer, uint32_t* pBufferSize, int index,
                                           int accessSelector);
/* Both views must hold as many slots as the dictionary has entries (component parameter 7). Name slots point
 * to the dictionary's own texts. */
KELVANE_API int zvPropGetTranslationTable(HOBJ hProp, ZvValBufferView* pNames, ZvValBufferView* pValues,
                                          int accessSelector);
/* value: a 32-bit integer in the low half, a 64-bit integer or the bit pattern of a double. */
KELVANE_API int zvPropRegisterTranslationEntry(HOBJ hProp, const char* pName, int64_t value, int accessSelector);
KELVANE_API int zvPropRemoveTranslationEntry(HOBJ hProp, const char* pName, int accessSelector);
KELVANE_API int zvPropRemoveTranslationTable(HOBJ hProp, int accessSelector);

/* Method calls. The records must match the method's signature in number and type (i and I: integer records,
 * f: prtDouble, p: prtPointer or prtString, s: prtString). *pResult receives the method's return value. */
KELVANE_API int zvMethCall(HOBJ hMethod, ParamRecord* pParams, size_t paramCount, int64_t* pResult, int accessSelector);
/* pParams: the parameters as text, separated by characters of pDelimiters (never ',', '.' or '_'); "_" is the
 * empty string. A null pParams calls only a method without parameters. */
KELVANE_API int zvMethCallS(HOBJ hMethod, const char* pParams, const char* pDelimiters, int64_t* pResult,
                            int accessSelector);

#ifdef __cplusplus
}
#endif

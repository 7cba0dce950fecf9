#pragma once

/* The C interface of libkelvane, the property tree. Plain C.
 *
 * Every function that returns a TKelvaneErrorCode returns 0 on success and, on failure, a negative code whose text
 * the calling thread reads with kelvaneGetLastError. Out arguments are written only on success. Texts go into
 * caller buffers with an in/out size that always receives the needed size (length plus one); a null buffer asks for
 * the size; a buffer that is too small fails with KELVANE_INPUT_BUFFER_TOO_SMALL.
 *
 * Besides the codes below a function may return KELVANE_OUT_OF_MEMORY or KELVANE_UNEXPECTED_FAILURE (no enumerator
 * name, kelvaneErrorCodeToString answers "UNKNOWN ERROR CODE") and the codes of other libraries' failures it passes
 * on; exceptions of the callback handle manager give -1. */

#include "proptree/kelvaneTypes.h"

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define KELVANE_API __attribute__((visibility("default")))
#else
#define KELVANE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Error codes of the property tree. */
typedef enum TKelvaneErrorCode
{
    KELVANE_NO_ERROR = 0,
    KELVANE_NOT_A_LIST = -2000,
    KELVANE_NOT_A_PROPERTY = -2001,
    KELVANE_NOT_A_METHOD = -2002,
    KELVANE_NO_READ_RIGHTS = -2003,
    KELVANE_NO_WRITE_RIGHTS = -2004,
    KELVANE_NO_MODIFY_SIZE_RIGHTS = -2005,
    KELVANE_INCOMPATIBLE_COMPONENTS = -2006,
    KELVANE_UNSUPPORTED_PARAMETER = -2008,
    KELVANE_SIZE_MISMATCH = -2009,
    KELVANE_IMPLEMENTATION_MISSING = -2010,
    KELVANE_ACCESSTOKEN_CREATION_FAILED = -2011,
    KELVANE_INVALID_PROP_VALUE = -2012,
    KELVANE_PROP_TRANSLATION_TABLE_CORRUPTED = -2013,
    KELVANE_PROP_VAL_ID_OUT_OF_BOUNDS = -2014,
    KELVANE_PROP_TRANSLATION_TABLE_NOT_DEFINED = -2015,
    KELVANE_INVALID_PROP_VALUE_TYPE = -2016,
    KELVANE_PROP_VAL_TOO_LARGE = -2017,
    KELVANE_PROP_VAL_TOO_SMALL = -2018,
    KELVANE_COMPONENT_NOT_FOUND = -2019,
    KELVANE_LIST_ID_INVALID = -2020,
    KELVANE_COMPONENT_ID_INVALID = -2021,
    KELVANE_LIST_ENTRY_OCCUPIED = -2022,
    KELVANE_COMPONENT_HAS_OWNER_ALREADY = -2023,
    KELVANE_COMPONENT_ALREADY_REGISTERED = -2024,
    KELVANE_LIST_CANT_ACCESS_DATA = -2025,
    KELVANE_METHOD_PTR_INVALID = -2026,
    KELVANE_METHOD_INVALID_PARAM_LIST = -2027,
    KELVANE_SWIG_ERROR = -2028,
    KELVANE_INVALID_INPUT_PARAMETER = -2029,
    KELVANE_COMPONENT_NO_CALLBACK_REGISTERED = -2030,
    KELVANE_INPUT_BUFFER_TOO_SMALL = -2031,
    KELVANE_WRONG_PARAM_COUNT = -2032,
    KELVANE_UNSUPPORTED_OPERATION = -2033,
    KELVANE_CANT_SERIALIZE_DATA = -2034,
    KELVANE_INVALID_FILE_CONTENT = -2035,
    KELVANE_CANT_ALLOCATE_LIST = -2036,
    KELVANE_CANT_REGISTER_COMPONENT = -2037,
    KELVANE_PROP_VALIDATION_FAILED = -2038,
    KELVANE_LAST_ASSIGNED_ERROR_CODE = -2039,
    KELVANE_LAST_VALID_ERROR_CODE = -2099
} TKelvaneErrorCode;

/* Codes of failures outside the property tree's own exceptions: memory exhausted, and anything else. */
#define KELVANE_OUT_OF_MEMORY (-2098)
#define KELVANE_UNEXPECTED_FAILURE (-2097)

/* Most the last-error text keeps, without its terminator. */
#define KELVANE_MAX_LAST_ERROR_TEXT_LENGTH 8191

/* ---- Frame, errors and library lifetime ---- */

/* Take and release the process-wide recursive component access lock (blocking); every function of this library
 * takes it too, so a series of calls between them is not interleaved with other threads. The system result of the
 * mutex operation, 0 on success. */
KELVANE_API int zvLockCompAccess(void);
KELVANE_API int zvUnlockCompAccess(void);

/* The library's named cross-process lock; the library never takes it itself. timeoutMs all bits set waits without
 * limit and gives 1 once held (0 on an error); 0 gives 2 and any other value 4, both without taking the lock. */
KELVANE_API int zvGlobalLock(uint64_t timeoutMs);
/* 1 on success, 0 when the calling thread does not hold the lock or releasing failed. */
KELVANE_API int zvGlobalUnlock(void);

/* The enumerator name of code, or "UNKNOWN ERROR CODE". Static text; never fails. */
KELVANE_API const char* kelvaneErrorCodeToString(int code);

/* The calling thread's last error. Writes the code, and the needed size (length plus one) into *pErrorTextSize;
 * copies the text when pErrorText is not null and the caller's size suffices, else fails with
 * KELVANE_INPUT_BUFFER_TOO_SMALL leaving the buffer untouched. Never changes the last error itself. */
KELVANE_API int kelvaneGetLastError(int32_t* pErrorCode, char* pErrorText, size_t* pErrorTextSize);
/* Sets the calling thread's last error code and, when pErrorText is not null, its text (at most
 * KELVANE_MAX_LAST_ERROR_TEXT_LENGTH characters kept). Returns 0. */
KELVANE_API int kelvaneSetLastError(int32_t errorCode, const char* pErrorText);

/* Add and drop a reference to the library's state; each returns the new count. The library holds one reference
 * from load to unload. Dropping the last reference destroys every list. Not thread-safe against each other or
 * against other calls. */
KELVANE_API unsigned int kelvaneLibInit(void);
KELVANE_API unsigned int kelvaneLibDone(void);

#ifdef __cplusplus
}
#endif

/* The object functions: component parameters, callbacks, lists, values and method calls. */
#include "kelvane/kelvaneObjects.h"
#include "kelvane/kelvaneSettings.h"

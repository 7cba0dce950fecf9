#pragma once

#include <cstdint>

namespace zv {

// Device-manager result codes that the driver core returns without an exception.
constexpr int32_t kDmrDevNotFound = -2100;             // DMR_DEV_NOT_FOUND
constexpr int32_t kDmrInvalidParameter = -2108;        // DMR_INVALID_PARAMETER
constexpr int32_t kDevHandleInvalid = -2111;           // DEV_HANDLE_INVALID
constexpr int32_t kDevInputParamInvalid = -2112;       // DEV_INPUT_PARAM_INVALID
constexpr int32_t kDevWrongInputParamCount = -2113;    // DEV_WRONG_INPUT_PARAM_COUNT
constexpr int32_t kDevRequestCantBeUnlocked = -2115;   // DEV_REQUEST_CANT_BE_UNLOCKED
constexpr int32_t kDevInvalidRequestNumber = -2116;    // DEV_INVALID_REQUEST_NUMBER
constexpr int32_t kDevNoFreeRequestAvailable = -2118;  // DEV_NO_FREE_REQUEST_AVAILABLE
constexpr int32_t kDevWaitForRequestFailed = -2119;    // DEV_WAIT_FOR_REQUEST_FAILED
constexpr int32_t kDevUnsupportedParameter = -2120;    // DEV_UNSUPPORTED_PARAMETER
constexpr int32_t kDmrInternalError = -2122;           // DMR_INTERNAL_ERROR
constexpr int32_t kDmrInputBufferTooSmall = -2123;     // DMR_INPUT_BUFFER_TOO_SMALL
constexpr int32_t kDevInternalError = -2124;           // DEV_INTERNAL_ERROR
constexpr int32_t kDmrFunctionNotImplemented = -2126;  // DMR_FUNCTION_NOT_IMPLEMENTED
constexpr int32_t kDmrFeatureNotAvailable = -2127;     // DMR_FEATURE_NOT_AVAILABLE
constexpr int32_t kDmrExecutionProhibited = -2128;     // DMR_EXECUTION_PROHIBITED
constexpr int32_t kDmrFileNotFound = -2129;            // DMR_FILE_NOT_FOUND
constexpr int32_t kDmrNewerLibraryRequired = -2133;    // DMR_NEWER_LIBRARY_REQUIRED
constexpr int32_t kDmrTimeout = -2134;                 // DMR_TIMEOUT
constexpr int32_t kDmrWaitAbandoned = -2135;           // DMR_WAIT_ABANDONED
constexpr int32_t kDmrExecutionFailed = -2136;         // DMR_EXECUTION_FAILED
constexpr int32_t kDevRequestAlreadyInUse = -2137;     // DEV_REQUEST_ALREADY_IN_USE
constexpr int32_t kDevRequestBufferInvalid = -2138;    // DEV_REQUEST_BUFFER_INVALID
constexpr int32_t kDevRequestBufferMisaligned = -2139; // DEV_REQUEST_BUFFER_MISALIGNED
constexpr int32_t kDmrFileAccessError = -2143;         // DMR_FILE_ACCESS_ERROR
constexpr int32_t kDmrInvalidQueueSelection = -2144;   // DMR_INVALID_QUEUE_SELECTION
constexpr int32_t kDmrOutOfMemory = -2147;             // DMR_OUT_OF_MEMORY

} // namespace zv

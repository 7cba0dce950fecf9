// Error-code texts and the last-error exports.
#include "base/Exceptions.h"
#include "kelvane/kelvane.h"
#include "kelvaneFrame.h"

#include <cstring>

namespace {

constexpr const char* kUnknownErrorCodeText = "UNKNOWN ERROR CODE";

// Names of -2000 - i; null for codes without a name.
constexpr const char* kErrorCodeNames[] = {
    "KELVANE_NOT_A_LIST",
    "KELVANE_NOT_A_PROPERTY",
    "KELVANE_NOT_A_METHOD",
    "KELVANE_NO_READ_RIGHTS",
    "KELVANE_NO_WRITE_RIGHTS",
    "KELVANE_NO_MODIFY_SIZE_RIGHTS",
    "KELVANE_INCOMPATIBLE_COMPONENTS",
    nullptr,
    "KELVANE_UNSUPPORTED_PARAMETER",
    "KELVANE_SIZE_MISMATCH",
    "KELVANE_IMPLEMENTATION_MISSING",
    "KELVANE_ACCESSTOKEN_CREATION_FAILED",
    "KELVANE_INVALID_PROP_VALUE",
    "KELVANE_PROP_TRANSLATION_TABLE_CORRUPTED",
    "KELVANE_PROP_VAL_ID_OUT_OF_BOUNDS",
    "KELVANE_PROP_TRANSLATION_TABLE_NOT_DEFINED",
    "KELVANE_INVALID_PROP_VALUE_TYPE",
    "KELVANE_PROP_VAL_TOO_LARGE",
    "KELVANE_PROP_VAL_TOO_SMALL",
    "KELVANE_COMPONENT_NOT_FOUND",
    "KELVANE_LIST_ID_INVALID",
    "KELVANE_COMPONENT_ID_INVALID",
    "KELVANE_LIST_ENTRY_OCCUPIED",
    "KELVANE_COMPONENT_HAS_OWNER_ALREADY",
    "KELVANE_COMPONENT_ALREADY_REGISTERED",
    "KELVANE_LIST_CANT_ACCESS_DATA",
    "KELVANE_METHOD_PTR_INVALID",
    "KELVANE_METHOD_INVALID_PARAM_LIST",
    "KELVANE_SWIG_ERROR",
    "KELVANE_INVALID_INPUT_PARAMETER",
    "KELVANE_COMPONENT_NO_CALLBACK_REGISTERED",
    "KELVANE_INPUT_BUFFER_TOO_SMALL",
    "KELVANE_WRONG_PARAM_COUNT",
    "KELVANE_UNSUPPORTED_OPERATION",
    "KELVANE_CANT_SERIALIZE_DATA",
    "KELVANE_INVALID_FILE_CONTENT",
    "KELVANE_CANT_ALLOCATE_LIST",
    "KELVANE_CANT_REGISTER_COMPONENT",
    "KELVANE_PROP_VALIDATION_FAILED",
    "KELVANE_LAST_ASSIGNED_ERROR_CODE",
};

static_assert(sizeof(kErrorCodeNames) / sizeof(kErrorCodeNames[0]) ==
              static_cast<size_t>(KELVANE_NOT_A_LIST - KELVANE_LAST_ASSIGNED_ERROR_CODE + 1));

} // namespace

extern "C" KELVANE_API const char* kelvaneErrorCodeToString(int code)
{
    if (code == KELVANE_NO_ERROR)
        return "KELVANE_NO_ERROR";
    if (code == KELVANE_LAST_VALID_ERROR_CODE)
        return "KELVANE_LAST_VALID_ERROR_CODE";
    if (code <= KELVANE_NOT_A_LIST && code >= KELVANE_LAST_ASSIGNED_ERROR_CODE) {
        const char* pName = kErrorCodeNames[KELVANE_NOT_A_LIST - code];
        return pName ? pName : kUnknownErrorCodeText;
    }
    return kUnknownErrorCodeText;
}

extern "C" KELVANE_API int kelvaneGetLastError(int32_t* pErrorCode, char* pErrorText, size_t* pErrorTextSize)
{
    return zv::cFrameKeepingLastError(__func__, [&] {
        if (!pErrorCode || !pErrorTextSize)
            throw zv::EInvalidInputParameter("Invalid pointers ('pErrorCode' and 'pErrorTextSize' must not be 0)");
        const char* pText = zv::lastErrorText();
        const size_t neededSize = strlen(pText) + 1;
        const size_t callerSize = *pErrorTextSize;
        *pErrorCode = zv::lastErrorCode();
        *pErrorTextSize = neededSize;
        if (!pErrorText)
            return;
        if (callerSize < neededSize)
            throw zv::EInputBufferTooSmall("'last error'");
        memcpy(pErrorText, pText, neededSize);
    });
}

extern "C" KELVANE_API int kelvaneSetLastError(int32_t errorCode, const char* pErrorText)
{
    return zv::cFrameKeepingLastError(__func__, [&] { zv::setLastError(errorCode, pErrorText); });
}

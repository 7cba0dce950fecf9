// Error names, versions and the last error.
#include "DeviceManager.h"
#include "dmrFrame.h"

#include <array>
#include <cstdio>
#include <utility>

namespace {

constexpr const char* kOwnVersion = "3.7.1.4476";
constexpr size_t kUnknownQueryBufferSize = 64;

constexpr std::pair<int, const char*> kErrorNames[] = {
    {DMR_NO_ERROR, "DMR_NO_ERROR"},
    {DMR_DEV_NOT_FOUND, "DMR_DEV_NOT_FOUND"},
    {DMR_INIT_FAILED, "DMR_INIT_FAILED"},
    {DMR_DRV_ALREADY_IN_USE, "DMR_DRV_ALREADY_IN_USE"},
    {DMR_DEV_CANNOT_OPEN, "DMR_DEV_CANNOT_OPEN"},
    {DMR_NOT_INITIALIZED, "DMR_NOT_INITIALIZED"},
    {DMR_DRV_CANNOT_OPEN, "DMR_DRV_CANNOT_OPEN"},
    {DMR_DEV_REQUEST_QUEUE_EMPTY, "DMR_DEV_REQUEST_QUEUE_EMPTY"},
    {DMR_DEV_REQUEST_CREATION_FAILED, "DMR_DEV_REQUEST_CREATION_FAILED"},
    {DMR_INVALID_PARAMETER, "DMR_INVALID_PARAMETER"},
    {DMR_EXPORTED_SYMBOL_NOT_FOUND, "DMR_EXPORTED_SYMBOL_NOT_FOUND"},
    {DEV_UNKNOWN_ERROR, "DEV_UNKNOWN_ERROR"},
    {DEV_HANDLE_INVALID, "DEV_HANDLE_INVALID"},
    {DEV_INPUT_PARAM_INVALID, "DEV_INPUT_PARAM_INVALID"},
    {DEV_WRONG_INPUT_PARAM_COUNT, "DEV_WRONG_INPUT_PARAM_COUNT"},
    {DEV_CREATE_SETTING_FAILED, "DEV_CREATE_SETTING_FAILED"},
    {DEV_REQUEST_CANT_BE_UNLOCKED, "DEV_REQUEST_CANT_BE_UNLOCKED"},
    {DEV_INVALID_REQUEST_NUMBER, "DEV_INVALID_REQUEST_NUMBER"},
    {DEV_LOCKED_REQUEST_IN_QUEUE, "DEV_LOCKED_REQUEST_IN_QUEUE"},
    {DEV_NO_FREE_REQUEST_AVAILABLE, "DEV_NO_FREE_REQUEST_AVAILABLE"},
    {DEV_WAIT_FOR_REQUEST_FAILED, "DEV_WAIT_FOR_REQUEST_FAILED"},
    {DEV_UNSUPPORTED_PARAMETER, "DEV_UNSUPPORTED_PARAMETER"},
    {DEV_INVALID_RTC_NUMBER, "DEV_INVALID_RTC_NUMBER"},
    {DMR_INTERNAL_ERROR, "DMR_INTERNAL_ERROR"},
    {DMR_INPUT_BUFFER_TOO_SMALL, "DMR_INPUT_BUFFER_TOO_SMALL"},
    {DEV_INTERNAL_ERROR, "DEV_INTERNAL_ERROR"},
    {DMR_LIBRARY_NOT_FOUND, "DMR_LIBRARY_NOT_FOUND"},
    {DMR_FUNCTION_NOT_IMPLEMENTED, "DMR_FUNCTION_NOT_IMPLEMENTED"},
    {DMR_FEATURE_NOT_AVAILABLE, "DMR_FEATURE_NOT_AVAILABLE"},
    {DMR_EXECUTION_PROHIBITED, "DMR_EXECUTION_PROHIBITED"},
    {DMR_FILE_NOT_FOUND, "DMR_FILE_NOT_FOUND"},
    {DEV_SENSOR_TYPE_ERROR, "DEV_SENSOR_TYPE_ERROR"},
    {DMR_CAMERA_DESCRIPTION_INVALID, "DMR_CAMERA_DESCRIPTION_INVALID"},
    {DMR_NEWER_LIBRARY_REQUIRED, "DMR_NEWER_LIBRARY_REQUIRED"},
    {DMR_TIMEOUT, "DMR_TIMEOUT"},
    {DMR_WAIT_ABANDONED, "DMR_WAIT_ABANDONED"},
    {DMR_EXECUTION_FAILED, "DMR_EXECUTION_FAILED"},
    {DEV_REQUEST_ALREADY_IN_USE, "DEV_REQUEST_ALREADY_IN_USE"},
    {DEV_REQUEST_BUFFER_INVALID, "DEV_REQUEST_BUFFER_INVALID"},
    {DEV_REQUEST_BUFFER_MISALIGNED, "DEV_REQUEST_BUFFER_MISALIGNED"},
    {DEV_ACCESS_DENIED, "DEV_ACCESS_DENIED"},
    {DMR_PRELOAD_CHECK_FAILED, "DMR_PRELOAD_CHECK_FAILED"},
    {DMR_CAMERA_DESCRIPTION_INVALID_PARAMETER, "DMR_CAMERA_DESCRIPTION_INVALID_PARAMETER"},
    {DMR_FILE_ACCESS_ERROR, "DMR_FILE_ACCESS_ERROR"},
    {DMR_INVALID_QUEUE_SELECTION, "DMR_INVALID_QUEUE_SELECTION"},
    {DMR_ACQUISITION_ENGINE_BUSY, "DMR_ACQUISITION_ENGINE_BUSY"},
    {DMR_BUSY, "DMR_BUSY"},
    {DMR_OUT_OF_MEMORY, "DMR_OUT_OF_MEMORY"},
    {DMR_LAST_ASSIGNED_ERROR_CODE, "DMR_LAST_ASSIGNED_ERROR_CODE"},
    {DMR_LAST_VALID_ERROR_CODE, "DMR_LAST_VALID_ERROR_CODE"},
};

} // namespace

namespace zv {

int setDeviceManagerLastError(int code, const std::string& text)
{
    kelvaneSetLastError(code, text.c_str());
    return code;
}

int reportErrorAtLine(const char* function, int line, int code, const std::string& text)
{
    quandorLog().writeError("%s(%d): %s.\n", function, line, text.c_str());
    return setDeviceManagerLastError(code, text);
}

} // namespace zv

extern "C" QUANDOR_API const char* GetVersion(void)
{
    return kOwnVersion;
}

extern "C" QUANDOR_API const char* DMR_ErrorCodeToString(int errorCode)
{
    zv::registerExportCall("DMR_ErrorCodeToString");
    for (const auto& [code, name] : kErrorNames)
        if (code == errorCode)
            return name;
    return kelvaneErrorCodeToString(errorCode);
}

extern "C" QUANDOR_API const char* DMR_GetVersion(int query)
{
    zv::registerExportCall("DMR_GetVersion");
    if (query == 0)
        return kOwnVersion;
    if (query == 1)
        return zv::deviceManager().propertyLibraryVersion();
    // One buffer per thread: concurrent callers never see each other's text.
    thread_local std::array<char, kUnknownQueryBufferSize> t_buffer{};
    std::snprintf(t_buffer.data(), t_buffer.size(), "UNKNOWN QUERY(%d)", query);
    return t_buffer.data();
}

extern "C" QUANDOR_API int DMR_GetLastError(int32_t* pErrorCode, char* pErrorText, size_t* pErrorTextSize)
{
    zv::registerExportCall("DMR_GetLastError");
    return kelvaneGetLastError(pErrorCode, pErrorText, pErrorTextSize);
}

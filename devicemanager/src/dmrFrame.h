#pragma once

#include "base/Exceptions.h"
#include "deviceManagerExceptions.h"
#include "kelvane/kelvane.h"
#include "quandor/quandor.h"
#include "quandorLibrary.h"

#include <new>
#include <string>

namespace zv {

// Stores code and text as the calling thread's last error and returns code.
int setDeviceManagerLastError(int code, const std::string& text);
// Logs "<function>(<line>): <text>." as an error, then stores code and text as last error; returns code.
int reportErrorAtLine(const char* function, int line, int code, const std::string& text);

// The call front of the DMR_ exports: counts the call, runs body (which returns the export's result) and turns
// every exception into its code, logged and stored as the calling thread's last error. Nothing escapes.
template <typename TBody> int dmrFrame(const char* exportName, TBody&& body) noexcept
{
    try {
        registerExportCall(exportName);
        return body();
    } catch (const Ezv& e) {
        try {
            quandorLog().writeError("%s: %s(%d).\n", exportName, e.getErrorString().c_str(), e.getErrorCode());
            return setDeviceManagerLastError(e.getErrorCode(), e.getErrorString());
        } catch (...) {
            return e.getErrorCode();
        }
    } catch (const std::bad_alloc&) {
        kelvaneSetLastError(DMR_OUT_OF_MEMORY, "Out of memory");
        return DMR_OUT_OF_MEMORY;
    } catch (...) {
        kelvaneSetLastError(DMR_INTERNAL_ERROR, "Unexpected exception");
        return DMR_INTERNAL_ERROR;
    }
}

// Throws -2108 "Invalid value for '<name>'(NULL)" for a null pointer argument.
inline void requireNotNull(const void* pointer, const char* name)
{
    if (pointer == nullptr)
        throw EDeviceManagerError(std::string("Invalid value for '") + name + "'(NULL)", DMR_INVALID_PARAMETER);
}

} // namespace zv

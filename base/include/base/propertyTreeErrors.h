#pragma once

#include <cstdint>
#include <string>

namespace zv {

// The driver framework's value face of one component handle; only its name query is used here.
class CComponentAccessor;

// Throws the exception of a failed property-tree call: the class of errorCode with a message built from the
// component's name or the calling thread's last-error text. Call it on the thread whose call failed.
[[noreturn]] void throwPropertyTreeError(const CComponentAccessor& component, int32_t errorCode);

// The calling thread's last-error text of the property tree, empty when it cannot be read; the last error code
// goes to *pErrorCode (0 first).
std::string getPropertyTreeLastErrorText(int32_t* pErrorCode);

} // namespace zv

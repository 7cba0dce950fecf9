#pragma once

#include "proptree/kelvaneTypes.h"

#include <cstdint>
#include <string>

namespace zv {

// Throws the exception of a failed property-tree call on hComponent: the class of errorCode with a message built
// from the component's name or the calling thread's last-error text. Call it on the thread whose call failed. The
// driver framework's accessor forwards its handle here (CComponentAccessor.h).
[[noreturn]] void throwPropertyTreeError(HOBJ hComponent, int32_t errorCode);

// The calling thread's last-error text of the property tree, empty when it cannot be read; the last error code
// goes to *pErrorCode (0 first).
std::string getPropertyTreeLastErrorText(int32_t* pErrorCode);

} // namespace zv

#pragma once

#include "base/CComponentAccessor.h"

#include <cstdint>
#include <string>

namespace zv {

// The calling thread's last-error text of the property tree, empty when it cannot be read; the last error code
// goes to *pErrorCode (0 first).
std::string getPropertyTreeLastErrorText(int32_t* pErrorCode);

} // namespace zv

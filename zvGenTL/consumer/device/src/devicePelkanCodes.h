#pragma once

#include <cstdint>

// Driver result codes of the GenTL device object beyond those of driverResultCodes.h.
namespace zv {

constexpr int32_t kDevAccessDenied = -2140; // DEV_ACCESS_DENIED

} // namespace zv

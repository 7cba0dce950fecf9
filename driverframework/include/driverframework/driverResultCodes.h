#pragma once

#include <cstdint>

namespace zv {

// Device-manager result codes that the driver core returns without an exception.
constexpr int32_t kDmrInvalidParameter = -2108;     // DMR_INVALID_PARAMETER
constexpr int32_t kDevUnsupportedParameter = -2120; // DEV_UNSUPPORTED_PARAMETER
constexpr int32_t kDmrFeatureNotAvailable = -2127;  // DMR_FEATURE_NOT_AVAILABLE
constexpr int32_t kDmrNewerLibraryRequired = -2133; // DMR_NEWER_LIBRARY_REQUIRED

} // namespace zv

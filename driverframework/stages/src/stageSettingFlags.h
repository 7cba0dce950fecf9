#pragma once

#include "proptree/kelvaneTypes.h"

#include <cstdint>

namespace zv {

// Flags of a stage's setting properties: readable, writable, of fixed size.
constexpr uint32_t kSettingFlags = cfReadAccess | cfWriteAccess | cfFixedSize;

// "ImageProcessingOptimization": minimum memory usage.
constexpr int32_t kMinimizeMemoryUsage = 1;

// The result of a stage's method called without the parameters it needs.
constexpr int kMissingCallParameters = -2021;

} // namespace zv

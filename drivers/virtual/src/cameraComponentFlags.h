#pragma once

#include "proptree/kelvaneTypes.h"

#include <cstdint>

// Component flags of the simulated camera's settings lists.
namespace zv::cameraflags {

constexpr uint32_t kReadWrite = cfReadAccess | cfWriteAccess;
constexpr uint32_t kReadWriteFixed = kReadWrite | cfFixedSize;

} // namespace zv::cameraflags

#pragma once

#include "proptree/kelvaneTypes.h"

#include <cstdint>

namespace zv {

// Flags of a stage's setting properties: readable, writable, of fixed size.
constexpr uint32_t kSettingFlags = cfReadAccess | cfWriteAccess | cfFixedSize;

} // namespace zv

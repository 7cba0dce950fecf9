#pragma once

#include "proptree/kelvaneTypes.h"

#include <cstdint>

// The flag sets the GenTL driver registers its properties, lists and methods with.
namespace zv {

constexpr uint32_t kFlagsReadOnly = cfReadAccess | cfFixedSize;
constexpr uint32_t kFlagsWritable = cfReadAccess | cfWriteAccess | cfFixedSize;
constexpr uint32_t kListReadWrite = cfReadAccess | cfWriteAccess;
constexpr uint32_t kListReadWriteNoSerialize = cfReadAccess | cfWriteAccess | cfDisallowSerialize;
constexpr uint32_t kMethodFlags = cfReadAccess;

} // namespace zv

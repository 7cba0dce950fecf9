#pragma once

#include <cstdint>

namespace zv {

// The low half of an object handle: the index of the entry within its list (the high half names the list).
constexpr uint32_t kEntryIndexMask = 0xFFFFu;

} // namespace zv

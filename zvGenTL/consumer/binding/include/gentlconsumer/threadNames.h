#pragma once

#include <cstddef>

namespace zv {

// The longest thread name the kernel keeps, without its terminating zero.
constexpr size_t kMaxThreadNameBytes = 15;

} // namespace zv

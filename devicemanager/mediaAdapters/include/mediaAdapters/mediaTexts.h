#pragma once

#include <cstddef>

namespace zv {

// vsnprintf into buffer of size bytes: a longer text is cut and still terminated. Returns the length the whole text
// needs, as vsnprintf does.
int formatToBuffer(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

} // namespace zv

/*
 * Formats text by handing the variable arguments to vsnprintf, whose result is returned unchanged,
 * negative on failure.
 */
#include "mediaAdapters/mediaTexts.h"

#include <cstdarg>
#include <cstdio>

namespace zv {

int formatToBuffer(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return length;
}

} // namespace zv

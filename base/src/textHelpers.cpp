#include "base/textHelpers.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace zv {

namespace {

constexpr size_t kFirstFormatBufferSize = 256;

// Formats into a buffer that starts at 256 bytes and doubles while the text does not fit.
void vformatInto(std::string& out, const char* format, va_list args)
{
    size_t size = kFirstFormatBufferSize;
    for (;;) {
        std::unique_ptr<char[]> buffer(new char[size]);
        va_list copy;
        va_copy(copy, args);
        const int length = std::vsnprintf(buffer.get(), size, format, copy);
        va_end(copy);
        if (length < 0) {
            out.clear();
            return;
        }
        if (static_cast<size_t>(length) < size - 1) {
            out.assign(buffer.get(), static_cast<size_t>(length));
            return;
        }
        size *= 2;
    }
}

} // namespace

std::string sprintf(const char* format, ...)
{
    std::string text;
    va_list args;
    va_start(args, format);
    vformatInto(text, format, args);
    va_end(args);
    return text;
}

size_t sprintfAssign(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vformatInto(out, format, args);
    va_end(args);
    return out.size();
}

} // namespace zv

/*
 * Formats printf-style text into one reused string; the returned pointer lasts until the next
 * call.
 */
#include "base/FormatBuffer.h"

#include "base/textHelpers.h"

namespace zv {

FormatBuffer::FormatBuffer(uint32_t size)
{
    m_text.reserve(size);
}

const char* FormatBuffer::format(const char* fmt, va_list args)
{
    vsprintfAssign(m_text, fmt, args);
    return m_text.c_str();
}

} // namespace zv

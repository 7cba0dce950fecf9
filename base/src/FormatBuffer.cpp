#include "base/FormatBuffer.h"

#include <cstdio>
#include <limits>

namespace zv {

FormatBuffer::FormatBuffer(uint32_t size) : m_size(size < 2 ? 2 : size), m_data(new char[m_size]) {}

const char* FormatBuffer::format(const char* fmt, va_list args)
{
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        const int needed = vsnprintf(m_data.get(), m_size - 1, fmt, copy);
        va_end(copy);
        if (needed < 0) {
            // An encoding error leaves no usable text.
            m_data[0] = '\0';
            break;
        }
        if (static_cast<uint64_t>(needed) < m_size - 1u || m_size > std::numeric_limits<uint32_t>::max() / 2)
            break;
        m_size *= 2;
        m_data.reset(new char[m_size]);
    }
    m_data[m_size - 1] = '\0';
    return m_data.get();
}

} // namespace zv

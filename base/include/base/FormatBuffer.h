#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

namespace zv {

// Reusable printf buffer that grows by doubling until a text fits; it keeps its grown size. Not thread-safe: the
// owner serialises its use.
class FormatBuffer
{
public:
    static constexpr uint32_t kInitialSize = 256;

    explicit FormatBuffer(uint32_t size = kInitialSize);
    FormatBuffer(const FormatBuffer&) = delete;
    FormatBuffer& operator=(const FormatBuffer&) = delete;

    // Formats the whole text (never truncated) and returns it; valid until the next call. args is not consumed.
    const char* format(const char* fmt, va_list args) __attribute__((format(printf, 2, 0)));

private:
    std::string m_text;
};

} // namespace zv

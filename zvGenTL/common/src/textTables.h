#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

namespace zv {

// Names of consecutive values from first on; a null name is a value without a name.
struct TextRange
{
    int64_t first;
    std::span<const char* const> names;
};

// The name of value in ranges, or null.
inline const char* findText(std::initializer_list<TextRange> ranges, int64_t value)
{
    for (const TextRange& range : ranges) {
        if (value >= range.first && value - range.first < static_cast<int64_t>(range.names.size()))
            return range.names[static_cast<size_t>(value - range.first)];
    }
    return nullptr;
}

// Bytes of every fallback text buffer, its NUL included.
constexpr size_t kFallbackTextSize = 64;

} // namespace zv

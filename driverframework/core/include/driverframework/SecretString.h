#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace zv {

// Allocator that overwrites every block before it is freed, so that no copy of a secret stays behind in freed
// memory, also not after a reallocation.
template <typename T> struct ZeroingAllocator
{
    using value_type = T;

    ZeroingAllocator() = default;
    template <typename U> ZeroingAllocator(const ZeroingAllocator<U>& /*other*/) noexcept {}

    T* allocate(size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* p, size_t count) noexcept;

    template <typename U> bool operator==(const ZeroingAllocator<U>& /*other*/) const noexcept { return true; }
};

void overwriteSecret(void* p, size_t sizeBytes) noexcept;

template <typename T> void ZeroingAllocator<T>::deallocate(T* p, size_t count) noexcept
{
    overwriteSecret(p, count * sizeof(T));
    std::allocator<T>().deallocate(p, count);
}

// Bytes of a password. Every buffer it ever used is overwritten before it is freed; comparison takes the same
// time for every pair of contents of the same lengths. Never write one to a log.
class SecretString
{
public:
    SecretString() = default;
    explicit SecretString(std::string_view text) { assign(text); }

    void assign(std::string_view text);
    // Overwrites the bytes and empties the string.
    void clear() noexcept;

    size_t size() const { return m_bytes.size(); }
    bool empty() const { return m_bytes.empty(); }
    const char* data() const { return m_bytes.data(); }
    std::string_view view() const { return std::string_view(m_bytes.data(), m_bytes.size()); }

    // Same length and same bytes; the time depends on the lengths only.
    bool equals(const SecretString& other) const noexcept;

private:
    std::vector<char, ZeroingAllocator<char>> m_bytes;
};

} // namespace zv

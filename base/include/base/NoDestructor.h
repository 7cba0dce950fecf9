#pragma once

#include <new>
#include <type_traits>
#include <utility>

namespace zv {

// Holds a library-level object that the runtime never destroys. Its owner releases what the object holds
// explicitly (at library end), so that teardown never meets an object that a static destructor of another
// translation unit has already run, whatever order the runtime chooses. Use it as a function-local static.
template <typename T>
class NoDestructor
{
public:
    template <typename... Args>
    explicit NoDestructor(Args&&... args)
    {
        ::new (static_cast<void*>(m_storage)) T(std::forward<Args>(args)...);
    }
    NoDestructor(const NoDestructor&) = delete;
    NoDestructor& operator=(const NoDestructor&) = delete;

    T& operator*() { return *get(); }
    T* operator->() { return get(); }
    T* get() { return std::launder(reinterpret_cast<T*>(m_storage)); }

private:
    alignas(T) unsigned char m_storage[sizeof(T)];
};

static_assert(std::is_trivially_destructible_v<NoDestructor<std::pair<int, int>>>);

} // namespace zv

#pragma once

#include <memory>

namespace zv {

// Recursive process-local mutex: the thread that holds it may lock it again and must unlock it as
// often. Meets BasicLockable, so std::lock_guard and std::scoped_lock work with it.
class CCriticalSection
{
public:
    CCriticalSection();
    ~CCriticalSection();
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    // Both return the POSIX result, 0 on success.
    int lock();
    int unlock();

private:
    struct Block;
    std::unique_ptr<Block> m_pBlock;
};

} // namespace zv

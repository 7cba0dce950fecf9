#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

// Counts every allocation through the global operator new of the program that includes this header, so a
// benchmark can report allocations per iteration: g_allocations over all threads, g_threadAllocations for the
// calling thread (what a benchmark running on several threads reports per thread). Include it in exactly one
// source file of a program: it replaces the global allocation operators.
inline std::atomic<uint64_t> g_allocations{0};
inline thread_local uint64_t g_threadAllocations = 0;

void* operator new(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++g_threadAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

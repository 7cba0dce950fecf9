#pragma once

#include "base/instanceCounters.h"

#include <atomic>
#include <cstdint>

namespace zv {

// Counts the live instances of Derived in the library's instance counter registry under className, so that
// reportInstanceCounters names it while instances are left: derive from CountedInstance<Derived, kName>, where
// kName is a constant text of static storage.
template <typename Derived, const char* className> class CountedInstance
{
public:
    CountedInstance() { add(); }
    CountedInstance(const CountedInstance&) { add(); }
    CountedInstance& operator=(const CountedInstance&) = default;
    ~CountedInstance() { s_count.fetch_sub(1, std::memory_order_relaxed); }

    static int32_t liveInstances() { return s_count.load(std::memory_order_relaxed); }

private:
    static void add()
    {
        // The registration runs once, before the first instance is counted.
        static const bool s_registered = registerInstanceCounter(InstanceCounterEntry{&s_count, className, 0});
        (void)s_registered;
        s_count.fetch_add(1, std::memory_order_relaxed);
    }

    static inline std::atomic<int32_t> s_count{0};
};

} // namespace zv

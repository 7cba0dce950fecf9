#pragma once
// The library's own fork-join team: the caller and up to threads - 1 workers share the chunks of one
// region, each starting on its own share of consecutive chunks and then taking the others' from their
// ends. Workers that finish keep looking for the next region for a short while before they sleep, so
// that the primitives one frame runs back to back find them awake whatever wait policy the
// application gave OpenMP; a worker that another process preempts sits regions out for a while.

#include <cstdint>

namespace falcrum {

// Whether a worker that another process's thread preempted (preemptions > 0) since the last check was held
// back enough to sit regions out, by the scheduler's times of the thread (in ns, over slices times on a
// processor): it waited for a processor at least a quarter of the time it was runnable, or 250 us a slice on
// average. Brief preemptions by short-lived threads and wake-ups cost a region little; a thread that shares
// the worker's core takes it whole time slices (milliseconds), and the worker's chunk with them. Without the
// scheduler's times (hasTimes false) any preemption counts.
inline constexpr std::uint64_t kLongWaitNs = 250000;

constexpr bool isHeldBack(long preemptions, bool hasTimes, std::uint64_t runNs, std::uint64_t waitNs,
                          std::uint64_t slices)
{
    if (preemptions <= 0) {
        return false;
    }
    return !hasTimes || 4 * waitNs >= runNs + waitNs || waitNs >= kLongWaitNs * (slices > 0 ? slices : 1);
}

using ChunkFunction = void (*)(void* context, int chunk);

// Calls chunk(context, k) once for every k in 0..chunks-1 on up to threads threads, the caller among
// them, and returns when every call has returned. Runs them all on the calling thread when the team is
// in use by another thread or cannot start, and when called from inside a chunk. chunk must not throw.
void runChunks(int threads, int chunks, ChunkFunction chunk, void* context);

template <class F> inline void forEachChunk(int threads, int chunks, F& chunkFunction)
{
    runChunks(
        threads, chunks, [](void* context, int k) { (*static_cast<F*>(context))(k); }, &chunkFunction);
}

} // namespace falcrum

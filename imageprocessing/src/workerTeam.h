#pragma once
// The library's own fork-join team: the caller and up to threads - 1 workers share the chunks of one
// region, each starting on its own share of consecutive chunks and then taking the others' from their
// ends. Workers that finish keep looking for the next region for a short while before they sleep, so
// that the primitives one frame runs back to back find them awake whatever wait policy the
// application gave OpenMP; a worker that another process preempts sits regions out for a while.

#include <cstdint>

namespace falcrum {

// Whether a worker that another process's thread preempted (preemptions > 0) since the last check was held
// back enough to sit regions out: it waited for a processor at least a quarter of the time it was runnable
// (the scheduler's run and wait times, in ns). Brief preemptions by short-lived threads cost a region little;
// a thread that shares the worker's core costs it its chunk for a whole time slice. Without the scheduler's
// times (hasTimes false) any preemption counts.
constexpr bool isHeldBack(long preemptions, bool hasTimes, std::uint64_t runNs, std::uint64_t waitNs)
{
    if (preemptions <= 0) {
        return false;
    }
    return !hasTimes || 4 * waitNs >= runNs + waitNs;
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

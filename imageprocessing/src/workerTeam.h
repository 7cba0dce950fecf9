#pragma once
// The library's own fork-join team: the caller and up to threads - 1 workers share the chunks of one
// region, each starting on its own share of consecutive chunks and then taking the others' from their
// ends. Workers that finish keep looking for the next region for a short while before they sleep, so
// that the primitives one frame runs back to back find them awake whatever wait policy the
// application gave OpenMP. A region takes no more threads than the processors other processes leave
// free, and a worker that another process preempts all the same sits regions out for a while.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// The threads of a region that asks for threads on processors of which other processes keep busy whole ones:
// no more than they leave free, at least one; as asked where the processors are unknown (0).
constexpr int teamWithin(int threads, int processors, int busy)
{
    if (processors <= 0) {
        return threads;
    }
    const int free = processors - busy;
    if (threads <= free) {
        return threads;
    }
    return free > 1 ? free : 1;
}

// The busy time, in ticks, of the processors cpus (ascending) in the kernel's statistics text ("/proc/stat"):
// the fields of their "cpuN" lines but niced processes (which yield to others), idle and waiting for input or
// output. False when the line of one is missing.
inline bool sumBusyTicks(const char* text, const std::vector<int>& cpus, std::uint64_t& total)
{
    total = 0;
    std::size_t next = 0; // the lines come in processor order
    for (const char* line = text; *line != '\0' && next < cpus.size();) {
        const char* end = line;
        while (*end != '\0' && *end != '\n') {
            ++end;
        }
        if (*end != '\n') {
            break; // a line cut off at the end of what was read
        }
        if (end - line > 3 && std::strncmp(line, "cpu", 3) == 0 && line[3] >= '0' && line[3] <= '9') {
            char* p = nullptr;
            const long cpu = std::strtol(line + 3, &p, 10);
            if (cpus[next] < cpu) {
                return false; // a processor of the mask without a line
            }
            if (cpu == cpus[next]) {
                for (int field = 0; field < 8 && p < end; ++field) {
                    const std::uint64_t value = std::strtoull(p, &p, 10);
                    if (field != 1 && field != 3 && field != 4) { // nice, idle, iowait
                        total += value;
                    }
                }
                ++next;
            }
        }
        line = end + 1;
    }
    return next == cpus.size();
}

using ChunkFunction = void (*)(void* context, int chunk);

// Calls chunk(context, k) once for every k in 0..chunks-1 on up to threads threads, the caller among
// them, and returns when every call has returned. Runs them all on the calling thread when the team is
// in use by another thread or cannot start, and when called from inside a chunk. chunk must not throw.
void runChunks(int threads, int chunks, ChunkFunction chunk, void* context);

// How long a worker keeps looking for the next region, and a caller for the last chunks of its own,
// before sleeping, in ns. Waking a sleeping thread costs about 60-90 us on this kind of machine (more
// under a virtual machine's idle vCPUs); spinning about as long as a wake-up costs bounds the loss either
// way.
inline constexpr long long kSpinNs = 100000;

// Whether the team's workers run or spin for the next region (they do so for kSpinNs after each region),
// so that a region now would wake none of them; false before the team's first region, from inside a
// chunk and once the team is gone. A hint: the state may change right after.
bool isTeamAwake();

// Notes, on the calling thread, that a region the team could have shared has just ended.
void noteSharableRegionEnd();

// Whether the last region noted by noteSharableRegionEnd (on any thread) ended less than kSpinNs ago: a
// region now is part of a burst of them, for which waking the team once pays.
bool isInRegionBurst();

template <class F> inline void forEachChunk(int threads, int chunks, F& chunkFunction)
{
    runChunks(
        threads, chunks, [](void* context, int k) { (*static_cast<F*>(context))(k); }, &chunkFunction);
}

} // namespace falcrum

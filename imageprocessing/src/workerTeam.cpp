#include "workerTeam.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "falcrum/falcrum.h"
#include "primitiveSupport.h"

namespace falcrum {
namespace {

constexpr auto kSpinTime = std::chrono::nanoseconds(kSpinNs);

// Most workers the team starts, whatever the caller asks.
constexpr int kMostWorkers = 255;
// One group of chunks per thread of a region: the caller's and every worker's.
constexpr int kMostGroups = kMostWorkers + 1;

// A worker that another process's thread preempted shares its core: a chunk it holds then waits a whole
// time slice of the other thread (milliseconds), and the region with it. Such a worker asks the kernel
// at most this often whether it was preempted...
constexpr auto kPreemptionCheckInterval = std::chrono::milliseconds(1);
// ... and, when it was, sits the regions of this long out, asleep, so that the scheduler can give the
// core to the other thread and the rest of the team takes its chunks; the time doubles while it keeps
// being preempted when it comes back.
constexpr auto kFirstStepOut = std::chrono::milliseconds(20);
constexpr auto kLongestStepOut = std::chrono::milliseconds(320);

// How often a caller asks the kernel how busy other processes keep the team's processors, and how long a
// measurement stays good when no region ran since.
constexpr auto kLoadInterval = std::chrono::milliseconds(200);
constexpr auto kLoadValidity = std::chrono::seconds(1);

// Set on the team's workers and on a caller while its region runs: a region started from inside a chunk
// runs on its thread alone, as the team is taken.
thread_local bool t_isInRegion = false;

void futexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected, const timespec* pTimeout = nullptr)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, pTimeout, nullptr, 0);
}

void futexWake(std::atomic<std::uint32_t>& word, int count)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

// The text of a file of the kernel's (read from its start each time) in text, ended by a zero: false when fd is
// not open or the read fails.
template <std::size_t N> bool readKernelText(int fd, char (&text)[N])
{
    if (fd < 0) {
        return false;
    }
    const ssize_t size = pread(fd, text, N - 1, 0);
    if (size <= 0) {
        return false;
    }
    text[size] = '\0';
    return true;
}

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Spins until ready() holds or kSpinTime has passed; returns ready().
template <class F> bool spinUntil(F ready)
{
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    for (;;) {
        for (int k = 0; k < 64; ++k) {
            if (ready()) {
                return true;
            }
            cpuRelax();
        }
        if (std::chrono::steady_clock::now() >= until) {
            return ready();
        }
    }
}

// The claim word of one group of a region's chunks: the region's generation, the end of the chunks not
// yet handed out and the next of them. A thread that read the region's function for one generation
// runs a chunk only if its claim on that same generation succeeds, which cannot happen once the caller
// has moved on to the next region.
constexpr std::uint64_t claimWord(std::uint32_t generation, std::uint32_t end, std::uint32_t next)
{
    return static_cast<std::uint64_t>(generation) << 32 | static_cast<std::uint64_t>(end) << 16 | next;
}

struct alignas(64) CGroup
{
    std::atomic<std::uint64_t> claims{0};
};

// Tells a worker whether another process's thread keeps preempting it (getrusage's involuntary context
// switches, weighed by the time it waited for a processor: the scheduler's run and wait times of the thread),
// asking the kernel at most every kPreemptionCheckInterval.
class CPreemptionWatch
{
public:
    using Clock = std::chrono::steady_clock;

    // On the worker's own thread.
    CPreemptionWatch() : m_schedStat(open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
    CPreemptionWatch(const CPreemptionWatch&) = delete;
    CPreemptionWatch& operator=(const CPreemptionWatch&) = delete;
    ~CPreemptionWatch()
    {
        if (m_schedStat >= 0) {
            close(m_schedStat);
        }
    }

    // Whether the worker sits regions out at now.
    bool isSteppedOut(Clock::time_point now) const { return now < m_stepOutEnd; }
    Clock::time_point stepOutEnd() const { return m_stepOutEnd; }

    // After the worker's part of a region.
    void check(Clock::time_point now)
    {
        if (now < m_nextCheck) {
            return;
        }
        m_nextCheck = now + kPreemptionCheckInterval;
        rusage usage{};
        if (getrusage(RUSAGE_THREAD, &usage) != 0) {
            return;
        }
        const long switches = usage.ru_nivcsw;
        std::uint64_t run = 0;
        std::uint64_t wait = 0;
        std::uint64_t slices = 0;
        const bool hasTimes = readTimes(run, wait, slices);
        const bool hadTimes = m_hasTimes;
        const bool isPreempted = m_switches >= 0 && isHeldBack(switches - m_switches, hasTimes && hadTimes,
                                                               run - m_run, wait - m_wait, slices - m_slices);
        m_switches = switches;
        m_hasTimes = hasTimes;
        m_run = run;
        m_wait = wait;
        m_slices = slices;
        if (!isPreempted) {
            m_stepOut = Clock::duration::zero();
            return;
        }
        m_stepOut = m_stepOut == Clock::duration::zero() ? Clock::duration(kFirstStepOut)
                                                         : std::min<Clock::duration>(2 * m_stepOut, kLongestStepOut);
        m_stepOutEnd = now + m_stepOut;
    }

    // Back from sitting out: the switches of the sleep are voluntary, but count from here.
    void rejoin() { m_switches = -1; }

private:
    // The thread's time on a processor and waiting for one, in ns, and its count of times on a processor,
    // from "<run> <wait> <slices>".
    bool readTimes(std::uint64_t& run, std::uint64_t& wait, std::uint64_t& slices) const
    {
        char text[96];
        if (!readKernelText(m_schedStat, text)) {
            return false;
        }
        const char* p = text;
        const auto number = [&p](std::uint64_t& value) {
            while (*p == ' ') {
                ++p;
            }
            if (*p < '0' || *p > '9') {
                return false;
            }
            value = 0;
            for (; *p >= '0' && *p <= '9'; ++p) {
                value = value * 10 + static_cast<std::uint64_t>(*p - '0');
            }
            return true;
        };
        return number(run) && number(wait) && number(slices);
    }

    Clock::time_point m_nextCheck{};
    Clock::time_point m_stepOutEnd{};
    Clock::duration m_stepOut = Clock::duration::zero();
    long m_switches = -1;
    const int m_schedStat;
    bool m_hasTimes = false;
    std::uint64_t m_run = 0;
    std::uint64_t m_wait = 0;
    std::uint64_t m_slices = 0;
};

// How many of the team's processors other processes keep busy: the kernel's busy time of the processors this
// process may run on (/proc/stat) less the process's own, over the last interval. A team of one thread per
// processor beside such load shares processors with it, and a thread that shares one holds its chunks a time
// slice of the other process long (milliseconds); a team of the processors left over runs one thread each.
class CLoadWatch
{
public:
    using Clock = std::chrono::steady_clock;

    CLoadWatch() : m_stat(open("/proc/stat", O_RDONLY | O_CLOEXEC))
    {
        cpu_set_t mask;
        CPU_ZERO(&mask);
        if (sched_getaffinity(0, sizeof(mask), &mask) == 0) {
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (CPU_ISSET(cpu, &mask)) {
                    m_cpus.push_back(cpu);
                }
            }
        }
        const long ticks = sysconf(_SC_CLK_TCK);
        m_nsPerTick = ticks > 0 ? 1000000000.0 / static_cast<double>(ticks) : 1e7;
    }
    CLoadWatch(const CLoadWatch&) = delete;
    CLoadWatch& operator=(const CLoadWatch&) = delete;
    ~CLoadWatch()
    {
        if (m_stat >= 0) {
            close(m_stat);
        }
    }

    int processors() const { return static_cast<int>(m_cpus.size()); }

    // Processors that other processes kept busy, whole ones, as of now; 0 without the kernel's times. Called by
    // one thread at a time.
    int busyProcessors(Clock::time_point now)
    {
        if (now - m_last < kLoadInterval) {
            return m_busy;
        }
        std::uint64_t busyTicks = 0;
        std::uint64_t ownNs = 0;
        if (!readBusyTicks(busyTicks) || !readOwnTime(ownNs)) {
            return 0;
        }
        const bool isFresh = m_last != Clock::time_point{} && now - m_last < kLoadValidity;
        if (isFresh) {
            const double elapsedNs =
                static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_last).count());
            const double busyNs =
                busyTicks > m_busyTicks ? static_cast<double>(busyTicks - m_busyTicks) * m_nsPerTick : 0.0;
            const double othersNs = busyNs - static_cast<double>(ownNs - m_ownNs);
            const double others = othersNs > 0 ? othersNs / elapsedNs : 0.0;
            m_busy = static_cast<int>(std::lround(others));
        } else {
            m_busy = 0;
        }
        m_last = now;
        m_busyTicks = busyTicks;
        m_ownNs = ownNs;
        return m_busy;
    }

private:
    bool readBusyTicks(std::uint64_t& total) const
    {
        char text[16384];
        return !m_cpus.empty() && readKernelText(m_stat, text) && sumBusyTicks(text, m_cpus, total);
    }

    static bool readOwnTime(std::uint64_t& ns)
    {
        timespec time{};
        if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time) != 0) {
            return false;
        }
        ns = static_cast<std::uint64_t>(time.tv_sec) * 1000000000u + static_cast<std::uint64_t>(time.tv_nsec);
        return true;
    }

    const int m_stat;
    std::vector<int> m_cpus;
    double m_nsPerTick = 1e7;
    Clock::time_point m_last{};
    std::uint64_t m_busyTicks = 0;
    std::uint64_t m_ownNs = 0;
    int m_busy = 0;
};

class CTeam
{
public:
    CTeam() = default;
    CTeam(const CTeam&) = delete;
    CTeam& operator=(const CTeam&) = delete;

    ~CTeam()
    {
        m_stopping.store(true, std::memory_order_seq_cst);
        m_generation.fetch_add(1, std::memory_order_seq_cst);
        futexWake(m_generation, INT_MAX);
        m_steppedOut.fetch_add(1, std::memory_order_seq_cst);
        futexWake(m_steppedOut, INT_MAX);
        m_limitChanges.fetch_add(1, std::memory_order_seq_cst);
        futexWake(m_limitChanges, INT_MAX);
        for (std::thread& worker : m_workers) {
            // A child of fork has none of its parent's workers.
            if (getpid() == m_owner) {
                worker.join();
            } else {
                worker.detach();
            }
        }
    }

    // Whether workers have started and none of them sleeps for want of a region.
    bool isAwake() const
    {
        return m_started.load(std::memory_order_relaxed) && m_sleepers.load(std::memory_order_relaxed) == 0;
    }

    // False when the team is busy with another caller's region or cannot start its workers.
    bool run(int threads, int chunks, ChunkFunction chunk, void* context)
    {
        std::unique_lock<std::mutex> use(m_use, std::try_to_lock);
        if (!use.owns_lock() || !startWorkers(threads - 1)) {
            return false;
        }
        const std::uint32_t generation = m_generation.load(std::memory_order_relaxed) + 1;
        m_chunk.store(chunk, std::memory_order_relaxed);
        m_context.store(context, std::memory_order_relaxed);
        const int groups = teamFor(threads);
        if (groups < 2) {
            return false;
        }
        m_team.store(groups, std::memory_order_relaxed);
        m_finished.store(0, std::memory_order_relaxed);
        m_chunks.store(static_cast<std::uint32_t>(chunks), std::memory_order_relaxed);
        // Group g holds the g-th share of consecutive chunks, so that a region repeated with the same count
        // gives each thread the data it had in its caches the last time.
        for (int g = 0; g < groups; ++g) {
            const auto edge = [&](int e) {
                return static_cast<std::uint32_t>(static_cast<long long>(chunks) * e / groups);
            };
            m_groups[g].claims.store(claimWord(generation, edge(g + 1), edge(g)), std::memory_order_relaxed);
        }
        m_generation.store(generation, std::memory_order_seq_cst);
        if (m_sleepers.load(std::memory_order_seq_cst) > 0) {
            futexWake(m_generation, INT_MAX);
        }
        claimAndRun(generation, 0, groups);
        const auto finished = [&] {
            return m_finished.load(std::memory_order_acquire) == static_cast<std::uint32_t>(chunks);
        };
        if (!spinUntil(finished)) {
            m_callerWaiting.store(true, std::memory_order_seq_cst);
            for (std::uint32_t f;
                 (f = m_finished.load(std::memory_order_seq_cst)) != static_cast<std::uint32_t>(chunks);) {
                futexWait(m_finished, f);
            }
            m_callerWaiting.store(false, std::memory_order_relaxed);
        }
        return true;
    }

private:
    // The threads of a region that asks for threads: no more than the processors other processes leave free,
    // at least one. Workers beyond it wait for the count to rise, neither spinning nor woken by regions.
    int teamFor(int threads)
    {
        const int team = teamWithin(threads < kMostGroups ? threads : kMostGroups, m_load.processors(),
                                    m_load.busyProcessors(CLoadWatch::Clock::now()));
        if (team != m_limit.load(std::memory_order_relaxed)) {
            m_limit.store(team, std::memory_order_seq_cst);
            m_limitChanges.fetch_add(1, std::memory_order_seq_cst);
            futexWake(m_limitChanges, INT_MAX);
        }
        return team;
    }

    // Asleep while the team has no room for worker index or until the team's end.
    void waitForRoom(int index)
    {
        for (;;) {
            const std::uint32_t word = m_limitChanges.load(std::memory_order_seq_cst);
            if (index + 1 < m_limit.load(std::memory_order_seq_cst) || m_stopping.load(std::memory_order_acquire)) {
                return;
            }
            futexWait(m_limitChanges, word);
        }
    }

    bool startWorkers(int wanted)
    {
        if (wanted > kMostWorkers) {
            wanted = kMostWorkers;
        }
        // A worker starts from the generation before the caller's region: one that the scheduler
        // starts only after that region, or after the team has stopped, still sees them as new.
        const std::uint32_t generation = m_generation.load(std::memory_order_relaxed);
        try {
            while (static_cast<int>(m_workers.size()) < wanted) {
                const int index = static_cast<int>(m_workers.size());
                m_workers.emplace_back([this, index, generation] { work(index, generation); });
            }
        } catch (const std::exception&) { // no thread or no memory for it: the caller runs alone
            return false;
        }
        if (wanted > 0) {
            m_started.store(true, std::memory_order_relaxed);
        }
        return true;
    }

    void work(int index, std::uint32_t seen)
    {
        t_isInRegion = true;
        CPreemptionWatch watch;
        for (;;) {
            if (index + 1 >= m_limit.load(std::memory_order_acquire)) {
                waitForRoom(index);
                seen = m_generation.load(std::memory_order_acquire);
                if (m_stopping.load(std::memory_order_acquire)) {
                    return;
                }
                continue;
            }
            if (watch.isSteppedOut(CPreemptionWatch::Clock::now())) {
                sitOut(watch.stepOutEnd());
                watch.rejoin();
                seen = m_generation.load(std::memory_order_acquire);
                if (m_stopping.load(std::memory_order_acquire)) {
                    return;
                }
                continue;
            }
            const auto moved = [&] { return m_generation.load(std::memory_order_acquire) != seen; };
            if (!spinUntil(moved)) {
                m_sleepers.fetch_add(1, std::memory_order_seq_cst);
                while (m_generation.load(std::memory_order_seq_cst) == seen) {
                    futexWait(m_generation, seen);
                }
                m_sleepers.fetch_sub(1, std::memory_order_relaxed);
            }
            seen = m_generation.load(std::memory_order_acquire);
            if (m_stopping.load(std::memory_order_acquire)) {
                return;
            }
            // Workers beyond the caller's team size sit this region out.
            const int groups = m_team.load(std::memory_order_relaxed);
            if (index + 1 < groups) {
                claimAndRun(seen, index + 1, groups);
                watch.check(CPreemptionWatch::Clock::now());
            }
        }
    }

    // Asleep until the deadline or the team's end; the caller neither wakes nor waits for such a worker.
    void sitOut(CPreemptionWatch::Clock::time_point until)
    {
        for (;;) {
            const std::uint32_t word = m_steppedOut.load(std::memory_order_seq_cst);
            const auto left = until - CPreemptionWatch::Clock::now();
            if (left <= CPreemptionWatch::Clock::duration::zero() || m_stopping.load(std::memory_order_acquire)) {
                return;
            }
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
            futexWait(m_steppedOut, word, &timeout);
        }
    }

    // Runs chunks of the region of this generation until none is left to hand out: from the front of the
    // thread's own group (slot), then from the back of the others'.
    void claimAndRun(std::uint32_t generation, int slot, int groups)
    {
        const ChunkFunction chunk = m_chunk.load(std::memory_order_relaxed);
        void* const context = m_context.load(std::memory_order_relaxed);
        for (int i = 0; i < groups; ++i) {
            std::atomic<std::uint64_t>& word = m_groups[(slot + i) % groups].claims;
            const bool isOwn = i == 0;
            std::uint64_t claims = word.load(std::memory_order_acquire);
            for (;;) {
                const auto end = static_cast<std::uint32_t>(claims >> 16 & 0xffff);
                const auto next = static_cast<std::uint32_t>(claims & 0xffff);
                if (static_cast<std::uint32_t>(claims >> 32) != generation) {
                    return; // the region is over
                }
                if (next >= end) {
                    break;
                }
                const std::uint64_t claimed = isOwn ? claims + 1 : claims - (std::uint64_t{1} << 16);
                if (!word.compare_exchange_weak(claims, claimed, std::memory_order_acq_rel,
                                                std::memory_order_acquire)) {
                    continue;
                }
                chunk(context, static_cast<int>(isOwn ? next : end - 1));
                if (m_finished.fetch_add(1, std::memory_order_seq_cst) + 1 ==
                        m_chunks.load(std::memory_order_relaxed) &&
                    m_callerWaiting.load(std::memory_order_seq_cst)) {
                    futexWake(m_finished, 1);
                }
                claims = word.load(std::memory_order_acquire);
            }
        }
    }

    std::mutex m_use;
    std::vector<std::thread> m_workers;
    const pid_t m_owner = getpid();
    std::atomic<std::uint32_t> m_generation{0};
    CGroup m_groups[kMostGroups];
    std::atomic<std::uint32_t> m_chunks{0};
    std::atomic<ChunkFunction> m_chunk{nullptr};
    std::atomic<void*> m_context{nullptr};
    std::atomic<int> m_team{0};
    std::atomic<std::uint32_t> m_finished{0};
    std::atomic<int> m_sleepers{0};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_callerWaiting{false};
    std::atomic<bool> m_stopping{false};
    // Workers that sit regions out wait on this word; the team's end changes it.
    std::atomic<std::uint32_t> m_steppedOut{0};
    // The most threads of a region, and a word that changes with it (and at the team's end) that workers beyond
    // it wait on.
    CLoadWatch m_load;
    std::atomic<int> m_limit{kMostGroups};
    std::atomic<std::uint32_t> m_limitChanges{0};
};

// Set once the team is gone (library unloaded, process exiting) or in a child of fork: regions then
// run on the calling thread.
std::atomic<bool> g_closed{false};

struct CTeamOwner
{
    CTeamOwner()
    {
        pthread_atfork(nullptr, nullptr, [] { g_closed.store(true, std::memory_order_release); });
    }
    ~CTeamOwner() { g_closed.store(true, std::memory_order_release); }
    CTeam team;
};

// The steady clock's time at the end of the last sharable region, in ns; 0 before the first.
std::atomic<std::int64_t> g_sharableRegionEndNs{0};

std::int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

CTeam& sharedTeam()
{
    static CTeamOwner owner;
    return owner.team;
}

} // namespace

bool isTeamAwake()
{
    return !t_isInRegion && !g_closed.load(std::memory_order_acquire) && sharedTeam().isAwake();
}

void noteSharableRegionEnd()
{
    g_sharableRegionEndNs.store(steadyNs(), std::memory_order_relaxed);
}

bool isInRegionBurst()
{
    const std::int64_t end = g_sharableRegionEndNs.load(std::memory_order_relaxed);
    return end != 0 && steadyNs() - end < kSpinNs;
}

void runChunks(int threads, int chunks, ChunkFunction chunk, void* context)
{
    constexpr int kMostChunks = 0xffff;
    bool isRun = false;
    if (threads >= 2 && chunks >= 2 && chunks <= kMostChunks && !t_isInRegion &&
        !g_closed.load(std::memory_order_acquire)) {
        t_isInRegion = true;
        isRun = sharedTeam().run(threads, chunks, chunk, context);
        t_isInRegion = false;
    }
    if (!isRun) {
        for (int k = 0; k < chunks; ++k) {
            chunk(context, k);
        }
    }
}

} // namespace falcrum

extern "C" {

FALCRUM_API IppStatus falcrumRunChunks(int chunkCount, FalcrumChunkFunction pChunk, void* pContext)
{
    if (pChunk == nullptr) {
        return ippStsNullPtrErr;
    }
    if (chunkCount < 0) {
        return ippStsSizeErr;
    }
    falcrum::runChunks(falcrum::teamSize(), chunkCount, pChunk, pContext);
    return ippStsNoErr;
}

FALCRUM_API int falcrumGetTeamSize(void)
{
    return falcrum::teamSize();
}

} // extern "C"

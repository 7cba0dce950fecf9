#include "workerTeam.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace falcrum {
namespace {

// How long a worker keeps looking for the next region, and the caller for the last chunks of its own,
// before sleeping. Waking a sleeping thread costs about 60-90 us on this kind of machine (more under a
// virtual machine's idle vCPUs); spinning about as long as a wake-up costs bounds the loss either way.
constexpr auto kSpinTime = std::chrono::microseconds(100);

// Most workers the team starts, whatever the caller asks.
constexpr int kMostWorkers = 255;

void futexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void futexWake(std::atomic<std::uint32_t>& word, int count)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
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

// The claim word of a region: its generation, its chunk count and the next chunk to hand out. A
// thread that read the region's function for one generation runs a chunk only if its claim on that
// same generation succeeds, which cannot happen once the caller has moved on to the next region.
constexpr std::uint64_t claimWord(std::uint32_t generation, std::uint32_t chunks, std::uint32_t next)
{
    return static_cast<std::uint64_t>(generation) << 32 | static_cast<std::uint64_t>(chunks) << 16 | next;
}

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
        for (std::thread& worker : m_workers) {
            // A child of fork has none of its parent's workers.
            if (getpid() == m_owner) {
                worker.join();
            } else {
                worker.detach();
            }
        }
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
        m_team.store(threads, std::memory_order_relaxed);
        m_finished.store(0, std::memory_order_relaxed);
        m_claims.store(claimWord(generation, static_cast<std::uint32_t>(chunks), 0), std::memory_order_relaxed);
        m_generation.store(generation, std::memory_order_seq_cst);
        if (m_sleepers.load(std::memory_order_seq_cst) > 0) {
            futexWake(m_generation, INT_MAX);
        }
        claimAndRun(generation);
        const auto finished = [&] { return m_finished.load(std::memory_order_acquire) == static_cast<std::uint32_t>(chunks); };
        if (!spinUntil(finished)) {
            m_callerWaiting.store(true, std::memory_order_seq_cst);
            for (std::uint32_t f; (f = m_finished.load(std::memory_order_seq_cst)) != static_cast<std::uint32_t>(chunks);) {
                futexWait(m_finished, f);
            }
            m_callerWaiting.store(false, std::memory_order_relaxed);
        }
        return true;
    }

private:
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
        return true;
    }

    void work(int index, std::uint32_t seen)
    {
        for (;;) {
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
            if (index + 1 < m_team.load(std::memory_order_relaxed)) {
                claimAndRun(seen);
            }
        }
    }

    // Runs chunks of the region of this generation until none is left to hand out.
    void claimAndRun(std::uint32_t generation)
    {
        const ChunkFunction chunk = m_chunk.load(std::memory_order_relaxed);
        void* const context = m_context.load(std::memory_order_relaxed);
        std::uint64_t claims = m_claims.load(std::memory_order_acquire);
        for (;;) {
            const auto chunks = static_cast<std::uint32_t>(claims >> 16 & 0xffff);
            const auto next = static_cast<std::uint32_t>(claims & 0xffff);
            if (static_cast<std::uint32_t>(claims >> 32) != generation || next >= chunks) {
                return;
            }
            if (!m_claims.compare_exchange_weak(claims, claims + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
                continue;
            }
            chunk(context, static_cast<int>(next));
            if (m_finished.fetch_add(1, std::memory_order_seq_cst) + 1 == chunks &&
                m_callerWaiting.load(std::memory_order_seq_cst)) {
                futexWake(m_finished, 1);
            }
            claims = m_claims.load(std::memory_order_acquire);
        }
    }

    std::mutex m_use;
    std::vector<std::thread> m_workers;
    const pid_t m_owner = getpid();
    std::atomic<std::uint32_t> m_generation{0};
    std::atomic<std::uint64_t> m_claims{0};
    std::atomic<ChunkFunction> m_chunk{nullptr};
    std::atomic<void*> m_context{nullptr};
    std::atomic<int> m_team{0};
    std::atomic<std::uint32_t> m_finished{0};
    std::atomic<int> m_sleepers{0};
    std::atomic<bool> m_callerWaiting{false};
    std::atomic<bool> m_stopping{false};
};

// Set once the team is gone (library unloaded, process exiting) or in a child of fork: regions then
// run on the calling thread.
std::atomic<bool> g_closed{false};

struct CTeamOwner
{
    CTeamOwner() { pthread_atfork(nullptr, nullptr, [] { g_closed.store(true, std::memory_order_release); }); }
    ~CTeamOwner() { g_closed.store(true, std::memory_order_release); }
    CTeam team;
};

CTeam& sharedTeam()
{
    static CTeamOwner owner;
    return owner.team;
}

} // namespace

void runChunks(int threads, int chunks, ChunkFunction chunk, void* context)
{
    constexpr int kMostChunks = 0xffff;
    if (threads < 2 || chunks < 2 || chunks > kMostChunks || g_closed.load(std::memory_order_acquire) ||
        !sharedTeam().run(threads, chunks, chunk, context)) {
        for (int k = 0; k < chunks; ++k) {
            chunk(context, k);
        }
    }
}

} // namespace falcrum

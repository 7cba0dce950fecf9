// The library's threads seen from outside: several application threads calling parallel primitives at
// once, calls from inside an application's OpenMP team, and a child of fork.
#include "../src/workerTeam.h"
#include "falcrum/falcrum.h"

#include <gtest/gtest.h>
#include <omp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Large enough for every thread of the team: copies and fills share regions from 3 Mi pixels.
constexpr IppiSize kRegion{2048, 1700};

std::size_t regionBytes()
{
    return static_cast<std::size_t>(kRegion.width) * static_cast<std::size_t>(kRegion.height);
}

std::vector<Ipp8u> pattern(unsigned seed)
{
    std::vector<Ipp8u> bytes(regionBytes());
    std::uint32_t state = seed * 2654435761u + 1;
    for (Ipp8u& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<Ipp8u>(state >> 24);
    }
    return bytes;
}

// One round of a caller: a contiguous copy, then a fill of every other row over a padded step.
bool copyAndFillHold(const std::vector<Ipp8u>& source, std::vector<Ipp8u>& copy, Ipp8u value)
{
    if (ippiCopy_8u_C1R(source.data(), kRegion.width, copy.data(), kRegion.width, kRegion) != ippStsNoErr ||
        copy != source) {
        return false;
    }
    const IppiSize everyOther{kRegion.width, kRegion.height / 2};
    if (ippiSet_8u_C1R(value, copy.data(), 2 * kRegion.width, everyOther) != ippStsNoErr) {
        return false;
    }
    for (int y = 0; y < kRegion.height; ++y) {
        const Ipp8u* r = copy.data() + static_cast<std::size_t>(y) * kRegion.width;
        const Ipp8u* s = source.data() + static_cast<std::size_t>(y) * kRegion.width;
        const bool filled = y % 2 == 0 && y / 2 < everyOther.height;
        if (filled ? std::any_of(r, r + kRegion.width, [&](Ipp8u b) { return b != value; })
                   : !std::equal(r, r + kRegion.width, s)) {
            return false;
        }
    }
    return true;
}

TEST(WorkerTeam, ConcurrentCallersEachGetTheirOwnResults)
{
    constexpr int kCallers = 6;
    constexpr int kRounds = 8;
    std::vector<std::vector<Ipp8u>> sources;
    std::vector<std::vector<Ipp8u>> copies(kCallers, std::vector<Ipp8u>(regionBytes()));
    for (int c = 0; c < kCallers; ++c) {
        sources.push_back(pattern(static_cast<unsigned>(c)));
    }
    std::barrier start(kCallers);
    std::atomic<int> good{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) {
        callers.emplace_back([&, c] {
            start.arrive_and_wait();
            for (int r = 0; r < kRounds; ++r) {
                if (copyAndFillHold(sources[c], copies[c], static_cast<Ipp8u>(c * 16 + r))) {
                    good.fetch_add(1);
                }
            }
        });
    }
    for (std::thread& t : callers) {
        t.join();
    }
    EXPECT_EQ(good.load(), kCallers * kRounds);
}

TEST(WorkerTeam, CallsFromInsideAnApplicationTeamAreCorrect)
{
    constexpr int kThreads = 4;
    std::vector<std::vector<Ipp8u>> sources;
    std::vector<std::vector<Ipp8u>> copies(kThreads, std::vector<Ipp8u>(regionBytes()));
    for (int c = 0; c < kThreads; ++c) {
        sources.push_back(pattern(100u + static_cast<unsigned>(c)));
    }
    std::atomic<int> good{0};
    int team = 0;
    // Under OMP_DYNAMIC the runtime may give the region fewer threads than it asks for.
    const int dynamic = omp_get_dynamic();
    omp_set_dynamic(0);
#pragma omp parallel num_threads(kThreads)
    {
#pragma omp single
        team = omp_get_num_threads();
        const int t = omp_get_thread_num();
        if (copyAndFillHold(sources[t], copies[t], static_cast<Ipp8u>(t))) {
            good.fetch_add(1);
        }
    }
    omp_set_dynamic(dynamic);
    EXPECT_GT(team, 1);
    EXPECT_EQ(good.load(), team);
}

TEST(WorkerTeam, ChildOfForkRunsPrimitivesAndExits)
{
    const std::vector<Ipp8u> source = pattern(7);
    std::vector<Ipp8u> copy(regionBytes());
    ASSERT_TRUE(copyAndFillHold(source, copy, 1)); // the team has started
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The parent's workers are not in this process: the calls must still complete. _exit: a child of a
        // threaded process may find a lock of the sanitizers' runtimes held by a thread it does not have.
        _exit(copyAndFillHold(source, copy, 2) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(copyAndFillHold(source, copy, 3)); // and the parent's team still works
}

// The team's entry point for the application's own loops: every chunk once, also from several callers at once and
// from inside a chunk, and the refusals.
struct ChunkCounts
{
    std::vector<std::atomic<int>> calls;
    std::atomic<int> nestedCalls{0};
    bool isNesting = false;

    explicit ChunkCounts(int count) : calls(static_cast<std::size_t>(count)) {}
};

void countChunk(void* pContext, int chunk)
{
    auto& counts = *static_cast<ChunkCounts*>(pContext);
    counts.calls[static_cast<std::size_t>(chunk)].fetch_add(1);
    if (counts.isNesting && chunk % 7 == 0) {
        ChunkCounts inner(5);
        if (falcrumRunChunks(5, countChunk, &inner) == ippStsNoErr &&
            std::all_of(inner.calls.begin(), inner.calls.end(),
                        [](const std::atomic<int>& n) { return n.load() == 1; })) {
            counts.nestedCalls.fetch_add(1);
        }
    }
}

bool isEveryChunkCalledOnce(const ChunkCounts& counts)
{
    return std::all_of(counts.calls.begin(), counts.calls.end(),
                       [](const std::atomic<int>& n) { return n.load() == 1; });
}

TEST(WorkerTeam, RunChunksCallsEveryChunkOnceForEveryCount)
{
    for (const int count : {0, 1, 2, 3, 31, 256, 257, 1000, 65535, 65536, 70000}) {
        SCOPED_TRACE(count);
        ChunkCounts counts(count);
        ASSERT_EQ(falcrumRunChunks(count, countChunk, &counts), ippStsNoErr);
        EXPECT_TRUE(isEveryChunkCalledOnce(counts));
    }
}

// On a machine whose every processor another thread keeps busy, the caller and the workers are preempted and the
// workers sit regions out and come back: every region still runs each chunk once.
TEST(WorkerTeam, RegionsOnAnOverloadedMachineRunEveryChunkOnce)
{
    std::atomic<bool> isStopping{false};
    std::vector<std::thread> spinners;
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < 2 * processors; ++i) {
        spinners.emplace_back([&isStopping] {
            while (!isStopping.load(std::memory_order_relaxed)) {
            }
        });
    }
    int wrongRegions = 0;
    int regions = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until || regions < 50) {
        ChunkCounts counts(64);
        if (falcrumRunChunks(64, countChunk, &counts) != ippStsNoErr || !isEveryChunkCalledOnce(counts)) {
            ++wrongRegions;
        }
        ++regions;
    }
    isStopping.store(true);
    for (std::thread& spinner : spinners) {
        spinner.join();
    }
    EXPECT_EQ(wrongRegions, 0) << "of " << regions;
}

// Processes that spin on the processors this one may use while the object lives.
class CSpinningProcesses
{
public:
    explicit CSpinningProcesses(int count)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                volatile unsigned turns = 0;
                for (;;) {
                    turns = turns + 1;
                }
            }
            if (child > 0) {
                m_children.push_back(child);
            }
        }
    }
    CSpinningProcesses(const CSpinningProcesses&) = delete;
    CSpinningProcesses& operator=(const CSpinningProcesses&) = delete;
    ~CSpinningProcesses()
    {
        for (const pid_t child : m_children) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    int count() const { return static_cast<int>(m_children.size()); }

private:
    std::vector<pid_t> m_children;
};

// The threads that ran the chunks of one region, each chunk about 20 us of work.
struct ChunkThreads
{
    std::vector<std::atomic<pid_t>> threads;
    explicit ChunkThreads(int count) : threads(static_cast<std::size_t>(count)) {}
};

void recordChunkThread(void* pContext, int chunk)
{
    static_cast<ChunkThreads*>(pContext)->threads[static_cast<std::size_t>(chunk)].store(gettid());
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
    while (std::chrono::steady_clock::now() < until) {
    }
}

// A thread that shares its processor with a busy process holds its chunks for that process's time slices, so
// beside such processes a region runs on no more threads than the processors they leave (and every chunk once).
// Other load of the machine only makes the team smaller still.
TEST(WorkerTeam, BesideBusyProcessesARegionTakesOnlyTheProcessorsTheyLeave)
{
    const int processors = falcrumGetTeamSize();
    if (processors < 4) {
        GTEST_SKIP() << "needs 4 processors, has " << processors;
    }
    const int busy = processors / 2;
    CSpinningProcesses spinners(busy);
    ASSERT_EQ(spinners.count(), busy);
    constexpr int kChunks = 64;
    int wrongRegions = 0;
    int mostThreads = 0;
    int measured = 0;
    const auto start = std::chrono::steady_clock::now();
    // The team measures the load every 200 ms: the regions of the first 600 ms only settle it.
    const auto settled = start + std::chrono::milliseconds(600);
    const auto until = start + std::chrono::milliseconds(1500);
    for (auto now = start; now < until || measured < 20; now = std::chrono::steady_clock::now()) {
        ChunkThreads region(kChunks);
        if (falcrumRunChunks(kChunks, recordChunkThread, &region) != ippStsNoErr) {
            ++wrongRegions;
            continue;
        }
        std::set<pid_t> threads;
        for (const std::atomic<pid_t>& thread : region.threads) {
            threads.insert(thread.load());
        }
        if (threads.count(0) != 0) {
            ++wrongRegions;
        }
        if (now >= settled) {
            mostThreads = std::max(mostThreads, static_cast<int>(threads.size()));
            ++measured;
        }
    }
    EXPECT_EQ(wrongRegions, 0);
    // One more than the processors left: the kernel counts processor time in ticks of 10 ms.
    EXPECT_LE(mostThreads, processors - busy + 1) << "of " << processors << " beside " << busy << " busy processes";
}

// The team's share of the processors: what the application asked for, no more than other processes leave, at
// least one thread.
TEST(WorkerTeam, ATeamTakesOnlyTheProcessorsOtherProcessesLeave)
{
    struct Case
    {
        int threads;
        int processors;
        int busy;
        int team;
    };
    const Case cases[] = {
        {8, 8, 0, 8}, {8, 8, 1, 7},  {8, 8, 3, 5}, {4, 8, 3, 4}, {8, 8, 7, 1},
        {8, 8, 8, 1}, {8, 8, 12, 1}, {8, 0, 0, 8}, {8, 0, 5, 8}, {2, 16, 15, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.processors << " processors, " << c.busy
                                        << " busy");
        EXPECT_EQ(falcrum::teamWithin(c.threads, c.processors, c.busy), c.team);
    }
}

// The kernel's processor times: the busy fields of the lines of the processors asked for, none of the total
// line's, of niced processes, of idle or of waiting for input or output; a processor without its whole line is no
// answer.
TEST(WorkerTeam, BusyTicksAreThoseOfTheProcessorsAskedFor)
{
    const std::string stat = "cpu  100 100 100 100 100 100 100 100 100 100\n"
                             "cpu0 1 2 3 1000 2000 4 5 6 7 8\n"
                             "cpu1 10 20 30 1000 2000 40 50 60 0 0\n"
                             "cpu2 100 200 300 1000 2000 400 500 600\n"
                             "cpu3 1000 2000 3000 1000 2000 4000 5000 6000 0 0\n"
                             "intr 123 4 5 6\n"
                             "ctxt 999\n";
    struct Case
    {
        std::vector<int> cpus;
        bool isRead;
        std::uint64_t ticks;
    };
    const Case cases[] = {
        {{0}, true, 19},
        {{0, 1, 2, 3}, true, 19 + 190 + 1900 + 19000},
        {{1, 3}, true, 190 + 19000},
        {{3}, true, 19000},
        {{2, 5}, false, 0},
        {{4}, false, 0},
        {{}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cpus.size() << " processors from " << (c.cpus.empty() ? -1 : c.cpus[0]));
        std::uint64_t ticks = 0;
        EXPECT_EQ(falcrum::sumBusyTicks(stat.c_str(), c.cpus, ticks), c.isRead);
        if (c.isRead) {
            EXPECT_EQ(ticks, c.ticks);
        }
    }
    // Read text that ends inside a processor's line.
    std::uint64_t ticks = 0;
    const std::string cut = stat.substr(0, stat.find("cpu3") + 12);
    EXPECT_FALSE(falcrum::sumBusyTicks(cut.c_str(), {0, 3}, ticks));
    EXPECT_TRUE(falcrum::sumBusyTicks(cut.c_str(), {0, 2}, ticks));
    EXPECT_EQ(ticks, 19u + 1900u);
}

TEST(WorkerTeam, RunChunksFromInsideAChunkRunsTheInnerChunksToo)
{
    ChunkCounts counts(64);
    counts.isNesting = true;
    ASSERT_EQ(falcrumRunChunks(64, countChunk, &counts), ippStsNoErr);
    EXPECT_TRUE(isEveryChunkCalledOnce(counts));
    EXPECT_EQ(counts.nestedCalls.load(), 10);
}

TEST(WorkerTeam, RunChunksOfConcurrentCallersEachRunTheirOwn)
{
    constexpr int kCallers = 6;
    constexpr int kRounds = 20;
    std::barrier start(kCallers);
    std::atomic<int> good{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) {
        callers.emplace_back([&, c] {
            start.arrive_and_wait();
            for (int r = 0; r < kRounds; ++r) {
                ChunkCounts counts(40 + c * 13 + r);
                if (falcrumRunChunks(static_cast<int>(counts.calls.size()), countChunk, &counts) == ippStsNoErr &&
                    isEveryChunkCalledOnce(counts)) {
                    good.fetch_add(1);
                }
            }
        });
    }
    for (std::thread& t : callers) {
        t.join();
    }
    EXPECT_EQ(good.load(), kCallers * kRounds);
}

TEST(WorkerTeam, RunChunksRefusesANullFunctionAndANegativeCount)
{
    ChunkCounts counts(1);
    EXPECT_EQ(falcrumRunChunks(1, nullptr, &counts), ippStsNullPtrErr);
    EXPECT_EQ(falcrumRunChunks(-1, countChunk, &counts), ippStsSizeErr);
    EXPECT_EQ(counts.calls[0].load(), 0);
}

TEST(WorkerTeam, TeamSizeFollowsTheApplicationsThreadCount)
{
    const int processors = omp_get_num_procs();
    const int saved = omp_get_max_threads();
    omp_set_num_threads(2);
    EXPECT_EQ(falcrumGetTeamSize(), std::min(2, processors));
    // Asked for every processor, the team takes every processor.
    omp_set_num_threads(processors);
    EXPECT_EQ(falcrumGetTeamSize(), processors);
    omp_set_num_threads(saved);
}

// A worker sits regions out only when another thread took a real share of its processor, not for every
// preemption: short-lived threads of a busy machine preempt every worker now and then.
TEST(WorkerTeam, OnlyAWorkerHeldBackForAShareOfItsTimeSitsOut)
{
    constexpr std::uint64_t kMs = 1000000;
    struct Case
    {
        long preemptions;
        bool hasTimes;
        std::uint64_t run;
        std::uint64_t wait;
        std::uint64_t slices;
        bool isHeldBack;
    };
    const Case cases[] = {
        {0, true, 1 * kMs, 9 * kMs, 100, false}, // waited only for wake-ups
        {0, false, 0, 0, 0, false},
        {3, true, 10 * kMs, kMs / 5, 3, false},  // a shell's thread for 0.2 ms in 10
        {2, true, 20 * kMs, 2 * kMs, 40, false}, // many short waits
        {1, true, 4 * kMs, kMs, 5, false},
        {1, true, 3 * kMs, kMs, 20, true},     // a quarter of the runnable time
        {1, true, 20 * kMs, 3 * kMs, 4, true}, // one whole time slice of another thread
        {5, true, 3 * kMs, 3 * kMs, 50, true}, // shares its core with a busy process
        {1, true, 0, 0, 0, true},
        {1, false, 10 * kMs, 0, 1, true}, // no scheduler times: every preemption counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.preemptions << " " << c.hasTimes << " " << c.run << " " << c.wait << " "
                                        << c.slices);
        EXPECT_EQ(falcrum::isHeldBack(c.preemptions, c.hasTimes, c.run, c.wait, c.slices), c.isHeldBack);
    }
}

} // namespace

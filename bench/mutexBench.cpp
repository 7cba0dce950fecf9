#include "osAbstraction/CMutex.h"
#include "osAbstraction/lockDirectory.h"
#include "osAbstraction/systemDebugOutput.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Keeps the lock files of the benchmarks in a temporary root and their set-up messages out of the system log.
class CTemporaryLockRoot
{
public:
    CTemporaryLockRoot()
    {
        char pattern[] = "/tmp/zvMutexBench.XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            m_root = pattern;
            zv::setLockDirectoryRootForTesting(m_root);
        }
        m_previousSink = zv::setSystemDebugOutputSink([](const char*) {});
    }
    ~CTemporaryLockRoot()
    {
        zv::setSystemDebugOutputSink(m_previousSink);
        zv::setLockDirectoryRootForTesting("");
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    CTemporaryLockRoot(const CTemporaryLockRoot&) = delete;
    CTemporaryLockRoot& operator=(const CTemporaryLockRoot&) = delete;

private:
    std::string m_root;
    zv::SystemDebugOutputSink m_previousSink;
};

void lockUnlockUnnamedMutex(benchmark::State& state)
{
    const CTemporaryLockRoot root;
    zv::CMutex mutex;
    for (auto _ : state) {
        mutex.lock(zv::kInfiniteTimeoutMs);
        mutex.unlock();
    }
}
BENCHMARK(lockUnlockUnnamedMutex);

// Each outer lock takes and releases the flock on the lock file.
void lockUnlockNamedMutex(benchmark::State& state)
{
    const CTemporaryLockRoot root;
    zv::CMutex mutex(false, "benchmark");
    for (auto _ : state) {
        mutex.lock(zv::kInfiniteTimeoutMs);
        mutex.unlock();
    }
}
BENCHMARK(lockUnlockNamedMutex);

// A nested lock only counts; the flock stays.
void nestedLockNamedMutex(benchmark::State& state)
{
    const CTemporaryLockRoot root;
    zv::CMutex mutex(false, "benchmark");
    mutex.lock(zv::kInfiniteTimeoutMs);
    for (auto _ : state) {
        mutex.lock(zv::kInfiniteTimeoutMs);
        mutex.unlock();
    }
    mutex.unlock();
}
BENCHMARK(nestedLockNamedMutex);

// Guard semaphore, two lock files, the in-use mark and their removal by the last object.
void createDestroyNamedMutex(benchmark::State& state)
{
    const CTemporaryLockRoot root;
    for (auto _ : state) {
        zv::CMutex mutex(false, "benchmark");
        benchmark::DoNotOptimize(&mutex);
    }
}
BENCHMARK(createDestroyNamedMutex);

void isLockedByOtherProcess(benchmark::State& state)
{
    const CTemporaryLockRoot root;
    zv::CMutex mutex(false, "benchmark");
    for (auto _ : state) {
        benchmark::DoNotOptimize(zv::CMutex::isLockedByOtherProcess("benchmark"));
    }
}
BENCHMARK(isLockedByOtherProcess);

} // namespace

BENCHMARK_MAIN();

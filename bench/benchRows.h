// The rows the image benchmarks register and the timed loop they share.
#pragma once

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace zvbench {

// Registers name with real time in microseconds; args follow the benchmark's state.
template <typename... TArgs> benchmark::internal::Benchmark* AddRow(const std::string& name, TArgs&&... args)
{
    return benchmark::RegisterBenchmark(name.c_str(), std::forward<TArgs>(args)...)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
}

// Calls rows(base, width, height, threads) for full HD and 12 megapixels, on one thread and on all cores, with base
// "<what>/<width>x<height>/<t1|all>".
template <typename TRows> void ForEachSizeAndThreads(const std::string& what, TRows&& rows)
{
    struct Size
    {
        int width;
        int height;
    };
    constexpr Size kSizes[] = {{1920, 1080}, {4096, 3000}};
    const int all = omp_get_num_procs();
    for (const Size size : kSizes) {
        for (const int threads : {1, all}) {
            const std::string base = what + "/" + std::to_string(size.width) + "x" + std::to_string(size.height) + "/" +
                                     (threads == 1 ? "t1" : "all");
            rows(base, size.width, size.height, threads);
        }
    }
}

// Registers per case of cases, size and thread count "ours" through runOurs(state, &case, width, height, threads)
// and "<peer>" through runPeer with the same arguments.
template <typename TCases, typename TRunOurs, typename TRunPeer>
void AddCaseRows(const TCases& cases, TRunOurs runOurs, const std::string& peer, TRunPeer runPeer)
{
    for (const auto& c : cases) {
        ForEachSizeAndThreads(c.name, [&](const std::string& base, int width, int height, int threads) {
            AddRow(base + "/ours", runOurs, &c, width, height, threads);
            AddRow(base + "/" + peer, runPeer, &c, width, height, threads);
        });
    }
}

// untimed calls of once, then once per iteration.
template <typename TOnce> void TimeRuns(benchmark::State& state, int untimed, TOnce&& once)
{
    for (int i = 0; i < untimed; ++i) {
        once();
    }
    for (auto _ : state) {
        once();
        benchmark::ClobberMemory();
    }
}

// The same bytes for ours and the peers that read raw bytes.
inline void FillNoise(uint8_t* pData, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        pData[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    }
}

// Runs the registered rows (and the command line's choice of them) through reporter.
inline void RunRows(int& argc, char** argv, benchmark::BenchmarkReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

} // namespace zvbench

// Installing a capture buffer into a layout whose buffer already fits, as every request after the first does: the
// time of one installation and the heap allocations it makes (goal: none).
#include "base/LogMsgWriter.h"
#include "driverframework/CDriver.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/DeviceBase.h"

#include <benchmark/benchmark.h>

#include "allocationCounter.h"
#include "benchDriverSetup.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

class CBenchDriver : public zv::CDriver
{
public:
    CBenchDriver(zv::DeviceBase& device, const ILogMsgWriter& logWriter) : CDriver(device, Options{&logWriter, 1})
    {
        CreateImagingSubsystemLists(4, INVALID_ID);
    }
};

using CBenchSetup = zvbench::CBenchSetup<CBenchDriver>;

CBenchSetup& setup()
{
    // Built at the first call and shared by the benchmarks, so devices and driver are set up once
    // and outside the timed loops.
    static CBenchSetup instance("InstallBufferBenchDevices", "BENCH1", 4);
    return instance;
}

// Runs install once before counting, so the layout has its fitting buffer and what the first
// installation allocates stays out. The timed part covers install and ReleaseBuffer together.
template <typename TInstall> void runCounted(benchmark::State& state, zv::CImageLayout2D& layout, TInstall install)
{
    install();
    layout.ReleaseBuffer();
    // Taken after the first installation: the difference is 0 when a repeated one allocates
    // nothing, and 8 allocations in 4 iterations show as 2.
    const uint64_t before = g_allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(install());
        layout.ReleaseBuffer();
    }
    state.counters["allocs/iter"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}

void BM_InstallFormatIntoFittingBuffer(benchmark::State& state)
{
    zv::CDriver& driver = setup().driver;
    zv::CImageLayout2D layout(zv::ibpfMono8);
    const auto format = static_cast<zv::TImageBufferPixelFormat>(state.range(0));
    // The first call in runCounted brings the layout from Mono8 to the format under test, so the
    // timed ones find a fitting buffer.
    runCounted(state, layout, [&] {
        return driver.InstallBuffer_Prologue(&layout, format, 1920, 1080, false, 0, 64, 256, true, nullptr);
    });
}
BENCHMARK(BM_InstallFormatIntoFittingBuffer)->Arg(zv::ibpfMono8)->Arg(zv::ibpfRGB888Packed)->Arg(zv::ibpfRGBx888Planar);

void BM_InstallByteCountIntoFittingBuffer(benchmark::State& state)
{
    zv::CDriver& driver = setup().driver;
    zv::CImageLayout2D layout(zv::ibpfMono8);
    // The overload that takes a byte count, 1920 * 1080 = 2073600, and no pixel format.
    runCounted(state, layout,
               [&] { return driver.InstallBuffer_Prologue(&layout, 1920 * 1080, false, 0, 64, 256, nullptr); });
}
BENCHMARK(BM_InstallByteCountIntoFittingBuffer);

} // namespace

BENCHMARK_MAIN();

// GCReadPort of a 4-byte module register (an interface module's InterfaceType) against arv_device_read_register of
// aravis's in-process fake device, on 1 and 4 threads: all threads on one module (device), and one each. Both sides
// answer from host memory, so what is measured is the call path: frame, handle check, locks and register copy.
#include "fakeTechnology.h"
#include "praxen/InterfaceModule.h"
#include "ratioReporter.h"

#include "gentlcommon/GenTL.h"

#include <arv.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Matches the largest thread count that main registers, so with one module per thread no two
// threads share one.
constexpr size_t kModules = 4;
constexpr uint64_t kAravisRegister = ARV_FAKE_CAMERA_REGISTER_WIDTH;

// The producer with kModules interfaces open, and as many aravis fake devices.
class CPortReadSetup
{
public:
    CPortReadSetup()
    {
        std::vector<zv::test::FakeInterface> interfaces;
        for (size_t i = 0; i < kModules; ++i)
            interfaces.emplace_back("IF" + std::to_string(i), "bench adapter");
        // The fake interfaces are in place before the library is initialised and opened, and their
        // names are the ones TLOpenInterface asks for below, IF0 to IF3.
        zv::test::setFakeInterfaces("GEV", interfaces);
        TL_HANDLE hTL = nullptr;
        if (GCInitLib() != GC_ERR_SUCCESS || TLOpen(&hTL) != GC_ERR_SUCCESS)
            fail("the producer does not open");
        for (size_t i = 0; i < kModules; ++i) {
            if (TLOpenInterface(hTL, ("IF" + std::to_string(i)).c_str(), &m_interfaces[i]) != GC_ERR_SUCCESS)
                fail("an interface does not open");
            GError* pError = nullptr;
            m_devices[i] = arv_fake_device_new(("BENCH" + std::to_string(i)).c_str(), &pError);
            if (m_devices[i] == nullptr)
                fail(pError != nullptr ? pError->message : "the aravis fake device does not open");
        }
    }

    ~CPortReadSetup()
    {
        // Drops the reference that arv_fake_device_new handed to the constructor.
        for (ArvDevice* pDevice : m_devices)
            g_object_unref(pDevice);
        GCCloseLib();
    }

    CPortReadSetup(const CPortReadSetup&) = delete;
    CPortReadSetup& operator=(const CPortReadSetup&) = delete;

    IF_HANDLE interfaceOf(size_t index) const { return m_interfaces[index]; }
    ArvDevice* deviceOf(size_t index) const { return m_devices[index]; }

private:
    // Ends the process instead of throwing. The static instance is then still under construction,
    // so its destructor does not run and never meets an empty device slot.
    [[noreturn]] static void fail(const char* what)
    {
        std::fprintf(stderr, "producerPortRead_bench: %s\n", what);
        std::exit(1);
    }

    // Both arrays are written in the constructor alone, so the benchmark threads read them without
    // a lock.
    std::array<IF_HANDLE, kModules> m_interfaces{};
    std::array<ArvDevice*, kModules> m_devices{};
};

// Built on the first call, which main makes before it registers anything: a failed setup ends the
// program before any row is run, and the cost of opening falls in no measurement.
CPortReadSetup& setup()
{
    static CPortReadSetup instance;
    return instance;
}

// The module of the calling benchmark thread: the first for all, or one each.
size_t moduleOf(const benchmark::State& state, bool oneEach)
{
    // With oneEach, threads 0 to 3 get modules 0 to 3. The remainder keeps the index inside the
    // arrays; a fifth thread would share module 0.
    return oneEach ? static_cast<size_t>(state.thread_index()) % kModules : 0;
}

void readOurs(benchmark::State& state, bool oneEach)
{
    // Looked up ahead of the loop, so that neither the static's guard nor the index arithmetic is
    // timed.
    const IF_HANDLE hPort = setup().interfaceOf(moduleOf(state, oneEach));
    uint32_t value = 0;
    for (auto _ : state) {
        // GCReadPort takes the buffer size in and writes the bytes read back to the same variable,
        // so it is set again for every call.
        size_t size = sizeof(value);
        if (GCReadPort(hPort, interfaceRegisters::kInterfaceType, &value, &size) != GC_ERR_SUCCESS) {
            state.SkipWithError("GCReadPort failed");
            // SkipWithError only marks the run as failed; the loop has to be left by hand.
            break;
        }
        benchmark::DoNotOptimize(value);
    }
}

void readAravis(benchmark::State& state, bool oneEach)
{
    ArvDevice* pDevice = setup().deviceOf(moduleOf(state, oneEach));
    guint32 value = 0;
    for (auto _ : state) {
        // No GError is asked for: the return value alone tells failure, and there is no error
        // object to free.
        if (!arv_device_read_register(pDevice, kAravisRegister, &value, nullptr)) {
            state.SkipWithError("arv_device_read_register failed");
            break;
        }
        benchmark::DoNotOptimize(value);
    }
}

// Keys the ratio reporter by "<what>/<size>/<threads>/<side>", without the thread suffix of the run name.
class CPortReadReporter : public CRatioReporter
{
public:
    using CRatioReporter::CRatioReporter;

    void ReportRuns(const std::vector<Run>& reports) override
    {
        // The reports arrive const, so the names are changed in a copy. Left in place, a run name
        // would end in "/real_time/threads:4", and the base class, which looks for "/real_time"
        // and then "/ours" at the very end, would match neither. The thread count stays visible as
        // the third part of the name.
        std::vector<Run> renamed = reports;
        for (Run& run : renamed)
            run.run_name.threads.clear();
        CRatioReporter::ReportRuns(renamed);
    }
};

} // namespace

int main(int argc, char** argv)
{
    setup();
    for (int threads : {1, 4}) {
        const std::string count = std::to_string(threads);
        benchmark::RegisterBenchmark(("ReadOneModule/4/" + count + "/ours").c_str(), readOurs, false)
            ->Threads(threads)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("ReadOneModule/4/" + count + "/aravis").c_str(), readAravis, false)
            ->Threads(threads)
            ->UseRealTime();
        // With a single thread moduleOf gives 0 either way, so a one-each row would repeat the
        // shared one.
        if (threads > 1) {
            benchmark::RegisterBenchmark(("ReadModuleEach/4/" + count + "/ours").c_str(), readOurs, true)
                ->Threads(threads)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("ReadModuleEach/4/" + count + "/aravis").c_str(), readAravis, true)
                ->Threads(threads)
                ->UseRealTime();
        }
    }
    // Takes the library's own flags, such as the repetitions, out of the arguments before the run.
    benchmark::Initialize(&argc, argv);
    CPortReadReporter reporter("4-byte register reads, time of GCReadPort over arv_device_read_register (goal: at "
                               "most 1.0)",
                               "access", "ours", {{"aravis", "ours/aravis"}});
    // The reporter collects times during this call and prints its ratio table at the end of it.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// The image path through the public C API, as an application takes it: libquandor opens the simulated camera's
// plug-in, DMR_ImageRequestSingle, DMR_ImageRequestWaitFor and DMR_ImageRequestUnlock keep the requests going.
//
// frames: 1920x1080 Mono8 (the moving ramp) and RGB888Packed (the moving picture), 4 in flight, FrameDelay_us 0,
// for "ImageProcessingOptimization" MinimizeMemoryUsage (the default) and MaximizeSpeed, each beside the camera's
// generator alone writing the same frames into a buffer it keeps (goal: at least 0.9 of its rate). The resident
// memory of the process is taken at the end of each run, the device still open.
//
// roundTrip: 64x64 Mono8, 1 and 4 in flight, with the device's threads on one core and on every core the process
// may use (they inherit the affinity of the thread that opens the device); context switches of the whole process
// per round trip (goal: at least 50,000/s on one core and no slower on all cores).
//
// Run with the plug-in folder on LD_LIBRARY_PATH; VEXLOR_RIRUVUR_DATA_DIR and ZV_TEST_LOCK_DIRECTORY_ROOT may point
// to a scratch folder.
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CProcHead.h"
#include "driverframework/propertyTreeCalls.h"
#include "quandor/quandor.h"
#include "virelo/CVirtualDeviceDriver.h"
#include "virelo/CVirtualDeviceFunc.h"
#include "virelo/DeviceVirtual.h"
#include "virelo/effectiveTestMode.h"

#include <benchmark/benchmark.h>

#include "generatorBench.h"
#include "ratioReporter.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kWaitTimeout_ms = 10000;
constexpr int32_t kPixelFormatAuto = -1;
constexpr int kMaximizeSpeed = 0;
constexpr int kMinimizeMemoryUsage = 1;
constexpr const char* kVirtualProduct = "VirtualDevice";

int32_t g_hDev = -1;

struct Shape
{
    int32_t testMode;
    int32_t width;
    int32_t height;
};

void check(int code, const char* what)
{
    if (code != 0)
        throw std::runtime_error(std::string(what) + " failed: " + std::to_string(code));
}

int32_t property(int32_t hList, const char* path)
{
    int32_t hObj = -1;
    check(OBJ_GetHandleEx(hList, path, &hObj, 0, -1), path);
    return hObj;
}

// The first simulated camera of the device list; -1 for none.
int32_t findVirtualCamera()
{
    uint32_t count = 0;
    check(DMR_GetDeviceCount(&count), "DMR_GetDeviceCount");
    for (uint32_t i = 0; i < count; ++i) {
        int32_t hDev = -1;
        check(DMR_GetDevice(&hDev, DMR_SEARCH_BY_SERIAL, "*", i, '*'), "DMR_GetDevice");
        char product[256] = "";
        if (OBJ_GetS(property(hDev, "Product"), product, sizeof(product), 0) == 0 &&
            std::string(product) == kVirtualProduct)
            return hDev;
    }
    return -1;
}

// The simulated camera, opened through libquandor with the calling thread's affinity, drawing the shape without
// frame delay; closed again on destruction.
class COpenCamera
{
public:
    COpenCamera(const Shape& shape, int optimization)
    {
        check(DMR_OpenDevice(g_hDev, &m_hDrv), "DMR_OpenDevice");
        try {
            int32_t hSystem = -1;
            check(DMR_FindList(m_hDrv, nullptr, dltSystemSettings, 0, &hSystem), "DMR_FindList(System)");
            check(OBJ_SetI(property(hSystem, "ImageProcessingControl/ImageProcessingOptimization"), optimization, 0),
                  "OBJ_SetI(ImageProcessingOptimization)");
            int32_t hBase = -1;
            check(DMR_FindList(m_hDrv, "Base", dltSetting, 0, &hBase), "DMR_FindList(Base)");
            check(OBJ_SetI(property(hBase, "Camera/PixelFormat"), kPixelFormatAuto, 0), "OBJ_SetI(PixelFormat)");
            check(OBJ_SetI(property(hBase, "Camera/TestMode"), shape.testMode, 0), "OBJ_SetI(TestMode)");
            check(OBJ_SetI(property(hBase, "Camera/FrameDelay_us"), 0, 0), "OBJ_SetI(FrameDelay_us)");
            check(OBJ_SetI(property(hBase, "Camera/Aoi/W"), shape.width, 0), "OBJ_SetI(W)");
            check(OBJ_SetI(property(hBase, "Camera/Aoi/H"), shape.height, 0), "OBJ_SetI(H)");
        } catch (...) {
            DMR_CloseDevice(m_hDrv, g_hDev);
            throw;
        }
    }
    ~COpenCamera()
    {
        DMR_ImageRequestReset(m_hDrv, 0, 0);
        DMR_CloseDevice(m_hDrv, g_hDev);
    }
    COpenCamera(const COpenCamera&) = delete;
    COpenCamera& operator=(const COpenCamera&) = delete;

    int32_t hDrv() const { return m_hDrv; }

private:
    int32_t m_hDrv = -1;
};

double residentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

int64_t contextSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

// Keeps inFlight requests going for every iteration: one WaitFor, Unlock and Single each.
void runRequests(benchmark::State& state, const Shape& shape, int optimization, int inFlight)
{
    try {
        COpenCamera camera(shape, optimization);
        const int32_t hDrv = camera.hDrv();
        for (int i = 0; i < inFlight; ++i)
            check(DMR_ImageRequestSingle(hDrv, 0, nullptr), "DMR_ImageRequestSingle");
        const int64_t switchesBefore = contextSwitches();
        for (auto _ : state) {
            int requestNr = -1;
            if (DMR_ImageRequestWaitFor(hDrv, kWaitTimeout_ms, 0, &requestNr) != 0) {
                state.SkipWithError("DMR_ImageRequestWaitFor failed");
                break;
            }
            DMR_ImageRequestUnlock(hDrv, requestNr);
            DMR_ImageRequestSingle(hDrv, 0, nullptr);
        }
        const double iterations = static_cast<double>(state.iterations());
        state.counters["per_s"] = benchmark::Counter(iterations, benchmark::Counter::kIsRate);
        state.counters["switches"] = static_cast<double>(contextSwitches() - switchesBefore) / iterations;
        state.counters["RSS_MiB"] = residentMiB();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void runFrames(benchmark::State& state, Shape shape, int optimization)
{
    runRequests(state, shape, optimization, 4);
}

// Round trips with the calling thread, and so the device's threads, on the first cpu of the allowed set when
// isOneCore; the set is restored afterwards.
void runRoundTrips(benchmark::State& state, Shape shape, int inFlight, bool isOneCore)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof(allowed), &allowed);
    if (isOneCore) {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        sched_setaffinity(0, sizeof(one), &one);
    }
    runRequests(state, shape, kMinimizeMemoryUsage, inFlight);
    sched_setaffinity(0, sizeof(allowed), &allowed);
}

// The simulated camera's generator alone: the device head's GenerateImage on a request that is not in flight, into
// the buffer its layout keeps, with the values that Prepare copies for the shape.
void runGenerator(benchmark::State& state, Shape shape)
{
    using namespace zv::treecalls;
    const HOBJ hDeviceList =
        zv::CComponentAccessor(0).createList("requestPathBenchDevices", 0, cfReadAccess | cfWriteAccess);
    {
        zv::DeviceVirtual device(hDeviceList, zv::DeviceVirtual::kProduct, "VD999999", zv::DeviceVirtual::kDeviceVersion,
                                 zv::DeviceVirtual::kFirmwareVersion, 0);
        zv::CVirtualDeviceDriver driver(device);
        auto& head = static_cast<zv::CVirtualDeviceFunc&>(*driver.GetDeviceFuncObj());
        zvbench::generateFrames(state, head, *driver.GetRequest(0), shape.testMode, shape.width, shape.height);
        state.counters["per_s"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    zv::CComponentAccessor(hDeviceList).deleteList();
}

// Prints the frame rate of each "frames/<format>/<size>/<optimization>" run over that of "generator/<format>/<size>".
class CRateReporter : public CMedianReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nframes per second of the whole path / of the generator alone (goal: at least 0.9)\n");
        for (const auto& [name, time] : times()) {
            if (name.rfind("frames/", 0) != 0)
                continue;
            const std::string shape = name.substr(7, name.rfind('/') - 7);
            const auto generator = times().find("generator/" + shape);
            if (generator == times().end())
                continue;
            std::printf("%-48s %.3f\n", name.c_str(), generator->second / time);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Without it the GenTL plug-in loads the own producer, whose discovery broadcasts on every adapter.
    unsetenv("GENICAM_ROOT");
    int32_t hDevList = -1;
    if (DMR_Init(&hDevList) != 0 || (g_hDev = findVirtualCamera()) == -1) {
        std::fprintf(stderr, "no simulated camera: put the plug-in folder on LD_LIBRARY_PATH\n");
        DMR_Close();
        return 1;
    }
    struct Format
    {
        const char* name;
        int32_t testMode;
    };
    const Format formats[] = {{"Mono8", zv::vtmMovingMonoRamp}, {"RGB888Packed", zv::vtmMovingRGB888PackedImage}};
    for (const Format& format : formats) {
        const Shape shape{format.testMode, 1920, 1080};
        const std::string base = std::string(format.name) + "/1920x1080";
        benchmark::RegisterBenchmark(("generator/" + base).c_str(), runGenerator, shape)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("frames/" + base + "/MinimizeMemoryUsage").c_str(), runFrames, shape,
                                     kMinimizeMemoryUsage)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("frames/" + base + "/MaximizeSpeed").c_str(), runFrames, shape, kMaximizeSpeed)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    const Shape small{zv::vtmMovingMonoRamp, 64, 64};
    for (const int inFlight : {1, 4}) {
        for (const bool isOneCore : {true, false}) {
            const std::string name = "roundTrip/Mono8/64x64/inFlight" + std::to_string(inFlight) +
                                     (isOneCore ? "/oneCore" : "/allCores");
            benchmark::RegisterBenchmark(name.c_str(), runRoundTrips, small, inFlight, isOneCore)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    CRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    DMR_Close();
    return 0;
}

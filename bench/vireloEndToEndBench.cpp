// The whole path of a simulated camera's image: ImageRequestSingle, the "IG" generator and the "Wo" completion
// thread, the processing head, the pass-through chain, ImageRequestWaitFor and ImageRequestUnlock, with FrameDelay_us
// 0 and 4 requests in flight, for Mono8 (the moving ramp) and RGB888Packed (the moving picture) at 640x480,
// 1920x1080 and 4096x3000. Beside it GenerateImage alone on the same driver (the generator's own rate) and one
// memcpy of the frame (the physical limit). Ends with a table of frame time over GenerateImage time (goal: at most
// 1/0.9, at least 0.9x the generator's rate).
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CProcHead.h"
#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvane.h"
#include "virelo/CVirtualDeviceDriver.h"
#include "virelo/CVirtualDeviceFunc.h"
#include "virelo/DeviceVirtual.h"
#include "virelo/effectiveTestMode.h"

#include <benchmark/benchmark.h>

#include "generatorBench.h"
#include "ratioReporter.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace zv::treecalls;

constexpr int kRequestsInFlight = 4;
constexpr int kWaitTimeoutMs = 10000;
constexpr int32_t kPixelFormatAuto = -1;
// Set by --maximize-speed: the system setting that keeps capture buffers with their layouts.
bool g_isMaximizeSpeed = false;

struct Shape
{
    int32_t testMode;
    size_t bytesPerPixel;
    int32_t width;
    int32_t height;
};

// An opened simulated camera whose setting "Base" draws the test mode at the shape's size without frame delay.
class CVirtualCamera
{
public:
    explicit CVirtualCamera(const Shape& shape)
        : m_hDeviceList(zv::CComponentAccessor(0).createList("vireloBenchDevices", 0, cfReadAccess | cfWriteAccess)),
          m_pDevice(std::make_unique<zv::DeviceVirtual>(m_hDeviceList, zv::DeviceVirtual::kProduct, "VD000001",
                                                        zv::DeviceVirtual::kDeviceVersion,
                                                        zv::DeviceVirtual::kFirmwareVersion, 0)),
          m_pDriver(std::make_unique<zv::CVirtualDeviceDriver>(*m_pDevice))
    {
        if (g_isMaximizeSpeed) {
            // "ImageProcessingOptimization" MaximizeSpeed: installations keep the buffer of the layout.
            writeInt32(entryOf(firstEntryOf(entryOf(firstEntryOf(m_pDriver->GetSystemList()),
                                                    zv::CDriver::kSystemImageProcessingControl)),
                               0),
                       0);
        }
        const HOBJ hCamera = listOf(entryOf(firstEntryOf(baseSetting()), zv::CVirtualDeviceFunc::kCameraListIndex));
        writeInt32(entryOf(hCamera, zv::CVirtualDeviceFunc::cePixelFormat), kPixelFormatAuto);
        writeInt32(entryOf(hCamera, zv::CVirtualDeviceFunc::ceTestMode), shape.testMode);
        writeInt32(entryOf(hCamera, zv::CVirtualDeviceFunc::ceFrameDelay_us), 0);
        const HOBJ hAoi = listOf(entryOf(hCamera, zv::CVirtualDeviceFunc::ceAoi));
        writeInt32(entryOf(hAoi, zv::CVirtualDeviceFunc::aeW), shape.width);
        writeInt32(entryOf(hAoi, zv::CVirtualDeviceFunc::aeH), shape.height);
    }
    ~CVirtualCamera()
    {
        m_pDriver.reset();
        m_pDevice.reset();
        zv::CComponentAccessor(m_hDeviceList).deleteList();
    }
    CVirtualCamera(const CVirtualCamera&) = delete;
    CVirtualCamera& operator=(const CVirtualCamera&) = delete;

    zv::CVirtualDeviceDriver& driver() { return *m_pDriver; }
    zv::CVirtualDeviceFunc& head() { return static_cast<zv::CVirtualDeviceFunc&>(*m_pDriver->GetDeviceFuncObj()); }

private:
    // The entry of the setting "Base" in "Setting".
    HOBJ baseSetting() const
    {
        const HOBJ hFirst = firstEntryOf(m_pDriver->GetSettingsList());
        for (HOBJ hEntry = hFirst; hasComponentAt(hEntry); hEntry = getHandleParam(hEntry, pidNextSibling)) {
            if (zv::CComponentAccessor(hEntry).getStringParam(pidName) == "Base")
                return hEntry;
        }
        throw std::runtime_error("no setting Base");
    }

    HOBJ m_hDeviceList;
    std::unique_ptr<zv::DeviceVirtual> m_pDevice;
    std::unique_ptr<zv::CVirtualDeviceDriver> m_pDriver;
};

size_t frameBytes(const Shape& shape)
{
    return shape.bytesPerPixel * static_cast<size_t>(shape.width) * static_cast<size_t>(shape.height);
}

void countFrames(benchmark::State& state, const Shape& shape)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frameBytes(shape)));
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void runEndToEnd(benchmark::State& state, Shape shape)
{
    CVirtualCamera camera(shape);
    zv::CDriver& driver = camera.driver();
    for (int i = 0; i < kRequestsInFlight; ++i) {
        if (driver.ImageRequestSingle(0) < 0) {
            state.SkipWithError("ImageRequestSingle failed");
            return;
        }
    }
    for (auto _ : state) {
        const int requestNr = driver.ImageRequestWaitFor(kWaitTimeoutMs, 0);
        if (requestNr < 0) {
            state.SkipWithError("ImageRequestWaitFor failed");
            break;
        }
        driver.ImageRequestUnlock(requestNr);
        driver.ImageRequestSingle(0);
    }
    countFrames(state, shape);
    driver.ImageRequestReset(0, 0);
}

// The device head's GenerateImage on a request that is not in flight, with the values Prepare would copy.
void runGenerateImage(benchmark::State& state, Shape shape)
{
    CVirtualCamera camera(shape);
    zv::CVirtualDeviceFunc& head = camera.head();
    zvbench::generateFrames(state, head, *camera.driver().GetRequest(0), shape.testMode, shape.width, shape.height);
    countFrames(state, shape);
}

void runMemcpy(benchmark::State& state, Shape shape)
{
    std::vector<uint8_t> source(frameBytes(shape), 0x5A);
    std::vector<uint8_t> target(frameBytes(shape));
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    countFrames(state, shape);
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--maximize-speed") {
            g_isMaximizeSpeed = true;
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    struct Format
    {
        const char* name;
        int32_t testMode;
        size_t bytesPerPixel;
    };
    const Format formats[] = {{"Mono8", zv::vtmMovingMonoRamp, 1}, {"RGB888Packed", zv::vtmMovingRGB888PackedImage, 3}};
    const std::pair<int32_t, int32_t> sizes[] = {{640, 480}, {1920, 1080}, {4096, 3000}};
    for (const Format& format : formats) {
        for (const auto& [width, height] : sizes) {
            const Shape shape{format.testMode, format.bytesPerPixel, width, height};
            const std::string base =
                std::string(format.name) + "/" + std::to_string(width) + "x" + std::to_string(height) + "/t1";
            benchmark::RegisterBenchmark((base + "/endToEnd").c_str(), runEndToEnd, shape)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((base + "/generateImage").c_str(), runGenerateImage, shape)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((base + "/memcpy").c_str(), runMemcpy, shape)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("frame time / time of the reference", "shape", "endToEnd",
                            {{"generateImage", "GenerateImage"}, {"memcpy", "memcpy"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// Frames per second through the viewer's capture thread on the simulated camera (1920 x 1080, Mono8 and
// RGB888Packed, pending image queue depth 1 and 4, a display that takes every image it is told of and gives the one
// before back) beside a bare loop of imageRequestSingle, imageRequestWaitFor and imageRequestUnlock over the same
// camera; goal: at least 0.95 of the bare loop's frame rate (a time ratio of at most 1.05). And the tiling of four
// images into one display buffer beside four memcpy of the same bytes; goal: at most 1.2.
//
// The device manager finds the camera's plug-in through the loader's library path and writes its logs into a data
// directory, so the program restarts itself once with both set; the data directory is removed at the end.
#include "benchSandbox.h"
#include "CaptureEventTarget.h"
#include "CaptureThread.h"
#include "TesselinkEvents.h"
#include "imageTiles.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <benchmark/benchmark.h>

#include "ratioReporter.h"

#include <wx/init.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace va = Vexlor::acquire;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr uint64_t kFramesPerIteration = 100;
constexpr int kRequestCount = 16;
constexpr int kWaitTimeoutMs = 30000;
constexpr const char* kRestartedVariable = "TESSELINK_CAPTURE_BENCH_DATA_DIR";

// The frame's end of the capture thread: counts the frames it was told of and the images announced, and wakes the
// display for each announcement.
class DisplayTarget : public CaptureEventTarget
{
public:
    void post(wxEventType type, int, const wxString&, void* pClientData) override
    {
        if (type == imageInfoEvent) {
            delete static_cast<RequestInfoData*>(pClientData);
            m_frames.fetch_add(1);
            return;
        }
        if (type != imageReadyEvent)
            return;
        {
            std::scoped_lock lock(m_mutex);
            ++m_announced;
        }
        m_changed.notify_one();
    }
    // Waits for an announcement not taken yet; false after the time-out.
    bool waitForImage()
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::milliseconds(kWaitTimeoutMs), [this] { return m_announced > 0; }))
            return false;
        --m_announced;
        return true;
    }
    uint64_t frames() const { return m_frames.load(); }

private:
    std::atomic<uint64_t> m_frames{0};
    // Guards m_announced.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_announced = 0;
};

// The first simulated camera, open, sending width x height images of the format as fast as it can.
class Camera
{
public:
    // frameDelay_us 0: as fast as the camera's generator goes.
    Camera(bool isColour, int frameDelay_us)
    {
        m_pDev = m_manager.getDevice(va::dmdsmSerial, "VD000001");
        if (m_pDev == nullptr)
            return;
        m_pDev->open();
        va::CameraSettingsBase settings(m_pDev);
        settings.aoiWidth.write(kWidth);
        settings.aoiHeight.write(kHeight);
        const va::DeviceComponentLocator base(m_pDev, va::dmltSetting, "Base");
        va::Property(base.findComponent("TestMode")).writeS(isColour ? "MovingRGB888PackedImage" : "MovingMonoRamp");
        va::PropertyI(base.findComponent("FrameDelay_us")).write(frameDelay_us);
        va::ImageDestination(m_pDev).pixelFormat.writeS(isColour ? "RGB888Packed" : "Mono8");
        // As many as the viewer gives a device with a display: the display and its queue hold some of them.
        va::SystemSettings(m_pDev).requestCount.write(kRequestCount);
        m_pFunctions = std::make_unique<va::FunctionInterface>(m_pDev);
    }

    bool isReady() const { return m_pFunctions != nullptr; }
    va::Device* device() const { return m_pDev; }
    va::FunctionInterface& functions() const { return *m_pFunctions; }

private:
    va::DeviceManager m_manager;
    va::Device* m_pDev = nullptr;
    std::unique_ptr<va::FunctionInterface> m_pFunctions;
};

void throughCaptureThread(benchmark::State& state, bool isColour, int frameDelay_us, unsigned int depth)
{
    Camera camera(isColour, frameDelay_us);
    if (!camera.isReady()) {
        state.SkipWithError("no simulated camera");
        return;
    }
    DisplayTarget target;
    auto* pThread = new CaptureThread(&camera.functions(), camera.device(), &target, depth);
    pThread->Create(0);
    pThread->Run();
    pThread->SetActive();
    if (!pThread->SetLiveMode(true, false))
        state.SkipWithError("live mode did not start");
    RequestData shown;
    for (auto _ : state) {
        const uint64_t end = target.frames() + kFramesPerIteration;
        const auto start = std::chrono::steady_clock::now();
        while (target.frames() < end) {
            if (!target.waitForImage())
                continue;
            const int previous = shown.requestNr;
            pThread->GetImageData(shown, idrmDefault);
            benchmark::DoNotOptimize(shown.image.getBuffer());
            if (previous >= 0 && previous != shown.requestNr)
                pThread->UnlockRequest(previous, false);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    pThread->UnlockRequest(shown.requestNr, false);
    pThread->SetLiveMode(false, true);
    pThread->Delete();
    delete pThread;
}

void bareRequestLoop(benchmark::State& state, bool isColour, int frameDelay_us)
{
    Camera camera(isColour, frameDelay_us);
    if (!camera.isReady()) {
        state.SkipWithError("no simulated camera");
        return;
    }
    const va::FunctionInterface& functions = camera.functions();
    while (functions.imageRequestSingle() == 0) {
    }
    int failures = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (uint64_t i = 0; i < kFramesPerIteration; ++i) {
            const int requestNr = functions.imageRequestWaitFor(kWaitTimeoutMs);
            failures += requestNr < 0;
            functions.imageRequestUnlock(requestNr);
            functions.imageRequestSingle();
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    functions.imageRequestReset(0, 0);
    if (failures != 0)
        state.SkipWithError("a request did not come back");
}

// Four images stacked into a display buffer of four, as the capture thread tiles them.
void tiling(benchmark::State& state, TImageBufferPixelFormat format, bool isOurs)
{
    va::ImageBufferDesc image(format, kWidth, kHeight);
    va::ImageBufferDesc tiles(format, kWidth, 4 * kHeight);
    ImageBuffer& source = *image.getBuffer();
    ImageBuffer& target = *tiles.getBuffer();
    std::memset(source.vpData, 0x5A, static_cast<size_t>(source.iSize));
    std::memset(target.vpData, 0, static_cast<size_t>(target.iSize));
    const auto bytes = static_cast<size_t>(source.iSize);
    for (auto _ : state) {
        if (isOurs) {
            int row = 0;
            for (int i = 0; i < 4; ++i)
                row = copyTile(target, row, source);
        } else {
            for (size_t i = 0; i < 4; ++i)
                std::memcpy(static_cast<char*>(target.vpData) + i * bytes, source.vpData, bytes);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * static_cast<int64_t>(bytes));
}

} // namespace

int main(int argc, char** argv)
{
    const char* dataDir = std::getenv(kRestartedVariable);
    if (dataDir == nullptr) {
        restartInBenchSandbox(argv, "tesselinkCaptureBench", kRestartedVariable, TESSELINK_CAPTURE_PLUGIN_FOLDER);
        std::fprintf(stderr, "tesselinkCapture_bench: could not restart with the plug-in folder\n");
        return 1;
    }
    if (!wxInitialize()) {
        std::fprintf(stderr, "tesselinkCapture_bench: wxWidgets did not initialise\n");
        return 1;
    }
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    for (const bool isColour : {false, true}) {
        const std::string format = isColour ? "RGB888Packed" : "Mono8";
        // Unthrottled the generator runs at a few thousand frames per second: the thread's own work per frame shows;
        // at 200 fps (a camera's rate) whether it keeps up.
        for (const int frameDelay_us : {0, 5000}) {
            const std::string rate = frameDelay_us == 0 ? "max" : std::to_string(1000000 / frameDelay_us) + "fps";
            for (const unsigned int depth : {1u, 4u}) {
                const std::string base =
                    "Capture-" + format + "-" + rate + "/" + size + "/depth" + std::to_string(depth) + "/";
                benchmark::RegisterBenchmark((base + "ours").c_str(), throughCaptureThread, isColour, frameDelay_us,
                                             depth)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark((base + "bare").c_str(), bareRequestLoop, isColour, frameDelay_us)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
        const TImageBufferPixelFormat pixelFormat = isColour ? ibpfRGB888Packed : ibpfMono8;
        const std::string tiles = "Tiling-" + format + "/" + size + "/4images/";
        benchmark::RegisterBenchmark((tiles + "ours").c_str(), tiling, pixelFormat, true)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((tiles + "memcpy").c_str(), tiling, pixelFormat, false)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter(
        "Time per 100 frames through the capture thread over the bare request loop (goal: at most "
        "1.05, i.e. at least 0.95 of its frame rate); tiling four images over four memcpy (goal: at "
        "most 1.2)",
        "what", "ours", {{"bare", "over bare"}, {"memcpy", "over memcpy"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    wxUninitialize();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
    return 0;
}

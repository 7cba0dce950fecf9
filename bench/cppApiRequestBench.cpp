// Per frame, what a C++ program does to reach a finished request's image through the object API
// (FunctionInterface::getRequest, Request::getImageBufferDesc) beside what a C program does (DMR_GetImageRequestBuffer
// into a new descriptor and its release), on a capture of the simulated camera. Goal: at most 2 times the C time.
//
// The device manager finds the camera's plug-in through the loader's library path and writes its logs into a data
// directory, so the program restarts itself once with both set; the data directory is removed at the end.
#include "benchSandbox.h"
#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <benchmark/benchmark.h>

#include "ratioReporter.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

namespace va = Vexlor::acquire;

constexpr int kWaitTimeoutMs = 30000;
constexpr const char* kRestartedVariable = "CPP_API_REQUEST_BENCH_DATA_DIR";

// The first simulated camera, open, with one finished request of a width x height Mono8 image; given back at the
// end.
class CCapture
{
public:
    CCapture(int width, int height)
    {
        m_pDev = m_manager.getDevice(va::dmdsmSerial, "VD000001");
        if (m_pDev == nullptr)
            return;
        va::CameraSettingsBase settings(m_pDev);
        settings.pixelFormat.write(ibpfMono8);
        settings.aoiWidth.write(width);
        settings.aoiHeight.write(height);
        m_pFunctions = std::make_unique<va::FunctionInterface>(m_pDev);
        if (m_pFunctions->imageRequestSingle() != 0)
            return;
        m_requestNr = m_pFunctions->imageRequestWaitFor(kWaitTimeoutMs);
    }
    ~CCapture()
    {
        if (m_requestNr >= 0)
            m_pFunctions->imageRequestUnlock(m_requestNr);
    }
    CCapture(const CCapture&) = delete;
    CCapture& operator=(const CCapture&) = delete;

    bool isReady() const { return m_requestNr >= 0; }
    const va::FunctionInterface& functions() const { return *m_pFunctions; }
    int request() const { return m_requestNr; }
    int driver() const { return m_pDev->hDrv(); }

private:
    va::DeviceManager m_manager;
    va::Device* m_pDev = nullptr;
    std::unique_ptr<va::FunctionInterface> m_pFunctions;
    int m_requestNr = -1;
};

void requestAccess(benchmark::State& state, int width, int height, bool isObjectAPI)
{
    const CCapture capture(width, height);
    if (!capture.isReady()) {
        state.SkipWithError("no capture of the simulated camera");
        return;
    }
    int failures = 0;
    for (auto _ : state) {
        if (isObjectAPI) {
            const ImageBuffer* pImage =
                capture.functions().getRequest(capture.request())->getImageBufferDesc().getBuffer();
            benchmark::DoNotOptimize(pImage);
        } else {
            ImageBuffer* pImage = nullptr;
            failures += DMR_GetImageRequestBuffer(capture.driver(), capture.request(), &pImage) != 0;
            benchmark::DoNotOptimize(pImage);
            DMR_ReleaseImageRequestBufferDesc(&pImage);
        }
    }
    if (failures != 0)
        state.SkipWithError("DMR_GetImageRequestBuffer failed");
}

} // namespace

int main(int argc, char** argv)
{
    const char* dataDir = std::getenv(kRestartedVariable);
    if (dataDir == nullptr) {
        restartInBenchSandbox(argv, "cppApiRequestBench", kRestartedVariable, CPP_API_PLUGIN_FOLDER);
        std::fprintf(stderr, "cppApiRequest_bench: could not restart with the plug-in folder\n");
        return 1;
    }
    struct Size
    {
        int width;
        int height;
    };
    for (const Size size : {Size{640, 480}, Size{1920, 1080}}) {
        const std::string base = "Request/" + std::to_string(size.width) + "x" + std::to_string(size.height) + "/t1/";
        benchmark::RegisterBenchmark((base + "cpp").c_str(), requestAccess, size.width, size.height, true)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((base + "c").c_str(), requestAccess, size.width, size.height, false)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("getRequest and getImageBufferDesc over the C calls' time (goal: at most 2)", "access",
                            "cpp", {{"c", "over C"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
    return 0;
}

// The viewer's display conversion: ImageCanvas::SetImage from a request's buffer of the simulated camera to the filled
// display bitmap, for Mono8 and RGB888Packed frames of 1920 x 1080 and 4096 x 3000 on 1, 2 and all threads, beside
// what a wxWidgets program does to show an RGB image of that size (wxBitmap(wxImage)) and a memcpy of the frame, in
// one run. Goal on one thread: at most 1.0 times wxBitmap(wxImage).
//
// The device manager finds the camera's plug-in through the loader's library path and writes its logs into a data
// directory, so the program restarts itself once with both set; it starts an X server of its own (the window tests'
// fixture script) in that directory, and removes both at the end.
#include "benchSandbox.h"
#include "ImageCanvas.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <benchmark/benchmark.h>

#include "ratioReporter.h"

#include <omp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

extern char** environ;

namespace {

namespace va = Vexlor::acquire;

constexpr int kWaitTimeoutMs = 30000;
constexpr const char* kRestartedVariable = "TESSELINK_CANVAS_BENCH_DATA_DIR";

struct FrameSize
{
    int width;
    int height;
};

// The first simulated camera, open, with one finished request of the format and size, given back at the end.
class CCapture
{
public:
    CCapture(va::DeviceManager& manager, TImageBufferPixelFormat format, FrameSize size)
    {
        m_pDev = manager.getDevice(va::dmdsmSerial, "VD000001");
        if (m_pDev == nullptr)
            return;
        m_pDev->open();
        const va::DeviceComponentLocator locator(m_pDev, va::dmltSetting, "Base");
        va::Property(locator.findComponent("Camera/FrameDelay_us")).writeS("0");
        va::Property(locator.findComponent("Camera/BayerMosaicParity")).writeS("Undefined");
        va::Property(locator.findComponent("Camera/TestMode"))
            .writeS(format == ibpfMono8 ? "HorizontalMonoRamp" : "MovingRGB888PackedImage");
        va::CameraSettingsBase settings(m_pDev);
        settings.pixelFormat.write(format);
        settings.aoiWidth.write(size.width);
        settings.aoiHeight.write(size.height);
        m_pFunctions = std::make_unique<va::FunctionInterface>(m_pDev);
        if (m_pFunctions->imageRequestSingle() != 0)
            return;
        m_requestNr = m_pFunctions->imageRequestWaitFor(kWaitTimeoutMs);
        if (m_requestNr >= 0)
            m_image = m_pFunctions->getRequest(m_requestNr)->getImageBufferDesc();
    }
    ~CCapture()
    {
        if (m_requestNr >= 0)
            m_pFunctions->imageRequestUnlock(m_requestNr);
    }
    CCapture(const CCapture&) = delete;
    CCapture& operator=(const CCapture&) = delete;

    // The request's image: its pixels are the driver's until the request is given back.
    const va::ImageBufferDesc& image() const { return m_image; }
    bool isReady(TImageBufferPixelFormat format, FrameSize size) const
    {
        const ImageBuffer* pBuffer = m_image.getBuffer();
        return pBuffer != nullptr && pBuffer->vpData != nullptr && pBuffer->pixelFormat == format &&
               pBuffer->iWidth == size.width && pBuffer->iHeight == size.height;
    }

private:
    va::Device* m_pDev = nullptr;
    std::unique_ptr<va::FunctionInterface> m_pFunctions;
    int m_requestNr = -1;
    va::ImageBufferDesc m_image;
};

// The shown frame with its canvas.
ImageCanvas* g_pCanvas = nullptr;

void runEvents()
{
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
}

void setImage(benchmark::State& state, va::DeviceManager* pManager, TImageBufferPixelFormat format, FrameSize size,
              int threads)
{
    const CCapture capture(*pManager, format, size);
    if (!capture.isReady(format, size)) {
        state.SkipWithError("no capture of the simulated camera");
        return;
    }
    omp_set_num_threads(threads);
    // A first image of this size: the bitmap is made once, as while the camera streams.
    g_pCanvas->ResetRequestInProgressFlag();
    g_pCanvas->SetImage(capture.image(), 0, true);
    int refused = 0;
    for (auto _ : state) {
        g_pCanvas->ResetRequestInProgressFlag();
        refused += !g_pCanvas->SetImage(capture.image(), 0, true);
    }
    wxImage shown;
    if (refused != 0 || g_pCanvas->GetCurrentImage(shown) != 0 || shown.GetWidth() != size.width)
        state.SkipWithError("the canvas refused the image");
    runEvents();
}

void bitmapFromImage(benchmark::State& state, FrameSize size)
{
    wxImage image(size.width, size.height, false);
    std::memset(image.GetData(), 0x5A, 3 * static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
    for (auto _ : state) {
        const wxBitmap bitmap(image);
        benchmark::DoNotOptimize(bitmap.GetRefData());
    }
}

void copyFrame(benchmark::State& state, size_t bytes)
{
    std::vector<unsigned char> source(bytes, 0x5A);
    std::vector<unsigned char> target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}

int runBenchmarks(int argc, char** argv)
{
    // The benchmark's options first: wxWidgets refuses options it does not know.
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "tesselinkCanvas_bench: wxWidgets could not start\n");
        return 1;
    }
    int result = 1;
    if (wxTheApp->CallOnInit()) {
        wxGUIEventLoop loop;
        wxEventLoopActivator activator(&loop);
        auto* pFrame = new wxFrame(nullptr, wxID_ANY, "tesselinkCanvas_bench");
        g_pCanvas = new ImageCanvas(pFrame, pFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxHSCROLL | wxVSCROLL | wxBORDER_NONE, "bench display", true);
        auto* pSizer = new wxBoxSizer(wxVERTICAL);
        pSizer->Add(g_pCanvas, wxSizerFlags(1).Expand());
        pFrame->SetSizer(pSizer);
        pFrame->SetClientSize(800, 600);
        pFrame->Show();
        runEvents();
        {
            va::DeviceManager manager;
            std::set<int> threadCounts{1, 2, omp_get_max_threads()};
            for (const FrameSize size : {FrameSize{1920, 1080}, FrameSize{4096, 3000}}) {
                const std::string sizeText = std::to_string(size.width) + "x" + std::to_string(size.height);
                const size_t pixels = static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
                for (const int threads : threadCounts) {
                    const std::string threadText = "t" + std::to_string(threads);
                    for (const auto& [format, name, bytesPerPixel] :
                         {std::tuple{ibpfMono8, "Mono8", 1}, std::tuple{ibpfRGB888Packed, "RGB888Packed", 3}}) {
                        const std::string base = std::string(name) + "/" + sizeText + "/" + threadText + "/";
                        benchmark::RegisterBenchmark((base + "canvas").c_str(), setImage, &manager, format, size,
                                                     threads)
                            ->UseRealTime()
                            ->Unit(benchmark::kMicrosecond);
                        benchmark::RegisterBenchmark((base + "wxBitmap").c_str(), bitmapFromImage, size)
                            ->UseRealTime()
                            ->Unit(benchmark::kMicrosecond);
                        benchmark::RegisterBenchmark((base + "memcpy").c_str(), copyFrame, pixels * bytesPerPixel)
                            ->UseRealTime()
                            ->Unit(benchmark::kMicrosecond);
                    }
                }
            }
            CRatioReporter reporter("SetImage with conversion over wxBitmap(wxImage) (goal on one thread: at most "
                                    "1.0) and over a memcpy of the frame",
                                    "format", "canvas", {{"wxBitmap", "over wxBitmap"}, {"memcpy", "over memcpy"}});
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::Shutdown();
        }
        pFrame->Destroy();
        runEvents();
        result = 0;
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const char* dataDir = std::getenv(kRestartedVariable);
    if (dataDir == nullptr) {
        restartInBenchSandbox(argv, "tesselinkCanvasBench", kRestartedVariable, TESSELINK_CANVAS_PLUGIN_FOLDER);
        std::fprintf(stderr, "tesselinkCanvas_bench: could not restart with the plug-in folder\n");
        return 1;
    }
    const std::string xvfbFolder = std::string(dataDir) + "/xvfb";
    int result = 1;
    if (!runXvfbFixture(TESSELINK_XVFB_FIXTURE, "start", xvfbFolder) || !useXvfbDisplayOf(xvfbFolder))
        std::fprintf(stderr, "tesselinkCanvas_bench: no X server of its own (Xvfb)\n");
    else
        result = runBenchmarks(argc, argv);
    if (!runXvfbFixture(TESSELINK_XVFB_FIXTURE, "stop", xvfbFolder))
        result = 1;
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
    return result;
}

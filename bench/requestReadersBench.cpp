// The request readers of libquandor on a capture of the request plug-in, as an application calls them.
// Rectangle copy (DMR_GetImageRequestBufferImageData) of the full frame and a centred quarter, Mono8 and
// RGB888Packed, 1920x1080 and 4096x3000, beside OpenCV's Mat(roi).copyTo and libyuv's CopyPlane on the same pixels.
// Goal: at most 1.1 times their time. Readers of an unchanged request (DMR_GetImageRequestBuffer into a kept
// descriptor, DMR_GetImageRequestInfoEx, DMR_GetImageRequestResult): time and heap allocations per call. Goal:
// none.
//
// The device manager finds the plug-in through the loader's library path and writes its logs into a data
// directory, so the program restarts itself once with both set; the data directory is removed at the end.
#include "quandor/quandor.h"

#include <benchmark/benchmark.h>
#include <libyuv/planar_functions.h>
#include <opencv2/core.hpp>

#include "allocationCounter.h"
#include "ratioReporter.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kWaitTimeoutMs = 30000;
// Doubles as the marker that the restart has happened and as the path that main deletes
// recursively at the end, so only restartWithEnvironment may set it.
constexpr const char* kRestartedVariable = "REQUEST_READERS_BENCH_DATA_DIR";

// One open device of the plug-in with one finished request of the picture it was opened for; everything is given
// back at destruction.
class CCapture
{
public:
    // Gives up at the first step that fails and leaves the later members at their initial values.
    // The destructor relies on these to undo just what was reached, and callers have to ask
    // isReady before using the capture.
    CCapture(int format, int width, int height)
    {
        const std::string picture = std::to_string(format) + "," + std::to_string(width) + "," + std::to_string(height);
        setenv("ZV_TESTDRIVER_IMAGE", picture.c_str(), 1);
        // Without it the GenTL plug-in loads the own producer, whose discovery broadcasts on every adapter.
        unsetenv("GENICAM_ROOT");
        int32_t hDevList = -1;
        if (DMR_Init(&hDevList) != 0)
            return;
        m_isInitialised = true;
        uint32_t count = 0;
        DMR_GetDeviceCount(&count);
        for (uint32_t i = 0; i < count && m_hDrv == -1; ++i) {
            int32_t hDev = -1;
            if (DMR_GetDevice(&hDev, DMR_SEARCH_BY_SERIAL, "TestDriver0*", i, '*') != 0)
                break;
            // The handle goes back to -1 after a failed open because the loop condition, the check
            // below and the destructor all take any other value for an open device.
            if (DMR_OpenDevice(hDev, &m_hDrv) == 0)
                m_hDev = hDev;
            else
                m_hDrv = -1;
        }
        // The order of the conditions matters: nothing is queued without an open device, and
        // nothing is waited for unless the request was queued.
        if (m_hDrv == -1 || DMR_ImageRequestSingle(m_hDrv, 0, nullptr) != 0 ||
            DMR_ImageRequestWaitFor(m_hDrv, kWaitTimeoutMs, 0, &m_requestNr) != 0)
            return;
        DMR_GetImageRequestBuffer(m_hDrv, m_requestNr, &m_pImage);
    }
    // Gives back in reverse order of acquisition: descriptor, request, device, library. Each step
    // needs the handles of the ones after it.
    ~CCapture()
    {
        if (m_pImage != nullptr)
            DMR_ReleaseImageRequestBufferDesc(&m_pImage);
        if (m_requestNr >= 0)
            DMR_ImageRequestUnlock(m_hDrv, m_requestNr);
        if (m_hDrv != -1)
            DMR_CloseDevice(m_hDrv, m_hDev);
        if (m_isInitialised)
            DMR_Close();
    }
    // A copy would release the same descriptor, request and device a second time.
    CCapture(const CCapture&) = delete;
    CCapture& operator=(const CCapture&) = delete;

    // The pixel pointer is checked too because the OpenCV and libyuv runs read through it
    // directly. image() dereferences the descriptor, so it may be called only when this is true.
    bool isReady() const { return m_pImage != nullptr && m_pImage->vpData != nullptr; }
    int32_t driver() const { return m_hDrv; }
    int request() const { return m_requestNr; }
    const ImageBuffer& image() const { return *m_pImage; }

private:
    bool m_isInitialised = false;
    int32_t m_hDev = -1;
    int32_t m_hDrv = -1;
    // -1 means no request; 0 counts as a valid number, hence the test for >= 0 in the destructor.
    int m_requestNr = -1;
    ImageBuffer* m_pImage = nullptr;
};

struct Rect
{
    int x;
    int y;
    int width;
    int height;
};

// The quarter is one of area, with each side halved: 1920x1080 gives x 480, y 270 and 960x540,
// leaving equal margins on opposite sides.
Rect rectOf(int width, int height, bool isQuarter)
{
    return isQuarter ? Rect{width / 4, height / 4, width / 2, height / 2} : Rect{0, 0, width, height};
}

enum TImpl
{
    implQuandor,
    implOpenCV,
    implLibyuv
};

// Capture and buffers are set up before the timed loop, and all three implementations read the
// same pixels and write the same tightly packed destination, so only the copy differs.
void rectangleCopy(benchmark::State& state, int format, int bytesPerPixel, int width, int height, bool isQuarter,
                   TImpl impl)
{
    const CCapture capture(format, width, height);
    if (!capture.isReady()) {
        state.SkipWithError("no capture of the request plug-in");
        return;
    }
    const ImageBuffer& image = capture.image();
    const Rect r = rectOf(width, height, isQuarter);
    // Bytes in one row of the rectangle, without padding: the RGB888Packed quarter of 1920x1080
    // has 960 * 3 = 2880, and the destination 2880 * 540 = 1555200.
    const size_t rowBytes = static_cast<size_t>(r.width) * static_cast<size_t>(bytesPerPixel);
    std::vector<uint8_t> destination(rowBytes * static_cast<size_t>(r.height));
    // The source step comes from the buffer and not from the width, since rows may be padded. All
    // channels of a packed format share the same rows, so the first one's pitch serves for the
    // picture.
    const int pitch = image.pChannels[0].iLinePitch;
    auto* pPixels = static_cast<uint8_t*>(image.vpData);
    // Both Mats only wrap existing memory. The target must have exactly the size and type of the
    // rectangle, otherwise copyTo would allocate a new buffer, and the time would include that and
    // the pixels would miss destination.
    const cv::Mat source(height, width, bytesPerPixel == 1 ? CV_8UC1 : CV_8UC3, pPixels, static_cast<size_t>(pitch));
    cv::Mat target(r.height, r.width, bytesPerPixel == 1 ? CV_8UC1 : CV_8UC3, destination.data());
    for (auto _ : state) {
        switch (impl) {
        case implQuandor:
            if (DMR_GetImageRequestBufferImageData(capture.driver(), capture.request(), r.x, r.y, r.width, r.height,
                                                   destination.data(), destination.size()) != 0) {
                state.SkipWithError("DMR_GetImageRequestBufferImageData failed");
                return;
            }
            break;
        case implOpenCV:
            source(cv::Rect(r.x, r.y, r.width, r.height)).copyTo(target);
            break;
        case implLibyuv:
            // CopyPlane knows bytes, not pixels, so the start is computed by hand and the width
            // passed is rowBytes. For the Mono8 quarter of 1920x1080 with a pitch of 1920 the
            // offset is 270 * 1920 + 480 = 518880.
            libyuv::CopyPlane(pPixels + static_cast<size_t>(r.y) * static_cast<size_t>(pitch) +
                                  static_cast<size_t>(r.x) * static_cast<size_t>(bytesPerPixel),
                              pitch, destination.data(), static_cast<int>(rowBytes), static_cast<int>(rowBytes),
                              r.height);
            break;
        }
        // Makes the written bytes count as used; otherwise the compiler could drop copies whose
        // result nobody reads.
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(destination.size()));
}

enum TReader
{
    readBuffer,
    readInfo,
    readResult
};

// Reads one finished request over and over, so nothing changes between calls and an allocation per
// call would be a cost of the reader itself.
void unchangedRequest(benchmark::State& state, TReader reader)
{
    const CCapture capture(ibpfMono8, 640, 480);
    if (!capture.isReady()) {
        state.SkipWithError("no capture of the request plug-in");
        return;
    }
    // A descriptor separate from the one the capture holds, so it needs its own release at the
    // end.
    ImageBuffer* pBuffer = nullptr;
    RequestInfo info{};
    RequestResult result{};
    // Warm: the descriptor, the request object and the call statistics exist.
    DMR_GetImageRequestBuffer(capture.driver(), capture.request(), &pBuffer);
    DMR_GetImageRequestInfoEx(capture.driver(), capture.request(), &info, sizeof(info), 0, 0);
    DMR_GetImageRequestResult(capture.driver(), capture.request(), &result);
    // Taken after the warm-up calls, so that what they allocate once is not charged to the loop.
    const uint64_t allocationsBefore = g_allocations.load();
    int failures = 0;
    for (auto _ : state) {
        switch (reader) {
        case readBuffer:
            // The comparison binds tighter than +=, so each failed call adds 1 whatever its error
            // code, and codes of opposite sign can't cancel out.
            failures += DMR_GetImageRequestBuffer(capture.driver(), capture.request(), &pBuffer) != 0;
            break;
        case readInfo:
            failures += DMR_GetImageRequestInfoEx(capture.driver(), capture.request(), &info, sizeof(info), 0, 0) != 0;
            break;
        case readResult:
            failures += DMR_GetImageRequestResult(capture.driver(), capture.request(), &result) != 0;
            break;
        }
        benchmark::DoNotOptimize(pBuffer);
        benchmark::DoNotOptimize(info);
        benchmark::DoNotOptimize(result);
    }
    // Read before the error text and the counter's name below, which may allocate themselves.
    const uint64_t allocations = g_allocations.load() - allocationsBefore;
    if (failures != 0)
        state.SkipWithError("a reader failed");
    state.counters["allocations/call"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    DMR_ReleaseImageRequestBufferDesc(&pBuffer);
}

// Sets the loader's library path and a data directory, then runs the program again; false when that failed.
bool restartWithEnvironment(char** argv)
{
    // A writable array, because mkdtemp replaces the X characters in place and returns a pointer
    // to it.
    char pattern[] = "/tmp/requestReadersBench.XXXXXX";
    const char* dataDir = mkdtemp(pattern);
    if (dataDir == nullptr)
        return false;
    setenv(kRestartedVariable, dataDir, 1);
    setenv("VEXLOR_RIRUVUR_DATA_DIR", dataDir, 1);
    // The dynamic loader reads this variable only when a program starts, so setting it here has no
    // effect on the running process; that is why execv has to follow.
    setenv("LD_LIBRARY_PATH", REQUEST_READERS_PLUGIN_FOLDER, 1);
    // The process ID survives execv, so the tag still matches the restarted program and differs
    // between runs going on at the same time.
    const std::string tag = "_bench" + std::to_string(getpid());
    setenv("ZV_FAKE_DEVICE_TAG", tag.c_str(), 1);
    // Returns only on failure. The link names the running binary whatever the working directory,
    // and argv goes on unchanged.
    execv("/proc/self/exe", argv);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Checked before benchmark::Initialize, which removes the flags it knows from argv; the
    // restarted program thus still gets all of them.
    const char* dataDir = std::getenv(kRestartedVariable);
    if (dataDir == nullptr) {
        restartWithEnvironment(argv);
        std::fprintf(stderr, "requestReaders_bench: could not restart with the plug-in folder\n");
        return 1;
    }
    struct Format
    {
        const char* name;
        int format;
        int bytesPerPixel;
    };
    const Format formats[] = {{"Mono8", ibpfMono8, 1}, {"RGB888Packed", ibpfRGB888Packed, 3}};
    struct Size
    {
        int width;
        int height;
    };
    const Size sizes[] = {{1920, 1080}, {4096, 3000}};
    const std::pair<TImpl, const char*> impls[] = {
        {implQuandor, "quandor"}, {implOpenCV, "opencv"}, {implLibyuv, "libyuv"}};
    // The implementation is the innermost loop, so the three runs to be compared follow each other
    // on the same picture.
    for (const Format& f : formats)
        for (const bool isQuarter : {false, true})
            for (const Size& size : sizes)
                for (const auto& [impl, implName] : impls) {
                    // For example "Mono8Quarter/1920x1080/t1/opencv". The last part has to match
                    // the names handed to the reporter below.
                    const std::string name = std::string(f.name) + (isQuarter ? "Quarter" : "Full") + "/" +
                                             std::to_string(size.width) + "x" + std::to_string(size.height) + "/t1/" +
                                             implName;
                    benchmark::RegisterBenchmark(name.c_str(), rectangleCopy, f.format, f.bytesPerPixel, size.width,
                                                 size.height, isQuarter, impl)
                        ->UseRealTime()
                        ->Unit(benchmark::kMicrosecond);
                }
    benchmark::RegisterBenchmark("UnchangedRequest/GetImageRequestBuffer", unchangedRequest, readBuffer);
    benchmark::RegisterBenchmark("UnchangedRequest/GetImageRequestInfoEx", unchangedRequest, readInfo);
    benchmark::RegisterBenchmark("UnchangedRequest/GetImageRequestResult", unchangedRequest, readResult);

    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("DMR_GetImageRequestBufferImageData over the others' time (goal: at most 1.1)", "rectangle",
                            "quandor", {{"opencv", "over OpenCV"}, {"libyuv", "over libyuv"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    // By now each benchmark has destroyed its capture and so closed the library. The error_code
    // overload doesn't throw, and a failed removal leaves the exit code at 0.
    std::filesystem::remove_all(dataDir, ignored);
    return 0;
}

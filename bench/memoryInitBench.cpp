// The memory init fills of new image buffers on full-HD and 12-megapixel images, next to the plain fills a user
// would otherwise call (memset or std::fill_n) and OpenCV's cv::Mat::setTo, on one thread and on all cores. Ends
// with a table of our time over theirs.
#include "driverframework/CMemoryInit.h"

#include <benchmark/benchmark.h>
#include <omp.h>
#include <opencv2/core.hpp>

#include "benchOpenMP.h"
#include "benchRows.h"
#include "benchThreads.h"
#include "ratioReporter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One image of 8-bit or 16-bit pixels; the fills write all of it.
struct Frame
{
    Frame(int width, int height, int type) : mat(height, width, type) {}
    uint8_t* data() { return mat.data; }
    uint64_t bytes() const { return mat.total() * mat.elemSize(); }
    uint64_t pixels() const { return mat.total(); }
    cv::Mat mat;
};

using Work = std::function<void(Frame&)>;

struct Comparison
{
    const char* fill;
    // CV_8UC1 or CV_16UC1.
    int type;
    Work ours;
    Work plain;
    Work opencv;
};

constexpr uint8_t kPattern[] = {0x12, 0x34, 0x56};

std::vector<Comparison> comparisons()
{
    const Work memset7 = [](Frame& f) { std::memset(f.data(), 7, f.bytes()); };
    const Work fill300 = [](Frame& f) { std::fill_n(reinterpret_cast<uint16_t*>(f.data()), f.pixels(), 300); };
    const Work setTo7 = [](Frame& f) { f.mat.setTo(7); };
    const Work setTo300 = [](Frame& f) { f.mat.setTo(300); };
    return {
        {"FixedValue7", CV_8UC1, [](Frame& f) { zv::memoryInitFixedValue(f.data(), f.bytes(), 7); }, memset7, setTo7},
        {"FixedValue300", CV_16UC1, [](Frame& f) { zv::memoryInitFixedValue(f.data(), f.bytes(), 300); }, fill300,
         setTo300},
        {"Ramp255", CV_8UC1, [](Frame& f) { zv::memoryInitRamp(f.data(), f.bytes(), 255); }, memset7, setTo7},
        {"Ramp4095", CV_16UC1, [](Frame& f) { zv::memoryInitRamp(f.data(), f.bytes(), 4095); }, fill300, setTo300},
        {"Pattern3", CV_8UC1, [](Frame& f) { zv::memoryInitPattern(f.data(), f.bytes(), kPattern, sizeof(kPattern)); },
         memset7, setTo7},
    };
}

void runWork(benchmark::State& state, const Work& work, int width, int height, int type, int threads)
{
    zvbench::PrepareBenchThreads(threads);
    Frame frame(width, height, type);
    // The untimed call touches the pages and warms the caches.
    zvbench::TimeRuns(state, 1, [&] { work(frame); });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.bytes()));
}

} // namespace

int main(int argc, char** argv)
{
    // The device manager runs the primitives with this policy; the runtime reads it when it loads, hence the
    // restart.
    zvbench::RestartWithPassiveWaitPolicy(argv);
    for (const Comparison& c : comparisons()) {
        zvbench::ForEachSizeAndThreads(c.fill, [&](const std::string& base, int width, int height, int threads) {
            const auto add = [&](const char* impl, const Work& work) {
                zvbench::AddRow(base + "/" + impl, runWork, work, width, height, c.type, threads);
            };
            add("ours", c.ours);
            add("plain", c.plain);
            add("opencv", c.opencv);
        });
    }
    CRatioReporter reporter("memory init time / other time (below 1: memory init is faster)", "fill", "ours",
                            {{"plain", "/memset,fill_n"}, {"opencv", "/OpenCV"}});
    zvbench::RunRows(argc, argv, reporter);
    return 0;
}

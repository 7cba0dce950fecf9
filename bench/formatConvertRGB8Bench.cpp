// The format conversion filter's 8-bit RGB to grey and YUV conversions, timed through DoExecute with its buffers
// installed before timing, beside the libyuv and OpenCV calls a user would make instead, on full-HD and
// 12-megapixel images, on one thread and on all cores (libyuv has no threads: one thread only). Ours compute the
// bit-exact double formulas, the peers fixed-point approximations. Ends with ours over each peer per pair, size and
// thread count; the goal is at most 1.5 against the best peer.
#include "base/LogMsgWriter.h"
#include "driverframework/CDeviceFuncObj.h"
#include "driverframework/CDriver.h"
#include "driverframework/CFltFormatConvert.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CMemMGR.h"
#include "driverframework/CProcHead.h"

#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <omp.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "benchDriverSetup.h"
#include "formatConvertBenchSupport.h"
#include "ratioReporter.h"
#include "benchOpenMP.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using CBenchSetup = zvbench::CFormatConvertBenchSetup;

CBenchSetup& setup()
{
    static CBenchSetup instance("FormatConvertRGB8BenchDevices", "FCRGB1", 1);
    return instance;
}

// The input image and the peers' images of one size, made once and filled with noise.
struct Frame
{
    int width;
    int height;
    zv::CImageLayout2D* pInput;
    // The source in the peers' terms, and room for their result.
    cv::Mat source;
    cv::Mat destination;
    std::vector<cv::Mat> planes;
};

using PeerWork = std::function<void(Frame&)>;

// One pair of the filter with the peers' counterparts (empty where a peer has none).
struct PairEntry
{
    const char* name;
    zv::TImageBufferPixelFormat source;
    zv::TImageBufferPixelFormat destination;
    // The OpenCV type of the source image and of the result.
    int sourceType;
    int destinationType;
    // Planar data as three 8-bit planes (source for a planar source, destination for a planar destination).
    bool isPlanarSource;
    bool isPlanarDestination;
    PeerWork libyuv;
    PeerWork opencv;
};

uint8_t* ptr(cv::Mat& m)
{
    return m.ptr<uint8_t>();
}

int step(const cv::Mat& m)
{
    return static_cast<int>(m.step);
}

const std::vector<PairEntry>& pairs()
{
    static const std::vector<PairEntry> table = {
        {"RGB888PackedToMono8", zv::ibpfRGB888Packed, zv::ibpfMono8, CV_8UC3, CV_8UC1, false, false,
         [](Frame& f) {
             libyuv::RGB24ToJ400(ptr(f.source), step(f.source), ptr(f.destination), step(f.destination), f.width,
                                 f.height);
         },
         [](Frame& f) { cv::cvtColor(f.source, f.destination, cv::COLOR_BGR2GRAY); }},
        {"RGBx888PackedToMono8", zv::ibpfRGBx888Packed, zv::ibpfMono8, CV_8UC4, CV_8UC1, false, false,
         [](Frame& f) {
             libyuv::ARGBToJ400(ptr(f.source), step(f.source), ptr(f.destination), step(f.destination), f.width,
                                f.height);
         },
         [](Frame& f) { cv::cvtColor(f.source, f.destination, cv::COLOR_BGRA2GRAY); }},
        {"RGBx888PackedToYUV422Packed", zv::ibpfRGBx888Packed, zv::ibpfYUV422Packed, CV_8UC4, CV_8UC2, false, false,
         [](Frame& f) {
             libyuv::ARGBToYUY2(ptr(f.source), step(f.source), ptr(f.destination), step(f.destination), f.width,
                                f.height);
         },
         nullptr},
        {"BGR888PackedToYUV444Packed", zv::ibpfBGR888Packed, zv::ibpfYUV444Packed, CV_8UC3, CV_8UC3, false, false,
         nullptr, [](Frame& f) { cv::cvtColor(f.source, f.destination, cv::COLOR_RGB2YUV); }},
    };
    return table;
}

void runFilter(benchmark::State& state, const PairEntry* pPair, int width, int height, int threads)
{
    zvbench::RunFormatConvertFilter(state, setup().driver, pPair->source, pPair->destination, width, height, threads);
}

void runPeer(benchmark::State& state, const PairEntry* pPair, PeerWork work, int width, int height, int threads)
{
    zvbench::PrepareBenchThreads(threads);
    Frame frame{width, height, nullptr, {}, {}, {}};
    const int count = pPair->isPlanarSource || pPair->isPlanarDestination ? 3 : 0;
    for (int k = 0; k < count; ++k) {
        frame.planes.emplace_back(height, width, CV_8UC1);
        cv::randu(frame.planes.back(), cv::Scalar::all(0), cv::Scalar::all(255));
    }
    if (!pPair->isPlanarSource) {
        frame.source.create(height, width, pPair->sourceType);
        cv::randu(frame.source, cv::Scalar::all(0), cv::Scalar::all(255));
    }
    if (!pPair->isPlanarDestination) {
        frame.destination.create(height, width, pPair->destinationType);
    }
    work(frame);
    work(frame);
    for (auto _ : state) {
        work(frame);
        benchmark::ClobberMemory();
    }
}

} // namespace

int main(int argc, char** argv)
{
    zvbench::RestartWithPassiveWaitPolicy(argv);
    struct Size
    {
        int width;
        int height;
    };
    const Size sizes[] = {{1920, 1080}, {4096, 3000}};
    const int all = omp_get_num_procs();
    for (const PairEntry& pair : pairs()) {
        for (const Size size : sizes) {
            for (const int threads : {1, all}) {
                const std::string base = std::string(pair.name) + "/" + std::to_string(size.width) + "x" +
                                         std::to_string(size.height) + "/" + (threads == 1 ? "t1" : "all");
                benchmark::RegisterBenchmark((base + "/ours").c_str(), runFilter, &pair, size.width, size.height,
                                             threads)
                    ->UseRealTime()
                    ->Unit(benchmark::kMicrosecond);
                if (pair.opencv) {
                    benchmark::RegisterBenchmark((base + "/opencv").c_str(), runPeer, &pair, pair.opencv, size.width,
                                                 size.height, threads)
                        ->UseRealTime()
                        ->Unit(benchmark::kMicrosecond);
                }
                if (pair.libyuv && threads == 1) {
                    benchmark::RegisterBenchmark((base + "/libyuv").c_str(), runPeer, &pair, pair.libyuv, size.width,
                                                 size.height, threads)
                        ->UseRealTime()
                        ->Unit(benchmark::kMicrosecond);
                }
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("8-bit RGB to grey and YUV over the peers (goal: at most 1.5 against the best)", "pair",
                            "ours", {{"libyuv", "ours/libyuv"}, {"opencv", "ours/OpenCV"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

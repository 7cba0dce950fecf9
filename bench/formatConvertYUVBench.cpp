// The format conversion filter from its YUV sources, timed through DoExecute with its buffers installed before
// timing, beside the libyuv and OpenCV calls a user would make instead, on full-HD and 12-megapixel images, on one
// thread and on all cores (libyuv has no threads: one thread only). Ends with ours over each peer per pair, size and
// thread count; the goals: at most 1.5 against the best peer where the colour arithmetic differs in kind (our
// double formulas), at most 1.0 where both compute the same.
#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "benchOpenMP.h"
#include "formatConvertBenchSupport.h"
#include "ratioReporter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using CBenchSetup = zvbench::CFormatConvertBenchSetup;

CBenchSetup& setup()
{
    static CBenchSetup instance("FormatConvertYUVBenchDevices", "FCYUV1", 1);
    return instance;
}

// The peers' images of one size: a packed source (YUYV as 2-byte pixels, 4:4:4 as 3-byte pixels) or Y, U, V
// planes (U and V of width / 2), and room for their result.
struct Frame
{
    int width;
    int height;
    cv::Mat packed;
    cv::Mat y;
    cv::Mat u;
    cv::Mat v;
    cv::Mat destination;
};

using PeerWork = std::function<void(Frame&)>;

struct PairEntry
{
    const char* name;
    zv::TImageBufferPixelFormat source;
    zv::TImageBufferPixelFormat destination;
    // The OpenCV type of a packed source (CV_8UC1 for planar sources) and of the peers' result.
    int sourceType;
    int destinationType;
    bool isPlanarSource;
    PeerWork libyuv;
    PeerWork opencv;
};

using zvbench::ptr;
using zvbench::step;

const std::vector<PairEntry>& pairs()
{
    static const std::vector<PairEntry> table = {
        {"YUV422PackedToRGB888Packed", zv::ibpfYUV422Packed, zv::ibpfRGB888Packed, CV_8UC2, CV_8UC3, false,
         [](Frame& f) {
             // libyuv has no 3-byte output from YUY2; its 4-byte one is the nearest call.
             f.destination.create(f.height, f.width, CV_8UC4);
             libyuv::YUY2ToARGB(ptr(f.packed), step(f.packed), ptr(f.destination), step(f.destination), f.width,
                                f.height);
         },
         [](Frame& f) { cv::cvtColor(f.packed, f.destination, cv::COLOR_YUV2BGR_YUY2); }},
        {"YUV422PackedToRGBx888Packed", zv::ibpfYUV422Packed, zv::ibpfRGBx888Packed, CV_8UC2, CV_8UC4, false,
         [](Frame& f) {
             libyuv::YUY2ToARGB(ptr(f.packed), step(f.packed), ptr(f.destination), step(f.destination), f.width,
                                f.height);
         },
         [](Frame& f) { cv::cvtColor(f.packed, f.destination, cv::COLOR_YUV2BGRA_YUY2); }},
        {"YUV422PlanarToRGBx888Packed", zv::ibpfYUV422Planar, zv::ibpfRGBx888Packed, CV_8UC1, CV_8UC4, true,
         [](Frame& f) {
             libyuv::I422ToARGB(ptr(f.y), step(f.y), ptr(f.u), step(f.u), ptr(f.v), step(f.v), ptr(f.destination),
                                step(f.destination), f.width, f.height);
         },
         nullptr},
        {"YUV422PackedToYUV422Planar", zv::ibpfYUV422Packed, zv::ibpfYUV422Planar, CV_8UC2, CV_8UC1, false,
         [](Frame& f) {
             libyuv::YUY2ToI422(ptr(f.packed), step(f.packed), ptr(f.y), step(f.y), ptr(f.u), step(f.u), ptr(f.v),
                                step(f.v), f.width, f.height);
         },
         nullptr},
        {"YUV422PlanarToYUV422Packed", zv::ibpfYUV422Planar, zv::ibpfYUV422Packed, CV_8UC1, CV_8UC2, true,
         [](Frame& f) {
             libyuv::I422ToYUY2(ptr(f.y), step(f.y), ptr(f.u), step(f.u), ptr(f.v), step(f.v), ptr(f.destination),
                                step(f.destination), f.width, f.height);
         },
         nullptr},
        {"YUV422PackedToMono8", zv::ibpfYUV422Packed, zv::ibpfMono8, CV_8UC2, CV_8UC1, false,
         [](Frame& f) {
             libyuv::YUY2ToY(ptr(f.packed), step(f.packed), ptr(f.destination), step(f.destination), f.width, f.height);
         },
         [](Frame& f) { cv::cvtColor(f.packed, f.destination, cv::COLOR_YUV2GRAY_YUY2); }},
        {"YUV444PackedToRGB888Packed", zv::ibpfYUV444Packed, zv::ibpfRGB888Packed, CV_8UC3, CV_8UC3, false, nullptr,
         [](Frame& f) { cv::cvtColor(f.packed, f.destination, cv::COLOR_YUV2BGR); }},
        // OpenCV reads Y U V only; its 3-byte output is the nearest.
        {"YUV444_UYVPackedToRGBx888Packed", zv::ibpfYUV444_UYVPacked, zv::ibpfRGBx888Packed, CV_8UC3, CV_8UC3, false,
         nullptr, [](Frame& f) { cv::cvtColor(f.packed, f.destination, cv::COLOR_YUV2BGR); }},
        // In place: the pairs as 4-byte pixels, bytes exchanged in pairs.
        {"YUV422PackedToYUV422_UYVYPacked", zv::ibpfYUV422Packed, zv::ibpfYUV422_UYVYPacked, CV_8UC2, CV_8UC2, false,
         [](Frame& f) {
             static const uint8_t kShuffle[16] = {1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14};
             libyuv::ARGBShuffle(ptr(f.packed), step(f.packed), ptr(f.packed), step(f.packed), kShuffle, f.width / 2,
                                 f.height);
         },
         nullptr},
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
    Frame frame{width, height, {}, {}, {}, {}, {}};
    const auto noise = [](cv::Mat& m, int rows, int columns, int type) {
        m.create(rows, columns, type);
        cv::randu(m, cv::Scalar::all(0), cv::Scalar::all(255));
    };
    noise(frame.y, height, width, CV_8UC1);
    noise(frame.u, height, width / 2, CV_8UC1);
    noise(frame.v, height, width / 2, CV_8UC1);
    if (!pPair->isPlanarSource) {
        noise(frame.packed, height, width, pPair->sourceType);
    }
    frame.destination.create(height, width, pPair->destinationType);
    zvbench::TimeRuns(state, 2, [&] { work(frame); });
}

} // namespace

int main(int argc, char** argv)
{
    zvbench::RestartWithPassiveWaitPolicy(argv);
    for (const PairEntry& pair : pairs()) {
        zvbench::AddPairRows(pair, runFilter, runPeer);
    }
    CRatioReporter reporter("The format conversion filter from YUV over its peers (goals in the file head)", "pair",
                            "ours", {{"libyuv", "ours/libyuv"}, {"opencv", "ours/OpenCV"}});
    zvbench::RunRows(argc, argv, reporter);
    return 0;
}

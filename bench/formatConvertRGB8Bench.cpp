// The format conversion filter's 8-bit RGB to grey and YUV conversions, timed through DoExecute with its buffers
// installed before timing, beside the libyuv and OpenCV calls a user would make instead, on full-HD and
// 12-megapixel images, on one thread and on all cores (libyuv has no threads: one thread only). Ours compute the
// bit-exact double formulas, the peers fixed-point approximations. Ends with ours over each peer per pair, size and
// thread count; the goal is at most 1.5 against the best peer.
#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "benchOpenMP.h"
#include "formatConvertBenchSupport.h"
#include "ratioReporter.h"

#include <string>
#include <vector>

namespace {

using CBenchSetup = zvbench::CFormatConvertBenchSetup;

CBenchSetup& setup()
{
    static CBenchSetup instance("FormatConvertRGB8BenchDevices", "FCRGB1", 1);
    return instance;
}

using zvbench::ptr;
using zvbench::step;
using Frame = zvbench::PeerFrame;
using PairEntry = zvbench::PeerPair;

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

} // namespace

int main(int argc, char** argv)
{
    zvbench::RestartWithPassiveWaitPolicy(argv);
    for (const PairEntry& pair : pairs()) {
        zvbench::AddPairRows(pair, runFilter, zvbench::RunPeer);
    }
    CRatioReporter reporter("8-bit RGB to grey and YUV over the peers (goal: at most 1.5 against the best)", "pair",
                            "ours", {{"libyuv", "ours/libyuv"}, {"opencv", "ours/OpenCV"}});
    zvbench::RunRows(argc, argv, reporter);
    return 0;
}

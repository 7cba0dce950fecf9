// The format conversion filter, timed through DoExecute with its buffers installed before timing, beside the
// libyuv and OpenCV calls a user would make instead, on full-HD and 12-megapixel images, on one thread and on all
// cores (libyuv has no threads: one thread only). Ends with ours over each peer per pair, size and thread count;
// the goal is at most 1.0 against the best peer.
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
    // Built on the first call, which comes from the first filter row that runs and not from
    // registration, then shared by all later filter rows.
    static CBenchSetup instance("FormatConvertBenchDevices", "FCONV1", 1);
    return instance;
}

using zvbench::ptr;
using zvbench::step;
using Frame = zvbench::PeerFrame;
using PairEntry = zvbench::PeerPair;

const std::vector<PairEntry>& pairs()
{
    // Static because the registered rows keep pointers to these entries until they run. A nullptr
    // peer becomes an empty function, for which AddPairRows registers no row, as with libyuv for
    // Mono8ToMono16.
    static const std::vector<PairEntry> table = {
        {"RGB888PackedToBGR888Packed", zv::ibpfRGB888Packed, zv::ibpfBGR888Packed, CV_8UC3, CV_8UC3, false, false,
         [](Frame& f) {
             // Swaps the first and third byte of each pixel, {1, 2, 3} to {3, 2, 1}. The swap is
             // symmetric, so the channel names in the peers' calls don't matter.
             libyuv::RAWToRGB24(ptr(f.source), step(f.source), ptr(f.destination), step(f.destination), f.width,
                                f.height);
         },
         [](Frame& f) { cv::cvtColor(f.source, f.destination, cv::COLOR_BGR2RGB); }},
        {"RGBx888PackedToRGB888Packed", zv::ibpfRGBx888Packed, zv::ibpfRGB888Packed, CV_8UC4, CV_8UC3, false, false,
         [](Frame& f) {
             // libyuv's ARGB lies in memory as B, G, R, A, so this drops the fourth byte and keeps
             // the order of the other three.
             libyuv::ARGBToRGB24(ptr(f.source), step(f.source), ptr(f.destination), step(f.destination), f.width,
                                 f.height);
         },
         [](Frame& f) { cv::cvtColor(f.source, f.destination, cv::COLOR_BGRA2BGR); }},
        {"RGB888PackedToRGBx888Packed", zv::ibpfRGB888Packed, zv::ibpfRGBx888Packed, CV_8UC3, CV_8UC4, false, false,
         [](Frame& f) {
             // Both peers set the added fourth byte to 255.
             libyuv::RGB24ToARGB(ptr(f.source), step(f.source), ptr(f.destination), step(f.destination), f.width,
                                 f.height);
         },
         [](Frame& f) { cv::cvtColor(f.source, f.destination, cv::COLOR_BGR2BGRA); }},
        {"RGB888PackedToRGB888Planar", zv::ibpfRGB888Packed, zv::ibpfRGB888Planar, CV_8UC3, CV_8UC1, false, true,
         [](Frame& f) {
             // RunPeer has already created the three planes at full size, so neither peer
             // allocates them while being timed.
             libyuv::SplitRGBPlane(ptr(f.source), step(f.source), ptr(f.planes[0]), step(f.planes[0]),
                                   ptr(f.planes[1]), step(f.planes[1]), ptr(f.planes[2]), step(f.planes[2]), f.width,
                                   f.height);
         },
         [](Frame& f) { cv::split(f.source, f.planes); }},
        {"RGB888PlanarToRGB888Packed", zv::ibpfRGB888Planar, zv::ibpfRGB888Packed, CV_8UC1, CV_8UC3, true, false,
         [](Frame& f) {
             // Reads only the planes: RunPeer leaves f.source empty for a planar source.
             libyuv::MergeRGBPlane(ptr(f.planes[0]), step(f.planes[0]), ptr(f.planes[1]), step(f.planes[1]),
                                   ptr(f.planes[2]), step(f.planes[2]), ptr(f.destination), step(f.destination),
                                   f.width, f.height);
         },
         [](Frame& f) { cv::merge(f.planes, f.destination); }},
        {"Mono8ToRGBx888Packed", zv::ibpfMono8, zv::ibpfRGBx888Packed, CV_8UC1, CV_8UC4, false, false,
         [](Frame& f) {
             // Copies the grey value unscaled into three bytes and sets the fourth to 255, which
             // is also what GRAY2BGRA does.
             libyuv::J400ToARGB(ptr(f.source), step(f.source), ptr(f.destination), step(f.destination), f.width,
                                f.height);
         },
         [](Frame& f) { cv::cvtColor(f.source, f.destination, cv::COLOR_GRAY2BGRA); }},
        {"Mono8ToMono16", zv::ibpfMono8, zv::ibpfMono16, CV_8UC1, CV_16UC1, false, false, nullptr,
         [](Frame& f) { f.source.convertTo(f.destination, CV_16U, 256.0); }},
    };
    return table;
}

// Leaves the reset at its default, Relabel, which restores only the format and the default channel
// layout of the input before each run. A pair whose conversion gives the input another layout
// needs InputReset::Allocate instead.
void runFilter(benchmark::State& state, const PairEntry* pPair, int width, int height, int threads)
{
    zvbench::RunFormatConvertFilter(state, setup().driver, pPair->source, pPair->destination, width, height, threads);
}

} // namespace

int main(int argc, char** argv)
{
    zvbench::RestartWithPassiveWaitPolicy(argv);
    // Iterates by reference on purpose: AddPairRows stores the address of pair in the rows, and a
    // copy would be gone before they run.
    for (const PairEntry& pair : pairs()) {
        zvbench::AddPairRows(pair, runFilter, zvbench::RunPeer);
    }
    // The keys "ours", "libyuv" and "opencv" are the name endings that AddPairRows gives its rows.
    // libyuv has rows for one thread only, so there is no such ratio for larger teams.
    CRatioReporter reporter("The format conversion filter over its peers (goal: at most 1.0 against the best)", "pair",
                            "ours", {{"libyuv", "ours/libyuv"}, {"opencv", "ours/OpenCV"}});
    zvbench::RunRows(argc, argv, reporter);
    return 0;
}

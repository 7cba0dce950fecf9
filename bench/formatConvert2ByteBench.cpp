// The format conversion filter from 2-byte mono, 12-bit packed mono and 2-byte RGB, timed through DoExecute with
// its buffers installed before timing, on full-HD and 12-megapixel images, on one thread and on all cores (libyuv
// has no threads: one thread only). The narrowings run beside libyuv and OpenCV (goal: at most 1.0 against the
// best peer), the 12-bit packed conversions beside a memcpy of the 16-bit image split over the same team (goal: at
// most 1.5).
#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <opencv2/core.hpp>

#include "benchOpenMP.h"
#include "formatConvertBenchSupport.h"
#include "ratioReporter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// Installations keep their buffers after a release ("MaximizeSpeed"), so that every timed conversion reuses them.
using CBenchSetup = zvbench::CFormatConvertBenchSetup;

CBenchSetup& setup()
{
    static CBenchSetup instance("FormatConvert2ByteBenchDevices", "FC2B1", 1);
    return instance;
}

// The peers' images of one size.
struct Frame
{
    int width;
    int height;
    cv::Mat source;
    cv::Mat destination;
};

using PeerWork = std::function<void(Frame&)>;

struct PairEntry
{
    const char* name;
    zv::TImageBufferPixelFormat source;
    zv::TImageBufferPixelFormat destination;
    int sourceType;
    int destinationType;
    PeerWork libyuv;
    PeerWork opencv;
    // The peer is a memcpy of the 16-bit image (sourceType) split over the team.
    bool isMemcpyPeer;
};

void convert16To8(Frame& f, int samplesPerPixel, int scale)
{
    libyuv::Convert16To8Plane(f.source.ptr<uint16_t>(), static_cast<int>(f.source.step / 2),
                              f.destination.ptr<uint8_t>(), static_cast<int>(f.destination.step), scale,
                              f.width * samplesPerPixel, f.height);
}

void splitMemcpy(Frame& f)
{
    zvbench::SplitMemcpy(f.destination.ptr<uint8_t>(), f.source.ptr<uint8_t>(), f.source.total() * f.source.elemSize());
}

const std::vector<PairEntry>& pairs()
{
    static const std::vector<PairEntry> table = {
        {"Mono10ToMono8", zv::ibpfMono10, zv::ibpfMono8, CV_16UC1, CV_8UC1,
         [](Frame& f) { convert16To8(f, 1, 16384); },
         [](Frame& f) { f.source.convertTo(f.destination, CV_8U, 1.0 / 4); }, false},
        {"Mono16ToMono8", zv::ibpfMono16, zv::ibpfMono8, CV_16UC1, CV_8UC1, [](Frame& f) { convert16To8(f, 1, 256); },
         [](Frame& f) { f.source.convertTo(f.destination, CV_8U, 1.0 / 256); }, false},
        {"RGB121212ToRGB888Packed", zv::ibpfRGB121212Packed, zv::ibpfRGB888Packed, CV_16UC3, CV_8UC3,
         [](Frame& f) { convert16To8(f, 3, 4096); },
         [](Frame& f) { f.source.convertTo(f.destination, CV_8U, 1.0 / 16); }, false},
        {"Mono12Packed_V2ToMono16", zv::ibpfMono12Packed_V2, zv::ibpfMono16, CV_16UC1, CV_16UC1, nullptr, nullptr,
         true},
        {"Mono12Packed_V1ToMono8", zv::ibpfMono12Packed_V1, zv::ibpfMono8, CV_16UC1, CV_16UC1, nullptr, nullptr, true},
        {"Mono12ToMono12Packed_V1", zv::ibpfMono12, zv::ibpfMono12Packed_V1, CV_16UC1, CV_16UC1, nullptr, nullptr,
         true},
    };
    return table;
}

void runFilter(benchmark::State& state, const PairEntry* pPair, int width, int height, int threads)
{
    zvbench::RunFormatConvertFilter(state, setup().driver, pPair->source, pPair->destination, width, height, threads, zvbench::InputReset::Allocate);
}

void runPeer(benchmark::State& state, const PairEntry* pPair, PeerWork work, int width, int height, int threads)
{
    zvbench::PrepareBenchThreads(threads);
    Frame frame{width, height, {}, {}};
    frame.source.create(height, width, pPair->sourceType);
    cv::randu(frame.source, cv::Scalar::all(0), cv::Scalar::all(1023));
    frame.destination.create(height, width, pPair->destinationType);
    zvbench::TimeRuns(state, 2, [&] { work(frame); });
}

} // namespace

int main(int argc, char** argv)
{
    zvbench::RestartWithPassiveWaitPolicy(argv);
    for (const PairEntry& pair : pairs()) {
        zvbench::AddPairRows(
            pair, runFilter, runPeer, [&](const std::string& base, int width, int height, int threads) {
                if (pair.isMemcpyPeer) {
                    zvbench::AddRow(base + "/memcpy", runPeer, &pair, PeerWork(splitMemcpy), width, height, threads);
                }
            });
    }
    CRatioReporter reporter("2-byte and 12-bit packed sources over their peers (goal: narrowings at most 1.0 against "
                            "the best peer, 12-bit packed at most 1.5 against memcpy)",
                            "pair", "ours",
                            {{"libyuv", "ours/libyuv"}, {"opencv", "ours/OpenCV"}, {"memcpy", "ours/memcpy"}});
    zvbench::RunRows(argc, argv, reporter);
    return 0;
}

// The format conversion filter from 2-byte mono, 12-bit packed mono and 2-byte RGB, timed through DoExecute with
// its buffers installed before timing, on full-HD and 12-megapixel images, on one thread and on all cores (libyuv
// has no threads: one thread only). The narrowings run beside libyuv and OpenCV (goal: at most 1.0 against the
// best peer), the 12-bit packed conversions beside a memcpy of the 16-bit image split over the same team (goal: at
// most 1.5).
#include "base/LogMsgWriter.h"
#include "driverframework/CDriver.h"
#include "driverframework/CFltFormatConvert.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CMemMGR.h"
#include "driverframework/CProcHead.h"

#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <omp.h>
#include <opencv2/core.hpp>

#include "benchDriverSetup.h"
#include "formatConvertBenchSupport.h"
#include "ratioReporter.h"
#include "benchOpenMP.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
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
    const size_t bytes = f.source.total() * f.source.elemSize();
    const uint8_t* const pFrom = f.source.ptr<uint8_t>();
    uint8_t* const pTo = f.destination.ptr<uint8_t>();
#pragma omp parallel
    {
        const size_t threads = static_cast<size_t>(omp_get_num_threads());
        const size_t block = (bytes + threads - 1) / threads;
        const size_t first = std::min(bytes, block * static_cast<size_t>(omp_get_thread_num()));
        std::memcpy(pTo + first, pFrom + first, std::min(block, bytes - first));
    }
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
                const auto addPeer = [&](const char* suffix, PeerWork work) {
                    benchmark::RegisterBenchmark((base + "/" + suffix).c_str(), runPeer, &pair, work, size.width,
                                                 size.height, threads)
                        ->UseRealTime()
                        ->Unit(benchmark::kMicrosecond);
                };
                benchmark::RegisterBenchmark((base + "/ours").c_str(), runFilter, &pair, size.width, size.height,
                                             threads)
                    ->UseRealTime()
                    ->Unit(benchmark::kMicrosecond);
                if (pair.opencv) {
                    addPeer("opencv", pair.opencv);
                }
                if (pair.libyuv && threads == 1) {
                    addPeer("libyuv", pair.libyuv);
                }
                if (pair.isMemcpyPeer) {
                    addPeer("memcpy", splitMemcpy);
                }
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("2-byte and 12-bit packed sources over their peers (goal: narrowings at most 1.0 against "
                            "the best peer, 12-bit packed at most 1.5 against memcpy)",
                            "pair", "ours",
                            {{"libyuv", "ours/libyuv"}, {"opencv", "ours/OpenCV"}, {"memcpy", "ours/memcpy"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

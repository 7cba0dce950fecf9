// What the format conversion benchmarks share: their driver, the filter timed through DoExecute, the timed loop, the
// peers' images of packed and planar 8-bit pairs and the rows of a pair.
#pragma once

#include "driverframework/CFltFormatConvert.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CProcHead.h"

#include <benchmark/benchmark.h>
#include <omp.h>
#include <opencv2/core.hpp>

#include "benchRows.h"
#include "benchThreads.h"
#include "filterBenchSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace zvbench {

using CFormatConvertBenchSetup = CReusingBenchSetup;
using CBenchFormatConvert = CExposedFilter<zv::CFltFormatConvert>;

// How the input becomes the source again before every conversion: relabelled (a conversion in place changes only
// its format), or laid out anew (a conversion through the reused input also changes its layout).
enum class InputReset
{
    Relabel,
    Allocate
};

// Times the conversion of a noise image of source format into destination, through DoExecute on the driver's first
// request, after two untimed runs.
inline void RunFormatConvertFilter(benchmark::State& state, CReusingBenchDriver& driver,
                                   zv::TImageBufferPixelFormat source, zv::TImageBufferPixelFormat destination,
                                   int width, int height, int threads, InputReset reset = InputReset::Relabel)
{
    PrepareBenchThreads(threads);
    zv::CProcHead& request = *driver.GetRequest(0);
    zv::CImageLayout2D i1;
    zv::CImageLayout2D i2;
    std::vector<zv::CImageLayout2D*> intermediates{&i1, &i2};
    CBenchFormatConvert filter(&intermediates);
    filter.SetOutputFormat(destination);
    zv::CImageLayout2D input(source);
    // The release of the input after a separate conversion keeps the buffer.
    InstallNoiseImage(driver, input, source, width, height);
    const auto once = [&] {
        if (reset == InputReset::Allocate) {
            input.Allocate(source, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        } else {
            input.SetPixelFormat(source);
            input.UpdateDefaultChannelLayout();
        }
        zv::CImageLayout2D* const pOutput = filter.DoExecute(&driver, &request, &input);
        if (pOutput != &input) {
            pOutput->ReleaseBuffer();
        }
        benchmark::DoNotOptimize(pOutput);
    };
    TimeRuns(state, 2, once);
}

inline uint8_t* ptr(cv::Mat& m)
{
    return m.ptr<uint8_t>();
}

inline int step(const cv::Mat& m)
{
    return static_cast<int>(m.step);
}

// bytes from pFrom to pTo, in one block per thread of the team.
inline void SplitMemcpy(uint8_t* pTo, const uint8_t* pFrom, size_t bytes)
{
#pragma omp parallel
    {
        const size_t threads = static_cast<size_t>(omp_get_num_threads());
        const size_t block = (bytes + threads - 1) / threads;
        const size_t first = std::min(bytes, block * static_cast<size_t>(omp_get_thread_num()));
        std::memcpy(pTo + first, pFrom + first, std::min(block, bytes - first));
    }
}

// Registers per size and thread count the rows of pair: "ours" through runFilter(state, &pair, width, height,
// threads), "opencv" and, on one thread (libyuv has no threads), "libyuv" through runPeer(state, &pair, work, width,
// height, threads) where the pair has that peer, then the rows of more(base, width, height, threads).
template <typename TPair, typename TRunFilter, typename TRunPeer, typename TMore>
void AddPairRows(const TPair& pair, TRunFilter runFilter, TRunPeer runPeer, TMore more)
{
    ForEachSizeAndThreads(pair.name, [&](const std::string& base, int width, int height, int threads) {
        AddRow(base + "/ours", runFilter, &pair, width, height, threads);
        if (pair.opencv) {
            AddRow(base + "/opencv", runPeer, &pair, pair.opencv, width, height, threads);
        }
        if (pair.libyuv && threads == 1) {
            AddRow(base + "/libyuv", runPeer, &pair, pair.libyuv, width, height, threads);
        }
        more(base, width, height, threads);
    });
}

template <typename TPair, typename TRunFilter, typename TRunPeer>
void AddPairRows(const TPair& pair, TRunFilter runFilter, TRunPeer runPeer)
{
    AddPairRows(pair, runFilter, runPeer, [](const std::string&, int, int, int) {});
}

// The peers' images of an 8-bit pair of one size, made once and filled with noise.
struct PeerFrame
{
    int width;
    int height;
    // The source in the peers' terms, and room for their result.
    cv::Mat source;
    cv::Mat destination;
    std::vector<cv::Mat> planes;
};

using PeerWork = std::function<void(PeerFrame&)>;

// One pair of the filter with the peers' counterparts (empty where a peer has none).
struct PeerPair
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

// Times work on the peers' images of pair, after two untimed runs.
inline void RunPeer(benchmark::State& state, const PeerPair* pPair, PeerWork work, int width, int height, int threads)
{
    PrepareBenchThreads(threads);
    PeerFrame frame{width, height, {}, {}, {}};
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
    TimeRuns(state, 2, [&] { work(frame); });
}

} // namespace zvbench

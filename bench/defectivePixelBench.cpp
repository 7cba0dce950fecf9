// "Replace 3x3 median" of the defective-pixel filter on 1024 and 65536 listed pixels of full-HD and 12-megapixel
// Mono8 and Mono16 images, beside what a user would do with OpenCV instead: a 3x3 median filter of the whole image
// and copying the listed pixels from its result. One thread and all cores; ends with ours over OpenCV (goal: at
// most 1.0).
#include "driverframework/CFltDefectivePixel.h"
#include "driverframework/CImageLayout2D.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "benchOpenMP.h"
#include "benchRows.h"
#include "benchThreads.h"
#include "filterBenchSupport.h"
#include "ratioReporter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using CBenchDefectivePixel = zvbench::CExposedFilter<zv::CFltDefectivePixel>;

// count pixels spread over the image by a fixed sequence, the same for ours and the peer.
void listedPixels(int width, int height, int count, std::vector<int32_t>& xs, std::vector<int32_t>& ys)
{
    xs.clear();
    ys.clear();
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < count; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        xs.push_back(static_cast<int32_t>((state >> 33) % static_cast<uint64_t>(width)));
        ys.push_back(static_cast<int32_t>((state >> 13) % static_cast<uint64_t>(height)));
    }
}

void runOurs(benchmark::State& state, zv::TImageBufferPixelFormat format, int width, int height, int count,
             int threads)
{
    zvbench::PrepareBenchThreads(threads);
    zv::CCriticalSection lock;
    std::vector<int32_t> xs;
    std::vector<int32_t> ys;
    int32_t maxCount = 65536;
    listedPixels(width, height, count, xs, ys);
    CBenchDefectivePixel filter(&lock, &xs, &ys, &maxCount);
    filter.SetMode(zv::CFltDefectivePixel::dpmReplace3x3Median);
    filter.SetEnable(true);
    zv::CImageLayout2D image(format);
    zvbench::AllocateNoiseImage(image, format, width, height);
    zvbench::TimeRuns(state, 1, [&] { benchmark::DoNotOptimize(filter.DoExecute(nullptr, nullptr, &image)); });
}

template <typename TPixel>
void copyListed(cv::Mat& image, const cv::Mat& median, const std::vector<int32_t>& xs, const std::vector<int32_t>& ys)
{
    for (size_t i = 0; i < xs.size(); ++i) {
        image.at<TPixel>(ys[i], xs[i]) = median.at<TPixel>(ys[i], xs[i]);
    }
}

void runOpenCV(benchmark::State& state, zv::TImageBufferPixelFormat format, int width, int height, int count,
               int threads)
{
    zvbench::PrepareBenchThreads(threads);
    std::vector<int32_t> xs;
    std::vector<int32_t> ys;
    listedPixels(width, height, count, xs, ys);
    const bool isWide = format == zv::ibpfMono16;
    cv::Mat image(height, width, isWide ? CV_16UC1 : CV_8UC1);
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(isWide ? 65535 : 255));
    cv::Mat median;
    const auto once = [&] {
        cv::medianBlur(image, median, 3);
        isWide ? copyListed<uint16_t>(image, median, xs, ys) : copyListed<uint8_t>(image, median, xs, ys);
    };
    zvbench::TimeRuns(state, 1, once);
}

} // namespace

int main(int argc, char** argv)
{
    zvbench::RestartWithPassiveWaitPolicy(argv);
    for (const auto& [name, format] : {std::pair{"Mono8", zv::ibpfMono8}, std::pair{"Mono16", zv::ibpfMono16}}) {
        for (const int count : {1024, 65536}) {
            const std::string what = std::string("Median") + std::to_string(count) + name;
            zvbench::ForEachSizeAndThreads(what, [&](const std::string& base, int width, int height, int threads) {
                zvbench::AddRow(base + "/ours", runOurs, format, width, height, count, threads);
                zvbench::AddRow(base + "/opencv", runOpenCV, format, width, height, count, threads);
            });
        }
    }
    CRatioReporter reporter("The defective-pixel median replacement over OpenCV (goal: at most 1.0)", "case", "ours",
                            {{"opencv", "ours/OpenCV"}});
    zvbench::RunRows(argc, argv, reporter);
    return 0;
}

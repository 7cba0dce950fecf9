// The horizontal and the vertical line profile of a whole 4096 x 3000 Mono8 and Mono16 image (sums and means of every
// column and row), next to cv::reduce of the same pixels to one row and to one column (sums), OpenCV on one thread
// and on its default threads. Ends with our time over OpenCV's.
#include "lineProfile.h"

#include "ratioReporter.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 3000;
const std::string kSize = "4096x3000";

struct Image
{
    cv::Mat pixels;
    ChannelData channel{};
    ImageBuffer buffer{};
};

// Noise over the whole value range of the format, described as a request's buffer would be.
Image& imageOf(TImageBufferPixelFormat format)
{
    static std::map<int, Image> images;
    auto it = images.find(format);
    if (it != images.end())
        return it->second;
    Image& image = images[format];
    const bool isMono8 = format == ibpfMono8;
    image.pixels.create(kHeight, kWidth, isMono8 ? CV_8UC1 : CV_16UC1);
    cv::randu(image.pixels, cv::Scalar::all(0), cv::Scalar::all(isMono8 ? 256 : 65536));
    image.channel.iLinePitch = static_cast<int32_t>(image.pixels.step[0]);
    image.buffer.iBytesPerPixel = isMono8 ? 1 : 2;
    image.buffer.iWidth = kWidth;
    image.buffer.iHeight = kHeight;
    image.buffer.pixelFormat = format;
    image.buffer.iSize = static_cast<int32_t>(image.pixels.step[0] * kHeight);
    image.buffer.vpData = image.pixels.data;
    image.buffer.iChannelCount = 1;
    image.buffer.pChannels = &image.channel;
    return image;
}

void profiles(benchmark::State& state, TImageBufferPixelFormat format)
{
    const Image& image = imageOf(format);
    const AnalysisAOI aoi{0, 0, kWidth, kHeight};
    std::vector<std::vector<int>> horizontal(1, std::vector<int>(kWidth));
    std::vector<std::vector<int>> vertical(1, std::vector<int>(kHeight));
    for (auto _ : state) {
        benchmark::DoNotOptimize(computeLineProfiles(image.buffer, aoi, -1, ProfileDirection::horizontal, horizontal));
        benchmark::DoNotOptimize(computeLineProfiles(image.buffer, aoi, -1, ProfileDirection::vertical, vertical));
        benchmark::ClobberMemory();
    }
}

void openCVReduce(benchmark::State& state, TImageBufferPixelFormat format, int threads)
{
    const int previous = cv::getNumThreads();
    cv::setNumThreads(threads);
    const Image& image = imageOf(format);
    // Sums of 3000 16-bit samples exceed what OpenCV sums 16-bit images into as integers.
    const int sumType = format == ibpfMono8 ? CV_32S : CV_64F;
    cv::Mat row;
    cv::Mat column;
    for (auto _ : state) {
        cv::reduce(image.pixels, row, 0, cv::REDUCE_SUM, sumType);
        cv::reduce(image.pixels, column, 1, cv::REDUCE_SUM, sumType);
        benchmark::DoNotOptimize(row.data);
        benchmark::DoNotOptimize(column.data);
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(previous);
}

} // namespace

int main(int argc, char** argv)
{
    const int defaultThreads = cv::getNumThreads();
    for (const TImageBufferPixelFormat format : {ibpfMono8, ibpfMono16}) {
        const std::string what = format == ibpfMono8 ? "Mono8" : "Mono16";
        benchmark::RegisterBenchmark((what + "/" + kSize + "/1/ours").c_str(), profiles, format)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((what + "/" + kSize + "/1/cv::reduce").c_str(), openCVReduce, format, 1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((what + "/" + kSize + "/1/cv::reduce(default threads)").c_str(), openCVReduce,
                                     format, defaultThreads)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("Both line profiles: ours / cv::reduce to a row and a column (goal: at most 2)", "format",
                            "ours", {{"cv::reduce", "/ cv 1 thread"}, {"cv::reduce(default threads)", "/ cv default"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

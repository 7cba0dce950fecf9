// The three histograms of a whole 4096 x 3000 Mono8 and Mono16 image next to OpenCV on one thread: the pixel histogram
// beside cv::calcHist; the spatial noise histogram beside cv::absdiff of the image with its views one column and one
// row on, each followed by calcHist; the temporal noise histogram, with its per-image DMR_CopyImageBuffer, beside
// absdiff with the previous image, calcHist and a copy. Two noise images alternate. Ends with our time over OpenCV's.
#include "histogram.h"

#include "ratioReporter.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 3000;
// The size as it stands in the benchmark names. It is written out by hand, so it has to change
// together with kWidth and kHeight.
const std::string kSize = "4096x3000";

// An image and its description as one unit. Once filled, buffer points at the data of pixels and
// at channel of the same object, so an Image has to stay where it is: the buffer of a copy would
// still point at the channel of the original.
struct Image
{
    cv::Mat pixels;
    ChannelData channel{};
    ImageBuffer buffer{};
};

// Noise over the whole value range of the format, described as a request's buffer would be; seed picks one of two.
Image& imageOf(TImageBufferPixelFormat format, int seed)
{
    // Both contenders draw from this cache, so they measure the same pixels. A std::map never
    // moves its entries, so the returned references and the pointers inside buffer stay valid when
    // further images are added.
    static std::map<std::pair<int, int>, Image> images;
    const auto key = std::make_pair(static_cast<int>(format), seed);
    auto it = images.find(key);
    if (it != images.end())
        return it->second;
    // The entry is created in the map first and filled in place, because the address of its
    // channel is stored below.
    Image& image = images[key];
    const bool isMono8 = format == ibpfMono8;
    image.pixels.create(kHeight, kWidth, isMono8 ? CV_8UC1 : CV_16UC1);
    // Fixed states, 1 for seed 0 and 2 for seed 1, make the noise the same in each run.
    cv::RNG rng(static_cast<std::uint64_t>(seed + 1));
    // The upper bound is exclusive: 256 gives the values 0 to 255, and 65536 gives 0 to 65535.
    rng.fill(image.pixels, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(isMono8 ? 256 : 65536));
    // Bytes from one row to the next: 4096 for Mono8 and 8192 for Mono16, which makes iSize
    // 12,288,000 or 24,576,000 bytes.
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

enum class Kind
{
    pixel,
    spatial,
    temporal
};

// Times one kind of count over the full image. The counts and the first reference are set up
// before the loop and so are not timed; the images are generated on first use, and for seed 0 that
// can be the first iteration.
void ours(benchmark::State& state, TImageBufferPixelFormat format, Kind kind)
{
    const AnalysisAOI aoi{0, 0, kWidth, kHeight};
    HistogramCounts counts;
    // Spatial noise fills two histograms, one per direction, the other kinds one. There is one bin
    // for each value of the format.
    counts.reset(kind == Kind::spatial ? 2 : 1, format == ibpfMono8 ? 256 : 65536);
    ImageBuffer* pReference = nullptr;
    // The reference starts as image 1 while the loop starts with image 0. As the seed flips after
    // each step, the temporal count always compares two different images.
    DMR_CopyImageBuffer(&imageOf(format, 1).buffer, &pReference, 0);
    int seed = 0;
    for (auto _ : state) {
        const ImageBuffer& image = imageOf(format, seed).buffer;
        switch (kind) {
        case Kind::pixel:
            benchmark::DoNotOptimize(countPixelHistogram(image, aoi, -1, counts));
            break;
        case Kind::spatial:
            benchmark::DoNotOptimize(countSpatialNoiseHistogram(image, aoi, -1, counts));
            break;
        case Kind::temporal: {
            benchmark::DoNotOptimize(countTemporalNoiseHistogram(image, *pReference, aoi, -1, counts));
            // Replacing the reference is part of the timed work. The new copy is made from the
            // image just counted, then the old reference is released and the copy takes its place.
            ImageBuffer* pCopy = nullptr;
            DMR_CopyImageBuffer(&image, &pCopy, 0);
            DMR_ReleaseImageBuffer(&pReference);
            pReference = pCopy;
            // Only the temporal case switches images; the pixel and spatial cases stay on image 0.
            seed = 1 - seed;
            break;
        }
        }
        benchmark::ClobberMemory();
    }
    DMR_ReleaseImageBuffer(&pReference);
}

// Counts with one bin per value: the upper end of the range is exclusive, so 256 bins over 0 to
// 256 are each one value wide. The last two arguments ask for uniform bins and for a histogram
// that starts from zero on each call.
void histogramOf(const cv::Mat& values, int bins, cv::Mat& histogram)
{
    const int channels[] = {0};
    const int sizes[] = {bins};
    const float range[] = {0.0F, static_cast<float>(bins)};
    const float* ranges[] = {range};
    cv::calcHist(&values, 1, channels, cv::Mat(), histogram, 1, sizes, ranges, true, false);
}

void openCV(benchmark::State& state, TImageBufferPixelFormat format, Kind kind)
{
    // The thread count is a setting of the whole process, so it is put back at the end.
    const int previousThreads = cv::getNumThreads();
    cv::setNumThreads(1);
    const int bins = format == ibpfMono8 ? 256 : 65536;
    cv::Mat histogram;
    cv::Mat horizontal;
    cv::Mat vertical;
    cv::Mat previous = imageOf(format, 1).pixels.clone();
    cv::Mat difference;
    int seed = 0;
    for (auto _ : state) {
        const cv::Mat& pixels = imageOf(format, seed).pixels;
        switch (kind) {
        case Kind::pixel:
            histogramOf(pixels, bins, histogram);
            break;
        case Kind::spatial:
            // The ranges are views on the same pixels without a copy. They are 4095 columns wide
            // here and 2999 rows high below, as the last column and row have no next neighbour.
            cv::absdiff(pixels.colRange(0, kWidth - 1), pixels.colRange(1, kWidth), horizontal);
            histogramOf(horizontal, bins, histogram);
            cv::absdiff(pixels.rowRange(0, kHeight - 1), pixels.rowRange(1, kHeight), vertical);
            histogramOf(vertical, bins, histogram);
            break;
        case Kind::temporal:
            cv::absdiff(pixels, previous, difference);
            histogramOf(difference, bins, histogram);
            // The size and type already match, so this copies into the existing memory of previous
            // and allocates nothing.
            pixels.copyTo(previous);
            seed = 1 - seed;
            break;
        }
        benchmark::DoNotOptimize(histogram.data);
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(previousThreads);
}

} // namespace

int main(int argc, char** argv)
{
    const std::pair<Kind, const char*> kinds[] = {
        {Kind::pixel, "pixel"}, {Kind::spatial, "spatial"}, {Kind::temporal, "temporal"}};
    for (const TImageBufferPixelFormat format : {ibpfMono8, ibpfMono16}) {
        for (const auto& [kind, pName] : kinds) {
            // Gives names such as "Mono8 pixel/4096x3000/1/ours". The last part is spelled as in
            // the arguments of the reporter below, so both have to change together.
            const std::string what = std::string(format == ibpfMono8 ? "Mono8" : "Mono16") + " " + pName;
            benchmark::RegisterBenchmark((what + "/" + kSize + "/1/ours").c_str(), ours, format, kind)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark((what + "/" + kSize + "/1/OpenCV").c_str(), openCV, format, kind)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("Histograms: ours / OpenCV on one thread (goals: pixel at most 1.5, spatial and temporal "
                            "at most 2)",
                            "histogram", "ours", {{"OpenCV", "/ OpenCV"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

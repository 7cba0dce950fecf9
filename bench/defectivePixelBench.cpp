// "Replace 3x3 median" of the defective-pixel filter on 1024 and 65536 listed pixels of full-HD and 12-megapixel
// Mono8 and Mono16 images, beside what a user would do with OpenCV instead: a 3x3 median filter of the whole image
// and copying the listed pixels from its result. One thread and all cores; ends with ours over OpenCV (goal: at
// most 1.0).
#include "driverframework/CBuffer.h"
#include "driverframework/CFltDefectivePixel.h"
#include "driverframework/CImageLayout2D.h"

#include <benchmark/benchmark.h>
#include <omp.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "ratioReporter.h"
#include "benchOpenMP.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class CBenchBuffer : public zv::CBuffer
{
public:
    CBenchBuffer() : CBuffer(64, 0) {}
    ~CBenchBuffer() override { FreeMemory(); }
    bool CanAutoDelete() const override { return false; }
    bool IsRingPoolBlock() const override { return false; }

protected:
    void* Allocate(uint64_t size, uint64_t& allocatedSize) override
    {
        m_bytes.assign(size, 0);
        allocatedSize = size;
        return m_bytes.data();
    }
    void Free() override { m_bytes.clear(); }

private:
    std::vector<uint8_t> m_bytes;
};

class CBenchDefectivePixel : public zv::CFltDefectivePixel
{
public:
    using CFltDefectivePixel::CFltDefectivePixel;
    using CFltDefectivePixel::DoExecute;
};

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

void prepareThreads(int threads)
{
    omp_set_num_threads(threads);
    cv::setNumThreads(threads);
}

void runOurs(benchmark::State& state, zv::TImageBufferPixelFormat format, int width, int height, int count,
             int threads)
{
    prepareThreads(threads);
    zv::CCriticalSection lock;
    std::vector<int32_t> xs;
    std::vector<int32_t> ys;
    int32_t maxCount = 65536;
    listedPixels(width, height, count, xs, ys);
    CBenchDefectivePixel filter(&lock, &xs, &ys, &maxCount);
    filter.SetMode(zv::CFltDefectivePixel::dpmReplace3x3Median);
    filter.SetEnable(true);
    zv::CImageLayout2D image(format);
    image.AttachBuffer(std::make_unique<CBenchBuffer>());
    image.Allocate(format, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    uint8_t* const pData = image.GetBuffer()->GetBufferPointer();
    for (uint64_t i = 0; i < image.GetImageSize(); ++i) {
        pData[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    }
    filter.DoExecute(nullptr, nullptr, &image);
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter.DoExecute(nullptr, nullptr, &image));
        benchmark::ClobberMemory();
    }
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
    prepareThreads(threads);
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
    once();
    for (auto _ : state) {
        once();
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
    for (const auto& [name, format] : {std::pair{"Mono8", zv::ibpfMono8}, std::pair{"Mono16", zv::ibpfMono16}}) {
        for (const int count : {1024, 65536}) {
            for (const Size size : sizes) {
                for (const int threads : {1, all}) {
                    const std::string base = std::string("Median") + std::to_string(count) + name + "/" +
                                             std::to_string(size.width) + "x" + std::to_string(size.height) + "/" +
                                             (threads == 1 ? "t1" : "all");
                    benchmark::RegisterBenchmark((base + "/ours").c_str(), runOurs, format, size.width, size.height,
                                                 count, threads)
                        ->UseRealTime()
                        ->Unit(benchmark::kMicrosecond);
                    benchmark::RegisterBenchmark((base + "/opencv").c_str(), runOpenCV, format, size.width,
                                                 size.height, count, threads)
                        ->UseRealTime()
                        ->Unit(benchmark::kMicrosecond);
                }
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("The defective-pixel median replacement over OpenCV (goal: at most 1.0)", "case", "ours",
                            {{"opencv", "ours/OpenCV"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

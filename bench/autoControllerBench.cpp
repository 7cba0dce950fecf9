// CAutoController::Calculate on 2448 x 2048 Mono12Packed V1 and V2 images, centred (a sixteenth) and full AOI, on one
// thread and on all cores, next to cv::mean of the same pixels as CV_16UC1. Ends with our time over OpenCV's.
#include "driverframework/CAutoController.h"

#include <benchmark/benchmark.h>
#include <omp.h>
#include <opencv2/core.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "driverframework/CImageLayout2D.h"
#include "driverframework/CPoolBuffer.h"
#include "benchOpenMP.h"

namespace {

constexpr int kWidth = 2448;
constexpr int kHeight = 2048;

struct Image
{
    cv::Mat mono16;
    std::unique_ptr<zv::CImageLayout2D> pPacked;
};

// The same noise as 16-bit pixels and packed, the packed rows following each other without gaps.
Image makeImage(zv::TImageBufferPixelFormat format)
{
    Image image;
    image.mono16.create(kHeight, kWidth, CV_16UC1);
    // The upper bound is exclusive, so values run from 0 to 4095 and fit 12 bits.
    cv::randu(image.mono16, cv::Scalar::all(0), cv::Scalar::all(4096));
    image.pPacked = std::make_unique<zv::CImageLayout2D>();
    image.pPacked->AttachBuffer(std::make_unique<zv::CPoolBuffer>(0));
    image.pPacked->Allocate(format, kWidth, kHeight);
    uint8_t* pBytes = image.pPacked->GetBuffer()->GetBufferPointer();
    std::memset(pBytes, 0, image.pPacked->GetImageSize());
    const bool isV1 = format == zv::ibpfMono12Packed_V1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; x += 2) {
            const uint16_t even = image.mono16.at<uint16_t>(y, x);
            const uint16_t odd = image.mono16.at<uint16_t>(y, x + 1);
            // Two pixels share three bytes. kWidth is even, so a row fills exactly 3672 bytes and
            // the pair at x = 0, y = 1 starts at 2448 / 2 * 3 = 3672.
            uint8_t* p = pBytes + (static_cast<size_t>(y) * kWidth + x) / 2 * 3;
            // With even = 0xABC and odd = 0x123, V1 stores BC 3A 12 and V2 stores AB 3C 12: the
            // formats differ only in how they split the even pixel.
            p[0] = static_cast<uint8_t>(isV1 ? even & 0xFF : even >> 4);
            p[1] = static_cast<uint8_t>((isV1 ? even >> 8 : even & 0x0F) | (odd & 0x0F) << 4);
            p[2] = static_cast<uint8_t>(odd >> 4);
        }
    }
    return image;
}

// Builds the image on the first request for a format and keeps it until exit, so Calculate and
// cv::mean read the same noise. References into a std::map stay valid when another format is
// added.
Image& imageOf(zv::TImageBufferPixelFormat format)
{
    static std::map<int, Image> images;
    auto it = images.find(format);
    if (it == images.end()) {
        it = images.emplace(format, makeImage(format)).first;
    }
    return it->second;
}

cv::Rect aoiOf(bool isCentred)
{
    if (!isCentred) {
        return {0, 0, kWidth, kHeight};
    }
    // The start is the middle minus half the size: x = 1224 - 306 = 918 with width 612, y = 1024 -
    // 256 = 768 with height 512.
    return {(kWidth >> 1) - (kWidth >> 3), (kHeight >> 1) - (kHeight >> 3), kWidth >> 2, kHeight >> 2};
}

int threadsOf(bool isAllCores)
{
    return isAllCores ? omp_get_num_procs() : 1;
}

void calculate(benchmark::State& state, zv::TImageBufferPixelFormat format, bool isCentred, bool isAllCores)
{
    // The setting outlasts the row, so each row sets its own count first.
    omp_set_num_threads(threadsOf(isAllCores));
    Image& image = imageOf(format);
    const cv::Rect aoi = aoiOf(isCentred);
    zv::CAutoController controller;
    controller.SetControllerGain(1.0);
    controller.SetSetpoint(2048.0);
    for (auto _ : state) {
        // Setting the AOI is inside the loop, so its cost counts towards the Calculate time.
        controller.SetAoi(aoi.x, aoi.y, aoi.width, aoi.height);
        benchmark::DoNotOptimize(controller.Calculate(image.pPacked.get()));
    }
}

void openCVMean(benchmark::State& state, zv::TImageBufferPixelFormat format, bool isCentred, bool isAllCores)
{
    cv::setNumThreads(threadsOf(isAllCores));
    // A view into the cached image, without a copy; for the centred AOI its rows keep the stride
    // of the full image.
    const cv::Mat roi = imageOf(format).mono16(aoiOf(isCentred));
    for (auto _ : state) {
        benchmark::DoNotOptimize(cv::mean(roi));
    }
}

// Keeps every mean time and prints our time over OpenCV's at the end.
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        for (const Run& run : reports) {
            // Aggregates such as mean or median rows and failed runs are left out, so a ratio
            // never rests on them.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nCalculate time / cv::mean time (goal: at most 1.5)\n");
        for (const auto& [name, ours] : m_times) {
            const std::string prefix = "Calculate/";
            if (name.compare(0, prefix.size(), prefix) != 0) {
                continue;
            }
            // Both rows carry the same suffix, so Calculate/V1/full/1/real_time finds
            // cv::mean/V1/full/1/real_time. When the command line filtered out the peer there is
            // no entry and no ratio; 300 against 200 microseconds prints 1.500.
            const auto it = m_times.find("cv::mean/" + name.substr(prefix.size()));
            if (it != m_times.end()) {
                std::printf("%-32s %6.3f\n", name.substr(prefix.size()).c_str(), ours / it->second);
            }
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    // Comes before Initialize, which removes the flags it knows from argv: a restarted process
    // needs the full command line.
    zvbench::RestartWithPassiveWaitPolicy(argv);
    for (const zv::TImageBufferPixelFormat format : {zv::ibpfMono12Packed_V1, zv::ibpfMono12Packed_V2}) {
        for (const bool isCentred : {true, false}) {
            for (const bool isAllCores : {false, true}) {
                const std::string name = std::string(format == zv::ibpfMono12Packed_V1 ? "V1" : "V2") +
                                         (isCentred ? "/centred" : "/full") + (isAllCores ? "/all" : "/1");
                benchmark::RegisterBenchmark(("Calculate/" + name).c_str(), calculate, format, isCentred, isAllCores)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
                benchmark::RegisterBenchmark(("cv::mean/" + name).c_str(), openCVMean, format, isCentred, isAllCores)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

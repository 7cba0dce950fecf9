// The colour twist filter, timed through Execute in place on an installed buffer, beside cv::transform with the
// same 3x4 matrix (CV_32F) into a second image, on full-HD and 12-megapixel images, on one thread and on all cores.
// Ends with ours over OpenCV per format, size and thread count; the goal is at most 1.0.
#include "driverframework/CFltColorTwist.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CProcHead.h"

#include <benchmark/benchmark.h>
#include <omp.h>
#include <opencv2/core.hpp>

#include "benchDriverSetup.h"
#include "ratioReporter.h"
#include "benchOpenMP.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class CBenchDriver : public zvbench::CBenchDriverBase<zvbench::CIdleBenchHead>
{
public:
    CBenchDriver(zv::DeviceBase& device, const ILogMsgWriter& logWriter) : CBenchDriverBase(device, logWriter)
    {
        m_imageProcessingOptimization = 0;
        SetIndexedValue(zv::CMemMGR::kAlignmentHeap, 64);
    }
};

using CBenchSetup = zvbench::CBenchSetup<CBenchDriver>;

CBenchSetup& setup()
{
    static CBenchSetup instance("ColorTwistBenchDevices", "CTWIST1", 1);
    return instance;
}

// A mixing matrix with rows summing to 1.0 and small offsets, in the filter's row order.
constexpr double kMatrix[3][4] = {{0.8, 0.15, 0.05, 2.0}, {0.1, 0.7, 0.2, -1.0}, {0.05, 0.25, 0.7, 0.5}};

struct FormatEntry
{
    const char* name;
    zv::TImageBufferPixelFormat format;
    int openCvType;
    double offsetScale;
};

const FormatEntry kFormats[] = {{"RGB888Packed", zv::ibpfRGB888Packed, CV_8UC3, 1.0},
                                {"RGB161616Packed", zv::ibpfRGB161616Packed, CV_16UC3, 256.0}};

void prepareThreads(int threads)
{
    omp_set_num_threads(threads);
    cv::setNumThreads(threads);
}

void runFilter(benchmark::State& state, const FormatEntry* pFormat, int width, int height, int threads)
{
    prepareThreads(threads);
    CBenchDriver& driver = setup().driver;
    zv::CFltColorTwist filter;
    zv::CFltColorTwist::Matrix matrix{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            matrix[static_cast<size_t>(4 * r + c)] = kMatrix[r][c];
        }
    }
    filter.SetMatrix(matrix);
    filter.SetEnable(true);
    zv::CImageLayout2D input(pFormat->format);
    driver.InstallBuffer_Prologue(&input, pFormat->format, width, height, false, 0, 0, 0, false, nullptr);
    uint8_t* const pData = input.GetBuffer()->GetBufferPointer();
    for (uint64_t i = 0; i < input.GetImageSize(); ++i) {
        pData[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    }
    int32_t result = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter.Execute(&driver, nullptr, &input, result));
        benchmark::ClobberMemory();
    }
    if (result != zv::CProcHead::srApplied) {
        state.SkipWithError("the filter did not apply");
    }
    input.ReleaseBuffer();
}

void runOpenCV(benchmark::State& state, const FormatEntry* pFormat, int width, int height, int threads)
{
    prepareThreads(threads);
    cv::Mat source(height, width, pFormat->openCvType);
    cv::randu(source, cv::Scalar::all(0), cv::Scalar::all(pFormat->openCvType == CV_8UC3 ? 255 : 65535));
    cv::Mat destination(height, width, pFormat->openCvType);
    cv::Mat matrix(3, 4, CV_32F);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            matrix.at<float>(r, c) = static_cast<float>(kMatrix[r][c] * (c == 3 ? pFormat->offsetScale : 1.0));
        }
    }
    cv::transform(source, destination, matrix);
    for (auto _ : state) {
        cv::transform(source, destination, matrix);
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
    for (const FormatEntry& format : kFormats) {
        for (const Size size : sizes) {
            for (const int threads : {1, all}) {
                const std::string base = std::string(format.name) + "/" + std::to_string(size.width) + "x" +
                                         std::to_string(size.height) + "/" + (threads == 1 ? "t1" : "all");
                benchmark::RegisterBenchmark((base + "/ours").c_str(), runFilter, &format, size.width, size.height,
                                             threads)
                    ->UseRealTime()
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark((base + "/opencv").c_str(), runOpenCV, &format, size.width, size.height,
                                             threads)
                    ->UseRealTime()
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("The colour twist filter over cv::transform (goal: at most 1.0)", "format", "ours",
                            {{"opencv", "ours/OpenCV"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// The tap sort filter beside cv::remap (nearest neighbour, precomputed CV_16SC2 maps of the same permutation) for
// "2XE", "4X2" and "2X" with "2YE", and the polarised data extraction filter's "ExtractSingle" and "MeanValue"
// (limits 0 to the format's maximum) beside cv::resize to half size with INTER_NEAREST and INTER_AREA, timed through
// DoExecute with the output buffers installed before timing, on Mono8 and Mono16 images of full-HD and 12 megapixels,
// on one thread and on all cores. Ends with ours over OpenCV per case, size and thread count; the goal is at most 1.0.
#include "base/LogMsgWriter.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CDriver.h"
#include "driverframework/CFltPolarizedDataExtraction.h"
#include "driverframework/CFltTapSort.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CMemMGR.h"
#include "driverframework/CProcHead.h"

#include <benchmark/benchmark.h>
#include <omp.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "benchDriverSetup.h"
#include "ratioReporter.h"
#include "benchOpenMP.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A driver with requests; its installations keep their buffers after a release ("MaximizeSpeed"), so that every
// timed run reuses them.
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
    static CBenchSetup instance("TapSortPolarizedBenchDevices", "TAPPOL1", 1);
    return instance;
}

class CBenchTapSort : public zv::CFltTapSort
{
public:
    using CFltTapSort::DoExecute;
};

class CBenchPolarized : public zv::CFltPolarizedDataExtraction
{
public:
    using CFltPolarizedDataExtraction::CFltPolarizedDataExtraction;
    using CFltPolarizedDataExtraction::DoExecute;
};

enum TKind
{
    kTapSort,
    kExtractSingle,
    kMeanValue
};

struct Case
{
    const char* name;
    TKind kind;
    int32_t x;
    int32_t y;
    zv::TImageBufferPixelFormat format;
    int cvType;
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> table = {
        {"TapSort2XE_Mono8", kTapSort, zv::CFltTapSort::tx2XE, zv::CFltTapSort::ty1Y, zv::ibpfMono8, CV_8UC1},
        {"TapSort2XE_Mono16", kTapSort, zv::CFltTapSort::tx2XE, zv::CFltTapSort::ty1Y, zv::ibpfMono16, CV_16UC1},
        {"TapSort4X2_Mono8", kTapSort, zv::CFltTapSort::tx4X2, zv::CFltTapSort::ty1Y, zv::ibpfMono8, CV_8UC1},
        {"TapSort4X2_Mono16", kTapSort, zv::CFltTapSort::tx4X2, zv::CFltTapSort::ty1Y, zv::ibpfMono16, CV_16UC1},
        {"TapSort2X2YE_Mono8", kTapSort, zv::CFltTapSort::tx2X, zv::CFltTapSort::ty2YE, zv::ibpfMono8, CV_8UC1},
        {"TapSort2X2YE_Mono16", kTapSort, zv::CFltTapSort::tx2X, zv::CFltTapSort::ty2YE, zv::ibpfMono16, CV_16UC1},
        {"ExtractSingle_Mono8", kExtractSingle, 0, 0, zv::ibpfMono8, CV_8UC1},
        {"ExtractSingle_Mono16", kExtractSingle, 0, 0, zv::ibpfMono16, CV_16UC1},
        {"MeanValue_Mono8", kMeanValue, 0, 0, zv::ibpfMono8, CV_8UC1},
        {"MeanValue_Mono16", kMeanValue, 0, 0, zv::ibpfMono16, CV_16UC1},
    };
    return table;
}

void prepareThreads(int threads)
{
    omp_set_num_threads(threads);
    cv::setNumThreads(threads);
}

void runFilter(benchmark::State& state, const Case* pCase, int width, int height, int threads)
{
    prepareThreads(threads);
    CBenchDriver& driver = setup().driver;
    zv::CProcHead& request = *driver.GetRequest(0);
    zv::CImageLayout2D stageLayout(zv::ibpfMono8);
    CBenchTapSort tapSort;
    CBenchPolarized polarized(stageLayout);
    tapSort.SetEnable(true);
    tapSort.SetX(pCase->x);
    tapSort.SetY(pCase->y);
    tapSort.SetInPlace(false);
    polarized.SetEnable(true);
    zv::CFltPolarizedDataExtraction::Parameters parameters;
    parameters.inputFormat = pCase->format;
    parameters.mode = pCase->kind == kMeanValue ? zv::CFltPolarizedDataExtraction::pmMeanValue
                                                : zv::CFltPolarizedDataExtraction::pmExtractSingle;
    parameters.lowerLimit = 0;
    parameters.upperLimit = pCase->format == zv::ibpfMono8 ? 255 : 65535;
    polarized.SetParameters(parameters);

    zv::CImageLayout2D input(pCase->format);
    // Not auto-deleting and not locked: the filter's release of its input keeps the buffer.
    driver.InstallBuffer_Prologue(&input, pCase->format, width, height, false, 0, 0, 0, false, nullptr);
    uint8_t* const pData = input.GetBuffer()->GetBufferPointer();
    for (uint64_t i = 0; i < input.GetImageSize(); ++i) {
        pData[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    }
    const auto once = [&] {
        zv::CImageLayout2D* const pOutput = pCase->kind == kTapSort ? tapSort.DoExecute(&driver, &request, &input)
                                                                    : polarized.DoExecute(&driver, &request, &input);
        pOutput->ReleaseBuffer();
        benchmark::DoNotOptimize(pOutput);
    };
    once();
    once();
    for (auto _ : state) {
        once();
        benchmark::ClobberMemory();
    }
    input.ReleaseBuffer();
}

void runOpenCV(benchmark::State& state, const Case* pCase, int width, int height, int threads)
{
    prepareThreads(threads);
    cv::Mat source(height, width, pCase->cvType);
    cv::randu(source, cv::Scalar::all(0), cv::Scalar::all(pCase->cvType == CV_8UC1 ? 255 : 65535));
    cv::Mat destination;
    cv::Mat map(height, width, CV_16SC2);
    if (pCase->kind == kTapSort) {
        // The same permutation: output (c, y) comes from the input pixel the tap geometry put there.
        const std::vector<int32_t> columns = zv::CFltTapSort::ComputeColumns(pCase->x, width);
        std::vector<int16_t> sourceColumn(static_cast<size_t>(width));
        for (int i = 0; i < width; ++i) {
            sourceColumn[static_cast<size_t>(columns[static_cast<size_t>(i)])] = static_cast<int16_t>(i);
        }
        for (int y = 0; y < height; ++y) {
            int sourceRow = y;
            if (pCase->y == zv::CFltTapSort::ty2YE) {
                sourceRow = y < height / 2 ? 2 * y : 2 * (height - 1 - y) + 1;
            }
            auto* const pRow = map.ptr<cv::Vec2s>(y);
            for (int c = 0; c < width; ++c) {
                pRow[c] = cv::Vec2s(sourceColumn[static_cast<size_t>(c)], static_cast<int16_t>(sourceRow));
            }
        }
    }
    const auto once = [&] {
        switch (pCase->kind) {
        case kTapSort:
            cv::remap(source, destination, map, cv::noArray(), cv::INTER_NEAREST);
            break;
        case kExtractSingle:
            cv::resize(source, destination, cv::Size(width / 2, height / 2), 0, 0, cv::INTER_NEAREST);
            break;
        case kMeanValue:
            cv::resize(source, destination, cv::Size(width / 2, height / 2), 0, 0, cv::INTER_AREA);
            break;
        }
    };
    once();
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
    for (const Case& c : cases()) {
        for (const Size size : sizes) {
            for (const int threads : {1, all}) {
                const std::string base = std::string(c.name) + "/" + std::to_string(size.width) + "x" +
                                         std::to_string(size.height) + "/" + (threads == 1 ? "t1" : "all");
                benchmark::RegisterBenchmark((base + "/ours").c_str(), runFilter, &c, size.width, size.height, threads)
                    ->UseRealTime()
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark((base + "/opencv").c_str(), runOpenCV, &c, size.width, size.height,
                                             threads)
                    ->UseRealTime()
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("Tap sort and polarised extraction over OpenCV (goal: at most 1.0)", "case", "ours",
                            {{"opencv", "ours/OpenCV"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

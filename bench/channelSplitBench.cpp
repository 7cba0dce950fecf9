// The channel split filter, timed through DoExecute with its buffers installed before timing, beside cv::split
// (for "Vertical": the planes one below the other in one image) and cv::extractChannel (for "ExtractSingle"), on
// 8- and 16-bit RGB images of full-HD and 12 megapixels, on one thread and on all cores. Ends with ours over
// OpenCV per case, size and thread count; the goal is at most 1.0.
#include "base/LogMsgWriter.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CDriver.h"
#include "driverframework/CFltChannelSplit.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CMemMGR.h"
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

// A driver with requests; its installations keep their buffers after a release ("MaximizeSpeed"), so that every
// timed split reuses them.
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
    static CBenchSetup instance("ChannelSplitBenchDevices", "CSPLIT1", 1);
    return instance;
}

class CBenchChannelSplit : public zv::CFltChannelSplit
{
public:
    using CFltChannelSplit::DoExecute;
};

struct Case
{
    const char* name;
    zv::TImageBufferPixelFormat format;
    zv::CFltChannelSplit::TMode mode;
    int cvType;
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> table = {
        {"VerticalRGB888", zv::ibpfRGB888Packed, zv::CFltChannelSplit::csmVertical, CV_8UC3},
        {"ExtractSingleRGB888", zv::ibpfRGB888Packed, zv::CFltChannelSplit::csmExtractSingle, CV_8UC3},
        {"VerticalRGB161616", zv::ibpfRGB161616Packed, zv::CFltChannelSplit::csmVertical, CV_16UC3},
        {"ExtractSingleRGB161616", zv::ibpfRGB161616Packed, zv::CFltChannelSplit::csmExtractSingle, CV_16UC3},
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
    CBenchChannelSplit filter;
    filter.SetEnable(true);
    filter.SetMode(pCase->mode);
    filter.SetChannelIndex(1);
    filter.SetInputFormat(pCase->format);
    zv::CImageLayout2D input(pCase->format);
    // Not auto-deleting and not locked: the filter's release of its input keeps the buffer.
    driver.InstallBuffer_Prologue(&input, pCase->format, width, height, false, 0, 0, 0, false, nullptr);
    uint8_t* const pData = input.GetBuffer()->GetBufferPointer();
    for (uint64_t i = 0; i < input.GetImageSize(); ++i) {
        pData[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    }
    const auto once = [&] {
        zv::CImageLayout2D* const pOutput = filter.DoExecute(&driver, &request, &input);
        pOutput->ReleaseBuffer();
        benchmark::DoNotOptimize(pOutput);
    };
    once();
    once();
    const int reallocations = zv::CBuffer::GetReallocationCount();
    for (auto _ : state) {
        once();
        benchmark::ClobberMemory();
    }
    // Buffers reallocated while timing: 0 when every run reuses the installed memory.
    state.counters["realloc"] = zv::CBuffer::GetReallocationCount() - reallocations;
}

void runOpenCV(benchmark::State& state, const Case* pCase, int width, int height, int threads)
{
    prepareThreads(threads);
    cv::Mat source(height, width, pCase->cvType);
    cv::randu(source, cv::Scalar::all(0), cv::Scalar::all(255));
    const int planeType = CV_MAKETYPE(CV_MAT_DEPTH(pCase->cvType), 1);
    cv::Mat stacked(3 * height, width, planeType);
    std::vector<cv::Mat> planes;
    for (int k = 0; k < 3; ++k) {
        planes.push_back(stacked.rowRange(k * height, (k + 1) * height));
    }
    cv::Mat single(height, width, planeType);
    const auto once = [&] {
        if (pCase->mode == zv::CFltChannelSplit::csmVertical) {
            cv::split(source, planes.data());
        } else {
            cv::extractChannel(source, single, 1);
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
    CRatioReporter reporter("The channel split filter over OpenCV (goal: at most 1.0)", "case", "ours",
                            {{"opencv", "ours/OpenCV"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

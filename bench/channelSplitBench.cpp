// The channel split filter, timed through DoExecute with its buffers installed before timing, beside cv::split
// (for "Vertical": the planes one below the other in one image) and cv::extractChannel (for "ExtractSingle"), on
// 8- and 16-bit RGB images of full-HD and 12 megapixels, on one thread and on all cores. Ends with ours over
// OpenCV per case, size and thread count; the goal is at most 1.0.
#include "driverframework/CBuffer.h"
#include "driverframework/CFltChannelSplit.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CProcHead.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include "benchOpenMP.h"
#include "benchRows.h"
#include "benchThreads.h"
#include "filterBenchSupport.h"
#include "ratioReporter.h"

#include <string>
#include <vector>

namespace {

using CBenchSetup = zvbench::CReusingBenchSetup;

CBenchSetup& setup()
{
    static CBenchSetup instance("ChannelSplitBenchDevices", "CSPLIT1", 1);
    return instance;
}

using CBenchChannelSplit = zvbench::CExposedFilter<zv::CFltChannelSplit>;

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

void runFilter(benchmark::State& state, const Case* pCase, int width, int height, int threads)
{
    zvbench::PrepareBenchThreads(threads);
    zvbench::CReusingBenchDriver& driver = setup().driver;
    zv::CProcHead& request = *driver.GetRequest(0);
    CBenchChannelSplit filter;
    filter.SetEnable(true);
    filter.SetMode(pCase->mode);
    filter.SetChannelIndex(1);
    filter.SetInputFormat(pCase->format);
    zv::CImageLayout2D input(pCase->format);
    zvbench::InstallNoiseImage(driver, input, pCase->format, width, height);
    const auto once = [&] {
        zv::CImageLayout2D* const pOutput = filter.DoExecute(&driver, &request, &input);
        pOutput->ReleaseBuffer();
        benchmark::DoNotOptimize(pOutput);
    };
    once();
    once();
    const int reallocations = zv::CBuffer::GetReallocationCount();
    zvbench::TimeRuns(state, 0, once);
    // Buffers reallocated while timing: 0 when every run reuses the installed memory.
    state.counters["realloc"] = zv::CBuffer::GetReallocationCount() - reallocations;
}

void runOpenCV(benchmark::State& state, const Case* pCase, int width, int height, int threads)
{
    zvbench::PrepareBenchThreads(threads);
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
    zvbench::TimeRuns(state, 2, once);
}

} // namespace

int main(int argc, char** argv)
{
    zvbench::RestartWithPassiveWaitPolicy(argv);
    zvbench::AddCaseRows(cases(), runFilter, "opencv", runOpenCV);
    CRatioReporter reporter("The channel split filter over OpenCV (goal: at most 1.0)", "case", "ours",
                            {{"opencv", "ours/OpenCV"}});
    zvbench::RunRows(argc, argv, reporter);
    return 0;
}

// The Bayer filter and the sharpen filter, timed through Execute with their buffers installed before timing, beside
// OpenCV's demosaicing (bilinear and edge-aware) and filter2D, on full-HD and 12-megapixel images, on one thread and
// on all cores. The "Gains" rows run the demosaicing with white balance gains, so through the gain tables. Ends with
// ours over OpenCV per case, size and thread count; the goal is at most 1.0.
#include "driverframework/CFltBayer.h"
#include "driverframework/CFltSharpen.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CProcHead.h"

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
#include <vector>

namespace {

using CBenchSetup = zvbench::CReusingBenchSetup;

// Built when the first of our rows runs and shared by the later ones; the OpenCV rows never touch
// it.
CBenchSetup& setup()
{
    static CBenchSetup instance("BayerBenchDevices", "BAYER1", 1);
    return instance;
}

struct BenchCase
{
    const char* name;
    // Sharpen instead of demosaicing.
    bool isSharpen;
    // Set on the Bayer filter in each of our rows, but without effect on a sharpen row, which runs
    // the other filter.
    int32_t algorithm;
    zv::TImageBufferPixelFormat input;
    zv::TImageBufferPixelFormat output;
    bool withGains;
    int openCVCode;
    int openCVType;
};

// The rows are registered with pointers to these elements, so the table has to live until the
// benchmarks have run and must not grow after registration.
const std::vector<BenchCase>& cases()
{
    static const std::vector<BenchCase> table = {
        {"Linear8", false, zv::bcaLinearInterpolation, zv::ibpfMono8, zv::ibpfRGB888Packed, false,
         cv::COLOR_BayerBG2BGR, CV_8UC1},
        {"Linear8Gains", false, zv::bcaLinearInterpolation, zv::ibpfMono8, zv::ibpfRGB888Packed, true,
         cv::COLOR_BayerBG2BGR, CV_8UC1},
        {"Linear16", false, zv::bcaLinearInterpolation, zv::ibpfMono16, zv::ibpfRGB161616Packed, false,
         cv::COLOR_BayerBG2BGR, CV_16UC1},
        {"EdgeSensing8", false, zv::bcaAdaptiveEdgeSensing, zv::ibpfMono8, zv::ibpfRGB888Packed, false,
         cv::COLOR_BayerBG2BGR_EA, CV_8UC1},
        {"EdgeSensing8Gains", false, zv::bcaAdaptiveEdgeSensing, zv::ibpfMono8, zv::ibpfRGB888Packed, true,
         cv::COLOR_BayerBG2BGR_EA, CV_8UC1},
        {"EdgeSensing16", false, zv::bcaAdaptiveEdgeSensing, zv::ibpfMono16, zv::ibpfRGB161616Packed, false,
         cv::COLOR_BayerBG2BGR_EA, CV_16UC1},
        {"Sharpen8", true, 0, zv::ibpfMono8, zv::ibpfMono8, false, -1, CV_8UC1},
    };
    return table;
}

void runOurs(benchmark::State& state, const BenchCase* pCase, int width, int height, int threads)
{
    zvbench::PrepareBenchThreads(threads);
    zvbench::CReusingBenchDriver& driver = setup().driver;
    zv::CProcHead& request = *driver.GetRequest(0);
    zv::CImageLayout2D work1(zv::ibpfMono8);
    zv::CImageLayout2D work2(zv::ibpfMono8);
    std::vector<zv::CImageLayout2D*> workLayouts{&work1, &work2};
    zv::BayerMosaicConversion converter;
    zv::CFltBayer bayer(&converter, &workLayouts);
    zv::CFltSharpen sharpen(&workLayouts);
    sharpen.SetEnable(true);
    bayer.SetAlgorithm(pCase->algorithm);
    bayer.SetOutputFormat(pCase->output);
    // The OpenCV peer applies no gains, so the Gains rows set our demosaicing with gains against a
    // plain conversion.
    if (pCase->withGains) {
        bayer.SetWhiteBalanceParameters(0, 1.0, 1.145, 1.785, 0.0, 1.0);
    }
    zv::CImageLayout2D input(pCase->input);
    zvbench::InstallNoiseImage(driver, input, pCase->input, width, height);
    input.SetAttribute(zv::ilaBayerMosaicParity, zv::bmpBG);
    // Both arms must be the same lvalue type for the reference to bind to the filter itself; the
    // cast makes it CFltBase.
    zv::CFltBase& filter = pCase->isSharpen ? static_cast<zv::CFltBase&>(sharpen) : bayer;
    const auto once = [&] {
        int32_t result = 0;
        zv::CImageLayout2D* const pOutput = filter.Execute(&driver, &request, &input, result);
        // When the filter fails already in the untimed runs, the timed loop is skipped and the row
        // reports an error instead of a time.
        if (result != 1) {
            state.SkipWithError("the filter did not apply");
        }
        // The filter may hand back its input, whose noise the next call reads again, so only a
        // separate output is released.
        if (pOutput != &input) {
            pOutput->ReleaseBuffer();
        }
        benchmark::DoNotOptimize(pOutput);
    };
    zvbench::TimeRuns(state, 2, once);
    input.ReleaseBuffer();
    work1.ReleaseBuffer();
    work2.ReleaseBuffer();
}

void runOpenCV(benchmark::State& state, const BenchCase* pCase, int width, int height, int threads)
{
    zvbench::PrepareBenchThreads(threads);
    cv::Mat source(height, width, pCase->openCVType);
    cv::randu(source, cv::Scalar::all(0), cv::Scalar::all(pCase->openCVType == CV_16UC1 ? 65535 : 255));
    cv::Mat destination;
    // The weights sum to 1, so flat areas keep their value: 5 * 100 - 4 * 100 = 100. A pixel of
    // 110 among 100s becomes 550 - 400 = 150, and 8-bit results saturate at 0 and 255.
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 0, -1, 0, -1, 5, -1, 0, -1, 0);
    const auto once = [&] {
        if (pCase->isSharpen) {
            cv::filter2D(source, destination, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        } else {
            cv::cvtColor(source, destination, pCase->openCVCode);
        }
    };
    // The first untimed call allocates destination; later ones find the right size and type and
    // write into the same memory.
    zvbench::TimeRuns(state, 2, once);
}

} // namespace

int main(int argc, char** argv)
{
    zvbench::RestartWithPassiveWaitPolicy(argv);
    // Seven cases, two sizes and two thread counts give 28 pairs, with names such as
    // Linear8/1920x1080/t1/ours and Linear8/1920x1080/t1/opencv.
    zvbench::AddCaseRows(cases(), runOurs, "opencv", runOpenCV);
    CRatioReporter reporter("The Bayer and sharpen filters over OpenCV (goal: at most 1.0)", "case", "ours",
                            {{"opencv", "ours/OpenCV"}});
    zvbench::RunRows(argc, argv, reporter);
    return 0;
}

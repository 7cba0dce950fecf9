// The Bayer filter and the sharpen filter, timed through Execute with their buffers installed before timing, beside
// OpenCV's demosaicing (bilinear and edge-aware) and filter2D, on full-HD and 12-megapixel images, on one thread and
// on all cores. The "Gains" rows run the demosaicing with white balance gains, so through the gain tables. Ends with
// ours over OpenCV per case, size and thread count; the goal is at most 1.0.
#include "base/LogMsgWriter.h"
#include "driverframework/CDriver.h"
#include "driverframework/CFltBayer.h"
#include "driverframework/CFltSharpen.h"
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
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A driver whose installations keep their buffers after a release ("MaximizeSpeed").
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
    static CBenchSetup instance("BayerBenchDevices", "BAYER1", 1);
    return instance;
}

struct BenchCase
{
    const char* name;
    // Sharpen instead of demosaicing.
    bool isSharpen;
    int32_t algorithm;
    zv::TImageBufferPixelFormat input;
    zv::TImageBufferPixelFormat output;
    bool withGains;
    int openCVCode;
    int openCVType;
};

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

void prepareThreads(int threads)
{
    omp_set_num_threads(threads);
    cv::setNumThreads(threads);
}

void fillNoise(uint8_t* pData, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        pData[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    }
}

void runOurs(benchmark::State& state, const BenchCase* pCase, int width, int height, int threads)
{
    prepareThreads(threads);
    CBenchDriver& driver = setup().driver;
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
    if (pCase->withGains) {
        bayer.SetWhiteBalanceParameters(0, 1.0, 1.145, 1.785, 0.0, 1.0);
    }
    zv::CImageLayout2D input(pCase->input);
    driver.InstallBuffer_Prologue(&input, pCase->input, width, height, false, 0, 0, 0, false, nullptr);
    input.SetAttribute(zv::ilaBayerMosaicParity, zv::bmpBG);
    fillNoise(input.GetBuffer()->GetBufferPointer(), input.GetImageSize());
    zv::CFltBase& filter = pCase->isSharpen ? static_cast<zv::CFltBase&>(sharpen) : bayer;
    const auto once = [&] {
        int32_t result = 0;
        zv::CImageLayout2D* const pOutput = filter.Execute(&driver, &request, &input, result);
        if (result != 1) {
            state.SkipWithError("the filter did not apply");
        }
        if (pOutput != &input) {
            pOutput->ReleaseBuffer();
        }
        benchmark::DoNotOptimize(pOutput);
    };
    once();
    once();
    for (auto _ : state) {
        once();
        benchmark::ClobberMemory();
    }
    input.ReleaseBuffer();
    work1.ReleaseBuffer();
    work2.ReleaseBuffer();
}

void runOpenCV(benchmark::State& state, const BenchCase* pCase, int width, int height, int threads)
{
    prepareThreads(threads);
    cv::Mat source(height, width, pCase->openCVType);
    cv::randu(source, cv::Scalar::all(0), cv::Scalar::all(pCase->openCVType == CV_16UC1 ? 65535 : 255));
    cv::Mat destination;
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 0, -1, 0, -1, 5, -1, 0, -1, 0);
    const auto once = [&] {
        if (pCase->isSharpen) {
            cv::filter2D(source, destination, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        } else {
            cv::cvtColor(source, destination, pCase->openCVCode);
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
    for (const BenchCase& c : cases()) {
        for (const Size size : sizes) {
            for (const int threads : {1, all}) {
                const std::string base = std::string(c.name) + "/" + std::to_string(size.width) + "x" +
                                         std::to_string(size.height) + "/" + (threads == 1 ? "t1" : "all");
                benchmark::RegisterBenchmark((base + "/ours").c_str(), runOurs, &c, size.width, size.height, threads)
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
    CRatioReporter reporter("The Bayer and sharpen filters over OpenCV (goal: at most 1.0)", "case", "ours",
                            {{"opencv", "ours/OpenCV"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

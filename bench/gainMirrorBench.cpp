// The gain/offset/knee and mirror filters, timed through Execute in place on an installed buffer, beside
// cv::convertScaleAbs (8-bit) and cv::Mat::convertTo with CV_16U (16-bit) with the same gain and offset, and beside
// cv::flip, each into a second image, on full-HD and 12-megapixel images, on one thread and on all cores. Ends with
// ours over OpenCV; the goal is at most 1.0.
#include "driverframework/CFltGainOffsetKnee.h"
#include "driverframework/CFltMirror.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CProcHead.h"

#include <benchmark/benchmark.h>
#include <omp.h>
#include <opencv2/core.hpp>

#include "benchDriverSetup.h"
#include "ratioReporter.h"
#include "benchOpenMP.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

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
    static CBenchSetup instance("GainMirrorBenchDevices", "GAINMIR1", 1);
    return instance;
}

constexpr double kGain = 1.25;
constexpr double kOffset_pc = 2.0;

struct FormatEntry
{
    const char* name;
    zv::TImageBufferPixelFormat format;
    int openCvType;
    double maximum;
    // 0 for the gain/offset filter, else the mirror mode.
    int32_t mirrorMode;
};

const FormatEntry kFormats[] = {{"GainMono8", zv::ibpfMono8, CV_8UC1, 255.0, 0},
                                {"GainRGB888Packed", zv::ibpfRGB888Packed, CV_8UC3, 255.0, 0},
                                {"GainMono16", zv::ibpfMono16, CV_16UC1, 65535.0, 0},
                                {"MirrorTopDownMono8", zv::ibpfMono8, CV_8UC1, 255.0, 1},
                                {"MirrorLeftRightMono8", zv::ibpfMono8, CV_8UC1, 255.0, 2},
                                {"MirrorBothMono8", zv::ibpfMono8, CV_8UC1, 255.0, 3},
                                {"MirrorTopDownRGB888", zv::ibpfRGB888Packed, CV_8UC3, 255.0, 1},
                                {"MirrorLeftRightRGB888", zv::ibpfRGB888Packed, CV_8UC3, 255.0, 2},
                                {"MirrorBothRGB888", zv::ibpfRGB888Packed, CV_8UC3, 255.0, 3},
                                {"MirrorTopDownMono16", zv::ibpfMono16, CV_16UC1, 65535.0, 1},
                                {"MirrorLeftRightMono16", zv::ibpfMono16, CV_16UC1, 65535.0, 2},
                                {"MirrorBothMono16", zv::ibpfMono16, CV_16UC1, 65535.0, 3}};

// The flip code of cv::flip for a mirror mode.
int flipCodeOf(int32_t mode)
{
    return mode == 1 ? 0 : (mode == 2 ? 1 : -1);
}

void prepareThreads(int threads)
{
    omp_set_num_threads(threads);
    cv::setNumThreads(threads);
}

void runFilter(benchmark::State& state, const FormatEntry* pFormat, int width, int height, int threads)
{
    prepareThreads(threads);
    CBenchDriver& driver = setup().driver;
    zv::CFltGainOffsetKnee gainFilter;
    gainFilter.SetGains(kGain, kGain, kGain, kGain);
    gainFilter.SetOffsets(0.0, kOffset_pc, kOffset_pc, kOffset_pc, kOffset_pc);
    zv::CImageLayout2D stageLayout(zv::ibpfMono8);
    zv::CFltMirror mirrorFilter(&stageLayout);
    const int32_t mode = pFormat->mirrorMode;
    mirrorFilter.SetChannelModes(mode, mode, mode);
    zv::CFltBase& filter = mode == 0 ? static_cast<zv::CFltBase&>(gainFilter) : mirrorFilter;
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
    cv::randu(source, cv::Scalar::all(0), cv::Scalar::all(pFormat->maximum));
    cv::Mat destination(height, width, pFormat->openCvType);
    const double beta = kOffset_pc * pFormat->maximum / 100.0;
    const auto once = [&] {
        if (pFormat->mirrorMode != 0) {
            cv::flip(source, destination, flipCodeOf(pFormat->mirrorMode));
        } else if (pFormat->openCvType == CV_16UC1) {
            source.convertTo(destination, CV_16U, kGain, beta);
        } else {
            cv::convertScaleAbs(source, destination, kGain, beta);
        }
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
    CRatioReporter reporter("The gain/offset/knee and mirror filters over OpenCV (goal: at most 1.0)", "case", "ours",
                            {{"opencv", "ours/OpenCV"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

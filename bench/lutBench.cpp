// The LUT filter, timed through DoExecute on an image it maps in place, beside cv::LUT on 8-bit images and
// cv::Mat::copyTo for 16-bit ones (OpenCV's LUT has no 16-bit tables), on full-HD and 12-megapixel images, on one
// thread and on all cores. Ends with ours over the peer per case, size and thread count; the goal is at most 1.0
// against cv::LUT and at most 2.0 against the copy.
#include "driverframework/CFltLUT.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CMemMGR.h"
#include "driverframework/CProcHead.h"
#include "driverframework/lutTables.h"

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
    static CBenchSetup instance("LUTBenchDevices", "LUT1", 1);
    return instance;
}

class CBenchLUT : public zv::CFltLUT
{
public:
    using CFltLUT::DoExecute;
};

struct CaseEntry
{
    const char* name;
    zv::TImageBufferPixelFormat format;
    int32_t mode;
    // 8-bit cases compare with cv::LUT, the others with a copy of the image.
    bool isLUTPeer;
};

const std::vector<CaseEntry>& cases()
{
    static const std::vector<CaseEntry> table = {
        {"Mono8Gamma", zv::ibpfMono8, zv::CFltLUT::lmGamma, true},
        {"Mono8Direct", zv::ibpfMono8, zv::CFltLUT::lmDirect, true},
        {"RGB888PackedGamma", zv::ibpfRGB888Packed, zv::CFltLUT::lmGamma, true},
        {"RGB888PackedDirect", zv::ibpfRGB888Packed, zv::CFltLUT::lmDirect, true},
        {"Mono16Gamma", zv::ibpfMono16, zv::CFltLUT::lmGamma, false},
        {"Mono16Direct", zv::ibpfMono16, zv::CFltLUT::lmDirect, false},
    };
    return table;
}

std::vector<int32_t> tableFor(const CaseEntry& entry, int n)
{
    const uint32_t bits = entry.format == zv::ibpfMono16 ? 16 : 8;
    zv::LUTMapping mapping;
    mapping.inputBits = bits;
    mapping.outputBits = bits;
    std::vector<int32_t> table;
    if (entry.mode == zv::CFltLUT::lmGamma) {
        zv::GammaParameters parameters;
        parameters.gamma = 1.8 + 0.1 * n;
        zv::CalculateGammaTable(table, mapping, parameters);
    } else {
        table.resize(mapping.GetTableSize());
        for (size_t v = 0; v < table.size(); ++v) {
            table[v] = static_cast<int32_t>(mapping.GetMaxOutput() - v);
        }
        table.push_back(static_cast<int32_t>(mapping.GetMaxOutput() + 1));
    }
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

void runFilter(benchmark::State& state, const CaseEntry* pCase, int width, int height, int threads)
{
    prepareThreads(threads);
    CBenchDriver& driver = setup().driver;
    zv::CProcHead& request = *driver.GetRequest(0);
    for (int n = 0; n < zv::CProcHead::kLUTCount; ++n) {
        request.GetLUTData().tables[n] = tableFor(*pCase, n);
    }
    CBenchLUT filter;
    filter.SetLUTMode(pCase->mode);
    zv::CImageLayout2D image(pCase->format);
    driver.InstallBuffer_Prologue(&image, pCase->format, width, height, false, 0, 0, 0, false, nullptr);
    fillNoise(image.GetBuffer()->GetBufferPointer(), image.GetImageSize());
    const auto once = [&] { benchmark::DoNotOptimize(filter.DoExecute(&driver, &request, &image)); };
    once();
    once();
    for (auto _ : state) {
        once();
        benchmark::ClobberMemory();
    }
    image.ReleaseBuffer();
}

void runPeer(benchmark::State& state, const CaseEntry* pCase, int width, int height, int threads)
{
    prepareThreads(threads);
    const bool isRGB = pCase->format == zv::ibpfRGB888Packed;
    const int type = pCase->format == zv::ibpfMono16 ? CV_16UC1 : (isRGB ? CV_8UC3 : CV_8UC1);
    cv::Mat source(height, width, type);
    fillNoise(source.data, source.total() * source.elemSize());
    cv::Mat destination(height, width, type);
    cv::Mat lut(1, 256, isRGB ? CV_8UC3 : CV_8UC1);
    for (int v = 0; v < 256; ++v) {
        for (int channel = 0; channel < lut.channels(); ++channel) {
            lut.data[v * lut.channels() + channel] =
                static_cast<uint8_t>(tableFor(*pCase, 3 - channel)[static_cast<size_t>(v)]);
        }
    }
    const auto once = [&] {
        if (pCase->isLUTPeer) {
            cv::LUT(source, lut, destination);
        } else {
            source.copyTo(destination);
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
    for (const CaseEntry& entry : cases()) {
        for (const Size size : sizes) {
            for (const int threads : {1, all}) {
                const std::string base = std::string(entry.name) + "/" + std::to_string(size.width) + "x" +
                                         std::to_string(size.height) + "/" + (threads == 1 ? "t1" : "all");
                benchmark::RegisterBenchmark((base + "/ours").c_str(), runFilter, &entry, size.width, size.height,
                                             threads)
                    ->UseRealTime()
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark((base + (entry.isLUTPeer ? "/lut" : "/copy")).c_str(), runPeer, &entry,
                                             size.width, size.height, threads)
                    ->UseRealTime()
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("The LUT filter over OpenCV (goal: at most 1.0 against cv::LUT, 2.0 against the copy)",
                            "case", "ours", {{"lut", "ours/cv::LUT"}, {"copy", "ours/copyTo"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// What the format conversion benchmarks share: their driver, the filter timed through DoExecute and the timed loop.
#pragma once

#include "driverframework/CFltFormatConvert.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CMemMGR.h"
#include "driverframework/CProcHead.h"

#include <benchmark/benchmark.h>
#include <omp.h>
#include <opencv2/core.hpp>

#include "benchDriverSetup.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace zvbench {

// A driver with requests; its installations keep their buffers after a release ("MaximizeSpeed"), so that every
// timed conversion reuses them.
class CFormatConvertBenchDriver : public CBenchDriverBase<CIdleBenchHead>
{
public:
    CFormatConvertBenchDriver(zv::DeviceBase& device, const ILogMsgWriter& logWriter)
        : CBenchDriverBase(device, logWriter)
    {
        m_imageProcessingOptimization = 0;
        // Cache-line aligned image data, as capture buffers are.
        SetIndexedValue(zv::CMemMGR::kAlignmentHeap, 64);
    }
};

using CFormatConvertBenchSetup = CBenchSetup<CFormatConvertBenchDriver>;

class CBenchFormatConvert : public zv::CFltFormatConvert
{
public:
    using CFltFormatConvert::CFltFormatConvert;
    using CFltFormatConvert::DoExecute;
};

// Our filter and OpenCV on the same number of threads.
inline void PrepareBenchThreads(int threads)
{
    omp_set_num_threads(threads);
    cv::setNumThreads(threads);
}

// How the input becomes the source again before every conversion: relabelled (a conversion in place changes only
// its format), or laid out anew (a conversion through the reused input also changes its layout).
enum class InputReset
{
    Relabel,
    Allocate
};

// Times the conversion of a noise image of source format into destination, through DoExecute on the driver's first
// request, after two untimed runs.
inline void RunFormatConvertFilter(benchmark::State& state, CFormatConvertBenchDriver& driver,
                                   zv::TImageBufferPixelFormat source, zv::TImageBufferPixelFormat destination,
                                   int width, int height, int threads, InputReset reset = InputReset::Relabel)
{
    PrepareBenchThreads(threads);
    zv::CProcHead& request = *driver.GetRequest(0);
    zv::CImageLayout2D i1;
    zv::CImageLayout2D i2;
    std::vector<zv::CImageLayout2D*> intermediates{&i1, &i2};
    CBenchFormatConvert filter(&intermediates);
    filter.SetOutputFormat(destination);
    zv::CImageLayout2D input(source);
    // Not auto-deleting: the release of the input after a separate conversion keeps the buffer.
    driver.InstallBuffer_Prologue(&input, source, width, height, false, 0, 0, 0, false, nullptr);
    std::vector<uint8_t> noise(input.GetImageSize());
    for (size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    }
    std::memcpy(input.GetBuffer()->GetBufferPointer(), noise.data(), noise.size());
    const auto once = [&] {
        if (reset == InputReset::Allocate) {
            input.Allocate(source, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        } else {
            input.SetPixelFormat(source);
            input.UpdateDefaultChannelLayout();
        }
        zv::CImageLayout2D* const pOutput = filter.DoExecute(&driver, &request, &input);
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
}

} // namespace zvbench

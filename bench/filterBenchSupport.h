// What the filter benchmarks share: a driver whose installations keep their buffers, filters with DoExecute public,
// and images filled with noise.
#pragma once

#include "driverframework/CBuffer.h"
#include "driverframework/CDriver.h"
#include "driverframework/CFltBase.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CMemMGR.h"
#include "driverframework/CProcHead.h"

#include <benchmark/benchmark.h>

#include "benchDriverSetup.h"
#include "benchRows.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zvbench {

// A driver with requests; its installations keep their buffers after a release ("MaximizeSpeed"), so that every
// timed run reuses them.
class CReusingBenchDriver : public CBenchDriverBase<CIdleBenchHead>
{
public:
    CReusingBenchDriver(zv::DeviceBase& device, const ILogMsgWriter& logWriter) : CBenchDriverBase(device, logWriter)
    {
        m_imageProcessingOptimization = 0;
        // Cache-line aligned image data, as capture buffers are.
        SetIndexedValue(zv::CMemMGR::kAlignmentHeap, 64);
    }
};

using CReusingBenchSetup = CBenchSetup<CReusingBenchDriver>;

// TFilter with its DoExecute callable by the benchmark.
template <typename TFilter> class CExposedFilter : public TFilter
{
public:
    using TFilter::DoExecute;
    using TFilter::TFilter;
};

// Installs a buffer of format and size into layout, filled with noise. Not auto-deleting and not locked: a filter's
// release of it keeps the buffer.
inline void InstallNoiseImage(zv::CDriver& driver, zv::CImageLayout2D& layout, zv::TImageBufferPixelFormat format,
                              int width, int height)
{
    driver.InstallBuffer_Prologue(&layout, format, width, height, false, 0, 0, 0, false, nullptr);
    FillNoise(layout.GetBuffer()->GetBufferPointer(), layout.GetImageSize());
}

// Times filter's Execute in place on a noise image of format installed through driver; an error unless it applied.
inline void TimeInPlaceExecute(benchmark::State& state, zv::CDriver& driver, zv::CFltBase& filter,
                               zv::TImageBufferPixelFormat format, int width, int height)
{
    zv::CImageLayout2D input(format);
    InstallNoiseImage(driver, input, format, width, height);
    int32_t result = 0;
    TimeRuns(state, 0, [&] { benchmark::DoNotOptimize(filter.Execute(&driver, nullptr, &input, result)); });
    if (result != zv::CProcHead::srApplied) {
        state.SkipWithError("the filter did not apply");
    }
    input.ReleaseBuffer();
}

// Heap memory that never deletes itself, each byte fill when allocated; a ring-pool block where asked.
class CVectorBuffer : public zv::CBuffer
{
public:
    explicit CVectorBuffer(bool isRingPoolBlock = false, uint8_t fill = 0)
        : CBuffer(64, 0), m_isRingPoolBlock(isRingPoolBlock), m_fill(fill)
    {
    }
    ~CVectorBuffer() override { FreeMemory(); }
    bool CanAutoDelete() const override { return false; }
    bool IsRingPoolBlock() const override { return m_isRingPoolBlock; }

protected:
    void* Allocate(uint64_t size, uint64_t& allocatedSize) override
    {
        m_bytes.assign(size, m_fill);
        allocatedSize = size;
        return m_bytes.data();
    }
    void Free() override { m_bytes.clear(); }

private:
    bool m_isRingPoolBlock;
    uint8_t m_fill;
    std::vector<uint8_t> m_bytes;
};

// Lays image out in a CVectorBuffer of its own, filled with noise.
inline void AllocateNoiseImage(zv::CImageLayout2D& image, zv::TImageBufferPixelFormat format, int width, int height)
{
    image.AttachBuffer(std::make_unique<CVectorBuffer>());
    image.Allocate(format, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    FillNoise(image.GetBuffer()->GetBufferPointer(), image.GetImageSize());
}

} // namespace zvbench

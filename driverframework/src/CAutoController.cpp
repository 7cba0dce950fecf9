#include "driverframework/CAutoController.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>

#include "driverframework/CImageLayout2D.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/mono12PackedPixels.h"
#include "falcrum/falcrum.h"

// The x86-64-v3 (AVX2) clone of the 12-bit row kernel is picked at load time where the processor has it; both
// clones compute the same integer sums.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define ZV_MEAN_KERNEL __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define ZV_MEAN_KERNEL
#endif

namespace zv {

namespace {

constexpr double kSampleTime = 0.05;
// Rows of fewer AOI pixels are summed on the calling thread: waking the team would cost more than it saves.
constexpr int64_t kParallelMinPixels = 64 * 1024;
// Pixel pairs per 32-bit partial sum: 65536 × 255 stays below 2^24.
constexpr int64_t kPairsPerPartialSum = 65536;

// Byte sums of the pixel pairs of a 12-bit packed run: byte 0, the low and high nibbles of byte 1, byte 2.
struct PairByteSums
{
    uint64_t byte0 = 0;
    uint64_t lowNibble1 = 0;
    uint64_t highNibble1 = 0;
    uint64_t byte2 = 0;
};

ZV_MEAN_KERNEL void sumPairBytes(const uint8_t* __restrict p, int64_t pairs, PairByteSums& sums)
{
    for (int64_t first = 0; first < pairs; first += kPairsPerPartialSum) {
        const int64_t last = std::min(pairs, first + kPairsPerPartialSum);
        uint32_t byte0 = 0;
        uint32_t lowNibble1 = 0;
        uint32_t highNibble1 = 0;
        uint32_t byte2 = 0;
        for (int64_t i = first; i < last; ++i) {
            const uint8_t* pair = p + 3 * i;
            byte0 += pair[0];
            lowNibble1 += pair[1] & 0x0Fu;
            highNibble1 += pair[1] >> 4;
            byte2 += pair[2];
        }
        sums.byte0 += byte0;
        sums.lowNibble1 += lowNibble1;
        sums.highNibble1 += highNibble1;
        sums.byte2 += byte2;
    }
}

// The sum of the pixels pixelIndex .. pixelIndex + count - 1 of a 12-bit packed image whose pixel 0 is at pData.
template <bool isV1> uint64_t sumMono12PackedRun(const uint8_t* pData, int64_t pixelIndex, int64_t count)
{
    const auto read = [](const uint8_t* pRow, int32_t index) {
        return isV1 ? ReadMono12Packed_V1Pixel(pRow, index) : ReadMono12Packed_V2Pixel(pRow, index);
    };
    // The pair holding the first pixel; pixel indexes relative to it stay small.
    const uint8_t* p = pData + (pixelIndex / 2) * 3;
    uint64_t total = 0;
    if ((pixelIndex & 1) != 0 && count > 0) {
        total += read(p, 1);
        p += 3;
        --count;
    }
    const int64_t pairs = count / 2;
    PairByteSums sums;
    sumPairBytes(p, pairs, sums);
    if (isV1) {
        total += sums.byte0 + (sums.lowNibble1 << 8) + sums.highNibble1 + (sums.byte2 << 4);
    } else {
        total += (sums.byte0 << 4) + sums.lowNibble1 + sums.highNibble1 + (sums.byte2 << 4);
    }
    if ((count & 1) != 0) {
        total += read(p + 3 * pairs, 0);
    }
    return total;
}

// The rows of these formats follow each other without gaps: pixel (x, y) has index y × imageWidth + x.
template <bool isV1>
double sumMono12PackedAoi(const uint8_t* pData, int64_t imageWidth, const CAutoController::Aoi& aoi)
{
    double total = 0.0;
    const bool isParallel = int64_t{aoi.width} * aoi.height >= kParallelMinPixels;
#pragma omp parallel for schedule(static) reduction(+ : total) if (isParallel)
    for (int32_t y = aoi.startY; y < aoi.startY + aoi.height; ++y) {
        total += static_cast<double>(sumMono12PackedRun<isV1>(pData, y * imageWidth + aoi.startX, aoi.width));
    }
    return total;
}

// One dimension of the AOI fit.
void fitSpan(int32_t& start, int32_t& size, uint32_t extent)
{
    const int32_t limit = static_cast<int32_t>(std::min<uint32_t>(extent, std::numeric_limits<int32_t>::max()));
    if (size > limit) {
        start = 0;
        size = limit;
    } else if (size < 1) {
        size = std::min(1, limit);
    }
    start = std::max(start, 0);
    if (int64_t{start} + size > limit) {
        start = limit - size;
    }
}

const uint8_t* pixelMemoryOf(const CImageLayout2D& layout)
{
    const CBuffer* pBuffer = layout.GetBuffer();
    if (pBuffer == nullptr || pBuffer->GetRawPointer() == nullptr) {
        return nullptr;
    }
    return pBuffer->GetBufferPointer();
}

} // namespace

CAutoController::CAutoController()
{
    SetSampleTime(kSampleTime);
}

void CAutoController::SetAoi(int32_t startX, int32_t startY, int32_t width, int32_t height)
{
    m_aoiStartX = startX;
    m_aoiStartY = startY;
    m_aoiWidth = width;
    m_aoiHeight = height;
}

void CAutoController::fitAoi(uint32_t width, uint32_t height)
{
    fitSpan(m_aoiStartX, m_aoiWidth, width);
    fitSpan(m_aoiStartY, m_aoiHeight, height);
}

double CAutoController::Calculate(CImageLayout2D* pLayout)
{
    m_pLayout = pLayout;
    if (pLayout == nullptr) {
        ThrowImageProcessingExceptionWithCode("Calculate", ippStsNullPtrErr, "no image layout");
    }
    fitAoi(pLayout->GetWidth(), pLayout->GetHeight());
    const TImageBufferPixelFormat format = pLayout->GetPixelFormat();
    const bool isMono12Packed = format == ibpfMono12Packed_V1 || format == ibpfMono12Packed_V2;
    const int bytesPerPixel = pLayout->GetBytesPerPixel();
    if (!isMono12Packed && bytesPerPixel != 1 && bytesPerPixel != 2) {
        return 1.0;
    }
    const double mean = measureMean(*pLayout);
    const double output = Step(mean);
    return GetSetpoint() / (GetSetpoint() - output);
}

double CAutoController::measureMean(const CImageLayout2D& layout) const
{
    const uint8_t* pData = pixelMemoryOf(layout);
    const TImageBufferPixelFormat format = layout.GetPixelFormat();
    const Aoi aoi = GetAoi();
    if (format == ibpfMono12Packed_V1 || format == ibpfMono12Packed_V2) {
        const bool isV1 = format == ibpfMono12Packed_V1;
        const char* pReader = isV1 ? "(ReadMono12Packed_V1Pixel)" : "(ReadMono12Packed_V2Pixel)";
        if (pData == nullptr) {
            ThrowImageProcessingExceptionWithCode("Calculate", ippStsNullPtrErr, pReader);
        }
        if (aoi.width < 1 || aoi.height < 1) {
            ThrowImageProcessingExceptionWithCode("Calculate", ippStsSizeErr, pReader);
        }
        const int64_t imageWidth = layout.GetWidth();
        const double total =
            isV1 ? sumMono12PackedAoi<true>(pData, imageWidth, aoi) : sumMono12PackedAoi<false>(pData, imageWidth, aoi);
        return total / static_cast<double>(int64_t{aoi.width} * aoi.height);
    }

    const int bytesPerPixel = layout.GetBytesPerPixel();
    const uint32_t linePitch = layout.GetLinePitch(0);
    const uint8_t* p = pData == nullptr ? nullptr
                                        : pData + static_cast<size_t>(bytesPerPixel) * aoi.startX +
                                              static_cast<size_t>(linePitch) * aoi.startY;
    // Pitches beyond int fail as a negative step in the primitive.
    const int step = static_cast<int>(linePitch);
    const IppiSize size{aoi.width, aoi.height};
    double mean = 0.0;
    if (bytesPerPixel == 2) {
        const IppStatus status = ippiMean_16u_C1R(reinterpret_cast<const Ipp16u*>(p), step, size, &mean);
        if (status != ippStsNoErr) {
            ThrowImageProcessingExceptionWithCode("Calculate", status, "(ippiMean_16u_C1R)");
        }
    } else {
        const IppStatus status = ippiMean_8u_C1R(p, step, size, &mean);
        if (status != ippStsNoErr) {
            ThrowImageProcessingExceptionWithCode("Calculate", status, "(ippiMean_8u_C1R)");
        }
    }
    return mean;
}

} // namespace zv

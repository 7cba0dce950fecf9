#include "driverframework/CAutoController.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <limits>

#include "driverframework/CImageLayout2D.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/mono12PackedPixels.h"
#include "falcrum/falcrum.h"

namespace zv {

namespace {

constexpr double kSampleTime = 0.05;
// AOIs of fewer pixels are summed on the calling thread: the mean is bound by memory bandwidth, one thread nearly
// saturates it, and waking a sleeping team (passive wait policy) costs more than it saves.
constexpr int64_t kParallelMinPixels = 4 * 1024 * 1024;
// Pixel pairs per 32-bit partial sum of the portable kernel: 65536 × 255 stays below 2^24.
constexpr int64_t kPairsPerPartialSum = 65536;

// Sums of the bytes of the pixel pairs of a 12-bit packed run, by position in the pair.
struct PairByteSums
{
    uint64_t byte0 = 0;
    uint64_t byte1 = 0;
    uint64_t byte2 = 0;
    uint64_t highNibble1 = 0;
};

// What byte 1 adds to the pixel sum. V1 holds the high bits of the even pixel in its low nibble (weight 256) and the
// low bits of the odd pixel in its high nibble (weight 1): 256·(byte1 - 16·high) + high. V2 counts both nibbles once:
// (byte1 - 16·high) + high. Never negative, since byte1 >= 16·high.
template <bool isV1> uint64_t middleByteSum(uint64_t byte1, uint64_t highNibble1)
{
    return isV1 ? (byte1 << 8) - 4095 * highNibble1 : byte1 - 15 * highNibble1;
}

// The pixel sum of the pairs: byte 0 weighs 1 (V1) or 16 (V2), byte 2 weighs 16.
template <bool isV1> uint64_t pixelSumOf(const PairByteSums& sums)
{
    return (isV1 ? sums.byte0 : sums.byte0 << 4) + (sums.byte2 << 4) +
           middleByteSum<isV1>(sums.byte1, sums.highNibble1);
}

void sumPairBytesPortable(const uint8_t* __restrict p, int64_t pairs, PairByteSums& sums)
{
    for (int64_t first = 0; first < pairs; first += kPairsPerPartialSum) {
        const int64_t last = std::min(pairs, first + kPairsPerPartialSum);
        uint32_t byte0 = 0;
        uint32_t byte1 = 0;
        uint32_t byte2 = 0;
        uint32_t highNibble1 = 0;
        for (int64_t i = first; i < last; ++i) {
            const uint8_t* pair = p + 3 * i;
            byte0 += pair[0];
            byte1 += pair[1];
            highNibble1 += pair[1] >> 4;
            byte2 += pair[2];
        }
        sums.byte0 += byte0;
        sums.byte1 += byte1;
        sums.byte2 += byte2;
        sums.highNibble1 += highNibble1;
    }
}

#if defined(__x86_64__)
// 32 pixel pairs (96 bytes, three vectors) per block. The AVX2 kernel sums byte0 + 16·byte2 (V1) or
// 16·(byte0 + byte2) (V2) with multiply-adds, byte 1 and its high nibbles with sums of absolute differences.
constexpr int64_t kPairsPerBlock = 32;
// Blocks per 32-bit partial sum: a lane gains at most 2 × 3 × 8160 per block.
constexpr int64_t kBlocksPerPartialSum = 4096;

// Weights of byte 0 and byte 2 in the three vectors of a block, and the mask of the byte-1 positions.
struct BlockWeights
{
    alignas(32) int8_t outer[3][32];
    alignas(32) uint8_t middle[3][32];
};

constexpr BlockWeights makeBlockWeights(int8_t byte0Weight, int8_t byte2Weight)
{
    BlockWeights weights{};
    for (int v = 0; v < 3; ++v) {
        for (int i = 0; i < 32; ++i) {
            const int position = (32 * v + i) % 3;
            weights.outer[v][i] = position == 0 ? byte0Weight : position == 2 ? byte2Weight : 0;
            weights.middle[v][i] = position == 1 ? 0xFF : 0;
        }
    }
    return weights;
}

constexpr BlockWeights kV1Weights = makeBlockWeights(1, 16);
constexpr BlockWeights kV2Weights = makeBlockWeights(16, 16);

// The pixel sum of whole blocks.
template <bool isV1> __attribute__((target("avx2"))) uint64_t sumPairBlocksAvx2(const uint8_t* p, int64_t blocks)
{
    const BlockWeights& weights = isV1 ? kV1Weights : kV2Weights;
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i lowNibbles = _mm256_set1_epi8(0x0F);
    const __m256i zero = _mm256_setzero_si256();
    __m256i outerWeights[3];
    __m256i middleMasks[3];
    for (int v = 0; v < 3; ++v) {
        outerWeights[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(weights.outer[v]));
        middleMasks[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(weights.middle[v]));
    }
    __m256i middle = zero;
    __m256i highNibbles = zero;
    uint64_t outerSum = 0;
    for (int64_t first = 0; first < blocks; first += kBlocksPerPartialSum) {
        const int64_t last = std::min(blocks, first + kBlocksPerPartialSum);
        __m256i outer = zero;
        for (int64_t b = first; b < last; ++b) {
            const uint8_t* pBlock = p + 96 * b;
            __m256i outer16 = zero;
            for (int v = 0; v < 3; ++v) {
                const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pBlock + 32 * v));
                outer16 = _mm256_add_epi16(outer16, _mm256_maddubs_epi16(bytes, outerWeights[v]));
                const __m256i middleBytes = _mm256_and_si256(bytes, middleMasks[v]);
                middle = _mm256_add_epi64(middle, _mm256_sad_epu8(middleBytes, zero));
                const __m256i high = _mm256_and_si256(_mm256_srli_epi16(middleBytes, 4), lowNibbles);
                highNibbles = _mm256_add_epi64(highNibbles, _mm256_sad_epu8(high, zero));
            }
            outer = _mm256_add_epi32(outer, _mm256_madd_epi16(outer16, ones));
        }
        alignas(32) uint32_t outerLanes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(outerLanes), outer);
        for (const uint32_t lane : outerLanes) {
            outerSum += lane;
        }
    }
    alignas(32) uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), middle);
    const uint64_t byte1 = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), highNibbles);
    const uint64_t highNibble1 = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    return outerSum + middleByteSum<isV1>(byte1, highNibble1);
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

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
    int64_t blockPairs = 0;
#if defined(__x86_64__)
    if (kHasAvx2) {
        const int64_t blocks = pairs / kPairsPerBlock;
        total += sumPairBlocksAvx2<isV1>(p, blocks);
        blockPairs = blocks * kPairsPerBlock;
    }
#endif
    PairByteSums sums;
    sumPairBytesPortable(p + 3 * blockPairs, pairs - blockPairs, sums);
    total += pixelSumOf<isV1>(sums);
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

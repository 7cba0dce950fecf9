/*
 * Corrects mono images in place by subtracting a 32-bit dark image or scaling with a 32-bit flat
 * field, and builds these correction images from calibration images. The base filter's DoExecute
 * picks by m_code between restarting the sums, adding an image and calling the derived filter's
 * Correct; AverageCorrectionLayout later turns the sums into averages and hands them to the
 * driver's device storage. Correct mostly works from a table derived once per correction image,
 * which row kernels apply to rows that may run in parallel. Code that changes the correction image
 * drops the tables first and relies on the optional shared lock against concurrent use.
 */
#include "driverframework/CFltPixelCorrection.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CDriver.h"
#include "driverframework/CFltFormatConvert.h"
#include "driverframework/DeviceDataBlock.h"
#include "driverframework/correctionImageRecord.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/parallelLoops.h"
#include "imageSamples.h"
#include "kernelLevel.h"

namespace zv {

namespace {

// Below this many pixels the rows run on the calling thread.
constexpr int64_t kCorrectionParallelMinPixels = 32768;

// Memory of correction and record images made without a driver.
class CHeapCorrectionBuffer : public CBuffer
{
public:
    CHeapCorrectionBuffer() : CBuffer(0, 0) {}
    // FreeMemory has to be called here, while the Free override can still be reached: in the base
    // class destructor, virtual calls no longer arrive at this class.
    ~CHeapCorrectionBuffer() override { FreeMemory(); }
    bool CanAutoDelete() const override { return false; }
    bool IsRingPoolBlock() const override { return false; }

protected:
    // Hands out zeroed bytes. A further call may move the vector's storage, so a pointer from an
    // earlier Allocate must not be used after it.
    void* Allocate(uint64_t size, uint64_t& allocatedSize) override
    {
        m_bytes.assign(static_cast<size_t>(size), 0);
        allocatedSize = size;
        return m_bytes.data();
    }
    void Free() override { m_bytes.clear(); }

private:
    std::vector<uint8_t> m_bytes;
};

bool isSameSize(const CImageLayout2D& a, const CImageLayout2D& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight();
}

// Throws when the image's first channel has no data, so the row loops, which do not test their
// pointers, are not entered with null.
void requireData(const char* pFunction, const CImageLayout2D& layout)
{
    if (!firstChannelOf(layout)) {
        ThrowImageProcessingException(pFunction, "Either source or destination pointer is null");
    }
}

// A rectangle clamped into a width x height image: [x0, x1) x [y0, y1).
struct Region
{
    uint32_t x0;
    uint32_t y0;
    uint32_t x1;
    uint32_t y1;
};

// Works in 64 bits, so x + w cannot overflow for 32-bit arguments. A negative w or h counts as 0,
// and a rectangle outside the image becomes empty. Example: x = -10, w = 30, width = 100 gives x0
// = 0 and x1 = 20, so the part left of the image is cut off and not shifted inwards.
Region clampRegion(int64_t x, int64_t y, int64_t w, int64_t h, uint32_t width, uint32_t height)
{
    const auto clampTo = [](int64_t value, int64_t limit) {
        return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, limit));
    };
    const uint32_t x0 = clampTo(x, width);
    const uint32_t y0 = clampTo(y, height);
    return {x0, y0, std::max(x0, clampTo(x + std::max<int64_t>(w, 0), width)),
            std::max(y0, clampTo(y + std::max<int64_t>(h, 0), height))};
}

Region fullRegion(const CImageLayout2D& image)
{
    return {0, 0, image.GetWidth(), image.GetHeight()};
}

// Adds the region's pixels to the 32-bit sums at the same coordinates. Both images must have data
// and the same size, which DoExecute checks beforehand. Each iteration writes just its own row, so
// the rows need no locking between them. A sum wraps beyond 32 bits: at a constant pixel value of
// 65535 it is full after 65537 images.
template <typename TPixel> void accumulateRows(const CImageLayout2D& image, CImageLayout2D& sums, const Region& region)
{
    const uint8_t* const pImage = firstChannelOf(image);
    uint8_t* const pSums = firstChannelOf(sums);
    const int64_t imagePitch = image.GetLinePitch(0);
    const int64_t sumsPitch = sums.GetLinePitch(0);
    const auto y0 = static_cast<int64_t>(region.y0);
    const auto y1 = static_cast<int64_t>(region.y1);
    const int64_t pixels = (y1 - y0) * (int64_t{region.x1} - region.x0);
    ForEachParallelIteration(y1 - y0, pixels >= kCorrectionParallelMinPixels, [&](int64_t row) {
        const uint8_t* const pIn = pImage + (y0 + row) * imagePitch;
        uint8_t* const pSum = pSums + (y0 + row) * sumsPitch;
        for (uint32_t x = region.x0; x < region.x1; ++x) {
            storeSample<uint32_t>(pSum, x, loadSample<uint32_t>(pSum, x) + loadSample<TPixel>(pIn, x));
        }
    });
}

// Subtracts without a table, for images whose maximum the 8-bit tables do not cover. D is read as
// signed, so a negative D brightens the pixel. Example with maximum 127: pixel 10 and D = 30 gives
// 0, pixel 120 and D = -20 gives 127.
template <typename TPixel> void subtractRows(CImageLayout2D& image, const CImageLayout2D& correction)
{
    uint8_t* const pImage = firstChannelOf(image);
    const uint8_t* const pCorrection = firstChannelOf(correction);
    const int64_t imagePitch = image.GetLinePitch(0);
    const int64_t correctionPitch = correction.GetLinePitch(0);
    const int64_t width = image.GetWidth();
    const int64_t height = image.GetHeight();
    const auto maximum = static_cast<int32_t>(image.GetMaxChannelValue());
    ForEachParallelIteration(height, width * height >= kCorrectionParallelMinPixels, [&](int64_t y) {
        uint8_t* const pRow = pImage + y * imagePitch;
        const uint8_t* const pD = pCorrection + y * correctionPitch;
        for (int64_t x = 0; x < width; ++x) {
            // Limiting D to +-2^16 keeps the difference in 32 bits without changing the clamped result.
            const int32_t d = std::min(std::max(loadSample<int32_t>(pD, x), -0x10000), 0x10000);
            const int32_t value = static_cast<int32_t>(loadSample<TPixel>(pRow, x)) - d;
            storeSample<TPixel>(pRow, x, static_cast<TPixel>(std::min(std::max(value, 0), maximum)));
        }
    });
}

template <typename TPixel>
void scaleRows(CImageLayout2D& image, const CImageLayout2D& correction, const Region& region, uint32_t smallest,
               bool isReverseX, bool isReverseY)
{
    uint8_t* const pImage = firstChannelOf(image);
    const uint8_t* const pCorrection = firstChannelOf(correction);
    const int64_t imagePitch = image.GetLinePitch(0);
    const int64_t correctionPitch = correction.GetLinePitch(0);
    const int64_t width = image.GetWidth();
    const int64_t height = image.GetHeight();
    const uint64_t maximum = image.GetMaxChannelValue();
    const auto y0 = static_cast<int64_t>(region.y0);
    const auto y1 = static_cast<int64_t>(region.y1);
    const uint64_t scaledSmallest = uint64_t{smallest} << 16;
    const int64_t pixels = (y1 - y0) * (int64_t{region.x1} - region.x0);
    ForEachParallelIteration(y1 - y0, pixels >= kCorrectionParallelMinPixels, [&](int64_t row) {
        const int64_t y = y0 + row;
        uint8_t* const pRow = pImage + y * imagePitch;
        // The region counts in image coordinates; mirroring changes just the place the factor is
        // read from. With height 480 and isReverseY, image row 0 takes its factors from row 479.
        const int64_t cy = isReverseY ? height - 1 - y : y;
        const uint8_t* const pF = pCorrection + cy * correctionPitch;
        for (int64_t x = region.x0; x < region.x1; ++x) {
            const uint32_t factor = loadSample<uint32_t>(pF, isReverseX ? width - 1 - x : x);
            // A factor of 0 means no calibration value for this pixel, as outside a calibration
            // AOI. Skipping it keeps the pixel and avoids a division by zero.
            if (factor == 0) {
                continue;
            }
            // Adding half the factor rounds the quotient to the nearest value. The shifted
            // numerator needs more than 32 bits as soon as smallest reaches 65536, hence the
            // 64-bit arithmetic.
            const uint64_t q = (scaledSmallest + factor / 2) / factor;
            const uint64_t value = loadSample<TPixel>(pRow, x);
            storeSample<TPixel>(pRow, x, static_cast<TPixel>(std::min<uint64_t>((value * q + 0x8000) >> 16, maximum)));
        }
    });
}

// ---- tables of the correction image ----
//
// The corrections of Mono8 images and the flat field of every depth work from values derived once per correction
// image (CCorrectionTables), one per image pixel in image order, that give the same bytes as the formulas above.

enum TTableKind : int32_t
{
    // Flat field, 8-bit pixels of at most 255: q clamped to 2^24 - 1, F = 0 as q = 2^16 (v stays v).
    tkScale8 = 1,
    // Flat field, 16-bit pixels: q clamped to kMostScale, F = 0 as kKeepPixel.
    tkScale16 = 2,
    // Dark current, 8-bit pixels of at most 255, no D below 0: min(D, 255).
    tkSubtractUnsigned8 = 3,
    // Dark current, 8-bit pixels of at most 255: D clamped to +-255.
    tkSubtractSigned8 = 4,
    // Dark current, 2-byte pixels, no D below 0: min(D, 65535).
    tkSubtractUnsigned16 = 5,
    // Dark current, 2-byte pixels: D clamped to +-65535.
    tkSubtractSigned16 = 6
};

// Marks 16-bit pixels that must stay untouched. A scale of 2^16 would not do here: the kernel
// still limits its result to the maximum, so a stored value of 5000 in a 12-bit image would drop
// to 4095, whereas scaleRows leaves it at 5000.
constexpr uint32_t kKeepPixel = 0xFFFFFFFF;
// The largest real scale, one below kKeepPixel, so that no computed quotient can be taken for the
// marker.
constexpr uint32_t kMostScale = 0xFFFFFFFE;

// Where v * q + 2^15 reaches (maximum + 1) * 2^16 for v = 1 every v of at least 1 saturates: a larger q gives the same
// result.
uint32_t scaleLimit(uint64_t maximum)
{
    // For maximum = 255 this is 0xFFFFFF: v = 1 gives (16777215 + 32768) >> 16 = 256, which is
    // limited to 255. For maximum = 65535 the formula itself would give 0xFFFFFFFF, the value of
    // kKeepPixel, so kMostScale takes over.
    return static_cast<uint32_t>(std::min<uint64_t>(((maximum + 1) << 16) - 1, kMostScale));
}

using ScaleRow8 = void (*)(uint8_t* pRow, const uint32_t* pScales, int64_t count);
// Rows of 2-byte pixels, which may start at any byte; results limited to maximum, pixels of kKeepPixel unchanged.
using ScaleRow16 = void (*)(uint8_t* pRow, const uint32_t* pScales, int64_t count, uint32_t maximum);
using SubtractRowUnsigned8 = void (*)(uint8_t* pRow, const uint8_t* pValues, int64_t count);
using SubtractRowSigned8 = void (*)(uint8_t* pRow, const int16_t* pValues, int64_t count);
// Rows of 2-byte pixels, which may start at any byte; results limited to maximum.
using SubtractRowUnsigned16 = void (*)(uint8_t* pRow, const uint16_t* pValues, int64_t count, uint16_t maximum);
using SubtractRowSigned16 = void (*)(uint8_t* pRow, const int32_t* pValues, int64_t count, int32_t maximum);

// Handles the pixels from x to count: the whole row when called with x = 0 by the portable kernel,
// or the rest after a vector loop. 32 bits are enough because the table keeps scales to at most
// 0xFFFFFF: 255 * 16777215 + 32768 = 4278222593, still below 2^32. A larger scale would wrap.
inline __attribute__((always_inline)) void scaleRow8Tail(uint8_t* pRow, const uint32_t* pScales, int64_t x,
                                                         int64_t count)
{
    for (; x < count; ++x) {
        const uint32_t value = (uint32_t{pRow[x]} * pScales[x] + 0x8000u) >> 16;
        pRow[x] = static_cast<uint8_t>(std::min(value, 255u));
    }
}

// Compares before subtracting, so a pixel below its dark value becomes 0: 5 - 9 gives 0, 9 - 5
// gives 4. The table values already lie in 0 .. 255.
inline __attribute__((always_inline)) void subtractRowUnsigned8Tail(uint8_t* pRow, const uint8_t* pValues, int64_t x,
                                                                    int64_t count)
{
    for (; x < count; ++x) {
        pRow[x] = static_cast<uint8_t>(pRow[x] > pValues[x] ? pRow[x] - pValues[x] : 0);
    }
}

// Needs both limits, since a negative table value raises the pixel: 250 - (-20) = 270 becomes 255.
inline __attribute__((always_inline)) void subtractRowSigned8Tail(uint8_t* pRow, const int16_t* pValues, int64_t x,
                                                                  int64_t count)
{
    for (; x < count; ++x) {
        const int value = int{pRow[x]} - pValues[x];
        pRow[x] = static_cast<uint8_t>(std::min(std::max(value, 0), 255));
    }
}

// Subtracts down to 0 first and applies the maximum afterwards, the same order as in the AVX2
// kernel. A stored value above the maximum is limited even where D is 0: with maximum 4095, 5000 -
// 0 becomes 4095.
inline __attribute__((always_inline)) void subtractRowUnsigned16Tail(uint8_t* pRow, const uint16_t* pValues, int64_t x,
                                                                     int64_t count, uint16_t maximum)
{
    for (; x < count; ++x) {
        const uint16_t value = loadSample<uint16_t>(pRow, x);
        const auto difference = static_cast<uint16_t>(value > pValues[x] ? value - pValues[x] : 0);
        storeSample<uint16_t>(pRow, x, std::min(difference, maximum));
    }
}

// With D limited to +-65535 the difference lies in -65535 .. 131070, so it has to be formed in 32
// bits and limited before it is stored as 16 bits.
inline __attribute__((always_inline)) void subtractRowSigned16Tail(uint8_t* pRow, const int32_t* pValues, int64_t x,
                                                                   int64_t count, int32_t maximum)
{
    for (; x < count; ++x) {
        const int32_t value = int32_t{loadSample<uint16_t>(pRow, x)} - pValues[x];
        storeSample<uint16_t>(pRow, x, static_cast<uint16_t>(std::min(std::max(value, 0), maximum)));
    }
}

// Takes the product in 64 bits, since a 16-bit pixel times a 32-bit scale needs up to 48. Example:
// pixel 1000 with q = 32768 gives 500.
inline __attribute__((always_inline)) void scaleRow16Tail(uint8_t* pRow, const uint32_t* pScales, int64_t x,
                                                          int64_t count, uint32_t maximum)
{
    for (; x < count; ++x) {
        const uint32_t q = pScales[x];
        // The marker must be tested before the multiplication; used as a scale it would saturate
        // every pixel except 0.
        if (q == kKeepPixel) {
            continue;
        }
        const uint64_t value = loadSample<uint16_t>(pRow, x);
        storeSample<uint16_t>(pRow, x, static_cast<uint16_t>(std::min<uint64_t>((value * q + 0x8000) >> 16, maximum)));
    }
}

void scaleRow16Portable(uint8_t* pRow, const uint32_t* pScales, int64_t count, uint32_t maximum)
{
    scaleRow16Tail(pRow, pScales, 0, count, maximum);
}

void subtractRowUnsigned16Portable(uint8_t* pRow, const uint16_t* pValues, int64_t count, uint16_t maximum)
{
    subtractRowUnsigned16Tail(pRow, pValues, 0, count, maximum);
}

void subtractRowSigned16Portable(uint8_t* pRow, const int32_t* pValues, int64_t count, int32_t maximum)
{
    subtractRowSigned16Tail(pRow, pValues, 0, count, maximum);
}

void scaleRow8Portable(uint8_t* pRow, const uint32_t* pScales, int64_t count)
{
    scaleRow8Tail(pRow, pScales, 0, count);
}

void subtractRowUnsigned8Portable(uint8_t* pRow, const uint8_t* pValues, int64_t count)
{
    subtractRowUnsigned8Tail(pRow, pValues, 0, count);
}

void subtractRowSigned8Portable(uint8_t* pRow, const int16_t* pValues, int64_t count)
{
    subtractRowSigned8Tail(pRow, pValues, 0, count);
}

#if defined(__x86_64__)
// Scales 16 pixels a step and leaves the remaining ones to the tail: for a count of 37 the loop
// ends at x = 32 and the tail does 5. The low 32 bits of the product are exact under the same
// scale limit as in the tail.
ZV_TARGET_AVX2 void scaleRow8AVX2(uint8_t* pRow, const uint32_t* pScales, int64_t count)
{
    const __m256i half = _mm256_set1_epi32(0x8000);
    const __m256i most = _mm256_set1_epi32(255);
    int64_t x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow + x));
        const __m256i low = _mm256_cvtepu8_epi32(pixels);
        const __m256i high = _mm256_cvtepu8_epi32(_mm_srli_si128(pixels, 8));
        const __m256i q0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pScales + x));
        const __m256i q1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pScales + x + 8));
        // The limit to 255 must come before the packs: the last pack reads its 16-bit words as
        // signed, so a word of 0x8000 or more would turn into 0 and not 255.
        const __m256i r0 =
            _mm256_min_epu32(_mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(low, q0), half), 16), most);
        const __m256i r1 =
            _mm256_min_epu32(_mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(high, q1), half), 16), most);
        // The 256-bit pack works within each 128-bit half and yields pixels 0-3, 8-11, 4-7, 12-15.
        // The permutation 0xD8 swaps the two middle groups back into image order.
        const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(r0, r1), 0xD8);
        const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pRow + x), bytes);
    }
    scaleRow8Tail(pRow, pScales, x, count);
}

// Eight pixels a step: v * q + 2^15 in 64 bits (below 2^48), shifted by 16 it fits 32 bits.
ZV_TARGET_AVX2 void scaleRow16AVX2(uint8_t* pRow, const uint32_t* pScales, int64_t count, uint32_t maximum)
{
    const __m256i half = _mm256_set1_epi64x(0x8000);
    const __m256i most = _mm256_set1_epi32(static_cast<int32_t>(maximum));
    const __m256i keep = _mm256_set1_epi32(-1);
    int64_t x = 0;
    for (; x + 8 <= count; x += 8) {
        __m128i* const pPixels = reinterpret_cast<__m128i*>(pRow + 2 * x);
        const __m256i values = _mm256_cvtepu16_epi32(_mm_loadu_si128(pPixels));
        const __m256i scales = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pScales + x));
        // _mm256_mul_epu32 multiplies just the even 32-bit lanes into 64-bit products. The odd
        // lanes are therefore shifted down and multiplied separately, then moved back to their
        // places by the blend below.
        const __m256i even = _mm256_srli_epi64(_mm256_add_epi64(_mm256_mul_epu32(values, scales), half), 16);
        const __m256i odd = _mm256_srli_epi64(
            _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(values, 32), _mm256_srli_epi64(scales, 32)), half), 16);
        const __m256i scaled = _mm256_min_epu32(_mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA), most);
        // Lanes with the kKeepPixel marker take back the original value after the limit to the
        // maximum, so they stay unchanged even when they lie above it.
        const __m256i result = _mm256_blendv_epi8(scaled, values, _mm256_cmpeq_epi32(scales, keep));
        // Packing the result with itself leaves pixels 0-3 in the first 64-bit group and 4-7 in
        // the third. Control 0x08 brings these two together in the low 128 bits, the half that is
        // stored.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(result, result), 0x08);
        _mm_storeu_si128(pPixels, _mm256_castsi256_si128(packed));
    }
    scaleRow16Tail(pRow, pScales, x, count, maximum);
}

ZV_TARGET_AVX2 void subtractRowUnsigned8AVX2(uint8_t* pRow, const uint8_t* pValues, int64_t count)
{
    int64_t x = 0;
    for (; x + 32 <= count; x += 32) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pRow + x));
        const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pValues + x));
        // The subtraction saturates at 0 by itself, which is why this table form needs neither
        // widening nor a separate limit and does 32 pixels a step.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pRow + x), _mm256_subs_epu8(pixels, values));
    }
    subtractRowUnsigned8Tail(pRow, pValues, x, count);
}

ZV_TARGET_AVX2 void subtractRowSigned8AVX2(uint8_t* pRow, const int16_t* pValues, int64_t count)
{
    int64_t x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m256i pixels = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow + x)));
        const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pValues + x));
        // The difference lies in -255 .. 510: the pack saturates it into 0 .. 255.
        const __m256i difference = _mm256_sub_epi16(pixels, values);
        const __m128i bytes =
            _mm_packus_epi16(_mm256_castsi256_si128(difference), _mm256_extracti128_si256(difference, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pRow + x), bytes);
    }
    subtractRowSigned8Tail(pRow, pValues, x, count);
}

ZV_TARGET_AVX2 void subtractRowUnsigned16AVX2(uint8_t* pRow, const uint16_t* pValues, int64_t count, uint16_t maximum)
{
    // The cast merely carries the bits: 65535 becomes -1, and _mm256_min_epu16 reads it as 65535
    // again.
    const __m256i most = _mm256_set1_epi16(static_cast<int16_t>(maximum));
    int64_t x = 0;
    for (; x + 16 <= count; x += 16) {
        __m256i* const pPixels = reinterpret_cast<__m256i*>(pRow + 2 * x);
        const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pValues + x));
        _mm256_storeu_si256(pPixels, _mm256_min_epu16(_mm256_subs_epu16(_mm256_loadu_si256(pPixels), values), most));
    }
    subtractRowUnsigned16Tail(pRow, pValues, x, count, maximum);
}

ZV_TARGET_AVX2 void subtractRowSigned16AVX2(uint8_t* pRow, const int32_t* pValues, int64_t count, int32_t maximum)
{
    const __m256i most = _mm256_set1_epi32(maximum);
    const __m256i zero = _mm256_setzero_si256();
    int64_t x = 0;
    for (; x + 16 <= count; x += 16) {
        __m256i* const pPixels = reinterpret_cast<__m256i*>(pRow + 2 * x);
        const __m256i pixels = _mm256_loadu_si256(pPixels);
        // Zero extension to 32 bits leaves room for the whole range of the signed difference;
        // 16-bit lanes could not hold a value such as 65535 + 65535.
        const __m256i low = _mm256_sub_epi32(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(pixels)),
                                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pValues + x)));
        const __m256i high = _mm256_sub_epi32(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(pixels, 1)),
                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pValues + x + 8)));
        // Limited to 0 .. maximum first: the pack saturates at 65535 only.
        const __m256i packed = _mm256_packus_epi32(_mm256_min_epi32(_mm256_max_epi32(low, zero), most),
                                                   _mm256_min_epi32(_mm256_max_epi32(high, zero), most));
        // Puts the groups of four pixels back in order, as the pack interleaves the halves of low
        // and high.
        _mm256_storeu_si256(pPixels, _mm256_permute4x64_epi64(packed, 0xD8));
    }
    subtractRowSigned16Tail(pRow, pValues, x, count, maximum);
}
#endif

// The row kernels of the processor, chosen once.
struct RowKernels
{
    ScaleRow8 scale8;
    ScaleRow16 scale16;
    SubtractRowUnsigned8 subtractUnsigned8;
    SubtractRowSigned8 subtractSigned8;
    SubtractRowUnsigned16 subtractUnsigned16;
    SubtractRowSigned16 subtractSigned16;
};

// The choice is made at the first call and kept. C++ runs the initialiser of a local static once
// even if several threads arrive together. All choices must give the same bytes for the same
// table, so a change to one kernel has to be made in its portable and its AVX2 form.
const RowKernels& rowKernels()
{
#if defined(__x86_64__)
    static const RowKernels kernels{
        PickKernel<ScaleRow8>(scaleRow8Portable, scaleRow8AVX2, scaleRow8AVX2),
        PickKernel<ScaleRow16>(scaleRow16Portable, scaleRow16AVX2, scaleRow16AVX2),
        PickKernel<SubtractRowUnsigned8>(subtractRowUnsigned8Portable, subtractRowUnsigned8AVX2,
                                         subtractRowUnsigned8AVX2),
        PickKernel<SubtractRowSigned8>(subtractRowSigned8Portable, subtractRowSigned8AVX2, subtractRowSigned8AVX2),
        PickKernel<SubtractRowUnsigned16>(subtractRowUnsigned16Portable, subtractRowUnsigned16AVX2,
                                          subtractRowUnsigned16AVX2),
        PickKernel<SubtractRowSigned16>(subtractRowSigned16Portable, subtractRowSigned16AVX2, subtractRowSigned16AVX2)};
#else
    static const RowKernels kernels{scaleRow8Portable,
                                    scaleRow16Portable,
                                    subtractRowUnsigned8Portable,
                                    subtractRowSigned8Portable,
                                    subtractRowUnsigned16Portable,
                                    subtractRowSigned16Portable};
#endif
    return kernels;
}

// What a table depends on besides the correction image's content.
std::array<uint64_t, 8> tableKey(const CImageLayout2D& correction, int32_t kind, uint64_t maximum, uint32_t smallest,
                                 bool isReverseX, bool isReverseY)
{
    // The key holds the address and shape of the correction image but nothing of its content. New
    // values written into the same buffer give an equal key, so whoever writes them has to call
    // InvalidateTables. The last entry packs the mirror flags: 1 for X, 2 for Y, 3 for both.
    return {reinterpret_cast<uintptr_t>(firstChannelOf(correction)),
            correction.GetWidth(),
            correction.GetHeight(),
            correction.GetLinePitch(0),
            static_cast<uint64_t>(kind),
            maximum,
            smallest,
            uint64_t{isReverseX} | uint64_t{isReverseY} << 1};
}

size_t pixelCountOf(const CImageLayout2D& correction)
{
    return size_t{correction.GetWidth()} * size_t{correction.GetHeight()};
}

// Works out the scale of every pixel ahead of time, so that the kernels need no division.
// Mirroring is resolved here: with width 4 and isReverseX, entry 0 comes from column 3, and the
// kernels can walk table and image forwards together. limit caps the scale, and keep stands in for
// a factor of 0.
void makeScaleTable(CCorrectionTables::Table& table, const CImageLayout2D& correction, uint32_t smallest,
                    uint32_t limit, uint32_t keep, bool isReverseX, bool isReverseY)
{
    const int64_t width = correction.GetWidth();
    const int64_t height = correction.GetHeight();
    const uint64_t scaledSmallest = uint64_t{smallest} << 16;
    // Sized before the parallel loop, because the rows write through pointers into this storage
    // and it must not move meanwhile.
    table.words.resize(pixelCountOf(correction));
    const uint8_t* const pData = firstChannelOf(correction);
    const int64_t pitch = correction.GetLinePitch(0);
    ForEachParallelRow(static_cast<int32_t>(width), static_cast<int32_t>(height), [&](int32_t y) {
        const uint8_t* const pF = pData + (isReverseY ? height - 1 - y : y) * pitch;
        // The table has no padding: row y starts at y * width, whatever line pitch the correction
        // image has.
        uint32_t* const pOut = table.words.data() + y * width;
        for (int64_t x = 0; x < width; ++x) {
            const uint32_t factor = loadSample<uint32_t>(pF, isReverseX ? width - 1 - x : x);
            pOut[x] = factor == 0
                          ? keep
                          : static_cast<uint32_t>(std::min<uint64_t>((scaledSmallest + factor / 2) / factor, limit));
        }
    });
}

// The flat field of the region from a table of the image's size.
void scaleWithTable(CImageLayout2D& image, const std::shared_ptr<const CCorrectionTables::Table>& pTable,
                    const Region& region)
{
    uint8_t* const pImage = firstChannelOf(image);
    const int64_t imagePitch = image.GetLinePitch(0);
    const int64_t width = image.GetWidth();
    const uint64_t maximum = image.GetMaxChannelValue();
    const auto y0 = static_cast<int64_t>(region.y0);
    const auto x0 = static_cast<int64_t>(region.x0);
    const int64_t columns = int64_t{region.x1} - region.x0;
    const int64_t rows = int64_t{region.y1} - region.y0;
    // The AOI decides, not the image: a small region of a large image stays on the calling thread.
    const bool isParallel = rows * columns >= kCorrectionParallelMinPixels;
    if (pTable->kind == tkScale8) {
        const ScaleRow8 scaleRow = rowKernels().scale8;
        ForEachParallelIteration(rows, isParallel, [&](int64_t row) {
            const int64_t y = y0 + row;
            // The image is addressed by its line pitch in bytes, the table by the width in
            // entries. This requires an image as wide as the correction image the table was made
            // from.
            scaleRow(pImage + y * imagePitch + x0, pTable->words.data() + y * width + x0, columns);
        });
        return;
    }
    const ScaleRow16 scaleRow = rowKernels().scale16;
    const auto most = static_cast<uint32_t>(std::min<uint64_t>(maximum, 0xFFFF));
    ForEachParallelIteration(rows, isParallel, [&](int64_t row) {
        const int64_t y = y0 + row;
        // Pixels take 2 bytes here, so the image offset is 2 * x0, while the table offset stays x0
        // entries.
        scaleRow(pImage + y * imagePitch + 2 * x0, pTable->words.data() + y * width + x0, columns, most);
    });
}

} // namespace

// ---- CFltPixelCorrectionBase ----

CFltPixelCorrectionBase::CFltPixelCorrectionBase(std::string name, CImageLayout2D* pCorrectionImage,
                                                 std::shared_mutex* pLock)
    : CFltPixelProcessingBase(std::move(name), false), m_pCorrectionImage(pCorrectionImage), m_pLock(pLock)
{
    // The correction image is mandatory and the lock is not: with a null pLock the methods take no
    // lock. The filter keeps both as bare pointers, so they must outlive it.
    if (!pCorrectionImage) {
        throw EInternalError("CFltPixelCorrectionBase: the filter needs a correction image");
    }
    // The pixel loops know samples of 1 and 2 bytes only. A format of another size would also need
    // its own branch in Accumulate and Correct.
    for (const TImageBufferPixelFormat format : {ibpfMono8, ibpfMono10, ibpfMono12, ibpfMono14, ibpfMono16}) {
        AddSupportedInputFormat(format);
    }
}

// Reports an image as unsuitable when the correction image has another size or no data. The answer
// holds only while the lock is held, so DoExecute tests the same condition again under its own
// lock.
bool CFltPixelCorrectionBase::IsNotApplicable(const CProcHead* /*pRequest*/, const CImageLayout2D& input) const
{
    // Depends on the numeric order of the codes. For a code outside this range the state of the
    // correction image does not matter, and the answer is false without taking the lock.
    if (m_code < pccCorrect || m_code > pccLastCalibrationImage) {
        return false;
    }
    // A default-constructed lock owns nothing, so the same code serves filters with and without a
    // mutex.
    std::shared_lock<std::shared_mutex> lock;
    if (m_pLock) {
        lock = std::shared_lock<std::shared_mutex>(*m_pLock);
    }
    return !isSameSize(input, *m_pCorrectionImage) || !firstChannelOf(*m_pCorrectionImage);
}

// Gives the correction image the size of layout and, with reset, zeroes it and moves m_code on. It
// takes the lock exclusively because the buffer may be replaced. The caller must not hold the lock
// already, as std::shared_mutex cannot be locked twice by one thread.
void CFltPixelCorrectionBase::AllocateCorrectionImage(const CImageLayout2D& layout, CDriver* pDriver, bool reset)
{
    std::unique_lock<std::shared_mutex> lock;
    if (m_pLock) {
        lock = std::unique_lock<std::shared_mutex>(*m_pLock);
    }
    InvalidateTables();
    CImageLayout2D& correction = *m_pCorrectionImage;
    // Heap memory is attached only if there is neither a buffer nor a driver. A buffer that is
    // already attached is kept and merely allocated anew; otherwise the driver installs one.
    if (!correction.GetBuffer() && !pDriver) {
        correction.AttachBuffer(std::make_unique<CHeapCorrectionBuffer>());
    }
    if (correction.GetBuffer()) {
        correction.Allocate(ibpfMono32, layout.GetWidth(), layout.GetHeight());
    } else {
        pDriver->InstallBuffer_Prologue(&correction, ibpfMono32, static_cast<int32_t>(layout.GetWidth()),
                                        static_cast<int32_t>(layout.GetHeight()), true, 0, 0, 0, true, nullptr);
    }
    // AverageCorrectionLayout later copies these attributes from the correction image into the
    // stored record.
    correction.SetAttributes(layout.GetAttributes());
    if (reset) {
        // The sums must start at 0, since Accumulate adds to whatever the buffer holds.
        if (uint8_t* const pData = firstChannelOf(correction)) {
            std::fill_n(pData, correction.GetImageSize(), uint8_t{0});
        }
        // A single calibration image is the first and the last at once, so its code becomes
        // pccLastCalibrationImage. Any other code ends as pccOff, and DoExecute adds further
        // images only once m_code has been set to an accumulating code again.
        m_code = m_code == pccSingleCalibrationImage ? pccLastCalibrationImage : pccOff;
    }
}

// Divides the sums by count in place, then stores the result through the driver if there is one. A
// count of 0 or less is reported to the driver's log and changes nothing. The averages replace the
// sums, so a second call would divide them once more.
void CFltPixelCorrectionBase::AverageCorrectionLayout(CDriver* pDriver, const CImageLayout2D& layout, int32_t count)
{
    if (count <= 0) {
        const char* const pFormat = "%s: Invalid parameter: Calibration end count %d.\n";
        if (pDriver) {
            pDriver->GetLogWriter().writeError(pFormat, "AverageCorrectionLayout", count);
        }
        return;
    }
    std::unique_lock<std::shared_mutex> lock;
    if (m_pLock) {
        lock = std::unique_lock<std::shared_mutex>(*m_pLock);
    }
    InvalidateTables();
    CImageLayout2D& correction = *m_pCorrectionImage;
    uint8_t* const pData = firstChannelOf(correction);
    if (!pData) {
        return;
    }
    const int64_t width = correction.GetWidth();
    const int64_t height = correction.GetHeight();
    const int64_t pitch = correction.GetLinePitch(0);
    const auto divisor = static_cast<uint64_t>(count);
    ForEachParallelIteration(height, width * height >= kCorrectionParallelMinPixels, [&](int64_t y) {
        uint8_t* const pRow = pData + y * pitch;
        for (int64_t x = 0; x < width; ++x) {
            // Rounds to nearest: a sum of 1003 over 4 images gives (1003 + 2) / 4 = 251. The
            // 64-bit divisor widens the addition, so a sum close to 2^32 does not wrap.
            storeSample<uint32_t>(pRow, x,
                                  static_cast<uint32_t>((loadSample<uint32_t>(pRow, x) + divisor / 2) / divisor));
        }
    });
    // Has to follow the division and precede the release of the lock: the flat field takes its
    // smallest factor from the averages here, and a factor taken from the sums would not match the
    // image.
    CorrectionImageChanged();

    // The record: 16-bit values after images of up to 8 bits, else 32-bit values.
    const bool is16Bit = layout.GetChannelBitDepth() <= 8;
    CorrectionImageRecord record;
    record.width = correction.GetWidth();
    record.height = correction.GetHeight();
    record.pixelFormat = is16Bit ? ibpfMono16 : ibpfMono32;
    for (const auto& [key, value] : correction.GetAttributes()) {
        // Attributes beyond the limit are left out of the record; the correction image itself
        // keeps them.
        if (record.attributes.size() == CorrectionImageRecord::kMaxAttributePairs) {
            break;
        }
        record.attributes.emplace_back(key, value);
    }
    CImageLayout2D values(is16Bit ? ibpfMono16 : ibpfMono32);
    values.AttachBuffer(std::make_unique<CHeapCorrectionBuffer>());
    values.Allocate(values.GetPixelFormat(), record.width, record.height);
    if (is16Bit) {
        CFltFormatConvert::Mono32ToMono16(correction, values, static_cast<int32_t>(width), static_cast<int32_t>(height),
                                          0);
    } else {
        CFltFormatConvert::Mono32ToMono32(correction, values, static_cast<int32_t>(width),
                                          static_cast<int32_t>(height));
    }
    // Values go into the record row after row without the padding of the line pitch, so their
    // number is exactly width * height.
    record.values.reserve(static_cast<size_t>(width * height));
    const uint8_t* const pValues = firstChannelOf(values);
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* const pRow = pValues + y * values.GetLinePitch(0);
        for (int64_t x = 0; x < width; ++x) {
            record.values.push_back(is16Bit ? loadSample<uint16_t>(pRow, x) : loadSample<uint32_t>(pRow, x));
        }
    }
    // From here on only the record is used, which has its own copy of the values. Giving up the
    // lock lets other threads correct images during the write to the device.
    lock = {};
    if (!pDriver) {
        return;
    }
    const std::vector<uint8_t> payload = BuildCorrectionImagePayload(record, is16Bit);
    // The block length is a 32-bit number that must also leave room for the header. When this
    // throws, the averaged correction image in memory is already in place and stays in use.
    if (payload.size() > std::numeric_limits<uint32_t>::max() - DeviceDataBlock::kHeaderBytes) {
        throw EInvalidInputParameter("AverageCorrectionLayout: the correction image is too large to be stored");
    }
    DeviceDataBlock block(pDriver, is16Bit ? DeviceDataBlock::kTagCorrection16 : DeviceDataBlock::kTagCorrection32);
    block.Write(m_section, payload.data(), static_cast<uint32_t>(payload.size()));
}

// Works on the input in place and returns it on every path. It never averages: even
// pccLastCalibrationImage just adds its image, and AverageCorrectionLayout has to be called
// afterwards.
CImageLayout2D* CFltPixelCorrectionBase::DoExecute(CDriver* pDriver, CProcHead* /*pRequest*/, CImageLayout2D* pInput)
{
    requireData("CFltPixelCorrectionBase::DoExecute", *pInput);
    SetCurrentOutputLayout(pInput);
    if (m_code == pccFirstCalibrationImage || m_code == pccSingleCalibrationImage) {
        // Takes and releases the exclusive lock itself, so it has to run before the shared lock
        // below is acquired.
        AllocateCorrectionImage(*pInput, pDriver, true);
        // After the restart the code reads 0 (first image) or 4 (single image): the image is added below.
        std::shared_lock<std::shared_mutex> lock;
        if (m_pLock) {
            lock = std::shared_lock<std::shared_mutex>(*m_pLock);
        }
        // Between the two locks another thread may have replaced the correction image, so size and
        // data are tested again before the row loops rely on them.
        if (isSameSize(*pInput, *m_pCorrectionImage) && firstChannelOf(*m_pCorrectionImage)) {
            InvalidateTables();
            Accumulate(*pInput);
        }
        return pInput;
    }
    std::shared_lock<std::shared_mutex> lock;
    if (m_pLock) {
        lock = std::shared_lock<std::shared_mutex>(*m_pLock);
    }
    // Update may have replaced the correction image since the size was checked.
    if (!isSameSize(*pInput, *m_pCorrectionImage) || !firstChannelOf(*m_pCorrectionImage)) {
        return pInput;
    }
    switch (m_code) {
    case pccCorrect:
        Correct(*pInput);
        break;
    case pccAccumulate:
    case pccLastCalibrationImage:
        // The sums are about to change while address and size stay the same, so the key alone
        // would not reveal that existing tables are out of date.
        InvalidateTables();
        Accumulate(*pInput);
        break;
    default:
        break;
    }
    return pInput;
}

// Adds the whole image, and thereby serves filters without a calibration AOI. It performs no
// checks of its own: DoExecute has made sure that the sizes match and the data exist.
void CFltPixelCorrectionBase::Accumulate(const CImageLayout2D& image)
{
    if (image.GetBytesPerPixel() == 1) {
        accumulateRows<uint8_t>(image, *m_pCorrectionImage, fullRegion(image));
    } else {
        accumulateRows<uint16_t>(image, *m_pCorrectionImage, fullRegion(image));
    }
}

// ---- CFltDarkCurrent ----

CFltDarkCurrent::CFltDarkCurrent(CImageLayout2D* pCorrectionImage, std::shared_mutex* pLock)
    : CFltPixelCorrectionBase("DarkCurrent", pCorrectionImage, pLock)
{
}

// Subtracts the dark image through a table whose form depends on the pixel size and on whether any
// D is negative. The table does not depend on the image's maximum for 2-byte pixels, so 10-bit to
// 16-bit images share one, and the kernels apply the maximum.
void CFltDarkCurrent::Correct(CImageLayout2D& image)
{
    const CImageLayout2D& correction = GetCorrectionImage();
    const bool is8Bit = image.GetBytesPerPixel() == 1;
    // The 8-bit table kernels limit to 255, so another maximum needs the general loop.
    if (is8Bit && image.GetMaxChannelValue() != 255) {
        subtractRows<uint8_t>(image, correction);
        return;
    }
    // For 8-bit pixels of 0 .. 255 a D beyond +-255 gives the same result as +-255, for 2-byte pixels a D beyond
    // +-65535 the same as +-65535.
    const int32_t limit = is8Bit ? 255 : 0xFFFF;
    // The key gets kind 0, since signed or unsigned is known only after the content has been
    // scanned. The limit, passed in place of the maximum, keeps the tables of 1-byte and 2-byte
    // pixels apart.
    const auto pTable = GetTable(
        tableKey(correction, 0, static_cast<uint64_t>(limit), 0, false, false), [&](CCorrectionTables::Table& table) {
            const uint8_t* const pData = firstChannelOf(correction);
            const int64_t pitch = correction.GetLinePitch(0);
            const int64_t width = correction.GetWidth();
            const int64_t height = correction.GetHeight();
            // One negative D is enough to need a signed table, so the scan stops at the first. The
            // correction image is read as signed here: a stored 0xFFFFFFFE counts as -2 and adds 2
            // to the pixel.
            bool hasNegative = false;
            for (int64_t y = 0; y < height && !hasNegative; ++y) {
                for (int64_t x = 0; x < width; ++x) {
                    if (loadSample<int32_t>(pData + y * pitch, x) < 0) {
                        hasNegative = true;
                        break;
                    }
                }
            }
            // Kind and size are settled before the rows run in parallel; afterwards each row
            // writes just its own range of entries.
            const size_t count = pixelCountOf(correction);
            if (is8Bit && hasNegative) {
                table.kind = tkSubtractSigned8;
                table.halves.resize(count);
            } else if (is8Bit) {
                table.kind = tkSubtractUnsigned8;
                table.bytes.resize(count);
            } else if (hasNegative) {
                table.kind = tkSubtractSigned16;
                table.signedWords.resize(count);
            } else {
                table.kind = tkSubtractUnsigned16;
                table.unsignedHalves.resize(count);
            }
            ForEachParallelRow(static_cast<int32_t>(width), static_cast<int32_t>(height), [&](int32_t y) {
                const uint8_t* const pD = pData + y * pitch;
                const auto first = static_cast<size_t>(y * width);
                for (int64_t x = 0; x < width; ++x) {
                    const int32_t d = std::min(std::max(loadSample<int32_t>(pD, x), -limit), limit);
                    const size_t i = first + static_cast<size_t>(x);
                    switch (table.kind) {
                    case tkSubtractSigned8:
                        table.halves[i] = static_cast<int16_t>(d);
                        break;
                    case tkSubtractUnsigned8:
                        table.bytes[i] = static_cast<uint8_t>(d);
                        break;
                    case tkSubtractSigned16:
                        table.signedWords[i] = d;
                        break;
                    default:
                        table.unsignedHalves[i] = static_cast<uint16_t>(d);
                        break;
                    }
                }
            });
        });
    uint8_t* const pImage = firstChannelOf(image);
    const int64_t pitch = image.GetLinePitch(0);
    const int64_t width = image.GetWidth();
    const int64_t height = image.GetHeight();
    const auto maximum = static_cast<int32_t>(image.GetMaxChannelValue());
    const RowKernels& kernels = rowKernels();
    ForEachParallelIteration(height, width * height >= kCorrectionParallelMinPixels, [&](int64_t y) {
        uint8_t* const pRow = pImage + y * pitch;
        const int64_t first = y * width;
        // The kind tells which vector of the table was filled. A new kind needs its case here and
        // in the fill loop above, otherwise it falls into the default and reads a vector that is
        // empty.
        switch (pTable->kind) {
        case tkSubtractUnsigned8:
            kernels.subtractUnsigned8(pRow, pTable->bytes.data() + first, width);
            break;
        case tkSubtractSigned8:
            kernels.subtractSigned8(pRow, pTable->halves.data() + first, width);
            break;
        case tkSubtractUnsigned16:
            kernels.subtractUnsigned16(pRow, pTable->unsignedHalves.data() + first, width,
                                       static_cast<uint16_t>(maximum));
            break;
        default:
            kernels.subtractSigned16(pRow, pTable->signedWords.data() + first, width, maximum);
            break;
        }
    });
}

// ---- CFltFlatField ----

CFltFlatField::CFltFlatField(CImageLayout2D* pCorrectionImage, std::shared_mutex* pLock, uint32_t* pSmallestFactor)
    : CFltPixelCorrectionBase("FlatField", pCorrectionImage, pLock), m_pSmallestFactor(pSmallestFactor)
{
    // The smallest factor is kept by the caller: CorrectionImageChanged writes it and Correct
    // reads it, so the pointer has to outlive the filter.
    if (!pSmallestFactor) {
        throw EInternalError("CFltFlatField: the filter needs the smallest correction factor");
    }
}

// Returns the smallest nonzero factor in the rectangle, clamped to the image. Without data, with
// an empty rectangle or with nothing but zeros the result is 0xFFFFFFFF, which Correct treats as
// no calibration. Factors 0, 900 and 1200 give 900.
uint32_t CFltFlatField::SmallestFactor(const CImageLayout2D& correctionImage, int32_t x, int32_t y, int32_t w,
                                       int32_t h)
{
    uint32_t smallest = 0xFFFFFFFF;
    const uint8_t* const pData = firstChannelOf(correctionImage);
    if (!pData) {
        return smallest;
    }
    const Region region = clampRegion(x, y, w, h, correctionImage.GetWidth(), correctionImage.GetHeight());
    for (uint32_t row = region.y0; row < region.y1; ++row) {
        const uint8_t* const pRow = pData + size_t{row} * correctionImage.GetLinePitch(0);
        for (uint32_t column = region.x0; column < region.x1; ++column) {
            const uint32_t factor = loadSample<uint32_t>(pRow, column);
            // Zeros are pixels without a calibration value. Accepting one would make the smallest
            // factor 0 and switch the correction off for the whole image.
            if (factor >= 1 && factor < smallest) {
                smallest = factor;
            }
        }
    }
    return smallest;
}

// Scales each pixel by smallest / factor, so brighter places of the flat field are brought down to
// the darkest calibrated one. Pixels outside the correction AOI stay as they are, and so do pixels
// with a factor of 0.
void CFltFlatField::Correct(CImageLayout2D& image)
{
    // Read once, so that the test, the table key and the table itself all use the same value.
    const uint32_t smallest = *m_pSmallestFactor;
    // Without a finished calibration there is nothing to scale to.
    if (smallest == 0 || smallest == 0xFFFFFFFF) {
        return;
    }
    const Region region = m_correctionAoiMode == amUseAoi
                              ? clampRegion(m_correctionAoi.x, m_correctionAoi.y, m_correctionAoi.w, m_correctionAoi.h,
                                            image.GetWidth(), image.GetHeight())
                              : fullRegion(image);
    const CImageLayout2D& correction = GetCorrectionImage();
    const uint64_t maximum = image.GetMaxChannelValue();
    const bool is8Bit = image.GetBytesPerPixel() == 1;
    // The table kernels handle 8-bit pixels with a maximum of 255 and 2-byte pixels with a maximum
    // of up to 65535. Anything else goes through the slower formula, which divides for each pixel.
    if ((is8Bit && maximum != 255) || maximum > 0xFFFF) {
        if (is8Bit) {
            scaleRows<uint8_t>(image, correction, region, smallest, m_isReverseX, m_isReverseY);
        } else {
            scaleRows<uint16_t>(image, correction, region, smallest, m_isReverseX, m_isReverseY);
        }
        return;
    }
    const int32_t kind = is8Bit ? tkScale8 : tkScale16;
    const bool isReverseX = m_isReverseX;
    const bool isReverseY = m_isReverseY;
    // The table covers the whole image and the AOI is not part of the key, so moving the AOI does
    // not cause a rebuild. A new smallest factor, maximum or mirror setting does. For 8-bit pixels
    // the cap 0xFFFFFF equals scaleLimit(255).
    const auto pTable = GetTable(
        tableKey(correction, kind, maximum, smallest, isReverseX, isReverseY), [&](CCorrectionTables::Table& table) {
            table.kind = kind;
            // With pixels of at most 255, q = 2^16 leaves them as they are.
            makeScaleTable(table, correction, smallest, is8Bit ? 0xFFFFFF : scaleLimit(maximum),
                           is8Bit ? 0x10000 : kKeepPixel, isReverseX, isReverseY);
        });
    scaleWithTable(image, pTable, region);
}

// Adds only the calibration AOI. Outside it the sums keep the 0 from the restart, and Correct
// later leaves those pixels unchanged.
void CFltFlatField::Accumulate(const CImageLayout2D& image)
{
    const Region region = m_calibrationAoiMode == amUseAoi
                              ? clampRegion(m_calibrationAoi.x, m_calibrationAoi.y, m_calibrationAoi.w,
                                            m_calibrationAoi.h, image.GetWidth(), image.GetHeight())
                              : fullRegion(image);
    if (image.GetBytesPerPixel() == 1) {
        accumulateRows<uint8_t>(image, GetCorrectionImage(), region);
    } else {
        accumulateRows<uint16_t>(image, GetCorrectionImage(), region);
    }
}

// Called by AverageCorrectionLayout while the exclusive lock is held, so it must not take the lock
// itself. The search covers the same AOI as the accumulation; the AOI should therefore not change
// between the first image and the averaging, or the smallest factor would come from another area.
void CFltFlatField::CorrectionImageChanged()
{
    const CImageLayout2D& correction = GetCorrectionImage();
    *m_pSmallestFactor =
        m_calibrationAoiMode == amUseAoi
            ? SmallestFactor(correction, m_calibrationAoi.x, m_calibrationAoi.y, m_calibrationAoi.w, m_calibrationAoi.h)
            : SmallestFactor(correction, 0, 0, static_cast<int32_t>(correction.GetWidth()),
                             static_cast<int32_t>(correction.GetHeight()));
}

} // namespace zv

/*
 * Splits a mono image into windows of neighbouring samples and builds an output from them: the
 * sub-images of equal window positions, one minimum or mean per window, or the degree or angle of
 * polarisation. DoExecute checks the parameters, derives the output size, installs the buffer and
 * hands a Job and a Source to extract, which picks a row kernel by mode and runs it over the
 * output rows in parallel. The kernels trust those checks and test no sizes or positions
 * themselves. Columns and lines that do not fill a whole window are left out.
 */
#include "driverframework/CFltPolarizedDataExtraction.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "driverframework/CBuffer.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/parallelLoops.h"
#include "imageSamples.h"

namespace zv {

namespace {

// Bounds a window to 16 samples, the last index of kReciprocals. Sixteen samples of 65535 add up
// to 1048560, which also stays below the 2^21 that the multiplication allows for.
constexpr int32_t kMaxWindowSide = 4;

// (sum + n / 2) / n for n of 1 to 16 and sums below 2^21, by multiplication: ceil(2^32 / n).
constexpr std::array<uint64_t, 17> kReciprocals = [] {
    // 64-bit entries are needed because n = 1 gives 2^32. Entry 0 stays 0 and is not read by
    // roundedMean.
    std::array<uint64_t, 17> table{};
    for (uint64_t n = 1; n < table.size(); ++n) {
        // Rounding up keeps exact multiples from falling short. For sum 11 and n = 3 the mean is
        // (11 + 1) / 3 = 4; 12 * 1431655766 >> 32 gives 4, whereas the rounded-down 1431655765
        // would give 3.
        table[n] = ((uint64_t{1} << 32) + n - 1) / n;
    }
    return table;
}();

// Halves round up, and a window without accepted samples yields 0. The table's type makes the
// product 64 bits wide; below 2^21 * 2^32 it cannot overflow.
inline uint32_t roundedMean(uint32_t sum, uint32_t count)
{
    return count == 0 ? 0u : static_cast<uint32_t>(((sum + count / 2) * kReciprocals[count]) >> 32);
}

// The source image and the geometry of its whole windows.
template <typename T> struct Source
{
    const uint8_t* pData;
    // Counted in bytes, not samples: row() applies it before the cast to T, so both pData and
    // pitch must suit the alignment of T.
    int64_t pitch;
    int32_t windowWidth;
    int32_t windowHeight;
    // Sub-image size (whole windows per line and per column).
    int32_t subWidth;
    // Rounded down, so a 5 x 5 image with 2 x 2 windows has 2 x 2 whole windows, and its fifth
    // column and line are not read by the kernels.
    int32_t subHeight;

    const T* row(int32_t y) const { return reinterpret_cast<const T*>(pData + static_cast<ptrdiff_t>(y) * pitch); }
};

// Line y of sub-image (i, j), subWidth samples.
template <typename T> void subImageRow(const Source<T>& src, int32_t i, int32_t j, int32_t y, T* pOut)
{
    // i is the column and j the line inside the window. From here on, successive samples of the
    // sub-image lie windowWidth apart.
    const T* const pRow = src.row(y * src.windowHeight + j) + i;
    const int32_t step = src.windowWidth;
    int32_t x = 0;
#if defined(__SSE2__)
    // Every second sample; the blocks end before the last sample of the line, so no load crosses it.
    if (step == 2) {
        if constexpr (sizeof(T) == 1) {
            const __m128i low = _mm_set1_epi16(0x00FF);
            // The comparison must stay strict. With subWidth 16 and i = 1, a block at x = 0 would
            // load columns 1 to 32 of a line whose whole windows end at column 31.
            for (; x + 16 < src.subWidth; x += 16) {
                const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow + 2 * x));
                const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow + 2 * x + 16));
                // The mask leaves the even-indexed byte of each 16-bit lane, at most 255, so the
                // saturating pack changes nothing.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + x),
                                 _mm_packus_epi16(_mm_and_si128(v0, low), _mm_and_si128(v1, low)));
            }
        } else {
            for (; x + 8 < src.subWidth; x += 8) {
                const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow + 2 * x));
                const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow + 2 * x + 8));
                // The low halves, sign-extended so that the signed pack gives them back unchanged.
                const __m128i low0 = _mm_srai_epi32(_mm_slli_epi32(v0, 16), 16);
                // SSE2 has no unsigned pack from 32 to 16 bits. A sample of 40000 becomes -25536
                // here, passes the signed pack unsaturated and has the bit pattern of 40000 again.
                const __m128i low1 = _mm_srai_epi32(_mm_slli_epi32(v1, 16), 16);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + x), _mm_packs_epi32(low0, low1));
            }
        }
    }
#endif
    // Finishes the line after the blocks, and does the whole line for window widths other than 2
    // or without SSE2.
    for (; x < src.subWidth; ++x) {
        pOut[x] = pRow[x * step];
    }
}

// Line y of sub-image (i, j) of a 2 x 2 window brought to the size of the whole windows (2 * subWidth samples):
// every output pixel is the mean of the nearest samples of the sub-image, one, two or four of them.
template <typename T> void linearRow(const Source<T>& src, int32_t i, int32_t j, int32_t y, T* pOut)
{
    // Neighbours are bounded by the whole windows, not by the image, so a left-over odd column or
    // line does not enter the means.
    const int32_t fullWidth = 2 * src.subWidth;
    const int32_t fullHeight = 2 * src.subHeight;
    int32_t rows[2] = {y, y};
    int32_t rowCount = 1;
    // On lines that hold no samples of the sub-image, the lines above and below supply them; at
    // the border only one exists. The test also holds for y - j = -1, whose lowest bit is set. As
    // there are at least two full lines, rowCount ends as 1 or 2.
    if (((y - j) & 1) != 0) {
        rowCount = 0;
        if (y - 1 >= 0) {
            rows[rowCount++] = y - 1;
        }
        if (y + 1 < fullHeight) {
            rows[rowCount++] = y + 1;
        }
    }
    const T* const pRow0 = src.row(rows[0]);
    // With a single source line this equals pRow0, and add then skips it so that no sample counts
    // twice.
    const T* const pRow1 = src.row(rows[rowCount - 1]);
    for (int32_t x = 0; x < fullWidth; ++x) {
        uint32_t sum = 0;
        uint32_t count = 0;
        const auto add = [&](int32_t column) {
            sum += pRow0[column];
            ++count;
            if (rowCount == 2) {
                sum += pRow1[column];
                ++count;
            }
        };
        // For i = j = 0 in a 4 x 4 area, pixel (1, 1) averages the samples at (0, 0), (2, 0), (0,
        // 2) and (2, 2), while pixel (3, 3) has only (2, 2) within the area and copies it.
        if (((x - i) & 1) == 0) {
            add(x);
        } else {
            if (x - 1 >= 0) {
                add(x - 1);
            }
            if (x + 1 < fullWidth) {
                add(x + 1);
            }
        }
        pOut[x] = static_cast<T>(roundedMean(sum, count));
    }
}

// 2 x 2 windows whose samples all lie within the limits: the rounded mean of four.
template <typename T> void meanRowAll2x2(const Source<T>& src, int32_t y, T* pOut)
{
    const T* const pTop = src.row(2 * y);
    const T* const pBottom = src.row(2 * y + 1);
    int32_t x = 0;
#if defined(__SSE2__)
    if constexpr (sizeof(T) == 1) {
        const __m128i low = _mm_set1_epi16(0x00FF);
        const __m128i two = _mm_set1_epi16(2);
        // Unlike in subImageRow, the block may reach the end of the line: loads start at an even
        // column, so the last one ends exactly with the last whole window.
        for (; x + 16 <= src.subWidth; x += 16) {
            const auto pairSums = [&](const T* pRow, int offset) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow + 2 * x + offset));
                // Adds horizontal neighbours in 16-bit lanes. Four bytes give at most 1020, so
                // neither this nor the rounding term can overflow.
                return _mm_add_epi16(_mm_and_si128(v, low), _mm_srli_epi16(v, 8));
            };
            const __m128i sums0 = _mm_add_epi16(pairSums(pTop, 0), pairSums(pBottom, 0));
            const __m128i sums1 = _mm_add_epi16(pairSums(pTop, 16), pairSums(pBottom, 16));
            const __m128i means0 = _mm_srli_epi16(_mm_add_epi16(sums0, two), 2);
            const __m128i means1 = _mm_srli_epi16(_mm_add_epi16(sums1, two), 2);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + x), _mm_packus_epi16(means0, means1));
        }
    } else {
        // Four 16-bit samples can reach 262140, so these sums need 32-bit lanes and a block covers
        // only 8 windows.
        const __m128i low = _mm_set1_epi32(0xFFFF);
        const __m128i two = _mm_set1_epi32(2);
        const __m128i bias32 = _mm_set1_epi32(32768);
        const __m128i bias16 = _mm_set1_epi16(static_cast<short>(0x8000));
        for (; x + 8 <= src.subWidth; x += 8) {
            const auto pairSums = [&](const T* pRow, int offset) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow + 2 * x + offset));
                return _mm_add_epi32(_mm_and_si128(v, low), _mm_srli_epi32(v, 16));
            };
            const __m128i sums0 = _mm_add_epi32(pairSums(pTop, 0), pairSums(pBottom, 0));
            const __m128i sums1 = _mm_add_epi32(pairSums(pTop, 8), pairSums(pBottom, 8));
            // Means up to 65535: shifted into the signed range for the saturating pack and back.
            const __m128i means0 = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(sums0, two), 2), bias32);
            const __m128i means1 = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(sums1, two), 2), bias32);
            // A mean of 65535 was shifted to 32767, which the signed pack keeps; flipping the top
            // bit of each lane turns it back into 65535.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + x),
                             _mm_xor_si128(_mm_packs_epi32(means0, means1), bias16));
        }
    }
#endif
    for (; x < src.subWidth; ++x) {
        const uint32_t sum = uint32_t{pTop[2 * x]} + pTop[2 * x + 1] + pBottom[2 * x] + pBottom[2 * x + 1];
        // Rounds halves up just as the blocks do, so a result does not depend on its position in
        // the line: samples 1, 2, 2, 1 give (6 + 2) >> 2 = 2.
        pOut[x] = static_cast<T>((sum + 2) >> 2);
    }
}

// 2 x 2 windows, only the samples within [lower, upper]. The division of sums below 2^24 by at most 4 is exact in
// single precision once truncated.
template <typename T> void meanRow2x2(const Source<T>& src, int32_t y, uint32_t lower, uint32_t upper, T* pOut)
{
    const T* const pTop = src.row(2 * y);
    const T* const pBottom = src.row(2 * y + 1);
    for (int32_t x = 0; x < src.subWidth; ++x) {
        const uint32_t values[4] = {pTop[2 * x], pTop[2 * x + 1], pBottom[2 * x], pBottom[2 * x + 1]};
        uint32_t sum = 0;
        uint32_t count = 0;
        for (const uint32_t value : values) {
            // The bitwise & of two 0 or 1 values avoids a branch per sample; a rejected sample
            // adds 0 to both sum and count.
            const uint32_t isIn = static_cast<uint32_t>(value >= lower) & static_cast<uint32_t>(value <= upper);
            sum += value * isIn;
            count += isIn;
        }
        // A window with no accepted sample divides 0 by 1 and yields 0. Samples 10, 20, 21 and 300
        // with limits 0 to 100 give (51 + 1) / 3, truncated to 17.
        const float divisor = static_cast<float>(std::max(count, 1u));
        pOut[x] = static_cast<T>(static_cast<uint32_t>(static_cast<float>(sum + count / 2) / divisor));
    }
}

// Picks the quickest kernel for the window and limits. All paths round halves up and give 0 for an
// empty selection, so the choice affects speed, not values; a change to the rounding has to be
// made in each of them.
template <typename T> void meanRow(const Source<T>& src, int32_t y, uint32_t lower, uint32_t upper, T* pOut)
{
    if (src.windowWidth == 2 && src.windowHeight == 2) {
        // Compares with the range of T, not with the bit depth: 12-bit samples with an upper limit
        // of 4095 still take the limited kernel, with the same result.
        if (lower == 0 && upper >= std::numeric_limits<T>::max()) {
            meanRowAll2x2(src, y, pOut);
        } else {
            meanRow2x2(src, y, lower, upper, pOut);
        }
        return;
    }
    for (int32_t x = 0; x < src.subWidth; ++x) {
        uint32_t sum = 0;
        uint32_t count = 0;
        for (int32_t j = 0; j < src.windowHeight; ++j) {
            const T* const pRow = src.row(y * src.windowHeight + j) + x * src.windowWidth;
            for (int32_t i = 0; i < src.windowWidth; ++i) {
                const uint32_t value = pRow[i];
                if (value >= lower && value <= upper) {
                    sum += value;
                    ++count;
                }
            }
        }
        pOut[x] = static_cast<T>(roundedMean(sum, count));
    }
}

// Takes the smallest sample of each window, without regard to the lower and upper limits. Starting
// from the largest T is harmless since a window has at least one sample.
template <typename T> void minimumRow(const Source<T>& src, int32_t y, T* pOut)
{
    for (int32_t x = 0; x < src.subWidth; ++x) {
        T minimum = std::numeric_limits<T>::max();
        for (int32_t j = 0; j < src.windowHeight; ++j) {
            const T* const pRow = src.row(y * src.windowHeight + j) + x * src.windowWidth;
            for (int32_t i = 0; i < src.windowWidth; ++i) {
                minimum = std::min(minimum, pRow[i]);
            }
        }
        pOut[x] = minimum;
    }
}

// Degree (isDegree) or angle of polarisation of every 2 x 2 window of line y, scaled to maximum.
template <typename T> void polarisationRow(const Source<T>& src, int32_t y, bool isDegree, double maximum, T* pOut)
{
    const T* const pTop = src.row(2 * y);
    const T* const pBottom = src.row(2 * y + 1);
    for (int32_t x = 0; x < src.subWidth; ++x) {
        // Fixes the filter layout of the window: 90 and 45 degrees on top, 135 and 0 below. Both
        // results depend on this order.
        const double i90 = pTop[2 * x];
        const double i45 = pTop[2 * x + 1];
        const double i135 = pBottom[2 * x];
        const double i0 = pBottom[2 * x + 1];
        const double s1 = i0 - i90;
        const double s2 = i45 - i135;
        double value = 0.0;
        if (isDegree) {
            const double sum = i0 + i45 + i90 + i135;
            if (sum != 0.0) {
                // The four intensities add up to twice the total intensity, hence the factor 2.
                // With i0 = 200, i90 = 0 and i45 = i135 = 100 this is 2 * 200 / 400 = 1.
                // Inconsistent samples can exceed that, such as i0 = 255 with the rest 0, which
                // gives 2 and is clamped. A black window keeps 0.
                value = std::min(1.0, 2.0 * std::sqrt(s1 * s1 + s2 * s2) / sum);
            }
        } else {
            // Half of atan2 lies between -90 and 90 degrees; negative angles are moved up by 180,
            // as a polarisation direction repeats after half a turn. For s1 = 0 and s2 = -100, -45
            // becomes 135, a value of 0.75, stored as 191 when maximum is 255.
            double angle = 0.5 * std::atan2(s2, s1) * 180.0 / M_PI;
            if (angle < 0.0) {
                angle += 180.0;
            }
            if (angle >= 180.0) {
                angle -= 180.0;
            }
            value = angle / 180.0;
        }
        pOut[x] = static_cast<T>(std::lround(maximum * value));
    }
}

// Settings of one execution, filled and checked by DoExecute and only read by the parallel parts.
struct Job
{
    CFltPolarizedDataExtraction::Parameters parameters;
    int32_t windowWidth;
    int32_t windowHeight;
    bool isLinear;
    int32_t outHeight;
    double maximum;
};

// Computes each output row from its index yo and the source alone, so a part may start at any row,
// even in the middle of a sub-image, and the parts need no order among themselves.
template <typename T> void extract(const Job& job, const Source<T>& src, uint8_t* pDst, int64_t dstPitch)
{
    const CFltPolarizedDataExtraction::Parameters& p = job.parameters;
    const int32_t w = job.windowWidth;
    const int32_t h = job.windowHeight;
    const int32_t subImages = w * h;
    const int32_t fullWidth = 2 * src.subWidth;
    const int32_t fullHeight = 2 * src.subHeight;
    // Samples are unsigned, so a negative lower limit means the same as 0. Clamping before the
    // cast keeps it from turning into a huge limit.
    const auto lower = static_cast<uint32_t>(std::max(p.lowerLimit, 0));
    // No sample lies within a range whose upper limit is negative.
    const bool isUpperNegative = p.upperLimit < 0;
    const auto upper = static_cast<uint32_t>(isUpperNegative ? 0 : p.upperLimit);

    const ParallelChunking plan = ComputeParallelChunking(GetOpenMPProcessorCount(), fullWidth, job.outHeight);
    RunParallelParts(plan.partCount, [&](int32_t part) {
        const int32_t end = plan.GetFirstRow(part) + plan.GetRowCount(part);
        for (int32_t yo = plan.GetFirstRow(part); yo < end; ++yo) {
            T* const pOut = reinterpret_cast<T*>(pDst + static_cast<ptrdiff_t>(yo) * dstPitch);
            switch (p.mode) {
            case CFltPolarizedDataExtraction::pmVertical: {
                const int32_t rows = job.isLinear ? fullHeight : src.subHeight;
                const int32_t k = yo / rows;
                const int32_t y = yo % rows;
                if (job.isLinear) {
                    linearRow(src, k % 2, k / 2, y, pOut);
                } else {
                    subImageRow(src, k % w, k / w, y, pOut);
                }
                break;
            }
            case CFltPolarizedDataExtraction::pmHorizontal:
                for (int32_t k = 0; k < subImages; ++k) {
                    if (job.isLinear) {
                        linearRow(src, k % 2, k / 2, yo, pOut + static_cast<ptrdiff_t>(k) * fullWidth);
                    } else {
                        subImageRow(src, k % w, k / w, yo, pOut + static_cast<ptrdiff_t>(k) * src.subWidth);
                    }
                }
                break;
            case CFltPolarizedDataExtraction::pmExtractSingle:
                if (job.isLinear) {
                    linearRow(src, p.horizontalPosition, p.verticalPosition, yo, pOut);
                } else {
                    subImageRow(src, p.horizontalPosition, p.verticalPosition, yo, pOut);
                }
                break;
            case CFltPolarizedDataExtraction::pmMinimumValue:
                minimumRow(src, yo, pOut);
                break;
            case CFltPolarizedDataExtraction::pmMeanValue:
                // An empty range gives 0, the value that windows without accepted samples get
                // elsewhere.
                if (isUpperNegative || lower > upper) {
                    std::fill(pOut, pOut + src.subWidth, T{0});
                } else {
                    meanRow(src, yo, lower, upper, pOut);
                }
                break;
            case CFltPolarizedDataExtraction::pm2By2: {
                const int32_t quadrantRow = yo / src.subHeight;
                const int32_t y = yo % src.subHeight;
                subImageRow(src, 0, quadrantRow, y, pOut);
                subImageRow(src, 1, quadrantRow, y, pOut + src.subWidth);
                break;
            }
            default:
                polarisationRow(src, yo, p.mode == CFltPolarizedDataExtraction::pmDegreeOfPolarization, job.maximum,
                                pOut);
                break;
            }
        }
    });
}

} // namespace

CFltPolarizedDataExtraction::CFltPolarizedDataExtraction(CImageLayout2D& output)
    : CFltPixelProcessingBase("PolarizedDataExtraction", false), m_output(output)
{
    // One sample per pixel is what the kernels count on, and DoExecute reads channel 0 alone.
    for (const TImageBufferPixelFormat format : {ibpfMono8, ibpfMono10, ibpfMono12, ibpfMono14, ibpfMono16}) {
        AddSupportedInputFormat(format);
    }
    SetCurrentOutputLayout(&m_output);
}

// Modes from pm2By2 upwards ignore the configured window, as their kernels are written for 2 x 2.
// This depends on the order of the mode enumerators, as do the range and interpolation tests in
// DoExecute.
void CFltPolarizedDataExtraction::windowOf(int32_t& width, int32_t& height) const
{
    if (m_parameters.mode >= pm2By2) {
        width = 2;
        height = 2;
    } else {
        width = m_parameters.windowWidth;
        height = m_parameters.windowHeight;
    }
}

// An image without one whole window has nothing to extract. A window side of 0 or less passes this
// test and is reported by DoExecute instead.
bool CFltPolarizedDataExtraction::IsNotApplicable(const CProcHead* /*pRequest*/, const CImageLayout2D& input) const
{
    int32_t width = 0;
    int32_t height = 0;
    windowOf(width, height);
    return int64_t{input.GetWidth()} < width || int64_t{input.GetHeight()} < height;
}

CImageLayout2D* CFltPolarizedDataExtraction::DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput)
{
    if (pDriver == nullptr || pRequest == nullptr) {
        ThrowImageProcessingException("DoExecute", "The extraction needs a driver and a request");
    }
    const Parameters& p = m_parameters;
    if (p.mode < pmVertical || p.mode > pmDegreeOfPolarization) {
        ThrowImageProcessingException("DoExecute", "Invalid mode " + std::to_string(p.mode));
    }
    Job job{p, 0, 0, false, 0, 0.0};
    windowOf(job.windowWidth, job.windowHeight);
    const int32_t w = job.windowWidth;
    const int32_t h = job.windowHeight;
    // Must come before the divisions by w and h below, and keeps the sample count within the
    // reciprocal table.
    if (w < 1 || h < 1 || w > kMaxWindowSide || h > kMaxWindowSide) {
        ThrowImageProcessingException("DoExecute", "Invalid window " + std::to_string(w) + "x" + std::to_string(h));
    }
    if (p.mode == pmExtractSingle &&
        (p.horizontalPosition < 0 || p.horizontalPosition >= w || p.verticalPosition < 0 || p.verticalPosition >= h)) {
        ThrowImageProcessingException("DoExecute", "The position (" + std::to_string(p.horizontalPosition) + ", " +
                                                       std::to_string(p.verticalPosition) +
                                                       ") lies outside the window");
    }
    CImageLayout2D& input = *pInput;
    const uint8_t* const pInputData = requireImageData("DoExecute", input);
    // Interpolation exists for 2 x 2 windows in the sub-image modes; for other combinations
    // piLinear is ignored without an error.
    job.isLinear = p.interpolation == piLinear && p.mode <= pmExtractSingle && w == 2 && h == 2;
    const int32_t width = checkedInt32(input.GetWidth(), "width");
    const int32_t height = checkedInt32(input.GetHeight(), "height");
    const int32_t subWidth = width / w;
    const int32_t subHeight = height / h;
    // Sizes are computed in 64 bits and narrowed afterwards, because pmHorizontal with a 4 x 4
    // window makes the output four times as wide as the input.
    const int64_t subImages = int64_t{w} * h;
    const int64_t fullWidth = int64_t{subWidth} * 2;
    const int64_t fullHeight = int64_t{subHeight} * 2;
    int64_t outWidth = subWidth;
    int64_t outHeight = subHeight;
    // For a 640 x 480 input and 2 x 2 windows, pmVertical gives 320 x 960, or 640 x 1920 when
    // linear, and pmHorizontal gives 1280 x 240. The default covers the modes with one pixel per
    // window, here 320 x 240.
    switch (p.mode) {
    case pmVertical:
        outWidth = job.isLinear ? fullWidth : subWidth;
        outHeight = subImages * (job.isLinear ? fullHeight : subHeight);
        break;
    case pmHorizontal:
        outWidth = subImages * (job.isLinear ? fullWidth : subWidth);
        outHeight = job.isLinear ? fullHeight : subHeight;
        break;
    case pmExtractSingle:
        outWidth = job.isLinear ? fullWidth : subWidth;
        outHeight = job.isLinear ? fullHeight : subHeight;
        break;
    case pm2By2:
        outWidth = fullWidth;
        outHeight = fullHeight;
        break;
    default:
        break;
    }
    job.outHeight = checkedInt32(outHeight, "height");
    const int32_t outWidth32 = checkedInt32(outWidth, "width");
    const TImageBufferPixelFormat format = input.GetPixelFormat();
    // Full scale of the bit depth, 4095 for 12 bits, not of the 16-bit storage.
    job.maximum = static_cast<double>((uint32_t{1} << input.GetChannelBitDepth()) - 1u);

    CImageLayout2D* pOutput = &m_output;
    // The returned layout, not m_output, is the one written to and returned below.
    pOutput = InstallOutputBuffer(*pDriver, *pRequest, pOutput, format, outWidth32, job.outHeight);
    pOutput->SetAttributes(input.GetAttributes());
    uint8_t* const pDstData = requireImageData("DoExecute", *pOutput);
    uint8_t* pDst = pDstData + pOutput->GetChannelOffset(0);
    int64_t dstPitch = pOutput->GetLinePitch(0);
    const uint8_t* pSrc = pInputData + input.GetChannelOffset(0);
    int64_t srcPitch = input.GetLinePitch(0);
    // The kernels read and write 2-byte samples through typed rows: rows that do not start aligned are worked on in
    // aligned copies.
    const size_t sampleBytes = input.GetChannelBitDepth() > 8 ? 2 : 1;
    const auto rowBytes = static_cast<size_t>(width) * sampleBytes;
    const auto outRowBytes = static_cast<size_t>(outWidth32) * sampleBytes;
    // Declared outside the if because pSrc may point into it until extract has finished. Elements
    // of uint16_t provide the alignment, and the size is the byte count halved and rounded up.
    std::vector<uint16_t> alignedSource;
    if (!isRowAligned(pSrc, srcPitch, sampleBytes)) {
        alignedSource.resize((rowBytes * static_cast<size_t>(height) + 1) / 2);
        auto* const pCopy = reinterpret_cast<uint8_t*>(alignedSource.data());
        for (int32_t y = 0; y < height; ++y) {
            std::memcpy(pCopy + static_cast<size_t>(y) * rowBytes, pSrc + y * srcPitch, rowBytes);
        }
        pSrc = pCopy;
        srcPitch = static_cast<int64_t>(rowBytes);
    }
    std::vector<uint16_t> alignedOutput;
    // Remembers the real destination, since pDst and dstPitch may be redirected to the aligned
    // copy.
    uint8_t* const pFinal = pDst;
    const int64_t finalPitch = dstPitch;
    if (!isRowAligned(pDst, dstPitch, sampleBytes)) {
        alignedOutput.resize((outRowBytes * static_cast<size_t>(job.outHeight) + 1) / 2);
        pDst = reinterpret_cast<uint8_t*>(alignedOutput.data());
        dstPitch = static_cast<int64_t>(outRowBytes);
    }
    if (sampleBytes == 2) {
        extract<uint16_t>(job, Source<uint16_t>{pSrc, srcPitch, w, h, subWidth, subHeight}, pDst, dstPitch);
    } else {
        extract<uint8_t>(job, Source<uint8_t>{pSrc, srcPitch, w, h, subWidth, subHeight}, pDst, dstPitch);
    }
    // Holds only when the aligned copy was used. Rows are copied one by one as the pitches can
    // differ, and just outRowBytes of each, leaving any padding untouched.
    if (pDst != pFinal) {
        for (int32_t y = 0; y < job.outHeight; ++y) {
            std::memcpy(pFinal + y * finalPitch, pDst + y * dstPitch, outRowBytes);
        }
    }
    return pOutput;
}

} // namespace zv

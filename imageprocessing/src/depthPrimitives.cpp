// Bit-depth conversions, shifts and means.
#include "primitiveSupport.h"

using namespace falcrum;

namespace {

FALCRUM_KERNEL void widenRow(const Ipp8u* __restrict s, Ipp16u* __restrict d, int w)
{
    for (int x = 0; x < w; ++x) {
        d[x] = s[x];
    }
}

FALCRUM_KERNEL void narrowRow(const Ipp16u* __restrict s, Ipp8u* __restrict d, int w)
{
    for (int x = 0; x < w; ++x) {
        d[x] = static_cast<Ipp8u>(s[x] & 0xFFu);
    }
}

// count is below 16 here.
FALCRUM_KERNEL void shiftLeftRow(Ipp16u* __restrict p, int w, unsigned count)
{
    for (int x = 0; x < w; ++x) {
        p[x] = static_cast<Ipp16u>(p[x] << count);
    }
}

FALCRUM_KERNEL void shiftRightRow(Ipp16u* __restrict p, int w, unsigned count)
{
    for (int x = 0; x < w; ++x) {
        p[x] = static_cast<Ipp16u>(p[x] >> count);
    }
}

FALCRUM_KERNEL void zeroRow(Ipp16u* __restrict p, int w)
{
    for (int x = 0; x < w; ++x) {
        p[x] = 0;
    }
}

// Sums of one row fit 32 bits for widths up to 65537 samples of 16 bits; the caller sums rows in 64 bits.
template <class T> FALCRUM_KERNEL std::uint64_t sumRow(const T* __restrict s, int w)
{
    std::uint64_t total = 0;
    constexpr int kChunk = 65536;
    for (int x0 = 0; x0 < w; x0 += kChunk) {
        const int x1 = w - x0 < kChunk ? w : x0 + kChunk;
        std::uint32_t part = 0;
        for (int x = x0; x < x1; ++x) {
            part += s[x];
        }
        total += part;
    }
    return total;
}

IppStatus shift(bool left, Ipp32u count, Ipp16u* pSrcDst, int srcDstStep, IppiSize roi)
{
    if (const IppStatus st = checkArgs({pSrcDst}, roi, {srcDstStep}); st != 0) {
        return st;
    }
    forEachRowMemoryBound(roi, [&](int y) {
        Ipp16u* const r = row(pSrcDst, srcDstStep, y);
        if (count > 15) {
            zeroRow(r, roi.width);
        } else if (left) {
            shiftLeftRow(r, roi.width, count);
        } else {
            shiftRightRow(r, roi.width, count);
        }
    });
    return ippStsNoErr;
}

template <class T> IppStatus mean(const T* pSrc, int srcStep, IppiSize roi, Ipp64f* pMean)
{
    if (const IppStatus st = checkArgs({pSrc, pMean}, roi, {srcStep}); st != 0) {
        return st;
    }
    std::uint64_t total = 0;
    if (isParallelWorthIt(roi, kMemoryBoundMinPixels)) {
#pragma omp parallel for schedule(static) reduction(+ : total)
        for (int y = 0; y < roi.height; ++y) {
            total += sumRow<T>(row(pSrc, srcStep, y), roi.width);
        }
    } else {
        for (int y = 0; y < roi.height; ++y) {
            total += sumRow<T>(row(pSrc, srcStep, y), roi.width);
        }
    }
    const double count = static_cast<double>(roi.width) * static_cast<double>(roi.height);
    *pMean = static_cast<double>(total) / count;
    return ippStsNoErr;
}

} // namespace

extern "C" {

FALCRUM_API IppStatus ippiConvert_8u16u_C1R(const Ipp8u* pSrc, int srcStep, Ipp16u* pDst, int dstStep, IppiSize roiSize)
{
    if (const IppStatus st = checkArgs({pSrc, pDst}, roiSize, {srcStep, dstStep}); st != 0) {
        return st;
    }
    forEachRowMemoryBound(roiSize,
                          [&](int y) { widenRow(row(pSrc, srcStep, y), row(pDst, dstStep, y), roiSize.width); });
    return ippStsNoErr;
}

FALCRUM_API IppStatus ippiConvert_16u8u_C1R(const Ipp16u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
    if (const IppStatus st = checkArgs({pSrc, pDst}, roiSize, {srcStep, dstStep}); st != 0) {
        return st;
    }
    forEachRowMemoryBound(roiSize,
                          [&](int y) { narrowRow(row(pSrc, srcStep, y), row(pDst, dstStep, y), roiSize.width); });
    return ippStsNoErr;
}

FALCRUM_API IppStatus ippiLShiftC_16u_C1IR(Ipp32u value, Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize)
{
    return shift(true, value, pSrcDst, srcDstStep, roiSize);
}

FALCRUM_API IppStatus ippiRShiftC_16u_C1IR(Ipp32u value, Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize)
{
    return shift(false, value, pSrcDst, srcDstStep, roiSize);
}

FALCRUM_API IppStatus ippiMean_8u_C1R(const Ipp8u* pSrc, int srcStep, IppiSize roiSize, Ipp64f* pMean)
{
    return mean<Ipp8u>(pSrc, srcStep, roiSize, pMean);
}

FALCRUM_API IppStatus ippiMean_16u_C1R(const Ipp16u* pSrc, int srcStep, IppiSize roiSize, Ipp64f* pMean)
{
    return mean<Ipp16u>(pSrc, srcStep, roiSize, pMean);
}

} // extern "C"

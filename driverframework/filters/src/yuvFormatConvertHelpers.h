#pragma once

#include "driverframework/CFltFormatConvert.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/imageProcessingErrors.h"
#include "formatConvertHelpers.h"

#include <algorithm>
#include <array>
#include <cstdint>

// What the YUV routine families of CFltFormatConvert share: the checked data pointers of a source and destination,
// the area a routine may touch, and the row loop.
namespace zv::formatconvert {

// Below this the rows run on the calling thread alone.
constexpr int64_t kYUVParallelMinPixels = 32 * 1024;

// The region, limited to what both layouts hold, so that a routine called with a stale region stays inside them.
inline CFltFormatConvert::RegionSize boundedRegion(const CFltFormatConvert::RegionSize& region,
                                                   const CImageLayout2D& source, const CImageLayout2D& destination)
{
    const auto limit = [](int32_t value, uint32_t a, uint32_t b) {
        return static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(std::max(value, 0)), std::min(a, b)));
    };
    return CFltFormatConvert::RegionSize{limit(region.width, source.GetWidth(), destination.GetWidth()),
                                         limit(region.height, source.GetHeight(), destination.GetHeight())};
}

// body(row) for every row below height, on the OpenMP team with a static schedule once the image is large enough.
// body must not throw.
template <typename Body> void forEachRow(const CFltFormatConvert::RegionSize& region, Body&& body)
{
    const bool isParallel = region.height > 1 && int64_t{region.width} * region.height >= kYUVParallelMinPixels;
#pragma omp parallel for schedule(static) if (isParallel)
    for (int32_t y = 0; y < region.height; ++y) {
        body(y);
    }
}

// Row y of a plane with the given start and line pitch.
template <typename T> T* rowOf(T* pPlane, uint64_t linePitch, int32_t y)
{
    return pPlane + static_cast<uint64_t>(y) * linePitch;
}

// Sample positions inside a 4-sample pair.
struct PairPositions
{
    uint32_t y0;
    uint32_t u;
    uint32_t y1;
    uint32_t v;
};

// Y0 U Y1 V (YUYV) or U Y0 V Y1.
constexpr PairPositions pairPositions(bool isYUYV)
{
    return isYUYV ? PairPositions{0, 1, 2, 3} : PairPositions{1, 0, 3, 2};
}

// Packed 4:2:2 of Sample into packed 4:4:4 with the component order order; routine names the failures. The
// unpaired last pixel of an odd width has its Y and U, its V is the pair's before it.
template <typename Sample>
void expandYUV422ToYUV444(const char* routine, const CImageLayout2D& source, CImageLayout2D& destination,
                          const CFltFormatConvert::RegionSize& size, bool isYUYV, const int order[3])
{
    const std::array<int, 3> slot{order[0], order[1], order[2]};
    const auto data = requireData(routine, source, destination);
    // The odd last pixel takes the V of the pair before it: the width that is converted needs a pair.
    const auto region = boundedRegion(size, source, destination);
    if (region.width < 2) {
        ThrowImageProcessingExceptionWithCode(routine, kDevInputParamInvalid,
                                              "This function needs an input width greater than 1 in order to work");
    }
    const PairPositions at = pairPositions(isYUYV);
    const uint64_t sourcePitch = source.GetLinePitch(0);
    const uint64_t destinationPitch = destination.GetLinePitch(0);
    const int32_t pairs = region.width / 2;
    const bool isOdd = region.width % 2 != 0;
    const uint8_t* const pSource = data.pSource;
    uint8_t* const pDestination = data.pDestination;
    forEachRow(region, [=](int32_t y) {
        const auto* const pFrom = reinterpret_cast<const Sample*>(rowOf(pSource, sourcePitch, y));
        auto* const pTo = reinterpret_cast<Sample*>(rowOf(pDestination, destinationPitch, y));
        for (int32_t p = 0; p < pairs; ++p) {
            const Sample* const s = pFrom + 4 * p;
            Sample* const d = pTo + 6 * p;
            d[slot[0]] = s[at.y0];
            d[slot[1]] = s[at.u];
            d[slot[2]] = s[at.v];
            d[3 + slot[0]] = s[at.y1];
            d[3 + slot[1]] = s[at.u];
            d[3 + slot[2]] = s[at.v];
        }
        if (isOdd) {
            const Sample* const s = pFrom + 4 * pairs;
            Sample* const d = pTo + 6 * pairs;
            d[slot[0]] = s[at.y0];
            d[slot[1]] = s[at.u];
            d[slot[2]] = pFrom[4 * (pairs - 1) + at.v];
        }
    });
}

} // namespace zv::formatconvert

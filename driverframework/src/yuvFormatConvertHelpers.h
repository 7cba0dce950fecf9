#pragma once

#include "driverframework/CFltFormatConvert.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/imageProcessingErrors.h"
#include "formatConvertHelpers.h"

#include <algorithm>
#include <cstdint>

// What the YUV routine families of CFltFormatConvert share: the checked data pointers of a source and destination,
// the area a routine may touch, and the row loop.
namespace zv::formatconvert {

// Below this the rows run on the calling thread alone.
constexpr int64_t kYUVParallelMinPixels = 32 * 1024;

// Data of a routine's source and destination; throws "Either source or destination pointer is null" from routine
// when either has none.
struct RoutineData
{
    const uint8_t* pSource;
    uint8_t* pDestination;
};

inline RoutineData requireData(const char* routine, const CImageLayout2D& source, const CImageLayout2D& destination)
{
    const uint8_t* const pSource = dataOf(source);
    uint8_t* const pDestination = dataOf(destination);
    if (pSource == nullptr || pDestination == nullptr) {
        ThrowImageProcessingException(routine, "Either source or destination pointer is null");
    }
    return RoutineData{pSource, pDestination};
}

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

} // namespace zv::formatconvert

// 8-bit RGB reorderings of CFltFormatConvert: packed and planar layouts, values unchanged.
#include "driverframework/CFltFormatConvert.h"

#include <cstdint>
#include <cstring>

#include "driverframework/imageProcessingErrors.h"
#include "driverframework/parallelLoops.h"
#include "formatConvertHelpers.h"

namespace zv {

using formatconvert::checkStatus;
using formatconvert::dataOf;
using formatconvert::kRedBlueSwapOrder;
using formatconvert::planeOf;
using formatconvert::roiOf;
using formatconvert::stepOf;

void CFltFormatConvert::BGR888PackedToRGBx888Planar(const CImageLayout2D& source, CImageLayout2D& destination)
{
    Ipp8u* const planes[3] = {planeOf(destination, 0), planeOf(destination, 1), planeOf(destination, 2)};
    checkStatus(ippiCopy_8u_C3P3R(dataOf(source), stepOf(source), planes, stepOf(destination), roiOf(m_regionSize)),
                "BGR888PackedToRGBx888Planar", "ippiCopy_8u_C3P3R");
}

void CFltFormatConvert::RGB888PackedToRGBx888Planar(const CImageLayout2D& source, CImageLayout2D& destination)
{
    Ipp8u* const planes[3] = {planeOf(destination, 2), planeOf(destination, 1), planeOf(destination, 0)};
    checkStatus(ippiCopy_8u_C3P3R(dataOf(source), stepOf(source), planes, stepOf(destination), roiOf(m_regionSize)),
                "RGB888PackedToRGBx888Planar", "ippiCopy_8u_C3P3R");
}

void CFltFormatConvert::RGBx888PackedToRGBx888Planar(const CImageLayout2D& source, CImageLayout2D& destination)
{
    Ipp8u* const planes[4] = {planeOf(destination, 2), planeOf(destination, 1), planeOf(destination, 0),
                              planeOf(destination, 3)};
    checkStatus(ippiCopy_8u_C4P4R(dataOf(source), stepOf(source), planes, stepOf(destination), roiOf(m_regionSize)),
                "RGBx888PackedToRGBx888Planar", "ippiCopy_8u_C4P4R");
}

void CFltFormatConvert::RGBx888PlanarToRGB888Packed(const CImageLayout2D& source, CImageLayout2D& destination)
{
    const Ipp8u* const planes[3] = {planeOf(source, 2), planeOf(source, 1), planeOf(source, 0)};
    checkStatus(
        ippiCopy_8u_P3C3R(planes, stepOf(source), dataOf(destination), stepOf(destination), roiOf(m_regionSize)),
        "RGBx888PlanarToRGB888Packed", "ippiCopy_8u_P3C3R");
}

void CFltFormatConvert::RGBx888PlanarToBGR888Packed(const CImageLayout2D& source, CImageLayout2D& destination)
{
    const Ipp8u* const planes[3] = {planeOf(source, 0), planeOf(source, 1), planeOf(source, 2)};
    checkStatus(
        ippiCopy_8u_P3C3R(planes, stepOf(source), dataOf(destination), stepOf(destination), roiOf(m_regionSize)),
        "RGBx888PlanarToBGR888Packed", "ippiCopy_8u_P3C3R");
}

void CFltFormatConvert::RGBx888PlanarToRGBx888Packed(const CImageLayout2D& source, CImageLayout2D& destination)
{
    const Ipp8u* const planes[4] = {planeOf(source, 2), planeOf(source, 1), planeOf(source, 0), planeOf(source, 3)};
    checkStatus(
        ippiCopy_8u_P4C4R(planes, stepOf(source), dataOf(destination), stepOf(destination), roiOf(m_regionSize)),
        "RGBx888PlanarToRGBx888Packed", "ippiCopy_8u_P4C4R");
}

void CFltFormatConvert::RGBx888PackedToRGB888Packed(const CImageLayout2D& source, CImageLayout2D& destination)
{
    checkStatus(ippiCopy_8u_AC4C3R(dataOf(source), stepOf(source), dataOf(destination), stepOf(destination),
                                   roiOf(m_regionSize)),
                "RGBx888PackedToRGB888Packed", "ippiCopy_8u_AC4C3R");
}

void CFltFormatConvert::RGB888PackedToRGBx888Packed(const CImageLayout2D& source, CImageLayout2D& destination)
{
    checkStatus(ippiCopy_8u_C3AC4R(dataOf(source), stepOf(source), dataOf(destination), stepOf(destination),
                                   roiOf(m_regionSize)),
                "RGB888PackedToRGBx888Packed", "ippiCopy_8u_C3AC4R");
}

void CFltFormatConvert::RGB888PackedToBGR888Packed(CImageLayout2D& layout)
{
    uint8_t* const pData = dataOf(layout);
    const int step = stepOf(layout);
    const ParallelChunking plan =
        ComputeParallelChunking(GetOpenMPProcessorCount(), m_regionSize.width, m_regionSize.height);
    if (plan.partCount == 0) {
        // An empty region still reports what the primitive says about it.
        checkStatus(ippiSwapChannels_8u_C3IR(pData, step, roiOf(m_regionSize), kRedBlueSwapOrder),
                    "RGB888PackedToBGR888Packed", "ippiSwapChannels_8u_C3IR");
        return;
    }
    ParallelLoopFailure failure;
    RunParallelParts(plan.partCount, [&](int32_t part) {
        // A null pData stays null, so that the primitive reports it.
        uint8_t* const pStripe =
            pData != nullptr ? pData + static_cast<int64_t>(plan.GetFirstRow(part)) * step : nullptr;
        const IppiSize stripe{m_regionSize.width, plan.GetRowCount(part)};
        failure.CheckStatus(part, ippiSwapChannels_8u_C3IR(pStripe, step, stripe, kRedBlueSwapOrder),
                            "RGB888PackedToBGR888Packed", "(ippiSwapChannels_8u_C3IR)");
    });
    failure.RethrowIfFailed();
}

void CFltFormatConvert::CopyPlanes(const CImageLayout2D& source, CImageLayout2D& destination)
{
    const uint8_t* const pSource = dataOf(source);
    uint8_t* const pDestination = dataOf(destination);
    if (pSource == nullptr || pDestination == nullptr) {
        ThrowImageProcessingException("CopyPlanes", "Either source or destination pointer is null");
    }
    const int64_t rows = source.GetHeight();
    const size_t rowBytes = source.GetWidth();
    for (int channel = 0; channel < source.GetChannelCount(); ++channel) {
        const uint8_t* const pFrom = pSource + source.GetChannelOffset(channel);
        uint8_t* const pTo = pDestination + destination.GetChannelOffset(channel);
        const uint64_t fromPitch = source.GetLinePitch(channel);
        const uint64_t toPitch = destination.GetLinePitch(channel);
        ForEachParallelIteration(rows, static_cast<int64_t>(rowBytes) * rows >= 32768, [&](int64_t y) {
            std::memcpy(pTo + static_cast<uint64_t>(y) * toPitch, pFrom + static_cast<uint64_t>(y) * fromPitch,
                        rowBytes);
        });
    }
}

} // namespace zv

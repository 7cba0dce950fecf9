// Conversions of CFltFormatConvert from 8-bit RGB to grey, YUV and packed 10-bit RGB, and the YUV 4:2:2 repacking.
// The colour arithmetic is that of the primitives, which take red, green, blue.
#include "driverframework/CFltFormatConvert.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "driverframework/BufferInstallationScope.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/parallelLoops.h"
#include "formatConvertHelpers.h"

namespace zv {

using formatconvert::checkStatus;
using formatconvert::dataOf;
using formatconvert::kRedBlueSwapOrder;
using formatconvert::kUYVOrder;
using formatconvert::kYUV411GroupBytes;
using formatconvert::planeOf;
using formatconvert::roiOf;
using formatconvert::stepOf;
using formatconvert::yuv422PlanesOf;

namespace {

constexpr int kRGBxRedBlueSwapOrder[4] = {2, 1, 0, 3};
constexpr int kPairFlipOrder[4] = {1, 0, 3, 2};
constexpr char kNullPointer[] = "Either source or destination pointer is null";

constexpr int kWidthTooSmallCode = -2112;
constexpr uint32_t kYUV422GroupBytes = 8;
constexpr uint32_t kPixelsPerYUV411Group = 4;
constexpr uint32_t kMaxDimension = INT32_MAX;

// Fields of a packed 10-bit word: an 8-bit sample goes into the top 8 bits of its field.
constexpr uint32_t kField0Shift = 2;
constexpr uint32_t kField1Shift = 12;
constexpr uint32_t kField2Shift = 22;

uint32_t packFields(uint32_t f0, uint32_t f1, uint32_t f2)
{
    return f0 << kField0Shift | f1 << kField1Shift | f2 << kField2Shift;
}

void storeWord(uint8_t* pTo, uint32_t word)
{
    std::memcpy(pTo, &word, sizeof(word));
}

bool isWidePixelDepth(int bits)
{
    return bits == 10 || bits == 12 || bits == 14 || bits == 16;
}

// Throws unless width x height pixels of bytesPerPixel fit into layout's rows.
void requireRows(const CImageLayout2D& layout, int32_t width, int32_t height, uint64_t bytesPerPixel,
                 const char* routine)
{
    if (width < 0 || height < 0 || layout.GetHeight() < static_cast<uint32_t>(height) ||
        layout.GetLinePitch(0) < uint64_t{static_cast<uint32_t>(width)} * bytesPerPixel) {
        ThrowImageProcessingException(routine, "Invalid image size for this layout");
    }
}

} // namespace

void CFltFormatConvert::BGR888PackedToYUV444Packed(const CImageLayout2D& source, CImageLayout2D& destination)
{
    checkStatus(ippiRGBToYUV_8u_C3R(dataOf(source), stepOf(source), dataOf(destination), stepOf(destination),
                                    roiOf(m_regionSize)),
                "BGR888PackedToYUV444Packed", "ippiRGBToYUV_8u_C3R");
}

void CFltFormatConvert::BGR888PackedToYUV422Packed(const CImageLayout2D& source, CImageLayout2D& destination)
{
    checkStatus(ippiRGBToYUV422_8u_C3C2R(dataOf(source), stepOf(source), dataOf(destination), stepOf(destination),
                                         roiOf(m_regionSize)),
                "BGR888PackedToYUV422Packed", "ippiRGBToYUV422_8u_C3C2R");
}

void CFltFormatConvert::BGR888PackedToYUV422Planar(const CImageLayout2D& source, CImageLayout2D& destination)
{
    auto [planes, steps] = yuv422PlanesOf(destination);
    checkStatus(ippiRGBToYUV422_8u_C3P3R(dataOf(source), stepOf(source), planes, steps, roiOf(m_regionSize)),
                "BGR888PackedToYUV422Planar", "ippiRGBToYUV422_8u_C3P3R");
}

void CFltFormatConvert::RGB888PackedToYUV422Packed(CImageLayout2D& source, CImageLayout2D& destination)
{
    checkStatus(ippiSwapChannels_8u_C3IR(dataOf(source), stepOf(source), roiOf(m_regionSize), kRedBlueSwapOrder),
                "RGB888PackedToYUV422Packed", "ippiSwapChannels_8u_C3IR");
    checkStatus(ippiRGBToYUV422_8u_C3C2R(dataOf(source), stepOf(source), dataOf(destination), stepOf(destination),
                                         roiOf(m_regionSize)),
                "RGB888PackedToYUV422Packed", "ippiRGBToYUV422_8u_C3C2R");
}

void CFltFormatConvert::RGB888PackedToYUV422Planar(CImageLayout2D& source, CImageLayout2D& destination)
{
    checkStatus(ippiSwapChannels_8u_C3IR(dataOf(source), stepOf(source), roiOf(m_regionSize), kRedBlueSwapOrder),
                "RGB888PackedToYUV422Planar", "ippiSwapChannels_8u_C3IR");
    auto [planes, steps] = yuv422PlanesOf(destination);
    checkStatus(ippiRGBToYUV422_8u_C3P3R(dataOf(source), stepOf(source), planes, steps, roiOf(m_regionSize)),
                "RGB888PackedToYUV422Planar", "ippiRGBToYUV422_8u_C3P3R");
}

void CFltFormatConvert::RGBx888PlanarToYUV422Planar(const CImageLayout2D& source, CImageLayout2D& destination)
{
    const Ipp8u* const sourcePlanes[3] = {planeOf(source, 0), planeOf(source, 1), planeOf(source, 2)};
    auto [planes, steps] = yuv422PlanesOf(destination);
    checkStatus(ippiRGBToYUV422_8u_P3R(sourcePlanes, stepOf(source, 0), planes, steps, roiOf(m_regionSize)),
                "RGBx888PlanarToYUV422Planar", "ippiRGBToYUV422_8u_P3R");
}

void CFltFormatConvert::RGBPackedToMonoNoAlpha(CImageLayout2D& source, CImageLayout2D& destination, CDriver* pDriver,
                                               const int order[3])
{
    if (source.GetChannelBitDepth(0) != 8) {
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(Conversion{pDriver, source, destination, GetDestinationFormat()}, 0,
                                                 source.GetPixelFormat(), scope);
        auto* const pReordered = reinterpret_cast<Ipp16u*>(dataOf(i1));
        checkStatus(ippiSwapChannels_16u_C3R(reinterpret_cast<const Ipp16u*>(dataOf(source)), stepOf(source),
                                             pReordered, stepOf(i1), roiOf(m_regionSize), order),
                    "RGBPackedToMonoNoAlpha", "ippiSwapChannels_16u_C3R");
        checkStatus(ippiRGBToGray_16u_C3C1R(pReordered, stepOf(i1), reinterpret_cast<Ipp16u*>(dataOf(destination)),
                                            stepOf(destination), roiOf(m_regionSize)),
                    "RGBPackedToMonoNoAlpha", "ippiRGBToGray_16u_C3C1R");
        return;
    }
    checkStatus(ippiSwapChannels_8u_C3IR(dataOf(source), stepOf(source), roiOf(m_regionSize), order),
                "RGBPackedToMonoNoAlpha", "ippiSwapChannels_8u_C3IR");
    checkStatus(ippiRGBToGray_8u_C3C1R(dataOf(source), stepOf(source), dataOf(destination), stepOf(destination),
                                       roiOf(m_regionSize)),
                "RGBPackedToMonoNoAlpha", "ippiRGBToGray_8u_C3C1R");
}

void CFltFormatConvert::RGBx888PackedToMono8(CImageLayout2D& source, CImageLayout2D& destination)
{
    checkStatus(ippiSwapChannels_8u_C4IR(dataOf(source), stepOf(source), roiOf(m_regionSize), kRGBxRedBlueSwapOrder),
                "RGBx888PackedToMono8", "ippiSwapChannels_8u_C4IR");
    checkStatus(ippiRGBToGray_8u_AC4C1R(dataOf(source), stepOf(source), dataOf(destination), stepOf(destination),
                                        roiOf(m_regionSize)),
                "RGBx888PackedToMono8", "ippiRGBToGray_8u_AC4C1R");
}

void CFltFormatConvert::PackToBGR101010Packed_V2_FromRGB888(const CImageLayout2D& source, CImageLayout2D& destination,
                                                            int32_t width, int32_t height, const int order[3],
                                                            int32_t pixelStride)
{
    const uint8_t* const pSource = dataOf(source);
    uint8_t* const pDestination = dataOf(destination);
    if (pSource == nullptr || pDestination == nullptr) {
        ThrowImageProcessingException("PackToBGR101010Packed_V2_FromRGB888", kNullPointer);
    }
    const int maxIndex = std::max({order[0], order[1], order[2]});
    if (pixelStride < 1 || std::min({order[0], order[1], order[2]}) < 0 || maxIndex >= pixelStride) {
        ThrowImageProcessingException("PackToBGR101010Packed_V2_FromRGB888", "Invalid channel order or pixel stride");
    }
    requireRows(source, width, height, static_cast<uint64_t>(pixelStride), "PackToBGR101010Packed_V2_FromRGB888");
    requireRows(destination, width, height, sizeof(uint32_t), "PackToBGR101010Packed_V2_FromRGB888");
    const uint64_t sourcePitch = source.GetLinePitch(0);
    const uint64_t destinationPitch = destination.GetLinePitch(0);
    const int o0 = order[0];
    const int o1 = order[1];
    const int o2 = order[2];
    ForEachParallelIteration(height, int64_t{width} * height >= 32768, [&](int32_t y) {
        const uint8_t* p = pSource + static_cast<uint64_t>(y) * sourcePitch;
        uint8_t* pTo = pDestination + static_cast<uint64_t>(y) * destinationPitch;
        for (int32_t x = 0; x < width; ++x, p += pixelStride, pTo += sizeof(uint32_t)) {
            storeWord(pTo, packFields(p[o0], p[o1], p[o2]));
        }
    });
}

void CFltFormatConvert::PackToBGR101010Packed_V2_FromMono8(const CImageLayout2D& source, CImageLayout2D& destination,
                                                           int32_t width, int32_t height)
{
    const uint8_t* const pSource = dataOf(source);
    uint8_t* const pDestination = dataOf(destination);
    if (pSource == nullptr || pDestination == nullptr) {
        ThrowImageProcessingException("PackToBGR101010Packed_V2_FromMono8", kNullPointer);
    }
    requireRows(source, width, height, 1, "PackToBGR101010Packed_V2_FromMono8");
    requireRows(destination, width, height, sizeof(uint32_t), "PackToBGR101010Packed_V2_FromMono8");
    const uint64_t sourcePitch = source.GetLinePitch(0);
    const uint64_t destinationPitch = destination.GetLinePitch(0);
    ForEachParallelIteration(height, int64_t{width} * height >= 32768, [&](int32_t y) {
        const uint8_t* const pFrom = pSource + static_cast<uint64_t>(y) * sourcePitch;
        uint8_t* const pTo = pDestination + static_cast<uint64_t>(y) * destinationPitch;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t v = pFrom[x];
            storeWord(pTo + sizeof(uint32_t) * static_cast<uint32_t>(x), packFields(v, v, v));
        }
    });
}

void CFltFormatConvert::YUV422PackedToYUV411_UYYVYY_Packed(const CImageLayout2D& source, CImageLayout2D& destination,
                                                           bool isYUYVSource)
{
    const uint8_t* const pSource = dataOf(source);
    uint8_t* const pDestination = dataOf(destination);
    if (pSource == nullptr || pDestination == nullptr) {
        ThrowImageProcessingException("YUV422PackedToYUV411_UYYVYY_Packed", kNullPointer);
    }
    if (source.GetWidth() < 2) {
        ThrowImageProcessingExceptionWithCode("YUV422PackedToYUV411_UYYVYY_Packed", kWidthTooSmallCode,
                                              "This function needs an input width greater than 1 in order to work");
    }
    // Only the groups that both rows hold.
    const uint64_t sourcePitch = source.GetLinePitch(0);
    const uint64_t destinationPitch = destination.GetLinePitch(0);
    const uint64_t groups = std::min({uint64_t{source.GetWidth() / kPixelsPerYUV411Group},
                                      sourcePitch / kYUV422GroupBytes, destinationPitch / kYUV411GroupBytes});
    const int64_t rows = std::min(source.GetHeight(), destination.GetHeight());
    // Destination byte k takes source byte pick[k].
    static constexpr uint8_t kFromYUYV[kYUV411GroupBytes] = {1, 0, 2, 3, 4, 6};
    static constexpr uint8_t kFromUYVY[kYUV411GroupBytes] = {0, 1, 3, 2, 5, 7};
    const uint8_t* const pick = isYUYVSource ? kFromYUYV : kFromUYVY;
    ForEachParallelIteration(rows, static_cast<int64_t>(groups) * rows >= 8192, [&](int64_t y) {
        const uint8_t* s = pSource + static_cast<uint64_t>(y) * sourcePitch;
        uint8_t* d = pDestination + static_cast<uint64_t>(y) * destinationPitch;
        for (uint64_t g = 0; g < groups; ++g, s += kYUV422GroupBytes, d += kYUV411GroupBytes) {
            for (uint32_t k = 0; k < kYUV411GroupBytes; ++k) {
                d[k] = s[pick[k]];
            }
        }
    });
}

void CFltFormatConvert::YUV422PackedFormatFlip(CImageLayout2D& layout, bool relabel)
{
    const int bits = layout.GetChannelBitDepth(0);
    if (bits == 8) {
        const IppiSize pairs{m_regionSize.width / 2, m_regionSize.height};
        // A row of a single pixel has no pair to reorder.
        if (pairs.width > 0) {
            checkStatus(ippiSwapChannels_8u_C4IR(dataOf(layout), stepOf(layout), pairs, kPairFlipOrder),
                        "YUV422PackedFormatFlip", "ippiSwapChannels_8u_C4IR");
        }
    } else if (isWidePixelDepth(bits)) {
        if (layout.GetWidth() > kMaxDimension || layout.GetHeight() > kMaxDimension) {
            ThrowImageProcessingException("YUV422PackedFormatFlip", "Invalid image size");
        }
        ParallelSwapWordHalves(dataOf(layout), stepOf(layout), static_cast<int32_t>(layout.GetWidth()),
                               static_cast<int32_t>(layout.GetHeight()));
    }
    if (!relabel) {
        return;
    }
    switch (layout.GetPixelFormat()) {
    case ibpfYUV422Packed:
        layout.SetPixelFormat(ibpfYUV422_UYVYPacked);
        break;
    case ibpfYUV422_UYVYPacked:
        layout.SetPixelFormat(ibpfYUV422Packed);
        break;
    case ibpfYUV422_10Packed:
        layout.SetPixelFormat(ibpfYUV422_UYVY_10Packed);
        break;
    case ibpfYUV422_UYVY_10Packed:
        layout.SetPixelFormat(ibpfYUV422_10Packed);
        break;
    default:
        break;
    }
}

void CFltFormatConvert::swapYUVToUYV(CImageLayout2D& layout)
{
    checkStatus(ippiSwapChannels_8u_C3IR(dataOf(layout), stepOf(layout), roiOf(m_regionSize), kUYVOrder), "DoExecute",
                "ippiSwapChannels_8u_C3IR");
}

} // namespace zv

#pragma once

#include "driverframework/CFltFormatConvert.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/imageProcessingErrors.h"
#include "falcrum/falcrum.h"
#include "imageSamples.h"

#include <algorithm>
#include <cstdint>
#include <string>

// Addressing and status checks that the conversion routine families of CFltFormatConvert share.
namespace zv::formatconvert {

// Sample orders of the channel swaps and the 4:4:4 writers: red and blue exchanged; Y U V; U Y V.
inline constexpr int kRedBlueSwapOrder[3] = {2, 1, 0};
inline constexpr int kYUV444Order[3] = {0, 1, 2};
inline constexpr int kUYVOrder[3] = {1, 0, 2};
inline constexpr uint8_t kNeutralChroma = 128;
// Bytes of a YUV411 group of four pixels: U, Y0, Y1, V, Y2, Y3.
inline constexpr uint32_t kYUV411GroupBytes = 6;
// The status of the shift checks.
inline constexpr int kInvalidShiftCode = -1;

// Mono10, Mono12, Mono14 and Mono16.
inline bool isWideMono(TImageBufferPixelFormat format)
{
    return format == ibpfMono10 || format == ibpfMono12 || format == ibpfMono14 || format == ibpfMono16;
}

// RGB101010Packed to RGB161616Packed.
inline bool isHighBitDepthRGB(TImageBufferPixelFormat format)
{
    return format >= ibpfRGB101010Packed && format <= ibpfRGB161616Packed;
}

// The image data of a layout; null without buffer or memory.
inline uint8_t* dataOf(const CImageLayout2D& layout)
{
    return imageDataOf(layout);
}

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

// Plane channel of a planar layout (data + channel offset); null without data.
inline uint8_t* planeOf(const CImageLayout2D& layout, int channel)
{
    uint8_t* const pData = dataOf(layout);
    return pData != nullptr ? pData + layout.GetChannelOffset(channel) : nullptr;
}

// The line pitch of channel as a primitive's step; a pitch beyond INT32_MAX becomes negative, which the primitives
// refuse.
inline int stepOf(const CImageLayout2D& layout, int channel = 0)
{
    return static_cast<int>(layout.GetLinePitch(channel));
}

// A primitive's step for a chroma plane: planes of a 1-pixel-wide planar 4:2:2 image have a line pitch of 0, and
// the primitives, which read no chroma there, refuse a step below 1.
inline int chromaStepOf(const CImageLayout2D& layout, int channel)
{
    return std::max(1, stepOf(layout, channel));
}

// The Y, U and V planes of a planar 4:2:2 layout with their steps, as the primitives take them.
struct YUV422Planes
{
    Ipp8u* planes[3];
    int steps[3];
};

inline YUV422Planes yuv422PlanesOf(const CImageLayout2D& layout)
{
    return YUV422Planes{{planeOf(layout, 0), planeOf(layout, 1), planeOf(layout, 2)},
                        {stepOf(layout, 0), chromaStepOf(layout, 1), chromaStepOf(layout, 2)}};
}

inline IppiSize roiOf(const CFltFormatConvert::RegionSize& region)
{
    return IppiSize{region.width, region.height};
}

// A status other than 0 throws EImageProcessing from routine with the status and "(<primitive>)".
inline void checkStatus(IppStatus status, const char* routine, const char* primitive)
{
    if (status != ippStsNoErr) {
        ThrowImageProcessingExceptionWithCode(routine, status, std::string("(") + primitive + ")");
    }
}

} // namespace zv::formatconvert

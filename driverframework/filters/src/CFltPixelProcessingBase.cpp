/*
 * Maps a multi-channel format to the mono format of its bit depth, falling back to 8 bits for
 * other depths; single-channel formats pass unchanged.
 */
#include "driverframework/CFltPixelProcessingBase.h"

namespace zv {

TImageBufferPixelFormat CFltPixelProcessingBase::GetSingleChannelFormat(TImageBufferPixelFormat format)
{
    if (GetChannelCount(format) == 1) {
        return format;
    }
    switch (GetChannelBitDepth(format)) {
    case 10:
        return ibpfMono10;
    case 12:
        return ibpfMono12;
    case 14:
        return ibpfMono14;
    case 16:
        return ibpfMono16;
    default:
        return ibpfMono8;
    }
}

} // namespace zv

#pragma once

#include "driverframework/CFltBase.h"
#include "driverframework/pixelFormats.h"

namespace zv {

// Base of the filters that treat the samples of every channel alike.
class CFltPixelProcessingBase : public CFltBase
{
public:
    using CFltBase::CFltBase;

    // A single-channel format unchanged; otherwise the mono format of the channel bit depth (10, 12, 14 or 16),
    // ibpfMono8 for any other depth. A value that names no format throws EImageLayout.
    static TImageBufferPixelFormat GetSingleChannelFormat(TImageBufferPixelFormat format);
};

} // namespace zv

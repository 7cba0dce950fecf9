#pragma once

#include "gentlconsumer/CGenTLFunc.h"

#include <cstdint>

namespace zv {

// The device end's data of one request: m_layout is the capture layout, m_secondLayout the chain-preparation
// layout (its buffer a CVirtualBuffer), and the geometry the device is expected to deliver, filled when the
// request's settings are applied. Touched by the request worker and the post-processing thread, one at a time.
class CGenTLFunc::CGenICamDeviceData : public CCameraDeviceFuncObj::CCameraDeviceData
{
public:
    CImageLayout2D& CaptureLayout() { return m_layout; }
    CImageLayout2D& ChainPreparationLayout() { return m_secondLayout; }

    TImageBufferPixelFormat m_pixelFormat = ibpfMono8;
    // 0 to 3, or -1 for none.
    int32_t m_bayerParity = -1;
    int32_t m_imageOffsetX = 0;
    int32_t m_imageOffsetY = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    // The request's stream; from the request control's "RequestQueue".
    uint32_t m_streamChannelIndex = 0;
    // Copy of the request setting "ImageRequestTimeout_ms".
    int32_t m_imageRequestTimeout_ms = 0;
};

} // namespace zv

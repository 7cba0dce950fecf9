#pragma once

#include "driverframework/CFltPixelProcessingBase.h"
#include "driverframework/pixelFormats.h"

#include <cstdint>

namespace zv {

// Rearranges the channels of an image into one single-channel image of the same channel bit depth, in a new
// buffer: the channel images one below the other, side by side, or one of them only. Channels count in the order
// of the format's channel descriptions; the x byte or plane of the RGBx formats is dropped. Deinterlacing also puts
// the even lines of every channel image over its odd ones (line pairs for Bayer data). A Bayer attribute survives
// only for single-channel input. Used by one thread at a time, the one running the request.
class CFltChannelSplit : public CFltPixelProcessingBase
{
public:
    enum TMode : int32_t
    {
        csmVertical = 0,
        csmHorizontal = 1,
        csmExtractSingle = 2
    };

    CFltChannelSplit();

    bool RequiresOutputBuffer() const override { return IsActive(); }
    // ExtractSingle with a channel index the input does not have.
    bool IsNotApplicable(const CProcHead* pRequest, const CImageLayout2D& input) const override;

    void SetInputFormat(TImageBufferPixelFormat format) { m_inputFormat = format; }
    TImageBufferPixelFormat GetInputFormat() const { return m_inputFormat; }
    void SetMode(TMode mode) { m_mode = mode; }
    TMode GetMode() const { return m_mode; }
    void SetChannelIndex(int32_t index) { m_channelIndex = index; }
    int32_t GetChannelIndex() const { return m_channelIndex; }
    void SetDeinterlace(bool isDeinterlaced) { m_isDeinterlaced = isDeinterlaced; }
    bool IsDeinterlaced() const { return m_isDeinterlaced; }

protected:
    // Installs the output through the request's driver (both needed) and fills it; the input's buffer is given
    // back. Failures throw EImageProcessing.
    CImageLayout2D* DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput) override;

private:
    TImageBufferPixelFormat m_inputFormat = ibpfMono8;
    TMode m_mode = csmVertical;
    int32_t m_channelIndex = 0;
    bool m_isDeinterlaced = false;
};

} // namespace zv

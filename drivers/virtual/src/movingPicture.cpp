/*
 * Draws a picture that wanders over a plain background, and computes its next position. Each
 * drawing call turns the gain into a 256-entry table, fills the whole image with the background,
 * picks a drawing for the pixel format and copies the picture through the table. The position is
 * kept by the caller, who steps each axis with MovePicturePosition and passes the results on as x
 * and y. Nothing is remembered between calls.
 */
#include "virelo/movingPicture.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/pixelFormats.h"
#include "rampLevel.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zv {

namespace {

// Pixels moved along one axis per call of MovePicturePosition.
constexpr int32_t kPictureStep = 3;
constexpr int32_t kBytesPerPicturePixel = 3;

using SampleTable = std::array<uint8_t, 256>;

// Where a picture sample goes in a pixel of the destination format. The memory orders are those every stage reads:
// RGB888Packed and RGBx888Packed blue, green, red (and a fourth byte); BGR888Packed red, green, blue; the planar
// formats red, green, blue planes; the 2-byte RGB formats blue, green, red samples; BGR101010Packed_V2 red in bits
// 0..9, green in 10..19, blue in 20..29.
enum class TDrawing
{
    RGB8,
    BGR8,
    Planar8,
    RGB16,
    BGR10V2,
    None
};

// Formats that differ only in bit depth or in an unused fourth channel share a drawing; the depth
// enters later as a shift. A format that maps to None makes DrawMovingPicture throw.
TDrawing drawingOf(TImageBufferPixelFormat format)
{
    switch (format) {
    case ibpfRGBx888Packed:
    case ibpfRGB888Packed:
        return TDrawing::RGB8;
    case ibpfBGR888Packed:
        return TDrawing::BGR8;
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
        return TDrawing::Planar8;
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
        return TDrawing::RGB16;
    case ibpfBGR101010Packed_V2:
        return TDrawing::BGR10V2;
    default:
        return TDrawing::None;
    }
}

// Addresses of the pixels of up to three channels (planes) of a layout.
class CPlanes
{
public:
    // Only the first channelCount entries are set; the others stay null, so at() must not be asked
    // for them. The image memory is borrowed and must outlive this object.
    CPlanes(const CImageLayout2D& layout, uint8_t* pImage, int channelCount)
    {
        for (int channel = 0; channel < channelCount; ++channel) {
            m_pFirst[channel] = pImage + layout.GetChannelOffset(channel);
            m_linePitch[channel] = layout.GetLinePitch(channel);
            m_pixelPitch[channel] = GetPixelPitch(layout.GetPixelFormat(), channel);
        }
    }
    uint8_t* at(int channel, int32_t x, int32_t y) const
    {
        // Widening to size_t before multiplying keeps the offsets of large images from overflowing
        // 32 bits.
        return m_pFirst[channel] + static_cast<size_t>(y) * m_linePitch[channel] +
               static_cast<size_t>(x) * m_pixelPitch[channel];
    }

private:
    std::array<uint8_t*, 3> m_pFirst{};
    std::array<size_t, 3> m_linePitch{};
    std::array<size_t, 3> m_pixelPitch{};
};

void fillBackground(const CImageLayout2D& layout, uint8_t* pImage, const SampleTable& samples)
{
    const auto width = static_cast<size_t>(layout.GetWidth());
    const auto height = static_cast<int32_t>(layout.GetHeight());
    const auto pitch = static_cast<int32_t>(layout.GetLinePitch(0));
    switch (layout.GetPixelFormat()) {
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed: {
        // This background is the format's full level whatever the gain, whereas the default case
        // below follows the gain.
        const auto maxValue = static_cast<uint16_t>(layout.GetMaxChannelValue());
        for (size_t i = 0; i < 3 * width; ++i) {
            ramp::storeSample<uint16_t>(pImage + 2 * i, maxValue);
        }
        ramp::copyFirstLine(pImage, height, pitch);
        break;
    }
    case ibpfBGR101010Packed_V2:
        for (size_t i = 0; i < width; ++i) {
            // All three 10-bit samples are at 1023 and the two top bits are clear.
            ramp::storeSample<uint32_t>(pImage + 4 * i, 0x3FFFFFFFu);
        }
        ramp::copyFirstLine(pImage, height, pitch);
        break;
    default:
        // One byte value suits the 8-bit formats and also 16-bit samples, where 255 twice gives
        // 0xFFFF. With a gain of 0.5 the value is 127 (127.5 truncated).
        std::memset(pImage, samples[255], layout.GetImageSize());
        break;
    }
}

// The picture, bottom-up.
struct PictureSource
{
    const uint8_t* pPixels;
    int32_t height;
    int32_t pitch;
};

// The part of the picture drawn (rows x columns) and where its top left pixel goes.
struct PictureWindow
{
    int32_t rows;
    int32_t columns;
    int32_t x;
    int32_t y;
};

// Output line k (0 = top) takes the picture's line k from the top; every sample through the gain table.
template <TDrawing kDrawing>
void drawPicture(const CPlanes& planes, const PictureSource& source, const PictureWindow& window,
                 const SampleTable& samples, int shift)
{
    for (int32_t k = 0; k < window.rows; ++k) {
        const uint8_t* pSource = source.pPixels + static_cast<size_t>(source.height - 1 - k) * source.pitch;
        const int32_t line = window.y + k;
        for (int32_t c = 0; c < window.columns; ++c, pSource += kBytesPerPicturePixel) {
            const uint8_t blue = samples[pSource[0]];
            const uint8_t green = samples[pSource[1]];
            const uint8_t red = samples[pSource[2]];
            const int32_t column = window.x + c;
            // Chosen at compile time, so the inner loop has no format branch. A fourth byte or
            // plane is not written and keeps the background value.
            if constexpr (kDrawing == TDrawing::RGB8) {
                uint8_t* const pPixel = planes.at(0, column, line);
                pPixel[0] = blue;
                pPixel[1] = green;
                pPixel[2] = red;
            } else if constexpr (kDrawing == TDrawing::BGR8) {
                uint8_t* const pPixel = planes.at(0, column, line);
                pPixel[0] = red;
                pPixel[1] = green;
                pPixel[2] = blue;
            } else if constexpr (kDrawing == TDrawing::Planar8) {
                *planes.at(0, column, line) = red;
                *planes.at(1, column, line) = green;
                *planes.at(2, column, line) = blue;
            } else if constexpr (kDrawing == TDrawing::RGB16) {
                uint8_t* const pPixel = planes.at(0, column, line);
                // The 8-bit value moves to the top of the sample: with 10 bits the shift is 2 and
                // 255 becomes 1020, slightly below the background's 1023.
                ramp::storeSample<uint16_t>(pPixel, static_cast<uint16_t>(blue << shift));
                ramp::storeSample<uint16_t>(pPixel + 2, static_cast<uint16_t>(green << shift));
                ramp::storeSample<uint16_t>(pPixel + 4, static_cast<uint16_t>(red << shift));
            } else {
                // With a shift of 2, red lands in bits 2..9, green in 12..19 and blue in 22..29;
                // the low two bits of each sample stay 0.
                ramp::storeSample<uint32_t>(planes.at(0, column, line),
                                            static_cast<uint32_t>(red) << shift |
                                                static_cast<uint32_t>(green) << (shift + 10) |
                                                static_cast<uint32_t>(blue) << (shift + 20));
            }
        }
    }
}

} // namespace

// Moves one axis by a step and turns round at both ends. For an image of 110 and a picture of 100
// the room is 10, and positions run 0, 3, 6, 9, 7, 4, 1, 0, 3.
void MovePicturePosition(int32_t imageSize, int32_t pictureSize, int32_t& position, bool& isMovingForward)
{
    const int64_t room = static_cast<int64_t>(imageSize) - pictureSize;
    // A picture that fills or exceeds the image stays at 0, and its direction is kept.
    if (room <= 0) {
        position = 0;
        return;
    }
    if (isMovingForward) {
        if (static_cast<int64_t>(position) + pictureSize + kPictureStep <= imageSize) {
            position += kPictureStep;
        } else {
            // The turn starts one step back from the far edge, not from the current position: 9
            // goes to 7 in the example.
            position = static_cast<int32_t>(room - kPictureStep);
            isMovingForward = false;
        }
    } else if (position == 0) {
        // Only an exact 0 turns the picture forward again. A backward step from 1 gives -2, which
        // the range check below makes 0, so the turn follows on the next call.
        position = kPictureStep;
        isMovingForward = true;
    } else {
        position -= kPictureStep;
    }
    // Also catches a position left outside by a smaller image, and a room below 3, where either
    // turn would overshoot and the picture rests at 0.
    if (position < 0 || position > room) {
        position = 0;
    }
}

void DrawMovingPicture(const CImageLayout2D& layout, uint8_t* pImage, const uint8_t* pPicture, int32_t pictureWidth,
                       int32_t pictureHeight, int32_t picturePitch, int32_t x, int32_t y, double gain,
                       const ILogMsgWriter& log)
{
    SampleTable samples{};
    for (size_t s = 0; s < samples.size(); ++s) {
        // Gain is applied once per possible sample value instead of once per pixel. A gain of 2
        // maps 100 to 200 and 200 to 255; negative or NaN products give 0.
        samples[s] = ramp::limitAndTruncate<uint8_t>(gain * static_cast<double>(s), 255);
    }
    // The background goes first because the picture is drawn over it. It is filled even for a
    // format refused below.
    fillBackground(layout, pImage, samples);
    const TImageBufferPixelFormat format = layout.GetPixelFormat();
    const TDrawing drawing = drawingOf(format);
    if (drawing == TDrawing::None) {
        log.writeCriticalError("%s: Unexpected pixel format(%s).\n", "GenerateImage", GetPixelFormatAsString(format));
        throw EInternalError(sprintf("GenerateImage: Unexpected pixel format(%s)", GetPixelFormatAsString(format)));
    }
    // The size is limited to the image without regard to x and y, so the caller must keep x +
    // columns and y + rows inside it. Positions from MovePicturePosition for the same sizes do.
    const PictureWindow window{std::min(static_cast<int32_t>(layout.GetHeight()), pictureHeight),
                               std::min(static_cast<int32_t>(layout.GetWidth()), pictureWidth), x, y};
    const PictureSource source{pPicture, pictureHeight, picturePitch};
    const CPlanes planes(layout, pImage, drawing == TDrawing::Planar8 ? 3 : 1);
    // 0 for 8-bit channels, whose drawings ignore it.
    const int shift = layout.GetChannelBitDepth(0) - 8;
    switch (drawing) {
    case TDrawing::RGB8:
        drawPicture<TDrawing::RGB8>(planes, source, window, samples, shift);
        break;
    case TDrawing::BGR8:
        drawPicture<TDrawing::BGR8>(planes, source, window, samples, shift);
        break;
    case TDrawing::Planar8:
        drawPicture<TDrawing::Planar8>(planes, source, window, samples, shift);
        break;
    case TDrawing::RGB16:
        drawPicture<TDrawing::RGB16>(planes, source, window, samples, shift);
        break;
    case TDrawing::BGR10V2:
        drawPicture<TDrawing::BGR10V2>(planes, source, window, samples, shift);
        break;
    case TDrawing::None:
        break;
    }
}

} // namespace zv

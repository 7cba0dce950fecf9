/*
 * Produces one simulated frame for a request. GenerateImage first tries the image directory if
 * that mode is chosen, then picks the pixel format for the test mode, installs a buffer in the
 * request's layout and draws the pattern into it. Installing has to come before any drawing,
 * because pitch, bit depth and Bayer parity are read back from the installed layout. Motion comes
 * from members that outlive the frame: m_rampPhase is shared by the moving ramps, while the
 * picture position and its directions serve the moving picture modes.
 */
#include "virelo/CVirtualDeviceFunc.h"

#include "driverframework/CBuffer.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/mono12PackedPixels.h"
#include "rampLevel.h"
#include "testModeFormats.h"
#include "virelo/effectiveTestMode.h"
#include "virelo/hotAndColdPixels.h"
#include "virelo/movingPicture.h"
#include "virelo/testPatterns.h"
#include "virelo/yuvRamps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace zv {

namespace {

// Leaky pixel test image: background, and the size an image needs for the leaky pixels.
constexpr uint8_t kLeakyBackground = 128;
// The smallest size that holds every entry of kLeakyPixels: the highest column is 51 and needs a
// width of 52.
constexpr int32_t kLeakyMinWidth = 52;
// The last line used is 275, hence 276 lines. A new entry beyond these limits needs larger values
// here, as GenerateImage checks only the two constants before it writes.
constexpr int32_t kLeakyMinHeight = 276;
// Every byte of the RGB hot and cold pixel image before the overlay.
constexpr uint8_t kHotAndColdRGBBackground = 128;
constexpr int32_t kMono12PackedBitDepth = 12;

// A pixel that is brighter than the background by increment. The sum has to stay within a byte:
// 128 + 40 gives 168, the brightest value in the table.
struct LeakyPixel
{
    int32_t line;
    int32_t column;
    uint8_t increment;
};

constexpr LeakyPixel kLeakyPixels[] = {
    {100, 50, 40}, {101, 49, 40}, {101, 51, 40}, {102, 50, 40}, {150, 25, 35}, {152, 25, 35}, {154, 25, 35},
    {156, 25, 35}, {175, 25, 30}, {175, 27, 30}, {175, 29, 30}, {175, 31, 30}, {275, 40, 30}, {275, 50, 30},
};

// Sample offsets of a packed YUV band: 4:2:2 Y0, Y1, U, V; 4:1:1 Y0, Y1, U, V, Y2, Y3; 4:4:4 Y, U, V.
RampBandSpec bandWithOffsets(std::array<int32_t, 6> offsets)
{
    RampBandSpec band;
    band.sampleOffsets = offsets;
    return band;
}

// The image data of the layout; null when its buffer holds no memory.
uint8_t* pixelsOf(const CImageLayout2D& layout)
{
    // The raw pointer tells whether there is memory at all; drawing starts at the buffer pointer.
    const CBuffer* const pBuffer = layout.GetBuffer();
    return pBuffer && pBuffer->GetRawPointer() ? pBuffer->GetBufferPointer() : nullptr;
}

// width x height x channels, limited to the layout's image size.
size_t areaBytes(const CImageLayout2D& layout, int32_t width, int32_t height, uint32_t channels)
{
    // Callers must make sure that width and height are positive, since a negative number would
    // become huge in the cast. A product beyond 64 bits counts as the largest value and is then
    // cut to the image size, so a memset with the result stays inside the image. Example: 640 x
    // 480 x 3 gives 921600 bytes, or less if the layout is smaller.
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<uint64_t>(width), static_cast<uint64_t>(height), &bytes) ||
        __builtin_mul_overflow(bytes, static_cast<uint64_t>(channels), &bytes)) {
        bytes = UINT64_MAX;
    }
    return static_cast<size_t>(std::min<uint64_t>(bytes, layout.GetImageSize()));
}

// Draws a packed YUV four-band image in the sample type the format's bit depth asks for.
template <template <typename> class TDraw>
void drawPackedYUV(uint8_t* pImage, const CImageLayout2D& layout, int32_t width, int32_t height, int32_t barWidth,
                   const RampBandSpec& band, int32_t phase, double gain)
{
    // Bit depth and pitch come from channel 0 and hold for the whole image, since packed formats
    // keep all channels in one plane. Any depth other than 8 is drawn in 16-bit samples. The phase
    // arrives by value, so callers have to advance m_rampPhase themselves.
    const int bitDepth = layout.GetChannelBitDepth(0);
    const auto pitch = static_cast<int32_t>(layout.GetLinePitch(0));
    if (bitDepth == 8) {
        TDraw<uint8_t>::draw(pImage, width, height, pitch, bitDepth, barWidth, band, phase, gain);
    } else {
        TDraw<uint16_t>::draw(pImage, width, height, pitch, bitDepth, barWidth, band, phase, gain);
    }
}

// A function template cannot be passed as a template template argument, so this struct and the two
// below wrap the draw functions for drawPackedYUV. All three need the same draw signature.
template <typename TSample> struct YUV422Bands
{
    static void draw(void* p, int32_t w, int32_t h, int32_t pitch, int32_t depth, int32_t bar, const RampBandSpec& band,
                     int32_t phase, double gain)
    {
        DrawYUV422FourBands<TSample>(p, w, h, pitch, depth, bar, band, phase, gain);
    }
};
template <typename TSample> struct YUV411Bands
{
    static void draw(void* p, int32_t w, int32_t h, int32_t pitch, int32_t depth, int32_t bar, const RampBandSpec& band,
                     int32_t phase, double gain)
    {
        DrawYUV411FourBands<TSample>(p, w, h, pitch, depth, bar, band, phase, gain);
    }
};
template <typename TSample> struct YUV444Bands
{
    static void draw(void* p, int32_t w, int32_t h, int32_t pitch, int32_t depth, int32_t bar, const RampBandSpec& band,
                     int32_t phase, double gain)
    {
        DrawYUV444FourBands<TSample>(p, w, h, pitch, depth, bar, band, phase, gain);
    }
};

// The Bayer white balance image: red, green, blue at half, half and a quarter of the full scale.
template <typename TSample>
void drawWhiteBalance(uint8_t* pImage, const CImageLayout2D& layout, int32_t width, int32_t height)
{
    // The parity is taken from the installed layout, so the colours land on the pixels that the
    // buffer's own Bayer attribute names.
    const auto pitch = static_cast<int32_t>(layout.GetLinePitch(0));
    const int32_t parity = GetBayerParityAttribute(layout);
    if constexpr (sizeof(TSample) == 1) {
        DrawBayerWhiteBalanceImage<uint8_t>(pImage, width, height, pitch, 128, 128, 64, parity);
    } else {
        const int bitDepth = layout.GetChannelBitDepth(0);
        // Scales the 8-bit values 128, 128 and 64 to the depth in use: 12 bits give 2048, 2048 and
        // 1024, 10 bits give 512, 512 and 256.
        const uint32_t half = 1u << (bitDepth - 1);
        DrawBayerWhiteBalanceImage<uint16_t>(pImage, width, height, pitch, half, half, 1u << (bitDepth - 2), parity);
    }
}

} // namespace

// The picture is computed on the first call and shared afterwards; C++ guarantees that concurrent
// first calls initialise a local static only once. Callers get a read-only pointer into it that
// stays valid for the whole run.
const uint8_t* CVirtualDeviceFunc::GetPicture()
{
    // Colour gradients under a white frame: blue grows from left to right, green from bottom to top, red falls
    // from left to right. Stored bottom-up, blue, green, red. An array has no destructor: a camera's thread may still
    // read it while the process exits.
    static const auto picture = [] {
        std::array<uint8_t, static_cast<size_t>(kPictureLinePitch) * kPictureHeight> pixels{};
        for (int32_t line = 0; line < kPictureHeight; ++line) {
            for (int32_t x = 0; x < kPictureWidth; ++x) {
                // Lines are kPictureLinePitch bytes apart and pixels 3 bytes. Bytes between the
                // last pixel and the end of a line, if the pitch has any, stay 0 from the
                // initialisation.
                uint8_t* const pPixel = &pixels[static_cast<size_t>(line) * kPictureLinePitch + 3 * x];
                const bool isFrame = x < 2 || x >= kPictureWidth - 2 || line < 2 || line >= kPictureHeight - 2;
                // Inside the frame blue and red always add up to 255, since red is 255 minus the
                // same quotient. The products are formed in int and divided by size - 1, so the
                // last column or line would reach exactly 255.
                pPixel[0] = isFrame ? 255 : static_cast<uint8_t>(x * 255 / (kPictureWidth - 1));
                pPixel[1] = isFrame ? 255 : static_cast<uint8_t>(line * 255 / (kPictureHeight - 1));
                pPixel[2] = isFrame ? 255 : static_cast<uint8_t>(255 - x * 255 / (kPictureWidth - 1));
            }
        }
        return pixels;
    }();
    return picture.data();
}

// Fills the request behind head with one frame in the effective format. A size without area still
// gets its buffer installed, but nothing is drawn.
void CVirtualDeviceFunc::GenerateImage(CProcHead& head)
{
    CData& data = DataOf(head);
    CImageLayout2D* pLayout = &data.m_layout;
    // On every return, also by an exception, the request shows the layout as the installation or the reader left it.
    struct CurrentLayoutScope
    {
        CProcHead& head;
        // A reference to the pointer and not a copy: loading a file or installing a buffer may set
        // pLayout to another layout, and the destructor has to report the final one. pLayout is
        // declared before the scope object and therefore outlives it.
        CImageLayout2D*& pLayout;
        ~CurrentLayoutScope() { head.SetCurrentLayout(pLayout); }
    } currentLayoutScope{head, pLayout};

    // Decibels of an amplitude: 0 dB gives a factor of 1, 6 dB about 2 and -12 dB about 0.25.
    const double gain = std::pow(10.0, data.m_gain_dB / 20.0);
    int32_t testMode = data.m_testMode;
    if (testMode == vtmImageDirectory) {
        if (LoadDirectoryImage(data, pLayout)) {
            return;
        }
        // No image could be loaded, so a ramp is drawn instead: mono for an undefined parity,
        // Bayer otherwise. testMode is changed before the format is chosen below, so buffer and
        // pattern belong together.
        testMode = data.m_bayerParity == kBayerParityUndefined ? vtmMovingMonoRamp : vtmMovingBayerDataRamp;
    } else {
        // Any other mode resets the directory position to -1. A failed directory load does not
        // pass here and leaves the index as LoadDirectoryImage set it.
        data.m_imageIndex = -1;
    }
    const int32_t width = data.m_width;
    const int32_t height = data.m_height;
    const bool hasArea = width >= 1 && height >= 1;
    // Has to follow the fallback above, which may have replaced the test mode.
    const TImageBufferPixelFormat format = GetTestModeFormat(testMode, data.m_channelBitDepth);
    // Installs the buffer in the mode's format; the padding of "PaddingX" where the mode has it.
    const auto install = [&](bool withPadding) {
        // Negative sizes are raised to 0, so the buffer is installed with a valid size even where
        // hasArea is false.
        GetDriver()->InstallBuffer(head, pLayout, format, std::max(width, 0), std::max(height, 0), GetDriver()->IsBufferAutoDeleteRequested(),
                                   0, 0, 0);
        if (withPadding) {
            ApplyHorizontalPadding(*pLayout, data.m_paddingX);
        }
        // Fetched only now, so that the pointer belongs to the layout after installation and
        // padding.
        return pixelsOf(*pLayout);
    };
    // Evaluated at each call and not once up front: the line pitch is only known after install has
    // run, and the padding changes it.
    const auto pitch = [&] { return static_cast<int32_t>(pLayout->GetLinePitch(0)); };
    const auto advancePhase = [&] {
        if (width >= 1) {
            // Modes that draw with a phase by value call this after drawing, so the next frame
            // starts further on. A width below 1 leaves the phase alone.
            m_rampPhase = ramp::advancedPhase(m_rampPhase, width);
        }
    };
    if (IsMovingPictureMode(testMode)) {
        // The packed 10-bit BGR format is the one moving picture format installed without padding;
        // the visibility rules hide "PaddingX" for its mode 22 accordingly.
        uint8_t* const pImage = install(format != ibpfBGR101010Packed_V2);
        if (!hasArea) {
            return;
        }
        // Both axes move once per frame with area, even if the buffer has no memory, so the motion
        // depends on the number of frames and not on whether they could be drawn.
        MovePicturePosition(width, kPictureWidth, m_pictureX, m_isPictureMovingRight);
        MovePicturePosition(height, kPictureHeight, m_pictureY, m_isPictureMovingDown);
        if (pImage) {
            DrawMovingPicture(*pLayout, pImage, GetPicture(), kPictureWidth, kPictureHeight, kPictureLinePitch,
                              m_pictureX, m_pictureY, gain, GetLogWriter());
        }
        return;
    }

    switch (testMode) {
    case vtmMovingMonoRamp:
    case vtmHorizontalMonoRamp: {
        uint8_t* const pImage = install(true);
        if (!hasArea) {
            return;
        }
        const bool isMoving = testMode == vtmMovingMonoRamp;
        int32_t fixedPhase = 0;
        // For the moving ramp this binds to the member itself, so a change made while drawing
        // survives the frame. The still ramp gets a local 0 and looks the same every time. That is
        // why advancePhase is not called here.
        int32_t& phase = isMoving ? m_rampPhase : fixedPhase;
        const int bitDepth = pLayout->GetChannelBitDepth(0);
        const int bytesPerPixel = pLayout->GetBytesPerPixel();
        // Two bytes per pixel cover the mono formats above 8 bits; the bit depth passed along
        // tells how many of the 16 bits carry the ramp.
        if (bytesPerPixel == 2) {
            DrawHorizontalMonoRamp<uint16_t>(pImage, width, height, pitch(), bitDepth, data.m_barWidth, phase, isMoving,
                                             gain);
        } else if (bytesPerPixel == 4 && isMoving) {
            DrawHorizontalMonoRamp<uint32_t>(pImage, width, height, pitch(), bitDepth, data.m_barWidth, phase, isMoving,
                                             gain);
        } else {
            DrawHorizontalMonoRamp<uint8_t>(pImage, width, height, pitch(), bitDepth, data.m_barWidth, phase, isMoving,
                                            gain);
            if (isMoving && data.m_isRaw) {
                // Comes after the drawing, because bit depth and pitch of the ramp are read from
                // the mono layout. Only the moving ramp with byte samples can be handed out as raw
                // data.
                pLayout->Allocate(ibpfRaw, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
            }
        }
        return;
    }
    case vtmVerticalMonoRamp:
    case vtmMovingVerticalMonoRamp: {
        uint8_t* const pImage = install(true);
        if (!hasArea) {
            return;
        }
        const bool isMoving = testMode == vtmMovingVerticalMonoRamp;
        int32_t fixedPhase = 0;
        // Same choice as for the horizontal ramp: the member for the moving variant, a local 0 for
        // the still one.
        int32_t& phase = isMoving ? m_rampPhase : fixedPhase;
        const int bitDepth = pLayout->GetChannelBitDepth(0);
        if (pLayout->GetBytesPerPixel() == 2) {
            DrawVerticalMonoRamp<uint16_t>(pImage, width, height, pitch(), bitDepth, data.m_barWidth, phase, isMoving,
                                           gain);
        } else {
            DrawVerticalMonoRamp<uint8_t>(pImage, width, height, pitch(), bitDepth, data.m_barWidth, phase, isMoving,
                                          gain);
        }
        return;
    }
    case vtmMovingYUV422PackedRamp:
    case vtmMovingYUV422_UYVYPackedRamp: {
        const bool isUYVY = testMode == vtmMovingYUV422_UYVYPackedRamp;
        uint8_t* const pImage = install(true);
        if (!hasArea) {
            return;
        }
        if (pImage) {
            // Offsets in the order Y0, Y1, U, V. UYVY stores U Y0 V Y1, which puts Y0 at 1, Y1 at
            // 3, U at 0 and V at 2; the other variant stores Y0 U Y1 V. The last two entries do
            // not apply to 4:2:2.
            const RampBandSpec band = bandWithOffsets(isUYVY ? std::array<int32_t, 6>{1, 3, 0, 2, 0, 0}
                                                             : std::array<int32_t, 6>{0, 2, 1, 3, 0, 0});
            drawPackedYUV<YUV422Bands>(pImage, *pLayout, width, height, data.m_barWidth, band, m_rampPhase, gain);
        }
        advancePhase();
        return;
    }
    case vtmMovingYUV422PlanarRamp: {
        uint8_t* const pImage = install(false);
        if (!hasArea) {
            return;
        }
        if (pImage) {
            // Each plane has its own start and its own pitch, so all three are read from the
            // layout instead of being derived from the width.
            const CImageLayout2D& layout = *pLayout;
            DrawYUV422PlanarFourBands(pImage + layout.GetChannelOffset(0), pImage + layout.GetChannelOffset(1),
                                      pImage + layout.GetChannelOffset(2), width, height,
                                      static_cast<int32_t>(layout.GetLinePitch(0)),
                                      static_cast<int32_t>(layout.GetLinePitch(1)),
                                      static_cast<int32_t>(layout.GetLinePitch(2)), data.m_barWidth, gain, m_rampPhase);
        }
        advancePhase();
        return;
    }
    case vtmMovingYUV444PackedRamp:
    case vtmMovingYUV444_UYVPackedRamp: {
        const bool isUYV = testMode == vtmMovingYUV444_UYVPackedRamp;
        uint8_t* const pImage = install(true);
        if (!hasArea) {
            return;
        }
        if (pImage) {
            // The order is Y, U, V: in the UYV variant Y sits at offset 1, behind U, and V stays
            // at 2.
            const RampBandSpec band = bandWithOffsets(isUYV ? std::array<int32_t, 6>{1, 0, 2, 0, 0, 0}
                                                            : std::array<int32_t, 6>{0, 1, 2, 0, 0, 0});
            drawPackedYUV<YUV444Bands>(pImage, *pLayout, width, height, data.m_barWidth, band, m_rampPhase, gain);
        }
        advancePhase();
        return;
    }
    case vtmYUV411_UYYVYYPackedRamp: {
        uint8_t* const pImage = install(true);
        if (!hasArea) {
            return;
        }
        if (pImage) {
            // One group is U Y Y V Y Y, six samples for four pixels: U at 0, V at 3 and the four Y
            // samples at 1, 2, 4 and 5.
            const RampBandSpec band = bandWithOffsets({1, 2, 0, 3, 4, 5});
            drawPackedYUV<YUV411Bands>(pImage, *pLayout, width, height, data.m_barWidth, band, m_rampPhase, gain);
        }
        advancePhase();
        return;
    }
    case vtmMovingBayerDataRamp: {
        uint8_t* const pImage = install(true);
        if (hasArea) {
            // Read after install from the layout's attribute, so the colour bands match the parity
            // that the receiver of the buffer sees.
            const int32_t parity = GetBayerParityAttribute(*pLayout);
            const int bitDepth = pLayout->GetChannelBitDepth(0);
            if (pLayout->GetBytesPerPixel() == 2) {
                DrawBayerFourBands<uint16_t>(pImage, width, height, pitch(), bitDepth, parity, data.m_barWidth, gain,
                                             m_rampPhase);
            } else {
                DrawBayerFourBands<uint8_t>(pImage, width, height, pitch(), bitDepth, parity, data.m_barWidth, gain,
                                            m_rampPhase);
            }
        }
        // Stands outside the area test: a width of 640 with height 0 draws nothing but still moves
        // the phase.
        advancePhase();
        return;
    }
    case vtmBayerWhiteBalanceTestImage:
    case vtmHotAndColdPixelTestImageBayer: {
        uint8_t* const pImage = install(true);
        if (!hasArea || !pImage) {
            return;
        }
        const bool isWide = pLayout->GetBytesPerPixel() == 2;
        if (isWide) {
            drawWhiteBalance<uint16_t>(pImage, *pLayout, width, height);
        } else {
            drawWhiteBalance<uint8_t>(pImage, *pLayout, width, height);
        }
        // The hot and cold pixels are laid over the finished white balance image; drawn earlier,
        // they would be overwritten. The last two arguments are the channel count and the bytes
        // per pixel.
        if (testMode == vtmHotAndColdPixelTestImageBayer) {
            if (isWide) {
                AddHotAndColdPixels<uint16_t>(pImage, width, height, pitch(), 1, 2);
            } else {
                AddHotAndColdPixels<uint8_t>(pImage, width, height, pitch(), 1, 1);
            }
        }
        return;
    }
    case vtmLeakyPixelTestImageMono8Bayer: {
        uint8_t* const pImage = install(false);
        if (!hasArea || !pImage) {
            return;
        }
        std::memset(pImage, kLeakyBackground, areaBytes(*pLayout, width, height, 1));
        // Smaller images keep the plain background, since some of the fixed positions would lie
        // outside of them.
        if (width >= kLeakyMinWidth && height >= kLeakyMinHeight) {
            for (const LeakyPixel& pixel : kLeakyPixels) {
                uint8_t& value = pImage[static_cast<size_t>(pixel.line) * static_cast<size_t>(pitch()) +
                                        static_cast<size_t>(pixel.column)];
                value = static_cast<uint8_t>(value + pixel.increment);
            }
        }
        return;
    }
    case vtmHorizontalMono12Packed_V2Ramp:
    case vtmHorizontalMono12Packed_V1Ramp:
    case vtmHorizontalBayer12Packed_V1Ramp:
    case vtmHorizontalBayer12Packed_V2Ramp: {
        const bool isV1 = testMode == vtmHorizontalMono12Packed_V1Ramp || testMode == vtmHorizontalBayer12Packed_V1Ramp;
        const bool isBayer =
            testMode == vtmHorizontalBayer12Packed_V1Ramp || testMode == vtmHorizontalBayer12Packed_V2Ramp;
        uint8_t* const pImage = install(false);
        // V1 and V2 place the bits of a 12-bit sample differently. The ramp code is shared and
        // stores each sample through this function pointer.
        const Mono12PackedSampleWriter writer = isV1 ? &SetMono12PackedV1Sample : &SetMono12PackedV2Sample;
        if (hasArea) {
            // Bayer images of up to 3 lines take the plain mono ramp below instead of the four
            // bands.
            if (isBayer && height > 3) {
                DrawBayer12PackedFourBands(pImage, width, height, kMono12PackedBitDepth,
                                           GetBayerParityAttribute(*pLayout), data.m_barWidth, gain, m_rampPhase,
                                           writer);
            } else {
                // These ramps start at phase 0 every frame.
                int32_t fixedPhase = 0;
                DrawMono12PackedRamp(pImage, width, height, kMono12PackedBitDepth, data.m_barWidth, fixedPhase, writer,
                                     gain);
            }
        }
        // The mono variants always start at phase 0, so only the Bayer variants move on. This also
        // happens for low Bayer images that were drawn as a plain ramp.
        if (isBayer) {
            advancePhase();
        }
        return;
    }
    case vtmEmptyMonoBuffer:
        // Just the buffer with its format and padding; no pixel is written here.
        install(true);
        return;
    case vtmHotAndColdPixelTestImageRGB888Packed: {
        uint8_t* const pImage = install(false);
        if (!hasArea || !pImage) {
            return;
        }
        const auto channels = static_cast<uint32_t>(pLayout->GetChannelCount());
        // Sets all colour channels to the same grey before the overlay is added, so this fill has
        // to come first.
        std::memset(pImage, kHotAndColdRGBBackground, areaBytes(*pLayout, width, height, channels));
        AddHotAndColdPixels<uint8_t>(pImage, width, height, pitch(), channels, pLayout->GetBytesPerPixel());
        return;
    }
    // No buffer is installed on this path; the scope object above still reports the layout that
    // the request's data already had.
    default:
        // A test mode outside 0..30 draws nothing.
        return;
    }
}

} // namespace zv

/*
 * Checks the images that GenerateImage draws for each test mode, comparing format, pitch, ramp
 * phase, picture position and pixel bytes with expectations built in the tests. The fixture sets
 * up the data of request 0, and generate draws on the calling thread and returns that request's
 * layout. A table runs 31 modes at two bit depths; further tests look at single modes, at the
 * moving picture's background and gain, and at the place of red, green and blue in memory.
 * MovePicturePosition and DrawMovingPicture are also called directly, without a device.
 */
#include "virelo/CVirtualDeviceFunc.h"

#include "driverframework/CBuffer.h"
#include "driverframework/CPoolBuffer.h"
#include "virelo/effectiveTestMode.h"
#include "virelo/hotAndColdPixels.h"
#include "virelo/movingPicture.h"

#include "capturingLogger.h"
#include "virtualRequestFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// The picture doesn't fit into 64 x 48, so it stays at position 0 in tests that keep this size.
// Width and height differ so that a phase modulo one can be told from a phase modulo the other.
constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
constexpr int32_t kPadding = 4;

// Draws test images with GenerateImage on request 0, which is never queued: the generator thread stays idle.
class GenerateImageTest : public VirtualRequestTest
{
protected:
    void SetUp() override
    {
        VirtualRequestTest::SetUp();
        open();
        Data& data = dataOf(0);
        data.m_width = kWidth;
        data.m_height = kHeight;
        // 0 dB is a factor of 1, so picture samples arrive unscaled unless a test sets another
        // gain.
        data.m_gain_dB = 0.0;
        data.m_barWidth = 8;
        data.m_bayerParity = kBayerParityUndefined;
    }

    Data& data() { return dataOf(0); }
    // Draws one image and returns the request's own layout by reference. The next call draws into
    // the same layout object, so a result has to be compared before that.
    const CImageLayout2D& generate()
    {
        head().GenerateImage(request(0));
        EXPECT_EQ(request(0).GetCurrentLayout(), &data().m_layout);
        return data().m_layout;
    }
    // To be fetched again after a generate with another size or format, as the address may have
    // changed.
    static uint8_t* pixels(const CImageLayout2D& layout) { return layout.GetBuffer()->GetBufferPointer(); }
};

// What a mode does with the head's ramp phase: leave it at 0, or advance it by 2 per image, modulo
// the width or the height.
enum class TPhase
{
    Kept,
    ModuloWidth,
    ModuloHeight
};

// What one test mode installs and how it moves the ramp phase.
struct ModeCase
{
    int32_t testMode;
    // The formats expected at a channel bit depth of 8 and of 12. A mode that ignores the depth
    // has the same format in both.
    TImageBufferPixelFormat format8;
    TImageBufferPixelFormat format12;
    // Whether m_paddingX is added to the line pitch of channel 0.
    bool isPadded;
    TPhase phase;
};

struct DispatchCase
{
    ModeCase mode;
    int32_t bitDepth;
};

class Dispatcher : public GenerateImageTest, public ::testing::WithParamInterface<DispatchCase>
{
};

TEST_P(Dispatcher, InstallsTheFormatOfTheModeAndMovesThePhaseAsItSays)
{
    const ModeCase& mode = GetParam().mode;
    data().m_testMode = mode.testMode;
    data().m_channelBitDepth = GetParam().bitDepth;
    data().m_paddingX = kPadding;
    // 30 images advance the phase by 60. Modulo 64 that stays 60, modulo 48 it wraps to 12, and a
    // kept phase is 0, so the three behaviours give three different numbers.
    constexpr int kFrames = 30;
    for (int frame = 0; frame < kFrames; ++frame) {
        generate();
    }
    const CImageLayout2D& layout = data().m_layout;
    const TImageBufferPixelFormat format = GetParam().bitDepth == 8 ? mode.format8 : mode.format12;
    EXPECT_EQ(layout.GetPixelFormat(), format);
    EXPECT_EQ(layout.GetWidth(), static_cast<uint32_t>(kWidth));
    EXPECT_EQ(layout.GetHeight(), static_cast<uint32_t>(kHeight));
    ASSERT_NE(layout.GetBuffer(), nullptr);
    EXPECT_NE(layout.GetBuffer()->GetRawPointer(), nullptr);
    // A second layout of the same format and size supplies the pitch without padding; its pixels
    // are not used.
    CImageLayout2D unpadded(format);
    unpadded.Allocate(format, kWidth, kHeight);
    // For Mono8 the unpadded pitch is 64: mode 3 at depth 8 expects 68, mode 13 expects 64
    // although padding is requested there too.
    EXPECT_EQ(layout.GetLinePitch(0), unpadded.GetLinePitch(0) + (mode.isPadded ? kPadding : 0));
    const int32_t expectedPhase = mode.phase == TPhase::Kept           ? 0
                                  : mode.phase == TPhase::ModuloWidth ? (2 * kFrames) % kWidth
                                                                       : (2 * kFrames) % kHeight;
    EXPECT_EQ(head().GetRampPhase(), expectedPhase);
    EXPECT_EQ(data().m_imageIndex, -1);
}

// One row per test mode, 0 to 30. Row 3, for example, expects Mono8 at depth 8 and Mono12 at depth
// 12, a padded pitch and a phase that moves modulo the width.
constexpr ModeCase kModes[] = {
    {0, ibpfRGBx888Packed, ibpfRGBx888Packed, true, TPhase::Kept},
    {1, ibpfRGB888Packed, ibpfRGB888Packed, true, TPhase::Kept},
    {2, ibpfRGBx888Planar, ibpfRGBx888Planar, true, TPhase::Kept},
    {3, ibpfMono8, ibpfMono12, true, TPhase::ModuloWidth},
    {4, ibpfYUV422Packed, ibpfYUV422_10Packed, true, TPhase::ModuloWidth},
    {5, ibpfYUV422Planar, ibpfYUV422Planar, false, TPhase::ModuloWidth},
    {6, ibpfRGB101010Packed, ibpfRGB101010Packed, true, TPhase::Kept},
    {7, ibpfRGB121212Packed, ibpfRGB121212Packed, true, TPhase::Kept},
    {8, ibpfRGB141414Packed, ibpfRGB141414Packed, true, TPhase::Kept},
    {9, ibpfRGB161616Packed, ibpfRGB161616Packed, true, TPhase::Kept},
    {10, ibpfMono8, ibpfMono12, true, TPhase::ModuloWidth},
    {11, ibpfMono8, ibpfMono12, true, TPhase::Kept},
    // No image directory: the fallback, a moving mono ramp.
    {12, ibpfMono8, ibpfMono12, true, TPhase::ModuloWidth},
    {13, ibpfMono8, ibpfMono8, false, TPhase::Kept},
    {14, ibpfYUV422_UYVYPacked, ibpfYUV422_UYVY_10Packed, true, TPhase::ModuloWidth},
    {15, ibpfMono8, ibpfMono12, true, TPhase::Kept},
    {16, ibpfMono8, ibpfMono12, true, TPhase::Kept},
    {17, ibpfMono8, ibpfMono12, true, TPhase::ModuloHeight},
    {18, ibpfMono12Packed_V2, ibpfMono12Packed_V2, false, TPhase::Kept},
    {19, ibpfBGR888Packed, ibpfBGR888Packed, true, TPhase::Kept},
    {20, ibpfYUV444Packed, ibpfYUV444_10Packed, true, TPhase::ModuloWidth},
    {21, ibpfYUV444_UYVPacked, ibpfYUV444_UYV_10Packed, true, TPhase::ModuloWidth},
    {22, ibpfBGR101010Packed_V2, ibpfBGR101010Packed_V2, false, TPhase::Kept},
    {23, ibpfMono8, ibpfMono12, true, TPhase::Kept},
    {24, ibpfMono12Packed_V1, ibpfMono12Packed_V1, false, TPhase::Kept},
    {25, ibpfMono12Packed_V1, ibpfMono12Packed_V1, false, TPhase::ModuloWidth},
    {26, ibpfMono12Packed_V2, ibpfMono12Packed_V2, false, TPhase::ModuloWidth},
    {27, ibpfYUV411_UYYVYY_Packed, ibpfYUV411_UYYVYY_Packed, true, TPhase::ModuloWidth},
    {28, ibpfRGB888Planar, ibpfRGB888Planar, true, TPhase::Kept},
    {29, ibpfMono8, ibpfMono12, true, TPhase::Kept},
    {30, ibpfRGB888Packed, ibpfRGB888Packed, false, TPhase::Kept},
};

// Pairs each of the 31 rows with the depths 8 and 12, which makes 62 cases.
std::vector<DispatchCase> dispatchCases()
{
    std::vector<DispatchCase> cases;
    for (const ModeCase& mode : kModes) {
        cases.push_back({mode, 8});
        cases.push_back({mode, 12});
    }
    return cases;
}

// Builds names such as Mode3Depth12. Mode and depth together are unique, as GoogleTest requires of
// names within a suite.
INSTANTIATE_TEST_SUITE_P(Modes, Dispatcher, ::testing::ValuesIn(dispatchCases()), [](const auto& info) {
    return "Mode" + std::to_string(info.param.mode.testMode) + "Depth" + std::to_string(info.param.bitDepth);
});

TEST_F(GenerateImageTest, EmptyMonoBufferKeepsWhatTheBufferHeld)
{
    data().m_testMode = vtmEmptyMonoBuffer;
    const CImageLayout2D& layout = generate();
    // The first call has set up the buffer. The pattern shows whether the second call, with
    // unchanged settings, clears the buffer or draws into it.
    std::memset(pixels(layout), 0xA5, layout.GetImageSize());
    generate();
    const std::vector<uint8_t> expected(layout.GetImageSize(), 0xA5);
    EXPECT_EQ(std::memcmp(pixels(layout), expected.data(), expected.size()), 0);
}

TEST_F(GenerateImageTest, HotAndColdRGBIs128UnderTheOverlay)
{
    data().m_testMode = vtmHotAndColdPixelTestImageRGB888Packed;
    data().m_paddingX = kPadding;
    const CImageLayout2D& layout = generate();
    // 64 * 48 * 3 = 9216 bytes of 128, with the overlay applied at a pitch of 192. The padding
    // requested above must not show up, which the size comparison checks.
    std::vector<uint8_t> expected(static_cast<size_t>(kWidth) * kHeight * 3, 128);
    AddHotAndColdPixels<uint8_t>(expected.data(), kWidth, kHeight, kWidth * 3, 3, 3);
    ASSERT_EQ(layout.GetImageSize(), expected.size());
    EXPECT_EQ(std::memcmp(pixels(layout), expected.data(), expected.size()), 0);
    // Makes sure that the overlay changes at least one byte; otherwise a uniform image would pass
    // as well.
    EXPECT_NE(std::count(expected.begin(), expected.end(), 128), static_cast<std::ptrdiff_t>(expected.size()));
}

TEST_F(GenerateImageTest, RawFlagDeliversTheRampAsRaw)
{
    data().m_testMode = vtmMovingMonoRamp;
    // The flag changes the format that is reported, while the width stays that of the ramp.
    data().m_isRaw = true;
    const CImageLayout2D& layout = generate();
    EXPECT_EQ(layout.GetPixelFormat(), ibpfRaw);
    EXPECT_EQ(layout.GetWidth(), static_cast<uint32_t>(kWidth));
}

TEST_F(GenerateImageTest, LeakyPixelsNeedHeight276)
{
    data().m_testMode = vtmLeakyPixelTestImageMono8Bayer;
    data().m_height = 275;
    const CImageLayout2D& small = generate();
    // This image is compared before the next generate, because small and layout refer to the same
    // layout object.
    const std::vector<uint8_t> uniform(static_cast<size_t>(kWidth) * 275, 128);
    ASSERT_EQ(small.GetImageSize(), uniform.size());
    EXPECT_EQ(std::memcmp(pixels(small), uniform.data(), uniform.size()), 0);

    data().m_height = 276;
    const CImageLayout2D& layout = generate();
    struct Pixel
    {
        int32_t line;
        int32_t column;
        uint8_t value;
    };
    // Line, column and value of each changed pixel. The values lie 40, 35 and 30 above the uniform
    // 128.
    const Pixel expected[] = {{100, 50, 168}, {101, 49, 168}, {101, 51, 168}, {102, 50, 168}, {150, 25, 163},
                              {152, 25, 163}, {154, 25, 163}, {156, 25, 163}, {175, 25, 158}, {175, 27, 158},
                              {175, 29, 158}, {175, 31, 158}, {275, 40, 158}, {275, 50, 158}};
    std::vector<uint8_t> image(uniform.size() + kWidth, 128);
    for (const Pixel& pixel : expected) {
        image[static_cast<size_t>(pixel.line) * kWidth + pixel.column] = pixel.value;
    }
    ASSERT_EQ(layout.GetImageSize(), image.size());
    EXPECT_EQ(std::memcmp(pixels(layout), image.data(), image.size()), 0);
}

TEST(MovePicturePosition, BouncesBetweenTheEdgesInStepsOf3)
{
    int32_t position = 0;
    bool isForward = true;
    std::vector<int32_t> positions;
    // The room is 700 - 640 = 60. 20 steps up to 60, 20 down to 0 and two up again make 42 frames;
    // the picture turns at once, so each edge position appears a single time per visit.
    for (int frame = 0; frame < 42; ++frame) {
        MovePicturePosition(700, 640, position, isForward);
        positions.push_back(position);
    }
    std::vector<int32_t> expected;
    for (int32_t x = 3; x <= 60; x += 3) {
        expected.push_back(x);
    }
    for (int32_t x = 57; x >= 0; x -= 3) {
        expected.push_back(x);
    }
    expected.push_back(3);
    expected.push_back(6);
    EXPECT_EQ(positions, expected);
}

// Covers a size equal to the picture's and two smaller ones. Starting at 9 and moving backwards
// shows that the position is forced to 0 while the direction is left as it was.
TEST(MovePicturePosition, StaysAt0WhereThePictureDoesNotFit)
{
    for (const int32_t size : {640, 100, 1}) {
        int32_t position = 9;
        bool isForward = false;
        MovePicturePosition(size, 640, position, isForward);
        EXPECT_EQ(position, 0) << size;
        EXPECT_FALSE(isForward) << size;
    }
}

TEST_F(GenerateImageTest, PictureStaysInTheCornerOfASmallImage)
{
    data().m_testMode = vtmMovingRGB888PackedImage;
    // 640 x 82 leaves no room to move in either direction, and 64 x 48 cuts the picture off. Three
    // images each show that the position doesn't creep.
    for (const auto& [width, height] : {std::pair{640, 82}, std::pair{64, 48}}) {
        data().m_width = width;
        data().m_height = height;
        for (int frame = 0; frame < 3; ++frame) {
            generate();
            EXPECT_EQ(head().GetPicturePositionX(), 0);
            EXPECT_EQ(head().GetPicturePositionY(), 0);
        }
    }
}

// The picture's pixel of output line k (0 = top) and column c: blue, green, red.
const uint8_t* picturePixel(int32_t k, int32_t c)
{
    return CVirtualDeviceFunc::GetPicture() +
           static_cast<size_t>(CVirtualDeviceFunc::kPictureHeight - 1 - k) * CVirtualDeviceFunc::kPictureLinePitch +
           3 * static_cast<size_t>(c);
}

struct BackgroundCase
{
    const char* name;
    double gain_dB;
    uint8_t background;
};

class PictureBackground : public GenerateImageTest, public ::testing::WithParamInterface<BackgroundCase>
{
};

TEST_P(PictureBackground, IsTheGainTimes255AndThePictureIsScaledAlike)
{
    data().m_testMode = vtmMovingRGB888PackedImage;
    // Larger than the picture both ways, so the first image already moves it from 0 to 3 in each
    // direction. The position advances before the drawing: the pixels are found at the new place.
    data().m_width = 700;
    data().m_height = 100;
    data().m_gain_dB = GetParam().gain_dB;
    const CImageLayout2D& layout = generate();
    ASSERT_EQ(head().GetPicturePositionX(), 3);
    ASSERT_EQ(head().GetPicturePositionY(), 3);
    const uint8_t* const pImage = pixels(layout);
    const uint32_t pitch = layout.GetLinePitch(0);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{2, 50}, std::pair{699, 99}, std::pair{100, 85}}) {
        const uint8_t* const pPixel = pImage + static_cast<size_t>(y) * pitch + 3 * static_cast<size_t>(x);
        EXPECT_EQ(pPixel[0], GetParam().background) << x << "," << y;
        EXPECT_EQ(pPixel[2], GetParam().background) << x << "," << y;
    }
    const double gain = std::pow(10.0, GetParam().gain_dB / 20.0);
    // Truncates, then limits to 255 before the cast, since converting a double beyond the range of
    // uint8_t is undefined. A sample of 200 at -6 dB gives 0.5012 * 200 = 100.2 and so 100.
    const auto scaled = [gain](uint8_t sample) {
        return static_cast<uint8_t>(std::min(std::trunc(gain * sample), 255.0));
    };
    for (const auto& [c, k] : {std::pair{0, 0}, std::pair{100, 40}, std::pair{639, 81}, std::pair{320, 10}}) {
        const uint8_t* const pSource = picturePixel(k, c);
        // The 3 added to c and k is the picture's position; the factor 3 is the number of bytes
        // per pixel.
        const uint8_t* const pPixel = pImage + static_cast<size_t>(3 + k) * pitch + 3 * static_cast<size_t>(3 + c);
        EXPECT_EQ(pPixel[0], scaled(pSource[0])) << c << "," << k;
        EXPECT_EQ(pPixel[1], scaled(pSource[1])) << c << "," << k;
        EXPECT_EQ(pPixel[2], scaled(pSource[2])) << c << "," << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PictureBackground,
                         ::testing::Values(BackgroundCase{"Unity", 0.0, 255}, BackgroundCase{"Minus6dB", -6.0, 127},
                                           BackgroundCase{"Minus20dB", -20.0, 25},
                                           BackgroundCase{"SaturatingGain", 6.0, 255}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GenerateImageTest, RGB121212SamplesAreShiftedBy4OnAFullScaleBackground)
{
    data().m_testMode = vtmMovingRGB121212PackedImage;
    data().m_width = 700;
    data().m_height = 90;
    const CImageLayout2D& layout = generate();
    const uint8_t* const pImage = pixels(layout);
    const uint32_t pitch = layout.GetLinePitch(0);
    // A pixel takes six bytes, two per channel. memcpy reads the sample without any demand on the
    // alignment of its address.
    const auto sample = [&](int32_t x, int32_t y, int channel) {
        uint16_t value = 0;
        std::memcpy(&value, pImage + static_cast<size_t>(y) * pitch + 6 * static_cast<size_t>(x) + 2 * channel, 2);
        return value;
    };
    // The background is 4095, whereas a picture sample of 255 becomes 255 << 4 = 4080; the two
    // differ even where the picture is white.
    EXPECT_EQ(sample(0, 0, 0), 4095);
    EXPECT_EQ(sample(699, 89, 2), 4095);
    for (const auto& [c, k] : {std::pair{0, 0}, std::pair{200, 30}, std::pair{639, 81}}) {
        const uint8_t* const pSource = picturePixel(k, c);
        EXPECT_EQ(sample(3 + c, 3 + k, 0), pSource[0] << 4);
        EXPECT_EQ(sample(3 + c, 3 + k, 1), pSource[1] << 4);
        EXPECT_EQ(sample(3 + c, 3 + k, 2), pSource[2] << 4);
    }
}

TEST_F(GenerateImageTest, BGR101010V2WordPlacesRedGreenBlue)
{
    data().m_testMode = vtmMovingBGRPacked_V2Ramp;
    data().m_paddingX = kPadding;
    const CImageLayout2D& layout = generate();
    // No padding for this format.
    EXPECT_EQ(layout.GetLinePitch(0), 4u * kWidth);
    for (const auto& [c, k] : {std::pair{0, 0}, std::pair{63, 47}, std::pair{17, 33}}) {
        uint32_t word = 0;
        std::memcpy(&word, pixels(layout) + static_cast<size_t>(k) * layout.GetLinePitch(0) + 4 * static_cast<size_t>(c),
                    4);
        const uint8_t* const pSource = picturePixel(k, c);
        // Each 8-bit sample fills the upper eight of its ten bits, hence the shifts 2, 12 and 22
        // for fields that start at bits 0, 10 and 20. Red 255 alone gives the word 1020.
        EXPECT_EQ(word, static_cast<uint32_t>(pSource[2]) << 2 | static_cast<uint32_t>(pSource[1]) << 12 |
                            static_cast<uint32_t>(pSource[0]) << 22);
    }
}

// Where red, green and blue of a pixel lie in each format, as every stage of the chain reads them.
enum class TColourLayout
{
    BGR8,    // bytes blue, green, red (RGB888Packed, RGBx888Packed)
    RGB8,    // bytes red, green, blue (BGR888Packed)
    Planar8, // planes red, green, blue
    BGR16,   // 16-bit samples blue, green, red
    BGR10V2  // one word: red in bits 0..9, green in 10..19, blue in 20..29
};

struct PictureColourCase
{
    const char* name;
    int32_t testMode;
    TColourLayout colourLayout;
};

// GoogleTest finds this function through the namespace of the type and prints the case's name in
// place of its raw bytes.
void PrintTo(const PictureColourCase& testCase, std::ostream* pStream)
{
    *pStream << testCase.name;
}

class PictureColours : public GenerateImageTest, public ::testing::WithParamInterface<PictureColourCase>
{
protected:
    // Red, green and blue of pixel (x, y), reduced to 8 bits.
    std::array<uint32_t, 3> rgbAt(const CImageLayout2D& layout, int32_t x, int32_t y) const
    {
        const uint8_t* const pImage = pixels(layout);
        // Address of pixel (x, y) in one channel. Packed formats ask for channel 0 and pick the
        // colours by byte offset; the planar case asks for each channel with one byte per pixel.
        const auto at = [&](int channel, uint32_t bytesPerPixel) {
            return pImage + layout.GetChannelOffset(channel) + static_cast<size_t>(y) * layout.GetLinePitch(channel) +
                   static_cast<size_t>(x) * bytesPerPixel;
        };
        const auto sample16 = [](const uint8_t* p) {
            uint16_t value = 0;
            std::memcpy(&value, p, 2);
            return static_cast<uint32_t>(value);
        };
        // The bits a sample has beyond 8: RGB121212 shifts by 4, which turns 4080 back into 255.
        // The BGR10V2 case doesn't use it and shifts by a fixed 2.
        const int shift = layout.GetChannelBitDepth(0) - 8;
        const uint32_t bytesPerPixel = layout.GetBytesPerPixel();
        switch (GetParam().colourLayout) {
        case TColourLayout::BGR8: {
            const uint8_t* const p = at(0, bytesPerPixel);
            return {p[2], p[1], p[0]};
        }
        case TColourLayout::RGB8: {
            const uint8_t* const p = at(0, bytesPerPixel);
            return {p[0], p[1], p[2]};
        }
        case TColourLayout::Planar8:
            return {*at(0, 1), *at(1, 1), *at(2, 1)};
        case TColourLayout::BGR16: {
            const uint8_t* const p = at(0, bytesPerPixel);
            return {sample16(p + 4) >> shift, sample16(p + 2) >> shift, sample16(p) >> shift};
        }
        case TColourLayout::BGR10V2: {
            uint32_t word = 0;
            std::memcpy(&word, at(0, 4), 4);
            // The shift binds more tightly than the mask, so each field is moved down first, then
            // cut to ten bits and reduced to its upper eight.
            return {(word & 0x3FF) >> 2, (word >> 10 & 0x3FF) >> 2, (word >> 20 & 0x3FF) >> 2};
        }
        }
        // Reached by a value that is none of the enumerators; it yields three zeros.
        return {};
    }
};

// The picture's description holds in every format: blue grows and red falls from left to right.
TEST_P(PictureColours, AreThePicturesInTheFormatsMemoryOrder)
{
    data().m_testMode = GetParam().testMode;
    const CImageLayout2D& layout = generate();
    // At position 0 the coordinates in the image and in the picture are the same, so c and k need
    // no offset below.
    ASSERT_EQ(head().GetPicturePositionX(), 0);
    for (const auto& [c, k] : {std::pair{2, 2}, std::pair{40, 20}, std::pair{63, 47}, std::pair{0, 0}}) {
        const uint8_t* const pSource = picturePixel(k, c);
        const std::array<uint32_t, 3> expected{pSource[2], pSource[1], pSource[0]};
        EXPECT_EQ(rgbAt(layout, c, k), expected) << c << "," << k;
    }
    // Checks the colours without picturePixel. If picturePixel and rgbAt both mixed up red and
    // blue, the loop above would still pass, but these comparisons would fail.
    const std::array<uint32_t, 3> left = rgbAt(layout, 10, 20);
    const std::array<uint32_t, 3> right = rgbAt(layout, 60, 20);
    EXPECT_GT(left[0], left[2]);
    EXPECT_GT(right[2], left[2]);
    EXPECT_LT(right[0], left[0]);
}

// vtmMovingBGRPacked_V2Ramp belongs here despite its name, since that mode draws the picture as
// well.
INSTANTIATE_TEST_SUITE_P(
    Table, PictureColours,
    ::testing::Values(PictureColourCase{"RGBx888Packed", vtmMovingRGBx888PackedImage, TColourLayout::BGR8},
                      PictureColourCase{"RGB888Packed", vtmMovingRGB888PackedImage, TColourLayout::BGR8},
                      PictureColourCase{"BGR888Packed", vtmMovingBGR888PackedImage, TColourLayout::RGB8},
                      PictureColourCase{"RGBx888Planar", vtmMovingRGBx888PlanarImage, TColourLayout::Planar8},
                      PictureColourCase{"RGB888Planar", vtmMovingRGB888PlanarImage, TColourLayout::Planar8},
                      PictureColourCase{"RGB101010Packed", vtmMovingRGB101010PackedImage, TColourLayout::BGR16},
                      PictureColourCase{"RGB121212Packed", vtmMovingRGB121212PackedImage, TColourLayout::BGR16},
                      PictureColourCase{"RGB141414Packed", vtmMovingRGB141414PackedImage, TColourLayout::BGR16},
                      PictureColourCase{"RGB161616Packed", vtmMovingRGB161616PackedImage, TColourLayout::BGR16},
                      PictureColourCase{"BGR101010Packed_V2", vtmMovingBGRPacked_V2Ramp, TColourLayout::BGR10V2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawMovingPicture, UnexpectedFormatIsLoggedAndThrowsInsteadOfEndingTheProcess)
{
    CCapturingLogger log;
    CImageLayout2D layout(ibpfMono8);
    // The buffer is attached before Allocate, so that the pointer taken below belongs to an
    // allocated image and the format is the one thing DrawMovingPicture can object to.
    layout.AttachBuffer(std::make_unique<CPoolBuffer>(0));
    layout.Allocate(ibpfMono8, 16, 8);
    uint8_t* const pImage = layout.GetBuffer()->GetBufferPointer();
    EXPECT_THROW(DrawMovingPicture(layout, pImage, CVirtualDeviceFunc::GetPicture(), CVirtualDeviceFunc::kPictureWidth,
                                   CVirtualDeviceFunc::kPictureHeight, CVirtualDeviceFunc::kPictureLinePitch, 0, 0,
                                   1.0, log),
                 EInternalError);
    // Compares the whole list, so there has to be exactly one message of level C, and it names the
    // format. It is logged before the exception leaves the function.
    EXPECT_EQ(log.messagesOfLevel('C'), (std::vector<std::string>{"GenerateImage: Unexpected pixel format(ibpfMono8).\n"}));
}

} // namespace
} // namespace zv::test

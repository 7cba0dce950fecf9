/*
 * Checks, on images built in memory, how CAutoController turns the mean of an area of interest
 * into a correction factor, along with the 12-bit pixel readers and the error helper. A typical
 * test allocates a layout, fills its buffer, sets gain, integral time, set point and area, and
 * calls Calculate, which measures the area and steps the control loop. The controller keeps a
 * history between steps, so measurements that are compared with each other use separate
 * controllers. Expected factors are set point divided by mean, apart from the cases that include
 * the integral part.
 */
#include "driverframework/CAutoController.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CPoolBuffer.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/mono12PackedPixels.h"

namespace zv::test {
namespace {

// Pixel values packed as the 12-bit formats store them, the rows one after another.
std::vector<uint8_t> packMono12(const std::vector<uint16_t>& values, bool isV1)
{
    // Two pixels share three bytes, so the size is rounded up: 3 pixels take 5 bytes. The zero
    // fill matters because the middle byte of a pair is put together with OR from both pixels.
    std::vector<uint8_t> bytes((values.size() * 3 + 1) / 2, 0);
    for (size_t i = 0; i < values.size(); ++i) {
        const uint16_t v = values[i];
        uint8_t* p = bytes.data() + i + i / 2;
        // An odd pixel looks the same in both layouts: low nibble in the upper half of the shared
        // byte, upper eight bits in the next byte. Only even pixels differ: V1 stores their low
        // eight bits first, V2 their high eight bits.
        if (i % 2 == 1) {
            p[0] = static_cast<uint8_t>(p[0] | (v & 0x0F) << 4);
            p[1] = static_cast<uint8_t>(v >> 4);
        } else if (isV1) {
            p[0] = static_cast<uint8_t>(v & 0xFF);
            p[1] = static_cast<uint8_t>(p[1] | v >> 8);
        } else {
            p[0] = static_cast<uint8_t>(v >> 4);
            p[1] = static_cast<uint8_t>(p[1] | (v & 0x0F));
        }
    }
    return bytes;
}

// The buffer is attached before Allocate, which then provides the pixel memory. A layout without a
// buffer gets its dimensions but no pixels, and the test of failed measurements relies on that.
std::unique_ptr<CImageLayout2D> makeImage(TImageBufferPixelFormat format, uint32_t width, uint32_t height)
{
    auto pLayout = std::make_unique<CImageLayout2D>();
    pLayout->AttachBuffer(std::make_unique<CPoolBuffer>(0));
    pLayout->Allocate(format, width, height);
    return pLayout;
}

// Copies without a size check, so the caller must keep size within GetImageSize(). The pixels go
// in as one block, without padding between rows.
void fill(CImageLayout2D& layout, const void* pSource, size_t size)
{
    std::memcpy(layout.GetBuffer()->GetBufferPointer(), pSource, size);
}

std::unique_ptr<CImageLayout2D> uniformMono8(uint32_t width, uint32_t height, uint8_t value)
{
    auto pLayout = makeImage(ibpfMono8, width, height);
    std::memset(pLayout->GetBuffer()->GetBufferPointer(), value, pLayout->GetImageSize());
    return pLayout;
}

// A controller with Kp 1 and no integral or derivative contribution: the factor is set point / mean.
void makeProportional(CAutoController& controller, double setpoint)
{
    controller.SetControllerGain(1.0);
    // The integral part is divided by this time, so 1e300 makes it vanish in double precision: set
    // point 2000 on a mean of 1000 gives 2.0.
    controller.SetIntegralTime(1e300);
    controller.SetSetpoint(setpoint);
}

TEST(Mono12PackedPixels, ReadersUnpackBothLayouts)
{
    // In V1 the low nibble of 0x34 is the top digit of the first pixel, giving 0x412; in V2 it is
    // the last digit, giving 0x124. The second pixel is 0x56 followed by the high nibble 3 in both
    // layouts, 0x563.
    const uint8_t bytes[] = {0x12, 0x34, 0x56};
    EXPECT_EQ(ReadMono12Packed_V1Pixel(bytes, 0), 0x412);
    EXPECT_EQ(ReadMono12Packed_V1Pixel(bytes, 1), 0x563);
    EXPECT_EQ(ReadMono12Packed_V2Pixel(bytes, 0), 0x124);
    EXPECT_EQ(ReadMono12Packed_V2Pixel(bytes, 1), 0x563);
}

TEST(Mono12PackedPixels, ReadersInvertThePacking)
{
    std::vector<uint16_t> values(64);
    for (size_t i = 0; i < values.size(); ++i) {
        // The factor 0x9E3 is odd, so the 64 values all differ modulo 4096, and reading a
        // neighbouring pixel by mistake shows up.
        values[i] = static_cast<uint16_t>((i * 0x9E3u + 0x5A5u) & 0xFFFu);
    }
    for (const bool isV1 : {true, false}) {
        const std::vector<uint8_t> bytes = packMono12(values, isV1);
        for (int32_t i = 0; i < static_cast<int32_t>(values.size()); ++i) {
            const uint16_t read =
                isV1 ? ReadMono12Packed_V1Pixel(bytes.data(), i) : ReadMono12Packed_V2Pixel(bytes.data(), i);
            EXPECT_EQ(read, values[static_cast<size_t>(i)]) << "pixel " << i << (isV1 ? " V1" : " V2");
        }
    }
}

TEST(ImageProcessingErrors, ThrowsTheImageProcessingCodeWithTheText)
{
    try {
        // The internal code -6 appears only in the text, while getErrorCode() gives the general
        // image processing code.
        ThrowImageProcessingExceptionWithCode("Calculate", -6, "(ippiMean_8u_C1R)");
        FAIL() << "no exception";
    } catch (const EImageProcessing& e) {
        EXPECT_EQ(e.getErrorCode(), -4002);
        EXPECT_EQ(
            e.getErrorString(),
            "'Calculate' raised an internal exception (errorCode: -6, additional information: (ippiMean_8u_C1R))");
    }
    try {
        ThrowImageProcessingExceptionWithCode("f", 3, "");
        FAIL() << "no exception";
    } catch (const EImageProcessing& e) {
        EXPECT_EQ(e.getErrorString(), "'f' raised an internal exception (errorCode: 3, additional information: none)");
    }
}

TEST(CAutoController, StartsWithTheFixedSampleTimeAndAnEmptyAoi)
{
    const CAutoController controller;
    EXPECT_EQ(controller.GetSampleTime(), 0.05);
    const CAutoController::Aoi aoi = controller.GetAoi();
    EXPECT_EQ(aoi.startX, 0);
    EXPECT_EQ(aoi.width, 0);
    EXPECT_EQ(controller.GetImageCounter(), 0u);
    EXPECT_EQ(controller.GetLayout(), nullptr);
}

struct FastCase
{
    const char* name;
    uint8_t mean;
    double factor;
};

class CAutoControllerFast : public ::testing::TestWithParam<FastCase>
{
};

TEST_P(CAutoControllerFast, GivesTheFactorOfTheMean)
{
    CAutoController controller;
    controller.SetControllerGain(1.0);
    controller.SetIntegralTime(850.0);
    controller.SetDerivativeTime(0.0);
    controller.SetSetpoint(128.0);
    controller.SetAoi(0, 0, 64, 48);
    auto pImage = uniformMono8(64, 48, GetParam().mean);
    // The tolerance is narrow enough to see the integral part: for a mean of 64 it moves the
    // factor from 2.0 to about 2.0000588.
    EXPECT_NEAR(controller.Calculate(pImage.get()), GetParam().factor, 1e-6);
    EXPECT_EQ(controller.GetLayout(), pImage.get());
}

// For mean 64 the error is 64 and the integral part adds 64 * 0.05 / (2 * 850), about 0.0019; the
// factor is the set point divided by set point minus controller output. For a black image that
// divisor would fall just below 0, so the expected value is the finite 128 / 0.01 = 12800.
INSTANTIATE_TEST_SUITE_P(Means, CAutoControllerFast,
                         ::testing::Values(FastCase{"AtSetpoint", 128, 1.0},
                                           FastCase{"Half", 64, 128.0 / (64.0 - 64.0 * 0.05 / 1700.0)},
                                           FastCase{"Black", 0, 12800.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CAutoController, AtSetpointGivesExactlyOne)
{
    CAutoController controller;
    controller.SetControllerGain(1.0);
    controller.SetIntegralTime(850.0);
    controller.SetSetpoint(128.0);
    controller.SetAoi(0, 0, 8, 8);
    auto pImage = uniformMono8(8, 8, 128);
    EXPECT_EQ(controller.Calculate(pImage.get()), 1.0);
}

TEST(CAutoController, SixteenBitMeanOfTheAoiOnly)
{
    // The area covers exactly the 16 pixels of value 1000, so the factor is 2000 / 1000. The mean
    // of the whole image is 3906.25, which would give about 0.51.
    auto pImage = makeImage(ibpfMono16, 32, 16);
    std::vector<uint16_t> pixels(32 * 16, 4000);
    for (int y = 4; y < 8; ++y) {
        for (int x = 10; x < 14; ++x) {
            pixels[static_cast<size_t>(y * 32 + x)] = 1000;
        }
    }
    fill(*pImage, pixels.data(), pixels.size() * 2);
    CAutoController controller;
    makeProportional(controller, 2000.0);
    controller.SetAoi(10, 4, 4, 4);
    EXPECT_DOUBLE_EQ(controller.Calculate(pImage.get()), 2.0);
}

TEST(CAutoController, ColourWithThreeOrFourBytesGivesOneWithoutAStep)
{
    // The images are black, and a measured mean of 0 would give a very large factor. The exact 1.0
    // therefore shows that these formats are not measured.
    for (const TImageBufferPixelFormat format : {ibpfRGB888Packed, ibpfRGBx888Packed}) {
        CAutoController controller;
        makeProportional(controller, 128.0);
        controller.SetAoi(0, 0, 8, 8);
        auto pImage = makeImage(format, 8, 8);
        std::memset(pImage->GetBuffer()->GetBufferPointer(), 0, pImage->GetImageSize());
        EXPECT_EQ(controller.Calculate(pImage.get()), 1.0) << GetPixelFormatAsString(format);
        EXPECT_EQ(controller.GetOutput(), 0.0);
        // A step would have left an error in the history: the next step sees a fresh controller.
        CAutoController fresh;
        makeProportional(fresh, 128.0);
        EXPECT_EQ(controller.Step(64.0), fresh.Step(64.0));
    }
}

struct AutoControlMono12Case
{
    const char* name;
    TImageBufferPixelFormat format;
    uint32_t width;
    uint32_t height;
    CAutoController::Aoi aoi;
};

class CAutoControllerMono12 : public ::testing::TestWithParam<AutoControlMono12Case>
{
};

// The packed mean must equal the 16-bit mean of the same pixels, every pixel counted once, with one thread and all.
TEST_P(CAutoControllerMono12, MeanEqualsTheSixteenBitMeanOnAnyThreadCount)
{
    const AutoControlMono12Case& param = GetParam();
    std::mt19937 random(param.width * 7919u + param.height);
    std::uniform_int_distribution<int> value(0, 0xFFF);
    std::vector<uint16_t> pixels(static_cast<size_t>(param.width) * param.height);
    for (uint16_t& pixel : pixels) {
        pixel = static_cast<uint16_t>(value(random));
    }
    auto pReference = makeImage(ibpfMono16, param.width, param.height);
    fill(*pReference, pixels.data(), pixels.size() * 2);
    auto pPacked = makeImage(param.format, param.width, param.height);
    const std::vector<uint8_t> bytes = packMono12(pixels, param.format == ibpfMono12Packed_V1);
    // Ends the test before fill could write past the end of the buffer.
    ASSERT_LE(bytes.size(), pPacked->GetImageSize());
    fill(*pPacked, bytes.data(), bytes.size());

    // A new controller for each measurement keeps the history of the previous one out of the
    // factor.
    const auto factorOf = [&](CImageLayout2D& image) {
        CAutoController controller;
        makeProportional(controller, 2048.0);
        controller.SetAoi(param.aoi.startX, param.aoi.startY, param.aoi.width, param.aoi.height);
        return controller.Calculate(&image);
    };
    const double expected = factorOf(*pReference);
    // Read before the count is set to 1, because afterwards it would return 1. Putting it back
    // also keeps the tests that follow from running on a single thread.
    const int maxThreads = omp_get_max_threads();
    omp_set_num_threads(1);
    const double oneThread = factorOf(*pPacked);
    omp_set_num_threads(maxThreads);
    const double allThreads = factorOf(*pPacked);
    EXPECT_EQ(oneThread, expected);
    EXPECT_EQ(allThreads, expected);
}

// With the odd width 333 and start (17, 3), the first row of the area begins at pixel 1016 and the
// next at 1349, so rows alternate between a whole byte and a shared one. The 2048 x 2049 case
// begins each row on a shared byte. The sums of the large images come to about 2047.5 * 2048 *
// 2048 = 8.6e9, more than 32 bits can hold.
INSTANTIATE_TEST_SUITE_P(
    Images, CAutoControllerMono12,
    ::testing::Values(AutoControlMono12Case{"V1Full", ibpfMono12Packed_V1, 640, 480, {0, 0, 640, 480}},
                      AutoControlMono12Case{"V2Full", ibpfMono12Packed_V2, 640, 480, {0, 0, 640, 480}},
                      AutoControlMono12Case{"V1OddWidthOddStart", ibpfMono12Packed_V1, 333, 201, {17, 3, 250, 190}},
                      AutoControlMono12Case{"V2OddWidthOddStart", ibpfMono12Packed_V2, 333, 201, {17, 3, 250, 190}},
                      AutoControlMono12Case{"V1OnePixel", ibpfMono12Packed_V1, 5, 3, {3, 1, 1, 1}},
                      AutoControlMono12Case{"V2EvenStartOddCount", ibpfMono12Packed_V2, 9, 7, {2, 1, 5, 6}},
                      // Large enough to be summed by the whole team.
                      AutoControlMono12Case{"V1LargeOnTheTeam", ibpfMono12Packed_V1, 2048, 2048, {0, 0, 2048, 2048}},
                      AutoControlMono12Case{"V2LargeOnTheTeam", ibpfMono12Packed_V2, 2048, 2049, {1, 0, 2047, 2049}}),
    [](const auto& info) { return std::string(info.param.name); });

struct AoiCase
{
    const char* name;
    CAutoController::Aoi in;
    CAutoController::Aoi out;
};

class CAutoControllerAoiFit : public ::testing::TestWithParam<AoiCase>
{
};

// On 640 x 480; the hostile rows read outside the image or divide by zero without the fit.
TEST_P(CAutoControllerAoiFit, StaysInsideTheImage)
{
    const AoiCase& param = GetParam();
    CAutoController controller;
    makeProportional(controller, 100.0);
    controller.SetAoi(param.in.startX, param.in.startY, param.in.width, param.in.height);
    auto pImage = uniformMono8(640, 480, 50);
    EXPECT_DOUBLE_EQ(controller.Calculate(pImage.get()), 2.0);
    const CAutoController::Aoi aoi = controller.GetAoi();
    EXPECT_EQ(aoi.startX, param.out.startX);
    EXPECT_EQ(aoi.startY, param.out.startY);
    EXPECT_EQ(aoi.width, param.out.width);
    EXPECT_EQ(aoi.height, param.out.height);
}

constexpr int32_t kMaxInt32 = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinInt32 = std::numeric_limits<int32_t>::min();

// The rows follow one rule: the size is limited to 1 up to the image size first, then the start to
// 0 up to image size minus area size. A width of 100 at 600 thus keeps its size and moves to 540.
// With the largest int32 as start, start + width would overflow, while 640 - 10 = 630 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, CAutoControllerAoiFit,
    ::testing::Values(AoiCase{"Centered", {240, 180, 160, 120}, {240, 180, 160, 120}},
                      AoiCase{"Full", {0, 0, 640, 480}, {0, 0, 640, 480}},
                      AoiCase{"TooWide", {100, 10, 700, 20}, {0, 10, 640, 20}},
                      AoiCase{"TooHigh", {10, 100, 20, 500}, {10, 0, 20, 480}},
                      AoiCase{"EndsPastTheRightEdge", {600, 0, 100, 10}, {540, 0, 100, 10}},
                      AoiCase{"EndsPastTheBottom", {0, 450, 10, 100}, {0, 380, 10, 100}},
                      AoiCase{"NegativeStart", {-5, -7, 10, 10}, {0, 0, 10, 10}},
                      AoiCase{"ZeroSize", {10, 10, 0, 0}, {10, 10, 1, 1}},
                      AoiCase{"NegativeSize", {10, 10, -20, kMinInt32}, {10, 10, 1, 1}},
                      AoiCase{"StartPlusWidthBeyondInt32", {kMaxInt32, kMaxInt32, 10, 10}, {630, 470, 10, 10}},
                      AoiCase{"ZeroSizeAtTheEdge", {640, 480, 0, -1}, {639, 479, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CAutoController, FailedMeasurementThrowsAndKeepsTheHistory)
{
    struct Failure
    {
        std::unique_ptr<CImageLayout2D> pImage;
        const char* pText;
    };
    std::vector<Failure> failures;
    // A layout created from a format alone has no buffer, so it has a valid size but no pixels to
    // read, and -8 is expected.
    failures.push_back({std::make_unique<CImageLayout2D>(ibpfMono8), "errorCode: -8, additional information: "
                                                                     "(ippiMean_8u_C1R)"});
    failures.back().pImage->Allocate(ibpfMono8, 16, 16);
    failures.push_back({std::make_unique<CImageLayout2D>(ibpfMono16), "errorCode: -8, additional information: "
                                                                      "(ippiMean_16u_C1R)"});
    failures.back().pImage->Allocate(ibpfMono16, 16, 16);
    failures.push_back({std::make_unique<CImageLayout2D>(ibpfMono12Packed_V1),
                        "errorCode: -8, additional information: (ReadMono12Packed_V1Pixel)"});
    failures.back().pImage->Allocate(ibpfMono12Packed_V1, 16, 16);
    // Empty images in buffers that still hold memory.
    failures.push_back({makeImage(ibpfMono8, 16, 16), "errorCode: -6, additional information: (ippiMean_8u_C1R)"});
    failures.back().pImage->Allocate(ibpfMono8, 0, 0);
    failures.push_back(
        {makeImage(ibpfMono12Packed_V2, 16, 16), "errorCode: -6, additional information: (ReadMono12Packed_V2Pixel)"});
    failures.back().pImage->Allocate(ibpfMono12Packed_V2, 0, 4);

    for (Failure& failure : failures) {
        CAutoController controller;
        makeProportional(controller, 128.0);
        // Puts an error into the history first, so that the output compared after the failed
        // measurement is not just the initial 0.
        controller.Step(64.0);
        const double output = controller.GetOutput();
        controller.SetAoi(0, 0, 8, 8);
        try {
            controller.Calculate(failure.pImage.get());
            // Unlike FAIL(), this does not leave the test, so the remaining failures are still
            // checked.
            ADD_FAILURE() << "no exception for " << failure.pText;
        } catch (const EImageProcessing& e) {
            EXPECT_EQ(e.getErrorCode(), -4002);
            EXPECT_NE(e.getErrorString().find(failure.pText), std::string::npos) << e.getErrorString();
            EXPECT_EQ(e.getErrorString().rfind("'Calculate' raised", 0), 0u);
        }
        EXPECT_EQ(controller.GetOutput(), output);
    }
}

TEST(CAutoController, NoLayoutThrows)
{
    CAutoController controller;
    EXPECT_THROW(controller.Calculate(nullptr), EImageProcessing);
}

} // namespace
} // namespace zv::test

#include "driverframework/CFltPixelCorrection.h"

#include "defectivePixelFixture.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CProcHead.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <shared_mutex>
#include <vector>

namespace zv::test {

namespace {

uint32_t* correctionRow(CImageLayout2D& correction, uint32_t y)
{
    return reinterpret_cast<uint32_t*>(correction.GetBuffer()->GetBufferPointer() +
                                       size_t{y} * correction.GetLinePitch(0));
}

// A Mono32 correction image holding values, row by row.
void fillCorrection(CImageLayout2D& correction, uint32_t width, uint32_t height, const std::vector<uint32_t>& values)
{
    if (!correction.GetBuffer()) {
        correction.AttachBuffer(std::make_unique<CHeapBuffer>());
    }
    correction.Allocate(ibpfMono32, width, height);
    for (uint32_t y = 0; y < height; ++y) {
        std::memcpy(correctionRow(correction, y), values.data() + size_t{y} * width, width * sizeof(uint32_t));
    }
}

int32_t runFilter(CFltBase& filter, CImageLayout2D& image)
{
    int32_t result = -1;
    filter.SetEnable(true);
    filter.Execute(nullptr, nullptr, &image, result);
    return result;
}

} // namespace

struct DarkCurrentCase
{
    TImageBufferPixelFormat format;
    uint32_t value;
    int32_t correction;
    uint32_t expected;
};

class CFltDarkCurrentTest : public ::testing::TestWithParam<DarkCurrentCase>
{
};

TEST_P(CFltDarkCurrentTest, SubtractsTheCorrectionAndClampsIntoTheFormat)
{
    const DarkCurrentCase& c = GetParam();
    CImageLayout2D correction(ibpfMono32);
    std::shared_mutex lock;
    fillCorrection(correction, 3, 2, std::vector<uint32_t>(6, static_cast<uint32_t>(c.correction)));
    CFltDarkCurrent filter(&correction, &lock);
    filter.SetCode(CFltPixelCorrectionBase::pccCorrect);
    auto pImage = makeHeapImage(c.format, 3, 2, c.value);
    EXPECT_EQ(runFilter(filter, *pImage), CProcHead::srApplied);
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(pixelAt(*pImage, x, y), c.expected) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CFltDarkCurrentTest,
    ::testing::Values(DarkCurrentCase{ibpfMono8, 100, 10, 90}, DarkCurrentCase{ibpfMono8, 5, 10, 0},
                      DarkCurrentCase{ibpfMono8, 250, -10, 255}, DarkCurrentCase{ibpfMono10, 1020, -10, 1023},
                      DarkCurrentCase{ibpfMono12, 4000, 100, 3900}, DarkCurrentCase{ibpfMono16, 65000, -1000, 65535},
                      DarkCurrentCase{ibpfMono16, 3, 4, 0}, DarkCurrentCase{ibpfMono16, 7, INT32_MIN, 65535},
                      DarkCurrentCase{ibpfMono8, 255, INT32_MAX, 0}));

TEST(CFltPixelCorrectionTest, AnotherSizeDeclinesForCorrectionAndAccumulation)
{
    CImageLayout2D correction(ibpfMono32);
    std::shared_mutex lock;
    fillCorrection(correction, 4, 2, std::vector<uint32_t>(8, 10));
    CFltDarkCurrent filter(&correction, &lock);
    for (const int32_t code :
         {CFltPixelCorrectionBase::pccCorrect, CFltPixelCorrectionBase::pccAccumulate,
          CFltPixelCorrectionBase::pccTransmitCorrectionData, CFltPixelCorrectionBase::pccLastCalibrationImage}) {
        filter.SetCode(code);
        auto pOther = makeHeapImage(ibpfMono8, 3, 2, 100);
        EXPECT_EQ(runFilter(filter, *pOther), CProcHead::srNotApplicable) << code;
        EXPECT_EQ(pixelAt(*pOther, 0, 0), 100u);
        auto pSame = makeHeapImage(ibpfMono8, 4, 2, 100);
        EXPECT_EQ(runFilter(filter, *pSame), CProcHead::srApplied) << code;
    }
    // Transmitting leaves the pixels; adding changed the sums.
    filter.SetCode(CFltPixelCorrectionBase::pccTransmitCorrectionData);
    auto pImage = makeHeapImage(ibpfMono8, 4, 2, 100);
    runFilter(filter, *pImage);
    EXPECT_EQ(pixelAt(*pImage, 1, 1), 100u);
    EXPECT_EQ(correctionRow(correction, 1)[3], 210u);
}

TEST(CFltPixelCorrectionTest, ASeriesAveragesRoundedAndRestartsClearTheSums)
{
    CImageLayout2D correction(ibpfMono32);
    std::shared_mutex lock;
    CFltDarkCurrent filter(&correction, &lock);
    const int32_t codes[] = {5, 2, 2, 2, 4};
    const uint32_t values[] = {10, 20, 30, 40, 51};
    for (int i = 0; i < 5; ++i) {
        filter.SetCode(codes[i]);
        auto pImage = makeHeapImage(ibpfMono8, 4, 2, values[i]);
        EXPECT_EQ(runFilter(filter, *pImage), CProcHead::srApplied);
        EXPECT_EQ(filter.GetCode(), i == 0 ? 0 : codes[i]);
        EXPECT_EQ(pixelAt(*pImage, 0, 0), values[i]) << "calibration leaves the image";
    }
    auto pLast = makeHeapImage(ibpfMono8, 4, 2);
    filter.AverageCorrectionLayout(nullptr, *pLast, 5);
    // (151 + 2) / 5
    EXPECT_EQ(correctionRow(correction, 1)[3], 30u);
    EXPECT_EQ(correction.GetPixelFormat(), ibpfMono32);

    // A count of 0 changes nothing.
    filter.AverageCorrectionLayout(nullptr, *pLast, 0);
    EXPECT_EQ(correctionRow(correction, 0)[0], 30u);

    // A single image restarts, turns into the last image and averages with count 1.
    filter.SetCode(CFltPixelCorrectionBase::pccSingleCalibrationImage);
    auto pSingle = makeHeapImage(ibpfMono12, 2, 2, 7);
    runFilter(filter, *pSingle);
    EXPECT_EQ(filter.GetCode(), CFltPixelCorrectionBase::pccLastCalibrationImage);
    EXPECT_EQ(correction.GetWidth(), 2u);
    EXPECT_EQ(correctionRow(correction, 1)[1], 7u);
}

TEST(CFltPixelCorrectionTest, UnsupportedFormatsFail)
{
    CImageLayout2D correction(ibpfMono32);
    CFltDarkCurrent filter(&correction, nullptr);
    filter.SetCode(CFltPixelCorrectionBase::pccFirstCalibrationImage);
    auto pImage = makeHeapImage(ibpfRGB888Packed, 4, 2);
    EXPECT_EQ(runFilter(filter, *pImage), CProcHead::srFailed);
    EXPECT_EQ(filter.GetCode(), CFltPixelCorrectionBase::pccFirstCalibrationImage);
}

struct FlatFieldFixture : ::testing::Test
{
    CImageLayout2D correction{ibpfMono32};
    std::shared_mutex lock;
    uint32_t smallest = 0;
    CFltFlatField filter{&correction, &lock, &smallest};

    // A 4 x 2 correction of 100 in the left and 200 in the right half, averaged from one image.
    void calibrate()
    {
        filter.SetCode(CFltPixelCorrectionBase::pccSingleCalibrationImage);
        auto pImage = makeHeapImage(ibpfMono8, 4, 2, 100);
        for (uint32_t y = 0; y < 2; ++y) {
            setPixel(*pImage, 2, y, 200);
            setPixel(*pImage, 3, y, 200);
        }
        runFilter(filter, *pImage);
        filter.AverageCorrectionLayout(nullptr, *pImage, 1);
        filter.SetCode(CFltPixelCorrectionBase::pccCorrect);
    }
};

TEST_F(FlatFieldFixture, ScalesEveryPixelToTheLeastSensitiveOne)
{
    calibrate();
    EXPECT_EQ(smallest, 100u);
    auto pImage = makeHeapImage(ibpfMono8, 4, 2, 150);
    setPixel(*pImage, 3, 1, 200);
    EXPECT_EQ(runFilter(filter, *pImage), CProcHead::srApplied);
    EXPECT_EQ(pixelAt(*pImage, 0, 0), 150u);
    EXPECT_EQ(pixelAt(*pImage, 2, 0), 75u);
    EXPECT_EQ(pixelAt(*pImage, 3, 1), 100u);
}

TEST_F(FlatFieldFixture, ReverseXMirrorsTheFactors)
{
    calibrate();
    filter.SetReverseX(true);
    auto pImage = makeHeapImage(ibpfMono8, 4, 2, 200);
    runFilter(filter, *pImage);
    EXPECT_EQ(pixelAt(*pImage, 0, 0), 100u);
    EXPECT_EQ(pixelAt(*pImage, 3, 0), 200u);
}

TEST_F(FlatFieldFixture, ReverseYMirrorsTheRows)
{
    fillCorrection(correction, 1, 2, {100, 200});
    smallest = 100;
    filter.SetCode(CFltPixelCorrectionBase::pccCorrect);
    filter.SetReverseY(true);
    auto pImage = makeHeapImage(ibpfMono16, 1, 2, 200);
    runFilter(filter, *pImage);
    EXPECT_EQ(pixelAt(*pImage, 0, 0), 100u);
    EXPECT_EQ(pixelAt(*pImage, 0, 1), 200u);
}

TEST_F(FlatFieldFixture, UseAoiCorrectsOnlyInsideAndClampsTheAoi)
{
    calibrate();
    filter.SetCorrectionAoi(CFltFlatField::amUseAoi, {3, 1, 100, 100});
    auto pImage = makeHeapImage(ibpfMono8, 4, 2, 200);
    runFilter(filter, *pImage);
    EXPECT_EQ(pixelAt(*pImage, 2, 0), 200u);
    EXPECT_EQ(pixelAt(*pImage, 3, 0), 200u);
    EXPECT_EQ(pixelAt(*pImage, 2, 1), 200u);
    EXPECT_EQ(pixelAt(*pImage, 3, 1), 100u);
}

TEST_F(FlatFieldFixture, CalibrationAoiSumsOnlyInsideAndZeroFactorsLeaveThePixel)
{
    filter.SetCalibrationAoi(CFltFlatField::amUseAoi, {2, 0, 2, 2});
    filter.SetCode(CFltPixelCorrectionBase::pccSingleCalibrationImage);
    auto pCalibration = makeHeapImage(ibpfMono8, 4, 2, 50);
    setPixel(*pCalibration, 3, 0, 100);
    runFilter(filter, *pCalibration);
    filter.AverageCorrectionLayout(nullptr, *pCalibration, 1);
    EXPECT_EQ(correctionRow(correction, 0)[0], 0u);
    EXPECT_EQ(smallest, 50u);
    filter.SetCode(CFltPixelCorrectionBase::pccCorrect);
    auto pImage = makeHeapImage(ibpfMono8, 4, 2, 120);
    runFilter(filter, *pImage);
    EXPECT_EQ(pixelAt(*pImage, 0, 0), 120u);
    EXPECT_EQ(pixelAt(*pImage, 2, 0), 120u);
    EXPECT_EQ(pixelAt(*pImage, 3, 0), 60u);
}

TEST_F(FlatFieldFixture, NothingClipsAboveTheFormatMaximum)
{
    fillCorrection(correction, 2, 1, {50, 100});
    smallest = 100;
    filter.SetCode(CFltPixelCorrectionBase::pccCorrect);
    auto pImage = makeHeapImage(ibpfMono10, 2, 1, 1000);
    runFilter(filter, *pImage);
    EXPECT_EQ(pixelAt(*pImage, 0, 0), 1023u);
    EXPECT_EQ(pixelAt(*pImage, 1, 0), 1000u);
}

TEST(CFltFlatFieldTest, SmallestFactorIgnoresZerosAndClampsTheRegion)
{
    CImageLayout2D correction(ibpfMono32);
    fillCorrection(correction, 3, 1, {0, 7, 3});
    EXPECT_EQ(CFltFlatField::SmallestFactor(correction, 0, 0, 3, 1), 3u);
    EXPECT_EQ(CFltFlatField::SmallestFactor(correction, 0, 0, 2, 1), 7u);
    EXPECT_EQ(CFltFlatField::SmallestFactor(correction, -5, -5, 0x7FFFFFFF, 0x7FFFFFFF), 3u);
    EXPECT_EQ(CFltFlatField::SmallestFactor(correction, 0, 0, 1, 1), 0xFFFFFFFFu);
}

} // namespace zv::test

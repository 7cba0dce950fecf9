/*
 * Tests the dark current and flat field filters from calibration to correction. Calibration runs
 * add up images in a Mono32 correction, AverageCorrectionLayout divides the sums by the image
 * count, and a run with pccCorrect applies the result to an image in place. The code set on the
 * filter before a run selects the step. Correction, lock, smallest factor and tables belong to the
 * test and are handed over as pointers, so several filters can share them. Expected values are
 * worked by hand or come from a slow reference formula.
 */
#include "driverframework/CFltPixelCorrection.h"

#include "defectivePixelFixture.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CProcHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <shared_mutex>
#include <vector>

namespace zv::test {

namespace {

// Rows are reached through the line pitch, which can exceed width * 4 bytes, so the pointer is
// good for one row only. The correction must already have an allocated buffer.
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
        // values has to hold at least width * height entries; they lie without padding, hence one
        // copy per row.
        std::memcpy(correctionRow(correction, y), values.data() + size_t{y} * width, width * sizeof(uint32_t));
    }
}

int32_t runFilter(CFltBase& filter, CImageLayout2D& image)
{
    int32_t result = -1;
    filter.SetEnable(true);
    // The image is changed in place, so callers read the pixels from the image they passed in and
    // the status from the return value.
    filter.Execute(nullptr, nullptr, &image, result);
    return result;
}

} // namespace

struct DarkCurrentCase
{
    TImageBufferPixelFormat format;
    uint32_t value;
    // Signed, although the Mono32 correction stores unsigned bits: -10 goes in as 0xFFFFFFF6, and
    // subtracting it brightens the pixel.
    int32_t correction;
    uint32_t expected;
};

class CFltDarkCurrentTest : public ::testing::TestWithParam<DarkCurrentCase>
{
};

// The limits are those of the pixel format, not of its storage: 1020 + 10 = 1030 ends at 1023 in
// Mono10. With INT32_MIN the difference is 7 + 2^31, which does not fit int32_t and still has to
// saturate at 65535.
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
    // 10 from the start plus 100 for each of the two adding codes, pccAccumulate and
    // pccLastCalibrationImage. Correcting and transmitting add nothing.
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
        // The starting code holds for one image only: after it the filter reads 0, while 2 and 4
        // remain as set.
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
    // Format and size differ from the series before: the restart must resize the correction to 2 x
    // 2 and drop the old values, so the sum is the single 7.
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
    // A failed image does not use up the code, so the start of the series is still to come.
    EXPECT_EQ(filter.GetCode(), CFltPixelCorrectionBase::pccFirstCalibrationImage);
}

struct FlatFieldFixture : ::testing::Test
{
    CImageLayout2D correction{ibpfMono32};
    std::shared_mutex lock;
    // Shared with the filter by pointer: calibration leaves the smallest factor here, and
    // correction uses it as the numerator of the scale. It stands before the filter, like the
    // correction and the lock, because the filter is built with their addresses.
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

// A pixel is scaled by smallest / factor. The left half has 100 / 100 and keeps 150; the right
// half has 100 / 200, which turns 150 into 75 and 200 into 100.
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

// Only the lookup of the factor is mirrored, not the pixels: column 0 takes the factor 200 of
// column 3 and gives 200 * 100 / 200 = 100, while column 3 takes 100 and stays at 200.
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
    // fillCorrection bypasses the calibration, so the smallest factor has to be set by hand to fit
    // the values.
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
    // The region starts at (3, 1) and reaches far beyond the 4 x 2 image, so clamping leaves that
    // single pixel. Pixel (2, 1) has the factor 200 too, yet keeps its value because it lies
    // outside.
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
    // Only columns 2 and 3 are summed. The left half keeps the factor 0, which means no correction
    // and must not count as the smallest factor; that is 50.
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
    // A smallest value of 100 above the stored factor 50 gives a scale of 2: 1000 would become
    // 2000 and is held at 1023. The factor 100 leaves 1000 as it is.
    fillCorrection(correction, 2, 1, {50, 100});
    smallest = 100;
    filter.SetCode(CFltPixelCorrectionBase::pccCorrect);
    auto pImage = makeHeapImage(ibpfMono10, 2, 1, 1000);
    runFilter(filter, *pImage);
    EXPECT_EQ(pixelAt(*pImage, 0, 0), 1023u);
    EXPECT_EQ(pixelAt(*pImage, 1, 0), 1000u);
}

// The filters against their formulas, per pixel, on values that reach every clamp: dark current
// out = clamp(v - D, 0, max), flat field out = min((v * q + 2^15) >> 16, max), q = (Fmin * 2^16 + F / 2) / F, F = 0
// leaving v. Widths that are no multiple of the vector kernels' steps, with and without the stage's tables (then
// twice, the second time from the kept table).
namespace {

// A linear congruential generator whose state wraps at 2^64. It returns the upper 31 bits, since
// the low bits of such a generator have short periods.
uint32_t nextRandom(uint64_t& state)
{
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
}

// Correction values from a small set of edges and random values beside them.
uint32_t edgyValue(uint64_t& state, const std::vector<uint32_t>& edges)
{
    const uint32_t r = nextRandom(state);
    // Three draws out of four pick an edge, with the bits above the two tested ones as index. The
    // rest mix two draws, because a single one has only 31 bits and could not set the sign bit of
    // a correction.
    return (r & 3) != 0 ? edges[(r >> 2) % edges.size()] : nextRandom(state) ^ (nextRandom(state) << 16);
}

uint32_t expectedDark(uint32_t v, uint32_t d, uint32_t maximum)
{
    // The bits of d are read as signed and the difference is taken in 64 bits: 0xFFFFFFFF is -1
    // and gives v + 1, and 0x80000000 adds 2^31 without overflow.
    const int64_t value = int64_t{v} - static_cast<int32_t>(d);
    return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, maximum));
}

uint32_t expectedFlat(uint32_t v, uint32_t factor, uint32_t smallest, uint32_t maximum)
{
    if (factor == 0) {
        // Returned without the clamp, so a Mono10 pixel above 1023 stays above it when its factor
        // is 0.
        return v;
    }
    // q is the scale with 16 fractional bits, rounded to nearest. Smallest 100 and factor 200 give
    // 6553700 / 200 = 32768, so v = 150 becomes (4915200 + 32768) >> 16 = 75. For v up to 65535
    // the product fits 64 bits even with factor 1.
    const uint64_t q = ((uint64_t{smallest} << 16) + factor / 2) / factor;
    return static_cast<uint32_t>(std::min<uint64_t>((uint64_t{v} * q + 0x8000) >> 16, maximum));
}

struct CorrectionReferenceCase
{
    TImageBufferPixelFormat format;
    uint32_t width;
    uint32_t height;
    bool isFlat;
    // Dark current: whether D takes negative values; flat field: the smallest factor.
    uint32_t parameter;
};

class PixelCorrectionReferenceTest : public ::testing::TestWithParam<std::tuple<CorrectionReferenceCase, bool>>
{
};

TEST_P(PixelCorrectionReferenceTest, EveryPixelFollowsTheFormula)
{
    const auto& [c, isShared] = GetParam();
    // The seed depends on the case but not on isShared, so both variants start with the same
    // correction values and the same first image; a difference between them points to the tables.
    uint64_t state = c.width * 7919u + c.height * 104729u + c.parameter + (c.isFlat ? 1u : 0u);
    const uint32_t maximum = static_cast<uint32_t>(makeHeapImage(c.format, 1, 1)->GetMaxChannelValue());
    // Mono10 and Mono12 pixels lie in 16-bit words, so an image can hold values above the format
    // maximum, and such input is tested as well.
    const uint32_t storage = c.format == ibpfMono8 ? 255u : 65535u;
    CImageLayout2D correction(ibpfMono32);
    std::vector<uint32_t> values(size_t{c.width} * c.height);
    const std::vector<uint32_t> darkEdges =
        c.parameter != 0 ? std::vector<uint32_t>{0, 1, 254, 255, 256, 0xFFFFFFFFu, 0xFFFFFF01u, 0xFFFFFF00u,
                                                 0xFFFFFEFFu, 0x10000, 0x10001, 0x80000000u, 0x7FFFFFFFu, 1023, 1024}
                         : std::vector<uint32_t>{0, 1, 254, 255, 256, 0x10000, 0x10001, 0x7FFFFFFFu, 1023, 1024};
    const std::vector<uint32_t> flatEdges{0, 1, 2, 3, c.parameter - 1, c.parameter, c.parameter + 1,
                                          2 * c.parameter, 0x7FFFFFFFu, 0xFFFFFFFFu, 255, 256};
    for (uint32_t& value : values) {
        value = edgyValue(state, c.isFlat ? flatEdges : darkEdges);
        if (!c.isFlat && c.parameter == 0) {
            // A random value may have the top bit set, which would count as negative; clearing it
            // keeps this case to corrections of zero or more.
            value &= 0x7FFFFFFFu;
        }
    }
    fillCorrection(correction, c.width, c.height, values);
    std::shared_mutex lock;
    CCorrectionTables tables;
    // Taken from the case, not searched in the values, which hold smaller factors too. Those give
    // scales above 1 and reach the upper clamp.
    uint32_t smallest = c.parameter;
    CFltDarkCurrent dark(&correction, &lock);
    CFltFlatField flat(&correction, &lock, &smallest);
    if (isShared) {
        dark.SetCorrectionTables(&tables);
        flat.SetCorrectionTables(&tables);
    }
    CFltPixelCorrectionBase& filter = c.isFlat ? static_cast<CFltPixelCorrectionBase&>(flat) : dark;
    filter.SetCode(CFltPixelCorrectionBase::pccCorrect);
    const std::vector<uint32_t> pixelEdges{0, 1, maximum - 1, maximum, maximum + 1, storage};
    for (int round = 0; round < (isShared ? 2 : 1); ++round) {
        for (const bool isReverse : {false, true}) {
            if (!c.isFlat && isReverse) {
                continue;
            }
            flat.SetReverseX(isReverse);
            flat.SetReverseY(isReverse);
            auto pImage = makeHeapImage(c.format, c.width, c.height);
            std::vector<uint32_t> pixels(values.size());
            for (size_t i = 0; i < pixels.size(); ++i) {
                pixels[i] = std::min(edgyValue(state, pixelEdges) & storage, storage);
                setPixel(*pImage, static_cast<uint32_t>(i % c.width), static_cast<uint32_t>(i / c.width), pixels[i]);
            }
            ASSERT_EQ(runFilter(filter, *pImage), CProcHead::srApplied);
            size_t mismatches = 0;
            for (uint32_t y = 0; y < c.height; ++y) {
                for (uint32_t x = 0; x < c.width; ++x) {
                    const uint32_t fx = isReverse ? c.width - 1 - x : x;
                    const uint32_t fy = isReverse ? c.height - 1 - y : y;
                    const uint32_t v = pixels[size_t{y} * c.width + x];
                    const uint32_t f = values[size_t{fy} * c.width + fx];
                    const uint32_t expected = c.isFlat ? expectedFlat(v, f, smallest, maximum) : expectedDark(v, f, maximum);
                    // The increment stands behind the comparison and so counts each wrong pixel,
                    // but only the first five are printed; 300 x 120 pixels could otherwise give
                    // 36000 messages.
                    if (pixelAt(*pImage, x, y) != expected && ++mismatches <= 5) {
                        ADD_FAILURE() << "at " << x << "," << y << ": v " << v << " correction " << f << " gives "
                                      << pixelAt(*pImage, x, y) << ", expected " << expected;
                    }
                }
            }
            EXPECT_EQ(mismatches, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PixelCorrectionReferenceTest,
    ::testing::Combine(
        ::testing::Values(CorrectionReferenceCase{ibpfMono8, 67, 9, false, 0}, CorrectionReferenceCase{ibpfMono8, 67, 9, false, 1},
                          CorrectionReferenceCase{ibpfMono8, 300, 120, false, 1}, CorrectionReferenceCase{ibpfMono10, 37, 5, false, 1},
                          CorrectionReferenceCase{ibpfMono12, 67, 9, false, 0}, CorrectionReferenceCase{ibpfMono16, 37, 5, false, 0},
                          CorrectionReferenceCase{ibpfMono16, 37, 5, false, 1}, CorrectionReferenceCase{ibpfMono16, 300, 120, false, 1},
                          CorrectionReferenceCase{ibpfMono8, 67, 9, true, 100}, CorrectionReferenceCase{ibpfMono8, 300, 120, true, 100},
                          CorrectionReferenceCase{ibpfMono8, 33, 3, true, 0xFFFFFFFEu},
                          CorrectionReferenceCase{ibpfMono10, 37, 5, true, 1000},
                          CorrectionReferenceCase{ibpfMono12, 37, 5, true, 0x12345678u},
                          CorrectionReferenceCase{ibpfMono16, 37, 5, true, 0xFFFFFFFEu},
                          CorrectionReferenceCase{ibpfMono16, 300, 120, true, 7}),
        ::testing::Bool()));
} // namespace

// Filters of several requests share the stage's tables: a calibration by one of them must reach the corrections of
// the others.
TEST(PixelCorrectionTablesTest, ACalibrationThroughAnotherFilterReplacesTheSharedTable)
{
    for (const bool isFlat : {false, true}) {
        SCOPED_TRACE(isFlat ? "flat field" : "dark current");
        CImageLayout2D correction(ibpfMono32);
        fillCorrection(correction, 40, 2, std::vector<uint32_t>(80, 10));
        std::shared_mutex lock;
        CCorrectionTables tables;
        uint32_t smallest = 10;
        std::unique_ptr<CFltPixelCorrectionBase> pCorrecting;
        std::unique_ptr<CFltPixelCorrectionBase> pCalibrating;
        if (isFlat) {
            pCorrecting = std::make_unique<CFltFlatField>(&correction, &lock, &smallest);
            pCalibrating = std::make_unique<CFltFlatField>(&correction, &lock, &smallest);
        } else {
            pCorrecting = std::make_unique<CFltDarkCurrent>(&correction, &lock);
            pCalibrating = std::make_unique<CFltDarkCurrent>(&correction, &lock);
        }
        pCorrecting->SetCorrectionTables(&tables);
        pCalibrating->SetCorrectionTables(&tables);
        pCorrecting->SetCode(CFltPixelCorrectionBase::pccCorrect);
        auto pImage = makeHeapImage(ibpfMono8, 40, 2, 100);
        // Runs before the calibration so that the shared tables already serve the old values. If
        // those were used again afterwards, the last pixel would come out as 90 instead of 50 for
        // dark current and as 100 instead of 60 for flat field.
        runFilter(*pCorrecting, *pImage);
        EXPECT_EQ(pixelAt(*pImage, 39, 1), isFlat ? 100u : 90u);

        // Two images: the left half 20 and 40, the right half 40 and 60.
        for (const int32_t code : {CFltPixelCorrectionBase::pccFirstCalibrationImage,
                                   CFltPixelCorrectionBase::pccLastCalibrationImage}) {
            auto pCalibration = makeHeapImage(ibpfMono8, 40, 2, code == CFltPixelCorrectionBase::pccLastCalibrationImage ? 40 : 20);
            for (uint32_t x = 20; x < 40; ++x) {
                for (uint32_t y = 0; y < 2; ++y) {
                    setPixel(*pCalibration, x, y, pixelAt(*pCalibration, x, y) + 20);
                }
            }
            pCalibrating->SetCode(code);
            runFilter(*pCalibrating, *pCalibration);
            if (code == CFltPixelCorrectionBase::pccLastCalibrationImage) {
                // Once, after the last image: the sums are 60 and 100, and the count of 2 makes
                // them 30 and 50.
                pCalibrating->AverageCorrectionLayout(nullptr, *pCalibration, 2);
            }
        }
        ASSERT_EQ(correctionRow(correction, 1)[39], 50u);
        pImage = makeHeapImage(ibpfMono8, 40, 2, 100);
        // Nothing was set on this filter since its first run; it has to notice the new values
        // through what it shares with the calibrating one.
        runFilter(*pCorrecting, *pImage);
        // Flat field: the smallest factor is now 30, the right half scaled by 30 / 50.
        EXPECT_EQ(pixelAt(*pImage, 0, 0), isFlat ? 100u : 70u);
        EXPECT_EQ(pixelAt(*pImage, 39, 1), isFlat ? 60u : 50u);
    }
}

TEST(CFltFlatFieldTest, SmallestFactorIgnoresZerosAndClampsTheRegion)
{
    CImageLayout2D correction(ibpfMono32);
    fillCorrection(correction, 3, 1, {0, 7, 3});
    EXPECT_EQ(CFltFlatField::SmallestFactor(correction, 0, 0, 3, 1), 3u);
    EXPECT_EQ(CFltFlatField::SmallestFactor(correction, 0, 0, 2, 1), 7u);
    EXPECT_EQ(CFltFlatField::SmallestFactor(correction, -5, -5, 0x7FFFFFFF, 0x7FFFFFFF), 3u);
    // The region holds nothing but a zero, so no factor is found and the result is the largest
    // uint32_t.
    EXPECT_EQ(CFltFlatField::SmallestFactor(correction, 0, 0, 1, 1), 0xFFFFFFFFu);
}

} // namespace zv::test

/*
 * Runs the defective pixel filter over small synthetic images and checks both of its jobs:
 * replacing listed pixels from their neighbours, and calibrating, which finds outliers and appends
 * them to the lists. The fixture owns the coordinate lists, their maximum length and the lock, and
 * the filter works on them through pointers, so a test prepares a run by editing these fields and
 * reads finds back from them. Each run needs a mode and an enabled filter, which one helper sets
 * before another executes in place. The last tests cover the stored list format and the static
 * list helpers, which need no image.
 */
#include "driverframework/CFltDefectivePixel.h"

#include "defectivePixelFixture.h"
#include "driverframework/CProcHead.h"
#include "driverframework/DeviceDataBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

// Inherits the constructors, so the fixture can pass its four pointers straight through, and gives
// DoExecute public access.
class CTestDefectivePixel : public CFltDefectivePixel
{
public:
    using CFltDefectivePixel::CFltDefectivePixel;
    using CFltDefectivePixel::DoExecute;
};

class CFltDefectivePixelTest : public ::testing::Test
{
protected:
    // Returns the fixture's one filter, so limits set on m_filter beforehand stay in force, as do
    // mode and enabling for later runs in the same test.
    CTestDefectivePixel& filter(int32_t mode)
    {
        m_filter.SetMode(mode);
        m_filter.SetEnable(true);
        return m_filter;
    }
    static int32_t run(CFltDefectivePixel& filter, CImageLayout2D& image)
    {
        // Starts from a value that no test here expects, so a result that Execute leaves unwritten
        // shows up as a failure.
        int32_t result = CProcHead::srSkipped;
        // Getting the same image back shows that the filter works in place, so tests that need the
        // old pixels must keep a copy or a second image.
        EXPECT_EQ(filter.Execute(nullptr, nullptr, &image, result), &image);
        return result;
    }

    // These four must stay declared before m_filter: members are initialised in declaration order
    // and destroyed in reverse, so the objects behind the filter's pointers outlive it.
    CCriticalSection m_lock;
    std::vector<int32_t> m_x;
    std::vector<int32_t> m_y;
    int32_t m_maxCount = 1024;
    CTestDefectivePixel m_filter{&m_lock, &m_x, &m_y, &m_maxCount};
};

// 5 x 5 image with v(x, y) = scale * (10 (x + 1) + y^2), so that neighbours differ.
std::unique_ptr<CImageLayout2D> makeRamp(TImageBufferPixelFormat format, bool isMosaic, uint32_t scale)
{
    auto pImage = makeHeapImage(format, 5, 5);
    for (uint32_t y = 0; y < 5; ++y) {
        for (uint32_t x = 0; x < 5; ++x) {
            // The largest value is 50 + 16 = 66 at (4, 4), which fits 8 bits at scale 1 and gives
            // 6600 at scale 100.
            setPixel(*pImage, x, y, scale * (10 * (x + 1) + y * y));
        }
    }
    // With the attribute set, neighbours of the same colour lie 2 pixels away instead of 1, which
    // changes every expected replacement.
    if (isMosaic) {
        pImage->SetAttribute(ilaBayerMosaicParity, bmpRG);
    }
    return pImage;
}

// One pixel to replace and the value it must get. The 16-bit expectation is separate because
// rounding happens after scaling: a filtered average of 208 / 6 gives 35 on the plain ramp but
// 3467 on the ramp times 100.
struct ReplaceCase
{
    const char* name;
    int32_t mode;
    bool isMosaic;
    int32_t x;
    int32_t y;
    // Worked values: the median of the mono centre is (31 + 39) / 2 = 35. The filtered average
    // leaves out the smallest and the largest neighbour, so (24 + 29 + 31 + 39 + 41 + 44) / 6
    // rounds to 35. At the corner only 20 remains of 11, 20 and 21.
    uint32_t expectedMono8;
    // The ramp times 100.
    uint32_t expectedMono16;
};

class CFltDefectivePixelReplace : public CFltDefectivePixelTest, public ::testing::WithParamInterface<ReplaceCase>
{
};

TEST_P(CFltDefectivePixelReplace, ReplacesFromTheNeighboursOfTheImageAsItWas)
{
    const ReplaceCase& c = GetParam();
    const int32_t distance = c.isMosaic ? 2 : 1;
    // The left neighbour (the right one at the left edge) is listed too: its replacement must not be read.
    const int32_t neighbour = c.x >= distance ? c.x - distance : c.x + distance;
    for (const auto& [format, scale, expected] :
         {std::tuple{ibpfMono8, 1u, c.expectedMono8}, std::tuple{ibpfMono16, 100u, c.expectedMono16}}) {
        // Both images are built afresh for each format, since the filter overwrites the first and
        // the second serves as the untouched comparison.
        auto pImage = makeRamp(format, c.isMosaic, scale);
        auto pReference = makeRamp(format, c.isMosaic, scale);
        m_x = {c.x, neighbour};
        m_y = {c.y, c.y};
        ASSERT_EQ(run(filter(c.mode), *pImage), CProcHead::srApplied);
        EXPECT_EQ(pixelAt(*pImage, static_cast<uint32_t>(c.x), static_cast<uint32_t>(c.y)), expected)
            << GetPixelFormatAsString(format);
        for (int32_t y = 0; y < 5; ++y) {
            for (int32_t x = 0; x < 5; ++x) {
                // The listed neighbour is left out of the comparison because it is replaced as
                // well and may change.
                if (y != c.y || (x != c.x && x != neighbour)) {
                    EXPECT_EQ(pixelAt(*pImage, x, y), pixelAt(*pReference, x, y)) << x << "," << y;
                }
            }
        }
    }
}

// Mono centre (2, 2): 21 24 29 31 39 41 44 49 around 34, left 24, right 44. Mono corner (0, 0): 11 20 21, right 20.
// Mosaic centre: 10 14 26 30 46 50 54 66, left 14, right 54. Mosaic corner (4, 4): 34 46 54, left 46.
INSTANTIATE_TEST_SUITE_P(
    Cases, CFltDefectivePixelReplace,
    ::testing::Values(
        ReplaceCase{"Average3x1MonoCentre", CFltDefectivePixel::dpmReplace3x1Average, false, 2, 2, 34, 3400},
        ReplaceCase{"Average3x1MonoCorner", CFltDefectivePixel::dpmReplace3x1Average, false, 0, 0, 20, 2000},
        ReplaceCase{"Average3x1MosaicCentre", CFltDefectivePixel::dpmReplace3x1Average, true, 2, 2, 34, 3400},
        ReplaceCase{"Average3x1MosaicCorner", CFltDefectivePixel::dpmReplace3x1Average, true, 4, 4, 46, 4600},
        ReplaceCase{"MedianMonoCentreEven", CFltDefectivePixel::dpmReplace3x3Median, false, 2, 2, 35, 3500},
        ReplaceCase{"MedianMonoCorner", CFltDefectivePixel::dpmReplace3x3Median, false, 0, 0, 20, 2000},
        ReplaceCase{"MedianMonoEdgeOdd", CFltDefectivePixel::dpmReplace3x3Median, false, 2, 0, 31, 3100},
        ReplaceCase{"MedianMosaicCentre", CFltDefectivePixel::dpmReplace3x3Median, true, 2, 2, 38, 3800},
        ReplaceCase{"MedianMosaicCorner", CFltDefectivePixel::dpmReplace3x3Median, true, 4, 4, 46, 4600},
        ReplaceCase{"FilteredMonoCentre", CFltDefectivePixel::dpmReplace3x3FilteredAverage, false, 2, 2, 35, 3467},
        ReplaceCase{"FilteredMonoCorner", CFltDefectivePixel::dpmReplace3x3FilteredAverage, false, 0, 0, 20, 2000},
        ReplaceCase{"FilteredMosaicCentre", CFltDefectivePixel::dpmReplace3x3FilteredAverage, true, 2, 2, 37, 3667},
        ReplaceCase{"FilteredMosaicCorner", CFltDefectivePixel::dpmReplace3x3FilteredAverage, true, 4, 4, 46, 4600}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the four parities describe a mosaic: an attribute of any other value leaves the image a mono image, for the
// neighbours of a replacement as for the colour classes of a calibration.
TEST_F(CFltDefectivePixelTest, AParityAttributeOutsideTheFourParitiesIsNoMosaic)
{
    for (const int32_t parity : {4, -1, 0x7FFFFFFF}) {
        auto pImage = makeRamp(ibpfMono8, false, 1);
        pImage->SetAttribute(ilaBayerMosaicParity, parity);
        m_x = {2};
        m_y = {2};
        ASSERT_EQ(run(filter(CFltDefectivePixel::dpmReplace3x3Median), *pImage), CProcHead::srApplied);
        // The mono median (the mosaic's would be 38).
        EXPECT_EQ(pixelAt(*pImage, 2, 2), 35u) << parity;

        // A checkerboard of 100 and 200: as mono every pixel lies 33 % off the mean; the colour classes of a mosaic
        // would each be flat.
        auto pBoard = makeHeapImage(ibpfMono8, 4, 4);
        for (uint32_t y = 0; y < 4; ++y) {
            for (uint32_t x = 0; x < 4; ++x) {
                setPixel(*pBoard, x, y, (x + y) % 2 == 0 ? 100 : 200);
            }
        }
        pBoard->SetAttribute(ilaBayerMosaicParity, parity);
        m_x.clear();
        m_y.clear();
        // Only this percentage is set, yet the 200s must be found as well as the 100s: the mean is
        // 150, so both lie 50 away, beyond the 30 that 20 % allows.
        m_filter.SetColdDeviation_pc(20);
        ASSERT_EQ(run(filter(CFltDefectivePixel::dpmCalibrateHotAndCold), *pBoard), CProcHead::srApplied);
        EXPECT_EQ(m_x.size(), 16u) << parity;
    }
}

// Long lists take another path (line order, all threads); the result is that of each pixel on its own.
TEST_F(CFltDefectivePixelTest, LongListsGiveWhatEachPixelGivesAlone)
{
    for (const bool isMosaic : {false, true}) {
        auto pImage = makeHeapImage(ibpfMono16, 97, 61);
        for (uint32_t y = 0; y < 61; ++y) {
            for (uint32_t x = 0; x < 97; ++x) {
                // The multipliers scatter the values over 0 to 4095, so neighbours have no simple
                // order and a median taken from the wrong pixels is unlikely to match.
                setPixel(*pImage, x, y, (x * 7919u + y * 104729u) % 4096u);
            }
        }
        if (isMosaic) {
            pImage->SetAttribute(ilaBayerMosaicParity, bmpGB);
        }
        auto pOriginal = makeHeapImage(ibpfMono16, 97, 61);
        // A byte copy is enough because both images have the same format and size. The expected
        // medians must come from this copy, as the filter changes the other image.
        std::memcpy(pOriginal->GetBuffer()->GetBufferPointer(), pImage->GetBuffer()->GetBufferPointer(),
                    pImage->GetImageSize());
        m_x.clear();
        m_y.clear();
        // x runs over -2 to 98, while y takes just -2, 11, 24, 37 and 50, as 13 i mod 65 has five
        // values. The pairs repeat after 505 entries, so the list holds each of them 9 or 10
        // times, and on the four rows inside the image every pixel is listed. Left and right
        // neighbours are therefore being replaced too, and a filter that read its own output would
        // give other medians.
        for (int32_t i = 0; i < 5000; ++i) {
            m_x.push_back((i * 37) % 101 - 2);
            m_y.push_back((i * 13) % 65 - 2);
        }
        ASSERT_EQ(run(filter(CFltDefectivePixel::dpmReplace3x3Median), *pImage), CProcHead::srApplied);
        const int32_t d = isMosaic ? 2 : 1;
        for (size_t i = 0; i < m_x.size(); ++i) {
            const int32_t x = m_x[i];
            const int32_t y = m_y[i];
            // Entries outside the image have no pixel to check; they are in the list to show that
            // they do not disturb the others.
            if (x < 0 || y < 0 || x >= 97 || y >= 61) {
                continue;
            }
            std::vector<uint32_t> neighbours;
            for (int32_t dy = -d; dy <= d; dy += d) {
                for (int32_t dx = -d; dx <= d; dx += d) {
                    if ((dx != 0 || dy != 0) && x + dx >= 0 && x + dx < 97 && y + dy >= 0 && y + dy < 61) {
                        neighbours.push_back(pixelAt(*pOriginal, static_cast<uint32_t>(x + dx),
                                                     static_cast<uint32_t>(y + dy)));
                    }
                }
            }
            std::sort(neighbours.begin(), neighbours.end());
            const size_t k = neighbours.size();
            // An odd count has a middle value; an even one takes the mean of the two middle
            // values, rounded up at one half: 31 and 40 give 36. On the listed rows the count is
            // 8, or 5 near the left and right edges.
            const uint32_t expected =
                k % 2 != 0 ? neighbours[k / 2] : (neighbours[k / 2 - 1] + neighbours[k / 2] + 1) >> 1;
            ASSERT_EQ(pixelAt(*pImage, static_cast<uint32_t>(x), static_cast<uint32_t>(y)), expected)
                << x << "," << y << (isMosaic ? " mosaic" : " mono");
        }
    }
}

TEST_F(CFltDefectivePixelTest, PairsOutsideTheImageWriteNothing)
{
    auto pImage = makeRamp(ibpfMono8, false, 1);
    auto pReference = makeRamp(ibpfMono8, false, 1);
    // Each pair breaks one bound while its other coordinate is valid: right, left, bottom (row 5
    // is the first past the end) and top. The run still counts as applied.
    m_x = {7, -1, 2, 4};
    m_y = {2, 0, 5, -3};
    EXPECT_EQ(run(filter(CFltDefectivePixel::dpmReplace3x3Median), *pImage), CProcHead::srApplied);
    for (uint32_t y = 0; y < 5; ++y) {
        for (uint32_t x = 0; x < 5; ++x) {
            EXPECT_EQ(pixelAt(*pImage, x, y), pixelAt(*pReference, x, y));
        }
    }
}

// Only the first min(|x|, |y|) entries form pairs.
TEST_F(CFltDefectivePixelTest, UnequalListsPairOnlyTheCommonLength)
{
    auto pImage = makeRamp(ibpfMono8, false, 1);
    m_x = {2, 3, 4};
    m_y = {2};
    EXPECT_EQ(run(filter(CFltDefectivePixel::dpmReplace3x1Average), *pImage), CProcHead::srApplied);
    EXPECT_EQ(pixelAt(*pImage, 2, 2), 34u);
    EXPECT_EQ(pixelAt(*pImage, 3, 2), 44u);
    // A replacement here would copy the only horizontal neighbour, 44, so 54 shows that the entry
    // without a y was ignored.
    EXPECT_EQ(pixelAt(*pImage, 4, 2), 54u);
}

TEST_F(CFltDefectivePixelTest, ReplaceModesWithAnEmptyListAreInactive)
{
    auto pImage = makeRamp(ibpfMono8, false, 1);
    for (const int32_t mode : {CFltDefectivePixel::dpmReplace3x1Average, CFltDefectivePixel::dpmReplace3x3Median,
                               CFltDefectivePixel::dpmReplace3x3FilteredAverage}) {
        EXPECT_EQ(run(filter(mode), *pImage), CProcHead::srNotActive) << mode;
    }
    // Calibration must run with empty lists, since it is what fills them. It comes last because
    // its finds would end the empty state that the loop needs.
    EXPECT_EQ(run(filter(CFltDefectivePixel::dpmCalibrateHot), *pImage), CProcHead::srApplied);
}

TEST_F(CFltDefectivePixelTest, RefusesFormatsOtherThanMono)
{
    auto pImage = makeHeapImage(ibpfRGB888Packed, 5, 5, 1);
    // A listed pixel inside the image keeps the empty-list result, srNotActive, out of play, so
    // the failure comes from the format.
    m_x = {1};
    m_y = {1};
    EXPECT_EQ(run(filter(CFltDefectivePixel::dpmReplace3x3Median), *pImage), CProcHead::srFailed);
}

// A flat frame with one deviating pixel and whether calibration must list it.
struct DefectivePixelCalibrationCase
{
    const char* name;
    TImageBufferPixelFormat format;
    int32_t mode;
    uint32_t background;
    uint32_t pixel;
    // Leaky modes read this as a distance above the mean in 8-bit units, the hot and cold modes as
    // a percentage of the mean. It must fit a uint8_t for the leaky limit.
    int32_t limitOrPercent;
    bool isFound;
};

class CFltDefectivePixelCalibration : public CFltDefectivePixelTest,
                                      public ::testing::WithParamInterface<DefectivePixelCalibrationCase>
{
};

// A 5 x 5 frame of background with one pixel at (3, 1); the image stays unchanged.
TEST_P(CFltDefectivePixelCalibration, FindsPixelsAgainstTheFloorOfTheMean)
{
    // The odd pixel counts towards the mean it is judged by. LeakyAt50: 70 exceeds 12 + 50 = 62,
    // but not 12 + 70 = 82. LeakyMono12Scaled: 1120 exceeds 198 + 800 = 998. ColdAt15: 80 lies
    // below 99 less 15 %, about 84, while 90 does not.
    const DefectivePixelCalibrationCase& c = GetParam();
    auto pImage = makeHeapImage(c.format, 5, 5, c.background);
    setPixel(*pImage, 3, 1, c.pixel);
    // Both settings get the number, so the table needs no separate column per mode; the mode
    // decides which one counts.
    m_filter.SetLeakyADCLimit(static_cast<uint8_t>(c.limitOrPercent));
    m_filter.SetColdDeviation_pc(c.limitOrPercent);
    EXPECT_EQ(run(filter(c.mode), *pImage), CProcHead::srApplied);
    EXPECT_EQ(m_x, c.isFound ? std::vector<int32_t>{3} : std::vector<int32_t>{});
    EXPECT_EQ(m_y, c.isFound ? std::vector<int32_t>{1} : std::vector<int32_t>{});
    EXPECT_EQ(pixelAt(*pImage, 3, 1), c.pixel);
    EXPECT_EQ(pixelAt(*pImage, 0, 0), c.background);
}

// Means: 310 / 25 -> 12; 2480 / 25 -> 99; 2530 / 25 -> 101; Mono12 4960 / 25 -> 198 with the limit times 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, CFltDefectivePixelCalibration,
    ::testing::Values(
        DefectivePixelCalibrationCase{"LeakyAt50", ibpfMono8, CFltDefectivePixel::dpmCalibrateLeaky, 10, 70, 50, true},
        DefectivePixelCalibrationCase{"NotLeakyAt70", ibpfMono8, CFltDefectivePixel::dpmCalibrateLeaky, 10, 70, 70,
                                      false},
        DefectivePixelCalibrationCase{"LeakyMono12Scaled", ibpfMono12, CFltDefectivePixel::dpmCalibrateLeaky, 160, 1120,
                                      50, true},
        DefectivePixelCalibrationCase{"NotLeakyMono12Scaled", ibpfMono12, CFltDefectivePixel::dpmCalibrateLeaky, 160,
                                      1120, 70, false},
        DefectivePixelCalibrationCase{"ColdAt15", ibpfMono8, CFltDefectivePixel::dpmCalibrateCold, 100, 80, 15, true},
        DefectivePixelCalibrationCase{"NotCold", ibpfMono8, CFltDefectivePixel::dpmCalibrateCold, 100, 90, 15, false},
        DefectivePixelCalibrationCase{"HotAt15", ibpfMono16, CFltDefectivePixel::dpmCalibrateHot, 100, 150, 15, true},
        DefectivePixelCalibrationCase{"ColdIsNotHot", ibpfMono8, CFltDefectivePixel::dpmCalibrateHot, 100, 80, 15,
                                      false},
        DefectivePixelCalibrationCase{"HotAndColdFindsCold", ibpfMono8, CFltDefectivePixel::dpmCalibrateHotAndCold, 100,
                                      80, 15, true},
        DefectivePixelCalibrationCase{"HotAndColdFindsHot", ibpfMono8, CFltDefectivePixel::dpmCalibrateHotAndCold, 100,
                                      150, 15, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Red pixels of 200 raise the image's mean; the greens are judged against their own.
TEST_F(CFltDefectivePixelTest, MosaicImagesAreJudgedPerColour)
{
    auto pImage = makeHeapImage(ibpfMono8, 6, 6, 10);
    pImage->SetAttribute(ilaBayerMosaicParity, bmpRG);
    for (uint32_t y = 0; y < 6; y += 2) {
        for (uint32_t x = 0; x < 6; x += 2) {
            setPixel(*pImage, x, y, 200);
        }
    }
    // The 18 greens sum to 240, so their mean is 13 and 70 exceeds 13 + 50. The reds are all 200
    // and none stands out.
    setPixel(*pImage, 1, 0, 70);
    m_filter.SetLeakyADCLimit(50);
    EXPECT_EQ(run(filter(CFltDefectivePixel::dpmCalibrateLeaky), *pImage), CProcHead::srApplied);
    EXPECT_EQ(m_x, std::vector<int32_t>{1});
    EXPECT_EQ(m_y, std::vector<int32_t>{0});

    // Without the attribute there is one mean for all 36 pixels, 2130 / 36, floored to 59. The bar
    // is then 109: the nine pixels of 200 pass it and the 70 no longer does.
    pImage->RemoveAttribute(ilaBayerMosaicParity);
    // Finds are appended, so the entry from the first run would otherwise stay in front of the new
    // ones.
    m_x.clear();
    m_y.clear();
    EXPECT_EQ(run(filter(CFltDefectivePixel::dpmCalibrateLeaky), *pImage), CProcHead::srApplied);
    EXPECT_EQ(m_x, (std::vector<int32_t>{0, 2, 4, 0, 2, 4, 0, 2, 4}));
}

TEST_F(CFltDefectivePixelTest, FindsAreAppendedLineByLineOnceUpToTheMaximum)
{
    auto pImage = makeHeapImage(ibpfMono8, 5, 5, 100);
    setPixel(*pImage, 4, 0, 200);
    setPixel(*pImage, 1, 2, 200);
    setPixel(*pImage, 0, 3, 200);
    // (1, 2) is known before the run, so it must not be added again, yet it uses up one of the
    // three places.
    m_x = {1};
    m_y = {2};
    m_maxCount = 3;
    EXPECT_EQ(run(filter(CFltDefectivePixel::dpmCalibrateHot), *pImage), CProcHead::srApplied);
    EXPECT_EQ(m_x, (std::vector<int32_t>{1, 4, 0}));
    EXPECT_EQ(m_y, (std::vector<int32_t>{2, 0, 3}));
    // The filter sees the new maximum through its pointer. The scan goes row by row, so (4, 0) and
    // (1, 2) fill the list and (0, 3) is dropped.
    m_maxCount = 2;
    m_x = {};
    m_y = {};
    EXPECT_EQ(run(filter(CFltDefectivePixel::dpmCalibrateHot), *pImage), CProcHead::srApplied);
    EXPECT_EQ(m_x, (std::vector<int32_t>{4, 1}));
}

// Builds a stored list: a little-endian count at offset 0, then x and y of each pair as 4 bytes
// each from offset 16. The count is independent of the pairs, so a test can claim more or fewer
// than there are. The rest of the header keeps the filler 0xEE, which loading must tolerate.
std::vector<uint8_t> storedList(uint32_t count, const std::vector<std::pair<int32_t, int32_t>>& pairs)
{
    std::vector<uint8_t> data(CFltDefectivePixel::kPixelListHeaderBytes + 8 * pairs.size(), 0xEE);
    StoreLE32(data.data(), count);
    for (size_t i = 0; i < pairs.size(); ++i) {
        // The offsets 16 and 20 rely on a 16-byte header and must change along with
        // kPixelListHeaderBytes. The cast keeps the bits of negative values, so -7 is stored as
        // 0xFFFFFFF9.
        StoreLE32(data.data() + 16 + 8 * i, static_cast<uint32_t>(pairs[i].first));
        StoreLE32(data.data() + 20 + 8 * i, static_cast<uint32_t>(pairs[i].second));
    }
    return data;
}

TEST_F(CFltDefectivePixelTest, LoadsTheStoredPairsThatArePresentAndNew)
{
    m_x = {5};
    m_y = {6};
    // Three pairs claimed, two present; (5, 6) is known already.
    std::vector<uint8_t> data = storedList(3, {{5, 6}, {-7, 8}});
    // The return value counts the pairs added, not those read. The negative x is accepted here;
    // the bounds of an image matter only when pixels are replaced.
    EXPECT_EQ(m_filter.LoadPixelListFromData(data.data(), data.size()), 1u);
    EXPECT_EQ(m_x, (std::vector<int32_t>{5, -7}));
    EXPECT_EQ(m_y, (std::vector<int32_t>{6, 8}));
    // A count below the pairs present is honoured.
    data = storedList(1, {{1, 1}, {2, 2}});
    EXPECT_EQ(m_filter.LoadPixelListFromData(data.data(), data.size()), 1u);
    EXPECT_EQ(m_x.size(), 3u);
    data = storedList(5, {});
    EXPECT_EQ(m_filter.LoadPixelListFromData(data.data(), data.size()), 0u);
    // A null pointer gives 0 even with a nonzero size, and the lists stay as they were.
    EXPECT_EQ(m_filter.LoadPixelListFromData(nullptr, 100), 0u);
    EXPECT_EQ(m_x.size(), 3u);
}

TEST(CFltDefectivePixelLists, SortsByXThenY)
{
    std::vector<int32_t> xs = {3, 1, 3, 1, 2};
    std::vector<int32_t> ys = {0, 9, -1, 2, 5};
    // The two vectors are reordered together so that pairs stay intact, and the comparison is
    // signed: (3, -1) comes before (3, 0).
    CFltDefectivePixel::SortPixelList(xs, ys);
    EXPECT_EQ(xs, (std::vector<int32_t>{1, 1, 2, 3, 3}));
    EXPECT_EQ(ys, (std::vector<int32_t>{2, 9, 5, -1, 0}));
}

TEST(CFltDefectivePixelLists, MergeAppendsWhatIsMissingOnceAndPairsTheCommonLength)
{
    std::vector<int32_t> xs = {1, 2, 3};
    std::vector<int32_t> ys = {1, 2};
    // The 3 has no y and is cut off first; if it stayed, the appended y of 4 would pair with it.
    // Of the incoming pairs (2, 2) is known, the second (4, 4) repeats the first, and the 5 has no
    // partner, which leaves one addition.
    EXPECT_EQ(CFltDefectivePixel::MergePixelLists(xs, ys, {2, 4, 4, 5}, {2, 4, 4}), 1u);
    EXPECT_EQ(xs, (std::vector<int32_t>{1, 2, 4}));
    EXPECT_EQ(ys, (std::vector<int32_t>{1, 2, 4}));
    EXPECT_TRUE(CFltDefectivePixel::ContainsPixel(4, 4, xs, ys));
    // Both numbers occur in the lists but at different positions, so a match needs x and y at the
    // same index.
    EXPECT_FALSE(CFltDefectivePixel::ContainsPixel(4, 1, xs, ys));
}

} // namespace
} // namespace zv::test

/*
 * Checks the overlay of brightened and darkened pixel groups that AddHotAndColdPixels writes into
 * an image. Most tests fill a PatternImage with one flat value, run the function and compare
 * samples with products worked out by hand and truncated to whole numbers: 128 x 1.7 gives 217,
 * 128 / 3 gives 42. The map from expectedOn640x480 serves both the 8-bit mono and the packed RGB
 * test. Tiny images cover overlap, saturation and calls that must change nothing, and the
 * parameterized cases probe the image size at which a group appears.
 */
#include "virelo/hotAndColdPixels.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "patternTestImage.h"

namespace zv::test {
namespace {

using Point = std::pair<int32_t, int32_t>;

// What the overlay makes of a 640 x 480 image of 128: every changed pixel and its value.
std::map<Point, int> expectedOn640x480()
{
    std::map<Point, int> expected;
    // Plain assignment is enough because no two groups share a pixel at 640 x 480. A pixel hit by
    // two groups would need both factors applied in turn.
    const auto put = [&](std::initializer_list<Point> points, int value) {
        for (const Point& p : points)
            expected[p] = value;
    };
    put({{50, 100}, {49, 101}, {51, 101}, {50, 102}}, 64);
    put({{25, 150}, {25, 152}}, 42);
    put({{25, 175}, {27, 175}}, 32);
    put({{40, 275}, {50, 275}}, 64);
    put({{50, 50}, {49, 51}, {51, 51}, {50, 52}}, 192);
    put({{50, 150}, {50, 152}}, 140);
    put({{55, 175}, {57, 175}}, 153);
    put({{60, 275}, {70, 275}}, 179);
    const Point centres[] = {{0, 0},   {320, 0},   {639, 0},   {0, 240}, {639, 240},
                             {0, 479}, {320, 479}, {639, 479}, {75, 51}};
    for (const auto& [cx, cy] : centres) {
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t x = cx + dx;
                const int32_t y = cy + dy;
                // Clusters on a border lose the neighbours outside the image: of the nine pixels
                // around (0, 0) four remain. The centre is scaled by 1.7, its edge neighbours by
                // 1.5 and its diagonal neighbours by 1.3.
                if (x >= 0 && x < 640 && y >= 0 && y < 480)
                    expected[{x, y}] = dx == 0 && dy == 0 ? 217 : dx == 0 || dy == 0 ? 192 : 166;
            }
        }
    }
    return expected;
}

TEST(AddHotAndColdPixels, ChangesExactlyTheGroupsOfAFullImage)
{
    PatternImage image(640, 480, 640, 128);
    AddHotAndColdPixels<uint8_t>(image.data(), 640, 480, 640, 1, 1);
    const std::map<Point, int> expected = expectedOn640x480();
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            const auto it = expected.find({x, y});
            // A pixel absent from the map must still hold the fill value, so a stray write
            // anywhere in the image is found as well.
            ASSERT_EQ(image.at<uint8_t>(x, y), it == expected.end() ? 128 : it->second) << "x " << x << " y " << y;
        }
    }
}

TEST(AddHotAndColdPixels, RGB888PackedChangesAllThreeSamples)
{
    PatternImage image(640, 480, 3 * 640, 128);
    AddHotAndColdPixels<uint8_t>(image.data(), 640, 480, 3 * 640, 3, 3);
    for (const auto& [point, value] : expectedOn640x480()) {
        for (int32_t k = 0; k < 3; ++k)
            ASSERT_EQ(image.at<uint8_t>(point.first, point.second, 3, k), value)
                << "x " << point.first << " y " << point.second << " channel " << k;
    }
    EXPECT_EQ(image.at<uint8_t>(1, 5, 3, 2), 128);
}

// Odd line pitch: the 16-bit lines start at odd addresses.
TEST(AddHotAndColdPixels, SixteenBitInstanceScalesAndDividesTheWideSamples)
{
    constexpr int32_t kPitch = 2 * 640 + 1;
    PatternImage image(640, 480, kPitch);
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x)
            image.set<uint16_t>(x, y, 2048);
    }
    AddHotAndColdPixels<uint16_t>(image.data(), 640, 480, kPitch, 1, 2);
    // Scaling and dividing both truncate: 2048 x 1.7 = 3481.6 becomes 3481, and 2048 / 3 becomes
    // 682 further down.
    EXPECT_EQ(image.at<uint16_t>(0, 0), 3481);
    EXPECT_EQ(image.at<uint16_t>(1, 0), 3072);
    EXPECT_EQ(image.at<uint16_t>(1, 1), 2662);
    EXPECT_EQ(image.at<uint16_t>(25, 150), 682);
    EXPECT_EQ(image.at<uint16_t>(25, 175), 512);
    EXPECT_EQ(image.at<uint16_t>(60, 275), 2867);
    EXPECT_EQ(image.at<uint16_t>(2, 2), 2048);
}

TEST(AddHotAndColdPixels, TwoByTwoIsTheCornerClusterOnly)
{
    PatternImage image(2, 2, 2, 100);
    AddHotAndColdPixels<uint8_t>(image.data(), 2, 2, 2, 1, 1);
    // The bytes are the centre, two edge neighbours and the diagonal neighbour of one cluster at
    // (0, 0). No second cluster adds its factor, although all four pixels are corners of the
    // image.
    EXPECT_EQ(image.bytes, (std::vector<uint8_t>{170, 150, 150, 130}));
}

// Groups 9 and 11 both reach (1, 0) on a 3-pixel wide image: 101 x 1.5 = 151, then x 1.5 = 226 (not 227).
TEST(AddHotAndColdPixels, LaterGroupsScaleTheScaledValueAgain)
{
    PatternImage image(3, 3, 3, 101);
    AddHotAndColdPixels<uint8_t>(image.data(), 3, 3, 3, 1, 1);
    EXPECT_EQ(image.at<uint8_t>(1, 0), 226);
    // The other corner clusters do not reach (0, 0), so it is scaled once: 101 x 1.7 = 171.7,
    // truncated.
    EXPECT_EQ(image.at<uint8_t>(0, 0), 171);
}

// The centre of a 3 x 3 image is a diagonal neighbour of all four corner clusters: 101 x 1.3^4 is above 255.
TEST(AddHotAndColdPixels, HotPixelsSaturateWhereGroupsMeet)
{
    PatternImage image(3, 3, 3, 101);
    AddHotAndColdPixels<uint8_t>(image.data(), 3, 3, 3, 1, 1);
    // Truncated after each step the value runs 131, 170, 221, 287, and the last one is capped
    // instead of wrapping to 31.
    EXPECT_EQ(image.at<uint8_t>(1, 1), 255);

    constexpr int32_t kPitch = 2 * 3;
    PatternImage wide(3, 3, kPitch);
    // 30000 passes the 16-bit limit at the third cluster already (39000, 50700, 65910), so the
    // fourth one scales a capped value and must be capped again.
    for (int32_t i = 0; i < 9; ++i)
        wide.set<uint16_t>(i % 3, i / 3, 30000);
    AddHotAndColdPixels<uint16_t>(wide.data(), 3, 3, kPitch, 1, 2);
    EXPECT_EQ(wide.at<uint16_t>(1, 1), 65535);
}

TEST(AddHotAndColdPixels, NullBaseOrNoChannelChangesNothing)
{
    // There is no image to compare here: the call passes by returning.
    AddHotAndColdPixels<uint8_t>(nullptr, 640, 480, 640, 1, 1);
    PatternImage image(64, 64, 64, 128);
    AddHotAndColdPixels<uint8_t>(image.data(), 64, 64, 64, 0, 1);
    // One pixel is less than the 2 x 2 image that already takes the corner cluster, so even (0, 0)
    // keeps its value.
    AddHotAndColdPixels<uint8_t>(image.data(), 1, 1, 64, 1, 1);
    EXPECT_EQ(image.bytes, std::vector<uint8_t>(64 * 64, 128));
}

struct ThresholdCase
{
    const char* name;
    int32_t width;
    int32_t height;
    Point pixel;
    // 128 is the fill value, so it stands for a group that must be left out.
    int expected;
};

class AddHotAndColdPixelsThreshold : public ::testing::TestWithParam<ThresholdCase>
{
};

// Each group starts at the smallest image that holds it; no other group touches the pixel checked.
TEST_P(AddHotAndColdPixelsThreshold, GroupAppearsFromItsSmallestImage)
{
    const ThresholdCase& c = GetParam();
    PatternImage image(c.width, c.height, c.width, 128);
    AddHotAndColdPixels<uint8_t>(image.data(), c.width, c.height, c.width, 1, 1);
    EXPECT_EQ(image.at<uint8_t>(c.pixel.first, c.pixel.second), c.expected);
}

// The sizes follow from the outermost pixels of a group. The cluster around (75, 51) reaches (76,
// 52) and so needs 77 x 53; one column or line less drops the whole group, not just the part
// outside. Clusters in the middle of an edge move with the size: 22 / 2 = 11 gives their x or y.
INSTANTIATE_TEST_SUITE_P(Cases, AddHotAndColdPixelsThreshold,
                         ::testing::Values(ThresholdCase{"LeftEdgeClusterAt51x22", 51, 22, {0, 11}, 217},
                                           ThresholdCase{"RightEdgeClusterAt51x22", 51, 22, {50, 11}, 217},
                                           ThresholdCase{"NoLeftEdgeClusterAt50x22", 50, 22, {0, 11}, 128},
                                           ThresholdCase{"NoRightEdgeClusterAt50x22", 50, 22, {49, 11}, 128},
                                           ThresholdCase{"NoEdgeClustersAt51x21", 51, 21, {50, 10}, 128},
                                           ThresholdCase{"InnerClusterAt77x53", 77, 53, {74, 50}, 166},
                                           ThresholdCase{"NoInnerClusterAt76x53", 76, 53, {74, 50}, 128},
                                           ThresholdCase{"NoInnerClusterAt77x52", 77, 52, {74, 50}, 128},
                                           ThresholdCase{"GroupOneAt52x103", 52, 103, {50, 100}, 64},
                                           ThresholdCase{"NoGroupOneAt51x103", 51, 103, {50, 100}, 128},
                                           ThresholdCase{"NoGroupOneAt52x102", 52, 102, {49, 101}, 128},
                                           ThresholdCase{"TopMiddleClusterAt22x2", 22, 2, {11, 0}, 217},
                                           ThresholdCase{"NoTopMiddleClusterAt21x2", 21, 2, {10, 0}, 128}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test

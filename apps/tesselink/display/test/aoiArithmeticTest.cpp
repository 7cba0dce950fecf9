// The arithmetic of areas of interest: snapped moves and resizes, clipping, the rubber band, the border zone, dragging.
#include "aoiArithmetic.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace aoiArithmeticTest {
namespace {

// Comparing rectangles as text makes a failed check print all four numbers of both sides, in the
// order x, y, width, height.
std::string describe(const CanvasRect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

TEST(AlignedMovement, SnapsToTheLargerStep)
{
    const AoiSteps steps{4, 1, 8, 1, 1, 1};
    // The first and third steps both act on x and the larger one wins: 13 - 13 % 8 = 8, where the
    // step 4 would give 12. The vertical steps are 1, so 7 stays.
    const CanvasPoint moved = alignedMovement({13, 7}, steps);
    EXPECT_EQ(moved.x, 8);
    EXPECT_EQ(moved.y, 7);
    // Truncated toward zero.
    EXPECT_EQ(alignedMovement({-13, 0}, steps).x, -8);
}

// Devices report 0 and -1 as increments; those steps must not divide.
TEST(AlignedMovement, StepsBelowOneCountAsOne)
{
    for (const int step : {0, -1}) {
        const AoiSteps steps{step, step, step, step, step, step};
        const CanvasPoint moved = alignedMovement({13, -7}, steps);
        EXPECT_EQ(moved.x, 13) << step;
        EXPECT_EQ(moved.y, -7) << step;
        EXPECT_EQ(horizontalSnap(steps), 1);
        // With steps counted as 1 nothing is snapped: the width is 41 - 10 + 1 = 32 and the height
        // 33 - 10 + 1 = 24, the pixel under the mouse included.
        const CanvasRect resized = resizedAOI({10, 10, 20, 20}, steps, 7, {41, 33});
        EXPECT_EQ(describe(resized), describe({10, 10, 32, 24})) << step;
    }
}

// A left or top handle moves the origin and keeps the opposite edge, so x + width stays 30 when
// {10, 10, 20, 20} is dragged at its left. A right or bottom handle keeps the origin and takes in
// the pixel under the mouse.
struct ResizeCase
{
    const char* name;
    CanvasRect rect;
    // The x and y steps come first, then the width and height steps, then the minimum width. In
    // BottomCentre the fourth value 4 gives the height 50 - 10 - 50 % 4 + 1 = 39.
    AoiSteps steps;
    // Handles count row by row from the top left corner, 0 to 7, with the centre left out. This is
    // the order in which sizingPointsOf returns its points, so both must change together.
    int handle;
    // A handle in the middle of an edge follows one coordinate; the 99 in TopCentre, CentreLeft
    // and CentreRight must have no effect.
    CanvasPoint mouse;
    CanvasRect expected;
};

class ResizedAOI : public ::testing::TestWithParam<ResizeCase>
{
};

TEST_P(ResizedAOI, FollowsTheHandle)
{
    const ResizeCase& c = GetParam();
    EXPECT_EQ(describe(resizedAOI(c.rect, c.steps, c.handle, c.mouse)), describe(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Handles, ResizedAOI,
    ::testing::Values(
        // The left edge stops the minimum width before the right one.
        ResizeCase{"TopLeftPastTheRightEdge", {10, 10, 20, 20}, {1, 1, 1, 1, 4, 1}, 0, {40, 10}, {25, 10, 5, 20}},
        ResizeCase{"TopLeftInside", {10, 10, 20, 20}, {1, 1, 1, 1, 4, 4}, 0, {15, 12}, {15, 12, 15, 18}},
        ResizeCase{"TopLeftSnapped", {10, 10, 20, 20}, {4, 4, 1, 1, 1, 1}, 0, {7, 7}, {4, 4, 26, 26}},
        ResizeCase{"TopCentre", {10, 10, 20, 20}, {1, 1, 1, 1, 1, 1}, 1, {99, 5}, {10, 5, 20, 25}},
        ResizeCase{"TopRight", {10, 10, 20, 20}, {1, 1, 4, 1, 1, 1}, 2, {41, 5}, {10, 5, 31, 25}},
        ResizeCase{"CentreLeft", {10, 10, 20, 20}, {1, 1, 1, 1, 1, 1}, 3, {2, 99}, {2, 10, 28, 20}},
        ResizeCase{"CentreRight", {10, 10, 20, 20}, {1, 1, 1, 1, 1, 1}, 4, {50, 99}, {10, 10, 41, 20}},
        ResizeCase{"BottomLeft", {10, 10, 20, 20}, {1, 1, 1, 1, 1, 1}, 5, {0, 50}, {0, 10, 30, 41}},
        ResizeCase{"BottomCentre", {10, 10, 20, 20}, {1, 1, 1, 4, 1, 1}, 6, {0, 50}, {10, 10, 20, 39}},
        // Width mx - X - mx % sx + 1.
        ResizeCase{"BottomRight", {10, 10, 20, 20}, {4, 1, 1, 1, 1, 1}, 7, {41, 33}, {10, 10, 31, 24}},
        // The monitor AOI's size: the right edge in 64 bits.
        ResizeCase{"WholeImageMonitorAOI",
                   {0, 0, INT_MAX, INT_MAX},
                   {1, 1, 1, 1, 1, 1},
                   0,
                   {5, 6},
                   {5, 6, INT_MAX - 5, INT_MAX - 6}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ClipCase
{
    const char* name;
    CanvasRect rect;
    // True shifts the rectangle back inside, 600 + 100 > 640 giving x = 540; false leaves the
    // origin and cuts the width to 640 - 600 = 40.
    bool keepSize;
    // When false, the 640 x 480 passed by the test must not count: the size becomes 1 x 1, while a
    // negative origin is still raised to 0.
    bool hasImage;
    CanvasRect expected;
};

class ClippedToImage : public ::testing::TestWithParam<ClipCase>
{
};

TEST_P(ClippedToImage, StaysInThe640x480Image)
{
    const ClipCase& c = GetParam();
    EXPECT_EQ(describe(clippedToImage(c.rect, c.keepSize, c.hasImage, 640, 480)), describe(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rects, ClippedToImage,
    ::testing::Values(ClipCase{"KeepingTheSizeMovesBack", {600, 450, 100, 50}, true, true, {540, 430, 100, 50}},
                      ClipCase{"NotKeepingTheSizeCuts", {600, 450, 100, 50}, false, true, {600, 450, 40, 30}},
                      ClipCase{"NegativeOriginRaised", {-5, -7, 20, 20}, true, true, {0, 0, 20, 20}},
                      ClipCase{"Inside", {10, 20, 30, 40}, true, true, {10, 20, 30, 40}},
                      // Larger than the image: kept at the corner and cut, not moved left of it.
                      ClipCase{"LargerThanTheImage", {30, 30, 700, 500}, true, true, {0, 0, 640, 480}},
                      // The monitor AOI: x + width beyond the int range.
                      ClipCase{"WholeImageMonitorAOIMoved", {8, 4, INT_MAX, INT_MAX}, true, true, {0, 0, 640, 480}},
                      ClipCase{"WholeImageMonitorAOICut", {8, 4, INT_MAX, INT_MAX}, false, true, {8, 4, 632, 476}},
                      ClipCase{"WithoutImage", {-3, 9, 50, 50}, true, false, {0, 9, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RubberBand, IsTheRectangleBetweenPressAndMouseCornersIncluded)
{
    // Both corner pixels belong to the band, so 10 to 50 is 41 wide and 40 to 60 is 21 high,
    // whichever way the mouse was dragged.
    EXPECT_EQ(describe(rubberBand({50, 40}, {10, 60})), describe({10, 40, 41, 21}));
    // Negative coordinates are raised to 0 before the size is taken: 0 to 10 is 11 wide, 0 to 5 is
    // 6 high.
    EXPECT_EQ(describe(rubberBand({-20, 5}, {10, -3})), describe({0, 0, 11, 6}));
    EXPECT_EQ(describe(rubberBand({7, 7}, {7, 7})), describe({7, 7, 1, 1}));
}

TEST(SizingZone, IsTheBorderThreeImagePixelsWideAtZoomOne)
{
    const CanvasRect rect{10, 10, 20, 20};
    EXPECT_TRUE(isWithinSizingZone({10, 15}, rect, 1.0));
    EXPECT_TRUE(isWithinSizingZone({7, 15}, rect, 1.0));
    EXPECT_TRUE(isWithinSizingZone({29, 29}, rect, 2.0));
    EXPECT_FALSE(isWithinSizingZone({6, 15}, rect, 1.0));
    EXPECT_FALSE(isWithinSizingZone({20, 20}, rect, 1.0));
    // Zoomed out the zone widens in image pixels: 3 / 0.5.
    EXPECT_TRUE(isWithinSizingZone({4, 15}, rect, 0.5));
    // The zone is not symmetric about the edge at x = 10: 6 pixels outside (x = 4) still counts, 6
    // pixels inside (x = 16) does not, so 15 is the last hit.
    EXPECT_TRUE(isWithinSizingZone({15, 20}, rect, 0.5));
    EXPECT_FALSE(isWithinSizingZone({16, 20}, rect, 0.5));
    // Nothing painted yet.
    EXPECT_FALSE(isWithinSizingZone({10, 15}, rect, 0.0));
    EXPECT_FALSE(isWithinSizingZone({10, 15}, rect, -1.0));
}

TEST(SizingPoints, LieOnTheCornersAndEdgeCentres)
{
    const std::array<CanvasPoint, 8> points = sizingPointsOf({10, 20, 21, 31});
    // The far points lie at x + width = 31 and y + height = 51, one past the last pixel. The
    // centres are halved as integers: 10 + 21 / 2 = 20 and 20 + 31 / 2 = 35.
    const CanvasPoint expected[] = {{10, 20}, {20, 20}, {31, 20}, {10, 35}, {31, 35}, {10, 51}, {20, 51}, {31, 51}};
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].x, expected[i].x) << i;
        EXPECT_EQ(points[i].y, expected[i].y) << i;
    }
    // The offset is snapped as in alignedMovement, 13 to 8, and then added to the point; the
    // point's own position is not snapped.
    const CanvasRect moved = movedSizingPoint({30, 30, 1, 1}, {13, 6}, {4, 1, 8, 1, 1, 1});
    EXPECT_EQ(describe(moved), describe({38, 36, 1, 1}));
}

TEST(DraggedScrollPosition, FollowsTheMouseWithinTheScrollRange)
{
    // The image follows the mouse, so the scroll position moves against it: 10 + 300 - 250 = 60
    // and 0 + 200 - 180 = 20.
    const CanvasPoint scroll = draggedScrollPosition({10, 0}, {300, 200}, {250, 180}, 640, 480, 400, 300);
    EXPECT_EQ(scroll.x, 60);
    EXPECT_EQ(scroll.y, 20);
    // Unlimited this would be 810 and -200; the range ends at 640 - 400 = 240 and begins at 0.
    const CanvasPoint limited = draggedScrollPosition({10, 0}, {300, 200}, {-500, 400}, 640, 480, 400, 300);
    EXPECT_EQ(limited.x, 240);
    EXPECT_EQ(limited.y, 0);
    // An image smaller than the window does not scroll.
    const CanvasPoint none = draggedScrollPosition({0, 0}, {300, 200}, {100, 100}, 200, 100, 400, 300);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

TEST(ScrollBarZone, LiesBetweenTheClientEdgeAndTheBarsThickness)
{
    EXPECT_TRUE(isOverScrollBar(305, 300, 15, true));
    // Both ends are exclusive: neither 300, the client size, nor 300 + 15 = 315 is on the bar.
    EXPECT_FALSE(isOverScrollBar(300, 300, 15, true));
    EXPECT_FALSE(isOverScrollBar(315, 300, 15, true));
    EXPECT_FALSE(isOverScrollBar(305, 300, 15, false));
}

} // namespace
} // namespace aoiArithmeticTest

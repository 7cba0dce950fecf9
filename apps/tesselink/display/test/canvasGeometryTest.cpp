// The zoom and scroll arithmetic of the image canvas.
#include "canvasGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace canvasGeometryTest {
namespace {

struct MaxZoomCase
{
    const char* name;
    int width;
    int height;
    // Matters at the upper limit: with the zoom already at 512 the result is 1, not 512.
    double currentZoom;
    double expected;
};

class MaxZoomFactor : public ::testing::TestWithParam<MaxZoomCase>
{
};

TEST_P(MaxZoomFactor, IsTheLargestPowerOfTwoWithinTheLargerSide)
{
    const MaxZoomCase& c = GetParam();
    // The larger side decides, rounded down to a power of two and limited to 512: 24 gives 16,
    // 100000 gives 512.
    EXPECT_DOUBLE_EQ(maxZoomFactorFor(std::max(c.width, c.height), c.currentZoom), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MaxZoomFactor,
    ::testing::Values(MaxZoomCase{"Vga", 640, 480, 1.0, 512.0}, MaxZoomCase{"Small", 16, 8, 1.0, 16.0},
                      MaxZoomCase{"BetweenPowers", 24, 8, 1.0, 16.0}, MaxZoomCase{"ThreeByThree", 3, 3, 1.0, 2.0},
                      MaxZoomCase{"OnePixel", 1, 1, 1.0, 1.0}, MaxZoomCase{"Huge", 100000, 10, 1.0, 512.0},
                      MaxZoomCase{"AlreadyAtTheLimit", 640, 480, 512.0, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZoomStep, InStopsOnlyOnceTheMaximumIsReached)
{
    // The maximum is compared with the factor before the step, so 15 x 1.25 = 18.75 may pass 16
    // once; the next step then changes nothing.
    const double once = steppedZoomFactor(15.0, 16.0, zimMultiply, kZoomStepFactor);
    EXPECT_DOUBLE_EQ(once, 18.75);
    EXPECT_DOUBLE_EQ(steppedZoomFactor(once, 16.0, zimMultiply, kZoomStepFactor), 18.75);
}

TEST(ZoomStep, OutStopsAtAnEighth)
{
    double zoom = 1.0;
    int steps = 0;
    // An unchanged factor is the sign that the limit is reached. The bound of 100 steps ends the
    // loop should the limit ever fail to hold.
    for (double next = steppedZoomFactor(zoom, 512.0, zimDivide, kZoomStepFactor); next != zoom && steps < 100;
         next = steppedZoomFactor(zoom, 512.0, zimDivide, kZoomStepFactor)) {
        zoom = next;
        ++steps;
    }
    // 1.25^-10 is the first factor at or below 0.125.
    EXPECT_EQ(steps, 10);
    EXPECT_LE(zoom, kMinZoomFactor);
    // One step earlier the factor was still above the minimum, so the last step was allowed:
    // 1.25^-9 is about 0.134, 1.25^-10 about 0.107.
    EXPECT_GT(zoom * kZoomStepFactor, kMinZoomFactor);
}

TEST(ZoomStep, ResetGivesOneAndOtherModesNothing)
{
    EXPECT_DOUBLE_EQ(steppedZoomFactor(4.0, 16.0, zimReset, kZoomStepFactor), 1.0);
    // Values that name no zoom mode leave the factor as it is.
    EXPECT_DOUBLE_EQ(steppedZoomFactor(4.0, 16.0, 3, kZoomStepFactor), 4.0);
    EXPECT_DOUBLE_EQ(steppedZoomFactor(4.0, 16.0, -1, kZoomStepFactor), 4.0);
}

TEST(ScrolledVirtualSize, NeedsScrollingOnlyWhereTheScaledImageExceedsTheClientArea)
{
    const VirtualSize both = scrolledVirtualSize(640, 480, 1.0, 300, 200, 0, 0);
    EXPECT_EQ(both.width, 640);
    EXPECT_EQ(both.height, 480);
    // A size of 0 means no scrolling in that direction, not an empty image: 640 x 480 at 0.5 is
    // 320 x 240 and fits into 400 x 300.
    const VirtualSize none = scrolledVirtualSize(640, 480, 0.5, 400, 300, 0, 0);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    const VirtualSize wide = scrolledVirtualSize(640, 100, 1.0, 400, 300, 0, 0);
    EXPECT_EQ(wide.width, 640);
    EXPECT_EQ(wide.height, 0);
    // A bar's thickness counts while that bar has a range.
    EXPECT_EQ(scrolledVirtualSize(410, 100, 1.0, 400, 300, 15, 0).width, 0);
    // The same 410 pixels fit while a bar 15 thick is counted, as 400 + 15 = 415, but not without
    // it.
    EXPECT_EQ(scrolledVirtualSize(410, 100, 1.0, 400, 300, 0, 0).width, 410);
    EXPECT_EQ(scrolledVirtualSize(0, 0, 1.0, 400, 300, 0, 0).width, 0);
    // A scaled size beyond the int range stays the largest int.
    EXPECT_EQ(scrolledVirtualSize(1 << 28, 1, 512.0, 400, 300, 0, 0).width, std::numeric_limits<int>::max());
}

TEST(SaturatedInt, TruncatesWithinTheIntRange)
{
    EXPECT_EQ(saturatedInt(2.9), 2);
    EXPECT_EQ(saturatedInt(-2.9), -2);
    EXPECT_EQ(saturatedInt(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(saturatedInt(-1e300), std::numeric_limits<int>::min());
    EXPECT_EQ(saturatedInt(std::nan("")), 0);
    // Infinity gives 0 like a value that is not a number, unlike the large finite values above,
    // which stop at the ends of the range.
    EXPECT_EQ(saturatedInt(std::numeric_limits<double>::infinity()), 0);
}

TEST(CanvasPlacement, CentresASmallImageBetweenHatchedBars)
{
    const CanvasPlacement placement = placementOf(400, 300, 100, 50, false, 2.0, 0, 0);
    EXPECT_DOUBLE_EQ(placement.scale, 2.0);
    // The scaled image is 200 x 100, which leaves (400 - 200) / 2 and (300 - 100) / 2 on each
    // side. Offsets are in window pixels; the bitmap position is the same distance in image
    // pixels, 100 / 2 = 50.
    EXPECT_EQ(placement.offsetX, 100);
    EXPECT_EQ(placement.offsetY, 100);
    EXPECT_EQ(placement.bitmapX, 50);
    EXPECT_EQ(placement.bitmapY, 50);
    // The side bars take the full height and the upper and lower ones just the image's width, so
    // no two bars overlap. The order counts in this comparison.
    EXPECT_EQ(
        placement.backgroundRects,
        (std::vector<CanvasRect>{{0, 0, 100, 300}, {300, 0, 100, 300}, {100, 0, 200, 100}, {100, 200, 200, 100}}));
    EXPECT_EQ(placement.originX, 50);
    EXPECT_EQ(placement.originY, 50);
    EXPECT_EQ(imagePixelAt(100, 100, placement.scale, placement.originX, placement.originY), (CanvasPoint{0, 0}));
    // The position is divided by the scale before the origin is taken off: 299 / 2 - 50 = 99 and
    // 199 / 2 - 50 = 49, the image's last pixel.
    EXPECT_EQ(imagePixelAt(299, 199, placement.scale, placement.originX, placement.originY), (CanvasPoint{99, 49}));
    EXPECT_EQ(placement.visibleImage, (CanvasRect{0, 0, 100, 50}));
}

TEST(CanvasPlacement, FitsTheImageToTheWindow)
{
    const CanvasPlacement placement = placementOf(500, 500, 1000, 500, true, 3.0, 0, 0);
    // Fitting ignores the zoom of 3 and takes the smaller ratio, 500 / 1000. The image is then 250
    // high, with (500 - 250) / 2 = 125 above it, or 250 in image pixels.
    EXPECT_DOUBLE_EQ(placement.scale, 0.5);
    EXPECT_EQ(placement.offsetX, 0);
    EXPECT_EQ(placement.offsetY, 125);
    EXPECT_EQ(placement.backgroundRects, (std::vector<CanvasRect>{{0, 0, 500, 125}, {0, 375, 500, 125}}));
    EXPECT_EQ(placement.bitmapY, 250);
}

TEST(CanvasPlacement, ScrolledImageMapsFromTheScrollPosition)
{
    const CanvasPlacement placement = placementOf(400, 300, 640, 480, false, 1.0, 50, 30);
    EXPECT_TRUE(placement.backgroundRects.empty());
    EXPECT_EQ(placement.originX, -50);
    EXPECT_EQ(placement.originY, -30);
    EXPECT_EQ(imagePixelAt(0, 0, placement.scale, placement.originX, placement.originY), (CanvasPoint{50, 30}));
    EXPECT_EQ(placement.visibleImage, (CanvasRect{50, 30, 400, 300}));
    const CanvasPlacement zoomed = placementOf(400, 300, 640, 480, false, 2.0, 100, 60);
    // Scroll position and window size are in scaled pixels, so both are halved: 100 / 2 = 50, 400
    // / 2 = 200.
    EXPECT_EQ(zoomed.visibleImage, (CanvasRect{50, 30, 200, 150}));
}

// The bars beside a narrow image reach over what the window shows of it, also when it is scrolled down.
TEST(CanvasPlacement, BarsFollowAVerticalScroll)
{
    const CanvasPlacement placement = placementOf(400, 300, 100, 1000, false, 1.0, 0, 200);
    // The bars are in scrolled coordinates: they start at the scroll position 200 and are as high
    // as the window, not as the image.
    EXPECT_EQ(placement.backgroundRects, (std::vector<CanvasRect>{{0, 200, 150, 300}, {250, 200, 150, 300}}));
    EXPECT_EQ(placement.originX, 150);
    EXPECT_EQ(placement.originY, -200);
    EXPECT_EQ(placement.visibleImage, (CanvasRect{0, 200, 100, 300}));
}

TEST(ImagePixelAt, BeforeTheFirstPaintStaysInTheIntRange)
{
    const CanvasPoint pixel = imagePixelAt(10, -10, 0.0, 0, 0);
    EXPECT_EQ(pixel.x, 0);
    EXPECT_EQ(pixel.y, 0);
    // Even a negative scale keeps to the formula: 10 / -1 - (-1) = -9.
    EXPECT_EQ(imagePixelAt(10, 10, -1.0, -1, -1), (CanvasPoint{-9, -9}));
}

TEST(AoiOutline, IsCutAtTheImage)
{
    EXPECT_EQ(aoiOutline({10, 20, 30, 40}, 1.0, 5, 7, 640, 480), (CanvasRect{15, 27, 30, 40}));
    // The cut happens at the image's edge and is then scaled: (640 - 600) x 2 = 80 and (480 - 470)
    // x 2 = 20.
    EXPECT_EQ(aoiOutline({600, 470, 100, 20}, 2.0, 0, 0, 640, 480), (CanvasRect{1200, 940, 80, 20}));
    // The monitor AOI's size before its first paint.
    EXPECT_EQ(aoiOutline({0, 0, 2147483647, 2147483647}, 1.0, 0, 0, 640, 480), (CanvasRect{0, 0, 640, 480}));
}

TEST(LabelLinePosition, CentresTheBlockOfLines)
{
    // Two lines of 40 x 10 in 100 x 50 at (0, 0): the block from y 15 to 35.
    EXPECT_EQ(labelLinePosition({0, 0, 100, 50}, 40, 10, 0, 2), (CanvasPoint{30, 15}));
    EXPECT_EQ(labelLinePosition({0, 0, 100, 50}, 40, 10, 1, 2), (CanvasPoint{30, 25}));
    // The rectangle's own origin is added: 10 + (100 - 40) / 2 = 40 and 20 + (50 - 10) / 2 = 40.
    EXPECT_EQ(labelLinePosition({10, 20, 100, 50}, 40, 10, 0, 1), (CanvasPoint{40, 40}));
}

} // namespace
} // namespace canvasGeometryTest

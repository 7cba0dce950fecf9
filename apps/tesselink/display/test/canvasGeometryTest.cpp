// The zoom and scroll arithmetic of the image canvas.
#include "canvasGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace canvasGeometryTest {
namespace {

struct MaxZoomCase
{
    const char* name;
    int width;
    int height;
    double currentZoom;
    double expected;
};

class MaxZoomFactor : public ::testing::TestWithParam<MaxZoomCase>
{
};

TEST_P(MaxZoomFactor, IsTheLargestPowerOfTwoWithinTheLargerSide)
{
    const MaxZoomCase& c = GetParam();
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
    const double once = steppedZoomFactor(15.0, 16.0, zimMultiply, kZoomStepFactor);
    EXPECT_DOUBLE_EQ(once, 18.75);
    EXPECT_DOUBLE_EQ(steppedZoomFactor(once, 16.0, zimMultiply, kZoomStepFactor), 18.75);
}

TEST(ZoomStep, OutStopsAtAnEighth)
{
    double zoom = 1.0;
    int steps = 0;
    for (double next = steppedZoomFactor(zoom, 512.0, zimDivide, kZoomStepFactor); next != zoom && steps < 100;
         next = steppedZoomFactor(zoom, 512.0, zimDivide, kZoomStepFactor)) {
        zoom = next;
        ++steps;
    }
    // 1.25^-10 is the first factor at or below 0.125.
    EXPECT_EQ(steps, 10);
    EXPECT_LE(zoom, kMinZoomFactor);
    EXPECT_GT(zoom * kZoomStepFactor, kMinZoomFactor);
}

TEST(ZoomStep, ResetGivesOneAndOtherModesNothing)
{
    EXPECT_DOUBLE_EQ(steppedZoomFactor(4.0, 16.0, zimReset, kZoomStepFactor), 1.0);
    EXPECT_DOUBLE_EQ(steppedZoomFactor(4.0, 16.0, 3, kZoomStepFactor), 4.0);
    EXPECT_DOUBLE_EQ(steppedZoomFactor(4.0, 16.0, -1, kZoomStepFactor), 4.0);
}

TEST(ScrolledVirtualSize, NeedsScrollingOnlyWhereTheScaledImageExceedsTheClientArea)
{
    const VirtualSize both = scrolledVirtualSize(640, 480, 1.0, 300, 200, 0, 0);
    EXPECT_EQ(both.width, 640);
    EXPECT_EQ(both.height, 480);
    const VirtualSize none = scrolledVirtualSize(640, 480, 0.5, 400, 300, 0, 0);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    const VirtualSize wide = scrolledVirtualSize(640, 100, 1.0, 400, 300, 0, 0);
    EXPECT_EQ(wide.width, 640);
    EXPECT_EQ(wide.height, 0);
    // A bar's thickness counts while that bar has a range.
    EXPECT_EQ(scrolledVirtualSize(410, 100, 1.0, 400, 300, 15, 0).width, 0);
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
    EXPECT_EQ(saturatedInt(std::numeric_limits<double>::infinity()), 0);
}

} // namespace
} // namespace canvasGeometryTest

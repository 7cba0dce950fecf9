// The vector scope's points, targets and sampling, on images the tests build.
#include "vectorScope.h"
#include "testImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace vectorScopeTest {
namespace {

// Samples small images into scope points and checks where they land and in which colour. The
// sample helper sizes the list with scopePointCount, lets sampleVectorScope fill it and returns an
// empty list if the sampling is refused. Positions are compared either as chroma values or,
// through scopeGeometry and scopePlace, as pixels, which makes 8-bit and 10-bit images comparable.
// The two planes returned by threeChannels come on top of the one that the image gets from its own
// pitch.
std::vector<TestPlane> threeChannels(int pitch)
{
    return {{0, pitch}, {0, pitch}};
}

std::vector<ScopePoint> sample(const TestImage& image, const AnalysisAOI& aoi, int stepX = 1, int stepY = 1)
{
    // The list must offer room for each sampled point before the call; a shorter one is refused.
    std::vector<ScopePoint> points(static_cast<size_t>(scopePointCount(aoi, stepX, stepY)));
    if (!sampleVectorScope(image.buffer(), aoi, stepX, stepY, points))
        return {};
    return points;
}

TEST(ScopePoint, PureRedLandsOnTheRedTarget)
{
    // The bytes are in the order blue, green, red, so the 255 at the end is the red channel.
    const TestImage red(ibpfRGB888Packed, 1, 1, {0, 0, 255}, 3, threeChannels(3));
    const std::vector<ScopePoint> points = sample(red, {0, 0, 1, 1});
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].cb, -43.028, 5e-4);
    EXPECT_DOUBLE_EQ(points[0].cr, 127.0);
    EXPECT_EQ(points[0].red, 255);
    EXPECT_EQ(points[0].green, 0);
    // The red target is the first reference point. It must agree with the sampled pixel in both
    // coordinates, or pure red would miss its mark.
    const ScopePoint target = scopeReferencePoints(0)[0];
    EXPECT_DOUBLE_EQ(target.cb, points[0].cb);
    EXPECT_DOUBLE_EQ(target.cr, points[0].cr);
}

TEST(ScopePoint, GreyYuvIsTheCentreInItsOwnColour)
{
    // Two pixels share four bytes: brightness, first chroma, brightness, second chroma. 128 is the
    // middle of the chroma range and therefore colourless.
    const TestImage yuv(ibpfYUV422Packed, 2, 1, {100, 128, 100, 128}, 4, threeChannels(4));
    const std::vector<ScopePoint> points = sample(yuv, {0, 0, 2, 1});
    ASSERT_EQ(points.size(), 2u);
    for (const ScopePoint& point : points) {
        EXPECT_EQ(point.cb, 0.0);
        EXPECT_EQ(point.cr, 0.0);
        // The conversion puts red and blue one level below green here, so an exact 100 for all
        // three would be the wrong expectation.
        EXPECT_EQ((std::vector<int>{point.red, point.green, point.blue}), (std::vector<int>{99, 100, 99}));
    }
    // Colours stay inside 0 ... 255.
    ScopePoint saturated;
    // Full chroma at full brightness would push red to about 433 and blue even higher; both must
    // stop at 255, while green drops to 121.
    saturated.SetYUV(255, 255, 255, 0);
    EXPECT_EQ((std::vector<int>{saturated.red, saturated.green, saturated.blue}), (std::vector<int>{255, 121, 255}));
    // The opposite end: red and blue would be negative and must stop at 0.
    saturated.SetYUV(0, 0, 0, 0);
    EXPECT_EQ((std::vector<int>{saturated.red, saturated.green, saturated.blue}), (std::vector<int>{0, 135, 0}));
}

TEST(ScopePoint, TenBitYuvOfSaturatedColoursLandsWhereEightBitDoes)
{
    // Red, green and blue in 8-bit YUV, the same scaled to 10 bits in YUV422_10Packed.
    const int colours[3][3] = {{76, 85, 255}, {150, 44, 21}, {29, 255, 107}};
    const ScopeGeometry geometry8 = scopeGeometry(400, 400, 25, 256);
    const ScopeGeometry geometry10 = scopeGeometry(400, 400, 25, 1024);
    for (const auto& c : colours) {
        // Both pixels get the same brightness, so that the pair describes a single colour.
        const TestImage eight(ibpfYUV422Packed, 2, 1,
                              {static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                               static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[2])},
                              4, threeChannels(4));
        // Two more bits multiply each sample by 4, for example 76 becomes 304.
        const auto ten10 = [](int v) { return static_cast<unsigned int>(v << 2); };
        const TestImage ten(ibpfYUV422_10Packed, 2, 1, samples16({ten10(c[0]), ten10(c[1]), ten10(c[0]), ten10(c[2])}),
                            8, threeChannels(8));
        const ScopePoint p8 = sample(eight, {0, 0, 1, 1})[0];
        const ScopePoint p10 = sample(ten, {0, 0, 1, 1})[0];
        // The 10-bit chroma is four times as large, but so is the range given to its geometry, so
        // both dots fall on the same pixel.
        EXPECT_EQ(scopePlace(geometry8, p8.cb, p8.cr), scopePlace(geometry10, p10.cb, p10.cr));
        EXPECT_EQ(p8.red, p10.red);
    }
    // The targets of both depths coincide too, and the 8-bit red YUV lies within the red target's square.
    const ScopePoint red8 = scopeReferencePoints(0)[0];
    const ScopePoint red10 = scopeReferencePoints(2)[0];
    const PlotPoint target = scopePlace(geometry8, red8.cb, red8.cr);
    // One pixel of tolerance, because the targets are computed separately for each depth and may
    // round differently.
    EXPECT_LE(std::abs(scopePlace(geometry10, red10.cb, red10.cr).x - target.x), 1);
    ScopePoint yuvRed;
    yuvRed.SetYUV(76, 85, 255, 0);
    const PlotPoint dot = scopePlace(geometry8, yuvRed.cb, yuvRed.cr);
    EXPECT_LE(std::abs(dot.x - target.x), 3);
    EXPECT_LE(std::abs(dot.y - target.y), 3);
}

TEST(VectorScopeSampling, TakesEveryStepthPixelInRowOrder)
{
    std::vector<unsigned char> bytes(16);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(10 * i);
    const TestImage mono(ibpfMono8, 4, 4, bytes, 4);
    EXPECT_EQ(sample(mono, {0, 0, 4, 4}).size(), 16u);
    // Steps of 3 take columns 0 and 3 of rows 0 and 3, which are the bytes 0, 3, 12 and 15, and
    // each byte is ten times its index.
    const std::vector<ScopePoint> sparse = sample(mono, {0, 0, 4, 4}, 3, 3);
    ASSERT_EQ(sparse.size(), 4u);
    EXPECT_EQ((std::vector<int>{sparse[0].red, sparse[1].red, sparse[2].red, sparse[3].red}),
              (std::vector<int>{0, 30, 120, 150}));
    // Grey dots lie within a pixel of the centre.
    const ScopeGeometry geometry = scopeGeometry(300, 300, 25, 256);
    for (const ScopePoint& point : sample(mono, {0, 0, 4, 4})) {
        const PlotPoint place = scopePlace(geometry, point.cb, point.cr);
        EXPECT_LE(std::abs(place.x - 150), 1);
        EXPECT_LE(std::abs(place.y - 150), 1);
    }
    // Each axis counts the started steps: 4 pixels in steps of 3 give 2, so 2 x 2 = 4 points.
    EXPECT_EQ(scopePointCount({0, 0, 4, 4}, 3, 3), 4);
    // A step of 0 yields no points instead of a division by zero.
    EXPECT_EQ(scopePointCount({0, 0, 4, 4}, 0, 1), 0);
}

TEST(VectorScopeSampling, RefusesFormatsAndBuffersItCannotRead)
{
    const TestImage mono32(ibpfMono32, 1, 1, words32({7}), 4);
    EXPECT_TRUE(sample(mono32, {0, 0, 1, 1}).empty());
    // Two rows with a pitch of 4 need 8 bytes, but the buffer states a size of 7, so nothing may
    // be read.
    const TestImage shortSize(ibpfMono8, 4, 2, std::vector<unsigned char>(8), 4, {}, 7);
    EXPECT_TRUE(sample(shortSize, {0, 0, 4, 2}).empty());
    const TestImage mono(ibpfMono8, 2, 2, std::vector<unsigned char>(4), 2);
    // The area begins at column 1 and is 2 wide, so it ends one column beyond the image.
    EXPECT_TRUE(sample(mono, {1, 0, 2, 2}).empty());
    // The area holds 2 x 2 = 4 points, one more than the list can take.
    std::vector<ScopePoint> tooFew(3);
    EXPECT_FALSE(sampleVectorScope(mono.buffer(), {0, 0, 2, 2}, 1, 1, tooFew));
}

TEST(ScopeGeometry, ScalesTheFormatsRangeToTheDiameter)
{
    const ScopeGeometry geometry = scopeGeometry(400, 301, 25, 256);
    // The smaller side decides: 301 - 25 = 276.
    EXPECT_EQ(geometry.extent, 276);
    EXPECT_EQ(geometry.diameter, 276);
    EXPECT_DOUBLE_EQ(geometry.scale, 276 / (256 * 1.0554));
    EXPECT_EQ(geometry.centreX, 200);
    // Half of 301, rounded down.
    EXPECT_EQ(geometry.centreY, 150);
    // The scale is about 1.02 pixels per unit, so 100 units are 102 pixels. They are added to x,
    // giving 302, but taken from y, giving 48, because window rows count downwards.
    EXPECT_EQ(scopePlace(geometry, 100.0, 100.0), (PlotPoint{302, 48}));
}

} // namespace
} // namespace vectorScopeTest

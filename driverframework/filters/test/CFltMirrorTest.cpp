/*
 * Runs the mirror filter in place on small synthetic images and compares the outcome with a plain
 * pixel-by-pixel flip or with positions worked out by hand. The usual path fills an image with a
 * byte pattern, copies it, sets one mode per channel, executes the filter and compares the bytes.
 * Further tests cover shared chroma, refused formats and sizes, the Bayer parity attribute and
 * equal output for different OpenMP thread counts.
 */
#include "driverframework/CFltMirror.h"

#include "driverFixture.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CProcHead.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace {

class CFltMirrorTest : public FilterImageFixture
{
protected:
    void SetUp() override
    {
        FilterImageFixture::SetUp();
        m_filter.SetEnable(true);
    }
    void makeImage(TImageBufferPixelFormat format, uint32_t width, uint32_t height)
    {
        ASSERT_NO_FATAL_FAILURE(installImage(format, width, height));
        for (uint64_t i = 0; i < m_image.GetImageSize(); ++i) {
            // The factor 37 is odd, so 256 bytes in a row all differ (11, 48, 85, ...) and a byte
            // that lands in the wrong place shows up.
            data()[i] = static_cast<uint8_t>(i * 37 + 11);
        }
    }
    int32_t run(int32_t mode0, int32_t mode1, int32_t mode2)
    {
        // Modes are bit masks: 1 flips top-down, 2 left-right, 3 both, and 0 leaves the channel
        // where it is.
        m_filter.SetChannelModes(mode0, mode1, mode2);
        return execute(m_filter);
    }

    // Declared before m_filter, which takes its address: members are destroyed in reverse order,
    // so the layout outlives the filter.
    CImageLayout2D m_stageLayout{ibpfMono8};
    CFltMirror m_filter{&m_stageLayout};
};

// Whole-pixel flip of a plane of pixelBytes-byte pixels, as an image library flips.
std::vector<uint8_t> flipped(const std::vector<uint8_t>& in, uint32_t offset, uint32_t pitch, uint32_t width,
                             uint32_t height, uint32_t pixelBytes, int32_t mode)
{
    // Starting from a copy keeps the bytes outside the flipped pixels, such as line padding and
    // the other planes, as they were.
    std::vector<uint8_t> out = in;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t sourceY = (mode & mmTopDown) ? height - 1 - y : y;
            const uint32_t sourceX = (mode & mmLeftRight) ? width - 1 - x : x;
            std::memcpy(&out[offset + y * pitch + x * pixelBytes], &in[offset + sourceY * pitch + sourceX * pixelBytes],
                        pixelBytes);
        }
    }
    return out;
}

struct FlipCase
{
    const char* name;
    TImageBufferPixelFormat format;
    uint32_t width;
    uint32_t height;
    int32_t mode;
};

class CFltMirrorFlip : public CFltMirrorTest, public ::testing::WithParamInterface<FlipCase>
{
};

TEST_P(CFltMirrorFlip, MatchesAWholePixelFlip)
{
    const auto [name, format, width, height, mode] = GetParam();
    makeImage(format, width, height);
    std::vector<uint8_t> expected = bytes();
    if (IsPlanarFormat(format) && m_image.GetChannelCount() >= 3) {
        for (int plane = 0; plane < m_image.GetChannelCount(); ++plane) {
            // Each pass flips one plane and hands its result to the next, so after the last pass
            // all planes are flipped.
            expected =
                flipped(expected, m_image.GetChannelOffset(plane), m_image.GetLinePitch(plane), width, height, 1, mode);
        }
    } else {
        expected = flipped(expected, 0, m_image.GetLinePitch(0), width, height,
                           static_cast<uint32_t>(m_image.GetBytesPerPixel()), mode);
    }
    ASSERT_EQ(run(mode, mode, mode), CProcHead::srApplied);
    EXPECT_EQ(bytes(), expected);
}

// Odd and even sizes, and rows wide enough for the vector kernels (several blocks and a rest at each end).
std::vector<FlipCase> flipCases()
{
    struct Size
    {
        const char* name;
        uint32_t width;
        uint32_t height;
    };
    constexpr Size kSizes[] = {{"Odd", 7, 5}, {"Even", 8, 4}, {"WideOdd", 157, 5}, {"WideEven", 130, 4}};
    const std::pair<const char*, TImageBufferPixelFormat> formats[] = {{"Mono8", ibpfMono8},
                                                                       {"Mono16", ibpfMono16},
                                                                       {"RGB888Packed", ibpfRGB888Packed},
                                                                       {"RGBx888Packed", ibpfRGBx888Packed},
                                                                       {"RGB161616Packed", ibpfRGB161616Packed},
                                                                       {"RGB888Planar", ibpfRGB888Planar}};
    // FlipCase keeps bare pointers into these strings, so they must outlive the function.
    static std::vector<std::string> names;
    // Room for 6 * 4 * 3 = 72 names, enough for one call. Growing later would move the strings,
    // and a short string stores its characters inside the object, so pointers already taken with
    // c_str() would break.
    names.reserve(std::size(formats) * std::size(kSizes) * 3);
    std::vector<FlipCase> cases;
    for (const auto& [formatName, format] : formats) {
        for (const Size& size : kSizes) {
            for (const auto& [modeName, mode] :
                 {std::pair{"TopDown", 1}, std::pair{"LeftRight", 2}, std::pair{"Both", 3}}) {
                names.push_back(std::string(formatName) + size.name + modeName);
                cases.push_back({names.back().c_str(), format, size.width, size.height, mode});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, CFltMirrorFlip, ::testing::ValuesIn(flipCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every row width up to several vector blocks at each end, where the vector kernels hand over to the pixels between
// the ends.
TEST_F(CFltMirrorTest, EveryWidthMatchesAWholePixelFlip)
{
    for (const TImageBufferPixelFormat format :
         {ibpfMono8, ibpfMono16, ibpfRGB888Packed, ibpfRGBx888Packed, ibpfRGB161616Packed}) {
        for (uint32_t width = 1; width <= 140; ++width) {
            // A fresh image per width, since the previous run flipped the last one in place.
            makeImage(format, width, 2);
            const std::vector<uint8_t> expected = flipped(bytes(), 0, m_image.GetLinePitch(0), width, 2,
                                                          static_cast<uint32_t>(m_image.GetBytesPerPixel()), mmLeftRight);
            ASSERT_EQ(run(mmLeftRight, mmLeftRight, mmLeftRight), CProcHead::srApplied);
            ASSERT_EQ(bytes(), expected) << "format " << static_cast<int>(format) << " width " << width;
        }
    }
}

TEST_F(CFltMirrorTest, OnlyTheModedChannelMoves)
{
    makeImage(ibpfRGB888Packed, 5, 3);
    const std::vector<uint8_t> before = bytes();
    ASSERT_EQ(run(0, 3, 0), CProcHead::srApplied);
    const uint32_t pitch = m_image.GetLinePitch(0);
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 5; ++x) {
            const uint8_t* const pNow = data() + y * pitch + 3 * x;
            const uint8_t* const pSame = before.data() + y * pitch + 3 * x;
            // For 5 x 3 pixels the partner of (x, y) is (4 - x, 2 - y): the second byte of pixel
            // (0, 0) comes from (4, 2), while the centre (2, 1) keeps its own.
            const uint8_t* const pMirrored = before.data() + (2 - y) * pitch + 3 * (4 - x);
            EXPECT_EQ(pNow[0], pSame[0]);
            EXPECT_EQ(pNow[1], pMirrored[1]);
            EXPECT_EQ(pNow[2], pSame[2]);
        }
    }
}

TEST_F(CFltMirrorTest, YUV422LeftRightReversesLumaAndChromaPairs)
{
    makeImage(ibpfYUV422Packed, 6, 2);
    const std::vector<uint8_t> before = bytes();
    ASSERT_EQ(run(2, 2, 2), CProcHead::srApplied);
    const uint32_t pitch = m_image.GetLinePitch(0);
    for (uint32_t y = 0; y < 2; ++y) {
        const uint8_t* const pIn = before.data() + y * pitch;
        const uint8_t* const pOut = data() + y * pitch;
        for (uint32_t x = 0; x < 6; ++x) {
            // Y of pixel x and the chroma of its pair.
            EXPECT_EQ(pOut[2 * x], pIn[2 * (5 - x)]) << x;
            // Six pixels form three chroma pairs. Pair 0 takes its chroma from pair 2 (byte 1 from
            // byte 9, byte 3 from byte 11) and pair 1 keeps its own. The two chroma samples are
            // not swapped within a pair.
            const uint32_t pair = x / 2;
            EXPECT_EQ(pOut[4 * pair + 1], pIn[4 * (2 - pair) + 1]);
            EXPECT_EQ(pOut[4 * pair + 3], pIn[4 * (2 - pair) + 3]);
        }
    }
}

TEST_F(CFltMirrorTest, SharedChromaOfAnOddWidthDeclines)
{
    // The fifth pixel has no partner to share chroma with, so the pairs cannot be exchanged whole.
    // The filter must report this and leave the bytes alone.
    makeImage(ibpfYUV422Packed, 5, 2);
    const std::vector<uint8_t> before = bytes();
    EXPECT_EQ(run(2, 2, 2), CProcHead::srNotApplicable);
    EXPECT_EQ(bytes(), before);
    makeImage(ibpfYUV411_UYYVYY_Packed, 6, 2);
    EXPECT_EQ(run(2, 2, 2), CProcHead::srNotApplicable);
    makeImage(ibpfMono12Packed_V2, 4, 2);
    EXPECT_EQ(run(2, 2, 2), CProcHead::srFailed);
}

struct ParityCase
{
    const char* name;
    int32_t parity;
    uint32_t width;
    uint32_t height;
    int32_t mode;
    int32_t expected;
};

class CFltMirrorParity : public CFltMirrorTest, public ::testing::WithParamInterface<ParityCase>
{
};

// Mirroring an even number of columns or rows makes the Bayer pattern start with the other colour;
// an odd number keeps it. The row G R G R reads R G R G backwards, so GR becomes RG at width 4,
// while G R G R G at width 5 is its own mirror image. With both flips GR goes to RG and then to
// GB.
TEST_P(CFltMirrorParity, FollowsTheFlip)
{
    makeImage(ibpfMono8, GetParam().width, GetParam().height);
    m_image.SetAttribute(ilaBayerMosaicParity, GetParam().parity);
    ASSERT_EQ(run(GetParam().mode, 0, 0), CProcHead::srApplied);
    int32_t parity = -1;
    ASSERT_TRUE(m_image.GetAttribute(ilaBayerMosaicParity, parity));
    EXPECT_EQ(parity, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CFltMirrorParity,
                         ::testing::Values(ParityCase{"LeftRightGRToRG", bmpGR, 4, 4, 2, bmpRG},
                                           ParityCase{"LeftRightBGToGB", bmpBG, 4, 4, 2, bmpGB},
                                           ParityCase{"LeftRightOddWidthKeeps", bmpGR, 5, 4, 2, bmpGR},
                                           ParityCase{"TopDownGRToBG", bmpGR, 4, 4, 1, bmpBG},
                                           ParityCase{"TopDownRGToGB", bmpRG, 4, 4, 1, bmpGB},
                                           ParityCase{"TopDownOddHeightKeeps", bmpRG, 4, 3, 1, bmpRG},
                                           ParityCase{"BothGRToGB", bmpGR, 4, 4, 3, bmpGB}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CFltMirrorTest, OneThreadAndAllThreadsGiveTheSameBytes)
{
    for (const TImageBufferPixelFormat format : {ibpfRGB888Packed, ibpfYUV422Packed, ibpfBGR101010Packed_V2}) {
        makeImage(format, 640, 201);
        const std::vector<uint8_t> input = bytes();
        const int threads = omp_get_max_threads();
        omp_set_num_threads(1);
        run(3, 1, 2);
        const std::vector<uint8_t> single = bytes();
        // The first run overwrote the image, so the second has to start again from the saved
        // input.
        std::memcpy(data(), input.data(), input.size());
        // At least four threads are requested even on a smaller machine, and the old number is put
        // back afterwards because the setting would carry over to later tests.
        omp_set_num_threads(std::max(threads, 4));
        run(3, 1, 2);
        omp_set_num_threads(threads);
        EXPECT_EQ(bytes(), single) << GetPixelFormatAsString(format);
        // Guards against a hollow match: if the filter did nothing, both outputs would be equal
        // too.
        EXPECT_NE(single, input);
    }
}

} // namespace
} // namespace zv::test

/*
 * Runs a gain and offset filter on small images and compares the resulting bytes with expected
 * ones. Each test installs an image through the fixture, fills its bytes, sets gains and offsets
 * on the shared filter member, runs it in place and reads the same buffer back. The early tests
 * use hand-computed values for clamping, channel order and refused formats. The later ones compare
 * thread counts and check a wide range of sample values against a scalar formula. Expected values
 * assume the order used by the setters: four channel gains, and a master offset followed by four
 * channel offsets.
 */
#include "driverframework/CFltGainOffsetKnee.h"

#include "driverFixture.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CProcHead.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace {

class CFltGainOffsetKneeTest : public FilterImageFixture
{
protected:
    void SetUp() override
    {
        FilterImageFixture::SetUp();
        m_filter.SetEnable(true);
    }
    // Zeroes the whole buffer, so bytes a test doesn't write have a known value. The helper
    // returns void because gtest's fatal assertions need that; a fatal failure in installImage
    // leaves it before the memset.
    void makeImage(TImageBufferPixelFormat format, uint32_t width, uint32_t height)
    {
        ASSERT_NO_FATAL_FAILURE(installImage(format, width, height));
        std::memset(data(), 0, m_image.GetImageSize());
    }
    int32_t run() { return execute(m_filter); }
    uint16_t sample16(uint32_t index)
    {
        uint16_t value = 0;
        std::memcpy(&value, data() + 2 * index, 2);
        return value;
    }

    // gtest builds a new fixture object for every test, so gains and offsets set in one test don't
    // carry over to the next.
    CFltGainOffsetKnee m_filter;
};

struct KneeMonoCase
{
    const char* name;
    TImageBufferPixelFormat format;
    double gain;
    // Percent of the format's maximum, not a sample count: 1.0 on Mono16 adds 655.35, so 1000 *
    // 0.5 + 655.35 + 0.5 floors to 1155.
    double offset_pc;
    uint16_t in;
    uint16_t out;
};

class CFltGainOffsetKneeMono : public CFltGainOffsetKneeTest, public ::testing::WithParamInterface<KneeMonoCase>
{
};

TEST_P(CFltGainOffsetKneeMono, MapsThroughTheClampedLine)
{
    makeImage(GetParam().format, 3, 2);
    // Formats deeper than 8 bits hold each sample in two bytes, which changes both the byte
    // offsets and the width of the copies below.
    const bool isWide = m_image.GetChannelBitDepth(0) > 8;
    for (uint32_t i = 0; i < 6; ++i) {
        if (isWide) {
            // Rows are addressed through the line pitch, which may exceed three samples. memcpy
            // moves the two bytes without assuming alignment of the byte pointer.
            std::memcpy(data() + m_image.GetLinePitch(0) * (i / 3) + 2 * (i % 3), &GetParam().in, 2);
        } else {
            data()[m_image.GetLinePitch(0) * (i / 3) + i % 3] = static_cast<uint8_t>(GetParam().in);
        }
    }
    // Mono must use channel 0 alone. The other channels get a gain of 9 and an offset of 50 % so
    // that picking one of them gives a different result in most cases, such as 255 instead of 75
    // for Mono8NegativeOffset.
    m_filter.SetGains(GetParam().gain, 9.0, 9.0, 9.0);
    m_filter.SetOffsets(0.0, GetParam().offset_pc, 50.0, 50.0, 50.0);
    ASSERT_EQ(run(), CProcHead::srApplied);
    for (uint32_t i = 0; i < 6; ++i) {
        const uint32_t offset = m_image.GetLinePitch(0) * (i / 3) + (i % 3) * (isWide ? 2 : 1);
        uint16_t value = data()[offset];
        if (isWide) {
            std::memcpy(&value, data() + offset, 2);
        }
        EXPECT_EQ(value, GetParam().out) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CFltGainOffsetKneeMono,
                         ::testing::Values(KneeMonoCase{"Mono8ClampsAtTheTop", ibpfMono8, 1.5, 0.0, 200, 255},
                                           KneeMonoCase{"Mono8NegativeOffset", ibpfMono8, 1.0, -10.0, 100, 75},
                                           KneeMonoCase{"Mono8ClampsAtZero", ibpfMono8, 1.0, -50.0, 100, 0},
                                           KneeMonoCase{"Mono12ClampsAtItsMaximum", ibpfMono12, 1.2, 0.0, 4000, 4095},
                                           KneeMonoCase{"Mono16Offset", ibpfMono16, 0.5, 1.0, 1000, 1155}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CFltGainOffsetKneeTest, TheMasterOffsetAddsToEveryChannel)
{
    makeImage(ibpfMono8, 1, 1);
    data()[0] = 10;
    // The first argument is the master offset and the second belongs to channel 0; they are summed
    // before scaling, and the other channels stay at zero.
    m_filter.SetOffsets(10.0, 10.0, 0.0, 0.0, 0.0);
    ASSERT_EQ(run(), CProcHead::srApplied);
    // 10 + 20 % of 255 = 61.
    EXPECT_EQ(data()[0], 61);
}

struct BayerCase
{
    const char* name;
    // Value for the ilaBayerMosaicParity attribute; it says which colour sits at site (0,0).
    int32_t parity;
    // Channel of the sites (0,0), (1,0), (0,1), (1,1).
    int channels[4];
};

class CFltGainOffsetKneeBayer : public CFltGainOffsetKneeTest, public ::testing::WithParamInterface<BayerCase>
{
};

// Gains 1, 2, 3, 4 on 10 mark the channel of each site.
TEST_P(CFltGainOffsetKneeBayer, AppliesEachSitesChannel)
{
    makeImage(ibpfMono8, 4, 4);
    // The attribute is set after makeImage because it belongs to the image installed there.
    m_image.SetAttribute(ilaBayerMosaicParity, GetParam().parity);
    for (uint32_t y = 0; y < 4; ++y) {
        std::memset(data() + y * m_image.GetLinePitch(0), 10, 4);
    }
    m_filter.SetGains(1.0, 2.0, 3.0, 4.0);
    ASSERT_EQ(run(), CProcHead::srApplied);
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            // The mosaic repeats every two pixels both ways, so the low bits of y and x select one
            // of four entries. Greens are told apart by row: channel 1 shares a row with red,
            // channel 3 with blue. For GreenRed the first row becomes 20 10 20 10 and the second
            // 30 40 30 40.
            const int channel = GetParam().channels[(y % 2) * 2 + x % 2];
            EXPECT_EQ(data()[y * m_image.GetLinePitch(0) + x], 10 * (channel + 1)) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CFltGainOffsetKneeBayer,
                         ::testing::Values(BayerCase{"GreenRed", bmpGR, {1, 0, 2, 3}},
                                           BayerCase{"RedGreen", bmpRG, {0, 1, 3, 2}},
                                           BayerCase{"BlueGreen", bmpBG, {2, 3, 1, 0}},
                                           BayerCase{"GreenBlue", bmpGB, {3, 2, 0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LayoutCase
{
    const char* name;
    TImageBufferPixelFormat format;
    // Expected bytes of the first pixel group for input 10 everywhere and gains 1, 2, 3, 4.
    std::vector<uint8_t> group;
};

class CFltGainOffsetKneeLayout : public CFltGainOffsetKneeTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(CFltGainOffsetKneeLayout, AppliesTheChannelOfEachByte)
{
    makeImage(GetParam().format, 2, 1);
    std::memset(data(), 10, m_image.GetImageSize());
    // The gain of 4 must not show up in these formats: the fourth byte of RGBx stays 10 instead of
    // becoming 40. Chroma bytes are scaled from zero like any other sample, so U goes from 10 to
    // 20.
    m_filter.SetGains(1.0, 2.0, 3.0, 4.0);
    ASSERT_EQ(run(), CProcHead::srApplied);
    EXPECT_EQ(std::vector<uint8_t>(data(), data() + GetParam().group.size()), GetParam().group);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CFltGainOffsetKneeLayout,
    ::testing::Values(LayoutCase{"RGB888PackedRedIsTheThirdByte", ibpfRGB888Packed, {30, 20, 10, 30, 20, 10}},
                      LayoutCase{"BGR888Packed", ibpfBGR888Packed, {10, 20, 30, 10, 20, 30}},
                      LayoutCase{"RGBx888PackedKeepsTheFourthByte", ibpfRGBx888Packed, {30, 20, 10, 10}},
                      LayoutCase{"YUV422Packed", ibpfYUV422Packed, {10, 20, 10, 30}},
                      LayoutCase{"YUV422_UYVYPacked", ibpfYUV422_UYVYPacked, {20, 10, 30, 10}},
                      LayoutCase{"YUV444Packed", ibpfYUV444Packed, {10, 20, 30, 10, 20, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CFltGainOffsetKneeTest, PlanesAreRedGreenBlue)
{
    makeImage(ibpfRGBx888Planar, 2, 2);
    std::memset(data(), 10, m_image.GetImageSize());
    m_filter.SetGains(1.0, 2.0, 3.0, 4.0);
    ASSERT_EQ(run(), CProcHead::srApplied);
    for (int plane = 0; plane < 4; ++plane) {
        // Reads pixel (1,1) of each plane, so both the plane's offset and its own line pitch take
        // part. The fourth plane keeps 10 although its channel has a gain of 4.
        EXPECT_EQ(data()[m_image.GetChannelOffset(plane) + m_image.GetLinePitch(plane) + 1],
                  plane < 3 ? 10 * (plane + 1) : 10)
            << plane;
    }
}

TEST_F(CFltGainOffsetKneeTest, RefusesFormatsOutsideItsSet)
{
    makeImage(ibpfMono12Packed_V2, 4, 2);
    EXPECT_EQ(run(), CProcHead::srFailed);
    makeImage(ibpfYUV422Planar, 4, 2);
    EXPECT_EQ(run(), CProcHead::srFailed);
}

TEST_F(CFltGainOffsetKneeTest, OneThreadAndAllThreadsGiveTheSameBytes)
{
    makeImage(ibpfRGB161616Packed, 640, 200);
    for (uint64_t i = 0; i < m_image.GetImageSize(); ++i) {
        // The product is formed in 64 bits before the shift, giving a repeatable scattered pattern
        // that also fills any row padding.
        data()[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    }
    const std::vector<uint8_t> input(data(), data() + m_image.GetImageSize());
    m_filter.SetGains(1.3, 0.7, 2.1, 1.0);
    m_filter.SetOffsets(-3.0, 1.0, 2.0, -4.0, 0.0);
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    run();
    const std::vector<uint8_t> single(data(), data() + m_image.GetImageSize());
    // The filter overwrote its input, so the original bytes must be restored before the second
    // run.
    std::memcpy(data(), input.data(), input.size());
    // Requests at least four threads even when the default maximum is lower.
    omp_set_num_threads(std::max(threads, 4));
    run();
    // The OpenMP setting outlives this test, so the earlier value is put back before the checks.
    omp_set_num_threads(threads);
    EXPECT_EQ(std::vector<uint8_t>(data(), data() + m_image.GetImageSize()), single);
    // Guards against an empty comparison: two runs that changed nothing would also match each
    // other.
    EXPECT_NE(single, input);
}

// Every value of the format in rows long enough for the vector kernels and their tails, against the rule sample by
// sample: t = floor(v * gain + (master + offset) * M / 100 + 0.5), out = t > 0 ? min(t, M) : 0, M = 2^depth - 1, with
// the channel of each sample; gains and offsets that make lines, steps, constants and falling tables.
struct RuleCase
{
    const char* name;
    TImageBufferPixelFormat format;
    int32_t parity; // -1: none
    double gains[4];
    double offsets[4];
    double master;
};

class CFltGainOffsetKneeRule : public CFltGainOffsetKneeTest, public ::testing::WithParamInterface<RuleCase>
{
};

TEST_P(CFltGainOffsetKneeRule, EveryValueFollowsTheRule)
{
    const RuleCase& c = GetParam();
    // An odd width leaves a tail after any even-sized vector step. With 66 rows, a one-channel
    // image has 1031 * 66 = 68046 samples, just enough to cover all 65536 two-byte values.
    constexpr uint32_t kWidth = 1031;
    makeImage(c.format, kWidth, 66);
    if (c.parity >= 0) {
        m_image.SetAttribute(ilaBayerMosaicParity, c.parity);
    }
    const int depth = m_image.GetChannelBitDepth(0);
    const bool isWide = depth > 8;
    const uint32_t samplesPerRow = kWidth * m_image.GetBytesPerPixel() / (isWide ? 2 : 1);
    const uint32_t pitch = m_image.GetLinePitch(0);
    const uint32_t height = m_image.GetHeight();
    // 8-bit: every value at an even and an odd sample of each row; 2-byte: every 16-bit value once.
    const auto valueAt = [&](uint32_t x, uint32_t y) {
        // In 8-bit rows x / 2 reaches at least 515, so all 256 values occur, and 37 * y moves them
        // to other columns from row to row. Mono12 also receives words above 4095, which the
        // expected value handles like any other input.
        return isWide ? (y * samplesPerRow + x) & 0xFFFFu : (x / 2 + 37 * y) % 256;
    };
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < samplesPerRow; ++x) {
            if (isWide) {
                const auto v = static_cast<uint16_t>(valueAt(x, y));
                std::memcpy(data() + y * pitch + 2 * x, &v, 2);
            } else {
                data()[y * pitch + x] = static_cast<uint8_t>(valueAt(x, y));
            }
        }
    }
    m_filter.SetGains(c.gains[0], c.gains[1], c.gains[2], c.gains[3]);
    m_filter.SetOffsets(c.master, c.offsets[0], c.offsets[1], c.offsets[2], c.offsets[3]);
    ASSERT_EQ(run(), CProcHead::srApplied);
    const double maximum = std::ldexp(1.0, depth) - 1.0;
    // Channel of each sample: mono 0; RGB888Packed and RGB161616Packed B G R bytes, so channels 2 1 0; Bayer by site.
    const int sites[4][2][2] = {{{1, 0}, {2, 3}}, {{0, 1}, {3, 2}}, {{2, 3}, {1, 0}}, {{3, 2}, {0, 1}}};
    const bool isRGB = c.format == ibpfRGB888Packed || c.format == ibpfRGB161616Packed;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < samplesPerRow; ++x) {
            const int channel = c.parity >= 0 ? sites[c.parity][y & 1][x & 1] : (isRGB ? 2 - static_cast<int>(x % 3) : 0);
            // Half a unit is part of the shift, so the floor below rounds to nearest. For
            // Mono8Constant, 33.3 % of 255 is 84.915, the shift 85.415, and every input gives 85.
            const double shift = (c.master + c.offsets[channel]) * maximum / 100.0 + 0.5;
            const double t = std::floor(static_cast<double>(valueAt(x, y)) * c.gains[channel] + shift);
            // Clamping comes before the cast, since converting an out-of-range double to uint16_t
            // is undefined. NaN fails the comparison with zero and so expects 0, and the huge gain
            // is cut to the maximum.
            const auto expected = static_cast<uint16_t>(t > 0.0 ? std::min(t, maximum) : 0.0);
            uint16_t actual = data()[y * pitch + x];
            if (isWide) {
                std::memcpy(&actual, data() + y * pitch + 2 * x, 2);
            }
            // A fatal assertion stops at the first mismatch instead of reporting thousands of
            // samples.
            ASSERT_EQ(actual, expected) << x << "," << y << " value " << valueAt(x, y);
        }
    }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Mono8Step rises almost at once: 0 gives 0, 1 gives 249, and 2 or more gives 255. Mono8Falling
// runs from 204 down to 77. Mono16AwkwardGain adds less than 0.007 even at 65535, so its output
// must equal its input.
INSTANTIATE_TEST_SUITE_P(
    Cases, CFltGainOffsetKneeRule,
    ::testing::Values(
        RuleCase{"Mono8Line", ibpfMono8, -1, {1.25, 1, 1, 1}, {2.0, 0, 0, 0}, 0.0},
        RuleCase{"Mono8ShallowLine", ibpfMono8, -1, {0.3713, 1, 1, 1}, {-3.1, 0, 0, 0}, 0.7},
        RuleCase{"Mono8Falling", ibpfMono8, -1, {-0.5, 1, 1, 1}, {80.0, 0, 0, 0}, 0.0},
        RuleCase{"Mono8Step", ibpfMono8, -1, {300.0, 1, 1, 1}, {-20.0, 0, 0, 0}, 0.0},
        RuleCase{"Mono8Constant", ibpfMono8, -1, {1e-9, 1, 1, 1}, {33.3, 0, 0, 0}, 0.0},
        RuleCase{"Mono8NaN", ibpfMono8, -1, {kNaN, 1, 1, 1}, {0.0, 0, 0, 0}, 0.0},
        RuleCase{"Mono8Huge", ibpfMono8, -1, {1e12, 1, 1, 1}, {0.0, 0, 0, 0}, 0.0},
        RuleCase{"BayerMono8", ibpfMono8, bmpBG, {1.1, 0.9, 1.7, 2.3}, {1.0, -2.0, 3.0, 0.0}, 0.0},
        RuleCase{"RGB888SameGains", ibpfRGB888Packed, -1, {1.25, 1.25, 1.25, 1.25}, {2.0, 2.0, 2.0, 2.0}, 0.0},
        RuleCase{"RGB888Gains", ibpfRGB888Packed, -1, {1.25, 0.8, 1.6, 1.0}, {2.0, 0.0, -1.0, 0.0}, 0.0},
        RuleCase{"Mono12Line", ibpfMono12, -1, {1.2, 1, 1, 1}, {0.5, 0, 0, 0}, 0.0},
        RuleCase{"Mono16Line", ibpfMono16, -1, {1.25, 1, 1, 1}, {2.0, 0, 0, 0}, 0.0},
        RuleCase{"Mono16AwkwardGain", ibpfMono16, -1, {1.0000001, 1, 1, 1}, {0.0, 0, 0, 0}, 0.0},
        RuleCase{"Mono16Falling", ibpfMono16, -1, {-0.75, 1, 1, 1}, {90.0, 0, 0, 0}, 0.0},
        RuleCase{"Mono16NaN", ibpfMono16, -1, {kNaN, 1, 1, 1}, {0.0, 0, 0, 0}, 0.0},
        RuleCase{"BayerMono16", ibpfMono16, bmpRG, {1.1, 0.9, 1.7, 2.3}, {1.0, -2.0, 3.0, 0.0}, 0.5},
        RuleCase{"RGB161616SameGains", ibpfRGB161616Packed, -1, {0.6, 0.6, 0.6, 0.6}, {1.0, 1.0, 1.0, 1.0}, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test

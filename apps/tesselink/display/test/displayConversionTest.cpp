// The display conversion of every pixel format, its shift value, the layout check that keeps reads inside the buffer,
// the channel bit depths and the 12-bit packed decoders.
#include "displayConversion.h"
#include "testImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace displayConversionTest {
namespace {

// The channels are int, so that a failure prints numbers; unsigned char would be printed as
// characters.
struct Rgb
{
    int red;
    int green;
    int blue;
    bool operator==(const Rgb&) const = default;
};

// GoogleTest finds this operator through the namespace of Rgb and uses it to print both sides of a
// failed comparison; without it the raw bytes of the struct would appear.
std::ostream& operator<<(std::ostream& stream, const Rgb& rgb)
{
    return stream << "(" << rgb.red << ", " << rgb.green << ", " << rgb.blue << ")";
}

// The display rows of a conversion, filled with a marker before it.
class Rows
{
public:
    // A converted pixel may hold this value too, so a single byte proves nothing; isUntouched
    // therefore looks at the whole buffer.
    static constexpr unsigned char kUntouched = 0xEE;

    // The factors are widened to size_t before they are multiplied, so the byte count is not
    // computed in int. Rows follow each other without padding, which rows() and at() both rely on.
    Rows(int width, int height)
        : m_width(width), m_bytes(3 * static_cast<size_t>(width) * static_cast<size_t>(height), kUntouched)
    {
    }
    // The result points into m_bytes and is valid as long as this object lives. The second value
    // is the distance between rows in bytes, 3 per pixel.
    RgbRows rows() { return {m_bytes.data(), 3 * static_cast<std::ptrdiff_t>(m_width)}; }
    Rgb at(int x, int y) const
    {
        // Three bytes per pixel in the order red, green, blue. With a width of 2, pixel (1, 0)
        // starts at byte 3 and pixel (0, 1) at byte 6. The position is not checked, so x and y
        // must lie inside the size given to the constructor.
        const size_t i = 3 * (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x));
        return {m_bytes[i], m_bytes[i + 1], m_bytes[i + 2]};
    }
    // Shows that a refused conversion wrote nothing at all, not even part of a row.
    bool isUntouched() const
    {
        for (const unsigned char byte : m_bytes)
            if (byte != kUntouched)
                return false;
        return true;
    }

private:
    int m_width;
    std::vector<unsigned char> m_bytes;
};

// Each case describes a small image byte by byte and names one pixel to check. The bytes are
// chosen so that a wrong channel order, a wrong neighbour or a wrong shift gives another colour.
struct ConversionCase
{
    const char* name;
    int format;
    int width;
    int height;
    // In memory order. The RGB formats in the table store blue first and BGR888Packed stores red
    // first, so 10, 20, 30 gives (30, 20, 10) for RGB888Packed and (10, 20, 30) for BGR888Packed.
    std::vector<unsigned char> bytes;
    // In bytes, and it may exceed the row: with width 1 and pitch 2, row 1 of {1, 99, 2, 99}
    // starts at the 2, and the 99s are padding that must not show.
    int linePitch;
    // Offset and line pitch of the channels after the first, so a planar format lists two entries.
    // Packed and mono formats leave it empty.
    std::vector<TestPlane> planes;
    int x;
    int y;
    // Samples above 8 bits keep their upper 8 with shift value 0: the 10-bit 341 gives 341 >> 2 =
    // 85, the 14-bit 1000 gives 1000 >> 6 = 15.
    Rgb expected;
};

class DisplayConversion : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P(DisplayConversion, GivesTheFormatsRgb)
{
    const ConversionCase& c = GetParam();
    TestImage image(c.format, c.width, c.height, c.bytes, c.linePitch, c.planes);
    Rows rows(c.width, c.height);
    // A negative result means the buffer was refused, otherwise it is the number of bits shifted
    // out. The assertion ends the test here, since after a refusal the rows would hold just the
    // marker.
    ASSERT_GE(convertToRgbRows(image.buffer(), 0, rows.rows()), 0);
    EXPECT_EQ(rows.at(c.x, c.y), c.expected);
}

// YUV cases: (Y 100, U 128, V 228) gives (214, 41, 100) and (Y 0, U 128, V 228) a red of 113, both only when the
// product 1.14 x 100 is added without rounding it first; (Y 0, U 143, V 18) gives green 57 only with both green
// products added in their order with one rounding each (58 otherwise), (Y 255, U 3, V 0) blue 0 (1 otherwise).
INSTANTIATE_TEST_SUITE_P(
    Formats, DisplayConversion,
    ::testing::Values(
        ConversionCase{"Mono8", ibpfMono8, 2, 1, {7, 200}, 2, {}, 1, 0, {200, 200, 200}},
        ConversionCase{"Mono8RowsByLinePitch", ibpfMono8, 1, 2, {1, 99, 2, 99}, 2, {}, 0, 1, {2, 2, 2}},
        ConversionCase{"Mono10", ibpfMono10, 1, 1, samples16({341}), 2, {}, 0, 0, {85, 85, 85}},
        ConversionCase{"Mono14", ibpfMono14, 1, 1, samples16({1000}), 2, {}, 0, 0, {15, 15, 15}},
        ConversionCase{"Mono16", ibpfMono16, 1, 1, samples16({0xABCD}), 2, {}, 0, 0, {0xAB, 0xAB, 0xAB}},
        ConversionCase{"Mono32", ibpfMono32, 1, 1, words32({0x12345678}), 4, {}, 0, 0, {0x12, 0x12, 0x12}},
        ConversionCase{
            "Mono12PackedV1", ibpfMono12Packed_V1, 2, 1, {0x34, 0x12, 0xAB}, 3, {}, 1, 0, {0xAB, 0xAB, 0xAB}},
        ConversionCase{
            "Mono12PackedV2", ibpfMono12Packed_V2, 2, 1, {0x34, 0x12, 0xAB}, 3, {}, 0, 0, {0x34, 0x34, 0x34}},
        // Pixel (1, 1) is pixel number 3 of the run; the line pitch does not count.
        ConversionCase{"Mono12PackedIgnoresLinePitch",
                       ibpfMono12Packed_V2,
                       2,
                       2,
                       {0, 0, 0, 0x34, 0x12, 0xAB},
                       100,
                       {},
                       1,
                       1,
                       {0xAB, 0xAB, 0xAB}},
        ConversionCase{"RGBx888Packed", ibpfRGBx888Packed, 1, 1, {10, 20, 30, 99}, 4, {}, 0, 0, {30, 20, 10}},
        ConversionCase{"RGB888Packed", ibpfRGB888Packed, 2, 1, {1, 2, 3, 10, 20, 30}, 6, {}, 1, 0, {30, 20, 10}},
        ConversionCase{"BGR888Packed", ibpfBGR888Packed, 2, 1, {1, 2, 3, 10, 20, 30}, 6, {}, 1, 0, {10, 20, 30}},
        ConversionCase{
            "RGB101010Packed", ibpfRGB101010Packed, 1, 1, samples16({40, 400, 1020}), 6, {}, 0, 0, {255, 100, 10}},
        ConversionCase{"RGB161616Packed",
                       ibpfRGB161616Packed,
                       1,
                       1,
                       samples16({0x0100, 0x2000, 0xFF00}),
                       6,
                       {},
                       0,
                       0,
                       {0xFF, 0x20, 0x01}},
        ConversionCase{"BGR101010PackedV2RedInLowBits",
                       ibpfBGR101010Packed_V2,
                       1,
                       1,
                       words32({1020u | (400u << 10) | (40u << 20)}),
                       4,
                       {},
                       0,
                       0,
                       {255, 100, 10}},
        // Channel 0's offset points at the blue plane: not used.
        ConversionCase{"RGB888PlanarIgnoresChannel0Offset",
                       ibpfRGB888Planar,
                       2,
                       1,
                       {11, 12, 21, 22, 31, 32},
                       2,
                       {{2, 2}, {4, 2}},
                       1,
                       0,
                       {12, 22, 32}},
        ConversionCase{"RGBx888Planar",
                       ibpfRGBx888Planar,
                       2,
                       1,
                       {11, 12, 21, 22, 31, 32, 0, 0},
                       2,
                       {{2, 2}, {4, 2}},
                       0,
                       0,
                       {11, 21, 31}},
        ConversionCase{"YUV422PlanarChromaAtHalfX",
                       ibpfYUV422Planar,
                       4,
                       1,
                       {100, 0, 0, 0, 128, 143, 228, 18},
                       4,
                       {{4, 2}, {6, 2}},
                       3,
                       0,
                       {0, 57, 30}},
        ConversionCase{"YUV422Packed", ibpfYUV422Packed, 2, 1, {100, 128, 0, 228}, 4, {}, 0, 0, {214, 41, 100}},
        ConversionCase{"YUV422PackedSecondPixel", ibpfYUV422Packed, 2, 1, {100, 128, 0, 228}, 4, {}, 1, 0, {113, 0, 0}},
        ConversionCase{"YUV422UYVYPacked", ibpfYUV422_UYVYPacked, 2, 1, {143, 0, 18, 100}, 4, {}, 0, 0, {0, 57, 30}},
        ConversionCase{
            "YUV422_10Packed", ibpfYUV422_10Packed, 2, 1, samples16({400, 512, 0, 912}), 8, {}, 0, 0, {214, 41, 100}},
        ConversionCase{"YUV422_10PackedLimitsSamples",
                       ibpfYUV422_10Packed,
                       2,
                       1,
                       samples16({4000, 512, 0, 512}),
                       8,
                       {},
                       0,
                       0,
                       {255, 255, 255}},
        ConversionCase{"YUV422UYVY_10Packed",
                       ibpfYUV422_UYVY_10Packed,
                       2,
                       1,
                       samples16({572, 0, 72, 0}),
                       8,
                       {},
                       1,
                       0,
                       {0, 57, 30}},
        ConversionCase{"YUV444Packed", ibpfYUV444Packed, 1, 1, {100, 128, 228}, 3, {}, 0, 0, {214, 41, 100}},
        ConversionCase{"YUV444PackedGreenFused", ibpfYUV444Packed, 1, 1, {0, 143, 18}, 3, {}, 0, 0, {0, 57, 30}},
        ConversionCase{"YUV444PackedBlueFused", ibpfYUV444Packed, 1, 1, {255, 3, 0}, 3, {}, 0, 0, {109, 255, 0}},
        ConversionCase{"YUV444PackedRedFused", ibpfYUV444Packed, 1, 1, {0, 128, 228}, 3, {}, 0, 0, {113, 0, 0}},
        ConversionCase{"YUV444UYVPacked", ibpfYUV444_UYVPacked, 1, 1, {128, 100, 228}, 3, {}, 0, 0, {214, 41, 100}},
        ConversionCase{
            "YUV444_10Packed", ibpfYUV444_10Packed, 1, 1, samples16({400, 512, 912}), 6, {}, 0, 0, {214, 41, 100}},
        ConversionCase{"YUV444UYV_10Packed",
                       ibpfYUV444_UYV_10Packed,
                       1,
                       1,
                       samples16({512, 400, 912}),
                       6,
                       {},
                       0,
                       0,
                       {214, 41, 100}},
        // Group 1 (pixels 4 ... 7): U 143, V 18; pixel 5 takes the Y of the group's byte 2.
        ConversionCase{"YUV411UsesItsGroupsChroma",
                       ibpfYUV411_UYYVYY_Packed,
                       8,
                       1,
                       {128, 0, 0, 128, 0, 0, 143, 0, 100, 18, 0, 0},
                       12,
                       {},
                       5,
                       0,
                       {0, 158, 130}},
        ConversionCase{"YUV411LastPixelOfGroup",
                       ibpfYUV411_UYYVYY_Packed,
                       8,
                       1,
                       {128, 0, 0, 128, 0, 0, 143, 0, 100, 18, 0, 0},
                       12,
                       {},
                       7,
                       0,
                       {0, 57, 30}},
        ConversionCase{"YUV411FirstGroup",
                       ibpfYUV411_UYYVYY_Packed,
                       8,
                       1,
                       {128, 0, 0, 128, 0, 0, 143, 0, 100, 18, 0, 0},
                       12,
                       {},
                       3,
                       0,
                       {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows long enough for the vector kernels, with a rest they leave to the per-pixel loop, and padding in the pitch.
TEST(DisplayConversionOfWideRows, MatchesThePixelByPixelTable)
{
    constexpr int kWidth = 37;
    constexpr int kHeight = 3;
    // One buffer serves both formats: a row is 3 x 37 = 111 bytes for the packed image and its
    // first 37 bytes for the mono one, then 5 bytes of padding. A conversion that took rows as
    // contiguous would go wrong from row 1 on.
    constexpr int kPitch = 3 * kWidth + 5;
    std::vector<unsigned char> bytes(kPitch * kHeight);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    const TestImage mono(ibpfMono8, kWidth, kHeight, bytes, kPitch);
    // Named after its byte order: the format's name begins with red, but blue comes first in
    // memory.
    const TestImage bgr(ibpfRGB888Packed, kWidth, kHeight, bytes, kPitch);
    Rows monoRows(kWidth, kHeight);
    Rows bgrRows(kWidth, kHeight);
    // Exactly 0, as samples of 8 bits leave nothing to shift out.
    ASSERT_EQ(convertToRgbRows(mono.buffer(), 0, monoRows.rows()), 0);
    ASSERT_EQ(convertToRgbRows(bgr.buffer(), 0, bgrRows.rows()), 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The reference reads the source bytes directly, stepping by the pitch, so it shares
            // no code with the conversion it checks.
            const unsigned char* const p = bytes.data() + y * kPitch;
            ASSERT_EQ(monoRows.at(x, y), (Rgb{p[x], p[x], p[x]})) << x << ", " << y;
            // The first and third byte change places: pixel x takes red from byte 3x + 2 and blue
            // from byte 3x.
            ASSERT_EQ(bgrRows.at(x, y), (Rgb{p[3 * x + 2], p[3 * x + 1], p[3 * x]})) << x << ", " << y;
        }
}

// A Mono12 image whose samples run through every 12-bit value.
class Mono12Ramp
{
public:
    // 640 x 480 = 307200 = 75 x 4096, so each 12-bit value occurs exactly 75 times. Fewer than
    // 4096 pixels would leave values untested.
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    // Each sample takes two bytes and the rows have no padding, hence the pitch of 2 x 640 = 1280
    // bytes.
    Mono12Ramp() : m_image(ibpfMono12, kWidth, kHeight, makeBytes(), 2 * kWidth) {}
    // The image and the expected values both come from this function, so the two cannot drift
    // apart. The count runs on across rows: pixel (256, 6) is number 6 x 640 + 256 = 4096 and
    // starts again at 0.
    static unsigned int sampleAt(int x, int y) { return static_cast<unsigned int>(y * kWidth + x) % 4096; }
    const ImageBuffer& buffer() const { return m_image.buffer(); }

private:
    // Static because it runs while m_image is being initialised, before the object is complete; it
    // must not use members.
    static std::vector<unsigned char> makeBytes()
    {
        std::vector<unsigned char> bytes;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Low byte first: the sample 0xABC is stored as 0xBC, 0x0A. The order of these two
                // lines is the byte order of the image.
                bytes.push_back(static_cast<unsigned char>(sampleAt(x, y) & 0xFF));
                bytes.push_back(static_cast<unsigned char>(sampleAt(x, y) >> 8));
            }
        return bytes;
    }
    TestImage m_image;
};

// For 12-bit samples 12 - 8 = 4 bits are surplus, and the shift value is taken off that: 0 applies
// 4, 1 applies 3, 4 applies 0. Shift values 5 and 8 would go below 0 and stay at 0.
struct ShiftCase
{
    const char* name;
    int shiftValue;
    // The right shift actually used, which is also what convertToRgbRows returns.
    int applied;
};

class DisplayShift : public ::testing::TestWithParam<ShiftCase>
{
};

TEST_P(DisplayShift, ShowsTheSelectedBitsOfEveryPixel)
{
    const Mono12Ramp ramp;
    Rows rows(Mono12Ramp::kWidth, Mono12Ramp::kHeight);
    ASSERT_EQ(convertToRgbRows(ramp.buffer(), GetParam().shiftValue, rows.rows()), GetParam().applied);
    int wrong = 0;
    for (int y = 0; y < Mono12Ramp::kHeight; ++y)
        for (int x = 0; x < Mono12Ramp::kWidth; ++x) {
            // With fewer than 4 bits shifted out a sample can exceed a byte and must stop at 255
            // instead of wrapping: 4095 >> 3 = 511 becomes 255, and 300 >> 0 becomes 255, not 44.
            // With 4 bits shifted out the largest result is 4095 >> 4 = 255, so the limit changes
            // nothing.
            const int value = std::min<int>(static_cast<int>(Mono12Ramp::sampleAt(x, y) >> GetParam().applied), 255);
            // Mismatches are counted and checked once after the loops, so one wrong shift gives
            // one failure instead of up to 307200.
            wrong += rows.at(x, y) != Rgb{value, value, value};
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Mono12, DisplayShift,
                         ::testing::Values(ShiftCase{"MostSignificantBits", 0, 4}, ShiftCase{"ShiftValue1", 1, 3},
                                           ShiftCase{"LeastSignificantBitsLimited", 4, 0},
                                           ShiftCase{"ShiftValue5", 5, 0}, ShiftCase{"ShiftValue8", 8, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayShiftOfMono8, IsIgnored)
{
    const TestImage image(ibpfMono8, 1, 1, {0xC3}, 1);
    for (const int shiftValue : {0, 4, 8}) {
        // New rows in each pass, so that a result left by the previous shift value cannot make
        // this one pass.
        Rows rows(1, 1);
        EXPECT_EQ(convertToRgbRows(image.buffer(), shiftValue, rows.rows()), 0);
        EXPECT_EQ(rows.at(0, 0), (Rgb{0xC3, 0xC3, 0xC3}));
    }
}

TEST(Mono12PackedDecoders, ReadBothPixelsOfAGroup)
{
    // Three bytes hold two pixels, and the layouts differ in pixel 0. V1 takes byte 0 as its low
    // bits and the low half of byte 1 as its high bits: 0x2 and 0x34 make 0x234. V2 takes byte 0
    // as the high bits: 0x34 and 0x2 make 0x342. Pixel 1 is the same in both, 0xAB followed by the
    // high half of byte 1, 0xAB1.
    const unsigned char bytes[] = {0x34, 0x12, 0xAB};
    EXPECT_EQ(mono12PackedV1Pixel(bytes, 0), 0x234);
    EXPECT_EQ(mono12PackedV1Pixel(bytes, 1), 0xAB1);
    EXPECT_EQ(mono12PackedV2Pixel(bytes, 0), 0x342);
    EXPECT_EQ(mono12PackedV2Pixel(bytes, 1), 0xAB1);
}

// A buffer is converted only when every byte its format reads lies inside it; a refused one leaves the rows alone.
struct LayoutCase
{
    const char* name;
    int format;
    int width;
    int height;
    // The bytes really supplied. Unless size is set, it is also the size the record claims, so one
    // byte less than needed must lead to a refusal.
    int byteCount;
    // In bytes. It must be at least one row of pixels (11 is refused for 4 pixels of 3 bytes),
    // except for the 12-bit packed formats, whose cases pass 0 because their pixels form one run.
    int linePitch;
    std::vector<TestPlane> planes;
    // The record's size; none: the byte count.
    std::optional<int> size;
    // Holds for the layout check and for the conversion alike; the test fails if the two disagree.
    bool isAccepted;
};

class DisplayLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(DisplayLayout, ConvertsOnlyBuffersThatHoldEveryRead)
{
    const LayoutCase& c = GetParam();
    // The fill value 7 differs from the marker in Rows, so a conversion that writes pixels of a
    // refused buffer is noticed.
    const TestImage image(c.format, c.width, c.height, std::vector<unsigned char>(static_cast<size_t>(c.byteCount), 7),
                          c.linePitch, c.planes, c.size);
    EXPECT_EQ(hasDisplayableLayout(image.buffer()), c.isAccepted);
    // Refused layouts are never written, so a few rows will do for the huge ones.
    Rows rows(std::clamp(c.width, 1, 8), std::clamp(c.height, 1, 8));
    // An accepted case really is converted here, so its width and height must be at most 8 or the
    // conversion would write past the limited rows.
    EXPECT_EQ(convertToRgbRows(image.buffer(), 0, rows.rows()) >= 0, c.isAccepted);
    if (!c.isAccepted) {
        EXPECT_TRUE(rows.isUntouched());
    }
}

// Most cases come in pairs around a limit. A pitch of 6 needs 2 x 6 + 4 = 16 bytes for 4 x 3
// pixels. YUV411 with 5 pixels needs two groups of 6 bytes, 12. The packed 3 x 3 run has 9 pixels:
// four pairs in 12 bytes and 2 more bytes for the ninth, so 14 passes and 13 does not. A plane of
// 2 x 2 at offset 9 would end at byte 13 of 12.
INSTANTIATE_TEST_SUITE_P(
    Buffers, DisplayLayout,
    ::testing::Values(
        LayoutCase{"Mono8ExactFit", ibpfMono8, 4, 3, 12, 4, {}, std::nullopt, true},
        // The last row needs its pixels only, not the pitch's padding.
        LayoutCase{"LastRowWithoutPadding", ibpfMono8, 4, 3, 2 * 6 + 4, 6, {}, std::nullopt, true},
        LayoutCase{"SizeOneByteShort", ibpfMono8, 4, 3, 12, 4, {}, 11, false},
        LayoutCase{"PitchBelowRow", ibpfRGB888Packed, 4, 3, 100, 11, {}, std::nullopt, false},
        LayoutCase{"NegativePitch", ibpfMono8, 4, 3, 100, -4, {}, std::nullopt, false},
        LayoutCase{"NegativeSize", ibpfMono8, 4, 3, 100, 4, {}, -5, false},
        LayoutCase{"NegativeWidth", ibpfMono8, -4, 3, 100, 4, {}, std::nullopt, false},
        // Claims a size large enough; its bitmap would take more than 800 MB.
        LayoutCase{"AboveThePixelLimit", ibpfMono8, 16384, 16385, 16, 16384, {}, 0x7FFFFFFF, false},
        LayoutCase{"HugeHeight", ibpfMono8, 1, 0x7FFFFFFF, 100, 1, {}, std::nullopt, false},
        LayoutCase{"Mono16TwoBytesPerPixel", ibpfMono16, 4, 1, 7, 8, {}, std::nullopt, false},
        // An odd width's last pixel reads its whole pair.
        LayoutCase{"YUV422OddWidthPairRoundedUp", ibpfYUV422Packed, 3, 1, 8, 8, {}, std::nullopt, true},
        LayoutCase{"YUV422OddWidthWithoutLastPair", ibpfYUV422Packed, 3, 1, 6, 6, {}, std::nullopt, false},
        LayoutCase{"YUV422_10OddWidth", ibpfYUV422_UYVY_10Packed, 3, 1, 12, 12, {}, std::nullopt, false},
        LayoutCase{"YUV411GroupRoundedUp", ibpfYUV411_UYYVYY_Packed, 5, 1, 12, 12, {}, std::nullopt, true},
        LayoutCase{"YUV411WithoutLastGroup", ibpfYUV411_UYYVYY_Packed, 5, 1, 8, 8, {}, std::nullopt, false},
        LayoutCase{"Mono12PackedRun", ibpfMono12Packed_V1, 3, 3, 14, 0, {}, std::nullopt, true},
        LayoutCase{"Mono12PackedRunShort", ibpfMono12Packed_V1, 3, 3, 13, 0, {}, std::nullopt, false},
        LayoutCase{"PlanarFits", ibpfRGB888Planar, 2, 2, 12, 2, {{4, 2}, {8, 2}}, std::nullopt, true},
        LayoutCase{"PlanarTwoChannels", ibpfRGB888Planar, 2, 2, 12, 2, {{4, 2}}, std::nullopt, false},
        LayoutCase{"PlanarLastPlaneOutside", ibpfRGB888Planar, 2, 2, 12, 2, {{4, 2}, {9, 2}}, std::nullopt, false},
        LayoutCase{"PlanarNegativeOffset", ibpfRGBx888Planar, 2, 2, 12, 2, {{-4, 2}, {8, 2}}, std::nullopt, false},
        LayoutCase{"PlanarChromaPitchBelowRow", ibpfRGB888Planar, 2, 2, 12, 2, {{4, 1}, {8, 2}}, std::nullopt, false},
        LayoutCase{"YUV422PlanarHalfChroma", ibpfYUV422Planar, 3, 1, 7, 3, {{3, 2}, {5, 2}}, std::nullopt, true},
        LayoutCase{"YUV422PlanarChromaOutside", ibpfYUV422Planar, 3, 1, 7, 3, {{3, 2}, {6, 2}}, std::nullopt, false},
        LayoutCase{"Raw", ibpfRaw, 4, 1, 4, 4, {}, std::nullopt, false},
        LayoutCase{"YUV444Planar", ibpfYUV444Planar, 4, 1, 12, 4, {{4, 4}, {8, 4}}, std::nullopt, false},
        LayoutCase{"UnassignedValue19", 19, 4, 1, 4, 4, {}, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayLayoutOfARecordWithoutChannels, IsRefused)
{
    TestImage image(ibpfMono8, 2, 1, {1, 2}, 2);
    // The image is otherwise valid, two pixels in two bytes, so the refusal can come from nothing
    // but the missing channels. Count and pointer are cleared together, so the record stays
    // consistent.
    image.buffer().iChannelCount = 0;
    image.buffer().pChannels = nullptr;
    EXPECT_FALSE(hasDisplayableLayout(image.buffer()));
}

struct BitDepthCase
{
    int format;
    int bits;
};

TEST(ChannelBitDepth, NamesTheBitsOfEveryFormat)
{
    // The depth is that of one channel, not of a pixel: RGB888Packed counts as 8, not 24. Raw
    // gives 0, while -1, 19 and 31, which are passed as plain numbers, fall back to 8; callers
    // therefore cannot recognise an unknown format by its depth.
    const BitDepthCase cases[] = {{ibpfRaw, 0},
                                  {ibpfMono8, 8},
                                  {ibpfMono10, 10},
                                  {ibpfRGB101010Packed, 10},
                                  {ibpfYUV422_10Packed, 10},
                                  {ibpfYUV422_UYVY_10Packed, 10},
                                  {ibpfBGR101010Packed_V2, 10},
                                  {ibpfYUV444_UYV_10Packed, 10},
                                  {ibpfYUV444_10Packed, 10},
                                  {ibpfMono12, 12},
                                  {ibpfRGB121212Packed, 12},
                                  {ibpfMono12Packed_V2, 12},
                                  {ibpfMono12Packed_V1, 12},
                                  {ibpfMono14, 14},
                                  {ibpfRGB141414Packed, 14},
                                  {ibpfMono16, 16},
                                  {ibpfRGB161616Packed, 16},
                                  {ibpfMono32, 32},
                                  {ibpfRGB888Packed, 8},
                                  {ibpfYUV422Planar, 8},
                                  {ibpfYUV411_UYYVYY_Packed, 8},
                                  {ibpfRGB888Planar, 8},
                                  {-1, 8},
                                  {19, 8},
                                  {31, 8}};
    // All formats share one test, so the message has to say which one failed; the loop goes on to
    // the rest.
    for (const BitDepthCase& c : cases)
        EXPECT_EQ(channelBitDepth(c.format), c.bits) << "format " << c.format;
}

} // namespace
} // namespace displayConversionTest

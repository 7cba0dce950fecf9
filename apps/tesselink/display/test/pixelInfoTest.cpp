// The pixel information text: the pixel under the mouse and its raw values in the buffer's own format.
#include "pixelInfo.h"
#include "testImages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace pixelInfoTest {
namespace {

// An image laid out byte by byte, a pixel in it and the complete text expected. Pitch, bytes per
// pixel and offsets are given separately from the bytes, so a case can also describe a buffer that
// contradicts itself.
struct PixelCase
{
    // Ends up in the test's name and therefore has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    int format;
    int width;
    int height;
    // Values differ within a case wherever the position matters, so reading a neighbouring byte
    // changes the text. For Mono12Packed_V1 the bytes 0x34, 0x12, 0xAB give pixel 1 as 0xAB then
    // the high half of 0x12: 0xAB1 = 2737. V2 builds pixel 0 from 0x34 and the low half of 0x12:
    // 0x342 = 834.
    std::vector<unsigned char> bytes;
    // Bytes from one row to the next. BufferShorterThanItsPitchClaims has 4 rows of 4, which need
    // 16 bytes where 15 exist, and expects a dash even for pixel (0, 0), whose own byte is there.
    int linePitch;
    // 0 for the formats whose pixels share bytes, the packed 12-bit ones and YUV411. For others it
    // leads to the pixel's start: 100 bytes per pixel put pixel 1 at byte 100 of a 6-byte buffer,
    // and the text must be a dash.
    int bytesPerPixel;
    // Offset and pitch of the channels after the first. YUV422Planar halves the column for them:
    // pixel 3 reads chroma column 3 / 2 = 1, at 4 + 1 for U 51 and at 6 + 1 for V 61.
    std::vector<TestPlane> planes;
    // Matters in the planar RGB cases. An offset of 2 makes pixel 1 read byte 2 + 1 = 3, the value
    // 11; an offset of 7 leads to byte 8, one past the end of the 8 bytes, and a dash is expected.
    int channel0Offset;
    // May lie outside the image. A coordinate outside is shown as -1 and the other as it is: row 2
    // of a two-row image gives "(0, -1): -", and column -1 beside row 12 of 20 gives "(-1, 12):
    // -".
    CanvasPoint pixel;
    // The channel order of the text is fixed, R, G, B or Y, U, V, whatever the order in memory.
    // ibpfRGB888Packed stores 10, 20, 30 and shows 30(R), 20(G), 10(B), as its first byte is blue.
    const char* expected;
};

class PixelInfoText : public ::testing::TestWithParam<PixelCase>
{
};

TEST_P(PixelInfoText, ShowsTheStoredValues)
{
    const PixelCase& c = GetParam();
    // Not const, unlike the image of the last test, because the next line still changes its buffer
    // description.
    TestImage image(c.format, c.width, c.height, c.bytes, c.linePitch, c.planes);
    // Both values are set after construction, as the constructor takes neither. They reach the
    // buffer description before the text is asked for.
    image.withBytesPerPixel(c.bytesPerPixel).withChannelOffset(0, c.channel0Offset);
    // The scale of 1.0 counts as an image already painted; with 0 or a negative scale the text
    // would be a bare dash without coordinates.
    EXPECT_EQ(pixelInfoText(&image.buffer(), c.pixel, 1.0).utf8_string(), c.expected);
}

// Two pixels sharing one chroma pair: U 10, Y 20, V 30, Y 40. Both UYVY cases use it, so their
// texts may differ only in the coordinates and in Y.
const std::vector<unsigned char> kUYVY = {10, 20, 30, 40};

// Odd widths are the least regular cases. In YUV422PackedLastColumnOfOddWidth pixel 2 starts at
// byte 4: Y is that byte, 5, and V is byte 5, 6, while U comes from byte 3, the value 4, which
// belongs to the pair before. In ibpfYUV422_UYVYPacked it is V that comes from the pair before.
// Unsupported formats still show the coordinates, followed by a message instead of a dash.
INSTANTIATE_TEST_SUITE_P(
    Formats, PixelInfoText,
    ::testing::Values(
        PixelCase{"Mono8", ibpfMono8, 2, 2, {1, 2, 3, 4}, 2, 1, {}, 0, {1, 1}, "(1, 1): 4"},
        PixelCase{"LeftOfTheImage",
                  ibpfMono8,
                  2,
                  20,
                  std::vector<unsigned char>(40, 1),
                  2,
                  1,
                  {},
                  0,
                  {-1, 12},
                  "(-1, 12): -"},
        PixelCase{"BelowTheImage", ibpfMono8, 2, 2, {1, 2, 3, 4}, 2, 1, {}, 0, {0, 2}, "(0, -1): -"},
        PixelCase{"Mono16", ibpfMono16, 2, 1, samples16({7, 0xFEDC}), 4, 2, {}, 0, {1, 0}, "(1, 0): 65244"},
        PixelCase{
            "Mono32", ibpfMono32, 1, 1, words32({305419896}), 4, 4, {}, 0, {0, 0}, "(0, 0): 305419896(0x12345678)"},
        PixelCase{"Mono12PackedV1", ibpfMono12Packed_V1, 2, 1, {0x34, 0x12, 0xAB}, 3, 0, {}, 0, {1, 0}, "(1, 0): 2737"},
        PixelCase{"Mono12PackedV2", ibpfMono12Packed_V2, 2, 1, {0x34, 0x12, 0xAB}, 3, 0, {}, 0, {0, 0}, "(0, 0): 834"},
        PixelCase{"RGB888Packed",
                  ibpfRGB888Packed,
                  2,
                  1,
                  {1, 2, 3, 10, 20, 30},
                  6,
                  3,
                  {},
                  0,
                  {1, 0},
                  "(1, 0): 30(R), 20(G), 10(B)"},
        PixelCase{
            "BGR888Packed", ibpfBGR888Packed, 1, 1, {10, 20, 30}, 3, 3, {}, 0, {0, 0}, "(0, 0): 10(R), 20(G), 30(B)"},
        PixelCase{"RGBx888Packed",
                  ibpfRGBx888Packed,
                  1,
                  1,
                  {10, 20, 30, 0},
                  4,
                  4,
                  {},
                  0,
                  {0, 0},
                  "(0, 0): 30(R), 20(G), 10(B)"},
        PixelCase{"RGB121212Packed",
                  ibpfRGB121212Packed,
                  1,
                  1,
                  samples16({1, 2, 4095}),
                  6,
                  6,
                  {},
                  0,
                  {0, 0},
                  "(0, 0): 4095(R), 2(G), 1(B)"},
        PixelCase{"BGR101010PackedV2",
                  ibpfBGR101010Packed_V2,
                  1,
                  1,
                  words32({1023u | (2u << 10) | (3u << 20)}),
                  4,
                  4,
                  {},
                  0,
                  {0, 0},
                  "(0, 0): 1023(R), 2(G), 3(B)"},
        // Here channel 0's offset counts.
        PixelCase{"RGB888PlanarAddsChannel0Offset",
                  ibpfRGB888Planar,
                  2,
                  1,
                  {9, 9, 10, 11, 20, 21, 30, 31},
                  2,
                  1,
                  {{4, 2}, {6, 2}},
                  2,
                  {1, 0},
                  "(1, 0): 11(R), 21(G), 31(B)"},
        PixelCase{"YUV422Planar",
                  ibpfYUV422Planar,
                  4,
                  1,
                  {1, 2, 3, 4, 50, 51, 60, 61},
                  4,
                  1,
                  {{4, 2}, {6, 2}},
                  0,
                  {3, 0},
                  "(3, 0): 4(Y), 51(U), 61(V)"},
        PixelCase{
            "UYVYFirstPixel", ibpfYUV422_UYVYPacked, 2, 1, kUYVY, 4, 2, {}, 0, {0, 0}, "(0, 0): 20(Y), 10(U), 30(V)"},
        PixelCase{
            "UYVYSecondPixel", ibpfYUV422_UYVYPacked, 2, 1, kUYVY, 4, 2, {}, 0, {1, 0}, "(1, 0): 40(Y), 10(U), 30(V)"},
        // The last column of an odd width takes V of the pair before.
        PixelCase{"UYVYLastColumnOfOddWidth",
                  ibpfYUV422_UYVYPacked,
                  3,
                  1,
                  {1, 2, 3, 4, 5, 6, 7, 8},
                  8,
                  2,
                  {},
                  0,
                  {2, 0},
                  "(2, 0): 6(Y), 5(U), 3(V)"},
        PixelCase{"YUV422PackedFirstPixel",
                  ibpfYUV422Packed,
                  2,
                  1,
                  {1, 2, 3, 4},
                  4,
                  2,
                  {},
                  0,
                  {0, 0},
                  "(0, 0): 1(Y), 2(U), 4(V)"},
        PixelCase{"YUV422PackedSecondPixel",
                  ibpfYUV422Packed,
                  2,
                  1,
                  {1, 2, 3, 4},
                  4,
                  2,
                  {},
                  0,
                  {1, 0},
                  "(1, 0): 3(Y), 2(U), 4(V)"},
        PixelCase{"YUV422PackedLastColumnOfOddWidth",
                  ibpfYUV422Packed,
                  3,
                  1,
                  {1, 2, 3, 4, 5, 6, 7, 8},
                  8,
                  2,
                  {},
                  0,
                  {2, 0},
                  "(2, 0): 5(Y), 4(U), 6(V)"},
        PixelCase{"YUV422_10Packed",
                  ibpfYUV422_10Packed,
                  2,
                  1,
                  samples16({100, 200, 300, 400}),
                  8,
                  4,
                  {},
                  0,
                  {1, 0},
                  "(1, 0): 300(Y), 200(U), 400(V)"},
        PixelCase{"YUV444UYVPacked",
                  ibpfYUV444_UYVPacked,
                  1,
                  1,
                  {10, 20, 30},
                  3,
                  3,
                  {},
                  0,
                  {0, 0},
                  "(0, 0): 20(Y), 10(U), 30(V)"},
        PixelCase{"YUV444_10Packed",
                  ibpfYUV444_10Packed,
                  1,
                  1,
                  samples16({1000, 2, 3}),
                  6,
                  6,
                  {},
                  0,
                  {0, 0},
                  "(0, 0): 1000(Y), 2(U), 3(V)"},
        // Pixel 5: Y from byte 2 of group 1, U and V from its bytes 0 and 3.
        PixelCase{"YUV411Pixel5",
                  ibpfYUV411_UYYVYY_Packed,
                  8,
                  1,
                  {1, 2, 3, 4, 5, 6, 50, 51, 52, 53, 54, 55},
                  12,
                  0,
                  {},
                  0,
                  {5, 0},
                  "(5, 0): 52(Y), 50(U), 53(V)"},
        PixelCase{"YUV444PlanarUnsupported",
                  ibpfYUV444Planar,
                  1,
                  1,
                  {1, 2, 3},
                  1,
                  1,
                  {{1, 1}, {2, 1}},
                  0,
                  {0, 0},
                  "(0, 0): Unsupported format"},
        PixelCase{"RawUnsupported", ibpfRaw, 1, 1, {1}, 1, 1, {}, 0, {0, 0}, "(0, 0): Unsupported format"},
        // Four rows of 4 bytes claimed by pitch and height in 15 bytes.
        PixelCase{"BufferShorterThanItsPitchClaims",
                  ibpfMono8,
                  4,
                  4,
                  std::vector<unsigned char>(15, 1),
                  4,
                  1,
                  {},
                  0,
                  {0, 0},
                  "(0, 0): -"},
        // The pixel start by bytes per pixel lies behind the buffer.
        PixelCase{"BytesPerPixelBeyondTheBuffer",
                  ibpfRGB888Packed,
                  2,
                  1,
                  {1, 2, 3, 4, 5, 6},
                  6,
                  100,
                  {},
                  0,
                  {1, 0},
                  "(1, 0): -"},
        PixelCase{"PlanarOffsetBeyondTheBuffer",
                  ibpfRGB888Planar,
                  2,
                  1,
                  {9, 9, 10, 11, 20, 21, 30, 31},
                  2,
                  1,
                  {{4, 2}, {6, 2}},
                  7,
                  {1, 0},
                  "(1, 0): -"}),
    [](const auto& info) { return std::string(info.param.name); });

// The dash stands alone here, without coordinates, which sets these states apart from a pixel
// outside an existing image.
TEST(PixelInfoTextWithoutImage, IsADash)
{
    // No buffer at all, passed as a null pointer; the scale is valid, so the dash is owed to the
    // pointer.
    EXPECT_EQ(pixelInfoText(nullptr, {0, 0}, 1.0), "-");
    // Complete and holding pixel (0, 0), so that in the next two checks only the scale can be the
    // reason for the dash.
    const TestImage image(ibpfMono8, 2, 1, {1, 2}, 2);
    // Before the first paint the scale is 0, without image -1.
    EXPECT_EQ(pixelInfoText(&image.buffer(), {0, 0}, 0.0), "-");
    EXPECT_EQ(pixelInfoText(&image.buffer(), {0, 0}, -1.0), "-");
    // A size of 2 x 1 and a pitch of 2, but no bytes behind them. The pixel and the scale are
    // valid, which leaves the empty buffer as the cause.
    TestImage noPixels(ibpfMono8, 2, 1, {}, 2);
    EXPECT_EQ(pixelInfoText(&noPixels.buffer(), {0, 0}, 1.0), "-");
}

} // namespace
} // namespace pixelInfoTest

// Rectangles of a request's pixels, copied out and back in, on pictures of the request plug-in.
#include "testDriverPluginFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace quandortest {
namespace {

// One rectangle read. image: the plug-in's picture ("" for the Mono8 ramp of 640x480); bufferDelta: bytes the
// buffer has beyond (or below) what the rectangle needs; expected: the result; text: a part of the last error.
struct RectangleCase
{
    const char* name;
    const char* image;
    int x;
    int y;
    int width;
    int height;
    int bufferDelta;
    // Either 0 or the error code the read must return; with 0 the text is not looked at.
    int expected;
    const char* text;
};

// The rectangle's rows as they lie in the request's image: for the planar formats the planes stacked, one byte per
// sample; otherwise b bytes per pixel, each line at the line pitch of channel 0.
std::vector<uint8_t> expectedRows(const ImageBuffer& image, const RectangleCase& c)
{
    // In a planar image one sample is one byte and each plane has a channel record of its own, so
    // both the step along a line and the choice of the channel depend on this.
    const bool isPlanar = image.pixelFormat == ibpfRGB888Planar || image.pixelFormat == ibpfRGBx888Planar;
    const size_t bytesPerSample = isPlanar ? 1 : static_cast<size_t>(image.iBytesPerPixel);
    const auto* pPixels = static_cast<const uint8_t*>(image.vpData);
    std::vector<uint8_t> rows;
    for (int r = 0; r < c.height; ++r) {
        const int line = c.y + r;
        const ChannelData& channel = image.pChannels[isPlanar ? line / image.iHeight : 0];
        const int lineInPlane = isPlanar ? line % image.iHeight : line;
        // The line pitch, not the width, leads from line to line, so padding at the line ends is
        // stepped over. The channel offset counts for planar images only; otherwise rows start
        // from the beginning of the pixel data.
        const uint8_t* pRow = pPixels + channel.iChannelOffset * (isPlanar ? 1 : 0) +
                              static_cast<size_t>(lineInPlane) * static_cast<size_t>(channel.iLinePitch) +
                              bytesPerSample * static_cast<size_t>(c.x);
        rows.insert(rows.end(), pRow, pRow + bytesPerSample * static_cast<size_t>(c.width));
    }
    return rows;
}

class RequestImageData : public TestDriverPluginTest, public ::testing::WithParamInterface<RectangleCase>
{
};

// The expected bytes are computed from the request's own image description, so each case compares
// the copy with the memory it was taken from.
TEST_P(RequestImageData, CopiesTheRowsOfTheRectangleOrRefusesIt)
{
    const RectangleCase& c = GetParam();
    if (*c.image != '\0')
        setImage(c.image);
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    const int requestNr = capture();
    ASSERT_GE(requestNr, 0);
    ImageBuffer* pImage = nullptr;
    ASSERT_EQ(DMR_GetImageRequestBuffer(hDrv, requestNr, &pImage), 0) << lastErrorText();

    // The lower bound of 1 keeps the size of the rectangle above 0 should a format report no bytes
    // per pixel.
    const size_t bytesPerSample =
        pImage->pixelFormat == ibpfRGB888Planar ? 1 : static_cast<size_t>(std::max(pImage->iBytesPerPixel, 1));
    // A negative side would turn into a huge number when cast to size_t, so such rectangles count
    // as needing 0 bytes and get their buffer from bufferDelta alone.
    const size_t needed =
        c.width > 0 && c.height > 0 ? bytesPerSample * static_cast<size_t>(c.width) * static_cast<size_t>(c.height) : 0;
    // The sum is formed in signed arithmetic because bufferDelta can be negative: 64 * 32 = 2048
    // with a delta of -1 gives 2047.
    const size_t bufSize = static_cast<size_t>(static_cast<int64_t>(needed) + c.bufferDelta);
    // The 16 extra bytes are not announced to the call. They keep copy[needed] inside the vector
    // when the buffer fits exactly and show by their fill value whether something was written
    // there.
    std::vector<uint8_t> copy(bufSize + 16, 0xCD);
    const int result =
        DMR_GetImageRequestBufferImageData(hDrv, requestNr, c.x, c.y, c.width, c.height, copy.data(), bufSize);
    EXPECT_EQ(result, c.expected) << lastErrorText();
    if (c.expected == 0) {
        const std::vector<uint8_t> expected = expectedRows(*pImage, c);
        // std::equal below takes its length from the expected rows, so a wrong length has to be
        // caught first.
        ASSERT_EQ(expected.size(), needed);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), copy.begin()));
        EXPECT_EQ(copy[needed], 0xCD) << "nothing is written behind the rows";
    } else {
        EXPECT_NE(lastErrorText().find(c.text), std::string::npos) << lastErrorText();
        // A refused read leaves the start of the caller's buffer as it was.
        EXPECT_EQ(copy[0], 0xCD);
    }
    EXPECT_EQ(DMR_ReleaseImageRequestBufferDesc(&pImage), 0);
}

const RectangleCase kRectangles[] = {
    {"Mono8FullFrame", "", 0, 0, 640, 480, 0, 0, ""},
    {"Mono8CentredQuarter", "", 160, 120, 320, 240, 0, 0, ""},
    {"Mono8LastPixel", "", 639, 479, 1, 1, 0, 0, ""},
    {"Mono8BufferOneShort", "", 10, 10, 64, 32, -1, DMR_INPUT_BUFFER_TOO_SMALL,
     "'bufSize' is too small. Need at least 2048 bytes, got 2047"},
    {"Mono8BeyondTheRight", "", 600, 0, 41, 1, 0, DMR_INVALID_PARAMETER, "At least one input parameter is invalid"},
    {"Mono8BeyondTheBottom", "", 0, 470, 1, 11, 0, DMR_INVALID_PARAMETER, "At least one input parameter is invalid"},
    {"NegativeX", "", -1, 0, 2, 2, 0, DMR_INVALID_PARAMETER, "At least one input parameter is invalid"},
    {"NegativeY", "", 0, -1, 2, 2, 0, DMR_INVALID_PARAMETER, "At least one input parameter is invalid"},
    {"NegativeWidth", "", 4, 0, -2, 2, 2, DMR_INVALID_PARAMETER, "At least one input parameter is invalid"},
    {"NegativeHeight", "", 0, 4, 2, -2, 2, DMR_INVALID_PARAMETER, "At least one input parameter is invalid"},
    {"PaddedMono8GivesThePicturesRows", "1,64,32,16", 3, 2, 60, 30, 0, 0, ""},
    {"PaddedRGB888PackedGivesThePicturesRows", "9,30,20,5", 1, 1, 28, 18, 0, 0, ""},
    {"RGB888PackedThreeBytesPerPixel", "9,64,32", 8, 4, 16, 8, 0, 0, ""},
    {"RGB888PlanarTakesTheStackedPlanes", "30,100,50", 0, 100, 100, 50, 0, 0, ""},
    {"RGB888PlanarAcrossPlanes", "30,100,50", 10, 40, 20, 20, 0, 0, ""},
    {"RGB888PlanarBelowTheLastPlane", "30,100,50", 0, 149, 1, 2, 0, DMR_INVALID_PARAMETER,
     "At least one input parameter is invalid"},
    {"PaddedRGB888PlanarKeepsEachPlanesPitch", "30,40,10,8", 2, 5, 30, 20, 0, 0, ""},
    {"RowBeyondTheDriversSizeIsRefused", "1,64,32,0,1", 0, 31, 64, 1, 0, DMR_INVALID_PARAMETER,
     "line 31 of the rectangle lies outside the image's 2047 bytes"},
    {"RowsWithinTheDriversSizeAreCopied", "1,64,32,0,1", 0, 0, 64, 31, 0, 0, ""},
    {"Mono12PackedV1IsRefused", "28,64,32", 0, 0, 2, 2, 0, DMR_INVALID_PARAMETER, "ibpfMono12Packed_V1"},
    {"Mono12PackedV2IsRefused", "18,64,32", 0, 0, 2, 2, 0, DMR_INVALID_PARAMETER, "ibpfMono12Packed_V2"},
    {"YUV411IsRefused", "29,64,32", 0, 0, 4, 2, 0, DMR_INVALID_PARAMETER, "ibpfYUV411_UYYVYY_Packed"},
    {"YUV422PlanarIsRefused", "12,64,32", 0, 0, 4, 2, 0, DMR_INVALID_PARAMETER, "ibpfYUV422Planar"},
};

INSTANTIATE_TEST_SUITE_P(Rectangles, RequestImageData, ::testing::ValuesIn(kRectangles),
                         [](const ::testing::TestParamInfo<RectangleCase>& info) {
                             return std::string(info.param.name);
                         });

using RequestImageWrite = TestDriverPluginTest;

TEST_F(RequestImageWrite, WrittenRowsReadBackAndLeaveThePaddingAlone)
{
    setImage("1,64,32,16");
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    const int requestNr = capture();
    ASSERT_GE(requestNr, 0);
    // The values run from 200 to 249, while the ramp holds 66 to 94 in this rectangle, so a write
    // that did nothing would show. The period of 50 does not divide by the width of 20, so
    // neighbouring rows differ and a mix-up of rows shows too.
    std::vector<uint8_t> rows(20 * 10);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<uint8_t>(200 + i % 50);
    // The rectangle ends exactly at the picture's corner: 44 + 20 = 64 columns and 22 + 10 = 32
    // lines. Its rows therefore touch the padding that is checked below.
    ASSERT_EQ(DMR_SetImageRequestBufferImageData(hDrv, requestNr, 44, 22, 20, 10, rows.data()), 0) << lastErrorText();
    std::vector<uint8_t> back(rows.size());
    ASSERT_EQ(DMR_GetImageRequestBufferImageData(hDrv, requestNr, 44, 22, 20, 10, back.data(), back.size()), 0);
    EXPECT_EQ(back, rows);

    ImageBuffer* pImage = nullptr;
    ASSERT_EQ(DMR_GetImageRequestBuffer(hDrv, requestNr, &pImage), 0);
    const auto* pPixels = static_cast<const uint8_t*>(pImage->vpData);
    const int pitch = pImage->pChannels[0].iLinePitch;
    // 64 pixels of one byte and 16 bytes of padding.
    ASSERT_EQ(pitch, 80);
    for (int line = 0; line < 32; ++line)
        for (int padding = 64; padding < pitch; ++padding)
            ASSERT_EQ(pPixels[line * pitch + padding], 0xEE) << line << " " << padding;
    EXPECT_EQ(pPixels[21 * pitch + 44], static_cast<uint8_t>(44 + 21)) << "the line above is untouched";
    // One column and one line too far: 44 + 21 = 65 and 23 + 10 = 33. The source holds only 200
    // bytes where 210 would be needed, so the refusal must come before it is read.
    EXPECT_EQ(DMR_SetImageRequestBufferImageData(hDrv, requestNr, 44, 23, 21, 10, rows.data()), DMR_INVALID_PARAMETER);
    EXPECT_EQ(DMR_ReleaseImageRequestBufferDesc(&pImage), 0);
}

TEST_F(RequestImageWrite, WriteBeyondTheDriversSizeChangesNothing)
{
    setImage("1,64,32,0,1");
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    const int requestNr = capture();
    ASSERT_GE(requestNr, 0);
    const std::vector<uint8_t> rows(64 * 2, 0x11);
    EXPECT_EQ(DMR_SetImageRequestBufferImageData(hDrv, requestNr, 0, 30, 64, 2, rows.data()), DMR_INVALID_PARAMETER);
    std::vector<uint8_t> back(64);
    ASSERT_EQ(DMR_GetImageRequestBufferImageData(hDrv, requestNr, 0, 30, 64, 1, back.data(), back.size()), 0);
    EXPECT_EQ(back[0], 30) << "the rows are checked before the first one is written";
}

} // namespace
} // namespace quandortest

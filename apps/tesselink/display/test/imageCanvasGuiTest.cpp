// The image canvas in a frame of its own: taking images (conversion, the paint protocol, refusals), the shift value,
// zoom and scroll bars, saving and the clipboard, and requests of the simulated camera shown as the user sees them.
#include "ImageCanvasGuiTestSupport.h"
#include "displayConversion.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/image.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace imageCanvasGuiTest {
namespace {

using namespace canvastest;

// An image that was converted but not yet painted blocks the next one: SetImage still succeeds,
// but the new image only raises the skipped count. Painting opens the canvas again.
TEST_F(ImageCanvasTest, ConvertsOnceUntilTheImageIsPainted)
{
    ImageCanvas& canvas = *showFrame()->canvas();
    const ImageCanvasTestAccess access(canvas);
    va::ImageBufferDesc image = filledMono8(8, 4, 10);
    ASSERT_TRUE(canvas.SetImage(image, 0, true));
    // Overwrites all 8 * 4 pixels in the caller's buffer. The canvas must go on showing 10, since
    // it displays its converted copy and not this memory.
    std::memset(image.getBuffer()->vpData, 20, 32);
    // Not painted yet: the second image only counts.
    EXPECT_TRUE(canvas.SetImage(image, 0, true));
    EXPECT_EQ(access.conversionCount(), 1u);
    EXPECT_EQ(access.skippedPaintEvents(), 1u);
    EXPECT_EQ(shownPixel(canvas, 3, 2), wxColour(10, 10, 10));

    // Without this wait the next SetImage would be skipped like the one before.
    ASSERT_TRUE(waitForPaint(canvas));
    EXPECT_TRUE(canvas.SetImage(image, 0, true));
    EXPECT_EQ(access.conversionCount(), 2u);
    EXPECT_EQ(shownPixel(canvas, 3, 2), wxColour(20, 20, 20));
    // Still 1, because the image given after the paint was converted and not skipped.
    EXPECT_EQ(access.skippedPaintEvents(), 1u);
    int depth = 0;
    wxImage shown;
    // 0 means an image was delivered and 1 that there is none. The depth is 24 although the source
    // is 8-bit mono.
    ASSERT_EQ(canvas.GetCurrentImage(shown, &depth), 0);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(shown.GetSize(), wxSize(8, 4));
}

// With false as third argument the canvas records the buffer and its part index but converts
// nothing, so there is still no image to read back.
TEST_F(ImageCanvasTest, WithoutConversionOnlyTakesTheImage)
{
    ImageCanvas& canvas = *showFrame()->canvas();
    const ImageCanvasTestAccess access(canvas);
    const va::ImageBufferDesc image = filledMono8(8, 4, 10);
    EXPECT_TRUE(canvas.SetImage(image, 3, false));
    EXPECT_EQ(access.currentBuffer(), image.getBuffer());
    EXPECT_EQ(access.bufferPartIndex(), 3u);
    EXPECT_EQ(access.conversionCount(), 0u);
    wxImage shown;
    EXPECT_EQ(canvas.GetCurrentImage(shown), 1);
}

TEST_F(ImageCanvasTest, InactiveCanvasStoresNothing)
{
    ImageCanvas& canvas = *showFrame(wxSize(400, 300), wxHSCROLL | wxVSCROLL, false)->canvas();
    const ImageCanvasTestAccess access(canvas);
    // True here does not mean that anything was taken; an inactive canvas ignores the image
    // without calling it refused.
    EXPECT_TRUE(canvas.SetImage(filledMono8(8, 4, 10), 2, true));
    EXPECT_EQ(access.currentBuffer(), nullptr);
    EXPECT_EQ(access.bufferPartIndex(), 0u);
    EXPECT_EQ(access.conversionCount(), 0u);
    wxImage shown;
    EXPECT_EQ(canvas.GetCurrentImage(shown), 1);
}

TEST_F(ImageCanvasTest, EmptyDescriptorChangesNothingAndABufferWithoutPixelsClears)
{
    ImageCanvas& canvas = *showFrame()->canvas();
    const ImageCanvasTestAccess access(canvas);
    const va::ImageBufferDesc image = filledMono8(8, 4, 10);
    ASSERT_TRUE(canvas.SetImage(image, 0, true));
    ASSERT_TRUE(waitForPaint(canvas));

    // Neither the buffer nor the part index 1 is taken from a descriptor that holds nothing.
    EXPECT_TRUE(canvas.SetImage(va::ImageBufferDesc(), 1, true));
    EXPECT_EQ(access.currentBuffer(), image.getBuffer());
    EXPECT_EQ(shownPixel(canvas, 0, 0), wxColour(10, 10, 10));

    // A request's descriptor before its first image: no pixel data.
    const va::ImageBufferDesc noPixels(1);
    EXPECT_TRUE(canvas.SetImage(noPixels, 0, true));
    wxImage shown;
    EXPECT_EQ(canvas.GetCurrentImage(shown), 1);

    // The descriptor without pixels has cleared the canvas, so an image has to be shown again
    // before the next case can prove that it clears.
    ASSERT_TRUE(canvas.SetImage(image, 0, true));
    ASSERT_TRUE(waitForPaint(canvas));
    // The buffer has bytes but no rows. That also counts as an image without pixels, which clears
    // the canvas, and not as a refusal.
    TestImage zeroHeight(ibpfMono8, 8, 0, {1, 2, 3}, 8);
    EXPECT_TRUE(canvas.SetImage(describe(zeroHeight), 0, true));
    EXPECT_EQ(canvas.GetCurrentImage(shown), 1);
}

struct RefusalCase
{
    const char* name;
    int format;
    int width;
    int height;
    // Bytes really allocated, independent of what pitch and height claim.
    int byteCount;
    int linePitch;
    std::vector<TestPlane> planes;
};

// Parameters are mixed into the existing canvas fixture, which is a test class already;
// TestWithParam would bring in a second test base.
class ImageCanvasRefusal : public ImageCanvasTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// A refused image, also of another size, leaves the shown image, its format and the zoom limit as they were.
TEST_P(ImageCanvasRefusal, KeepsTheShownImage)
{
    ImageCanvas& canvas = *showFrame()->canvas();
    const ImageCanvasTestAccess access(canvas);
    ASSERT_TRUE(canvas.SetImage(filledMono8(8, 4, 77), 0, true));
    ASSERT_TRUE(waitForPaint(canvas));
    const RefusalCase& c = GetParam();
    // Filled with 200 against the shown 77, so that even a partly converted image would be visible
    // in the pixel check.
    TestImage refused(c.format, c.width, c.height, std::vector<unsigned char>(static_cast<size_t>(c.byteCount), 200),
                      c.linePitch, c.planes);
    EXPECT_FALSE(canvas.SetImage(describe(refused), 0, true));
    wxImage shown;
    ASSERT_EQ(canvas.GetCurrentImage(shown), 0);
    EXPECT_EQ(shown.GetSize(), wxSize(8, 4));
    EXPECT_EQ(shownPixel(canvas, 7, 3), wxColour(77, 77, 77));
    EXPECT_EQ(access.displayedPixelFormat(), ibpfMono8);
    // The limit belonging to the 8 x 4 image; the refused sizes, such as 64 x 64, must not have
    // raised it.
    EXPECT_DOUBLE_EQ(access.maxZoomFactor(), 8.0);
    // A refusal must not leave a paint pending, or the next good image would be skipped.
    EXPECT_FALSE(access.isDisplayInProgress());
}

// Each case fails for one reason. The first three have enough bytes, so their format decides. 64 *
// 64 needs 4096 bytes and gets 4095; a 64-pixel RGB row needs 192 bytes against a pitch of 64; the
// last planar case has room for three planes of 256 bytes but describes only two.
INSTANTIATE_TEST_SUITE_P(
    Images, ImageCanvasRefusal,
    ::testing::Values(RefusalCase{"Raw", ibpfRaw, 64, 64, 4096, 64, {}},
                      RefusalCase{"YUV444Planar", ibpfYUV444Planar, 16, 16, 768, 16, {{256, 16}, {512, 16}}},
                      RefusalCase{"UnassignedValue19", 19, 16, 16, 256, 16, {}},
                      // Pitch and height claim more than the buffer holds.
                      RefusalCase{"BufferShorterThanItsPitchClaims", ibpfMono8, 64, 64, 4095, 64, {}},
                      RefusalCase{"PitchBelowTheRow", ibpfRGB888Packed, 64, 2, 4096, 64, {}},
                      RefusalCase{"PlanarWithoutThirdChannel", ibpfRGB888Planar, 16, 16, 768, 16, {{256, 16}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageCanvasTest, ShiftStepsConvertOnceEachWithinZeroToEight)
{
    ImageCanvas& canvas = *showFrame()->canvas();
    const ImageCanvasTestAccess access(canvas);
    // Pixel x holds the 12-bit value 16 x + 5 (low byte first).
    const va::ImageBufferDesc image = ownedImage(ibpfMono12, 256, 4, [](int x, int, int i) {
        const int value = (16 * x + 5) & 0xFFF;
        return static_cast<unsigned char>(i == 0 ? value & 0xFF : value >> 8);
    });
    ASSERT_TRUE(canvas.SetImage(image, 0, true));
    // Without a user shift, 12-bit samples move down by 12 - 8 = 4 bits: 1605 >> 4 = 100.
    EXPECT_EQ(canvas.GetAppliedShiftValue(), 4);
    EXPECT_EQ(shownPixel(canvas, 100, 1), wxColour(100, 100, 100));
    // No paint in between: every step shows, none counts as a skipped paint.
    for (int step = 1; step <= 9; ++step)
        canvas.IncreaseShiftValue();
    EXPECT_EQ(canvas.GetShiftValue(), 8);
    // The user's shift is taken off the 4 bits and stops at 0, so shift values 4 to 8 all apply no
    // shift.
    EXPECT_EQ(canvas.GetAppliedShiftValue(), 0);
    // One conversion for the image and one for each of the eight steps that changed the value; the
    // ninth step hit the limit.
    EXPECT_EQ(access.conversionCount(), 9u);
    EXPECT_EQ(access.skippedPaintEvents(), 0u);
    // Pixel 10 holds 165 and passes unshifted, while 1605 at pixel 100 exceeds 8 bits and
    // saturates at 255 instead of wrapping.
    EXPECT_EQ(shownPixel(canvas, 10, 1), wxColour(165, 165, 165));
    EXPECT_EQ(shownPixel(canvas, 100, 1), wxColour(255, 255, 255));

    for (int step = 1; step <= 6; ++step)
        canvas.DecreaseShiftValue();
    EXPECT_EQ(canvas.GetShiftValue(), 2);
    // 4 - 2 = 2, so pixel 10 becomes 165 >> 2 = 41, and pixel 100, with 1605 >> 2 = 401, still
    // saturates.
    EXPECT_EQ(canvas.GetAppliedShiftValue(), 2);
    EXPECT_EQ(shownPixel(canvas, 100, 1), wxColour(255, 255, 255));
    EXPECT_EQ(shownPixel(canvas, 10, 1), wxColour(41, 41, 41));
    for (int step = 1; step <= 3; ++step)
        canvas.DecreaseShiftValue();
    EXPECT_EQ(canvas.GetShiftValue(), 0);
    // Six steps down to 2 and two more to 0 convert; the last one has no effect.
    EXPECT_EQ(access.conversionCount(), 9u + 8u);
    // Setting the value it already has converts nothing.
    canvas.SetShiftValue(0);
    EXPECT_EQ(access.conversionCount(), 17u);
}

// The owner releases the image it gave while the canvas is inactive; the canvas converts it again afterwards. Under
// AddressSanitizer a canvas that kept a bare pointer reads freed memory here.
TEST_F(ImageCanvasTest, KeepsTheImageItConvertsAgainAlive)
{
    ImageCanvas& canvas = *showFrame()->canvas();
    const ImageCanvasTestAccess access(canvas);
    {
        // Declared in an inner scope, so the test's own hold on the image ends before the shift
        // changes. Every pixel is 0x3400, low byte first.
        const va::ImageBufferDesc image = ownedImage(
            ibpfMono16, 64, 8, [](int, int, int i) { return static_cast<unsigned char>(i == 0 ? 0x00 : 0x34); });
        ASSERT_TRUE(canvas.SetImage(image, 0, true));
        ASSERT_TRUE(waitForPaint(canvas));
        canvas.SetActive(false);
        // Ignored while inactive, so it must not replace the image that is converted again below.
        EXPECT_TRUE(canvas.SetImage(filledMono8(4, 4, 1), 0, true));
    }
    canvas.SetActive(true);
    canvas.IncreaseShiftValue();
    EXPECT_EQ(access.conversionCount(), 2u);
    EXPECT_EQ(canvas.GetAppliedShiftValue(), 7);
    // One shift step takes 16-bit data from 8 bits down to 7, and 0x3400 >> 7 = 0x68. A value from
    // the ignored 4 x 4 image could not give this.
    EXPECT_EQ(shownPixel(canvas, 5, 5), wxColour(0x68, 0x68, 0x68));
}

// In these images the limit is the largest power of two that does not exceed the width: 16 for 16,
// 512 for 640 and 2 for 3.
TEST_F(ImageCanvasTest, ZoomLimitFollowsTheImageSize)
{
    ImageCanvas& canvas = *showFrame()->canvas();
    const ImageCanvasTestAccess access(canvas);
    ASSERT_TRUE(canvas.SetImage(filledMono8(16, 8, 1), 0, true));
    EXPECT_DOUBLE_EQ(access.maxZoomFactor(), 16.0);
    // More steps than the limit allows; once the factor has reached it, further steps change
    // nothing.
    for (int step = 0; step < 20; ++step)
        canvas.UpdateZoomFactor(zimMultiply, kZoomStepFactor);
    // 1.25^13 = 18.19 is the first step at or above 16.
    EXPECT_NEAR(access.zoomFactor(), 18.19, 0.01);
    ASSERT_TRUE(waitForPaint(canvas));
    // A larger image keeps the zoom; a smaller limit cuts it.
    ASSERT_TRUE(canvas.SetImage(filledMono8(640, 480, 1), 0, true));
    EXPECT_DOUBLE_EQ(access.maxZoomFactor(), 512.0);
    EXPECT_NEAR(access.zoomFactor(), 18.19, 0.01);
    ASSERT_TRUE(waitForPaint(canvas));
    ASSERT_TRUE(canvas.SetImage(filledMono8(3, 3, 1), 0, true));
    EXPECT_DOUBLE_EQ(access.maxZoomFactor(), 2.0);
    EXPECT_DOUBLE_EQ(access.zoomFactor(), 2.0);
    // A reset returns to 1 and ignores the operand, here 0.
    canvas.UpdateZoomFactor(zimReset, 0.0);
    EXPECT_DOUBLE_EQ(access.zoomFactor(), 1.0);
    for (int step = 0; step < 20; ++step)
        canvas.UpdateZoomFactor(zimDivide, kZoomStepFactor);
    EXPECT_LE(access.zoomFactor(), kMinZoomFactor);
    // The last step down may pass the minimum, but by less than one factor of 1.25. Together with
    // the check above this shows that stepping stopped at the first value at or below it.
    EXPECT_GT(access.zoomFactor(), kMinZoomFactor / kZoomStepFactor);
}

TEST_F(ImageCanvasTest, ZoomStepLeavesFitToWindowAndShowsAtOnce)
{
    ImageCanvas& canvas = *showFrame()->canvas();
    const ImageCanvasTestAccess access(canvas);
    ASSERT_TRUE(canvas.SetImage(filledMono8(640, 480, 1), 0, true));
    ASSERT_TRUE(waitForPaint(canvas));
    // The image has to exceed the window first, otherwise the missing scroll bars below would
    // prove nothing.
    ASSERT_TRUE(isScrollable(canvas, wxHORIZONTAL));
    canvas.SetScaling(true);
    EXPECT_TRUE(access.isFitToWindow());
    EXPECT_FALSE(isScrollable(canvas, wxHORIZONTAL));
    EXPECT_FALSE(isScrollable(canvas, wxVERTICAL));
    canvas.UpdateZoomFactor(zimMultiply, kZoomStepFactor);
    EXPECT_FALSE(access.isFitToWindow());
    // The step starts from the zoom factor 1, not from the scale that fitted the image to the
    // window.
    EXPECT_DOUBLE_EQ(access.zoomFactor(), 1.25);
    // The zoomed image can be scrolled now, not only after the next image.
    EXPECT_TRUE(isScrollable(canvas, wxHORIZONTAL));
    EXPECT_TRUE(isScrollable(canvas, wxVERTICAL));
    // 640 * 1.25 by 480 * 1.25.
    EXPECT_EQ(canvas.GetVirtualSize(), wxSize(800, 600));
}

TEST_F(ImageCanvasTest, ScrollBarsOnlyWhileTheScaledImageExceedsTheWindow)
{
    // A style of 0 names no scroll bar, and the canvas then enables both. A style that names one
    // is left as it is.
    ImageCanvas& canvas = *showFrame(wxSize(400, 300), 0)->canvas();
    EXPECT_TRUE(canvas.HasFlag(wxHSCROLL));
    EXPECT_TRUE(canvas.HasFlag(wxVSCROLL));
    EXPECT_FALSE(isScrollable(canvas, wxHORIZONTAL));
    ASSERT_TRUE(canvas.SetImage(filledMono8(640, 100, 1), 0, true));
    EXPECT_TRUE(isScrollable(canvas, wxHORIZONTAL));
    // The image is only 100 high, so the virtual height is that of the window and there is nothing
    // to scroll vertically.
    EXPECT_EQ(canvas.GetVirtualSize().y, canvas.GetClientSize().y);
    ASSERT_TRUE(waitForPaint(canvas));
    ASSERT_TRUE(canvas.SetImage(filledMono8(640, 480, 1), 0, true));
    EXPECT_TRUE(isScrollable(canvas, wxHORIZONTAL));
    EXPECT_TRUE(isScrollable(canvas, wxVERTICAL));
    // Halved to 320 x 240, the image fits in both directions, and the bars go without a new image
    // being set.
    canvas.UpdateZoomFactor(zimDivide, 2.0);
    EXPECT_FALSE(isScrollable(canvas, wxHORIZONTAL));
    EXPECT_FALSE(isScrollable(canvas, wxVERTICAL));
}

TEST_F(ImageCanvasTest, StyleWithOnlyTheVerticalBarKeepsIt)
{
    ImageCanvas& canvas = *showFrame(wxSize(400, 300), wxVSCROLL)->canvas();
    EXPECT_TRUE(canvas.HasFlag(wxVSCROLL));
    EXPECT_FALSE(canvas.HasFlag(wxHSCROLL));
}

// Bits per pixel of a BMP file: the 16-bit field at offset 28.
int bmpBitsPerPixel(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // Thirty bytes are just enough to include the field's two bytes at 28 and 29.
    char header[30] = {};
    file.read(header, sizeof(header));
    // A missing or shorter file ends here, and -1 cannot be mistaken for a bit depth.
    if (!file)
        return -1;
    // Low byte first. The casts keep a byte of 128 or more from being sign-extended.
    return static_cast<unsigned char>(header[28]) | (static_cast<unsigned char>(header[29]) << 8);
}

TEST_F(ImageCanvasTest, SavesTheShownImage)
{
    // PNG needs a registered handler, and the check avoids a second one when another test has
    // added it. wxImage takes ownership of the handler; BMP support is built in.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler());
    ImageCanvas& canvas = *showFrame()->canvas();
    const std::string png = homeFolder() + "/shown.png";
    const std::string bmp = homeFolder() + "/shown.bmp";
    // The result 1 means there is nothing to save, and no empty file may be left behind.
    EXPECT_EQ(canvas.SaveCurrentImage(png, "png"), 1);
    EXPECT_FALSE(std::filesystem::exists(png));

    // Byte 0 is the column, byte 1 the row and byte 2 a constant 200, so swapped channels or axes
    // would show.
    const va::ImageBufferDesc image = ownedImage(ibpfRGB888Packed, 20, 10, [](int x, int y, int i) {
        return static_cast<unsigned char>(i == 0 ? x : i == 1 ? y : 200);
    });
    ASSERT_TRUE(canvas.SetImage(image, 0, true));
    ASSERT_EQ(canvas.SaveCurrentImage(png, "png"), 0);
    wxImage shown;
    ASSERT_EQ(canvas.GetCurrentImage(shown), 0);
    wxImage read;
    ASSERT_TRUE(read.LoadFile(png, wxBITMAP_TYPE_PNG));
    ASSERT_EQ(read.GetSize(), shown.GetSize());
    // PNG is lossless, so all 600 bytes must match the shown image.
    EXPECT_EQ(std::memcmp(read.GetData(), shown.GetData(), 3 * 20 * 10), 0);
    // Byte 2 in memory is red, so pixel (7, 3) reads back as 200, 3, 7.
    EXPECT_EQ(wxColour(read.GetRed(7, 3), read.GetGreen(7, 3), read.GetBlue(7, 3)), wxColour(200, 3, 7));
    ASSERT_EQ(canvas.SaveCurrentImage(bmp, "bmp"), 0);
    EXPECT_EQ(bmpBitsPerPixel(bmp), 24);
    // The result 2 stands for a save that failed, for an unsupported type as for a folder that
    // does not exist.
    EXPECT_EQ(canvas.SaveCurrentImage(homeFolder() + "/shown.gif", "gif"), 2);
    EXPECT_EQ(canvas.SaveCurrentImage(homeFolder() + "/no/such/folder/shown.png", "png"), 2);

    // The colour image was saved without being painted. It has to be painted now, or the mono
    // image would be skipped and the colour image saved again.
    ASSERT_TRUE(waitForPaint(canvas));
    ASSERT_TRUE(canvas.SetImage(filledMono8(20, 10, 99), 0, true));
    ASSERT_EQ(canvas.SaveCurrentImage(bmp, "bmp"), 0);
    // A mono image is written with 8 bits per pixel, although the canvas shows it with 24.
    EXPECT_EQ(bmpBitsPerPixel(bmp), 8);
    ASSERT_TRUE(read.LoadFile(bmp, wxBITMAP_TYPE_BMP));
    EXPECT_EQ(wxColour(read.GetRed(19, 9), read.GetGreen(19, 9), read.GetBlue(19, 9)), wxColour(99, 99, 99));
}

TEST_F(ImageCanvasTest, CopiesTheShownImageToTheClipboard)
{
    ImageCanvas& canvas = *showFrame()->canvas();
    ASSERT_TRUE(canvas.SetImage(filledMono8(37, 21, 140), 0, true));
    canvas.CopyCurrentImageToClipboard();
    // Opens the clipboard and closes it when the test ends. It must come after the copy, which
    // needs the clipboard for itself.
    const wxClipboardLocker clipboard;
    // The locker offers only operator!, hence the double negation.
    ASSERT_FALSE(!clipboard);
    ASSERT_TRUE(wxTheClipboard->IsSupported(wxDF_BITMAP));
    wxBitmapDataObject data;
    ASSERT_TRUE(wxTheClipboard->GetData(data));
    const wxBitmap copied = data.GetBitmap();
    EXPECT_EQ(copied.GetSize(), wxSize(37, 21));
    const wxImage image = copied.ConvertToImage();
    // The last pixel of the last row, which a copy of the wrong size or pitch would miss.
    EXPECT_EQ(wxColour(image.GetRed(36, 20), image.GetGreen(36, 20), image.GetBlue(36, 20)), wxColour(140, 140, 140));
}

// The request's own bytes at (x, y) as the conversion table reads them.
wxColour expectedColour(const ImageBuffer& buffer, int x, int y)
{
    // Rows are found through the pitch, since they may be padded beyond the width.
    const auto* const pRow = static_cast<const unsigned char*>(buffer.vpData) + y * buffer.pChannels[0].iLinePitch;
    switch (buffer.pixelFormat) {
    case ibpfMono8:
        return wxColour(pRow[x], pRow[x], pRow[x]);
    case ibpfRGB888Packed:
        // The first byte in memory is blue and wxColour takes red first, so the three bytes are
        // read backwards.
        return wxColour(pRow[3 * x + 2], pRow[3 * x + 1], pRow[3 * x]);
    default:
        // This records a failure without leaving the function, so a colour still has to be
        // returned.
        ADD_FAILURE() << "format " << buffer.pixelFormat;
        return *wxBLACK;
    }
}

TEST_F(ImageCanvasCameraTest, ShowsTheRequestsOwnPixels)
{
    ImageCanvas& canvas = *showFrame()->canvas();
    struct Mode
    {
        const char* testMode;
        const char* pixelFormat;
        TImageBufferPixelFormat format;
    };
    for (const Mode mode : {Mode{"HorizontalMonoRamp", "Mono8", ibpfMono8},
                            Mode{"MovingRGB888PackedImage", "RGB888Packed", ibpfRGB888Packed}}) {
        // Names the mode in any failure, since both passes run the same assertions.
        SCOPED_TRACE(mode.testMode);
        configure(mode.testMode, mode.pixelFormat);
        const va::ImageBufferDesc& image = capture();
        const ImageBuffer& buffer = *image.getBuffer();
        ASSERT_EQ(buffer.pixelFormat, mode.format);
        // In the second pass the image of the first may still be unpainted, and the new one would
        // then be skipped.
        ASSERT_TRUE(waitForPaint(canvas));
        ASSERT_TRUE(canvas.SetImage(image, 0, true));
        wxImage shown;
        ASSERT_EQ(canvas.GetCurrentImage(shown), 0);
        ASSERT_EQ(shown.GetSize(), wxSize(buffer.iWidth, buffer.iHeight));
        int distinct = 0;
        wxColour previous;
        // A coarse grid keeps the comparison quick. The odd steps vary the column and row parity
        // of the samples.
        for (int y = 0; y < buffer.iHeight; y += 37)
            for (int x = 0; x < buffer.iWidth; x += 29) {
                const wxColour expected = expectedColour(buffer, x, y);
                ASSERT_EQ(wxColour(shown.GetRed(x, y), shown.GetGreen(x, y), shown.GetBlue(x, y)), expected)
                    << "(" << x << ", " << y << ")";
                // Counts changes from one sample to the next, not different colours. The final
                // check needs more than ten, because a flat image would match even if pixels were
                // read from the wrong place.
                distinct += expected != previous;
                previous = expected;
            }
        // A pattern, not a flat image.
        EXPECT_GT(distinct, 10);
    }
}

} // namespace
} // namespace imageCanvasGuiTest

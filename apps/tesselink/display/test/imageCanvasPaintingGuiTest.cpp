// What an image canvas paints, as a screenshot shows it: placement with the hatched background, the mapping to image
// pixels, AOIs, the custom overlay, the messages and the drawing instructions of request information lines.
#include "ImageCanvasGuiTestSupport.h"
#include "PixelProbes.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <climits>
#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace imageCanvasPaintingGuiTest {
namespace {

using namespace canvastest;

// The hatch lines of the background brush.
const wxColour kHatch(128, 128, 128);

// An RGB888Packed image of one colour.
va::ImageBufferDesc filledRgb(int width, int height, const wxColour& colour)
{
    // The third argument is the byte's index within the pixel, and RGB888Packed keeps blue in byte
    // 0, green in byte 1 and red in byte 2. Swapping the order would make the colour comparisons
    // of the screenshots fail.
    return ownedImage(ibpfRGB888Packed, width, height, [colour](int, int, int i) {
        return i == 0 ? colour.Blue() : i == 1 ? colour.Green() : colour.Red();
    });
}

// The smallest rectangle around every pixel of the colour; empty without one.
wxRect boundsOf(const wxImage& image, const wxColour& colour)
{
    // These start values lie outside any image, so the first matching pixel replaces all four; a
    // right edge still at -1 means that nothing matched.
    int left = INT_MAX;
    int top = INT_MAX;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                image.GetBlue(x, y) == colour.Blue()) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    // The constructor from two points counts both corners in: a single match at (5, 7) gives a 1 x
    // 1 rectangle, not an empty one. Callers test IsEmpty() before they use the edges.
    return right < 0 ? wxRect() : wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

// Sets a canvas up per test, paints it synchronously and compares the screenshot's pixels with
// positions worked out from window size, image size and scale.
class ImageCanvasPaintingTest : public ImageCanvasTest
{
protected:
    // Paints the canvas now and takes its client area.
    static wxImage paintedScreenshot(ImageCanvas& canvas, const std::string& name)
    {
        // Refresh() just marks the window as dirty; Update() then has it repainted at once instead
        // of at some later turn of the event loop.
        canvas.Refresh();
        canvas.Update();
        // An EXPECT, because the ASSERT macros need a function returning void. After a timeout the
        // screenshot is still taken, which helps to see what went wrong.
        EXPECT_TRUE(waitForPaint(canvas));
        pumpPending();
        return takeScreenshot(&canvas, name);
    }
};

TEST_F(ImageCanvasPaintingTest, CentresASmallImageBetweenHatchedBars)
{
    ImageCanvas& canvas = *showFrame(wxSize(400, 300))->canvas();
    const ImageCanvasTestAccess access(canvas);
    const wxColour colour(10, 200, 30);
    // At zoom 2 the 100 x 50 image covers 200 x 100 pixels of the 400 x 300 window, which leaves
    // 100 pixels free on each side.
    ASSERT_TRUE(canvas.SetImage(filledRgb(100, 50, colour), 0, true));
    canvas.UpdateZoomFactor(zimMultiply, 2.0);
    const wxImage shot = paintedScreenshot(canvas, "zoom2");
    ASSERT_EQ(shot.GetSize(), wxSize(400, 300));
    EXPECT_TRUE(isFilledWith(shot, wxRect(100, 100, 200, 100), colour));
    // Left and right bars take the full height, top and bottom ones just the image's width, so the
    // four cover the rest of the window without overlapping.
    for (const wxRect bar :
         {wxRect(0, 0, 100, 300), wxRect(300, 0, 100, 300), wxRect(100, 0, 200, 100), wxRect(100, 200, 200, 100)}) {
        EXPECT_EQ(countPixels(shot, bar, colour), 0) << bar.x << ", " << bar.y;
        // A hatch is sparse, so a fiftieth of the area is enough: more than 600 pixels for a side
        // bar, more than 400 for the top one.
        EXPECT_GT(countPixels(shot, bar, kHatch), bar.width * bar.height / 50) << bar.x << ", " << bar.y;
    }
    // The origin is in image pixels, not window pixels: 100 / 2.0 = 50.
    EXPECT_EQ(access.imageOrigin(), wxPoint(50, 50));
    EXPECT_DOUBLE_EQ(access.scale(), 2.0);
    EXPECT_EQ(canvas.GetScaledMousePos(100, 100), wxPoint(0, 0));
    // The last window pixel of the image: (299 - 100) / 2 = 99.5 and (199 - 100) / 2 = 49.5, both
    // cut down to the last column and row.
    EXPECT_EQ(canvas.GetScaledMousePos(299, 199), wxPoint(99, 49));
}

TEST_F(ImageCanvasPaintingTest, FitsALargeImageIntoTheWindow)
{
    ImageCanvas& canvas = *showFrame(wxSize(500, 500))->canvas();
    const ImageCanvasTestAccess access(canvas);
    ASSERT_TRUE(canvas.SetImage(filledMono8(1000, 500, 90), 0, true));
    canvas.SetScaling(true);
    const wxImage shot = paintedScreenshot(canvas, "fit");
    // The width decides: 500 / 1000 = 0.5 is smaller than 500 / 500. The image becomes 500 x 250
    // with bars of 125 pixels above and below, and 125 / 0.5 gives the origin's y of 250.
    EXPECT_DOUBLE_EQ(access.scale(), 0.5);
    EXPECT_EQ(access.imageOrigin(), wxPoint(0, 250));
    EXPECT_TRUE(isFilledWith(shot, wxRect(0, 125, 500, 250), wxColour(90, 90, 90)));
    EXPECT_GT(countPixels(shot, wxRect(0, 0, 500, 125), kHatch), 0);
    EXPECT_EQ(countPixels(shot, wxRect(0, 0, 500, 125), wxColour(90, 90, 90)), 0);
}

TEST_F(ImageCanvasPaintingTest, WithoutImageOnlyTheHatch)
{
    ImageCanvas& canvas = *showFrame(wxSize(200, 100))->canvas();
    const ImageCanvasTestAccess access(canvas);
    const wxImage shot = paintedScreenshot(canvas, "empty");
    // Without an image, origin and scale hold -1 as a mark for "none", so neither may be used in a
    // calculation then.
    EXPECT_EQ(access.imageOrigin(), wxPoint(-1, -1));
    EXPECT_DOUBLE_EQ(access.scale(), -1.0);
    // Two diagonally opposite quarters show that the hatch spreads over the window in both
    // directions.
    for (const wxRect part : {wxRect(0, 0, 100, 50), wxRect(100, 50, 100, 50)})
        EXPECT_GT(countPixels(shot, part, kHatch), 100);
}

TEST_F(ImageCanvasPaintingTest, InactiveCanvasPaintsNothing)
{
    ImageCanvas& canvas = *showFrame(wxSize(200, 100))->canvas();
    const ImageCanvasTestAccess access(canvas);
    const wxColour colour(10, 200, 30);
    // The image has exactly the window's size, so an active canvas would fill the window with this
    // colour.
    ASSERT_TRUE(canvas.SetImage(filledRgb(200, 100, colour), 0, true));
    canvas.SetActive(false);
    const wxImage shot = paintedScreenshot(canvas, "inactive");
    // No paint may stay pending on an inactive canvas, or callers waiting for its end would hang
    // until their timeout.
    EXPECT_FALSE(access.isDisplayInProgress());
    EXPECT_EQ(countPixels(shot, wxRect(0, 0, 200, 100), colour), 0);
    EXPECT_EQ(countPixels(shot, wxRect(0, 0, 200, 100), kHatch), 0);
}

// Shapes of image points lie on those points also when the image is scrolled.
TEST_F(ImageCanvasPaintingTest, ScrolledImageKeepsItsShapesOnTheirPixels)
{
    ImageCanvas& canvas = *showFrame(wxSize(400, 300))->canvas();
    ASSERT_TRUE(canvas.SetImage(filledMono8(640, 480, 50), 0, true));
    // The probes below show the order of the numbers: a rectangle starts with its top (80) and
    // left (150) edge, a point is given as x, y. The last three numbers are the colour.
    canvas.SetInfoOverlay({"Info: _TLDI_;_RECT_=80,150,120,200,255,0,0;_PT_=160,90,0,0,255"});
    canvas.SetInfoOverlayMode(true);
    ASSERT_TRUE(waitForPaint(canvas));
    // Window position plus (100, 50) is now the image position: the probe at (70, 30) meets the
    // top edge at (170, 80), the one at (50, 50) the left edge at (150, 100).
    canvas.Scroll(100, 50);
    const wxImage shot = paintedScreenshot(canvas, "scrolled");
    EXPECT_TRUE(hasColour(shot, wxPoint(70, 30), *wxRED));
    EXPECT_TRUE(hasColour(shot, wxPoint(50, 50), *wxRED));
    EXPECT_TRUE(hasColour(shot, wxPoint(60, 40), *wxBLUE));
    EXPECT_EQ(canvas.GetScaledMousePos(60, 40), wxPoint(160, 90));
}

TEST_F(ImageCanvasPaintingTest, DrawsAOIsInTheirPenColourHighlightedOnTop)
{
    ImageCanvas& canvas = *showFrame(wxSize(200, 100))->canvas();
    ASSERT_TRUE(canvas.SetImage(filledMono8(200, 100, 60), 0, true));
    AOI labelled;
    labelled.m_rect = wxRect(10, 10, 120, 60);
    labelled.m_pen = wxPen(*wxRED, 1);
    labelled.m_isHighlighted = true;
    labelled.m_label = "Line one\nLine two";
    AOI under;
    under.m_rect = wxRect(10, 10, 160, 80);
    under.m_pen = wxPen(*wxBLUE, 1);
    AOI cut;
    cut.m_rect = wxRect(150, 40, 100, 100);
    cut.m_pen = wxPen(*wxGREEN, 1);
    // The canvas gets the addresses of these locals, and the same address names the AOI again in
    // UnregisterAOI().
    canvas.RegisterAOIs({&labelled, &under, &cut});
    const wxImage shot = paintedScreenshot(canvas, "aois");
    // The shared top edge: the highlighted AOI is drawn last, whatever the addresses' order.
    EXPECT_TRUE(hasColour(shot, wxPoint(30, 10), *wxRED));
    // Here, and at (10, 85), the blue AOI reaches beyond the red one, which ends at column 129 and
    // row 69.
    EXPECT_TRUE(hasColour(shot, wxPoint(150, 10), *wxBLUE));
    EXPECT_TRUE(hasColour(shot, wxPoint(10, 85), *wxBLUE));
    // Cut at the image's last column and row.
    EXPECT_TRUE(hasColour(shot, wxPoint(199, 70), *wxGREEN));
    EXPECT_TRUE(hasColour(shot, wxPoint(175, 99), *wxGREEN));
    // Two lines of red text, their block centred in the rectangle.
    const wxRect text = boundsOf(shot.GetSubImage(wxRect(11, 11, 118, 58)), *wxRED);
    // The searched part begins one pixel inside the AOI's border, so that the red frame is not
    // taken for text.
    ASSERT_FALSE(text.IsEmpty());
    EXPECT_GT(text.height, 2 * text.width / 12) << "two lines";
    // Adding 11 turns the part's coordinates back into window ones. The rectangle's centre is 10 +
    // 120 / 2 = 70 and 10 + 60 / 2 = 40; the tolerance allows for the shape of the glyphs.
    EXPECT_NEAR(11 + text.x + text.width / 2.0, 70, 3);
    EXPECT_NEAR(11 + text.y + text.height / 2.0, 40, 4);

    EXPECT_TRUE(canvas.UnregisterAOI(&labelled));
    // A second removal finds nothing and reports it with false.
    EXPECT_FALSE(canvas.UnregisterAOI(&labelled));
    canvas.UnregisterAllAOIs();
    const wxImage cleared = paintedScreenshot(canvas, "aois-cleared");
    EXPECT_EQ(countPixels(cleared, wxRect(0, 0, 200, 100), *wxBLUE), 0);
}

TEST_F(ImageCanvasPaintingTest, CustomOverlayNamesTheDeviceOverItsShadow)
{
    ImageCanvas& canvas = *showFrame(wxSize(600, 300))->canvas();
    const ImageCanvasTestAccess access(canvas);
    // The grey image fills the window, so that white, black and red pixels can come from the texts
    // alone.
    ASSERT_TRUE(canvas.SetImage(filledMono8(600, 300, 60), 0, true));
    canvas.SetCustomOverlayText("VirtualDevice");
    canvas.SetCustomOverlayOutput(true);
    canvas.SetPerformanceWarningOutput(true);
    canvas.IncreaseSkippedCounter(1);
    const wxImage shot = paintedScreenshot(canvas, "custom-overlay");
    const wxRect white = boundsOf(shot, *wxWHITE);
    const wxRect black = boundsOf(shot, *wxBLACK);
    ASSERT_FALSE(white.IsEmpty());
    ASSERT_FALSE(black.IsEmpty());
    EXPECT_GE(white.x, 40);
    EXPECT_GE(white.y, 20);
    // The shadow is the same text moved by 3 pixels right and down, hence the equal distance of
    // both edges.
    EXPECT_EQ(black.GetRight(), white.GetRight() + 3);
    EXPECT_EQ(black.GetBottom(), white.GetBottom() + 3);
    const wxSize extent = access.customOverlayExtent();
    // The text starts at (40, 20). The extent must cover its width plus 3 for the shadow, and its
    // height plus 23: white ending at row 50 needs an extent of at least 53 rows.
    EXPECT_GE(extent.x - 3, white.GetRight() - 40);
    EXPECT_GE(extent.y - 23, white.GetBottom() - 20);
    // The skipped-image message starts below the overlay's extent.
    const wxRect red = boundsOf(shot, *wxRED);
    ASSERT_FALSE(red.IsEmpty());
    EXPECT_GE(red.y, extent.y + 60);
    EXPECT_LT(red.y, extent.y + 80);

    canvas.SetCustomOverlayOutput(false);
    const wxImage off = paintedScreenshot(canvas, "custom-overlay-off");
    // Switched off, the overlay gives its space back: with an extent of 0 the message's upper
    // limit of extent.y + 80 becomes 80.
    EXPECT_EQ(access.customOverlayExtent(), wxSize(0, 0));
    EXPECT_EQ(countPixels(off, wxRect(0, 0, 600, 300), *wxWHITE), 0);
    EXPECT_LT(boundsOf(off, *wxRED).y, 80);
}

TEST_F(ImageCanvasPaintingTest, MessagesTellTheCostsAndTheShownBits)
{
    ImageCanvas& canvas = *showFrame(wxSize(600, 300))->canvas();
    // Pixel values of 12 bits.
    const va::ImageBufferDesc image = ownedImage(
        ibpfMono12, 100, 50, [](int, int, int i) { return static_cast<unsigned char>(i == 0 ? 0x80 : 0x02); });
    ASSERT_TRUE(canvas.SetImage(image, 2, true));
    canvas.SetShiftValue(1);
    const wxImage shot = paintedScreenshot(canvas, "messages");
    // The image lies at (250, 125); the bits at y + 20, the buffer part in blue at y + 80.
    EXPECT_GT(countPixels(shot, wxRect(260, 145, 340, 18), *wxRED), 0);
    EXPECT_GT(countPixels(shot, wxRect(260, 205, 340, 18), *wxBLUE), 0);
    EXPECT_EQ(countPixels(shot, wxRect(0, 0, 600, 140), *wxRED), 0);

    canvas.SetPerformanceWarningOutput(true);
    // A scale other than 1 is what brings up the performance message. The new position is (600 -
    // 150) / 2 = 225 and (300 - 75) / 2 = 112.5, cut to 112.
    canvas.UpdateZoomFactor(zimMultiply, 1.5);
    const wxImage zoomed = paintedScreenshot(canvas, "messages-zoomed");
    // 150 x 75 at (225, 112): the loss at y + 40.
    EXPECT_GT(countPixels(zoomed, wxRect(235, 152, 365, 18), *wxRED), 0);
    canvas.SetImageModificationWarningOutput(false);
    canvas.SetPerformanceWarningOutput(false);
    const wxImage quiet = paintedScreenshot(canvas, "messages-off");
    EXPECT_EQ(countPixels(quiet, wxRect(0, 0, 600, 300), *wxRED), 0);
    // The blue buffer part is no warning and stays, at y = 112 + 80 = 192.
    EXPECT_GT(countPixels(quiet, wxRect(235, 192, 365, 18), *wxBLUE), 0);
}

TEST_F(ImageCanvasCameraTest, DrawsTheInstructionsOfTheSimulatedCamerasRequests)
{
    ImageCanvas& canvas = *showFrame(wxSize(700, 520))->canvas();
    configure("HorizontalMonoRamp", "Mono8");
    const va::ImageBufferDesc& image = capture();
    // The offset (30, 20) used below is half of what 700 x 520 leaves around 640 x 480, so another
    // image size would make the probes meaningless.
    ASSERT_EQ(image.getBuffer()->iWidth, 640);
    ASSERT_EQ(image.getBuffer()->iHeight, 480);
    ASSERT_TRUE(canvas.SetImage(image, 0, true));
    const std::string userData = requestInfo("UserData");
    // Stops here if the request brings no drawing instructions, with the text received as the
    // message.
    ASSERT_NE(userData.find("_TLDI_"), std::string::npos) << userData;
    canvas.SetInfoOverlay({wxString::FromUTF8("UserData: " + userData)});
    canvas.SetInfoOverlayMode(true);
    canvas.Refresh();
    canvas.Update();
    // The painting fixture's paintedScreenshot() is not available in this one, so its steps are
    // spelled out: repaint, wait for the display to end, handle pending events, take the picture.
    ASSERT_TRUE(pumpUntil([&canvas] { return !ImageCanvasTestAccess(canvas).isDisplayInProgress(); }));
    pumpPending();
    const wxImage shot = takeScreenshot(&canvas, "simulated-camera-instructions");
    // The image lies at (30, 20).
    const wxPoint o(30, 20);
    EXPECT_TRUE(hasColour(shot, o + wxPoint(200, 100), *wxRED)) << "rectangle";
    EXPECT_TRUE(hasColour(shot, o + wxPoint(100, 200), *wxRED)) << "rectangle";
    EXPECT_TRUE(hasColour(shot, o + wxPoint(150, 150), *wxGREEN)) << "diagonal";
    EXPECT_TRUE(hasColour(shot, o + wxPoint(250, 150), *wxGREEN)) << "diagonal";
    EXPECT_TRUE(hasColour(shot, o + wxPoint(150, 75), *wxGREEN)) << "roof";
    // Narrow strips across the curve's left and top side instead of single pixels, since rounding
    // decides which pixels a curve covers.
    EXPECT_GT(countPixels(shot, wxRect(o + wxPoint(173, 190), wxSize(5, 20)), *wxBLUE), 0) << "ellipse";
    EXPECT_GT(countPixels(shot, wxRect(o + wxPoint(190, 173), wxSize(20, 5)), *wxBLUE), 0) << "ellipse";
    // A minimum count in the text's area, because the exact pixels depend on the font.
    EXPECT_GT(countPixels(shot, wxRect(o + wxPoint(100, 315), wxSize(150, 25)), wxColour(152, 178, 89)), 20)
        << "Santa's Place";
    EXPECT_GT(countPixels(shot, wxRect(o + wxPoint(399, 99), wxSize(3, 3)), *wxRED), 0) << "point";
}

} // namespace
} // namespace imageCanvasPaintingGuiTest

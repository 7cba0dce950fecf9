// The histograms and the vector scope in a frame of their own: curves, legends, grids, the temporal reference, the
// unsupported-format message, and screenshots of a pixel histogram and of a vector scope.
#include "EventPump.h"
#include "HistogramCanvasPixel.h"
#include "HistogramCanvasSpatialNoise.h"
#include "HistogramCanvasTemporalNoise.h"
#include "PixelProbes.h"
#include "PlotTestFrame.h"
#include "RequestData.h"
#include "Screenshot.h"
#include "TesselinkGuiTest.h"
#include "VectorScopeCanvas.h"
#include "testImages.h"

#include <gtest/gtest.h>

#include <wx/grid.h>

#include <memory>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace histogramGuiTest {
namespace {

// Tests that want a mosaic split into its four colours pass a parity of 1 and also call
// SetProcessBayerParity(true) on the plot; the default of -1 is for images counted as one plain
// channel or as packed RGB.
RequestData requestOf(const TestImage& image, int parity = -1)
{
    RequestData data;
    data.image = describe(image);
    data.bayerMosaicParity = parity;
    return data;
}

// A constant Mono8 image.
std::unique_ptr<TestImage> flatMono8(int width, int height, unsigned char value)
{
    // The last argument is the line pitch in bytes. It equals the width because Mono8 takes one
    // byte per pixel and the rows have no padding.
    return std::make_unique<TestImage>(ibpfMono8, width, height,
                                       std::vector<unsigned char>(static_cast<size_t>(width * height), value), width);
}

class HistogramTest : public TesselinkGuiTest
{
protected:
    // Every call opens a new frame, so a test can hold several plots side by side, each with its
    // own settings and data. The returned pointer doesn't own the plot, which is a child window of
    // the frame.
    template <typename Plot> Plot* showPlot(const wxSize& clientSize = wxSize(400, 300))
    {
        // Created with new and not deleted here, since wxWidgets destroys top-level windows itself
        // through Destroy().
        auto* pFrame = new PlotTestFrame(clientSize);
        Plot* const pPlot =
            pFrame->add<Plot>(wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "Histogram", true);
        showAndPaint(pFrame);
        return pPlot;
    }
    // Refresh() just marks the window as invalid and Update() then paints it at once, so the order
    // matters: the screenshot has to show the data of the latest RefreshData() and not an earlier
    // painting.
    static wxImage paintedScreenshot(wxWindow& plot, const std::string& name)
    {
        plot.Refresh();
        plot.Update();
        pumpPending();
        return takeScreenshot(&plot, name);
    }
};

// 160 pixels of 64 and 96 of 192.
std::unique_ptr<TestImage> twoValues()
{
    // The first ten rows hold 64 (160 / 16) and the last six hold 192, so the two counts add up to
    // the 256 pixels of the image.
    std::vector<unsigned char> bytes(256, 192);
    std::fill(bytes.begin(), bytes.begin() + 160, 64);
    return std::make_unique<TestImage>(ibpfMono8, 16, 16, bytes, 16);
}

TEST_F(HistogramTest, PixelHistogramShowsTwoSpikesAtTheirBinsAndNothingBetween)
{
    HistogramCanvasPixel& plot = *showPlot<HistogramCanvasPixel>();
    EXPECT_EQ(plot.GetConfigName(), "PixelHistogram");
    const auto image = twoValues();
    plot.RefreshData(requestOf(*image), -1, -1, 0, 0, false);
    ASSERT_TRUE(plot.HasHistograms());
    // A peak is the count followed by the value it belongs to. The mean below is (10240 + 18432) /
    // 256 = 112, a value that no pixel has.
    EXPECT_EQ(plot.GetStatistics().maxima[0], (HistogramPeak{160, 64}));
    EXPECT_DOUBLE_EQ(plot.GetStatistics().means[0], (64.0 * 160 + 192.0 * 96) / 256);
    const wxImage shot = paintedScreenshot(plot, "twoSpikes");
    // The 256 bins share the width that is left after 50 pixels of margin. In a shot 400 wide a
    // bin takes 350 / 256 = 1.367 pixels, so bin 64 lies at x = 87 + 26 = 113 and bin 192 at x =
    // 262 + 26 = 288.
    const double scaleX = (shot.GetWidth() - 50.0) / 256;
    const auto xOf = [scaleX](int bin) { return static_cast<int>(bin * scaleX) + 26; };
    const int top = 40;
    const int bottom = shot.GetHeight() - 35;
    for (const int bin : {64, 192})
        EXPECT_GT(countPixels(shot, wxRect(xOf(bin) - 2, top, 5, bottom - top), *wxBLACK, 100), 20) << bin;
    // The range starts and ends six bins away from the spikes, about 8 pixels at a width of 400,
    // so that the flanks of their curves aren't counted as something in between.
    EXPECT_EQ(countPixels(shot, wxRect(xOf(70), top, xOf(186) - xOf(70), bottom - top), *wxBLACK, 160), 0);
    // The taller spike reaches the top of the plot band, the other 96 / 160 of it.
    EXPECT_GT(countPixels(shot, wxRect(xOf(64) - 2, 25, 5, 5), *wxBLACK, 100), 0);
    // At 0.6 of the height, the lower spike leaves the top 40 per cent of its column empty. The 60
    // rows looked at have to stay inside that part, which they do in a shot 300 high.
    EXPECT_EQ(countPixels(shot, wxRect(xOf(192) - 2, 25, 5, 60), *wxBLACK, 100), 0);

    // The drawing window's upper half: another maximum, the same mean.
    const double mean = plot.GetStatistics().means[0];
    // Half of 256 bins puts the start at 128: the peak search loses bin 64 and finds 192 instead,
    // while the mean still covers all pixels.
    plot.SetDrawStartPercent(50);
    EXPECT_EQ(plot.GetStatistics().maxima[0], (HistogramPeak{96, 192}));
    EXPECT_DOUBLE_EQ(plot.GetStatistics().means[0], mean);
    // Step widths above 8 are ignored.
    plot.SetDrawStepWidth(9);
    EXPECT_EQ(plot.GetDrawStepWidth(), 0);
    plot.SetDrawStepWidth(8);
    EXPECT_EQ(plot.GetDrawStepWidth(), 8);
}

TEST_F(HistogramTest, GridListsTheCountsOfEveryBin)
{
    HistogramCanvasPixel& plot = *showPlot<HistogramCanvasPixel>();
    plot.CreateGrid(plot.GetParent(), wxID_ANY);
    // Both values occur four times, which gives the grid two equal counts and the statistics a tie
    // to resolve.
    TestImage image(ibpfMono8, 4, 2, {10, 10, 10, 20, 10, 20, 20, 20}, 4);
    // The channel's description becomes the heading of its grid column, so it is set before the
    // request is built.
    std::snprintf(image.channel(0).szChannelDesc, sizeof image.channel(0).szChannelDesc, "Mono");
    plot.SetDisplayMethod(PlotCanvasImageAnalysis::dmNumerical);
    plot.RefreshData(requestOf(image), -1, -1, 0, 0, false);
    wxGrid& grid = *plot.GetGrid();
    // One heading row and 256 bins. Bin n therefore stands in row n + 1, which is why the count of
    // value 10 is read from row 11.
    ASSERT_EQ(grid.GetNumberRows(), 257);
    ASSERT_EQ(grid.GetNumberCols(), 2);
    EXPECT_EQ(grid.GetCellValue(0, 0), "Pixel Value");
    EXPECT_EQ(grid.GetCellValue(11, 0), "10");
    EXPECT_EQ(grid.GetCellValue(0, 1), "Mono");
    EXPECT_EQ(grid.GetCellValue(11, 1), "4");
    EXPECT_EQ(grid.GetCellValue(21, 1), "4");
    EXPECT_EQ(grid.GetCellValue(12, 1), "0");
    // Row 258 lies past the last row, 256, and column 2 past the last column, 1. Both must give an
    // empty text.
    EXPECT_EQ(plot.GetGridValue(258, 1), "");
    EXPECT_EQ(plot.GetGridValue(1, 2), "");
    // With 10 and 20 both counted four times, the lower value is reported as the peak.
    EXPECT_EQ(plot.GetStatistics().maxima[0], (HistogramPeak{4, 10}));
}

TEST_F(HistogramTest, UnsupportedFormatShowsNoCurvesAndItsMessage)
{
    HistogramCanvasPixel& plot = *showPlot<HistogramCanvasPixel>();
    // Four bytes per pixel: 4 x 2 pixels need 32 bytes at a pitch of 16.
    const TestImage mono32(ibpfMono32, 4, 2, std::vector<unsigned char>(32, 0x40), 16);
    plot.RefreshData(requestOf(mono32), -1, -1, 0, 0, false);
    EXPECT_TRUE(plot.IsUnsupportedFormat());
    const wxImage shot = paintedScreenshot(plot, "unsupported");
    EXPECT_GT(countPixels(shot, wxRect(0, 0, shot.GetWidth(), 20), *wxRED, 100), 20);
    // Only the axes: no curve, no legend square.
    EXPECT_EQ(countPixels(shot, wxRect(30, 30, shot.GetWidth() - 60, shot.GetHeight() - 70), *wxBLACK, 100), 0);
    const auto image = flatMono8(4, 2, 5);
    // A supported image after the unsupported one must clear the flag, so the state follows the
    // latest request.
    plot.RefreshData(requestOf(*image), -1, -1, 0, 0, false);
    EXPECT_FALSE(plot.IsUnsupportedFormat());
}

TEST_F(HistogramTest, NoiseHistogramsNameTheirCurvesAndCountAMosaicInFourChannels)
{
    HistogramCanvasSpatialNoise& spatial = *showPlot<HistogramCanvasSpatialNoise>();
    EXPECT_EQ(spatial.GetConfigName(), "SpatialNoiseHistogram");
    EXPECT_TRUE(spatial.IsDeviationWanted());
    // The curve of channel c has index 2 * c for horizontal and 2 * c + 1 for vertical
    // differences. The names can be read before any data has arrived.
    const std::vector<wxString> names{"C0Hor", "C0Ver", "C1Hor", "C1Ver", "C2Hor", "C2Ver", "C3Hor", "C3Ver"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(spatial.GetChannelColour(i).description, names[static_cast<size_t>(i)]);
    const auto flat = flatMono8(4, 4, 8);
    spatial.RefreshData(requestOf(*flat), -1, -1, 0, 0, false);
    EXPECT_EQ(spatial.GetChannelCount(), 2);
    // Four rows with three horizontal neighbour pairs give 12 differences, and four columns with
    // three vertical pairs give 12 more. In a flat image they are all 0 and fall into bin 0.
    EXPECT_EQ(spatial.GetCounts().bins[0][0], 12u);
    EXPECT_EQ(spatial.GetCounts().bins[1][0], 12u);
    EXPECT_DOUBLE_EQ(spatial.GetStatistics().deviations[0], 0.0);

    // With the parity processed: 4 pixel, 8 spatial and 4 temporal curves, means over a quarter of the AOI.
    spatial.SetProcessBayerParity(true);
    spatial.RefreshData(requestOf(*flat, 1), -1, -1, 0, 0, false);
    EXPECT_EQ(spatial.GetChannelCount(), 8);
    HistogramCanvasPixel& pixel = *showPlot<HistogramCanvasPixel>();
    pixel.SetProcessBayerParity(true);
    pixel.RefreshData(requestOf(*flat, 1), -1, -1, 0, 0, false);
    EXPECT_EQ(pixel.GetChannelCount(), 4);
    EXPECT_EQ(pixel.GetChannelColour(0).description, "R");
    // Each colour has 4 of the 16 pixels, so its mean is 32 / 4 = 8. Dividing by the whole AOI
    // would give 2.
    for (int c = 0; c < 4; ++c)
        EXPECT_DOUBLE_EQ(pixel.GetStatistics().means[static_cast<size_t>(c)], 8.0) << c;
    HistogramCanvasTemporalNoise& temporal = *showPlot<HistogramCanvasTemporalNoise>();
    EXPECT_EQ(temporal.GetChannelColour(7).description, "C7");
    temporal.SetProcessBayerParity(true);
    // This plot is new and has no reference yet, but the channel count must already follow the
    // mosaic.
    temporal.RefreshData(requestOf(*flat, 1), -1, -1, 0, 0, false);
    EXPECT_EQ(temporal.GetChannelCount(), 4);
}

TEST_F(HistogramTest, TemporalNoiseComparesWithTheImageAnalysedLast)
{
    HistogramCanvasTemporalNoise& plot = *showPlot<HistogramCanvasTemporalNoise>();
    EXPECT_EQ(plot.GetConfigName(), "TemporalNoiseHistogram");
    // The braces make a temporary int. The expectation macros take their arguments by reference,
    // and a reference can't be bound to a field of a packed record.
    EXPECT_EQ(int{plot.GetReference().iWidth}, 0);
    const auto first = flatMono8(2, 2, 10);
    plot.RefreshData(requestOf(*first), -1, -1, 0, 0, false);
    // Nothing to compare with yet; the copy is the plot's own.
    EXPECT_EQ(plot.GetCounts().sums[0], 0u);
    EXPECT_EQ(plot.GetCounts().bins[0][0], 0u);
    ASSERT_EQ(int{plot.GetReference().iWidth}, 2);
    // Read by value: the record is packed.
    const void* const pCopy = plot.GetReference().vpData;
    const void* const pImage = first->buffer().vpData;
    EXPECT_NE(pCopy, pImage);
    const auto second = flatMono8(2, 2, 13);
    plot.RefreshData(requestOf(*second), -1, -1, 0, 0, true);
    // All four pixels differ by 13 - 10 = 3, so bin 3 holds the whole AOI.
    EXPECT_EQ(plot.GetCounts().bins[0][3], 4u);
    // A size change drops the reference: nothing counted. The AOI stays 2 x 2.
    const auto wider = flatMono8(4, 2, 50);
    plot.RefreshData(requestOf(*wider), -1, -1, 0, 0, true);
    EXPECT_EQ(plot.GetCounts().sums[0], 0u);
    // The wider image has become the new reference although nothing was counted for it. The loop
    // below relies on this when it starts from 50.
    EXPECT_EQ(int{plot.GetReference().iWidth}, 4);

    // Every third image: each analysed one is compared with the one analysed before it, not with the one shown.
    ASSERT_TRUE(plot.SetUpdateFrequency(3));
    int analysed = 0;
    int reference = 50;
    for (unsigned char value = 60; value < 160; value += 10) {
        const auto image = flatMono8(4, 2, value);
        // A changed buffer address is taken as the sign that the image was analysed and stored as
        // the new reference; otherwise it was skipped and there is nothing to check.
        const void* const pBefore = plot.GetReference().vpData;
        plot.RefreshData(requestOf(*image), -1, -1, 0, 0, false);
        if (plot.GetReference().vpData == pBefore)
            continue;
        ++analysed;
        // If 70 is analysed first, its distance to 50 fills bin 20, and 100 after it fills bin 30.
        // Comparing with the image shown just before would give bin 10 each time. The count is 4
        // and not 8 because the AOI is still 2 x 2.
        EXPECT_EQ(plot.GetCounts().bins[0][static_cast<size_t>(value - reference)], 4u) << int(value);
        reference = value;
    }
    // Ten images are sent. Taking every third gives four if the first one is analysed and three if
    // the third one is, so both results are accepted.
    EXPECT_GE(analysed, 3);
    EXPECT_LE(analysed, 4);
}

// Adds nothing to its base; it gives the vector scope tests a suite name of their own while they
// share showPlot() and paintedScreenshot().
class VectorScopeTest : public HistogramTest
{
};

TEST_F(VectorScopeTest, SamplesTheAOIOnItsGridAndListsCbAndCr)
{
    VectorScopeCanvas& scope = *showPlot<VectorScopeCanvas>(wxSize(300, 300));
    EXPECT_EQ(scope.GetConfigName(), "VectorScope");
    EXPECT_TRUE(scope.HasFeature(PlotCanvasImageAnalysis::pfGridSteps));
    EXPECT_FALSE(scope.HasFeature(PlotCanvasImageAnalysis::pfDrawWindow));
    scope.CreateGrid(scope.GetParent(), wxID_ANY);
    wxGrid& grid = *scope.GetGrid();
    EXPECT_EQ(grid.GetNumberRows(), 256);
    EXPECT_EQ(grid.GetCellBackgroundColour(0, 1), *wxBLUE);
    EXPECT_EQ(grid.GetCellBackgroundColour(0, 2), *wxRED);
    std::vector<unsigned char> bytes(3 * 16, 0);
    // Byte 2 is the red of the first pixel. The other 15 pixels stay black, so their Cb and Cr are
    // 0.
    bytes[2] = 255;
    const TestImage image(ibpfRGB888Packed, 4, 4, bytes, 12, {{0, 12}, {0, 12}});
    scope.SetDisplayMethod(PlotCanvasImageAnalysis::dmNumerical);
    scope.RefreshData(requestOf(image), -1, -1, 0, 0, false);
    EXPECT_EQ(scope.GetDataPoints().size(), 16u);
    ASSERT_EQ(grid.GetNumberRows(), 17);
    EXPECT_EQ(grid.GetCellValue(0, 0), "Data Point in AOI");
    EXPECT_EQ(grid.GetCellValue(0, 1), "Cb");
    EXPECT_EQ(grid.GetCellValue(0, 2), "Cr");
    EXPECT_EQ(grid.GetCellValue(1, 0), "0");
    // Full red gives Cb = -0.168736 * 255 = -43.028. Cr would be 0.5 * 255 = 127.5, but the value
    // expected below is 127.000, the upper end of the range.
    EXPECT_EQ(grid.GetCellValue(1, 1), "-43.028");
    EXPECT_EQ(grid.GetCellValue(1, 2), "127.000");
    EXPECT_EQ(grid.GetCellValue(2, 1), "0.000");
    // Steps of 3 in a 4 x 4 image hit columns 0 and 3 and rows 0 and 3, hence four points. The
    // grid must shrink to match, to four rows and the heading.
    scope.SetGridSteps(3, 3);
    scope.RefreshData(requestOf(image), -1, -1, 0, 0, true);
    EXPECT_EQ(scope.GetDataPoints().size(), 4u);
    EXPECT_EQ(grid.GetNumberRows(), 5);
}

TEST_F(VectorScopeTest, DotsLandOnTheTargetsOfTheirColours)
{
    VectorScopeCanvas& scope = *showPlot<VectorScopeCanvas>(wxSize(300, 300));
    // Red, green and blue pixels (byte 2 is red).
    const TestImage image(ibpfRGB888Packed, 3, 1, {0, 0, 255, 0, 255, 0, 255, 0, 0}, 9, {{0, 9}, {0, 9}});
    scope.RefreshData(requestOf(image), -1, -1, 0, 0, false);
    ASSERT_EQ(scope.GetDataPoints().size(), 3u);
    const wxImage shot = paintedScreenshot(scope, "redGreenBlue");
    // Positions are worked out from the real size of the screenshot, so the checks don't depend on
    // the plot being exactly 300 x 300.
    const ScopeGeometry geometry = scopeGeometry(shot.GetWidth(), shot.GetHeight(), 25, 256);
    const wxColour colours[3] = {*wxRED, *wxGREEN, *wxBLUE};
    for (int i = 0; i < 3; ++i) {
        const ScopePoint& point = scope.GetDataPoints()[static_cast<size_t>(i)];
        const PlotPoint dot = scopePlace(geometry, point.cb, point.cr);
        // The primaries lie near the outer circle, whose smoothed pen may tint their dot.
        EXPECT_EQ(countPixels(shot, wxRect(dot.x - 1, dot.y - 1, 3, 3), colours[i], 90), 1) << i;
    }
    // The six squares in their colours, the dots of the three primaries inside theirs.
    for (const ScopePoint& target : scope.GetReferencePoints()) {
        const PlotPoint place = scopePlace(geometry, target.cb, target.cr);
        const wxColour colour(target.red, target.green, target.blue);
        // Looks at the top edge of the square and then at its left edge, both starting 3 pixels up
        // and left of the target. Four of the six pixels are enough, so something else may cover
        // two.
        EXPECT_GE(countPixels(shot, wxRect(place.x - 3, place.y - 3, 6, 1), colour, 60), 4)
            << place.x << ", " << place.y;
        EXPECT_GE(countPixels(shot, wxRect(place.x - 3, place.y - 3, 1, 6), colour, 60), 4)
            << place.x << ", " << place.y;
    }
    // The four grey circles cross the horizontal through the centre at their radii.
    const wxColour grey(128, 128, 128);
    const int extent = geometry.extent;
    // These are integer divisions from left to right: an extent of 250 would give radii of 125,
    // 93, 62 and 31.
    for (const int radius : {extent / 2, (extent / 2) * 3 / 4, extent / 4, extent / 8}) {
        // The area is a few pixels wide to allow for rounding. Checking both sides of the centre
        // also catches a circle that is shifted.
        EXPECT_GT(countPixels(shot, wxRect(geometry.centreX + radius - 2, geometry.centreY - 1, 4, 3), grey, 60), 0)
            << radius;
        EXPECT_GT(countPixels(shot, wxRect(geometry.centreX - radius - 2, geometry.centreY - 1, 4, 3), grey, 60), 0)
            << radius;
    }
    // Elsewhere the scope is black.
    EXPECT_TRUE(isFilledWith(shot, wxRect(geometry.centreX + 5, geometry.centreY + 40, 20, 20), *wxBLACK));
}

TEST_F(VectorScopeTest, MonoDotsSitAtTheCentreAndUnsupportedFormatsShowABlackScope)
{
    VectorScopeCanvas& scope = *showPlot<VectorScopeCanvas>(wxSize(300, 300));
    const auto grey = flatMono8(4, 4, 200);
    scope.RefreshData(requestOf(*grey), -1, -1, 0, 0, false);
    const wxImage mono = paintedScreenshot(scope, "mono");
    // Grey has Cb = Cr = 0, so all 16 dots fall on the centre, near (150, 150) in a 300 x 300
    // plot, and are drawn in the grey of the pixels.
    EXPECT_GT(countPixels(mono, wxRect(148, 148, 5, 5), wxColour(200, 200, 200)), 0);
    const TestImage mono32(ibpfMono32, 4, 4, std::vector<unsigned char>(64, 1), 16);
    scope.RefreshData(requestOf(mono32), -1, -1, 0, 0, false);
    EXPECT_TRUE(scope.IsUnsupportedFormat());
    const wxImage black = paintedScreenshot(scope, "unsupported");
    // Here the message is looked for to the right of the centre and just below it, not along the
    // top edge as in the histograms.
    EXPECT_GT(countPixels(black, wxRect(150, 150, 140, 20), *wxRED, 100), 20);
    EXPECT_TRUE(isFilledWith(black, wxRect(5, 5, 40, 40), *wxBLACK));
}

} // namespace
} // namespace histogramGuiTest

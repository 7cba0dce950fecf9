// The plot base in a frame of its own, through a plot that draws the frame, a curve and two legend entries: update
// frequency, border width, the X axis with its labels, the legend and the inactive plot.
#include "EventPump.h"
#include "PixelProbes.h"
#include "PlotCanvas.h"
#include "PlotTestFrame.h"
#include "Screenshot.h"
#include "TesselinkGuiTest.h"
#include "plotGeometry.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>

#include <algorithm>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace plotCanvasGuiTest {
namespace {

// Axis from first to last across the plot's width; a curve and a legend entry per entry of legend.
class TestPlot : public PlotCanvas
{
public:
    struct LegendEntry
    {
        wxString text;
        wxColour colour;
    };

    TestPlot(wxWindow* pParent, bool isActive)
        : PlotCanvas(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "TestPlot", isActive)
    {
    }

    using PlotCanvas::CountOfferedImage;

    unsigned int first = 0;
    unsigned int last = 10;
    std::vector<int> values;
    std::vector<LegendEntry> legend;
    // What the last paint did.
    int paintCount = 0;
    int frequencyChanges = 0;
    std::vector<int> legendX;
    double scaleX = 0.0;

protected:
    void OnPaintCustom(wxDC& dc) override
    {
        ++paintCount;
        const wxSize size = dc.GetSize();
        scaleX = static_cast<double>(size.GetWidth() - 2 * GetBorderWidth()) / (last - first);
        DrawMarkerLines(dc, size.GetWidth(), size.GetHeight(), scaleX);
        if (!values.empty())
            DrawProfileLine(dc, size.GetHeight(), GetBorderWidth(), scaleX, 1.0, 0, 200, values.data(),
                            static_cast<int>(values.size()), *wxRED);
        legendX.assign(1, 1);
        int x = 1;
        for (const LegendEntry& entry : legend) {
            DrawInfoString(dc, entry.text, x, 1, entry.colour);
            legendX.push_back(x);
        }
    }
    unsigned int GetXMarkerParameters(unsigned int& firstValue, unsigned int& lastValue) const override
    {
        firstValue = first;
        lastValue = last;
        return GetXMarkerStepWidth(first, last);
    }
    void OnUpdateFrequencyChanged() override { ++frequencyChanges; }
};

class PlotCanvasTest : public TesselinkGuiTest
{
protected:
    TestPlot* showPlot(const wxSize& clientSize = wxSize(400, 300), bool isActive = true)
    {
        auto* pFrame = new PlotTestFrame(clientSize);
        TestPlot* const pPlot = pFrame->add<TestPlot>(isActive);
        showAndPaint(pFrame);
        return pPlot;
    }
    static bool waitForPaint(TestPlot& plot)
    {
        const int before = plot.paintCount;
        plot.Refresh();
        return pumpUntil([&] { return plot.paintCount > before; });
    }
};

// Whether any pixel of column x between the rows top and bottom (inclusive) differs from white.
bool hasInk(const wxImage& image, int x, int top, int bottom)
{
    for (int y = top; y <= bottom; ++y)
        if (pixelAt(image, wxPoint(x, y)) != *wxWHITE)
            return true;
    return false;
}

TEST_F(PlotCanvasTest, UpdateFrequencyTakesOnlyValuesWithinItsBounds)
{
    TestPlot& plot = *showPlot();
    EXPECT_FALSE(plot.SetUpdateFrequency(0));
    EXPECT_FALSE(plot.SetUpdateFrequency(101));
    EXPECT_EQ(plot.GetUpdateFrequency(), 3);
    EXPECT_EQ(plot.frequencyChanges, 0);
    EXPECT_TRUE(plot.SetUpdateFrequency(100));
    EXPECT_EQ(plot.GetUpdateFrequency(), 100);
    EXPECT_EQ(plot.frequencyChanges, 1);
    EXPECT_EQ(plot.GetUpdateFrequencyMin(), 1);
    EXPECT_EQ(plot.GetUpdateFrequencyMax(), 100);

    // The counter starts at -1: the first offered image is skipped, the second counts, then every third.
    ASSERT_TRUE(plot.SetUpdateFrequency(3));
    std::vector<bool> counted;
    for (int i = 0; i < 8; ++i)
        counted.push_back(plot.CountOfferedImage());
    EXPECT_EQ(counted, (std::vector<bool>{false, true, false, false, true, false, false, true}));
}

TEST_F(PlotCanvasTest, BorderWidthTakesEffectWithTheNextPaint)
{
    TestPlot& plot = *showPlot();
    ASSERT_TRUE(waitForPaint(plot));
    const int paints = plot.paintCount;
    plot.SetBorderWidth(40);
    pumpPending();
    EXPECT_EQ(plot.paintCount, paints);
    ASSERT_TRUE(waitForPaint(plot));
    const wxImage image = takeScreenshot(&plot, "border40");
    const int height = image.GetHeight();
    EXPECT_TRUE(
        isFilledWith(image, wxRect(wxPoint(40, height - 40), wxPoint(image.GetWidth() - 40, height - 40)), *wxBLACK));
    EXPECT_TRUE(isFilledWith(image, wxRect(wxPoint(40, 40), wxPoint(40, height - 40)), *wxBLACK));
    EXPECT_TRUE(hasColour(image, wxPoint(30, height - 25), *wxWHITE));
}

TEST_F(PlotCanvasTest, DrawsTheFrameTheAxesAndTicksWithLabelsThatDoNotOverlap)
{
    // 100 pixels of axis for 0 ... 10: "10" and "9" are closer than their labels are wide.
    TestPlot& plot = *showPlot(wxSize(150, 120));
    ASSERT_TRUE(waitForPaint(plot));
    const wxImage image = takeScreenshot(&plot, "axes");
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    ASSERT_EQ(width, 150);
    const int axisY = height - 25;

    EXPECT_TRUE(isFilledWith(image, wxRect(0, 0, width, 1), *wxBLACK));
    EXPECT_TRUE(isFilledWith(image, wxRect(0, 0, 1, height), *wxBLACK));
    EXPECT_TRUE(isFilledWith(image, wxRect(0, height - 1, width, 1), *wxBLACK));
    EXPECT_TRUE(isFilledWith(image, wxRect(width - 1, 0, 1, height), *wxBLACK));
    EXPECT_TRUE(isFilledWith(image, wxRect(wxPoint(25, axisY), wxPoint(width - 25, axisY)), *wxBLACK));
    EXPECT_TRUE(isFilledWith(image, wxRect(wxPoint(25, 25), wxPoint(25, axisY)), *wxBLACK));
    // The Y axis's tick at its top.
    EXPECT_TRUE(isFilledWith(image, wxRect(wxPoint(23, 25), wxPoint(28, 25)), *wxBLACK));
    EXPECT_TRUE(isFilledWith(image, wxRect(wxPoint(22, 25), wxPoint(29, 25)), *wxBLACK, 64));
    EXPECT_TRUE(isFilledWith(image, wxRect(30, 30, 80, 30), *wxWHITE));

    // A tick for every value, drawn or skipped label alike.
    wxClientDC dc(&plot);
    const auto labelWidth = [&dc](unsigned int value) {
        return dc.GetTextExtent(wxString::Format("%d", static_cast<int>(value))).GetWidth();
    };
    const int textHeight = dc.GetTextExtent("0").GetHeight();
    const std::vector<XAxisTick> ticks = xAxisTicks(0, 10, 1, plot.scaleX, 25, labelWidth);
    ASSERT_EQ(ticks.size(), 11u);
    std::vector<wxRect> labels;
    for (const XAxisTick& tick : ticks) {
        EXPECT_EQ(tick.x, 25 + static_cast<int>(tick.value * 10)) << tick.value;
        // Lines are drawn smoothed: the end pixels are half covered.
        EXPECT_TRUE(isFilledWith(image, wxRect(wxPoint(tick.x, axisY - 2), wxPoint(tick.x, axisY + 3)), *wxBLACK))
            << "tick of " << tick.value;
        EXPECT_TRUE(isFilledWith(image, wxRect(wxPoint(tick.x, axisY - 3), wxPoint(tick.x, axisY + 4)), *wxBLACK, 64))
            << "tick of " << tick.value;
        if (tick.hasLabel)
            labels.emplace_back(tick.x - tick.labelWidth / 2, axisY + 3, tick.labelWidth, textHeight);
    }
    EXPECT_FALSE(ticks[1].hasLabel) << "9 lies within the label of 10";
    ASSERT_GE(labels.size(), 6u);
    for (size_t i = 0; i + 1 < labels.size(); ++i)
        EXPECT_FALSE(labels[i].Intersects(labels[i + 1])) << i;
    // Ink lies inside the drawn labels only, and every drawn label has some.
    const int labelTop = axisY + 5;
    const int labelBottom = std::min(axisY + 3 + textHeight, height - 2);
    for (int x = 1; x < width - 1; ++x) {
        const bool isInLabel = std::any_of(labels.begin(), labels.end(),
                                           [x](const wxRect& r) { return x >= r.GetLeft() && x <= r.GetRight(); });
        if (!isInLabel) {
            EXPECT_FALSE(hasInk(image, x, labelTop, labelBottom)) << "ink beside the labels at x " << x;
        }
    }
    for (const wxRect& label : labels) {
        bool inked = false;
        for (int x = label.GetLeft(); x <= label.GetRight(); ++x)
            inked = inked || hasInk(image, x, labelTop, labelBottom);
        EXPECT_TRUE(inked) << "label at x " << label.GetLeft();
    }
}

TEST_F(PlotCanvasTest, DrawsLegendEntriesAsTextAndAColourSquare)
{
    TestPlot& plot = *showPlot();
    plot.legend = {{"Red: ", *wxRED}, {"Blue and more: ", *wxBLUE}};
    ASSERT_TRUE(waitForPaint(plot));
    const wxImage image = takeScreenshot(&plot, "legend");
    wxClientDC dc(&plot);
    ASSERT_EQ(plot.legendX.size(), 3u);
    for (size_t i = 0; i < plot.legend.size(); ++i) {
        const wxSize text = dc.GetTextExtent(plot.legend[i].text);
        const int squareX = plot.legendX[i] + text.GetWidth();
        const int squareY = (text.GetHeight() - 10) / 2 + 1;
        EXPECT_EQ(plot.legendX[i + 1], squareX + 12);
        EXPECT_TRUE(isFilledWith(image, wxRect(squareX + 1, squareY + 1, 8, 8), plot.legend[i].colour)) << i;
        EXPECT_EQ(countPixels(image, wxRect(squareX, squareY, 10, 10), *wxBLACK), 36) << i;
        // Two blank columns between the square and the next entry's text.
        for (int x = squareX + 10; x < squareX + 12; ++x)
            EXPECT_FALSE(hasInk(image, x, 1, text.GetHeight())) << "x " << x;
        bool inked = false;
        for (int x = plot.legendX[i]; x < plot.legendX[i] + 3; ++x)
            inked = inked || hasInk(image, x, 1, text.GetHeight());
        EXPECT_TRUE(inked) << "text of entry " << i;
    }
}

TEST_F(PlotCanvasTest, ClipsItsCurveToTheBand)
{
    // Band 0 ... 200 at one pixel per unit, the base line at 275: 300 reaches above the band's top at 75.
    TestPlot& plot = *showPlot();
    plot.values = {50, 300, 300, 100, 150, 20, 10, 40, 180, 120, 0};
    ASSERT_TRUE(waitForPaint(plot));
    const wxImage image = takeScreenshot(&plot, "curve");
    // Smoothed lines: reddish pixels count.
    constexpr int kSmoothing = 110;
    const int red = countPixels(image, wxRect(0, 0, image.GetWidth(), image.GetHeight()), *wxRED, kSmoothing);
    EXPECT_GT(red, 300);
    EXPECT_EQ(countPixels(image, wxRect(0, 0, image.GetWidth(), 74), *wxRED, kSmoothing), 0);
    // The part above the band runs along its edge, from the crossing at 0.6 to the one at 2.5.
    EXPECT_TRUE(isFilledWith(image, wxRect(wxPoint(25 + 21 + 2, 75), wxPoint(25 + 87 - 2, 75)), *wxRED, kSmoothing));
}

TEST_F(PlotCanvasTest, InactivePlotShowsNoAxes)
{
    TestPlot& plot = *showPlot(wxSize(400, 300), false);
    plot.Refresh();
    pumpPending();
    const wxImage image = takeScreenshot(&plot, "inactive");
    EXPECT_EQ(plot.paintCount, 0);
    EXPECT_EQ(countPixels(image, wxRect(0, 0, image.GetWidth(), image.GetHeight()), *wxBLACK), 0);
    EXPECT_EQ(countPixels(image, wxRect(0, 0, image.GetWidth(), image.GetHeight()), *wxWHITE), 0);

    plot.SetActive(true);
    ASSERT_TRUE(pumpUntil([&] { return plot.paintCount > 0; }));
    const wxImage active = takeScreenshot(&plot, "activated");
    EXPECT_TRUE(isFilledWith(
        active, wxRect(wxPoint(25, active.GetHeight() - 25), wxPoint(375, active.GetHeight() - 25)), *wxBLACK));
}

} // namespace
} // namespace plotCanvasGuiTest

// The line profiles in a frame of their own: their grid, the unsupported-format message, a profile of one position,
// and the horizontal profile of the simulated camera's ramp.
#include "EventPump.h"
#include "LineProfileCanvasHorizontal.h"
#include "LineProfileCanvasVertical.h"
#include "PixelProbes.h"
#include "PlotTestFrame.h"
#include "RequestData.h"
#include "Screenshot.h"
#include "TesselinkGuiTest.h"
#include "testImages.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <wx/grid.h>

#include <optional>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace lineProfileGuiTest {
namespace {

namespace va = Vexlor::acquire;

// A request's data over the test image.
RequestData requestOf(const TestImage& image, int parity = -1)
{
    RequestData data;
    data.image = describe(image);
    data.bayerMosaicParity = parity;
    return data;
}

class LineProfileTest : public TesselinkGuiTest
{
protected:
    template <typename Plot> Plot* showPlot(const wxSize& clientSize = wxSize(400, 300))
    {
        auto* pFrame = new PlotTestFrame(clientSize);
        Plot* const pPlot =
            pFrame->add<Plot>(wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "Profile", true);
        showAndPaint(pFrame);
        return pPlot;
    }
    // Paints the plot and takes its screenshot.
    static wxImage paintedScreenshot(wxWindow& plot, const std::string& name)
    {
        plot.Refresh();
        plot.Update();
        pumpPending();
        return takeScreenshot(&plot, name);
    }
};

TEST_F(LineProfileTest, GridShowsThePositionsAndTheMeansOfEachChannel)
{
    LineProfileCanvasHorizontal& plot = *showPlot<LineProfileCanvasHorizontal>();
    plot.CreateGrid(plot.GetParent(), wxID_ANY);
    wxGrid& grid = *plot.GetGrid();
    EXPECT_EQ(plot.GetConfigName(), "HorizontalLineProfile");
    TestImage image(ibpfMono8, 8, 2, {0, 1, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7, 8, 9}, 8);
    std::snprintf(image.channel(0).szChannelDesc, sizeof image.channel(0).szChannelDesc, "Mono");
    plot.RefreshData(requestOf(image), -1, -1, 0, 0, false);
    EXPECT_EQ(plot.GetAOI(), (AnalysisAOI{0, 0, 8, 2}));
    ASSERT_EQ(grid.GetNumberRows(), 9);
    ASSERT_EQ(grid.GetNumberCols(), 2);
    EXPECT_EQ(grid.GetCellValue(0, 0), "Data Point");
    EXPECT_EQ(grid.GetCellValue(5, 0), "4");
    EXPECT_EQ(grid.GetCellValue(0, 1), "Mono");
    EXPECT_EQ(grid.GetCellValue(1, 1), "1");
    EXPECT_EQ(grid.GetCellValue(8, 1), "8");
    EXPECT_EQ(grid.GetCellBackgroundColour(0, 1), *wxBLACK);
    EXPECT_EQ(grid.GetCellTextColour(0, 1), *wxWHITE);
    EXPECT_EQ(plot.GetGridValue(9, 1), "");
    EXPECT_EQ(plot.GetGridValue(1, 2), "");

    // A smaller AOI: the grid follows it.
    plot.RefreshData(requestOf(image), 2, -1, 3, -1, false);
    EXPECT_EQ(grid.GetNumberRows(), 4);
    EXPECT_EQ(grid.GetCellValue(1, 1), "3");
    plot.SetGridValueFormatString("[%03d]");
    EXPECT_EQ(grid.GetCellValue(1, 1), "[003]");
    // An unsafe format is not taken.
    plot.SetGridValueFormatString("%s");
    EXPECT_EQ(plot.GetGridValueFormatString(), "[%03d]");

    LineProfileCanvasVertical& vertical = *showPlot<LineProfileCanvasVertical>();
    vertical.RefreshData(requestOf(image), -1, -1, 0, 0, false);
    EXPECT_EQ(vertical.GetConfigName(), "VerticalLineProfile");
    EXPECT_EQ(vertical.GetProfile(0), (std::vector<int>{3, 5}));
}

TEST_F(LineProfileTest, UnsupportedFormatShowsItsMessageUntilTheFormatChanges)
{
    LineProfileCanvasHorizontal& plot = *showPlot<LineProfileCanvasHorizontal>();
    const TestImage mono32(ibpfMono32, 4, 2, std::vector<unsigned char>(32, 0x40), 16);
    plot.RefreshData(requestOf(mono32), -1, -1, 0, 0, false);
    EXPECT_TRUE(plot.IsUnsupportedFormat());
    const wxImage unsupported = paintedScreenshot(plot, "unsupported");
    const wxRect legend(0, 0, unsupported.GetWidth(), 20);
    EXPECT_GT(countPixels(unsupported, legend, *wxRED, 100), 20);

    // The same format again keeps the message; Mono8 clears it.
    plot.RefreshData(requestOf(mono32), -1, -1, 0, 0, true);
    EXPECT_TRUE(plot.IsUnsupportedFormat());
    const TestImage mono8(ibpfMono8, 4, 2, std::vector<unsigned char>(8, 100), 4);
    plot.RefreshData(requestOf(mono8), -1, -1, 0, 0, false);
    EXPECT_FALSE(plot.IsUnsupportedFormat());
    EXPECT_EQ(plot.GetProfile(0), (std::vector<int>{100, 100, 100, 100}));
    const wxImage supported = paintedScreenshot(plot, "supported");
    EXPECT_EQ(countPixels(supported, legend, *wxRED, 100), 0);
}

TEST_F(LineProfileTest, BayerSplitNamesFourChannelsAndHalvesThePositions)
{
    LineProfileCanvasHorizontal& plot = *showPlot<LineProfileCanvasHorizontal>();
    plot.SetProcessBayerParity(true);
    const TestImage mosaic(ibpfMono8, 4, 2, {10, 20, 10, 20, 30, 40, 30, 40}, 4);
    plot.RefreshData(requestOf(mosaic, 1), -1, -1, 0, 0, false);
    ASSERT_EQ(plot.GetChannelCount(), 4);
    EXPECT_EQ(plot.GetDataCount(), 2);
    EXPECT_EQ(plot.GetChannelColour(0).description, "R");
    EXPECT_EQ(plot.GetChannelColour(3).description, "B");
    EXPECT_EQ(plot.GetProfile(0), (std::vector<int>{10, 10}));
    EXPECT_EQ(plot.GetProfile(3), (std::vector<int>{40, 40}));
    // The axis counts image columns across the plot: 64 columns are 32 positions, so column c lies where position
    // c / 2 is drawn, up to the last tick inside the frame.
    const TestImage wide(ibpfMono8, 64, 2, std::vector<unsigned char>(128, 50), 64);
    plot.RefreshData(requestOf(wide, 1), 0, 0, 64, 2, false);
    ASSERT_EQ(plot.GetDataCount(), 32);
    const wxImage shot = paintedScreenshot(plot, "splitAxis");
    const int axisY = shot.GetHeight() - 25;
    const double positionStep = (shot.GetWidth() - 50.0) / 31;
    for (const int column : {8, 24, 64}) {
        const int tickX = 25 + static_cast<int>(column * positionStep / 2);
        ASSERT_LT(tickX, shot.GetWidth());
        EXPECT_TRUE(isFilledWith(shot, wxRect(wxPoint(tickX, axisY - 2), wxPoint(tickX, axisY + 3)), *wxBLACK))
            << "column " << column;
    }
    // Switched off, the image is one channel again.
    plot.SetProcessBayerParity(false);
    plot.RefreshData(requestOf(mosaic, 1), -1, -1, 0, 0, false);
    EXPECT_EQ(plot.GetChannelCount(), 1);
    EXPECT_EQ(plot.GetProfile(0), (std::vector<int>{20, 30, 20, 30}));
}

// One position used to divide the x scale by 0: it is drawn as a point at the left border.
TEST_F(LineProfileTest, SinglePositionIsAPointAtTheLeftBorder)
{
    LineProfileCanvasHorizontal& plot = *showPlot<LineProfileCanvasHorizontal>();
    const TestImage column(ibpfMono8, 1, 2, {128, 128}, 1);
    plot.RefreshData(requestOf(column), -1, -1, 0, 0, false);
    ASSERT_EQ(plot.GetDataCount(), 1);
    const wxImage image = paintedScreenshot(plot, "onePosition");
    const int height = image.GetHeight();
    // 128 of 256 values over the height between the borders.
    const int y = height - 25 - static_cast<int>(128 * (height - 50) / 256.0);
    EXPECT_TRUE(hasColour(image, wxPoint(26, y), *wxBLACK, 100));
}

class LineProfileCameraTest : public LineProfileTest
{
protected:
    void SetUp() override
    {
        LineProfileTest::SetUp();
        // The device manager loads libfreeimage and unloads it at the end, and with it the libgomp it brings, whose
        // CPU set stays allocated for the process's life: held loaded, the leak checker still finds that block.
        static void* const s_pOpenMP = dlopen("libgomp.so.1", RTLD_NOW | RTLD_NODELETE);
        static_cast<void>(s_pOpenMP);
        m_manager.emplace();
        m_pDev = m_manager->getDevice(va::dmdsmSerial, "VD000001");
        ASSERT_NE(m_pDev, nullptr);
        m_pDev->open();
        m_functions.emplace(m_pDev);
        const va::DeviceComponentLocator locator(m_pDev, va::dmltSetting, "Base");
        va::Property(locator.findComponent("Camera/FrameDelay_us")).writeS("0");
        va::Property(locator.findComponent("Camera/BayerMosaicParity")).writeS("Undefined");
        va::Property(locator.findComponent("Camera/TestMode")).writeS("HorizontalMonoRamp");
        va::Property(locator.findComponent("Camera/PixelFormat")).writeS("Mono8");
    }
    void TearDown() override
    {
        if (m_requestNr >= 0)
            m_functions->imageRequestUnlock(m_requestNr);
        m_functions.reset();
        m_manager.reset();
        LineProfileTest::TearDown();
    }
    // A request's data as the capture thread hands it on.
    RequestData capture()
    {
        EXPECT_EQ(m_functions->imageRequestSingle(), 0);
        m_requestNr = m_functions->imageRequestWaitFor(30000);
        EXPECT_GE(m_requestNr, 0);
        const va::Request* pRequest = m_functions->getRequest(m_requestNr);
        EXPECT_EQ(pRequest->result.read(), va::rrOK);
        RequestData data;
        data.image = pRequest->getImageBufferDesc();
        data.requestNr = m_requestNr;
        return data;
    }

    std::optional<va::DeviceManager> m_manager;
    va::Device* m_pDev = nullptr;
    std::optional<va::FunctionInterface> m_functions;
    int m_requestNr = -1;
};

TEST_F(LineProfileCameraTest, HorizontalProfileOfTheRampRisesLeftToRight)
{
    LineProfileCanvasHorizontal& plot = *showPlot<LineProfileCanvasHorizontal>(wxSize(600, 300));
    plot.SetAOIFullMode(true);
    const RequestData data = capture();
    const ImageBuffer& buffer = *data.image.getBuffer();
    ASSERT_EQ(buffer.pixelFormat, ibpfMono8);
    plot.RefreshData(data, -1, -1, 0, 0, false);
    ASSERT_EQ(plot.GetDataCount(), buffer.iWidth);
    const std::vector<int>& profile = plot.GetProfile(0);
    // The profile is the request's own column means.
    const auto* const pPixels = static_cast<const unsigned char*>(buffer.vpData);
    for (int x = 0; x < buffer.iWidth; ++x) {
        long long sum = 0;
        for (int y = 0; y < buffer.iHeight; ++y)
            sum += pPixels[y * buffer.pChannels[0].iLinePitch + x];
        EXPECT_EQ(profile[static_cast<size_t>(x)], sum / buffer.iHeight) << x;
    }
    // A ramp in bars from the second column on (the first is a marker).
    EXPECT_LT(profile[16], profile[static_cast<size_t>(buffer.iWidth / 2)]);
    EXPECT_LT(profile[static_cast<size_t>(buffer.iWidth / 2)], profile[static_cast<size_t>(buffer.iWidth - 16)]);

    const wxImage painted = paintedScreenshot(plot, "ramp");
    const int height = painted.GetHeight();
    const double scaleX = (painted.GetWidth() - 50.0) / (buffer.iWidth - 1);
    const double scaleY = (height - 50.0) / 256;
    // The curve in the mono channel's black where the profile puts it, higher for each later bar.
    int previousY = height;
    for (const int position : {48, buffer.iWidth / 2, buffer.iWidth - 16}) {
        const int x = 26 + static_cast<int>(position * scaleX);
        const int y = height - 25 - static_cast<int>(profile[static_cast<size_t>(position)] * scaleY);
        EXPECT_GT(countPixels(painted, wxRect(x - 1, y - 2, 3, 5), *wxBLACK, 100), 0) << "position " << position;
        EXPECT_LT(y, previousY);
        previousY = y;
    }
    // The legend starts with the draw range, then the channel's entry.
    EXPECT_GT(countPixels(painted, wxRect(12, 1, 150, 14), *wxBLACK, 100), 50);
}

} // namespace
} // namespace lineProfileGuiTest

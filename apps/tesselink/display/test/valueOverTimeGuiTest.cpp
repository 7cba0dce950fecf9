// The plots of values over time in frames of their own: the request info plot, the feature plot sampling properties
// of the simulated camera's tree on its timer, and the intensity plot over the pixel histogram.
#include "EventPump.h"
#include "PixelProbes.h"
#include "PlotCanvasFeatureVsTime.h"
#include "PlotCanvasInfo.h"
#include "PlotCanvasIntensity.h"
#include "PlotTestFrame.h"
#include "PropGridFrameBase.h"
#include "RequestData.h"
#include "Screenshot.h"
#include "TesselinkGuiTest.h"
#include "testImages.h"
#include "vexlorTestEnvironment.h"

#include <gtest/gtest.h>

#include <wx/grid.h>
#include <wx/sizer.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace valueOverTimeGuiTest {
namespace {

namespace va = Vexlor::acquire;

// Drives three plots in real frames and reads back their histories, legends, axis scales and
// pixels. The info plot gets its values directly through RefreshData, with infoOf building each
// request. The feature plot samples properties added to a simulated camera whenever a timer event
// is sent to it, and the intensity plot computes one value per test image. The fixtures show and
// paint a plot before a test uses it. The feature fixture needs the camera opened before it adds
// properties, and its windows gone before the device manager.
RequestInfoData infoOf(int setting, int value)
{
    RequestInfoData info;
    info.valueType = 0x10001;
    info.value.i = value;
    info.settingUsed = setting;
    return info;
}

// A driver's read callback that refuses every read.
int refuseFeatureRead(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    // A nonzero result makes the read fail, which the property wrapper turns into an exception.
    return 1;
}

// The protected members the tests look at.
class InfoPlotProbe : public PlotCanvasInfo
{
public:
    using PlotCanvasInfo::GetScaleY;
    using PlotCanvasInfo::GetXMarkerParameters;
    using PlotCanvasInfo::PlotCanvasInfo;
};

// Opens the canvas lock to the tests and can make a refresh fail with an exception that does not
// come from the driver. The timer handler reaches this RefreshData through the virtual call.
class FeaturePlotProbe : public PlotCanvasFeatureVsTime
{
public:
    using PlotCanvasFeatureVsTime::PlotCanvasFeatureVsTime;
    wxMutex& mutex() { return m_canvasMutex; }
    void RefreshData() override
    {
        // Thrown before the base class samples anything, so the history stays as it was.
        if (isThrowingOtherException)
            throw std::runtime_error("out of order");
        PlotCanvasFeatureVsTime::RefreshData();
    }
    bool isThrowingOtherException = false;
};

// A frame like the main frame to the plots: it logs errors.
class ErrorHookFrame : public PropGridFrameBase
{
public:
    ErrorHookFrame() : PropGridFrameBase(wxID_ANY, "Error hook", wxDefaultPosition, wxDefaultSize)
    {
        // showFeaturePlot adds the plot through GetSizer(), which would be null without this.
        SetSizer(new wxBoxSizer(wxHORIZONTAL));
        SetClientSize(400, 300);
    }
    void WriteLogMessage(const wxString& text, const wxTextAttr&) override { log.push_back(text); }
    // Errors are kept apart from the ordinary log so that tests can count them exactly.
    void WriteErrorMessage(const wxString& text) override { errors.push_back(text); }
    void OnPropertyGridTimer() override {}

    std::vector<wxString> log;
    std::vector<wxString> errors;
};

// Puts plots into frames of their own. Tests hold plain pointers to them and do not delete them,
// because wxWidgets destroys a plot with its parent frame.
class ValueOverTimeTest : public TesselinkGuiTest
{
protected:
    template <typename Plot, typename... Arguments> Plot* showPlot(Arguments&&... arguments)
    {
        return showPlotSized<Plot>(wxSize(400, 300), std::forward<Arguments>(arguments)...);
    }
    // The arguments after the size go to the plot's constructor, behind the usual window
    // parameters.
    template <typename Plot, typename... Arguments> Plot* showPlotSized(const wxSize& size, Arguments&&... arguments)
    {
        auto* pFrame = new PlotTestFrame(size);
        Plot* const pPlot = pFrame->add<Plot>(wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "Plot",
                                              std::forward<Arguments>(arguments)...);
        showAndPaint(pFrame);
        return pPlot;
    }
    static wxImage paintedScreenshot(wxWindow& plot, const std::string& name)
    {
        // Refresh only marks the window as needing paint; Update paints it at once, and the
        // pending events are handled before the picture is taken. Without this the screenshot
        // could show an older state.
        plot.Refresh();
        plot.Update();
        pumpPending();
        return takeScreenshot(&plot, name);
    }
};

TEST_F(ValueOverTimeTest, HistoriesTrimToTheDepthAndRecordDifferencesOnRequest)
{
    InfoPlotProbe& plot = *showPlot<InfoPlotProbe>(true);
    plot.SetHistoryDepth(3);
    // The fourth value exceeds the depth of 3 and pushes out the 5, the oldest.
    for (const int value : {5, 9, 1, 7})
        plot.RefreshData(infoOf(-1, value), false);
    EXPECT_EQ(plot.GetHistories().histories[0], (std::deque<double>{9, 1, 7}));
    EXPECT_EQ(plot.GetHistories().maxima[0], 9);
    EXPECT_EQ(plot.GetHistories().minima[0], 1);
    // A smaller depth only trims; a depth of 0 is refused.
    plot.SetHistoryDepth(2);
    EXPECT_EQ(plot.GetHistories().histories[0], (std::deque<double>{1, 7}));
    // The 9 was the maximum and has just been trimmed, so the maximum must be recomputed from the
    // remaining 1 and 7.
    EXPECT_EQ(plot.GetHistories().maxima[0], 7);
    plot.SetHistoryDepth(0);
    EXPECT_EQ(plot.GetHistoryDepth(), 2u);
    EXPECT_EQ(plot.GetHistories().histories[0].size(), 2u);
    // Both start at 9, a value neither should end with, so that the checks show that the call
    // writes them.
    unsigned int first = 9;
    unsigned int last = 9;
    EXPECT_EQ(plot.GetXMarkerParameters(first, last), 1u);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 2u);
    plot.SetHistoryDepth(20);
    // The markers follow the depth and not the number of values: the history still holds two
    // values, yet the last marker is at 20, in steps of 4.
    EXPECT_EQ(plot.GetXMarkerParameters(first, last), 4u);
    EXPECT_EQ(last, 20u);

    // Switching to differences empties the histories and keeps the last raw value.
    plot.SetPlotDifferences(true);
    EXPECT_TRUE(plot.GetHistories().histories[0].empty());
    // The raw 7 outlives the clearing, so the next difference has something to start from: 10 - 7
    // = 3, then 4 - 10 = -6.
    EXPECT_EQ(plot.GetLastValues()[0], 7);
    plot.RefreshData(infoOf(-1, 10), false);
    plot.RefreshData(infoOf(-1, 4), false);
    EXPECT_EQ(plot.GetHistories().histories[0], (std::deque<double>{3, -6}));
    // The Y axis starts at the negative minimum, with auto scale at the minimum too.
    const double height = 300 - 50;
    // The range runs from -6 to 3, which is 9 units over the 250 pixels left between the two
    // borders of 25.
    EXPECT_DOUBLE_EQ(plot.GetScaleY(300), height / 9);
    plot.SetPlotDifferences(false);
    plot.RefreshData(infoOf(-1, 4), false);
    plot.RefreshData(infoOf(-1, 8), false);
    // Switching back has emptied the history too, or the old -6 would still widen the range. With
    // 4 and 8 recorded the axis runs from 0 to 8.
    EXPECT_DOUBLE_EQ(plot.GetScaleY(300), height / 8);
    plot.SetAutoScale(true);
    // Auto scale starts the axis at the minimum instead of zero, so only 8 - 4 = 4 units remain.
    EXPECT_DOUBLE_EQ(plot.GetScaleY(300), height / 4);
}

TEST_F(ValueOverTimeTest, FreshDifferencesStartFromZero)
{
    InfoPlotProbe& plot = *showPlot<InfoPlotProbe>(true);
    plot.SetPlotDifferences(true);
    plot.RefreshData(infoOf(-1, 12), false);
    // Without an earlier value the last raw value counts as 0, so the first difference is the
    // value itself: 12 - 0 = 12.
    EXPECT_EQ(plot.GetHistories().histories[0], (std::deque<double>{12}));
}

TEST_F(ValueOverTimeTest, InfoPlotKeepsACurvePerSettingAndTakesNumbersOnly)
{
    InfoPlotProbe& plot = *showPlot<InfoPlotProbe>(true);
    // Before any identifiers are set there is one curve with an empty name, hence the two blanks
    // at the end.
    EXPECT_EQ(plot.GetLegend(0), "Range: 0 - 0, Setting:  ");
    // The number is the setting's index, while the position in the list is the curve: setting 3 is
    // drawn as curve 1. Index 0 occurs twice on purpose.
    plot.SetupPlotIdentifiers({{"Base", 0}, {"Wide", 3}, {"Again", 0}});
    ASSERT_EQ(plot.GetHistories().curveCount(), 3u);
    plot.RefreshData(infoOf(3, 1), false);
    plot.RefreshData(infoOf(3, 5), false);
    EXPECT_EQ(plot.GetLegend(1), "Range: 1 - 5, Setting: Wide ");
    // The repeated index keeps its first curve; an unmapped one goes to curve 0.
    plot.RefreshData(infoOf(0, 2), false);
    plot.RefreshData(infoOf(42, 4), false);
    EXPECT_EQ(plot.GetHistories().histories[0], (std::deque<double>{2, 4}));
    EXPECT_TRUE(plot.GetHistories().histories[2].empty());
    EXPECT_EQ(plot.GetLegend(2), "Range: 0 - 0, Setting: Again ");
    // A string value changes nothing; a double changes the legend's format.
    RequestInfoData text = infoOf(3, 99);
    // This type is not plotted: neither the history nor the remembered value type may change.
    text.valueType = 0x10004;
    plot.RefreshData(text, false);
    EXPECT_EQ(plot.GetHistories().histories[1].size(), 2u);
    EXPECT_EQ(plot.GetValueType(), 0x10001);
    RequestInfoData real;
    real.valueType = 0x10002;
    real.value.d = 2.25;
    real.settingUsed = 3;
    plot.RefreshData(real, false);
    // The type of the newest value formats the whole range. 2.25 lies between the recorded 1 and
    // 5, so the limits stay and only the decimals appear.
    EXPECT_EQ(plot.GetLegend(1), "Range: 1.000 - 5.000, Setting: Wide ");
    // An inactive plot records nothing.
    plot.SetActive(false);
    plot.RefreshData(infoOf(3, 7), false);
    // The three are 1, 5 and 2.25; the 7 sent while inactive is missing.
    EXPECT_EQ(plot.GetHistories().histories[1].size(), 3u);

    // The update test of the analysis plots.
    ASSERT_TRUE(plot.SetUpdateFrequency(3));
    // A second plot, so that the refreshes above cannot have advanced its update count.
    InfoPlotProbe& fresh = *showPlot<InfoPlotProbe>(true);
    ASSERT_TRUE(fresh.SetUpdateFrequency(3));
    std::vector<bool> due;
    for (int i = 0; i < 8; ++i)
        due.push_back(fresh.MustUpdate(false));
    // With a frequency of 3 the second, fifth and eighth calls are due: every third call,
    // beginning with the second.
    EXPECT_EQ(due, (std::vector<bool>{false, true, false, false, true, false, false, true}));
    // The ninth call would not be due by the count, so this true comes from the argument alone.
    EXPECT_TRUE(fresh.MustUpdate(true));
}

TEST_F(ValueOverTimeTest, FourCurvesInTheirColoursInsideThePlotFrame)
{
    // Wide enough for the four legend entries in one line.
    InfoPlotProbe& plot = *showPlotSized<InfoPlotProbe>(wxSize(800, 300), true);
    // Four settings, one for each curve colour that is checked below.
    plot.SetupPlotIdentifiers({{"A", 0}, {"B", 1}, {"C", 2}, {"D", 3}});
    plot.SetHistoryDepth(10);
    // The values of setting n stay between 10 + 20n and 20 + 20n, for example 30 to 40 for the
    // second. The bands do not overlap, so no curve hides another and each colour can be counted.
    for (int step = 0; step < 10; ++step)
        for (int setting = 0; setting < 4; ++setting)
            plot.RefreshData(infoOf(setting, 10 + 20 * setting + (step % 3) * 5), true);
    const wxImage shot = paintedScreenshot(plot, "fourCurves");
    // The plot area lies 25 pixels inside the window on each side; the legend takes the top 20
    // rows.
    const wxRect frame(25, 25, shot.GetWidth() - 50, shot.GetHeight() - 50);
    const wxRect legend(0, 0, shot.GetWidth(), 20);
    for (const wxColour& colour : PlotCanvasInfoBase::CurveColours()) {
        EXPECT_GT(countPixels(shot, frame, colour, 40), 30) << colour.GetAsString();
        // Nothing of the curve outside the frame but the legend square.
        EXPECT_EQ(countPixels(shot, wxRect(0, 20, 24, shot.GetHeight() - 20), colour, 40), 0);
        EXPECT_EQ(countPixels(shot, wxRect(shot.GetWidth() - 24, 20, 24, shot.GetHeight() - 20), colour, 40), 0);
        EXPECT_EQ(countPixels(shot, wxRect(0, shot.GetHeight() - 24, shot.GetWidth(), 24), colour, 40), 0);
        EXPECT_GT(countPixels(shot, legend, colour, 40), 10) << colour.GetAsString();
    }
}

// The simulated camera opened, with properties of each numeric type in a list of the fixture's own.
class FeaturePlotTest : public ValueOverTimeTest
{
protected:
    void SetUp() override
    {
        ValueOverTimeTest::SetUp();
        // Held in an optional so that TearDown can end the manager at a chosen moment, before the
        // base class tears down.
        m_manager.emplace();
        m_pDev = m_manager->getDevice(va::dmdsmSerial, vexlortest::kCameraSerial);
        // A failed assertion here ends SetUp, and GoogleTest then skips the test body, so the null
        // device is not used.
        ASSERT_NE(m_pDev, nullptr);
        m_pDev->open();
        const HOBJ hList = vexlortest::addList(
            static_cast<HOBJ>(va::DeviceComponentLocator(m_pDev, va::dmltSetting, "Base").searchBase()), "Fixture");
        m_hInt = vexlortest::addProperty(hList, "Int32", zv::treecalls::kTypeInt32);
        m_hDouble = vexlortest::addProperty(hList, "Double", zv::treecalls::kTypeDouble);
        m_hInt64 = vexlortest::addProperty(hList, "Int64", zv::treecalls::kTypeInt64);
    }
    void TearDown() override
    {
        // The plots refer to properties of the manager's device, so the windows have to go before
        // the manager does.
        destroyAllWindows();
        m_manager.reset();
        ValueOverTimeTest::TearDown();
    }
    // A plot in a frame that logs errors.
    std::pair<FeaturePlotProbe*, ErrorHookFrame*> showFeaturePlot()
    {
        auto* pFrame = new ErrorHookFrame();
        auto* pPlot = new FeaturePlotProbe(pFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "Plot");
        pFrame->GetSizer()->Add(pPlot, wxSizerFlags(1).Expand());
        // The plot joins the sizer after the frame got its size, so the layout must be run by hand
        // to give the plot its area before the first paint.
        pFrame->Layout();
        showAndPaint(pFrame);
        return {pPlot, pFrame};
    }
    static void fire(PlotCanvasFeatureVsTime& plot, int id)
    {
        // The event a timer of that id owned by the plot sends.
        wxTimer timer(&plot, id);
        // The timer is never started; it only lends the event its id. ProcessEvent runs the
        // handler before it returns, so a test can check the result right after the call, without
        // waiting.
        wxTimerEvent event(timer);
        plot.GetEventHandler()->ProcessEvent(event);
    }

    std::optional<va::DeviceManager> m_manager;
    va::Device* m_pDev = nullptr;
    HOBJ m_hInt = -1;
    HOBJ m_hDouble = -1;
    HOBJ m_hInt64 = -1;
};

TEST_F(FeaturePlotTest, SamplesEachNumericTypeOnItsTimerEvents)
{
    auto [pPlot, pFrame] = showFeaturePlot();
    FeaturePlotProbe& plot = *pPlot;
    EXPECT_TRUE(plot.IsActive());
    // The Int64 row uses 5e9 and 1e12, which do not fit 32 bits, so reading them through the int
    // path would show. All values are exact as doubles, which allows the comparison by equality.
    const struct
    {
        HOBJ hProp;
        int type;
        std::vector<double> values;
    } rows[] = {
        {m_hInt, 0x10001, {3, -4, 12}}, {m_hDouble, 0x10002, {0.5, 2.25, -1.75}}, {m_hInt64, 0x10005, {5e9, -7, 1e12}}};
    for (const auto& row : rows) {
        plot.SetComponentToPlot(va::Component(static_cast<int>(row.hProp)), "Fixture.Value");
        EXPECT_EQ(plot.GetValueType(), row.type);
        // Only the part after the dot names the curve.
        EXPECT_EQ(plot.GetPlotIdentifiers()[0], "Value");
        for (const double value : row.values) {
            // Each property has to be written through the wrapper of its own type; the plot has to
            // find the matching read by itself.
            if (row.type == 0x10002)
                va::PropertyF(static_cast<int>(row.hProp)).write(value);
            else if (row.type == 0x10001)
                va::PropertyI(static_cast<int>(row.hProp)).write(static_cast<int>(value));
            else
                va::PropertyI64(static_cast<int>(row.hProp)).write(static_cast<long long>(value));
            fire(plot, PlotCanvasFeatureVsTime::kTimerId);
        }
        // Exactly one entry per event, and none from the previous row, because choosing a
        // component clears the history.
        EXPECT_EQ(plot.GetHistories().histories[0], std::deque<double>(row.values.begin(), row.values.end()))
            << row.type;
    }
    // Another timer's event does nothing.
    fire(plot, 7);
    EXPECT_EQ(plot.GetHistories().histories[0].size(), 3u);
    // A name without a dot is used whole; choosing a feature clears the values, also while the plot's own
    // (recursive) lock is held.
    {
        wxMutexLocker lock(plot.mutex());
        plot.SetComponentToPlot(va::Component(static_cast<int>(m_hInt)), "Gain");
    }
    EXPECT_EQ(plot.GetPlotIdentifiers()[0], "Gain");
    EXPECT_TRUE(plot.GetHistories().histories[0].empty());
    // A property removed meanwhile is not sampled.
    fire(plot, PlotCanvasFeatureVsTime::kTimerId);
    ASSERT_EQ(plot.GetHistories().histories[0].size(), 1u);
    // The plot still holds the handle of the removed property. The next event must add no value
    // and report no error.
    vexlortest::removeComponent(m_hInt);
    fire(plot, PlotCanvasFeatureVsTime::kTimerId);
    EXPECT_EQ(plot.GetHistories().histories[0].size(), 1u);
    EXPECT_TRUE(pFrame->errors.empty());
}

TEST_F(FeaturePlotTest, AFailingReadIsLoggedAndKeepsTheHistory)
{
    auto [pPlot, pFrame] = showFeaturePlot();
    FeaturePlotProbe& plot = *pPlot;
    plot.SetComponentToPlot(va::Component(static_cast<int>(m_hInt)), "Camera.Int32");
    va::PropertyI(static_cast<int>(m_hInt)).write(8);
    fire(plot, PlotCanvasFeatureVsTime::kTimerId);
    ASSERT_EQ(plot.GetHistories().histories[0].size(), 1u);
    // The driver refuses the next read: the curve keeps what it recorded.
    uint64_t hCallback = 0;
    // The callback takes effect only once it is attached, and only for this one property.
    ASSERT_EQ(zvCompCreateCallback(ctPropRead, refuseFeatureRead, nullptr, 0, &hCallback, zv::treecalls::kCallerFlag),
              0);
    ASSERT_EQ(zvCompAttachCallback(m_hInt, hCallback, zv::treecalls::kCallerFlag), 0);
    // Shows that the refusal really reaches a reader as an exception; otherwise the error expected
    // below would prove nothing.
    EXPECT_THROW(va::PropertyI(static_cast<int>(m_hInt)).read(), va::VexlorRiruvurException);
    fire(plot, PlotCanvasFeatureVsTime::kTimerId);
    // Detached and deleted before the next ASSERT, which could leave the test early with the
    // callback still in place.
    zvCompDetachCallback(m_hInt, hCallback, zv::treecalls::kCallerFlag);
    zvCompDeleteCallback(hCallback, zv::treecalls::kCallerFlag);
    ASSERT_EQ(pFrame->errors.size(), 1u);
    // Only the beginning and the end are compared, since the text between them comes from the
    // driver's exception.
    EXPECT_TRUE(
        pFrame->errors[0].StartsWith("OnTimer: An exception was generated while updating the feature vs. time plot: "))
        << pFrame->errors[0];
    EXPECT_TRUE(pFrame->errors[0].EndsWith(")\n")) << pFrame->errors[0];
    EXPECT_EQ(plot.GetHistories().histories[0], (std::deque<double>{8}));
    // Any other exception is reported the same way instead of leaving the event handler.
    plot.isThrowingOtherException = true;
    fire(plot, PlotCanvasFeatureVsTime::kTimerId);
    ASSERT_EQ(pFrame->errors.size(), 2u);
    // Here the message is fully known: the prefix, the exception's own text and a line break.
    EXPECT_EQ(pFrame->errors[1],
              "OnTimer: An exception was generated while updating the feature vs. time plot: out of order\n");
    // An error does not switch the plot off; later timer events can sample again.
    EXPECT_TRUE(plot.IsActive());
}

TEST_F(FeaturePlotTest, UpdateIntervalIsTheTimersInMilliseconds)
{
    auto [pPlot, pFrame] = showFeaturePlot();
    FeaturePlotProbe& plot = *pPlot;
    EXPECT_EQ(plot.GetUpdateFrequencyMin(), 10);
    EXPECT_EQ(plot.GetUpdateFrequencyMax(), 60000);
    // 5 ms is below the minimum of 10, so the value is refused and the timer stays stopped.
    EXPECT_FALSE(plot.SetUpdateFrequency(5));
    EXPECT_FALSE(plot.GetTimer().IsRunning());
    ASSERT_TRUE(plot.SetUpdateFrequency(1000));
    plot.SetActive(true);
    EXPECT_TRUE(plot.GetTimer().IsRunning());
    EXPECT_EQ(plot.GetTimer().GetInterval(), 1000);
    // A running timer takes the new interval at once and keeps running.
    ASSERT_TRUE(plot.SetUpdateFrequency(500));
    EXPECT_TRUE(plot.GetTimer().IsRunning());
    EXPECT_EQ(plot.GetTimer().GetInterval(), 500);
    // Stopping the timer leaves the plot active, showing what it recorded.
    plot.SetActive(false);
    EXPECT_FALSE(plot.GetTimer().IsRunning());
    EXPECT_TRUE(plot.IsActive());
    // The new interval is accepted, but it must not start a timer that was stopped.
    ASSERT_TRUE(plot.SetUpdateFrequency(700));
    EXPECT_FALSE(plot.GetTimer().IsRunning());
}

class IntensityTest : public ValueOverTimeTest
{
};

TEST_F(IntensityTest, RecordsTheMeanOrTheMostFrequentValueOfEachImage)
{
    PlotCanvasIntensity& plot = *showPlot<PlotCanvasIntensity>(true);
    EXPECT_EQ(plot.GetConfigName(), "IntensityPlot");
    EXPECT_TRUE(plot.HasFeature(PlotCanvasImageAnalysis::pfHistoryDepth));
    EXPECT_FALSE(plot.HasFeature(PlotCanvasImageAnalysis::pfDrawStepWidth));
    EXPECT_EQ(plot.GetPlotSelectionNames(), (std::vector<wxString>{"Average Intensity", "Most Frequent Value"}));
    EXPECT_EQ(plot.GetPlotSelection(), "Average Intensity");
    // GetGrid is dereferenced in the next line, so the grid has to be created first.
    plot.CreateGrid(plot.GetParent(), wxID_ANY);
    wxGrid& grid = *plot.GetGrid();
    // The mean of 100 and 101 is 100.5, which shows that the plot does not round to whole grey
    // levels.
    TestImage image(ibpfMono8, 2, 1, {100, 101}, 2);
    // The channel's description heads both the legend and the grid column.
    std::snprintf(image.channel(0).szChannelDesc, sizeof image.channel(0).szChannelDesc, "Mono");
    RequestData data;
    data.image = describe(image);
    plot.RefreshData(data, -1, -1, 0, 0, false);
    EXPECT_EQ(plot.GetLegend(0), "Mono: max: 100.50, min: 100.50 : ");
    ASSERT_EQ(plot.GetHistories().histories[0], (std::deque<double>{100.5}));
    plot.SetDisplayMethod(PlotCanvasImageAnalysis::dmNumerical);
    // One heading row and one row for each of the 20 steps of the history depth.
    ASSERT_EQ(grid.GetNumberRows(), 21);
    EXPECT_EQ(grid.GetCellValue(0, 0), "Timeline Steps");
    EXPECT_EQ(grid.GetCellValue(1, 0), "0");
    EXPECT_EQ(grid.GetCellValue(0, 1), "Mono");
    EXPECT_EQ(grid.GetCellValue(1, 1), "100.500");
    // Only one image was recorded, so the second step has no value and its cell stays empty.
    EXPECT_EQ(grid.GetCellValue(2, 1), "");

    // The most frequent value: the histories start again; the same choice again keeps them.
    plot.SetPlotSelection("Most Frequent Value");
    EXPECT_TRUE(plot.GetHistories().histories[0].empty());
    // Seven images whose most frequent values are 100 ... 106 (ties keep the lower value).
    for (unsigned char i = 0; i < 7; ++i) {
        // Both grey levels occur once, so each image is a tie between 100 + i and 120, and the
        // lower one is expected.
        const TestImage next(ibpfMono8, 2, 1, {static_cast<unsigned char>(100 + i), 120}, 2);
        RequestData nextData;
        nextData.image = describe(next);
        plot.RefreshData(nextData, -1, -1, 0, 0, true);
    }
    EXPECT_EQ(plot.GetHistories().histories[0], (std::deque<double>{100, 101, 102, 103, 104, 105, 106}));
    plot.SetPlotSelection("Most Frequent Value");
    // A name that is not among the selections is ignored and must not clear the seven values.
    plot.SetPlotSelection("Brightest");
    EXPECT_EQ(plot.GetHistories().histories[0].size(), 7u);
    // A depth of 5 keeps the five newest values and a grid of 6 rows.
    plot.SetHistoryDepth(5);
    EXPECT_EQ(plot.GetHistories().histories[0], (std::deque<double>{102, 103, 104, 105, 106}));
    // 100 and 101 were trimmed, so the minimum moves up to 102.
    EXPECT_EQ(plot.GetHistories().minima[0], 102);
    EXPECT_EQ(grid.GetNumberRows(), 6);
    // An unsupported format records 0.
    const TestImage mono32(ibpfMono32, 2, 1, std::vector<unsigned char>(8, 9), 8);
    RequestData unsupported;
    unsupported.image = describe(mono32);
    plot.RefreshData(unsupported, -1, -1, 0, 0, false);
    EXPECT_TRUE(plot.IsUnsupportedFormat());
    ASSERT_FALSE(plot.GetHistories().histories[0].empty());
    // The zero takes the place of the missing result, so the image still counts as a step on the
    // timeline.
    EXPECT_EQ(plot.GetHistories().histories[0].back(), 0);
}

TEST_F(IntensityTest, LegendReadsZerosBeforeAnyImage)
{
    PlotCanvasIntensity& plot = *showPlot<PlotCanvasIntensity>(true);
    // No image has named the channel yet, so the text begins with the colon, and the initial
    // extremes appear as zeros.
    EXPECT_EQ(plot.GetLegend(0), ": max: 0.00, min: 0.00 : ");
    EXPECT_EQ(plot.GetGridValue(0, 0), "Timeline Steps");
    EXPECT_EQ(plot.GetGridValue(1, 1), "");
}

} // namespace
} // namespace valueOverTimeGuiTest

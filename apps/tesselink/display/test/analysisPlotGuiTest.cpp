// The image analysis plot base in frames of their own: which images it analyses, the AOI and its outline on the image
// canvas, the drawing window, channel colours, and the page settings in the configuration store.
#include "AOI.h"
#include "EventPump.h"
#include "ImageAnalysisPlotControls.h"
#include "ImageCanvas.h"
#include "ImageCanvasTestAccess.h"
#include "LineProfileCanvasHorizontal.h"
#include "PixelProbes.h"
#include "PlotCanvasImageAnalysis.h"
#include "PlotTestFrame.h"
#include "RequestData.h"
#include "Screenshot.h"
#include "TesselinkGuiTest.h"
#include "analysisSettings.h"
#include "testImages.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>

#include <memory>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace analysisPlotGuiTest {
namespace {

namespace va = Vexlor::acquire;

// A plot with every feature and two curves to choose from, drawing nothing of its own.
class TestAnalysisPlot : public PlotCanvasImageAnalysis
{
public:
    // The features and the selection names are members of the base class, so they are set in the
    // body and not in the initialiser list. The names match the choices of the combo box in
    // PageControls.
    TestAnalysisPlot(wxWindow* pParent, bool isActive)
        : PlotCanvasImageAnalysis(pParent, "TestPlot", wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                                  "Test Plot", isActive, 1)
    {
        m_features = {pfDrawWindow, pfHistoryDepth, pfDrawStepWidth, pfGridSteps, pfBayerParity};
        m_plotSelectionNames = {"First", "Second"};
    }

    void RefreshData(const RequestData&, int, int, int, int, bool) override {}
    wxString GetPlotSelection() const override { return m_selection; }
    // Takes any text unchecked, so that a test sees exactly what reached the plot.
    void SetPlotSelection(const wxString& selection) override { m_selection = selection; }
    wxString GetGridValue(int, int) const override { return wxString(); }

    int refreshAnalysisDataCalls = 0;
    // -1 is a percentage that the setters refuse, so it shows that no refresh has run yet.
    int startSeenByRefresh = -1;
    int widthSeenByRefresh = -1;
    int internalDataUpdates = 0;

protected:
    void OnPaintCustom(wxDC&) override {}
    unsigned int GetXMarkerParameters(unsigned int& first, unsigned int& last) const override
    {
        first = 0;
        last = 0;
        return 1;
    }
    // Reads the drawing window back through the getters during the call: a setter that refreshed
    // before storing its value would leave the old percentage here.
    void RefreshAnalysisData() override
    {
        ++refreshAnalysisDataCalls;
        startSeenByRefresh = GetDrawStartPercent();
        widthSeenByRefresh = GetDrawWindowWidthPercent();
    }
    void UpdateInternalData() override { ++internalDataUpdates; }

private:
    wxString m_selection;
};

class AnalysisPlotTest : public TesselinkGuiTest
{
protected:
    // The frame is the plot's parent and deletes it, so callers only borrow the pointer. The plot
    // is active by default because MustUpdate() turns every image down on an inactive one.
    TestAnalysisPlot* showPlot(bool isActive = true)
    {
        auto* pFrame = new PlotTestFrame(wxSize(300, 200));
        TestAnalysisPlot* const pPlot = pFrame->add<TestAnalysisPlot>(isActive);
        showAndPaint(pFrame);
        return pPlot;
    }
};

TEST_F(AnalysisPlotTest, AnalysesTheAOIOfTheImageOrTheWholeImageInFullMode)
{
    TestAnalysisPlot& plot = *showPlot();
    const TestImage image(ibpfMono8, 800, 600, std::vector<unsigned char>(800 * 600), 800);
    // Starts as true, so that the first call is seen to write false.
    bool isAOIChanged = true;
    EXPECT_TRUE(plot.MustUpdate(&image.buffer(), 1, -1, -1, 0, 0, false, &isAOIChanged, nullptr));
    EXPECT_FALSE(isAOIChanged);
    // Position -1 and size 0 keep the current AOI, here the 640 x 480 at the origin that the plot
    // starts with. It fits into 800 x 600 and is not cut.
    EXPECT_EQ(plot.GetAOI(), (AnalysisAOI{0, 0, 640, 480}));
    // Only x and the width are given. From x = 700 there are 800 - 700 = 100 columns left, so the
    // width of 200 is cut to 100, while y and the height stay at 0 and 480.
    EXPECT_TRUE(plot.MustUpdate(&image.buffer(), 1, 700, -1, 200, 0, false, &isAOIChanged, nullptr));
    EXPECT_TRUE(isAOIChanged);
    EXPECT_EQ(plot.GetAOI(), (AnalysisAOI{700, 0, 100, 480}));
    plot.SetAOIFullMode(true);
    // Full mode replaces the given rectangle by the whole image. This call returns true because
    // the AOI goes from 100 x 480 to 800 x 600; the second one finds it unchanged and returns
    // false, although its arguments differ.
    EXPECT_TRUE(plot.SetAOI(&image.buffer(), 10, 10, 20, 20));
    EXPECT_EQ(plot.GetAOI(), (AnalysisAOI{0, 0, 800, 600}));
    EXPECT_FALSE(plot.SetAOI(&image.buffer(), 5, 5, 5, 5));
}

TEST_F(AnalysisPlotTest, AnalysesEveryThirdImageAndChangesAtOnce)
{
    TestAnalysisPlot& plot = *showPlot();
    const TestImage image(ibpfMono8, 8, 8, std::vector<unsigned char>(64), 8);
    const TestImage other(ibpfMono16, 8, 8, std::vector<unsigned char>(128), 16);
    // Offers an image without touching the AOI and returns the pair (due, format changed).
    const auto offer = [&plot](const TestImage& offered, bool force = false) {
        bool isFormatChanged = false;
        const bool isDue = plot.MustUpdate(&offered.buffer(), 1, -1, -1, 0, 0, force, nullptr, &isFormatChanged);
        return std::make_pair(isDue, isFormatChanged);
    };
    // The first image changes the format (raw before) and is analysed at once; the count then starts.
    EXPECT_EQ(offer(image), std::make_pair(true, true));
    // The initial 640 x 480 is cut to the size of the image.
    EXPECT_EQ(plot.GetAOI(), (AnalysisAOI{0, 0, 8, 8}));
    std::vector<bool> due;
    for (int i = 0; i < 7; ++i)
        due.push_back(offer(image).first);
    // The counter stood at 0 after the first image: images 2, 5 and 8 are due.
    EXPECT_EQ(due, (std::vector<bool>{true, false, false, true, false, false, true}));

    // Ignored offers change nothing, not even the count: a buffer without pixels, an image without lines, an
    // inactive plot, no buffer.
    TestImage noPixels(ibpfMono8, 8, 8, {}, 8);
    TestImage noLines(ibpfMono16, 8, 0, std::vector<unsigned char>(16), 16);
    EXPECT_FALSE(plot.MustUpdate(&noPixels.buffer(), 1, -1, -1, 0, 0, true, nullptr, nullptr));
    EXPECT_FALSE(plot.MustUpdate(&noLines.buffer(), 1, -1, -1, 0, 0, true, nullptr, nullptr));
    EXPECT_FALSE(plot.MustUpdate(nullptr, 1, -1, -1, 0, 0, true, nullptr, nullptr));
    plot.SetActive(false);
    EXPECT_FALSE(plot.MustUpdate(&other.buffer(), 1, -1, -1, 0, 0, true, nullptr, nullptr));
    plot.SetActive(true);
    // Image 8 was due, so two offers have to wait and the third is due, as if the four ignored
    // ones had not come. The format counts as unchanged too: the ignored Mono16 images were not
    // remembered as the last format.
    EXPECT_EQ(offer(image), std::make_pair(false, false));
    EXPECT_EQ(offer(image), std::make_pair(false, false));
    EXPECT_EQ(offer(image), std::make_pair(true, false));
    // Forced, another format, another channel count: at once.
    EXPECT_EQ(offer(image, true), std::make_pair(true, false));
    EXPECT_EQ(offer(other), std::make_pair(true, true));
    bool isFormatChanged = false;
    // The same buffer with 4 channels instead of 1 is reported as a change of format, and so it
    // does not wait for its turn.
    EXPECT_TRUE(plot.MustUpdate(&other.buffer(), 4, -1, -1, 0, 0, false, nullptr, &isFormatChanged));
    EXPECT_TRUE(isFormatChanged);
}

TEST_F(AnalysisPlotTest, DrawingWindowTakesOnlyPercentagesItCanShow)
{
    TestAnalysisPlot& plot = *showPlot();
    plot.SetDrawStartPercent(100);
    plot.SetDrawWindowWidthPercent(0);
    plot.SetDrawStartPercent(-1);
    plot.SetDrawWindowWidthPercent(101);
    EXPECT_EQ(plot.GetDrawStartPercent(), 0);
    EXPECT_EQ(plot.GetDrawWindowWidthPercent(), 100);
    // The getters alone cannot tell refusing from limiting, since -1 and 101 would be limited to 0
    // and 100 as well. The count of 0 shows that none of the four values was taken.
    EXPECT_EQ(plot.refreshAnalysisDataCalls, 0);
    plot.SetDrawStartPercent(90);
    plot.SetDrawWindowWidthPercent(50);
    // Recomputed for the new window (the statistics of the old one would be shown otherwise).
    EXPECT_EQ(plot.refreshAnalysisDataCalls, 2);
    EXPECT_EQ(plot.startSeenByRefresh, 90);
    EXPECT_EQ(plot.widthSeenByRefresh, 50);
    unsigned int first = 0;
    unsigned int last = 0;
    // A start of 90 % and a width of 50 % would end at 140 %, so the window is cut at the end of
    // the range: 90 % of the way through 0 to 255 lies at about 230, and the last value is 255.
    plot.GetDrawRange(&first, &last);
    EXPECT_EQ(first, 230u);
    EXPECT_EQ(last, 255u);
    // Both results are optional; this call has no expectation and passes by returning.
    plot.GetDrawRange(nullptr, nullptr);

    // Neither 0 nor 20 may lead to UpdateInternalData(); the 7 below does so once.
    plot.SetHistoryDepth(0);
    plot.SetHistoryDepth(20);
    EXPECT_EQ(plot.internalDataUpdates, 0);
    plot.SetHistoryDepth(7);
    EXPECT_EQ(plot.GetHistoryDepth(), 7u);
    EXPECT_EQ(plot.internalDataUpdates, 1);
    // The two directions are handled separately: 0 leaves X at 1, while the 3 for Y from the same
    // call is taken.
    plot.SetGridSteps(0, 3);
    EXPECT_EQ(plot.GetGridStepX(), 1);
    EXPECT_EQ(plot.GetGridStepY(), 3);
}

TEST_F(AnalysisPlotTest, NamesAndColoursTheChannelsOfTheImage)
{
    TestAnalysisPlot& plot = *showPlot();
    // A Bayer image with parity 1 ("Red-green").
    const TestImage mono(ibpfMono8, 4, 4, std::vector<unsigned char>(16), 4);
    // Four channels for a one-channel image: with a parity the names and colours come from the
    // Bayer pattern and not from the image's channel records.
    plot.SetupGDIData(&mono.buffer(), 4, 1);
    // The two greens have different colours, so their curves can be told apart.
    const std::vector<std::pair<wxString, wxColour>> bayer = {
        {"R", *wxRED}, {"G(red)", wxColour(0, 150, 0)}, {"G(blue)", *wxGREEN}, {"B", *wxBLUE}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(plot.GetChannelColour(i).description, bayer[i].first) << i;
        EXPECT_EQ(*plot.GetChannelColour(i).pColour, bayer[i].second) << i;
    }
    // Channel records that list blue first name the channels in reverse.
    TestImage bgr(ibpfBGR888Packed, 1, 1, {1, 2, 3}, 3, {{0, 3}, {0, 3}});
    // The size is that of the record's array, so a longer name would be cut and still end with a
    // zero.
    for (int i = 0; i < 3; ++i)
        std::snprintf(bgr.channel(i).szChannelDesc, sizeof bgr.channel(i).szChannelDesc, "%s",
                      std::vector<const char*>{"B", "G", "R"}[static_cast<size_t>(i)]);
    // With -1 there is no parity and the names come from the channel records. Index 0 gets the
    // name of record 2, "R", and index 2 that of record 0, "B"; the colours follow the same order.
    plot.SetupGDIData(&bgr.buffer(), 3, -1);
    EXPECT_EQ(plot.GetChannelColour(0).description, "R");
    EXPECT_EQ(plot.GetChannelColour(2).description, "B");
    EXPECT_EQ(*plot.GetChannelColour(0).pColour, *wxRED);
    // An index beyond the three channels still gives a colour to draw with, not a null pointer.
    EXPECT_EQ(*plot.GetChannelColour(5).pColour, *wxBLACK);
    // More channels than the image has records: no description for them.
    plot.SetupGDIData(&mono.buffer(), 3, -1);
    EXPECT_EQ(plot.GetChannelColour(1).description, "");
    EXPECT_EQ(*plot.GetChannelColour(0).pColour, *wxBLACK);
    plot.SetDefaultPens(ibpfYUV422_UYVYPacked);
    EXPECT_EQ(*plot.GetChannelColour(0).pColour, *wxCYAN);
    // Index 3 is a darker shade of index 0, with 200 in place of 255, just as index 5 is of index
    // 2 below.
    EXPECT_EQ(*plot.GetChannelColour(3).pColour, wxColour(0, 200, 200));
    plot.SetDefaultPens(ibpfYUV444Packed);
    EXPECT_EQ(*plot.GetChannelColour(2).pColour, wxColour(255, 0, 255));
    EXPECT_EQ(*plot.GetChannelColour(5).pColour, wxColour(200, 0, 200));
    // A parity outside 0 ... 3 takes the format's colours and keeps the descriptions.
    plot.SetBayerDescriptions(1);
    plot.SetBayerDescriptions(7);
    EXPECT_EQ(plot.GetChannelColour(0).description, "R");
    plot.SetBayerPens(ibpfRGB888Packed, 7);
    EXPECT_EQ(*plot.GetChannelColour(0).pColour, *wxRED);
}

// The controls of a page in a frame of their own, with ranges like the frame's.
class PageControls
{
public:
    // The controls are children of pParent or of its notebook, and the sizer is handed to pParent,
    // so wxWidgets deletes them with the window. This object only borrows them and must not be
    // used once the frame is gone.
    explicit PageControls(wxWindow* pParent)
    {
        auto* pSizer = new wxBoxSizer(wxVERTICAL);
        // The range given here matters beyond the user's input: the test with hostile values
        // expects Load() to limit stored numbers to it.
        const auto spin = [&](int min, int max, int value) {
            auto* pControl = new wxSpinCtrl(pParent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                            wxSP_ARROW_KEYS, min, max, value);
            pSizer->Add(pControl);
            return pControl;
        };
        controls.pCBAOIFullMode = new wxCheckBox(pParent, wxID_ANY, "Full AOI Mode");
        controls.pCBProcessBayerParity = new wxCheckBox(pParent, wxID_ANY, "Process Bayer Parity");
        pSizer->Add(controls.pCBAOIFullMode);
        pSizer->Add(controls.pCBProcessBayerParity);
        controls.pSCAOIx = spin(0, 4095, 0);
        controls.pSCAOIy = spin(0, 4095, 0);
        controls.pSCAOIw = spin(1, 4096, 640);
        controls.pSCAOIh = spin(1, 4096, 480);
        const wxString choices[] = {"First", "Second"};
        controls.pCOPlotSelection = new wxComboBox(pParent, wxID_ANY, "First", wxDefaultPosition, wxDefaultSize, 2,
                                                   choices, wxCB_DROPDOWN | wxCB_READONLY);
        pSizer->Add(controls.pCOPlotSelection);
        controls.pSCHistoryDepth = spin(5, 10000, 20);
        // The limits agree with the plot's setters, which refuse a start of 100 and a width of 0.
        controls.pSCDrawStart = spin(0, 99, 0);
        controls.pSCDrawWindow = spin(1, 100, 100);
        controls.pSCDrawStepWidth = spin(0, 8, 0);
        controls.pSCUpdateSpeed = spin(1, 100, 3);
        controls.pSCGridStepsX = spin(1, 64, 1);
        controls.pSCGridStepsY = spin(1, 64, 1);
        // The selected page stands for the display method: page 0 with the plot is dmGraphical,
        // page 1 with the empty panel is dmNumerical. Keep the order of the AddPage() calls. Both
        // pages need the notebook as their parent.
        controls.pNBDisplayMethod = new wxNotebook(pParent, wxID_ANY);
        pSizer->Add(controls.pNBDisplayMethod, wxSizerFlags(1).Expand());
        controls.pPlot = new TestAnalysisPlot(controls.pNBDisplayMethod, false);
        controls.pNBDisplayMethod->AddPage(controls.pPlot, "Graphical", true);
        controls.pNBDisplayMethod->AddPage(new wxPanel(controls.pNBDisplayMethod), "Numerical");
        pParent->SetSizer(pSizer);
    }
    // The cast holds because the constructor stores a TestAnalysisPlot in pPlot.
    TestAnalysisPlot& plot() const { return *static_cast<TestAnalysisPlot*>(controls.pPlot); }

    ImageAnalysisPlotControls controls;
};

class AnalysisPlotControlsTest : public AnalysisPlotTest
{
protected:
    PageControls& showControls()
    {
        auto* pFrame = new wxFrame(nullptr, wxID_ANY, "Controls");
        m_pages.push_back(std::make_unique<PageControls>(pFrame));
        showAndPaint(pFrame);
        return *m_pages.back();
    }
    // The store of the test's HOME, as a new start of the viewer opens it.
    static wxConfigBase* reopenedStore()
    {
        // Flush() writes pending values to the file. Set(nullptr) detaches the current store
        // without deleting it, hence the delete, and Get() then creates a new one that reads the
        // file again. Pointers to the old store dangle afterwards, so go on with the returned one.
        wxConfigBase::Get()->Flush();
        delete wxConfigBase::Set(nullptr);
        return wxConfigBase::Get();
    }

private:
    // Held by pointer, so that references from showControls() stay valid when a second page makes
    // the vector grow.
    std::vector<std::unique_ptr<PageControls>> m_pages;
};

TEST_F(AnalysisPlotControlsTest, LoadsDefaultsFromAnEmptyStore)
{
    PageControls& page = showControls();
    // Values other than the defaults, so that Load() is seen to overwrite them: the check box is
    // set again and the speed goes from 50 back to 3.
    page.controls.pCBProcessBayerParity->SetValue(false);
    page.controls.pSCUpdateSpeed->SetValue(50);
    page.controls.pSCHistoryDepth->SetValue(37);
    page.controls.Load(wxConfigBase::Get());
    const ImageAnalysisPlotControls& c = page.controls;
    EXPECT_FALSE(c.pCBAOIFullMode->GetValue());
    EXPECT_FALSE(page.plot().IsAOIFullMode());
    EXPECT_TRUE(c.pCBProcessBayerParity->GetValue());
    EXPECT_TRUE(page.plot().IsProcessBayerParity());
    EXPECT_EQ(c.pSCAOIx->GetValue(), 0);
    EXPECT_EQ(c.pSCAOIy->GetValue(), 0);
    EXPECT_EQ(c.pSCAOIw->GetValue(), 640);
    EXPECT_EQ(c.pSCAOIh->GetValue(), 480);
    EXPECT_EQ(c.pSCDrawStart->GetValue(), 0);
    EXPECT_EQ(c.pSCDrawWindow->GetValue(), 100);
    EXPECT_EQ(c.pSCGridStepsX->GetValue(), 1);
    EXPECT_EQ(c.pSCGridStepsY->GetValue(), 1);
    EXPECT_EQ(c.pSCUpdateSpeed->GetValue(), 3);
    EXPECT_EQ(c.pNBDisplayMethod->GetSelection(), 0);
    EXPECT_EQ(page.plot().GetDisplayMethod(), PlotCanvasImageAnalysis::dmGraphical);
    EXPECT_TRUE(c.pSCAOIx->IsEnabled());
    // Without a stored depth the control keeps its own, and the plot takes it.
    EXPECT_EQ(c.pSCHistoryDepth->GetValue(), 37);
    EXPECT_EQ(page.plot().GetHistoryDepth(), 37u);
}

TEST_F(AnalysisPlotControlsTest, SavedSettingsComeBackAfterARestart)
{
    PageControls& saved = showControls();
    ImageAnalysisPlotControls& c = saved.controls;
    // Each value differs from what a new page shows after loading an empty store, so a lost
    // setting cannot pass as a default. The four AOI values also differ from each other, which
    // uncovers swapped keys.
    c.pCBAOIFullMode->SetValue(true);
    c.pCBProcessBayerParity->SetValue(false);
    c.pSCAOIx->SetValue(11);
    c.pSCAOIy->SetValue(12);
    c.pSCAOIw->SetValue(13);
    c.pSCAOIh->SetValue(14);
    c.pCOPlotSelection->SetStringSelection("Second");
    c.pSCHistoryDepth->SetValue(150);
    c.pSCDrawStart->SetValue(10);
    c.pSCDrawWindow->SetValue(40);
    c.pSCDrawStepWidth->SetValue(4);
    c.pSCUpdateSpeed->SetValue(7);
    c.pSCGridStepsX->SetValue(3);
    c.pSCGridStepsY->SetValue(5);
    // Unlike SetSelection(), ChangeSelection() sends no page events.
    c.pNBDisplayMethod->ChangeSelection(1);
    c.Save(wxConfigBase::Get());

    wxConfigBase* const pStore = reopenedStore();
    // The group holds one entry per setting: two check boxes, four AOI values, the plot selection,
    // and eight for history, drawing window, step width, speed, grid and display method, 15 in
    // all. A setting added to Save() changes this number.
    pStore->SetPath("/Controls/TestPlot");
    EXPECT_EQ(pStore->GetNumberOfEntries(), 15u);
    // The path is part of the store's state: left in the group, it would make relative keys
    // resolve below it.
    pStore->SetPath("/");
    PageControls& loaded = showControls();
    loaded.controls.Load(pStore);
    const ImageAnalysisPlotControls& l = loaded.controls;
    EXPECT_TRUE(l.pCBAOIFullMode->GetValue());
    // Control and plot are checked separately because Load() has to set both: SetValue() on a
    // check box sends no event that could carry the value on to the plot.
    EXPECT_TRUE(loaded.plot().IsAOIFullMode());
    EXPECT_FALSE(l.pCBProcessBayerParity->GetValue());
    EXPECT_FALSE(loaded.plot().IsProcessBayerParity());
    EXPECT_EQ(l.pSCAOIx->GetValue(), 11);
    EXPECT_EQ(l.pSCAOIy->GetValue(), 12);
    EXPECT_EQ(l.pSCAOIw->GetValue(), 13);
    EXPECT_EQ(l.pSCAOIh->GetValue(), 14);
    EXPECT_EQ(l.pCOPlotSelection->GetValue(), "Second");
    EXPECT_EQ(loaded.plot().GetPlotSelection(), "Second");
    EXPECT_EQ(l.pSCHistoryDepth->GetValue(), 150);
    EXPECT_EQ(loaded.plot().GetHistoryDepth(), 150u);
    EXPECT_EQ(l.pSCDrawStart->GetValue(), 10);
    EXPECT_EQ(loaded.plot().GetDrawStartPercent(), 10);
    EXPECT_EQ(l.pSCDrawWindow->GetValue(), 40);
    EXPECT_EQ(loaded.plot().GetDrawWindowWidthPercent(), 40);
    EXPECT_EQ(l.pSCDrawStepWidth->GetValue(), 4);
    EXPECT_EQ(l.pSCUpdateSpeed->GetValue(), 7);
    EXPECT_EQ(l.pSCGridStepsX->GetValue(), 3);
    EXPECT_EQ(l.pSCGridStepsY->GetValue(), 5);
    EXPECT_EQ(loaded.plot().GetGridStepX(), 3);
    EXPECT_EQ(loaded.plot().GetGridStepY(), 5);
    EXPECT_EQ(l.pNBDisplayMethod->GetSelection(), 1);
    EXPECT_EQ(loaded.plot().GetDisplayMethod(), PlotCanvasImageAnalysis::dmNumerical);
    // Full AOI mode: the AOI controls are off.
    EXPECT_FALSE(l.pSCAOIx->IsEnabled());
    EXPECT_FALSE(l.pSCAOIh->IsEnabled());
}

// The configuration file is the user's: what it holds must not reach a setter outside its range.
TEST_F(AnalysisPlotControlsTest, LimitsHostileValuesToTheControlsRanges)
{
    wxConfigBase* const pStore = wxConfigBase::Get();
    const auto key = [](const char* pName) { return analysisSettingKey("TestPlot", pName); };
    pStore->Write(key(analysisSettingNames::kAOIx), -5L);
    // More than a 32-bit integer holds. Cut to 32 bits first, it would become -727379968 and end
    // at the minimum of 1; the expected 4096 shows that the full value is limited. It is written
    // as text because a long may have only 32 bits.
    pStore->Write(key(analysisSettingNames::kAOIw), wxString("1000000000000"));
    // Text that is no number gives the default, 480, and not a limit of the range.
    pStore->Write(key(analysisSettingNames::kAOIh), wxString("tall"));
    pStore->Write(key(analysisSettingNames::kHistoryDepth), wxString("1000000000000"));
    pStore->Write(key(analysisSettingNames::kDrawStartPercent), 250L);
    pStore->Write(key(analysisSettingNames::kDrawWindowPercent), -3L);
    pStore->Write(key(analysisSettingNames::kDrawStepWidth), 9L);
    pStore->Write(key(analysisSettingNames::kGridStepsX), 0L);
    pStore->Write(key(analysisSettingNames::kUpdateSpeed), 0L);
    // Limited to the nearest page this would be 1; an unknown method is expected to fall back to
    // the graphical page 0 instead.
    pStore->Write(key(analysisSettingNames::kDisplayMethod), 7L);
    pStore->Write(key(analysisSettingNames::kAOIFullMode), wxString("yes"));
    // Not among the combo box's choices: it must not reach the plot, whose selection is still
    // empty at the end.
    pStore->Write(key(analysisSettingNames::kPlotSelection), wxString("Third"));
    PageControls& page = showControls();
    // reopenedStore() deletes the object behind pStore, which must not be used from here on. The
    // values now come from the file, as they would after a restart.
    page.controls.Load(reopenedStore());
    const ImageAnalysisPlotControls& c = page.controls;
    EXPECT_EQ(c.pSCAOIx->GetValue(), 0);
    EXPECT_EQ(c.pSCAOIw->GetValue(), 4096);
    EXPECT_EQ(c.pSCAOIh->GetValue(), 480);
    EXPECT_EQ(c.pSCHistoryDepth->GetValue(), 10000);
    EXPECT_EQ(page.plot().GetHistoryDepth(), 10000u);
    EXPECT_EQ(page.plot().GetDrawStartPercent(), 99);
    EXPECT_EQ(page.plot().GetDrawWindowWidthPercent(), 1);
    EXPECT_EQ(c.pSCDrawStepWidth->GetValue(), 8);
    EXPECT_EQ(page.plot().GetGridStepX(), 1);
    EXPECT_EQ(c.pSCUpdateSpeed->GetValue(), 1);
    EXPECT_EQ(page.plot().GetDisplayMethod(), PlotCanvasImageAnalysis::dmGraphical);
    EXPECT_EQ(c.pNBDisplayMethod->GetSelection(), 0);
    EXPECT_FALSE(page.plot().IsAOIFullMode());
    EXPECT_EQ(page.plot().GetPlotSelection(), "");
}

// The plot's outline on an image canvas beside it.
class AnalysisPlotOutlineTest : public AnalysisPlotTest
{
protected:
    static wxImage paintedScreenshot(ImageCanvas& canvas, const std::string& name)
    {
        // Refresh() marks the canvas as outdated and Update() has it painted at once. The display
        // may still be in progress then, so events are pumped until the flag clears; an earlier
        // screenshot could miss the last change of the outline.
        canvas.Refresh();
        canvas.Update();
        const ImageCanvasTestAccess access(canvas);
        // An ASSERT macro needs a function returning void, so after a timeout the test is marked
        // as failed and the screenshot is still taken.
        EXPECT_TRUE(pumpUntil([&access] { return !access.isDisplayInProgress(); }));
        pumpPending();
        return takeScreenshot(&canvas, name);
    }
};

TEST_F(AnalysisPlotOutlineTest, ActivationShowsTheOutlineInTheAOIColourAndDeactivationRemovesIt)
{
    auto* pFrame = new PlotTestFrame(wxSize(600, 300));
    // add() itself passes the frame as the first argument, so the pFrame given here is the
    // constructor's second.
    ImageCanvas* const pCanvas =
        pFrame->add<ImageCanvas>(pFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "Display", true);
    TestAnalysisPlot* const pPlot = pFrame->add<TestAnalysisPlot>(false);
    showAndPaint(pFrame);
    const va::ImageBufferDesc image(ibpfMono8, 200, 150);
    // A uniform grey, so that the image has no pixel of the magenta counted below.
    std::memset(image.getBuffer()->vpData, 128, 200 * 150);
    ASSERT_TRUE(pCanvas->SetImage(image, 0, true));
    pPlot->RegisterImageCanvas(pCanvas);
    pPlot->SetAOIColour(wxColour(255, 0, 255));
    ASSERT_TRUE(pPlot->SetAOI(image.getBuffer(), 20, 30, 100, 60));
    // Canvas, colour and AOI are set, but an inactive plot has no outline.
    EXPECT_EQ(pPlot->GetAOIOutline(), nullptr);

    pPlot->SetActive(true);
    ASSERT_NE(pPlot->GetAOIOutline(), nullptr);
    EXPECT_EQ(pPlot->GetAOIOutline()->m_rect, wxRect(20, 30, 100, 60));
    EXPECT_EQ(pPlot->GetAOIOutline()->m_label, "Test Plot");
    EXPECT_EQ(pPlot->GetAOIOutline()->m_pen.GetColour(), wxColour(255, 0, 255));
    const wxImage active = paintedScreenshot(*pCanvas, "active");
    const wxRect shown(0, 0, active.GetWidth(), active.GetHeight());
    // At a scale of 1 the outline is about 2 * (100 + 60) = 320 pixels long, so the bound of 200
    // does not depend on the exact drawing of lines and label.
    EXPECT_GT(countPixels(active, shown, wxColour(255, 0, 255)), 200);

    // A change of the AOI moves the outline.
    ASSERT_TRUE(pPlot->SetAOI(image.getBuffer(), 50, -1, -1, -1));
    // The -1 values kept y, width and height. 50 + 100 still fits into the 200 columns, so nothing
    // is cut.
    EXPECT_EQ(pPlot->GetAOIOutline()->m_rect, wxRect(50, 30, 100, 60));

    pPlot->SetActive(false);
    EXPECT_EQ(pPlot->GetAOIOutline(), nullptr);
    const wxImage inactive = paintedScreenshot(*pCanvas, "inactive");
    // The canvas has kept its size, so the first screenshot's rectangle covers this one too. Not a
    // single pixel of the outline or its label may remain.
    EXPECT_EQ(countPixels(inactive, shown, wxColour(255, 0, 255)), 0);
}

// The plot may outlive the canvas it drew its outline on: it must not reach the deleted canvas.
TEST_F(AnalysisPlotOutlineTest, OutlivesItsCanvas)
{
    auto* pFrame = new PlotTestFrame(wxSize(600, 300));
    auto* pCanvas =
        pFrame->add<ImageCanvas>(pFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "Display", true);
    TestAnalysisPlot* const pPlot = pFrame->add<TestAnalysisPlot>(false);
    showAndPaint(pFrame);
    pPlot->RegisterImageCanvas(pCanvas);
    pPlot->SetActive(true);
    ASSERT_NE(pPlot->GetAOIOutline(), nullptr);
    // Destroy the canvas while the outline is registered: the SetActive(false) below then has an
    // outline to give up whose canvas is gone.
    pCanvas->Destroy();
    pumpPending();
    pPlot->SetActive(false);
    pPlot->SetActive(true);
    // The plot is active again, but without a canvas there is nothing to draw on, and no new
    // outline is made.
    EXPECT_EQ(pPlot->GetAOIOutline(), nullptr);
}

} // namespace
} // namespace analysisPlotGuiTest

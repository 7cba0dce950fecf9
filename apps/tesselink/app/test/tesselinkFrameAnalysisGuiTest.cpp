// The analysis plot pages of the main frame: their controls per plot, their handlers, the info plot's property list
// and the buffer part index.
#include "CaptureThread.h"
#include "ClippedWindows.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "HistogramCanvas.h"
#include "HistogramCanvasPixel.h"
#include "ImageCanvas.h"
#include "PixelProbes.h"
#include "PlotCanvasImageAnalysis.h"
#include "PlotCanvasInfo.h"
#include "RequestInfoData.h"
#include "Screenshot.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "WrappedQuandorCalls.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace frameAnalysisGuiTest {
namespace {

namespace va = Vexlor::acquire;

// One call of RefreshData as the plot received it.
struct AnalysisRefresh
{
    int x;
    int y;
    int width;
    int height;
    bool force;
    bool operator==(const AnalysisRefresh&) const = default;
};

std::ostream& operator<<(std::ostream& out, const AnalysisRefresh& refresh)
{
    return out << "(" << refresh.x << ", " << refresh.y << ", " << refresh.width << ", " << refresh.height << ", "
               << (refresh.force ? "forced" : "not forced") << ")";
}

// The pixel histogram as the frame creates it, recording each refresh before it analyses.
class RecordingHistogram : public HistogramCanvasPixel
{
public:
    using HistogramCanvasPixel::HistogramCanvasPixel;
    void RefreshData(const RequestData& data, int x, int y, int width, int height, bool force) override
    {
        refreshes.push_back({x, y, width, height, force});
        HistogramCanvasPixel::RefreshData(data, x, y, width, height, force);
    }
    std::vector<AnalysisRefresh> refreshes;
};

void sendSpin(wxSpinCtrl* pSpin, int value)
{
    ASSERT_NE(pSpin, nullptr);
    pSpin->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, pSpin->GetId());
    event.SetEventObject(pSpin);
    event.SetPosition(value);
    pSpin->GetEventHandler()->ProcessEvent(event);
}

void sendCheck(wxCheckBox* pCheckBox, bool isChecked)
{
    ASSERT_NE(pCheckBox, nullptr);
    pCheckBox->SetValue(isChecked);
    wxCommandEvent event(wxEVT_CHECKBOX, pCheckBox->GetId());
    event.SetEventObject(pCheckBox);
    event.SetInt(isChecked ? 1 : 0);
    pCheckBox->GetEventHandler()->ProcessEvent(event);
}

std::vector<std::string> comboItems(const wxComboBox* pCombo)
{
    std::vector<std::string> items;
    for (unsigned int i = 0; i < pCombo->GetCount(); ++i)
        items.push_back(pCombo->GetString(i).utf8_string());
    return items;
}

// The label of the grid row that holds pControl: the window before it in its sizer; empty when there is none.
wxString labelOf(const wxWindow* pControl)
{
    const wxSizer* const pSizer = pControl->GetContainingSizer();
    if (pSizer == nullptr)
        return wxString();
    const wxStaticText* pLast = nullptr;
    for (const wxSizerItem* pItem : pSizer->GetChildren()) {
        if (pItem->GetWindow() == pControl)
            return pLast != nullptr ? pLast->GetLabel() : wxString();
        pLast = dynamic_cast<const wxStaticText*>(pItem->GetWindow());
    }
    return wxString();
}

class FrameAnalysisPages : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = createFrame();
        TesselinkFrameTestAccess(*m_pFrame).logWindow()->Clear();
    }
    void TearDown() override
    {
        destroyAllWindows();
        TesselinkGuiTest::TearDown();
    }
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    ImageAnalysisPlotControls& controls(int slot) { return access().analysisControls(slot); }
    // Selects the analysis notebook's page of the slot's plot, as a click on its tab does.
    void selectPage(int slot)
    {
        wxNotebook* const pNotebook = access().analysisNotebook();
        for (size_t page = 0; page < pNotebook->GetPageCount(); ++page)
            if (pNotebook->GetPageText(page) == controls(slot).pPlot->GetName()) {
                pNotebook->SetSelection(page);
                pumpPending();
                return;
            }
        ADD_FAILURE() << "no page of slot " << slot;
    }
    // Slot 1's plot becomes a recording one, active, in the plot's place.
    RecordingHistogram* recordSlot1()
    {
        ImageAnalysisPlotControls& slot1 = controls(1);
        auto* const pPlot = new RecordingHistogram(slot1.pNBDisplayMethod, analysisPlotIdBase(1), wxDefaultPosition,
                                                   wxDefaultSize, wxBORDER_NONE, "Recording Histogram", true);
        slot1.pPlot = pPlot;
        return pPlot;
    }

    TesselinkFrame* m_pFrame = nullptr;
};

// What each slot's page holds: the controls of its plot's features, with their ids, ranges and first values.
struct PageCase
{
    int slot;
    bool hasBayerParity;
    bool hasPlotSelection;
    bool hasHistoryDepth;
    bool hasDrawWindow;
    bool hasDrawStepWidth;
    bool hasGridSteps;
    wxColour aoiColour;
};

TEST_F(FrameAnalysisPages, EachPageHoldsTheControlsOfItsPlot)
{
    const std::vector<PageCase> cases = {
        {1, true, false, false, true, true, false, wxColour(255, 0, 128)},
        {2, true, false, false, true, false, false, *wxBLUE},
        {3, true, false, false, true, false, false, wxColour(255, 128, 0)},
        {4, true, false, false, true, true, false, wxColour(255, 0, 255)},
        {5, true, false, false, true, true, false, *wxGREEN},
        {6, true, true, true, true, false, false, *wxRED},
        {7, false, false, false, false, false, true, wxColour(255, 128, 128)},
    };
    struct SpinExpectation
    {
        wxSpinCtrl* pSpin;
        int offset;
        const char* label;
        int min;
        int max;
        int value;
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot);
        const int base = 256 * c.slot;
        const ImageAnalysisPlotControls& page = controls(c.slot);
        ASSERT_NE(page.pPlot, nullptr);
        EXPECT_EQ(page.pPlot->GetId(), base);
        EXPECT_EQ(page.pPlot->GetAOIColour(), c.aoiColour);
        ASSERT_NE(page.pCBAOIFullMode, nullptr);
        EXPECT_EQ(page.pCBAOIFullMode->GetId(), base + 0);
        EXPECT_EQ(page.pCBAOIFullMode->GetLabel(), "Full AOI Mode");
        EXPECT_EQ(page.pCBProcessBayerParity != nullptr, c.hasBayerParity);
        if (page.pCBProcessBayerParity != nullptr) {
            EXPECT_EQ(page.pCBProcessBayerParity->GetId(), base + 1);
            EXPECT_EQ(page.pCBProcessBayerParity->GetLabel(), "Process Bayer Parity");
            EXPECT_EQ(page.pCBProcessBayerParity->GetToolTipText(),
                      "When enabled, Bayer raw images will be treated as 4 channel images");
        }
        EXPECT_EQ(page.pCOPlotSelection != nullptr, c.hasPlotSelection);
        if (page.pCOPlotSelection != nullptr) {
            EXPECT_EQ(page.pCOPlotSelection->GetId(), base + 6);
            EXPECT_EQ(labelOf(page.pCOPlotSelection), "Plot Selection:");
            const std::vector<wxString>& names = page.pPlot->GetPlotSelectionNames();
            ASSERT_EQ(page.pCOPlotSelection->GetCount(), names.size());
            for (unsigned int i = 0; i < names.size(); ++i) {
                EXPECT_EQ(page.pCOPlotSelection->GetString(i), names[i]);
                EXPECT_EQ(reinterpret_cast<uintptr_t>(page.pCOPlotSelection->GetClientData(i)), i);
            }
            EXPECT_EQ(page.pCOPlotSelection->GetSelection(), 0);
        }
        EXPECT_EQ(page.pSCHistoryDepth != nullptr, c.hasHistoryDepth);
        EXPECT_EQ(page.pSCDrawStart != nullptr, c.hasDrawWindow);
        EXPECT_EQ(page.pSCDrawWindow != nullptr, c.hasDrawWindow);
        EXPECT_EQ(page.pSCDrawStepWidth != nullptr, c.hasDrawStepWidth);
        EXPECT_EQ(page.pSCGridStepsX != nullptr, c.hasGridSteps);
        EXPECT_EQ(page.pSCGridStepsY != nullptr, c.hasGridSteps);

        const int updateFrequency = page.pPlot->GetUpdateFrequency();
        const std::vector<SpinExpectation> spins = {
            {page.pSCAOIx, 2, "AOI X-Offset:", 0, 639, 0},
            {page.pSCAOIy, 3, "AOI Y-Offset:", 0, 479, 0},
            {page.pSCAOIw, 4, "AOI Width:", 1, 640, 640},
            {page.pSCAOIh, 5, "AOI Height:", 1, 480, 480},
            {page.pSCHistoryDepth, 7, "History Depth:", 5, 10000, 20},
            {page.pSCDrawStart, 8, "Draw Start(%):", 0, 99, 0},
            {page.pSCDrawWindow, 9, "Draw Window(%):", 1, 100, 100},
            {page.pSCDrawStepWidth, 10, "Draw Step Width:", 0, 8, 0},
            {page.pSCGridStepsX, 11, "Grid Steps X:", 1, 100, 1},
            {page.pSCGridStepsY, 12, "Grid Steps Y:", 1, 100, 1},
            {page.pSCUpdateSpeed, 13, "Update Interval:", page.pPlot->GetUpdateFrequencyMin(),
             page.pPlot->GetUpdateFrequencyMax(), updateFrequency},
        };
        for (const SpinExpectation& spin : spins) {
            if (spin.pSpin == nullptr)
                continue;
            SCOPED_TRACE(spin.label);
            EXPECT_EQ(spin.pSpin->GetId(), base + spin.offset);
            EXPECT_EQ(labelOf(spin.pSpin), spin.label);
            EXPECT_EQ(spin.pSpin->GetMin(), spin.min);
            EXPECT_EQ(spin.pSpin->GetMax(), spin.max);
            EXPECT_EQ(spin.pSpin->GetValue(), spin.value);
            EXPECT_TRUE(spin.pSpin->HasFlag(wxSP_ARROW_KEYS));
        }
        if (page.pSCDrawStepWidth != nullptr) {
            EXPECT_TRUE(page.pSCDrawStepWidth->GetToolTipText().StartsWith("Defines the number of points"));
            EXPECT_TRUE(page.pSCDrawStepWidth->GetToolTipText().EndsWith("because of rounding"));
        }
        // Only the draw step width's row and the Bayer check box explain themselves.
        EXPECT_TRUE(page.pSCAOIx->GetToolTipText().empty());
        EXPECT_TRUE(page.pCBAOIFullMode->GetToolTipText().empty());

        ASSERT_NE(page.pNBDisplayMethod, nullptr);
        EXPECT_EQ(page.pNBDisplayMethod->GetId(), base + 14);
        ASSERT_EQ(page.pNBDisplayMethod->GetPageCount(), 2u);
        EXPECT_EQ(page.pNBDisplayMethod->GetPageText(0), "Graphical");
        EXPECT_EQ(page.pNBDisplayMethod->GetPage(0), page.pPlot);
        EXPECT_EQ(page.pNBDisplayMethod->GetPageText(1), "Numerical");
        EXPECT_EQ(page.pNBDisplayMethod->GetPage(1)->GetId(), base + 15);
        EXPECT_EQ(page.pNBDisplayMethod->GetSelection(), 0);
    }
    EXPECT_EQ(m_pFrame->CreateImageAnalysisPlotControls(access().analysisNotebook(), 300), nullptr);
    EXPECT_EQ(m_pFrame->CreateImageAnalysisPlotControls(access().analysisNotebook(), 2048), nullptr);
}

// The vector scope's page and the pixel histogram's, as the user sees them with room for the analysis tabs: every
// control inside the page, none given less than it needs.
TEST_F(FrameAnalysisPages, PagesShowEveryControlWhole)
{
    // The window manager's answer to a new size arrives later.
    const wxSize frameSize(1400, 1100);
    m_pFrame->SetSize(frameSize);
    ASSERT_TRUE(pumpUntil([&] { return m_pFrame->GetSize() == frameSize; }));
    wxSplitterWindow* const pSplitter = access().horizontalSplitter();
    ASSERT_TRUE(pSplitter->IsSplit());
    pSplitter->SetSashPosition(pSplitter->GetClientSize().GetHeight() - 480);
    wxNotebook* const pNotebook = access().analysisNotebook();
    ASSERT_TRUE(pumpUntil([&] { return pNotebook->GetClientSize().GetHeight() >= 400; }));
    for (const int slot : {7, 1}) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        selectPage(slot);
        wxWindow* const pPage = controls(slot).pCBAOIFullMode->GetParent();
        // A page shown for the first time gets its size from the toolkit later.
        ASSERT_TRUE(pumpUntil([&] { return pPage->IsShownOnScreen() && pPage->GetClientSize().GetHeight() >= 350; }))
            << pPage->GetClientSize().GetHeight();
        pPage->Layout();
        m_pFrame->Refresh();
        m_pFrame->Update();
        pumpPending();
        EXPECT_EQ(clippedWindows(pPage), std::vector<std::string>());
        const wxRect pageRect(wxPoint(0, 0), pPage->GetClientSize());
        for (const wxWindow* pChild : pPage->GetChildren()) {
            if (!pChild->IsShown())
                continue;
            EXPECT_TRUE(pageRect.Contains(pChild->GetRect()))
                << pChild->GetClassInfo()->GetClassName() << " at " << pChild->GetRect().x << ","
                << pChild->GetRect().y << " " << pChild->GetRect().width << "x" << pChild->GetRect().height
                << " in " << pageRect.width << "x" << pageRect.height;
        }
        const wxImage shot = takeScreenshot(pPage, "analysis-page-slot-" + std::to_string(slot));
        ASSERT_TRUE(shot.IsOk());
        // The check box's label is drawn: the row of "Full AOI Mode" is not one colour.
        const wxRect row = rectIn(controls(slot).pCBAOIFullMode, pPage);
        const wxColour background = pixelAt(shot, wxPoint(row.GetRight() - 1, row.y + row.height / 2));
        EXPECT_LT(countPixels(shot, row, background, 8), row.width * row.height);
        // The last row's spin control is drawn where the page put it.
        const wxRect spin = rectIn(controls(slot).pSCUpdateSpeed, pPage);
        EXPECT_LT(countPixels(shot, spin, pixelAt(shot, spin.GetTopLeft() + wxPoint(2, 2)), 8),
                  spin.width * spin.height);
    }
}

TEST_F(FrameAnalysisPages, HandlersDriveTheirSlotsPlot)
{
    RecordingHistogram* const pPlot = recordSlot1();
    ImageAnalysisPlotControls& slot1 = controls(1);

    // An AOI spin refreshes with its own value only, not forced; nothing while the frame writes the controls.
    sendSpin(slot1.pSCAOIx, 10);
    sendSpin(slot1.pSCAOIy, 11);
    sendSpin(slot1.pSCAOIw, 12);
    sendSpin(slot1.pSCAOIh, 13);
    access().isAOIUpdateGuardSet() = true;
    sendSpin(slot1.pSCAOIx, 20);
    access().isAOIUpdateGuardSet() = false;
    EXPECT_EQ(pPlot->refreshes, (std::vector<AnalysisRefresh>{{10, -1, -1, -1, false},
                                                                {-1, 11, -1, -1, false},
                                                                {-1, -1, 12, -1, false},
                                                                {-1, -1, -1, 13, false}}));

    // Both check boxes force a refresh with the four AOI controls' values; the full AOI mode locks them.
    pPlot->refreshes.clear();
    sendSpin(slot1.pSCAOIx, 10);
    pPlot->refreshes.clear();
    sendCheck(slot1.pCBAOIFullMode, true);
    EXPECT_TRUE(pPlot->IsAOIFullMode());
    for (const wxSpinCtrl* pSpin : {slot1.pSCAOIx, slot1.pSCAOIy, slot1.pSCAOIw, slot1.pSCAOIh})
        EXPECT_FALSE(pSpin->IsEnabled());
    sendCheck(slot1.pCBProcessBayerParity, true);
    EXPECT_TRUE(pPlot->IsProcessBayerParity());
    sendCheck(slot1.pCBAOIFullMode, false);
    EXPECT_TRUE(slot1.pSCAOIx->IsEnabled());
    EXPECT_EQ(pPlot->refreshes, (std::vector<AnalysisRefresh>{
                                    {10, 11, 12, 13, true}, {10, 11, 12, 13, true}, {10, 11, 12, 13, true}}));
    // Inactive, the check boxes still set the plot but analyse nothing.
    pPlot->refreshes.clear();
    pPlot->SetActive(false);
    sendCheck(slot1.pCBProcessBayerParity, false);
    EXPECT_FALSE(pPlot->IsProcessBayerParity());
    EXPECT_TRUE(pPlot->refreshes.empty());

    // Drawing range and step width reach the plot.
    sendSpin(slot1.pSCDrawStart, 30);
    sendSpin(slot1.pSCDrawWindow, 40);
    sendSpin(slot1.pSCDrawStepWidth, 2);
    EXPECT_EQ(pPlot->GetDrawStartPercent(), 30);
    EXPECT_EQ(pPlot->GetDrawWindowWidthPercent(), 40);

    // The vector scope's grid steps force a refresh with the AOI kept.
    ImageAnalysisPlotControls& slot7 = controls(7);
    sendSpin(slot7.pSCGridStepsX, 4);
    sendSpin(slot7.pSCGridStepsY, 6);
    EXPECT_EQ(slot7.pPlot->GetGridStepX(), 4);
    EXPECT_EQ(slot7.pPlot->GetGridStepY(), 6);

    // The intensity plot's history depth and selection.
    ImageAnalysisPlotControls& slot6 = controls(6);
    sendSpin(slot6.pSCHistoryDepth, 50);
    EXPECT_EQ(slot6.pPlot->GetHistoryDepth(), 50u);
    ASSERT_GE(slot6.pCOPlotSelection->GetCount(), 2u);
    const wxString second = slot6.pCOPlotSelection->GetString(1);
    slot6.pCOPlotSelection->SetSelection(1);
    wxCommandEvent text(wxEVT_TEXT, slot6.pCOPlotSelection->GetId());
    text.SetEventObject(slot6.pCOPlotSelection);
    text.SetString(second);
    slot6.pCOPlotSelection->GetEventHandler()->ProcessEvent(text);
    EXPECT_EQ(slot6.pPlot->GetPlotSelection(), second);

    // One update interval changes: every plot takes its own control's again.
    for (int slot = 2; slot <= 7; ++slot)
        controls(slot).pSCUpdateSpeed->SetValue(slot);
    sendSpin(controls(3).pSCUpdateSpeed, 9);
    for (int slot = 2; slot <= 7; ++slot)
        EXPECT_EQ(controls(slot).pPlot->GetUpdateFrequency(), slot == 3 ? 9 : slot) << "slot " << slot;
}

TEST_F(FrameAnalysisPages, DisplayMethodFollowsOnlyTheSelectedPlotsPage)
{
    ImageAnalysisPlotControls& slot2 = controls(2);
    // Another page of the analysis notebook is selected: switching slot 2's tab does nothing.
    access().analysisNotebook()->SetSelection(0);
    pumpPending();
    ASSERT_EQ(access().selectedAnalysisPlot(), -1);
    slot2.pNBDisplayMethod->SetSelection(1);
    pumpPending();
    EXPECT_EQ(slot2.pPlot->GetDisplayMethod(), PlotCanvasImageAnalysis::dmGraphical);

    selectPage(2);
    ASSERT_EQ(access().selectedAnalysisPlot(), 1);
    slot2.pNBDisplayMethod->SetSelection(0);
    pumpPending();
    slot2.pNBDisplayMethod->SetSelection(1);
    pumpPending();
    EXPECT_EQ(slot2.pPlot->GetDisplayMethod(), PlotCanvasImageAnalysis::dmNumerical);
    slot2.pNBDisplayMethod->SetSelection(0);
    pumpPending();
    EXPECT_EQ(slot2.pPlot->GetDisplayMethod(), PlotCanvasImageAnalysis::dmGraphical);
}

TEST_F(FrameAnalysisPages, WithoutADeviceTheInfoPlotOffersNoneAndTheBufferPartStillRefreshes)
{
    wxComboBox* const pCombo = access().infoPlotSelection();
    ASSERT_NE(pCombo, nullptr);
    pCombo->Append("Info/Stale");
    pCombo->SetSelection(1);
    m_pFrame->UpdateInfoPlotCombo();
    EXPECT_EQ(comboItems(pCombo), std::vector<std::string>{"None"});
    EXPECT_EQ(pCombo->GetSelection(), 0);
    EXPECT_EQ(pCombo->GetValue(), "None");

    // No device: the displays show their images again.
    ImageCanvas* const pCanvas = access().displays()[0];
    m_pFrame->SetBufferPartIndexToDisplay(2);
    EXPECT_EQ(pCanvas->GetImageBuffer(), access().displayData()[0].image.getBuffer());
    EXPECT_TRUE(access().logWindow()->GetValue().empty());
}

// The main frame with the simulated camera opened by its own device data handler, as the viewer opens it.
class FrameAnalysisWithDevice : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = createFrame();
        m_pFrame->Bind(imageInfoEvent, [this](wxCommandEvent& event) {
            // The event keeps its information.
            if (const auto* pInfo = static_cast<const RequestInfoData*>(event.GetClientData()))
                m_lastInfo = *pInfo;
            ++m_infoEvents;
        });
        access().logWindow()->Clear();
        open();
    }
    void TearDown() override
    {
        pumpPending();
        destroyAllWindows();
        TesselinkGuiTest::TearDown();
    }
    void open()
    {
        DevicePropertyHandler& handler = access().devicePropertyHandler();
        handler.SetActiveDevice("VD000001");
        handler.OpenDriver("VD000001", m_pFrame, 1);
        m_pCamera = handler.GetActiveDevice(&m_pFunctions, nullptr, &m_pThread);
        ASSERT_NE(m_pCamera, nullptr);
        ASSERT_NE(m_pFunctions, nullptr);
        ASSERT_NE(m_pThread, nullptr);
    }
    // The information of one image captured by the capture thread.
    RequestInfoData captureInfo()
    {
        const int before = m_infoEvents;
        EXPECT_EQ(m_pThread->RequestSingle(false), 0);
        EXPECT_TRUE(pumpUntil([&] { return m_infoEvents > before; }));
        return m_lastInfo;
    }
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    wxComboBox* combo() { return access().infoPlotSelection(); }
    // Selects the entry as the user does; the box's text event goes to the frame.
    void choose(const wxString& entry)
    {
        const int index = combo()->FindString(entry);
        ASSERT_NE(index, wxNOT_FOUND) << entry;
        combo()->SetSelection(index);
        wxCommandEvent event(wxEVT_TEXT, combo()->GetId());
        event.SetEventObject(combo());
        event.SetString(entry);
        combo()->GetEventHandler()->ProcessEvent(event);
    }

    TesselinkFrame* m_pFrame = nullptr;
    va::Device* m_pCamera = nullptr;
    va::FunctionInterface* m_pFunctions = nullptr;
    CaptureThread* m_pThread = nullptr;
    int m_infoEvents = 0;
    RequestInfoData m_lastInfo;
};

TEST_F(FrameAnalysisWithDevice, InfoPlotListsTheRequestsNumbersAndKeepsTheChoice)
{
    m_pFrame->UpdateInfoPlotCombo();
    const std::vector<std::string> items = comboItems(combo());
    for (const char* pName : {"Info/ExposeTime_us", "Info/FrameNr", "Info/Gain_dB"})
        EXPECT_NE(std::find(items.begin(), items.end(), pName), items.end()) << pName;
    EXPECT_EQ(std::find(items.begin(), items.end(), "None"), items.end());
    EXPECT_EQ(combo()->GetSelection(), 0);

    // The capture thread plots the chosen property: a double's type arrives with the request information.
    choose("Info/Gain_dB");
    EXPECT_EQ(captureInfo().valueType, va::ctPropFloat);
    // Offered again by the reopened device: the choice stays, and its new capture thread plots it.
    access().closeDriver("VD000001");
    ASSERT_NO_FATAL_FAILURE(open());
    m_pFrame->UpdateInfoPlotCombo();
    EXPECT_EQ(combo()->GetValue(), "Info/Gain_dB");
    EXPECT_EQ(captureInfo().valueType, va::ctPropFloat);

    // A choice the request does not offer falls back to the first entry.
    combo()->Append("Info/Gone");
    combo()->SetStringSelection("Info/Gone");
    m_pFrame->UpdateInfoPlotCombo();
    EXPECT_EQ(combo()->GetSelection(), 0);
    EXPECT_EQ(combo()->GetValue(), wxString(items.front()));
    EXPECT_TRUE(access().logWindow()->GetValue().empty());
}

// A handle query that fails halfway through the request's tree leaves neither half a list nor the old path.
TEST_F(FrameAnalysisWithDevice, FailureWhileListingFallsBackToNoneAndIsLogged)
{
    m_pFrame->UpdateInfoPlotCombo();
    choose("Info/Gain_dB");
    ASSERT_EQ(captureInfo().valueType, va::ctPropFloat);
    const va::Request* const pRequest = m_pFunctions->getRequest(0);
    const int hInfo = va::ComponentLocator(pRequest->getComponentLocator().searchBase()).findComponent("Info");
    ASSERT_NE(hInfo, -1);
    {
        const ScopedComponentTypeFailure failure(hInfo);
        m_pFrame->UpdateInfoPlotCombo();
        EXPECT_GE(ScopedComponentTypeFailure::failedCalls(), 1);
    }
    EXPECT_EQ(comboItems(combo()), std::vector<std::string>{"None"});
    EXPECT_EQ(combo()->GetSelection(), 0);
    const wxString log = access().logWindow()->GetValue();
    EXPECT_NE(log.Find("Error origin: type"), wxNOT_FOUND) << log;
    // The thread plots nothing: the information keeps its default type.
    EXPECT_EQ(captureInfo().valueType, RequestInfoData().valueType);
    EXPECT_EQ(captureInfo().value.i64, 0);
}

TEST_F(FrameAnalysisWithDevice, BufferPartIndexGoesToTheCaptureThread)
{
    m_pFrame->SetBufferPartIndexToDisplay(3);
    EXPECT_EQ(m_pThread->GetBufferPartIndex(), 3);
    wxSpinCtrl* const pSpin = access().bufferPartIndexControl();
    ASSERT_NE(pSpin, nullptr);
    pSpin->SetRange(0, 5);
    sendSpin(pSpin, 1);
    EXPECT_EQ(m_pThread->GetBufferPartIndex(), 1);
}

} // namespace
} // namespace frameAnalysisGuiTest

#include "TesselinkFrame.h"

#include "HistogramCanvasPixel.h"
#include "HistogramCanvasSpatialNoise.h"
#include "HistogramCanvasTemporalNoise.h"
#include "LineProfileCanvasHorizontal.h"
#include "LineProfileCanvasVertical.h"
#include "PlotCanvasIntensity.h"
#include "VectorScopeCanvas.h"

#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace {

// The analysis plots by slot, 1 first.
constexpr std::array<const char*, kAnalysisPlotSlotCount> kAnalysisPlotNames = {
    "Pixel Histogram",          "Horizontal Line Profile", "Vertical Line Profile", "Spatial Noise Histogram",
    "Temporal Noise Histogram", "Intensity Plot",          "Vector Scope"};
constexpr int kPageScrollRate = 10;

// The plot of a slot, inactive, named after its page.
PlotCanvasImageAnalysis* createAnalysisPlot(int slot, wxWindow* pParent, int id)
{
    const wxString name = kAnalysisPlotNames[static_cast<size_t>(slot - 1)];
    const wxPoint position = wxDefaultPosition;
    const wxSize size = wxDefaultSize;
    switch (slot) {
    case 1:
        return new HistogramCanvasPixel(pParent, id, position, size, wxBORDER_NONE, name, false);
    case 2:
        return new LineProfileCanvasHorizontal(pParent, id, position, size, wxBORDER_NONE, name, false);
    case 3:
        return new LineProfileCanvasVertical(pParent, id, position, size, wxBORDER_NONE, name, false);
    case 4:
        return new HistogramCanvasSpatialNoise(pParent, id, position, size, wxBORDER_NONE, name, false);
    case 5:
        return new HistogramCanvasTemporalNoise(pParent, id, position, size, wxBORDER_NONE, name, false);
    case 6:
        return new PlotCanvasIntensity(pParent, id, position, size, wxBORDER_NONE, name, false);
    default:
        return new VectorScopeCanvas(pParent, id, position, size, wxBORDER_NONE, name, false);
    }
}

} // namespace

// TODO: the page holds only its plot and its update interval until the page's other controls exist; then the plot is
// registered through RegisterAnalysisPlot.
wxScrolledWindow* TesselinkFrame::CreateImageAnalysisPlotControls(wxWindow* pParent, int idBase)
{
    const int slot = idBase >> kAnalysisPlotIdShift;
    if (analysisPlotIdBase(slot) != idBase || slot < 1 || slot > kAnalysisPlotSlotCount)
        return nullptr;
    ImageAnalysisPlotControls& controls = m_analysisControls[static_cast<size_t>(slot - 1)];

    auto* pPage = new wxScrolledWindow(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    pPage->SetScrollRate(kPageScrollRate, kPageScrollRate);
    controls.pNBDisplayMethod = new wxNotebook(pPage, idBase + apcNBDisplayMethod, wxDefaultPosition, wxDefaultSize, 0);
    controls.pPlot = createAnalysisPlot(slot, controls.pNBDisplayMethod, idBase);
    controls.pNBDisplayMethod->InsertPage(0, controls.pPlot, "Graphical", true);

    auto* pGrid = new wxFlexGridSizer(2, 0, 0);
    pGrid->AddGrowableCol(1, 2);
    const PlotCanvasImageAnalysis& plot = *controls.pPlot;
    controls.pSCUpdateSpeed =
        new wxSpinCtrl(pPage, idBase + apcSCUpdateSpeed, wxString::Format("%d", plot.GetUpdateFrequency()),
                       wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, plot.GetUpdateFrequencyMin(),
                       plot.GetUpdateFrequencyMax(), plot.GetUpdateFrequency());
    controls.pSCUpdateSpeed->SetIncrement(1);
    pGrid->Add(new wxStaticText(pPage, wxID_ANY, "Update Interval:"), wxSizerFlags().CenterVertical());
    pGrid->Add(controls.pSCUpdateSpeed, wxSizerFlags().Expand());

    auto* pColumn = new wxBoxSizer(wxVERTICAL);
    pColumn->Add(pGrid);
    auto* pOuter = new wxBoxSizer(wxHORIZONTAL);
    pOuter->Add(pColumn);
    controls.pNBDisplayMethod->SetMinSize(wxSize(100, 50));
    pOuter->Add(controls.pNBDisplayMethod, wxSizerFlags(1).Expand());
    pPage->SetSizer(pOuter);
    return pPage;
}

void TesselinkFrame::UpdateInfoPlotCombo() {}

void TesselinkFrame::ConfigureAnalysisPlot(const wxRect*) {}

void TesselinkFrame::OnNotebookPageChanged(wxBookCtrlEvent&) {}

void TesselinkFrame::OnAnalysisPlotCBAOIFullMode(wxCommandEvent&) {}

void TesselinkFrame::OnAnalysisPlotCBProcessBayerParity(wxCommandEvent&) {}

void TesselinkFrame::OnAnalysisPlotAOIxChanged(wxSpinEvent&) {}

void TesselinkFrame::OnAnalysisPlotAOIyChanged(wxSpinEvent&) {}

void TesselinkFrame::OnAnalysisPlotAOIwChanged(wxSpinEvent&) {}

void TesselinkFrame::OnAnalysisPlotAOIhChanged(wxSpinEvent&) {}

void TesselinkFrame::OnAnalysisPlot_PlotSelectionChanged(wxCommandEvent&) {}

void TesselinkFrame::OnAnalysisPlotHistoryDepthChanged(wxSpinEvent&) {}

void TesselinkFrame::OnAnalysisPlotDrawStartChanged(wxSpinEvent&) {}

void TesselinkFrame::OnAnalysisPlotDrawWindowChanged(wxSpinEvent&) {}

void TesselinkFrame::OnAnalysisPlotDrawStepWidthChanged(wxSpinEvent&) {}

void TesselinkFrame::OnAnalysisPlotGridXStepsChanged(wxSpinEvent&) {}

void TesselinkFrame::OnAnalysisPlotGridYStepsChanged(wxSpinEvent&) {}

void TesselinkFrame::OnAnalysisPlotUpdateSpeedChanged(wxSpinEvent&) {}

void TesselinkFrame::OnNBDisplayMethodPageChanged(wxBookCtrlEvent&) {}

void TesselinkFrame::OnInfoPlot_PlotSelectionComboTextChanged(wxCommandEvent&) {}

void TesselinkFrame::OnCBEnableInfoPlot(wxCommandEvent&) {}

void TesselinkFrame::OnBufferPartIndexChanged(wxSpinEvent&) {}

void TesselinkFrame::OnInfoPlotUpdateSpeedChanged(wxSpinEvent&) {}

void TesselinkFrame::OnInfoPlotUpdateHistoryDepthChanged(wxSpinEvent&) {}

void TesselinkFrame::OnCBInfoPlotDifferences(wxCommandEvent&) {}

void TesselinkFrame::OnCBInfoPlotAutoScale(wxCommandEvent&) {}

void TesselinkFrame::OnCBEnableFeatureValueVsTimePlot(wxCommandEvent&) {}

void TesselinkFrame::OnFeatureValueVsTimePlotUpdateSpeedChanged(wxSpinEvent&) {}

void TesselinkFrame::OnFeatureValueVsTimePlotUpdateHistoryDepthChanged(wxSpinEvent&) {}

void TesselinkFrame::OnCBFeatureValueVsTimePlotDifferences(wxCommandEvent&) {}

void TesselinkFrame::OnCBFeatureValueVsTimePlotAutoScale(wxCommandEvent&) {}

#include "TesselinkFrame.h"

#include "DevicePropertyHandler.h"
#include "HistogramCanvasPixel.h"
#include "HistogramCanvasSpatialNoise.h"
#include "HistogramCanvasTemporalNoise.h"
#include "ImageCanvas.h"
#include "LineProfileCanvasHorizontal.h"
#include "LineProfileCanvasVertical.h"
#include "PlotCanvasFeatureVsTime.h"
#include "PlotCanvasIntensity.h"
#include "VectorScopeCanvas.h"

#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace {

// The analysis plots by page index.
constexpr std::array<const char*, kAnalysisPlotSlotCount> kAnalysisPlotNames = {
    "Pixel Histogram",          "Horizontal Line Profile", "Vertical Line Profile", "Spatial Noise Histogram",
    "Temporal Noise Histogram", "Intensity Plot",          "Vector Scope"};
constexpr int kPageScrollRate = 10;
// The AOI controls' ranges until an image is known.
constexpr int kAnalysisAOIDefaultWidth = 640;
constexpr int kAnalysisAOIDefaultHeight = 480;

// One AOI row of a page: its label and a spin control of the range, starting at initial.
wxSpinCtrl* addAnalysisAOISpin(wxWindow* pPage, wxFlexGridSizer* pGrid, int id, const char* label, int minimum,
                               int maximum, int initial)
{
    auto* pSpin = new wxSpinCtrl(pPage, id, wxString::Format("%d", initial), wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS, minimum, maximum, initial);
    pSpin->SetIncrement(1);
    pGrid->Add(new wxStaticText(pPage, wxID_ANY, label), wxSizerFlags().CenterVertical());
    pGrid->Add(pSpin, wxSizerFlags().Expand());
    return pSpin;
}

// Writes the spin control's value back into it, so that a new range clamps it, without a change event.
void clampAnalysisSpinToRange(wxSpinCtrl* pSpin)
{
    pSpin->SetValue(pSpin->GetValue());
}

} // namespace

template <typename T>
void TesselinkFrame::RegisterAnalysisPlot(int index, int id, int gridId, const wxColour& aoiColour)
{
    ImageAnalysisPlotControls& controls = m_analysisControls.at(static_cast<size_t>(index));
    T* const pPlot = new T(controls.pNBDisplayMethod, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                           kAnalysisPlotNames.at(static_cast<size_t>(index)), false);
    controls.pPlot = pPlot;
    pPlot->SetAOIColour(aoiColour);
    pPlot->CreateGrid(controls.pNBDisplayMethod, gridId);
    controls.pNBDisplayMethod->AddPage(pPlot->GetGrid(), "Numerical", false);
}

// TODO: the page holds only its plot, the AOI controls and its update interval until the page's other controls
// exist.
wxScrolledWindow* TesselinkFrame::CreateImageAnalysisPlotControls(wxWindow* pParent, int idBase)
{
    const int slot = idBase >> kAnalysisPlotIdShift;
    if (analysisPlotIdBase(slot) != idBase || slot < 1 || slot > kAnalysisPlotSlotCount)
        return nullptr;
    const int index = slot - 1;
    ImageAnalysisPlotControls& controls = m_analysisControls[static_cast<size_t>(index)];

    auto* pPage = new wxScrolledWindow(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    pPage->SetScrollRate(kPageScrollRate, kPageScrollRate);
    controls.pNBDisplayMethod = new wxNotebook(pPage, idBase + apcNBDisplayMethod, wxDefaultPosition, wxDefaultSize, 0);
    const int gridId = idBase + apcDataGrid;
    switch (slot) {
    case 1:
        RegisterAnalysisPlot<HistogramCanvasPixel>(index, idBase, gridId, wxColour(255, 0, 128));
        break;
    case 2:
        RegisterAnalysisPlot<LineProfileCanvasHorizontal>(index, idBase, gridId, *wxBLUE);
        break;
    case 3:
        RegisterAnalysisPlot<LineProfileCanvasVertical>(index, idBase, gridId, wxColour(255, 128, 0));
        break;
    case 4:
        RegisterAnalysisPlot<HistogramCanvasSpatialNoise>(index, idBase, gridId, wxColour(255, 0, 255));
        break;
    case 5:
        RegisterAnalysisPlot<HistogramCanvasTemporalNoise>(index, idBase, gridId, *wxGREEN);
        break;
    case 6:
        RegisterAnalysisPlot<PlotCanvasIntensity>(index, idBase, gridId, *wxRED);
        break;
    default:
        RegisterAnalysisPlot<VectorScopeCanvas>(index, idBase, gridId, wxColour(255, 128, 128));
        break;
    }
    controls.pNBDisplayMethod->InsertPage(0, controls.pPlot, "Graphical", true);

    auto* pGrid = new wxFlexGridSizer(2, 0, 0);
    pGrid->AddGrowableCol(1, 2);
    controls.pSCAOIx =
        addAnalysisAOISpin(pPage, pGrid, idBase + apcSCAOIx, "AOI X-Offset:", 0, kAnalysisAOIDefaultWidth - 1, 0);
    controls.pSCAOIy =
        addAnalysisAOISpin(pPage, pGrid, idBase + apcSCAOIy, "AOI Y-Offset:", 0, kAnalysisAOIDefaultHeight - 1, 0);
    controls.pSCAOIw = addAnalysisAOISpin(pPage, pGrid, idBase + apcSCAOIw, "AOI Width:", 1, kAnalysisAOIDefaultWidth,
                                          kAnalysisAOIDefaultWidth);
    controls.pSCAOIh = addAnalysisAOISpin(pPage, pGrid, idBase + apcSCAOIh, "AOI Height:", 1, kAnalysisAOIDefaultHeight,
                                          kAnalysisAOIDefaultHeight);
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
    controls.pPlot->RegisterImageCanvas(m_pSelectedDisplay);
    controls.pNBDisplayMethod->SetMinSize(wxSize(100, 50));
    pOuter->Add(controls.pNBDisplayMethod, wxSizerFlags(1).Expand());
    pPage->SetSizer(pOuter);
    return pPage;
}

void TesselinkFrame::ForcedRefresh(const ImageAnalysisPlotControls& controls)
{
    if (controls.pPlot == nullptr || !controls.pPlot->IsActive())
        return;
    const RequestData* const pData = GetCurrentDisplayData();
    if (pData == nullptr)
        return;
    controls.pPlot->RefreshData(*pData, controls.pSCAOIx->GetValue(), controls.pSCAOIy->GetValue(),
                                controls.pSCAOIw->GetValue(), controls.pSCAOIh->GetValue(), true);
}

void TesselinkFrame::ConfigureAnalysisPlot(const wxRect* pAOI)
{
    if (m_pSelectedDisplay == nullptr)
        return;
    if (m_selectedAnalysisPlot < 0 || m_selectedAnalysisPlot >= kAnalysisPlotSlotCount) {
        m_pSelectedDisplay->SetActiveAnalysisPlot(nullptr);
        return;
    }
    ImageAnalysisPlotControls& controls = m_analysisControls[static_cast<size_t>(m_selectedAnalysisPlot)];
    PlotCanvasImageAnalysis* const pPlot = controls.pPlot;
    if (pPlot->GetRegisteredImageCanvas() != m_pSelectedDisplay)
        pPlot->RegisterImageCanvas(m_pSelectedDisplay);
    pPlot->SetActive(true);
    m_pSelectedDisplay->SetActiveAnalysisPlot(pPlot);
    ConfigureAOIControlLimits(controls);
    if (pAOI != nullptr)
        ConfigureAOI(controls, *pAOI);
    ForcedRefresh(controls);
}

void TesselinkFrame::ConfigureAOIControlLimits(ImageAnalysisPlotControls& controls)
{
    if (m_pSelectedDisplay == nullptr)
        return;
    const ImageBuffer* const pBuffer = m_pSelectedDisplay->GetImageBuffer();
    if (pBuffer == nullptr || pBuffer->vpData == nullptr)
        return;
    const SpinEventGuard guard(m_isSpinEventGuardSet);
    if (pBuffer->iHeight >= 1 && pBuffer->iHeight != controls.pSCAOIh->GetMax()) {
        controls.pSCAOIh->SetRange(1, pBuffer->iHeight);
        controls.pSCAOIy->SetRange(0, pBuffer->iHeight - 1);
        clampAnalysisSpinToRange(controls.pSCAOIh);
        clampAnalysisSpinToRange(controls.pSCAOIy);
    }
    if (pBuffer->iWidth >= 1 && pBuffer->iWidth != controls.pSCAOIw->GetMax()) {
        controls.pSCAOIw->SetRange(1, pBuffer->iWidth);
        controls.pSCAOIx->SetRange(0, pBuffer->iWidth - 1);
        clampAnalysisSpinToRange(controls.pSCAOIw);
        clampAnalysisSpinToRange(controls.pSCAOIx);
    }
}

void TesselinkFrame::ConfigureAOI(ImageAnalysisPlotControls& controls, const wxRect& aoi)
{
    const SpinEventGuard guard(m_isSpinEventGuardSet);
    controls.pSCAOIx->SetValue(aoi.x);
    controls.pSCAOIy->SetValue(aoi.y);
    controls.pSCAOIw->SetValue(aoi.width);
    controls.pSCAOIh->SetValue(aoi.height);
}

void TesselinkFrame::ForcedRefreshOfAnalysisPlot(int index)
{
    if (index < 0 || index >= kAnalysisPlotSlotCount)
        return;
    ForcedRefresh(m_analysisControls[static_cast<size_t>(index)]);
}

void TesselinkFrame::DeselectAnalysisPlot()
{
    if (m_pSelectedDisplay == nullptr)
        return;
    const PlotCanvasImageAnalysis* const pActive = m_pSelectedDisplay->GetActiveAnalysisPlot();
    for (ImageAnalysisPlotControls& controls : m_analysisControls)
        if (controls.pPlot != nullptr && controls.pPlot == pActive)
            controls.pPlot->SetActive(false);
}

void TesselinkFrame::ConfigureAnalysisPlotAOIFullMode(int index, bool isFullMode)
{
    if (index < 0 || index >= kAnalysisPlotSlotCount)
        return;
    ImageAnalysisPlotControls& controls = m_analysisControls[static_cast<size_t>(index)];
    controls.pPlot->SetAOIFullMode(isFullMode);
    ForcedRefresh(controls);
    controls.UpdateControls();
}

void TesselinkFrame::UpdateFeatureVsTimePlotFeature()
{
    if (m_pDevicePropertyHandler == nullptr || m_pFeatureVsTimePlot == nullptr)
        return;
    Vexlor::acquire::Component feature;
    wxString path;
    m_pDevicePropertyHandler->GetActiveDeviceFeatureVsTimePlotInfo(feature, path);
    m_pFeatureVsTimePlot->SetComponentToPlot(feature, path);
}

void TesselinkFrame::UpdateInfoPlotCombo() {}

void TesselinkFrame::OnNotebookPageChanged(wxBookCtrlEvent& event)
{
    if (event.GetEventObject() != m_pNBAnalysis)
        return;
    // Page 0 is the log; pages 1 to 7 hold the analysis plots.
    const int page = event.GetSelection();
    const int selected = page >= 1 && page <= kAnalysisPlotSlotCount ? page - 1 : -1;
    // The plot whose page was left stops analysing, and its outline leaves the display.
    if (m_selectedAnalysisPlot >= 0 && m_selectedAnalysisPlot != selected)
        m_analysisControls[static_cast<size_t>(m_selectedAnalysisPlot)].pPlot->SetActive(false);
    m_selectedAnalysisPlot = selected;
    ConfigureAnalysisPlot(nullptr);
}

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

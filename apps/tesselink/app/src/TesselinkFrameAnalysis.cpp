/*
 * Builds and drives the image analysis plots, and handles the controls of the info plot and the
 * feature plot. Each analysis page starts as an empty panel and gets its controls on first use;
 * until then its stored settings wait in a memory configuration. Page index, control array, name
 * tables and control ids share one numbering, with ids counting slots from 1. Control events find
 * their plot through the id, change it and, where needed, refresh it from the current display's
 * data. A page change deactivates the old plot before the newly selected one is tied to the
 * selected display.
 */
#include "TesselinkFrame.h"

#include "CaptureThread.h"
#include "DevicePropertyHandler.h"
#include "HistogramCanvasPixel.h"
#include "HistogramCanvasSpatialNoise.h"
#include "HistogramCanvasTemporalNoise.h"
#include "ImageCanvas.h"
#include "LineProfileCanvasHorizontal.h"
#include "LineProfileCanvasVertical.h"
#include "PlotCanvasFeatureVsTime.h"
#include "PlotCanvasIntensity.h"
#include "PlotCanvasInfo.h"
#include "VectorScopeCanvas.h"
#include "analysisSettings.h"
#include "exceptionReport.h"
#include "infoPlotFeatureNames.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/memconf.h>
#include <wx/menuitem.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// The analysis plots by page index.
constexpr std::array<const char*, kAnalysisPlotSlotCount> kAnalysisPlotNames = {
    "Pixel Histogram",          "Horizontal Line Profile", "Vertical Line Profile", "Spatial Noise Histogram",
    "Temporal Noise Histogram", "Intensity Plot",          "Vector Scope"};
// Their settings' groups in the configuration store.
constexpr std::array<const char*, kAnalysisPlotSlotCount> kAnalysisPlotConfigNames = {
    HistogramCanvasPixel::kConfigName,         LineProfileCanvasHorizontal::kConfigName,
    LineProfileCanvasVertical::kConfigName,    HistogramCanvasSpatialNoise::kConfigName,
    HistogramCanvasTemporalNoise::kConfigName, PlotCanvasIntensity::kConfigName,
    VectorScopeCanvas::kConfigName};
// Pixels per scroll step in both directions; a wxScrolledWindow does not scroll until a rate is
// set.
constexpr int kPageScrollRate = 10;
// The AOI controls' ranges until an image is known.
constexpr int kAnalysisAOIDefaultWidth = 640;
constexpr int kAnalysisAOIDefaultHeight = 480;

constexpr int kAnalysisControlSpacing = 5;
// The info plot's only entry while no request can be asked for its properties.
constexpr const char* kInfoPlotNoSelection = "None";
// The lower bound also keeps the event's position positive before
// OnAnalysisPlotHistoryDepthChanged casts it to unsigned.
constexpr int kAnalysisHistoryDepthMin = 5;
constexpr int kAnalysisHistoryDepthMax = 10000;
constexpr int kAnalysisHistoryDepthInitial = 20;
constexpr const char* kDrawStepWidthToolTip =
    "Defines the number of points of a profile or histogram line that will be drawn. 1 will draw every value(slow), "
    "0 will not draw more than 256 points. Values different from 1 might result in strange plots because of rounding";

// One row of a page: its label (into *ppLabel when given) and a spin control of the range, starting at initial.
wxSpinCtrl* addAnalysisSpin(wxWindow* pPage, wxFlexGridSizer* pGrid, int id, const char* label, int minimum,
                            int maximum, int initial, wxStaticText** ppLabel = nullptr)
{
    auto* pSpin = new wxSpinCtrl(pPage, id, wxString::Format("%d", initial), wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS, minimum, maximum, initial);
    pSpin->SetIncrement(1);
    auto* pLabel = new wxStaticText(pPage, wxID_ANY, label);
    // The grid has two columns, so a label and its control must be added as a pair; a single item
    // would shift all later rows by one cell.
    pGrid->Add(pLabel, wxSizerFlags().CenterVertical());
    pGrid->Add(pSpin, wxSizerFlags().Expand());
    if (ppLabel != nullptr)
        *ppLabel = pLabel;
    return pSpin;
}

// Writes the spin control's value back into it, so that a new range clamps it, without a change event.
void clampAnalysisSpinToRange(wxSpinCtrl* pSpin)
{
    pSpin->SetValue(pSpin->GetValue());
}

} // namespace

// Creates a plot of type T with its grid and adds the grid as the "Numerical" page. The controls'
// display method notebook must already exist, since it is the parent of both. The caller puts the
// plot itself in front as the graphical page.
template <typename T>
void TesselinkFrame::RegisterAnalysisPlot(int index, int id, int gridId, const wxColour& aoiColour)
{
    ImageAnalysisPlotControls& controls = m_analysisControls.at(static_cast<size_t>(index));
    T* const pPlot = new T(controls.pNBDisplayMethod, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                           kAnalysisPlotNames.at(static_cast<size_t>(index)), false);
    // Stored before a page is added: should the notebook report a page change meanwhile,
    // EnsureAnalysisPlotPage finds the plot set and does not start building the page a second
    // time.
    controls.pPlot = pPlot;
    pPlot->SetAOIColour(aoiColour);
    pPlot->CreateGrid(controls.pNBDisplayMethod, gridId);
    controls.pNBDisplayMethod->AddPage(pPlot->GetGrid(), "Numerical", false);
}

// Adds only empty panels with a sizer, in the order of the name table, which keeps start-up short.
// EnsureAnalysisPlotPage fills a panel when it is first needed.
void TesselinkFrame::AddAnalysisPlotPages()
{
    for (size_t index = 0; index < m_analysisPlotPages.size(); ++index) {
        auto* pPage = new wxPanel(m_pNBAnalysis);
        pPage->SetSizer(new wxBoxSizer(wxVERTICAL));
        m_analysisPlotPages[index] = pPage;
        m_pNBAnalysis->AddPage(pPage, kAnalysisPlotNames[index]);
    }
}

// Builds the content of one page once. A set pPlot marks the page as built, so callers may call
// this before each use; an index out of range or a panel not yet added is ignored.
void TesselinkFrame::EnsureAnalysisPlotPage(int index)
{
    if (index < 0 || index >= kAnalysisPlotSlotCount)
        return;
    const auto slot = static_cast<size_t>(index);
    ImageAnalysisPlotControls& controls = m_analysisControls[slot];
    wxPanel* const pPage = m_analysisPlotPages[slot];
    if (controls.pPlot != nullptr || pPage == nullptr)
        return;
    // Turning the page's display method notebook to a stored method takes the focus.
    wxWindow* const pFocus = wxWindow::FindFocus();
    // Ids count slots from 1 while the arrays count from 0: index 2 asks for the base of slot 3,
    // and CreateImageAnalysisPlotControls turns that back into index 2.
    wxScrolledWindow* const pControls = CreateImageAnalysisPlotControls(pPage, analysisPlotIdBase(index + 1));
    pPage->GetSizer()->Add(pControls, wxSizerFlags(1).Expand());
    pPage->Layout();
    // The move empties the slot, so the kept settings are applied once. From here on
    // SaveAnalysisPlotSettings takes the values from the live controls.
    if (const std::unique_ptr<wxConfigBase> pKept = std::move(m_unbuiltPlotPageSettings[slot]))
        controls.Load(pKept.get());
    // After the load, so that it starts from the stored settings and not from the controls'
    // initial values.
    SetupUpdateFrequency(controls);
    // The focus is given back only if a window had it and building the page took it away.
    if (pFocus != nullptr && wxWindow::FindFocus() != pFocus)
        pFocus->SetFocus();
}

// Compares panels, not page numbers, so a page of the notebook that is not among the analysis
// panels matches nothing and builds nothing.
void TesselinkFrame::EnsureSelectedAnalysisPlotPage()
{
    if (m_pNBAnalysis == nullptr)
        return;
    const wxWindow* const pSelected = m_pNBAnalysis->GetCurrentPage();
    for (size_t index = 0; index < m_analysisPlotPages.size(); ++index)
        if (pSelected != nullptr && m_analysisPlotPages[index] == pSelected)
            EnsureAnalysisPlotPage(static_cast<int>(index));
}

// Built pages take their settings directly. For the others the settings are copied, because the
// page may be built long after the caller's configuration object is gone.
void TesselinkFrame::LoadAnalysisPlotSettings(const wxConfigBase& config)
{
    for (size_t index = 0; index < m_analysisControls.size(); ++index) {
        ImageAnalysisPlotControls& controls = m_analysisControls[index];
        if (controls.pPlot != nullptr) {
            controls.Load(&config);
            continue;
        }
        auto pKept = std::make_unique<wxMemoryConfig>();
        copyAnalysisSettings(config, *pKept, kAnalysisPlotConfigNames[index]);
        // Replaces an earlier copy, so loading twice before the page is built leaves the later
        // settings in force.
        m_unbuiltPlotPageSettings[index] = std::move(pKept);
    }
}

// A page that was never opened writes its kept copy back unchanged, so its settings survive a
// session in which nobody looked at it. With neither plot nor copy nothing is written for that
// page.
void TesselinkFrame::SaveAnalysisPlotSettings(wxConfigBase& config) const
{
    for (size_t index = 0; index < m_analysisControls.size(); ++index) {
        if (m_analysisControls[index].pPlot != nullptr)
            m_analysisControls[index].Save(&config);
        else if (m_unbuiltPlotPageSettings[index] != nullptr)
            copyAnalysisSettings(*m_unbuiltPlotPageSettings[index], config, kAnalysisPlotConfigNames[index]);
    }
}

// Builds the scrolled page of one plot: the option controls in a column on the left, the notebook
// with plot and grid on the right. The slot is worked out from the id base, and a number that is
// not the exact base of a known slot gives a null pointer.
wxScrolledWindow* TesselinkFrame::CreateImageAnalysisPlotControls(wxWindow* pParent, int idBase)
{
    const int slot = idBase >> kAnalysisPlotIdShift;
    // Rebuilding the base from the slot catches an id that carries a control's offset; the shift
    // alone would drop the offset and accept it.
    if (analysisPlotIdBase(slot) != idBase || slot < 1 || slot > kAnalysisPlotSlotCount)
        return nullptr;
    const int index = slot - 1;
    ImageAnalysisPlotControls& controls = m_analysisControls[static_cast<size_t>(index)];

    auto* pPage = new wxScrolledWindow(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    pPage->SetScrollRate(kPageScrollRate, kPageScrollRate);
    // Must exist before the switch, because RegisterAnalysisPlot creates the plot and its grid as
    // children of this notebook.
    controls.pNBDisplayMethod = new wxNotebook(pPage, idBase + apcNBDisplayMethod, wxDefaultPosition, wxDefaultSize, 0);
    const int gridId = idBase + apcDataGrid;
    // The cases must keep the order of the name tables at the top, or a page would show one plot
    // under another's title and settings group. The default can only mean the last plot, as other
    // slots were turned away above.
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
    auto* pOuter = new wxBoxSizer(wxHORIZONTAL);
    auto* pColumn = new wxBoxSizer(wxVERTICAL);
    // Inserted at position 0, which moves the grid to position 1. OnNBDisplayMethodPageChanged
    // relies on this order when it takes selection 1 for the numerical view.
    controls.pNBDisplayMethod->InsertPage(0, controls.pPlot, "Graphical", true);
    const PlotCanvasImageAnalysis& plot = *controls.pPlot;

    controls.pCBAOIFullMode = new wxCheckBox(pPage, idBase + apcCBAOIFullMode, "Full AOI Mode");
    pColumn->Add(controls.pCBAOIFullMode);
    pColumn->AddSpacer(kAnalysisControlSpacing);
    // This control and the optional ones below are created only for plots that report the feature,
    // so code that uses their pointers has to expect plots without them.
    if (plot.HasFeature(PlotCanvasImageAnalysis::pfBayerParity)) {
        controls.pCBProcessBayerParity = new wxCheckBox(pPage, idBase + apcCBProcessBayerParity, "Process Bayer Parity");
        controls.pCBProcessBayerParity->SetToolTip("When enabled, Bayer raw images will be treated as 4 channel images");
        pColumn->Add(controls.pCBProcessBayerParity);
        pColumn->AddSpacer(kAnalysisControlSpacing);
    }

    auto* pGrid = new wxFlexGridSizer(2, 0, 0);
    pGrid->AddGrowableCol(1, 2);
    // Each id is the slot's base plus an offset, which lets AnalysisControlsOf find the plot from
    // the id alone. The offsets end one below the size, here 639 for a width of 640, so that the
    // AOI can always start on a pixel of the image.
    controls.pSCAOIx =
        addAnalysisSpin(pPage, pGrid, idBase + apcSCAOIx, "AOI X-Offset:", 0, kAnalysisAOIDefaultWidth - 1, 0);
    controls.pSCAOIy =
        addAnalysisSpin(pPage, pGrid, idBase + apcSCAOIy, "AOI Y-Offset:", 0, kAnalysisAOIDefaultHeight - 1, 0);
    controls.pSCAOIw = addAnalysisSpin(pPage, pGrid, idBase + apcSCAOIw, "AOI Width:", 1, kAnalysisAOIDefaultWidth,
                                       kAnalysisAOIDefaultWidth);
    controls.pSCAOIh = addAnalysisSpin(pPage, pGrid, idBase + apcSCAOIh, "AOI Height:", 1, kAnalysisAOIDefaultHeight,
                                       kAnalysisAOIDefaultHeight);
    const std::vector<wxString>& selections = plot.GetPlotSelectionNames();
    if (!selections.empty()) {
        controls.pCOPlotSelection = new wxComboBox(pPage, idBase + apcCOPlotSelection, wxEmptyString, wxDefaultPosition,
                                                   wxDefaultSize, 0, nullptr, wxCB_DROPDOWN | wxCB_READONLY);
        for (size_t i = 0; i < selections.size(); ++i)
            controls.pCOPlotSelection->Append(selections[i], reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
        // A read-only box starts without a selection, so the first entry is chosen here to show a
        // valid name.
        controls.pCOPlotSelection->Select(0);
        pGrid->Add(new wxStaticText(pPage, wxID_ANY, "Plot Selection:"), wxSizerFlags().CenterVertical());
        pGrid->Add(controls.pCOPlotSelection, wxSizerFlags().Expand());
    }
    if (plot.HasFeature(PlotCanvasImageAnalysis::pfHistoryDepth))
        controls.pSCHistoryDepth = addAnalysisSpin(pPage, pGrid, idBase + apcSCHistoryDepth, "History Depth:",
                                                   kAnalysisHistoryDepthMin, kAnalysisHistoryDepthMax, kAnalysisHistoryDepthInitial);
    if (plot.HasFeature(PlotCanvasImageAnalysis::pfDrawWindow)) {
        // Start ends at 99 and the window begins at 1, so neither control alone can reduce the
        // drawn part to nothing.
        controls.pSCDrawStart = addAnalysisSpin(pPage, pGrid, idBase + apcSCDrawStart, "Draw Start(%):", 0, 99, 0);
        controls.pSCDrawWindow = addAnalysisSpin(pPage, pGrid, idBase + apcSCDrawWindow, "Draw Window(%):", 1, 100, 100);
    }
    if (plot.HasFeature(PlotCanvasImageAnalysis::pfDrawStepWidth)) {
        wxStaticText* pLabel = nullptr;
        // The label is fetched as well, so that the tool tip appears over the text and not only
        // over the control.
        controls.pSCDrawStepWidth =
            addAnalysisSpin(pPage, pGrid, idBase + apcSCDrawStepWidth, "Draw Step Width:", 0, 8, 0, &pLabel);
        pLabel->SetToolTip(kDrawStepWidthToolTip);
        controls.pSCDrawStepWidth->SetToolTip(kDrawStepWidthToolTip);
    }
    if (plot.HasFeature(PlotCanvasImageAnalysis::pfGridSteps)) {
        controls.pSCGridStepsX = addAnalysisSpin(pPage, pGrid, idBase + apcSCGridStepsX, "Grid Steps X:", 1, 100, 1);
        controls.pSCGridStepsY = addAnalysisSpin(pPage, pGrid, idBase + apcSCGridStepsY, "Grid Steps Y:", 1, 100, 1);
    }
    // The range comes from the plot itself, so a plot with other limits needs no change here.
    controls.pSCUpdateSpeed =
        addAnalysisSpin(pPage, pGrid, idBase + apcSCUpdateSpeed, "Update Interval:", plot.GetUpdateFrequencyMin(),
                        plot.GetUpdateFrequencyMax(), plot.GetUpdateFrequency());

    pColumn->Add(pGrid);
    pOuter->Add(pColumn);
    // Ties the plot to the display selected now. When the selection changes later,
    // ConfigureAnalysisPlot registers the plot anew.
    controls.pPlot->RegisterImageCanvas(m_pSelectedDisplay);
    controls.pNBDisplayMethod->SetMinSize(wxSize(100, 50));
    pOuter->Add(controls.pNBDisplayMethod, wxSizerFlags(1).Expand());
    pPage->SetSizer(pOuter);
    return pPage;
}

// Refreshes a plot from the current display's data with the AOI shown in its controls, passing
// true as the last argument where a plain AOI edit passes false. A page not yet built, an inactive
// plot or missing data makes it do nothing.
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

// Makes the selected plot the active one of the selected display and refreshes it. A given AOI
// replaces the one in the plot's controls; with a null pointer the controls keep theirs, apart
// from clamping to the image.
void TesselinkFrame::ConfigureAnalysisPlot(const wxRect* pAOI)
{
    if (m_pSelectedDisplay == nullptr)
        return;
    // Without a valid selection the display is told that it has no plot, so it does not go on
    // using the previous one.
    if (m_selectedAnalysisPlot < 0 || m_selectedAnalysisPlot >= kAnalysisPlotSlotCount) {
        m_pSelectedDisplay->SetActiveAnalysisPlot(nullptr);
        return;
    }
    EnsureAnalysisPlotPage(m_selectedAnalysisPlot);
    ImageAnalysisPlotControls& controls = m_analysisControls[static_cast<size_t>(m_selectedAnalysisPlot)];
    PlotCanvasImageAnalysis* const pPlot = controls.pPlot;
    if (pPlot->GetRegisteredImageCanvas() != m_pSelectedDisplay)
        pPlot->RegisterImageCanvas(m_pSelectedDisplay);
    pPlot->SetActive(true);
    m_pSelectedDisplay->SetActiveAnalysisPlot(pPlot);
    // Limits first, AOI second: an x offset of 700 set while the range still ends at 639 would be
    // cut to 639, even on an image 1280 pixels wide.
    ConfigureAOIControlLimits(controls);
    if (pAOI != nullptr)
        ConfigureAOI(controls, *pAOI);
    ForcedRefresh(controls);
}

// Fits the AOI controls' ranges to the image in the selected display. Without pixel data the old
// ranges stay.
void TesselinkFrame::ConfigureAOIControlLimits(ImageAnalysisPlotControls& controls)
{
    if (m_pSelectedDisplay == nullptr)
        return;
    const ImageBuffer* const pBuffer = m_pSelectedDisplay->GetImageBuffer();
    if (pBuffer == nullptr || pBuffer->vpData == nullptr)
        return;
    // While the flag is set, UpdateAnalysisPlotAOIParameter returns at once, so the changes below
    // do not each refresh the plot with a half-adjusted AOI.
    const SpinEventGuard guard(m_isSpinEventGuardSet);
    // The control's maximum serves as a record of the last height seen, so an unchanged image size
    // costs nothing. Going from 480 to 1080 lines gives the height a range of 1 to 1080 and the
    // offset one of 0 to 1079.
    if (pBuffer->iHeight >= 1 && pBuffer->iHeight != controls.pSCAOIh->GetMax()) {
        controls.pSCAOIh->SetRange(1, pBuffer->iHeight);
        controls.pSCAOIy->SetRange(0, pBuffer->iHeight - 1);
        // After a switch to a smaller image the old value may lie outside the range: a height of
        // 1080 becomes 480 on an image of 480 lines.
        clampAnalysisSpinToRange(controls.pSCAOIh);
        clampAnalysisSpinToRange(controls.pSCAOIy);
    }
    // Checked apart from the height, since two images may differ in only one dimension.
    if (pBuffer->iWidth >= 1 && pBuffer->iWidth != controls.pSCAOIw->GetMax()) {
        controls.pSCAOIw->SetRange(1, pBuffer->iWidth);
        controls.pSCAOIx->SetRange(0, pBuffer->iWidth - 1);
        clampAnalysisSpinToRange(controls.pSCAOIw);
        clampAnalysisSpinToRange(controls.pSCAOIx);
    }
}

// Sets the four controls as one step under the guard, so no refresh sees a mixture of old and new
// values. The plot learns of the AOI only through a refresh, which ConfigureAnalysisPlot does
// next.
void TesselinkFrame::ConfigureAOI(ImageAnalysisPlotControls& controls, const wxRect& aoi)
{
    const SpinEventGuard guard(m_isSpinEventGuardSet);
    controls.pSCAOIx->SetValue(aoi.x);
    controls.pSCAOIy->SetValue(aoi.y);
    controls.pSCAOIw->SetValue(aoi.width);
    controls.pSCAOIh->SetValue(aoi.height);
}

// Does not build the page: for one not yet opened the plot pointer is null and ForcedRefresh
// returns.
void TesselinkFrame::ForcedRefreshOfAnalysisPlot(int index)
{
    if (index < 0 || index >= kAnalysisPlotSlotCount)
        return;
    ForcedRefresh(m_analysisControls[static_cast<size_t>(index)]);
}

// Deactivates the plot in use on the selected display. The display's pointer and
// m_selectedAnalysisPlot stay as they are, so ConfigureAnalysisPlot can activate the same plot
// again.
void TesselinkFrame::DeselectAnalysisPlot()
{
    if (m_pSelectedDisplay == nullptr)
        return;
    const PlotCanvasImageAnalysis* const pActive = m_pSelectedDisplay->GetActiveAnalysisPlot();
    // The display's pointer is read as const, so the plot is looked up in the controls to get one
    // that may be changed. The null test keeps unbuilt pages from matching a display without a
    // plot.
    for (ImageAnalysisPlotControls& controls : m_analysisControls)
        if (controls.pPlot != nullptr && controls.pPlot == pActive)
            controls.pPlot->SetActive(false);
}

// Unlike the checkbox handler, this can be called for a page that was never opened, so the page is
// built first. The controls are updated last, to follow the mode just set in the plot.
void TesselinkFrame::ConfigureAnalysisPlotAOIFullMode(int index, bool isFullMode)
{
    if (index < 0 || index >= kAnalysisPlotSlotCount)
        return;
    EnsureAnalysisPlotPage(index);
    ImageAnalysisPlotControls& controls = m_analysisControls[static_cast<size_t>(index)];
    controls.pPlot->SetAOIFullMode(isFullMode);
    ForcedRefresh(controls);
    controls.UpdateControls();
}

// Hands the feature and path stored for the active device to the plot. ChangeActiveDevice calls
// this after the switch, so the plot then follows the new device.
void TesselinkFrame::UpdateFeatureVsTimePlotFeature()
{
    if (m_pDevicePropertyHandler == nullptr || m_pFeatureVsTimePlot == nullptr)
        return;
    Vexlor::acquire::Component feature;
    wxString path;
    m_pDevicePropertyHandler->GetActiveDeviceFeatureVsTimePlotInfo(feature, path);
    m_pFeatureVsTimePlot->SetComponentToPlot(feature, path);
}

// Refills the info plot's box with the property names of the active device's requests and tells
// the capture thread which one to record. The earlier choice is kept if the new list has it too.
void TesselinkFrame::UpdateInfoPlotCombo()
{
    if (m_pCOInfoPlotSelection == nullptr)
        return;
    // Read before the box is cleared, as the text is needed again to find the same entry in the
    // new list.
    const wxString previous = m_pCOInfoPlotSelection->GetValue();
    Vexlor::acquire::FunctionInterface* pFunctionInterface = nullptr;
    CaptureThread* pCaptureThread = nullptr;
    if (m_pDevicePropertyHandler != nullptr)
        m_pDevicePropertyHandler->GetActiveDevice(&pFunctionInterface, nullptr, &pCaptureThread);
    m_pCOInfoPlotSelection->Clear();
    wxArrayString names;
    bool isListed = pFunctionInterface != nullptr;
    if (isListed) {
        try {
            // Request 0 stands as the pattern for all of them: only the names in its tree are
            // collected, not its values.
            const Vexlor::acquire::Request* const pRequest = pFunctionInterface->getRequest(0);
            const Vexlor::acquire::Component request(pRequest->getComponentLocator().searchBase());
            CollectFeatureNamesForInfoPlot(request.firstChild(), names, wxEmptyString);
        } catch (const std::exception&) {
            // A half-read list would offer names the capture thread cannot find: the box falls back to none.
            const ExceptionReport report = reportCurrentException();
            WriteErrorMessage(report.errorLine);
            WriteErrorMessage(report.originLine);
            names.Clear();
            isListed = false;
        }
    }
    // The placeholder is added only if the list could not be read. A list that was read but came
    // out empty adds nothing.
    if (!isListed)
        names.Add(kInfoPlotNoSelection);
    if (!names.empty())
        m_pCOInfoPlotSelection->Append(names);
    // A request without number properties leaves the box empty.
    const int kept = m_pCOInfoPlotSelection->FindString(previous, false);
    // Falls back to the first entry when the earlier name is gone; an empty box gets no selection,
    // since index 0 would not exist.
    if (m_pCOInfoPlotSelection->GetCount() > 0)
        m_pCOInfoPlotSelection->SetSelection(kept != wxNOT_FOUND ? kept : 0);
    // Selecting an entry in code raises no event, so the path has to be passed on here. Without a
    // list the thread gets an empty path, because the placeholder's text names no property.
    if (pCaptureThread != nullptr)
        pCaptureThread->SetCurrentPlotInfoPath(
            isListed ? std::string(m_pCOInfoPlotSelection->GetValue().mb_str(wxConvLibc)) : std::string());
}

// Passes the chosen buffer part to the capture thread if there is an open choice of device and
// thread, and then updates the display data in either case.
void TesselinkFrame::SetBufferPartIndexToDisplay(unsigned int index)
{
    CaptureThread* pCaptureThread = nullptr;
    const Vexlor::acquire::Device* const pDevice =
        m_pDevicePropertyHandler != nullptr ? m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread)
                                            : nullptr;
    if (pDevice != nullptr && pCaptureThread != nullptr)
        pCaptureThread->SetBufferPartIndex(static_cast<int>(index));
    UpdateData(idrmDefault, false, false, true);
}

// Sends an AOI edit to the plot; the handlers pass -1 for each value that did not change. While
// code sets the controls under the guard, the call is ignored.
void TesselinkFrame::UpdateAnalysisPlotAOIParameter(PlotCanvasImageAnalysis* pPlot, int x, int y, int w, int h)
{
    if (m_isSpinEventGuardSet || pPlot == nullptr)
        return;
    const RequestData* const pData = GetCurrentDisplayData();
    if (pData != nullptr)
        pPlot->RefreshData(*pData, x, y, w, h, false);
}

// Sets the steps of one axis, with -1 for the other, and redraws at once. The four -1 values in
// the refresh mean that no AOI value is being changed.
void TesselinkFrame::UpdateAnalysisPlotGridSteps(PlotCanvasImageAnalysis* pPlot, int x, int y)
{
    if (pPlot == nullptr)
        return;
    pPlot->SetGridSteps(x, y);
    const RequestData* const pData = GetCurrentDisplayData();
    if (pData != nullptr)
        pPlot->RefreshData(*pData, -1, -1, -1, -1, true);
}

// Finds a plot's controls from the id of one of its controls: the shift drops the control's
// offset, and slot 3 gives array element 2. Foreign ids and pages not yet built give null, so
// handlers may use pPlot of the result without a further test.
ImageAnalysisPlotControls* TesselinkFrame::AnalysisControlsOf(int id)
{
    const int slot = id >> kAnalysisPlotIdShift;
    if (slot < 1 || slot > kAnalysisPlotSlotCount)
        return nullptr;
    ImageAnalysisPlotControls& controls = m_analysisControls[static_cast<size_t>(slot - 1)];
    return controls.pPlot != nullptr ? &controls : nullptr;
}

// Moves the analysis from the plot of the page just left to that of the new page, taking the AOI
// along if the menu asks for synchronised AOIs.
void TesselinkFrame::OnNotebookPageChanged(wxBookCtrlEvent& event)
{
    // Page events travel up through the parent windows, so those of the display method notebooks
    // inside the pages can arrive here as well and must not switch the plot.
    if (event.GetEventObject() != m_pNBAnalysis)
        return;
    EnsureSelectedAnalysisPlotPage();
    const PlotCanvasImageAnalysis* const pActive =
        m_pSelectedDisplay != nullptr ? m_pSelectedDisplay->GetActiveAnalysisPlot() : nullptr;
    if (pActive != nullptr) {
        const AnalysisAOI& aoi = pActive->GetAOI();
        // The values are copied, since the reference belongs to the old plot and its AOI could
        // change before it is handed on.
        const wxRect previousAOI(aoi.x, aoi.y, aoi.width, aoi.height);
        // The old plot is switched off before the new one becomes active, so that two plots do not
        // work on the same display's images.
        for (ImageAnalysisPlotControls& controls : m_analysisControls)
            if (controls.pPlot == pActive)
                controls.pPlot->SetActive(false);
        m_selectedAnalysisPlot = GetAnalysisControlIndex();
        if (m_pMISettingsAnalysisSynchronizeAOIs != nullptr && m_pMISettingsAnalysisSynchronizeAOIs->IsChecked()) {
            // The old AOI is clamped to the image by the new page's controls, whose limits
            // ConfigureAnalysisPlot sets first.
            ConfigureAnalysisPlot(&previousAOI);
            return;
        }
        ConfigureAnalysisPlot(nullptr);
        return;
    }
    // No plot was active, so there is no AOI to carry over, whatever the menu item says.
    m_selectedAnalysisPlot = GetAnalysisControlIndex();
    ConfigureAnalysisPlot(nullptr);
}

// The refresh comes before the update of the controls, so these are adjusted once the plot has
// worked in the new mode.
void TesselinkFrame::OnAnalysisPlotCBAOIFullMode(wxCommandEvent& event)
{
    ImageAnalysisPlotControls* const pControls = AnalysisControlsOf(event.GetId());
    if (pControls == nullptr)
        return;
    pControls->pPlot->SetAOIFullMode(event.IsChecked());
    ForcedRefresh(*pControls);
    pControls->UpdateControls();
}

void TesselinkFrame::OnAnalysisPlotCBProcessBayerParity(wxCommandEvent& event)
{
    ImageAnalysisPlotControls* const pControls = AnalysisControlsOf(event.GetId());
    if (pControls == nullptr)
        return;
    pControls->pPlot->SetProcessBayerParity(event.IsChecked());
    ForcedRefresh(*pControls);
}

// This and the next three handlers each pass one changed value and -1 for the other three, so an
// edit of x leaves y, width and height alone.
void TesselinkFrame::OnAnalysisPlotAOIxChanged(wxSpinEvent& event)
{
    if (ImageAnalysisPlotControls* const pControls = AnalysisControlsOf(event.GetId()))
        UpdateAnalysisPlotAOIParameter(pControls->pPlot, event.GetPosition(), -1, -1, -1);
}

void TesselinkFrame::OnAnalysisPlotAOIyChanged(wxSpinEvent& event)
{
    if (ImageAnalysisPlotControls* const pControls = AnalysisControlsOf(event.GetId()))
        UpdateAnalysisPlotAOIParameter(pControls->pPlot, -1, event.GetPosition(), -1, -1);
}

void TesselinkFrame::OnAnalysisPlotAOIwChanged(wxSpinEvent& event)
{
    if (ImageAnalysisPlotControls* const pControls = AnalysisControlsOf(event.GetId()))
        UpdateAnalysisPlotAOIParameter(pControls->pPlot, -1, -1, event.GetPosition(), -1);
}

void TesselinkFrame::OnAnalysisPlotAOIhChanged(wxSpinEvent& event)
{
    if (ImageAnalysisPlotControls* const pControls = AnalysisControlsOf(event.GetId()))
        UpdateAnalysisPlotAOIParameter(pControls->pPlot, -1, -1, -1, event.GetPosition());
}

// The plot is told the name and not the position, so the entries must carry exactly the names that
// GetPlotSelectionNames returned.
void TesselinkFrame::OnAnalysisPlot_PlotSelectionChanged(wxCommandEvent& event)
{
    if (ImageAnalysisPlotControls* const pControls = AnalysisControlsOf(event.GetId()))
        pControls->pPlot->SetPlotSelection(event.GetString());
}

void TesselinkFrame::OnAnalysisPlotHistoryDepthChanged(wxSpinEvent& event)
{
    // The control's range starts at 5.
    if (ImageAnalysisPlotControls* const pControls = AnalysisControlsOf(event.GetId()))
        pControls->pPlot->SetHistoryDepth(static_cast<unsigned int>(std::max(event.GetPosition(), 0)));
}

void TesselinkFrame::OnAnalysisPlotDrawStartChanged(wxSpinEvent& event)
{
    if (ImageAnalysisPlotControls* const pControls = AnalysisControlsOf(event.GetId()))
        pControls->pPlot->SetDrawStartPercent(event.GetPosition());
}

void TesselinkFrame::OnAnalysisPlotDrawWindowChanged(wxSpinEvent& event)
{
    if (ImageAnalysisPlotControls* const pControls = AnalysisControlsOf(event.GetId()))
        pControls->pPlot->SetDrawWindowWidthPercent(event.GetPosition());
}

// The step width belongs to HistogramCanvas, not to the common plot class. For a plot of another
// type the cast gives null and the event has no effect.
void TesselinkFrame::OnAnalysisPlotDrawStepWidthChanged(wxSpinEvent& event)
{
    ImageAnalysisPlotControls* const pControls = AnalysisControlsOf(event.GetId());
    if (pControls == nullptr)
        return;
    if (auto* const pHistogram = dynamic_cast<HistogramCanvas*>(pControls->pPlot))
        pHistogram->SetDrawStepWidth(event.GetPosition());
}

void TesselinkFrame::OnAnalysisPlotGridXStepsChanged(wxSpinEvent& event)
{
    if (ImageAnalysisPlotControls* const pControls = AnalysisControlsOf(event.GetId()))
        UpdateAnalysisPlotGridSteps(pControls->pPlot, event.GetPosition(), -1);
}

void TesselinkFrame::OnAnalysisPlotGridYStepsChanged(wxSpinEvent& event)
{
    if (ImageAnalysisPlotControls* const pControls = AnalysisControlsOf(event.GetId()))
        UpdateAnalysisPlotGridSteps(pControls->pPlot, -1, event.GetPosition());
}

// The event is not looked at: the intervals of all plots are worked out again in one go.
void TesselinkFrame::OnAnalysisPlotUpdateSpeedChanged(wxSpinEvent&)
{
    SetupUpdateFrequencies(true);
}

// The event is taken to concern the selected plot, since only its page is in view. The page is
// built first if need be, and the checks after it cover a page that could not be built.
void TesselinkFrame::OnNBDisplayMethodPageChanged(wxBookCtrlEvent&)
{
    if (m_selectedAnalysisPlot < 0 || m_selectedAnalysisPlot >= kAnalysisPlotSlotCount)
        return;
    EnsureAnalysisPlotPage(m_selectedAnalysisPlot);
    ImageAnalysisPlotControls& controls = m_analysisControls[static_cast<size_t>(m_selectedAnalysisPlot)];
    if (controls.pPlot == nullptr || controls.pNBDisplayMethod == nullptr)
        return;
    // Position 0 holds the plot and 1 the grid. No selection at all, reported as -1, counts as
    // graphical.
    controls.pPlot->SetDisplayMethod(controls.pNBDisplayMethod->GetSelection() == 1
                                         ? PlotCanvasImageAnalysis::dmNumerical
                                         : PlotCanvasImageAnalysis::dmGraphical);
}

// The user chose another property: the capture thread is told its path, and the plot drops its
// cached values, which belong to the property shown before.
void TesselinkFrame::OnInfoPlot_PlotSelectionComboTextChanged(wxCommandEvent&)
{
    CaptureThread* pCaptureThread = nullptr;
    if (m_pDevicePropertyHandler != nullptr)
        m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
    if (pCaptureThread != nullptr)
        pCaptureThread->SetCurrentPlotInfoPath(std::string(m_pCOInfoPlotSelection->GetValue().mb_str(wxConvLibc)));
    if (m_pInfoPlot != nullptr)
        m_pInfoPlot->ClearCache();
}

// Switching off only makes the plot inactive. Switching on drops what was cached earlier and draws
// at once from the current display's request, without waiting for the next image.
void TesselinkFrame::OnCBEnableInfoPlot(wxCommandEvent& event)
{
    if (m_pInfoPlot == nullptr)
        return;
    m_pInfoPlot->SetActive(event.IsChecked());
    if (!event.IsChecked())
        return;
    m_pInfoPlot->ClearCache();
    if (const RequestData* const pData = GetCurrentDisplayData())
        m_pInfoPlot->RefreshData(pData->requestInfo, true);
}

void TesselinkFrame::OnBufferPartIndexChanged(wxSpinEvent& event)
{
    // A negative position is raised to 0 first; cast directly, -1 would become a huge part index.
    SetBufferPartIndexToDisplay(static_cast<unsigned int>(std::max(event.GetPosition(), 0)));
}

void TesselinkFrame::OnInfoPlotUpdateSpeedChanged(wxSpinEvent& event)
{
    if (m_pInfoPlot != nullptr)
        m_pInfoPlot->SetUpdateFrequency(event.GetPosition());
}

void TesselinkFrame::OnInfoPlotUpdateHistoryDepthChanged(wxSpinEvent& event)
{
    // The same guard as for the buffer part: without it a negative position would turn into an
    // enormous depth.
    if (m_pInfoPlot != nullptr)
        m_pInfoPlot->SetHistoryDepth(static_cast<unsigned int>(std::max(event.GetPosition(), 0)));
}

// Takes the state from the checkbox and not from the event, so both pointers are needed; the same
// holds for the auto scale handler.
void TesselinkFrame::OnCBInfoPlotDifferences(wxCommandEvent&)
{
    if (m_pInfoPlot != nullptr && m_pCBInfoPlotDifferences != nullptr)
        m_pInfoPlot->SetPlotDifferences(m_pCBInfoPlotDifferences->GetValue());
}

void TesselinkFrame::OnCBInfoPlotAutoScale(wxCommandEvent&)
{
    if (m_pInfoPlot != nullptr && m_pCBInfoPlotAutoScale != nullptr)
        m_pInfoPlot->SetAutoScale(m_pCBInfoPlotAutoScale->GetValue());
}

// Works like the info plot's switch, but the refresh takes no request: this plot gets its values
// from the component set by UpdateFeatureVsTimePlotFeature.
void TesselinkFrame::OnCBEnableFeatureValueVsTimePlot(wxCommandEvent& event)
{
    if (m_pFeatureVsTimePlot == nullptr)
        return;
    m_pFeatureVsTimePlot->SetActive(event.IsChecked());
    if (!event.IsChecked())
        return;
    m_pFeatureVsTimePlot->ClearCache();
    m_pFeatureVsTimePlot->RefreshData();
}

// The plot may not exist, in which case the new interval is dropped and not remembered here.
void TesselinkFrame::OnFeatureValueVsTimePlotUpdateSpeedChanged(wxSpinEvent& event)
{
    if (m_pFeatureVsTimePlot != nullptr)
        m_pFeatureVsTimePlot->SetUpdateFrequency(event.GetPosition());
}

void TesselinkFrame::OnFeatureValueVsTimePlotUpdateHistoryDepthChanged(wxSpinEvent& event)
{
    if (m_pFeatureVsTimePlot != nullptr)
        m_pFeatureVsTimePlot->SetHistoryDepth(static_cast<unsigned int>(std::max(event.GetPosition(), 0)));
}

// Reads the checkbox directly, so the plot follows what the control shows at this moment.
void TesselinkFrame::OnCBFeatureValueVsTimePlotDifferences(wxCommandEvent&)
{
    if (m_pFeatureVsTimePlot != nullptr && m_pCBFeatureVsTimePlotDifferences != nullptr)
        m_pFeatureVsTimePlot->SetPlotDifferences(m_pCBFeatureVsTimePlotDifferences->GetValue());
}

void TesselinkFrame::OnCBFeatureValueVsTimePlotAutoScale(wxCommandEvent&)
{
    if (m_pFeatureVsTimePlot != nullptr && m_pCBFeatureVsTimePlotAutoScale != nullptr)
        m_pFeatureVsTimePlot->SetAutoScale(m_pCBFeatureVsTimePlotAutoScale->GetValue());
}

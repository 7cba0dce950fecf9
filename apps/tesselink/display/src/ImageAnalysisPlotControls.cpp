/*
 * Carries the settings of one plot page between the configuration store, its controls and its
 * plot. Load puts each entry into its control first and then hands the plot the value the control
 * accepted, so both agree on the limited number. The AOI numbers and the update speed go to the
 * controls alone. Save takes the values back from the controls and asks the plot only for the full
 * AOI mode and the display method when their controls are absent. Both build their keys from the
 * plot's configuration name.
 */
#include "ImageAnalysisPlotControls.h"

#include "HistogramCanvas.h"
#include "PlotCanvasImageAnalysis.h"
#include "analysisSettings.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>

namespace {

namespace names = analysisSettingNames;

// Defaults of entries the store lacks.
constexpr bool kDefaultAOIFullMode = false;
constexpr bool kDefaultProcessBayerParity = true;
constexpr int kDefaultAOIx = 0;
constexpr int kDefaultAOIy = 0;
constexpr int kDefaultAOIw = 640;
constexpr int kDefaultAOIh = 480;
// Start 0 and width 100 together show the whole value range.
constexpr int kDefaultDrawStartPercent = 0;
constexpr int kDefaultDrawWindowPercent = 100;
// 0 is the automatic step of HistogramCanvas.
constexpr int kDefaultDrawStepWidth = 0;
constexpr int kDefaultGridSteps = 1;
constexpr int kDefaultUpdateSpeed = 3;

// Sets the control from the entry, limited to the control's range; the value the control holds afterwards.
int loadSpin(const wxConfigBase& config, const wxString& key, wxSpinCtrl& control, int defaultValue)
{
    // The limits come from the control, so its range must be set before loading: a stored 150
    // becomes 100 in a control that ends at 100.
    control.SetValue(readLimitedInteger(config, key, defaultValue, control.GetMin(), control.GetMax()));
    return control.GetValue();
}

void saveSpin(wxConfigBase& config, const wxString& key, const wxSpinCtrl* pControl)
{
    // Without the control the stored entry stays as it is.
    if (pControl != nullptr)
        config.Write(key, static_cast<long>(pControl->GetValue()));
}

} // namespace

void ImageAnalysisPlotControls::Load(const wxConfigBase* pConfig)
{
    if (pConfig == nullptr || pPlot == nullptr)
        return;
    const wxConfigBase& config = *pConfig;
    const wxString& name = pPlot->GetConfigName();
    // For the plot "PixelHistogram" the keys begin with "/Controls/PixelHistogram/".
    const auto key = [&name](const char* pEntry) { return analysisSettingKey(name, pEntry); };

    const bool isFullMode = readFlag(config, key(names::kAOIFullMode), kDefaultAOIFullMode);
    if (pCBAOIFullMode != nullptr)
        pCBAOIFullMode->SetValue(isFullMode);
    // The plot gets this mode even on a page without the check box, unlike the Bayer setting
    // below, which is left alone there.
    pPlot->SetAOIFullMode(isFullMode);
    if (pCBProcessBayerParity != nullptr) {
        pCBProcessBayerParity->SetValue(readFlag(config, key(names::kProcessBayerParity), kDefaultProcessBayerParity));
        pPlot->SetProcessBayerParity(pCBProcessBayerParity->GetValue());
    }
    if (pSCAOIh != nullptr)
        loadSpin(config, key(names::kAOIh), *pSCAOIh, kDefaultAOIh);
    if (pSCAOIw != nullptr)
        loadSpin(config, key(names::kAOIw), *pSCAOIw, kDefaultAOIw);
    if (pSCAOIx != nullptr)
        loadSpin(config, key(names::kAOIx), *pSCAOIx, kDefaultAOIx);
    if (pSCAOIy != nullptr)
        loadSpin(config, key(names::kAOIy), *pSCAOIy, kDefaultAOIy);
    if (pCOPlotSelection != nullptr) {
        const wxString selection = config.Read(key(names::kPlotSelection), wxString());
        // Only a name the plot itself offers is applied; with any other stored text the control
        // and the plot keep their selection.
        for (const wxString& plotName : pPlot->GetPlotSelectionNames()) {
            if (plotName != selection)
                continue;
            pCOPlotSelection->SetStringSelection(plotName);
            pPlot->SetPlotSelection(plotName);
        }
    }
    // A store without the entry keeps the control's own depth: 0 would be raised to the control's minimum.
    if (pSCHistoryDepth != nullptr)
        pPlot->SetHistoryDepth(static_cast<unsigned int>(
            loadSpin(config, key(names::kHistoryDepth), *pSCHistoryDepth, pSCHistoryDepth->GetValue())));
    if (pSCDrawStart != nullptr)
        pPlot->SetDrawStartPercent(
            loadSpin(config, key(names::kDrawStartPercent), *pSCDrawStart, kDefaultDrawStartPercent));
    if (pSCDrawWindow != nullptr)
        pPlot->SetDrawWindowWidthPercent(
            loadSpin(config, key(names::kDrawWindowPercent), *pSCDrawWindow, kDefaultDrawWindowPercent));
    if (pSCDrawStepWidth != nullptr) {
        const int step = loadSpin(config, key(names::kDrawStepWidth), *pSCDrawStepWidth, kDefaultDrawStepWidth);
        // Only histograms have this setter; for another plot the cast gives null and the value
        // stays in the control.
        if (auto* pHistogram = dynamic_cast<HistogramCanvas*>(pPlot))
            pHistogram->SetDrawStepWidth(step);
    }
    // The setter takes both steps at once, so a page with just one of the two controls loads
    // neither.
    if (pPlot->HasFeature(PlotCanvasImageAnalysis::pfGridSteps) && pSCGridStepsX != nullptr &&
        pSCGridStepsY != nullptr) {
        loadSpin(config, key(names::kGridStepsX), *pSCGridStepsX, kDefaultGridSteps);
        loadSpin(config, key(names::kGridStepsY), *pSCGridStepsY, kDefaultGridSteps);
        pPlot->SetGridSteps(pSCGridStepsX->GetValue(), pSCGridStepsY->GetValue());
    }
    if (pSCUpdateSpeed != nullptr)
        loadSpin(config, key(names::kUpdateSpeed), *pSCUpdateSpeed, kDefaultUpdateSpeed);
    int method = readDisplayMethod(config, key(names::kDisplayMethod));
    if (pNBDisplayMethod != nullptr) {
        // A page without the grid shows the graph.
        if (method >= static_cast<int>(pNBDisplayMethod->GetPageCount()))
            method = 0;
        // ChangeSelection sends no page change events, unlike SetSelection. A notebook without
        // pages is left out, since even page 0 would not exist there.
        if (pNBDisplayMethod->GetPageCount() > 0)
            pNBDisplayMethod->ChangeSelection(static_cast<size_t>(method));
    }
    pPlot->SetDisplayMethod(static_cast<PlotCanvasImageAnalysis::TDisplayMethod>(method));
    // Setting the check box from code sends no event, so the AOI controls would otherwise keep
    // their old state.
    UpdateControls();
}

void ImageAnalysisPlotControls::Save(wxConfigBase* pConfig) const
{
    if (pConfig == nullptr || pPlot == nullptr)
        return;
    wxConfigBase& config = *pConfig;
    const wxString& name = pPlot->GetConfigName();
    const auto key = [&name](const char* pEntry) { return analysisSettingKey(name, pEntry); };

    // Written with or without the check box, as Load applies it in both cases.
    config.Write(key(names::kAOIFullMode),
                 pCBAOIFullMode != nullptr ? pCBAOIFullMode->GetValue() : pPlot->IsAOIFullMode());
    if (pCBProcessBayerParity != nullptr)
        config.Write(key(names::kProcessBayerParity), pCBProcessBayerParity->GetValue());
    saveSpin(config, key(names::kAOIh), pSCAOIh);
    saveSpin(config, key(names::kAOIw), pSCAOIw);
    saveSpin(config, key(names::kAOIx), pSCAOIx);
    saveSpin(config, key(names::kAOIy), pSCAOIy);
    // Stores the text as it stands in the control; Load checks it against the plot's names.
    if (pCOPlotSelection != nullptr)
        config.Write(key(names::kPlotSelection), pCOPlotSelection->GetValue());
    saveSpin(config, key(names::kHistoryDepth), pSCHistoryDepth);
    saveSpin(config, key(names::kDrawStartPercent), pSCDrawStart);
    saveSpin(config, key(names::kDrawWindowPercent), pSCDrawWindow);
    saveSpin(config, key(names::kDrawStepWidth), pSCDrawStepWidth);
    saveSpin(config, key(names::kGridStepsX), pSCGridStepsX);
    saveSpin(config, key(names::kGridStepsY), pSCGridStepsY);
    saveSpin(config, key(names::kUpdateSpeed), pSCUpdateSpeed);
    // A notebook with no page selected yields -1, which Load reads back as 0, the graph.
    config.Write(
        key(names::kDisplayMethod),
        static_cast<long>(pNBDisplayMethod != nullptr ? pNBDisplayMethod->GetSelection() : pPlot->GetDisplayMethod()));
}

void ImageAnalysisPlotControls::UpdateControls()
{
    // The check box decides before the plot; with neither, the mode counts as off and the AOI
    // controls are enabled.
    const bool isFullMode =
        pCBAOIFullMode != nullptr ? pCBAOIFullMode->GetValue() : pPlot != nullptr && pPlot->IsAOIFullMode();
    for (wxSpinCtrl* pControl : {pSCAOIx, pSCAOIy, pSCAOIw, pSCAOIh})
        if (pControl != nullptr)
            pControl->Enable(!isFullMode);
}

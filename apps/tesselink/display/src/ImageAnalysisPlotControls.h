#pragma once

class PlotCanvasImageAnalysis;
class wxCheckBox;
class wxComboBox;
class wxConfigBase;
class wxNotebook;
class wxSpinCtrl;

// The controls of one analysis plot page and its plot, each null while the page lacks it, and the page's settings
// in the configuration store under "/Controls/<plot's configuration name>/". The windows belong to their parents.
// GUI thread only.
struct ImageAnalysisPlotControls
{
    wxCheckBox* pCBAOIFullMode = nullptr;
    wxCheckBox* pCBProcessBayerParity = nullptr;
    wxSpinCtrl* pSCAOIx = nullptr;
    wxSpinCtrl* pSCAOIy = nullptr;
    wxSpinCtrl* pSCAOIw = nullptr;
    wxSpinCtrl* pSCAOIh = nullptr;
    wxComboBox* pCOPlotSelection = nullptr;
    wxSpinCtrl* pSCHistoryDepth = nullptr;
    wxSpinCtrl* pSCDrawStart = nullptr;
    wxSpinCtrl* pSCDrawWindow = nullptr;
    wxSpinCtrl* pSCDrawStepWidth = nullptr;
    wxSpinCtrl* pSCUpdateSpeed = nullptr;
    wxSpinCtrl* pSCGridStepsX = nullptr;
    wxSpinCtrl* pSCGridStepsY = nullptr;
    // Page 0 the graph, page 1 the numeric grid.
    wxNotebook* pNBDisplayMethod = nullptr;
    PlotCanvasImageAnalysis* pPlot = nullptr;

    // Reads the settings and applies them to the controls, without change events, and to the plot where it has a
    // setter. Each number is limited to its control's range, a display method other than 0 or 1 reads 0; missing or
    // unreadable entries take their defaults. Then the AOI controls follow the full AOI mode (UpdateControls).
    // Nothing happens without a plot.
    void Load(const wxConfigBase* pConfig);
    // Writes the settings of the controls that exist.
    void Save(wxConfigBase* pConfig) const;
    // The AOI controls are enabled while the full AOI mode is off.
    void UpdateControls();
};

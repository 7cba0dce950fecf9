#pragma once

class PlotCanvasImageAnalysis;
class wxCheckBox;
class wxComboBox;
class wxNotebook;
class wxSpinCtrl;

// The controls of one analysis plot page and its plot, each null while the page lacks it. The windows belong to
// their parents.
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
    wxNotebook* pNBDisplayMethod = nullptr;
    PlotCanvasImageAnalysis* pPlot = nullptr;
};

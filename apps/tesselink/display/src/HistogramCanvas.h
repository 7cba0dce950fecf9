#pragma once

#include "PlotCanvasImageAnalysis.h"

// How often each value occurs inside the AOI, a curve per channel, with mean, most frequent value and root mean
// square. The counting of the three histograms is built with them; until then they show nothing.
class HistogramCanvas : public PlotCanvasImageAnalysis
{
public:
    HistogramCanvas(wxWindow* pParent, const wxString& configName, wxWindowID id, const wxPoint& position,
                    const wxSize& size, long style, const wxString& name, bool isActive, bool isDeviationWanted);

    // 0 (automatic) to 8 bins between two drawn points; other values are ignored.
    void SetDrawStepWidth(int step);

protected:
    void OnPaintCustom(wxDC& dc) override;
    unsigned int GetXMarkerParameters(unsigned int& first, unsigned int& last) const override;
    wxString GetGridValue(int row, int column) const override;
};

#pragma once

#include "PlotCanvasImageAnalysis.h"

// Every sampled pixel of the AOI at its chroma; configuration name "VectorScope".
class VectorScopeCanvas : public PlotCanvasImageAnalysis
{
public:
    VectorScopeCanvas(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                      const wxString& name, bool isActive);

    void RefreshData(const RequestData& data, int x, int y, int width, int height, bool force) override;

protected:
    void OnPaintCustom(wxDC& dc) override;
    unsigned int GetXMarkerParameters(unsigned int& first, unsigned int& last) const override;
    wxString GetGridValue(int row, int column) const override;
};

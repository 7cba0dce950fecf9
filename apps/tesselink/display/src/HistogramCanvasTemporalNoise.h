#pragma once

#include "HistogramCanvas.h"

// Configuration name "TemporalNoiseHistogram".
class HistogramCanvasTemporalNoise : public HistogramCanvas
{
public:
    HistogramCanvasTemporalNoise(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                 long style, const wxString& name, bool isActive);

    void RefreshData(const RequestData& data, int x, int y, int width, int height, bool force) override;
};

#pragma once

#include "HistogramCanvas.h"

// Configuration name "PixelHistogram".
class HistogramCanvasPixel : public HistogramCanvas
{
public:
    HistogramCanvasPixel(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                         const wxString& name, bool isActive);

    void RefreshData(const RequestData& data, int x, int y, int width, int height, bool force) override;
};

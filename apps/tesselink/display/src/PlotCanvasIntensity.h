#pragma once

#include "HistogramCanvasPixel.h"

// Each channel's mean or most frequent value of the AOI over the last images; configuration name "IntensityPlot".
class PlotCanvasIntensity : public HistogramCanvasPixel
{
public:
    PlotCanvasIntensity(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                        const wxString& name, bool isActive);
};

#pragma once

#include "PlotCanvasInfoBase.h"

// One device feature sampled on a timer of its own; the update frequency is that timer's interval in milliseconds.
class PlotCanvasFeatureVsTime : public PlotCanvasInfoBase
{
public:
    PlotCanvasFeatureVsTime(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                            const wxString& name);

    static constexpr int kUpdateIntervalMinMs = 10;
    static constexpr int kUpdateIntervalMaxMs = 60000;
};

#pragma once

#include "HistogramCanvas.h"

// Configuration name "SpatialNoiseHistogram".
class HistogramCanvasSpatialNoise : public HistogramCanvas
{
public:
    // The group of its settings in the configuration store.
    static constexpr const char* kConfigName = "SpatialNoiseHistogram";

    HistogramCanvasSpatialNoise(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                long style, const wxString& name, bool isActive);

    void RefreshData(const RequestData& data, int x, int y, int width, int height, bool force) override;
};

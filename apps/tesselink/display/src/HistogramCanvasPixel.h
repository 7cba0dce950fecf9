#pragma once

#include "HistogramCanvas.h"

// Pixel values; configuration name "PixelHistogram".
class HistogramCanvasPixel : public HistogramCanvas
{
public:
    // The group of its settings in the configuration store.
    static constexpr const char* kConfigName = "PixelHistogram";

    HistogramCanvasPixel(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                         const wxString& name, bool isActive);
    // For plots built on the pixel histogram under a configuration name of their own.
    HistogramCanvasPixel(wxWindow* pParent, const wxString& configName, wxWindowID id, const wxPoint& position,
                         const wxSize& size, long style, const wxString& name, bool isActive);

    void RefreshData(const RequestData& data, int x, int y, int width, int height, bool force) override;

protected:
    // Called after each analysed image; whether the output must be redrawn with its background.
    virtual bool CustomRefreshData(const RequestData& data, int x, int y, int width, int height);
};

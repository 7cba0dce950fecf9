#pragma once

#include "PlotCanvas.h"

// The base of every plot that analyses the pixels of the displayed image within an area of interest.
class PlotCanvasImageAnalysis : public PlotCanvas
{
public:
    // configName names the plot and its configuration keys.
    PlotCanvasImageAnalysis(wxWindow* pParent, const wxString& configName, wxWindowID id, const wxPoint& position,
                            const wxSize& size, long style, bool isActive);

    const wxString& GetConfigName() const { return m_configName; }
    // Analyse the whole image instead of the AOI; the image canvas then drags the image instead of the AOI.
    void SetAOIFullMode(bool isFull) { m_isAOIFullMode = isFull; }
    bool IsAOIFullMode() const { return m_isAOIFullMode; }

protected:
    void OnPaintCustom(wxDC& dc) override;
    unsigned int GetXMarkerParameters(unsigned int& first, unsigned int& last) const override;

private:
    wxString m_configName;
    bool m_isAOIFullMode = false;
};

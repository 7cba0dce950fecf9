#pragma once

#include "PlotCanvas.h"

// The base of the plots of values over time: the info plot and the feature-versus-time plot.
class PlotCanvasInfoBase : public PlotCanvas
{
public:
    PlotCanvasInfoBase(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                       const wxString& name, bool isActive);

protected:
    void OnPaintCustom(wxDC& dc) override;
    unsigned int GetXMarkerParameters(unsigned int& first, unsigned int& last) const override;
};

#pragma once

#include "PlotCanvasInfoBase.h"

// One value of the request information per displayed request, a curve per capture setting.
class PlotCanvasInfo : public PlotCanvasInfoBase
{
public:
    PlotCanvasInfo(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                   const wxString& name, bool isActive);
};

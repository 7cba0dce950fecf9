#include "PlotCanvasFeatureVsTime.h"

PlotCanvasFeatureVsTime::PlotCanvasFeatureVsTime(wxWindow* pParent, wxWindowID id, const wxPoint& position,
                                                 const wxSize& size, long style, const wxString& name)
    : PlotCanvasInfoBase(pParent, id, position, size, style, name, false)
{
    SetUpdateFrequencyLimits(kUpdateIntervalMinMs, kUpdateIntervalMaxMs);
}

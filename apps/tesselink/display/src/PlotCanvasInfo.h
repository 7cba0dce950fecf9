#pragma once

#include "PlotCanvasInfoBase.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

struct RequestInfoData;

// One value of the request information per displayed request, a curve per capture setting.
class PlotCanvasInfo : public PlotCanvasInfoBase
{
public:
    PlotCanvasInfo(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                   const wxString& name, bool isActive);

    // A curve per setting (name in UTF-8, setting index); a repeated index keeps its first curve.
    void SetupPlotIdentifiers(const std::vector<std::pair<std::string, int>>& settings);
    // Records the request's value in the curve of its setting (curve 0 for an unknown one) while active; values of
    // other types than 32-bit, 64-bit integer and double change nothing.
    void RefreshData(const RequestInfoData& info, bool force);
    // The update test: counts the request; true when forced or when the count before was a multiple of the
    // update frequency.
    bool MustUpdate(bool force);

protected:
    const wxString& GetPlotIdentifierPrefix() const override;

private:
    std::map<int, int> m_settingToCurve;
};

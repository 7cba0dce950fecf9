#pragma once

#include "PlotCanvas.h"

#include <vector>

// The curve of a LUT: input index along X, output value along Y from 0 to the maximum. Without values or without a
// positive maximum only the axes are drawn. Always active. GUI thread only.
class WizardLUTCanvas : public PlotCanvas
{
public:
    // active is passed to the plot base; the canvas is made active afterwards whatever it says.
    WizardLUTCanvas(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                    const wxString& name, bool active);

    // Takes the values and the top of the Y scale; the caller refreshes the canvas afterwards.
    void RefreshData(const std::vector<int>& values, int maxValue);

    const std::vector<int>& GetValues() const { return m_values; }
    int GetMaxValue() const { return m_maxValue; }

    double GetScaleX(int width) const override;
    double GetScaleY(int height) const override;

protected:
    void OnPaintCustom(wxDC& dc) override;
    unsigned int GetXMarkerParameters(unsigned int& first, unsigned int& last) const override;

private:
    std::vector<int> m_values;
    // 0 until the first RefreshData: axes only.
    int m_maxValue = 0;
};

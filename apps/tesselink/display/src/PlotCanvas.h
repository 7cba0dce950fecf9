#pragma once

#include "DrawingCanvas.h"

// The base of every plot window: a plot frame with an X axis and an update frequency, the number of offered images
// between two recomputations.
class PlotCanvas : public DrawingCanvas
{
public:
    PlotCanvas(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
               const wxString& name, bool isActive);

    // Takes a frequency between the lowest and the highest one and redraws; false, changing nothing, otherwise.
    bool SetUpdateFrequency(int frequency);
    int GetUpdateFrequency() const { return m_updateFrequency; }
    int GetUpdateFrequencyMin() const { return m_updateFrequencyMin; }
    int GetUpdateFrequencyMax() const { return m_updateFrequencyMax; }

protected:
    // For subclasses whose frequency means something else (a timer interval): the bounds SetUpdateFrequency takes.
    void SetUpdateFrequencyLimits(int lowest, int highest);

private:
    int m_updateFrequency = 3;
    int m_updateFrequencyMin = 1;
    int m_updateFrequencyMax = 100;
};

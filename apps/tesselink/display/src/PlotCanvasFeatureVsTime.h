#pragma once

#include "PlotCanvasInfoBase.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/timer.h>

// One device feature sampled on a timer of its own; the update frequency is that timer's interval in milliseconds.
// The plot stays active from construction: it keeps showing its values while its timer is stopped.
class PlotCanvasFeatureVsTime : public PlotCanvasInfoBase
{
public:
    PlotCanvasFeatureVsTime(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                            const wxString& name);
    ~PlotCanvasFeatureVsTime() override;

    static constexpr int kUpdateIntervalMinMs = 10;
    static constexpr int kUpdateIntervalMaxMs = 60000;
    static constexpr int kTimerId = 0;

    void Init();
    // The feature and its display name (the curve is named after the part behind the last dot); clears the values.
    void SetComponentToPlot(Vexlor::acquire::Component component, const wxString& name);
    const Vexlor::acquire::Component& GetComponentToPlot() const { return m_component; }
    // Starts (true) or stops the sampling timer.
    void SetActive(bool isActive) override;
    // Samples the feature into curve 0 while it is valid; the timer events call it.
    virtual void RefreshData();
    const wxTimer& GetTimer() const { return m_timer; }

protected:
    const wxString& GetPlotIdentifierPrefix() const override;
    void OnUpdateFrequencyChanged() override;
    void OnTimer(wxTimerEvent& event);

private:
    // Handle -1 while none is chosen.
    Vexlor::acquire::Component m_component;
    wxTimer m_timer;
};

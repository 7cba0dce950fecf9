#pragma once

#include "TesselinkFrame.h"

// What window tests read and set of the main frame's private state. Tests of later members add their accessors here.
class TesselinkFrameTestAccess
{
public:
    explicit TesselinkFrameTestAccess(TesselinkFrame& frame) : m_frame(frame) {}

    std::vector<ImageCanvas*>& displays() { return m_frame.m_displays; }
    std::vector<RequestData>& displayData() { return m_frame.m_displayData; }
    ImageCanvas*& selectedDisplay() { return m_frame.m_pSelectedDisplay; }
    ImageCanvas*& currentDisplay() { return m_frame.m_pCurrentDisplay; }
    int& selectedDisplayIndex() { return m_frame.m_selectedDisplayIndex; }
    int& displayCountX() { return m_frame.m_displayCountX; }
    int& displayCountY() { return m_frame.m_displayCountY; }
    TesselinkFrame::GUIState& savedGUIState() { return m_frame.m_savedGUIState; }
    MonitorDisplay* monitorDisplay() { return m_frame.m_pMonitorDisplay; }
    wxPanel* displayPanel() { return m_frame.m_pDisplayPanel; }
    wxPanel* mainPanel() { return m_frame.m_pPanel; }
    wxTextCtrl* logWindow() { return m_frame.m_pLogWindow; }
    ImageAnalysisPlotControls& analysisControls(int slot) { return m_frame.m_analysisControls.at(slot - 1); }
    PlotCanvasInfo* infoPlot() { return m_frame.m_pInfoPlot; }
    PlotCanvasFeatureVsTime* featureVsTimePlot() { return m_frame.m_pFeatureVsTimePlot; }
    int propGridWidth() const { return m_frame.m_propGridWidth; }
    const wxTimer& timer(int id) const
    {
        switch (id) {
        case teTimerPropertyGrid:
            return m_frame.m_propGridUpdateTimer;
        case teTimerDisplayUpdate:
            return m_frame.m_timerDisplayUpdate;
        case teTimerInterfaceConfiguration:
            return m_frame.m_timerInterfaceConfiguration;
        case teTimerStatusBarTooltip:
            return m_frame.m_timerStatusBarTooltip;
        case teTimerUpdateCheck:
            return m_frame.m_timerUpdateCheck;
        default:
            return m_frame.m_timerAutomaticDeviceSwitching;
        }
    }
    const wxTextAttr& errorStyle() const { return m_frame.m_errorStyle; }

private:
    TesselinkFrame& m_frame;
};

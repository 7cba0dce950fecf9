#pragma once

#include "PlotCanvas.h"
#include "valueHistory.h"

#include <wx/colour.h>

#include <array>
#include <vector>

// The base of the plots of values over time (the info plot and the feature-versus-time plot): a history of the
// latest values per curve with its extremes, the history depth, automatic Y scaling and the differences mode.
class PlotCanvasInfoBase : public PlotCanvas
{
public:
    PlotCanvasInfoBase(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                       const wxString& name, bool isActive);

    // count empty curves with initial extremes and last values 0; identifiers kept where they exist.
    void AllocateDataBuffer(unsigned int count);
    void DeallocateDataBuffer();
    // Empties every history and resets the extremes; the last raw values stay.
    void ClearCache();
    // Trims to the depth and keeps the extremes; whether the overall extremes changed.
    bool RefreshPlotData();
    void SetAutoScale(bool isAutoScale);
    bool IsAutoScale() const { return m_isAutoScale; }
    // Depths below 1 are refused (nothing changes); a smaller depth trims.
    void SetHistoryDepth(unsigned int depth);
    unsigned int GetHistoryDepth() const { return m_historyDepth; }
    // Switching records differences to the last raw value (or the values again) and empties the histories.
    void SetPlotDifferences(bool isPlotDifferences);
    bool IsPlotDifferences() const { return m_isPlotDifferences; }

    const ValueHistories& GetHistories() const { return m_histories; }
    const std::vector<double>& GetLastValues() const { return m_lastValues; }
    const std::vector<wxString>& GetPlotIdentifiers() const { return m_plotIdentifiers; }
    int GetValueType() const { return m_valueType; }
    // The legend text of curve i.
    wxString GetLegend(size_t curve) const;
    static const std::array<wxColour, 4>& CurveColours();

protected:
    // The word before each curve name in the legend.
    virtual const wxString& GetPlotIdentifierPrefix() const = 0;
    void ClearCache_Internal();
    // Appends value (its difference to the curve's last raw value in the differences mode) to curve's history.
    void RecordValue(size_t curve, double value);

    void OnPaintCustom(wxDC& dc) override;
    double GetScaleX(int width) const override;
    double GetScaleY(int height) const override;
    unsigned int GetXMarkerParameters(unsigned int& first, unsigned int& last) const override;

    std::vector<double> m_lastValues;
    bool m_isAutoScale = false;
    bool m_isPlotDifferences = false;
    std::vector<wxString> m_plotIdentifiers;
    ValueHistories m_histories;
    int m_valueType = 0x10005;
    unsigned int m_historyDepth = 20;
};

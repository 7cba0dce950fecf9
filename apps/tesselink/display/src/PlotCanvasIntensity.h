#pragma once

#include "HistogramCanvasPixel.h"
#include "valueHistory.h"

// Each channel's mean ("Average Intensity") or most frequent value ("Most Frequent Value") of the AOI over the last
// analysed images, from the pixel histogram of each; configuration name "IntensityPlot".
class PlotCanvasIntensity : public HistogramCanvasPixel
{
public:
    // The group of its settings in the configuration store.
    static constexpr const char* kConfigName = "IntensityPlot";

    PlotCanvasIntensity(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                        const wxString& name, bool isActive);

    wxString GetPlotSelection() const override;
    // "Average Intensity" or "Most Frequent Value"; switching empties the histories, other names change nothing.
    void SetPlotSelection(const wxString& selection) override;
    // Trims to the history depth and keeps the extremes; whether the overall extremes changed.
    bool RefreshPlotData();
    const ValueHistories& GetHistories() const { return m_histories; }
    wxString GetGridValue(int row, int column) const override;
    // The legend text of channel i.
    wxString GetLegend(size_t channel) const;

protected:
    void OnPaintCustom(wxDC& dc) override;
    double GetScaleX(int width) const override;
    double GetScaleY(int height) const override;
    unsigned int GetXMarkerParameters(unsigned int& first, unsigned int& last) const override;
    int GetRowCountNeededForNumericalDisplay() const override;
    void UpdateInternalData() override;
    void CustomAlloc(int channelCount) override;
    void CustomDealloc() override;
    bool CustomRefreshData(const RequestData& data, int x, int y, int width, int height) override;

private:
    int m_plotSelection = 0;
    ValueHistories m_histories;
};

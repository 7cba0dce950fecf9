#pragma once

#include "PlotCanvasImageAnalysis.h"
#include "histogram.h"

#include <functional>

// How often each value occurs inside the AOI, a curve per channel, with mean, most frequent value and (for the noise
// histograms) root mean square of the counted values.
class HistogramCanvas : public PlotCanvasImageAnalysis
{
public:
    HistogramCanvas(wxWindow* pParent, const wxString& configName, wxWindowID id, const wxPoint& position,
                    const wxSize& size, long style, const wxString& name, bool isActive, bool isDeviationWanted);
    ~HistogramCanvas() override;

    // 0 (automatic) to 8 bins between two drawn points; other values are ignored.
    void SetDrawStepWidth(int step);
    int GetDrawStepWidth() const { return m_drawStepWidth; }

    // Makes the counters ready for an image of channelCount curves of the format: (re)allocated when asked, when
    // none exist yet, otherwise zeroed. Whether they were (re)allocated.
    bool PrepareHistogramBuffer(bool reallocate, int channelCount, int pixelFormat);
    void DeallocateHistogramBuffer();
    // Maxima within the drawing window, means (once per image) and deviations.
    void CalculateMaxValue();

    bool HasHistograms() const { return m_hasHistograms; }
    const HistogramCounts& GetCounts() const { return m_counts; }
    const HistogramStatistics& GetStatistics() const { return m_statistics; }
    bool IsDeviationWanted() const { return m_isDeviationWanted; }
    wxString GetGridValue(int row, int column) const override;

protected:
    // Hooks after the counters were allocated or released.
    virtual void CustomAlloc(int channelCount);
    virtual void CustomDealloc();

    // The refresh the three histograms share: curves per image channel (2 for the spatial noise), the image's own
    // channel descriptions (pixel histogram) or the format's colours only, and the count itself. Whether the image
    // was analysed; *pFormatChanged tells whether its format or channel count changed.
    using CountImage = std::function<bool(const ImageBuffer& image, int parity)>;
    bool AnalyseImage(const RequestData& data, int x, int y, int width, int height, bool force, int curvesPerChannel,
                      bool isDescribedByImage, const CountImage& count, bool* pFormatChanged);
    // Called between the buffer preparation and the count; the temporal histogram checks its reference there.
    virtual void BeforeCount(const ImageBuffer& image, bool isReallocated);

    void SetupNumericalDisplay(int channelCount, int rowCount);
    void DrawHistogramLine(wxDC& dc, int height, double scaleX, double scaleY, int channel);

    void OnPaintCustom(wxDC& dc) override;
    double GetScaleX(int width) const override;
    double GetScaleY(int height) const override;
    unsigned int GetXMarkerParameters(unsigned int& first, unsigned int& last) const override;
    void RefreshAnalysisData() override;

    HistogramCounts m_counts;
    HistogramStatistics m_statistics;
    bool m_hasHistograms = false;
    bool m_areMeansDue = false;
    bool m_isDeviationWanted;
    int m_drawStepWidth = 0;
};
